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
#include "economy/ComputerUI.h"
#include "engine/world/Media.h"
#include "engine/world/Quality.h"
#include "l10n/Localization.h"
#include "player/PlayerAttackComponent.h"
#include "services/AdvertComponents.h"
#include "services/AppOpenAdManager.h"
#include "ui/ConfirmationUI.h"
#include "ui/GenericListUI.h"
#include "ui/LabelListItem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using game::PlatformServices;
using Strings = std::vector<std::string>;

// Runs the static PlatformServices functions against a phone object whose answers the tests choose
// and whose counters they read. Calls go out to the device at once; answers wait in its queue
// until processEvents delivers them, and an engine step lets the game side react, so tests
// alternate the two. The services, the developer configuration, the remote content and the cached
// player are shared static state, which fixtures and tests reset around their work. AdvertScene
// starts from the advert scene and Adverts from an ordinary one, because the services behave
// differently in the two.
class PhoneServices : public ::testing::Test {
protected:
    // Both resets come first, so nothing from an earlier test is left. The phone is set after the
    // services' reset, and every later resetRun in these tests is likewise followed by setPhone.
    // The step of zero seconds lets the loaded scene come up without time passing.
    PhoneServices() {
        game::ZELUtil::resetRun();
        game::ZELUtil::registerTypes();
        PlatformServices::resetRun();
        PlatformServices::setPhone(device);
        eng.scenes().registerScene("First", [](engine::Scene&) {});
        eng.scenes().loadScene("First");
        eng.step(0);
    }
    // The Amazon flag is switched back while the configuration can still be reached, before
    // ZELUtil is reset, so that a test using amazonBuild leaves the ordinary build to the next
    // one. The configuration may be missing, hence the check.
    ~PhoneServices() override {
        if (auto config = game::ZELUtil::getDevConfig()) config->isAmazonVersion = false;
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
    // Nothing is queued for later: the event sent before initAnalytics is missing from the names
    // below, even though the service starts right after it.
    PlatformServices::logEvent("before init", false);
    PlatformServices::setAnalyticsUserId("Early");
    PlatformServices::initAnalytics();
    ASSERT_TRUE(PlatformServices::analyticsReady);
    PlatformServices::logEvent("created clan", false);
    // Blanks are dropped and each dot becomes an underscore, so "a b.c..d" turns into "ab_c__d";
    // two dots in a row give two underscores.
    PlatformServices::logEvent("a b.c..d", false);
    PlatformServices::logEarnVirtualCurrency(40);
    PlatformServices::setAnalyticsUserId("Bobby");
    PlatformServices::logAnalyticsLogin();
    EXPECT_EQ(device->analytics().eventNames(), (Strings{"createdclan", "ab_c__d", "earn_virtual_currency", "login"}));
    EXPECT_EQ(device->analytics().userId(), std::optional<std::string>("Bobby"));
    // A progress event adds nothing here: the count stays at the four events listed above.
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
    // The second way to stay off: the build allows analytics, but the service fails on start. The
    // ready flag must stay false, and the failure is logged as an error and does not reach the
    // caller.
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

    // This name is no e-mail address. Setting it turns the preference to 0 and leaves the stored
    // address as it was, so an address on record does not by itself make e-mail preferred once the
    // preference is set.
    PlatformServices::setVerifiedEmail("zelgst123");
    EXPECT_EQ(prefs.getInt("preferEmail", -1), 0);
    EXPECT_EQ(prefs.getString("verifiedEmailAddress"), "Me@X.org");
    EXPECT_FALSE(PlatformServices::isEmailPreferred());

    PlatformServices::setVerifiedEmail("New@x.org");
    EXPECT_EQ(prefs.getInt("preferEmail"), 1);
    EXPECT_EQ(prefs.getString("verifiedEmailAddress"), "New@x.org");

    prefs.setString("systemEmailAddress", "s@x.org");
    // Both addresses go, but preferEmail keeps the 1 written by the last setVerifiedEmail. That is
    // why e-mail is still preferred with no verified address left.
    PlatformServices::forgetEmails();
    EXPECT_FALSE(prefs.hasKey("verifiedEmailAddress"));
    EXPECT_FALSE(prefs.hasKey("systemEmailAddress"));
    EXPECT_TRUE(PlatformServices::isEmailPreferred());  // the preference itself stays
}

TEST_F(PhoneServices, PushStartsOnceAndOnlyAfterAnalytics) {
    PlatformServices::initPushMessaging();  // too early: no handlers for the run
    PlatformServices::initAnalytics();
    // The early call has used up the one start of this run, so this one does nothing either,
    // although analytics is ready by now. The order initAnalytics, then initPushMessaging, is
    // therefore required.
    PlatformServices::initPushMessaging();
    device->processEvents();
    EXPECT_EQ(device->push().startCount(), 0);
    EXPECT_EQ(PlatformServices::getPushToken(), "");

    // Only a reset of the run allows another start. It also means the phone has to be handed over
    // again.
    PlatformServices::resetRun();
    PlatformServices::setPhone(device);
    device->push().setToken("secret-push-token");
    // A typed name never chooses the test topic; only the build's developer flag does.
    game::GameStart::pushTopicTestUserName = "ZEL Playworks";
    PlatformServices::initAnalytics();
    PlatformServices::initPushMessaging();
    PlatformServices::initPushMessaging();
    device->processEvents();
    EXPECT_EQ(device->push().startCount(), 1);
    EXPECT_EQ(PlatformServices::getPushToken(), "secret-push-token");
    EXPECT_EQ(device->push().topics(), Strings{"rewards"});
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "Received Registration Token"));
    // The log may say that a token arrived but must not contain the token itself.
    EXPECT_FALSE(log.contains("secret-push-token"));

    game::ZELUtil::getDevConfig()->subscribePushTestTopic = true;
    // A new token subscribes to the topics again, and the flag is read at that moment. The list
    // holds every subscription in order: "rewards" from the first token, then "testTopic" and
    // "rewards" from this one.
    device->push().rotateToken("t2");
    device->processEvents();
    game::ZELUtil::getDevConfig()->subscribePushTestTopic = false;
    EXPECT_EQ(device->push().topics(), (Strings{"rewards", "testTopic", "rewards"}));

    // Without sender and data only the first line; data by key, never its value.
    log.clear();
    // No notification, an empty sender and no data: each part is logged only if it is there, which
    // leaves the single opening line.
    device->push().deliver({std::nullopt, "", {}});
    device->processEvents();
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "Received a new message"));
    log.clear();
    // With everything present, title, sender and data key are logged. The value "s3cr3t" must stay
    // out of the log, as data may carry codes meant for the player alone.
    device->push().deliver({phone::PushMessage::Notification{"Hi", "Come back"}, "sender-1", {{"code", "s3cr3t"}}});
    device->processEvents();
    EXPECT_TRUE(log.contains("title: Hi"));
    EXPECT_TRUE(log.contains("from: sender-1"));
    EXPECT_TRUE(log.contains("  code"));
    EXPECT_FALSE(log.contains("s3cr3t"));
}

