#pragma once

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Transform.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace engine {

class Scene;

// A scene object: name, tag, layer, active flag, a Transform and its components.
class GameObject : public Object {
public:
    // Prefer Engine::createObject / GameObject::create; objects are owned by the engine.
    GameObject(Engine& engine, std::string name);
    ~GameObject() override;

    // A new empty root object in the active scene of the current engine.
    static GameObject& create(std::string name = "GameObject");

    Engine& engine() const { return *engine_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    const std::string& tag() const { return tag_; }
    // An unknown tag is refused with the error "Tag: <tag> is not defined." and changes nothing.
    bool setTag(std::string_view tag);
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    void setTagRecursively(std::string_view tag, bool includeSelf = true);

    int layer() const { return layer_; }
    void setLayer(int layer);
    void setLayerRecursively(int layer, bool includeSelf = true);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // Components.
    template <class T, class... A>
    T& addComponent(A&&... args);
    // By registered type name; nullptr (with an error logged) when the name is unknown.
    Component* addComponent(std::string_view typeName);
    template <class T> T* getComponent() const;
    template <class T> std::vector<T*> getComponents() const;
    // Self first, then children depth first; inactive objects only when asked.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    // Self, then parents upwards.
    template <class T> T* getComponentInParent(bool includeInactive = false) const;
    template <class T> std::vector<T*> getComponentsInParent(bool includeInactive = false) const;
    Component* getComponent(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Every hook any of its components overrides (Component::Hook bits): a contact nobody here handles is
    // skipped without a look at each component.
    uint8_t componentHooks() const { return componentHooks_; }

    // Visits this object and its descendants depth first, inactive ones included.
    void forEachInTree(const std::function<void(GameObject&)>& fn, bool postOrder = false);

    // Calls onMessage(message, arg) on every component here; with requireReceiver an error is logged when
    // none handles it. Returns whether one did.
    bool sendMessage(std::string_view message, const MessageArg& arg = {}, bool requireReceiver = false);
    // The same on this object and every active descendant.
    bool broadcastMessage(std::string_view message, const MessageArg& arg = {}, bool requireReceiver = false);
    // The same on this object and its parents.
    bool sendMessageUpwards(std::string_view message, const MessageArg& arg = {}, bool requireReceiver = false);

private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    friend class SceneManager;

    Component& attach(std::unique_ptr<Component> c, uint8_t hooks);
    void visitComponents(bool children, bool parents, bool includeInactive,
                         const std::function<bool(Component&)>& fn) const;
    void refreshActive(bool parentActive);
    bool wakeComponents();   // awake and onEnable where due; false once the object went inactive
    static void activateBuilt(const std::vector<GameObject*>& roots);

    Engine* engine_;
    Scene* scene_ = nullptr;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;   // set when it joins a scene
    bool building_ = false;            // inside instantiate: hooks wait for the whole tree
    uint32_t routineEpoch_ = 0;
    uint8_t componentHooks_ = 0;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Exact-class and subclass tests.
template <class T, class U>
bool isExactly(const U* object) {
    return object && typeid(*object) == typeid(T);
}
template <class T, class U>
bool isA(const U* object) {
    return dynamic_cast<const T*>(object) != nullptr;
}

// ---- inline templates

template <class T, class... A>
T& GameObject::addComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T& out = *c;
    attach(std::move(c), Component::hooksOf<T>());
    return out;
}

template <class T>
T* GameObject::getComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroying()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroying()) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    visitComponents(true, false, includeInactive, [&](Component& c) {
        found = dynamic_cast<T*>(&c);
        return found != nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    visitComponents(true, false, includeInactive, [&](Component& c) {
        if (auto* t = dynamic_cast<T*>(&c)) out.push_back(t);
        return false;
    });
    return out;
}

template <class T>
T* GameObject::getComponentInParent(bool includeInactive) const {
    T* found = nullptr;
    visitComponents(false, true, includeInactive, [&](Component& c) {
        found = dynamic_cast<T*>(&c);
        return found != nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> GameObject::getComponentsInParent(bool includeInactive) const {
    std::vector<T*> out;
    visitComponents(false, true, includeInactive, [&](Component& c) {
        if (auto* t = dynamic_cast<T*>(&c)) out.push_back(t);
        return false;
    });
    return out;
}

template <class T> T* Component::getComponent() const { return owner_->getComponent<T>(); }
template <class T> T* Component::getComponentInChildren(bool inc) const { return owner_->getComponentInChildren<T>(inc); }
template <class T> T* Component::getComponentInParent(bool inc) const { return owner_->getComponentInParent<T>(inc); }
template <class T> std::vector<T*> Component::getComponents() const { return owner_->getComponents<T>(); }
template <class T> std::vector<T*> Component::getComponentsInChildren(bool inc) const {
    return owner_->getComponentsInChildren<T>(inc);
}

} // namespace engine
