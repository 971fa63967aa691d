#pragma once

#include "core/AssetJson.h"
#include "core/PaddedValue.h"
#include "core/ZELObject.h"
#include "items/ItemClasses.h"

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Schema.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
struct Collision;
struct Mesh;
class SkinnedMeshRenderer;
class Animator;
class AnimatorOverrideController;
class AudioSource;
class Collider;
class Rigidbody;
class Material;
class Projector;
class Animation;
struct AudioClip;
struct AnimationClip;
} // namespace engine

namespace game {

class CharacterRoom;
class JetPack;
class RageEffectParticles;
class StunnedStars;
class Vehicle;
class VehicleController;

// The fighter base of players, non-player characters, pets and breakable props.
class AttackComponent : public ZELObject {
public:
    AttackComponent();
    ~AttackComponent() override;

    // --- Animator ids, tags and sub-states ------------------------------------------------------------
    static const int SwimHash;
    static const int SCOOTER_HASH;  // true while riding a vehicle item
    static const int UnderwaterHash;
    static const int COMBO_OVER;
    static const int ANIM_ATTACK1_HASH, ANIM_ATTACK2_HASH, ANIM_ATTACK3_HASH, ANIM_ATTACK4_HASH, ANIM_ATTACK5_HASH;
    static const int ANIM_HURT1_HASH, ANIM_HURT2_HASH, ANIM_HURT3_HASH, ANIM_HURT4_HASH, ANIM_HURT5_HASH,
        ANIM_HURT6_HASH;
    static const int ANIM_HURT_HASHES[6];
    static const int ANIM_HURT_14_HASH, ANIM_HURT_15_HASH, ANIM_HURT_16_HASH, ANIM_HURT_99_HASH, ANIM_HURT_999_HASH;
    static const int ANIM_COUNTER_ATTACK1_HASH;
    static const int ANIM_JUMPING_TAG_HASH;
    static const int ANIM_RAGE_MODE_HASH;
    static const int speedHash, speedVHash;
    static const int ANIM_FALL1_HASH, ANIM_LANDING_HASH, ANIM_DEATH_HASH, AGRESSIVE_HASH, FIRE_GUN_HASH;
    static const int ANIM_ROLL_HASH, ANIM_IS_ROLLING_HASH, ANIM_IS_ROLLINGAIR_HASH;
    static constexpr const char* WEAPON_TAG = "weapon";
    static constexpr const char* ENEMY_TAG = "enemy";
    static constexpr const char* PLAYER_TAG = "Player";
    static constexpr const char* PLAYER_LIMB = "playerLimb";
    static constexpr const char* ENEMY_LIMB = "enemyLimb";
    // The layers of the fighters' body contacts, one a side: a tackle is where a body meets the other side's.
    static constexpr const char* PLAYER_BODY = "playerBody";
    static constexpr const char* ENEMY_BODY = "enemyBody";
    static constexpr const char* VEHICLE_TAG = "vehicle";

    // Written by the animator's state behaviours (0: none reported yet).
    static constexpr int IDLE_SUBSTATE = 1;
    static constexpr int BLOCK_SUBSTATE = 2;
    static constexpr int ATTACK_SUBSTATE = 3;
    static constexpr int MOTION_SUBSTATE = 4;
    static constexpr int FALL_SUBSTATE = 5;
    static constexpr int JUMP_SUBSTATE = 6;
    static constexpr int HURT_SUBSTATE = 7;
    static constexpr int DEATH_SUBSTATE = 8;
    static constexpr int SIT_SLEEP_SUBSTATE = 9;
    static constexpr int COUNTER_SUBSTATE = 10;
    static constexpr int ROLLING_SUBSTATE = 11;
    static constexpr int RAGE_ATTACK_SUBSTATE = 12;
    int currentSubState = 0;
    // The fighter's own clip swaps (the walk clip); fighters without one share their template's clips.
    std::shared_ptr<engine::AnimatorOverrideController> animOverride;

