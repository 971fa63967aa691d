#pragma once

#include "engine/Component.h"
#include "engine/Device.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Schema.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scheduler;
class Tags;
class Layers;

// Where other parts of the engine plug into the frame. In frame order:
//   BeforeInput, Input, (fixed steps: components' fixedUpdate, then FixedStep hooks, then routines
//   waiting for the fixed step), BeforeUpdate, (update), Update (after components' update),
//   (routines), (lateUpdate), LateUpdate, EndOfFrame (after routines waiting for the end of frame),
//   (destruction), (scene changes), AfterFrame.
enum class FramePhase { BeforeInput, Input, FixedStep, BeforeUpdate, Update, LateUpdate, EndOfFrame, AfterFrame };

struct FrameHookId {
    int value = 0;
    explicit operator bool() const { return value != 0; }
};

// The engine: object registry, scenes, clock, routines. One per test; the app makes one. Engine::current()
// is the one most recently made and still alive.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static Engine* currentOrNull();

    // ---- frames
    // One frame of `dt` real seconds (game time advances by dt * timeScale).
    void step(double dt = 1.0 / 60.0);
    // Frames of `dt` until `seconds` of real time have passed.
    void runFor(double seconds, double dt = 1.0 / 60.0);
    // Frames until `done` holds (checked before each frame) or `limitSeconds` of real time passed.
    bool runUntil(const std::function<bool()>& done, double limitSeconds, double dt = 1.0 / 60.0);
    bool inFrame() const { return inFrame_; }

    FrameHookId addFrameHook(FramePhase phase, std::function<void()> hook);
    void removeFrameHook(FrameHookId id);

    // ---- time
    float time() const { return float(time_); }                   // game time at frame start (scaled)
    double timeAsDouble() const { return time_; }
    float deltaTime() const { return inFixedStep_ ? float(fixedDelta_) : float(delta_); }
    float unscaledTime() const { return float(unscaledTime_); }
    float unscaledDeltaTime() const { return float(unscaledDelta_); }
    float realtimeSinceStartup() const { return float(unscaledTime_); }
    float fixedTime() const { return float(fixedTime_); }
    float fixedDeltaTime() const { return float(fixedDelta_); }
    void setFixedDeltaTime(double dt);
    float timeScale() const { return float(timeScale_); }
    void setTimeScale(double scale);
    // The longest game-time step one frame may take (fixed steps are capped by it too).
    float maximumDeltaTime() const { return float(maxDelta_); }
    void setMaximumDeltaTime(double dt) { maxDelta_ = dt; }
    uint64_t frameCount() const { return frameCount_; }

    // ---- objects
    GameObject& createObject(std::string name = "GameObject", Transform* parent = nullptr);
    // Destroyed at the end of this frame (or after `delaySeconds` of game time); null is ignored.
    void destroy(GameObject* object, double delaySeconds = 0);
    void destroy(Component* component, double delaySeconds = 0);
    void destroyChildren(GameObject& object);
    // At once, with hooks; for scene unloads and the end of the engine. Game code uses destroy().
    void destroyImmediate(GameObject* object);
    void dontDestroyOnLoad(GameObject& object) { scenes_->dontDestroyOnLoad(object); }
    Object* resolve(ObjectId id) const;

    // Active objects only, across loaded scenes (persistent one included). "a/b" finds b under root a.
    GameObject* find(std::string_view nameOrPath) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    template <class T> T* findObjectOfType(bool includeInactive = false) const;
    template <class T> std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
    // Every object of every loaded scene, roots in scene order, depth first.
    void forEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) const;

    // ---- templates
    GameObject* instantiate(const Template& tmpl, Transform* parent = nullptr);
    GameObject* instantiate(std::string_view templatePath, Transform* parent = nullptr);
    // A copy of a live object tree through its serialised fields, named "<name>(Clone)". Without a parent it
    // is a root at the original's world pose; under a parent it keeps the original's local pose.
    GameObject* instantiate(const GameObject& original, Transform* parent = nullptr);
    // At a world pose (set before awake runs), optionally under a parent.
    GameObject* instantiate(const Template& tmpl, const glm::vec3& position, const glm::quat& rotation,
                            Transform* parent = nullptr);
    GameObject* instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                            Transform* parent = nullptr);
    // The object tree of a live object as a template (serialised fields only).
    nlohmann::json serialize(const GameObject& object) const;
    // Builds a tree from JSON in the active scene (or under parent); null, with a warning, when malformed.
    GameObject* build(const nlohmann::json& tree, Transform* parent = nullptr, std::string_view what = "");
    // Several root trees (a scene file's objects), all checked first and woken only once all exist, so
    // awake may find the others. Nothing is made when one is malformed.
    std::vector<GameObject*> buildAll(const nlohmann::json& trees, std::string_view what = "");

    // ---- parts
    SceneManager& scenes() { return *scenes_; }
    Resources& resources() { return *resources_; }
    Scheduler& scheduler() { return *scheduler_; }
    size_t routineCount() const;   // routines running now
    Tags& tags() { return *tags_; }
    Layers& layers() { return *layers_; }
    Device& device() { return device_; }
    Random& random() { return random_; }
    // Stored preferences, opened on first use at <device().dataPath>/prefs.sqlite (in memory when the
    // data path is empty). Saved at the engine's end.
    Prefs& prefs();
    // Drops cached templates and assets nothing else holds; done at once.
    std::shared_ptr<AsyncOperation> unloadUnusedAssets();
    void collectGarbage() {}

    // Application events.
    void quit();                      // asks the app to stop; sends onApplicationQuit at once
    bool quitRequested() const { return quitRequested_; }
    void setPaused(bool paused);      // sends onApplicationPause
    bool paused() const { return paused_; }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class SceneManager;
    friend class Scheduler;

    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 0;
    };
    struct DelayedDestroy {
        double time;
        ObjectId id;
    };
    struct Hook {
        int id;
        FramePhase phase;
        std::function<void()> fn;
        bool removed = false;
    };

    ObjectId registerObject(Object* object);
    void unregisterObject(ObjectId id);
    GameObject& adoptObject(std::unique_ptr<GameObject> object, Transform* parent);

    // Component life.
    void componentActivated(Component& c);      // active and enabled now
    void componentDeactivated(Component& c);
    void addToLists(Component& c);
    void removeFromLists(Component& c);
    void runStarts();
    void runHooks(FramePhase phase);
    void flushDestroyed();
    void destroyTree(GameObject& object);       // hooks, then frees
    void freeObject(GameObject& object);
    void compactLists();
    GameObject* buildTree(const nlohmann::json& tree, Transform* parent, std::string_view what,
                          std::vector<GameObject*>& made);

    static thread_local Engine* current_;
    Engine* previous_ = nullptr;

    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<std::unique_ptr<GameObject>> objects_;    // by slot index

    std::vector<Component*> updateList_, lateList_, fixedList_;
    bool listsDirty_ = false;
    std::vector<Ref<Component>> startQueue_;
    std::vector<ObjectId> destroyQueue_;
    std::vector<DelayedDestroy> delayedDestroy_;
    std::vector<std::unique_ptr<Hook>> hooks_;   // stable: a hook may add or remove hooks while it runs
    int nextHook_ = 1;

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<Tags> tags_;
    std::unique_ptr<Layers> layers_;
    Device device_;
    Random random_;
    std::unique_ptr<Prefs> prefs_;

    double time_ = 0, delta_ = 0, unscaledTime_ = 0, unscaledDelta_ = 0;
    double fixedTime_ = 0, fixedDelta_ = 0.02, fixedAccumulator_ = 0;
    double timeScale_ = 1, maxDelta_ = 1.0 / 3.0;
    uint64_t frameCount_ = 0;
    bool inFrame_ = false;
    bool inFixedStep_ = false;
    bool quitRequested_ = false;
    bool paused_ = false;
    bool shuttingDown_ = false;
};

