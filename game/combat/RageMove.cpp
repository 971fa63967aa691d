#include "combat/RageMove.h"

#include "combat/AttackComponent.h"
#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace game {
namespace {

// A stored number, plain or padded; anything unreadable reads as 0.
double numberOf(const std::string& stored) {
    const std::string plain = ZELUtil::unpadValue(stored.empty() ? std::nullopt : std::optional<std::string>(stored));
    double value = 0;
    const char* begin = plain.data();
    const auto [end, error] = std::from_chars(begin, begin + plain.size(), value);
    if (error != std::errc() || end != begin + plain.size()) return 0;
    return value;
}

} // namespace

int RageMove::getCost() const { return int(numberOf(_cost)); }
float RageMove::getCooldownTime() const { return float(int(numberOf(_cooldownTime))); }
int RageMove::getMove() const { return int(numberOf(_move)); }
float RageMove::getEffectTime() const { return float(numberOf(_effectTime)); }
float RageMove::getEffectMultiplier() const { return float(numberOf(_effectMultiplier)); }
void RageMove::setMove(int move) { _move = ZELUtil::padValue(std::to_string(move)); }
void RageMove::setEffectMultiplier(float multiplier) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, multiplier);
    _effectMultiplier = ZELUtil::padValue(error == std::errc() ? std::string(text, end) : std::string("0"));
}

bool RageMove::isCooledDown() const {
    return lastUseTime == 0 || engine::Engine::current().time() >= lastUseTime + getCooldownTime();
}

bool RageMove::tryStartCooldown() {
    if (!isCooledDown()) return false;
    lastUseTime = engine::Engine::current().time();
    return true;
}

bool RageMove::onInventoryUse(AttackComponent& user) {
    const int move = getMove();
    const bool armed = user.currentWeapon.get() != nullptr;
    if ((!armed && move == 2) || (armed && move == 1)) return false;
    ZELUtil* util = ZELUtil::getInstance();
    if (user.getTier() < getTier()) {
        if (util) util->showMessage("tierRequiredForItem", true);
        return false;
    }
    if (user.getTier() == 0 && user.getEquipmentLevel() < getLevel()) {
        if (util) util->showMessage("levelErr", true);
        return false;
    }
    if (user.getRage() < float(getCost())) return false;
    if (!tryStartCooldown()) return false;
    user.playRagePose();
    user.startRageMove(move, getEffectTime(), getEffectMultiplier(), effectParticlesName);
    auto* player = dynamic_cast<PlayerAttackComponent*>(&user);
    if (NetworkCore* hub = player ? player->getNetworkCore() : nullptr) hub->publishRageMode(move);
    if (player) player->addRage(-float(getCost()));
    else user.setRage(user.getRage() - float(getCost()));
    if (util) {
        engine::Ref<RageMove> self(this);
        util->invokeLater([self] {
            if (RageMove* m = self.get()) m->refreshSlotsIfAffordable();
        }, getCooldownTime());
    }
    return false;
}

std::string RageMove::getStatusText() const {
    if (PlayerAttackComponent* player = ZELUtil::getPlayer(true)) {
        for (std::size_t i = 3; i < 6 && i < player->slots.size(); ++i)
            if (player->slots[i].get() == this) return "#" + std::to_string(i - 2);
    }
    return "Unassigned";
}

void RageMove::refreshSlotsIfAffordable() {
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    if (player && player->getRage() >= float(getCost())) player->refreshRageSlots();
}

} // namespace game
