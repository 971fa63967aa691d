#pragma once

#include "actors/NetworkAttackComponent.h"
#include "engine/Ref.h"
#include "engine/Schema.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game {

class AiWeapon;
class NetworkedNPC;
class NewQuest;

// The fighter of a pooled non-player character that the server numbers; one client controls it, the others
// show it as a puppet (see NetworkedNPC).
class NPCAttackComponent : public EnemyAttackComponent {
public:
    // Farther than this from the calling NPC, a reinforcement call goes unanswered.
    static constexpr float REINFORCEMENT_RANGE = 1000.0f;
    static constexpr float IDLE_LOOP_SECONDS = 10.0f;
    // The offer-wall account's action for beating an NPC.
    static constexpr std::string_view OFFER_ACTION_BEAT_NPC = "beatNPC";
    // Seconds between two ticks of all behaviour trees; the server's settings replace it at sign-in.
    static inline float tickFrequency = 0.25f;

    NPCAttackComponent() { enemyType = 1; }
    engine::Ref<AiWeapon> aiWeapon;
    int hurtTypes = 1;
    engine::Ref<NetworkedNPC> networkSync;
    engine::Ref<NewQuest> currentQuest;
    bool killedByPlayer = false;
    bool lootReported = false;

    // Strength, life and energy from the level; -1 is the template's own level, also on each reuse.
    void setLevel(int level);
    int getLevel() const;
    // The strength and life setLevel gives a fighter of that level.
    static float strengthAtLevel(int level);
    static float lifeAtLevel(int level);
    // The level the local player's target panel shows: made once near the real one, never equal to it.
    std::optional<std::string> levelString;
    void setNpcLevel(int level);
    void setQuestDrop(bool questDrop) { this->questDrop = questDrop ? "1" : "0"; }
    // The equipment the template dresses it in (item template names), put on at each spawn: its death
    // ruins and sheds it.
    std::vector<std::string> gear;
    void wearGear();
    bool isQuestDrop() const { return questDrop == "1"; }
    float getBaseMaxLife() const;
    void setBaseMaxLife(float value);
    float getOLife() const;
    void setOLife(float value);
    float getRageChance() const;
    void setRageChance(float value);
    std::optional<float> behaviorRageChance() const override { return getRageChance(); }

    // The animator's "fighting" flag.
    void setFighting(bool fighting);
    bool isFighting() const { return fighting; }

    // One of three attacks on the target: a turn to it, or a shot with the NPC's firearm.
    void attackTarget() override;
    // Asks NPCs of its kind around it for help against the attacker.
    void callReinforcements(AttackComponent* attacker);
    // The controller of another client killed it: the death without a death report of its own.
    void killFromServer() { AttackComponent::kill(); }
    // Another NPC of this kind, near `point`, calls for help against a player (by name) or an NPC (by id).
    void answerReinforcementCall(int npcType, const glm::vec3& point, const std::string& targetName,
                                 std::int32_t targetNpcId, AttackComponent* target = nullptr);
    // A random idle every ten seconds while it lives and is in play.
    void startIdleLoop();
    void stopIdleLoop();

    // Fighters of its own kind are the only ones it never fights.
    bool canAttack(const AttackComponent& other) const override;
    void receiveRayHit(AttackComponent* attacker, const glm::vec3& point, const glm::vec3& normal,
                       const glm::vec3& direction) override;
    // Its new life goes to the NPC area with the attacker.
    void receiveHit(AttackComponent& attacker, Weapon* weapon, bool melee) override;
    // The death goes to the NPC area, named by the client that kills it.
    void kill() override;
    // The controller reports the loot of an NPC a player killed; the server decides it.
    void dropRandomItem() override;
    // Back to the pool instead of being destroyed.
    void destroySelf() override;
    // Only the controller chooses targets: the attack tree goes after the new one.
    void setTarget(AttackComponent* fighter) override;
    void playHurt() override;
    void playDeathAnim() override;
    bool isLocalPlayerOrTarget() const override { return true; }
    void onAttackAnimEvent() override;
    void initNickName() override;
    void addHeadCollider() override {}

    // Every reuse from the pool starts from the life its last setLevel gave it.
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    std::optional<std::int32_t> networkNpcId() const override;

    static void describe(engine::Schema<NPCAttackComponent>& s) {
        s.inherit<AttackComponent>()
            .field("neutralBehavior", &NPCAttackComponent::neutralBehavior)
            .field("attackBehavior", &NPCAttackComponent::attackBehavior)
            .field("fleeBehavior", &NPCAttackComponent::fleeBehavior)
            .field("myBehavior", &NPCAttackComponent::myBehavior)
            .field("hurtTypes", &NPCAttackComponent::hurtTypes)
            .field("rageChance", &NPCAttackComponent::rageChance)
            .field("isEnemyWithPlayer", &NPCAttackComponent::isEnemyWithPlayer)
            .field("fightNoiseWhenHurt", &NPCAttackComponent::fightNoiseWhenHurt)
            .field("stoppingDistance", &NPCAttackComponent::stoppingDistance)
            .field("gear", &NPCAttackComponent::gear);
    }

private:
    // Kept in the in-memory value form; empty reads as 0.
    std::string npcLevel = "1";
    // The fighter's level statistic before the first setLevel wrote it: the template's. setLevel writes the
    // statistic too (the firearm's damage reads it), so -1 could not read the template's level back from it.
    std::optional<int> templateLevel;
    std::string questDrop;
    std::string baseMaxLife;
    std::string oLife;
    std::string rageChanceValue;
    float rageChance = 0.0f;  // the template's value, stored in the value form at creation
    bool fighting = false;
    engine::RoutineHandle idleLoop;  // the wait before the next idle, while one is pending
};

} // namespace game
