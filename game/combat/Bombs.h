#pragma once
// Bombs, the thrown weapons that carry one (grenade, gas stick, launcher ammunition) and homing ammunition.

#include "items/ItemClasses.h"

#include "engine/Routine.h"

#include <memory>
#include <string>
#include <vector>

namespace game {

// A stackable bomb: a use drops an armed copy at the user's feet, which goes off on touching the ground
// ("Default" layer) and hits the fighters in range in `loops` passes half a second apart. Works on the
// client that used it only; nothing goes over the network.
class LocalBombItem : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(LocalBombItem)
    static constexpr float PASS_SECONDS = 0.5f;
    // Chances that worn headgear spares a fighter a pass; they add up.
    static constexpr float MASK_PROTECTION = 0.4f, HELMET_PROTECTION = 0.6f;
    std::vector<std::string> particlesWhenExecuted;
    float range = 10;
    int loops = 3;
    float damage = 0;       // share of the current life taken per pass
    float energyDrain = 0;  // share of the current energy taken per pass
    std::shared_ptr<const engine::AudioClip> explosionSound;
    bool stunner = true;
    bool isArmed = false;
    bool hasExploded = false;

    bool useItem(AttackComponent* user) override;
    bool pickUp(AttackComponent& fighter) override;
    std::string getStatsText() const override;
    void onCollisionEnter(const engine::Collision& collision) override;
    // A fresh armed copy of this bomb's template at the transform; its owner is the caller's to set.
    LocalBombItem* spawnArmedAt(const engine::Transform& at);
    void explode();
    virtual void applyBombEffect(AttackComponent* fighter);
    static void describe(engine::Schema<LocalBombItem>& s);

private:
    engine::Routine blastRounds();
};

// Also takes launchers, jet packs and ranged weapons away from its victims, whatever the protection roll.
class LocalBombItemLauncherJammer : public LocalBombItem {
public:
    MARROWBY_ITEM_KIND(LocalBombItemLauncherJammer)
    void applyBombEffect(AttackComponent* fighter) override;
    static void describe(engine::Schema<LocalBombItemLauncherJammer>& s) { s.inherit<LocalBombItem>(); }
};

// Also empties one of the local player's six slots, drawn at random, whatever the protection roll.
class LocalBombItemSlotSmash : public LocalBombItem {
public:
    MARROWBY_ITEM_KIND(LocalBombItemSlotSmash)
    void applyBombEffect(AttackComponent* fighter) override;
    static void describe(engine::Schema<LocalBombItemSlotSmash>& s) { s.inherit<LocalBombItem>(); }
};

// Releases an armed copy of its bomb where it first touches something and is gone.
class Grenade : public ThrowingWeapon {
public:
    MARROWBY_ITEM_KIND(Grenade)
    static constexpr float COLLIDER_GAP_SECONDS = 0.1f;
    std::string attachedBomb;  // the bomb template's object name
    bool activateParticlesOnImpact = false;
    bool isArmed = false;

    void throwAt(const glm::vec3& point) override;
    bool pickUp(AttackComponent& fighter) override;
    void onTriggerEnter(engine::Collider& other) override;
    void enableCollider() { setColliderEnabled(true); }
    static void describe(engine::Schema<Grenade>& s);
};

// The gas stick: releases one bomb on its first contact and stays until its thrown life ends.
class FartStick : public ThrowingWeapon {
public:
    MARROWBY_ITEM_KIND(FartStick)
    std::string attachedBomb;
    bool isArmed = false;

    void throwAt(const glm::vec3& point) override;
    void onTriggerEnter(engine::Collider& other) override;
    void enableCollider() { setColliderEnabled(true); }
    static void describe(engine::Schema<FartStick>& s);
};

// Launcher ammunition: a grenade that is fired, never used from the inventory on its own.
class LauncherAmmo : public Grenade {
public:
    MARROWBY_ITEM_KIND(LauncherAmmo)
    bool useItem(AttackComponent* user) override;
    bool onInventoryUse(AttackComponent& user) override;
    static void describe(engine::Schema<LauncherAmmo>& s) { s.inherit<Grenade>(); }
};

// Launcher ammunition that steers at a point above its owner's opponent until it is gone.
class HomingLauncherAmmo : public LauncherAmmo {
public:
    MARROWBY_ITEM_KIND(HomingLauncherAmmo)
    static constexpr float STEP_SECONDS = 0.03f;
    static constexpr float AIM_HEIGHT = 6.0f;
    float propelForce = 50;

    void throwAt(const glm::vec3& point) override;
    static void describe(engine::Schema<HomingLauncherAmmo>& s);

private:
    engine::Routine homingRoutine();
};

void registerBombTypes();

} // namespace game
