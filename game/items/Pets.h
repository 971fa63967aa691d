#pragma once
// The pet statistics both pet fighters share, and the two items that work on them: the training kit and
// the training grant the server queues.

#include "items/ItemClasses.h"
#include "items/WeaponGrants.h"

#include <string>

namespace game {

// One view of the four pet statistics of the local or the remote pet fighter.
class IPetStats {
public:
    virtual ~IPetStats() = default;
    virtual float getTraining() const = 0;
    virtual void setTraining(float value) = 0;
    virtual float getLife() const = 0;
    virtual void setLife(float value) = 0;
    virtual float getMaxLife() const = 0;
    virtual void setMaxLife(float value) = 0;
    virtual float getStrength() const = 0;
    virtual void setStrength(float value) = 0;
};

// A pet's maximum life and strength carry the factor (1 + training); the kit removes and applies it.
class TrainingKit : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(TrainingKit)
    bool onInventoryUse(AttackComponent& user) override;
    static void removeTrainingBonus(IPetStats* stats);
    static void applyTrainingBonus(IPetStats* stats);
    static void describe(engine::Schema<TrainingKit>& s) { s.inherit<GroupedItem>(); }
};

// The training the server granted: it trains the player's pet item of its target serial and goes.
class UpPetTraining : public UpEquipment {
public:
    MARROWBY_ITEM_KIND(UpPetTraining)
    static void describe(engine::Schema<UpPetTraining>& s) { s.inherit<UpEquipment>(); }

protected:
    void apply(VorlikItem& target) override;
};

void registerPetTypes();

} // namespace game
