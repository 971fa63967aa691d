#include "combat/NerdRageManager.h"

#include "combat/AttackComponent.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"
#include "ui/MessageUI.h"

#include <string>

namespace game {

void NerdRageManager::awake() {
    if (!instance) instance = engine::Ref<NerdRageManager>(this);
    damageMultiplier = RemoteContent::getConfigFloat("nrDmgMult");
}

void NerdRageManager::showDuelResult(std::string_view opponentName, int opponentPoints) {
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    // The own broadcast may come back.
    if (!isUsing || (player && opponentName == player->nickName)) return;
    resultShown = true;
    const std::string points = std::to_string(opponentPoints);
    opponentScoreText = MessageUI::translateWithArg("NerdRageOpponentPoints", points);
    AttackComponent* opponent = opponentPlayer.get();
    if (totalPoints > opponentPoints) {
        statusText = "NerdRageWon";
        if (player && opponent) applyDuelDamage(*player, *opponent, totalPoints);
    } else if (totalPoints == opponentPoints) {
        statusText = "NerdRageTie";
    } else {
        statusText = "NerdRageLost";
        if (player && opponent) applyDuelDamage(*opponent, *player, opponentPoints);
    }
    stopNerdRage();
}

void NerdRageManager::applyDuelDamage(AttackComponent& winner, AttackComponent& loser, int points) {
    for (int i = 0; i < points; ++i) loser.updateLife(loser.getLife() - damageMultiplier * winner.getStrength());
    loser.updateEnergy(0);
    if (loser.getLife() == 0) loser.kill();
}

void NerdRageManager::StopNerdRage() {
    if (NerdRageManager* m = instance.get()) m->stopNerdRage();
    else isUsing = false;
}

void NerdRageManager::stopNerdRage() {
    if (!isUsing) return;
    isUsing = false;
}

} // namespace game
