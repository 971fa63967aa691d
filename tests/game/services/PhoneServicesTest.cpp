// The platform services over the stand-in phone: analytics, accounts and e-mail memory, push, review,
// links and scores.
#include "core/RemoteContent.h"
#include "core/StartupScenes.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "net/GameStart.h"
#include "phone/Phone.h"
#include "services/PlatformServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using game::PlatformServices;
using Strings = std::vector<std::string>;

class PhoneServices : public ::testing::Test {
protected:
    PhoneServices() {
        game::ZELUtil::resetRun();
        game::ZELUtil::registerTypes();
        PlatformServices::resetRun();
        PlatformServices::setPhone(device);
        eng.scenes().registerScene("First", [](engine::Scene&) {});
        eng.scenes().loadScene("First");
        eng.step(0);
    }
    ~PhoneServices() override {
        if (auto config = game::ZELUtil::getDevConfig()) config->isAmazonVersion = false;
        PlatformServices::vrkEdition = false;
        PlatformServices::resetRun();
        game::GameStart::pushTopicTestUserName.clear();
        game::ZELUtil::resetRun();
    }
    void amazonBuild() { game::ZELUtil::getDevConfig()->isAmazonVersion = true; }

    std::shared_ptr<phone::Phone> device = std::make_shared<phone::Phone>();
    engine::Engine eng;
    engine::LogCapture log;
};

TEST_F(PhoneServices, AnalyticsGetsNormalisedEventsOnlyOnceReady) {
    PlatformServices::logEvent("before init", false);
    PlatformServices::setAnalyticsUserId("Early");
    PlatformServices::initAnalytics();
    ASSERT_TRUE(PlatformServices::analyticsReady);
    PlatformServices::logEvent("created clan", false);
    PlatformServices::logEvent("a b.c..d", false);
    PlatformServices::logEarnVirtualCurrency(40);
    PlatformServices::setAnalyticsUserId("Bobby");
    PlatformServices::logAnalyticsLogin();
    EXPECT_EQ(device->analytics().eventNames(), (Strings{"createdclan", "ab_c__d", "earn_virtual_currency", "login"}));
    EXPECT_EQ(device->analytics().userId(), std::optional<std::string>("Bobby"));
    PlatformServices::logProgressEvent("Leveling Up");
    EXPECT_EQ(device->analytics().events().size(), 4u);

    // A failing service neither breaks the caller nor records anything.
    device->analytics().setFailing(true);
    PlatformServices::logEvent("lost", false);
    PlatformServices::logAnalyticsLogin();
    EXPECT_EQ(device->analytics().events().size(), 4u);
}

TEST_F(PhoneServices, AnalyticsStaysOffOnTheAmazonBuildAndWhenItsStartFails) {
    amazonBuild();
    PlatformServices::initAnalytics();
    EXPECT_FALSE(PlatformServices::analyticsReady);
    EXPECT_FALSE(device->analytics().collectionEnabled());

    game::ZELUtil::getDevConfig()->isAmazonVersion = false;
    device->analytics().setFailing(true);
    PlatformServices::initAnalytics();
    EXPECT_FALSE(PlatformServices::analyticsReady);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "analytics could not start"));
}

TEST_F(PhoneServices, DeviceAccountsFromThePhoneAndTheRememberedAddresses) {
    auto& prefs = eng.prefs();
    // Three names, a blank before the second, an empty entry between the second and the third.
    device->accounts().setAccounts({"One@X.org", " Two@x.org", "", "three@x.org"});
    EXPECT_EQ(PlatformServices::getDeviceAccounts(), (Strings{"one@x.org", " two@x.org", "three@x.org"}));
    EXPECT_EQ(prefs.getString("systemEmailAddress"), "three@x.org");

    // No answer: only what is remembered, lower-cased, once each.
    device->accounts().setNoAnswer();
    prefs.setString("systemEmailAddress", "Same@x.org");
    prefs.setString("verifiedEmailAddress", "same@X.org");
    EXPECT_EQ(PlatformServices::getDeviceAccounts(), Strings{"same@x.org"});
    prefs.setString("verifiedEmailAddress", "Mine@x.org");
    EXPECT_EQ(PlatformServices::getDeviceAccounts(), (Strings{"same@x.org", "mine@x.org"}));
}

TEST_F(PhoneServices, VerifiedAddressAndTheEmailPreference) {
    auto& prefs = eng.prefs();
    EXPECT_FALSE(PlatformServices::isEmailPreferred());
    prefs.setString("verifiedEmailAddress", "Me@X.org");
    EXPECT_TRUE(PlatformServices::isEmailPreferred());  // unset preference follows the verified address
    EXPECT_EQ(PlatformServices::getVerifiedEmail(), std::optional<std::string>("me@x.org"));

    PlatformServices::setVerifiedEmail("zelgst123");
    EXPECT_EQ(prefs.getInt("preferEmail", -1), 0);
    EXPECT_EQ(prefs.getString("verifiedEmailAddress"), "Me@X.org");
    EXPECT_FALSE(PlatformServices::isEmailPreferred());

    PlatformServices::setVerifiedEmail("New@x.org");
    EXPECT_EQ(prefs.getInt("preferEmail"), 1);
    EXPECT_EQ(prefs.getString("verifiedEmailAddress"), "New@x.org");

    prefs.setString("systemEmailAddress", "s@x.org");
    PlatformServices::forgetEmails();
    EXPECT_FALSE(prefs.hasKey("verifiedEmailAddress"));
    EXPECT_FALSE(prefs.hasKey("systemEmailAddress"));
    EXPECT_TRUE(PlatformServices::isEmailPreferred());  // the preference itself stays
}

