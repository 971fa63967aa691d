/*
 * Runs up to four small HTTP or HTTPS servers in one process and lets a caller make them fail,
 * stall or cut answers short on demand. start() binds the hosts in turn and gives them a listening
 * thread; requests then pass a header check and reach State::handle, which copies what it needs
 * under the mutex and builds the answer without it. One mutex guards the counters, faults, ports
 * and address, and one condition variable lets stopping interrupt delayed answers. Since startHost
 * and stopHost take that mutex themselves, callers must not hold it.
 */
#include "contentserver/ContentServer.h"

#include "RequestGate.h"

#include <fmt/format.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>

namespace servers::content {

namespace fs = std::filesystem;

std::string_view toString(Host host) {
    switch (host) {
    case Host::Primary: return "primary";
    case Host::Secondary: return "secondary";
    case Host::Fallback: return "fallback";
    case Host::Static: return "static";
    }
    // Reached only by a value outside the enumerators; it gives the function a defined result
    // there.
    return "primary";
}

fs::path defaultRemoteRoot() {
#ifdef MARROWBY_REMOTE_DIR
    return fs::path(MARROWBY_REMOTE_DIR);
#else
    // Without the build's definition the path is relative, so it depends on the process's working
    // directory.
    return fs::path("content/remote");
#endif
}

namespace {

// A GET needs no body and few headers; the distinct paths counted are bounded so probes cannot grow the map.
constexpr std::size_t MAX_HEADERS = 64;
// Compared with a sum of name, value and 4 bytes per header, the 4 standing for the colon, the
// space and the line end: "Host: a" counts as 9.
constexpr std::size_t MAX_HEADER_BYTES = 16 * 1024;
constexpr std::size_t MAX_COUNTED_PATHS = 1024;
// Every host reads its request heads at its gate; a body or a keep-alive read waits this long at most.
constexpr int READ_TIMEOUT_SECONDS = 2;

// The compiled HTTP library listens with a backlog of 5, so connections that arrive together while its accept
// loop waits for the processor are dropped and the kernel retries them a second later. Listening again on
// the same socket only raises the backlog; the socket is found by its port.
void raiseListenBacklog(int port) {
    constexpr int BACKLOG = 256;
    // Starts past the three standard streams. Closed descriptors and those that aren't listening
    // sockets fail the first test and are passed over.
    for (int fd = 3; fd < 4096; ++fd) {
        int listening = 0;
        socklen_t len = sizeof listening;
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0 || !listening) continue;
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) continue;
        int bound = -1;
        if (address.ss_family == AF_INET) bound = ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
        else if (address.ss_family == AF_INET6) bound = ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
        if (bound == port) ::listen(fd, BACKLOG);
    }
}

// One host's live data. A non-null server means the host is up: startHost sets it only after a
// successful bind, and stopHost clears it after the thread has ended.
struct HostState {
    Host host = Host::Primary;
    int port = 0;
    bool tls = false;
    // Ends the waits of this host alone, as when it is told to refuse connections; State::stopping
    // does so for all four.
    bool stopping = false;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    HostFaults faults;
    int total = 0;
    // The transparent comparator lets requestCount look up a string_view without building a
    // string.
    std::map<std::string, int, std::less<>> perPath;
};

// The comparison is case-sensitive, so "A.PNG" is sent as application/octet-stream.
std::string contentType(const fs::path& file) {
    const std::string ext = file.extension().string();
    if (ext == ".json") return "application/json";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    if (ext == ".png") return "image/png";
    return "application/octet-stream";
}

bool isTemplated(const fs::path& file) {
    const std::string ext = file.extension().string();
    return ext == ".json" || ext == ".txt";
}

// The search resumes after the inserted text, so a replacement that contains the pattern isn't
// expanded again. The pattern must not be empty, or the loop would not end.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

} // namespace

struct ContentServer::State {
    ContentServerOptions options;
    fs::path root;
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    bool started = false;
    HostState hosts[4];

    // The enumerator's value is the index here, in options.ports and in the urls array of handle,
    // so the order of Host must match all of them.
    HostState& of(Host h) { return hosts[static_cast<int>(h)]; }
    const HostState& of(Host h) const { return hosts[static_cast<int>(h)]; }

