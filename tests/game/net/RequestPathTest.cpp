// The hub's request path against the stand-in game server on loopback.

#include "testsupport/HubOnLoopback.h"

#include <gmock/gmock.h>

#include <map>
#include <mutex>

namespace {

using game::NetworkCore;
using testsupport::CallbackLog;
using testsupport::request;
using namespace std::chrono_literals;

// Runs real hubs against a game server on loopback. Results are seen from two sides: on the client
// through callbacks and the unsolicited lists, on the server through the recorded arrivals. Nearly
// every test connects a hub, joins it to a room and then pumps until the expected message is
// there.
class RequestPathTest : public testsupport::HubOnLoopback {
protected:
    void SetUp() override {
        HubOnLoopback::SetUp();
        // Both flags are static and shared by all hubs, so they are set here and put back in
        // TearDown.
        NetworkCore::isLoggedIn = false;
        NetworkCore::disableUDP = false;
        startServer(serverConfig());
    }

    void TearDown() override {
        HubOnLoopback::TearDown();
        NetworkCore::isLoggedIn = false;
        NetworkCore::disableUDP = false;
    }

    // A hub on its own object, connected and logged in to the zone, optionally with its datagram channel.
    NetworkCore& connectHub(const std::string& name, bool withUdp = false) {
        NetworkCore& hub = addHub(name, name);
        // This reaches the zone only. Requests go out once joinRoom has followed; until then the
        // hub counts as logged out.
        logIn(hub, withUdp);
        return hub;
    }

    // Into a room over the datagram-capable path, as the hub does once logged in to the zone.
    void joinRoom(NetworkCore& hub, const std::string& roomName) { HubOnLoopback::joinRoom(hub, roomName, true); }

    // Unsolicited messages of a code, as the hub hands them on.
    std::vector<gs::Object>& watchUnsolicited(NetworkCore& hub, std::int16_t code) {
        // The handler keeps a reference to this list. It stays valid when other codes are added,
        // because std::map does not move its entries. Watching a code on a second hub would add to
        // the same list.
        auto& list = unsolicited[code];
        hub.setMessageHandler(code, [&list](const gs::Object& m) { list.push_back(m); });
        return list;
    }

    // How requests of a code arrived at the server (recorded on the server thread).
    struct Arrival {
        std::string command;
        std::string roomName;
        bool viaUdp;
    };
    void recordArrivals(std::int16_t code) {
        server->onRequest(code, [this](const servers::game::Request& r) {
            // The handler runs on the server thread while the test reads the list, so both sides
            // take the lock.
            std::lock_guard lock(arrivalsMutex);
            arrivalList.push_back({r.command, r.roomName, r.viaUdp});
        });
    }
    std::vector<Arrival> arrivals() {
        std::lock_guard lock(arrivalsMutex);
        // Returns a copy, made under the lock, so the caller can look at it freely while more
        // requests come in.
        return arrivalList;
    }

    // A notice nobody answers, used to flush the stream.
    static constexpr std::int16_t MARKER = NetworkCore::ACTION_PING_SERVER;

