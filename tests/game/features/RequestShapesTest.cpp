// The three request shapes every feature builder uses.

#include "FeatureFixture.h"

namespace features_test {
namespace {

using servers::game::Script;

// Exercises the request forms by what happens when no answer comes: some repeat until answered,
// some report a time-out once, and one-way notices are simply lost. Scripts make the server silent
// or late, and game time is moved by hand past the ten-second expiry. Each test then compares the
// messages the server received with the calls the callback got. Flushing before a check for
// absence matters, because a message still on its way would otherwise be missed.
class RequestShapesTest : public FeatureFixture {};

TEST_F(RequestShapesTest, UnansweredRequestGoesOutAgainEveryTenSecondsWithTheSameRequestAndNeverTimesOutToTheCaller) {
    NetworkCore& h = connect();
    server->script(NetworkCore::ACTION_BUY_FROM_STORE, Script{Script::Mode::NoAnswer, {}, {}});
    CallbackLog cb;
    h.buyFromStore("Pear", 2, cb.callback());  // no article of the server's catalog
    ASSERT_EQ(waitReceived(NetworkCore::ACTION_BUY_FROM_STORE).size(), 1u);

    // Sends fall at 0, 10 and 20 seconds. The extra quarter puts the clock just past the first
    // expiry and keeps it past the later ones, which makes three sends and two time-out messages.
    advanceGameTime(10.25);
    advanceGameTime(10.0);
    auto sent = waitReceived(NetworkCore::ACTION_BUY_FROM_STORE, 3);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].dump(), sent[0].dump());  // same fields, same request id: the server applies it once
    EXPECT_EQ(sent[2].dump(), sent[0].dump());
    EXPECT_TRUE(cb.calls.empty());
    EXPECT_EQ(std::count(gameMessages.begin(), gameMessages.end(), "requestTimedOut"), 2);

    // The next repetition is answered: the caller hears once, with the answer.
    server->clearScript(NetworkCore::ACTION_BUY_FROM_STORE);
    advanceGameTime(10.0);
    ASSERT_TRUE(pumpUntil([&] { return !cb.calls.empty(); }));
    flush();
    ASSERT_EQ(cb.calls.size(), 1u);
    EXPECT_FALSE(cb.calls[0].timedOut);
    EXPECT_EQ(cb.calls[0].answer->getBool("status"), false);  // the server's refusal reaches the caller
    EXPECT_EQ(*cb.calls[0].answer->getText("err"), "unknownItem");
}

TEST_F(RequestShapesTest, LoggedOutRequestWaitsAndGoesOutAtTheFirstExpiryAfterLogin) {
    NetworkCore& h = connect();
    NetworkCore::isLoggedIn = false;
    CallbackLog cb;
    h.getBuilding("b1", cb.callback());
    // Kept as pending although nothing was sent; that entry is what makes the request go out
    // later.
    EXPECT_TRUE(h.hasPendingRequest(NetworkCore::ACTION_GET_BUILDING));
    flush();
    EXPECT_TRUE(received(NetworkCore::ACTION_GET_BUILDING).empty());

    advanceGameTime(3);
    NetworkCore::isLoggedIn = true;
    flush();
    EXPECT_TRUE(received(NetworkCore::ACTION_GET_BUILDING).empty());
    // 3 + 7.25 = 10.25 seconds since the call. The expiry sends the waiting request; the login at
    // 3 seconds did not.
    advanceGameTime(7.25);
    ASSERT_TRUE(pumpUntil([&] { return !cb.calls.empty(); }));
    ASSERT_EQ(cb.calls.size(), 1u);
    EXPECT_FALSE(cb.calls[0].timedOut);
    // The server does not know building "b1", and -1 is its answer for that. It is an ordinary
    // answer, not a time-out.
    EXPECT_EQ(cb.calls[0].answer->getInt("status"), -1);
}

TEST_F(RequestShapesTest, LoggedInOnlyOperationsDropWhileLoggedOutAndEndTheirChainSilently) {
    NetworkCore& h = connect();
    server->script(NetworkCore::ACTION_USE_PRESENT, Script{Script::Mode::NoAnswer, {}, {}});
    CallbackLog cb;
    NetworkCore::isLoggedIn = false;
    // Dropped on the spot: no pending entry stays behind that could send it after the next login.
    h.usePresent("p1", "k", cb.callback());
    EXPECT_FALSE(h.hasPendingRequest(NetworkCore::ACTION_USE_PRESENT));

    NetworkCore::isLoggedIn = true;
    h.usePresent("p1", "k", cb.callback());
    ASSERT_EQ(waitReceived(NetworkCore::ACTION_USE_PRESENT).size(), 1u);
    NetworkCore::isLoggedIn = false;  // the connection dropped while pending
    advanceGameTime(10.25);
    EXPECT_FALSE(h.hasPendingRequest(NetworkCore::ACTION_USE_PRESENT));
    // A second expiry passes and the login returns, to show that the chain is really over and does
    // not start again.
    advanceGameTime(10.25);
    NetworkCore::isLoggedIn = true;
    flush();
    EXPECT_EQ(received(NetworkCore::ACTION_USE_PRESENT).size(), 1u);
    EXPECT_TRUE(cb.calls.empty());
}