TEST_F(PhoneServices, PushStartsOnceAndOnlyAfterAnalytics) {
    PlatformServices::initPushMessaging();  // too early: no handlers for the run
    PlatformServices::initAnalytics();
    PlatformServices::initPushMessaging();
    device->processEvents();
    EXPECT_EQ(device->push().startCount(), 0);
    EXPECT_EQ(PlatformServices::getPushToken(), "");

    PlatformServices::resetRun();
    PlatformServices::setPhone(device);
    device->push().setToken("secret-push-token");
    game::GameStart::pushTopicTestUserName = "ZEL Playworks";
    PlatformServices::initAnalytics();
    PlatformServices::initPushMessaging();
    PlatformServices::initPushMessaging();
    device->processEvents();
    EXPECT_EQ(device->push().startCount(), 1);
    EXPECT_EQ(PlatformServices::getPushToken(), "secret-push-token");
    EXPECT_EQ(device->push().topics(), (Strings{"testTopic", "rewards"}));
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "Received Registration Token"));
    EXPECT_FALSE(log.contains("secret-push-token"));

    game::GameStart::pushTopicTestUserName = "Someone";
    device->push().rotateToken("t2");
    device->processEvents();
    EXPECT_EQ(device->push().topics(), (Strings{"testTopic", "rewards", "rewards"}));

    log.clear();
    device->push().deliver({std::nullopt, "", {}});
    device->processEvents();
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "Received a new message"));
}

TEST_F(PhoneServices, PushAvailabilityIsAskedOnce) {
    device->push().setAvailable(true);
    EXPECT_TRUE(PlatformServices::isGcmAvailable());
    EXPECT_FALSE(PlatformServices::isGcmAvailable());
}

TEST_F(PhoneServices, ReviewRunsItsFlowAndStopsAtAFailedRequest) {
    device->review().setRequestOutcome(phone::Outcome::Fail);
    PlatformServices::requestReview();
    device->processEvents();
    device->processEvents();
    EXPECT_EQ(device->review().requestCount(), 1);
    EXPECT_EQ(device->review().launchCount(), 0);

    device->review().setRequestOutcome(phone::Outcome::Succeed);
    PlatformServices::requestReview();
    device->processEvents();
    device->processEvents();
    EXPECT_EQ(device->review().launchCount(), 1);
    eng.runFor(6, 0.5);  // no local player: no reward to send, nothing breaks
}

TEST_F(PhoneServices, StorePageFollowsBuildAndEditionAndScoresOnlyOnAmazon) {
    struct Case {
        bool amazon, vrk;
        std::string url;
    };
    for (const Case& c : {Case{false, true, "https://play.google.com/store/apps/details?id=com.marrowby.vrk"},
                          Case{false, false, "https://play.google.com/store/apps/details?id=com.marrowby.qor"},
                          Case{true, true, "amzn://apps/android?p=com.marrowby.vrk"}}) {
        game::ZELUtil::getDevConfig()->isAmazonVersion = c.amazon;
        PlatformServices::vrkEdition = c.vrk;
        PlatformServices::openStorePage();
        EXPECT_EQ(device->openedUrls().back(), c.url);
    }
    game::ZELUtil::getDevConfig()->isAmazonVersion = false;
    PlatformServices::vrkEdition = false;

    PlatformServices::submitScore("money", 10);
    PlatformServices::showLeaderboards();
    EXPECT_TRUE(device->gameService().scores().empty());
    EXPECT_EQ(device->gameService().leaderboardShows(), 0);
    EXPECT_TRUE(PlatformServices::leaderboardsAsked);
    amazonBuild();
    PlatformServices::submitScore("money", 10);
    PlatformServices::showLeaderboards();
    EXPECT_EQ(device->gameService().scores().size(), 1u);
    EXPECT_EQ(device->gameService().leaderboardShows(), 1);
}

TEST_F(PhoneServices, StartUpCopiesTheConfiguredNmzOnly) {
    eng.prefs().setString("nmz", "fromSettings");
    game::RemoteContent::config = nlohmann::json::object();
    PlatformServices::init();
    EXPECT_EQ(eng.prefs().getString("nmz"), "fromSettings");  // nothing configured: the stored value stays
    game::RemoteContent::config = nlohmann::json{{"nmz", "fromConfig"}};
    PlatformServices::init();
    EXPECT_EQ(eng.prefs().getString("nmz"), "fromConfig");
    EXPECT_TRUE(game::GameInitAd::isLoadMainMenu);  // no advert service here: the advert scene may go on
    game::GameInitAd::isLoadMainMenu = false;
    game::RemoteContent::resetRun();
}

} // namespace
