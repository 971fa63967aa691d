#pragma once
// Phone services as the game sees them: game-service sign-in and scores, push messaging, the phone's
// accounts, the in-app store review, the address opener, analytics, the offer wall, surveys, adverts and
// the game's own activity. Headless stand-ins:
// each one records what it was asked and is scripted for how it answers, so tests and the demo can drive
// every outcome.
//
// The platform answers later, never inside the call that asked: answers are posted to the dispatcher (the
// game hands its next-frame queue over) or, without one, wait for `processEvents`.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace phone {

// How a scripted platform call ends.
enum class Outcome { Succeed, Fail, Cancel };

// "succeed", "fail" or "cancel" (the demo's settings); none for any other text.
std::optional<Outcome> parseOutcome(std::string_view text);

// Thrown by a stand-in scripted to fail the way the real service throws.
struct ServiceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Phone;

// ---- game service -----------------------------------------------------------------------------------

enum class SignInStatus { Success, Failed, Canceled };

// The phone's game-service account. A signed-in account comes with a token for its id that only this
// platform can issue; a server checks it with `verifyToken` (the same key) before it takes the id.
class GameService {
public:
    explicit GameService(Phone& phone);

    // Configures and activates the client and signs in; `done` runs when the platform answers.
    void signIn(std::function<void(SignInStatus)> done);
    bool isAuthenticated() const { return authenticated_; }
    const std::string& userId() const { return authenticated_ ? userId_ : empty_; }
    const std::string& displayName() const { return authenticated_ ? displayName_ : empty_; }
    // The platform's token for the signed-in id; empty while signed out.
    std::string idToken() const;
    void signOut() { authenticated_ = false; }

    // Scores and the leaderboard overlay.
    void submitScore(std::string_view leaderboard, std::int64_t score);
    void showLeaderboards() { ++leaderboardShows_; }

    // True when `token` is this platform's token for `id`.
    bool verifyToken(std::string_view id, std::string_view token) const;
    // The signing key, random per phone; a demo gives the client's phone and the server's check the same
    // key (32 bytes as 64 hex digits). False, key unchanged, for anything else.
    bool setKeyHex(std::string_view hex);
    // The token for `id` under `key`, for a check that runs apart from the phone (another process).
    static std::string tokenFor(std::string_view id, const std::vector<unsigned char>& key);
    static std::optional<std::vector<unsigned char>> keyFromHex(std::string_view hex);

    // ---- scripting and records
    void setAccount(std::string id, std::string displayName);
    void setOutcome(Outcome outcome) { outcome_ = outcome; }
    int signInCount() const { return signIns_; }
    int leaderboardShows() const { return leaderboardShows_; }
    const std::vector<std::pair<std::string, std::int64_t>>& scores() const { return scores_; }

private:
    Phone& phone_;
    std::vector<unsigned char> key_;
    Outcome outcome_ = Outcome::Succeed;
    std::string userId_ = "gs-player-1";
    std::string displayName_ = "Player One";
    bool authenticated_ = false;
    int signIns_ = 0;
    int leaderboardShows_ = 0;
    std::vector<std::pair<std::string, std::int64_t>> scores_;
    static inline const std::string empty_;
};

// ---- push messaging ---------------------------------------------------------------------------------

struct PushMessage {
    struct Notification {
        std::string title;
        std::string body;
    };
    std::optional<Notification> notification;
    std::string from;
    std::vector<std::pair<std::string, std::string>> data;
};

class PushMessaging {
public:
    explicit PushMessaging(Phone& phone) : phone_(phone) {}

    using TokenHandler = std::function<void(const std::string& token)>;
    using MessageHandler = std::function<void(const PushMessage&)>;
    // Hooks the token and message events; the registration token follows when the platform has one.
    // Throws ServiceError when scripted to fail.
    void start(TokenHandler onToken, MessageHandler onMessage);
    void subscribe(std::string_view topic) { topics_.emplace_back(topic); }
    // Whether push messaging works on this phone.
    bool isAvailable() const { return available_; }

