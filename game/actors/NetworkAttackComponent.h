#pragma once

#include "combat/AttackComponent.h"
#include "engine/Ref.h"
#include "engine/Schema.h"
#include "behaviour/Tree.h"
#include "behaviour/TreeAsset.h"
#include "engine/world/Navigation.h"

#include <glm/vec3.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class VorlikItem;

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

    // Hostility to the local player: a spell raises the name-tag distance and ends by itself unless the
    // target is still within reach; a fighter hostile already keeps its running spell.
    static constexpr float HOSTILE_SECONDS = 45.0f;
    bool isEnemyWithPlayer = true;
    bool originallyIsnemyWithPlayer = true;
    float seekDistance = 35.0f;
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

// Another player's character as the server reports it, made from the template "networkPlayer".
class NetworkAttackComponent : public EnemyAttackComponent {
public:
    static constexpr float IDLE_SECONDS = 10.0f;
    static constexpr float TELEPORT_DISTANCE = 30.0f;
    static constexpr float MOVE_EPSILON = 0.1f;

    bool remotePlayerIsDead = false;
    std::optional<std::string> ver;
    float startPingTime = 0;
    float ping = 0;
    bool characterSettingsReceived = false;
    float walkSpeed = 4.0f;
    float runSpeed = 8.0f;

    bool isNetworkFighter() const override { return true; }
    // Its name, its death and its drops are its own client's.
    void initNickName() override {}
    void afterDeath() override {}
    void dropTags() override {}
    // The staff level another client publishes is its own claim, not the server's.
    int staffLevel() const override { return 0; }
    // Dies only once its own client announced the death (`remotePlayerIsDead`).
    void kill() override;
    // Turning hostile to the local player also tells the other client, whose copy of that player turns too.
    void temporarilyBecomeHostile(float seconds) override;
    using EnemyAttackComponent::temporarilyBecomeHostile;
    // The nearest living fighter tagged "enemy" or "Player" other than itself.
    AttackComponent* findOpponent() override;
    void setCharacterSettings(std::string settings) override;
    void spawnWaterSplash(const glm::vec3& point) override;
    void playJumpIntoWaterSound() override { ++jumpIntoWaterSounds; }

    // Re-dresses the character with the comma-separated equipment templates and their attribute record
    // (JSON text). Only equipment templates are taken; a malformed record changes nothing.
    void loadEquipedItemsFromString(std::string_view itemNames, std::string_view attributesJson);
    // Destroys the worn items.
    void takeOffEquipment();
    const std::vector<engine::Ref<EquipmentItem>>& getEquippedItems() const { return equippedItems; }

    // A new network position: ignored while seated; teleports on the first update or a jump over 30 units,
    // else walks there. Stamps the time: 10 s without one removes the character.
    void setNetworkPosition(const glm::vec3& position, bool running);
    const std::optional<glm::vec3>& getMoveTarget() const { return moveTarget; }
    bool isRunning() const { return running; }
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
    // Plays an override of its template's controller, so clip swaps stay with this avatar.
    void start() override;
    void update() override;
    void onDestroy() override;

    static void describe(engine::Schema<NetworkAttackComponent>& s) {
        s.inherit<AttackComponent>().field("walkSpeed", &NetworkAttackComponent::walkSpeed).field("runSpeed", &NetworkAttackComponent::runSpeed);
    }

private:
    void wearAsReported(EquipmentItem& item);
    std::optional<glm::vec3> moveTarget;
    bool running = false;
    bool positioned = false;
    float lastPositionTime = 0;
    std::map<int, bool> animBools;
    std::map<std::string, int, std::less<>> animInts;
};

} // namespace game
