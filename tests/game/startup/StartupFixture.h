/*
 * Gives each test a new engine and clears the static state that the game classes, the screen and
 * the event system would otherwise carry from one test to the next. The constructor resets that
 * state first, then registers the component types, and last names the scene folder and loads an
 * empty scene. Tests move time forward with frames() and search the captured log for whole lines.
 */
#pragma once

#include "core/ContentBundles.h"
#include "core/RemoteContent.h"
#include "core/StartupScenes.h"
#include "core/ZELUtil.h"
#include "services/PlatformServices.h"

#include <engine/Engine.h>
#include <engine/Log.h>
#include <engine/world/Quality.h>
#include <l10n/Localization.h>
#include <ui/EventSystem.h>
#include <ui/Screen.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace startuptest {

constexpr double FRAME = 1.0 / 60.0;

// One engine a test with the game's scene files and resources, the class state of the utility service,
// the platform services and the display fresh.
class StartupTest : public ::testing::Test {
protected:
    StartupTest() {
        game::ZELUtil::resetRun();
        game::RemoteContent::resetRun();
        game::PlatformServices::resetRun();
        game::LoadedBundles::clear();
        game::ZELUtil::registerTypes();
        game::GameInit::defaultHRes = 0;
        game::GameInitAd::isLoadMainMenu = false;
        game::GameInitAd::isInitAd = false;
        engine::Screen::reset();
        engine::QualitySettings::reset();
        ui::setScreenSize({1280, 720});
        ui::EventSystem::current().reset();
        eng.scenes().addSceneFolder("content/scenes");
        eng.scenes().registerScene("Empty", [](engine::Scene&) {});
        eng.scenes().loadScene("Empty");
    }
    // Runs before the members are destroyed, so the services are reset while the engine still
    // exists.
    ~StartupTest() override {
        game::RemoteContent::resetRun();
        game::PlatformServices::resetRun();
        game::LoadedBundles::clear();
        game::ZELUtil::resetRun();
        engine::Screen::reset();
        engine::QualitySettings::reset();
    }

    void frames(int n = 1, double dt = FRAME) {
        for (int i = 0; i < n; ++i) eng.step(dt);
    }
    bool logged(const std::string& line) const {
        for (const auto& l : log.lines())
            if (l.text == line) return true;
        return false;
    }
    int loggedCount(const std::string& line) const {
        int n = 0;
        for (const auto& l : log.lines()) n += l.text == line;
        return n;
    }
    std::string activeScene() {
        return eng.scenes().activeScene() ? eng.scenes().activeScene()->name() : std::string();
    }

    engine::Engine eng;
    // Declared after eng, so it starts capturing once the engine is built and ends before the
    // engine is destroyed.
    engine::LogCapture log;
};

} // namespace startuptest
