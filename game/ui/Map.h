#pragma once
// The world map: the map model on the scene object "map", its screen "mapObjects" with the map camera
// (MapCam) and the drag area that pans it (PanObject).

#include "core/ZELObject.h"
#include "ui/AbstractUI.h"

#include <engine/Ref.h>
#include <engine/Schema.h>
#include <engine/world/Camera.h>
#include <ui/Events.h>

#include <glm/glm.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Animation;
} // namespace engine
namespace ui {
class UILabel;
}

namespace game {

class PlayerAttackComponent;

// The map model: a plane of the town, one animated marker per scene ("<scene>Mark") under "Panel", and the
// place labels under "mapLabels". The scene's set-up keeps it and hides it until it is opened.
class Map : public ZELObject {
public:
    // Scenes without their own map load this one additively.
    static constexpr const char* MAP_SCENE = "OutDoorMap";
    static constexpr const char* MARK_SUFFIX = "Mark";

    float wholeMapZoom = 10000;
    float cameraSize = 300;
    float cameraAngle = 0;
    float maxZoomOut = 900;
    float detailThreshold = 0;
    std::vector<std::string> cullingMasks{"map", "CharControl"};
    std::vector<std::string> cullingMasksNoMapArrow{"map"};
    std::vector<std::string> detaildCullingMasks;
    int markerScale = 15;
    int labelScale = 150;
    int labelScaleThreshold = 3;
    bool modifyLabels = false;
    bool isLabelsOn = true;

    std::vector<engine::Ref<engine::Animation>> markers;
    engine::Ref<engine::GameObject> labelsObject;
    std::vector<engine::Ref<ui::UILabel>> labels;

    void awake() override;
    // Shows the markers of the active quest's location, hiding the one of the scene the player is in.
    void showQuestMarkers();
    void toggleLabels();
    void scaleLabels(float factor);
    // The multiplier a label's name carries after its first "_"; 1 without one.
    static int labelMultiplier(std::string_view name);
    static int layerMask(const std::vector<std::string>& layers);

    static void describe(engine::Schema<Map>& s) {
        s.field("wholeMapZoom", &Map::wholeMapZoom)
            .field("cameraSize", &Map::cameraSize)
            .field("cameraAngle", &Map::cameraAngle)
            .field("maxZoomOut", &Map::maxZoomOut)
            .field("detailThreshold", &Map::detailThreshold)
            .field("cullingMasks", &Map::cullingMasks)
            .field("cullingMasksNoMapArrow", &Map::cullingMasksNoMapArrow)
            .field("detaildCullingMasks", &Map::detaildCullingMasks)
            .field("markerScale", &Map::markerScale)
            .field("labelScale", &Map::labelScale)
            .field("labelScaleThreshold", &Map::labelScaleThreshold)
            .field("modifyLabels", &Map::modifyLabels)
            .field("isLabelsOn", &Map::isLabelsOn);
    }
};

// The map screen: an orthographic camera over the map model, zoomed with two buttons, closed by its button
// or by the player's travel.
class MapCam : public AbstractUI {
public:
    static constexpr const char* OBJECT_NAME = "mapObjects";
    static constexpr const char* MARKER_TAG = "exclaimationMark";
    static constexpr float MIN_ZOOM_SIZE = 50;

    bool isFakeMap = false;
    engine::Ref<engine::Camera> mapCamera;
    engine::Ref<PlayerAttackComponent> player;
    engine::Ref<Map> map;

    void start() override;
    void onDestroy() override;
    void closeAndReOpenPreviousUI() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;

    void zoomIn();
    void zoomOut();
    void toggleLabels();
    void closeMap();
    void refreshScale();

    static void describe(engine::Schema<MapCam>& s) {
        describeScreen(s);
        s.field("isFakeMap", &MapCam::isFakeMap);
    }

private:
    bool closing = false;
    int leaveSceneHook = 0;
};

// The drag area of the map screen: moves the map camera by the drag, scaled by the camera's size, within
// `maxX` and `maxZ` of where it started.
class PanObject : public engine::Component, public ui::DragHandler {
public:
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::Camera> cam;
    float speed = 1;
    bool reverse = false;
    float maxX = 500;
    float maxZ = 500;
    glm::vec3 startPosition{0.0f};

    void start() override;
    void onDrag(const ui::PointerEvent& e) override;
    void pan(float dx, float dy);

    static void describe(engine::Schema<PanObject>& s) {
        s.field("target", &PanObject::target)
            .field("cam", &PanObject::cam)
            .field("speed", &PanObject::speed)
            .field("reverse", &PanObject::reverse)
            .field("maxX", &PanObject::maxX)
            .field("maxZ", &PanObject::maxZ);
    }
};

void registerMapTypes();

} // namespace game
