/*
 * Sets up a home-base scene on top of the general scene set-up, and answers whether a scene is the
 * home base. The start step first claims the memory loop, then runs the base set-up that finds and
 * places the player, and only then looks at that player's life. Adopting the scene and reviving
 * follow a second later through ZELUtil's timers; a revival ends in the shop offer. The home base,
 * the offer count and the loop host are static, so they outlast a single scene.
 */
#include "core/InfirmaryInitializer.h"

#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"
#include "world/Portal.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/world/Physics.h"

namespace game {

bool InfirmaryInitializer::isHomeBaseScene(std::string_view scene) {
    // Before sign-in names a home base, no scene is one (an empty prefix would match every scene).
    if (scene.empty() || HOME_BASE_SCENE.empty()) return false;
    // A scene name shorter than the home base is compared whole and fails: with home
    // "BD_Infirmary", "BD_Infirmary2" matches and "BD_Inf" does not.
    return scene.substr(0, HOME_BASE_SCENE.size()) == HOME_BASE_SCENE;
}

bool InfirmaryInitializer::isInHomeBase() {
    engine::Engine* e = engine::Engine::currentOrNull();
    const engine::Scene* scene = e ? e->scenes().activeScene() : nullptr;
    return scene && isHomeBaseScene(scene->name());
}

void InfirmaryInitializer::resetRun() {
    deathEarnOffers = 0;
    cameFromCharacterRoom = false;
    memoryLoopHost.reset();
}

void InfirmaryInitializer::start() {
    ZELUtil* util = ZELUtil::getInstance();
    // A set host means a loop is already pending, so a second set-up adds none.
    if (util && !memoryLoopHost) {
        memoryLoopHost = util;
        util->invokeLater(memoryLoop, MEMORY_LOOP_SECONDS);
    }
    QuestInitializer::start();

    const std::string scene = loadedSceneName();
    if (util) util->invokeLater([scene] { adoptAsHomeBase(scene); }, 1.0f);

    PlayerAttackComponent* player = ZELUtil::getPlayer();
    if (player && (player->isDead || player->getLife() <= 0)) {
        player->resetMotionTracking();
        // Held as a Ref because the player object may be gone when the timer fires.
        engine::Ref<PlayerAttackComponent> beaten(player);
        if (util) {
            util->invokeLater([beaten] { if (PlayerAttackComponent* p = beaten.get()) revive(*p); }, 1.0f);
        } else {
            revive(*player);
        }
        for (engine::GameObject* exit : engine().findAllWithTag(Portal::PORTAL_TAG))
            if (Portal* portal = exit->getComponent<Portal>()) portal->goToQuestDestination = true;
    }

    if (cameFromCharacterRoom)
        if (engine::GameObject* tour = engine().find(TOUR_OBJECT)) tour->sendMessage("start");
    cameFromCharacterRoom = false;
}

void InfirmaryInitializer::adoptAsHomeBase(const std::string& scene) {
    if (scene.empty() || HOME_BASE_SCENE == scene) return;
    HOME_BASE_SCENE = scene;
    if (ZELUtil* util = ZELUtil::getInstance()) util->logGameMessage("newSpawnLoc");
}

void InfirmaryInitializer::revive(PlayerAttackComponent& player) {
    // Checked again here, as the player may have come back to life during the delay.
    if (!player.isDead && player.getLife() > 0) return;
    player.onInfirmaryEnter();
    player.resetDeathAnim();
    player.isDead = false;
    if (engine::Collider* body = player.getBodyCollider()) body->setEnabled(true);
    if (auto* rb = player.getComponent<engine::Rigidbody>()) rb->setUseGravity(true);
    player.updateLife(player.getMaxLife());
    player.pickIdleAnim();
    deathEarnOffer();
}

void InfirmaryInitializer::deathEarnOffer() {
    engine::Engine* e = engine::Engine::currentOrNull();
    if (!e) return;
    // Counts 0 to 3 pass without a draw; after that a configured chance of 30 lets draws 0 to 29
    // through.
    if (deathEarnOffers >= SURE_DEATH_EARN_OFFERS &&
        e->random().range(0, 100) >= RemoteContent::getConfigInt("showDeathEarnChance"))
        return;
    if (!NetworkCore::isLoggedIn) {
        if (ZELUtil* util = ZELUtil::getInstance()) util->invokeLater(deathEarnOffer, 1.0f);
        return;
    }
    PlatformServices::logEvent("Death_Earn");
    ZELUtil::showVipShop();
    ++deathEarnOffers;
}

void InfirmaryInitializer::memoryLoop() {
    ZELUtil* util = ZELUtil::getInstance();
    // Leaving the home base frees the host, so the next infirmary set-up can start a loop again.
    if (!isInHomeBase() || !util || util != memoryLoopHost.get()) {
        memoryLoopHost.reset();
        return;
    }
    engine::Log::info("ClearMem");
    ZELUtil::unloadUnusedAssets();
    util->invokeLater(memoryLoop, MEMORY_LOOP_SECONDS);
}

} // namespace game
