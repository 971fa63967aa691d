// The stand-in server under a crowd and against greedy peers: relayed moves coalesced in a long queue,
// guessers who cannot lock the owner out, a budget for all buffered bytes, rationed pre-login requests,
// and answers forgotten once their resend window is over.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>

#include "Loopback.h"
#include "gameserver_server/AccountHandlers.h"
#include "gswire/Protocol.h"

using namespace loopback;
using gs::Object;
using gs::proto::MessageKind;
using namespace std::chrono_literals;

namespace {

Object envelope(MessageKind k) { return Object().putShort(gs::proto::KIND, static_cast<std::int16_t>(k)); }

// A wire peer on a plain socket, from any address of 127/8, with a receive buffer as small as asked.
struct WirePeer {
  // Holds -1 when there is no connection: the constructor puts it back after a failed bind or
  // connect, so the destructor closes a descriptor just once.
  int fd = -1;
  gs::FrameReader reader;
  std::vector<Object> got;

  // The receive buffer is set before connect because TCP settles its window scaling in the
  // handshake; zero leaves the system's own size. The local address is bound without a port, so
  // the kernel picks one and several peers can share an address, while a different `from` makes
  // the server see another address: 0x7f000010 is 127.0.0.16.
  WirePeer(std::uint16_t port, std::uint32_t from = INADDR_LOOPBACK, int receiveBuffer = 0) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(from);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ~WirePeer() {
    if (fd >= 0) ::close(fd);
  }
  WirePeer(const WirePeer&) = delete;
  WirePeer& operator=(const WirePeer&) = delete;

  // True only when the kernel took the whole span. MSG_NOSIGNAL turns a write to a connection the
  // server has closed into a failed send; without it SIGPIPE would end the whole test run.
  bool sendBytes(std::span<const std::uint8_t> b) const {
    return ::send(fd, b.data(), b.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(b.size());
  }
  bool send(const Object& m) const { return sendBytes(gs::encodeFrame(m)); }
  // True means the frame was written, not that the login was accepted: the verdict has to be read
  // later with readUntil.
  bool login(const std::string& name, const gs::Bytes& token) {
    return send(envelope(MessageKind::Login).putText("u", name).putText("z", "qor").putObject("p", Object().putBytes("req", token)));
  }
  // Sends without waiting. Nothing in the request ties it to its answer, so callers compare the
  // size of answers(code) before and after.
  bool ask(const Object& params, bool room = false) {
    return send(envelope(MessageKind::ExtensionRequest).putText("c", room ? "c" : "z").putObject("p", params));
  }
  // Reads until pred holds, the peer is closed (false) or the time is up (false).
  bool readUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::uint8_t buf[65536];
    while (!pred()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left <= 0ms) return false;
      pollfd p{fd, POLLIN, 0};
      // Waits in slices of at most 50 ms, so pred is asked again even when nothing arrives. A peer
      // whose connect failed has fd -1, which poll passes over, so such a call just runs out its
      // limit.
      if (::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 50))) <= 0) continue;
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return false;
      reader.append(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)));
      // One recv can bring several frames or a piece of one; the reader keeps the remainder for
      // the next round. Frames that did not decode are left out of got.
      while (auto r = reader.next()) {
        if (r->ok()) got.push_back(std::move(*r->object));
      }
    }
    return true;
  }
  // The predicate that never holds keeps readUntil draining until the connection ends or the limit
  // passes, and the peek then tells these two apart. Without the draining, unread answers would
  // hide the end of the stream from isClosed.
  bool closedWithin(std::chrono::milliseconds limit) { return !readUntil([] { return false; }, limit) && isClosed(); }
  // Looks without waiting and without taking a byte out of the stream. It is true just for an
  // orderly end with nothing unread before it: with data pending the peek gives 1, on an error -1.
  bool isClosed() const {
    std::uint8_t b;
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && ::recv(fd, &b, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
  }
  // Searches all that was received since the connection opened, so the result grows during a test
  // and is not used up by looking at it.
  std::vector<Object> answers(std::int16_t code) const {
    std::vector<Object> out;
    for (const auto& m : got) {
      const Object* p = m.getObject("p");
      if (m.getShort(gs::proto::KIND) == static_cast<std::int16_t>(MessageKind::ExtensionResponse) && p &&
          p->getShort("a") == code)
        out.push_back(*p);
    }
    return out;
  }
};

constexpr std::uint32_t ANOTHER_ADDRESS = 0x7f000002u;  // 127.0.0.2