TEST_F(PhoneServices, AmazonPushRegistersThroughTheActivity) {
    amazonBuild();
    // No initAnalytics is needed on this build. Two calls give one registration through the
    // activity, and the ordinary push service is never started.
    PlatformServices::initPushMessaging();
    PlatformServices::initPushMessaging();
    EXPECT_EQ(device->admRegistrations(), 1);
    EXPECT_EQ(device->push().startCount(), 0);
}

TEST_F(PhoneServices, PushAvailabilityIsAskedOnce) {
    device->push().setAvailable(true);
    EXPECT_TRUE(PlatformServices::isGcmAvailable());
    // The second answer is false although push is still available: the question is put once, and
    // later calls do not repeat the first answer. A caller that needs the result has to keep it.
    EXPECT_FALSE(PlatformServices::isGcmAvailable());
}

TEST_F(PhoneServices, FailingActivityCallsAreWarningsWithNoAnswer) {
    device->push().setAvailable(true);
    device->accounts().setAccounts({"a@x.org"});
    eng.prefs().setString("verifiedEmailAddress", "Me@x.org");
    for (const char* method : {"isGCM", "getAccounts", "newChooseAccountIntent"}) device->activity().setFailing(method, true);

    EXPECT_FALSE(PlatformServices::isGcmAvailable());
    EXPECT_EQ(PlatformServices::getDeviceAccounts(), Strings{"me@x.org"});
    PlatformServices::chooseAccount();
    EXPECT_EQ(device->accounts().chooserCount(), 0);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "activity call getAccounts failed"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "activity call newChooseAccountIntent failed"));
    // A method the activity does not have fails the same way; an answer of another type is none.
    EXPECT_EQ(PlatformServices::callActivityReturning<std::string>("noSuchMethod"), std::nullopt);
    device->activity().setFailing("getAccounts", false);
    // The call itself works again, but it yields a list of accounts where a bool is asked for. The
    // type mismatch gives no value, the same result as a failed call.
    EXPECT_EQ(PlatformServices::callActivityReturning<bool>("getAccounts"), std::nullopt);

    // Inside the development editor nothing asks the activity.
    const std::size_t calls = device->activity().calls().size();
    // The number of calls is taken before the editor flag is set, so an attempt to reach the
    // activity would show as a difference. The accounts still come from the remembered address.
    eng.device().isEditor = true;
    EXPECT_EQ(PlatformServices::getDeviceAccounts(), Strings{"me@x.org"});
    PlatformServices::chooseAccount();
    eng.device().isEditor = false;
    EXPECT_EQ(device->activity().calls().size(), calls);
}

