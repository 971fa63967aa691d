#pragma once
// The front of an HTTP or HTTPS host: the whole request head (after the TLS handshake, on a TLS host) must
// arrive within a deadline from accept and within a size, before the HTTP library sees the connection; a
// peer address holds only a few connections, and when every worker is busy a connection is refused instead
// of queued.

#include "contentserver/ContentServer.h"

#include <httplib.h>
#include <openssl/ssl.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <poll.h>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace servers::content {

struct GateLimits {
    std::chrono::milliseconds headDeadline{3000};  // from accept to the head's blank line
    std::size_t maxHeadBytes = 24 * 1024;
    std::size_t perAddress = 16;      // connections one peer address holds at once (waiting or served)
    std::size_t maxWaiting = 2048;    // heads being read, all peers together
    int workers = 16;
    std::size_t maxQueued = 16;       // complete heads waiting for a worker
    std::chrono::seconds writeTimeout{5};
};

class GatedServer : public httplib::Server {
public:
    // With tls, connections speak TLS under that certificate; is_valid() says whether it could be loaded.
    explicit GatedServer(GateLimits limits = {}, const TlsFiles* tls = nullptr);
    ~GatedServer() override;
    bool is_valid() const override;
    // Closes what waits and stops the workers; the accept loop is stopped first (stop()).
    void shutdownGate();

private:
    struct Waiting {
        int fd = -1;
        std::string address;
        std::chrono::steady_clock::time_point deadline;
        std::string head;
        SSL* ssl = nullptr;      // TLS hosts: the connection's session, its handshake done once secured
        bool secured = false;
        short wants = POLLIN;    // what the socket must become for the next step
    };
    enum class Read { Gone, Nothing, Got };
    bool process_and_close_socket(socket_t sock) override;
    void gateLoop();
    void work();
    Read readMore(Waiting& w);
    void refuse(Waiting& w, int status, std::string_view reason);
    void release(Waiting& w);
    void serve(Waiting w);

    GateLimits limits_;
    bool wantsTls_ = false;
    SSL_CTX* tls_ = nullptr;
    std::mutex mutex_;
    std::condition_variable ready_;
    bool stopping_ = false;
    std::map<std::string, std::size_t> perAddress_;
    std::vector<Waiting> fresh_;    // accepted, not yet polled by the gate thread
    std::deque<Waiting> queued_;    // complete heads
    std::size_t reading_ = 0;       // connections the gate thread holds or is about to
    int wake_[2] = {-1, -1};
    std::thread gate_;
    std::vector<std::thread> workers_;
};

} // namespace servers::content
