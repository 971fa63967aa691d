/*
 * Drives simulated phone services through a repeated pattern: script an outcome, make the call,
 * then run processEvents to deliver the answer. Answers wait in a queue owned by the phone, unless
 * a dispatcher is set to receive them instead. Callbacks therefore do not run inside the call that
 * asked for them, and several tests check the state both before and after the queue is run.
 * Analytics is the exception: it is built without a phone and records at once. Failures appear
 * either as a status handed to a callback or as a thrown ServiceError.
 */
#include "phone/Phone.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

using phone::Outcome;
using phone::SignInStatus;

TEST(PhoneGameService, SignInAnswersLaterWithTheScriptedOutcome) {
    struct Case {
        Outcome outcome;
        SignInStatus status;
        bool authenticated;
    };
    // Each outcome gets a new phone, so a successful sign-in cannot carry over into the failing
    // cases.
    for (const Case& c : {Case{Outcome::Succeed, SignInStatus::Success, true}, Case{Outcome::Fail, SignInStatus::Failed, false},
                          Case{Outcome::Cancel, SignInStatus::Canceled, false}}) {
        phone::Phone p;
        auto& gs = p.gameService();
        gs.setAccount("g-1", "Gamer");
        gs.setOutcome(c.outcome);
        std::optional<SignInStatus> got;
        gs.signIn([&](SignInStatus s) { got = s; });
        EXPECT_FALSE(got) << "answered inside the call";
        // processEvents returns how many answers it ran, so 1 also shows that nothing else was
        // queued.
        EXPECT_EQ(p.processEvents(), 1);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, c.status);
        EXPECT_EQ(gs.isAuthenticated(), c.authenticated);
        // The account was set before signing in, yet its id and name stay empty unless the sign-in
        // succeeds.
        EXPECT_EQ(gs.userId(), c.authenticated ? "g-1" : "");
        EXPECT_EQ(gs.displayName(), c.authenticated ? "Gamer" : "");
        EXPECT_EQ(gs.idToken().empty(), !c.authenticated);
    }
}

TEST(PhoneGameService, TokenOpensOnlyItsOwnIdOnItsOwnPlatform) {
    phone::Phone p, other;
    p.gameService().setAccount("g-1", "Gamer");
    // A null callback is allowed: the sign-in still completes when the events are processed.
    p.gameService().signIn(nullptr);
    p.processEvents();
    // Copied because the sign-out at the end empties the service's own token.
    const std::string token = p.gameService().idToken();
    EXPECT_TRUE(p.gameService().verifyToken("g-1", token));
    EXPECT_FALSE(p.gameService().verifyToken("g-2", token));
    // Neither phone was given a key, and a token from one does not verify on the other, so phones
    // do not share a default key.
    EXPECT_FALSE(other.gameService().verifyToken("g-1", token));
    std::string flipped = token;
    // Picks a replacement that is sure to differ: 'a' becomes 'b', and anything else becomes 'a'.
    flipped[0] = flipped[0] == 'a' ? 'b' : 'a';
    EXPECT_FALSE(p.gameService().verifyToken("g-1", flipped));
    EXPECT_FALSE(p.gameService().verifyToken("g-1", ""));
    EXPECT_FALSE(p.gameService().verifyToken("", token));
    p.gameService().signOut();
    EXPECT_EQ(p.gameService().idToken(), "");
}

TEST(PhoneGameService, SharedKeyLetAnotherProcessCheckTheToken) {
    const std::string hex(64, 'a');
    phone::Phone p;
    // The two refusals differ: "abc" has the wrong length, while 64 times 'z' has the right length
    // but no hex digits.
    EXPECT_FALSE(p.gameService().setKeyHex("abc"));
    EXPECT_FALSE(p.gameService().setKeyHex(std::string(64, 'z')));
    ASSERT_TRUE(p.gameService().setKeyHex(hex));
    p.gameService().setAccount("g-9", "Nine");
    p.gameService().signIn(nullptr);
    p.processEvents();
    const auto key = phone::GameService::keyFromHex(hex);
    ASSERT_TRUE(key);
    // The token depends only on the id and the key, so code holding the same key can compute it
    // without a phone or a sign-in.
    EXPECT_EQ(phone::GameService::tokenFor("g-9", *key), p.gameService().idToken());
    EXPECT_NE(phone::GameService::tokenFor("g-8", *key), p.gameService().idToken());
    EXPECT_EQ(phone::parseOutcome("cancel"), std::optional<Outcome>(Outcome::Cancel));
    EXPECT_EQ(phone::parseOutcome("maybe"), std::nullopt);
}

