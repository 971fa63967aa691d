// The HUD menu buttons (map, message log, inventory), the player and HUD cameras, the map arrow, quest
// bookkeeping, chat to nearby players and the equipment the room sees.

#include "player/PlayerAttackComponent.h"

#include "core/QuestInitializer.h"
#include "core/ZELUtil.h"
#include "economy/PhoneAlert.h"
#include "inventory/InventoryUI_New.h"
#include "player/CameraRig.h"
#include "player/MyCameraRelativeControl.h"
#include "quests/NewQuest.h"
#include "quests/Quest.h"
#include "social/Inbox.h"
#include "social/MessageLogUI.h"
#include "ui/Map.h"
#include "world/interaction/Interactor.h"

#include <engine/Engine.h>
#include <engine/Scene.h>
#include <engine/world/Camera.h>
#include <engine/world/LegacyAnimation.h>
#include <engine/world/Physics.h>
#include <ui/Canvas.h>
#include <ui/Toolkit.h>

#include <charconv>
#include <map>

namespace game {

namespace {

bool interacting(const PlayerAttackComponent& p) {
    const PlayerInteractor* who = p.interactor.get();
    return who && who->isInteracting();
}

// Without a character controller the walk stays on its plane, so the player counts as on the ground.
bool grounded(const PlayerAttackComponent& p) {
    const MyCameraRelativeControl* control = p.myController.get();
    const engine::CharacterController* body = control ? control->character.get() : nullptr;
    return !body || body->isGrounded();
}

void tapSound() {
    if (ZELUtil* util = ZELUtil::getInstance()) util->playTapSound();
}

// The message log and the inventory: off the ground, input off outside an interaction, connecting, falling.
bool menuRefused(const PlayerAttackComponent& p) {
    // Being in an interaction lifts only the input check; the other conditions still refuse. A
    // slight downward speed such as -0.5 does not count as falling.
    return !grounded(p) || (!interacting(p) && !ZELUtil::inputable) || NetworkCore::isConnecting || p.speedV < -1.0f;
}

// A prefix match, so scenes whose names continue the outdoor name with a suffix count as outdoor
// too.
bool startsWithOutdoorScene(const std::string& scene) { return scene.starts_with(ZELUtil::getOutdoorSceneName()); }

std::string activeSceneName() {
    const engine::Scene* scene = engine::Engine::current().scenes().activeScene();
    return scene ? scene->name() : std::string();
}

void makeMapScreen(bool markFake) {
    // The screen is found by its object name, so a second request while it is open makes no second
    // one.
    if (engine::Engine::current().find(MapCam::OBJECT_NAME)) return;
    engine::GameObject* panel = ZELUtil::instantiate(MapCam::OBJECT_NAME);
    if (!panel || !markFake) return;
    if (MapCam* cam = panel->getComponentInChildren<MapCam>(true)) cam->isFakeMap = true;
}

// The additive map scene's objects arrive within a few frames of the load; its map is taken once there.
constexpr int MAP_SCENE_FRAMES = 10;

// Looks for the map in a delayed call and queues itself again with one try less until the map is
// there. Starting from 10 this makes at most ten looks, the last with framesLeft at 1, then stops
// without opening a screen.
void takeLoadedMap(int framesLeft) {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    util->invokeLater([framesLeft] {
        QuestInitializer* setup = QuestInitializer::instance.get();
        if (!setup) return;
        engine::Engine& e = engine::Engine::current();
        if (engine::GameObject* root = e.find("/map"))
            if (Map* map = root->getComponent<Map>()) setup->map = map;
        // Tests the stored map, not the object just looked up, so a map registered by other code
        // in the meantime also opens the screen.
        if (setup->map) makeMapScreen(!startsWithOutdoorScene(activeSceneName()));
        else if (framesLeft > 1) takeLoadedMap(framesLeft - 1);
    });
}

} // namespace

void PlayerAttackComponent::showMap() {
    tapSound();
    // Looser than menuRefused: the map may be opened off the ground and while connecting. The tap
    // sound comes first, so a refused press is still heard.
    if ((!interacting(*this) && !ZELUtil::inputable) || speedV < -1.0f) return;
    QuestInitializer* setup = QuestInitializer::instance.get();
    engine::Engine& e = engine();
    // A known map opens at once. It is marked fake only when the additive map scene is loaded and
    // the active scene is not an outdoor one.
    if (setup && setup->map) {
        makeMapScreen(e.scenes().isLoaded(Map::MAP_SCENE) && !startsWithOutdoorScene(activeSceneName()));
        return;
    }
    // The new scene's objects cannot be counted on right after this call, so the screen is left to
    // takeLoadedMap.
    e.scenes().loadScene(Map::MAP_SCENE, engine::LoadSceneMode::Additive);
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    takeLoadedMap(MAP_SCENE_FRAMES);
}

void PlayerAttackComponent::showMessageLog() {
    tapSound();
    if (menuRefused(*this)) return;
    // With the phone alert on, the button leads to the inbox and the log stays closed.
    if (PhoneAlert::isOn()) {
        ZELUtil::findOrCreate<Inbox>();
        return;
    }
    MessageLogUI* log = ZELUtil::findOrCreate<MessageLogUI>(MessageLogUI::OBJECT_NAME);
    ZELUtil* util = ZELUtil::getInstance();
    if (log && util) log->showLog(util->hudTextHistory, true);
}

void PlayerAttackComponent::inventory() {
    tapSound();
    if (menuRefused(*this) || rageEffect == 6) return;
    // An instance already marked destroyed does not block a new screen. The search by name below
    // also catches an object called InventoryUI that this pointer does not cover.
    if (InventoryUI_New::instance && !InventoryUI_New::instance->destroyed) return;
    if (engine().find("InventoryUI")) return;
    if (auto* screen = ZELUtil::instantiate<InventoryUI_New>("InventoryUI_New"))
        screen->tutorialInventoryTrigger = tutorialInventoryTrigger;
}

// ---- cameras

void PlayerAttackComponent::setPlayerCameraOn(bool on) {
    // SKIP_CAM_ON blocks only switching on; switching off still goes through.
    if (on && SKIP_CAM_ON) return;
    playerCameraOn = on;
    if (engine::Camera* cam = playerCamera.get()) cam->setEnabled(on);
    // The HUD cameras and the player controls follow the player camera, so a caller needs just
    // this one call.
    setHudCamerasOn(on);
    ZELUtil::setPlayerControlsEnabled(on);
    // The first call that gets this far, on or off, clears crosshair mode once. Later calls leave
    // the mode as the player set it.
    if (!spinResetDone) {
        spinResetDone = true;
        setCrosshairMode(false);
    }
}

// Each part is looked up by name on every call, and a part the current scene lacks is skipped.
// HUDCamera and HUD_Camera are separate objects, and both are switched.
void PlayerAttackComponent::setHudCamerasOn(bool on) {
    engine::Engine& e = engine::Engine::current();
    if (engine::GameObject* hud = e.find("HUDCamera")) {
        if (auto* cam = hud->getComponent<engine::Camera>()) cam->setEnabled(on);
        if (auto* events = hud->getComponent<ui::UICamera>()) events->setEnabled(on);
    }
    if (engine::GameObject* hud = e.find("HUD_Camera"))
        if (auto* cam = hud->getComponent<engine::Camera>()) cam->setEnabled(on);
    // Switching the raycaster stops the canvas from taking pointer input without deactivating the
    // canvas object.
    if (engine::GameObject* canvas = e.find("HUD_Canvas"))
        if (auto* raycaster = canvas->getComponent<ui::GraphicRaycaster>()) raycaster->setEnabled(on);
}

void PlayerAttackComponent::setCrosshairMode(bool on) {
    isCrosshairActive = on;
    // The component is searched for until it is found once, then reused. If it is absent the mode
    // flag is still set, but the crosshair stays unchanged.
    if (!spinWithMouse)
        if (engine::GameObject* sensor = engine().find("RotateSensor")) spinWithMouse = sensor->getComponent<MySpinWithMouse>();
    if (MySpinWithMouse* spin = spinWithMouse.get()) crosshair = spin->setCrosshairActive(on);
}

void PlayerAttackComponent::setFollowCameraTarget(engine::GameObject* target) {
    // Stored before the camera is looked up, so the choice is remembered even when there is no
    // camera pivot yet.
    followCameraTarget = target;
    if (!followCamera)
        if (engine::GameObject* pivot = cameraPivot.get()) followCamera = pivot->getComponent<MyFollowTransform>();
    if (MyFollowTransform* follow = followCamera.get()) follow->targetTransform = target;
}

namespace {
// Caches the child after the first successful search; while there is none, each call searches
// again and returns null.
engine::GameObject* findMapArrow(PlayerAttackComponent& p) {
    if (!p.mapArrow)
        if (engine::Transform* arrow = p.transform().find("MapArrow")) p.mapArrow = &arrow->gameObject();
    return p.mapArrow.get();
}
} // namespace

void PlayerAttackComponent::showMapArrow(bool on) {
    engine::GameObject* arrow = findMapArrow(*this);
    if (!arrow) return;
    arrow->setActive(on);
    auto* animation = arrow->getComponent<engine::Animation>();
    if (!animation) return;
    animation->setEnabled(on);
    const float scale = engine().timeScale();
    // The inverse of the time scale keeps the arrow at its normal pace in slow motion: at 0.5 the
    // clip runs at 2. A stopped clock would divide by zero, so it gets speed 1.
    if (engine::AnimationState* clip = animation->state("mapArrow")) clip->speed = scale > 0 ? 1.0f / scale : 1.0f;
    animation->play("mapArrow");
}

void PlayerAttackComponent::scaleMapArrow(float factor) {
    engine::GameObject* arrow = findMapArrow(*this);
    if (!arrow) return;
    // The original scale is taken once, with the zero vector meaning not taken yet. Factors
    // therefore do not add up: 2 followed by 3 gives three times the original, not six.
    if (mapArrowBaseScale == glm::vec3(0.0f)) mapArrowBaseScale = arrow->transform().localScale();
    arrow->transform().setLocalScale(mapArrowBaseScale * factor);
}

// ---- quests

int PlayerAttackComponent::getNextQuestNumber(std::string_view group, bool official) const {
    const std::vector<std::string>& done = official ? levelsCompletedOfficial : levelsCompleted;
    // The transparent comparator lets the lookup below use the string_view without building a
    // string.
    std::map<std::string, int, std::less<>> highest;
    for (const std::string& entry : done) {
        if (entry.empty()) continue;
        const auto first = entry.find('_');
        if (first == std::string::npos) continue;
        const auto second = entry.find('_', first + 1);
        if (second == std::string::npos) continue;
        const auto third = entry.find('_', second + 1);
        // The number lies between the second and third underscore, or runs to the end without a
        // third. For "a_b_7_c" the group is "b" and the number 7.
        const std::string_view number = std::string_view(entry).substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1);
        int n = 0;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
        // The whole part has to parse: an empty one, "7x" or a number too large for an int drops
        // the entry.
        if (ec != std::errc() || end != number.data() + number.size() || number.empty()) continue;
        const std::string key = entry.substr(first + 1, second - first - 1);
        auto [it, fresh] = highest.emplace(key, n);
        if (!fresh) it->second = std::max(it->second, n);
    }
    const auto it = highest.find(group);
    // Counts on from the highest number, not from the amount of entries: 2 and 5 give 6, and gaps
    // stay open. A group with nothing completed starts at 1.
    return it == highest.end() ? 1 : it->second + 1;
}