TEST_F(RequestShapesTest, SecondCallWithThePendingCodeIsNotSentAndToldItHasNoAnswer) {
    NetworkCore& h = connect();
    // Held back 300 ms, so the second call meets a request that is still pending.
    server->script(NetworkCore::ACTION_LEVEL_UP, Script{Script::Mode::Late, {gs::Object().putBool("status", true)}, 300ms});
    CallbackLog first, second;
    h.levelUp(first.callback());
    h.levelUp(second.callback());
    EXPECT_TRUE(log.contains("request already exists: 77"));
    ASSERT_TRUE(pumpUntil([&] { return !first.calls.empty(); }));
    flush();
    EXPECT_EQ(received(NetworkCore::ACTION_LEVEL_UP).size(), 1u);
    EXPECT_EQ(first.calls.size(), 1u);
    // Told once, at once, so whatever waits for it takes input again.
    ASSERT_EQ(second.calls.size(), 1u);
    EXPECT_TRUE(second.calls[0].timedOut);
    EXPECT_FALSE(second.calls[0].answer);
}

TEST_F(RequestShapesTest, WithoutResendTheCallerGetsOneTimedOutCall) {
    NetworkCore& h = connect();
    server->script(NetworkCore::ACTION_GET_FURNITURE, Script{Script::Mode::NoAnswer, {}, {}});
    CallbackLog cb;
    h.getFurniture(cb.callback());
    waitReceived(NetworkCore::ACTION_GET_FURNITURE);
    advanceGameTime(10.25);
    // A second period passes without another send or another call, so the one time-out ends the
    // request.
    advanceGameTime(10.25);
    flush();
    ASSERT_EQ(cb.calls.size(), 1u);
    EXPECT_TRUE(cb.calls[0].timedOut);
    EXPECT_FALSE(cb.calls[0].answer);
    EXPECT_EQ(received(NetworkCore::ACTION_GET_FURNITURE).size(), 1u);
}

TEST_F(RequestShapesTest, OneWayNoticeWithoutConnectionIsLostAndNotRetried) {
    NetworkCore& h = connect();
    h.client->disconnect();
    ASSERT_TRUE(pumpUntil([&] { return !h.client->isConnected(); }));
    // Set again after the disconnect, so the notices are not held back by a login check and meet
    // the lost connection itself.
    NetworkCore::isLoggedIn = true;
    h.addLife(25.5f);
    h.buyHouse("home1");
    EXPECT_EQ(h.pendingRequestCount(), 0u);
    // Two full time-out periods, long enough for a repetition to show if one had been kept.
    advanceGameTime(20);
    EXPECT_TRUE(received(NetworkCore::ACTION_ADD_LIFE).empty());
    EXPECT_TRUE(received(NetworkCore::ACTION_BUY_HOUSE).empty());
}

TEST_F(RequestShapesTest, ItemGoneBeforeTheRepetitionEndsTheChainWithAWarning) {
    NetworkCore& h = connect();
    server->script(NetworkCore::ACTION_MOVE_TO_STORAGE, Script{Script::Mode::NoAnswer, {}, {}});
    auto& item = makeItem<game::Weapon>("Sword", "alice,srv1,Sword");
    CallbackLog cb;
    h.moveToStorage(&item, 1, cb.callback());
    waitReceived(NetworkCore::ACTION_MOVE_TO_STORAGE);
    // The repetition builds its message from the item again, so the item must still exist at the
    // expiry. Here it is gone by then, and the chain ends with a log line and without a second
    // send.
    engine.destroyImmediate(&item.gameObject());
    advanceGameTime(10.25);
    flush();
    EXPECT_EQ(received(NetworkCore::ACTION_MOVE_TO_STORAGE).size(), 1u);
    EXPECT_FALSE(h.hasPendingRequest(NetworkCore::ACTION_MOVE_TO_STORAGE));
    EXPECT_TRUE(log.contains("request dropped: what it names is gone"));
}

} // namespace
} // namespace features_test
