// The pre-login connection: its login, zone-only requests, their fields and the ones that repeat themselves.

#include "SignInFixture.h"

namespace signin_test {
namespace {

TEST_F(SignInFixture, LogsInUnderTheDeviceNameWithoutRoomOrDatagrams) {
    UnAuthedNetwork& c = loggedInConnection();
    EXPECT_TRUE(game::GameStart::enableNetworking);  // set by the connection's enable step
    // The login name is the fixed prefix followed by the device id.
    EXPECT_EQ(c.playerName, "UnAuthed" "dev-1234");
    EXPECT_EQ(loginSucceeded, 1);
    EXPECT_EQ(count("connected"), 1);
    EXPECT_EQ(c.currentRoom, nullptr);
    EXPECT_EQ(c.getExtensionName(), "ZELMMOUnAuthPlugin");
    // Without the flush the check below could pass merely because a join request had not reached
    // the server yet.
    flushToServer();
    EXPECT_TRUE(server->received(NetworkCore::ACTION_JOIN_ROOM).empty());
    EXPECT_EQ(server->sessionCount(), 1u);

    // Sent even with the master switch off, always to the zone.
    game::GameStart::enableNetworking = false;
    CallbackLog got;
    // The answer is set up before the request goes out, so the server has it ready when the
    // request arrives.
    answerWith(UnAuthedNetwork::ACTION_CHECK_USER_NAME, gs::Object().putBool("isNameUsed", true));
    ASSERT_TRUE(c.checkUserName("somebody", got.callback()));
    ASSERT_TRUE(settle([&] { return !got.calls.empty(); }));
    EXPECT_FALSE(got.calls[0].timedOut);
    EXPECT_EQ(got.calls[0].answer->getBool("isNameUsed"), true);
}

TEST_F(SignInFixture, EachRequestCarriesItsCodeAndFields) {
    UnAuthedNetwork& c = loggedInConnection();
    engine.device().packageId = "com.marrowby.vrk";
    auto noop = [](bool, const gs::Object*) {};
    // texts and bools must arrive with exactly these values; absent lists keys that must not be in
    // the request at all.
    struct Case {
        std::int16_t code;
        std::function<bool()> send;
        std::vector<std::pair<std::string, std::string>> texts;
        std::vector<std::pair<std::string, bool>> bools;
        std::vector<std::string> absent;
    };
    // Keys are case-sensitive and the spelling depends on the request: 303 and 302 send isVrK, 311
    // and 322 send isVrk. An absent entry such as isVrk for 303 catches a mix-up. An empty value
    // is still sent, as the password of 309 shows, while an optional value that was not given
    // leaves its key out, as with gamerName and cd.
    const std::vector<Case> cases = {
        {301, [&] { return c.checkUserName("walter77", noop); }, {{"name", "walter77"}}, {}, {}},
        {303, [&] { return c.registerUser("a@b.c", "walter77", noop); }, {{"email", "a@b.c"}, {"name", "walter77"}},
         {{"isVrK", true}}, {"isVrk"}},
        {311, [&] { return c.signInAsGuest(noop); }, {{"did", "dev-1234"}}, {{"isVrk", true}}, {"isVrK", "ds"}},
        {322, [&] { return c.gpgSignIn(noop, "g-1", std::nullopt); }, {{"gpgId", "g-1"}}, {{"isVrk", true}},
         {"gamerName"}},
        {323, [&] { return c.tryLinkGpgToGuestAccount(noop, "g-2"); }, {{"gpgId", "g-2"}, {"did", "dev-1234"}}, {}, {}},
        {307, [&] { return c.validateEmail("x@y.z", noop); }, {{"email", "x@y.z"}}, {}, {}},
        {306, [&] { return c.sendEmailVerificationCode("x@y.z", std::nullopt, noop); }, {{"email", "x@y.z"}},
         {{"sc", true}}, {"cd"}},
        {308, [&] { return c.createPassword("walter77", "pw1", noop); }, {{"uid", "walter77"}, {"password", "pw1"}}, {}, {}},
        {309, [&] { return c.checkPassword("walter77", "", noop); }, {{"uid", "walter77"}, {"password", ""}}, {}, {}},
        {310, [&] { return c.forgotPassword("x@y.z", noop); }, {{"email", "x@y.z"}, {"did", "dev-1234"}}, {}, {}},
        {312, [&] { return c.checkGuestStatus(noop); }, {{"did", "dev-1234"}}, {}, {}},
        {302, [&] { return c.signInWithEmail("x@y.z", noop); }, {{"email", "x@y.z"}, {"uVer", "1.0"}},
         {{"isVrK", true}}, {"st"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        // Each code gets an empty answer, so its request does not stay pending.
        answerWith(k.code, gs::Object());
        ASSERT_TRUE(k.send());
        ASSERT_TRUE(settle([&] { return !server->received(k.code).empty(); }));
        const gs::Object sent = server->received(k.code).back();
        EXPECT_EQ(sent.getShort("a"), k.code);
        for (const auto& [key, value] : k.texts) {
            // getText gives null for a missing key, so this must stop the test before the value is
            // read.
            ASSERT_NE(sent.getText(key), nullptr) << key;
            EXPECT_EQ(*sent.getText(key), value) << key;
        }
        for (const auto& [key, value] : k.bools) EXPECT_EQ(sent.getBool(key), value) << key;
        for (const auto& key : k.absent) EXPECT_FALSE(sent.contains(key)) << key;
    }
    // The optional fields go along when given.
    answerWith(322, gs::Object());
    answerWith(306, gs::Object());
    // The first 322 and 306 must be finished before the same codes are used again, since a code
    // that is still pending can be turned down, as 307 is in a later test.
    ASSERT_TRUE(settle([&] { return !c.hasPendingRequest(322) && !c.hasPendingRequest(306); }));
    ASSERT_TRUE(c.gpgSignIn(noop, "g-3", std::string("Gamer")));
    ASSERT_TRUE(c.sendEmailVerificationCode("x@y.z", std::string("4242"), noop));
    ASSERT_TRUE(settle([&] { return server->received(322).size() == 2 && server->received(306).size() == 2; }));
    EXPECT_EQ(*server->received(322).back().getText("gamerName"), "Gamer");
    EXPECT_EQ(*server->received(306).back().getText("cd"), "4242");
}

TEST_F(SignInFixture, RequestBeforeLoginIsHeldAndAWrappedOneRepeatsUntilAnswered) {
    // Set before the connection exists, so that not even the earliest request can be answered.
    neverAnswer(UnAuthedNetwork::ACTION_IS_GUEST_EXIST);
    UnAuthedNetwork& c = addConnection();
    CallbackLog got;
    ASSERT_TRUE(c.checkGuestStatus(got.callback()));  // registered, not yet sent
    ASSERT_TRUE(settle([&] { return NetworkCore::isLoggedIn; }));
    flushToServer();
    // Logging in does not by itself send the held request; the flush makes sure that one sent by
    // now would have been seen.
    EXPECT_TRUE(server->received(312).empty());

    // 10.25 s goes past one time-out but not two, so the server's count rises by one each time: 0,
    // 1, 2 and at last 3.
    advance(10.25);  // the first time-out sends it again, now logged in
    ASSERT_TRUE(settle([&] { return server->received(312).size() == 1; }));
    advance(10.25);
    ASSERT_TRUE(settle([&] { return server->received(312).size() == 2; }));
    // The caller hears nothing of the time-outs on a wrapped request; its callback runs once, with
    // the real answer.
    EXPECT_TRUE(got.calls.empty());

    // The two requests already received stay unanswered; only the repeat after the next time-out
    // gets this answer.
    answerWith(312, gs::Object().putBool("status", true));
    advance(10.25);
    ASSERT_TRUE(settle([&] { return !got.calls.empty(); }));
    ASSERT_EQ(got.calls.size(), 1u);
    EXPECT_FALSE(got.calls[0].timedOut);
    EXPECT_EQ(got.calls[0].answer->getBool("status"), true);
    EXPECT_EQ(server->received(312).size(), 3u);
    // A repeat must carry the same fields as the first request, not just its code.
    for (const auto& sent : server->received(312)) EXPECT_EQ(*sent.getText("did"), "dev-1234");
}

TEST_F(SignInFixture, SecondWrappedRequestWhilePendingIsDroppedAndThePlainOnesReportTimeOuts) {
    UnAuthedNetwork& c = loggedInConnection();
    servers::game::Script late;
    // The answer comes 300 ms late, which keeps the first request pending while the second is
    // tried.
    late.mode = servers::game::Script::Mode::Late;
    late.delay = 300ms;
    late.answers.push_back(gs::Object().putBool("status", true));
    server->script(307, late);
    CallbackLog first, second;
    ASSERT_TRUE(c.validateEmail("one@x.y", first.callback()));
    // The second request returns false and its callback is never called, so a caller has to look
    // at the return value. The first request is not disturbed and still gets its answer.
    EXPECT_FALSE(c.validateEmail("two@x.y", second.callback()));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "request already exists: 307"));
    ASSERT_TRUE(settle([&] { return !first.calls.empty(); }));
    EXPECT_FALSE(first.calls[0].timedOut);
    EXPECT_TRUE(second.calls.empty());

    neverAnswer(301);
    CallbackLog plain;
    ASSERT_TRUE(c.checkUserName("walter77", plain.callback()));
    // The request has to reach the server before game time jumps, or the count at the end would
    // not show that it was sent.
    flushToServer();
    advance(10.25);
    ASSERT_EQ(plain.calls.size(), 1u);
    // Unlike a wrapped request, a plain one passes its time-out to the callback and is not sent
    // again, so the server still has just one.
    EXPECT_TRUE(plain.calls[0].timedOut);
    EXPECT_EQ(server->received(301).size(), 1u);
}

TEST_F(SignInFixture, SendBeforeTheClientExistsFails) {
    auto& object = engine.createObject("Main Camera");
    // Switched off before the component is added, so the component does not start and creates no
    // client.
    object.setActive(false);
    connection = &object.addComponent<UnAuthedNetwork>();
    gs::Object r;
    r.putShort("a", 301);
    // The request itself is well formed, so the missing client is what makes send return false.
    EXPECT_FALSE(connection->send(r));  // no client yet
}

} // namespace
} // namespace signin_test
