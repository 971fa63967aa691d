// The local player's death: reported and saved first, then the fighter's death sequence, which ends with
// the player offline on its way to the home base.

#include "player/PlayerAttackComponent.h"

#include "actors/NPCAttackComponent.h"
#include "actors/NetworkAttackComponent.h"
#include "core/InfirmaryInitializer.h"
#include "core/RemoteContent.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"
#include "quests/NewQuest.h"
#include "services/PlatformServices.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"

#include <string>

namespace game {

namespace {
std::string activeSceneName(engine::Engine& e) {
    const engine::Scene* scene = e.scenes().activeScene();
    return scene ? scene->name() : std::string();
}

// The home base to go back to; a run that was never told one goes to the infirmary.
std::string homeBaseScene() {
    return InfirmaryInitializer::HOME_BASE_SCENE.empty() ? std::string(InfirmaryInitializer::MALL)
                                                         : InfirmaryInitializer::HOME_BASE_SCENE;
}
} // namespace

void PlayerAttackComponent::die() {
    if (isDead) return;
    isDead = true;
    if (AttackComponent* killer = getTarget()) {
        if (dynamic_cast<NPCAttackComponent*>(killer)) PlatformServices::logEvent("DiedByNPC");
        else if (dynamic_cast<NetworkAttackComponent*>(killer)) PlatformServices::logEvent("DiedByPlayer");
    } else {
        PlatformServices::logEvent("Died");
    }
    NetworkCore* hub = getNetworkCore();
    if (hub && NetworkCore::isLoggedIn) hub->announceOwnDeath();
    setTarget(nullptr);
    deathSaveBusyCount = 0;
    engine::Ref<PlayerAttackComponent> self(this);
    save(activeSceneName(engine()),
         [self](bool timedOut, const gs::Object* reply) { if (self) self->onDeathSaved(timedOut, reply); }, false);
    reportPartyQuestDeath();
}

void PlayerAttackComponent::onDeathSaved(bool timedOut, const gs::Object* reply) {
    (void)timedOut;
    if (reply && isBusyAnswer(*reply)) {
        // Another upload held the hub: the death is not stored yet, so it is saved again.
        if (++deathSaveBusyCount < DEATH_SAVE_BUSY_LIMIT) {
            engine::Ref<PlayerAttackComponent> self(this);
            later([self] {
                PlayerAttackComponent* p = self.get();
                if (!p) return;
                p->save(activeSceneName(p->engine()),
                        [self](bool t, const gs::Object* r) { if (self) self->onDeathSaved(t, r); }, false);
            }, BUSY_RETRY_SECONDS);
            return;
        }
        // Never stuck dead: after that many refusals the sequence goes on without the save.
        engine::Log::error("death save refused as busy " + std::to_string(deathSaveBusyCount) +
                           " times; going on without it");
    }
    deathSaveBusyCount = 0;
    // Cleared for a moment so that the fighter's own death step, which skips the dead, runs once.
    isDead = false;
    AttackComponent::die();
    NetworkCore::isLoggedIn = false;
    if (NetworkCore* hub = getNetworkCore()) hub->setEnabled(false);
}

int PlayerAttackComponent::deathAdChance() {
    const nlohmann::json* config = RemoteContent::getConfig();
    if (!config || !config->is_object()) return 0;
    auto it = config->find("showDeathAdChance");
    if (it == config->end()) return 0;
    if (it->is_number_integer()) return it->get<int>();
    if (it->is_number_float()) return int(it->get<double>());
    if (it->is_string()) {
        try {
            std::size_t used = 0;
            const std::string& text = it->get_ref<const std::string&>();
            const int value = std::stoi(text, &used);
            if (used == text.size()) return value;
        } catch (const std::exception&) {
        }
    }
    return 100;
}

void PlayerAttackComponent::dieDetachItems() {
    // The local player keeps everything it carries.
    const int chance = deathAdChance();
    if (engine().random().range(0, 100) < chance) later([] { PlatformServices::showAdIfAllowed(); }, DEATH_AD_DELAY);
}

void PlayerAttackComponent::destroySelf() {
    const std::string home = homeBaseScene();
    GameStart::disableNetworking();
    disconnectIfNetworked();
    GameStart::setOnlineMap(home);
    gotoLevel(home);
}

void PlayerAttackComponent::reportPartyQuestDeath() {
    NewQuest* quest = NewQuest::findActiveQuest();
    if (!quest || !quest->isInQuestLocation() || !partLeader) return;
    if (NetworkCore* hub = getNetworkCore()) hub->announceDeathInPartyQuest();
}

} // namespace game
