/*
 * Makes a certificate authority and a server certificate signed by it for TLS tests on the local
 * machine, and writes both, with the server's key, as PEM files. The authority comes first, since
 * its certificate and key go into making the server's. Its own key is not written, so it is gone
 * once makeTestCertificates() returns.
 */
#include "contentserver/TestCertificates.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>

namespace servers::content {

namespace {

struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Free>;

bool addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    // X509_add_ext() stores a copy, so ext still frees its own.
    Owned<X509_EXTENSION> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

Owned<X509> makeCertificate(EVP_PKEY* key, const char* commonName, long serial, X509* issuer, EVP_PKEY* issuerKey,
                            bool isCa) {
    Owned<X509> cert(X509_new());
    if (!cert) return nullptr;
    // Versions count from 0, so 2 means X.509 v3, the one that has extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from an hour ago, so a client whose clock runs slightly behind accepts it, until 30
    // days from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    // Points into the certificate, so the entries added below change it directly and it is not
    // freed here.
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Marrowby tests"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                               0);
    // Without an issuer the certificate is its own signer, so its subject must be filled in before
    // it is copied as the issuer.
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    // Hashes the public key, which must be set by now. The server's authority key identifier is in
    // turn taken from this extension of the CA.
    bool ok = addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    if (isCa) {
        ok = ok && addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE,pathlen:0") &&
             addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        ok = ok && addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE") &&
             addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment") &&
             addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth") &&
             addExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") &&
             addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    }
    // Signing comes last because the signature covers the fields and extensions set before it.
    if (!ok || X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) == 0) return nullptr;
    return cert;
}

bool writePem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
    FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f) return false;
    const bool ok = cert ? PEM_write_X509(f, cert) == 1
                         : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // fclose() stands first so the file is closed even after a failed write; its own failure
    // counts too, as buffered bytes may be lost there.
    return std::fclose(f) == 0 && ok;
}

} // namespace

std::optional<TestCertificates> makeTestCertificates(const std::filesystem::path& folder, std::string* error) {
    auto fail = [&](const char* why) -> std::optional<TestCertificates> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::error_code ec;
    // A failure here is not reported by itself; it shows when the files cannot be opened.
    std::filesystem::create_directories(folder, ec);
    Owned<EVP_PKEY> caKey(EVP_EC_gen("P-256"));
    Owned<EVP_PKEY> serverKey(EVP_EC_gen("P-256"));
    if (!caKey || !serverKey) return fail("key generation failed");
    auto ca = makeCertificate(caKey.get(), "Marrowby Test CA", 1, nullptr, nullptr, true);
    if (!ca) return fail("CA certificate failed");
    auto server = makeCertificate(serverKey.get(), "127.0.0.1", 2, ca.get(), caKey.get(), false);
    if (!server) return fail("server certificate failed");

    TestCertificates out{folder / "test-ca.pem", folder / "server-cert.pem", folder / "server-key.pem"};
    if (!writePem(out.caFile, ca.get(), nullptr) || !writePem(out.certFile, server.get(), nullptr) ||
        !writePem(out.keyFile, nullptr, serverKey.get())) {
        return fail("cannot write the certificate files");
    }
    std::filesystem::permissions(out.keyFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 ec);
    return out;
}

} // namespace servers::content
