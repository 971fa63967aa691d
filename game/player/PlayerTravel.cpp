// Level travel: leaving the scene in a fixed order once no screen, no blocked input and no save hold it up.

#include "player/PlayerAttackComponent.h"

#include "actors/NPCSpawnBiom.h"
#include "core/LevelLoader.h"
#include "core/ZELUtil.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"
#include "quests/Quest.h"
#include "social/MessageLogUI.h"
#include "world/housing/RealEstateItem.h"
#include "world/interaction/Interactor.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/world/Physics.h"

#include <algorithm>
#include <cctype>

namespace game {

namespace {
// What a quest that takes the player offline does: the connection goes, and the next scene is entered offline.
void goOffline(PlayerAttackComponent& player) {
    player.disconnectIfNetworked();
    GameStart::disableNetworking();
}
} // namespace

bool PlayerAttackComponent::gotoLevel(bool goOnline, const std::string& level) {
    if (isSwimming) setSwimming(false, false);
    if (ZELUtil* util = ZELUtil::instance.get()) util->InitializeStunnStarPool();
    // A held seat is left here: a character under a seat of this scene would go with the scene.
    if (PlayerInteractor* who = interactor.get(); who && who->isInteracting()) who->exitInteractionMode();
    if (GameStart::enableNetworking) {
        GameStart::disableNetworking();
        if (NetworkCore* hub = getNetworkCore()) hub->disconnect();
    }
    if (goOnline) GameStart::setOnlineMap(level);
    return gotoLevel(level);
}

bool PlayerAttackComponent::gotoLevel(const std::string& level) {
    requestTravel(level, false);
    return true;
}

void PlayerAttackComponent::requestTravel(const std::string& level, bool goesOffline) {
    travelLevel = level;
    // The scheduled load step takes the newest scene; a second chain of retries would load twice.
    if (travelLoading) {
        // Already leaving: nothing is left to wait for.
        if (goesOffline) goOffline(*this);
        return;
    }
    // A newer trip replaces the waiting one with its own way of leaving.
    travelGoesOffline = goesOffline;
    tryTravel(++travelTicket);
}

void PlayerAttackComponent::leaveSceneStep() {
    if (engine::GameObject* logObject = engine().find(MessageLogUI::OBJECT_NAME)) {
        engine::Ref<MessageLogUI> log(logObject->getComponent<MessageLogUI>());
        later([log] { if (MessageLogUI* ui = log.get()) ui->closeAndReOpenPreviousUI(); }, 0);
    }
    if (engine::Collider* body = getBodyCollider()) body->setEnabled(false);
}

void PlayerAttackComponent::tryTravel(int ticket) {
    // A newer request took over, or this one has already left.
    if (ticket != travelTicket || travelLoading || !travelLevel) return;
    leaveSceneStep();
    NetworkCore* hub = getNetworkCore();
    engine::Ref<PlayerAttackComponent> self(this);
    if (ZELUtil::isNoScreenOpen() && ZELUtil::inputable && !(hub && hub->saveStateInProgress)) {
        if (travelGoesOffline) {
            travelGoesOffline = false;
            goOffline(*this);
        }
        if (PlayerInteractor* who = interactor.get()) who->exitInteractionMode();
        ZELUtil::inputable = false;
        travelLoading = true;
        later([self, ticket] { if (PlayerAttackComponent* p = self.get()) p->travelLoadStep(ticket); }, TRAVEL_LOAD_DELAY);
        return;
    }
    later([self, ticket] { if (PlayerAttackComponent* p = self.get()) p->tryTravel(ticket); }, TRAVEL_RETRY_SECONDS);
}

void PlayerAttackComponent::travelLoadStep(int ticket) {
    if (ticket != travelTicket || !travelLoading || !travelLevel) return;
    const std::string level = *travelLevel;
    travelLevel.reset();
    travelLoading = false;
    ++travelTicket;

    setPlayerCameraOn(false);
    engine::Transform& moving = movingTransform();
    const glm::vec3 p = moving.position();
    goingToScene.emit();
    attachItems();
    moving.setPosition(glm::vec3(p.x, 100.0f, p.z));
    setTarget(nullptr);
    if (engine::Scene* active = engine().scenes().activeScene(); active && active->name() != level)
        previousScene = active->name();
    if (NetworkCore::loadLevel) {
        NetworkCore::loadLevel(level);
    } else if (LevelLoader* loader = ZELUtil::findOrCreate<LevelLoader>()) {
        loader->loadLevel(level);
    } else {
        engine::Log::error("no level loader to load " + level);
    }
}

bool PlayerAttackComponent::isKnownTravelScene(std::string_view scene) {
    if (scene.empty() || scene.size() > 64) return false;
    // Only plain names: the loader looks them up in its registry, never as paths.
    if (!std::all_of(scene.begin(), scene.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }))
        return false;
    if (scene.starts_with("BD_") || scene.starts_with("ST_") || RealEstateItem::isSuiteScene(scene) ||
        scene.starts_with(LevelLoader::OUTDOOR_PREFIX))
        return true;
    engine::Engine* e = engine::Engine::currentOrNull();
    return e && e->scenes().canLoad(scene);
}

void PlayerAttackComponent::gotoPlayerLocation(const std::string& scene, const std::string& roomId, int portalId,
                                               const glm::vec3& position) {
    // The scene name comes from another player.
    if (!isKnownTravelScene(scene)) {
        engine::Log::warning("travel to unknown scene refused");
        return;
    }
    clearLocation();
    std::string target = scene;
    if (RealEstateItem::isSuiteScene(scene)) {
        expliciteRoomNameToGoTo = roomId;
    } else if (scene.starts_with("BD_")) {
        currentBuildingId = roomId;
        currentBuildingScene = scene;
    } else if (scene.starts_with("ST_")) {
        currentSuiteId = roomId;
        currentSuiteScene = scene;
    } else {
        // An outdoor block: the block is a room of this quality's outdoor scene.
        currentBlockScene = roomId;
        invitedToPos = position;
        target = ZELUtil::getOutdoorSceneName();
    }
    expliciteRoomNameToGoTo = roomId;
    ZELUtil::previousPortalId = portalId;
    gotoLevel(true, target);
}

void PlayerAttackComponent::onQuestAccepted(Quest& quest) {
    engine::Ref<Quest> ref(&quest);
    const engine::Scene* active = engine().scenes().activeScene();
    const bool travels = quest.autoJumpToLocation && (!active || active->name() != quest.levelToGoTo);
    // A trip can wait behind open screens (a goal offer, say) whose requests need the connection, so the
    // quest's trip leaves it as it sets off rather than at once.
    if (quest.disconnectWhenAccept && !travels) {
        // Played alone where the player stands: the connection's NPCs went back to the pool, and the scene's
        // spawn areas must not bring them again from that connection's lists.
        goOffline(*this);
        NPCSpawnBiom::forgetSpawnLists();
    }
    if (travels) {
        requestTravel(quest.levelToGoTo, quest.disconnectWhenAccept);
        if (Quest* q = ref.get()) q->initializeQuest();
        return;
    }
    quest.initializeQuest();
    onQuestStatusChange.emit();
}

void PlayerAttackComponent::disconnectIfNetworked() {
    if (!NetworkCore::isNetworkMode) return;
    if (NetworkCore* hub = getNetworkCore()) hub->disconnect();
}

} // namespace game
