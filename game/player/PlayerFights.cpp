// The local player's side of fights with other players: the prize-fight challenge of a hit, the rage
// animation the room sees, the start of a prize fight and entering a clan war.

#include "player/PlayerAttackComponent.h"
#include "quests/NewQuest.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

#include "actors/NetworkAttackComponent.h"
#include "combat/NerdRageManager.h"
#include "core/ZELUtil.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"
#include "world/Portal.h"
#include "world/interaction/Interactor.h"
#include "world/vehicles/Vehicle.h"

#include "engine/Engine.h"
#include "engine/Scene.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace game {

void PlayerAttackComponent::receiveHit(AttackComponent& attacker, Weapon* weapon, bool melee) {
    isPvP = attacker.enemyType == 0;
    if (NerdRageManager::isUsing) {
        // Non-player fighters share nick names: one of them is the opponent only as that very fighter.
        AttackComponent* opponent = NerdRageManager::opponentPlayer.get();
        const bool fromOpponent = opponent && (&attacker == opponent || (attacker.isNetworkFighter() && !attacker.nickName.empty() &&
                                                                          attacker.nickName == opponent->nickName));
        if (!fromOpponent) return;
    }
    if (NetworkCore::isConnecting) return;
    if (melee && !attacker.isAttacking() && !attacker.isDriving) return;
    const std::string_view map = GameStart::onlineMap;
    if (attacker.isPrizeFighter && isPrizeFighter && !isInPrizeFightMode && !isInPeaceArea && !isInClanWar &&
        !map.starts_with(Portal::DUEL_ROOM) && !map.starts_with(Portal::TOURNEY_ROOM)) {
        if (NetworkCore* hub = getNetworkCore()) hub->startPrizeFightWith(attacker.gameObject().name());
    }
    AttackComponent::receiveHit(attacker, weapon, melee);
    refreshHealthBar();
    if (auto* enemy = dynamic_cast<EnemyAttackComponent*>(&attacker)) enemy->temporarilyBecomeHostile();
    if (PlayerInteractor* who = interactor.get(); who && who->isInteracting()) who->exitInteractionMode();
    // The room's picture of the equipment drifts with the wear of hits: republished every so often.
    if (hitCounter % 20 == 0) {
        hitCounter = 1;
        publishEquipment();
    }
    ++hitCounter;
    if (Vehicle* ridden = vehicle.get()) ridden->dismount();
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
    engine::Ref<AttackComponent> other(&opponent);
    const engine::Scene* scene = engine().scenes().activeScene();
    save(scene ? std::optional<std::string>(scene->name()) : std::nullopt, nullptr, false);
    if (prizeFightTimer) stopRoutine(prizeFightTimer);
    prizeFightTimer = startRoutine(prizeFightTimerRoutine());
    if (auto* enemy = dynamic_cast<EnemyAttackComponent*>(other.get())) enemy->showNameTag();
}

void PlayerAttackComponent::stopPrizeFightTimer() {
    if (!prizeFightTimer) return;
    stopRoutine(prizeFightTimer);
    prizeFightTimer = {};
}

// Five reports of the seconds left, one every 30 s; silent at the end, as soon as the fight is over.
engine::Routine PlayerAttackComponent::prizeFightTimerRoutine() {
    engine::Ref<PlayerAttackComponent> self(this);
    if (ZELUtil* util = ZELUtil::getInstance()) util->logGameMessage("prizeFightStart");
    int counter = 5;
    while (true) {
        co_await engine::seconds(PRIZE_FIGHT_TICK_SECONDS);
        PlayerAttackComponent* p = self.get();
        if (!p || !p->isInPrizeFightMode) co_return;
        if (counter > 0) {
            if (ZELUtil* util = ZELUtil::getInstance())
                util->logGameMessage("prizeFightTimer", std::to_string(counter * 30));
        }
        if (counter == 0) co_return;
        --counter;
    }
}

void PlayerAttackComponent::joinWarRoom(const std::string& map, const std::string& room) {
    if (NewQuest* quest = NewQuest::findActiveQuest()) engine().destroy(&quest->gameObject());
    if (NetworkCore* hub = getNetworkCore()) hub->requestWarRoom(room);
    engine::Ref<PlayerAttackComponent> self(this);
    auto enter = [self, map, room] {
        if (!self) return;
        self->isInClanWar = true;
        self->clanWarLocation = map;
        self->clanWarRoom = room;
        // Online: the hub leaves the room it is in and joins the war's own room in the map.
        self->gotoLevel(true, map);
    };
    if (ZELUtil* util = ZELUtil::instance.get()) util->invokeLater(enter);
    else enter();
}

} // namespace game