// Tag names. "Untagged" and the game's tags are known from the start; others are added.
class Tags {
public:
    Tags();
    void add(std::string tag);
    bool has(std::string_view tag) const;

private:
    std::vector<std::string> tags_;
};

// Layer numbers 0..31 and their names.
class Layers {
public:
    Layers();
    void define(int layer, std::string name);
    int nameToLayer(std::string_view name) const;     // -1 when unknown
    std::string_view layerToName(int layer) const;     // "" when unnamed
    static int mask(int layer) { return layer >= 0 && layer < 32 ? (1 << layer) : 0; }

private:
    std::string names_[32];
};

// ---- inline templates

template <class T>
T* Engine::findObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    forEachObject([&](GameObject& o) {
        if (!found) found = o.getComponent<T>();
    }, includeInactive);
    return found;
}

template <class T>
std::vector<T*> Engine::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    forEachObject([&](GameObject& o) {
        for (auto* c : o.getComponents<T>()) out.push_back(c);
    }, includeInactive);
    return out;
}

template <class T>
    requires std::is_base_of_v<DataAsset, T>
void FieldCodec<std::shared_ptr<T>>::read(std::shared_ptr<T>& v, const nlohmann::json& j, const FieldContext& ctx) {
    Engine* e = ctx.engine ? ctx.engine : Engine::currentOrNull();
    if (!e || j.is_null()) { v = nullptr; return; }
    if (j.is_object() && j.contains("asset") && j["asset"].is_string())
        v = e->resources().template loadAsset<T>(j["asset"].template get<std::string>());
    else if (j.is_object())
        v = std::dynamic_pointer_cast<T>(e->resources().makeAsset(j, ""));
    else
        v = nullptr;
}

} // namespace engine
