#pragma once

#include "combat/AttackComponent.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Schema.h"
#include "behaviour/Tree.h"
#include "behaviour/TreeAsset.h"
#include "engine/world/Animator.h"
#include "engine/world/Media.h"
#include "engine/world/Navigation.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class VorlikItem;
class Interactor;
class InteractiveObject;
class ItemSerializer;
class PlayerAttackComponent;
class NetworkedAI;

// The base of non-player, remote-player, pet and zombie fighters: behaviour trees on the client that drives
// the fighter, a hostile spell towards the local player, and the death and drops of a fighter this client
// does not steer.
class EnemyAttackComponent : public AttackComponent {
public:
    bool forceLOD = false;  // low detail forced
    // The trees of the fighter's template; each fighter runs its own copies of them.
    std::shared_ptr<bt::TreeAsset> neutralBehavior;
    std::shared_ptr<bt::TreeAsset> attackBehavior;
    std::shared_ptr<bt::TreeAsset> fleeBehavior;
    std::shared_ptr<bt::TreeAsset> myBehavior;  // started instead of the neutral tree when set
    std::vector<int> attackMoves{1};
    std::vector<int> attackDelays{1, 1, 1, 1, 1};
    bool fightNoiseWhenHurt = false;
    engine::Ref<engine::NavMeshAgent> navAgent;

    // Pending behaviour switches of all non-local fighters, run one at a time by the local player.
    static inline std::vector<std::function<void()>> things;
    static constexpr float SWITCH_INTERVAL = 0.025f;
    // Runs the oldest pending switch when the last one ran at least SWITCH_INTERVAL seconds ago.
    static void runPendingBehaviorSwitch(float now);

    // The tree runs only on the client that drives the fighter.
    bool hasBehaviorTree() const { return tree.alive(); }
    bt::Tree* getTree() const { return tree.get(); }
    virtual void startBehaviorTree();
    virtual void stopBehaviorTree();
    // Queues a switch of the running tree; nothing without a tree or when that asset runs already. The
    // switch, when it runs, is dropped for a dead fighter or one that lost its tree meanwhile.
    void changeBehavior(std::shared_ptr<bt::TreeAsset> asset, std::string variableName = {},
                        engine::GameObject* value = nullptr);
    // "Myself", "MyModel", the named variable and, on the attack tree, the rage chance.
    void applyBehaviorVariables(std::string_view variableName, engine::GameObject* value);
    // The chance the attack tree is given as "rageChance"; none leaves it unset.
    virtual std::optional<float> behaviorRageChance() const { return std::nullopt; }
    // One of three body attacks on the target, turned to it: what the attack tree's attack step does for a
    // fighter whose tree its driver runs (an NPC, or an AI enemy such as a zombie).
    virtual void attackTarget();

    // Hostility to the local player: a spell raises the name-tag distance and ends by itself unless the
    // target is still within reach; a fighter hostile already keeps its running spell.
    static constexpr float HOSTILE_SECONDS = 45.0f;
    bool isEnemyWithPlayer = true;
    bool originallyIsnemyWithPlayer = true;
    float seekDistance = 35.0f;
    // Set when the fighter becomes a server-tracked AI enemy; kept for its trees.
    bool alwaysSeeking = false;
    int minSeekStateLength = 100;
    int maxSeekStateLength = 1000;
    // The AI enemy's network side, once the fighter is one.
    engine::Ref<NetworkedAI> networkedAI;
    NetworkedAI& addNetworkedAI();
    // A stunned AI enemy, or one that loses a tackle, tells the others and asks for a new target.
    void stun(AttackComponent* attacker) override;
    using AttackComponent::stun;
    bool resolveTackle(AttackComponent& other) override;
    void temporarilyBecomeHostile() { temporarilyBecomeHostile(HOSTILE_SECONDS); }
    virtual void temporarilyBecomeHostile(float seconds);
    // The target is within the stopping distance (with what the fighter holds) plus 0.5.
    bool updateAggressive() const;
    AttackComponent* findOpponent() override { return getTarget(); }
    bool ignoresNewbieProtection(const AttackComponent& other) const override { (void)other; return isEnemyWithPlayer; }

    // The child object that carries the overhead name tag, none without one.
    engine::Ref<engine::GameObject> nameTagObject;
    void refreshNameTag();
    void showNameTag();
    void setNameTagVisible(bool visible);
    // The blob shadow under the fighter (its Projector), which only the nearest few show.
    bool shadowVisible = false;
    void setShadowVisible(bool visible);