    // ---- scripting and records
    void setAvailable(bool available) { available_ = available; }
    // The token the platform registers; none: it never gets one.
    void setToken(std::optional<std::string> token) { token_ = std::move(token); }
    void setFailOnStart(bool fail) { failOnStart_ = fail; }
    // A message arriving from the push service (posted like every answer).
    void deliver(PushMessage message);
    // A new token, as when the platform rotates it.
    void rotateToken(std::string token);
    int startCount() const { return starts_; }
    const std::vector<std::string>& topics() const { return topics_; }

private:
    Phone& phone_;
    TokenHandler onToken_;
    MessageHandler onMessage_;
    std::optional<std::string> token_ = std::string("push-token-1");
    bool available_ = false;  // like a development build: no push service on the phone
    bool failOnStart_ = false;
    int starts_ = 0;
    std::vector<std::string> topics_;
};

// ---- accounts of the phone --------------------------------------------------------------------------

class DeviceAccounts {
public:
    explicit DeviceAccounts(Phone& phone) : phone_(phone) {}

    // The phone's account names joined by ","; none when the platform gives no answer.
    std::optional<std::string> getAccounts() const;
    // Opens the phone's account chooser; a pick joins the accounts once the chooser closes.
    void chooseAccount();

    // ---- scripting and records
    void setAccounts(std::vector<std::string> names) { names_ = std::move(names); answers_ = true; }
    // The platform answers nothing at all (no account service).
    void setNoAnswer() { answers_ = false; }
    // What the player picks in the chooser; none: the chooser is dismissed.
    void setChooserPick(std::optional<std::string> pick) { pick_ = std::move(pick); }
    int chooserCount() const { return chooserOpens_; }

private:
    Phone& phone_;
    std::vector<std::string> names_;
    bool answers_ = true;
    std::optional<std::string> pick_;
    int chooserOpens_ = 0;
};

// ---- in-app review ----------------------------------------------------------------------------------

class StoreReview {
public:
    explicit StoreReview(Phone& phone) : phone_(phone) {}

    // A review flow is asked for, then launched with what the request gave; each reports success.
    struct FlowInfo {
        int id = 0;
    };
    void requestFlow(std::function<void(bool ok, FlowInfo)> done);
    void launchFlow(FlowInfo info, std::function<void(bool ok)> done);

    // ---- scripting and records
    void setRequestOutcome(Outcome outcome) { request_ = outcome; }
    void setLaunchOutcome(Outcome outcome) { launch_ = outcome; }
    int requestCount() const { return requests_; }
    int launchCount() const { return launches_; }

private:
    Phone& phone_;
    Outcome request_ = Outcome::Succeed;
    Outcome launch_ = Outcome::Succeed;
    int requests_ = 0;
    int launches_ = 0;
};

// ---- analytics --------------------------------------------------------------------------------------

struct AnalyticsEvent {
    std::string name;
    std::map<std::string, std::int64_t> parameters;
    bool operator==(const AnalyticsEvent&) const = default;
};

class Analytics {
public:
    static constexpr std::string_view LOGIN_EVENT = "login";
    static constexpr std::string_view EARN_VIRTUAL_CURRENCY_EVENT = "earn_virtual_currency";
    static constexpr std::string_view LEVEL_UP_EVENT = "level_up";
    static constexpr std::string_view SPEND_VIRTUAL_CURRENCY_EVENT = "spend_virtual_currency";
    static constexpr std::string_view TUTORIAL_BEGIN_EVENT = "tutorial_begin";
    static constexpr std::string_view TUTORIAL_COMPLETE_EVENT = "tutorial_complete";

