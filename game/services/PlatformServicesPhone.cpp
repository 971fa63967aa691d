/*
 * Connects the game to the phone: analytics, game-service sign-in and scores, push messages, calls
 * into the game's activity, remembered e-mail addresses, the in-app review and links. Platform
 * calls go through one shared phone object, built on first use or set from outside, and answers
 * such as those of the review flow come back through callbacks. Run state lies in file-level
 * variables and static flags that resetPhoneRun clears, while the e-mail addresses lie in the
 * stored preferences and outlast it. On the default build analytics must start before push
 * messaging is set up.
 */
#include "services/PlatformServices.h"

#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Routine.h"
#include "ui/MessageUI.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "phone/Phone.h"

#include <algorithm>
#include <cctype>

namespace game {

namespace {

std::shared_ptr<phone::Phone> thePhone;
std::optional<phone::StoreReview::FlowInfo> reviewInfo;  // held between the flow's request and its launch
bool reviewRunning = false;

bool isEditor() {
    engine::Engine* e = engine::Engine::currentOrNull();
    return e && e->device().isEditor;
}

// Stands in for a null argument pointer, so both activity helpers can pass a vector in either
// case.
std::vector<std::string> noArguments;

bool isAmazonBuild() {
    const auto config = ZELUtil::getDevConfig();
    return config && config->isAmazonVersion;
}

// Null while no engine exists. The users below check for it: readers then give none and writers do
// nothing.
engine::Prefs* prefs() {
    engine::Engine* e = engine::Engine::currentOrNull();
    return e ? &e->prefs() : nullptr;
}

std::string lowerCase(std::string text) {
    // The unsigned char matters: std::tolower and std::isspace are undefined for negative values,
    // which a plain char can hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Empty text counts as blank too, because all_of is true for an empty range; getDeviceAccounts
// relies on this to skip empty pieces.
bool isBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// An empty stored text counts as none. The setters store an address as given, so it is lower-cased
// here, which lets getDeviceAccounts compare addresses with a plain ==.
std::optional<std::string> storedAddress(std::string_view key) {
    engine::Prefs* p = prefs();
    if (!p) return std::nullopt;
    std::string text = p->getString(key);
    if (text.empty()) return std::nullopt;
    return lowerCase(std::move(text));
}

// Analytics calls never reach the caller's frame as errors.
template <class F>
void quietly(F&& call) {
    // Drops only what derives from std::exception; anything else thrown still reaches the caller.
    try {
        call();
    } catch (const std::exception&) {
    }
}

constexpr std::string_view SOCIAL_PAGE = "https://social.marrowby.example/marrowby";
constexpr std::string_view SOCIAL_APP_PROFILE = "social://page/4242";
constexpr std::string_view COMMUNITY_PAGE = "https://community.marrowby.example/";
constexpr std::string_view PHOTO_PAGE = "https://photos.marrowby.example/marrowby";
constexpr std::string_view VIDEO_CHANNEL = "https://video.marrowby.example/marrowby";
constexpr std::string_view TUTORIALS_SITE = "https://www.marrowby.example/tutorials";
constexpr std::string_view PACKAGE_VRK = "com.marrowby.vrk";
constexpr std::string_view PACKAGE_QOR = "com.marrowby.qor";

} // namespace

// ---- the phone

phone::Phone& PlatformServices::phone() {
    // Do not keep the returned reference across setPhone or resetPhoneRun: both let go of this
    // object, and the next call may give another one.
    if (!thePhone) {
        thePhone = std::make_shared<phone::Phone>();
        // The platform answers on a later frame, through the utility service that outlives scenes.
        thePhone->setDispatcher([](std::function<void()> answer) {
            // Without the utility service the answer runs at once, possibly inside the call that
            // asked, so a caller must have its state ready before it asks.
            if (ZELUtil* util = ZELUtil::getInstance()) util->invokeLater(std::move(answer), 0);
            else answer();
        });
    }
    return *thePhone;
}

void PlatformServices::setPhone(std::shared_ptr<phone::Phone> p) {
    // A null phone is allowed: the next phone() call then builds the default one.
    thePhone = std::move(p);
    resetOfferRun();   // the new phone's offer wall has none of the handlers
}

bool PlatformServices::isVrkEdition() {
    engine::Engine* e = engine::Engine::currentOrNull();
    // Looks for ".qor" anywhere in the package id, so "com.marrowby.qor" gives false. With no
    // engine the answer is true.
    return !e || e->device().packageId.find(".qor") == std::string::npos;
}

void PlatformServices::resetPhoneRun() {
    // Also ends a review that is still waiting: once nobody else owns the phone, the routine's
    // weak pointer expires and its wait is over.
    thePhone.reset();
    analyticsReady = false;
    leaderboardsAsked = false;
    permissionsAsked.clear();
    pushInitDone = false;
    gcmAsked = false;
    pushToken.clear();
    reviewInfo.reset();
    reviewRunning = false;
}

// ---- the game's activity

void PlatformServices::callActivity(std::string_view method, const std::vector<std::string>* arguments) {
    // Returns before phone() is touched, so in the editor this call does not even build the
    // default phone.
    if (isEditor()) return;
    try {
        phone().activity().call(method, arguments ? *arguments : noArguments);
    } catch (const std::exception& e) {
        engine::Log::warning("activity call " + std::string(method) + " failed: " + e.what());
    }
}

template <class T>
std::optional<T> PlatformServices::callActivityReturning(std::string_view method, const std::vector<std::string>* arguments) {
    // Has no editor check of its own, unlike callActivity; isGcmAvailable and getDeviceAccounts
    // make that check before they call.
    try {
        phone::Activity::Value answer = phone().activity().call(method, arguments ? *arguments : noArguments);
        // Nothing is converted: an answer of text "true" asked for as bool gives none.
        if (const T* value = std::get_if<T>(&answer)) return *value;
    } catch (const std::exception& e) {
        engine::Log::warning("activity call " + std::string(method) + " failed: " + e.what());
    }
    return std::nullopt;
}

// The template's body is visible only in this file, so the types that other files ask for must be
// instantiated here. Using a further type elsewhere would compile but fail to link.
template std::optional<bool> PlatformServices::callActivityReturning<bool>(std::string_view, const std::vector<std::string>*);
template std::optional<std::string> PlatformServices::callActivityReturning<std::string>(std::string_view,
                                                                                         const std::vector<std::string>*);

// ---- analytics

void PlatformServices::initAnalytics() {
    // Leaves analyticsReady false, which is what turns off the event, user and login calls on this
    // build.
    if (isAmazonBuild()) return;
    try {
        phone().analytics().setCollectionEnabled(true);
        // Set only after the service has taken the call, so a start that throws leaves analytics
        // off.
        analyticsReady = true;
    } catch (const std::exception& e) {
        engine::Log::error(std::string("analytics could not start: ") + e.what());
    }
}

void PlatformServices::setAnalyticsUserId(std::string_view id) {
    if (analyticsReady) quietly([&] { phone().analytics().setUserId(id); });
}

void PlatformServices::logAnalyticsLogin() {
    if (analyticsReady) quietly([] { phone().analytics().logLogin(); });
}

bool PlatformServices::logTutorialBegin() {
    // Not being ready counts as success, so false always means that the service threw and a caller
    // can take it as a reason to try again.
    if (!analyticsReady) return true;
    try {
        phone().analytics().logTutorialBegin();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool PlatformServices::logTutorialComplete() {
    if (!analyticsReady) return true;
    try {
        phone().analytics().logTutorialComplete();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- game service

void PlatformServices::signInToGameService(std::function<void(phone::SignInStatus)> done) {
    phone().gameService().signIn(std::move(done));
}

bool PlatformServices::isGameServiceAuthenticated() { return phone().gameService().isAuthenticated(); }
std::string PlatformServices::getGameServiceUserId() { return phone().gameService().userId(); }
std::string PlatformServices::getGameServiceDisplayName() { return phone().gameService().displayName(); }
std::string PlatformServices::getGameServiceToken() { return phone().gameService().idToken(); }

void PlatformServices::showLeaderboards() {
    if (isAmazonBuild()) {
        phone().gameService().showLeaderboards();
        return;
    }
    leaderboardsAsked = true;
}

void PlatformServices::submitScore(std::string_view leaderboard, std::int32_t score, std::string_view) {
    // The build check sits here, so the four report methods only need to find a player. On other
    // builds the score is dropped.
    if (isAmazonBuild()) phone().gameService().submitScore(leaderboard, static_cast<std::int64_t>(score));
}

void PlatformServices::reportMoneyScore() {
    // Without a player nothing is sent, rather than a score of 0; the other report methods do the
    // same.
    if (PlayerAttackComponent* p = ZELUtil::getPlayer()) submitScore(MONEY_LEADERBOARD, p->getLunchMoney());
}

void PlatformServices::reportBeatDownsScore() {
    if (PlayerAttackComponent* p = ZELUtil::getPlayer()) submitScore(BEAT_DOWNS_LEADERBOARD, p->getBeatDowns());
}

void PlatformServices::reportQuestCreationsScore() {
    if (PlayerAttackComponent* p = ZELUtil::getPlayer()) submitScore(QUEST_CREATIONS_LEADERBOARD, p->questsCreated);
}

void PlatformServices::reportLevelScore() {
    if (PlayerAttackComponent* p = ZELUtil::getPlayer()) submitScore(LEVEL_LEADERBOARD, p->getLevel());
}

// ---- push messaging

void PlatformServices::initPushMessaging() {
    if (pushInitDone) return;
    // Set before the checks below, so the first call uses up the run's one attempt even if
    // analytics is not ready. Call initAnalytics first on the default build.
    pushInitDone = true;
    if (isAmazonBuild()) {
        // Does not look at analyticsReady, which stays false on this build.
        callActivity("loadADMToken");
        return;
    }
    if (!analyticsReady) return;
    phone().push().start([](const std::string& token) { onTokenReceived(token); },
                         [](const phone::PushMessage& message) { onMessageReceived(message); });
}

void PlatformServices::onTokenReceived(const std::string& token) {
    // The token addresses this phone: it is kept, not written to the log.
    engine::Log::info("Received Registration Token");
    // A later token replaces the earlier one, and the subscriptions below are made again for it.
    pushToken = token;
    // The test topic is for developers' phones, chosen by the build, never by a name someone types.
    const auto config = ZELUtil::getDevConfig();
    if (config && config->subscribePushTestTopic) phone().push().subscribe("testTopic");
    phone().push().subscribe("rewards");
}

void PlatformServices::onMessageReceived(const phone::PushMessage& message) {
    engine::Log::info("Received a new message");
    if (message.notification) {
        engine::Log::info("title: " + message.notification->title);
        engine::Log::info("body: " + message.notification->body);
    }
    if (!message.from.empty()) engine::Log::info("from: " + message.from);
    if (!message.data.empty()) {
        // Values can carry what addresses this player; the keys are enough to trace a message.
        engine::Log::info("data:");
        for (const auto& entry : message.data) engine::Log::info("  " + entry.first);
    }
}

bool PlatformServices::isGcmAvailable() {
    // A second call gives false even if the first gave true, so a caller must keep the answer. The
    // flag is set before the editor check, so asking in the editor counts as well; resetPhoneRun
    // allows a new ask.
    if (gcmAsked) return false;
    gcmAsked = true;
    if (isEditor()) return false;
    return callActivityReturning<bool>("isGCM").value_or(false);
}

// ---- accounts and e-mail preferences

std::vector<std::string> PlatformServices::getDeviceAccounts() {
    std::vector<std::string> list;
    const std::optional<std::string> answer = isEditor() ? std::nullopt : callActivityReturning<std::string>("getAccounts");
    if (answer) {
        std::string_view rest = *answer;
        // Splits at commas: "Ann,,bob" gives the pieces "Ann", "" and "bob", and the list gets
        // "ann" and "bob". The last piece has no comma after it, so substr takes the whole rest
        // and the loop ends only after handling it. Blanks around a piece are not trimmed.
        while (true) {
            const std::size_t comma = rest.find(',');
            const std::string_view piece = rest.substr(0, comma);
            if (!isBlank(piece)) {
                list.push_back(lowerCase(std::string(piece)));
                // Each piece overwrites the one before, so the last account stays as the system
                // address; in the example that is "bob".
                setSystemEmail(piece);
            }
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    // Read after the loop, so the system address is the one just stored and is found in the list
    // instead of being added twice. If the activity gave no answer, the addresses remembered
    // earlier still fill the list.
    for (const auto& remembered : {getSystemEmail(), getVerifiedEmail()}) {
        if (remembered && !isBlank(*remembered) && std::find(list.begin(), list.end(), *remembered) == list.end())
            list.push_back(*remembered);
    }
    return list;
}

void PlatformServices::chooseAccount() { callActivity("newChooseAccountIntent"); }

void PlatformServices::setVerifiedEmail(std::string_view address) {
    // A guest name only turns the preference off. It is not stored, and a verified address from
    // before stays. The comparison is case-sensitive.
    if (address.starts_with(GUEST_MARKER)) {
        setEmailPreferred(false);
        return;
    }
    setEmailPreferred(true);
    if (engine::Prefs* p = prefs()) p->setString("verifiedEmailAddress", address);
}

bool PlatformServices::isEmailPreferred() {
    engine::Prefs* p = prefs();
    // A stored choice wins over the addresses, and only the value 1 means yes. Without a choice,
    // having a verified address decides.
    if (p && p->hasKey("preferEmail")) return p->getInt("preferEmail") == 1;
    return getVerifiedEmail().has_value();
}

void PlatformServices::setEmailPreferred(bool preferred) {
    if (engine::Prefs* p = prefs()) p->setInt("preferEmail", preferred ? 1 : 0);
}

std::optional<std::string> PlatformServices::getVerifiedEmail() { return storedAddress("verifiedEmailAddress"); }
std::optional<std::string> PlatformServices::getSystemEmail() { return storedAddress("systemEmailAddress"); }

void PlatformServices::setSystemEmail(std::string_view address) {
    if (engine::Prefs* p = prefs()) p->setString("systemEmailAddress", address);
}

void PlatformServices::forgetEmails() {
    // The "preferEmail" choice is not deleted, so it goes on deciding isEmailPreferred.
    if (engine::Prefs* p = prefs()) {
        p->deleteKey("verifiedEmailAddress");
        p->deleteKey("systemEmailAddress");
    }
}

// ---- review

void PlatformServices::initReview() { phone(); }

bool PlatformServices::isReviewRunning() { return reviewRunning; }

void PlatformServices::requestReview() {
    // Two flows at once would share the held flow and could earn the reward twice.
    if (reviewRunning) return;
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    util->startRoutine(ReviewAPI());
}

engine::Routine PlatformServices::ReviewAPI() {
    reviewRunning = true;
    // The flag goes with the routine, also when its object ends it half-way.
    struct Running {
        // Runs on each co_return below and also when the coroutine frame is destroyed while
        // waiting. Without it, one broken-off review would block requestReview until the run is
        // reset.
        ~Running() { reviewRunning = false; }
    } running;
    // Weak, so the routine does not keep a replaced phone alive, and expiry ends a wait whose
    // answer may never come. It is taken before phone() is called here, so the phone must exist by
    // now: an empty pointer counts as expired at once. That is why initReview builds the phone
    // early.
    std::weak_ptr<phone::Phone> device = thePhone;
    // Shared with the callback, because the answer may come after the routine and its locals are
    // gone. The outer optional is empty until there is an answer, and the bool inside tells
    // whether the request succeeded.
    auto requested = std::make_shared<std::optional<std::pair<bool, phone::StoreReview::FlowInfo>>>();
    phone().review().requestFlow([requested](bool ok, phone::StoreReview::FlowInfo info) { *requested = {ok, info}; });
    // Named waits: GCC 12 mishandles lambdas with captures built inside a co_await expression.
    std::function<bool()> requestDone = [requested, device] { return requested->has_value() || device.expired(); };
    co_await engine::until(requestDone);
    // Ends here both when the phone went away without answering and when it refused the flow.
    if (!requested->has_value() || !(*requested)->first) co_return;
    reviewInfo = (*requested)->second;
    auto launched = std::make_shared<std::optional<bool>>();
    phone().review().launchFlow(*reviewInfo, [launched](bool ok) { *launched = ok; });
    std::function<bool()> launchDone = [launched, device] { return launched->has_value() || device.expired(); };
    co_await engine::until(launchDone);
    reviewInfo.reset();
    // An unanswered launch counts as failed, so a phone that went away earns no reward.
    if (!launched->value_or(false)) co_return;
    // The reward follows every launch that ends without an error, whatever the player chose.
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    ZELUtil* util = ZELUtil::getInstance();
    if (!player || !util) co_return;
    engine::Ref<PlayerAttackComponent> who(player);
    util->invokeLater([who] {
        // Checked again, because five seconds lie between the launch and this call and the player
        // may have left.
        PlayerAttackComponent* p = who.get();
        NetworkCore* hub = p ? p->getNetworkCore() : nullptr;
        // Claim number 3 belongs to the range 1 to 3 that the rewarded advert avoids by starting
        // its random numbers at 4. Keep the two apart if either changes.
        if (hub) hub->adReward("VIP Token", 15, 3);
    }, 5);
}

void PlatformServices::inviteFriends(std::string_view) {
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    const std::string title = MessageUI::translateWithArg("inviteFriendsTitle", std::nullopt);
    std::string text = MessageUI::translateWithArg("inviteFriendsText", player ? std::optional<std::string_view>(player->nickName) : std::nullopt);
    // The size check is needed because resize would pad a shorter text with null characters up to
    // 100.
    if (text.size() > 100) text.resize(100);
    // Nothing shares them yet.
    (void)title;
}

// ---- links

std::string PlatformServices::getStorePageUrl() {
    // The package comes from the two constants, not from the device's own id: an id such as
    // "com.marrowby.qor.test" still leads to the page of PACKAGE_QOR.
    const std::string_view package = isVrkEdition() ? PACKAGE_VRK : PACKAGE_QOR;
    if (isAmazonBuild()) return "amzn://apps/android?p=" + std::string(package);
    return "https://play.google.com/store/apps/details?id=" + std::string(package);
}

void PlatformServices::openStorePage() { openUrl(getStorePageUrl()); }
void PlatformServices::openTutorialsSite() { openUrl(TUTORIALS_SITE); }
std::string PlatformServices::getSocialPageUrl() { return std::string(SOCIAL_PAGE); }
std::string PlatformServices::getSocialAppProfileUrl() { return std::string(SOCIAL_APP_PROFILE); }
std::string PlatformServices::getCommunityUrl() { return std::string(COMMUNITY_PAGE); }
std::string PlatformServices::getPhotoPageUrl() { return std::string(PHOTO_PAGE); }
std::string PlatformServices::getVideoChannelUrl() { return std::string(VIDEO_CHANNEL); }
// openStorePage and openTutorialsSite end here too, so a phone given to setPhone receives the
// links they open.
void PlatformServices::openUrl(std::string_view address) { phone().openUrl(address); }

} // namespace game