    // --- Statistics, held in the in-memory value form -----------------------------------------------
    int getTier() const { return _tier.get(); }
    void setTier(int value) { _tier.set(value); }
    int getLevel() const { return _level.get(); }
    int getLevelNumber() const { return getLevel(); }
    void setLevel(int value) { _level.set(value); }
    virtual void setHandAttackLevel(int value) { _handAttackLevel.set(value); }
    virtual int getHandAttackLevel() const { return _handAttackLevel.get(); }
    int getTackleAttackLevel() const { return _tackleAttackLevel.get(); }
    void setTackleAttackLevel(int value) { _tackleAttackLevel.set(value); }
    std::int32_t getBeatDowns() const { return _beatDowns.get(); }
    void setBeatDowns(std::int32_t count) { _beatDowns.set(count); }
    float getStunTime() const { return _stunTime.get(); }
    virtual float getMaxLife() const { return _maxLife.get(); }
    virtual void setMaxLife(float value) { _maxLife.set(value); }
    virtual float getLife() const { return _life.get(); }
    virtual void setLife(float value) { _life.set(value); }
    float getRage() const { return _rage.get(); }
    void setRage(float value) { _rage.set(value); }
    // A stored strength of 0 reads as 1.
    virtual float getStrength() const;
    virtual void setStrength(float value) { _strength.set(value); }
    // The strength as stored (0 when never set), for callers that put it back.
    float storedStrength() const { return _strength.get(); }
    float getEnergy() const { return _energy.get(); }
    void setEnergy(float value) { _energy.set(value); }
    float getMaxEnergy() const { return _maxEnergy.get(); }
    float getMaxEnergyValue() const { return getMaxEnergy(); }
    void setMaxEnergy(float value) { _maxEnergy.set(value); }
    float getDrainCap() const { return _drainCap.get(); }
    void setDrainCap(float value) { _drainCap.set(value); }
    std::int32_t getLunchMoney() const { return _lunchMoney.get(); }
    // A negative amount is stored as 0.
    void setLunchMoney(std::int32_t value) { _lunchMoney.set(value < 0 ? 0 : value); }
    virtual void addLunchMoney(std::int32_t amount) { setLunchMoney(getLunchMoney() + amount); }
    virtual void earnLunchMoney(std::int32_t amount) { setLunchMoney(getLunchMoney() + amount); }
    // Life kept within 0 and the maximum, then onHealthChanged.
    virtual void updateLife(float value);
    // Energy kept within 0 and its maximum, then onEnergyChanged.
    virtual void updateEnergy(float value);
    // Level plus tier times the configured levels per tier (3 when unset), read on every call.
    int getEquipmentLevel() const;
    int getCounterAttackLevel() const { return 1; }
    // Kept for the saved state; the counter-attack level read is always 1.
    void setCounterAttackLevel(int value) { _counterAttackLevel.set(value); }
    // Back up by 35 % of the maximum life.
    void healPartly() { updateLife(getLife() + getMaxLife() * 0.35f); }

    std::function<void()> onDead;
    std::function<void()> onHealthChanged;
    std::function<void()> onEnergyChanged;
    using UpdateDataHandler = std::function<void(AttackComponent&)>;
    UpdateDataHandler updateData;  // raised with the fighter when it is destroyed

    // --- Who the fighter is and where it may fight ----------------------------------------------------
    std::uint8_t enemyType = 0;  // 0 a player, 255 hostile to every non-zero side, else a kind of NPC
    std::string nickName;
    // Staff level. Only the server's word counts: see staffLevel.
    int adminLevel = 0;
    std::string clan;
    bool isClanLeader = false;
    bool isCoLeader = false;
    bool isClanAdmin = false;
    std::string bio;
    bool isInPeaceArea = false;
    bool disableNewbieProtection = false;
    bool isInClanWar = false;
    bool isPrizeFighter = false;
    bool isInPrizeFightMode = false;
    bool isDead = false;
    bool isDestroyed = false;
    // The staff level the protection rules read: a level this client was told by the server. Characters of
    // other players answer 0, whatever their clients publish.
    virtual int staffLevel() const { return adminLevel; }
    // The server's id of a networked non-player character; none for other fighters.
    virtual std::optional<std::int32_t> networkNpcId() const { return std::nullopt; }