    // Each call throws ServiceError while the service is scripted to fail; nothing is recorded then.
    void setCollectionEnabled(bool enabled);
    void logEvent(std::string_view name);
    void logEvent(std::string_view name, std::string_view parameter, std::int64_t value);
    void logLogin() { logEvent(LOGIN_EVENT); }
    void logEarnVirtualCurrency(std::int64_t amount) { logEvent(EARN_VIRTUAL_CURRENCY_EVENT, "amount", amount); }
    // Recorded with the currency's name as the parameter and the amount as its value.
    void logSpendVirtualCurrency(std::string_view currency, std::int64_t value) {
        logEvent(SPEND_VIRTUAL_CURRENCY_EVENT, currency, value);
    }
    // The service's predefined level-up event, without parameters.
    void logLevelUp() { logEvent(LEVEL_UP_EVENT); }
    void logTutorialBegin() { logEvent(TUTORIAL_BEGIN_EVENT); }
    void logTutorialComplete() { logEvent(TUTORIAL_COMPLETE_EVENT); }
    void setUserId(std::string_view id);

    // ---- scripting and records
    void setFailing(bool failing) { failing_ = failing; }
    bool collectionEnabled() const { return enabled_; }
    // Events are kept only while collection is on, as the service would send them.
    const std::vector<AnalyticsEvent>& events() const { return events_; }
    std::vector<std::string> eventNames() const;
    void clearEvents() { events_.clear(); }
    const std::optional<std::string>& userId() const { return userId_; }

private:
    void check() const;

    bool failing_ = false;
    bool enabled_ = false;
    std::vector<AnalyticsEvent> events_;
    std::optional<std::string> userId_;
};

// ---- offer wall -------------------------------------------------------------------------------------

// The offer-wall service: who the player is, named placements whose content is requested and then shown,
// and the in-game actions the player completed (an offer pays out when the player completes the action it
// names).
class OfferWall {
public:
    explicit OfferWall(Phone& phone) : phone_(phone) {}

    struct CompletedAction {
        std::string actionId;
        std::optional<std::string> userId;   // as set when the action was reported
        std::optional<int> userLevel;
        bool operator==(const CompletedAction&) const = default;
    };
    // Handlers are added, never replaced: hooking twice runs each handler twice.
    struct Handlers {
        std::function<void()> onConnected;
        std::function<void(const std::string& placement)> onContentReady;
        std::function<void(const std::string& placement, const std::string& error)> onRequestFailure;
        std::function<void(const std::string& placement, const std::string& error)> onVideoError;
    };
    // How a placement's content request ends.
    enum class PlacementResult { Ready, RequestFails, VideoFails };
    struct Shown {
        std::string placement;
        std::optional<std::string> userId;
        bool operator==(const Shown&) const = default;
    };

    void hook(Handlers handlers) { handlers_.push_back(std::move(handlers)); }
    void connect();
    bool isConnected() const { return connected_; }
    void setUserId(std::string_view id) { userId_ = std::string(id); }
    void setUserLevel(int level) { userLevel_ = level; }
    void actionComplete(std::string_view actionId) { completed_.push_back({std::string(actionId), userId_, userLevel_}); }
    // Creates the placement of that name and asks for its content; a handler hears how that ended.
    void requestContent(std::string_view placement);
    // Shows the placement's content, once it is ready.
    void showContent(std::string_view placement);

    // ---- scripting and records
    void setPlacementResult(std::string placement, PlacementResult result) { results_[std::move(placement)] = result; }
    void setConnects(bool connects) { connects_ = connects; }
    const std::optional<std::string>& userId() const { return userId_; }
    const std::optional<int>& userLevel() const { return userLevel_; }
    const std::vector<CompletedAction>& completedActions() const { return completed_; }
    const std::vector<std::string>& requests() const { return requests_; }
    const std::vector<Shown>& shown() const { return shown_; }
    std::size_t handlerCount() const { return handlers_.size(); }
    int connectCount() const { return connects_count_; }

private:
    Phone& phone_;
    std::vector<Handlers> handlers_;
    std::map<std::string, PlacementResult> results_;
    std::map<std::string, bool> ready_;
    bool connects_ = true;
    bool connected_ = false;
    int connects_count_ = 0;
    std::optional<std::string> userId_;
    std::optional<int> userLevel_;
    std::vector<CompletedAction> completed_;
    std::vector<std::string> requests_;
    std::vector<Shown> shown_;
};

