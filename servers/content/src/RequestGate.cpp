/*
 * Accepts connections on one thread, reads request heads on a second and serves them on a pool of
 * workers. An accepted connection is counted against its peer address and put in fresh_; the gate
 * thread polls it until the head is complete, then moves it to queued_, where a worker replays the
 * head to the HTTP library through a stream. A Waiting carries the descriptor and session along
 * the way. mutex_ guards the lists and counters and is not recursive, so refuse() and release()
 * are called without it.
 */
#include "RequestGate.h"

#include "contentserver/RequestHead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace servers::content {

namespace {

using Clock = std::chrono::steady_clock;

// The accept loop hands each connection over at once; the gate, not a queue, decides what happens to it.
struct HandOver : httplib::TaskQueue {
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

bool waitFor(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    int r;
    do {
        r = ::poll(&p, 1, ms);
    } while (r < 0 && errno == EINTR);
    // A hang-up or error counts as ready, so the caller's next read or write reports it instead of
    // waiting out the time.
    return r > 0 && (p.revents & (events | POLLHUP | POLLERR));
}

void addressOf(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    ip.clear();
    port = 0;
    if ((peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len)
              : ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len)) != 0) {
        return;
    }
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (a.ss_family == AF_INET6) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    ip = text;
}

// What both kinds of connection share: the head the gate read first is handed out before the socket.
class HeadFirstStream : public httplib::Stream {
public:
    HeadFirstStream(int fd, std::string head, int writeMs) : fd_(fd), writeMs_(writeMs), head_(std::move(head)) {}
    using httplib::Stream::write;

    bool is_writable() const override { return waitFor(fd_, POLLOUT, writeMs_); }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(fd_, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(fd_, false, ip, port); }
    socket_t socket() const override { return fd_; }

protected:
    static constexpr int READ_MS = 2000;
    bool headLeft() const { return at_ < head_.size(); }
    // Hands out the head in pieces: a 100-byte head read through a 64-byte buffer gives 64, then
    // 36, and the next read goes to the connection. Call it only while headLeft(), as a 0 would
    // look like the end of the data.
    ssize_t readHead(char* ptr, size_t size) {
        const std::size_t n = std::min(size, head_.size() - at_);
        std::memcpy(ptr, head_.data() + at_, n);
        at_ += n;
        return static_cast<ssize_t>(n);
    }
    int fd_;
    int writeMs_;

private:
    std::string head_;
    std::size_t at_ = 0;
};

// The connection as the HTTP library reads it: the head the gate read first, then the socket.
class PreReadStream : public HeadFirstStream {
public:
    using HeadFirstStream::HeadFirstStream;
    using httplib::Stream::write;

    bool is_readable() const override { return headLeft() || waitFor(fd_, POLLIN, READ_MS); }
    ssize_t read(char* ptr, size_t size) override {
        if (headLeft()) return readHead(ptr, size);
        if (!waitFor(fd_, POLLIN, READ_MS)) return -1;
        return ::recv(fd_, ptr, size, 0);
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (!waitFor(fd_, POLLOUT, writeMs_)) return -1;
        const ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
        return n;
    }
};

// The same over TLS: the head the gate read, then the session's records.
class TlsPreReadStream : public HeadFirstStream {
public:
    TlsPreReadStream(int fd, SSL* ssl, std::string head, int writeMs)
        : HeadFirstStream(fd, std::move(head), writeMs), ssl_(ssl) {}
    using httplib::Stream::write;