class LoadLimits : public ::testing::Test {
 protected:
  // The config comes by value so that its log can be pointed at this fixture, replacing what the
  // caller had set. The account handlers are registered before the start, so the first connection
  // already finds them.
  void start(servers::game::ServerConfig config = serverConfig()) {
    config.log = [this](std::string_view line) {
      std::lock_guard lock(logMutex);
      logLines.emplace_back(line);
    };
    server = std::make_unique<servers::game::GameServer>(config);
    servers::game::registerAccountHandlers(*server);
    ASSERT_TRUE(server->start());
  }
  bool logged(std::string_view text) {
    std::lock_guard lock(logMutex);
    return std::any_of(logLines.begin(), logLines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  std::mutex logMutex;
  std::vector<std::string> logLines;
  // Declared last so that it is destroyed first: its log callback writes to logLines under
  // logMutex, and both must outlive it.
  std::unique_ptr<servers::game::GameServer> server;
};

// n numbers the moves so that a reader can check order and gaps; x merely varies the position.
Object move(float x, std::int32_t n) {
  return Object().putShort("a", 1).putBool("g", true).putShort("t", 1).putFloatArray("pos", {x, 0, 0}).putInt("n", n);
}

// The watcher's small receive buffer fills, the server's sends to it stall, and the walker's moves
// pile up in the watcher's queue, where a newer move takes the place of the one still waiting.
TEST_F(LoadLimits, ALongQueueKeepsEachMoversNewestMoveAndNothingIsLost) {
  start();
  // A watcher that reads nothing for a while, with a small receive window.
  WirePeer watcher(server->port(), INADDR_LOOPBACK, 4096);
  ASSERT_TRUE(watcher.login("Watcher", server->issueSessionToken("Watcher")));
  ASSERT_TRUE(watcher.ask(Object().putShort("a", 320).putText("rn", "Hall")));
  Peer walker(*server);
  ASSERT_TRUE(walker.connectAndLogin("Walker"));
  ASSERT_TRUE(walker.join("Hall"));
  // The watcher's own join was sent without waiting for its answer. Seeing the walker enter proves
  // that both are in the room; a move relayed earlier would miss the watcher and spoil the exact
  // sum at the end.
  ASSERT_TRUE(watcher.readUntil([&] {
    return std::any_of(watcher.got.begin(), watcher.got.end(), [](const Object& m) {
      return m.getShort(gs::proto::KIND) == static_cast<std::int16_t>(MessageKind::UserEnterRoom);
    });
  }));

  constexpr int MOVES = 20000;
  for (int i = 1; i <= MOVES; ++i) {
    walker.toRoom(move(static_cast<float>(i % 40), i));
    if (i % 200 == 0) walker.client.processEvents();
  }
  ASSERT_TRUE(walker.pumpUntil([&] { return server->received(1).size() >= 4096 && server->relayStats().coalescedMoves > 0; }));
  // The statistics are read once the newest request of code 1 the server holds is number 20000, so
  // the queue is measured with the whole run behind it.
  ASSERT_TRUE(walker.pumpUntil([&] {
    auto last = server->receivedSince(1, 0, 1);
    return !last.empty() && last.back().params.getInt("n") == MOVES;
  }, 20s));
  const auto stats = server->relayStats();
  EXPECT_GT(stats.coalescedMoves, 0u);
  EXPECT_LT(stats.queuedBytes, 256u << 10) << "the watcher's queue holds one move of the walker, not all of them";

  // Read at last: every move arrived or was replaced by a newer one, in order, ending with the newest.
  auto moves = [&] {
    std::vector<std::int32_t> n;
    for (const auto& a : watcher.answers(1)) n.push_back(a.getInt("n").value_or(0));
    return n;
  };
  ASSERT_TRUE(watcher.readUntil([&] {
    auto n = moves();
    return !n.empty() && n.back() == MOVES;
  }, 20s));
  const auto n = moves();
  EXPECT_TRUE(std::is_sorted(n.begin(), n.end()));
  // Delivered and replaced moves must add up to all that were sent: if 1500 arrived, 18500 must
  // have been coalesced.
  EXPECT_EQ(n.size() + server->relayStats().coalescedMoves, static_cast<std::size_t>(MOVES));
}

TEST_F(LoadLimits, TheOwnerGetsInWhileAnAttackerGuesses) {
  start();
  ASSERT_TRUE(server->setAccountPassword("Owner42", "right-pw"));
  std::atomic<bool> guessing = true;
  std::atomic<int> guesses = 0;
  // One wrong password every 0.2 s, each from a fresh connection of another address.
  std::thread attacker([&] {
    while (guessing) {
      WirePeer p(server->port(), ANOTHER_ADDRESS);
      p.login("UnAuthed-guess" + std::to_string(guesses.load()), TOKEN);
      // The name reads the counter and the password raises it afterwards, so both carry the same
      // number and no guess is repeated.
      p.ask(Object().putShort("a", 309).putText("uid", "Owner42").putText("password", "guess" + std::to_string(guesses++)));
      p.readUntil([&] { return !p.answers(309).empty(); }, 200ms);
      std::this_thread::sleep_for(200ms);
    }
  });
  int openedAtOnce = 0;
  for (int i = 0; i < 10; ++i) {
    Peer owner(*server);
    ASSERT_TRUE(owner.connectAndLogin("UnAuthed-owner" + std::to_string(i)));
    // Counts an answer only when status is there and true; ask gives an empty object on a timeout,
    // which adds nothing.
    openedAtOnce += owner.ask(Object().putShort("a", 309).putText("uid", "Owner42").putText("password", "right-pw"))
                        .getBool("status") == true;
    std::this_thread::sleep_for(300ms);
  }
  // Must come before the join, as the thread's loop ends on nothing else.
  guessing = false;
  attacker.join();
  EXPECT_GE(guesses, 10);
  EXPECT_EQ(openedAtOnce, 10);

}

TEST_F(LoadLimits, ADeviceShowingItsIssuedCredentialIsLetThroughWhenTheAccountsRateIsSpent) {
  start();
  Peer registrar(*server);
  ASSERT_TRUE(registrar.connectAndLogin("UnAuthed-registrar"));
  const Object registered = registrar.ask(Object().putShort("a", 303).putText("email", "d@x.org").putText("name", "Device9"));
  ASSERT_TRUE(registered.getText("pw"));
  const std::string issued = *registered.getText("pw");
  // A dozen addresses guess once each, then all again at once: the second round, from addresses that
  // failed, spends the account's checks.
  std::vector<std::unique_ptr<WirePeer>> guessers;
  for (std::uint32_t i = 0; i < 12; ++i) {
    guessers.push_back(std::make_unique<WirePeer>(server->port(), 0x7f000010u + i));
    guessers.back()->login("UnAuthed-g" + std::to_string(i), TOKEN);
  }
  // The passwords run from g100 to g111 and then from g200 to g211, all different. The second
  // round starts after each guesser has its first answer, because it relies on the failures of the
  // first being on record.
  for (std::size_t round = 1; round <= 2; ++round) {
    for (std::size_t i = 0; i < guessers.size(); ++i)
      guessers[i]->ask(Object().putShort("a", 309).putText("uid", "Device9").putText("password", "g" + std::to_string(round * 100 + i)));
    for (auto& g : guessers) ASSERT_TRUE(g->readUntil([&] { return g->answers(309).size() == round; }));
  }
  // These two lines prove that the account's limit was really reached; without them the device's
  // success would show nothing.
  ASSERT_TRUE(logged("credential check for Device9 from session"));
  ASSERT_TRUE(logged("the account's checks from failing addresses are spent"));
  Peer device(*server);
  ASSERT_TRUE(device.connectAndLogin("UnAuthed-device"));
  EXPECT_EQ(device.ask(Object().putShort("a", 309).putText("uid", "Device9").putText("password", issued)).getBool("status"), true);
}

TEST_F(LoadLimits, TheTenthFailedCheckCutsTheConnection) {
  auto config = serverConfig();
  config.credentialBackoff = 1ms;  // ten failures in well under a second
  start(config);
  ASSERT_TRUE(server->setAccountPassword("Owner42", "right-pw"));
  WirePeer hammer(server->port());
  ASSERT_TRUE(hammer.login("UnAuthed-hammer", TOKEN));
  int checked = 0;
  // Fourteen tries are more than the ten allowed, so the loop should end through the cut and not
  // by running out.
  for (int i = 0; i < 14 && !hammer.isClosed(); ++i) {
    // Each try once the wait of the one before is over.
    std::this_thread::sleep_for(std::chrono::milliseconds(1 << std::min(i, 9)));
    const std::size_t before = hammer.answers(309).size();
    hammer.ask(Object().putShort("a", 309).putText("uid", "Owner42").putText("password", "h" + std::to_string(i)));
    if (hammer.readUntil([&] { return hammer.answers(309).size() > before; }, 3s)) ++checked;
  }
  EXPECT_TRUE(hammer.closedWithin(3s));
  EXPECT_LE(checked, 10);
  EXPECT_TRUE(logged("too many failed credential checks"));
}

// The budget is 1048576 bytes: one part of 600000 fits, two make 1200000 and do not. The full
// frame is over 1500000 bytes, so no part completes it and the server has to keep what it read.
TEST_F(LoadLimits, TheServersBufferBudgetClosesWhoeverHoldsTooMuchOfIt) {
  auto config = serverConfig();
  config.maxBufferedBytesTotal = 1u << 20;
  start(config);
  const auto serverHolds = [&](std::size_t bytes) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (server->relayStats().bufferedBytes < bytes) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(2ms);
    }
    return true;
  };
  // World sessions that each leave 600 kB of a frame unfinished, one after the other once the server has
  // read the one before: the second and third go over the budget, the first stays.
  const gs::Bytes big = gs::encodeFrame(envelope(MessageKind::SetUserVariables).putObject("v", Object().putBytes("x", gs::Bytes(1500000, 'x'))));
  constexpr std::size_t PART = 600000;
  std::vector<std::unique_ptr<WirePeer>> hoarders;
  for (int i = 0; i < 3; ++i) {
    const std::string name = "Hoarder" + std::to_string(i);
    hoarders.push_back(std::make_unique<WirePeer>(server->port()));
    ASSERT_TRUE(hoarders.back()->login(name, server->issueSessionToken(name)));
    ASSERT_TRUE(hoarders.back()->readUntil([&] { return !hoarders.back()->got.empty(); }));
  }
  ASSERT_TRUE(hoarders[0]->sendBytes(std::span<const std::uint8_t>(big.data(), PART)));
  ASSERT_TRUE(serverHolds(PART));
  for (int i = 1; i < 3; ++i) {
    // The result of the send is left unchecked because the server may close the connection while
    // the bytes are still being written.
    hoarders[i]->sendBytes(std::span<const std::uint8_t>(big.data(), PART));
    EXPECT_TRUE(hoarders[i]->closedWithin(10s)) << i;
  }
  EXPECT_TRUE(logged("the server's buffers are full"));
  // Everyone else goes on as usual, the first hoarder too (its frame is only unfinished).
  Peer calm(*server);
  ASSERT_TRUE(calm.connectAndLogin("Calm"));
  EXPECT_TRUE(calm.join("Hall"));
  EXPECT_FALSE(hoarders[0]->isClosed());
  EXPECT_GE(server->relayStats().bufferedBytes, PART);
}