// ---- surveys ----------------------------------------------------------------------------------------

class Surveys {
public:
    void setUserId(std::string_view id) { userId_ = std::string(id); }
    // Opens the surveys for the user id set so far.
    void show() { shownFor_.push_back(userId_); }

    // ---- records
    const std::optional<std::string>& userId() const { return userId_; }
    const std::vector<std::optional<std::string>>& shownFor() const { return shownFor_; }

private:
    std::optional<std::string> userId_;
    std::vector<std::optional<std::string>> shownFor_;
};

// ---- adverts ----------------------------------------------------------------------------------------

struct AdError {
    std::string message;
};
// An advert request; the game sends them empty.
struct AdRequest {};
struct AdReward {
    std::string type;
    double amount = 0;
};
struct AdValue {
    std::string currencyCode;
    std::int64_t value = 0;   // in millionths of the currency unit
};
enum class AdFormat { Interstitial, Rewarded, AppOpen };
enum class ScreenOrientation { Portrait, LandscapeLeft, LandscapeRight };

class Adverts;

// A full-screen advert the player closes. Its handlers are set by the game; load results arrive later.
class InterstitialAd {
public:
    InterstitialAd(Adverts& service, std::string unitId) : service_(service), unitId_(std::move(unitId)) {}
    std::function<void()> onAdLoaded;
    std::function<void(const AdError&)> onAdFailedToLoad;

    void loadAd(const AdRequest& request);
    bool isLoaded() const { return loaded_; }
    void show();
    const std::string& unitId() const { return unitId_; }

private:
    friend class Adverts;
    Adverts& service_;
    std::string unitId_;
    bool loaded_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// An advert watched to its end for a reward.
class RewardedAd {
public:
    RewardedAd(Adverts& service, std::string unitId) : service_(service), unitId_(std::move(unitId)) {}
    std::function<void()> onAdLoaded;
    std::function<void(const AdError&)> onAdFailedToLoad;
    std::function<void(const AdReward&)> onUserEarnedReward;

    void loadAd(const AdRequest& request);
    bool isLoaded() const { return loaded_; }
    // The player watches it to the end: the reward follows.
    void show();
    const std::string& unitId() const { return unitId_; }

private:
    Adverts& service_;
    std::string unitId_;
    bool loaded_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// An advert made for the moment the game opens; the player closes it.
class AppOpenAd {
public:
    explicit AppOpenAd(Adverts& service) : service_(service) {}
    std::function<void()> onAdFullScreenContentClosed;
    std::function<void(const AdError&)> onAdFullScreenContentFailed;
    std::function<void()> onAdDidPresentFullScreenContent;
    std::function<void()> onAdImpressionRecorded;
    std::function<void(const AdValue&)> onAdPaid;

    // Presents it (or fails to, as scripted); the player closes it later with `Adverts::closeAppOpenAd`.
    void show();

private:
    Adverts& service_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The advert service: makes the advert objects and scripts how loads and presentations end.
class Adverts {
public:
    explicit Adverts(Phone& phone) : phone_(phone) {}

    std::shared_ptr<InterstitialAd> createInterstitial(std::string unitId);
    std::shared_ptr<RewardedAd> createRewarded(std::string unitId);
    using AppOpenLoaded = std::function<void(std::shared_ptr<AppOpenAd>, std::optional<AdError>)>;
    void loadAppOpen(std::string unitId, ScreenOrientation orientation, const AdRequest& request, AppOpenLoaded done);

    // ---- scripting
    void setLoadOutcome(AdFormat format, Outcome outcome) { loadOutcome_[int(format)] = outcome; }
    void setPresentOutcome(Outcome outcome) { presentOutcome_ = outcome; }
    void setReward(AdReward reward) { reward_ = std::move(reward); }
    void setPaidValue(AdValue value) { paid_ = std::move(value); }
    // The player closes the app-open advert on screen.
    void closeAppOpenAd();

