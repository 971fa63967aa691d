/*
 * Runs the world map from opening to closing. Opening the screen centres its camera on the player,
 * activates the map model kept by QuestInitializer, sorts the quest markers and ends in
 * refreshScale. Zooming changes only the camera's orthographic size; arrow, marker and label
 * scales and the layers drawn are then derived from it again. Visibility of markers is a matter of
 * layers, so the camera's culling mask and the marker layers have to agree. Dragging moves a
 * target object within limits around its starting point.
 */
#include "ui/Map.h"
#include "player/PlayerObject.h"

#include "core/QuestInitializer.h"
#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>
#include <engine/Scene.h>
#include <engine/world/Camera.h>
#include <engine/world/LegacyAnimation.h>
#include <engine/world/Media.h>
#include <ui/EventSystem.h>
#include <ui/Toolkit.h>

#include <glm/gtc/quaternion.hpp>

#include <charconv>

namespace game {

namespace {

std::string activeSceneName() {
    const engine::Scene* scene = engine::Engine::current().scenes().activeScene();
    return scene ? scene->name() : std::string();
}

// The size test comes first because the subtraction is unsigned and would wrap for a tail longer
// than the text.
bool endsWith(std::string_view text, std::string_view tail) { return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail; }

} // namespace

// ---- the map model

void Map::awake() {
    // Both lists are emptied before they are filled, so running this again does not double the
    // entries.
    markers.clear();
    if (engine::Transform* panel = transform().find("Panel"))
        for (engine::Animation* a : panel->gameObject().getComponentsInChildren<engine::Animation>(true)) markers.emplace_back(a);
    labels.clear();
    labelsObject = engine().find("mapLabels");
    if (engine::GameObject* holder = labelsObject.get())
        for (ui::UILabel* label : holder->getComponentsInChildren<ui::UILabel>(true)) labels.emplace_back(label);
    // Has to follow the filling of labels. It flips what the labels already are, so isLabelsOn is
    // a starting choice that later toggles do not write back.
    if (!isLabelsOn) toggleLabels();
    if (engine::GameObject* plane = engine().find("mapPlane"))
        if (auto* renderer = plane->getComponent<engine::Renderer>())
            if (auto material = renderer->sharedMaterial())
                material->mainTexture = "mapTexture" + std::to_string(ZELUtil::sectorBundleQuality);
}

// Each marker is first put on the "map" layer and then moved to "hidden" if it should not show, so
// a marker hidden for an earlier quest can come back. Without a quest location all of them are
// hidden.
void Map::showQuestMarkers() {
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    const std::string q = player ? player->getActiveQuestLocation().value_or("") : "";
    engine::Log::info("questMarker==" + q);
    const std::string here = activeSceneName();
    for (const auto& ref : markers) {
        engine::Animation* marker = ref.get();
        if (!marker) continue;
        engine::Transform& t = marker->transform();
        const std::string& name = marker->gameObject().name();
        if (q.empty()) {
            ZELUtil::setLayerRecursively(t, "hidden");
            continue;
        }
        ZELUtil::setLayerRecursively(t, "map");
        bool matches = false;
        // Several locations come joined by "|". For "Docks|Mill" the marker "MillMark" fails
        // against "DocksMark" and matches on the second pass. Here the marker name need only be
        // the tail of the part plus suffix, while a single location below must be equal to it.
        if (q.find('|') != std::string::npos) {
            std::size_t from = 0;
            while (!matches) {
                const std::size_t bar = q.find('|', from);
                const std::string part = q.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
                matches = endsWith(part + MARK_SUFFIX, name);
                // Leaves only after the part behind the last bar has been tested too.
                if (bar == std::string::npos) break;
                from = bar + 1;
            }
        } else {
            matches = name == q + MARK_SUFFIX;
        }
        const bool playerIsThere = matches && name == here + MARK_SUFFIX;
        engine::Log::info("marker " + name + (matches ? " matches " : " does not match ") + q + (playerIsThere ? " (here)" : ""));
        if (!matches || playerIsThere) ZELUtil::setLayerRecursively(t, "hidden");
    }
}

void Map::toggleLabels() {
    for (const auto& ref : labels)
        if (ui::UILabel* label = ref.get()) label->setEnabled(!label->enabled());
}

// Reads the digits between the first "_" and the next one or the end: "Harbor_3_b" gives 3 and
// "Harbor" gives 1. "Harbor_", "Harbor_3b" and a number too large for int are logged and give 1.
int Map::labelMultiplier(std::string_view name) {
    const auto first = name.find('_');
    if (first == std::string_view::npos) return 1;
    const auto next = name.find('_', first + 1);
    const std::string_view digits = name.substr(first + 1, next == std::string_view::npos ? std::string_view::npos : next - first - 1);
    int m = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), m);
    // from_chars stops at the first character that is no digit and still reports success, so the
    // end pointer is compared as well; otherwise "3b" would pass as 3.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        // A label the map data named wrongly keeps its plain scale instead of stopping the map.
        engine::Log::error("map label without a scale number: " + std::string(name));
        return 1;
    }
    return m;
}