    // --- State other clients see and the body -----------------------------------------------------------
    bool isSwimming = false;
    bool isDriving = false;
    bool isRun = false;
    bool isJetPropelMode = false;
    bool isZombiefied = false;
    int rageMode = 0;
    int rageEffect = 0;
    float effectMultiplier = 0.0f;
    engine::Ref<engine::GameObject> underwaterBubbles;
    engine::Ref<Vehicle> vehicle;  // the vehicle the fighter has with it, none on foot
    // The shared vehicle the fighter sits in: its server item id (0: none) and the seat.
    std::int32_t vehicleID = 0;
    std::string vehicleSeatID;
    // Where the fighter is walking to; other clients are told this point rather than where it stands.
    glm::vec3 remoteWalkTarket{0.0f};
    std::string opponentLimbTag = ENEMY_LIMB;
    std::string myLimbTag = PLAYER_LIMB;
    std::vector<int> idleAnims{1}, idleWeaponAnims{1}, aggressiveAnims{1}, aggressiveWeaponAnims{1};
    int knockDownProbabiliy = 25;
    float empt = 0;  // weight counted before any item
    float capacity = 5;
    engine::Ref<StunnedStars> starsOnHead;

    engine::Animator* getAnimator() const;
    engine::Collider* getBodyCollider() const;
    engine::AudioSource* getAudioSource() const;
    engine::AudioSource* getFootAudioSource() const;
    // The transform that turns and moves (subclasses may point it elsewhere).
    virtual engine::Transform& getMyTransformForMoving() const;
    void setMyTransformForMoving(engine::GameObject* object) { movingObject = engine::Ref<engine::GameObject>(object); }
    engine::Transform& getModelTransform() const;
    // Puts the moving transform back under the parent it had at creation.
    void restoreParent();
    // Over the head or at the feet of the body capsule.
    glm::vec3 getBodyPoint(bool overHead) const;

    // --- Carried and equipped items -----------------------------------------------------------------
    std::vector<engine::Ref<VorlikItem>> itemList;         // carried items, worn ones included
    std::vector<engine::Ref<EquipmentItem>> equippedItems; // items worn or held
    engine::Ref<Weapon> currentWeapon;                     // the weapon in hand, none when empty-handed