    std::map<std::int16_t, std::vector<gs::Object>> unsolicited;
    std::mutex arrivalsMutex;
    std::vector<Arrival> arrivalList;
};

// An answer that repeats "tag" of its request, so tests can tell the answers apart.
void echoTag(servers::game::GameServer& server, std::int16_t code) {
    // The answer carries the request's own code, without which the hub could not match it. A
    // request without a tag gets an empty one back.
    server.onRequest(code, [](const servers::game::Request& r) {
        gs::Object answer;
        answer.putShort("a", r.code).putText("tag", r.params.getText("tag") ? *r.params.getText("tag") : "");
        r.reply(answer);
    });
}

gs::Object tagged(std::int16_t code, const std::string& tag) {
    gs::Object o = request(code);
    o.putText("tag", tag);
    return o;
}

TEST_F(RequestPathTest, AnswerGoesToTheCallbackOnceAndNowhereElse) {
    constexpr std::int16_t code = NetworkCore::ACTION_GET_CLAN;
    echoTag(*server, code);
    NetworkCore& hub = connectHub("alice");
    joinRoom(hub, "Hall");
    auto& other = watchUnsolicited(hub, code);

    CallbackLog cb;
    EXPECT_TRUE(hub.sendRequest(tagged(code, "one"), 0, cb.callback()));
    // The entry exists as soon as sendRequest returns, before any answer can have been handled.
    EXPECT_TRUE(hub.hasPendingRequest(code));
    ASSERT_TRUE(pumpUntil([&] { return !cb.calls.empty(); }));

    ASSERT_EQ(cb.calls.size(), 1u);
    EXPECT_FALSE(cb.calls[0].timedOut);
    ASSERT_TRUE(cb.calls[0].answer);
    EXPECT_EQ(*cb.calls[0].answer->getText("tag"), "one");
    EXPECT_FALSE(hub.hasPendingRequest(code));
    // An answer that was expected goes to its callback only, not to the handler for the same code.
    EXPECT_TRUE(other.empty());

    // The answered entry's time-out must stay silent.
    advanceGameTime(11);
    EXPECT_EQ(cb.calls.size(), 1u);
    EXPECT_FALSE(log.contains("Request Timed Out: "));
    EXPECT_TRUE(gameMessages.empty());
}

// Only one request per code can wait at a time. Here the second is neither sent nor registered,
// and the caller learns it from the false.
TEST_F(RequestPathTest, DuplicateCodeIsDroppedWithAWarning) {
    constexpr std::int16_t code = NetworkCore::ACTION_GET_CLAN;
    echoTag(*server, code);
    NetworkCore& hub = connectHub("alice");
    joinRoom(hub, "Hall");
    auto& other = watchUnsolicited(hub, code);

    CallbackLog first, second;
    // After the callback come three settings: keep the request while logged out, the time-out in
    // seconds, and whether to send it even if one with its code is already waiting.
    EXPECT_TRUE(hub.sendRequest(tagged(code, "first"), 0, first.callback(), true, 10, false));
    EXPECT_FALSE(hub.sendRequest(tagged(code, "second"), 0, second.callback(), true, 10, false));
    // 40 is the value of ACTION_GET_CLAN.
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "request already exists: 40"));

    ASSERT_TRUE(pumpUntil([&] { return !first.calls.empty(); }));
    // Flushed before counting, so a second request sent by mistake would have arrived by now.
    flushToServer(hub);
    ASSERT_EQ(received(code).size(), 1u);
    EXPECT_EQ(*received(code)[0].getText("tag"), "first");

    advanceGameTime(11);
    ASSERT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(*first.calls[0].answer->getText("tag"), "first");
    EXPECT_TRUE(second.calls.empty());
    EXPECT_TRUE(other.empty());
}

// Answers are matched by code alone. The first to come back takes the waiting entry, and the
// second finds none and goes to the handler, although a callback was passed with its request.
TEST_F(RequestPathTest, DuplicateWithSendIfPendingIsSentAndItsAnswerIsUnsolicited) {
    constexpr std::int16_t code = NetworkCore::ACTION_GET_CLAN;
    echoTag(*server, code);
    NetworkCore& hub = connectHub("alice");
    joinRoom(hub, "Hall");
    auto& other = watchUnsolicited(hub, code);

    CallbackLog first, second;
    EXPECT_TRUE(hub.sendRequest(tagged(code, "first"), 0, first.callback(), true, 10, true));
    // Sent, but not registered: its callback will never run, so the caller is told.
    EXPECT_FALSE(hub.sendRequest(tagged(code, "second"), 0, second.callback(), true, 10, true));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "request already exists: 40"));

    ASSERT_TRUE(pumpUntil([&] { return !first.calls.empty() && !other.empty(); }));
    EXPECT_EQ(received(code).size(), 2u);
    ASSERT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(*first.calls[0].answer->getText("tag"), "first");
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(*other[0].getText("tag"), "second");

    advanceGameTime(11);
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_TRUE(second.calls.empty());
}