    virtual void initNickName();
    // A trigger sphere on the head bone, when the model has one.
    virtual void addHeadCollider();
    virtual void onBeforeDie() {}
    // Registered on onDead: time runs normally again and the navigation agent stops.
    virtual void afterDeath();
    // Only in network mode: the loot of a fighter, then perhaps a name tag.
    void dropRandomItem() override;
    virtual void dropTags();
    int getDropLevel() const override { return 80; }
    // The body may only sink; offline, one death in ten runs in slow motion.
    void die() override;
    // Whatever it carried falls ruined: worn and bagged equipment loses its life and most of its price.
    void dieDetachItems() override;
    void receiveHit(AttackComponent& attacker, Weapon* weapon, bool melee) override;

    void awake() override;

protected:
    engine::Ref<bt::Tree> tree;

private:
    static inline float lastSwitchTime = -1.0f;
    float seekDistanceBeforeSpell = 35.0f;
};

// Another player's character as the server reports it, made from the template "networkPlayer". Its life,
// death and equipment follow what its own client publishes; hits on it are told to that client.
class NetworkAttackComponent : public EnemyAttackComponent {
public:
    // Position sync.
    static constexpr float IDLE_SECONDS = 10.0f;       // fixed time without an accepted report
    static constexpr float TELEPORT_DISTANCE = 30.0f;
    static constexpr float MOVE_EPSILON = 0.1f;         // dead band of a report
    static constexpr float BASE_CATCH_UP = 2.0f;
    static constexpr float HEIGHT_RATE = 5.0f;
    static constexpr float TURN_RATE = 4.0f;
    static constexpr float SETTINGS_REQUEST_SECONDS = 3.0f;
    // Drops of a beaten character.
    static constexpr std::size_t RECENT_ITEM_DROPS = 2;
    static constexpr std::size_t RECENT_SCRAP_DROPS = 10;
    static constexpr int SCRAP_MIN_LEVEL = 7;
    static constexpr float DROP_LIFETIME = 10.0f;
    static constexpr const char* NAME_TAG_TEMPLATE = "Name Tag";
    static constexpr const char* SCRAP_TEMPLATE = "Scrap Item";

    bool hasNetworkPosition = false;
    float lastNetworkUpdateTime = 0;  // 0: no accepted report yet
    glm::vec3 walkVector{9.0f, 9.0f, 9.0f};
    glm::vec3 runVector{0.0f};        // walkVector x runSpeedMultiple, at creation
    float baseSpeed = 15.0f;          // a vehicle's speed is taken against this
    bool remotePlayerIsDead = false;
    bool characterSettingsReceived = false;
    bool equipmentReceived = false;
    float startPingTime = 0;
    float ping = 0;
    bool willDropTags = true;
    std::optional<std::string> ver;
    engine::Ref<Interactor> interactor;
    engine::Ref<InteractiveObject> interactiveObject;
    glm::vec3 networkTargetPosition{0.0f};
    glm::quat networkTargetRotation{0.0f, 0.0f, 0.0f, 0.0f};
    bool isInterpolating = false;
    float catchUpFactor = 0;
    engine::Ref<engine::LODGroup> lodGroup;
    float lastSettingsRequestTime = 0;
    std::optional<std::string> pendingEquipment;
    std::optional<std::string> pendingEquipmentProperties;

    // Whose items fell at their last deaths, and who dropped scrap; oldest first.
    static inline std::deque<std::string> recentItemDrops;
    static inline std::deque<std::string> recentScrapDrops;
    // The draws of whether a beaten character drops scrap, kept apart from the engine's shared stream (which
    // every frame and message draws from) so that seeding it fixes them; seeded from the system at first use.
    static engine::Random& dropDraws();

    bool isNetworkFighter() const override { return true; }
    // Its name and its death's aftermath are its own client's.
    void initNickName() override {}
    void onBeforeDie() override {}
    void afterDeath() override {}
    // The staff level another client publishes is its own claim, not the server's.
    int staffLevel() const override { return 0; }
    // Only the player's own published health changes its life; hits wear none of its armour.
    void updateLife(float value) override { (void)value; }
    bool wearsArmorOnHit() const override { return false; }
    void setCharacterSettings(std::string settings) override;
    void spawnWaterSplash(const glm::vec3& point) override;
    void playJumpIntoWaterSound() override { ++jumpIntoWaterSounds; }

