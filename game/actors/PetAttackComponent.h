#pragma once

#include "actors/NetworkAttackComponent.h"
#include "core/PaddedValue.h"
#include "items/Pets.h"

#include "engine/Ref.h"

#include <string>
#include <vector>

namespace game {

class NetworkCore;
class PetItem;

// The local player's pet in the world: a non-player fighter on the player's side. Its limb tags are the
// reverse of other non-player fighters', it counter-attacks by chance, hands touched loot to its owner and
// announces its death under the pet network name.
class PetAttackComponent : public EnemyAttackComponent, public IPetStats {
public:
    engine::Ref<AttackComponent> owner;
    engine::Ref<NetworkCore> networkCore;
    int attackLevel = 0;
    engine::Ref<PetItem> petItem;
    // Every pet fighter that exists.
    static inline std::vector<engine::Ref<PetAttackComponent>> petList;

    float getTraining() const override { return _training.get(); }
    void setTraining(float value) override { _training.set(value); }
    float getLife() const override { return AttackComponent::getLife(); }
    void setLife(float value) override { AttackComponent::setLife(value); }
    float getMaxLife() const override { return AttackComponent::getMaxLife(); }
    void setMaxLife(float value) override { AttackComponent::setMaxLife(value); }
    float getStrength() const override { return AttackComponent::getStrength(); }
    void setStrength(float value) override { AttackComponent::setStrength(value); }
    float getChanceOfCounter() const { return _chanceOfCounter.get(); }
    void setChanceOfCounter(float value) { _chanceOfCounter.set(value); }
    // "pet|" + owner's nick name + "|" + the pet's object name + "|" + training: where a player name stands.
    std::string getNetworkName() const;

    bool ignoresNewbieProtection(const AttackComponent& other) const override;
    bool isLocalPlayerOrTarget() const override { return true; }
    void onDestroy() override;
    void dieDetachItems() override;
    void touchItem(engine::GameObject& object) override;
    bool isFriendOf(const AttackComponent& other) const override;
    void walk(const glm::vec3& direction) override;
    bool canAttack(const AttackComponent& other) const override;
    void awake() override;
    void receiveHit(AttackComponent& attacker, Weapon* weapon, bool melee) override;
    // A pet keeps its template's nick name.
    void initNickName() override {}

    static void describe(engine::Schema<PetAttackComponent>& s) {
        s.inherit<AttackComponent>()
            .field("attackLevel", &PetAttackComponent::attackLevel)
            .field("training", &PetAttackComponent::_training)
            .field("chanceOfCounter", &PetAttackComponent::_chanceOfCounter);
    }

private:
    PaddedFloat _training{"0"};
    PaddedFloat _chanceOfCounter{"0"};
};

// Another player's pet: a remote fighter that takes its friend, attack and protection answers from its
// owner's avatar, and goes when that avatar is no longer in the scene.
class PetNetworkAttackComponent : public NetworkAttackComponent, public IPetStats {
public:
    engine::Ref<NetworkAttackComponent> ownerAvatar;
    std::string ownerName;  // the object name of the owner's avatar
    int attackLevel = 0;

    float getTraining() const override { return _training.get(); }
    void setTraining(float value) override { _training.set(value); }
    float getLife() const override { return AttackComponent::getLife(); }
    void setLife(float value) override { AttackComponent::setLife(value); }
    float getMaxLife() const override { return AttackComponent::getMaxLife(); }
    void setMaxLife(float value) override { AttackComponent::setMaxLife(value); }
    float getStrength() const override { return AttackComponent::getStrength(); }
    void setStrength(float value) override { AttackComponent::setStrength(value); }

    // The cached avatar, else the scene object of `ownerName`; without one the pet destroys itself.
    NetworkAttackComponent* getOwnerAvatar();

    bool ignoresNewbieProtection(const AttackComponent& other) const override;
    bool isFriendOf(const AttackComponent& other) const override;
    bool canAttack(const AttackComponent& other) const override;
    void setTarget(AttackComponent* fighter) override { AttackComponent::setTarget(fighter); }
    void awake() override;
    AttackComponent* findOpponent() override { return getTarget(); }
    // A remote pet never runs.
    void setNetworkPosition(const glm::vec3& position, bool isRun) override;

    static void describe(engine::Schema<PetNetworkAttackComponent>& s) {
        s.inherit<AttackComponent>()
            .field("ownerName", &PetNetworkAttackComponent::ownerName)
            .field("attackLevel", &PetNetworkAttackComponent::attackLevel)
            .field("training", &PetNetworkAttackComponent::_training);
    }

private:
    NetworkAttackComponent* ownerOrNull() const { return const_cast<PetNetworkAttackComponent*>(this)->getOwnerAvatar(); }
    PaddedFloat _training{"0"};
};

} // namespace game
