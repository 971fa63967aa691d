// Script conditions of the stat pump, read from the hub and the swipe screen as the client keeps them:
//   statPumpActive      a stat pump with the local player runs (the server started it and has not ended it)
//   pumpPanel           the swipe screen is up and no drag has reached it yet: its arrow waits for a swipe
//   pumpTurn            as pumpPanel, or no pump runs and no screen is up (nothing is left to swipe)
//   rage:<user>         the stat-pump particles of that player's rage show at its character (on this client)
// and the actions
//   swipePump <length>  the player's finger drags across the open swipe screen that far, the way its arrow
//                       points; with no pump running and no screen up there is nothing to swipe and the
//                       finger stays off the screen
//   swipePumpAgainst <length>   as swipePump, the opposite way
#include "DemoPlay.h"

#include "engine/Engine.h"

#ifdef MARROWBY_WITH_GAME
#include "core/ZELUtil.h"
#include "inventory/InitStatsPumpUI.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

#include "engine/GameObject.h"

#include <ui/SimInput.h>

#include <cstdlib>
#endif

namespace client {

#ifdef MARROWBY_WITH_GAME
namespace {

constexpr const char* SCREEN = "InitStatsPumpUI";
constexpr const char* PANEL = "InitStatsPumpUI/Panel";

game::InitStatsPumpUI* openPanel(engine::Engine& engine) {
    engine::GameObject* screen = engine.find(SCREEN);
    engine::Transform* panel = screen && screen->activeInHierarchy() ? screen->transform().find("Panel") : nullptr;
    return panel ? panel->gameObject().getComponent<game::InitStatsPumpUI>() : nullptr;
}

bool pumpRuns() {
    game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
    game::NetworkCore* hub = p ? p->getNetworkCore() : nullptr;
    return hub && hub->statPumpActive;
}

bool waitsForSwipe(engine::Engine& engine) {
    game::InitStatsPumpUI* panel = openPanel(engine);
    return panel && panel->dragCount == 0 && !panel->succeeded;
}

} // namespace
#endif

void addPumpChecks(engine::Engine& engine, Conditions& conditions, Actions& actions) {
    (void)engine;
    (void)conditions;
    (void)actions;
#ifdef MARROWBY_WITH_GAME
    conditions["statPumpActive"] = [](const std::string&) { return pumpRuns(); };
    conditions["pumpPanel"] = [&engine](const std::string&) { return waitsForSwipe(engine); };
    conditions["pumpTurn"] = [&engine](const std::string&) {
        return waitsForSwipe(engine) || (!pumpRuns() && !engine.find(SCREEN));
    };
    conditions["rage"] = [&engine](const std::string& user) {
        return !user.empty() && engine.find("statsPumpParticle_" + user) != nullptr;
    };
    for (const bool against : {false, true}) {
        actions[against ? "swipePumpAgainst" : "swipePump"] = [&engine, against](const std::string& argument) {
            char* end = nullptr;
            const float length = std::strtof(argument.c_str(), &end);
            if (!(length > 0) || !end || *end != '\0') return false;
            game::InitStatsPumpUI* panel = openPanel(engine);
            if (!panel) return !pumpRuns();
            // The arrow's way (0 right, 1 up, 2 left, 3 down; screen y grows upwards), or the opposite one.
            const int way = (panel->direction + (against ? 2 : 0)) % 4;
            const ui::Vec2 ways[] = {{length, 0}, {0, length}, {-length, 0}, {0, -length}};
            ui::SimInput input{engine};
            // One move of the whole length: the screen counts the size of each drag event.
            return input.drag(PANEL, ways[way], 1);
        };
    }
#endif
}

} // namespace client
