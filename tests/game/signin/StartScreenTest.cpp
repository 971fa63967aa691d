// The start screen on the stand-in phone: the game-service account, the link and score buttons, the choice
// between two names, the verified address, a later visit in the same run, and news that cannot be had.

#include "StartScreenFixture.h"

#include "engine/Prefs.h"
#include "engine/web/WebServices.h"
#include "net/AccountForms.h"
#include "phone/Phone.h"
#include "ui/GenericListUI.h"
#include "ui/LabelListItem.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace signin_test {
namespace {

using Strings = std::vector<std::string>;

// A loopback port with nobody listening (bound for a moment, then let go).
int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero-initialised, so sin_port is 0 and bind lets the system pick a free port, which
    // getsockname then reads back.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Wires GameStart::phone to a phone::Phone through PlatformServices, where the base fixture leaves
// it empty for tests to fill with lambdas. The base constructor has already run, so the
// beforeStart assigned here replaces its fixed-string token check.
class StartScreen : public SignInFlow {
protected:
    StartScreen() {
        // The server takes a game-service id only with this phone's token for it.
        beforeStart = [this](servers::game::GameServer& s) {
            servers::game::AccountOptions options;
            options.verifyGameServiceToken = [this](std::string_view id, std::string_view token) {
                return device->gameService().verifyToken(id, token);
            };
            servers::game::registerAccountHandlers(s, options);
        };
    }
    void SetUp() override {
        SignInFlow::SetUp();
        game::PlatformServices::resetRun();
        // Set again after resetRun, so the token is there whatever the reset does; a login without
        // it would first go through the one-second waits.
        game::PlatformServices::pushToken = "push";
        // The phone's answers are queued with no delay instead of being given inside the call that
        // asked, so a test can look at the state between request and answer.
        device->setDispatcher([](std::function<void()> answer) { game::ZELUtil::getInstance()->invokeLater(std::move(answer), 0); });
        game::PlatformServices::setPhone(device);
        // Must follow both the base SetUp, which empties GameStart::phone, and setPhone, which
        // supplies the device.
        GameStart::phone = GameStart::platformPhone();
    }
    void TearDown() override {
        // The base destroys the screen first, while the platform services it uses are still set
        // up.
        SignInFlow::TearDown();
        game::PlatformServices::resetRun();
    }
    std::shared_ptr<phone::Phone> device = std::make_shared<phone::Phone>();
};

TEST_F(StartScreen, GameServiceSignInThroughThePhone) {
    GameStart& s = openStartScreen();
    EXPECT_TRUE(game::PlatformServices::analyticsReady);  // the screen starts analytics before its first event
    EXPECT_EQ(device->analytics().eventNames().front(), "GameStart");

    // Failing and cancelling must look the same to the player: one gpgError message, and input
    // open again.
    for (phone::Outcome failed : {phone::Outcome::Fail, phone::Outcome::Cancel}) {
        popups.clear();
        device->gameService().setOutcome(failed);
        s.doGPGSignIn();
        // The phone's answer is still queued here, so input stays blocked until it arrives.
        EXPECT_FALSE(game::ZELUtil::inputable);
        waitFor([&] { return !popups.empty(); });
        EXPECT_EQ(popups, Strings{"gpgError"});
        EXPECT_TRUE(game::ZELUtil::inputable);
    }

    device->gameService().setOutcome(phone::Outcome::Succeed);
    device->gameService().setAccount("g-501", "Gamer");
    // The id has no account yet, so the form hook opens one under this name.
    nameToChoose = "PhoneHero";
    s.doGPGSignIn();
    waitFor([&] { return !entered.empty(); });
    EXPECT_EQ(entered.back().second, "PhoneHero");
    EXPECT_EQ(*server->received(322).back().getText("gpgId"), "g-501");
    const auto names = device->analytics().eventNames();
    // The failed and the cancelled attempt log one gpgError each, and the last attempt logs the
    // one gpgSuccess.
    EXPECT_EQ(std::count(names.begin(), names.end(), "gpgError"), 2);
    EXPECT_EQ(std::count(names.begin(), names.end(), "gpgSuccess"), 1);
}

TEST_F(StartScreen, LinkButtonsOpenFromTheSecondPressAndScoresOnlyWithInput) {
    GameStart& s = openStartScreen();
    // An empty event means that the button is expected to log none.
    struct Link {
        void (GameStart::*press)();
        std::string url;
        std::string event;
    };
    const Link links[] = {
        {&GameStart::onLikeClicked, game::PlatformServices::getSocialPageUrl(), ""},
        {&GameStart::onLikeClicked2, game::PlatformServices::getCommunityUrl(), ""},
        {&GameStart::onLikeClicked3, game::PlatformServices::getPhotoPageUrl(), "LoginInstagram"},
        {&GameStart::onLikeClicked4, game::PlatformServices::getVideoChannelUrl(), "LoginYouTube"},
    };
    for (const Link& l : links) {
        SCOPED_TRACE(l.url);
        const std::size_t opened = device->openedUrls().size();
        // Events and opened addresses pile up over the rows, so each row compares with what was
        // there before its own presses.
        const auto before = device->analytics().eventNames();
        (s.*l.press)();
        EXPECT_EQ(device->openedUrls().size(), opened);
        (s.*l.press)();
        (s.*l.press)();
        // Three presses open the address twice, because the first opens nothing; the event, where
        // there is one, is logged on all three.
        ASSERT_EQ(device->openedUrls().size(), opened + 2);
        EXPECT_EQ(device->openedUrls().back(), l.url);
        const auto after = device->analytics().eventNames();
        EXPECT_EQ(std::count(after.begin(), after.end(), l.event) - std::count(before.begin(), before.end(), l.event),
                  l.event.empty() ? 0 : 3);
    }

    game::ZELUtil::inputable = false;
    s.onScoresClicked();
    EXPECT_FALSE(game::PlatformServices::leaderboardsAsked);
    game::ZELUtil::inputable = true;
    s.onScoresClicked();
    EXPECT_TRUE(game::PlatformServices::leaderboardsAsked);
}

TEST_F(StartScreen, TwoNamesForOneAddressAreOfferedInAList) {
    GameStart& s = openStartScreen();
    gs::Object answer;
    // Two different names in one answer make the screen ask; the list then has three rows, a
    // heading and one button for each name.
    answer.putShort("a", NetworkCore::ACTION_EMAIL_SIGNIN).putText("name", "OldName77").putText("vrkName", "NewName88");
    answerWith(NetworkCore::ACTION_EMAIL_SIGNIN, answer);
    s.onEmailSelected("me@x.org");
    game::GenericListUI* list = nullptr;
    waitFor([&] {
        // Looked up anew in each round, since the list appears only after the server's answer and
        // its rows may be filled later still.
        engine::GameObject* o = engine.find("GenericListUI");
        list = o ? o->getComponent<game::GenericListUI>() : nullptr;
        return list && list->rows().size() == 3;
    });
    EXPECT_TRUE(list->disablePaging);
    const auto rows = list->rows();
    // The cast gives null for a row of another kind, so the pointer is checked before the label is
    // read.
    auto* label = dynamic_cast<game::LabelListItem*>(rows[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->gameObject().name(), "0");
    EXPECT_EQ(label->label->getText(), "Select One");
    auto* first = dynamic_cast<game::ButtonListItem*>(rows[1]);
    auto* second = dynamic_cast<game::ButtonListItem*>(rows[2]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->mainLabel->getText(), "OldName77");
    EXPECT_EQ(second->mainLabel->getText(), "NewName88");
    EXPECT_EQ(nameInput->text(), "OldName77");  // the known name, not editable
    EXPECT_FALSE(nameInput->interactable);

    // The raw pointer must not be used once the list is destroyed; the Ref can still be tested and
    // then reads as false.
    engine::Ref<game::GenericListUI> open(list);
    advance(0.1);  // the list takes input a frame after it opened
    second->onClick();
    // Even a step of zero length is enough for the chosen name to be in the field and the list to
    // be gone.
    engine.step(0);
    EXPECT_EQ(nameInput->text(), "NewName88");
    EXPECT_FALSE(open);
}

TEST_F(StartScreen, ValidatedAddressIsRememberedAndJoinsTheAccounts) {
    GameStart& s = openStartScreen();
    device->accounts().setAccounts({});
    s.openEmailSignIn();
    waitFor([&] { return engine.find("EnterEmailForm") != nullptr; });  // no accounts: the form opens
    EXPECT_EQ(device->accounts().chooserCount(), 1);

    // The wait above ends when the form exists and says nothing about input, so input is opened by
    // hand before the address is submitted.
    game::ZELUtil::inputable = true;
    s.submitEmail("  Me@X.org ");
    waitFor([&] { return server->received(307).size() == 1 && game::ZELUtil::inputable; });
    advance(0.1);
    EXPECT_EQ(engine.prefs().getString("verifiedEmailAddress"), "me@x.org");
    EXPECT_TRUE(game::PlatformServices::isEmailPreferred());
    EXPECT_EQ(engine.find("EnterEmailForm"), nullptr);
    // The phone has no accounts, so the only entry after the placeholder is the address just
    // verified.
    EXPECT_EQ(accountList->options(), (Strings{"Select Account", "me@x.org"}));
}

// The token is set before the screen opens, so it is already there when the pre-login connection
// logs in. That login must go through without a "bad token" line in the log and must leave the 13
// bytes unchanged.
TEST_F(StartScreen, LaterVisitInTheSameRunLogsInAfterTheSessionTokenCameIn) {
    // A state load in the world handed over the account's session token for the world login.
    NetworkCore::setSessionToken(gs::Bytes(13, 0x5a));
    openStartScreen();
    EXPECT_TRUE(choicesShown());
    EXPECT_FALSE(log.contains("bad token"));
    EXPECT_EQ(NetworkCore::clientTokens().at("z"), gs::Bytes(13, 0x5a));  // the world login still sends it
}

TEST_F(StartScreen, NewsWithoutAnAddressGoesOnAndNewsThatKeepsFailingAsksToQuit) {
    // No web services at all: the screen goes on at once.
    game::RemoteContent::config = nlohmann::json{{"newsURL", "http://127.0.0.1:1/news.txt"}};
    {
        // An address is configured but no WebServices object exists yet, so nothing can fetch it;
        // the sign-in choices must show all the same.
        GameStart& s = openStartScreen();
        EXPECT_TRUE(s.unAuthedNetwork.get());
        engine.destroyImmediate(screenObject);
        screenObject = nullptr;
        // The server must have dropped the first session before the run is reset, so that the
        // second screen starts without it.
        ASSERT_TRUE(settle([&] { return server->sessionCount() == 0; }));
        NetworkCore::resetRun();
    }

    // Counts the event for news given up on, not the single failed attempts: it ends at 1 although
    // 15 attempts are logged as errors.
    auto failures = [&] {
        const auto names = device->analytics().eventNames();
        return std::count(names.begin(), names.end(), "urlTxtErrornews");
    };
    EXPECT_EQ(failures(), 0);

    // Every attempt refused: after the last retry the player is told to check the connection and quit;
    // the sign-in choices never come.
    std::vector<std::string> quitMessages;
    game::RemoteContent::quitMessageHook = [&](const std::string& text, bool) { quitMessages.push_back(text); };
    const std::string host = "http://127.0.0.1:" + std::to_string(closedPort());
    auto& hosts = game::RemoteContent::hosts();
    // A copy, while hosts is a reference to the shared settings changed on the next line.
    const auto saved = hosts;
    // Both hosts point at the closed port, so falling back from one to the other finds no server
    // either.
    hosts.primaryContentHost = hosts.secondaryContentHost = host;
    game::RemoteContent::config = nlohmann::json{{"newsURL", host + "/news.txt"}};
    engine::WebServicesOptions options;
    options.web.connectTimeoutMs = 1000;
    // The process id in the name keeps test processes running at the same time out of each other's
    // cache.
    const auto cache = std::filesystem::temp_directory_path() / ("marrowby-news-" + std::to_string(::getpid()));
    options.cacheFolder = cache;
    engine::WebServices web(engine, options);
    // Does not wait for the choices, which must not appear here.
    GameStart& s = openStartScreen(false);
    // A limit in real time, so a quit message that never comes fails the test instead of hanging
    // it.
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (quitMessages.empty() && std::chrono::steady_clock::now() < end) {
        web.web().waitAndPoll(2);
        // The two clocks are moved separately: the poll lets refused connections come in, and the
        // step gives 0.25 s of game time to whatever waits between retries.
        engine.step(0.25);
    }
    // Hook, hosts and cache are put back before the first ASSERT below, because a failed ASSERT
    // leaves the test at once. The hook also refers to the local quitMessages and must not outlive
    // it.
    game::RemoteContent::quitMessageHook = nullptr;
    hosts = saved;
    std::error_code ignored;
    std::filesystem::remove_all(cache, ignored);
    ASSERT_EQ(quitMessages.size(), 1u);
    EXPECT_TRUE(quitMessages[0].starts_with("Retrying to connect (15).  Please check that internet connection is strong. "));
    EXPECT_FALSE(choicesShown());
    // News comes before the connection: while it fails, no pre-login network is created.
    EXPECT_FALSE(s.unAuthedNetwork.get());
    EXPECT_EQ(failures(), 1);
    // The 15 logged errors match the number in the quit message.
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const engine::LogLine& l) { return l.text == "Error while loading"; }), 15);
}

} // namespace
} // namespace signin_test