// The bound is 30 at once and 5 a second. 500 answers do not come, so the wait lasts its full
// second and about 30 + 5 + 1 = 36 are allowed; the last one makes up for the fraction the cast
// cuts off.
TEST_F(LoadLimits, APreLoginConnectionGetsABurstThenASteadyRate) {
  start();
  WirePeer looker(server->port());
  ASSERT_TRUE(looker.login("UnAuthed-looker", TOKEN));
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 500; ++i) looker.ask(Object().putShort("a", 310).putText("email", std::to_string(i) + "@x.org"));
  looker.readUntil([&] { return looker.answers(310).size() >= 500; }, 1s);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const auto answered = looker.answers(310).size();
  EXPECT_GE(answered, 30u);
  EXPECT_LE(answered, 30u + static_cast<std::size_t>(seconds * 5) + 1);
  EXPECT_TRUE(logged("over their rate; refused"));
}

TEST_F(LoadLimits, AnswersOfAppliedOnceRequestsAreForgottenAfterTheResendWindow) {
  auto config = serverConfig();
  config.resendWindow = 300ms;
  config.loginTimeout = 2s;  // the sweep runs every half second
  start(config);
  int applied = 0;
  // applied counts the handler's runs, so n tells a remembered answer (1 again) from a request
  // carried out anew (2).
  server->onRequest(71, [&](const servers::game::Request& r) { r.reply(Object().putShort("a", 71).putInt("n", ++applied)); });
  Peer buyer(*server);
  ASSERT_TRUE(buyer.connectAndLogin("Buyer"));
  const Object req = Object().putShort("a", 71).putText("item", "Apple");
  EXPECT_EQ(buyer.ask(req).getInt("n"), 1);
  EXPECT_EQ(buyer.ask(req).getInt("n"), 1) << "a resend within the window gets the first answer";
  EXPECT_EQ(server->rememberedAnswerCount(), 1u);
  EXPECT_TRUE(buyer.pumpUntil([&] { return server->rememberedAnswerCount() == 0; }, 3s));
  EXPECT_EQ(buyer.ask(req).getInt("n"), 2);
}

}  // namespace
