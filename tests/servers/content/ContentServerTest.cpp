/*
 * Starts content servers on loopback ports and judges them from outside, by what HTTP clients, TLS
 * peers and bare sockets get back, then checks the sample content on disk without any server. The
 * fixture gives each of its tests a fresh folder and a server over plain HTTP, while the TLS tests
 * make a test authority first and start their own servers. httplib clients play ordinary users;
 * rawConnection, answerOf and TlsPeer send the partial or endless heads such a client would not.
 * Faults and the server address change while a server runs and request counts add up over a test,
 * so the order of requests matters.
 */
#include "contentserver/ContentServer.h"
#include "contentserver/TestCertificates.h"
#include "engine/web/AssetBundle.h"
#include "engine/web/BundleArchive.h"
#include "engine/web/WebServices.h"
#include "engine/web/Png.h"
#include "testsupport/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>

using namespace servers::content;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

using testsupport::writeFile;

struct TempDir : testsupport::TempDir {
    TempDir() : testsupport::TempDir("marrowby-cs-") {}
};

// Reads in binary, so bytes arrive as they are on disk. A file that cannot be opened gives an
// empty string, which the callers notice when they parse or search it.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Takes the address from baseUrl at the time of the call, so the server must be started first. The
// timeouts turn a silent server into an empty result after a second or two instead of a hung test.
httplib::Client client(const ContentServer& server, Host host) {
    httplib::Client c(server.baseUrl(host));
    c.set_connection_timeout(1);
    c.set_read_timeout(2);
    return c;
}

class ContentServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Lies one level above the served root, where a path that climbs out with a single ".."
        // would find it.
        writeFile(dir_.path() / "secret.txt", "outside the root");
        // Both markers sit in the configuration, where the server replaces them with base URLs;
        // the blob below carries the same marker to show that bundles are left alone.
        writeFile(root() / "config.json", R"({"newsURL": "{{primary}}/news.txt", "fb": "{{fallback}}"})");
        writeFile(root() / "bundle/blob", "{{primary}} stays as it is");
        writeFile(root() / "testbundle/blob", "test service copy");
        ContentServerOptions options;
        options.root = root();
        server_ = std::make_unique<ContentServer>(options);
        std::string error;
        // A fatal failure here keeps the test body from running, so tests may use server_ without
        // a check.
        ASSERT_TRUE(server_->start(&error)) << error;
    }
    fs::path root() const { return dir_.path() / "root"; }

    // Declared before server_ because members are destroyed in reverse order: the server goes
    // before the folder it reads.
    TempDir dir_;
    std::unique_ptr<ContentServer> server_;
};

TEST_F(ContentServerTest, EveryContentHostServesTheSameFolder) {
    // A set drops duplicates, so three entries at the end prove that no two hosts share a port.
    std::set<int> ports;
    for (Host h : {Host::Primary, Host::Secondary, Host::Fallback}) {
        ports.insert(server_->port(h));
        auto c = client(*server_, h);
        auto blob = c.Get("/bundle/blob");
        ASSERT_TRUE(blob) << toString(h);
        EXPECT_EQ(blob->status, 200);
        EXPECT_EQ(blob->body, "{{primary}} stays as it is");   // bundles go out byte for byte
        EXPECT_EQ(c.Get("/testbundle/blob")->body, "test service copy");

        auto config = c.Get("/config.json");
        ASSERT_TRUE(config);
        auto doc = nlohmann::json::parse(config->body);
        // Whichever host hands out the configuration, {{primary}} becomes the address of the
        // primary host, not of the one that was asked.
        EXPECT_EQ(doc["newsURL"], server_->baseUrl(Host::Primary) + "/news.txt");
        EXPECT_EQ(doc["fb"], server_->baseUrl(Host::Fallback));
        // The blob, the test copy and the configuration make three. Counts are kept per host, so
        // each pass of the loop starts from zero.
        EXPECT_EQ(server_->requestCount(h), 3);
    }
    EXPECT_EQ(ports.size(), 3u);
    EXPECT_FALSE(server_->isRunning(Host::Static));   // no certificate given: no address host
}

