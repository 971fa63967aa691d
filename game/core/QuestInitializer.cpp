/*
 * Brings a freshly loaded scene and the player together. The start step applies the scene's
 * settings, places the player and picks the music; placement goes to a matching portal indoors, or
 * outdoors through a retried wait for a landing block and a door in it. Placement leads on to
 * initPlayer, which gives back movement, camera and input and starts the network; a successful
 * login then continues in onLoginSucceed. Much of the state is static or lives in
 * PlayerAttackComponent and ZELUtil, so it survives the scene change, and the waits hold Refs
 * because the initializer may be destroyed meanwhile.
 */
#include "core/QuestInitializer.h"
#include "player/CarriedItemsKeeper.h"
#include "core/InfirmaryInitializer.h"
#include "core/PaddedValue.h"

#include "actors/NACManager.h"
#include "core/RemoteContent.h"
#include "core/SceneController.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/web/AssetBundle.h"
#include "engine/world/Media.h"
#include "engine/world/Physics.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "items/ItemClasses.h"
#include "quests/NewQuest.h"
#include "ui/Map.h"
#include "world/AdditiveSceneTrigger.h"
#include "world/Portal.h"

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace game {

namespace {
constexpr const char* LOADER_SCENE = "LoaderScene";
constexpr const char* LANDING_SPOT = "landingSpot";
constexpr float RETRY_STEP_SECONDS = 0.2f;

// The child named landingSpot marks where to stand; a portal without one is used as the spot
// itself, so the result is never null.
engine::Transform* landingSpotOf(Portal& portal) {
    engine::Transform* spot = portal.transform().find(LANDING_SPOT);
    return spot ? spot : &portal.transform();
}

std::vector<Portal*> allPortals() { return engine::Engine::current().findObjectsOfType<Portal>(); }

void later(std::function<void()> fn, float delay) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->invokeLater(std::move(fn), delay);
}
} // namespace

// ---- run state

void QuestInitializer::resetRun() {
    // Returns the run-wide statics to their first values, the infirmary's included, so a new run
    // does not inherit listed bundles, login state or the scene callback.
    instance.reset();
    ignoreFriendStatic = invincibleCountDownOver = isDoneInitForBlendVarSake = isDoneInitForFallDamageSake = false;
    noFoodAllowed = hasLoggedInBefore = isHandlingLogin = false;
    onSceneLoad = nullptr;
    bundleToUnloadList.clear();
    InfirmaryInitializer::resetRun();
}

std::string QuestInitializer::loadedSceneName() const {
    engine::Scene* scene = gameObject().scene();
    // An object kept in the persistent scene, or in none, takes the active scene's name; otherwise
    // the scene comparisons would see the persistent scene.
    if (scene == &engine().scenes().persistentScene() || !scene) scene = engine().scenes().activeScene();
    return scene ? scene->name() : std::string();
}

// ---- creation

void QuestInitializer::awake() { instance = this; }

