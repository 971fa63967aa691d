#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace phone {
class AppOpenAd;
struct AdError;
struct AdValue;
} // namespace phone

namespace game {

// The app-open advert: loaded for the landscape screen, kept for at most four hours, reloaded after each
// dismissal or failed presentation. Its log lines go to the error log.
class AppOpenAdManager {
public:
    static constexpr std::string_view VRK_UNIT = "unit-e-appopen";
    static constexpr std::string_view OTHER_UNIT = "unit-f-appopen";
    static constexpr double MAX_AGE_HOURS = 4;
    static inline std::string adUnitId{OTHER_UNIT};

    static AppOpenAdManager& getInstance();
    // Forgets the instance (a new run).
    static void resetRun();

    std::shared_ptr<phone::AppOpenAd> loadedAd;
    bool isShowingAd = false;
    std::chrono::system_clock::time_point loadTime{};

    void loadAd();
    bool isAdAvailable() const;
    bool showAdIfAvailable();

    void onLoadResult(std::shared_ptr<phone::AppOpenAd> ad, const std::optional<phone::AdError>& error);
    void onAdDismissed();
    void onAdFailedToPresent(const phone::AdError& error);
    void onAdPresented();
    void onAdImpression();
    void onAdPaid(const phone::AdValue& value);
    static void releaseAdvertScene();

private:
    static inline std::unique_ptr<AppOpenAdManager> instance;
};

} // namespace game
