/*
 * Builds the world the UI tests run in: static game state is wiped, a scene is loaded and the
 * shared text table is filled before each test body, and the same statics are wiped again
 * afterwards. Tests derive from the fixture, open screens from JSON templates or create objects by
 * hand, then step the engine themselves. Game time moves only through such steps, so an
 * expectation written before a step sees what the last call left behind.
 */
#pragma once

#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "ui/AbstractUI.h"

#include <engine/Engine.h>
#include <engine/Log.h>
#include <l10n/Localization.h>
#include <ui/EventSystem.h>
#include <ui/Screen.h>
#include <ui/SimInput.h>
#include <ui/Toolkit.h>

#include <gtest/gtest.h>

#include <string>

namespace uitest {

constexpr double FRAME = 1.0 / 60.0;

// One engine a test with a scene, the utility service fresh, input on, offline, and a small English table.
class ScreenTest : public ::testing::Test {
protected:
    // The network flags, event system and localization are shared by the whole process, so they
    // are set here instead of relying on what an earlier test left.
    ScreenTest() {
        game::ZELUtil::resetRun();
        game::ZELUtil::registerTypes();
        game::NetworkCore::isNetworkMode = false;
        game::NetworkCore::isConnecting = false;
        ui::setScreenSize({1280, 720});
        ui::EventSystem::current().reset();
        eng.scenes().registerScene("World", [](engine::Scene&) {});
        eng.scenes().loadScene("World");
        auto& loc = l10n::Localization::shared();
        loc.clear();
        loc.addEntries("EN", {{"greet", "Hello"},
                              {"bye", "Goodbye"},
                              {"keyA", "Text A"},
                              {"keyB", "Text B"},
                              {"withArg", "You got __9888272__ coins"},
                              {"twoLines", "first\nsecond"},
                              {"userOffline", "That player is offline"},
                              {"[GAME]", "[GAME]"}});
        loc.setLanguage("EN");
        game::ZELUtil::inputable = true;
        util = game::ZELUtil::getInstance();
    }
    // This body runs before the members are destroyed, so eng still exists while resetRun clears
    // the run.
    ~ScreenTest() override {
        l10n::Localization::shared().clear();
        game::NetworkCore::isNetworkMode = false;
        game::NetworkCore::isConnecting = false;
        game::ZELUtil::resetRun();
    }

    // Advances n steps of 1/60 second: frames(6) covers 0.1 s, frames(20) about 0.33 s.
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) eng.step(FRAME);
    }

    // A plain screen: root (UIRoot + screen) / Camera (UICamera) / Panel / Label with a key.
    static nlohmann::json screenTree(const std::string& name, const std::string& type, nlohmann::json fields = nlohmann::json::object()) {
        return {{"name", name},
                {"components", {{{"type", "UIRoot"}}, {{"type", type}, {"fields", fields}}}},
                {"children",
                 {{{"name", "Camera"},
                   {"components", {{{"type", "UICamera"}}}},
                   {"children",
                    {{{"name", "Label"}, {"components", {{{"type", "UILabel"}, {"fields", {{"text", "greet"}}}}}}}}}}}}};
    }

    template <class T = game::AbstractUI>
    T* openScreen(const std::string& name, const std::string& type = "AbstractUI",
                  nlohmann::json fields = nlohmann::json::object()) {
        const std::string path = "ui/" + name;
        // A template is registered once per name. A second call with the same name reuses it and
        // ignores a different type or fields.
        if (!eng.resources().exists(path)) eng.resources().registerTemplate(path, screenTree(name, type, fields));
        return game::ZELUtil::instantiate<T>(name);
    }

    static ui::UICamera* cameraOf(game::AbstractUI* screen) {
        return screen->gameObject().transform().find("Camera")->gameObject().getComponent<ui::UICamera>();
    }
    static ui::UILabel* labelOf(game::AbstractUI* screen) {
        return screen->gameObject().transform().find("Camera/Label")->gameObject().getComponent<ui::UILabel>();
    }
    game::AbstractUI* current() const { return util->getCurrentActiveUI(); }

    // Declared before input, which is constructed from it and must be destroyed first.
    engine::Engine eng;
    engine::LogCapture log;
    ui::SimInput input{eng};
    game::ZELUtil* util = nullptr;
};

} // namespace uitest