    // ---- combat
    void receiveHit(AttackComponent& attacker, Weapon* weapon, bool melee) override;
    void receiveRayHit(AttackComponent* attacker, const glm::vec3& point, const glm::vec3& normal,
                       const glm::vec3& direction) override;
    void stun(AttackComponent* attacker) override;
    bool resolveTackle(AttackComponent& other) override;
    // A hurt reaction until its own client announced the death (`remotePlayerIsDead`), then the death.
    void kill() override;
    // Sheds its items unless it did at one of the last two deaths seen.
    void dieDetachItems() override;
    // Name tags for the local player that beat it, and scrap once per player.
    void dropTags() override;
    // Turning hostile to the local player also tells the other client, whose copy of that player turns too.
    void temporarilyBecomeHostile(float seconds) override;
    using EnemyAttackComponent::temporarilyBecomeHostile;
    // The nearest living fighter tagged "enemy", or "Player" too when the local player is no ally.
    AttackComponent* findOpponent() override;
    void destroySelf() override { removePlayer(); }

    // ---- equipment
    // Re-dresses the character from the comma-terminated template names and their item record (JSON
    // text); while low detail the strings wait for full detail. Only equipment templates are taken.
    void loadEquipedItemsFromString(std::string_view itemNames, std::string_view attributesJson);
    // Drops and destroys the worn items.
    void takeOffEquipment();
    const std::vector<engine::Ref<EquipmentItem>>& getEquippedItems() const { return equippedItems; }
    // Asks its client for the settings not received yet, at most every 3 s of fixed time.
    void requestMissingSettings();
    // Simplest mesh, worn items and name tag hidden; back to full detail dresses from pending equipment.
    void setLowDetail(bool low);

    // ---- position and animation
    // A position report: ignored but for its time while seated; teleports on the first or beyond 30
    // units; otherwise slides there with a speed that grows with the lag.
    virtual void setNetworkPosition(const glm::vec3& position, bool isRun);
    bool isRunning() const { return isRun; }
    void attackStateEntered(int stateHash, float time) override;
    // Another player's loot is the server's to drop (what it vouches for); this client adds none of its own.
    void dropRandomItem() override { dropTags(); }
    void stopWalking() override;
    bool startIdle() override;
    void pickIdleAnim() override;
    // Destroys the character's object.
    void removePlayer();

    // Animator flags and integers the character's animation reads.
    void setAnimBool(int hash, bool value);
    bool getAnimBool(int hash) const;
    void setAnimInt(std::string_view name, int value);
    int getAnimInt(std::string_view name) const;

    int waterSplashes = 0;
    int jumpIntoWaterSounds = 0;

    void awake() override;
    void onEnable() override;
    // Plays an override of its template's controller, so clip swaps stay with this avatar.
    void start() override;
    void update() override;
    void onDestroy() override;

    static void describe(engine::Schema<NetworkAttackComponent>& s) {
        s.inherit<AttackComponent>()
            .field("walkVector", &NetworkAttackComponent::walkVector)
            .field("baseSpeed", &NetworkAttackComponent::baseSpeed)
            .field("willDropTags", &NetworkAttackComponent::willDropTags)
            .field("isEnemyWithPlayer", static_cast<bool NetworkAttackComponent::*>(&EnemyAttackComponent::isEnemyWithPlayer));
    }

private:
    bool inControlsLockingInteraction() const;
    void applyPeaceArea();
    void wearAsReported(EquipmentItem& item);
    void onItemLoaded(EquipmentItem* item, int index, bool lowAtRequest, const std::string& names,
                      const std::string& properties, const std::shared_ptr<ItemSerializer>& record);
    void dropScrap();
    void dropLater(const char* templateName, std::function<void(engine::GameObject&)> placed);
    void stampReport();
    unsigned dressingCount = 0;
    bool reported = false;
    std::map<int, bool> animBools;
    std::map<std::string, int, std::less<>> animInts;
};

// The volume around another player's body that the local player's character meets (the bodies themselves
// pass through each other): walking into it touches the player, whose menu opens as for any interactive
// object touched. Only a walk towards the player touches it: two characters put on one landing spot, or
// another player walking into one who stands, open nothing.
class PlayerTouchVolume : public ZELObject {
public:
    void onTriggerEnter(engine::Collider& other) override;
};

// On the local player's animator states that other players must see: the entered state is broadcast.
class NetworkSyncAnimStateBehavior : public engine::StateMachineBehaviour {
public:
    engine::Ref<PlayerAttackComponent> player;
    void onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;
};

} // namespace game
