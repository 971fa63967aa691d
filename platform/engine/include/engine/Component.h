#pragma once

#include "engine/Object.h"
#include "engine/Routine.h"

#include <any>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;
class GameObject;
class Transform;
class Collider;     // defined by the physics stand-in
struct Collision;   // defined by the physics stand-in

// The argument of a named message; empty when none was given.
using MessageArg = std::any;

// A behaviour attached to a scene object. Hook order for one component: awake (when its object is first
// active), onEnable, start (before its first fixedUpdate/update), then update / lateUpdate / fixedUpdate
// each frame while enabled and active, onDisable, onDestroy (at the end of the frame destroy was asked).
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    // Kept on the component: the frame asks it of thousands of components, and the object is one more miss.
    Engine& engine() const { return *engine_; }
    // The object's name (components carry their object's name).
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

    // Forwarders to the object.
    template <class T> T* getComponent() const;
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> T* getComponentInParent(bool includeInactive = false) const;
    template <class T> std::vector<T*> getComponents() const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    bool compareTag(std::string_view tag) const;

    // Deferred routines that live on this component and end with its object.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();
    bool isRunning(RoutineHandle handle) const;

    // The registered type name (from the component type registry), or the empty text.
    std::string_view typeName() const;

    // Engine hooks.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void fixedUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationQuit() {}
    virtual void onApplicationPause(bool paused) {}
    virtual void onTriggerEnter(Collider& other) {}
    virtual void onTriggerStay(Collider& other) {}
    virtual void onTriggerExit(Collider& other) {}
    virtual void onCollisionEnter(const Collision& collision) {}
    virtual void onCollisionExit(const Collision& collision) {}
    // A named message (sendMessage). Return true when this component handles `message`.
    virtual bool onMessage(std::string_view message, const MessageArg& arg) { return false; }

    // Which per-frame and contact hooks a class overrides; found at compile time so the frame and the contact
    // delivery skip the others.
    enum Hook : uint8_t {
        HOOK_UPDATE = 1,
        HOOK_LATE_UPDATE = 2,
        HOOK_FIXED_UPDATE = 4,
        HOOK_TRIGGER = 8,         // onTriggerEnter or onTriggerExit
        HOOK_TRIGGER_STAY = 16,
        HOOK_COLLISION = 32,      // onCollisionEnter or onCollisionExit
        HOOK_ALL = 63,
    };
    template <class T>
    static constexpr uint8_t hooksOf();
    bool hasHook(Hook h) const { return (hooks_ & h) != 0; }

private:
    friend class GameObject;
    friend class Engine;
    friend class Scheduler;

    GameObject* owner_ = nullptr;
    Engine* engine_ = nullptr;     // the owner's
    uint8_t hooks_ = HOOK_ALL;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool live_ = false;            // onEnable ran without a matching onDisable
    bool inLists_ = false;
    int32_t updateIndex_ = -1;
    int32_t lateIndex_ = -1;
    int32_t fixedIndex_ = -1;
    const void* type_ = nullptr;   // ComponentType, when registered
    std::vector<uint32_t> routines_;
};

// A hook counts as overridden unless its pointer is still Component's own (an inaccessible or overloaded
// override counts as overridden).
template <class T>
constexpr uint8_t Component::hooksOf() {
    uint8_t m = 0;
    using Tick = void (Component::*)();
    using Touch = void (Component::*)(Collider&);
    using Hit = void (Component::*)(const Collision&);
    if constexpr (!requires { &T::update; }) m |= HOOK_UPDATE;
    else if constexpr (!std::is_same_v<decltype(&T::update), Tick>) m |= HOOK_UPDATE;
    if constexpr (!requires { &T::lateUpdate; }) m |= HOOK_LATE_UPDATE;
    else if constexpr (!std::is_same_v<decltype(&T::lateUpdate), Tick>) m |= HOOK_LATE_UPDATE;
    if constexpr (!requires { &T::fixedUpdate; }) m |= HOOK_FIXED_UPDATE;
    else if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), Tick>) m |= HOOK_FIXED_UPDATE;
    if constexpr (!requires { &T::onTriggerEnter; } || !requires { &T::onTriggerExit; }) m |= HOOK_TRIGGER;
    else if constexpr (!std::is_same_v<decltype(&T::onTriggerEnter), Touch> || !std::is_same_v<decltype(&T::onTriggerExit), Touch>)
        m |= HOOK_TRIGGER;
    if constexpr (!requires { &T::onTriggerStay; }) m |= HOOK_TRIGGER_STAY;
    else if constexpr (!std::is_same_v<decltype(&T::onTriggerStay), Touch>) m |= HOOK_TRIGGER_STAY;
    if constexpr (!requires { &T::onCollisionEnter; } || !requires { &T::onCollisionExit; }) m |= HOOK_COLLISION;
    else if constexpr (!std::is_same_v<decltype(&T::onCollisionEnter), Hit> || !std::is_same_v<decltype(&T::onCollisionExit), Hit>)
        m |= HOOK_COLLISION;
    return m;
}

} // namespace engine
