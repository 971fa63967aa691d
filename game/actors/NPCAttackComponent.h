#pragma once

#include "actors/NetworkAttackComponent.h"
#include "engine/Ref.h"
#include "engine/Schema.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace game {

class NetworkedNPC;

// The fighter of a pooled non-player character that the server numbers; one client controls it, the others
// show it as a puppet (see NetworkedNPC).
class NPCAttackComponent : public EnemyAttackComponent {
public:
    // Farther than this from the calling NPC, a reinforcement call goes unanswered.
    static constexpr float REINFORCEMENT_RANGE = 1000.0f;

    NPCAttackComponent() { enemyType = 1; }
    engine::Ref<NetworkedNPC> networkSync;
    bool killedByPlayer = false;
    bool lootReported = false;

    // Strength, life and energy from the level; -1 keeps the fighter's own level.
    void setLevel(int level);
    int getLevel() const;
    void setNpcLevel(int level);
    void setQuestDrop(bool questDrop) { this->questDrop = questDrop ? "1" : "0"; }
    bool isQuestDrop() const { return questDrop == "1"; }
    float getBaseMaxLife() const;
    void setBaseMaxLife(float value);
    float getOLife() const;
    void setOLife(float value);

    // The animator's "fighting" flag.
    void setFighting(bool fighting) { this->fighting = fighting; }
    bool isFighting() const { return fighting; }

    // The controller of another client killed it: the death without a death report of its own.
    void killFromServer() { AttackComponent::kill(); }
    // Another NPC of this kind, near `point`, calls for help against a player (by name) or an NPC (by id).
    void answerReinforcementCall(int npcType, const glm::vec3& point, const std::string& targetName,
                                 std::int32_t targetNpcId, AttackComponent* target = nullptr);

    // Every reuse from the pool starts from the life its last setLevel gave it.
    void onEnable() override;
    std::optional<std::int32_t> networkNpcId() const override;

    static void describe(engine::Schema<NPCAttackComponent>& s) { s.field("enemyType", &NPCAttackComponent::enemyType); }

private:
    // Kept in the in-memory value form; empty reads as 0.
    std::string npcLevel = "1";
    std::string questDrop;
    std::string baseMaxLife;
    std::string oLife;
    bool fighting = false;
};

} // namespace game