TEST_F(RequestPathTest, AnswerAfterTheTimeOutIsUnsolicited) {
    constexpr std::int16_t code = NetworkCore::ACTION_GET_AUCTION_ITEMS;
    // The server takes the request but stays silent, so only the clock can end it.
    server->script(code, {servers::game::Script::Mode::NoAnswer, {}, {}});
    NetworkCore& hub = connectHub("alice");
    joinRoom(hub, "Hall");
    auto& other = watchUnsolicited(hub, code);

    CallbackLog cb;
    ASSERT_TRUE(hub.sendRequest(request(code), 0, cb.callback()));
    // Waits for the arrival first, which shows that the silence is the server's and not a lost
    // request.
    ASSERT_TRUE(pumpUntil([&] { return received(code).size() == 1; }));

    advanceGameTime(9.5);
    EXPECT_TRUE(cb.calls.empty());
    // 9.5 s is still within the limit of 10 s; one more second makes 10.5 s.
    advanceGameTime(1);
    ASSERT_EQ(cb.calls.size(), 1u);
    EXPECT_TRUE(cb.calls[0].timedOut);
    EXPECT_FALSE(cb.calls[0].answer);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Request Timed Out: 73"));
    EXPECT_THAT(gameMessages, ::testing::ElementsAre("requestTimedOut"));
    EXPECT_FALSE(hub.hasPendingRequest(code));

    advanceGameTime(1);
    gs::Object late = request(code);
    late.putBool("late", true);
    // With the entry gone, the late message counts as unsolicited: the handler gets it and the
    // callback is not run a second time.
    server->pushMessage("alice", late);
    ASSERT_TRUE(pumpUntil([&] { return !other.empty(); }));
    EXPECT_EQ(other[0].getBool("late"), true);
    EXPECT_EQ(cb.calls.size(), 1u);
}

TEST_F(RequestPathTest, BatchIsHandedOnInOrderWithTheMiddleOneAnsweringThePendingRequest) {
    constexpr std::int16_t pendingCode = NetworkCore::ACTION_GET_QUEST;
    constexpr std::int16_t before = NetworkCore::ACTION_ADD_LIFE;
    constexpr std::int16_t after = NetworkCore::ACTION_UPDATE_FURNITURE;
    gs::Object answer = request(pendingCode);
    answer.putText("quest", "q1");
    // The three objects travel as one response, with the real answer between two unrelated
    // messages.
    server->script(pendingCode, {servers::game::Script::Mode::Batched,
                                 {request(before), answer, request(after)}, {}});
    NetworkCore& hub = connectHub("alice");
    joinRoom(hub, "Hall");

    std::vector<std::string> order;
    hub.setMessageHandler(before, [&](const gs::Object&) { order.push_back("before"); });
    hub.setMessageHandler(after, [&](const gs::Object&) { order.push_back("after"); });
    // The pending code's own unsolicited handler must not see its answer.
    hub.setMessageHandler(pendingCode, [&](const gs::Object&) { order.push_back("unsolicited answer"); });
    ASSERT_TRUE(hub.sendRequest(request(pendingCode), 0, [&](bool timedOut, const gs::Object* a) {
        // On a time-out the answer is null, so it is read only in the other branch.
        order.push_back(timedOut ? "timed out" : "callback " + *a->getText("quest"));
    }));
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 3; }));
    // One list for all handlers and the callback, so it records the order between them and would
    // also show an answer sent to the wrong place.
    EXPECT_THAT(order, ::testing::ElementsAre("before", "callback q1", "after"));
}

