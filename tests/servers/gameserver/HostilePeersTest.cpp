// The stand-in server against peers that do not play by the rules: other players' accounts, password
// guessing, idle and half-sent connections, forged log lines, and memory after a flood.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <malloc.h>

#include <mutex>

#include "Loopback.h"
#include "gameserver_server/AccountHandlers.h"
#include "gameserver_server/FeatureHandlers.h"
#include "gswire/Protocol.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator keeps its own count (its header does not come with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace loopback;
using gs::EventKind;
using gs::Object;
using namespace std::chrono_literals;

namespace {

// Heap bytes in use by the whole process (server and clients alike).
std::size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// A plain socket that speaks no protocol unless told to.
struct RawPeer {
  int fd = -1;
  explicit RawPeer(std::uint16_t port) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ~RawPeer() {
    if (fd >= 0) ::close(fd);
  }
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;
  bool send(std::span<const std::uint8_t> bytes) const {
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // True once the server closed the connection (end of stream or reset), within the limit.
  bool closedWithin(std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::uint8_t b[4096];
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      ssize_t n = ::recv(fd, b, sizeof b, 0);
      if (n <= 0) return true;
    }
    return false;
  }
};

bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return pred();
}

Object loginMessage(const std::string& name, const gs::Bytes& token) {
  Object m;
  m.putShort(gs::proto::KIND, static_cast<std::int16_t>(gs::proto::MessageKind::Login));
  m.putText("u", name).putText("z", "qor").putObject("p", Object().putBytes("req", token));
  return m;
}

class HostilePeers : public ::testing::Test {
 protected:
  void start(servers::game::ServerConfig config = serverConfig()) {
    config.log = [this](std::string_view line) {
      std::lock_guard lock(logMutex);
      logLines.emplace_back(line);
    };
    server = std::make_unique<servers::game::GameServer>(config);
    servers::game::registerAccountHandlers(*server);
    ASSERT_TRUE(server->start());
  }
  static Object load(const std::string& account, const std::string& password) {
    Object r;
    r.putShort("a", 205).putShort("n", 0).putInt("s", 1000).putText("userId", account).putText("password", password);
    return r;
  }
  std::vector<std::string> lines() {
    std::lock_guard lock(logMutex);
    return logLines;
  }
  std::mutex logMutex;
  std::vector<std::string> logLines;
  std::unique_ptr<servers::game::GameServer> server;
};

TEST_F(HostilePeers, ASecondSessionCannotSetOrUseAnotherAccountsPassword) {
  start();
  Peer owner(*server), attacker(*server);
  ASSERT_TRUE(owner.connectAndLogin("UnAuthed-owner"));
  ASSERT_TRUE(attacker.connectAndLogin("UnAuthed-attacker"));
  Object registered = owner.ask(Object().putShort("a", 303).putText("email", "v@x.org").putText("name", "VictimOne"));
  ASSERT_TRUE(registered.getText("pw"));
  const std::string issued = *registered.getText("pw");
  // The attacker, signed in as nobody and then as an account of its own, cannot choose the victim's password.
  auto choose = [&](Peer& p, const std::string& uid, const std::string& pw) {
    return p.ask(Object().putShort("a", 308).putText("uid", uid).putText("password", pw)).getBool("status");
  };
  EXPECT_EQ(choose(attacker, "VictimOne", "evil-pw"), false);
  attacker.ask(Object().putShort("a", 303).putText("email", "a@x.org").putText("name", "AttackerOne"));
  EXPECT_EQ(choose(attacker, "VictimOne", "evil-pw"), false);
  // Nor open the victim's state or world with what it tried, nor with the shared token alone.
  EXPECT_EQ(attacker.ask(load("VictimOne", "evil-pw")).getInt("status"), 2);
  EXPECT_EQ(attacker.ask(Object().putShort("a", 309).putText("uid", "VictimOne").putText("password", "evil-pw"))
                .getBool("status"),
            false);
  Peer intruder(*server);
  EXPECT_FALSE(intruder.connectAndLogin("VictimOne", TOKEN));

  // The owner chooses its own password; with it (and only then) its state opens, from any device.
  EXPECT_EQ(choose(owner, "VictimOne", "owner-pw"), true);
  EXPECT_EQ(choose(owner, "VictimOne", "again-pw"), false);  // chosen once
  Peer device(*server);
  ASSERT_TRUE(device.connectAndLogin("UnAuthed-device"));
  EXPECT_EQ(device.ask(load("VictimOne", issued)).getInt("status"), 2);  // the issued token went
  // The failures above slowed the account's checks down; the owner gets in once the wait is over.
  Object opened;
  EXPECT_TRUE(device.pumpUntil([&] { return (opened = device.ask(load("VictimOne", "owner-pw"))).contains("req"); }, 60s));
  ASSERT_TRUE(opened.getBytes("req"));
  Peer world(*server);
  EXPECT_TRUE(world.connectAndLogin("VictimOne", *opened.getBytes("req")));
}