// The scene's other objects are only there once the whole scene is built, so the set-up runs at start.
void QuestInitializer::start() {
    instance = this;
    auto& eng = engine();
    const std::string sceneName = loadedSceneName();

    // A scene "Town" brings in "extra_Town" beside it, if such a scene can be loaded and is not
    // there yet.
    if (const std::string extra = "extra_" + sceneName; eng.scenes().canLoad(extra) && !eng.scenes().isLoaded(extra))
        eng.scenes().loadSceneAsync(extra, engine::LoadSceneMode::Additive);

    if (isUniqueBuilding) {
        PlayerAttackComponent::clearLocation();
        if (engine::Scene* active = eng.scenes().activeScene()) PlayerAttackComponent::currentBuildingScene = active->name();
        if (engine::GameObject* tagged = eng.findWithTag(Portal::PORTAL_TAG))
            if (Portal* p = tagged->getComponent<Portal>()) PlayerAttackComponent::currentBuildingId = p->buildingId;
    }

    // Decided before the player block further down copies isPeaceArea to the player.
    if (NewQuest* quest = NewQuest::findActiveQuest(); quest && quest->isInQuestLocation()) isPeaceArea = false;

    isDoneInitForBlendVarSake = isDoneInitForFallDamageSake = noFoodAllowed = false;
    ignoreFriendStatic = ignoreFriend;

    // Listed bundles are unloaded once the real scene is up; the loader scene is only a stopover
    // and leaves the list alone.
    if (sceneName != LOADER_SCENE) {
        const std::string file = sceneName + std::string(engine::SceneManager::SCENE_FILE_EXTENSION);
        for (auto it = bundleToUnloadList.begin(); it != bundleToUnloadList.end();) {
            const auto paths = (*it)->getAllScenePaths();
            const bool holdsScene = std::any_of(paths.begin(), paths.end(),
                                                [&](const std::string& p) { return p.find(file) != std::string::npos; });
            // The bundle of this very scene is still in use, so it stays listed for a later scene.
            if (holdsScene) { ++it; continue; }
            (*it)->unload(true);
            it = bundleToUnloadList.erase(it);
        }
    }

    numberInteractiveObjects();
    player = ZELUtil::getPlayer();

    if (engine::GameObject* snow = eng.find("SnowFlakesView"))
        if (auto* particles = snow->getComponent<engine::ParticleSystem>()) {
            if (enableSnow) particles->play(); else particles->stop();
        }

    if (player && player->adminLevel == -1) minGenericQuestGivers = maxGenericQuestGivers = 10;

    if (engine::GameObject* mapObject = eng.find("/map")) {
        map = mapObject->getComponent<Map>();
        ZELUtil::setActive(mapObject, false);
    }

    // Has to come before the placement: a matching portal leads straight to initPlayer, which
    // turns the camera on again, and the other order would leave it off.
    if (player) player->setPlayerCameraOn(false);
    setCurrentLevel();

    if (PlayerAttackComponent* p = player.get()) {
        // The carried items came along on the player and leave it here (chained weapons rebuild); the keeper
        // puts them back on before anything replaces this scene, so the bag never stays behind.
        p->detachItems();
        if (!p->getComponent<CarriedItemsKeeper>()) p->gameObject().addComponent<CarriedItemsKeeper>();
        p->onSceneSetup();
        p->resetCameraPivot();
        if (engine::Collider* collider = p->getBodyCollider()) collider->setEnabled(true);
        p->isInPeaceArea = isPeaceArea;
        p->isCanAttack = true;
        // Clan war overrides the scene's peace, so this line must follow the copy above.
        if (p->isInClanWar) p->isInPeaceArea = false;
        p->disableNewbieProtection = disableNewbieProtection;
        PlayerAttackComponent::isPvP = false;
        if (isRWZone == NO_RANGED_WEAPONS)
            if (Weapon* weapon = p->currentWeapon.get(); weapon && dynamic_cast<RangedWeapon*>(weapon))
                weapon->placeInBag(true);
    }

    invincibleCountDownOver = false;
    if (onSceneLoad) onSceneLoad();
    chooseMusic();
}

void QuestInitializer::chooseMusic() {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util || util->forceMusicOff) return;
    // The drawn number indexes the list, with its size as the exclusive bound: three clips give 0,
    // 1 or 2. The list must not be empty, which both uses below check first.
    auto pick = [this](const ZELUtil::ClipList& clips) { return clips[std::size_t(engine().random().range(0, int(clips.size())))]; };
    PlayerAttackComponent* p = player.get();
    if (p && p->isInClanWar && !isPeaceArea && !util->clanWarMusics.empty()) {
        ZELUtil::ignoreMusicSwitching = true;
        util->playMusicClip(pick(util->clanWarMusics));
        ZELUtil::sceneSpecificMusicOn = true;
    } else if (!normalMusics.empty()) {
        ZELUtil::ignoreMusicSwitching = !isMusicSwitching;
        util->sceneSpecificNormalMusics = normalMusics;
        util->playMusicClip(pick(normalMusics));
        ZELUtil::sceneSpecificMusicOn = true;
        util->normalMusicMaxVol = normalMusicVolume;
    } else {
        // A new general track is forced only after a scene with its own music; between two
        // ordinary scenes the running track plays on.
        if (ZELUtil::sceneSpecificMusicOn) {
            ZELUtil::ignoreMusicSwitching = false;
            util->forceRandomNormalMusic();
        }
        ZELUtil::sceneSpecificMusicOn = false;
        util->normalMusicMaxVol = normalMusicVolume;
        if (engine::AudioSource* music = util->getMusicSource(); music && music->volume > 0) music->volume = normalMusicVolume;
    }
}

void QuestInitializer::setCurrentLevel() {
    // Placement must come first: positionPlayerToPortal looks for a portal leading to
    // currentLevel, which until the next line still names the scene the player came from.
    placePlayer();
    if (PlayerAttackComponent* p = player.get()) p->currentLevel = loadedSceneName();
}