    bool is_readable() const override {
        // Bytes the session has already decrypted no longer show on the socket, so polling alone
        // could wait for data that is here.
        return headLeft() || SSL_pending(ssl_) > 0 || waitFor(fd_, POLLIN, READ_MS);
    }
    ssize_t read(char* ptr, size_t size) override {
        if (headLeft()) return readHead(ptr, size);
        for (;;) {
            const int n = SSL_read(ssl_, ptr, static_cast<int>(std::min<size_t>(size, 1 << 30)));
            if (n > 0) return n;
            const int e = SSL_get_error(ssl_, n);
            if (e == SSL_ERROR_ZERO_RETURN) return 0;
            // Either direction can be wanted, since the session may have to send protocol records
            // before it can read on. The call is repeated once the socket is ready; a timeout or
            // another error ends it.
            if (!(e == SSL_ERROR_WANT_READ && waitFor(fd_, POLLIN, READ_MS)) &&
                !(e == SSL_ERROR_WANT_WRITE && waitFor(fd_, POLLOUT, writeMs_))) {
                return -1;
            }
        }
    }
    ssize_t write(const char* ptr, size_t size) override {
        // A retry must repeat the same write, which the loop does by keeping ptr and size. With
        // partial writes on, the result may be less than size.
        for (;;) {
            const int n = SSL_write(ssl_, ptr, static_cast<int>(std::min<size_t>(size, 1 << 30)));
            if (n > 0) return n;
            const int e = SSL_get_error(ssl_, n);
            if (!(e == SSL_ERROR_WANT_WRITE && waitFor(fd_, POLLOUT, writeMs_)) &&
                !(e == SSL_ERROR_WANT_READ && waitFor(fd_, POLLIN, writeMs_))) {
                return -1;
            }
        }
    }

private:
    SSL* ssl_;
};

SSL_CTX* loadTls(const TlsFiles& files) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) return nullptr;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    // Writes go out from a non-blocking socket, a part at a time.
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (SSL_CTX_use_certificate_chain_file(ctx, files.certFile.string().c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, files.keyFile.string().c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(ctx) != 1) {
        SSL_CTX_free(ctx);
        return nullptr;
    }
    return ctx;
}

} // namespace

GatedServer::GatedServer(GateLimits limits, const TlsFiles* tls) : limits_(limits) {
    if (tls) {
        wantsTls_ = true;
        tls_ = loadTls(*tls);
    }
    new_task_queue = [] { return new HandOver; };
    // Both ends are non-blocking: draining must stop at an empty pipe, and a full one must not
    // hold up a writer. Without a pipe, poll() ignores the -1 entry and the gate finds new
    // connections when its timeout of at most a second runs out.
    if (::pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
    gate_ = std::thread([this] { gateLoop(); });
    for (int i = 0; i < limits_.workers; ++i) workers_.emplace_back([this] { work(); });
}

GatedServer::~GatedServer() {
    // The threads must be joined before the pipe and the context they use go away; after an
    // earlier shutdownGate() this returns at once.
    shutdownGate();
    for (int fd : wake_) {
        if (fd >= 0) ::close(fd);
    }
    if (tls_) SSL_CTX_free(tls_);
}

bool GatedServer::is_valid() const { return !wantsTls_ || tls_ != nullptr; }

void GatedServer::shutdownGate() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
    }
    ready_.notify_all();
    if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
    if (gate_.joinable()) gate_.join();
    for (auto& t : workers_) t.join();
    // Connections that no thread picked up are still open here. They are moved out first because
    // release() takes mutex_ itself.
    std::vector<Waiting> left;
    {
        std::lock_guard lock(mutex_);
        for (auto& w : fresh_) left.push_back(std::move(w));
        for (auto& w : queued_) left.push_back(std::move(w));
        fresh_.clear();
        queued_.clear();
    }
    for (auto& w : left) release(w);
}

