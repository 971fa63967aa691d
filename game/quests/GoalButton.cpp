/*
 * Runs the on-screen goal button: it shows, hides and highlights it and decides what a tap does.
 * awake finds the two child objects and subscribes to the menu toggle; from then on setVisible
 * records in isShown whether the button is wanted, and restoreVisibility uses that to bring it
 * back after the menu buttons were hidden. A tap arrives through onMessage, and onClick either
 * runs the one waiting action or asks the server for the goal.
 */
#include "quests/GoalButton.h"

#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "player/MyCameraRelativeControl.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"
#include "engine/Transform.h"
#include "engine/world/Physics.h"

namespace game {

namespace {
engine::GameObject* child(engine::GameObject& root, std::string_view name) {
    engine::Transform* t = root.transform().find(name);
    return t ? &t->gameObject() : nullptr;
}

// A tap counts only from a player standing on the ground. Without a character controller the control keeps
// the walk on its plane, so such a player always stands.
bool playerGrounded() {
    // Without a player or its control the answer is no, so a tap is then ignored.
    PlayerAttackComponent* p = ZELUtil::getPlayer(true);
    MyCameraRelativeControl* control = p ? p->myController.get() : nullptr;
    if (!control) return false;
    engine::CharacterController* body = control->character.get();
    return !body || body->isGrounded();
}
} // namespace

void GoalButton::awake() {
    goalButton = this;
    // The listener holds a Ref rather than a bare pointer, because the toggle can still fire once
    // this button is gone.
    MyCameraRelativeControl::menuButtonsToggled.add([self = engine::Ref<GoalButton>(this)](bool menuShown) {
        if (GoalButton* b = self.get()) b->restoreVisibility(menuShown);
    }, engine::Ref<engine::Object>(this));
    // Without its own button child the object itself is the button.
    engine::GameObject* b = child(gameObject(), "Button");
    button = b ? b : &gameObject();
    // The glow sits on the button, so it goes with it.
    engine::GameObject* glow = b ? child(*b, "Particles") : nullptr;
    particles = glow ? glow : child(gameObject(), "Particles");
    if (engine::GameObject* p = particles.get()) p->setActive(false);
    // Only a child is hidden here; when the object itself serves as the button it stays active.
    if (b) b->setActive(false);
}

bool GoalButton::isButtonActive() const {
    const engine::GameObject* b = button.get();
    return b && b->activeSelf();
}

bool GoalButton::isHighlighted() const {
    const engine::GameObject* glow = particles.get();
    return glow && glow->activeSelf();
}

void GoalButton::setVisible(bool show, bool highlight) {
    // This must run before the button changes, as it compares with the old state: a hidden button
    // gets its glow switched on by a highlight, while an active one can only have it switched off.
    if (engine::GameObject* glow = particles.get(); glow && highlight != isButtonActive()) glow->setActive(highlight);
    if (engine::GameObject* b = button.get()) b->setActive(show);
    isShown = show;
}

void GoalButton::restoreVisibility(bool menuShown) {
    engine::GameObject* b = button.get();
    if (!b) return;
    if (!menuShown) {
        // isShown is left alone, so the next toggle knows to bring the button back.
        b->setActive(false);
        return;
    }
    if (!isShown) return;
    if (engine::GameObject* glow = particles.get()) glow->setActive(false);
    b->setActive(true);
}

void GoalButton::onClick() {
    if (!ZELUtil::inputable || !playerGrounded() || !ZELUtil::isNoScreenOpen()) return;
    if (action) {
        // The action is taken out and cleared before it runs, so a new action that it sets is not
        // wiped afterwards.
        auto run = std::move(action);
        action = nullptr;
        run();
        return;
    }
    PlayerAttackComponent* p = ZELUtil::getPlayer(true);
    NetworkCore* hub = p ? p->getNetworkCore() : nullptr;
    if (!hub) hub = engine().findObjectOfType<NetworkCore>();
    if (hub) hub->getGoal(true);
}

bool GoalButton::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "onClick") {
        onClick();
        return true;
    }
    return ZELObject::onMessage(message, arg);
}

} // namespace game
