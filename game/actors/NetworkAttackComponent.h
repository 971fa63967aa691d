#pragma once

#include "combat/AttackComponent.h"
#include "engine/Ref.h"
#include "engine/Schema.h"

#include <glm/vec3.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class VorlikItem;

// The base of non-player, remote-player, pet and zombie fighters.
class EnemyAttackComponent : public AttackComponent {
public:
    bool forceLOD = false;  // low detail forced
    // Pending behaviour switches of all non-local fighters, run one at a time by the local player.
    static inline std::vector<std::function<void()>> things;
    // The tree runs only on the client that drives the fighter.
    bool hasBehaviorTree() const { return behaviorTreeRunning; }
    virtual void startBehaviorTree() { behaviorTreeRunning = true; }
    virtual void stopBehaviorTree() { behaviorTreeRunning = false; }

    // Hostility to the local player: a spell raises the name-tag distance and ends by itself unless the
    // target is still within reach; a fighter hostile already keeps its running spell.
    static constexpr float HOSTILE_SECONDS = 45.0f;
    bool isEnemyWithPlayer = true;
    float seekDistance = 35.0f;
    void temporarilyBecomeHostile() { temporarilyBecomeHostile(HOSTILE_SECONDS); }
    virtual void temporarilyBecomeHostile(float seconds);
    // The target is within the stopping distance (with what the fighter holds) plus 0.5.
    bool updateAggressive() const;
    AttackComponent* findOpponent() override { return getTarget(); }

private:
    bool behaviorTreeRunning = false;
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
    const std::vector<engine::Ref<VorlikItem>>& getEquippedItems() const { return equippedItems; }

    // A new network position: ignored while seated; teleports on the first update or a jump over 30 units,
    // else walks there. Stamps the time: 10 s without one removes the character.
    void setNetworkPosition(const glm::vec3& position, bool running);
    const std::optional<glm::vec3>& getMoveTarget() const { return moveTarget; }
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
    void update() override;
    void onDestroy() override;

    static void describe(engine::Schema<NetworkAttackComponent>& s) {
        s.inherit<AttackComponent>().field("walkSpeed", &NetworkAttackComponent::walkSpeed).field("runSpeed", &NetworkAttackComponent::runSpeed);
    }

private:
    std::vector<engine::Ref<VorlikItem>> equippedItems;
    std::optional<glm::vec3> moveTarget;
    bool running = false;
    bool positioned = false;
    float lastPositionTime = 0;
    std::map<int, bool> animBools;
    std::map<std::string, int, std::less<>> animInts;
};

} // namespace game
