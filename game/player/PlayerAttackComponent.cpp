/*
 * Links the player's fighter to the NetworkCore on its own object, passing on equipment and
 * animator changes and skipping the network part when that component is absent.
 */
#include "player/PlayerAttackComponent.h"

#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/world/Animator.h"
#include "net/NetworkCore.h"

namespace game {

NetworkCore* PlayerAttackComponent::getNetworkCore() const { return getComponent<NetworkCore>(); }

void PlayerAttackComponent::enableNetworkCore() {
    if (NetworkCore* hub = getNetworkCore()) hub->setEnabled(true);
}

bool PlayerAttackComponent::hasNetworkEnemy() const {
    // The player's own state is tested with each fighter, so a dead player or one in a peace area
    // gets false.
    for (const AttackComponent* fighter : engine().findObjectsOfType<AttackComponent>()) {
        // Both alive and out of peace areas; the fight rules' warnings have no place in this scan.
        if (fighter != this && fighter->isNetworkFighter() && !fighter->isDead && !isDead && !isInPeaceArea &&
            !fighter->isInPeaceArea)
            return true;
    }
    return false;
}

void PlayerAttackComponent::publishEquipment() {
    // A call made while muted or logged out is dropped, not queued; the equipment has to be
    // published again afterwards.
    if (ZELUtil::doNotAnnounceEquipment || !NetworkCore::isLoggedIn) return;
    if (NetworkCore* hub = getNetworkCore()) hub->publishEquipment();
}

void PlayerAttackComponent::setAnimBoolSynced(int hash, bool value) {
    if (auto* animator = getComponent<engine::Animator>()) animator->setBool(hash, value);
    if (hash == btnCHash) cButtonHeld = value;
    if (NetworkCore* hub = getNetworkCore()) hub->announceAnimBool(hash, value);
}

} // namespace game