TEST(PhonePush, TokenFollowsTheStartAndMessagesReachTheHandler) {
    phone::Phone p;
    std::vector<std::string> tokens;
    std::vector<std::string> senders;
    p.push().setToken("t-1");
    p.push().start([&](const std::string& t) { tokens.push_back(t); },
                   [&](const phone::PushMessage& m) { senders.push_back(m.from); });
    // start() only queues the token; the handler hears it on the next processEvents.
    EXPECT_TRUE(tokens.empty());
    p.processEvents();
    EXPECT_EQ(tokens, std::vector<std::string>{"t-1"});
    p.push().deliver({std::nullopt, "srv", {}});
    // A rotated token goes to the handler given to start(), so the app need not register again.
    p.push().rotateToken("t-2");
    p.processEvents();
    EXPECT_EQ(senders, std::vector<std::string>{"srv"});
    EXPECT_EQ(tokens, (std::vector<std::string>{"t-1", "t-2"}));

    phone::Phone failing;
    failing.push().setFailOnStart(true);
    // This failure is thrown by start() itself and does not wait for processEvents.
    EXPECT_THROW(failing.push().start(nullptr, nullptr), phone::ServiceError);
    phone::Phone tokenless;
    tokenless.push().setToken(std::nullopt);
    bool any = false;
    tokenless.push().start([&](const std::string&) { any = true; }, nullptr);
    tokenless.processEvents();
    // Without a token the start succeeds but the token handler is not called, not even with an
    // empty string.
    EXPECT_FALSE(any);
}

TEST(PhoneAccounts, ChooserPickJoinsTheAccountsOnceItCloses) {
    phone::Phone p;
    p.accounts().setNoAnswer();
    EXPECT_EQ(p.accounts().getAccounts(), std::nullopt);
    p.accounts().setChooserPick("New@x.org");
    p.accounts().chooseAccount();
    // The pick is already scripted, but it becomes visible only when the queued closing of the
    // chooser is processed.
    EXPECT_EQ(p.accounts().getAccounts(), std::nullopt);
    p.processEvents();
    EXPECT_EQ(p.accounts().getAccounts(), std::optional<std::string>("New@x.org"));

    phone::Phone q;
    q.accounts().setAccounts({"a@x.org", "b@x.org"});
    q.accounts().setChooserPick(std::nullopt);  // dismissed
    q.accounts().chooseAccount();
    q.processEvents();
    // Several accounts come back as one comma-separated string, in the order they were set; a
    // dismissed chooser leaves them unchanged.
    EXPECT_EQ(q.accounts().getAccounts(), std::optional<std::string>("a@x.org,b@x.org"));
    // Counts openings, so a dismissed chooser is included.
    EXPECT_EQ(q.accounts().chooserCount(), 1);
}

TEST(PhoneReview, RequestThenLaunchReportTheirOutcomes) {
    struct Case {
        Outcome request, launch;
        bool requestOk, launchOk;
    };
    // In the third case the launch is scripted to succeed but must still report false, because the
    // failed request decides first.
    for (const Case& c : {Case{Outcome::Succeed, Outcome::Succeed, true, true}, Case{Outcome::Succeed, Outcome::Fail, true, false},
                          Case{Outcome::Fail, Outcome::Succeed, false, false}}) {
        phone::Phone p;
        p.review().setRequestOutcome(c.request);
        p.review().setLaunchOutcome(c.launch);
        std::optional<bool> requested, launched;
        p.review().requestFlow([&](bool ok, phone::StoreReview::FlowInfo info) {
            requested = ok;
            // a failed request gives no flow to launch
            p.review().launchFlow(info, [&](bool done) { launched = done; });
        });
        p.processEvents();
        // The launch is queued from inside the request's callback, so a second pass makes sure its
        // answer is delivered too.
        p.processEvents();
        // An empty optional does not equal false, so the false cases also prove that the callback
        // ran.
        EXPECT_EQ(requested, c.requestOk);
        EXPECT_EQ(launched, c.launchOk);
    }
}

TEST(PhoneAnalytics, RecordsOnlyWhileCollectingAndFailsLoudly) {
    phone::Analytics a;
    // Logged before collection is enabled, so it is dropped, not kept for later: "early" is
    // missing from the names below.
    a.logEvent("early");
    a.setCollectionEnabled(true);
    a.logEvent("GameStart");
    a.logEarnVirtualCurrency(25);
    a.setUserId("Bobby");
    a.logLogin();
    EXPECT_EQ(a.eventNames(), (std::vector<std::string>{"GameStart", "earn_virtual_currency", "login"}));
    EXPECT_EQ(a.events()[1].parameters.at("amount"), 25);
    EXPECT_EQ(a.userId(), std::optional<std::string>("Bobby"));

    a.setFailing(true);
    EXPECT_THROW(a.logEvent("lost"), phone::ServiceError);
    EXPECT_THROW(a.setUserId("Other"), phone::ServiceError);
    // A call that throws leaves nothing behind: there are still three events, and the user id is
    // the earlier one.
    EXPECT_EQ(a.events().size(), 3u);
    EXPECT_EQ(a.userId(), std::optional<std::string>("Bobby"));
}

