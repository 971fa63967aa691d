#pragma once

#include "core/ZELObject.h"
#include "engine/Ref.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

namespace game {

class NPCAttackComponent;
class NetworkCore;

// The network side of a pooled NPC. Exactly one client controls an NPC at a time ("mine"); the others are
// puppets that glide toward the state its controller reports.
class NetworkedNPC : public ZELObject {
public:
    // Farther than this, a state update teleports the puppet.
    static constexpr float TELEPORT_DISTANCE = 20.0f;
    static constexpr float STOP_DISTANCE = 0.1f;

    std::int32_t id = 0;  // the server's id; 0 while the object is inactive
    engine::Ref<NPCAttackComponent> comp;
    engine::Ref<NetworkCore> networkCore;
    bool hasNetworkPosition = false;
    float lastActivityTime = 0;
    glm::vec3 networkTargetPosition{0.0f};
    glm::quat networkTargetRotation{1, 0, 0, 0};
    bool isInterpolating = false;
    float catchUpFactor = 2.0f;

    bool isMine() const { return mine; }
    // Taking control starts the fighter's behaviour tree, giving it up stops it.
    void setMine(bool mine);
    // A state update from the controlling client.
    virtual void setNetworkState(const glm::vec3& position, const glm::quat& rotation);
    // The controller's animation state: a quarter-second cross-fade.
    void playAnimState(int stateHash);
    // Asks the server for control of this NPC.
    void requestAI();
    void markActive();

    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    NetworkCore* hub();
    bool mine = false;
};

} // namespace game
