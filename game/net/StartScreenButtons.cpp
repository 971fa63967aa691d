/*
 * Routes named messages to methods of GameStart through a fixed table and registers the component
 * types that scene files use. onMessage looks the name up and runs its step on the GameStart that
 * getComponent finds.
 */
#include "net/StartScreenButtons.h"

#include "engine/GameObject.h"
#include "engine/Schema.h"
#include "net/AccountForms.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"

#include <array>
#include <utility>

namespace game {

namespace {
using Step = void (GameStart::*)();
// The size must equal the number of rows: a spare row would hold an empty name and a null step.
constexpr std::array<std::pair<std::string_view, Step>, 6> STEPS{{
    {"doGPGSignIn", &GameStart::doGPGSignIn},
    {"doGuestSignIn", &GameStart::doGuestSignIn},
    {"doEmailSignIn", &GameStart::doEmailSignIn},
    {"onDeathMatchButtonClicked", &GameStart::onDeathMatchButtonClicked},
    {"onBackButton", &GameStart::onBackButton},
    {"onMoreEmailClicked", &GameStart::onMoreEmailClicked},
}};
} // namespace

bool StartScreenButtons::onMessage(std::string_view message, const engine::MessageArg&) {
    for (const auto& [name, step] : STEPS) {
        if (name != message) continue;
        // A name from the table counts as handled even when there is no GameStart to run it.
        if (GameStart* screen = getComponent<GameStart>()) (screen->*step)();
        return true;
    }
    return false;
}

void registerStartScreenTypes() {
    // The initialiser runs on the first call only, so later calls register nothing again.
    static const bool done = [] {
        engine::ComponentTypes::add<GameStart>("GameStart");
        engine::ComponentTypes::add<StartScreenButtons>("StartScreenButtons");
        engine::ComponentTypes::add<NetworkCore>("NetworkCore");
        forms::registerTypes();
        return true;
    }();
    (void)done;
}

} // namespace game
