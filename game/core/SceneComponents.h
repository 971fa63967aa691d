/*
 * Declares components whose fields are filled from scene data and whose work happens in the
 * engine's callbacks. Each describe lists the fields that are read under their names; fields left
 * out of it, such as baseSize or movedRight, are working state set at run time. Renaming a
 * described field's text therefore breaks the data that uses it.
 */
#pragma once
// Small components that scenes and templates carry; nothing else calls them.

#include "core/ZELObject.h"

#include "engine/Ref.h"
#include "engine/Schema.h"

#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Camera;
class Renderer;
class Material;
struct Shader;
class Rigidbody2D;
class Transform;
} // namespace engine

namespace game {

class Rotate : public engine::Component {
public:
    glm::vec3 axis{0.0f};
    float rate = 0.0f;
    void update() override;
    static void describe(engine::Schema<Rotate>& s) { s.field("axis", &Rotate::axis).field("rate", &Rotate::rate); }
};

class RotatorZ : public engine::Component {
public:
    float frequency = 1.0f;
    void update() override;
    static void describe(engine::Schema<RotatorZ>& s) { s.field("frequency", &RotatorZ::frequency); }
};

// Meshes by name.
class SkinnedMeshRandomAssign : public engine::Component {
public:
    std::vector<std::string> meshList;
    void onEnable() override;
    static void describe(engine::Schema<SkinnedMeshRandomAssign>& s) {
        s.field("meshList", &SkinnedMeshRandomAssign::meshList);
    }
};

class PlayerCameraZoom : public engine::Component {
public:
    // Share of the remaining distance to the target size covered per second, applied frame by
    // frame; higher values follow speed changes faster.
    float sensitivity = 1.0f;
    // Factor on the base size at full speed: above 1 widens the view, below 1 narrows it.
    float zoomMultiplier = 1.2f;
    float maxSpeed = 8.0f;
    // Comes from the scene data, unlike camera, which awake takes from the same object. While
    // either is missing, update does nothing.
    engine::Ref<engine::Rigidbody2D> rigidBody2D;
    engine::Ref<engine::Camera> camera;
    float baseSize = 0.0f;
    float targetSize = 0.0f;
    void awake() override;
    void update() override;
    static void describe(engine::Schema<PlayerCameraZoom>& s) {
        s.field("sensitivity", &PlayerCameraZoom::sensitivity)
            .field("zoomMultiplier", &PlayerCameraZoom::zoomMultiplier)
            .field("maxSpeed", &PlayerCameraZoom::maxSpeed)
            .field("rigidBody2D", &PlayerCameraZoom::rigidBody2D);
    }
};

// Content from bundles names its shaders; looking them up again binds the ones of this build.
class ReApplyShaders : public engine::Component {
public:
    // Filled in awake and read in start; a renderer that has gone in between is skipped.
    std::vector<engine::Ref<engine::Renderer>> renderers;
    // One row per renderer still alive in start, in step with shaders but not necessarily with
    // renderers, since skipped ones add no row.
    std::vector<std::vector<std::shared_ptr<engine::Material>>> materials;
    std::vector<std::vector<std::string>> shaders;
    void awake() override;
    void start() override;
    static void describe(engine::Schema<ReApplyShaders>&) {}
};

// Moves itself sideways until its "LeftMarker" child lines up with the named target's x, then
// removes the marker and disables itself.
class NewHolder : public ZELObject {
public:
    std::string targetName;
    // Number of updates to let pass before moving, not seconds; it is counted down in place.
    int delay = 0;
    engine::Transform* own = nullptr;
    engine::Ref<engine::GameObject> marker;
    float targetX = 0.0f;
    // Set once a step has been taken in that direction; both being set means the target was
    // crossed.
    bool movedRight = false;
    bool movedLeft = false;
    void start() override;
    void update() override;
    static void describe(engine::Schema<NewHolder>& s) {
        s.field("targetName", &NewHolder::targetName).field("delay", &NewHolder::delay);
    }

private:
    void finish();
};

class DestroyOnStart : public engine::Component {
public:
    void start() override;
    static void describe(engine::Schema<DestroyOnStart>&) {}
};

// Has no fields to read and no callbacks of its own; registerSceneTypes still makes its name
// known.
class FPSDetector : public engine::Component {
public:
    static void describe(engine::Schema<FPSDetector>&) {}
};

// Settings used while preparing content only.
class Prefabber : public engine::Component {
public:
    std::string folder;
    bool makePrefab = false;
    bool replace = false;
    static void describe(engine::Schema<Prefabber>& s) {
        s.field("folder", &Prefabber::folder).field("makePrefab", &Prefabber::makePrefab).field("replace", &Prefabber::replace);
    }
};

} // namespace game
