/*
 * Runs pets as fighters: one class drives the local player's pet, the other mirrors a pet owned by
 * someone else. Both settle friend, attack and protection questions through the owner. The local
 * pet holds a reference taken in awake(), while the remote one looks its owner up by name and
 * caches it. Walking and dying are reported through the network hub, and a hit copies the
 * remaining life back to the pet's item.
 */
#include "actors/PetAttackComponent.h"

#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace game {

// ---- the local player's pet

void PetAttackComponent::awake() {
    petList.emplace_back(this);
    EnemyAttackComponent::awake();
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    networkCore = engine::Ref<NetworkCore>(player ? player->getNetworkCore() : nullptr);
    // With no player present, owner and networkCore stay empty. The methods below therefore check
    // both before use.
    owner = engine::Ref<AttackComponent>(player);
    // The reverse of other non-player fighters: its blows hit the player's enemies, and theirs hit it.
    opponentLimbTag = ENEMY_LIMB;
    // The tags are set after the base awake() so that these values are the ones that stand.
    myLimbTag = PLAYER_LIMB;
    setCounterAttackLevel(1);
}

void PetAttackComponent::onDestroy() {
    EnemyAttackComponent::onDestroy();
    // Removes this pet and also sweeps out references whose pet has already gone.
    std::erase_if(petList, [this](const engine::Ref<PetAttackComponent>& p) { return !p || p.get() == this; });
}

std::string PetAttackComponent::getNetworkName() const {
    const AttackComponent* o = owner.get();
    // A pet object "Wolf" of owner "Ann" gives "pet|Ann|Wolf|" plus its training. Without an owner
    // the second field is empty but its separators stay, so the field positions hold.
    return "pet|" + (o ? o->nickName : std::string()) + "|" + gameObject().name() + "|" + numberText(getTraining());
}

bool PetAttackComponent::ignoresNewbieProtection(const AttackComponent& other) const {
    if (const AttackComponent* o = owner.get()) return o->ignoresNewbieProtection(other);
    return EnemyAttackComponent::ignoresNewbieProtection(other);
}

void PetAttackComponent::dieDetachItems() {
    EnemyAttackComponent::dieDetachItems();
    if (NetworkCore* hub = networkCore.get(); hub && NetworkCore::isLoggedIn) hub->announceDeath(getNetworkName());
}

void PetAttackComponent::touchItem(engine::GameObject& object) {
    // Loot a pet runs into is its owner's.
    if (AttackComponent* o = owner.get()) o->touchItem(object);
}

bool PetAttackComponent::isFriendOf(const AttackComponent& other) const {
    const AttackComponent* o = owner.get();
    return o && o->isFriendOf(other);
}

void PetAttackComponent::walk(const glm::vec3& direction) {
    if (!NetworkCore::isLoggedIn) return;
    AttackComponent::walk(direction);
    // Normalizing a zero vector would give NaN, so standing still yields a zero step. Any other
    // direction becomes a target one unit ahead, whatever its length.
    const glm::vec3 step = glm::length(direction) > 0 ? glm::normalize(direction) : glm::vec3(0.0f);
    remoteWalkTarket = transform().position() + step;
    if (NetworkCore* hub = networkCore.get()) hub->sendMove(false);
}

bool PetAttackComponent::canAttack(const AttackComponent& other) const {
    const AttackComponent* o = owner.get();
    // Checked first, because the base rule below could otherwise allow an attack on the owner.
    // After that, a yes from either the pet's own rule or the owner's is enough.
    if (o == &other) return false;
    if (AttackComponent::canAttack(other)) return true;
    return o && o->canAttack(other);
}

void PetAttackComponent::receiveHit(AttackComponent& attacker, Weapon* weapon, bool melee) {
    // A melee contact from a fighter that is not swinging is no hit.
    if (melee && !attacker.isAttacking()) return;
    EnemyAttackComponent::receiveHit(attacker, weapon, melee);
    if (engine().random().value() <= getChanceOfCounter()) counterAttack();
    // Copied after the base has handled the hit, so the item gets the life that is left.
    if (PetItem* item = petItem.get()) item->setLife(getLife());
}

// ---- another player's pet

void PetNetworkAttackComponent::awake() {
    setCounterAttackLevel(1);
    NetworkAttackComponent::awake();
}

NetworkAttackComponent* PetNetworkAttackComponent::getOwnerAvatar() {
    if (NetworkAttackComponent* cached = ownerAvatar.get()) return cached;
    engine::GameObject* avatar = ownerName.empty() ? nullptr : engine().find(ownerName);
    auto* fighter = avatar ? avatar->getComponent<NetworkAttackComponent>() : nullptr;
    // A pet that finds itself under ownerName must not become its own owner: canAttack() and the
    // other delegating checks would call themselves without end.
    if (!fighter || fighter == this) {
        // The owner left the scene: so does the pet.
        engine().destroy(&gameObject());
        return nullptr;
    }
    ownerAvatar = engine::Ref<NetworkAttackComponent>(fighter);
    return fighter;
}

bool PetNetworkAttackComponent::ignoresNewbieProtection(const AttackComponent& other) const {
    // Despite the const signature, this lookup can destroy the pet when its owner is missing; the
    // answer is then false.
    const NetworkAttackComponent* o = ownerOrNull();
    return o && o->ignoresNewbieProtection(other);
}

bool PetNetworkAttackComponent::isFriendOf(const AttackComponent& other) const {
    const NetworkAttackComponent* o = ownerOrNull();
    return o && o->isFriendOf(other);
}

bool PetNetworkAttackComponent::canAttack(const AttackComponent& other) const {
    const NetworkAttackComponent* o = ownerOrNull();
    if (!o) return false;
    return o->canAttack(other) || AttackComponent::canAttack(other);
}

void PetNetworkAttackComponent::setNetworkPosition(const glm::vec3& position, bool isRun) {
    (void)isRun;
    NetworkAttackComponent::setNetworkPosition(position, false);
}

} // namespace game
