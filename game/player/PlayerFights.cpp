// The local player's side of fights with other players: the prize-fight challenge of a hit, the rage
// animation the room sees, the start of a prize fight and entering a clan war.

#include "player/PlayerAttackComponent.h"

#include "core/LevelLoader.h"
#include "core/ZELUtil.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"
#include "world/Portal.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace game {

void PlayerAttackComponent::receiveHit(AttackComponent& attacker, Weapon* weapon, bool melee) {
    const std::string_view map = GameStart::onlineMap;
    if (attacker.isNetworkFighter() && attacker.isPrizeFighter && isPrizeFighter && !isInPrizeFightMode &&
        !isInPeaceArea && !isInClanWar && !map.starts_with(Portal::DUEL_ROOM) && !map.starts_with(Portal::TOURNEY_ROOM)) {
        if (NetworkCore* hub = getNetworkCore()) hub->startPrizeFightWith(attacker.gameObject().name());
    }
    AttackComponent::receiveHit(attacker, weapon, melee);
}

void PlayerAttackComponent::addRage(float amount) {
    AttackComponent* opponent = getTarget();
    if (amount > 0 && rageEffect == 12 && opponent &&
        glm::distance(getMyTransformForMoving().position(), opponent->getMyTransformForMoving().position()) < 50.0f)
        return;
    setRage(std::clamp(getRage() + amount, 0.0f, 100.0f));
}

void PlayerAttackComponent::playNerdRage() {
    AttackComponent::playNerdRage();
    if (NetworkCore* hub = getNetworkCore()) hub->announceStatPumpAnimation();
}

void PlayerAttackComponent::startPrizeFight(AttackComponent& opponent) {
    prizeFightOpponent = opponent.gameObject().name();
    isPrizeFighter = false;
    isInPrizeFightMode = true;
    if (NetworkCore* hub = getNetworkCore()) hub->publishPlayerState();
}

void PlayerAttackComponent::joinWarRoom(const std::string& map, const std::string& room) {
    if (NetworkCore* hub = getNetworkCore()) hub->requestWarRoom(room);
    engine::Ref<PlayerAttackComponent> self(this);
    auto enter = [self, map, room] {
        if (!self) return;
        self->isInClanWar = true;
        self->clanWarLocation = map;
        self->clanWarRoom = room;
        GameStart::onlineMap = map;
        if (NetworkCore::loadLevel) NetworkCore::loadLevel(map);
        else if (LevelLoader* loader = ZELUtil::findOrCreate<LevelLoader>()) loader->loadLevel(map);
    };
    if (ZELUtil* util = ZELUtil::instance.get()) util->invokeLater(enter);
    else enter();
}

} // namespace game