TEST_F(ContentServerTest, NothingOutsideTheFolderIsServed) {
    auto c = client(*server_, Host::Primary);
    // Climbs out with plain dots, encoded dots, encoded slashes and backslashes, and adds a folder
    // and a missing file, which must not be answered with content either.
    for (const char* path : {"/../secret.txt", "/%2e%2e/secret.txt", "/bundle/../../secret.txt", "/bundle",
                             "/missing", "/bundle/..%2f..%2fsecret.txt", "/bundle\\..\\..\\secret.txt"}) {
        auto r = c.Get(path);
        // No answer at all also passes, since a dropped connection gives nothing away.
        if (r) {
            EXPECT_EQ(r->status, 404) << path;
            EXPECT_THAT(r->body, ::testing::Not(HasSubstr("outside the root"))) << path;
        }
    }
}

TEST_F(ContentServerTest, FailsTheFirstRequestsThenServes) {
    server_->setFaults(Host::Secondary, HostFaults{.failFirst = 2, .failStatus = 500});
    auto c = client(*server_, Host::Secondary);
    EXPECT_EQ(c.Get("/bundle/blob")->status, 500);
    EXPECT_EQ(c.Get("/bundle/blob")->status, 500);
    EXPECT_EQ(c.Get("/bundle/blob")->status, 200);
    // The two failed requests count as well: 500, 500 and 200 make three.
    EXPECT_EQ(server_->requestCount(Host::Secondary, "/bundle/blob"), 3);
    EXPECT_EQ(client(*server_, Host::Primary).Get("/bundle/blob")->status, 200);   // other hosts unaffected
}

TEST_F(ContentServerTest, RefusedHostComesBackOnItsPort) {
    // Noted before the refusal, because clients that hold the old base URL must reach the host
    // again afterwards.
    const int port = server_->port(Host::Fallback);
    server_->setFaults(Host::Fallback, HostFaults{.refuse = true});
    EXPECT_FALSE(server_->isRunning(Host::Fallback));
    auto refused = client(*server_, Host::Fallback).Get("/bundle/blob");
    EXPECT_FALSE(refused);
    // Error::Connection means that no connection came about, which tells a closed port from one
    // that accepts and then stays silent.
    EXPECT_EQ(refused.error(), httplib::Error::Connection);

    // Default faults lift the refusal, and the host listens again without a new start() of the
    // server.
    server_->setFaults(Host::Fallback, HostFaults{});
    EXPECT_EQ(server_->port(Host::Fallback), port);
    auto back = client(*server_, Host::Fallback).Get("/bundle/blob");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->status, 200);
}