void QuestInitializer::numberInteractiveObjects() {
    // Gathered first and renamed afterwards, so no name changes during the walk. One count runs
    // over all of them: a "Chest" and then a "Door" become "Chest_1" and "Door_2".
    std::vector<engine::GameObject*> objects;
    engine().forEachObject([&](engine::GameObject& o) {
        if (o.tag() == INTERACTIVE_TAG && engine().layers().layerToName(o.layer()) != "uiItem") objects.push_back(&o);
    }, false);
    int n = 0;
    for (engine::GameObject* o : objects) o->setName(o->name() + "_" + std::to_string(++n));
}

// ---- placement

void QuestInitializer::placePlayer() {
    const std::string sceneName = loadedSceneName();
    if (sceneName.starts_with(ZELUtil::getOutdoorSceneName())) {
        // Outdoors the player cannot be placed yet: the landing block has to load first, and
        // checks go on by timer until it is there.
        blockLoadTries = 0;
        loadLandingBlock();
        return;
    }
    if (!isConnectedBuilding) {
        Portal* match = nullptr;
        for (Portal* portal : allPortals()) {
            // With a suite id set, the portal must match building and suite: building "12" and
            // portal suite "3" match "12-3". Without one, the id of the last used portal decides.
            const bool hit = !PlayerAttackComponent::currentSuiteId
                                 ? portal->portalId == ZELUtil::previousPortalId
                                 : *PlayerAttackComponent::currentSuiteId ==
                                       PlayerAttackComponent::currentBuildingId.value_or("") + "-" + portal->suiteId;
            if (hit) { match = portal; break; }
        }
        if (match) {
            placePlayerAt(*landingSpotOf(*match));
            // These hints are used up here, so that the next placement does not follow them again.
            PlayerAttackComponent::currentSuiteScene.reset();
            PlayerAttackComponent::currentSuiteId.reset();
            ZELUtil::previousPortalId = -1;
            initPlayer();
            return;
        }
    }
    positionPlayerToPortal(true);
}

// Chooses among the tagged portals in falling order of fit: one leading back to the player's last
// level, one with the previous portal's id, the default portal, the first found. It returns
// whether a portal was found; with initialise it also brings the player into play.
bool QuestInitializer::positionPlayerToPortal(bool initialise) {
    PlayerAttackComponent* p = player.get();
    if (!p) return false;
    std::vector<Portal*> candidates;
    for (engine::GameObject* go : engine().findAllWithTag(Portal::PORTAL_TAG))
        if (Portal* portal = go->getComponent<Portal>()) candidates.push_back(portal);

    const int previous = ZELUtil::previousPortalId;
    std::vector<Portal*> back;
    for (Portal* portal : candidates)
        if (portal->getLevelToGoTo() == p->currentLevel) back.push_back(portal);

    Portal* chosen = nullptr;
    // Several ways back are told apart by the previous portal id: with previous 2 and ways back 1
    // and 2, portal 2 wins. If none has that id, the later steps decide.
    if (back.size() >= 2) {
        for (Portal* portal : back)
            if (portal->portalId == previous) { chosen = portal; break; }
    } else if (back.size() == 1) {
        chosen = back.front();
    }
    // Only ids above 0 count here, since previousPortalId goes back to -1 after use and that value
    // must not match a portal.
    if (!chosen)
        for (Portal* portal : candidates)
            if (portal->portalId > 0 && portal->portalId == previous) { chosen = portal; break; }
    if (!chosen)
        for (Portal* portal : candidates)
            if (portal->isDefaultPortal) { chosen = portal; break; }
    if (!chosen && !candidates.empty()) chosen = candidates.front();

    if (chosen) {
        placePlayerAt(*landingSpotOf(*chosen));
        if (initialise) initPlayer();
    } else if (initialise) {
        // A scene without a portal would leave the player frozen out of play.
        placeAtFallback("no portal tagged Portal in the scene");
    }
    p->setCameraFaceForward(true);
    return chosen != nullptr;
}

void QuestInitializer::placeAtFallback(const char* why) {
    engine::Log::warningf("player placed at the fallback spot: {}", why);
    if (PlayerAttackComponent* p = player.get()) {
        const glm::vec3 at = p->movingTransform().position();
        p->setPosition(at);
    }
    initPlayer();
}

