#pragma once

#include "engine/Object.h"
#include "engine/world/PhysicsWorld.h"

#include <algorithm>
#include <vector>

namespace engine {

class Engine;
class Animator;
class Collider;
class Rigidbody;
class Joint;
class PlayableDirector;
class Camera;
class Transform;

// Components registered in insertion order; removal keeps the order, so every step is deterministic.
template <class T>
class ComponentList {
public:
    void add(T* c) {
        if (std::find(items_.begin(), items_.end(), c) == items_.end()) items_.push_back(c);
    }
    void remove(T* c) {
        auto it = std::find(items_.begin(), items_.end(), c);
        if (it != items_.end()) items_.erase(it);
    }
    bool contains(const T* c) const { return std::find(items_.begin(), items_.end(), c) != items_.end(); }
    // A copy, for walks during which components may come and go.
    std::vector<T*> snapshot() const { return items_; }
    const std::vector<T*>& items() const { return items_; }

private:
    std::vector<T*> items_;
};

// The world half of the engine for one Engine: the physics world and the components stepped by frame hooks.
// Made on first use and dropped with its engine (the frame hooks own a sentinel that removes it).
class WorldSystems {
public:
    static WorldSystems& of(Engine& engine);
    static WorldSystems* find(const Engine* engine);
    // Forgets a component in every world (called from destructors, when the engine may be going).
    static void release(const void* component);

    explicit WorldSystems(Engine& engine);

    Engine& engine;
    PhysicsWorld physics;
    ComponentList<Collider> colliders;
    ComponentList<Rigidbody> bodies;
    ComponentList<Joint> joints;
    ComponentList<Animator> animators;
    ComponentList<PlayableDirector> directors;
    ComponentList<Camera> cameras;
    bool autoSyncTransforms = true;
    std::uint64_t bodyEpoch = 0; // bumped when a body comes or goes, so colliders look for theirs again

    // Colliders read their transforms and settings into the physics world; only those with something new.
    void syncTransforms();
    // The watched transforms that changed since the last sync: their colliders take their pose again.
    void takeNotes();
    void fixedStep();
    void frameUpdate();
    void render();

private:
    static bool noteMoved(Transform& t);
    static void markPoseChanged(Transform& t);
    void dispatch(const ContactEvent& e);

    struct Note {
        ObjectId object;
        Transform* transform;
    };
    std::vector<Note> notes_;
};

void registerWorldTypes();

} // namespace engine
