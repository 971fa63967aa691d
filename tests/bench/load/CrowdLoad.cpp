// A crowd against the stand-in game server on loopback: N clients in R rooms, each moving M times a second
// for S seconds, every move relayed to its room. Prints the round trips (ping to pong through the same
// queues as the relays), how long a relayed move took to arrive, whether every relay arrived or was
// coalesced by the server, and the server's memory before, at the peak and after the crowd left.
//   crowd_load [clients=200] [rooms=4] [moves-per-second=3] [seconds=60]
// Exits non-zero when a relay is lost, the round trip p99 is 100 ms or more, or memory stays up.
#include <malloc.h>

#include <algorithm>
#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gameserver_server/GameServer.h"
#include "gswire/Codec.h"
#include "gswire/Protocol.h"

namespace {

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using gs::Object;
using gs::proto::MessageKind;

const gs::Bytes TOKEN{'l', 'o', 'a', 'd', '-', 't', 'o', 'k', 'e', 'n'};

// Steady clock time that is put into moves and pings and subtracted on arrival. This works across
// bots and threads because they all live in one process and read the same clock.
std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The second number in statm is the resident page count, so 1000 pages of 4096 bytes give
// 4,096,000. It covers the whole process, bots and server together, and is 0 if the file can't be
// read.
std::size_t residentBytes() {
  std::ifstream f("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  f >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Counts bytes in allocated blocks, not freed memory the allocator still holds, which makes it
// steadier than resident size for the final memory check.
std::size_t heapInUse() { return mallinfo2().uordblks; }

Object envelope(MessageKind k) {
  Object o;
  o.putShort(gs::proto::KIND, static_cast<std::int16_t>(k));
  return o;
}

// Both client threads raise the counters while the main thread polls them, hence the atomics.
// Timing samples are kept in each bot instead and merged once the threads have ended.
struct Stats {
  std::mutex m;
  std::vector<double> rttMs, relayMs;
  std::atomic<std::uint64_t> movesSent{0}, relaysExpected{0}, relaysGot{0}, joined{0}, loggedIn{0};
};

// One simulated client: connect, log in, ask for a room, then move when main posts beginMoving.
// Its handlers run on the single thread of its io_context, so its fields need no lock. Every
// pending handler holds a shared_ptr to the bot, which keeps the socket and buffers alive until
// the last one has run; it must therefore be created through make_shared.
struct Bot : std::enable_shared_from_this<Bot> {
  Bot(asio::io_context& io, std::string n, std::string r, gs::Bytes t, Stats& s, std::uint32_t seed)
      : sock(io), timer(io), name(std::move(n)), room(std::move(r)), token(std::move(t)), stats(s), rng(seed) {}
  tcp::socket sock;
  asio::steady_timer timer;
  std::string name, room;
  gs::Bytes token;
  Stats& stats;
  std::mt19937 rng;
  gs::FrameReader reader{gs::Limits{}};
  std::array<std::uint8_t, 65536> buf{};
  // Frames waiting to go out. The front one is being written while later ones are appended; a
  // deque's push_back leaves references to existing elements valid, so the buffer handed to asio
  // stays put.
  std::deque<gs::Bytes> out;
  bool writing = false;
  std::int32_t roomId = 0;
  std::size_t roomSize = 0;
  float x = 0, z = 0;
  bool moving = false;
  Clock::time_point stopAt;
  double interval = 1.0 / 3;
  int tick = 0;
  std::vector<double> rtt, relay;

  // Starts a write only when none is running, since two overlapping async_write calls on one
  // socket could mix their bytes. Otherwise the running write's handler picks the frame up.
  void send(const Object& m) {
    out.push_back(gs::encodeFrame(m));
    if (!writing) write();
  }
  void write() {
    writing = true;
    auto self = shared_from_this();
    asio::async_write(sock, asio::buffer(out.front()), [self](const asio::error_code& ec, std::size_t) {
      self->writing = false;
      if (ec) return;
      // The frame may be dropped only now, because asio reads from its memory until the write
      // completes.
      self->out.pop_front();
      if (!self->out.empty()) self->write();
    });
  }
  // A bot that fails to connect never raises the joined count, so main gives up after its 30
  // second wait.
  void start(const tcp::endpoint& ep) {
    auto self = shared_from_this();
    sock.async_connect(ep, [self](const asio::error_code& ec) {
      if (ec) {
        std::fprintf(stderr, "%s: connect failed: %s\n", self->name.c_str(), ec.message().c_str());
        return;
      }
      // Turns off Nagle's algorithm, which could hold back small frames until earlier ones are
      // acknowledged and so inflate the measured times.
      self->sock.set_option(tcp::no_delay(true));
      Object login = envelope(MessageKind::Login);
      login.putText("u", self->name).putText("pw", "").putText("z", "qor").putObject("p", Object().putBytes("req", self->token));
      self->send(login);
      self->read();
    });
  }
  // Keeps one read pending at a time and starts the next after the received frames are handled, so
  // buf can be reused. An error, such as the one from closing the socket, ends the chain.
  void read() {
    auto self = shared_from_this();
    sock.async_read_some(asio::buffer(buf), [self](const asio::error_code& ec, std::size_t n) {
      if (ec) return;
      self->reader.append(std::span<const std::uint8_t>(self->buf.data(), n));
      // One read may bring several frames or part of one, so the reader is emptied before more is
      // read. A malformed frame stops this bot's reading for good, and later relays to it go
      // uncounted.
      while (auto r = self->reader.next()) {
        if (!r->ok()) return;
        self->onMessage(*r->object);
      }
      self->read();
    });
  }
  void onMessage(const Object& m) {
    switch (static_cast<MessageKind>(m.getShort(gs::proto::KIND).value_or(0))) {
      case MessageKind::LoginOk: {
        ++stats.loggedIn;
        Object req = envelope(MessageKind::ExtensionRequest);
        req.putText("c", "z").putObject("p", Object().putShort("a", 320).putText("rn", room));
        send(req);
        return;
      }
      case MessageKind::RoomJoin:
        // Every move carries this id, which is why main waits for all joins before it starts any
        // movement.
        if (const Object* r = m.getObject("r")) roomId = r->getInt("i").value_or(0);
        ++stats.joined;
        return;
      case MessageKind::UserEnterRoom:
        return;
      case MessageKind::Pong:
        // The pong brings back the time put into the ping; nanoseconds / 1e6 gives milliseconds,
        // so 2,500,000 ns is 2.5 ms. Without "t" the sample would be the whole clock value and
        // stand out as huge.
        rtt.push_back((nowNs() - m.getLong("t").value_or(0)) / 1e6);
        return;
      case MessageKind::ExtensionResponse: {
        const Object* p = m.getObject("p");
        // Accepts just the action number that beat() sends, so other extension responses don't
        // count as relays. The "ts" in it was written by the moving bot.
        if (!p || p->getShort("a") != 1) return;
        relay.push_back((nowNs() - p->getLong("ts").value_or(0)) / 1e6);
        ++stats.relaysGot;
        return;
      }
      default: return;
    }
  }
  // Moves on a fixed beat with a random phase, a ping every third beat.
  void beginMoving(Clock::time_point until, double movesPerSecond, std::size_t othersInRoom) {
    stopAt = until;
    interval = 1.0 / movesPerSecond;
    // The number of other bots in the room, without the sender: how many relays one move should
    // cause.
    roomSize = othersInRoom;
    x = std::uniform_real_distribution<float>(0, 300)(rng);
    z = std::uniform_real_distribution<float>(0, 300)(rng);
    moving = true;
    // The first beat falls at a random point within one interval, 0 to 333,333 microseconds at 3
    // moves a second, so the crowd doesn't send in bursts.
    timer.expires_after(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 1000000 * interval)(rng)));
    beat();
  }
  // Waits for the timer, sends one move and arms itself again. The chain ends when the timer is
  // cancelled or the stop time has passed.
  void beat() {
    auto self = shared_from_this();
    timer.async_wait([self](const asio::error_code& ec) {
      if (ec || Clock::now() >= self->stopAt) {
        self->moving = false;
        return;
      }
      std::uniform_real_distribution<float> step(-8, 8);
      self->x = std::clamp(self->x + step(self->rng), 0.0f, 300.0f);
      self->z = std::clamp(self->z + step(self->rng), 0.0f, 300.0f);
      Object p;
      p.putShort("a", 1).putBool("g", true).putShort("t", 1).putFloatArray("pos", {self->x, 0.0f, self->z});
      p.putText("playerName", self->name).putLong("ts", nowNs());
      Object req = envelope(MessageKind::ExtensionRequest);
      req.putText("c", "c").putObject("p", p).putInt("r", self->roomId);
      self->send(req);
      ++self->stats.movesSent;
      // With 200 clients in 4 rooms this adds 49 a move, or 29,400 expected relays a second at 3
      // moves each.
      self->stats.relaysExpected += self->roomSize;
      // Pings go out on beats 0, 3, 6 and so on, queued behind that beat's move, so they wait in
      // the same line.
      if (self->tick++ % 3 == 0) self->send(envelope(MessageKind::Ping).putLong("t", nowNs()));
      // Counts from the previous due time, not from now, so delays don't add up and a late bot
      // catches up to its rate.
      self->timer.expires_at(self->timer.expiry() +
                             std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(self->interval)));
      self->beat();
    });
  }
};