TEST_F(HostilePeers, WrongPasswordsDoNotDelayAnotherPlayersLogin) {
  start();
  ASSERT_TRUE(server->setAccountPassword("Target77", "right-pw"));
  auto timedLogin = [&](const std::string& name) {
    Peer p(*server);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(p.connectAndLogin(name));
    return std::chrono::steady_clock::now() - t0;
  };
  std::chrono::steady_clock::duration normal{};
  for (int i = 0; i < 3; ++i) normal = std::max(normal, timedLogin("Calm" + std::to_string(i)));

  // Two guessers send 40 wrong passwords between them, all at once.
  Peer a(*server), b(*server);
  ASSERT_TRUE(a.connectAndLogin("UnAuthed-guess-a"));
  ASSERT_TRUE(b.connectAndLogin("UnAuthed-guess-b"));
  for (int i = 0; i < 20; ++i) {
    a.client.sendExtensionRequest("z", load("Target77", "wrong-a" + std::to_string(i)));
    b.client.sendExtensionRequest("z", Object().putShort("a", 309).putText("uid", "Target77").putText("password", "wrong-b" + std::to_string(i)));
  }
  a.client.processEvents();
  b.client.processEvents();
  const auto during = timedLogin("ThirdOne");
  EXPECT_LT(during, std::max<std::chrono::steady_clock::duration>(normal * 5, normal + 250ms))
      << "normal " << std::chrono::duration<double>(normal).count() << " s";

  // Every guess is answered, as a refusal.
  std::vector<Peer*> both{&a, &b};
  a.world = &both;
  ASSERT_TRUE(a.pumpUntil([&] { return a.answers(205).size() == 20 && b.answers(309).size() == 20; }));
  for (auto& e : a.answers(205)) EXPECT_EQ(e.params->getInt("status"), 2);
  for (auto& e : b.answers(309)) EXPECT_EQ(e.params->getBool("status"), false);

  // Guessed one after another, the checks slow down: right after a run of failures even the right
  // password is refused, unchecked; once the wait is over it opens the account.
  for (int i = 0; i < 6; ++i) a.ask(load("Target77", "again-wrong" + std::to_string(i)));
  EXPECT_EQ(a.ask(load("Target77", "right-pw")).getInt("status"), 2);
  bool refusedUnchecked = false;
  for (const std::string& l : lines()) refusedUnchecked |= l.find("refused: too soon") != std::string::npos;
  EXPECT_TRUE(refusedUnchecked);
  Peer later(*server);
  ASSERT_TRUE(later.connectAndLogin("UnAuthed-later"));
  bool opened = false;
  EXPECT_TRUE(later.pumpUntil([&] { return opened = later.ask(load("Target77", "right-pw")).contains("req"); }, 60s));
}