    // Takes no lock: callers hold the mutex already, and locking a std::mutex twice from one
    // thread is undefined.
    std::string baseUrl(Host h) const {
        const HostState& s = of(h);
        return fmt::format("{}://{}:{}", s.tls ? "https" : "http", options.bindAddress, s.port);
    }

    // Resolves a request path inside the root; none for anything that would leave it.
    std::optional<fs::path> resolve(const std::string& path) const {
        if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos ||
            path.find('\\') != std::string::npos) {
            return std::nullopt;
        }
        // Normalizing first lets harmless dots through: "/a/../b.json" becomes "b.json", while
        // "/../x" keeps its ".." and is refused.
        const fs::path rel = fs::path(path.substr(1)).lexically_normal();
        for (const auto& part : rel) {
            if (part == "..") return std::nullopt;
        }
        std::error_code ec;
        // Follows symbolic links, so a link inside the root that points elsewhere shows its real
        // target to the prefix check below.
        const fs::path full = fs::weakly_canonical(root / rel, ec);
        if (ec) return std::nullopt;
        // Compares whole path components, so "/srv/content2" doesn't pass for "/srv/content". It
        // also stops "//etc/x", whose remainder is absolute and replaces the root when joined.
        auto [r, f] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
        if (r != root.end() || !fs::is_regular_file(full, ec)) return std::nullopt;
        return full;
    }

    // Runs on the server's threads, possibly several at once. Faults, address and base URLs are
    // copied in the locked block, so file reading and sending don't hold up other requests or see
    // a change half made.
    void handle(Host h, const httplib::Request& req, httplib::Response& res) {
        HostFaults faults;
        bool fail = false;
        std::string address;
        std::string urls[4];
        {
            std::unique_lock lock(mutex);
            HostState& s = of(h);
            // Counted before a fault applies, so injected failures are included. When the path map
            // is full, a new path raises only this total, while known paths go on counting.
            ++s.total;
            if (auto it = s.perPath.find(req.path); it != s.perPath.end()) {
                ++it->second;
            } else if (s.perPath.size() < MAX_COUNTED_PATHS) {
                s.perPath.emplace(req.path, 1);
            }
            faults = s.faults;
            // The stored counter is lowered, not the copy, so the quota is shared by successive
            // requests: with failFirst 2, the next two fail and the third is answered normally.
            if (s.faults.failFirst > 0) {
                --s.faults.failFirst;
                fail = true;
            }
            if (faults.delayMs > 0) {
                // The wait releases the mutex, so other requests proceed meanwhile, and a stop
                // ends it early. It comes before the failure branch, so injected failures are
                // delayed too.
                wake.wait_for(lock, std::chrono::milliseconds(faults.delayMs),
                              [&] { return stopping || s.stopping; });
            }
            address = options.serverAddress;
            for (Host each : ALL_HOSTS) urls[static_cast<int>(each)] = baseUrl(each);
        }
        if (fail) {
            res.status = faults.failStatus;
            res.set_content("injected failure", "text/plain");
            return;
        }

        std::string body;
        std::string type = "text/plain; charset=utf-8";
        if (h == Host::Static) {
            if (req.path != options.addressPath) {
                res.status = 404;
                return;
            }
            body = address;
        } else {
            auto file = resolve(req.path);
            if (!file) {
                res.status = 404;
                res.set_content("not found", "text/plain");
                return;
            }
            std::ifstream in(*file, std::ios::binary);
            body.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (in.bad()) {
                res.status = 500;
                return;
            }
            type = contentType(*file);
            if (isTemplated(*file)) {
                for (Host each : ALL_HOSTS) {
                    // Doubled braces are fmt's escape for a literal one, so for Primary this
                    // builds "{{primary}}".
                    replaceAll(body, fmt::format("{{{{{}}}}}", toString(each)), urls[static_cast<int>(each)]);
                }
            }
        }

        // A one-byte body can't be halved and goes out whole. This branch comes first, so
        // truncation wins when a trickle is set as well.
        if (faults.truncate && body.size() > 1) {
            // The provider runs after handle has returned, so the body must be owned by the lambda
            // rather than by this stack frame.
            auto shared = std::make_shared<std::string>(std::move(body));
            res.set_content_provider(shared->size(), type,
                                     [shared](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         // For 10 bytes the announced length is 10 and the first
                                         // call writes 5; the next call arrives with offset 5, and
                                         // returning false ends the transfer short.
                                         if (offset != 0) return false;   // cut the answer off half way
                                         sink.write(shared->data(), shared->size() / 2);
                                         return true;
                                     });
            return;
        }
        if (faults.trickleMs > 0 && !body.empty()) {
            auto shared = std::make_shared<std::string>(std::move(body));
            // Rounds up, so there are never more than ten pieces: 95 bytes give nine of 10 and one
            // of 5, and 3 bytes give three of 1.
            const std::size_t piece = std::max<std::size_t>(1, (shared->size() + 9) / 10);
            res.set_content_provider(
                shared->size(), type,
                [this, h, shared, piece, pause = faults.trickleMs](std::size_t offset, std::size_t,
                                                                   httplib::DataSink& sink) {
                    // The first piece leaves at once and the pause precedes each later one. The
                    // predicate turns true only on a stop, and the transfer is then given up.
                    if (offset > 0) {
                        std::unique_lock lock(mutex);
                        if (wake.wait_for(lock, std::chrono::milliseconds(pause),
                                          [&] { return stopping || of(h).stopping; })) {
                            return false;
                        }
                    }
                    sink.write(shared->data() + offset, std::min(piece, shared->size() - offset));
                    return true;
                });
            return;
        }
        res.set_content(body, type);
    }

    // Sets up, binds and launches one host. Ownership moves into s.server only after the bind, so
    // a failure leaves the host marked as not running.
    bool startHost(Host h, std::string* error) {
        HostState& s = of(h);
        // The pointer leads into options; s.tls is set only when the files were given, so the
        // optional is never dereferenced empty.
        auto server = std::make_unique<GatedServer>(GateLimits{}, s.tls ? &*options.tls : nullptr);
        if (!server->is_valid()) {
            if (error) *error = fmt::format("{} host: cannot set up TLS", toString(h));
            return false;
        }
        server->Get(R"(.*)", [this, h](const httplib::Request& req, httplib::Response& res) { handle(h, req, res); });
        // Runs ahead of the GET handler, so a request turned away with 431 never reaches handle,
        // its counters or its faults.
        server->set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
            std::size_t bytes = 0;
            for (const auto& [k, v] : req.headers) bytes += k.size() + v.size() + 4;
            if (req.headers.size() > MAX_HEADERS || bytes > MAX_HEADER_BYTES) {
                res.status = 431;
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
        server->set_payload_max_length(0);   // answered 413
        server->set_keep_alive_timeout(1);
        server->set_keep_alive_max_count(100);
        server->set_read_timeout(READ_TIMEOUT_SECONDS);
        server->set_write_timeout(5);
        // Port 0 asks for a free one, and the result is stored below. A later restart therefore
        // binds the same number, and URLs already handed out stay valid.
        int port = s.port;
        if (port == 0) {
            port = server->bind_to_any_port(options.bindAddress);
        } else if (!server->bind_to_port(options.bindAddress, port)) {
            port = -1;
        }
        if (port <= 0) {
            if (error) *error = fmt::format("{} host: cannot bind {}:{}", toString(h), options.bindAddress, s.port);
            return false;
        }
        // Must follow the bind, because the socket is found by the port it is bound to.
        raiseListenBacklog(port);
        {
            std::lock_guard lock(mutex);
            s.port = port;
            s.stopping = false;
        }
        // The thread uses a plain pointer while s.server owns the object; this holds because
        // stopHost joins the thread before it resets the owner.
        httplib::Server* raw = server.get();
        s.server = std::move(server);
        s.thread = std::thread([raw] { raw->listen_after_bind(); });
        // stop() only takes effect once the accept loop runs, so a start returns when it does.
        for (int i = 0; i < 2000 && !raw->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }

    // Does nothing for a host that isn't up, so repeated stops are harmless. The flag is set and
    // the waiters woken before the server stops, so delayed handlers end promptly, and the mutex
    // is free during the join because those handlers need it to finish.
    void stopHost(Host h) {
        HostState& s = of(h);
        if (!s.server) return;
        {
            std::lock_guard lock(mutex);
            s.stopping = true;
        }
        wake.notify_all();
        s.server->stop();
        if (s.thread.joinable()) s.thread.join();
        // The owner is typed as the library's base class, so the cast is needed to reach the gate.
        // It comes after the join, when the accept loop has ended.
        if (auto* gated = dynamic_cast<GatedServer*>(s.server.get())) gated->shutdownGate();
        s.server.reset();
    }
};

ContentServer::ContentServer(ContentServerOptions options) : state_(std::make_unique<State>()) {
    state_->options = std::move(options);
    std::error_code ec;
    // Resolved once here because resolve compares canonical paths with it; a relative or linked
    // root would not match.
    state_->root = fs::weakly_canonical(state_->options.root, ec);
    for (Host h : ALL_HOSTS) {
        HostState& s = state_->of(h);
        s.host = h;
        s.port = state_->options.ports[static_cast<int>(h)];
        // Without certificate files no host uses TLS; the content hosts also need contentOverTls.
        s.tls = state_->options.tls && (h == Host::Static || state_->options.contentOverTls);
    }
}

ContentServer::~ContentServer() { stop(); }

// All or nothing: if the third host can't bind, the first two are stopped again. A second call
// while started changes nothing and returns true.
bool ContentServer::start(std::string* error) {
    if (state_->started) return true;
    // Left set by an earlier stop(), it would end every delay and trickle pause at once after a
    // restart.
    state_->stopping = false;
    for (Host h : ALL_HOSTS) {
        if (h == Host::Static && !state_->options.tls) continue;   // the address file is only served over HTTPS
        if (!state_->startHost(h, error)) {
            stop();
            return false;
        }
    }
    state_->started = true;
    return true;
}

// The shared flag goes up first, so waits on all hosts end together rather than one host at a
// time. Also serves as the cleanup of a failed start and of the destructor.
void ContentServer::stop() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    for (Host h : ALL_HOSTS) state_->stopHost(h);
    state_->started = false;
}