void QuestInitializer::placePlayerAt(const engine::Transform& spot) {
    PlayerAttackComponent* p = player.get();
    if (!p) return;
    p->setPosition(spot.position());
    ZELUtil::alignYawWith(spot, p->movingTransform().gameObject());
}

// ---- bringing the player into play

void QuestInitializer::initPlayer(float delay) {
    if (delay == 0) { initPlayer(); return; }
    engine::Ref<QuestInitializer> self = this;
    later([self] { if (QuestInitializer* q = self.get()) q->initPlayer(); }, delay);
}

void QuestInitializer::initPlayer() {
    startNetwork();
    if (PlayerAttackComponent* p = player.get()) p->onSceneSetup();
    PlayerAttackComponent::allowMoving = true;
    if (PlayerAttackComponent* p = player.get()) p->setPlayerCameraOn(true);
    ZELUtil::inputable = true;
    // Quality is stored later so that a preset that crashes the phone is not kept.
    later([] { ZELUtil::saveQuality(); }, 300.0f);
    // The start step clears both flags, and they come on 0.25 and 30 seconds after the player is
    // in play.
    later([] { isDoneInitForBlendVarSake = true; }, 0.25f);
    later([] { isDoneInitForFallDamageSake = true; }, 30.0f);
    if (PlayerAttackComponent* p = player.get())
        if (NACManager* others = p->getNACManager()) others->manageNacLOD(*p);
}

void QuestInitializer::startNetwork() {
    const bool networking = NetworkCore::networkingEnabled ? NetworkCore::networkingEnabled() : GameStart::enableNetworking;
    if (!networking) {
        Portal::setPortalsEnabled(true);
        return;
    }
    Portal::setPortalsEnabled(false);
    PlayerAttackComponent* p = player.get();
    if (!p) return;
    p->enableNetworkCore();
    if (NetworkCore* hub = p->getNetworkCore()) {
        engine::Ref<QuestInitializer> self = this;
        // initPlayer can run more than once, so the earlier listener is taken out first; otherwise
        // one login would be handled by both.
        if (loginListener) hub->onLoginSucceed.remove(loginListener);
        loginListener = hub->onLoginSucceed.add([self] { if (QuestInitializer* q = self.get()) q->onLoginSucceed(); }, self);
    }
}

// ---- login

void QuestInitializer::onLoginSucceed() {
    PlayerAttackComponent* p = player.get();
    NetworkCore* hub = p ? p->getNetworkCore() : nullptr;
    if (hub && loginListener) hub->onLoginSucceed.remove(loginListener);
    loginListener = 0;
    // Guards against a second login signal arriving while the steps below are running.
    if (isHandlingLogin) return;
    isHandlingLogin = true;
    startInvincibleCountDown();
    const std::string sceneName = loadedSceneName();
    // The first login of a run saves nothing; hasLoggedInBefore is set only after this test.
    if (hasLoggedInBefore && sceneName != LOADER_SCENE && p) p->save(sceneName, nullptr);
    hasLoggedInBefore = true;
    if (disableNewbieProtection) {
        auto& prefs = engine().prefs();
        // The mark is stored in the preferences, so the notice appears at most once across runs,
        // not once a scene.
        if (prefs.getInt(NEWBIE_NOTICE_KEY, 0) != 1) {
            if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage(NEWBIE_NOTICE_KEY, true);
            prefs.setInt(NEWBIE_NOTICE_KEY, 1);
            prefs.save();
        }
    }
    onLoginReady();
    startGenericQuests();
    isHandlingLogin = false;
    if (NewQuest* quest = engine().findObjectOfType<NewQuest>()) quest->onQuestSceneLoaded();
    if (hub) hub->setBlockScene();
}

void QuestInitializer::startInvincibleCountDown() {
    if (isRunning(countDownHandle)) stopRoutine(countDownHandle);
    countDownHandle = startRoutine(invincibleCountDown());
}

