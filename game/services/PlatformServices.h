#pragma once

#include "engine/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Routine;
}

namespace phone {
class Phone;
class InterstitialAd;
class RewardedAd;
struct PushMessage;
enum class SignInStatus;
} // namespace phone

namespace game {

class NetworkCore;

// Values the platform sends with the first piece of a state load; unset: empty and 0.
struct PlatformStateLoadValues {
    std::string pk;
    std::int64_t coor = 0;
    std::string dr;
};

// The one service class in front of the phone platform.
class PlatformServices {
public:
    // The app store's expansion files of the installation.
    class ExpansionFiles {
    public:
        virtual ~ExpansionFiles() = default;
        virtual std::string expansionFilePath() = 0;
        // None while the main file is missing.
        virtual std::optional<std::string> mainExpansionFilePath() = 0;
        virtual void fetch() = 0;
    };
    // The headless build ships its content in place: the main file is always there.
    static std::shared_ptr<ExpansionFiles> expansionFiles();
    static void setExpansionFiles(std::shared_ptr<ExpansionFiles> files);

    // Starts the services: review, adverts on the default build, the stored "nmz", the offer wall.
    static void init();
    static int initCount();
    // With no screen open (the interaction menu aside), asks whether to leave the game; yes quits.
    static void exitGame(std::string_view title, std::string_view text);
    static inline bool isQuitting = false;

    // Blanks removed and "." turned into "_"; the analytics event of that name.
    // The one-argument form also sends the name to the game server as tracking.
    static void logEvent(std::string_view name);
    static void logEvent(std::string_view name, bool alsoToServer);
    static std::string eventName(std::string_view name);

    // The analytics service is ready with the phone's install ids.
    static void onInstallIds(std::string_view ids);
    static void resetRun();

    // ---- adverts (PlatformServicesAdverts.cpp) --------------------------------------------------------
    // Advert units of the advert service account: index 0 for the edition of `isVrkEdition`, 1 the other.
    static constexpr std::string_view INTERSTITIAL_UNITS[2] = {"unit-a-interstitial", "unit-b-interstitial"};
    static constexpr std::string_view REWARDED_UNITS[2] = {"unit-c-rewarded", "unit-d-rewarded"};
    static constexpr std::string_view OFFER_WALL_FALLBACK = "DeathFS";
    static inline std::shared_ptr<phone::InterstitialAd> interstitialAd;
    static inline std::shared_ptr<phone::RewardedAd> rewardedAd;
    // The handlers are on `rewardedAd` as it is now; a new advert object gets its own.
    static inline bool rewardedHandlersHooked = false;
    // Game time of the last minute-gate tick; 0 before the first.
    static inline double lastMinuteGateTime = 0;

    static void initAdverts(std::string_view unitId);
    // An ad-free account: sign-up skipped, or the state load's mark "nn" = "24".
    static bool isAdFree();
    static void loadInterstitial();
    // The advert the server's settings choose ("tj1" .. "tj6").
    static void showFullScreenAd();
    static void showAdIfAllowed();
    // The human check, then the rewarded advert; its reward is claimed from the server.
    static void showGoogleRewardAd();
    // Stores the game time at most once a minute while signed in on builds that show adverts.
    static void tickMinuteGate(bool flag);

    // The hub that carries the server tracking; every room join hands itself over.
    static void setTrackingHub(NetworkCore* hub);
    static NetworkCore* getTrackingHub();
    using StateLoadValues = PlatformStateLoadValues;
    static inline StateLoadValues stateLoadValues;
    static inline std::string pushToken;       // the push token received so far; may be blank
    static const StateLoadValues& getStateLoadValues() { return stateLoadValues; }
    static std::string getPushToken() { return pushToken; }
    // Only the first call of a run asks the phone; every later one is false.
    static bool isGcmAvailable();
    static std::string getAppVersion();
    // The device's unique identifier; the app sets it at start-up.
    static inline std::string deviceId = "headless-device";
    static std::string getDeviceId() { return deviceId; }
    // True unless the application's package identifier contains ".qor".
    static bool isVrkEdition();
    // Sends the text as a server tracking notice through the hub of the last room join.
    static void trackOnServer(std::string_view text);
    // An "earnVC" instruction of a queued action message.
    static void logEarnVirtualCurrency(std::int64_t amount);
    // The analytics service's spend event while it is ready; failures dropped.
    static void logSpendVirtualCurrency(std::string_view currency, std::int64_t value);

    // ---- the phone (PlatformServicesPhone.cpp) ----------------------------------------------------------
    // The phone the services run on. Unset, a stand-in phone made on first use whose answers arrive through
    // the utility service's next-frame calls.
    static phone::Phone& phone();
    static void setPhone(std::shared_ptr<phone::Phone> phone);