// The factor is the camera size divided by 300. With labelScale 150, factor 1 and a name ending in
// "_2" the scale is 300. From labelScaleThreshold upwards nothing is touched and the labels keep
// the last scale they were given.
void Map::scaleLabels(float factor) {
    if (!modifyLabels || factor >= float(labelScaleThreshold)) return;
    for (const auto& ref : labels)
        if (ui::UILabel* label = ref.get())
            label->transform().setLocalScale(glm::vec3(1.0f) * float(labelScale) * factor * float(labelMultiplier(label->gameObject().name())));
}

int Map::layerMask(const std::vector<std::string>& layers) {
    int mask = 0;
    const engine::Layers& table = engine::Engine::current().layers();
    for (const std::string& name : layers) mask |= engine::Layers::mask(table.nameToLayer(name));
    return mask;
}

// ---- the map screen

void MapCam::start() {
    engine::Engine& e = engine();
    engine::Transform& own = transform();
    player = playerIn(ZELUtil::findOrCreateObject("Player"));
    PlayerAttackComponent* p = player.get();
    if (p) {
        const glm::vec3 at = p->movingTransform().position();
        // Only x and z follow the player; the height stays, as it does for the marker further
        // down.
        own.setPosition({at.x, own.position().y, at.z});
    }
    mapCamera = gameObject().getComponentInChildren<engine::Camera>(true);
    if (QuestInitializer* setup = QuestInitializer::instance.get()) map = setup->map;
    Map* m = map.get();
    if (m) ZELUtil::setActive(&m->gameObject(), true);
    engine::Camera* cam = mapCamera.get();
    if (cam && m) {
        cam->orthographicSize = m->cameraSize;
        // cameraAngle is in degrees and is applied on top of the rotation the camera already has,
        // so 0 leaves it as it was.
        cam->transform().setLocalRotation(glm::angleAxis(glm::radians(m->cameraAngle), glm::vec3(0, 0, 1)) *
                                          cam->transform().localRotation());
        cam->cullingMask = Map::layerMask(m->cullingMasks);
    }
    if (p) {
        engine::Ref<MapCam> self(this);
        // A hook number of 0 stands for none. An earlier hook is taken off first, so travel closes
        // this screen through one hook only.
        if (leaveSceneHook) p->goingToScene.remove(leaveSceneHook);
        leaveSceneHook = p->goingToScene.add([self] {
            if (MapCam* screen = self.get()) screen->closeMap();
        }, engine::Ref<engine::Object>(this));
    }
    ZELUtil::stopPlayerRunning();
    if (p) p->showMapArrow(true);
    if (Map* shown = ZELUtil::findOrCreate<Map>("map")) shown->showQuestMarkers();
    PlayerAttackComponent::setHudCamerasOn(false);
    // Such a map centres on the active scene's own marker. When there is none it takes
    // "CenterMark" and widens the view to wholeMapZoom; with the defaults that is 10000, beyond
    // maxZoomOut, so only zooming in has an effect at first.
    if (isFakeMap) {
        engine::GameObject* marker = e.find(activeSceneName() + Map::MARK_SUFFIX);
        if (!marker) {
            marker = e.find("CenterMark");
            if (cam && m) cam->orthographicSize = m->wholeMapZoom;
        }
        if (m) m->cullingMasks = m->cullingMasksNoMapArrow;   // this map never draws the arrow again
        if (cam && m) cam->cullingMask = Map::layerMask(m->cullingMasks);
        if (marker) {
            const glm::vec3 at = marker->transform().position();
            own.setPosition({at.x, own.position().y, at.z});
        }
    }
    // Comes last because the camera size may have been changed twice above.
    refreshScale();
}

void MapCam::refreshScale() {
    engine::Camera* cam = mapCamera.get();
    if (!cam) return;
    // Size 300 gives factor 1 and 600 gives 2. Things grow with the visible area and so keep about
    // the same size on the screen.
    const float f = cam->orthographicSize / 300.0f;
    if (PlayerAttackComponent* p = player.get()) p->scaleMapArrow(f);
    Map* m = map.get();
    const float markerScale = m ? float(m->markerScale) : 15.0f;
    for (engine::GameObject* mark : engine().findAllWithTag(MARKER_TAG)) mark->transform().setLocalScale(glm::vec3(1.0f) * markerScale * f);
    if (!m) return;
    m->scaleLabels(f);
    // With the default detailThreshold of 0 the detailed layer list is not used, as the camera
    // size stays above zero.
    cam->cullingMask = Map::layerMask(cam->orthographicSize < m->detailThreshold ? m->detaildCullingMasks : m->cullingMasks);
}

