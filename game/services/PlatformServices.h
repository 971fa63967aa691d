#pragma once

#include "engine/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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
    static inline bool gcmAvailable = false;   // push messaging is available on the phone
    static const StateLoadValues& getStateLoadValues() { return stateLoadValues; }
    static std::string getPushToken() { return pushToken; }
    static bool isGcmAvailable() { return gcmAvailable; }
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

private:
    static Backend& backend();
};

} // namespace game