// Also false for a host taken down by the refuse fault, even though the others are still serving.
bool ContentServer::isRunning(Host host) const { return state_->of(host).server != nullptr; }

// Gives the configured number, possibly 0, until the host has bound; the bound port is kept after
// a stop.
int ContentServer::port(Host host) const {
    std::lock_guard lock(state_->mutex);
    return state_->of(host).port;
}

std::string ContentServer::baseUrl(Host host) const {
    std::lock_guard lock(state_->mutex);
    return state_->baseUrl(host);
}

// Replaces the whole set of faults, including what was left of failFirst. The lock is released
// before the host is stopped or restarted, since both lock it again. Before start() the values are
// only stored.
void ContentServer::setFaults(Host host, const HostFaults& faults) {
    HostState& s = state_->of(host);
    {
        std::lock_guard lock(state_->mutex);
        s.faults = faults;
    }
    if (!state_->started) return;
    if (faults.refuse && s.server) {
        state_->stopHost(host);
    } else if (!faults.refuse && !s.server && (host != Host::Static || state_->options.tls)) {
        state_->startHost(host, nullptr);
    }
}

// Resets through setFaults, so hosts that were refusing connections start listening again; the
// request counts are kept.
void ContentServer::clearFaults() {
    for (Host h : ALL_HOSTS) setFaults(h, HostFaults{});
}

// Handlers copy the address after any delay, so a request still waiting answers with the new one.
void ContentServer::setServerAddress(std::string address) {
    std::lock_guard lock(state_->mutex);
    state_->options.serverAddress = std::move(address);
}

int ContentServer::requestCount(Host host) const {
    std::lock_guard lock(state_->mutex);
    return state_->of(host).total;
}

// Gives 0 for a path not yet requested, and also for one first requested after the path map was
// full.
int ContentServer::requestCount(Host host, std::string_view path) const {
    std::lock_guard lock(state_->mutex);
    const auto& m = state_->of(host).perPath;
    auto it = m.find(path);
    return it == m.end() ? 0 : it->second;
}

} // namespace servers::content
