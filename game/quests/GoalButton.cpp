#include "quests/GoalButton.h"

#include "engine/Engine.h"
#include "net/NetworkCore.h"

namespace game {

void GoalButton::setVisible(bool show, bool highlight) {
    shown = show;
    highlighted = show && highlight;
    gameObject().setActive(show);
}

void GoalButton::onClick() {
    highlighted = false;
    if (action) {
        auto run = std::move(action);
        action = nullptr;
        run();
        return;
    }
    if (NetworkCore* hub = engine().findObjectOfType<NetworkCore>()) hub->getGoal(true);
}

} // namespace game