TEST_F(PhoneServices, ReviewFlowsRunOneAtATimeAndStopAtAFailure) {
    // Each round delivers the phone's answers and then runs a frame, so a step that follows from
    // an answer can send its own request for the next round. Four rounds cover the request and the
    // launch of a review.
    auto settle = [&] {
        for (int i = 0; i < 4; ++i) {
            device->processEvents();
            eng.step(0.02);
        }
    };
    device->review().setRequestOutcome(phone::Outcome::Fail);
    PlatformServices::requestReview();
    settle();
    EXPECT_EQ(device->review().requestCount(), 1);
    EXPECT_EQ(device->review().launchCount(), 0);
    // A failed request must also clear the running flag; if it stayed set, the next request would
    // be ignored as a second one.
    EXPECT_FALSE(PlatformServices::isReviewRunning());

    device->review().setRequestOutcome(phone::Outcome::Succeed);
    PlatformServices::requestReview();
    PlatformServices::requestReview();   // while the first runs: ignored
    EXPECT_TRUE(PlatformServices::isReviewRunning());
    settle();
    // The counters run over the whole test: one failed request and one that succeeded make 2. The
    // call made while a review was running added none.
    EXPECT_EQ(device->review().requestCount(), 2);
    EXPECT_EQ(device->review().launchCount(), 1);
    EXPECT_FALSE(PlatformServices::isReviewRunning());
    eng.runFor(6, 0.5);  // no local player: no reward to send, nothing breaks
}

TEST_F(PhoneServices, StorePageFollowsBuildAndEditionAndScoresOnlyOnAmazon) {
    // The build decides which store is opened and the package identifier which page. Each row sets
    // both and compares the last address opened.
    struct Case {
        bool amazon, vrk;
        std::string url;
    };
    for (const Case& c : {Case{false, true, "https://play.google.com/store/apps/details?id=com.marrowby.vrk"},
                          Case{false, false, "https://play.google.com/store/apps/details?id=com.marrowby.qor"},
                          Case{true, true, "amzn://apps/android?p=com.marrowby.vrk"}}) {
        game::ZELUtil::getDevConfig()->isAmazonVersion = c.amazon;
        eng.device().packageId = c.vrk ? "com.marrowby.vrk" : "com.marrowby.qor";
        PlatformServices::openStorePage();
        EXPECT_EQ(device->openedUrls().back(), c.url);
    }
    game::ZELUtil::getDevConfig()->isAmazonVersion = false;

    PlatformServices::submitScore("money", 10);
    PlatformServices::showLeaderboards();
    EXPECT_TRUE(device->gameService().scores().empty());
    EXPECT_EQ(device->gameService().leaderboardShows(), 0);
    // On the ordinary build the request is noted in this flag although no leaderboard is shown and
    // no score is sent.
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
    // The configuration is static and this fixture does not reset it, so the test has to.
    game::RemoteContent::resetRun();
}

TEST_F(PhoneServices, EditionFollowsThePackageIdentifier) {
    for (const auto& [package, vrk] : std::vector<std::pair<std::string, bool>>{
             {"com.marrowby.vrk", true}, {"com.marrowby.qor", false}, {"comqor", true}, {"x.qor.y", false}}) {
        // What counts is "qor" as a part after a dot: "x.qor.y" has it in the middle and is not
        // the vrk edition, while "comqor" has the letters without the dot and is taken for vrk.
        eng.device().packageId = package;
        EXPECT_EQ(PlatformServices::isVrkEdition(), vrk) << package;
    }
}

// The advert scene and how it moves on: every row of the start-up table.
class AdvertScene : public PhoneServices {
protected:
    // Empty scenes stand for the two that matter by name. The advert scene is made the active one
    // before a test calls PlatformServices::init, since the start-up behaves differently there.
    AdvertScene() {
        eng.scenes().registerScene("GameInitAd", [](engine::Scene&) {});
        eng.scenes().registerScene("MainMenu", [](engine::Scene&) {});
        eng.scenes().loadScene("GameInitAd");
        eng.step(0);
        game::GameInitAd::isLoadMainMenu = false;
    }
    ~AdvertScene() override {
        game::GameInitAd::isLoadMainMenu = false;
        game::RemoteContent::resetRun();
    }
    // Frames with the phone's answers between them; the advert scene moves on as its component would.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            device->processEvents();
            eng.step(0.02);
            // Plays the part of the scene's component: it reads the flag set by the services,
            // clears it and loads the menu. The flag is taken only while the advert scene is
            // active, so a late one does not load the menu a second time.
            if (game::GameInitAd::isLoadMainMenu && activeScene() == "GameInitAd") {
                game::GameInitAd::isLoadMainMenu = false;
                eng.scenes().loadScene("MainMenu");
                movedOn = true;
            }
        }
    }
    // Stays true once the advert scene has been left, whatever scene is active later.
    bool movedOn = false;
    std::string activeScene() { return eng.scenes().activeScene()->name(); }
};

