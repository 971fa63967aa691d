#pragma once

#include "core/ZELObject.h"
#include "engine/Ref.h"
#include "engine/world/Animator.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bt {
class Tree;
}
namespace engine {
class NavMeshAgent;
}

namespace game {

class NPCAttackComponent;
class NetworkCore;
class NetworkedNPC;

// On the NPC's animator states: the state the animator enters is reported for its controller to announce.
class NetworkSyncAnimStateBehaviorNPC : public engine::StateMachineBehaviour {
public:
    engine::Ref<NetworkedNPC> npc;
    void onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& stateInfo, int layerIndex) override;
};

// The network side of a pooled NPC. Exactly one client controls an NPC at a time ("mine"); the others are
// puppets that glide toward the state its controller reports.
class NetworkedNPC : public ZELObject {
public:
    // Farther than this, a state update teleports the puppet.
    static constexpr float TELEPORT_DISTANCE = 20.0f;
    static constexpr float STOP_DISTANCE = 0.1f;
    static constexpr float RANGE_CHECK_SECONDS = 4.0f;
    static constexpr float OFF_MESH_SECONDS = 5.0f;
    static constexpr float QUIET_SECONDS = 10.0f;
    static constexpr float SILENT_PUPPET_SECONDS = 3.0f;
    static constexpr float STANDING_ANNOUNCE_SECONDS = 3.0f;
    static constexpr float WALKING_ANNOUNCE_SECONDS = 0.33f;

    std::int32_t id = 0;  // the server's id; 0 while the object is inactive
    engine::Ref<NPCAttackComponent> comp;
    engine::Ref<NetworkCore> networkCore;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::NavMeshAgent> navAgent;
    std::vector<std::shared_ptr<NetworkSyncAnimStateBehaviorNPC>> syncBehaviours;
    bool hasNetworkPosition = false;
    float lastActivityTime = 0;
    glm::vec3 networkTargetPosition{0.0f};
    glm::quat networkTargetRotation{1, 0, 0, 0};
    bool isInterpolating = false;
    float catchUpFactor = 2.0f;
    float lastAnnounceTime = 0;
    float lastTreeCheckTime = 0;
    float lastRangeCheckTime = 0;

    bool isMine() const { return mine; }
    // Taking control starts the fighter's behaviour tree, giving it up stops it.
    void setMine(bool mine);
    // A state update from the controlling client.
    virtual void setNetworkState(const glm::vec3& position, const glm::quat& rotation);
    // The controller's animation state: a quarter-second cross-fade.
    void playAnimState(int stateHash);
    // An animation state entered here: announced when this client controls the NPC.
    void reportAnimState(int stateHash);
    void announceHealth(float health, float maxHealth, const std::optional<std::string>& attackerName, std::int32_t attackerNpcId);
    // The death to the NPC area; the tree stops.
    void announceDeath(const std::optional<std::string>& killerName);
    // Asks the server for control of this NPC.
    void requestAI();
    void markActive();
    // The tree on the object, when there is one.
    bt::Tree* behaviorTree() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    // The local player's connection; none while no local player exists, and then nothing is sent.
    NetworkCore* hub();
    void controllerStep(float now);
    void puppetStep(float now);
    bool mine = false;
};

} // namespace game
