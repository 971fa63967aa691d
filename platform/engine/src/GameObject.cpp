/*
 * Keeps each object's active state in step with its ancestors and turns changes of it into
 * component hooks. An object is active when it and all above it are switched on, it has a scene,
 * and it is neither being built nor destroyed. Going active wakes its components, then its
 * children; going inactive stops their routines and disables them. Hooks may deactivate or destroy
 * the very objects being walked, so loops go by index and recheck state or hold references that
 * can turn null. Messages and component lookups walk the same tree.
 */
#include "engine/GameObject.h"

#include "engine/Engine.h"
#include "engine/Schema.h"

#include "Scheduler.h"

#include <exception>

namespace engine {

GameObject::GameObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

// Needs a current engine on this thread; Engine::current asserts one.
GameObject& GameObject::create(std::string name) { return Engine::current().createObject(std::move(name)); }

bool GameObject::setTag(std::string_view tag) {
    // An unknown tag is logged and the old one kept.
    if (!engine_->tags().has(tag)) {
        Log::errorf("Tag: {} is not defined.", tag);
        return false;
    }
    tag_ = std::string(tag);
    return true;
}

void GameObject::setTagRecursively(std::string_view tag, bool includeSelf) {
    // Checked once before the walk, so an unknown tag changes no object at all.
    if (!engine_->tags().has(tag)) {
        Log::errorf("Tag: {} is not defined.", tag);
        return;
    }
    forEachInTree([&](GameObject& o) {
        if (includeSelf || &o != this) o.tag_ = std::string(tag);
    });
}

void GameObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::errorf("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    if (layer_ == layer) return;
    layer_ = layer;
    // The colliders here take their new layer at the physics world's next sync.
    if (transform_.watched_) transform_.note();
}

void GameObject::setLayerRecursively(int layer, bool includeSelf) {
    forEachInTree([&](GameObject& o) {
        // Goes through setLayer, so each watched object of the tree is noted on its own.
        if (includeSelf || &o != this) o.setLayer(layer);
    });
}

// activeSelf_ is the object's own switch. A child switched on under an inactive parent stays
// inactive and follows when the parent is activated.
void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    bool parentActive = transform_.parent_ ? transform_.parent_->gameObject().activeInHierarchy_ : true;
    refreshActive(parentActive);
}

void GameObject::refreshActive(bool parentActive) {
    bool now = activeSelf_ && parentActive && scene_ && !building_ && !destroying_;
    // An unchanged result ends the descent, as the children depend only on this value.
    if (now == activeInHierarchy_) {
        return;
    }
    activeInHierarchy_ = now;
    if (now) {
        if (!wakeComponents()) return;   // deactivated inside a hook
    } else {
        ++routineEpoch_;
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            engine_->scheduler().stopAll(*c);
            if (c->live_) engine_->componentDeactivated(*c);
        }
    }
    // Passes the member and not now, because a child's hook may switch this object off during the
    // loop.
    for (size_t i = 0; i < transform_.children_.size(); ++i)
        transform_.children_[i]->gameObject().refreshActive(activeInHierarchy_);
}

// Takes the components in order, each through awake and then onEnable before the next. Disabled
// ones are awoken too but not activated. Returns false if a hook deactivated the object, telling
// refreshActive to leave the children alone.
bool GameObject::wakeComponents() {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroying_) continue;
        if (!c->awoken_) {
            // Set before the call: a nested activation must not run awake again, and an awake that
            // throws is not retried.
            c->awoken_ = true;
            try {
                c->awake();
            } catch (const std::exception& e) {
                Log::errorf("awake failed: {}", e.what());
            }
            // The components not reached yet get their awake when the object is next activated.
            if (!activeInHierarchy_) return false;
        }
        // live_ may already be set, if awake switched the component off and on again through
        // setEnabled.
        if (c->enabled_ && !c->live_ && activeInHierarchy_) engine_->componentActivated(*c);
    }
    return activeInHierarchy_;
}