TEST(PhoneDispatch, AnswersGoToTheDispatcherAndDieWithTheirPhone) {
    // Declared outside the inner scope so that the queued answer outlives the phone that produced
    // it.
    std::vector<std::function<void()>> queue;
    bool answered = false;
    {
        phone::Phone p;
        p.setDispatcher([&](std::function<void()> f) { queue.push_back(std::move(f)); });
        p.gameService().signIn([&](SignInStatus) { answered = true; });
        // With a dispatcher set, the answer bypasses the phone's own queue and is handed over
        // immediately.
        EXPECT_EQ(p.pendingCount(), 0u);
        ASSERT_EQ(queue.size(), 1u);
    }
    queue.front()();  // the phone is gone: nothing runs, nothing breaks
    EXPECT_FALSE(answered);
}

TEST(PhoneAnalytics, LevelUpIsThePredefinedEventWithoutParameters) {
    phone::Analytics a;
    a.logLevelUp();
    EXPECT_TRUE(a.events().empty()) << "not collecting yet";
    a.setCollectionEnabled(true);
    a.logLevelUp();
    ASSERT_EQ(a.events().size(), 1u);
    // The level-up made before collection was enabled is not added later, so this is the first and
    // only event.
    EXPECT_EQ(a.events()[0], (phone::AnalyticsEvent{"level_up", {}}));
    a.setFailing(true);
    EXPECT_THROW(a.logLevelUp(), phone::ServiceError);
}

TEST(PhoneOfferWall, CompletedActionsAreRecordedWithTheUserAtThatTime) {
    phone::Phone p;
    auto& wall = p.offerWall();
    EXPECT_FALSE(wall.userId());
    wall.actionComplete("beat-npc");
    wall.setUserId("Skater");
    wall.setUserLevel(7);
    wall.actionComplete("beat-player");
    wall.setUserLevel(8);
    using Done = phone::OfferWall::CompletedAction;
    // Each action keeps a copy of the user and level as they were: the first has neither, and the
    // second stays at 7 although the level is 8 by the time of the check.
    const std::vector<Done> expected = {Done{"beat-npc", std::nullopt, std::nullopt}, Done{"beat-player", "Skater", 7}};
    EXPECT_EQ(wall.completedActions(), expected);
    EXPECT_EQ(wall.userId(), "Skater");
    EXPECT_EQ(wall.userLevel(), 8);
}

TEST(PhoneOfferWall, PlacementsShowOnlyReadyContentAndHandlersAddUp) {
    phone::Phone p;
    auto& wall = p.offerWall();
    std::vector<std::string> heard;
    phone::OfferWall::Handlers h;
    h.onConnected = [&] { heard.push_back("connected"); };
    h.onContentReady = [&](const std::string& name) { heard.push_back("ready " + name); };
    h.onRequestFailure = [&](const std::string& name, const std::string&) { heard.push_back("failed " + name); };
    h.onVideoError = [&](const std::string& name, const std::string&) { heard.push_back("video " + name); };
    wall.hook(h);
    wall.connect();
    wall.setPlacementResult("B", phone::OfferWall::PlacementResult::RequestFails);
    wall.setPlacementResult("C", phone::OfferWall::PlacementResult::VideoFails);
    // "A" has no scripted result and so shows the default, which is ready content.
    for (const char* name : {"A", "B", "C"}) wall.requestContent(name);
    EXPECT_TRUE(heard.empty()) << "answered inside the call";
    p.processEvents();
    EXPECT_EQ(heard, (std::vector<std::string>{"connected", "ready A", "failed B", "video C"}));
    wall.setUserId("Skater");
    // The request for "B" failed, so showing it does nothing and leaves no entry in shown().
    wall.showContent("B");
    wall.showContent("A");
    EXPECT_EQ(wall.shown(), (std::vector<phone::OfferWall::Shown>{{"A", "Skater"}}));

    wall.hook(h);   // a second hook: each event twice
    // Clears only the test's list; both hooks stay registered.
    heard.clear();
    wall.requestContent("A");
    p.processEvents();
    EXPECT_EQ(heard, (std::vector<std::string>{"ready A", "ready A"}));
}

