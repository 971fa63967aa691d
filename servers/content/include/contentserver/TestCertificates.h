#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace servers::content {

// A certificate authority and a server certificate for 127.0.0.1 and localhost, made on the spot
// so that loopback HTTPS can be checked for real in tests and the demo. Nothing here is secret.
struct TestCertificates {
    std::filesystem::path caFile;     // PEM, the trust anchor a client is given
    std::filesystem::path certFile;   // PEM, the server's certificate
    std::filesystem::path keyFile;    // PEM, the server's private key
};

std::optional<TestCertificates> makeTestCertificates(const std::filesystem::path& folder,
                                                     std::string* error = nullptr);

} // namespace servers::content