engine::Routine QuestInitializer::invincibleCountDown() {
    // The counter is kept only in the in-memory value form.
    PaddedInt counter;
    counter.set(5);
    for (;;) {
        // The counter runs 5, 4, 3, 2, 1, 0, -1 with a second after each value down to 0, so the
        // count-down ends after about six seconds. Nothing is shown for 0. doNotCountInvince
        // silences the messages, but the time still runs and the flag is still set.
        if (counter.get() < 0) {
            if (!doNotCountInvince)
                if (ZELUtil* util = ZELUtil::getInstance()) util->logGameMessage("dangerTime");
            invincibleCountDownOver = true;
            co_return;
        }
        if (counter.get() != 0 && !doNotCountInvince)
            if (ZELUtil* util = ZELUtil::getInstance())
                util->logGameMessage("InvincibleSeconds", std::to_string(counter.get()));
        co_await engine::seconds(1);
        counter.set(counter.get() - 1);
    }
}

// ---- destruction

void QuestInitializer::onDestroy() {
    if (ZELUtil* util = ZELUtil::instance.get()) {
        util->normalMusicMaxVol = 1.0f;
        util->sceneSpecificNormalMusics.reset();
    }
    isDoneInitForBlendVarSake = isDoneInitForFallDamageSake = false;
    if (PlayerAttackComponent* p = player.get()) {
        if (NetworkCore* hub = p->getNetworkCore()) {
            if (const auto& room = hub->getLastJoinedRoom(); room && room->name == p->expliciteRoomNameToGoTo)
                p->expliciteRoomNameToGoTo.clear();
        }
    }
    // The next scene's initializer may already have entered itself in awake; its entry must stay.
    if (instance.get() == this) instance.reset();
    if (engine::Scene* active = engine().scenes().activeScene()) RemoteContent::unloadBundle(active->name());
    // The outdoor base is loaded next to another scene, so it need not be the active one and is
    // released by its own name.
    if (loadedSceneName() == "OutDoorBase") RemoteContent::unloadBundle("OutDoorBase");
}

// ---- outdoor landing

std::string QuestInitializer::blockSceneName(int number) { return fmt::format("Sector_{:05d}", number); }

// Works in turns with checkLandingBlockLoaded: this asks for the block, the check looks for it
// after blockLoadTries * 0.2 seconds and comes back here when it is not ready. Try 0 is checked
// without delay, try 5 after one second.
void QuestInitializer::loadLandingBlock() {
    auto& current = PlayerAttackComponent::currentBlockScene;
    engine::Log::errorf("landing block: {}", current.value_or(""));
    if (current && !engine().scenes().canLoad(*current)) current.reset();
    if (!current) {
        LOI* loi = ZELUtil::findOrCreate<LOI>("LOI");
        if (!loi || loi->locations.empty()) {
            placeAtFallback("no landing locations");
            return;
        }
        const int pick = engine().random().range(0, int(loi->locations.size()));
        // A location number of 42 names the scene "Sector_00042".
        current = blockSceneName(loi->locations[std::size_t(pick)]);
        engine::Log::errorf("random landing block: {}", *current);
    }
    if (SceneController* controller = SceneController::control.get()) controller->loadAdditiveScene(*current);
    engine::Ref<QuestInitializer> self = this;
    later([self] { if (QuestInitializer* q = self.get()) q->checkLandingBlockLoaded(); }, blockLoadTries * RETRY_STEP_SECONDS);
}

void QuestInitializer::checkLandingBlockLoaded() {
    const auto& current = PlayerAttackComponent::currentBlockScene;
    // The trigger is kept once found, so later checks do not enter it again.
    if (!landingTrigger.get() && current) {
        if (engine::GameObject* root = engine().find(*current)) {
            landingTrigger = root->getComponentInChildren<AdditiveSceneTrigger>();
            AdditiveSceneTrigger* trigger = landingTrigger.get();
            // The player's body: the character controller's capsule on the shipped player.
            engine::Collider* collider = player ? player->getBodyCollider() : nullptr;
            // Entered by code, because the player has not been moved into the block yet.
            if (trigger && collider) trigger->onTriggerEnter(*collider);
        }
    }
    if (AdditiveSceneTrigger* trigger = landingTrigger.get()) {
        // Ready means that each visible Sector scene has its root object in the world. Names that
        // cannot be loaded are left out, since waiting for them would never end.
        bool ready = true;
        for (const std::string& name : trigger->visibleSceneNames)
            if (name.starts_with("Sector") && engine().scenes().canLoad(name) && !engine().find(name)) ready = false;
        if (ready) {
            buildingSearchTries = 0;
            landAtBuilding();
            return;
        }
    }
    if (blockLoadTries > 12) {
        // Past 12 tries the block is given up together with its trigger, and the next pass draws a
        // random one.
        PlayerAttackComponent::currentBlockScene.reset();
        landingTrigger.reset();
    }
    ++blockLoadTries;
    loadLandingBlock();
}