    template <class T>
    T* getItemOfType() const {
        for (const auto& r : itemList)
            if (auto* t = dynamic_cast<T*>(r.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getItemsOfType() const {
        std::vector<T*> out;
        for (const auto& r : itemList)
            if (auto* t = dynamic_cast<T*>(r.get())) out.push_back(t);
        return out;
    }
    VorlikItem* getItemByName(std::string_view objectName) const;
    std::vector<VorlikItem*> getItemsByName(std::string_view objectName) const;
    // The first worn item related to the kind's class in either direction (one derives from the other).
    EquipmentItem* getEquippedItem(const VorlikItem& kind) const;
    // The same for a class: a default instance of T stands in for it in the items' own kind test.
    template <class T>
    EquipmentItem* getEquippedItem() const {
        static const T kind;
        return getEquippedItem(kind);
    }
    template <class T>
    T* findEquippedOfType() const {
        for (const auto& r : equippedItems)
            if (auto* t = dynamic_cast<T*>(r.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getEquippedItemsOfType() const {
        std::vector<T*> out;
        for (const auto& r : equippedItems)
            if (auto* t = dynamic_cast<T*>(r.get())) out.push_back(t);
        return out;
    }
    bool holdsItem(const VorlikItem& item) const;
    bool wears(const EquipmentItem& item) const;
    void removeFromItemList(const VorlikItem& item);
    void removeFromEquipped(const EquipmentItem& item);
    bool hasThrowingWeapon() const;
    // `empt` plus every carried item's weight; with skipEquippedKinds only items of kinds not worn count.
    float getCarriedWeight(bool skipEquippedKinds) const;
    virtual bool exceedsCapacityWith(int weight) const { (void)weight; return false; }
    virtual bool isOverloaded() const { return exceedsCapacityWith(-50); }
    // The weapon a hit stands in with: the current one, unless there is none or it is thrown.
    Weapon* hitWeapon() const;
    // -------------------------------------------------------------------------------------------------

    // --- Engine hooks and the per-frame step ------------------------------------------------------------
    void awake() override;
    void start() override;
    void onEnable() override;
    void update() override;
    void onDestroy() override;
    void onTriggerEnter(engine::Collider& other) override;
    bool motionTrackingReady = false;
    float speed = 0, speedV = 0, smoothedSpeed = 0, lastHeight = 0;
    glm::vec3 lastGroundPosition{0.0f};
    bool detectFallHeight = false;
    float lastFallCheckTime = 0, lastGroundedTime = 0;
    // The turn and move steps without motion tracking, for subclasses that track motion themselves.
    void updateTurnAndMove();
    void trackMotion();
    void resetMotionTracking();
    // Run by the scene's set-up on the local player.
    virtual void onSceneSetup() {}
    virtual void onInfirmaryEnter() {}

    // --- Opponents and sides ------------------------------------------------------------------------------
    AttackComponent* getTarget() const { return target.get(); }
    virtual void setTarget(AttackComponent* fighter) { target = engine::Ref<AttackComponent>(fighter); }
    bool isSameClan(const AttackComponent& other) const { return !clan.empty() && clan == other.clan; }
    virtual bool isFriendOf(const AttackComponent& other) const { (void)other; return false; }
    bool isNotAlly(const AttackComponent& other) const;
    virtual bool ignoresNewbieProtection(const AttackComponent& other) const { (void)other; return true; }
    // This fighter is the local player or the local player's target.
    virtual bool isLocalPlayerOrTarget() const;
    // Another client's fighter as the server reports it.
    virtual bool isNetworkFighter() const { return false; }
    // Whether this fighter and the other may fight, from this fighter's side.
    virtual bool canAttack(const AttackComponent& other) const;
    mutable float lastWeakWarningTime = 0;

    // --- Hits and damage ----------------------------------------------------------------------------------
    // One hit of the attacker on this fighter.
    virtual void receiveHit(AttackComponent& attacker, Weapon* weapon, bool melee);
    virtual void receiveRayHit(AttackComponent* attacker, const glm::vec3& point, const glm::vec3& normal,
                               const glm::vec3& direction);
    virtual void receiveCounterAttack(AttackComponent& attacker);
    // By the tag of the current combo step.
    float getComboMultiplier() const;
    // Repeated hits by one attacker count more; see the fighter that is hit.
    float getIncrementalMultiplier(AttackComponent& attacker);
    // The share of the damage that armour absorbs; wears one random piece.
    float getArmorReduction(float damage, AttackComponent& attacker, Weapon* weapon);
    virtual bool wearsArmorOnHit() const { return true; }
    static int getMaxLevelCap();
    static int getMaxLevelGap();
    float getMaxDefCap();
    float getRageGainTimeCap();
    static float getDefaultWeaponDamage(int level);
    struct IncrementalDamageEntry {
        float multiplier = 0;
        float lastHitTime = 0;
    };
    // By the attacker's object id.
    std::map<std::uint64_t, IncrementalDamageEntry> incrementalDamage;
    float lastIncrementalDamageTime = 0;
    float cachedRageGainTimeCap = 0;
    float cachedMaxDefCap = 0;
    static inline float defaultWeaponDamagePerLevel = 0;
    static inline int maxLevelCap = 0;
    static inline int maxLevelGap = 0;
    static inline float lastRageGainTime = 0;
    static inline int lootItemPriceBuffer = 0;

    // --- Hurt reactions, stuns and counters --------------------------------------------------------------
    virtual int chooseHurtState();
    // Cross-fades to the chosen hurt state.
    virtual void playHurt();
    virtual void playHurtState(int stateHash);
    void playHurtState(std::string_view state);
    void setKnockedDown(bool value);
    bool isKnockedDown = false;
    bool stunned = false;
    bool moveStunned = false;
    // Stuns for the base stun time plus a random -1..1 s.
    virtual void stun(AttackComponent* attacker);
    void stun(AttackComponent* attacker, float seconds);
    void endStun() { stunned = false; }
    void moveStun(float seconds);
    void endMoveStun() { moveStunned = false; }
    virtual void counterAttack();
    // The block button was let go: a short window in which a hit is answered by a counter-attack.
    void onBlockReleased();
    void closeCounterWindow() { counterWindowOpen = false; }
    void restoreCounterReady() { counterReady = true; }
    bool counterWindowOpen = false;
    bool counterReady = true;
    int currentAttackLevel = 0;
    std::string currentAttackName;

    // --- State queries --------------------------------------------------------------------------------
    bool isAttacking() const { return currentSubState == ATTACK_SUBSTATE || currentSubState == RAGE_ATTACK_SUBSTATE; }
    bool isDeadOrHurt() const { return isDead || currentSubState == HURT_SUBSTATE; }
    bool isCountering() const { return getAnimator() && currentSubState == COUNTER_SUBSTATE; }
    bool isBlocking() const { return getAnimator() && currentSubState == BLOCK_SUBSTATE; }
    bool isRolling() const { return getAnimator() && currentSubState == ROLLING_SUBSTATE; }
    bool isInRage() const;
    bool isJumping() const;
    bool isStunned() const { return !isDead && stunned; }
    bool isMoveStunned() const { return !isDead && moveStunned; }

    // --- Sounds of the animation events ------------------------------------------------------------
    std::vector<std::shared_ptr<const engine::AudioClip>> footSteps, swimSounds;
    void playSwimSound();
    void playFootSound();
    void playSwooshSound();
    void playWeaponSwooshSound();
    // The fight voice: by chance while alive, always at life 0.
    virtual void playFightSound();
    virtual void onAttackAnimEvent() {}
    std::vector<std::shared_ptr<const engine::AudioClip>> overrideFightSounds;
    float fightSoundChance = 0;
    // A counter-attack area around the fighter.
    void counterAOE();

    // --- Look and settings (AttackAppearance.cpp) -------------------------------------------------------
    static constexpr const char* BODY_PATH = "model/Armature/mainBone";
    static constexpr const char* HAIR_PATH = "model/Armature/mainBone/Bone_001/Bone_002/Bone_003/hairMesh";
    static constexpr const char* GLASSES_PATH = "model/Armature/mainBone/Bone_001/Bone_002/Bone_003/glasses";
    static constexpr const char* WATER_SPLASH = "Marrowby/WaterSurfaceSplash_Parent";
    // The room whose tables apply settings texts outside the avatar room; made by the first fighter that
    // needs it.
    static inline engine::Ref<CharacterRoom> characterRoom;
    std::shared_ptr<engine::Mesh> normalMesh;  // the character's own hair
    int bodyIndex = 0;
    std::shared_ptr<const engine::AnimationClip> walkAnim;
    engine::Ref<engine::Projector> shadowProjector;
    engine::Ref<engine::Animation> legacyAnimation;
    void setHairMesh(std::shared_ptr<engine::Mesh> mesh);
    // The hair as headgear and outfits allow it.
    void updateHairMesh();
    void setHairMaterial(std::shared_ptr<engine::Material> material);
    void setGlassesMaterial(std::shared_ptr<engine::Material> material);
    void setGlassesMesh(std::shared_ptr<engine::Mesh> mesh);
    // The body's variation for what the worn outfits leave bare.
    void setBody(int index, CharacterRoom* room);
    void setBody(int index);
    void refreshBody() { setBody(bodyIndex); }
    void setBodyMesh(std::shared_ptr<engine::Mesh> mesh);
    const std::string& getCharacterSettings() const { return characterSettings; }
    virtual void setCharacterSettings(std::string settings) { characterSettings = std::move(settings); }
    virtual void setCharacterSettingsFromNetwork(std::string settings) { characterSettings = std::move(settings); }
    // Rebuilds the look from the stored settings through the shared room.
    virtual void loadCharacterSettings();
    void applyStoredCharacterSettings() { loadCharacterSettings(); }
    void loadCharacterSettings(CharacterRoom& room, bool destroyRoom);
    void loadCharacterSettings(CharacterRoom& room) { loadCharacterSettings(room, true); }
    // The walk clip goes into the animator override's "Walk2" a frame later.
    void setWalkAnim(std::shared_ptr<const engine::AnimationClip> clip);
    void setShadowVisible(bool visible);
    virtual void becomeZombie(float seconds);
    // A water splash at the point, gone after 2 s.
    virtual void spawnWaterSplash(const glm::vec3& point);
    virtual void playJumpIntoWaterSound();
    virtual void playJumpOutOfWaterSound();

    // --- Rage effects another client announced ------------------------------------------------------
    // The effect lands on this fighter (the target); its code and multiplier stay until its particles clear them.
    virtual void applyRageEffect(AttackComponent* source, AttackComponent& target, int effect, const std::string& particles,
                                 float effectTime, float effectMultiplier, bool targetIsNPC);
    // The same without source and target.
    virtual void applyRageEffectLocal(int effect, float effectTime, float effectMultiplier, bool targetIsNPC);
    int getRageEffect() const { return rageEffect; }
    void setRageEffect(int value) { rageEffect = value; }

    // --- Rage mode, rage moves and what an effect does to the fighter (RageEffects.cpp) -------------
    // The effect object that sits over the fighter (the last one applied) and the ball of effect 9.
    engine::Ref<RageEffectParticles> currRageEffectParticles;
    engine::Ref<engine::GameObject> rageBall;
    static const int ANIM_RAGE_MOVE_HASH;
    static const int ANIM_RAGE_POSE_HASH;
    void startRageMode();
    void endRageMode();
    void playRagePose();
    void playRagePoseForDuel() { playRagePose(); }
    // The move's number goes to the animator; the fighter stays in rage mode `move` for the effect time
    // (0: 5 s) of real time and the effect is announced to the room.
    void startRageMove(int move, float effectTime, float multiplier, const std::string& particlesName);
    // Moves 10, 11 and 14 land on the performer, the others on its target.
    void announceRageMove(int move, float effectTime, float multiplier, const std::string& particlesName);
    // What the effect does to this fighter, once, when it is applied.
    void CheckRageEffectAction(int effect, float time, AttackComponent* from, AttackComponent* to);
    // Effect 9: the ball of the effect object flies up and carries the character along.
    void startBallEffect();
    void destroyRageBall();
    virtual void onRageEffectEnded(int effect) { (void)effect; }
    // Only effect templates may come from a peer's name; anything else gets the plain one.
    static std::string effectTemplateName(const std::string& particlesName);
    static constexpr const char* EMPTY_EFFECT_PARTICLES = "RageEffectParticles_Empty";
    // The sounds the animator's states ask for.
    std::vector<std::shared_ptr<const engine::AudioClip>> rollAirSounds, rollSounds, landingSounds;
    void playRollAirSound();
    void playRollSound();
    virtual void playHitSound();
    void playLandingSound();
    void playRageMoveSound();
    // -------------------------------------------------------------------------------------------------

    // --- Death, beat-downs, drops and zombies (AttackDeath.cpp) ------------------------------------------
    // Credits the target, stops the rage duel and dies; nothing when already dead.
    virtual void kill();
    // No room for what a repair or re-equip needs; never for the fighter base.
    virtual bool isBagFull() { return false; }
    // One beat-down, counted only while fewer than ten came since the local player's last successful save.
    virtual void addBeatDown();
    // Once only: drops the items, switches the body off, maybe leaves loot, then sinks and goes.
    virtual void die();
    virtual void playDeathAnim();
    int pickDeathAnim();
    void resetDeathAnim();
    // Drops every carried item by force; those still lying unclaimed 10 s later are destroyed.
    virtual void dieDetachItems();
    virtual void dropRandomItem();
    // The chance in percent of a death drop; none in the base.
    virtual int getDropLevel() const { return 0; }
    virtual void destroySelf();
    std::vector<int> deathAnims{1};
    bool givesItemWhenDie = false;
    int chanceOfDroppedItemDividedBy = 3;
    int maxValueOfDroppedItem = 0;
    float deathSinkDelay = 5;
    // Zombie effect: seconds given add up; the look is saved once and restored at the end.
    float zombieTimeLeft = 0;
    std::string attackPrefix, savedAttackPrefix;
    int voiceType = 0, savedVoiceType = 0;
    virtual void applyZombieLook();
    void applyZombieMesh();
    virtual void restoreAppearance();
    // The renderer of the body: the first skinned renderer under the fighter, cached.
    virtual engine::SkinnedMeshRenderer* getBodyRenderer();
    // The body mesh last chosen for the fighter; none until one is.
    std::shared_ptr<engine::Mesh> bodyMesh;
    // -------------------------------------------------------------------------------------------------
    // The rage animation and the stat-pump particles.
    virtual void playNerdRage();
    // Stat-pump particles at the fighter for 2 s, one set at a time.
    void showNerdRageEffects();
    int nerdRagesPlayed = 0;

    // --- Attack states, turning, moving, throwing, jet pack, tackles ---------------------------------
    bool isTackleMode = false;
    // The worn jet pack, none without one; its thrust is on while it is flying.
    engine::Ref<JetPack> jetPack;
    static const int JETPACK_HASH;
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
    void attack() { updateEnergy(getEnergy() - 2.5f); }
    virtual bool startIdle();
    virtual void pickIdleAnim();
    // Turns towards the point over the frames, one step each `updateTurn`.
    void faceTowards(const glm::vec3& point, int frames = 10);
    void updateTurn();
    int turnFramesRemaining() const { return turnFramesLeft; }
    // Moves to the point over the frames, one step each `updateMoveTo`.
    void moveTo(const glm::vec3& point, bool keepHeight, bool stopShort, int frames);
    void updateMoveTo();
    bool isMovingTo() const { return moveFramesLeft > 0; }
    std::function<void()> onDoneMoveTo;
    // Throws the thrown weapon in hand at the point; one throw at a time.
    void throwAt(const glm::vec3& point);
    bool isThrowPending() const { return throwTarget != glm::vec3(0.0f); }
    // Starts or stops the worn pack's flight; nothing without a pack.
    virtual void setJetPackThrust(bool on);
    // Two fighters' bodies touched: true when one tackled the other.
    virtual bool resolveTackle(AttackComponent& other);
    float stoppingDistance = 5, stoppingDistanceWithWeapon = 7;

    // --- Walking, running, rolling, tackles and animation sets ------------------------------------------
    float autoFaceThresholdDistance = 8, autoFaceThresholdDistanceForWeapon = 10,
          autoFaceThresholdDistanceForThrowingWeapon = 25;
    float stoppingDistanceWithThrowingWeapon = 25;
    bool isWalking = false;
    bool touchedCountroller = false;
    float runStartTime = 0;
    float runSpeedMultiple = 1.5f;
    std::vector<int> runAnims{1}, weaponWalkAnims{11};
    std::string runAnimName, weaponWalkAnimName, animSetName;
    bool animsInitialised = false;
    // One movement step; the direction is not used by the base.
    virtual void walk(const glm::vec3& direction);
    virtual void stopWalking();
    bool hasEnergyToRun() const { return getEnergy() > 7; }
    void playFireGun();
    void roll(bool inAir);
    void setRolling(bool rolling, bool inAir);
    // Aggressive while the target is within 12 units; also the animator's "agressive".
    virtual bool updateAggressive();
    void makeAttackerFace(AttackComponent& attacker);
    void faceTowards(const engine::Transform& target) { faceTowards(target.position(), 10); }
    virtual void initAnims(const std::string& name);
    void pickMoveAnims();
    // Picks up the item the object carries.
    virtual void touchItem(engine::GameObject& object);
    void onCollisionEnter(const engine::Collision& collision) override;
    // -------------------------------------------------------------------------------------------------

    // --- Limbs: the body's trigger parts that land the fighter's blows ---------------------------------
    // The body's limbs carry the fighter's side (its limb tag and layer), whatever the body template says.
    std::vector<engine::Ref<engine::Collider>> limbColliders;
    // An attack state began: each limb touches anew what it already touches, and each fighter may take one
    // hit of this swing.
    void armLimbs();
    bool hasHitThisSwing(const AttackComponent& victim) const;
    void countSwingHit(const AttackComponent& victim);

    // What the character templates set.
    static void describe(engine::Schema<AttackComponent>& s) {
        s.field("enemyType", &AttackComponent::enemyType)
            .field("maxLife", &AttackComponent::_maxLife)
            .field("empt", &AttackComponent::empt)
            .field("capacity", &AttackComponent::capacity)
            .field("detectFallHeight", &AttackComponent::detectFallHeight)
            .field("knockDownProbabiliy", &AttackComponent::knockDownProbabiliy)
            .field("myLimbTag", &AttackComponent::myLimbTag)
            .field("opponentLimbTag", &AttackComponent::opponentLimbTag)
            .field("idleAnims", &AttackComponent::idleAnims)
            .field("idleWeaponAnims", &AttackComponent::idleWeaponAnims)
            .field("aggressiveAnims", &AttackComponent::aggressiveAnims)
            .field("aggressiveWeaponAnims", &AttackComponent::aggressiveWeaponAnims)
            .field("footSteps", &AttackComponent::footSteps)
            .field("swimSounds", &AttackComponent::swimSounds)
            .field("rollAirSounds", &AttackComponent::rollAirSounds)
            .field("rollSounds", &AttackComponent::rollSounds)
            .field("landingSounds", &AttackComponent::landingSounds)
            .field("overrideFightSounds", &AttackComponent::overrideFightSounds)
            .field("fightSoundChance", &AttackComponent::fightSoundChance)
            .field("voiceType", &AttackComponent::voiceType)
            .field("normalMesh", &AttackComponent::normalMesh)
            .field("walkAnim", &AttackComponent::walkAnim)
            .field("deathAnims", &AttackComponent::deathAnims)
            .field("runAnims", &AttackComponent::runAnims)
            .field("weaponWalkAnims", &AttackComponent::weaponWalkAnims)
            .field("givesItemWhenDie", &AttackComponent::givesItemWhenDie)
            .field("chanceOfDroppedItemDividedBy", &AttackComponent::chanceOfDroppedItemDividedBy)
            .field("maxValueOfDroppedItem", &AttackComponent::maxValueOfDroppedItem)
            .field("deathSinkDelay", &AttackComponent::deathSinkDelay);
    }


protected:
    // Attack level, animation set and limb bodies at creation.
    virtual void initBody();
    // Delayed calls on the utility service (own routines when there is none); the handle stops one that has
    // not run yet.
    engine::RoutineHandle later(std::function<void()> action, float seconds);

    glm::quat turnTarget{1.0f, 0.0f, 0.0f, 0.0f};
    int turnFramesLeft = 0;
    glm::vec3 moveDestination{0.0f};
    int moveFramesLeft = 0;
    glm::vec3 throwTarget{0.0f};
    std::string characterSettings;
    engine::Ref<AttackComponent> target;

    PaddedInt _tier{"0"};
    PaddedInt _level{"1"};
    PaddedInt _handAttackLevel{"1"};
    PaddedInt _tackleAttackLevel{"0"};
    PaddedInt _counterAttackLevel{"0"};
    PaddedInt _beatDowns;
    PaddedFloat _stunTime{"2.5"};
    PaddedFloat _maxLife{"50"};
    PaddedFloat _life;
    PaddedFloat _rage;
    PaddedFloat _strength{"1"};
    PaddedFloat _energy{"50"};
    PaddedFloat _maxEnergy{"50"};
    PaddedFloat _drainCap{"0"};
    PaddedInt _lunchMoney{"500"};

private:
    void instantiateStartingItems();
    void instantiateStartingEquipment();
    engine::Routine energyRegeneration();

    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::Collider> bodyCollider;
    engine::Ref<engine::Rigidbody> myRigidbody;
    engine::Ref<engine::AudioSource> audioSource, footAudioSource;
    engine::Ref<engine::GameObject> movingObject;
    engine::Ref<engine::GameObject> initialParent;
    engine::RoutineHandle regeneration;
    engine::RoutineHandle rageMoveRun, ballWatch;
    engine::Routine rageMoveRoutine(int move, float effectTime, float multiplier, std::string particlesName);
    engine::Routine watchRageEffect();
    engine::Routine deathRoutine();
    engine::Routine throwRoutine();
    engine::Routine zombieWearOff();
    engine::Ref<engine::SkinnedMeshRenderer> bodyRenderer;
    bool runTimed = false;
    bool created = false;
    std::vector<engine::ObjectId> swingHits;
    void collectLimbs();
    void keepBodyLayersApart();
};

} // namespace game