void GameObject::activateBuilt(const std::vector<GameObject*>& roots) {
    // First every object takes its active state, then the hooks run: awake may find any of them.
    std::vector<Ref<GameObject>> order;
    for (GameObject* root : roots) {
        Transform* p = root->transform_.parent_;
        bool parentActive = p ? p->owner_->activeInHierarchy_ : true;
        // Sets the flags directly, as refreshActive would start the hooks before the rest of the
        // tree is marked.
        std::function<void(GameObject&, bool)> mark = [&](GameObject& o, bool up) {
            o.building_ = false;
            o.activeInHierarchy_ = o.activeSelf_ && up && o.scene_ && !o.destroying_;
            if (o.activeInHierarchy_) order.emplace_back(&o);
            for (Transform* c : o.transform_.children_) mark(*c->owner_, o.activeInHierarchy_);
        };
        mark(*root, parentActive);
    }
    // An earlier hook may have destroyed or deactivated the object. One that was already woken
    // meanwhile is no problem, since wakeComponents checks awoken_ and live_.
    for (auto& r : order)
        if (GameObject* o = r.get(); o && o->activeInHierarchy_) o->wakeComponents();
}

// Takes ownership. On an active object awake and onEnable run before the call returns; on an
// inactive one they wait for wakeComponents. start comes later in both cases, from the engine's
// queue.
Component& GameObject::attach(std::unique_ptr<Component> c, uint8_t hooks) {
    Component& out = *c;
    c->owner_ = this;
    c->engine_ = engine_;
    c->hooks_ = hooks;
    componentHooks_ |= hooks;
    // Looked up by the dynamic type. For an unregistered type type_ is not set here, and lookup by
    // type name passes the component over.
    if (const ComponentType* t = ComponentTypes::find(std::type_index(typeid(*c)))) c->type_ = t;
    // Registered before awake, so references taken there already resolve.
    engine_->registerObject(c.get());
    components_.push_back(std::move(c));
    if (activeInHierarchy_) {
        out.awoken_ = true;
        try {
            out.awake();
        } catch (const std::exception& e) {
            Log::errorf("awake failed: {}", e.what());
        }
        if (out.enabled_ && activeInHierarchy_ && !out.destroying_ && !out.live_) engine_->componentActivated(out);
    }
    return out;
}

Component* GameObject::addComponent(std::string_view typeName) {
    const ComponentType* t = ComponentTypes::find(typeName);
    if (!t) {
        Log::errorf("Unknown component type: {}", typeName);
        return nullptr;
    }
    return &attach(t->create(), t->hooks);
}

// Compares the exact registered type, so a derived type is not found under its base's name. The
// first match in attach order wins; null if there is none.
Component* GameObject::getComponent(std::string_view typeName) const {
    const ComponentType* t = ComponentTypes::find(typeName);
    if (!t) return nullptr;
    for (auto& c : components_)
        if (!c->destroying_ && c->type_ == t) return c.get();
    return nullptr;
}

void GameObject::forEachInTree(const std::function<void(GameObject&)>& fn, bool postOrder) {
    if (!postOrder) fn(*this);
    for (size_t i = 0; i < transform_.children_.size(); ++i) transform_.children_[i]->gameObject().forEachInTree(fn, postOrder);
    if (postOrder) fn(*this);
}

namespace {
// Depth first from o; true once fn asked to stop. A plain function: a recursive std::function would be
// allocated on every lookup, and lookups run every frame.
bool visitDown(const GameObject& o, bool includeInactive, const std::function<bool(Component&)>& fn) {
    // An inactive object ends the search for its whole branch.
    if (!includeInactive && !o.activeInHierarchy()) return false;
    for (auto& c : o.components())
        if (!c->isDestroying() && fn(*c)) return true;
    for (Transform* t : o.transform().children())
        if (visitDown(t->gameObject(), includeInactive, fn)) return true;
    return false;
}
} // namespace

