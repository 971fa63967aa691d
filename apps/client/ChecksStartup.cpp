// Script conditions and actions for start-up and connection: quality presets, administrator lines, the
// settings reply.
//   quality:<preset>   the graphics preset in force
//   outdoor            the active scene is the outdoor scene of the preset in force
//   lifeFull, hurt     the local player's life is at its maximum, or below it
//   adsOff             the phone keeps the mark that turns adverts off
//   storePageOpened    the phone was asked to open the game's store page
//   signInHidden       the start screen offers no sign-in choice
//   caption:<object>=<text>   a toolkit label on that active object (a cut-scene's caption) shows the text
// Actions:
//   tapRow <label>     taps the row of the open list whose label begins with the text (rows of one list share
//                      their object's name, so a path cannot tell them apart)
#include "DemoPlay.h"

#include "engine/Engine.h"

#ifdef MARROWBY_WITH_GAME
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"
#include "ui/GenericListUI.h"
#include "ui/ZELText.h"

#include <phone/Phone.h>
#include <ui/SimInput.h>
#include <ui/Toolkit.h>

#include <algorithm>

#include <engine/Prefs.h>

#include <charconv>
#endif

namespace client {

void addStartupChecks(engine::Engine& engine, Conditions& conditions, Actions& actions) {
#ifdef MARROWBY_WITH_GAME
    // "tapRow LABEL": taps the list row with a label that, as the player reads it, is LABEL, else the first
    // row with a label that starts with it.
    actions["tapRow"] = [&engine](const std::string& label) {
        if (label.empty()) return false;
        engine::GameObject* prefixed = nullptr;
        for (game::GenericListItem* row : engine.findObjectsOfType<game::GenericListItem>()) {
            // A score row's tap lands on its own button over the background.
            engine::Transform* button = row->transform().find("Button");
            if (!button) button = row->transform().find("Background");
            if (!button || !row->gameObject().activeInHierarchy()) continue;
            for (ui::Text* text : row->gameObject().getComponentsInChildren<ui::Text>()) {
                const std::string shown = plainText(text->text());
                if (shown == label) return ui::SimInput(engine).click(button->gameObject());
                if (!prefixed && shown.starts_with(label)) prefixed = &button->gameObject();
            }
        }
        return prefixed && ui::SimInput(engine).click(*prefixed);
    };
    // "tracking:on|off": the client sends its tracking notices to the game server (only once the remote
    // configuration has been read and does not turn them off).
    conditions["tracking"] = [](const std::string& state) {
        return (state == "on" || state == "off") && game::RemoteContent::isTrackingOn == (state == "on");
    };
    // "caption:OBJECT=TEXT": a toolkit label on the active object OBJECT (a cut-scene's caption) reads TEXT.
    conditions["caption"] = [&engine](const std::string& arg) {
        const auto eq = arg.find('=');
        if (eq == std::string::npos || eq == 0) return false;
        const std::string object = arg.substr(0, eq), text = arg.substr(eq + 1);
        for (ui::UILabel* label : engine.findObjectsOfType<ui::UILabel>())
            if (label->gameObject().name() == object && label->gameObject().activeInHierarchy() &&
                label->visibleText().find(text) != std::string::npos)
                return !text.empty();
        return false;
    };
    conditions["quality"] = [](const std::string& text) {
        int preset = -1;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), preset);
        return r.ec == std::errc() && r.ptr == text.data() + text.size() && game::ZELUtil::gfxQuality == preset;
    };
    conditions["outdoor"] = [&engine](const std::string&) {
        const engine::Scene* active = engine.scenes().activeScene();
        return active && active->name() == game::ZELUtil::getOutdoorSceneName();
    };
    conditions["lifeFull"] = [](const std::string&) {
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        return p && p->getMaxLife() > 0 && p->getLife() >= p->getMaxLife();
    };
    conditions["hurt"] = [](const std::string&) {
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        return p && p->getLife() < p->getMaxLife();
    };
    conditions["adsOff"] = [&engine](const std::string&) { return engine.prefs().getString("nn") == "24"; };
    conditions["storePageOpened"] = [](const std::string&) {
        const auto& urls = game::PlatformServices::phone().openedUrls();
        return std::find(urls.begin(), urls.end(), game::PlatformServices::getStorePageUrl()) != urls.end();
    };
    conditions["signInHidden"] = [&engine](const std::string&) {
        const engine::Scene* active = engine.scenes().activeScene();
        return active && active->name() == "MainMenu" &&
               !ui::SimInput(engine).find("OnlineMenu/Camera/Anchor/Panel/GuestButton/Background");
    };
#else
    (void)engine;
    (void)conditions;
    (void)actions;
#endif
}

} // namespace client
