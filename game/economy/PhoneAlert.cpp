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
    if (on && blinking) return;  // one blink routine, or the icon would flicker out of step
    blinking = on;
    ++blinkRun;
    if (!on) {
        if (image) image->setActive(false);
        return;
    }
    // Hidden for a second, shown for a second, in turn, while blinking; a routine left over from before a
    // switch-off ends at its next step even when the icon is on again.
    startRoutine([](engine::Ref<PhoneAlert> self, std::uint64_t run) -> engine::Routine {
        bool phase = false;
        while (self && self->blinking && self->blinkRun == run) {
            if (self->image) self->image->setActive(phase);
            phase = !phase;
            co_await engine::seconds(1.0);
        }
    }(engine::Ref<PhoneAlert>(this), blinkRun));
}

} // namespace game
