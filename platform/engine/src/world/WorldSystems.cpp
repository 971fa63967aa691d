#include "WorldSystems.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/world/Animator.h"
#include "engine/world/Camera.h"
#include "engine/world/Physics.h"
#include "engine/world/Timeline.h"
#include "engine/Transform.h"

#include <map>
#include <memory>

namespace engine {

namespace {

std::map<const Engine*, std::unique_ptr<WorldSystems>>& worlds() {
    static std::map<const Engine*, std::unique_ptr<WorldSystems>> w;
    return w;
}

// The last world looked up: colliders ask for theirs many times a step, nearly always of the same engine.
thread_local const Engine* lastEngine = nullptr;
thread_local WorldSystems* lastWorld = nullptr;

// Owned by the engine's frame hooks: when the engine drops its hooks, its world goes with them.
struct Sentinel {
    explicit Sentinel(const Engine* e) : engine(e) {}
    Sentinel(const Sentinel&) = delete;
    Sentinel& operator=(const Sentinel&) = delete;
    ~Sentinel() {
        if (lastEngine == engine) lastEngine = nullptr, lastWorld = nullptr;
        worlds().erase(engine);
    }
    const Engine* engine;
};

// Calls `call` on the components of target that override the hook, as they stood when the delivery began
// (one added by a handler waits for the next contact; one being destroyed is skipped). Components are only
// ever appended during a frame, so walking the first n by index sees exactly those, without a copy of the
// list.
template <class Call>
void deliver(const Engine& owner, GameObject& target, Component::Hook hook, const Call& call) {
    if (!(target.componentHooks() & hook) || !target.activeInHierarchy()) return;
    const ObjectId id = target.id();
    const std::size_t n = target.components().size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto& list = target.components();
        if (i >= list.size()) return;
        Component* c = list[i].get();
        if (!c->hasHook(hook) || c->isDestroying()) continue;
        call(*c);
        if (owner.resolve(id) != &target) return; // destroyed outright by the handler
    }
}

} // namespace

WorldSystems::WorldSystems(Engine& e) : engine(e) {
    Transform::noteHandler_ = &WorldSystems::noteMoved;
    // Room for a frame's moves from the start, so the first move of a settled world takes no memory.
    notes_.reserve(256);
}

bool WorldSystems::noteMoved(Transform& t) {
    GameObject& go = t.gameObject();
    WorldSystems* w = find(&go.engine());
    if (!w) return false;
    w->notes_.push_back({go.id(), &t});
    return true;
}

WorldSystems& WorldSystems::of(Engine& engine) {
    auto& all = worlds();
    auto it = all.find(&engine);
    if (it != all.end()) return *it->second;
    registerWorldTypes();
    auto& w = *all.emplace(&engine, std::make_unique<WorldSystems>(engine)).first->second;
    auto sentinel = std::make_shared<Sentinel>(&engine);
    WorldSystems* self = &w;
    engine.addFrameHook(FramePhase::FixedStep, [self, sentinel] { self->fixedStep(); });
    engine.addFrameHook(FramePhase::Update, [self, sentinel] { self->frameUpdate(); });
    engine.addFrameHook(FramePhase::LateUpdate, [self, sentinel] { self->render(); });
    return w;
}

WorldSystems* WorldSystems::find(const Engine* engine) {
    if (engine == lastEngine && engine) return lastWorld;
    auto& all = worlds();
    auto it = all.find(engine);
    if (it == all.end()) return nullptr;
    lastEngine = engine;
    lastWorld = it->second.get();
    return lastWorld;
}

void WorldSystems::release(const void* component) {
    for (auto& [engine, w] : worlds()) {
        for (Collider* c : w->colliders.items())
            if (c == component) {
                w->colliders.remove(c);
                break;
            }
        for (Rigidbody* b : w->bodies.items())
            if (b == component) {
                w->bodies.remove(b);
                break;
            }
        for (Joint* j : w->joints.items())
            if (j == component) {
                w->joints.remove(j);
                break;
            }
        for (Animator* a : w->animators.items())
            if (a == component) {
                w->animators.remove(a);
                break;
            }
        for (PlayableDirector* d : w->directors.items())
            if (d == component) {
                w->directors.remove(d);
                break;
            }
        for (Camera* c : w->cameras.items())
            if (c == component) {
                w->cameras.remove(c);
                break;
            }
    }
}