void PlayerAttackComponent::markQuestCompleted(Quest& quest) {
    // Once per quest: the count of completed quests gates givers.
    if (isQuestLocked(quest)) return;
    // The root quest's object name is recorded, and its own official flag picks the list, even
    // when a part of the quest is passed in. getNextQuestNumber later reads its numbers out of
    // these names.
    Quest& root = quest.getRootQuest();
    (root.isOfficial ? levelsCompletedOfficial : levelsCompleted).push_back(root.gameObject().name());
}

NewQuest* PlayerAttackComponent::getActiveQuest() const { return NewQuest::findActiveQuest(); }

// An empty optional means no active quest, which keeps that case apart from a quest's own answer.
std::optional<std::string> PlayerAttackComponent::getActiveQuestLocation() const {
    if (const NewQuest* quest = getActiveQuest()) return quest->getLocation();
    return std::nullopt;
}

// ---- chat and equipment

void PlayerAttackComponent::sendChatToNearby(std::string_view text) {
    if (NetworkCore* hub = getNetworkCore(); hub && NetworkCore::isLoggedIn) hub->sendChatToNearby(text, true);
}

// Takes the same route as sendChatToNearby but passes false as the last argument; either way the
// text is dropped when not logged in.
void PlayerAttackComponent::yell(std::string_view text) {
    if (NetworkCore* hub = getNetworkCore(); hub && NetworkCore::isLoggedIn) hub->sendChatToNearby(text, false);
}

std::string PlayerAttackComponent::getEquippedItemNames() const { return ItemSerializer::equipmentNames(*this); }

std::string PlayerAttackComponent::getEquipmentAttributes() const {
    // A fresh record for each call, given nothing but the equipment, so the JSON carries no other
    // player data written here.
    ItemSerializer record;
    record.reset();
    record.writeEquipment(*this);
    return record.toJson();
}

} // namespace game
