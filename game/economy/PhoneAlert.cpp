#include "economy/PhoneAlert.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"

namespace game {

void PhoneAlert::setOn(bool on) {
    alertOn = on;
    engine::Engine* e = engine::Engine::currentOrNull();
    if (!e) return;
    for (PhoneAlert* alert : e->findObjectsOfType<PhoneAlert>(true)) alert->switchTo(on);
}

void PhoneAlert::awake() {
    const auto& children = transform().children();
    image = children.empty() ? nullptr : &children.front()->gameObject();
}

void PhoneAlert::start() { setOn(false); }

void PhoneAlert::switchTo(bool on) {
    blinking = on;
    if (!on) {
        if (image) image->setActive(false);
        return;
    }
    // Hidden for a second, shown for a second, in turn, while blinking.
    startRoutine([](engine::Ref<PhoneAlert> self) -> engine::Routine {
        bool phase = false;
        while (self && self->blinking) {
            if (self->image) self->image->setActive(phase);
            phase = !phase;
            co_await engine::seconds(1.0);
        }
    }(engine::Ref<PhoneAlert>(this)));
}

} // namespace game
