#pragma once

#include "core/ZELObject.h"
#include "items/ItemClasses.h"

#include "engine/Ref.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class Vehicle;
class Weapon;

// The fighter base of players, non-player characters, pets and breakable props.
class AttackComponent : public ZELObject {
public:
    bool isDead = false;
    bool isSwimming = false;
    bool isInPeaceArea = false;
    bool isInClanWar = false;
    // Where the fighter is walking to; other clients are told this point rather than where it stands.
    glm::vec3 remoteWalkTarket{0.0f};
    // Animator parameters.
    static const int SwimHash;
    static const int UnderwaterHash;

    // State other clients see (the room hears of it through the user variables).
    bool isZombiefied = false;
    bool isDriving = false;
    bool isPrizeFighter = false;
    bool isInPrizeFightMode = false;
    bool isClanAdmin = false;
    bool isCoLeader = false;
    bool isClanLeader = false;
    int rageMode = 0;
    int adminLevel = 0;
    std::string bio;
    std::string clan;
    engine::Ref<engine::GameObject> underwaterBubbles;
    engine::Ref<Vehicle> vehicle;  // the vehicle the fighter has with it, none on foot
    // The shared vehicle the fighter sits in: its server item id (0: none) and the seat, "driver" or a
    // passenger seat named "Seat" with its number.
    std::int32_t vehicleID = 0;
    std::string vehicleSeatID;
    engine::Ref<Weapon> currentWeapon;  // the weapon in hand, none when empty-handed

    // Run by the scene's set-up on the local player when the scene is set up and when the player comes into play.
    virtual void onSceneSetup() {}

    float getMaxLife() const { return maxLife; }
    float getEnergy() const { return energy; }
    float getMaxEnergy() const { return maxEnergy; }
    // Store without clamping or event.
    void setMaxLife(float value) { maxLife = value; }
    void setEnergy(float value) { energy = value; }
    void setMaxEnergy(float value) { maxEnergy = value; }
    // Life held within 0 and the maximum.
    virtual void updateLife(float value);
    int getTackleAttackLevel() const { return tackleAttackLevel; }
    void setTackleAttackLevel(int value) { tackleAttackLevel = value; }
    int getCounterAttackLevel() const { return 1; }
    const std::string& getCharacterSettings() const { return characterSettings; }
    virtual void setCharacterSettings(std::string settings) { characterSettings = std::move(settings); }
    // Rebuilds the look from the stored settings.
    virtual void loadCharacterSettings() {}
    int getLevel() const { return level; }
    void setLevel(int value) { level = value; }
    int getTier() const { return tier; }
    void setTier(int value) { tier = value; }
    // A stored strength of 0 reads as 1.
    float getStrength() const { return strength == 0 ? 1.0f : strength; }
    void setStrength(float value) { strength = value; }
    // The strength as stored (0 when never set).
    float storedStrength() const { return strength; }
    virtual void becomeZombie(float seconds);
    // A water splash at the point, gone after 2 s.
    virtual void spawnWaterSplash(const glm::vec3& point);
    virtual void playJumpIntoWaterSound() {}

    std::int32_t getBeatDowns() const { return beatDowns; }
    void setBeatDowns(std::int32_t count) { beatDowns = count; }
    std::int32_t getLunchMoney() const { return lunchMoney; }
    // The amount may be negative.
    void addLunchMoney(std::int32_t amount) { lunchMoney += amount; }
    float getLife() const { return life; }
    void setLife(float value) { life = value; }
    // Energy kept within 0 and its maximum.
    void updateEnergy(float value) { energy = value < 0 ? 0 : (value > maxEnergy ? maxEnergy : value); }
    // Back up by 35 % of the maximum life.
    void healPartly() { updateLife(life + maxLife * 0.35f); }

    // --- Hurt reaction and rage effects another client announced ------------------------------------------
    // Cross-fades to the hurt state.
    virtual void playHurt();
    // The effect lands on this fighter (the target); its code and multiplier stay until its particles clear them.
    virtual void applyRageEffect(AttackComponent* source, AttackComponent& target, int effect, const std::string& particles,
                                 float effectTime, float effectMultiplier, bool targetIsNPC);
    // The same without source and target.
    virtual void applyRageEffectLocal(int effect, float effectTime, float effectMultiplier, bool targetIsNPC);
    int rageEffect = 0;
    float effectMultiplier = 0.0f;

    // Life 0 and the death handling.
    virtual void kill();
    // Another client's fighter as the server reports it.
    virtual bool isNetworkFighter() const { return false; }
    // Both alive and neither protected by a peace area.
    virtual bool canAttack(const AttackComponent& other) const;

    // --- Fighting ---------------------------------------------------------------------------------------
    int currentAttackLevel = 1;
    // The fighter this one fights (its last opponent), or none.
    AttackComponent* getTarget() const { return target.get(); }
    void setTarget(AttackComponent* fighter) { target = engine::Ref<AttackComponent>(fighter); }
    // The weapon a hit stands in with: the current one, unless there is none or it is thrown.
    Weapon* hitWeapon() const;
    // One hit of the attacker on this fighter: its strength and the weapon's damage off the life.
    virtual void receiveHit(AttackComponent& attacker, Weapon* weapon, bool melee);
    // The rage animation and the stat-pump particles.
    virtual void playNerdRage();
    // Stat-pump particles at the fighter for 2 s, one set at a time.
    void showNerdRageEffects();
    int nerdRagesPlayed = 0;