TEST_F(AdvertScene, EachConfigurationEndsTheSceneItsWay) {
    using phone::AdFormat;
    using phone::Outcome;
    // The first fields describe the account, the two configuration switches and how the phone
    // answers; the four counts and movesOn are what must follow. Since each row gets a new phone,
    // the counts are totals for that row.
    struct Case {
        std::string name;
        bool adFree, appOpen1, appOpen2;
        Outcome interstitial, appOpenLoad, appOpenPresent;
        int interstitialLoads, interstitialShows, appOpenLoads, appOpenShows;
        bool movesOn;
    };
    // The switches choose the path. With neither, an interstitial is loaded and shown. AppOpen2
    // adds an app-open advert that is loaded but held back, giving 1, 1, 1, 0. AppOpen1 replaces
    // the interstitial: when presenting fails the advert is loaded once more, giving 0, 0, 2, 0.
    // Whatever fails, the scene must move on, or the player would be stuck in it.
    const std::vector<Case> cases = {
        {"ad-free", true, false, false, Outcome::Succeed, Outcome::Succeed, Outcome::Succeed, 0, 0, 0, 0, true},
        {"interstitial shown", false, false, false, Outcome::Succeed, Outcome::Succeed, Outcome::Succeed, 1, 1, 0, 0, true},
        {"interstitial fails", false, false, false, Outcome::Fail, Outcome::Succeed, Outcome::Succeed, 1, 0, 0, 0, true},
        {"AppOpen2 holds its advert", false, false, true, Outcome::Succeed, Outcome::Succeed, Outcome::Succeed, 1, 1, 1, 0, true},
        {"AppOpen2 load fails too", false, false, true, Outcome::Fail, Outcome::Fail, Outcome::Succeed, 1, 0, 1, 0, true},
        {"AppOpen1 shown", false, true, false, Outcome::Succeed, Outcome::Succeed, Outcome::Succeed, 0, 0, 1, 1, true},
        {"AppOpen1 load fails", false, true, false, Outcome::Succeed, Outcome::Fail, Outcome::Succeed, 0, 0, 1, 0, true},
        {"AppOpen1 cannot present", false, true, false, Outcome::Succeed, Outcome::Succeed, Outcome::Fail, 0, 0, 2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Services and phone are both replaced, so neither a held advert nor a counter carries
        // over from the row before.
        PlatformServices::resetRun();
        device = std::make_shared<phone::Phone>();
        PlatformServices::setPhone(device);
        // The row before normally ended in the main menu, so the advert scene has to be active
        // again before the start-up runs.
        if (activeScene() != "GameInitAd") {
            eng.scenes().loadScene("GameInitAd");
            eng.step(0);
        }
        game::GameInitAd::isLoadMainMenu = false;
        movedOn = false;
        // "24" under this key marks the account as free of adverts; an empty value does not.
        eng.prefs().setString("nn", c.adFree ? "24" : "");
        game::RemoteContent::config = nlohmann::json{{"AppOpen1", c.appOpen1}, {"AppOpen2", c.appOpen2}};
        device->adverts().setLoadOutcome(AdFormat::Interstitial, c.interstitial);
        device->adverts().setLoadOutcome(AdFormat::AppOpen, c.appOpenLoad);
        device->adverts().setPresentOutcome(c.appOpenPresent);

        PlatformServices::init();
        settle();
        EXPECT_EQ(device->adverts().loadCount(AdFormat::Interstitial), c.interstitialLoads);
        EXPECT_EQ(device->adverts().showCount(AdFormat::Interstitial), c.interstitialShows);
        EXPECT_EQ(device->adverts().loadCount(AdFormat::AppOpen), c.appOpenLoads);
        EXPECT_EQ(device->adverts().showCount(AdFormat::AppOpen), c.appOpenShows);
        // Either sign will do: settle noted the change, or the menu is already the active scene.
        EXPECT_EQ(movedOn || activeScene() == "MainMenu", c.movesOn);
        // Advert failures in the advert scene never fall back to the offer wall.
        EXPECT_TRUE(device->offerWall().requests().empty());
        for (const auto& load : device->adverts().loads())
            if (load.format == AdFormat::AppOpen) EXPECT_EQ(load.orientation, phone::ScreenOrientation::LandscapeLeft);
    }
    eng.prefs().deleteKey("nn");
}

TEST_F(AdvertScene, SecondStartUpHooksTheNewRewardedAdvertAndNotTheOfferWallAgain) {
    game::RemoteContent::config = nlohmann::json::object();
    PlatformServices::init();
    settle();
    auto first = PlatformServices::rewardedAd;
    // A second start-up replaces the rewarded advert object but keeps the offer wall's handler.
    // The wall is connected again, which makes 2, while the handlers stay at 1; a second handler
    // would answer each event twice.
    PlatformServices::init();
    settle();
    ASSERT_NE(PlatformServices::rewardedAd, first);
    EXPECT_EQ(device->offerWall().handlerCount(), 1u);
    EXPECT_EQ(device->offerWall().connectCount(), 2);
    EXPECT_FALSE(PlatformServices::rewardedHandlersHooked);

    // A ready placement is shown once, under the player's name.
    PlatformServices::showOfferWallPlacement("ATM Machine VIPs");
    settle();
    ASSERT_EQ(device->offerWall().shown().size(), 1u);
    EXPECT_EQ(device->offerWall().shown()[0].placement, "ATM Machine VIPs");
}

TEST_F(AdvertScene, AmazonBuildHasNoAdvertObjects) {
    amazonBuild();
    game::RemoteContent::config = nlohmann::json::object();
    PlatformServices::init();
    settle();
    EXPECT_EQ(PlatformServices::interstitialAd, nullptr);
    EXPECT_EQ(PlatformServices::rewardedAd, nullptr);
    // With no interstitial object on this build the call has to return without asking the phone
    // for a load. The offer wall is still connected.
    PlatformServices::loadInterstitial();
    EXPECT_TRUE(device->adverts().loads().empty());
    EXPECT_EQ(device->offerWall().connectCount(), 1);
}

// Outside the advert scene: the settings' tokens, the fallbacks and the app-open advert's life.
class Adverts : public AdvertScene {
protected:
    // The base constructor leaves the advert scene active, so another is loaded first; init must
    // run outside the advert scene for the fallbacks to apply. AppOpen2 makes the start-up load an
    // app-open advert and hold it, which later tests use. Taking loadsNow last keeps the
    // start-up's own loads out of the counts.
    Adverts() {
        // The start screen's start-up, after the advert scene.
        eng.scenes().registerScene("World", [](engine::Scene&) {});
        eng.scenes().loadScene("World");
        eng.step(0);
        game::RemoteContent::config = nlohmann::json{{"AppOpen2", true}};
        PlatformServices::init();
        settle();
        loadsNow = device->adverts().loadCount(phone::AdFormat::Interstitial);
    }
    ~Adverts() override {
        game::GameStart::settingString.clear();
    }
    // Loads since loadsNow was last taken. Tests take it again before each step they measure,
    // because the phone's counter only grows.
    int newInterstitialLoads() { return device->adverts().loadCount(phone::AdFormat::Interstitial) - loadsNow; }
    int loadsNow = 0;
};

// Later rows build on earlier ones. The held advert is shown by the first "tj2" row and stays on
// screen, which is why the second "tj2" row gets an interstitial. The placements column is a
// running total: the "none" row makes the one request, and the rows after it still expect 1.
TEST_F(Adverts, TheFirstTokenInTableOrderChoosesTheAdvert) {
    struct Case {
        std::string settings;
        int interstitialLoads, appOpenShows;
        bool checkOpened;
        std::size_t placements;
    };
    // The start-up held an app-open advert (AppOpen2).
    const std::vector<Case> cases = {
        {"x,tj4,tj1", 0, 0, true, 0},  // "tj1" wins over "tj4" wherever they stand
        {"tj4", 1, 0, false, 0},
        {"tj6", 0, 0, false, 0},
        {"none", 0, 0, false, 1},
        {"tj2", 0, 1, false, 1},       // the app-open advert on screen
        {"tj2", 1, 0, false, 1},       // one on screen already: an interstitial instead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        loadsNow = device->adverts().loadCount(phone::AdFormat::Interstitial);
        const int appOpenShows = device->adverts().showCount(phone::AdFormat::AppOpen);
        game::GameStart::settingString = c.settings;
        PlatformServices::showFullScreenAd();
        settle();
        EXPECT_EQ(newInterstitialLoads(), c.interstitialLoads);
        EXPECT_EQ(device->adverts().showCount(phone::AdFormat::AppOpen) - appOpenShows, c.appOpenShows);
        EXPECT_EQ(!eng.findObjectsOfType<game::GenericListUI>().empty(), c.checkOpened);
        // An opened list is removed at once, so the next row's check does not find it again.
        for (auto* list : eng.findObjectsOfType<game::GenericListUI>()) eng.destroyImmediate(&list->gameObject());
        EXPECT_EQ(device->offerWall().requests().size(), c.placements);
        if (c.placements) EXPECT_EQ(device->offerWall().requests().back(), "DeathFS");
    }
}

TEST_F(Adverts, AnAdFreeAccountGetsNoAdvertAfterADeath) {
    game::GameStart::settingString = "tj4";
    // The token asks for an interstitial in both rounds and only the mark differs: with "24" none
    // is loaded, with an empty mark one is.
    for (const auto& [mark, loads] : std::vector<std::pair<std::string, int>>{{"24", 0}, {"", 1}}) {
        SCOPED_TRACE(mark);
        eng.prefs().setString("nn", mark);
        loadsNow = device->adverts().loadCount(phone::AdFormat::Interstitial);
        PlatformServices::showAdIfAllowed();
        settle();
        EXPECT_EQ(newInterstitialLoads(), loads);
    }
    eng.prefs().deleteKey("nn");
}

TEST_F(Adverts, CoinTokensSplitBetweenTheirTwoActions) {
    device->adverts().closeAppOpenAd();
    // The app-open advert held since the start-up has to go, or a call could show it where this
    // test counts interstitials.
    game::AppOpenAdManager::getInstance().loadedAd.reset();   // no app-open advert to show
    for (const std::string token : {"tj3", "tj5"}) {
        SCOPED_TRACE(token);
        loadsNow = device->adverts().loadCount(phone::AdFormat::Interstitial);
        const std::size_t placements = device->offerWall().requests().size();
        game::GameStart::settingString = token;
        // The action is drawn anew for each call, so the test checks the split and not a fixed
        // order. With even odds all 40 calls falling on one side has a chance of 2 in 2^40. If 23
        // calls load an interstitial, "tj5" must have made 17 placement requests and "tj3" none.
        for (int i = 0; i < 40; ++i) PlatformServices::showFullScreenAd();
        settle();
        const int loads = newInterstitialLoads();
        EXPECT_GT(loads, 0);
        EXPECT_LT(loads, 40);
        // "tj3" shows nothing on its other half; "tj5" the offer wall.
        EXPECT_EQ(device->offerWall().requests().size() - placements, token == "tj5" ? std::size_t(40 - loads) : 0u);
    }
}

TEST_F(Adverts, InterstitialAndOfferWallFailuresFallBackToEachOther) {
    device->adverts().setLoadOutcome(phone::AdFormat::Interstitial, phone::Outcome::Fail);
    // The failed load is answered by asking the offer wall for "DeathFS", which is shown because
    // nothing was set to fail for that placement.
    PlatformServices::loadInterstitial();
    settle();
    EXPECT_EQ(device->offerWall().requests(), Strings{"DeathFS"});

    device->adverts().setLoadOutcome(phone::AdFormat::Interstitial, phone::Outcome::Succeed);
    // The other direction, with two kinds of failure: one placement fails at the request, the
    // other at its video. Each leads to one interstitial, so two loads and two shows.
    // Interstitials succeed again by now, so the fallback ends there and does not go back to the
    // offer wall.
    device->offerWall().setPlacementResult("P1", phone::OfferWall::PlacementResult::RequestFails);
    device->offerWall().setPlacementResult("P2", phone::OfferWall::PlacementResult::VideoFails);
    loadsNow = device->adverts().loadCount(phone::AdFormat::Interstitial);
    const int shows = device->adverts().showCount(phone::AdFormat::Interstitial);
    PlatformServices::showOfferWallPlacement("P1");
    PlatformServices::showOfferWallPlacement("P2");
    settle();
    EXPECT_EQ(newInterstitialLoads(), 2);
    EXPECT_EQ(device->adverts().showCount(phone::AdFormat::Interstitial), shows + 2);   // each shown when loaded
    ASSERT_EQ(device->offerWall().shown().size(), 1u);   // only the fallback placement had content
    EXPECT_EQ(device->offerWall().shown()[0].placement, "DeathFS");
}

TEST_F(Adverts, AppOpenAdvertAgeAndItsLifeCycle) {
    using namespace std::chrono_literals;
    auto& manager = game::AppOpenAdManager::getInstance();
    // The advert held since the start-up is dropped, so the test begins with a load of its own.
    manager.loadedAd.reset();
    manager.loadAd();
    settle();
    ASSERT_TRUE(manager.isAdAvailable());
    // Moving the load time back replaces waiting. One minute short of four hours the advert still
    // counts as available; at exactly four hours, below, it does not.
    manager.loadTime = std::chrono::system_clock::now() - (3h + 59min);
    EXPECT_TRUE(manager.isAdAvailable());
    EXPECT_TRUE(manager.showAdIfAvailable());
    settle();
    EXPECT_TRUE(manager.isShowingAd);
    EXPECT_FALSE(manager.showAdIfAvailable());   // one on screen already
    // Taken while the advert is on screen. Closing it must start the next load, which makes loads
    // + 1, and the old advert refused below brings another, which makes loads + 2.
    const int loads = device->adverts().loadCount(phone::AdFormat::AppOpen);
    device->adverts().closeAppOpenAd();
    settle();
    EXPECT_FALSE(manager.isShowingAd);
    EXPECT_EQ(device->adverts().loadCount(phone::AdFormat::AppOpen), loads + 1);   // the next one at once
    ASSERT_TRUE(manager.isAdAvailable());

    // Four hours old: never shown, dropped and loaded again.
    manager.loadTime = std::chrono::system_clock::now() - 4h;
    EXPECT_FALSE(manager.isAdAvailable());
    const int shows = device->adverts().showCount(phone::AdFormat::AppOpen);
    // False means nothing was shown, but the call is not without effect: it drops the old advert
    // and asks for a new one, which has arrived once settle has run.
    EXPECT_FALSE(manager.showAdIfAvailable());
    settle();
    EXPECT_EQ(device->adverts().showCount(phone::AdFormat::AppOpen), shows);
    EXPECT_EQ(device->adverts().loadCount(phone::AdFormat::AppOpen), loads + 2);
    EXPECT_TRUE(manager.isAdAvailable());

    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Appopen LoadAd called"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Appopen Displayed app open ad"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Appopen Received paid event. (currency: USD, value: 1500"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Appopen Closed app open ad"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Appopen ShowAdIfAvailable==false"));
}

TEST_F(PhoneServices, NativeAdAndInitComponents) {
    game::RemoteContent::config = nlohmann::json{{"nativeAd", false}};
    auto& banner = eng.createObject("Banner");
    // The component acts in the frame that follows: with nativeAd false it takes its whole object
    // out of the scene, while with true the object "Kept" stays.
    banner.addComponent<game::NativeAd>();
    auto& kept = eng.createObject("Kept");
    game::RemoteContent::config = nlohmann::json{{"nativeAd", false}};
    eng.step(0.02);
    EXPECT_EQ(eng.find("Banner"), nullptr);
    game::RemoteContent::config = nlohmann::json{{"nativeAd", true}};
    kept.addComponent<game::NativeAd>();
    eng.step(0.02);
    EXPECT_NE(eng.find("Kept"), nullptr);

    l10n::Localization::shared().loadFolder("content/l10n");
    // The device names its language in words, and Init turns this one into the code "ZH" of the
    // localisation. The texts are loaded beforehand so the language is there to be chosen.
    eng.device().language = "ChineseSimplified";
    eng.createObject("Init").addComponent<game::Init>();
    eng.step(0.02);
    eng.createObject("Init2").addComponent<game::Init>();
    eng.step(0.02);
    // Both starts have asked for their load by now. Their answers arrive only here, and an advert
    // is shown when its load is answered.
    device->processEvents();
    EXPECT_EQ(l10n::Localization::shared().language(), "ZH");
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::NEVER_SLEEP);
    // One advert object of its own, loaded by each start and shown when loaded.
    EXPECT_EQ(device->adverts().loadCount(phone::AdFormat::Interstitial), 2);
    EXPECT_EQ(device->adverts().loads()[0].unitId, game::Init::UNIT);
    EXPECT_GE(device->adverts().showCount(phone::AdFormat::Interstitial), 1);
    game::RemoteContent::resetRun();
    l10n::Localization::shared().clear();
}

TEST_F(PhoneServices, ScoresGoOnlyToTheAlternateStoresLeaderboards) {
    auto& player = eng.createObject("Player").addComponent<game::PlayerAttackComponent>();
    // The report functions take no player; they read their numbers from this shared reference. It
    // is cleared at the end so that a later test does not find this player.
    game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(&player);
    player.addLunchMoney(120);
    player.questsCreated = 3;
    auto reportAll = [] {
        PlatformServices::reportMoneyScore();
        PlatformServices::reportBeatDownsScore();
        PlatformServices::reportQuestCreationsScore();
        PlatformServices::reportLevelScore();
    };
    // The same calls run on both builds, so the empty list here and the four scores later differ
    // by the build flag alone.
    reportAll();
    EXPECT_TRUE(device->gameService().scores().empty());
    amazonBuild();
    reportAll();
    using Score = std::pair<std::string, std::int64_t>;
    // The scores arrive in the order of the calls, each under its own board. The quest score is
    // the 3 set above; the others are read back from the player, because their values depend on
    // more than this test sets.
    EXPECT_EQ(device->gameService().scores(),
              (std::vector<Score>{{"lb-money", player.getLunchMoney()}, {"lb-beatdowns", player.getBeatDowns()},
                                  {"lb-quests", 3}, {"lb-level", player.getLevel()}}));
    game::ZELUtil::cachedPlayer.reset();
}

TEST_F(PhoneServices, EarnedCurrencyPlaysTheRewardEffectThenLogsTheEvent) {
    auto& player = eng.createObject("Player").addComponent<game::PlayerAttackComponent>();
    game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(&player);
    auto& fx = eng.createObject("RewardDoneFX");
    auto& sound = fx.addComponent<engine::AudioSource>();
    // The reward effect does not depend on analytics: two calls give two plays but a single event,
    // since the first came before the service was ready. The amount goes along as a parameter of
    // the event.
    PlatformServices::logEarnVirtualCurrency(7);   // before analytics: the effect all the same
    EXPECT_EQ(sound.playCount(), 1);
    PlatformServices::initAnalytics();
    PlatformServices::logEarnVirtualCurrency(7);
    EXPECT_EQ(sound.playCount(), 2);
    ASSERT_EQ(device->analytics().events().size(), 1u);
    EXPECT_EQ(device->analytics().events()[0].parameters.at("amount"), 7);
    game::ZELUtil::cachedPlayer.reset();
}

TEST_F(PhoneServices, ExitPromptOnlyWithNoScreenOpen) {
    eng.resources().setFolder("content/resources");
    game::ZELUtil::inputable = true;
    // A screen open: nothing asked, now or once it closes.
    auto* list = game::ZELUtil::instantiate<game::GenericListUI>("GenericListUI");
    ASSERT_NE(list, nullptr);
    eng.step(0.02);
    ASSERT_FALSE(game::ZELUtil::isNoScreenOpen());
    PlatformServices::exitGame("Exit", "Are you sure?");
    // Once the list is closed, half a second passes to show that the refused request was not kept
    // and asked later.
    list->closeAndReOpenPreviousUI();
    eng.runFor(0.5, 0.05);
    EXPECT_TRUE(eng.findObjectsOfType<game::ConfirmationUI>().empty());

    ASSERT_TRUE(game::ZELUtil::isNoScreenOpen());
    // The same call with no screen open brings up one box. The game must not quit until the player
    // agrees, so the quit request is checked before and after the click.
    PlatformServices::exitGame("Exit", "Are you sure?");
    eng.step(0.02);
    auto boxes = eng.findObjectsOfType<game::ConfirmationUI>();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->messages, Strings{"Exit the game?"});   // the callers' words are not shown
    EXPECT_FALSE(eng.quitRequested());
    eng.runFor(1.1, 0.05);   // the yes button ignores the first second
    boxes[0]->clickedOK();
    // The answer is handled over the next few frames, not inside the click, so some time has to
    // pass before the quit request is read.
    eng.runFor(0.1, 0.02);
    EXPECT_TRUE(eng.quitRequested());
    game::ZELUtil::inputable = false;
}

