#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace servers::content {

// The content hosts serve the same folder; the static host serves the game-server address file over HTTPS.
enum class Host { Primary, Secondary, Fallback, Static };
inline constexpr Host ALL_HOSTS[] = {Host::Primary, Host::Secondary, Host::Fallback, Host::Static};
std::string_view toString(Host host);

// Failures a host can be told to show.
struct HostFaults {
    int failFirst = 0;        // answer the next N requests with failStatus
    int failStatus = 503;
    bool refuse = false;      // stop listening: connections are refused
    int delayMs = 0;          // wait this long before answering
    bool truncate = false;    // announce the whole length, send half, close
    int trickleMs = 0;        // send the body in ten pieces this far apart
};

struct TlsFiles {
    std::filesystem::path certFile;
    std::filesystem::path keyFile;
};

struct ContentServerOptions {
    std::filesystem::path root;                     // the folder the content hosts serve
    std::string bindAddress = "127.0.0.1";
    int ports[4] = {0, 0, 0, 0};                    // by Host; 0 picks a free port
    std::optional<TlsFiles> tls;                    // needed for the static host
    bool contentOverTls = false;                    // serve the content hosts over HTTPS too
    std::string addressPath = "/serveraddress.txt"; // where the static host answers
    std::string serverAddress = "127.0.0.1";        // the address file's body
};

// The stand-in content server: a folder over HTTP on three hosts, with failure injection.
//
// Files whose names end in .json or .txt are served with "{{primary}}", "{{secondary}}", "{{fallback}}"
// and "{{static}}" replaced by the hosts' base addresses, so sample content works on any ports.
// Other files (bundles, pictures) are served byte for byte.
class ContentServer {
public:
    explicit ContentServer(ContentServerOptions options);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // Binds every host and starts serving; false (with the reason) when a port cannot be bound.
    bool start(std::string* error = nullptr);
    void stop();

    bool isRunning(Host host) const;
    int port(Host host) const;
    // "http://127.0.0.1:1234" (https for TLS hosts), no trailing "/".
    std::string baseUrl(Host host) const;

    void setFaults(Host host, const HostFaults& faults);
    void clearFaults();
    void setServerAddress(std::string address);

    // Requests the host has answered (failed ones included), all or of one path.
    int requestCount(Host host) const;
    int requestCount(Host host, std::string_view path) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The sample remote content the build prepares (configuration, news, bundles).
std::filesystem::path defaultRemoteRoot();

} // namespace servers::content