void WorldSystems::markPoseChanged(Transform& t) {
    for (Collider* c = t.colliders_; c; c = c->nextOnObject_) c->poseDirty_ = true;
    for (Transform* child : t.children_)
        if (child->watched_) markPoseChanged(*child);
}

void WorldSystems::takeNotes() {
    if (notes_.empty()) return;
    Transform::noteEpoch_.fetch_add(1, std::memory_order_relaxed);
    // By index: nothing here moves a transform, but a note taken meanwhile must not be lost.
    for (std::size_t i = 0; i < notes_.size(); ++i)
        if (engine.resolve(notes_[i].object)) markPoseChanged(*notes_[i].transform);
    notes_.clear();
}

void WorldSystems::syncTransforms() {
    takeNotes();
    for (Collider* c : colliders.items())
        if (c->syncDue(*this)) c->syncToWorld(*this);
}

void WorldSystems::fixedStep() {
    for (Rigidbody* b : bodies.items()) b->syncFromTransform();
    syncTransforms();
    physics.step(engine.fixedDeltaTime());
    for (Rigidbody* b : bodies.items()) b->writeToTransform();
    for (Joint* j : joints.items()) j->constrain();
    const auto& events = physics.events();
    for (std::size_t i = 0; i < events.size(); ++i) dispatch(events[i]);
}

void WorldSystems::frameUpdate() {
    float dt = engine.deltaTime();
    const auto& list = animators.items();
    for (std::size_t i = 0; i < list.size(); ++i) list[i]->advance(dt);
    const auto& dirs = directors.items();
    for (std::size_t i = 0; i < dirs.size(); ++i) dirs[i]->advance(dt);
}

void WorldSystems::render() {
    const auto& list = cameras.items();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->isActiveAndEnabled()) list[i]->render();
}

void WorldSystems::dispatch(const ContactEvent& e) {
    if (!physics.alive(e.a) || !physics.alive(e.b)) return;
    auto* a = static_cast<Collider*>(physics.config(e.a).user);
    auto* b = static_cast<Collider*>(physics.config(e.b).user);
    if (!a || !b) return;
    if (e.kind == ContactKind::CollisionStay) return; // no hook reads it
    // The collider's own object, then its body's object when that is another one.
    auto forTargets = [&](Collider* c, const auto& fn) {
        GameObject* own = &c->gameObject();
        // The body as attachedRigidbody gives it, without looking up the world again for every contact.
        if (c->bodyStale(this)) c->refreshBody();
        Rigidbody* rb = c->body_;
        GameObject* carrier = rb && &rb->gameObject() != own ? &rb->gameObject() : nullptr;
        fn(*own);
        if (carrier) fn(*carrier);
    };
    auto live = [&] { return physics.alive(e.a) && physics.alive(e.b); };
    if (e.kind == ContactKind::TriggerEnter || e.kind == ContactKind::TriggerStay || e.kind == ContactKind::TriggerExit) {
        const Component::Hook hook = e.kind == ContactKind::TriggerStay ? Component::HOOK_TRIGGER_STAY : Component::HOOK_TRIGGER;
        auto send = [&](Collider* self, Collider* other) {
            forTargets(self, [&](GameObject& go) {
                deliver(engine, go, hook, [&](Component& c) {
                    if (!live()) return;
                    if (e.kind == ContactKind::TriggerEnter) c.onTriggerEnter(*other);
                    else if (e.kind == ContactKind::TriggerStay) c.onTriggerStay(*other);
                    else c.onTriggerExit(*other);
                });
            });
        };
        send(a, b);
        send(b, a);
        return;
    }
    auto send = [&](Collider* self, Collider* other, float sign) {
        Collision col;
        bool made = false;
        forTargets(self, [&](GameObject& go) {
            deliver(engine, go, Component::HOOK_COLLISION, [&](Component& c) {
                if (!live()) return;
                if (!made) {
                    made = true;
                    col.collider = other;
                    col.gameObject = &other->gameObject();
                    col.transform = &other->transform();
                    col.rigidbody = other->attachedRigidbody();
                    col.relativeVelocity = e.relativeVelocity * sign;
                    col.contacts.push_back({e.contact.point, e.contact.normal * sign, self, other});
                }
                if (e.kind == ContactKind::CollisionEnter) c.onCollisionEnter(col);
                else c.onCollisionExit(col);
            });
        });
    };
    send(a, b, 1.0f);
    send(b, a, -1.0f);
}

} // namespace engine
