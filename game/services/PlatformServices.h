#pragma once

#include "engine/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace phone {
class Phone;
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
    // The phone platform's analytics service and full-screen adverts; the platform layer plugs in here.
    struct Backend {
        std::function<void(std::string_view eventName)> logAnalyticsEvent;
        std::function<void()> showFullScreenAd;
        std::function<void(std::int64_t amount)> logEarnVirtualCurrency;
        // The rewarded advert: onReward (reward type, amount) once it grants its reward, onFailed when it
        // could not be loaded.
        std::function<void(std::function<void(std::string type, std::int32_t amount)> onReward,
                           std::function<void()> onFailed)>
            showRewardedAd;
        std::function<void(std::string_view placement, std::string_view userId)> showOfferWall;
        std::function<void(std::string_view userId)> showSurveys;
    };
    // The start advert; `finished` runs once it was shown or could not be loaded. None: no advert service.
    using StartAdvert = std::function<void(std::function<void()> finished)>;
    static void setStartAdvert(StartAdvert advert);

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

    // Starts the services; an ad-free player goes to "MainMenu" at once, anyone else after the start
    // advert (shown, failed, or no advert service at all).
    static void init();
    static int initCount();
    // With no screen open, asks whether to leave the game; yes quits.
    static void exitGame(std::string_view title, std::string_view text);
    static void setBackend(Backend backend);

    // Blanks removed and "." turned into "_"; the analytics event of that name.
    // The one-argument form also sends the name to the game server as tracking.
    static void logEvent(std::string_view name);
    static void logEvent(std::string_view name, bool alsoToServer);
    static std::string eventName(std::string_view name);

    // The analytics service is ready with the phone's install ids.
    static void onInstallIds(std::string_view ids);
    static void showFullScreenAd();
    // Records the time at most once a minute while signed in on builds that show adverts; nothing on the
    // Amazon build or for an ad-free account.
    static void tickMinuteGate(bool flag);
    // Real time of the last recorded minute-gate tick; negative before the first.
    static double lastMinuteGateTime();
    // The state load marks an ad-free account with the stored preference "nn" = "24".
    static bool isAdFree();
    static void resetRun();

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
    // The device's unique identifier and the edition flag; the app sets them at start-up.
    static inline std::string deviceId = "headless-device";
    static inline bool vrkEdition = false;
    static std::string getDeviceId() { return deviceId; }
    static bool isVrkEdition() { return vrkEdition; }
    // Sends the text as a server tracking notice through the hub of the last room join.
    static void trackOnServer(std::string_view text);
    // An "earnVC" instruction of a queued action message.
    static void logEarnVirtualCurrency(std::int64_t amount);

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
    // The phone's runtime permission dialog; the default build only records the ask.
    static inline std::vector<std::string> permissionsAsked;
    static void requestPermission(std::string_view permission) { permissionsAsked.emplace_back(permission); }
    static void submitScore(std::string_view leaderboard, std::int64_t score);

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

    // In-app review; a launch that ends without an error earns the player a reward 5 seconds later.
    static void requestReview();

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

    // ---- free reward offers (PlatformServicesOffers.cpp); the server decides what each claim grants.
    // The rewarded advert; its reward is claimed with a random number from 1 to 9999, and when it cannot be
    // loaded the offer-wall placement "DeathFS" shows instead.
    static void showGoogleRewardAd();
    static void showTapjoyPlacement(std::string_view placement);
    static void showSurveys();

private:
    static Backend& backend();
    static void resetPhoneRun();
};

} // namespace game
