#pragma once

#include "core/ZELObject.h"
#include "engine/Ref.h"

#include <glm/vec3.hpp>

#include <string>
#include <string_view>

namespace engine {
class GameObject;
}

namespace game {

class EnemyAttackComponent;
class NetworkCore;

// The network side of an AI enemy: a server-tracked enemy with a string id, held under the scene object
// "Crux". The client the server names as its controller runs its behaviour tree; everyone else shows a
// puppet that slides toward the reported position.
class NetworkedAI : public ZELObject {
public:
    // Reports farther than this, or within SNAP_DISTANCE, leave the puppet where it stands.
    static constexpr float SLIDE_DISTANCE = 20.0f;
    static constexpr float SNAP_DISTANCE = 2.0f;
    static constexpr float ARRIVED_DISTANCE = 1.0f;
    static constexpr float SLIDE_SPEED = 10.0f;
    // The controller keeps its AI enemy's energy full, checked this often.
    static constexpr float DRIVER_SECONDS = 1.5f;

    std::string id;
    engine::Ref<EnemyAttackComponent> puppet;
    glm::vec3 targetPosition{0.0f};
    bool isInterpolating = false;
    std::string controllerName;
    bool destroyed = false;
    static inline engine::Ref<engine::GameObject> cruxRoot;
    // Fixed time of the last new-target request; 0 = never. Requests come at most every TARGET_REQUEST_SECONDS.
    float lastTargetRequestTime = 0;
    static constexpr float TARGET_REQUEST_SECONDS = 5.0f;
    static constexpr float SEEK_DISTANCE = 5000.0f;
    static constexpr float MASS = 8.0f;

    // The AI enemy of that id under "Crux", made from the enemy template `aiName` when missing; none in a
    // peace area, without a "Crux" object, or when the template is no enemy.
    static NetworkedAI* findOrCreate(std::string_view id, std::string_view aiName);
    // Turns the fighter into an AI enemy that always seeks the local player; one that is one already keeps
    // its component. An empty id takes a fresh one.
    static NetworkedAI* addNetworkedAI(std::string_view id, EnemyAttackComponent& fighter);

    void setController(std::string_view name);
    void applyStats(const glm::vec3& position, float health, float maxHealth, const glm::vec3& destination,
                    int attack1Level, int attack2Level, int attack3Level, float strength);
    void playHurtAnim();
    // The puppet was stunned or lost a tackle: the others play its hurt reaction, and it may want a new target.
    void onHitReceived();
    void requestNewTarget();
    // The server tracks deaths from the controller's own messages.
    void announceDeath() {}
    // Another client asked for a new target; this client leaves the choice to the controller.
    void setNewTarget(std::string_view) {}

    void awake() override {
        connection();
        scheduleDriver();
    }
    void update() override;
    void onDestroy() override { destroyed = true; }

private:
    // The local player's server connection, taken when first needed.
    NetworkCore* connection();
    engine::Ref<NetworkCore> networkCore;
    void scheduleDriver();
    void driverStep();
};

} // namespace game
