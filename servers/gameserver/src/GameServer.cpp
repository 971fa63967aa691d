#include "gameserver_server/GameServer.h"
#include "gameserver_server/Grants.h"

#include <algorithm>
#include <array>
#include <asio.hpp>
#include <cmath>
#include <cstdio>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "BuiltinHandlers.h"
#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/LootHandlers.h"
#include "AiEnemyHandlers.h"
#include "gameserver_server/SocialHandlers.h"
#include "gswire/Protocol.h"

#include <sodium.h>

namespace servers::game {

using asio::ip::tcp;
using asio::ip::udp;
using gs::Object;
using gs::proto::MessageKind;

std::string escapeForLog(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool isServerOnlyCode(std::int16_t code) {
  static constexpr std::int16_t codes[] = {3, 9, 10, 12, 44, 104, 106, 111, 119, 121, 135, 320, 437, 457, 9911};
  return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

namespace {

constexpr std::int16_t ACTION_MOVE = 1;
constexpr std::int16_t ACTION_ANNOUNCE_ARRIVAL = 11;
constexpr std::int16_t ACTION_HEAL = 441;
constexpr std::int16_t ACTION_PLAYER_DIED = 6;
constexpr std::int16_t ACTION_HIT_PLAYER = 54;
// Relays by which one player fights another ("to" the one fought).
constexpr std::int16_t FIGHT_CODES[] = {54, 55, 66, 125};
// A death vouches loot for those who fought the dead player this recently; a few of them at most.
constexpr auto FIGHT_MEMORY = std::chrono::seconds(60);
constexpr std::size_t MAX_FOUGHT_BY = 16;
constexpr std::int16_t ACTION_ANNOUNCE_AI_DIE = 118;
constexpr std::int16_t ACTION_REQ_AI = 121;
constexpr std::int16_t ACTION_ANNOUNCE_NETWORKED_NPC = 411;
constexpr std::int16_t ACTION_ANNOUNCE_AI_HEALTH = 122;
constexpr std::size_t MAX_LOGGED_NPCS = 1024;
// NPCs the server follows in one room and per announcing session; an NPC nobody announced for this long is
// gone from the records (its controller dropped it without a death). Dead ids are remembered a while, so a
// second death of one is refused.
constexpr std::size_t MAX_NPCS_PER_ROOM = 1024;
constexpr std::size_t MAX_LIVE_NPCS_PER_SESSION = 32;
constexpr std::size_t MAX_DEAD_NPCS_PER_ROOM = 4096;
constexpr std::size_t MAX_NPC_HITTERS = 8;
constexpr std::size_t MAX_PENDING_NPC_DEATHS = 16;
constexpr auto NPC_STALE_AFTER = std::chrono::seconds(120);
constexpr std::int16_t ACTION_CHECK_NPC_OUT_OF_RANGE = 413;
constexpr std::int16_t TARGET_ROOM = 1;
constexpr std::int16_t TARGET_PLAYER = 4;
constexpr std::int16_t ACTION_CAGE_FIGHT_INIT = 95;
constexpr std::int16_t ACTION_CAGE_FIGHT_REPLY = 96;
constexpr std::int16_t TARGET_NPC_SPAWN = 5;
constexpr std::int16_t TARGET_NPC_AREA = 6;
constexpr std::string_view PRELOGIN_PREFIX = "UnAuthed";
constexpr std::size_t MAX_QUEUED_BYTES = 16u << 20;
constexpr std::size_t MAX_ITEM_TEMPLATE_NAME = 64;
constexpr std::string_view SESSION_TOKEN_SCOPE = "sessionTokenHash";

using Clock = std::chrono::steady_clock;

gs::Bytes tokenDigest(const gs::Bytes& token) {
  gs::Bytes out(crypto_generichash_BYTES);
  crypto_generichash(out.data(), out.size(), token.data(), token.size(), nullptr, 0);
  return out;
}

bool sameBytes(const gs::Bytes& a, const gs::Bytes& b) {
  return a.size() == b.size() && (a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0);
}

// Failed credential checks of one account or connection: past the first two (typing errors) each failure
// doubles the wait before the next check, up to a ceiling.
struct Attempts {
  int failures = 0;
  Clock::time_point notBefore{};
  bool checking = false;

  bool mayTry(Clock::time_point now) const { return !checking && now >= notBefore; }
  void failed(Clock::time_point now, std::chrono::milliseconds base) {
    ++failures;
    if (failures <= 2) return;
    auto wait = base * (1 << std::min(failures - 3, 9));
    notBefore = now + std::min<Clock::duration>(wait, std::chrono::seconds(30));
  }
};
constexpr int MAX_FAILURES_PER_CONNECTION = 10;  // then the connection is cut
constexpr std::size_t MAX_TRACKED_ACCOUNTS = 10000;
constexpr std::size_t MAX_TRACKED_ADDRESSES = 10000;

// A burst, then a steady rate.
struct Bucket {
  double tokens = -1;  // below zero: full
  Clock::time_point at{};
  double level(Clock::time_point now, double burst, double perSecond) const {
    if (tokens < 0) return burst;
    return std::min(burst, tokens + std::chrono::duration<double>(now - at).count() * perSecond);
  }
  bool take(Clock::time_point now, double burst, double perSecond) {
    tokens = level(now, burst, perSecond);
    at = now;
    if (tokens < 1) return false;
    tokens -= 1;
    return true;
  }
};
// Password checks of one account from addresses that failed before: a steady rate shared among them, never
// a lock-out that grows with everyone's failures.
constexpr double ACCOUNT_CHECK_BURST = 6, ACCOUNT_CHECKS_PER_SECOND = 3;

// At most one line a second about the same trouble, with the count of the ones left out.
struct ThrottledLog {
  Clock::time_point last{};
  std::size_t quiet = 0;
  template <class Log>
  void operator()(Log&& log, const std::string& text) {
    auto now = Clock::now();
    if (last != Clock::time_point{} && now - last < std::chrono::seconds(1)) {
      ++quiet;
      return;
    }
    log(quiet ? text + " (" + std::to_string(quiet) + " more since the last line)" : text);
    last = now;
    quiet = 0;
  }
};

Object envelope(MessageKind kind) {
  Object o;
  o.putShort(gs::proto::KIND, static_cast<std::int16_t>(kind));
  return o;
}

struct Point {
  float x, y, z;
};

std::optional<Point> pointOf(const Object& o, std::string_view key) {
  const auto* v = o.getFloatArray(key);
  if (!v || v->size() < 3) return std::nullopt;
  Point p{(*v)[0], (*v)[1], (*v)[2]};
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return std::nullopt;
  return p;
}

float distance(const Point& a, const Point& b) {
  float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

std::size_t characters(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

bool validName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  // Braces are kept for server identities such as the administrator.
  return name.find('{') == std::string_view::npos && name.find('}') == std::string_view::npos;
}

}  // namespace

struct Room;

struct NpcCredit {
  std::int32_t id;
  std::string objName;
  std::string killer;
  int level;
};

// An NPC the server knows in a room: from its first announcement, or from a request for control of an id
// it did not know (a client's own NPC). Only one announced from a spawn the server answered is vouched for.
struct Npc {
  std::int32_t controller = 0;  // session id; 0 when its controller left
  std::int32_t announcer = 0;
  std::string objName;
  int level = 0;
  bool vouched = false;  // its death may pay its killer and leave drops
  Clock::time_point lastSeen;
  std::set<std::string> hitters;  // players its controller reported hitting it by name
  bool playerHit = false;         // its controller reported a player's hit
};

struct Session : std::enable_shared_from_this<Session> {
  explicit Session(asio::io_context& io, const gs::Limits& limits) : sock(io), reader(limits) {}
  std::int32_t id = 0;
  std::uint64_t generation = 0;  // changes when the session's login ends
  tcp::socket sock;
  gs::FrameReader reader;
  std::array<std::uint8_t, 16384> buf{};
  // Frames waiting to be written; the first `inFlight` of them are being written. A relayed move remembers
  // its mover so that, while the queue is long, a newer move of the same mover replaces it in place.
  struct Outgoing {
    std::shared_ptr<const gs::Bytes> bytes;
    std::int32_t moveOf = 0;
  };
  std::deque<Outgoing> out;
  std::uint64_t written = 0;  // frames popped off `out` so far: out[i] is frame number written + i
  std::size_t inFlight = 0;
  std::map<std::int32_t, std::uint64_t> queuedMoveOf;  // mover -> frame number of its waiting move
  std::vector<asio::const_buffer> batch;
  std::size_t queuedBytes = 0;
  bool writing = false;
  bool closed = false;
  std::string name;
  bool loggedIn = false;
  bool preLogin = false;
  std::string account;  // what a pre-login session proved to be
  // The last credential checked right on this session, as a digest: the pieces of a state load repeat it.
  std::string verifiedAccount;
  gs::Bytes verifiedDigest;
  Clock::time_point acceptedAt = Clock::now();
  std::string address;  // the peer's, for the back-off of failed credential checks
  Bucket preLoginRate;
  std::size_t countedIn = 0;  // of reader.buffered(), in the server's total
  std::optional<Clock::time_point> partialSince;  // when the unfinished frame began
  Attempts attempts;
  std::int64_t udpToken = 0;
  std::optional<udp::endpoint> udpPeer;
  std::shared_ptr<Room> room;
  Object vars;
  std::optional<Point> point;
  // A spawn list or quest the server answered: only then are this session's fresh NPCs its own spawns.
  bool spawnsAnswered = false;
  // Deaths of NPCs this session controlled that the server relayed, each worth one loot report.
  std::deque<NpcCredit> npcDeaths;
  std::set<std::int32_t> seenUsers, seenItems;
};
using SessionPtr = std::shared_ptr<Session>;

// The session's own drive variable ("DR": "DRO" true, "VID" the item) says it drives that car.
bool drives(const Session& s, std::int32_t itemId) {
  const Object* dr = s.vars.getObject("DR");
  return dr && dr->getBool("DRO") == true && dr->getInt("VID") == itemId;
}

struct Item {
  std::int32_t id;
  std::int32_t owner;
  Object vars;
  std::optional<Point> point;
  std::optional<Point> logged;  // a shared car: where its last logged drive took it
};

// The cars that stand in a room from its start, the server's own (no session moves or deletes them; the
// player whose drive variable names one moves it). Each opens to the car key whose serial it carries.
struct StandingCar {
  const char* room;
  const char* sn;
  Point at;
  float yaw;        // degrees about the up axis
  const char* key;  // the item that opens it to a driver (passengers need none)
};
const std::vector<StandingCar>& standingCars() {
  static const std::vector<StandingCar> cars{{"OutDoor", "TOWN-1", {-8, 0, 92}, 90, "Car Key"}};
  return cars;
}

struct Room {
  std::int32_t id;
  std::string name;
  int capacity;
  std::vector<SessionPtr> users;
  std::map<std::int32_t, Item> items;
  std::map<std::int32_t, Npc> npcs;  // the live NPCs the server vouches for
  std::set<std::int32_t> deadNpcs;
  std::deque<std::int32_t> deadOrder;
  // Player fought -> who fought them and when (relayed fight messages), for the loot of a death.
  std::map<std::string, std::map<std::string, std::chrono::steady_clock::time_point>> foughtBy;
  std::set<std::int32_t> announcedNpcs;  // NPC ids whose first announcement was logged (bounded)
};

struct GameServer::Impl {
  GameServer& self;
  ServerConfig cfg;
  std::vector<std::pair<std::string, std::string>> grants;
  asio::io_context io;
  tcp::acceptor acceptor{io};
  udp::socket udpSock{io};
  udp::endpoint udpFrom;
  std::array<std::uint8_t, gs::MAX_DATAGRAM_BYTES + 1> udpBuf{};
  std::thread thread;
  std::unique_ptr<Store> store;
  std::map<std::int32_t, SessionPtr> sessions;
  std::map<std::string, std::shared_ptr<Room>, std::less<>> rooms;
  std::map<std::int16_t, Handler> handlers;
  std::map<std::int16_t, Script> scripts;
  std::deque<ReceivedRequest> receivedLog;
  std::deque<std::size_t> receivedSizes;
  std::size_t receivedBytes = 0;
  std::uint64_t receivedCount = 0;
  asio::steady_timer sweepTimer{io}, acceptTimer{io}, tickTimer{io};
  ThrottledLog refusedLog, acceptErrorLog, itemRefusedLog;
  std::map<std::string, Bucket, std::less<>> accountChecks;
  std::map<std::string, Attempts, std::less<>> addressAttempts;
  struct RefusalBucket {
    double tokens = 0;
    Clock::time_point at{};
    std::size_t quiet = 0;
  };
  static constexpr double REFUSAL_BURST = 8;
  std::mutex refusalMutex;
  std::map<std::string, RefusalBucket> refusalBuckets;
  std::size_t pendingChecks = 0;
  std::unique_ptr<asio::thread_pool> workers;
  std::vector<std::function<void(std::int32_t)>> sessionEndHandlers;
  std::shared_ptr<LootLedger> loot;
  std::vector<std::function<void(const Beating&)>> beatenHandlers;
  std::vector<std::function<void(const std::string&, const std::string&, const std::string&)>> hitHandlers;
  std::vector<std::function<void()>> tickHandlers;
  // Players whose death the server heard of, by name, until their client reports them alive after joining a
  // room again: the room they fell in, and whether they joined one since.
  struct Fallen {
    std::string room;
    bool joinedSince = false;
  };
  static constexpr std::size_t MAX_FALLEN = 4096;
  std::map<std::string, Fallen, std::less<>> fallen;
  std::size_t keepAlives = 0;
  std::uint64_t coalescedMoves = 0;
  std::size_t bufferedTotal = 0;  // unfinished frames read and frames waiting to be written, all sessions
  ThrottledLog budgetLog, preLoginRateLog;
  struct Recent {
    gs::Bytes params;
    std::chrono::steady_clock::time_point at;
    std::optional<Object> answer;
  };
  std::map<std::pair<std::int32_t, std::int16_t>, Recent> recent;
  std::int32_t nextSession = 1, nextRoom = 1, nextItem = 1;
  std::mt19937_64 rng{std::random_device{}()};
  bool isRunning = false;
  std::uint16_t boundPort = 0;

  Impl(GameServer& s, ServerConfig c) : self(s), cfg(std::move(c)) {}

  // Every line is escaped: names and texts in it come from peers.
  void log(std::string_view raw) {
    const std::string text = escapeForLog(raw);
    if (cfg.log) {
      cfg.log(text);
    } else {
      std::fprintf(stderr, "gameserver: %s\n", text.c_str());
    }
  }

  template <class F>
  auto onServerThread(F f) -> decltype(f()) {
    if (!isRunning || io.get_executor().running_in_this_thread()) return f();
    std::packaged_task<decltype(f())()> task(std::move(f));
    auto fut = task.get_future();
    asio::post(io, [&task] { task(); });
    return fut.get();
  }

  // ------------------------------------------------------------ transport

  void accept() {
    auto s = std::make_shared<Session>(io, cfg.limits);
    acceptor.async_accept(s->sock, [this, s](const asio::error_code& ec) {
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
      if (ec) {
        // Out of descriptors and the like: wait a little instead of spinning on the same error.
        acceptErrorLog([this](const std::string& t) { log(t); }, "accept failed: " + ec.message());
        acceptTimer.expires_after(std::chrono::milliseconds(100));
        acceptTimer.async_wait([this](const asio::error_code& e) {
          if (!e && acceptor.is_open()) accept();
        });
        return;
      }
      asio::error_code ignored;
      if (sessions.size() >= cfg.maxConnections) {
        refusedLog([this](const std::string& t) { log(t); },
                   "connection refused: " + std::to_string(sessions.size()) + " open");
        s->sock.close(ignored);
        return accept();
      }
      s->sock.set_option(tcp::no_delay(true), ignored);
      if (auto peer = s->sock.remote_endpoint(ignored); !ignored) s->address = peer.address().to_string();
      s->id = nextSession++;
      s->acceptedAt = Clock::now();
      sessions[s->id] = s;
      read(s);
      accept();
    });
  }

  std::size_t bufferCap(const Session& s) const {
    return s.loggedIn && !s.preLogin ? cfg.maxBufferedBytesInWorld : cfg.maxBufferedBytes;
  }

  void read(const SessionPtr& s) {
    s->sock.async_read_some(asio::buffer(s->buf), [this, s](const asio::error_code& ec, std::size_t n) {
      if (s->closed) return;
      if (ec) return close(s, "peer closed");
      s->reader.append(std::span<const std::uint8_t>(s->buf.data(), n));
      for (;;) {
        const std::size_t before = s->reader.buffered();
        auto r = s->reader.next();
        if (!r) break;
        if (!r->ok()) {
          log("bad frame from session " + std::to_string(s->id) + ": " + std::string(gs::decodeErrorName(r->error)));
          return close(s, "bad frame");
        }
        s->partialSince.reset();
        onMessage(s, *r->object, false, before - s->reader.buffered());
        if (s->closed) return;
      }
      bufferedTotal = bufferedTotal - s->countedIn + s->reader.buffered();
      s->countedIn = s->reader.buffered();
      if (overBudget(*s)) return close(s, "server buffer budget");
      if (s->reader.buffered() > bufferCap(*s)) {
        log("session " + std::to_string(s->id) + " sent an unfinished frame over " + std::to_string(bufferCap(*s)) +
            " bytes");
        return close(s, "frame too large");
      }
      if (s->reader.buffered() > 0 && !s->partialSince) s->partialSince = Clock::now();
      read(s);
    });
  }

  // The server's buffers are over their budget and this session holds more than a small share of them.
  bool overBudget(const Session& s) {
    if (bufferedTotal <= cfg.maxBufferedBytesTotal || s.countedIn + s.queuedBytes <= cfg.maxBufferedBytes) return false;
    budgetLog([this](const std::string& t) { log(t); }, "session " + std::to_string(s.id) + " closed: the server's buffers are full (" +
                                                            std::to_string(bufferedTotal) + " bytes)");
    return true;
  }

  void tick() {
    tickTimer.expires_after(std::max<Clock::duration>(cfg.tickPeriod, std::chrono::milliseconds(10)));
    tickTimer.async_wait([this](const asio::error_code& ec) {
      if (ec) return;
      for (auto& f : tickHandlers) f();
      if (acceptor.is_open()) tick();
    });
  }

  // Closes connections that never log in or leave a frame unfinished.
  void sweep() {
    auto period = std::max<Clock::duration>(std::min(cfg.loginTimeout, cfg.frameTimeout) / 4, std::chrono::milliseconds(10));
    sweepTimer.expires_after(period);
    sweepTimer.async_wait([this](const asio::error_code& ec) {
      if (ec) return;
      const auto now = Clock::now();
      std::vector<std::pair<SessionPtr, const char*>> late;
      for (auto& [id, s] : sessions) {
        if (!s->loggedIn && now - s->acceptedAt > cfg.loginTimeout) {
          late.emplace_back(s, "no login in time");
        } else if (s->partialSince && now - *s->partialSince > cfg.frameTimeout) {
          late.emplace_back(s, "frame not finished in time");
        }
      }
      for (auto& [s, why] : late) {
        log("session " + std::to_string(s->id) + " closed: " + why);
        close(s, why);
      }
      // Past its resend window an answer is never given again.
      std::erase_if(recent, [&](const auto& kv) { return now - kv.second.at >= cfg.resendWindow; });
      if (acceptor.is_open()) sweep();
    });
  }

  void send(const SessionPtr& s, const Object& m) {
    if (s->closed) return;
    sendFrame(s, std::make_shared<const gs::Bytes>(gs::encodeFrame(m)));
  }

  // `moveOf`: the frame relays that mover's move, which a newer one may replace while the queue is long.
  void sendFrame(const SessionPtr& s, std::shared_ptr<const gs::Bytes> frame, std::int32_t moveOf = 0) {
    if (s->closed) return;
    if (moveOf != 0 && s->queuedBytes > cfg.coalesceMovesAfterBytes) {
      auto it = s->queuedMoveOf.find(moveOf);
      if (it != s->queuedMoveOf.end() && it->second >= s->written + s->inFlight) {
        auto& waiting = s->out[it->second - s->written];
        s->queuedBytes = s->queuedBytes - waiting.bytes->size() + frame->size();
        bufferedTotal = bufferedTotal - waiting.bytes->size() + frame->size();
        waiting.bytes = std::move(frame);
        ++coalescedMoves;
        return;
      }
    }
    s->queuedBytes += frame->size();
    bufferedTotal += frame->size();
    if (moveOf != 0) s->queuedMoveOf[moveOf] = s->written + s->out.size();
    s->out.push_back(Session::Outgoing{std::move(frame), moveOf});
    // A client that stops reading must not make the server hold its traffic without end.
    if (s->queuedBytes > MAX_QUEUED_BYTES) return close(s, "not reading");
    if (overBudget(*s)) return close(s, "server buffer budget");
    if (!s->writing) write(s);
  }

  // Writes what waits in one go (up to a batch), so a crowd's relays cost one system call per batch.
  void write(const SessionPtr& s) {
    s->writing = true;
    s->batch.clear();
    std::size_t bytes = 0;
    for (auto& o : s->out) {
      if (s->batch.size() == 64 || (bytes > 0 && bytes + o.bytes->size() > (256u << 10))) break;
      s->batch.push_back(asio::buffer(*o.bytes));
      bytes += o.bytes->size();
    }
    s->inFlight = s->batch.size();
    asio::async_write(s->sock, s->batch, [this, s](const asio::error_code& ec, std::size_t) {
      s->writing = false;
      if (s->closed) return;
      if (ec) return close(s, "write failed");
      for (; s->inFlight > 0; --s->inFlight) {
        auto& o = s->out.front();
        s->queuedBytes -= o.bytes->size();
        bufferedTotal -= o.bytes->size();
        if (o.moveOf != 0) {
          auto it = s->queuedMoveOf.find(o.moveOf);
          if (it != s->queuedMoveOf.end() && it->second == s->written) s->queuedMoveOf.erase(it);
        }
        s->out.pop_front();
        ++s->written;
      }
      if (!s->out.empty()) write(s);
    });
  }

  void sendDatagram(const SessionPtr& s, const Object& m) {
    if (!s->udpPeer) return send(s, m);
    asio::error_code ec;
    udpSock.send_to(asio::buffer(gs::encodePayload(m)), *s->udpPeer, 0, ec);
  }

  void close(const SessionPtr& s, std::string_view why) {
    if (s->closed) return;
    s->closed = true;
    bufferedTotal -= s->countedIn + s->queuedBytes;
    s->countedIn = s->queuedBytes = 0;
    if (!s->name.empty()) log("session of " + s->name + " closed: " + std::string(why));
    leaveRoom(s);
    asio::error_code ec;
    s->sock.shutdown(tcp::socket::shutdown_both, ec);
    s->sock.close(ec);
    sessions.erase(s->id);
    std::erase_if(recent, [&](const auto& kv) { return kv.first.first == s->id; });
    if (s->loggedIn) sessionEnded(*s);
  }

  void sessionEnded(Session& s) {
    ++s.generation;
    s.account.clear();
    s.verifiedAccount.clear();
    s.verifiedDigest.clear();
    for (auto& f : sessionEndHandlers) f(s.id);
  }

  void receiveDatagrams() {
    udpSock.async_receive_from(asio::buffer(udpBuf), udpFrom, [this](const asio::error_code& ec, std::size_t n) {
      if (ec == asio::error::operation_aborted || !udpSock.is_open()) return;
      if (!ec) onDatagram(n);
      receiveDatagrams();
    });
  }

  void onDatagram(std::size_t n) {
    auto r = gs::decodePayload(std::span<const std::uint8_t>(udpBuf.data(), n), cfg.limits);
    if (!r.ok()) return;  // forged or damaged datagrams are simply dropped
    auto token = r.object->getLong("ut");
    auto kind = r.object->getShort(gs::proto::KIND);
    if (!token || !kind || *token == 0) return;
    SessionPtr s;
    for (auto& [id, candidate] : sessions) {
      if (candidate->loggedIn && candidate->udpToken == *token) s = candidate;
    }
    if (!s) return;
    if (*kind == static_cast<std::int16_t>(MessageKind::UdpInit)) {
      if (cfg.failUdpInit || s->preLogin) {
        Object m = envelope(MessageKind::UdpInitError);
        m.putText("e", "datagrams refused");
        return send(s, m);
      }
      s->udpPeer = udpFrom;
      sendDatagram(s, envelope(MessageKind::UdpInitOk));
      return;
    }
    // Only the initialised peer of the session speaks for it.
    if (!s->udpPeer || *s->udpPeer != udpFrom) return;
    if (*kind != static_cast<std::int16_t>(MessageKind::ExtensionRequest)) return;
    onMessage(s, *r.object, true, n);
  }

  // ------------------------------------------------------------ messages

  void onMessage(const SessionPtr& s, const Object& m, bool viaUdp, std::size_t bytes) {
    auto kind = m.getShort(gs::proto::KIND);
    if (!kind) return;
    switch (static_cast<MessageKind>(*kind)) {
      case MessageKind::Login: return onLogin(s, m);
      case MessageKind::Ping: {
        Object pong = envelope(MessageKind::Pong);
        pong.putLong("t", m.getLong("t").value_or(0));
        return send(s, pong);
      }
      default: break;
    }
    if (!s->loggedIn) return;  // nothing else before a login
    switch (static_cast<MessageKind>(*kind)) {
      case MessageKind::ExtensionRequest: return onExtension(s, m, viaUdp, bytes);
      case MessageKind::SetUserVariables: return onSetVariables(s, m);
      case MessageKind::PrivateMessage: return onPrivate(s, m);
      case MessageKind::Logout:
        leaveRoom(s);
        s->loggedIn = false;
        s->name.clear();
        sessionEnded(*s);
        s->acceptedAt = Clock::now();  // the next login is due within the time-out again
        return;
      default: return;
    }
  }

  void loginError(const SessionPtr& s, std::string_view why, std::int16_t code) {
    log("login refused: " + std::string(why));
    Object m = envelope(MessageKind::LoginError);
    m.putText("e", why).putShort("ec", code);
    send(s, m);
  }

  void onLogin(const SessionPtr& s, const Object& m) {
    if (s->loggedIn) return loginError(s, "already logged in", 1);
    const std::string* name = m.getText("u");
    const std::string* zone = m.getText("z");
    const Object* params = m.getObject("p");
    if (!name || !zone || !validName(*name)) return loginError(s, "bad user name", 2);
    if (*zone != cfg.zone) return loginError(s, "no such zone", 3);
    for (auto& [id, other] : sessions) {
      if (other->loggedIn && other->name == *name) return loginError(s, "user already logged in", 4);
    }
    const gs::Bytes* req = params ? params->getBytes("req") : nullptr;
    bool preLogin = name->starts_with(PRELOGIN_PREFIX);
    // The client's shared token opens only the pre-login zone; a player's world login needs the session
    // token the server issued to that account, of which only a hash is kept.
    bool accepted = false;
    if (req && preLogin) {
      accepted = !cfg.loginToken.empty() && sameBytes(*req, cfg.loginToken);
    } else if (req) {
      auto stored = store->get(SESSION_TOKEN_SCOPE, *name);
      accepted = stored && !req->empty() && sameBytes(tokenDigest(*req), *stored);
    }
    if (!accepted) return loginError(s, "bad token", 5);
    s->loggedIn = true;
    s->preLogin = preLogin;
    s->name = *name;
    s->account = preLogin ? std::string() : *name;
    do {
      s->udpToken = static_cast<std::int64_t>(rng());
    } while (s->udpToken == 0);
    s->udpPeer.reset();
    s->vars.clear();
    s->point.reset();
    Object ok = envelope(MessageKind::LoginOk);
    ok.putObject("u", userObject(*s)).putLong("ut", s->udpToken).putObject("p", Object{});
    send(s, ok);
    log("login " + *name + (preLogin ? " (pre-login)" : ""));
  }

  Object userObject(const Session& s, bool withVars = true) {
    Object u;
    u.putInt("i", s.id).putText("n", s.name);
    if (withVars) u.putObject("v", s.vars);
    if (s.point) u.putFloatArray("ap", {s.point->x, s.point->y, s.point->z});
    return u;
  }

  Object itemObject(const Item& it) {
    Object o;
    o.putInt("i", it.id).putObject("v", it.vars);
    if (it.point) o.putFloatArray("ap", {it.point->x, it.point->y, it.point->z});
    return o;
  }

  // The key a standing car of the session's room asks of its driver; none for any other item.
  const char* standingCarKey(const Session& s, std::int32_t itemId) const {
    if (!s.room) return nullptr;
    auto it = s.room->items.find(itemId);
    if (it == s.room->items.end() || it->second.owner != 0) return nullptr;
    const std::string* sn = it->second.vars.getText("sn");
    for (const StandingCar& car : standingCars())
      if (sn && *sn == car.sn && s.room->name == car.room) return car.key;
    return nullptr;
  }

  // A fallen player is up again when its client, in a room it joined after its death, reports it with life.
  void noteWaking(const Session& s, const Object& vars) {
    auto f = fallen.find(s.name);
    if (f == fallen.end() || !f->second.joinedSince || !s.room) return;
    for (const char* key : {"hlt", "st"}) {
      const Object* o = vars.getObject(key);
      const auto* health = o ? o->getFloatArray("healthArray") : nullptr;
      if (!health || health->size() < 2 || !std::isfinite((*health)[0]) || !((*health)[0] > 0)) continue;
      char life[64];
      std::snprintf(life, sizeof life, "%.0f of %.0f", (*health)[0], std::isfinite((*health)[1]) ? (*health)[1] : 0.0f);
      log(s.name + " wakes in " + s.room->name + " with " + life + " life after falling in " + f->second.room);
      fallen.erase(f);
      return;
    }
  }

  void onSetVariables(const SessionPtr& s, const Object& m) {
    const Object* v = m.getObject("v");
    if (!v || s->preLogin) return;
    Object kept;
    if (const Object* dr = v->getObject("DR")) {
      const std::string car = std::to_string(dr->getInt("VID").value_or(0));
      const std::string* seat = dr->getText("VST");
      if (dr->getBool("DRO") == true) {
        // The client opens a standing car to its key's holder only: without one the drive is not announced.
        if (const char* key = standingCarKey(*s, dr->getInt("VID").value_or(0));
            key && records::heldCount(*store, s->name, key) < 1) {
          self.logRefusal(s->name, "drive", "drive of " + s->name + " refused: holds no " + key + " for car " + car);
          kept = *v;
          kept.remove("DR");
          if (kept.size() == 0) return;
          v = &kept;
        } else {
          log(s->name + " drives car " + car);
        }
      } else if (dr->getBool("VRD") == true) log(s->name + " rides car " + car + " in " + (seat ? *seat : std::string()));
      else log(s->name + " leaves car " + car);
    }
    noteWaking(*s, *v);
    for (std::size_t i = 0; i < v->size(); ++i) {
      if (v->valueAt(i).isNull()) {
        s->vars.remove(v->keyAt(i));
      } else {
        s->vars.put(v->keyAt(i), v->valueAt(i));
      }
    }
    Object out = envelope(MessageKind::UserVariables);
    out.putInt("i", s->id).putObject("v", *v);
    if (s->room) {
      for (auto& u : s->room->users) send(u, out);
    } else {
      send(s, out);
    }
  }

  void onPrivate(const SessionPtr& s, const Object& m) {
    auto to = m.getInt("to");
    const std::string* text = m.getText("m");
    if (!to || !text || s->preLogin) return;
    auto it = sessions.find(*to);
    if (it == sessions.end() || !it->second->loggedIn || it->second->preLogin) return;
    std::string cut = *text;
    if (characters(cut) > static_cast<std::size_t>(gs::proto::MAX_PRIVATE_TEXT)) {
      std::size_t chars = 0, i = 0;
      for (; i < cut.size(); ++i) {
        if ((static_cast<unsigned char>(cut[i]) & 0xC0) != 0x80 && chars++ == gs::proto::MAX_PRIVATE_TEXT) break;
      }
      cut.resize(i);
    }
    Object params;
    if (const Object* p = m.getObject("p")) params = *p;
    // "from" names the real sender and is the server's to write.
    params.putText("from", s->name);
    Object out = envelope(MessageKind::PrivateMessageIn);
    out.putInt("s", s->id).putText("sn", s->name).putText("m", cut).putObject("p", params);
    send(it->second, out);
    if (it->second != s) send(s, out);  // the sender sees its own line echoed
    log("private message from " + s->name + " to " + it->second->name);
  }

  void logRequest(const Session& s, std::int16_t code, const Object& p, std::size_t bytes) {
    receivedLog.push_back(ReceivedRequest{++receivedCount, code, s.name, p});
    receivedSizes.push_back(bytes);
    receivedBytes += bytes;
    while (receivedLog.size() > cfg.requestLogEntries || (receivedBytes > cfg.requestLogBytes && receivedLog.size() > 1)) {
      receivedBytes -= receivedSizes.front();
      receivedSizes.pop_front();
      receivedLog.pop_front();
    }
  }

  void onExtension(const SessionPtr& s, const Object& m, bool viaUdp, std::size_t frameBytes) {
    const std::string* cmd = m.getText("c");
    const Object* p = m.getObject("p");
    if (!cmd || !p) return;
    auto roomId = m.getInt("r");
    if (roomId && (!s->room || s->room->id != *roomId)) return;  // only the room one is in
    if (*cmd == "test") {                                        // keep-alive
      ++keepAlives;
      return;
    }
    auto code = p->getShort("a");
    if (!code) return;
    if (s->preLogin && (roomId || !preLoginAllows(*code))) {
      log("pre-login request " + std::to_string(*code) + " refused for " + s->name);
      return;
    }
    // A pre-login connection gets a few look-ups and new accounts a second; credential checks (a state load,
    // a password) have limits of their own.
    if (s->preLogin && *code != 205 && *code != 309 &&
        !s->preLoginRate.take(Clock::now(), cfg.preLoginRequestBurst, cfg.preLoginRequestsPerSecond)) {
      preLoginRateLog([this](const std::string& t) { log(t); },
                      "pre-login requests of session " + std::to_string(s->id) + " over their rate; refused");
      return;
    }
    logRequest(*s, *code, *p, frameBytes);
    if (isResendGuarded(*code)) {
      // A client resends after its ten-second time-out; the same request again is answered as before
      // rather than done twice.
      auto now = std::chrono::steady_clock::now();
      gs::Bytes bytes = gs::encodePayload(*p);
      auto& last = recent[{s->id, *code}];
      // A resend whose first got no answer goes through: dropping it would leave the client resending
      // for ever.
      if (last.params == bytes && now - last.at < cfg.resendWindow && last.answer) {
        log("resend of " + std::to_string(*code) + " from " + s->name + " answered from the first");
        reply(s, *code, *last.answer);
        return;
      }
      last = Recent{std::move(bytes), now, std::nullopt};
    }

    if ((*code == ACTION_MOVE || *code == ACTION_ANNOUNCE_ARRIVAL) && s->room) {
      // A move carries "pos"; an arrival carries its spot as "p".
      if (auto pt = pointOf(*p, *code == ACTION_MOVE ? "pos" : "p")) {
        s->point = pt;
        moved(*s->room, s);
        // A client's movement notice has no broadcast header: the server passes it on to those who see the mover.
        if (*code == ACTION_MOVE && !p->getBool("g").value_or(false)) return relayMove(s, *p, viaUdp);
      } else if (*code == ACTION_MOVE) {
        return;
      }
    }

    if (auto sc = scripts.find(*code); sc != scripts.end()) return runScript(s, *code, sc->second);
    if (auto h = handlers.find(*code); h != handlers.end()) {
      Request r{self,  s->id, s->name, s->room ? s->room->name : std::string(), s->preLogin, viaUdp, *code, *p, *cmd,
                s->account};
      auto handler = h->second;  // the handler may replace itself
      handler(r);
      return;
    }
    if (isServerOnlyCode(*code)) {
      log("client sent server-only code " + std::to_string(*code) + "; dropped");
      return;
    }
    if (p->getBool("g").value_or(false)) {
      if (s->room && !noteNpc(s, *code, *p)) return;
      relay(s, *code, *p, viaUdp);
    } else if (*code == ACTION_PLAYER_DIED && s->room) {
      // A client tells the server of its player's death as a plain notice; the room learns of it as of a
      // broadcast to the room, and the beating is settled.
      Object toRoom = *p;
      toRoom.putBool("g", true).putShort("t", TARGET_ROOM);
      relay(s, *code, toRoom, viaUdp);
    }
  }

  // The NPCs a room holds, as their controllers report them: a fresh id announced (411) is the announcer's
  // NPC, vouched for when the server answered that session a spawn list or quest; its controller's health
  // reports (122) say a player (or the named one) hit it; its controller's death notice (118) ends it once,
  // crediting the controller's own player or one reported hitting it.
  // The death of a vouched NPC hands its drops to the loot ledger and, when it names a killer in the room
  // after such a hit, leaves the controller one loot report. False: the message is refused, not relayed.
  bool noteNpc(const SessionPtr& s, std::int16_t code, const Object& p) {
    if (code != ACTION_ANNOUNCE_NETWORKED_NPC && code != ACTION_ANNOUNCE_AI_HEALTH && code != ACTION_ANNOUNCE_AI_DIE)
      return true;
    Room& room = *s->room;
    const auto id = p.getInt("id");
    if (!id) return code != ACTION_ANNOUNCE_AI_DIE;
    const auto now = Clock::now();
    std::erase_if(room.npcs, [&](const auto& kv) { return now - kv.second.lastSeen > NPC_STALE_AFTER; });
    auto it = room.npcs.find(*id);
    if (code == ACTION_ANNOUNCE_NETWORKED_NPC) {
      if (it != room.npcs.end()) {
        if (it->second.controller == s->id) it->second.lastSeen = now;
        return true;
      }
      if (room.deadNpcs.count(*id)) {
        refusal(s->name, "npc", "npc " + std::to_string(*id) + " announced by " + s->name + " after its death");
        return false;
      }
      const std::string* objN = p.getText("objN");
      if (!addNpc(s, *id, objN, p.getInt("lvl"), s->spawnsAnswered)) {
        refusal(s->name, "npc", "npc " + std::to_string(*id) + " announced by " + s->name + " over its share of live NPCs");
        return true;  // shown to others all the same; it earns nothing
      }
      if (room.announcedNpcs.size() < MAX_LOGGED_NPCS && room.announcedNpcs.insert(*id).second)
        log("npc " + std::to_string(*id) + " " + (objN ? *objN : std::string()) + " announced by " + s->name);
      return true;
    }
    const bool controls = it != room.npcs.end() && it->second.controller == s->id;
    if (code == ACTION_ANNOUNCE_AI_HEALTH) {
      // A report may name the attacker; a player's hit names nobody (and no NPC), the controller's or another's.
      if (!controls) return true;
      if (const std::string* named = p.getText("atk1")) {
        if (it->second.hitters.size() < MAX_NPC_HITTERS &&
            std::any_of(room.users.begin(), room.users.end(), [&](const SessionPtr& u) { return u->name == *named; }))
          it->second.hitters.insert(*named);
      } else if (p.getInt("atk2").value_or(0) == 0) {
        it->second.playerHit = true;
      }
      return true;
    }
    if (!controls) {
      const char* why = room.deadNpcs.count(*id) ? " already dead" : it == room.npcs.end() ? " never announced" : " not its to end";
      refusal(s->name, "npc", "death of npc " + std::to_string(*id) + " from " + s->name + " refused:" + why);
      return false;
    }
    Npc npc = std::move(it->second);
    room.npcs.erase(it);
    room.deadNpcs.insert(*id);
    room.deadOrder.push_back(*id);
    if (room.deadOrder.size() > MAX_DEAD_NPCS_PER_ROOM) {
      room.deadNpcs.erase(room.deadOrder.front());
      room.deadOrder.pop_front();
    }
    if (!npc.vouched) {
      refusal(s->name, "npc", "death of npc " + std::to_string(*id) + " earns nothing: never announced from a spawn " +
                                  s->name + " was answered");
      return true;
    }
    const std::string* killer = p.getText("killer");
    const bool killerHere =
        killer && std::any_of(room.users.begin(), room.users.end(), [&](const SessionPtr& u) { return u->name == *killer; });
    // The controller vouches for its own player's kill as it does for its hits: a blow that fells the NPC is
    // reported after the death it causes.
    const bool credited = killerHere && (*killer == s->name || npc.hitters.count(*killer) || npc.playerHit);
    if (loot) {
      // The drops clients leave where it died (a zombie's drool for everyone here, a quest's name tag for the
      // killer who hit it) are vouched for here.
      NpcDeath death;
      death.roomName = room.name;
      death.kind = npc.objName;
      if (credited) death.killer = *killer;
      for (const SessionPtr& u : room.users) death.present.push_back(u->name);
      loot->npcDied(death);
    }
    if (!credited) {
      refusal(s->name, "npc", "death of npc " + std::to_string(*id) + " earns nothing: " +
                                  (killerHere ? *killer + " was never reported hitting it" : std::string("no killer in the room")));
      return true;
    }
    s->npcDeaths.push_back(NpcCredit{*id, npc.objName, *killer, npc.level});
    if (s->npcDeaths.size() > MAX_PENDING_NPC_DEATHS) s->npcDeaths.pop_front();
    return true;
  }

  // A fresh NPC of the session's in its room, within the session's and the room's share; false when over it.
  bool addNpc(const SessionPtr& s, std::int32_t id, const std::string* objN, std::optional<std::int32_t> level,
              bool vouched) {
    Room& room = *s->room;
    const std::size_t own = std::count_if(room.npcs.begin(), room.npcs.end(),
                                          [&](const auto& kv) { return kv.second.announcer == s->id; });
    if (own >= MAX_LIVE_NPCS_PER_SESSION || room.npcs.size() >= MAX_NPCS_PER_ROOM) return false;
    Npc npc;
    npc.controller = npc.announcer = s->id;
    npc.objName = objN ? objN->substr(0, MAX_ITEM_TEMPLATE_NAME) : std::string();
    npc.level = std::clamp(level.value_or(0), 0, 1000);
    npc.vouched = vouched;
    npc.lastSeen = Clock::now();
    room.npcs.emplace(id, std::move(npc));
    return true;
  }

  // A refusal's line, at most a burst and then one a second per player and kind (the rest are counted).
  void refusal(const std::string& who, std::string_view kind, const std::string& line) {
    std::lock_guard lock(refusalMutex);
    if (refusalBuckets.size() > 4096) refusalBuckets.clear();
    auto& b = refusalBuckets[who + "|" + std::string(kind)];
    const auto now = Clock::now();
    if (b.at == Clock::time_point{}) b.tokens = REFUSAL_BURST;
    b.tokens = std::min<double>(REFUSAL_BURST, b.tokens + std::chrono::duration<double>(now - b.at).count());
    b.at = now;
    if (b.tokens < 1) {
      ++b.quiet;
      return;
    }
    b.tokens -= 1;
    log(b.quiet ? line + " (" + std::to_string(b.quiet) + " more refused)" : line);
    b.quiet = 0;
  }

  // Who fights whom, from the relays; a relayed death hands the ledger the beating: who fought the dead
  // player lately, once per death.
  void noteFight(Session& s, std::int16_t code, const Object& p) {
    Room& room = *s.room;
    const auto now = Clock::now();
    if (std::find(std::begin(FIGHT_CODES), std::end(FIGHT_CODES), code) != std::end(FIGHT_CODES)) {
      const std::string* to = p.getText("to");
      if (!to || *to == s.name) return;
      if (std::none_of(room.users.begin(), room.users.end(), [&](const SessionPtr& u) { return u->name == *to; })) return;
      if (code == ACTION_HIT_PLAYER)
        for (auto& f : hitHandlers) f(room.name, s.name, *to);
      auto& fighters = room.foughtBy[*to];
      std::erase_if(fighters, [&](const auto& f) { return now - f.second > FIGHT_MEMORY; });
      if (fighters.size() >= MAX_FOUGHT_BY && !fighters.count(s.name)) return;
      fighters[s.name] = now;
      return;
    }
    if (code != ACTION_PLAYER_DIED) return;
    if (fallen.size() >= MAX_FALLEN && !fallen.count(s.name)) fallen.clear();
    fallen[s.name] = Fallen{room.name, false};
    if (!loot) return;
    auto it = room.foughtBy.find(s.name);
    if (it == room.foughtBy.end()) {
      // Beaten by no player (an AI enemy, a fall): nothing to settle.
      log(s.name + " beaten in " + room.name);
      return;
    }
    Beating beating;
    beating.roomName = room.name;
    beating.dead = s.name;
    const Object* st = s.vars.getObject("st");
    beating.level = st ? st->getInt("level").value_or(0) : 0;
    if (s.point) beating.position = std::array<float, 3>{s.point->x, s.point->y, s.point->z};
    if (const Object* eq = s.vars.getObject("eq")) {
      if (const auto* worn = eq->getTextArray("eq"); worn && worn->size() == 2) {
        beating.equipmentNames = (*worn)[0];
        beating.equipmentRecord = (*worn)[1];
      }
    }
    for (const auto& [fighter, at] : it->second) {
      if (now - at > FIGHT_MEMORY) continue;
      if (std::none_of(room.users.begin(), room.users.end(), [&name = fighter](const SessionPtr& u) { return u->name == name; })) continue;
      beating.fighters.push_back(fighter);
    }
    // The dead player's own client names its killer; it counts only as one who really fought it.
    if (const std::string* by = p.getText("by");
        by && std::find(beating.fighters.begin(), beating.fighters.end(), *by) != beating.fighters.end())
      beating.killer = *by;
    else if (beating.fighters.size() == 1)
      beating.killer = beating.fighters.front();
    room.foughtBy.erase(it);
    log(beating.dead + " beaten" + (beating.killer.empty() ? "" : " by " + beating.killer) + " in " + room.name);
    if (beating.fighters.empty()) return;
    loot->playerBeaten(beating);
    for (auto& f : beatenHandlers) f(beating);
  }

  // Requests that change records; the listing request (73) only reads them, and a list asked again
  // shows what the records hold now.
  static bool isResendGuarded(std::int16_t code) {
    return (code >= 71 && code <= 76 && code != 73) || (code >= 97 && code <= 99) || code == 101 || (code >= 137 && code <= 140) ||
           code == 429;
  }

  static bool preLoginAllows(std::int16_t code) {
    return (code >= 301 && code <= 312) || code == 321 || code == 322 || code == 323 || code == 205;
  }

  void relay(const SessionPtr& s, std::int16_t code, const Object& p, bool viaUdp) {
    if (!s->room) return;
    if (const std::string* pn = p.getText("playerName"); pn && *pn != s->name && code != ACTION_HEAL) {
      log("forged playerName from " + s->name + " dropped");
      return;
    }
    noteFight(*s, code, p);
    Object out = envelope(MessageKind::ExtensionResponse);
    out.putText("c", gs::proto::ROOM_EXTENSION).putObject("p", p).putText("s", s->name);
    // One encoding for the whole room; a move may be coalesced in a long queue.
    std::shared_ptr<const gs::Bytes> frame;
    const std::int32_t moveOf = code == ACTION_MOVE ? s->id : 0;
    auto deliver = [&](const SessionPtr& u) {
      if (viaUdp && u->udpPeer) return sendDatagram(u, out);
      if (!frame) frame = std::make_shared<const gs::Bytes>(gs::encodeFrame(out));
      sendFrame(u, frame, moveOf);
    };
    switch (p.getShort("t").value_or(0)) {
      case TARGET_ROOM:
        for (auto& u : s->room->users) {
          if (u != s) deliver(u);
        }
        return;
      case TARGET_PLAYER: {
        const std::string* to = p.getText("to");
        if (!to) return;
        bool delivered = false;
        for (auto& [id, u] : sessions) {
          if (u->loggedIn && !u->preLogin && u->name == *to && u != s) delivered = true, deliver(u);
        }
        if (delivered && (code == ACTION_CAGE_FIGHT_INIT || code == ACTION_CAGE_FIGHT_REPLY))
          log(std::string(code == ACTION_CAGE_FIGHT_INIT ? "cage fight challenge" : "cage fight answer") + " from " +
              s->name + " to " + *to);
        return;
      }
      case TARGET_NPC_SPAWN:
      case TARGET_NPC_AREA: {
        auto aoi = pointOf(p, "aoi");
        if (!aoi) return;
        for (auto& u : s->room->users) {
          if (u != s && u->point && distance(*u->point, *aoi) <= cfg.proximityRadius) deliver(u);
        }
        return;
      }
      default: return;
    }
  }

  // The mover's position to every user whose area holds it (the pairs `moved` keeps); a long queue keeps only
  // the newest of each mover's moves.
  void relayMove(const SessionPtr& s, const Object& p, bool viaUdp) {
    if (const std::string* pn = p.getText("playerName"); pn && *pn != s->name) {
      log("forged playerName from " + s->name + " dropped");
      return;
    }
    Object out = envelope(MessageKind::ExtensionResponse);
    out.putText("c", gs::proto::ROOM_EXTENSION).putObject("p", p).putText("s", s->name);
    std::shared_ptr<const gs::Bytes> frame;
    for (auto& u : s->room->users) {
      if (u == s || !u->seenUsers.contains(s->id)) continue;
      if (viaUdp && u->udpPeer) {
        sendDatagram(u, out);
        continue;
      }
      if (!frame) frame = std::make_shared<const gs::Bytes>(gs::encodeFrame(out));
      sendFrame(u, frame, s->id);
    }
  }

  void reply(const SessionPtr& s, std::int16_t code, Object answer) {
    if (auto it = recent.find({s->id, code}); it != recent.end() && !it->second.answer) it->second.answer = answer;
    if (!answer.contains("a")) {
      Object withCode;
      withCode.putShort("a", code);
      for (std::size_t i = 0; i < answer.size(); ++i) withCode.put(answer.keyAt(i), answer.valueAt(i));
      answer = std::move(withCode);
    }
    Object out = envelope(MessageKind::ExtensionResponse);
    out.putText("c", s->room ? gs::proto::ROOM_EXTENSION : gs::proto::ZONE_EXTENSION).putObject("p", answer);
    send(s, out);
  }

  void runScript(const SessionPtr& s, std::int16_t code, const Script& sc) {
    Object first = sc.answers.empty() ? Object{} : sc.answers.front();
    switch (sc.mode) {
      case Script::Mode::NoAnswer: return;
      case Script::Mode::Answer: return reply(s, code, first);
      case Script::Mode::Twice:
        reply(s, code, first);
        return reply(s, code, first);
      case Script::Mode::Late: {
        auto timer = std::make_shared<asio::steady_timer>(io, sc.delay);
        timer->async_wait([this, s, code, first, timer](const asio::error_code& ec) {
          if (!ec && !s->closed) reply(s, code, first);
        });
        return;
      }
      case Script::Mode::Batched: {
        Object batch;
        batch.putObjectArray("q", sc.answers);
        Object out = envelope(MessageKind::ExtensionResponse);
        out.putText("c", s->room ? gs::proto::ROOM_EXTENSION : gs::proto::ZONE_EXTENSION).putObject("p", batch);
        return send(s, out);
      }
    }
  }

  // ------------------------------------------------------------ rooms and proximity

  void joinRoom(const SessionPtr& s, const std::string& name) {
    auto it = rooms.find(name);
    std::shared_ptr<Room> room;
    if (it != rooms.end()) {
      room = it->second;
    } else {
      room = std::make_shared<Room>();
      room->id = nextRoom++;
      room->name = name;
      room->capacity = cfg.roomCapacity;
      placeStandingCars(*room);
    }
    if (s->room == room) return;
    if (static_cast<int>(room->users.size()) >= room->capacity) {
      Object full;
      full.putShort("a", 320).putText("rn", name);
      reply(s, 320, full);
      return;
    }
    leaveRoom(s);
    rooms[name] = room;
    Object enter = envelope(MessageKind::UserEnterRoom);
    enter.putInt("r", room->id).putObject("u", userObject(*s));
    for (auto& u : room->users) send(u, enter);
    room->users.push_back(s);
    s->room = room;
    if (auto f = fallen.find(s->name); f != fallen.end()) f->second.joinedSince = true;
    Object r;
    r.putInt("i", room->id).putText("n", room->name).putInt("c", room->capacity);
    std::vector<Object> users;
    for (auto& u : room->users) users.push_back(userObject(*u));
    r.putObjectArray("u", std::move(users));
    Object join = envelope(MessageKind::RoomJoin);
    join.putObject("r", std::move(r));
    send(s, join);
    updateProximity(*room);
  }

  void placeStandingCars(Room& room) {
    for (const StandingCar& car : standingCars()) {
      if (room.name != car.room) continue;
      Item it{nextItem++, 0, {}, car.at, car.at};
      const float half = car.yaw * 3.14159265f / 360.0f;
      it.vars.putText("prefabName", "Car").putText("sn", car.sn);
      it.vars.putObject("pr", Object()
                                  .putFloatArray("pos", {car.at.x, car.at.y, car.at.z})
                                  .putFloatArray("rot", {0, std::sin(half), 0, std::cos(half)}));
      log("car " + std::to_string(it.id) + " (" + car.sn + ") stands in " + room.name);
      room.items.emplace(it.id, std::move(it));
    }
  }

  void leaveRoom(const SessionPtr& s) {
    auto room = s->room;
    if (!room) return;
    s->room.reset();
    std::erase(room->users, s);
    room->foughtBy.erase(s->name);
    s->seenUsers.clear();
    s->seenItems.clear();
    Object exit = envelope(MessageKind::UserExitRoom);
    exit.putInt("r", room->id).putInt("i", s->id);
    if (!s->closed) send(s, exit);
    for (auto& u : room->users) send(u, exit);
    // Items of a user who left go with it; its NPCs are free for the next request.
    std::erase_if(room->items, [&](const auto& kv) { return kv.second.owner == s->id; });
    for (auto& [id, npc] : room->npcs) {
      if (npc.controller == s->id) npc.controller = 0;
      if (npc.announcer == s->id) npc.announcer = 0;
    }
    s->npcDeaths.clear();
    updateProximity(*room);
    if (room->users.empty()) rooms.erase(room->name);
  }

  void updateProximity(Room& room) {
    for (auto& u : room.users) {
      std::set<std::int32_t> nowUsers, nowItems;
      if (u->point) {
        for (auto& o : room.users) {
          if (o != u && o->point && distance(*o->point, *u->point) <= cfg.proximityRadius) nowUsers.insert(o->id);
        }
        for (auto& [id, it] : room.items) {
          if (it.point && distance(*it.point, *u->point) <= cfg.proximityRadius) nowItems.insert(id);
        }
      }
      std::vector<Object> au, ru, ai, ri;
      for (auto id : nowUsers) {
        if (!u->seenUsers.count(id)) au.push_back(userObject(*sessions.at(id)));
      }
      for (auto id : u->seenUsers) {
        if (!nowUsers.count(id)) {
          Object gone;
          gone.putInt("i", id);
          auto known = sessions.find(id);
          gone.putText("n", known != sessions.end() ? known->second->name : std::string());
          ru.push_back(std::move(gone));
        }
      }
      for (auto id : nowItems) {
        if (!u->seenItems.count(id)) ai.push_back(itemObject(room.items.at(id)));
      }
      for (auto id : u->seenItems) {
        if (!nowItems.count(id)) {
          Object gone;
          gone.putInt("i", id);
          ri.push_back(std::move(gone));
        }
      }
      u->seenUsers = std::move(nowUsers);
      u->seenItems = std::move(nowItems);
      if (au.empty() && ru.empty() && ai.empty() && ri.empty()) continue;
      Object m = envelope(MessageKind::Proximity);
      m.putObjectArray("au", std::move(au)).putObjectArray("ru", std::move(ru));
      m.putObjectArray("ai", std::move(ai)).putObjectArray("ri", std::move(ri));
      send(u, m);
    }
  }

  // After one user's move only the pairs it is part of can change: its own view of everyone and of the
  // items, and everyone's view of it. Allocates nothing when nothing changes.
  void moved(Room& room, const SessionPtr& u) {
    const float r2 = cfg.proximityRadius * cfg.proximityRadius;
    auto near = [&](const Point& a, const Point& b) {
      float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
      return dx * dx + dy * dy + dz * dz <= r2;
    };
    std::vector<Object> au, ru, ai, ri;
    std::optional<Object> self, gone;
    auto tell = [&](const SessionPtr& o, bool added) {
      if (added && !self) self = userObject(*u);
      if (!added && !gone) gone = Object().putInt("i", u->id).putText("n", u->name);
      Object m = envelope(MessageKind::Proximity);
      m.putObjectArray("au", added ? std::vector<Object>{*self} : std::vector<Object>{});
      m.putObjectArray("ru", added ? std::vector<Object>{} : std::vector<Object>{*gone});
      m.putObjectArray("ai", {}).putObjectArray("ri", {});
      send(o, m);
    };
    for (auto& o : room.users) {
      if (o == u) continue;
      const bool inRange = u->point && o->point && near(*u->point, *o->point);
      if (inRange != u->seenUsers.contains(o->id)) {
        if (inRange) {
          u->seenUsers.insert(o->id);
          au.push_back(userObject(*o));
        } else {
          u->seenUsers.erase(o->id);
          ru.push_back(Object().putInt("i", o->id).putText("n", o->name));
        }
      }
      if (inRange != o->seenUsers.contains(u->id)) {
        if (inRange) {
          o->seenUsers.insert(u->id);
        } else {
          o->seenUsers.erase(u->id);
        }
        tell(o, inRange);
      }
    }
    for (auto& [id, it] : room.items) {
      const bool inRange = u->point && it.point && near(*u->point, *it.point);
      if (inRange == u->seenItems.contains(id)) continue;
      if (inRange) {
        u->seenItems.insert(id);
        ai.push_back(itemObject(it));
      } else {
        u->seenItems.erase(id);
        ri.push_back(Object().putInt("i", id));
      }
    }
    if (au.empty() && ru.empty() && ai.empty() && ri.empty()) return;
    Object m = envelope(MessageKind::Proximity);
    m.putObjectArray("au", std::move(au)).putObjectArray("ru", std::move(ru));
    m.putObjectArray("ai", std::move(ai)).putObjectArray("ri", std::move(ri));
    send(u, m);
  }

  // After one item's move only everyone's view of that item can change.
  void itemMoved(Room& room, const Item& it) {
    const float r2 = cfg.proximityRadius * cfg.proximityRadius;
    for (auto& u : room.users) {
      bool inRange = false;
      if (u->point && it.point) {
        float dx = u->point->x - it.point->x, dy = u->point->y - it.point->y, dz = u->point->z - it.point->z;
        inRange = dx * dx + dy * dy + dz * dz <= r2;
      }
      if (inRange == u->seenItems.contains(it.id)) continue;
      Object m = envelope(MessageKind::Proximity);
      m.putObjectArray("au", {}).putObjectArray("ru", {});
      if (inRange) {
        u->seenItems.insert(it.id);
        m.putObjectArray("ai", {itemObject(it)}).putObjectArray("ri", {});
      } else {
        u->seenItems.erase(it.id);
        m.putObjectArray("ai", {}).putObjectArray("ri", {Object().putInt("i", it.id)});
      }
      send(u, m);
    }
  }

  void itemChanged(Room& room, const Item& it, const Object& changed) {
    Object m = envelope(MessageKind::ItemVariables);
    m.putInt("i", it.id).putObject("v", changed);
    for (auto& u : room.users) {
      if (u->seenItems.count(it.id)) send(u, m);
    }
  }

  SessionPtr byName(std::string_view name) {
    for (auto& [id, s] : sessions) {
      if (s->loggedIn && s->name == name) return s;
    }
    return nullptr;
  }
};

// ---------------------------------------------------------------- Request

void GameServer::log(std::string_view line) const { impl_->log(line); }

std::shared_ptr<LootLedger> GameServer::lootLedger() const { return impl_->loot; }

std::optional<int> GameServer::takeNpcDeath(std::int32_t userId, std::string_view npcName, std::string_view killer) {
  auto it = impl_->sessions.find(userId);
  if (it == impl_->sessions.end()) return std::nullopt;
  auto& deaths = it->second->npcDeaths;
  auto d = std::find_if(deaths.begin(), deaths.end(),
                        [&](const NpcCredit& n) { return n.killer == killer && n.objName == npcName; });
  if (d == deaths.end()) return std::nullopt;
  const int level = d->level;
  deaths.erase(d);
  return level;
}

void GameServer::allowNpcSpawns(std::int32_t userId) {
  if (auto it = impl_->sessions.find(userId); it != impl_->sessions.end()) it->second->spawnsAnswered = true;
}

void GameServer::logRefusal(const std::string& who, std::string_view kind, const std::string& line) {
  impl_->refusal(who, kind, line);
}

std::int32_t GameServer::placeRoomItem(std::string roomName, std::string prefabName, float x, float y, float z,
                                      gs::Object extraVars) {
  return impl_->onServerThread([&]() -> std::int32_t {
    auto room = impl_->rooms.find(roomName);
    if (room == impl_->rooms.end()) return -1;
    Item it{impl_->nextItem++, 0, {}, Point{x, y, z}, {}};
    for (std::size_t i = 0; i < extraVars.size(); ++i) {
      if (extraVars.keyAt(i) != "prefabName") it.vars.put(extraVars.keyAt(i), extraVars.valueAt(i));
    }
    it.vars.putText("prefabName", prefabName);
    Object pr;
    pr.putFloatArray("pos", {x, y, z});
    it.vars.putObject("pr", pr);
    const std::int32_t id = it.id;
    room->second->items.emplace(id, std::move(it));
    impl_->updateProximity(*room->second);
    return id;
  });
}

bool GameServer::takeRoomItem(std::string roomName, std::int32_t id, std::string prefabName) {
  return impl_->onServerThread([&] {
    auto room = impl_->rooms.find(roomName);
    if (room == impl_->rooms.end()) return false;
    auto it = room->second->items.find(id);
    if (it == room->second->items.end() || it->second.owner != 0) return false;
    const std::string* prefab = it->second.vars.getText("prefabName");
    if (!prefab || *prefab != prefabName) return false;
    room->second->items.erase(it);
    impl_->updateProximity(*room->second);
    return true;
  });
}

void Request::reply(gs::Object answer) const {
  auto& impl = *server.impl_;
  auto it = impl.sessions.find(userId);
  if (it != impl.sessions.end()) impl.reply(it->second, code, std::move(answer));
}

void Request::signIn(std::string name) const { later().signIn(std::move(name)); }

void Request::Later::reply(gs::Object answer) const {
  auto& impl = *server->impl_;
  auto it = impl.sessions.find(userId);
  if (it != impl.sessions.end() && !it->second->closed) impl.reply(it->second, code, std::move(answer));
}

void Request::Later::signIn(std::string name) const {
  auto& impl = *server->impl_;
  auto it = impl.sessions.find(userId);
  if (it != impl.sessions.end() && it->second->loggedIn && it->second->preLogin) it->second->account = std::move(name);
}

bool Request::Later::alive() const {
  auto& impl = *server->impl_;
  auto it = impl.sessions.find(userId);
  return it != impl.sessions.end() && !it->second->closed && it->second->loggedIn;
}


// ---------------------------------------------------------------- GameServer

GameServer::GameServer(ServerConfig config) : impl_(std::make_unique<Impl>(*this, std::move(config))) {
  if (sodium_init() < 0) impl_->log("libsodium failed to start");
  impl_->store = std::make_unique<Store>(impl_->cfg.databasePath);
  // The server's own figure of every wallet it changes, for the log's readers (journeys check it there).
  impl_->store->watch([d = impl_.get()](std::string_view scope, std::string_view key, const gs::Bytes& value) {
    constexpr std::string_view WALLET = "wallet.";
    if (!scope.starts_with(WALLET)) return;
    d->log("wallet of " + std::string(scope.substr(WALLET.size())) + ": " + std::string(key) + " " +
           std::string(value.begin(), value.end()));
  });
  impl_->workers = std::make_unique<asio::thread_pool>(std::max(1, impl_->cfg.passwordThreads));
  Impl& d = *impl_;
  onRequest(320, [&d](const Request& r) {
    auto s = d.sessions.at(r.userId);
    const std::string* rn = r.params.getText("rn");
    if (r.preLogin) return;
    if (!rn || rn->empty() || rn->size() > 100 || !gs::isValidUtf8(*rn)) {
      Object m = envelope(MessageKind::RoomJoinError);
      m.putText("e", "bad room name").putShort("ec", 1);
      return d.send(s, m);
    }
    d.joinRoom(s, *rn);
  });
  // One controller per live NPC: its controller keeps it, and once the controller left, the first to ask gets
  // it, with the NPC's fields echoed. An id the room does not know becomes the asker's own NPC, never vouched
  // for: control alone earns nothing.
  onRequest(ACTION_REQ_AI, [&d](const Request& r) {
    auto s = d.sessions.at(r.userId);
    auto id = r.params.getInt("id");
    if (!s->room || !id) return;
    Object a;
    a.putShort("a", ACTION_REQ_AI).putInt("id", *id);
    auto it = s->room->npcs.find(*id);
    if (it == s->room->npcs.end()) {
      const bool dead = s->room->deadNpcs.count(*id) > 0;
      if (dead || !d.addNpc(s, *id, r.params.getText("objN"), r.params.getInt("lvl"), false)) {
        d.refusal(s->name, "npc", "control of npc " + std::to_string(*id) + " refused to " + s->name +
                                      (dead ? ": it died" : ": over its share of live NPCs"));
        a.putBool("good", false);
        return r.reply(std::move(a));
      }
      it = s->room->npcs.find(*id);
    } else if (it->second.controller != 0 && it->second.controller != s->id) {
      a.putBool("good", false);
      return r.reply(std::move(a));
    }
    it->second.controller = s->id;
    it->second.lastSeen = Clock::now();
    a.putBool("good", true);
    for (std::string_view k : {"objN", "pos", "lvl", "isQuestDrop"}) {
      if (const gs::Value* v = r.params.get(k)) a.put(k, *v);
    }
    r.reply(std::move(a));
  });
  // The range check of an NPC's controller: answered only when the NPC stands outside the asker's area.
  onRequest(ACTION_CHECK_NPC_OUT_OF_RANGE, [&d](const Request& r) {
    auto s = d.sessions.at(r.userId);
    auto id = r.params.getInt("id");
    auto pos = pointOf(r.params, "pos");
    if (!s->room || !id || !pos || !s->point) return;
    if (distance(*s->point, *pos) <= d.cfg.proximityRadius) return;
    r.reply(Object().putShort("a", ACTION_CHECK_NPC_OUT_OF_RANGE).putInt("id", *id));
  });
  // The game's client places no MMO items of its own (the server places loot, crates and cars); only a
  // server that allows it for tests takes them, a few per session, gone when the session leaves the room.
  onRequest(433, [&d](const Request& r) {
    auto s = d.sessions.at(r.userId);
    auto pos = pointOf(r.params, "pos");
    const std::string* prefab = r.params.getText("prefabName");
    auto refuse = [&](const std::string& why) {
      if (why.empty()) return r.reply(Object().putShort("a", 433).putBool("good", false));
      d.refusal(s->name, "item", "MMO item of " + s->name + " refused: " + why);
      r.reply(Object().putShort("a", 433).putBool("good", false));
    };
    if (!s->room || !pos || !prefab) return refuse("");
    if (d.cfg.clientItemsPerSession == 0) return refuse("clients place none");
    if (prefab->empty() || prefab->size() > MAX_ITEM_TEMPLATE_NAME || !gs::isValidUtf8(*prefab))
      return refuse("bad template name");
    const auto own = std::count_if(s->room->items.begin(), s->room->items.end(),
                                   [&](const auto& kv) { return kv.second.owner == s->id; });
    if (static_cast<std::size_t>(own) >= d.cfg.clientItemsPerSession)
      return refuse("the session's items are at their cap");
    Item it{d.nextItem++, s->id, {}, pos, {}};
    it.vars.putText("prefabName", *prefab);
    Object pr;
    pr.putFloatArray("pos", {pos->x, pos->y, pos->z});
    if (const auto* rot = r.params.getFloatArray("rot")) pr.putFloatArray("rot", *rot);
    it.vars.putObject("pr", pr);
    if (const Object* extra = r.params.getObject("extraVars")) {
      for (std::size_t i = 0; i < extra->size(); ++i) {
        if (extra->keyAt(i) != "prefabName") it.vars.put(extra->keyAt(i), extra->valueAt(i));
      }
    }
    std::int32_t id = it.id;
    s->room->items.emplace(id, std::move(it));
    r.reply(Object().putShort("a", 433).putInt("id", id));
    d.updateProximity(*s->room);
  });
  // A test car of the server's own (no session moves or deletes it) where the asker says it stands.
  onRequest(436, [&d](const Request& r) {
    auto s = d.sessions.at(r.userId);
    auto pos = pointOf(r.params, "pos");
    if (!s->room || !pos) return;
    if (!d.cfg.testVehicles) return d.log("test car refused: " + s->name);
    Item it{d.nextItem++, 0, {}, pos, {}};
    it.vars.putText("prefabName", "Car").putText("sn", "TEST-" + std::to_string(it.id));
    it.vars.putObject("pr", Object().putFloatArray("pos", {pos->x, pos->y, pos->z}));
    const std::int32_t id = it.id;
    s->room->items.emplace(id, std::move(it));
    d.updateProximity(*s->room);
  });
  onRequest(434, [&d](const Request& r) {
    auto s = d.sessions.at(r.userId);
    auto id = r.params.getInt("id");
    auto pos = pointOf(r.params, "pos");
    if (!s->room || !id || !pos) return;
    auto it = s->room->items.find(*id);
    if (it == s->room->items.end()) return;
    // Its owner moves an item; a shared car also moves with the player whose drive variable names it.
    const bool owner = it->second.owner == s->id;
    if (!owner && !drives(*s, *id)) return;
    Object pr;
    pr.putFloatArray("pos", {pos->x, pos->y, pos->z});
    if (const auto* rot = r.params.getFloatArray("rot")) pr.putFloatArray("rot", *rot);
    it->second.vars.putObject("pr", pr);
    it->second.point = pos;
    Object changed;
    changed.putObject("pr", pr);
    // A driver who does not own the car moves it and changes nothing else of it.
    if (const Object* extra = owner ? r.params.getObject("extraVars") : nullptr) {
      for (std::size_t i = 0; i < extra->size(); ++i) {
        if (extra->keyAt(i) == "prefabName") continue;
        it->second.vars.put(extra->keyAt(i), extra->valueAt(i));
        changed.put(extra->keyAt(i), extra->valueAt(i));
      }
    }
    if (!owner && it->second.logged) {
      const Point& was = *it->second.logged;
      const float dx = pos->x - was.x, dz = pos->z - was.z;
      if (dx * dx + dz * dz >= 25.0f) {
        char where[64];
        std::snprintf(where, sizeof where, "(%.1f, %.1f, %.1f)", pos->x, pos->y, pos->z);
        d.log("car " + std::to_string(*id) + " driven by " + s->name + " to " + where);
        it->second.logged = pos;
      }
    }
    d.itemMoved(*s->room, it->second);
    d.itemChanged(*s->room, it->second, changed);
  });
  onRequest(435, [&d](const Request& r) {
    auto s = d.sessions.at(r.userId);
    auto id = r.params.getInt("id");
    if (!s->room || !id) return;
    auto it = s->room->items.find(*id);
    if (it == s->room->items.end() || it->second.owner != s->id) {
      return r.reply(Object().putShort("a", 435).putInt("id", *id).putBool("good", false));
    }
    s->room->items.erase(it);
    r.reply(Object().putShort("a", 435).putInt("id", *id));
    d.updateProximity(*s->room);
  });
  d.loot = registerLootHandlers(*this);
  registerBuiltinHandlers(*this);
  registerFeatureHandlers(*this);
  registerSocialHandlers(*this);
  registerAiEnemyHandlers(*this);
}

GameServer::~GameServer() {
  stop();
  // Checks still running finish before the server they report to goes.
  impl_->workers->join();
}

bool GameServer::start() {
  Impl& d = *impl_;
  if (d.isRunning) return true;
  if (!d.store->ok()) return false;
  if (!d.cfg.clientTemplates.empty()) {
    const auto unbuildable = unbuildableGrants(*this, clientTemplateNames(d.cfg.clientTemplates));
    for (const std::string& grant : unbuildable)
      d.log("grant names no client template: " + grant + " in " + d.cfg.clientTemplates);
    if (!unbuildable.empty()) return false;
  }
  asio::error_code ec;
  auto address = asio::ip::make_address(d.cfg.host, ec);
  if (ec) {
    d.log("bad host " + d.cfg.host);
    return false;
  }
  // The datagram socket shares the stream port's number; an ephemeral stream port may collide, so retry.
  for (int attempt = 0; attempt < 20; ++attempt) {
    ec.clear();
    d.acceptor = tcp::acceptor(d.io);
    tcp::endpoint ep(address, d.cfg.port);
    d.acceptor.open(ep.protocol(), ec);
    if (!ec) d.acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) d.acceptor.bind(ep, ec);
    if (!ec) d.acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
      d.log("cannot listen on port " + std::to_string(d.cfg.port) + ": " + ec.message());
      return false;
    }
    d.boundPort = d.acceptor.local_endpoint().port();
    d.udpSock = udp::socket(d.io);
    d.udpSock.open(udp::v4(), ec);
    if (!ec) d.udpSock.bind(udp::endpoint(address, d.boundPort), ec);
    if (!ec) break;
    d.acceptor.close();
    if (d.cfg.port != 0) {
      d.log("cannot bind datagram port " + std::to_string(d.cfg.port) + ": " + ec.message());
      return false;
    }
  }
  if (ec) return false;
  d.accept();
  d.sweep();
  d.tick();
  d.receiveDatagrams();
  d.isRunning = true;
  d.thread = std::thread([&d] {
    try {
      d.io.run();
    } catch (const std::exception& e) {
      d.log(std::string("server thread stopped: ") + e.what());
    }
  });
  d.log("listening on " + d.cfg.host + ":" + std::to_string(d.boundPort) + " zone " + d.cfg.zone);
  return true;
}

void GameServer::stop() {
  Impl& d = *impl_;
  if (!d.isRunning) return;
  asio::post(d.io, [&d] {
    asio::error_code ec;
    d.acceptor.close(ec);
    d.udpSock.close(ec);
    d.sweepTimer.cancel();
    d.acceptTimer.cancel();
    d.tickTimer.cancel();
    auto all = d.sessions;
    for (auto& [id, s] : all) d.close(s, "server stopping");
    d.io.stop();
  });
  if (d.thread.joinable()) d.thread.join();
  d.isRunning = false;
  d.io.restart();
  d.log("stopped");
}

bool GameServer::running() const { return impl_->isRunning; }
std::uint16_t GameServer::port() const { return impl_->boundPort; }
std::uint16_t GameServer::udpPort() const { return impl_->boundPort; }
const ServerConfig& GameServer::config() const { return impl_->cfg; }
Store& GameServer::store() { return *impl_->store; }

void GameServer::declareGrant(std::string templateName, std::string where) {
  impl_->grants.emplace_back(std::move(templateName), std::move(where));
}

std::vector<std::pair<std::string, std::string>> GameServer::grants() const { return impl_->grants; }

std::int64_t GameServer::queueActionMessage(std::string userName, std::int32_t type, std::string body,
                                           std::string extra) {
  return impl_->onServerThread([&] {
    std::string scope = "actionMessage." + userName;
    std::int64_t id = 1;
    for (const std::string& k : impl_->store->keys(scope)) id = std::max<std::int64_t>(id, std::atoll(k.c_str()) + 1);
    Object m;
    m.putInt("type", type).putBytes("body", gs::Bytes(body.begin(), body.end()));
    if (!extra.empty()) m.putText("c", extra);
    impl_->store->put(scope, actionMessageKey(id), gs::encodePayload(m));
    if (auto s = impl_->byName(userName)) impl_->reply(s, 44, Object().putShort("a", 44).putText("msg", "waiting"));
    return id;
  });
}

bool GameServer::setAccountPassword(std::string_view account, std::string_view password) {
  return impl_->onServerThread([&] { return servers::game::setAccountPassword(*impl_->store, account, password); });
}

gs::Bytes GameServer::issueSessionToken(std::string_view account) {
  return impl_->onServerThread([&] {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    gs::Bytes token(13);
    for (auto& b : token) b = static_cast<std::uint8_t>(alphabet[randombytes_uniform(sizeof alphabet - 1)]);
    impl_->store->put(SESSION_TOKEN_SCOPE, account, tokenDigest(token));
    return token;
  });
}

void GameServer::offThread(std::function<std::function<void()>()> work) {
  Impl& d = *impl_;
  asio::post(*d.workers, [&d, work = std::move(work)] {
    auto then = work();
    if (then) asio::post(d.io, std::move(then));
  });
}

void GameServer::onSessionEnd(std::function<void(std::int32_t)> f) {
  impl_->onServerThread([&] { impl_->sessionEndHandlers.push_back(std::move(f)); });
}

void GameServer::onTick(std::function<void()> f) {
  impl_->onServerThread([&] { impl_->tickHandlers.push_back(std::move(f)); });
}

ServerClock::time_point GameServer::now() const {
  return impl_->cfg.clock ? impl_->cfg.clock->now() : std::chrono::steady_clock::now();
}

std::shared_ptr<const ServerClock> steadyServerClock() {
  struct Steady final : ServerClock {
    time_point now() const override { return std::chrono::steady_clock::now(); }
  };
  static const std::shared_ptr<const ServerClock> clock = std::make_shared<Steady>();
  return clock;
}

void GameServer::onPlayerBeaten(std::function<void(const Beating&)> f) {
  impl_->onServerThread([&] { impl_->beatenHandlers.push_back(std::move(f)); });
}

void GameServer::onPlayerHit(std::function<void(const std::string&, const std::string&, const std::string&)> f) {
  impl_->onServerThread([&] { impl_->hitHandlers.push_back(std::move(f)); });
}

void GameServer::checkCredential(const Request& r, std::string account, std::string password,
                                 std::function<void(bool)> done) {
  Impl& d = *impl_;
  auto it = d.sessions.find(r.userId);
  if (it == d.sessions.end() || account.empty()) return done(false);
  SessionPtr s = it->second;
  const gs::Bytes given = tokenDigest(gs::Bytes(password.begin(), password.end()));
  if (!s->verifiedAccount.empty() && s->verifiedAccount == account && sameBytes(given, s->verifiedDigest))
    return done(true);
  auto hash = d.store->get("passwordHash", account);
  auto issued = d.store->get("issuedCredentialHash", account);
  // A device that shows the credential issued to it is let through at once: a random token, not a guess.
  if (!hash && issued && sameBytes(given, *issued)) {
    s->attempts = Attempts{};
    s->verifiedAccount = account;
    s->verifiedDigest = given;
    return done(true);
  }
  const auto now = Clock::now();
  // Ten failures on one connection cut it.
  if (s->attempts.failures >= MAX_FAILURES_PER_CONNECTION) {
    done(false);
    return d.close(s, "too many failed credential checks");
  }
  if (d.accountChecks.size() >= MAX_TRACKED_ACCOUNTS) {
    std::erase_if(d.accountChecks, [&](const auto& kv) {
      return kv.second.level(now, ACCOUNT_CHECK_BURST, ACCOUNT_CHECKS_PER_SECOND) >= ACCOUNT_CHECK_BURST;
    });
  }
  if (d.addressAttempts.size() >= MAX_TRACKED_ADDRESSES) {
    std::erase_if(d.addressAttempts, [&](const auto& kv) { return !kv.second.checking && kv.second.notBefore < now; });
  }
  // The doubling back-off is the connection's and the peer address's own. The account's rate is shared only
  // by addresses with a failed check on record: guessers spend it among themselves, while the owner, from an
  // address that has not failed (or that last succeeded), is held by nothing but its own back-off. A session
  // that already proved to be the account (its device's secret) is held by neither.
  const bool proven = s->account == account;
  const bool tracked = d.accountChecks.size() < MAX_TRACKED_ACCOUNTS && d.addressAttempts.size() < MAX_TRACKED_ADDRESSES;
  Attempts* fromAddress = proven || !tracked ? nullptr : &d.addressAttempts[s->address];
  if (!s->attempts.mayTry(now) || !tracked || (fromAddress && !fromAddress->mayTry(now)) ||
      d.pendingChecks >= d.cfg.maxPendingPasswordChecks) {
    d.log("credential check for " + account + " from session " + std::to_string(s->id) + " refused: too soon");
    return done(false);
  }
  const bool failedBefore = fromAddress && fromAddress->failures > 0;
  if (failedBefore && !d.accountChecks[account].take(now, ACCOUNT_CHECK_BURST, ACCOUNT_CHECKS_PER_SECOND)) {
    d.log("credential check for " + account + " from session " + std::to_string(s->id) +
          " refused: the account's checks from failing addresses are spent");
    return done(false);
  }
  s->attempts.checking = true;
  if (fromAddress) fromAddress->checking = true;
  ++d.pendingChecks;
  offThread([&d, s, account = std::move(account), password = std::move(password), hash = std::move(hash),
             issued = std::move(issued), generation = s->generation, byAddress = fromAddress != nullptr,
             done = std::move(done)]() mutable {
    bool ok = false;
    if (hash) {
      std::string h(hash->begin(), hash->end());
      ok = crypto_pwhash_str_verify(h.c_str(), password.data(), password.size()) == 0;
    } else if (issued && issued->size() == crypto_generichash_BYTES) {
      gs::Bytes digest(crypto_generichash_BYTES);
      crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(password.data()),
                         password.size(), nullptr, 0);
      ok = sodium_memcmp(digest.data(), issued->data(), digest.size()) == 0;
    }
    return std::function<void()>([&d, s, account, generation, ok, byAddress, password = std::move(password),
                                  done = std::move(done)] {
      --d.pendingChecks;
      const auto at = Clock::now();
      s->attempts.checking = false;
      Attempts* byPeer = nullptr;
      if (byAddress) {
        if (auto found = d.addressAttempts.find(s->address); found != d.addressAttempts.end()) byPeer = &found->second;
      }
      if (byPeer) byPeer->checking = false;
      if (ok) {
        s->attempts = Attempts{};
        if (byPeer) d.addressAttempts.erase(s->address);
      } else {
        s->attempts.failed(at, d.cfg.credentialBackoff);
        if (byPeer) byPeer->failed(at, d.cfg.credentialBackoff);
      }
      if (s->closed || s->generation != generation) return;
      if (ok) {
        s->verifiedAccount = account;
        s->verifiedDigest = tokenDigest(gs::Bytes(password.begin(), password.end()));
      }
      done(ok);
      if (!ok && s->attempts.failures >= MAX_FAILURES_PER_CONNECTION) d.close(s, "too many failed credential checks");
    });
  });
}

void GameServer::onRequest(std::int16_t code, Handler handler) {
  impl_->onServerThread([&] { impl_->handlers[code] = std::move(handler); });
}
void GameServer::script(std::int16_t code, Script sc) {
  impl_->onServerThread([&] { impl_->scripts[code] = std::move(sc); });
}
void GameServer::clearScript(std::int16_t code) {
  impl_->onServerThread([&] { impl_->scripts.erase(code); });
}

void GameServer::sendAdminMessage(std::string text, std::optional<std::string> toUser) {
  impl_->onServerThread([&] {
    Object m = envelope(MessageKind::AdminMessage);
    m.putText("m", text).putObject("p", Object{});
    for (auto& [id, s] : impl_->sessions) {
      if (s->loggedIn && (!toUser || s->name == *toUser)) impl_->send(s, m);
    }
  });
}

bool GameServer::sendServerPrivateMessage(std::string toUser, std::string onBehalfOf, std::string text, gs::Object params) {
  return impl_->onServerThread([&] {
    auto s = impl_->byName(toUser);
    if (!s || !s->loggedIn || s->preLogin) return false;
    params.putText("from", onBehalfOf);
    Object m = envelope(MessageKind::PrivateMessageIn);
    m.putInt("s", -1).putText("sn", std::string(gs::proto::ADMIN_NAME)).putText("m", text).putObject("p", params);
    impl_->send(s, m);
    return true;
  });
}

void GameServer::pushMessage(std::string userName, gs::Object message) {
  impl_->onServerThread([&] {
    if (auto s = impl_->byName(userName)) {
      std::int16_t code = message.getShort("a").value_or(0);
      impl_->reply(s, code, std::move(message));
    }
  });
}

void GameServer::sendPublicMessage(std::string roomName, std::string senderName, std::string text) {
  impl_->onServerThread([&] {
    auto it = impl_->rooms.find(roomName);
    if (it == impl_->rooms.end()) return;
    auto sender = impl_->byName(senderName);
    Object m = envelope(MessageKind::PublicMessage);
    m.putInt("s", sender ? sender->id : -1).putText("sn", senderName).putText("m", text).putObject("p", Object{});
    for (auto& u : it->second->users) impl_->send(u, m);
  });
}

void GameServer::dropConnection(std::string userName) {
  impl_->onServerThread([&] {
    if (auto s = impl_->byName(userName)) impl_->close(s, "dropped by test hook");
  });
}

bool GameServer::sendTo(std::string_view userName, const gs::Object& message, std::string_view sender) {
  return impl_->onServerThread([&] {
    auto s = impl_->byName(userName);
    if (!s) return false;
    Object out = envelope(MessageKind::ExtensionResponse);
    out.putText("c", s->room ? gs::proto::ROOM_EXTENSION : gs::proto::ZONE_EXTENSION).putObject("p", message);
    if (!sender.empty()) out.putText("s", sender);
    impl_->send(s, out);
    return true;
  });
}

std::vector<std::string> GameServer::usersInRoom(std::string_view roomName) const {
  return impl_->onServerThread([&] {
    std::vector<std::string> out;
    auto it = impl_->rooms.find(roomName);
    if (it != impl_->rooms.end()) {
      for (auto& u : it->second->users) out.push_back(u->name);
    }
    return out;
  });
}

std::vector<gs::Object> GameServer::received(std::int16_t code) const {
  return impl_->onServerThread([&] {
    std::vector<gs::Object> out;
    for (const auto& e : impl_->receivedLog) {
      if (e.code == code) out.push_back(e.params);
    }
    return out;
  });
}

std::vector<ReceivedRequest> GameServer::receivedSince(std::int16_t code, std::uint64_t after, std::size_t newest) const {
  return impl_->onServerThread([&] {
    std::vector<ReceivedRequest> out;
    for (auto it = impl_->receivedLog.rbegin(); it != impl_->receivedLog.rend() && it->number > after; ++it) {
      if (it->code != code) continue;
      if (out.size() == newest) break;
      out.push_back(*it);
    }
    std::reverse(out.begin(), out.end());
    return out;
  });
}

std::optional<gs::Object> GameServer::userVariables(std::string userName) const {
  return impl_->onServerThread([&]() -> std::optional<gs::Object> {
    if (auto s = impl_->byName(userName)) return s->vars;
    return std::nullopt;
  });
}

std::optional<std::array<float, 3>> GameServer::userPosition(std::string_view userName) const {
  return impl_->onServerThread([&]() -> std::optional<std::array<float, 3>> {
    auto s = impl_->byName(userName);
    if (!s || !s->point) return std::nullopt;
    return std::array<float, 3>{s->point->x, s->point->y, s->point->z};
  });
}

std::size_t GameServer::keepAliveCount() const {
  return impl_->onServerThread([&] { return impl_->keepAlives; });
}

GameServer::RelayStats GameServer::relayStats() const {
  return impl_->onServerThread([&] {
    RelayStats r;
    r.coalescedMoves = impl_->coalescedMoves;
    for (auto& [id, s] : impl_->sessions) r.queuedBytes += s->queuedBytes;
    r.bufferedBytes = impl_->bufferedTotal;
    return r;
  });
}

std::size_t GameServer::rememberedAnswerCount() const {
  return impl_->onServerThread([&] {
    return static_cast<std::size_t>(
        std::count_if(impl_->recent.begin(), impl_->recent.end(), [](const auto& kv) { return kv.second.answer.has_value(); }));
  });
}

std::size_t GameServer::sessionCount() const {
  return impl_->onServerThread([&] { return impl_->sessions.size(); });
}

}  // namespace servers::game
