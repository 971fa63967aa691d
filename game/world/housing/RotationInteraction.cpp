#include "world/housing/RotationInteraction.h"

#include "world/housing/OwnedHomeQuestInitializer.h"
#include "world/interaction/Interactor.h"

#include "core/QuestInitializer.h"
#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"

#include <engine/GameObject.h>
#include <engine/Log.h>
#include <engine/Transform.h>

namespace game {

float RotationInteraction::angleOf(const std::string& action) {
    return action.find("90") != std::string::npos ? COARSE_DEGREES : FINE_DEGREES;
}

void RotationInteraction::beInteractedBy(const std::string& action, Interactor& interactor) {
    // Whoever turns it, the check is the local player's right to change this home.
    auto* home = ZELUtil::findOrCreate<OwnedHomeQuestInitializer>(QuestInitializer::OBJECT_NAME);
    if (!home || !home->canChangeHome()) return;
    // Where the local player may change the home it is the owner; any other turner is a visitor whose
    // menu never offered the turn, and whose replay must not move the owner's furniture before a save.
    PlayerAttackComponent* local = ZELUtil::getPlayer();
    const bool byLocal = local && &local->gameObject() == &interactor.gameObject();
    if (!byLocal) {
        engine::Log::warning("furniture turn by another player in the own home refused");
        return;
    }
    auto* object = getComponent<InteractiveObject>();
    engine::Transform& piece = object ? object->transform() : transform();
    piece.rotateAround(interactor.transform().position(), glm::vec3(0.0f, 1.0f, 0.0f), angleOf(action));
    home->saveLayout(true);
}

} // namespace game
