// The start screen against the stand-in server's account handlers on loopback: the start sequence and
// the three ways of signing in, with the secrets the server hands over kept only in the protected store.

#include "StartScreenFixture.h"

#include "engine/Prefs.h"
#include "gameserver_server/AccountHandlers.h"
#include "ui/Controls.h"

namespace signin_test {
namespace {

using game::GameStart;

// The bad-word lists come from the shipped resources, so the table runs inside an engine.
TEST_F(SignInFixture, UserNameRulesFirstFailingRuleWins) {
    const std::string s27(27, 'a'), s28(28, 'a');
    const std::pair<std::string, std::optional<std::string>> rows[] = {
        {"", "pleaseEnterUserName"},
        {"   ", "pleaseEnterUserName"},
        {"abcdef", "userNameTooShort"},
        {"  abcdef  ", "userNameTooShort"},  // trimmed before counting
        {"abcdefg", std::nullopt},
        {s27, std::nullopt},
        {s28, "pleaseEnterUserName"},
        {"abc,defg", "alphaNumOnly"},
        {"abc[defg", "alphaNumOnly"},
        {"abc\"defg", "alphaNumOnly"},
        {"{Server.Admin}", "alphaNumOnly"},
        {"\xC3\xA9" "abcdefg", "alphaNumOnly"},
        // Lengths count characters, not UTF-8 bytes: four two-byte letters are too short, fourteen are
        // within the length rules (and then not allowed).
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "userNameTooShort"},
        {[] { std::string s; for (int i = 0; i < 14; ++i) s += "\xC3\xA9"; return s; }(), "alphaNumOnly"},
        {"fuck you all", "noSwearing"},
    };
    for (const auto& [name, expected] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(GameStart::userNameProblem(name), expected);
    }
}

TEST_F(SignInFlow, StartCountsRatesAndConnectsThenChecksGuestAndSettings) {
    engine.prefs().setInt("gameStartedCount", 7);
    game::RemoteContent::config = nlohmann::json{{"rateLogin", true}};
    GameStart& s = openStartScreen();
    EXPECT_EQ(s.startCount, 8);
    EXPECT_EQ(engine.prefs().getInt("gameStartedCount"), 8);
    ASSERT_TRUE(s.unAuthedNetwork.get());  // no news address: the news step is over at once
    EXPECT_EQ(server->received(312).size(), 1u);
    EXPECT_EQ(server->received(305).size(), 1u);
    EXPECT_TRUE(NetworkCore::keepAliveOn);
    EXPECT_FALSE(GameStart::isOldGuest);
    EXPECT_FALSE(s.backButton->activeSelf());

    waitFor([&] { return !popups.empty(); });
    EXPECT_EQ(popups, std::vector<std::string>{"ratePrompt"});
    noAction();
    EXPECT_EQ(engine.prefs().getInt("rateClk"), 1);
    advance(3.5);
    EXPECT_TRUE(settle([&] { return server->keepAliveCount() > 0; }));
}

TEST_F(SignInFlow, ServerDownStopsAtTheMaintenanceMessage) {
    game::RemoteContent::config = nlohmann::json{{"isServerDown", true}};
    GameStart& s = openStartScreen(false);
    advance(0.5);
    EXPECT_EQ(popups, std::vector<std::string>{"serverMaintenance"});
    EXPECT_FALSE(s.unAuthedNetwork.get());
    EXPECT_EQ(server->sessionCount(), 0u);
}

TEST_F(SignInFlow, NewGuestChoosesANameAndLaterSignsInWithTheDeviceSecretOnly) {
    GameStart& s = openStartScreen();
    nameToChoose = "GuestHero";
    s.doGuestSignIn();
    ASSERT_EQ(popups, std::vector<std::string>{"guestWarn"});
    yesAction();
    waitFor([&] { return !entered.empty(); });
    EXPECT_EQ(formOpened, (std::vector<std::pair<std::string, std::string>>{{"", "dev-1234"}}));
    EXPECT_EQ(entered.back().second, "GuestHero");
    const auto token = secret(UnAuthedNetwork::SESSION_TOKEN_SLOT);
    ASSERT_TRUE(token);
    ASSERT_TRUE(secret(UnAuthedNetwork::DEVICE_SECRET_SLOT));
    EXPECT_FALSE(engine.prefs().getString("password").size());
    EXPECT_FALSE(log.contains(*token));
    EXPECT_FALSE(log.contains(*secret(UnAuthedNetwork::DEVICE_SECRET_SLOT)));

    // The issued token opens the account's saved state; nothing else does.
    CallbackLog withToken, without;
    ASSERT_TRUE(s.unAuthedNetwork->requestLoadState("GuestHero", *token, withToken.callback()));
    ASSERT_TRUE(settle([&] { return !withToken.calls.empty(); }));
    EXPECT_FALSE(withToken.calls[0].answer->contains("status"));
    ASSERT_TRUE(s.unAuthedNetwork->requestLoadState("GuestHero", "", without.callback()));
    ASSERT_TRUE(settle([&] { return !without.calls.empty(); }));
    EXPECT_EQ(without.calls[0].answer->getInt("status"), 2);

    // Next run: the device holds an older guest account, opened with the device secret.
    entered.clear();
    engine.destroyImmediate(screenObject);
    screenObject = nullptr;
    ASSERT_TRUE(settle([&] { return server->sessionCount() == 0; }));
    NetworkCore::resetRun();
    openStartScreen();
    EXPECT_TRUE(GameStart::isOldGuest);
    screen->doGuestSignIn();
    waitFor([&] { return !entered.empty(); });
    EXPECT_EQ(entered.back().second, "GuestHero");

    // Without the device secret the device id alone opens nothing, neither by the guest nor by the id path.
    entered.clear();
    game::ZELUtil::inputable = true;  // entering the game keeps input blocked; the player is back here
    UnAuthedNetwork::secrets().erase(UnAuthedNetwork::DEVICE_SECRET_SLOT);
    GameStart::isOldGuest = false;
    screen->guestSignIn(true, "");  // the id path with the device id
    waitFor([&] { return server->received(322).size() == 2 && game::ZELUtil::inputable; });
    EXPECT_TRUE(entered.empty());
}

// A returning guest whose device secret is gone is told once and ends up in a new guest account; the
// refused request is not sent again on the next press.
TEST_F(SignInFlow, ReturningGuestWithoutItsSecretIsToldAndGetsANewGuestAccount) {
    GameStart& s = openStartScreen();
    nameToChoose = "FirstGuest";
    s.doGuestSignIn();
    yesAction();
    waitFor([&] { return !entered.empty(); });
    UnAuthedNetwork::secrets().erase(UnAuthedNetwork::DEVICE_SECRET_SLOT);  // lost with the key file
    entered.clear();
    formOpened.clear();
    popups.clear();
    engine.destroyImmediate(screenObject);
    screenObject = nullptr;
    ASSERT_TRUE(settle([&] { return server->sessionCount() == 0; }));
    NetworkCore::resetRun();

    openStartScreen();
    ASSERT_TRUE(GameStart::isOldGuest);
    nameToChoose = "SecondGuest";
    screen->doGuestSignIn();
    waitFor([&] { return !popups.empty(); });
    EXPECT_EQ(popups, std::vector<std::string>{"oldGuestRefused"});
    EXPECT_FALSE(GameStart::isOldGuest);
    EXPECT_TRUE(entered.empty());
    EXPECT_EQ(server->received(311).size(), 1u);
    closePopup();
    waitFor([&] { return !entered.empty(); });
    EXPECT_EQ(formOpened, (std::vector<std::pair<std::string, std::string>>{{"", "dev-1234"}}));
    EXPECT_EQ(entered.back().second, "SecondGuest");
    EXPECT_EQ(server->received(311).size(), 1u);
    EXPECT_TRUE(secret(UnAuthedNetwork::DEVICE_SECRET_SLOT));

    // The device now opens the new account with its new secret.
    entered.clear();
    engine.destroyImmediate(screenObject);
    screenObject = nullptr;
    ASSERT_TRUE(settle([&] { return server->sessionCount() == 0; }));
    NetworkCore::resetRun();
    openStartScreen();
    ASSERT_TRUE(GameStart::isOldGuest);
    screen->doGuestSignIn();
    waitFor([&] { return !entered.empty(); });
    EXPECT_EQ(entered.back().second, "SecondGuest");
}

TEST_F(SignInFlow, GameServiceAccountNeedsThePlatformToken) {
    GameStart& s = openStartScreen();
    std::string token = "platform-token-for-g-77";
    bool authenticated = false;
    GameStart::phone.signInToGameService = [&](auto result) { result(authenticated, "g-77", "Gamer", token); };
    s.doGPGSignIn();
    EXPECT_EQ(popups, std::vector<std::string>{"gpgError"});
    EXPECT_TRUE(game::ZELUtil::inputable);

    authenticated = true;
    nameToChoose = "ServiceHero";
    s.doGPGSignIn();
    waitFor([&] { return !entered.empty(); });
    EXPECT_EQ(entered.back().second, "ServiceHero");
    EXPECT_EQ(*server->received(323).back().getText("gpgId"), "g-77");
    EXPECT_FALSE(secret(UnAuthedNetwork::DEVICE_SECRET_SLOT));  // no device secret for a service account

    // The same id again signs in at once; a wrong platform token is refused.
    entered.clear();
    game::ZELUtil::inputable = true;  // entering the game keeps input blocked; the player is back here
    s.doGPGSignIn();
    waitFor([&] { return !entered.empty(); });
    EXPECT_EQ(entered.back().second, "ServiceHero");
    entered.clear();
    game::ZELUtil::inputable = true;
    token = "forged";
    s.doGPGSignIn();
    waitFor([&] { return server->received(322).size() == 3 && game::ZELUtil::inputable; });
    EXPECT_TRUE(entered.empty());
}

TEST_F(SignInFlow, EmailPathRegistersANewNameAndAKnownAddressStillNeedsItsCredential) {
    GameStart& s = openStartScreen();
    GameStart::phone.getDeviceAccounts = [] { return std::vector<std::string>{"me@x.org"}; };
    s.doEmailSignIn();
    ASSERT_EQ(popups, std::vector<std::string>{"requireEmailReason"});
    noAction();
    // One account is chosen at once and asked about.
    EXPECT_EQ(accountList->options(), (std::vector<std::string>{"Select Account", "me@x.org"}));
    EXPECT_EQ(accountList->selectedText(), "me@x.org");
    waitFor([&] { return server->received(302).size() == 1 && game::ZELUtil::inputable; });
    EXPECT_TRUE(nameInput->gameObject().activeSelf());
    EXPECT_TRUE(nameInput->interactable);

    popups.clear();
    nameInput->setText(" abc ");
    s.onDeathMatchButtonClicked();
    EXPECT_EQ(popups, std::vector<std::string>{"userNameTooShort"});
    nameInput->setText("  MailHero7 ");
    s.onDeathMatchButtonClicked();
    waitFor([&] { return !entered.empty(); });
    EXPECT_EQ(entered.back(), (std::pair<std::string, std::string>{"me@x.org", "MailHero7"}));
    EXPECT_EQ(*server->received(303).back().getText("name"), "MailHero7");
    EXPECT_EQ(GameStart::pushTopicTestUserName, "MailHero7");

    // Another device with only the address: the name comes back, the saved state asks for the credential.
    UnAuthedNetwork::secrets().erase(UnAuthedNetwork::SESSION_TOKEN_SLOT);
    entered.clear();
    game::ZELUtil::inputable = true;
    s.clickedLogin();
    waitFor([&] { return !entered.empty(); });
    EXPECT_EQ(entered.back().second, "MailHero7");
    CallbackLog load;
    ASSERT_TRUE(s.unAuthedNetwork->requestLoadState("MailHero7", "", load.callback()));
    ASSERT_TRUE(settle([&] { return !load.calls.empty(); }));
    EXPECT_EQ(load.calls[0].answer->getInt("status"), 2);
}

TEST_F(SignInFlow, LoginWaitsForThePushTokenAtMostTenTimes) {
    GameStart& s = openStartScreen();
    game::PlatformServices::pushToken.clear();
    GameStart::phone.getDeviceAccounts = [] { return std::vector<std::string>{"a@x.org", "b@x.org"}; };
    s.openEmailSignIn();
    EXPECT_EQ(accountList->selectedText(), "Select Account");
    accountList->setValue(2);
    waitFor([&] { return server->received(302).size() == 1 && game::ZELUtil::inputable; });
    nameInput->setText("WaitingHero");
    s.onDeathMatchButtonClicked();
    advance(10.5);  // ten waits of a second
    EXPECT_TRUE(entered.empty());
    EXPECT_EQ(s.pushTokenWaits, 10);
    waitFor([&] { return !entered.empty(); });
    EXPECT_EQ(entered.back(), (std::pair<std::string, std::string>{"b@x.org", "WaitingHero"}));
}

} // namespace
} // namespace signin_test