bool GatedServer::process_and_close_socket(socket_t sock) {
    std::string address;
    int port = 0;
    addressOf(sock, true, address, port);
    bool refused = false, stopped = false;
    Waiting w{sock, address, Clock::now() + limits_.headDeadline, {}};
    if (tls_ && (w.ssl = SSL_new(tls_)) != nullptr) {
        SSL_set_fd(w.ssl, sock);
        SSL_set_accept_state(w.ssl);
    }
    {
        std::lock_guard lock(mutex_);
        // A TLS host that gets no session for the connection closes it as if stopping, before it
        // is counted.
        stopped = stopping_ || (tls_ && !w.ssl);
        if (!stopped) {
            std::size_t& held = perAddress_[address];
            // Counted before the check, so release() can take one off for refused connections too.
            // With perAddress 16, the 17th makes held 17 and is refused, and release() brings it
            // back to 16.
            ++held;
            refused = held > limits_.perAddress || reading_ >= limits_.maxWaiting;
            if (!refused) {
                ++reading_;
                ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
                // The descriptor is made non-blocking before this, as the gate thread reads from
                // it without expecting to wait.
                fresh_.push_back(std::move(w));
            }
        }
    }
    if (stopped) {
        // release() would take off a count that was never added, so this path closes by hand.
        if (w.ssl) SSL_free(w.ssl);
        ::close(sock);
        return false;
    }
    if (refused) {
        refuse(w, 503, "Service Unavailable");
        return false;
    }
    // The gate thread may be asleep in a poll that does not include this socket yet.
    if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
    return true;
}

// The answer is only spoken to a peer that can read it: before a TLS handshake is done, the connection is
// just closed.
void GatedServer::refuse(Waiting& w, int status, std::string_view reason) {
    // Ends in release(), so w is spent afterwards. The answer gets one attempt that does not wait,
    // as this runs on the accept or gate thread.
    const std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
                               "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    if (!w.ssl) {
        (void)!::send(w.fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    } else if (w.secured) {
        (void)SSL_write(w.ssl, answer.data(), static_cast<int>(answer.size()));
    }
    release(w);
}