void MapCam::zoomIn() {
    engine::Camera* cam = mapCamera.get();
    // The limit is tested before the step, not after it: 55 still becomes 44, and the next press
    // does nothing.
    if (!cam || cam->orthographicSize <= MIN_ZOOM_SIZE) return;
    cam->orthographicSize -= cam->orthographicSize / 5.0f;
    refreshScale();
}

void MapCam::zoomOut() {
    engine::Camera* cam = mapCamera.get();
    const Map* m = map.get();
    if (!cam || cam->orthographicSize >= (m ? m->maxZoomOut : 900.0f)) return;
    // A step adds a fifth of the present size, so in and out are not inverse: 300 goes to 240 and
    // back to 288.
    cam->orthographicSize += cam->orthographicSize / 5.0f;
    refreshScale();
}

void MapCam::toggleLabels() {
    if (Map* m = map.get()) m->toggleLabels();
}

void MapCam::closeMap() { closeAndReOpenPreviousUI(); }

void MapCam::closeAndReOpenPreviousUI() {
    // The flag is raised before any work, so a second request arriving during the close is
    // ignored.
    if (destroyed || closing) return;
    closing = true;
    PlayerAttackComponent::setHudCamerasOn(true);
    if (QuestInitializer* setup = QuestInitializer::instance.get())
        if (Map* m = setup->map.get()) ZELUtil::setActive(&m->gameObject(), false);
    for (engine::GameObject* mark : engine().findAllWithTag(MARKER_TAG))
        if (auto* animation = mark->getComponent<engine::Animation>()) animation->setEnabled(false);
    if (PlayerAttackComponent* p = player.get(); p && leaveSceneHook) p->goingToScene.remove(leaveSceneHook);
    leaveSceneHook = 0;
    ZELUtil::resetTimeScale();
    AbstractUI::closeAndReOpenPreviousUI();
    // A screen the base refused to close (input gated) stays open and can be closed again.
    if (!destroyed && !closed) closing = false;
}

void MapCam::onDestroy() {
    AbstractUI::onDestroy();
    // The arrow is taken away here and not in the close, so it also goes when the screen is
    // destroyed in another way.
    if (PlayerAttackComponent* p = player.get()) p->showMapArrow(false);
    if (engine::GameObject* panel = engine().find(OBJECT_NAME)) engine().destroy(panel);
}

bool MapCam::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "zoomIn") zoomIn();
    else if (message == "zoomOut") zoomOut();
    else if (message == "toggleLabels") toggleLabels();
    else if (message == "closeMap") closeMap();
    else return AbstractUI::onMessage(message, arg);
    return true;
}

// ---- panning

void PanObject::start() {
    // This position is the centre of the permitted area for as long as the component lives.
    if (engine::GameObject* t = target.get()) startPosition = t->transform().position();
}

void PanObject::onDrag(const ui::PointerEvent& e) { pan(e.delta.x, e.delta.y); }

void PanObject::pan(float dx, float dy) {
    ui::EventSystem::current().markCurrentTouchNoClick();
    engine::GameObject* moved = target.get();
    const engine::Camera* camera = cam.get();
    if (!moved) return;
    // Scaling by the camera size makes a drag cover more ground when zoomed out: speed 0.01, a
    // drag of 10 and size 300 move the target by 30.
    const float size = camera ? camera->orthographicSize : 1.0f;
    float mx = speed * dx * size, mz = speed * dy * size;
    if (reverse) {
        mx = -mx;
        mz = -mz;
    }
    const glm::vec3 at = moved->transform().position();
    // Only movement away from the start is stopped. With maxX 500 and the target at 510, a
    // positive step is refused while a negative one passes, so the target can come back. The
    // present position is tested, not the one after the step.
    const bool outX = (mx > 0 && at.x - startPosition.x > maxX) || (mx < 0 && startPosition.x - at.x > maxX);
    const bool outZ = (mz > 0 && at.z - startPosition.z > maxZ) || (mz < 0 && startPosition.z - at.z > maxZ);
    // A step refused on one axis is dropped on both.
    if (outX || outZ) return;
    moved->transform().setPosition(at + glm::vec3(mx, 0, mz));
}

void registerMapTypes() {
    engine::ComponentTypes::add<Map>("Map");
    engine::ComponentTypes::add<MapCam>("MapCam");
    engine::ComponentTypes::add<PanObject>("PanObject");
}

} // namespace game
