#pragma once

#include "core/ZELObject.h"

#include <memory>
#include <string_view>

namespace phone {
class InterstitialAd;
struct AdRequest;
} // namespace phone

namespace game {

// Removes the native advert view on its object unless the remote configuration asks for it ("nativeAd").
class NativeAd : public ZELObject {
public:
    void start() override;
};

// Sets the language from the phone's, keeps the screen on and shows an interstitial of its own.
class Init : public ZELObject {
public:
    static constexpr std::string_view UNIT = "unit-g-interstitial";
    static inline std::shared_ptr<phone::InterstitialAd> interstitialAd;
    static const phone::AdRequest& adRequest();

    void start() override;
    static void requestInterstitial();
    static void resetRun();
};

void registerServicesTypes();

} // namespace game
