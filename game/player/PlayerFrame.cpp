// The local player's creation, start, per-frame step and the pause rule.

#include "player/PlayerAttackComponent.h"

#include "actors/NPCSpawnBiom.h"
#include "actors/NACManager.h"
#include "actors/NetworkAttackComponent.h"
#include "combat/StateBehaviours.h"
#include "core/QuestInitializer.h"
#include "inventory/InventoryUI_New.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"
#include "player/MyCameraRelativeControl.h"
#include "quests/NewQuest.h"
#include "services/AppOpenAdManager.h"
#include "services/PlatformServices.h"
#include "social/MessageLogUI.h"
#include "ui/ZELText.h"
#include "world/interaction/Interactor.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/world/Animator.h"
#include "engine/world/AnimatorController.h"
#include "engine/world/Camera.h"
#include "engine/world/Input.h"
#include "engine/world/Physics.h"
#include "ui/Controls.h"
#include "ui/Graphics.h"
#include "ui/ToolkitControls.h"

#include <glm/gtc/quaternion.hpp>

namespace game {

namespace {

// A missing HUD object or component gives an empty reference instead of a failure, which is why
// awake tests the low-energy image before switching it off.
template <class T>
engine::Ref<T> hudPart(engine::Engine& e, std::string_view name) {
    engine::GameObject* o = e.find(name);
    return engine::Ref<T>(o ? o->getComponent<T>() : nullptr);
}

} // namespace

// Collects the references the later steps rely on: the moved transform, camera, HUD parts and
// interactor. Parts that are not found stay empty, so the code using them has to check.
void PlayerAttackComponent::awake() {
    // The hub asks the local player's own friends list (whatever the war state: its callers check that).
    if (!NetworkCore::isFriendPlayer)
        NetworkCore::isFriendPlayer = [](std::string_view name) {
            // The player is looked up on each call, so this static hook keeps no pointer to a
            // player that may be gone by then.
            PlayerAttackComponent* p = ZELUtil::getPlayer(true);
            return p && std::find(p->friendsList.begin(), p->friendsList.end(), name) != p->friendsList.end();
        };
    detectFallHeight = true;
    interactor = engine::Ref<PlayerInteractor>(getComponent<PlayerInteractor>());
    // (Muting the equipment announcements while the player is built waits for the state load, which
    // lifts the mute again; until then the player publishes from the start.)
    engine::Engine& e = engine();
    if (engine::GameObject* pivot = e.find("CameraPivot")) cameraPivot = engine::Ref<engine::GameObject>(pivot);
    runTut = e.prefs().getInt("runTut", 0);
    blockTut = e.prefs().getInt("blockTut", 0);
    attackTut = e.prefs().getInt("attackTut", 0);
    photoTut = e.prefs().getInt("photoTut", 0);
    if (engine::Transform* arrow = transform().find("MapArrow")) arrow->gameObject().setActive(false);
    engine::Ref<PlayerAttackComponent> self(this);
    onTargetDead = [self] {
        if (PlayerAttackComponent* p = self.get()) p->clearTarget();
    };
    AttackComponent::awake();
    // Where the player hangs under a parent, the parent is what moves. Positions in this code are
    // therefore read through getMyTransformForMoving and not from the player's own transform.
    engine::Transform* moved = transform().parent();
    setMyTransformForMoving(moved ? &moved->gameObject() : &gameObject());
    myController = engine::Ref<MyCameraRelativeControl>(getComponent<MyCameraRelativeControl>());
    if (engine::GameObject* cam = e.find("PlayerCamera")) {
        playerCamera = engine::Ref<engine::Camera>(cam->getComponent<engine::Camera>());
        if (engine::Camera* c = playerCamera.get()) {
            // Only layer 27 gets a cull distance of its own, 75; the entries of the other layers
            // are reset to 0 first.
            c->layerCullDistances.fill(0.0f);
            c->layerCullDistances[27] = 75.0f;
            engine::Log::info("playerCamera: " + cam->name());
        }
    }
    healthBar = hudPart<ui::Slider>(e, "HealthBar");
    energyBar = hudPart<ui::Slider>(e, "EnergyBar");
    rageBar = hudPart<ui::Slider>(e, "RageBar");
    enemyNameLabel = hudPart<ZELText>(e, "EnemyName");
    enemyHealthBar = hudPart<ui::Slider>(e, "EnemyHealthBar");
    enemyEnergyBar = hudPart<ui::Slider>(e, "EnemyEnergyBar");
    lowEnergyImage = hudPart<ui::Image>(e, "lowEnergy");
    if (ui::Image* low = lowEnergyImage.get()) low->setEnabled(false);
    lunchMoneyLabel = hudPart<ZELText>(e, "LunchMoneyLabel");
    bindActionButtons();
    if (engine::GameObject* sensor = e.find("RotateSensor")) rotateSensor = engine::Ref<engine::GameObject>(sensor);
    if (GameStart::resumeGame) {
        NetworkCore::keepAliveOn = false;
        ZELUtil::doNotAnnounceEquipment = false;
    }
}

// The order matters: the override controller is in place before the base start, a resumed game is
// loaded before defaults are filled in, and the bars are refreshed after both so that they show
// the final values.
void PlayerAttackComponent::start() {
    // The player's own clip swaps go on an override of its controller.
    if (engine::Animator* a = getAnimator(); a && a->hasController()) {
        animOverride = std::make_shared<engine::AnimatorOverrideController>(a->runtimeAnimatorController());
        a->setController(animOverride);
    }
    AttackComponent::start();
    // A resumed game's saved state comes first: its attack levels and bars win over the defaults below.
    if (GameStart::resumeGame) load();
    // A level of 0 counts as not set. It becomes 1 when the home base is the infirmary and 2
    // otherwise, while a loaded level of, say, 5 is left alone.
    if (getHandAttackLevel() == 0) setHandAttackLevel(GameStart::isHomeBaseInfirmary() ? 1 : 2);
    if (getWeaponAttackLevel() == 0) setWeaponAttackLevel(GameStart::isHomeBaseInfirmary() ? 1 : 2);
    setEnemyPanelVisible(false);
    refreshHealthBar();
    refreshEnergyBar();
    refreshRageBar();
    refreshLunchMoneyLabel();
    // The animator's states need the player to report to. One attack state is given it, but every
    // network sync state is, because the controller may hold several of those.
    if (engine::Animator* a = getAnimator()) {
        if (auto reporter = a->getBehaviour<AttackAnimStateBehavior>())
            reporter->player = engine::Ref<PlayerAttackComponent>(this);
        for (auto& sync : a->getBehaviours<NetworkSyncAnimStateBehavior>())
            sync->player = engine::Ref<PlayerAttackComponent>(this);
    }
    setupFalls();
    for (int trigger : {BTN_A_TAP, BTN_B_TAP, BTN_C_TAP, BTN_D_TAP}) tapCounts[trigger] = 0;
}

// Does nothing while logged out. Otherwise the current position is noted as the remote walk target
// before the hub is asked to send; force is handed on to the hub as it is.
void PlayerAttackComponent::announceMove(bool force) {
    if (!NetworkCore::isLoggedIn) return;
    remoteWalkTarket = getMyTransformForMoving().position();
    if (NetworkCore* hub = getNetworkCore()) hub->sendMove(force);
}

// The zero vector means "no tap". It is returned without a touch and also while the finger is
// still down, so a tap counts in the frame the finger lifts; tapTargeting tests for exactly this
// value.
glm::vec3 PlayerAttackComponent::getTapPosition() {
    if (engine::Input::touchCount() < 1) return glm::vec3(0.0f);
    const engine::Touch touch = engine::Input::getTouch(0);
    if (touch.phase != engine::TouchPhase::Ended) return glm::vec3(0.0f);
    return {touch.position.x, touch.position.y, 0.0f};
}

// Runs in a fixed order: the exit key and the deferred action work even for a dead player, then
// the base step, movement reports, the two timed steps, tapping and the vehicle seat.
void PlayerAttackComponent::update() {
    engine::Engine& e = engine();
    const float now = e.time();
    if (engine::Input::getKeyDown(engine::KeyCode::Escape)) PlatformServices::exitGame("", "Exit the game?");
    // Costly steps of the other fighters are spread out: one queued action per window, also while dead.
    // (A hair of tolerance keeps frames of exactly one window from skipping every other one.)
    if (lastDeferredActionTime > now) lastDeferredActionTime = 0;
    // A stored time of 0 lets the next action run at once. The line above sets it when the clock
    // is behind the stored time, which would otherwise hold the queue until the clock caught up.
    if (lastDeferredActionTime == 0 || now - lastDeferredActionTime >= EnemyAttackComponent::SWITCH_INTERVAL - 1e-5f) {
        lastDeferredActionTime = now;
        if (!EnemyAttackComponent::things.empty()) {
            // The action is moved out and its slot erased before the call, so it may add to the
            // queue or clear it without destroying itself while it runs.
            std::function<void()> next = std::move(EnemyAttackComponent::things.front());
            EnemyAttackComponent::things.erase(EnemyAttackComponent::things.begin());
            if (next) next();
        }
    }
    if (isDead) return;
    AttackComponent::update();
    // Fast vertical movement and swimming force the report, ordinary walking does not. A speedV of
    // 4 or -4 is forced; exactly 3 is not and goes by speed alone.
    if (speedV > 3 || speedV < -3 || isSwimming) announceMove(true);
    else if (speed > 0) announceMove(false);
    bool idleTick = false;
    if (lastIdleTickTime < now - 5) {
        lastIdleTickTime = now;
        startIdle();
        idleTick = true;
    }
    // The slow step runs about every two seconds, the idle one about every five. The enemies get
    // their idle start only when both fall due in the same frame, since idleTick is reset with
    // each update.
    if (lastSlowTickTime < now - 2) {
        lastSlowTickTime = now;
        slowTick(idleTick);
    }
    tapTargeting();
    if (vehicleController || passengerVehicle) {
        // With either vehicle field set, the moved transform is held at no local rotation, so it
        // faces the way its parent does. It is written only when it has drifted.
        engine::Transform& seat = getMyTransformForMoving();
        if (seat.localRotation() != glm::quat(1, 0, 0, 0)) seat.setLocalRotation(glm::quat(1, 0, 0, 0));
    }
}

void PlayerAttackComponent::slowTick(bool idleTick) {
    // Rage below 10 creeps up by itself: at half a point per step, going from 0 to 10 takes about
    // 20 steps, some 40 seconds, if nothing else changes it.
    if (getRage() < 10) addRage(0.5f);
    if (NACManager* registry = getNACManager()) registry->manageNacLOD(*this);
    NPCSpawnBiom::updateSpawning();
    // Someone who has dropped below the level's bottom is put back at the portal, but not while
    // the connection is still being made or when logged out.
    if (!NetworkCore::isConnecting && NetworkCore::isLoggedIn)
        if (QuestInitializer* setup = QuestInitializer::instance.get();
            setup && getMyTransformForMoving().position().y < setup->bottom)
            setup->positionPlayerToPortal(false);

    const glm::vec3 here = getMyTransformForMoving().position();
    int shadows = 0;
    bool hostileNear = false;
    // Gathers the tagged objects at any distance; nearness is judged in the loop below. The list
    // is filled first so that fighters are not changed in the middle of the engine's walk over its
    // objects.
    nearbyEnemies.clear();
    engine().forEachObject([this](engine::GameObject& o) {
        if (o.compareTag(ENEMY_TAG)) nearbyEnemies.push_back(&o);
    }, false);
    for (engine::GameObject* o : nearbyEnemies) {
        auto* enemy = o->getComponent<EnemyAttackComponent>();
        if (!enemy || enemy->isDead) continue;
        const glm::vec3 there = enemy->getMyTransformForMoving().position();
        // Two ranges are in play: the enemy's own seekDistance decides on its name tag, the
        // player's shadowDistance on shadows and on whether a hostile counts as near.
        const bool inSight = ZELUtil::isWithinDistance(there, here, enemy->seekDistance);
        const bool near = ZELUtil::isWithinDistance(there, here, shadowDistance);
        if (!enemy->forceLOD) {
            enemy->setNameTagVisible(inSight);
            if (idleTick) enemy->startIdle();
        }
        // Shadows go off first, then on again for near enemies until the limit is reached, in list
        // order and not by distance. With a limit of 3 and five enemies near, the first three
        // found get one.
        enemy->setShadowVisible(false);
        if (near && enemy->isEnemyWithPlayer) hostileNear = true;
        if (near && shadows < NACManager::maxNumberOfNormalNACs) {
            enemy->setShadowVisible(true);
            ++shadows;
        }
    }
    if (ZELUtil* util = ZELUtil::instance.get()) {
        // Being zombiefied or having a hostile near picks the action music. Otherwise a random
        // normal track is asked for, or track 0 without a draw when the list is empty.
        if (isZombiefied || hostileNear) util->playActionMusic();
        else util->playNormalMusic(util->normalMusics.empty() ? 0 : engine().random().range(0, int(util->normalMusics.size())));
    }
    stopAutoZoom = hostileNear || disableAutoZoom;
}

void PlayerAttackComponent::tapTargeting() {
    if (touchedCountroller || engine::Input::touchCount() < 1 || currentSubState != IDLE_SUBSTATE || isDead) return;
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    PlayerInteractor* who = interactor.get();
    const bool interacting = who && who->isInteracting();
    if (ZELUtil::isScreenOpen<InventoryUI_New>()) return;
    // A tap passes with no screen open, with the message log open or during an interaction. In the
    // last case it can only reach an info button, as targeting is refused further down.
    if (!(ZELUtil::isScreenOpen<MessageLogUI>() || ZELUtil::isNoScreenOpen() || interacting)) return;
    const glm::vec3 p = getTapPosition();
    if (p == glm::vec3(0.0f)) return;
    const std::optional<engine::RaycastHit> hit = engine::Physics::raycast(camera->screenPointToRay(p));
    if (!hit || !hit->gameObject()) return;
    engine::GameObject& struck = *hit->gameObject();
    // Handled before the fighting conditions, so info buttons also answer in a peace area. The tap
    // ends here even if the button's receiver is gone.
    if (auto* message = struck.getComponent<ui::UIButtonMessage>(); message && struck.name() == "InfoButton") {
        if (engine::GameObject* receiver = message->target.get()) receiver->sendMessage(message->functionName, &struck, false);
        return;
    }
    if (isInPeaceArea || interacting || !QuestInitializer::invincibleCountDownOver || !isCanAttack) return;
    auto* fighter = struck.getComponent<AttackComponent>();
    if (!fighter || fighter == this) return;
    throwAt(hit->point);
    setTarget(fighter);
    // The room hears of the new target only when a loaded weapon is in hand and the player is
    // logged in; the local target is set either way.
    if (Weapon* weapon = currentWeapon.get(); weapon && weapon->isLoaded() && NetworkCore::isLoggedIn)
        if (NetworkCore* hub = getNetworkCore()) {
            hub->announceEnemy(nickName, fighter->gameObject().name());
            hub->announceTarget(hit->point);
        }
}

void PlayerAttackComponent::onApplicationPause(bool paused) {
    // Leaving a fight by pausing the app costs money and the life: the game's rule.
    if (!isInPeaceArea && !isDead && (hasNetworkEnemy() || isInClanWar || isInPrizeFightMode)) {
        const int amount = engine().random().range(100, 500);
        if (ZELUtil* util = ZELUtil::instance.get()) util->logGameMessage("disconnectDuringFight", std::to_string(amount));
        addLunchMoney(-amount);
        kill();
    }
    // The ad belongs to the return to the app, not to leaving it, and needs the AppOpen2 setting.
    if (!paused && RemoteContent::getConfigBool("AppOpen2")) AppOpenAdManager::getInstance().showAdIfAvailable();
}

// An active quest is not enough: it runs only while the player is in its location, the same test
// the party death report makes.
bool PlayerAttackComponent::isQuestRunning() const {
    const NewQuest* quest = NewQuest::findActiveQuest();
    return quest && quest->isInQuestLocation();
}

} // namespace game