void QuestInitializer::clearLandingStatics() {
    // currentBlockScene is not among these: dropIntoBlock still reads it after calling this.
    PlayerAttackComponent::currentSuiteScene.reset();
    PlayerAttackComponent::currentSuiteId.reset();
    PlayerAttackComponent::currentBuildingId.reset();
    PlayerAttackComponent::currentBuildingScene.reset();
}

void QuestInitializer::landAtBuilding() {
    engine::Ref<QuestInitializer> self = this;
    // With no door in sight the search runs 16 times, with growing waits of 0, 0.2 and so on up to
    // 3 seconds, about 24 seconds in all, before the player is dropped into the block.
    if (buildingSearchTries > 15) {
        dropIntoBlock();
        return;
    }
    const std::vector<Portal*> doors = allPortals();
    if (doors.empty()) {
        engine::Log::errorf("no buildings found... waiting...");
        later([self] { if (QuestInitializer* q = self.get()) q->landAtBuilding(); }, buildingSearchTries * RETRY_STEP_SECONDS);
        ++buildingSearchTries;
        return;
    }
    engine::Log::errorf("Found some buildings...doors={}", doors.size());
    Portal* chosen = nullptr;
    if (const auto& building = PlayerAttackComponent::currentBuildingId) {
        const int previous = ZELUtil::previousPortalId;
        for (Portal* door : doors) {
            if (door->buildingId != *building) continue;
            // Without a previous portal (below 1) the first door of the building will do;
            // otherwise the door must carry that id too.
            if (previous < 1 || door->portalId == previous) { chosen = door; break; }
        }
        if (chosen) {
            if (previous < 1) engine::Log::errorf("use defined building: {}", *building);
            else engine::Log::errorf("use defined building+portal: {} - {}", *building, previous);
        }
    } else {
        chosen = doors[std::size_t(engine().random().range(0, int(doors.size())))];
        engine::Log::errorf("use random building: {}", chosen->buildingId);
    }
    // The building may still be loading, so the search is repeated instead of taking another
    // building's door.
    if (!chosen) {
        engine::Log::errorf("defined building not found!");
        const int tries = buildingSearchTries;
        later([self] {
            if (QuestInitializer* q = self.get()) {
                q->landAtBuilding();
                ++q->buildingSearchTries;
            }
        }, tries * RETRY_STEP_SECONDS);
        return;
    }
    const engine::Transform& spot = *landingSpotOf(*chosen);
    glm::vec3& invited = PlayerAttackComponent::invitedToPos;
    if (invited == glm::vec3(0.0f)) {
        engine::Log::errorf("landing at door: ({}, {}, {})", spot.position().x, spot.position().y, spot.position().z);
        placePlayerAt(spot);
    } else {
        engine::Log::errorf("landing at specific pos: ({}, {}, {})", invited.x, invited.y, invited.z);
        // The door placement comes first for the facing; the position is then overwritten with the
        // invited one, which is cleared so that it serves once.
        placePlayerAt(spot);
        if (PlayerAttackComponent* p = player.get()) p->setPosition(invited);
        invited = glm::vec3(0.0f);
    }
    clearLandingStatics();
    initPlayer();
}

void QuestInitializer::dropIntoBlock() {
    engine::Log::errorf("no buildings in sector, just teleport to sector...");
    clearLandingStatics();
    PlayerAttackComponent* p = player.get();
    if (!p) return;
    glm::vec3 at(0.0f, FALLBACK_HEIGHT, 0.0f);
    const auto& block = PlayerAttackComponent::currentBlockScene;
    // The block's root gives x and z; without it the player comes down at the world's origin.
    if (engine::GameObject* root = block ? engine().find(*block) : nullptr) {
        at.x = root->transform().position().x;
        at.z = root->transform().position().z;
    }
    p->setPosition(at);
    const glm::vec3 from = p->movingTransform().position();
    // The ray goes straight down from the raised position, and the player is stood on the point it
    // hits.
    if (auto hit = engine::Physics::raycast(from, glm::vec3(0, -1, 0))) {
        p->standOn(hit->point);
        initPlayer();
        return;
    }
    // Nothing below: the player would hang in the air out of play; bring it in where it stands.
    placeAtFallback("the landing ray hit nothing");
}

} // namespace game