TEST(PhoneAdverts, LoadsAnswerLaterAndADroppedAdvertHearsNothing) {
    phone::Phone p;
    auto& ads = p.adverts();
    int loaded = 0, failed = 0;
    std::optional<phone::AdReward> reward;
    auto rewarded = ads.createRewarded("unit-r");
    rewarded->onAdLoaded = [&] { ++loaded; };
    rewarded->onUserEarnedReward = [&](const phone::AdReward& r) { reward = r; };
    rewarded->show();   // not loaded: nothing
    rewarded->loadAd({});
    EXPECT_EQ(loaded, 0);
    p.processEvents();
    ASSERT_EQ(loaded, 1);
    rewarded->show();
    p.processEvents();
    ASSERT_TRUE(reward);
    EXPECT_EQ(reward->amount, 5);
    // show() was called twice, but the call made before loading is not counted.
    EXPECT_EQ(ads.showCount(phone::AdFormat::Rewarded), 1);

    ads.setLoadOutcome(phone::AdFormat::Interstitial, Outcome::Fail);
    auto interstitial = ads.createInterstitial("unit-i");
    interstitial->onAdFailedToLoad = [&](const phone::AdError&) { ++failed; };
    interstitial->loadAd({});
    interstitial->loadAd({});
    interstitial.reset();   // the game made a new one before the answers came
    // Both answers are still queued and counted after the advert is gone; they just no longer
    // reach its handler.
    EXPECT_EQ(p.processEvents(), 2);
    EXPECT_EQ(failed, 0);
    // Loads are counted when requested, whatever their outcome.
    EXPECT_EQ(ads.loadCount(phone::AdFormat::Interstitial), 2);
}

TEST(PhoneAdverts, AppOpenAdvertPresentsOrFailsAndClosesOnTheScript) {
    phone::Phone p;
    auto& ads = p.adverts();
    std::shared_ptr<phone::AppOpenAd> ad;
    ads.loadAppOpen("unit-o", phone::ScreenOrientation::LandscapeLeft, {},
                    [&](std::shared_ptr<phone::AppOpenAd> a, std::optional<phone::AdError> e) {
                        EXPECT_FALSE(e);
                        // The test keeps the advert through this pointer, and resetting it later
                        // is what drops the advert.
                        ad = std::move(a);
                    });
    p.processEvents();
    ASSERT_TRUE(ad);
    EXPECT_EQ(ads.loads().back().orientation, phone::ScreenOrientation::LandscapeLeft);
    std::vector<std::string> heard;
    ad->onAdDidPresentFullScreenContent = [&] { heard.push_back("presented"); };
    ad->onAdFullScreenContentClosed = [&] { heard.push_back("closed"); };
    ad->onAdFullScreenContentFailed = [&](const phone::AdError&) { heard.push_back("failed"); };
    ad->onAdPaid = [&](const phone::AdValue& v) { heard.push_back(v.currencyCode + std::to_string(v.value)); };
    ad->show();
    p.processEvents();
    EXPECT_TRUE(ads.appOpenOnScreen());
    // Closing is queued like the other answers, so the screen is checked only after processEvents.
    ads.closeAppOpenAd();
    p.processEvents();
    EXPECT_FALSE(ads.appOpenOnScreen());
    ads.setPresentOutcome(Outcome::Fail);
    ad->show();
    p.processEvents();
    // The paid entry joins currency code and value, "USD" and 1500. It follows "presented" within
    // the same show, and the failed second show adds only "failed", with no payment or close.
    EXPECT_EQ(heard, (std::vector<std::string>{"presented", "USD1500", "closed", "failed"}));
    // Closing after the game dropped the advert reaches nobody.
    ads.setPresentOutcome(Outcome::Succeed);
    ad->show();
    // Dropped after show() but before its events run; the advert must not be left holding the
    // screen.
    ad.reset();
    p.processEvents();
    EXPECT_FALSE(ads.appOpenOnScreen());
}

TEST(PhoneActivity, AnswersByNameAndThrowsForUnknownOrFailingMethods) {
    phone::Phone p;
    p.accounts().setAccounts({"a@x.org", "b@x.org"});
    // call() returns a variant, and std::get throws if the method answered with another type, so
    // the result type is checked as well.
    EXPECT_EQ(std::get<std::string>(p.activity().call("getAccounts", {})), "a@x.org,b@x.org");
    p.push().setAvailable(true);
    EXPECT_EQ(std::get<bool>(p.activity().call("isGCM", {})), true);
    p.activity().call("loadADMToken", {});
    EXPECT_EQ(p.admRegistrations(), 1);
    EXPECT_THROW(p.activity().call("noSuchMethod", {}), phone::ServiceError);
    p.activity().setFailing("isGCM", true);
    EXPECT_THROW(p.activity().call("isGCM", {}), phone::ServiceError);
    // Calls are recorded before they can fail: getAccounts, isGCM, loadADMToken, the unknown name
    // and the failing isGCM make five.
    EXPECT_EQ(p.activity().calls().size(), 5u);
}

} // namespace