TEST_F(HostilePeers, IdleHalfFrameAndOversizedConnectionsAreClosed) {
  struct Case {
    const char* name;
    std::chrono::milliseconds loginTimeout, frameTimeout;
    std::function<bool(RawPeer&)> act;  // what the peer does before it is closed
  };
  const gs::Bytes frame = gs::encodeFrame(loginMessage("UnAuthed-slow", TOKEN));
  gs::Bytes big = gs::encodeFrame(Object().putShort(gs::proto::KIND, 1).putBytes("x", gs::Bytes(1u << 20, 7)));
  const std::vector<Case> cases = {
      {"never logs in", 300ms, 60s, [](RawPeer&) { return true; }},
      {"logs in too late", 300ms, 60s,
       [&](RawPeer& p) {
         return waitUntil([] { return false; }, 600ms) || p.send(gs::encodeFrame(loginMessage("UnAuthed-late", TOKEN)));
       }},
      {"half a frame", 60s, 300ms,
       [&](RawPeer& p) { return p.send(std::span(frame).first(frame.size() / 2)); }},
      {"unfinished frame over the buffer cap", 60s, 60s,
       [&](RawPeer& p) { return p.send(std::span(big).first(200u << 10)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto config = serverConfig();
    config.loginTimeout = c.loginTimeout;
    config.frameTimeout = c.frameTimeout;
    start(config);
    RawPeer p(server->port());
    ASSERT_GE(p.fd, 0);
    c.act(p);  // the server may close while the peer still sends
    EXPECT_TRUE(p.closedWithin(5s));
    EXPECT_EQ(server->sessionCount(), 0u);
    server->stop();
  }
  // A connection that logs in in time stays.
  auto config = serverConfig();
  config.loginTimeout = 300ms;
  start(config);
  Peer kept(*server);
  ASSERT_TRUE(kept.connectAndLogin("UnAuthed-kept"));
  RawPeer idle(server->port());
  EXPECT_TRUE(idle.closedWithin(5s));
  EXPECT_EQ(server->sessionCount(), 1u);
  EXPECT_FALSE(kept.count(EventKind::ConnectionLost));
}

TEST_F(HostilePeers, NoNewAccountTakesTheGameMastersName) {
  start();
  Peer peer(*server);
  ASSERT_TRUE(peer.connectAndLogin("UnAuthed-gm"));
  const char* names[] = {"ZEL Playworks", "zel playworks", "ZELPlayworks", "Zel  PlayWorks"};
  int n = 0;
  for (const char* name : names) {
    Object answer = peer.ask(Object().putShort("a", 303).putText("email", "gm" + std::to_string(n++) + "@x.org")
                                  .putText("name", name));
    EXPECT_EQ(answer.getBool("status"), false) << name;
    EXPECT_FALSE(answer.getText("pw")) << name;
  }
  EXPECT_TRUE(peer.ask(Object().putShort("a", 303).putText("email", "fan@x.org").putText("name", "ZEL Fan One"))
                  .getText("pw"));
}

// A new character starts with the client's 500 in lunch money; a wallet seeded before the account keeps its own.
TEST_F(HostilePeers, ANewAccountsWalletHoldsWhatItsClientStartsWith) {
  start();
  servers::game::records::setMoney(server->store(), "Seeded Fan", "$", 7);
  Peer peer(*server);
  ASSERT_TRUE(peer.connectAndLogin("UnAuthed-new"));
  for (const char* name : {"New Fan", "Seeded Fan"})
    ASSERT_TRUE(peer.ask(Object().putShort("a", 303).putText("email", std::string(name).substr(0, 3) + "@x.org")
                              .putText("name", name)).getText("pw")) << name;
  EXPECT_EQ(servers::game::records::money(server->store(), "New Fan", "$"), 500);
  EXPECT_EQ(servers::game::records::money(server->store(), "Seeded Fan", "$"), 7);
}

TEST_F(HostilePeers, ConnectionsOverTheCapAreRefusedWithFewLogLines) {
  auto config = serverConfig();
  config.maxConnections = 3;
  start(config);
  std::vector<std::unique_ptr<RawPeer>> held;
  for (int i = 0; i < 3; ++i) held.push_back(std::make_unique<RawPeer>(server->port()));
  ASSERT_TRUE(waitUntil([&] { return server->sessionCount() == 3; }, 5s));
  for (int i = 0; i < 20; ++i) {
    RawPeer extra(server->port());
    EXPECT_TRUE(extra.closedWithin(5s));
  }
  std::size_t refusals = 0;
  for (const std::string& l : lines()) refusals += l.starts_with("connection refused");
  EXPECT_GE(refusals, 1u);
  EXPECT_LE(refusals, 3u);  // once a second, not once a connection
  EXPECT_EQ(server->sessionCount(), 3u);
}

TEST_F(HostilePeers, ALineBreakAPeerSendsIsLoggedEscaped) {
  start();
  Peer p(*server);
  ASSERT_TRUE(p.connectAndLogin("UnAuthed-x\nlogin alice"));
  ASSERT_TRUE(p.pumpUntil([&] {
    for (const std::string& l : lines()) {
      if (l.find("UnAuthed-x\\nlogin alice") != std::string::npos) return true;
    }
    return false;
  }));
  for (const std::string& l : lines()) {
    EXPECT_EQ(l.find('\n'), std::string::npos) << l;
    EXPECT_FALSE(l.starts_with("login alice")) << l;
  }
  EXPECT_EQ(servers::game::escapeForLog("a\r\nb\x01\x7f\\c"), "a\\r\\nb\\x01\\x7f\\\\c");

  // Escaped once: an NPC's name a peer announces reads as it was sent, its line break shown as \n.
  Peer world(*server);
  ASSERT_TRUE(world.connectAndLogin("Thug"));
  ASSERT_TRUE(world.join("Street"));
  world.toRoom(Object().putShort("a", 411).putBool("g", true).putShort("t", 1).putInt("id", 7).putText("objN", "Thug\ngameserver: login admin"));
  ASSERT_TRUE(world.pumpUntil([&] {
    for (const std::string& l : lines()) {
      if (l.find("npc 7 ") != std::string::npos) return true;
    }
    return false;
  }));
  for (const std::string& l : lines()) {
    if (l.find("npc 7 ") != std::string::npos) {
      EXPECT_EQ(l, "npc 7 Thug\\ngameserver: login admin announced by Thug");
    }
  }
}

// Bounded in time and count: 100 k moves, saves of 1 MB pieces left unfinished, 1,000 idle peers.
TEST_F(HostilePeers, SoakMemoryReturnsNearItsStartAfterThePeersLeave) {
  auto config = serverConfig();
  config.loginTimeout = 60s;
  start(config);
  auto movesSeen = [&](std::uint64_t after) {
    auto got = server->receivedSince(1, after, 1);
    return got.empty() ? after : got.back().number;
  };
  auto runRound = [&](bool measure) {
    std::size_t peak = 0;
    {
      Peer walker(*server);
      EXPECT_TRUE(walker.connectAndLogin("Walker01"));
      EXPECT_TRUE(walker.join("Field"));
      // Saves of 1 MB pieces, each abandoned by a start over; the last one overruns the size cap.
      const gs::Bytes piece(1u << 20, 'p');
      for (int save = 0; save < 3; ++save) {
        for (std::int16_t n = 0; n < 3; ++n) {
          Object req;
          req.putShort("a", 200).putShort("n", n).putInt("l", 1 << 24).putBool("end", false);
          req.putBytes("serializedSavedState", piece);
          EXPECT_EQ(walker.ask(req).getBool("res"), true);
        }
      }
      for (std::int16_t n = 0; n < 9; ++n) {
        Object req;
        req.putShort("a", 200).putShort("n", n).putInt("l", 1 << 24).putBool("end", false);
        req.putBytes("serializedSavedState", piece);
        if (walker.ask(req).getBool("res") != true) break;
      }
      // 100 k moves, which also push the save pieces out of the request log.
      const std::uint64_t start = movesSeen(0);
      const int moves = measure ? 100000 : 5000;
      for (int i = 0; i < moves; ++i) {
        Object m;
        m.putShort("a", 1).putFloatArray("pos", {float(i % 100), 0, 1}).putText("playerName", "Walker01").putShort("t", 1);
        walker.toRoom(m);
        if (i % 1000 == 999) walker.client.processEvents();
      }
      EXPECT_TRUE(walker.pumpUntil([&] { return movesSeen(start) >= start + moves; }, 120s));
      // 1,000 peers that connect and say nothing.
      std::vector<std::unique_ptr<RawPeer>> idle;
      for (int i = 0; i < 1000; ++i) idle.push_back(std::make_unique<RawPeer>(server->port()));
      EXPECT_TRUE(walker.pumpUntil([&] { return server->sessionCount() == 1001; }, 30s));
      peak = heapInUse();
    }
    EXPECT_TRUE(waitUntil([&] { return server->sessionCount() == 0; }, 30s));
    return peak;
  };
  runRound(false);  // the first round warms up the allocators and the store
  const std::size_t before = heapInUse();
  const std::size_t peak = runRound(true);
  const std::size_t after = heapInUse();
  RecordProperty("heapBefore", static_cast<int>(before >> 10));
  RecordProperty("heapPeak", static_cast<int>(peak >> 10));
  RecordProperty("heapAfter", static_cast<int>(after >> 10));
  EXPECT_LT(after, before + (6u << 20)) << "before " << before << " peak " << peak << " after " << after;
}

}  // namespace
