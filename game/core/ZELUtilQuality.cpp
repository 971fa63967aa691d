/*
 * Applies a graphics preset together with its screen height and asset qualities, and stores the
 * chosen preset in the preferences. setQuality changes only the running values, so saveQuality has
 * to follow it for the choice to be stored.
 */
#include "core/StartupScenes.h"
#include "core/ZELUtil.h"

#include "player/MyCameraRelativeControl.h"

#include <engine/Engine.h>
#include <engine/Log.h>
#include <engine/world/Quality.h>
#include <ui/Screen.h>

#include <fmt/format.h>

namespace game {

void ZELUtil::setQuality(int preset) {
    switch (preset) {
    case 0:
        changeRes(720);
        sectorBundleQuality = 0;
        outdoorQuality = 0;
        break;
    case 1:
        changeRes(1080);
        sectorBundleQuality = 0;
        outdoorQuality = 0;
        break;
    case 2:
        changeRes(1080);
        sectorBundleQuality = 2;
        outdoorQuality = 2;
        break;
    default:
        break;
    }
    gfxQuality = preset;
    engine::Log::info(fmt::format("Quality set to {}", preset));
    engine::QualitySettings::setQualityLevel(preset, true);
}

void ZELUtil::changeRes(int targetHeight) {
    const engine::Resolution current = engine::Screen::currentResolution();
    engine::Log::info(fmt::format("CURRENT RES: {}x{}", current.width, current.height));
    // The height can only be set below defaultHRes. A target equal to it is refused as well.
    if (targetHeight >= GameInit::defaultHRes) {
        engine::Log::error(fmt::format("defaultHRes is lower than {}. cannot raise res", targetHeight));
        return;
    }
    if (targetHeight == current.height) return;
    const float factor = static_cast<float>(current.height) / static_cast<float>(targetHeight);
    engine::Log::info(fmt::format("multiples: {}", factor));
    // The width shrinks by the same factor to keep the screen's shape: going from 2560x1440 to 720
    // gives a factor of 2 and a width of 1280.
    const int width = static_cast<int>(static_cast<float>(current.width) / factor);
    engine::Log::info(fmt::format("CHOOSING RES: {}x{}", width, targetHeight));
    engine::Screen::setResolution(width, targetHeight, true);
    // The headless display: the device and the toolkit see the same screen.
    engine::Engine::current().device().setResolution(width, targetHeight, true);
    ui::setScreenSize({static_cast<float>(width), static_cast<float>(targetHeight)});

    if (ZELUtil* util = getInstance()) {
        util->invokeLater(
            [] {
                // Looked up when the delay is over, not before, since the joystick may have gone
                // or been replaced by then.
                engine::GameObject* stick = engine::Engine::current().find("LeftJoystick");
                if (MyJoystick* joystick = stick ? stick->getComponent<MyJoystick>() : nullptr) joystick->setup();
            },
            JOYSTICK_RELAYOUT_DELAY);
    }
}

void ZELUtil::saveQuality() { engine::Engine::current().prefs().setInt(QUALITY_SETTINGS_KEY, gfxQuality); }

// The default of -1 marks that nothing is saved, as the presets start at 0.
int ZELUtil::getSavedQuality() { return engine::Engine::current().prefs().getInt(QUALITY_SETTINGS_KEY, -1); }

void ZELUtil::clearSavedQuality() { engine::Engine::current().prefs().deleteKey(QUALITY_SETTINGS_KEY); }

// The name follows the last quality set: an outdoorQuality of 2 gives OutDoor2.
std::string ZELUtil::getOutdoorSceneName() { return "OutDoor" + std::to_string(outdoorQuality); }

} // namespace game
