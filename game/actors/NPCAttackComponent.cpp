#include "actors/NPCAttackComponent.h"

#include "actors/NACManager.h"
#include "actors/NPCPool.h"
#include "actors/NetworkedNPC.h"
#include "core/PaddedValue.h"
#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"

#include <glm/geometric.hpp>

namespace game {

namespace {
int readInt(const std::string& stored) { return parseIntText(ZELUtil::unpadValue(stored)).value_or(0); }
float readFloat(const std::string& stored) { return parseFloatText(ZELUtil::unpadValue(stored)).value_or(0.0f); }
} // namespace

int NPCAttackComponent::getLevel() const { return readInt(npcLevel); }
void NPCAttackComponent::setNpcLevel(int level) { npcLevel = ZELUtil::padValue(numberText(level)); }
float NPCAttackComponent::getBaseMaxLife() const { return readFloat(baseMaxLife); }
void NPCAttackComponent::setBaseMaxLife(float value) { baseMaxLife = ZELUtil::padValue(numberText(value)); }
float NPCAttackComponent::getOLife() const { return readFloat(oLife); }
void NPCAttackComponent::setOLife(float value) { oLife = ZELUtil::padValue(numberText(value)); }

void NPCAttackComponent::setLevel(int level) {
    if (level == -1) level = AttackComponent::getLevel();
    setNpcLevel(level);
    int a = 6, b = 200;
    if (level <= 50) {
        a = static_cast<int>(static_cast<float>(level) / 50.0f * 6.0f);
        b = static_cast<int>(static_cast<float>(level) / 50.0f * 200.0f);
        if (a == 0) a = 1;
        if (b == 0) b = 1;
    }
    setStrength(static_cast<float>(level * a));
    setMaxLife(static_cast<float>(level * b));
    setLife(getMaxLife());
    setMaxEnergy(50);
    setEnergy(getMaxEnergy());
    setBaseMaxLife(getMaxLife());
    setOLife(getMaxLife());
}

void NPCAttackComponent::answerReinforcementCall(int npcType, const glm::vec3& point, const std::string& targetName,
                                                 std::int32_t targetNpcId, AttackComponent* target) {
    if (npcType != enemyType || glm::distance(transform().position(), point) > REINFORCEMENT_RANGE) return;
    AttackComponent* chosen = target;
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    if (player && targetName == player->nickName) {
        chosen = player;
    } else if (!targetName.empty()) {
        NACManager* registry = NACManager::get();
        chosen = registry ? registry->findPlayer(targetName) : nullptr;
    } else if (targetNpcId != 0) {
        NPCPool* pool = NPCPool::get();
        NetworkedNPC* other = pool ? pool->getNetworkedNPC(targetNpcId) : nullptr;
        chosen = other ? other->comp.get() : nullptr;
    }
    setTarget(chosen);
}

std::optional<std::int32_t> NPCAttackComponent::networkNpcId() const {
    const NetworkedNPC* sync = networkSync.get();
    return sync ? std::optional<std::int32_t>(sync->id) : std::nullopt;
}

void NPCAttackComponent::onEnable() {
    EnemyAttackComponent::onEnable();
    killedByPlayer = false;
    lootReported = false;
    setMaxLife(getBaseMaxLife());
    setLife(getOLife());
    isDead = false;
}

} // namespace game