// Sorts the caller's vector in place, and main relies on that. The index is rounded down and
// capped at the last element: the 0.5 point of 4 samples is index 2. No samples give 0.
double percentile(std::vector<double>& v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(q * v.size()))];
}

template <class P>
bool waitUntil(P pred, std::chrono::milliseconds limit) {
  auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One last check, so a condition that came true during the final sleep still counts.
  return pred();
}

}  // namespace

int main(int argc, char** argv) {
  const int clients = argc > 1 ? std::atoi(argv[1]) : 200;
  const int rooms = argc > 2 ? std::atoi(argv[2]) : 4;
  const double rate = argc > 3 ? std::atof(argv[3]) : 3;
  const int seconds = argc > 4 ? std::atoi(argv[4]) : 60;
  // atoi and atof return 0 for text that is no number, so such arguments are refused here too.
  if (clients <= 0 || rooms <= 0 || rate <= 0 || seconds <= 0 || clients / rooms > 50) {
    std::fprintf(stderr, "usage: crowd_load [clients] [rooms] [moves-per-second] [seconds] (at most 50 a room)\n");
    return 2;
  }

  servers::game::ServerConfig cfg;
  cfg.loginToken = TOKEN;
  cfg.maxConnections = static_cast<std::size_t>(clients) + 16;
  cfg.log = [](std::string_view) {};
  servers::game::GameServer server(cfg);
  if (!server.start()) return 1;
  std::vector<gs::Bytes> tokens;
  // Tokens are issued per name, so the names and their order must match those given to the bots
  // below.
  for (int i = 0; i < clients; ++i) tokens.push_back(server.issueSessionToken("Crowd" + std::to_string(i)));
  // Hands free heap pages back to the system before the baseline is read; the same is done before
  // the final reading, so the two compare fairly.
  malloc_trim(0);
  const std::size_t rssStart = residentBytes(), heapStart = heapInUse();

  Stats stats;
  // Two client threads, each running its own bots (a bot's handlers never run at once).
  constexpr int THREADS = 2;
  std::vector<std::unique_ptr<asio::io_context>> ios;
  // The guards keep run() from returning while a context has nothing to do. They must be released
  // before the threads can be joined.
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> works;
  for (int t = 0; t < THREADS; ++t) {
    ios.push_back(std::make_unique<asio::io_context>());
    works.push_back(asio::make_work_guard(*ios.back()));
  }
  std::vector<std::shared_ptr<Bot>> bots;
  tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), server.port());
  for (int i = 0; i < clients; ++i) {
    bots.push_back(std::make_shared<Bot>(*ios[i % THREADS], "Crowd" + std::to_string(i),
                                         "Hall" + std::to_string(i % rooms), tokens[i], stats, 1234 + i));
    bots.back()->start(ep);
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) threads.emplace_back([&, t] { ios[t]->run(); });
  if (!waitUntil([&] { return stats.joined == static_cast<std::uint64_t>(clients); }, std::chrono::seconds(30))) {
    std::fprintf(stderr, "only %llu of %d clients joined\n", static_cast<unsigned long long>(stats.joined.load()), clients);
    return 1;
  }
  std::printf("%d clients in %d rooms, %.1f moves a second each, %d s\n", clients, rooms, rate, seconds);

  const auto until = Clock::now() + std::chrono::seconds(seconds);
  for (int i = 0; i < clients; ++i) {
    // The first clients % rooms rooms hold one more: 10 clients in 4 rooms make 3, 3, 2 and 2.
    // This matches the i % rooms used for the room names.
    const int inRoom = clients / rooms + (i % rooms < clients % rooms);
    // Posted, not called, so that the bot's state is touched on its own thread.
    asio::post(*ios[i % THREADS], [b = bots[i], until, rate, inRoom] { b->beginMoving(until, rate, inRoom - 1); });
  }
  // Peaks of samples taken every half second; a shorter spike can fall between two of them.
  std::size_t rssPeak = 0, heapPeak = 0, queuedPeak = 0;
  while (Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    rssPeak = std::max(rssPeak, residentBytes());
    heapPeak = std::max(heapPeak, heapInUse());
    queuedPeak = std::max(queuedPeak, server.relayStats().queuedBytes);
  }
  // The last relays drain, or the server owns up to having coalesced them.
  auto settled = [&] {
    return stats.relaysGot + server.relayStats().coalescedMoves >= stats.relaysExpected;
  };
  const bool drained = waitUntil(settled, std::chrono::seconds(30));
  const auto rs = server.relayStats();

  for (int i = 0; i < clients; ++i) {
    // Closing on the bot's own thread avoids racing its handlers. The pending read and timer wait
    // then finish with an error and let go of the bot.
    asio::post(*ios[i % THREADS], [b = bots[i]] {
      asio::error_code ec;
      b->sock.close(ec);
      b->timer.cancel();
    });
  }
  const bool left = waitUntil([&] { return server.sessionCount() == 0; }, std::chrono::seconds(30));
  // Without the guards run() returns once the last handlers are done. After the join the bots'
  // samples can be read without a lock.
  works.clear();
  for (auto& t : threads) t.join();
  std::vector<double> rtt, relay;
  for (auto& b : bots) {
    rtt.insert(rtt.end(), b->rtt.begin(), b->rtt.end());
    relay.insert(relay.end(), b->relay.begin(), b->relay.end());
  }
  // Bots go before the contexts, because their sockets and timers need a living io_context when
  // destroyed.
  bots.clear();
  ios.clear();
  malloc_trim(0);
  const std::size_t rssEnd = residentBytes(), heapEnd = heapInUse();

  // rttMax takes the last element, which is the largest only because percentile has already sorted
  // rtt.
  const double rttP50 = percentile(rtt, 0.5), rttP99 = percentile(rtt, 0.99), rttMax = rtt.empty() ? 0 : rtt.back();
  const double relP50 = percentile(relay, 0.5), relP99 = percentile(relay, 0.99);
  const auto expected = stats.relaysExpected.load(), got = stats.relaysGot.load();
  std::printf("moves sent %llu; relays expected %llu, delivered %llu (%.1f %%), coalesced by the server %llu\n",
              static_cast<unsigned long long>(stats.movesSent.load()), static_cast<unsigned long long>(expected),
              static_cast<unsigned long long>(got), expected ? 100.0 * got / expected : 0.0,
              static_cast<unsigned long long>(rs.coalescedMoves));
  std::printf("round trip ms: p50 %.2f p99 %.2f max %.2f (%zu pings)\n", rttP50, rttP99, rttMax, rtt.size());
  std::printf("relayed move ms: p50 %.2f p99 %.2f\n", relP50, relP99);
  std::printf("server queued bytes: peak %.1f MB, after %zu\n", queuedPeak / 1e6, rs.queuedBytes);
  std::printf("resident MB: start %.1f peak %.1f after %.1f; heap in use MB: start %.1f peak %.1f after %.1f\n",
              rssStart / 1e6, rssPeak / 1e6, rssEnd / 1e6, heapStart / 1e6, heapPeak / 1e6, heapEnd / 1e6);

  bool ok = true;
  // Stricter than settled: the sum must match exactly, so surplus deliveries fail as well as
  // missing ones.
  if (!drained || got + rs.coalescedMoves != expected) {
    std::printf("FAIL: relays neither delivered nor coalesced\n");
    ok = false;
  }
  if (rttP99 >= 100) {
    std::printf("FAIL: round trip p99 %.1f ms\n", rttP99);
    ok = false;
  }
  // Allows 8 MiB (8,388,608 bytes) of growth. The server is still running here, so this is what it
  // holds with no sessions left.
  if (!left || heapEnd > heapStart + (8u << 20)) {
    std::printf("FAIL: the server kept %.1f MB after the crowd left\n", (double(heapEnd) - double(heapStart)) / 1e6);
    ok = false;
  }
  server.stop();
  return ok ? 0 : 1;
}