void GatedServer::release(Waiting& w) {
    if (w.ssl) {
        if (w.secured) (void)SSL_shutdown(w.ssl);
        SSL_free(w.ssl);
        w.ssl = nullptr;
    }
    ::shutdown(w.fd, SHUT_WR);
    ::close(w.fd);
    std::lock_guard lock(mutex_);
    auto it = perAddress_.find(w.address);
    // Dropping a zero count keeps the map to addresses that hold a connection now.
    if (it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
}

// Reads what the socket holds into the head, at most one byte past its size: on a TLS host the handshake
// first, then every record the session can give without waiting.
GatedServer::Read GatedServer::readMore(Waiting& w) {
    char buf[8192];
    // With the limit at 24576, a 24000-byte head has room for 577 and a full one still for 1. As
    // the room is not 0, a 0 from recv() below means the peer closed.
    auto room = [&] { return limits_.maxHeadBytes + 1 - std::min(w.head.size(), limits_.maxHeadBytes); };
    if (!w.ssl) {
        const ssize_t n = ::recv(w.fd, buf, std::min(sizeof buf, room()), 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return Read::Gone;
        if (n < 0) return Read::Nothing;
        w.head.append(buf, static_cast<std::size_t>(n));
        return Read::Got;
    }
    // What the session needs next: the socket readable or writable, or nothing more to hope for.
    auto needs = [&](int result) {
        switch (SSL_get_error(w.ssl, result)) {
        case SSL_ERROR_WANT_READ: w.wants = POLLIN; return true;
        case SSL_ERROR_WANT_WRITE: w.wants = POLLOUT; return true;
        default: return false;
        }
    };
    if (!w.secured) {
        const int r = SSL_do_handshake(w.ssl);
        if (r != 1) return needs(r) ? Read::Nothing : Read::Gone;
        // Goes straight on to reading: the request may have come in with the last handshake bytes
        // and sit in the session, where poll() would not see it.
        w.secured = true;
    }
    bool got = false;
    // Leaving through needs() sets w.wants for the next poll; the other ways out of the loop have
    // a head that is complete or too large and is not polled again.
    while (w.head.size() <= limits_.maxHeadBytes) {
        const int n = SSL_read(w.ssl, buf, static_cast<int>(std::min(sizeof buf, room())));
        if (n <= 0) {
            if (needs(n)) break;
            return Read::Gone;
        }
        w.head.append(buf, static_cast<std::size_t>(n));
        got = true;
        if (w.head.size() > limits_.maxHeadBytes || scanRequestHead(w.head, limits_.maxHeadBytes).state != RequestHead::State::Incomplete) break;
    }
    return got ? Read::Got : Read::Nothing;
}

void GatedServer::gateLoop() {
    std::vector<Waiting> waiting;
    std::vector<pollfd> fds;
    char buf[8192];
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            for (auto& w : fresh_) waiting.push_back(std::move(w));
            fresh_.clear();
        }
        auto now = Clock::now();
        int timeout = 1000;
        for (const auto& w : waiting) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(w.deadline - now).count();
            // The cast drops fractions, so 250.7 ms left gives 250 and a wait of 251; without the
            // extra one, the last part of a millisecond would spin on a zero timeout. A deadline 5
            // ms past gives 0.
            timeout = static_cast<int>(std::clamp<long long>(left + 1, 0, timeout));
        }
        fds.assign(1, pollfd{wake_[0], POLLIN, 0});
        for (const auto& w : waiting) fds.push_back(pollfd{w.fd, w.wants, 0});
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) {
            // Emptied before fresh_ is read again, so a connection pushed later leaves a new byte
            // and wakes the next poll.
            while (::read(wake_[0], buf, sizeof buf) > 0) {
            }
        }
        now = Clock::now();
        std::vector<Waiting> still;
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            Waiting& w = waiting[i];
            // Gives back the place in reading_; each branch that drops a connection from waiting
            // calls it once.
            auto leave = [&] {
                std::lock_guard lock(mutex_);
                --reading_;
            };
            if (fds[i + 1].revents & (w.wants | POLLHUP | POLLERR)) {
                if (readMore(w) == Read::Gone) {
                    leave();
                    release(w);
                    continue;
                }
                const RequestHead head = scanRequestHead(w.head, limits_.maxHeadBytes);
                if (head.state == RequestHead::State::TooLarge) {
                    leave();
                    refuse(w, 431, "Request Header Fields Too Large");
                    continue;
                }
                if (head.state == RequestHead::State::Complete) {
                    leave();
                    if (head.hasBody) {
                        // Nothing here takes a body; a GET that carries one is refused before it is read.
                        refuse(w, 413, "Payload Too Large");
                        continue;
                    }
                    bool full = false;
                    {
                        std::lock_guard lock(mutex_);
                        // w is moved only if there is room, so it is still whole for the refusal
                        // below. With maxQueued 16, the 17th head waiting for a worker gets the
                        // 503.
                        full = queued_.size() >= limits_.maxQueued;
                        if (!full) queued_.push_back(std::move(w));
                    }
                    if (full) {
                        refuse(w, 503, "Service Unavailable");
                    } else {
                        ready_.notify_one();
                    }
                    continue;
                }
            }
            // Checked after reading, so a head that completes in the round its deadline passes
            // still goes to a worker. Bytes that trickle in do not extend the deadline.
            if (now >= w.deadline) {
                leave();
                refuse(w, 408, "Request Timeout");
                continue;
            }
            still.push_back(std::move(w));
        }
        waiting = std::move(still);
    }
    for (auto& w : waiting) {
        {
            std::lock_guard lock(mutex_);
            --reading_;
        }
        release(w);
    }
}

void GatedServer::work() {
    for (;;) {
        Waiting w;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return stopping_ || !queued_.empty(); });
            // Stopping wins over queued heads; shutdownGate() releases those.
            if (stopping_) return;
            w = std::move(queued_.front());
            queued_.pop_front();
        }
        serve(std::move(w));
    }
}

void GatedServer::serve(Waiting w) {
    const int writeMs = static_cast<int>(limits_.writeTimeout.count() * 1000);
    // The true passed below asks the library to close after one response, so a connection serves
    // one request.
    bool closed = false;
    if (w.ssl) {
        // Only the head moves out of w; the stream borrows the descriptor and session, which
        // release() still needs.
        TlsPreReadStream stream(w.fd, w.ssl, std::move(w.head), writeMs);
        process_request(stream, true, closed, nullptr);
    } else {
        PreReadStream stream(w.fd, std::move(w.head), writeMs);
        process_request(stream, true, closed, nullptr);
    }
    // The address count is given back only now, so a connection being served still counts against
    // its peer.
    release(w);
}

} // namespace servers::content