    // --- Attack states, counters, turning, throwing, jet pack, tackles ---------------------------------
    // Animator sub-states the state reports write into `currentSubState` (0: none reported yet).
    static constexpr int ATTACK_SUBSTATE = 3;
    static constexpr int HURT_SUBSTATE = 7;
    static constexpr int RAGE_ATTACK_SUBSTATE = 12;
    int currentSubState = 0;
    std::string currentAttackName;
    bool isTackleMode = false;
    // Whether the fighter wears a jet pack, and whether its thrust is on.
    bool jetPackWorn = false;
    bool jetPackFlying = false;
    bool isAttacking() const { return currentSubState == ATTACK_SUBSTATE || currentSubState == RAGE_ATTACK_SUBSTATE; }
    bool isDeadOrHurt() const { return isDead || currentSubState == HURT_SUBSTATE; }
    // An attack state was entered (reported by the local animator or by another client): the attack step.
    virtual void attackStateEntered(int stateHash, float time) { performAttack(stateHash, time); }
    void performAttack(int stateHash, float time);
    // The nearest opponent the fighter could turn to; none in the base.
    virtual AttackComponent* findOpponent() { return nullptr; }
    // Turns to the opponent within reach of what the fighter holds and makes it the target.
    engine::Transform* autoFaceTarget();
    // Cross-fades to the attack state; the time is not used.
    void playAttackAnim(int stateHash, float time);
    // A melee swing's energy.
    void attack() { updateEnergy(energy - 2.5f); }
    void counterAttack();
    void playHurtState(std::string_view state);
    // Turns towards the point over the frames, one step each `updateTurn`.
    void faceTowards(const glm::vec3& point, int frames = 10);
    void updateTurn();
    int turnFramesRemaining() const { return turnFramesLeft; }
    // Throws the thrown weapon in hand at the point; one throw at a time.
    void throwAt(const glm::vec3& point);
    bool isThrowPending() const { return throwTarget != glm::vec3(0.0f); }
    virtual void setJetPackThrust(bool on) { if (jetPackWorn) jetPackFlying = on; }
    // Two fighters' bodies touched: true when one tackled the other.
    virtual bool resolveTackle(AttackComponent& other);

protected:
    glm::quat turnTarget{1.0f, 0.0f, 0.0f, 0.0f};
    int turnFramesLeft = 0;
    glm::vec3 throwTarget{0.0f};

public:
    // -----------------------------------------------------------------------------------------------------

    // --- Items the fighter owns ------------------------------------------------------------------------
    // Carried items in order (hidden in the bag or worn), and the worn ones in equipped order.
    std::vector<engine::Ref<VorlikItem>> itemList;
    std::vector<engine::Ref<EquipmentItem>> equippedItems;
    // The tag of the fighter's body-part objects, where worn items hang.
    std::string myLimbTag = "playerLimb";
    // The fighter's own weight, counted before its items.
    float empt = 0;

    template <class T>
    T* getItemOfType() const {
        for (const auto& ref : itemList)
            if (T* item = dynamic_cast<T*>(ref.get())) return item;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getItemsOfType() const {
        std::vector<T*> out;
        for (const auto& ref : itemList)
            if (T* item = dynamic_cast<T*>(ref.get())) out.push_back(item);
        return out;
    }
    VorlikItem* getItemByName(std::string_view objectName) const;
    std::vector<VorlikItem*> getItemsByName(std::string_view objectName) const;
    // The first worn item related to the kind's class in either direction (one derives from the other).
    EquipmentItem* getEquippedItem(const VorlikItem& kind) const;
    template <class T>
    std::vector<T*> getEquippedItemsOfType() const {
        std::vector<T*> out;
        for (const auto& ref : equippedItems)
            if (T* item = dynamic_cast<T*>(ref.get())) out.push_back(item);
        return out;
    }
    bool holdsItem(const VorlikItem& item) const;
    bool wears(const EquipmentItem& item) const;
    void removeFromItemList(const VorlikItem& item);
    void removeFromEquipped(const EquipmentItem& item);
    // The own weight plus every carried item's; with the flag, items of a kind the fighter wears are left out.
    float getCarriedWeight(bool skipEquippedKinds) const;
    // Level plus tier times the configured levels per tier ("eqLvlPrTier", 3 when unset or 0).
    int getEquipmentLevel() const;
    // -----------------------------------------------------------------------------------------------------

protected:
    float maxLife = 100.0f;
    float energy = 100.0f;
    float maxEnergy = 100.0f;
    int tackleAttackLevel = 1;
    std::string characterSettings;
    int level = 1;
    int tier = 0;
    float strength = 0.0f;
    std::int32_t beatDowns = 0;
    std::int32_t lunchMoney = 0;
    float life = 100.0f;
    engine::Ref<AttackComponent> target;
};

} // namespace game