    // Analytics: nothing reaches the analytics service before initAnalytics, and never on the Amazon build.
    static inline bool analyticsReady = false;
    static void initAnalytics();
    // The signed-in player as the analytics user, and the service's standard login event; only while
    // ready, failures dropped.
    static void setAnalyticsUserId(std::string_view id);
    static void logAnalyticsLogin();
    // The service's standard tutorial events, only while ready; false when the service refused the event.
    static bool logTutorialBegin();
    static bool logTutorialComplete();
    static void logProgressEvent(std::string_view) {}

    // Game-service sign-in: `done` runs when the platform answers; then the readers below tell who it is.
    static void signInToGameService(std::function<void(phone::SignInStatus)> done);
    static bool isGameServiceAuthenticated();
    static std::string getGameServiceUserId();
    static std::string getGameServiceDisplayName();
    // The platform's token for the signed-in id, which the server checks before it takes the id.
    static std::string getGameServiceToken();
    static void showLeaderboards();
    static inline bool leaderboardsAsked = false;  // the default build only records the ask
    // Game-service leaderboards of the alternate-store build.
    static constexpr std::string_view MONEY_LEADERBOARD = "lb-money";
    static constexpr std::string_view BEAT_DOWNS_LEADERBOARD = "lb-beatdowns";
    static constexpr std::string_view QUEST_CREATIONS_LEADERBOARD = "lb-quests";
    static constexpr std::string_view LEVEL_LEADERBOARD = "lb-level";
    static void reportMoneyScore();
    static void reportBeatDownsScore();
    static void reportQuestCreationsScore();
    static void reportLevelScore();
    // The phone's runtime permission dialog; the default build only records the ask.
    static inline std::vector<std::string> permissionsAsked;
    static void requestPermission(std::string_view permission) { permissionsAsked.emplace_back(permission); }
    // On the alternate-store build only; the text is not used.
    static void submitScore(std::string_view leaderboard, std::int32_t score, std::string_view text = {});

    // ---- the game's activity on the phone
    // Nothing inside the development editor; a failing call is a warning.
    static void callActivity(std::string_view method, const std::vector<std::string>* arguments = nullptr);
    // The method's answer as T (bool or text); none when it gives none of that type or the call fails.
    template <class T>
    static std::optional<T> callActivityReturning(std::string_view method, const std::vector<std::string>* arguments = nullptr);

    // Push messaging, set up once a run (only while analytics is ready on the default build).
    static inline bool pushInitDone = false;
    static inline bool gcmAsked = false;
    static void initPushMessaging();
    static void onTokenReceived(const std::string& token);
    static void onMessageReceived(const phone::PushMessage& message);

    // The phone's accounts and the remembered e-mail addresses (stored preferences).
    static std::vector<std::string> getDeviceAccounts();
    static void chooseAccount();
    static void setVerifiedEmail(std::string_view address);
    static bool isEmailPreferred();
    static void setEmailPreferred(bool preferred);
    static std::optional<std::string> getVerifiedEmail();
    static std::optional<std::string> getSystemEmail();
    static void setSystemEmail(std::string_view address);
    static void forgetEmails();
    static constexpr std::string_view GUEST_MARKER = "zelgst";

    // In-app review; a launch that ends without an error earns the player a reward 5 seconds later. One
    // review flow runs at a time.
    static void initReview();
    static void requestReview();
    static engine::Routine ReviewAPI();
    static bool isReviewRunning();

    // Links the game opens.
    static std::string getStorePageUrl();
    static void openStorePage();
    static void openTutorialsSite();
    static std::string getSocialPageUrl();
    static std::string getSocialAppProfileUrl();
    static std::string getCommunityUrl();
    static std::string getPhotoPageUrl();
    static std::string getVideoChannelUrl();
    static void openUrl(std::string_view address);

    // Builds the invitation texts; nothing is shared.
    static void inviteFriends(std::string_view text);

    // ---- offer wall and surveys (PlatformServicesOffers.cpp); the server decides what each claim grants.
    static constexpr std::string_view OFFER_WALL_EVENT = "OfferWall";
    static constexpr std::string_view SURVEYS_EVENT = "Surveys";
    // Hooks the offer wall's handlers (once a run) and connects.
    static void initOfferWall();
    static void showOfferWallPlacement(std::string_view placement);
    static void showSurveys();

private:
    static void resetPhoneRun();
    static void resetAdvertRun();
    static void resetOfferRun();
};

} // namespace game