    // ---- records
    struct Load {
        AdFormat format;
        std::string unitId;
        std::optional<ScreenOrientation> orientation;   // app-open adverts only
    };
    const std::vector<Load>& loads() const { return loads_; }
    int loadCount(AdFormat format) const;
    int showCount(AdFormat format) const { return shows_[int(format)]; }
    bool appOpenOnScreen() const { return onScreen_ && !onScreenAlive_.expired(); }

private:
    friend class InterstitialAd;
    friend class RewardedAd;
    friend class AppOpenAd;
    Outcome loadOutcome(AdFormat format) const { return loadOutcome_[int(format)]; }

    Phone& phone_;
    Outcome loadOutcome_[3] = {Outcome::Succeed, Outcome::Succeed, Outcome::Succeed};
    Outcome presentOutcome_ = Outcome::Succeed;
    AdReward reward_{"VIP Token", 5};
    AdValue paid_{"USD", 1500};
    std::vector<Load> loads_;
    int shows_[3] = {0, 0, 0};
    AppOpenAd* onScreen_ = nullptr;
    std::weak_ptr<bool> onScreenAlive_;
};

// ---- the game's own phone activity -------------------------------------------------------------------

// The game's activity on the phone answers method calls by name. A method it does not have, or one
// scripted to fail, throws ServiceError the way a platform call across the language boundary does.
class Activity {
public:
    using Value = std::variant<std::monostate, bool, std::string>;
    using Method = std::function<Value(const std::vector<std::string>& arguments)>;

    Value call(std::string_view method, const std::vector<std::string>& arguments);

    // ---- scripting and records
    void define(std::string name, Method method) { methods_[std::move(name)] = std::move(method); }
    void setFailing(std::string method, bool failing);
    const std::vector<std::string>& calls() const { return calls_; }

private:
    std::map<std::string, Method, std::less<>> methods_;
    std::vector<std::string> failing_;
    std::vector<std::string> calls_;
};

// ---- the phone --------------------------------------------------------------------------------------

class Phone {
public:
    Phone();
    Phone(const Phone&) = delete;
    Phone& operator=(const Phone&) = delete;

    GameService& gameService() { return gameService_; }
    PushMessaging& push() { return push_; }
    DeviceAccounts& accounts() { return accounts_; }
    StoreReview& review() { return review_; }
    Analytics& analytics() { return analytics_; }
    OfferWall& offerWall() { return offerWall_; }
    Surveys& surveys() { return surveys_; }
    Adverts& adverts() { return adverts_; }
    // The game's activity; it answers "loadADMToken", "isGCM", "getAccounts" and "newChooseAccountIntent"
    // from the services above.
    Activity& activity() { return activity_; }
    // Push registration through the activity (the Amazon build's push service).
    int admRegistrations() const { return admRegistrations_; }

    // The platform's address opener.
    void openUrl(std::string_view address) { openedUrls_.emplace_back(address); }
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }

    // Where answers go: the game's next-frame queue. Unset, they wait for processEvents.
    using Dispatcher = std::function<void(std::function<void()>)>;
    void setDispatcher(Dispatcher dispatcher) { dispatcher_ = std::move(dispatcher); }
    void post(std::function<void()> answer);
    // Delivers the answers waiting so far (those they post in turn wait for the next call); their count.
    int processEvents();
    std::size_t pendingCount() const { return pending_.size(); }

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    Dispatcher dispatcher_;
    std::deque<std::function<void()>> pending_;
    std::vector<std::string> openedUrls_;
    GameService gameService_;
    PushMessaging push_;
    DeviceAccounts accounts_;
    StoreReview review_;
    Analytics analytics_;
    OfferWall offerWall_;
    Surveys surveys_;
    Adverts adverts_;
    Activity activity_;
    int admRegistrations_ = 0;
};

} // namespace phone