// A raw connection to a host, for what no well-behaved client sends.
// From `from` (any address of 127/8, so that tests can play several peers), to the server on 127.0.0.1.
int rawConnection(int port, std::uint32_t from = INADDR_LOOPBACK) {
    // The caller owns the returned descriptor and has to close it. When a step fails the result is
    // -1 and nothing is left open.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Binding the local end first is what makes the server see another peer address. The local
    // port stays 0, so the system picks a free one.
    if (fd >= 0 && from != INADDR_LOOPBACK) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(from);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST_F(ContentServerTest, SlowClientsHoldUpNobodyAndOverLimitRequestsAreRefused) {
    // Twelve clients that start a request and never finish it.
    std::vector<int> slow;
    for (int i = 0; i < 12; ++i) {
        const int fd = rawConnection(server_->port(Host::Primary));
        ASSERT_GE(fd, 0);
        // The blank line that ends a head is missing, so the server has to go on waiting for the
        // rest.
        const std::string start = "GET /config.json HTTP/1.1\r\nHost: x\r\n";
        // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE
        // and end the whole test program.
        ASSERT_EQ(::send(fd, start.data(), start.size(), MSG_NOSIGNAL), static_cast<ssize_t>(start.size()));
        slow.push_back(fd);
    }
    const auto before = std::chrono::steady_clock::now();
    auto served = client(*server_, Host::Primary).Get("/config.json");
    ASSERT_TRUE(served) << httplib::to_string(served.error());
    EXPECT_EQ(served->status, 200);
    // Tighter than the client's read timeout of two seconds, so an answer that is late but still
    // arrives fails too.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1500));
    for (int fd : slow) ::close(fd);

    auto c = client(*server_, Host::Primary);
    httplib::Headers many;
    for (int i = 0; i < 100; ++i) many.emplace("X-Filler-" + std::to_string(i), "y");
    auto crowded = c.Get("/config.json", many);
    ASSERT_TRUE(crowded);
    // The crowded head is complete and well formed, and it gets a proper 431 rather than a dropped
    // connection.
    EXPECT_EQ(crowded->status, 431);
    auto withBody = c.Post("/config.json", std::string(64, 'b'), "text/plain");
    ASSERT_TRUE(withBody);
    EXPECT_EQ(withBody->status, 413);
    // The same client is served again after both refusals, so a refusal does not shut the peer
    // out.
    EXPECT_EQ(c.Get("/config.json")->status, 200);

    // Probes of ever new paths are counted in all, but they do not grow the per-path counts without end.
    for (int i = 0; i < 1100; ++i) c.Get("/missing/" + std::to_string(i));
    // The early path has its own count, while the last one came when no new paths were being
    // recorded and reads 0. The host's total below still includes it, along with the requests made
    // earlier in this test.
    EXPECT_EQ(server_->requestCount(Host::Primary, "/missing/5"), 1);
    EXPECT_EQ(server_->requestCount(Host::Primary, "/missing/1099"), 0);
    EXPECT_GE(server_->requestCount(Host::Primary), 1100);
}

// What a raw connection hears before the server closes it, waiting at most `limit`.
std::string answerOf(int fd, std::chrono::milliseconds limit) {
    // Splits the limit into seconds and microseconds: 50 ms becomes 0 s and 50000 µs, 2000 ms
    // becomes 2 s and 0 µs.
    timeval tv{static_cast<time_t>(limit.count() / 1000), static_cast<suseconds_t>(limit.count() % 1000 * 1000)};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string got;
    char buf[4096];
    for (;;) {
        // The limit applies to each recv. Zero or less covers a close, a timeout and an error
        // alike, so an empty result does not say which of them happened.
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

TEST_F(ContentServerTest, SlowIdleAndOversizedPeersLeaveOthersServed) {
    const int port = server_->port(Host::Primary);
    // A thousand idle connections from 63 addresses, and 40 from one address that begin a request and go
    // on a byte at a time: past its few, that address is refused at once.
    std::vector<int> held;
    for (std::uint32_t peer = 2; peer < 65; ++peer) {
        for (int i = 0; i < 16; ++i) {
            const int fd = rawConnection(port, 0x7f000000u + peer);
            ASSERT_GE(fd, 0);
            held.push_back(fd);
        }
    }
    std::vector<int> slow;
    for (int i = 0; i < 40; ++i) {
        const int fd = rawConnection(port, 0x7f0001feu);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::send(fd, "G", 1, MSG_NOSIGNAL), 1);
        slow.push_back(fd);
    }
    // Also the start of the five-second bound at the end of the test, so it must be taken right
    // after the slow peers connect.
    const auto before = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) {
        auto served = client(*server_, Host::Primary).Get("/config.json");
        ASSERT_TRUE(served) << httplib::to_string(served.error());
        EXPECT_EQ(served->status, 200);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    int refused = 0;
    for (int fd : slow) {
        ::send(fd, "E", 1, MSG_NOSIGNAL);
        // Adds 1 for a 503 and 0 otherwise. A connection that was kept stays silent for the full
        // 50 ms, so the sixteen of them take about 0.8 s of the time measured from `before`.
        refused += answerOf(fd, std::chrono::milliseconds(50)).starts_with("HTTP/1.1 503");
    }
    EXPECT_EQ(refused, 40 - 16);

    // A request line without an end, and a GET announcing a 256 MB body: refused without reading them.
    const int endless = rawConnection(port);
    // Neither a space nor a line end follows the path, so the server can refuse it only by the
    // length read so far.
    const std::string line = "GET /" + std::string(64 * 1024, 'a');
    ::send(endless, line.data(), line.size(), MSG_NOSIGNAL);
    EXPECT_THAT(answerOf(endless, std::chrono::seconds(2)), HasSubstr("431"));
    const int bodied = rawConnection(port);
    // No byte of the body is ever sent, so the 413 has to rest on the announced length alone.
    const std::string head = "GET /config.json HTTP/1.1\r\nHost: x\r\nContent-Length: 268435456\r\n\r\n";
    ::send(bodied, head.data(), head.size(), MSG_NOSIGNAL);
    EXPECT_THAT(answerOf(bodied, std::chrono::seconds(2)), HasSubstr("413"));
    ::close(endless);
    ::close(bodied);

    // The whole head is due a few seconds after accept, however slowly it trickles in.
    EXPECT_THAT(answerOf(slow.front(), std::chrono::seconds(5)), HasSubstr("408"));
    // The first slow peer is among the sixteen that were kept, and its second byte must not have
    // renewed its time.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    // The idle connections stay open until here; closing them earlier would take away the load the
    // checks above rely on.
    for (int fd : held) ::close(fd);
    for (int fd : slow) ::close(fd);
}

TEST_F(ContentServerTest, TruncatedAnswerIsCutShort) {
    // Written while the server is already running, so the file has to be found at request time.
    writeFile(root() / "bundle/big", std::string(4096, 'x'));
    server_->setFaults(Host::Primary, HostFaults{.truncate = true});
    auto r = client(*server_, Host::Primary).Get("/bundle/big");
    // Depending on where the answer breaks off, the client reports an error or hands over a
    // shorter body; both count as truncated.
    EXPECT_TRUE(!r || r->body.size() < 4096);
}

TEST(ContentServerTlsTest, AddressFileOverHttpsWithATestCertificate) {
    TempDir dir;
    std::string error;
    auto certs = makeTestCertificates(dir.path() / "tls", &error);
    ASSERT_TRUE(certs) << error;
    ContentServerOptions options;
    options.root = dir.path();
    options.tls = TlsFiles{certs->certFile, certs->keyFile};
    options.serverAddress = "127.0.0.1";
    ContentServer server(options);
    ASSERT_TRUE(server.start(&error)) << error;
    ASSERT_THAT(server.baseUrl(Host::Static), ::testing::StartsWith("https://127.0.0.1:"));
    // Certificates alone move only the address host to HTTPS. The content hosts stay on plain HTTP
    // until contentOverTls is set.
    EXPECT_THAT(server.baseUrl(Host::Primary), ::testing::StartsWith("http://"));

    httplib::SSLClient tls("127.0.0.1", server.port(Host::Static));
    tls.set_ca_cert_path(certs->caFile.string().c_str());
    // httplib then checks the host as well as the chain, so the test certificate has to be valid
    // for 127.0.0.1.
    tls.enable_server_certificate_verification(true);
    tls.set_connection_timeout(2);
    auto r = tls.Get("/serveraddress.txt");
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->body, "127.0.0.1");
    // Changes the answer of the running server. The test writes no serveraddress.txt, so the text
    // comes from this setting and not from the folder.
    server.setServerAddress("localhost");
    EXPECT_EQ(tls.Get("/serveraddress.txt")->body, "localhost");
    EXPECT_EQ(tls.Get("/other.txt")->status, 404);

    // A client that does not trust the test authority is turned away by its own check.
    httplib::SSLClient stranger("127.0.0.1", server.port(Host::Static));
    stranger.enable_server_certificate_verification(true);
    stranger.set_connection_timeout(2);
    EXPECT_FALSE(stranger.Get("/serveraddress.txt"));

    // With content over TLS the content hosts speak HTTPS under the same authority.
    writeFile(dir.path() / "config.json", R"({"newsURL": "{{primary}}/news.txt"})");
    // The options are reused for a second server with the same certificates, which runs beside the
    // first on its own ports.
    options.contentOverTls = true;
    ContentServer secure(options);
    ASSERT_TRUE(secure.start(&error)) << error;
    ASSERT_THAT(secure.baseUrl(Host::Secondary), ::testing::StartsWith("https://"));
    httplib::SSLClient content("127.0.0.1", secure.port(Host::Secondary));
    content.set_ca_cert_path(certs->caFile.string().c_str());
    content.enable_server_certificate_verification(true);
    auto config = content.Get("/config.json");
    ASSERT_TRUE(config) << httplib::to_string(config.error());
    // The marker now expands to an https address, because the primary host speaks TLS here too.
    EXPECT_EQ(nlohmann::json::parse(config->body)["newsURL"], secure.baseUrl(Host::Primary) + "/news.txt");

    // Plain HTTP is not answered on the address port.
    httplib::Client plain("127.0.0.1", server.port(Host::Static));
    plain.set_connection_timeout(1);
    plain.set_read_timeout(1);
    auto p = plain.Get("/serveraddress.txt");
    // An error or some other reply is accepted; what must not come back is the address set above.
    EXPECT_TRUE(!p || p->body != "localhost");
}

// A TLS peer on a raw socket that trusts the test authority: it sends what it is given and hears the answer.
struct TlsPeer {
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    SSL* ssl = nullptr;
    int fd = -1;
    TlsPeer(int port, const fs::path& ca) {
        SSL_CTX_load_verify_locations(ctx, ca.string().c_str(), nullptr);
        // With SSL_VERIFY_PEER the handshake fails unless the certificate leads to the authority
        // loaded above.
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
        // The constructor does not report a failed connection; handshake() returns false for it,
        // so call that before send() or answer().
        fd = rawConnection(port);
        ssl = SSL_new(ctx);
        SSL_set_fd(ssl, fd);
        // Bounds each read at five seconds, so answer() ends even if the server neither replies
        // nor closes.
        timeval tv{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    // SSL_set_fd leaves the descriptor with its owner, so SSL_free does not close it and the
    // destructor has to.
    ~TlsPeer() {
        SSL_free(ssl);
        SSL_CTX_free(ctx);
        if (fd >= 0) ::close(fd);
    }
    bool handshake() { return fd >= 0 && SSL_connect(ssl) == 1; }
    bool send(const std::string& bytes) { return SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size())) > 0; }
    std::string answer() {
        std::string got;
        char buf[4096];
        // SSL_read gives zero or less on a close, a timeout or an error, and whatever arrived
        // before that is returned.
        for (int n; (n = SSL_read(ssl, buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
        return got;
    }
};

TEST(ContentServerTlsTest, TlsHostsReadEveryHeadAtTheirGateToo) {
    TempDir dir;
    std::string error;
    auto certs = makeTestCertificates(dir.path() / "tls", &error);
    ASSERT_TRUE(certs) << error;
    writeFile(dir.path() / "config.json", R"({"a": 1})");
    ContentServerOptions options;
    options.root = dir.path();
    options.tls = TlsFiles{certs->certFile, certs->keyFile};
    options.contentOverTls = true;
    ContentServer server(options);
    ASSERT_TRUE(server.start(&error)) << error;
    const int port = server.port(Host::Primary);

    // Idle connections that never begin a handshake, 16 from each of 40 addresses, and one peer whose
    // handshake is done and whose head trickles: the others are served all the same.
    std::vector<int> idle;
    for (std::uint32_t peer = 2; peer < 42; ++peer) {
        for (int i = 0; i < 16; ++i) {
            const int fd = rawConnection(port, 0x7f000000u + peer);
            ASSERT_GE(fd, 0);
            idle.push_back(fd);
        }
    }
    TlsPeer trickling(port, certs->caFile);
    ASSERT_TRUE(trickling.handshake());
    ASSERT_TRUE(trickling.send("GET /config.json HTTP/1.1\r\n"));
    const auto before = std::chrono::steady_clock::now();
    httplib::SSLClient c("127.0.0.1", port);
    c.set_ca_cert_path(certs->caFile.string().c_str());
    c.enable_server_certificate_verification(true);
    c.set_connection_timeout(2);
    // httplib does not keep connections alive by default, so each of the five requests also pays
    // for a new handshake within the one second.
    for (int i = 0; i < 5; ++i) {
        auto served = c.Get("/config.json");
        ASSERT_TRUE(served) << httplib::to_string(served.error());
        EXPECT_EQ(served->body, R"({"a": 1})");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));

    // Over TLS as in the clear: a GET announcing a body and a head without an end are refused unread.
    TlsPeer bodied(port, certs->caFile);
    ASSERT_TRUE(bodied.handshake());
    ASSERT_TRUE(bodied.send("GET /config.json HTTP/1.1\r\nHost: x\r\nContent-Length: 268435456\r\n\r\n"));
    EXPECT_THAT(bodied.answer(), HasSubstr("413"));
    TlsPeer endless(port, certs->caFile);
    ASSERT_TRUE(endless.handshake());
    // The 30,725 bytes exceed the 16,384 that one TLS record can carry, so the unfinished line
    // arrives in more than one.
    ASSERT_TRUE(endless.send("GET /" + std::string(30 * 1024, 'a')));
    EXPECT_THAT(endless.answer(), HasSubstr("431"));

    // The head is due a few seconds after accept, the handshake counted in: the trickling peer hears 408,
    // and a connection that never began its handshake is closed.
    EXPECT_THAT(trickling.answer(), HasSubstr("408"));
    // An empty answer could also mean that the five seconds ran out; the elapsed-time check below
    // is what proves that the server closed the connection.
    EXPECT_EQ(answerOf(idle.front(), std::chrono::seconds(5)), "");
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    for (int fd : idle) ::close(fd);
}

// The sample content the build prepares: a configuration document whose bundle checksums match the
// bundles beside it, and a news text in the record format.
TEST(SampleRemoteContentTest, ConfigurationNewsAndBundlesFitTogether) {
    const fs::path root = defaultRemoteRoot();
    // With exceptions turned off, a missing or broken file gives a discarded value, which fails
    // the is_object check instead of throwing.
    auto doc = nlohmann::json::parse(readFile(root / "config.json"), nullptr, false);
    ASSERT_TRUE(doc.is_object());
    for (const char* key : {"url", "newsURL", "chunkSize", "mainHallDims", "isServerDown", "rateLogin", "AppOpen1",
                            "AppOpen2", "nativeAd", "nmz", "InBrain", "showDeathAdChance", "stunTime", "maxLevelCap",
                            "maxLevelGap", "eqLvlPrTier", "maxDefCap", "rageGainTimeCap", "nrDmgMult",
                            "concAttackersTimer", "concAttackers", "npcWarmupCount", "npcWarmupList",
                            "showDeathEarnChance", "rateTut", "rateLvlUp", "fullOutfitBreakMult", "tierUpResetLevel",
                            "scrapeUpscaleMult", "mainBundleDomain", "fallbackBundleDomain",
                            "countryWithForcedFallbackDomain", "android", "ios", "editor"}) {
        EXPECT_TRUE(doc.contains(key)) << key;
    }
    for (const char* platform : {"android", "ios", "editor"}) {
        for (const char* bundle : {"txtbundle", "subbundle", "mainbundle"}) {
            // A missing key yields null here, so the next check fails with the platform and bundle
            // named.
            const auto& entry = doc[platform][bundle];
            ASSERT_TRUE(entry.is_object()) << platform << " " << bundle;
            std::string address = entry["default"];
            EXPECT_EQ(address.rfind("/bundle/", 0), 0u) << address;
            address = address.substr(0, address.find(','));
            // Both copies are compared with the same defaultCRC, so the test service's bundle must
            // match the ordinary one.
            for (const char* folder : {"bundle", "testbundle"}) {
                std::string why;
                auto archive = engine::BundleArchive::readFile(root / folder / bundle, &why);
                ASSERT_TRUE(archive) << why;
                EXPECT_EQ(archive->name(), bundle);
                EXPECT_EQ(entry["defaultCRC"].get<std::uint32_t>(), archive->crc()) << platform << " " << bundle;
                // Every template is an object tree the engine accepts.
                auto loaded = engine::AssetBundle::create(std::move(*archive), 1, nullptr);
                for (const auto& name : loaded->assetNames(engine::BundleAssetKind::Template)) {
                    auto asset = loaded->loadAsset(name);
                    ASSERT_TRUE(asset) << name;
                    EXPECT_TRUE(engine::templateFromAsset(*asset, &why)) << why;
                }
                // The loop above passes trivially for a bundle without templates, so this asks for
                // at least one asset of some kind.
                EXPECT_FALSE(loaded->assetNames().empty()) << bundle;
            }
        }
    }

    const std::string news = readFile(root / "news.txt");
    ASSERT_THAT(news, HasSubstr(":::"));
    int pictures = 0;
    // Splits at ":::". For "TXT::a:::IMG::b" the first record ends at 6, the next starts at 9 and
    // runs to the end. The <= lets a trailing separator produce an empty record, which then fails
    // the check.
    for (std::size_t at = 0; at <= news.size();) {
        const auto end = news.find(":::", at);
        const std::string record = news.substr(at, end == std::string::npos ? std::string::npos : end - at);
        EXPECT_TRUE(record.rfind("TXT::", 0) == 0 || record.rfind("IMG::", 0) == 0) << record;
        if (record.rfind("IMG::", 0) == 0) {
            const std::string prefix = "IMG::{{primary}}/";
            ASSERT_EQ(record.rfind(prefix, 0), 0u) << record;
            // Takes the file name up to the next "::". If none follows, the count becomes huge and
            // substr stops at the end of the record.
            const std::string file = record.substr(prefix.size(), record.find("::", prefix.size()) - prefix.size());
            // {{primary}} stands for the host that serves this folder, so the rest of the address
            // is a path below root.
            const std::string png = readFile(root / file);
            EXPECT_TRUE(engine::decodePng({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()})) << file;
            ++pictures;
        }
        // Has to come before the step forward: npos + 3 wraps round to 2, and the loop would start
        // over near the beginning.
        if (end == std::string::npos) break;
        at = end + 3;
    }
    // Also proves that the picture checks ran, since news made of TXT records alone would skip
    // them.
    EXPECT_EQ(pictures, 1);
}

} // namespace
