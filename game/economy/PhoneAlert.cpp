#include "economy/PhoneAlert.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace game {

void PhoneAlert::setOn(bool on) {
    alertOn = on;
    engine::Engine* e = engine::Engine::currentOrNull();
    if (!e) return;
    for (PhoneAlert* alert : e->findObjectsOfType<PhoneAlert>(true)) alert->apply();
}

void PhoneAlert::onEnable() { apply(); }

// The alert's children are its blinking marks.
void PhoneAlert::apply() {
    for (engine::Transform* child : transform().children()) child->gameObject().setActive(alertOn);
}

} // namespace game
