#include "core/ZELUtil.h"

#include "player/PlayerAttackComponent.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>

// The switches screens flip on the local player. The movement control, the rage duel and the rotate
// sensor come with the player subsystem; until then the joystick object is what these switch.

namespace game {

engine::Ref<engine::GameObject> ZELUtil::cachedLeftJoystick;

engine::GameObject* ZELUtil::leftJoystick() {
    // Looked up once: an inactive joystick can no longer be found by name.
    if (!cachedLeftJoystick) cachedLeftJoystick = engine::Engine::current().find("LeftJoystick");
    return cachedLeftJoystick.get();
}

void ZELUtil::setPlayerControlsEnabled(bool on) {
    if (!engine::Engine::current().find("Player")) return;
    if (engine::GameObject* stick = leftJoystick()) stick->setActive(on);
}

void ZELUtil::showPlayerMenuButtons(bool on) { (void)on; }

void ZELUtil::showPlayerAttackButtons(bool on) { (void)on; }

void ZELUtil::setRotateSensorActive(bool on) { (void)on; }

void ZELUtil::stopPlayerRunning() {
    engine::GameObject* player = engine::Engine::current().find("Player");
    if (auto* fighter = player ? player->getComponent<PlayerAttackComponent>() : nullptr) fighter->isRun = false;
}

void ZELUtil::setActive(engine::GameObject* object, bool on) {
    if (object) object->setActive(on);
}

} // namespace game