// Stops at the first component for which fn returns true. children takes precedence if both flags
// are set; with neither, nothing is visited.
void GameObject::visitComponents(bool children, bool parents, bool includeInactive,
                                 const std::function<bool(Component&)>& fn) const {
    if (children) {
        // Unlike children, the object itself is searched even when inactive only if asked.
        visitDown(*this, includeInactive, fn);
        return;
    }
    if (parents) {
        for (const Transform* t = &transform_; t; t = t->parent_) {
            const GameObject& o = t->gameObject();
            // Only this object is passed over and the climb continues, so an active ancestor above
            // an inactive one can still be found.
            if (!includeInactive && !o.activeInHierarchy_) continue;
            for (auto& c : o.components_)
                if (!c->destroying_ && fn(*c)) return;
        }
    }
}

bool GameObject::sendMessage(std::string_view message, const MessageArg& arg, bool requireReceiver) {
    bool handled = false;
    Ref<GameObject> self(this);
    // A handler may free this object, so self is tested before components_ is touched again.
    for (size_t i = 0; self && i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroying_) continue;
        try {
            // onMessage stands before the ||, so every component gets the message even after one
            // has handled it. A handler that throws does not count as a receiver.
            handled = c->onMessage(message, arg) || handled;
        } catch (const std::exception& e) {
            Log::errorf("{} failed: {}", message, e.what());
        }
    }
    if (!handled && requireReceiver) Log::errorf("SendMessage {} has no receiver!", message);
    return handled;
}

bool GameObject::broadcastMessage(std::string_view message, const MessageArg& arg, bool requireReceiver) {
    // Collected before sending, since handlers may change the tree. Each object is called without
    // requireReceiver, so a miss is reported once for the whole tree.
    std::vector<Ref<GameObject>> tree;
    forEachInTree([&](GameObject& o) {
        if (o.activeInHierarchy_) tree.emplace_back(&o);
    });
    bool handled = false;
    for (auto& r : tree)
        if (GameObject* o = r.get()) handled = o->sendMessage(message, arg, false) || handled;
    if (!handled && requireReceiver) Log::errorf("BroadcastMessage {} has no receiver!", message);
    return handled;
}

bool GameObject::sendMessageUpwards(std::string_view message, const MessageArg& arg, bool requireReceiver) {
    std::vector<Ref<GameObject>> chain;
    // The chain is fixed before the first handler can reparent anything. Inactive ancestors are
    // included, unlike in broadcastMessage.
    for (Transform* t = &transform_; t; t = t->parent_) chain.emplace_back(&t->gameObject());
    bool handled = false;
    for (auto& r : chain)
        if (GameObject* o = r.get()) handled = o->sendMessage(message, arg, false) || handled;
    if (!handled && requireReceiver) Log::errorf("SendMessageUpwards {} has no receiver!", message);
    return handled;
}

// ---- Component

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name(); }
bool Component::compareTag(std::string_view tag) const { return owner_->compareTag(tag); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // On an inactive or not yet awoken object only the flag changes; wakeComponents reads it
    // later.
    if (!owner_ || !owner_->activeInHierarchy_ || !awoken_ || destroying_) return;
    if (on && !live_) engine().componentActivated(*this);
    else if (!on && live_) engine().componentDeactivated(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy_; }

// Refused with an empty handle if the object is inactive or either side is being destroyed. A
// disabled component on an active object may still start one.
RoutineHandle Component::startRoutine(Routine routine) {
    if (!owner_ || !owner_->activeInHierarchy_ || destroying_ || owner_->destroying_) {
        Log::errorf("Coroutine couldn't be started because the the game object '{}' is inactive!", owner_ ? owner_->name() : "");
        return {};
    }
    return engine().scheduler().start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineHandle handle) { engine().scheduler().stop(handle); }
void Component::stopAllRoutines() { engine().scheduler().stopAll(*this); }
bool Component::isRunning(RoutineHandle handle) const { return engine().scheduler().running(handle); }

std::string_view Component::typeName() const {
    // Empty when attach found no registered type.
    return type_ ? std::string_view(static_cast<const ComponentType*>(type_)->name) : std::string_view();
}

} // namespace engine