TEST_F(RequestPathTest, RequestWhileLoggedOutIsKeptUnsentAndTimesOut) {
    constexpr std::int16_t code = NetworkCore::ACTION_GET_FRIEND_PREFERENCE;
    echoTag(*server, code);
    NetworkCore& hub = connectHub("alice");  // in the zone, not in a room: logged out
    ASSERT_FALSE(NetworkCore::isLoggedIn);

    CallbackLog dropped, kept;
    // With the keep setting off, a logged-out request is dropped at once: false is returned and
    // its callback is never run.
    EXPECT_FALSE(hub.sendRequest(request(code), 0, dropped.callback(), false, 10, false));
    EXPECT_FALSE(hub.hasPendingRequest(code));
    // With it on, the same request is registered and times out like any other, but is not sent.
    EXPECT_TRUE(hub.sendRequest(request(code), 0, kept.callback(), true, 10, false));
    EXPECT_TRUE(hub.hasPendingRequest(code));
    // Anything the hub had sent before would have reached the server by the end of the flush.
    flushToServer(hub);
    EXPECT_TRUE(received(code).empty());

    advanceGameTime(10.25);
    ASSERT_EQ(kept.calls.size(), 1u);
    EXPECT_TRUE(kept.calls[0].timedOut);
    EXPECT_FALSE(kept.calls[0].answer);
    EXPECT_THAT(gameMessages, ::testing::ElementsAre("requestTimedOut"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Request Timed Out: 31"));
    EXPECT_TRUE(dropped.calls.empty());
    // Flushed again, as the time-out must not send the kept request after all.
    flushToServer(hub);
    EXPECT_TRUE(received(code).empty());
}

// The old entry has to be removed before its callback runs. Otherwise the new request with the
// same code would be refused as a duplicate, with the warning checked for below.
TEST_F(RequestPathTest, TimedOutCallbackCanSendTheSameCodeAgain) {
    constexpr std::int16_t code = NetworkCore::ACTION_SELL_TO_AUCTION;
    server->script(code, {servers::game::Script::Mode::NoAnswer, {}, {}});
    NetworkCore& hub = connectHub("alice");
    joinRoom(hub, "Hall");

    int timeouts = 0;
    // A named std::function, because the callback inside has to call it again. It is captured by
    // reference and so must outlive the requests, which have all ended when the test does.
    std::function<void()> sell = [&] {
        hub.sendRequest(request(code), 0, [&](bool timedOut, const gs::Object*) {
            if (!timedOut) return;
            ++timeouts;
            // Sends again only after the first time-out, so the second one ends the chain.
            if (timeouts == 1) sell();
        });
    };
    sell();
    ASSERT_TRUE(pumpUntil([&] { return received(code).size() == 1; }));
    advanceGameTime(10.25);
    EXPECT_EQ(timeouts, 1);
    EXPECT_TRUE(hub.hasPendingRequest(code));
    EXPECT_FALSE(log.contains(engine::LogLevel::Warning, "request already exists: "));
    ASSERT_TRUE(pumpUntil([&] { return received(code).size() == 2; }));
    advanceGameTime(10.25);
    EXPECT_EQ(timeouts, 2);
    EXPECT_FALSE(hub.hasPendingRequest(code));
}

TEST_F(RequestPathTest, SendWithoutARoomGoesToTheZoneNeverAsADatagram) {
    constexpr std::int16_t code = NetworkCore::ACTION_TRACK;
    recordArrivals(code);
    NetworkCore& hub = connectHub("alice", true);
    // Makes sure the datagram channel is really up; otherwise the stream would be used for that
    // reason and the test would prove nothing.
    ASSERT_TRUE(hub.client->isUdpAvailable());
    ASSERT_EQ(hub.currentRoom, nullptr);

    ASSERT_TRUE(hub.send(request(code), true));
    ASSERT_TRUE(pumpUntil([&] { return arrivals().size() == 1; }));
    // "z" marks a request to the zone. Without a room the wish for a datagram is ignored and the
    // send still succeeds.
    EXPECT_EQ(arrivals()[0].command, "z");
    EXPECT_TRUE(arrivals()[0].roomName.empty());
    EXPECT_FALSE(arrivals()[0].viaUdp);
}

TEST_F(RequestPathTest, SendInARoomUsesTheDatagramOnlyWhenAskedAndOn) {
    constexpr std::int16_t code = NetworkCore::ACTION_TRACK;
    recordArrivals(code);
    NetworkCore& hub = connectHub("alice", true);
    joinRoom(hub, "Hall");

    struct Case {
        bool useUdp;
        bool disableUDP;
        bool viaUdp;
    };
    // The datagram needs both: useUdp asked for and disableUDP off. In the other two cases the
    // request goes by the stream, without an error.
    const Case cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    std::size_t n = 0;
    for (const Case& c : cases) {
        NetworkCore::disableUDP = c.disableUDP;
        ASSERT_TRUE(hub.send(request(code), c.useUdp));
        ++n;
        // Each request is awaited before the next is sent, so the last arrival surely belongs to
        // this case even though two channels are in use.
        ASSERT_TRUE(pumpUntil([&] { return arrivals().size() == n; }));
        const Arrival r = arrivals().back();
        // "c" marks a request to a room, on either channel.
        EXPECT_EQ(r.command, "c") << c.useUdp << c.disableUDP;
        EXPECT_EQ(r.roomName, "Hall");
        EXPECT_EQ(r.viaUdp, c.viaUdp) << c.useUdp << c.disableUDP;
    }
    // The short form is the stream form.
    ASSERT_TRUE(hub.send(request(code)));
    ASSERT_TRUE(pumpUntil([&] { return arrivals().size() == n + 1; }));
    EXPECT_FALSE(arrivals().back().viaUdp);
}

TEST_F(RequestPathTest, BroadcastHeaderReachesTheOtherPlayersOfTheRoom) {
    NetworkCore& alice = connectHub("alice");
    joinRoom(alice, "Hall");
    NetworkCore& bob = connectHub("bob");
    joinRoom(bob, "Hall");
    auto& got = watchUnsolicited(bob, NetworkCore::ACTION_ANNOUNCE_LOOK_AT);

    gs::Object message = alice.createBroadcast(NetworkCore::ACTION_ANNOUNCE_LOOK_AT, NetworkCore::TARGET_ROOM);
    // The whole header in its fixed order: code, broadcast flag, target and sender. The caller
    // adds its own entries after it.
    EXPECT_THAT(message.keys(), ::testing::ElementsAre("a", "g", "t", "playerName"));
    EXPECT_EQ(message.getShort("a"), NetworkCore::ACTION_ANNOUNCE_LOOK_AT);
    EXPECT_EQ(message.getBool("g"), true);
    EXPECT_EQ(message.getShort("t"), NetworkCore::TARGET_ROOM);
    EXPECT_EQ(*message.getText("playerName"), "alice");

    message.putText("target", "bob");
    ASSERT_TRUE(alice.send(message));
    ASSERT_TRUE(pumpUntil([&] { return !got.empty(); }));
    // Bob learns who sent it from the header alone, as the name was put in by Alice's hub.
    EXPECT_EQ(*got[0].getText("playerName"), "alice");
    EXPECT_EQ(*got[0].getText("target"), "bob");
}

TEST_F(RequestPathTest, SendWhenNotConnectedFailsAndStartsTheRetry) {
    NetworkCore& hub = connectHub("alice");
    // Cuts the connection under a hub that was logged in, so the client object exists but cannot
    // send.
    hub.client->killConnection();
    // One failed send is enough to start the retry and to tell the player once.
    EXPECT_FALSE(hub.send(request(MARKER)));
    EXPECT_THAT(gameMessages, ::testing::ElementsAre("retryConnection"));
    EXPECT_TRUE(log.contains("retryConnection..."));
}

} // namespace