TEST_F(PhoneServices, HumanCheckRunsItsActionOnlyForTheExactNumber) {
    eng.resources().setFolder("content/resources");
    l10n::Localization::shared().loadFolder("content/l10n");
    l10n::Localization::shared().setLanguage("EN");
    game::ZELUtil::inputable = true;
    struct Case {
        std::string name;
        // A function and not a text, because the number is drawn when the check opens. It is
        // called after that, so each row types from the number valid for its own check.
        std::function<std::string()> typed;
        bool runs;
    };
    // Only the number exactly as shown may run the action. A blank before it is not trimmed away,
    // a 1 added behind it makes another number, and blanks or nothing at all are refused without
    // an error.
    const std::vector<Case> cases = {
        {"exact", [] { return game::ComputerUI::captchaCode; }, true},
        {"leading blank", [] { return " " + game::ComputerUI::captchaCode; }, false},
        {"other number", [] { return game::ComputerUI::captchaCode + "1"; }, false},
        {"blanks only", [] { return std::string("   "); }, false},
        {"nothing", [] { return std::string(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int runs = 0;
        game::ComputerUI::testCaptcha([&] { ++runs; });
        // Two frames let the list open and build its rows before they are searched.
        eng.step(0.02);
        eng.step(0.02);
        // The code is kept as text, and the conversion would throw if it were not a number. Its
        // value must lie within the two limits, both included.
        const int code = std::stoi(game::ComputerUI::captchaCode);
        EXPECT_GE(code, game::ComputerUI::CAPTCHA_MIN);
        EXPECT_LE(code, game::ComputerUI::CAPTCHA_MAX);
        auto lists = eng.findObjectsOfType<game::GenericListUI>();
        ASSERT_EQ(lists.size(), 1u);
        game::InputAndPreviewListItem* input = nullptr;
        game::LabelListItem* label = nullptr;
        // The rows are told apart by their type and not by their place, so the test does not
        // depend on the order in which the list shows them.
        for (game::GenericListItem* r : lists[0]->rows()) {
            if (auto* i = dynamic_cast<game::InputAndPreviewListItem*>(r)) input = i;
            if (auto* l = dynamic_cast<game::LabelListItem*>(r)) label = l;
        }
        ASSERT_NE(input, nullptr);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->gameObject().name(), "0");
        // The number in its colour, as the label shows the inline markup.
        EXPECT_NE(label->label->getText().find("FE9A2E>" + game::ComputerUI::captchaCode + "<"), std::string::npos)
            << label->label->getText();
        // The text is put in and the list's action triggered, as the player would do it. The list
        // closes for a wrong number as well, so only the run counter tells the rows apart.
        input->input->setText(c.typed());
        lists[0]->onActionClicked();
        eng.step(0.02);
        EXPECT_TRUE(eng.findObjectsOfType<game::GenericListUI>().empty());   // closed in every case
        EXPECT_EQ(runs, c.runs ? 1 : 0);
    }
    game::ZELUtil::inputable = false;
    l10n::Localization::shared().clear();
}

TEST_F(PhoneServices, SurveysOpenUnderThePlayersName) {
    auto& player = eng.createObject("Player").addComponent<game::PlayerAttackComponent>();
    player.nickName = "Bobby";
    game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(&player);
    // Analytics has to be ready before the surveys open, otherwise the "Surveys" event would be
    // lost and only the opening itself could be checked.
    PlatformServices::initAnalytics();
    PlatformServices::showSurveys();
    EXPECT_EQ(device->surveys().shownFor(), (std::vector<std::optional<std::string>>{"Bobby"}));
    EXPECT_EQ(device->analytics().eventNames(), Strings{"Surveys"});
    game::ZELUtil::cachedPlayer.reset();
}

} // namespace
