#pragma once
// The front of a plain HTTP host: the whole request head must arrive within a deadline from accept and
// within a size, before the HTTP library sees the connection; a peer address holds only a few connections,
// and when every worker is busy a connection is refused instead of queued.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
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
    explicit GatedServer(GateLimits limits = {});
    ~GatedServer() override;
    // Closes what waits and stops the workers; the accept loop is stopped first (stop()).
    void shutdownGate();

private:
    struct Waiting {
        int fd = -1;
        std::string address;
        std::chrono::steady_clock::time_point deadline;
        std::string head;
    };
    bool process_and_close_socket(socket_t sock) override;
    void gateLoop();
    void work();
    void refuse(int fd, const std::string& address, int status, std::string_view reason);
    void release(int fd, const std::string& address);
    void serve(Waiting w);

    GateLimits limits_;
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
