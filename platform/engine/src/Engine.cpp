/*
 * Runs the game loop and owns all game objects, from registration to destruction. Objects and
 * components get an id made of a slot index and a generation, and references are looked up through
 * that id, so one to something freed resolves to null. A component is activated, queued for start,
 * and joins the per-frame call lists only once start has run. step drives one frame in a fixed
 * order: hooks, starts, fixed steps, updates, routines, late updates. Destruction is mostly queued
 * during the frame and carried out at its end, because lists and trees may be in the middle of a
 * walk. Tag and layer name tables close the code.
 */
#include "engine/Engine.h"

#include "Scheduler.h"

#include <algorithm>
#include <utility>
#include <cassert>
#include <cmath>
#include <exception>

namespace engine {

// One per thread: a new thread has no current engine until one is constructed or stepped on it.
thread_local Engine* Engine::current_ = nullptr;

namespace {
uint32_t nextObjectGeneration() {
    static uint32_t g = 0;   // process-wide: an old id never matches a later object
    // Generation 0 marks a null id in resolve, so the counter skips it when it wraps.
    return ++g == 0 ? ++g : g;
}

template <class F>
void guarded(const char* hook, F&& f) {
    // Exceptions end here, so one failing hook neither stops the others nor leaves step with
    // inFrame_ still set.
    try {
        f();
    } catch (const std::exception& e) {
        Log::errorf("{} failed: {}", hook, e.what());
    } catch (...) {
        Log::errorf("{} failed", hook);
    }
}
} // namespace

// Looks the id up in this thread's current engine. With no current engine every id resolves to
// null; an id from another engine fails the generation test, as generations are shared by all
// engines.
Object* detail::resolveObject(ObjectId id) {
    Engine* e = Engine::currentOrNull();
    return e ? e->resolve(id) : nullptr;
}

Engine::Engine() {
    // The engine that was current is kept for the destructor, and this one becomes current before
    // the subsystems are built, so code they run already finds it.
    previous_ = current_;
    current_ = this;
    scheduler_ = std::make_unique<Scheduler>(*this);
    tags_ = std::make_unique<Tags>();
    layers_ = std::make_unique<Layers>();
    resources_ = std::make_unique<Resources>(*this);
    scenes_ = std::make_unique<SceneManager>(*this);
}

Engine::~Engine() {
    // Hooks run during teardown, and they must see this engine as current even if another one was
    // current when the destructor began.
    Engine* before = current_;
    current_ = this;
    shuttingDown_ = true;
    scenes_->shutdown();      // destroys every object with its hooks
    // Objects outside every scene (made by hooks during the shutdown); by index, as hooks may make more.
    for (size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i]) destroyImmediate(objects_[i].get());
    // The scenes and the scheduler go only after the last object, since destroying objects uses
    // both.
    scenes_.reset();
    scheduler_.reset();
    if (prefs_) prefs_->close();
    // If this engine was the current one, the engine before it returns; if some other was current,
    // that one stays.
    current_ = before == this ? previous_ : before;
}

Engine& Engine::current() {
    assert(current_ && "no engine");
    return *current_;
}

Engine* Engine::currentOrNull() { return current_; }

// ---- registry

ObjectId Engine::registerObject(Object* object) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = uint32_t(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.object = object;
    s.generation = nextObjectGeneration();
    object->id_ = {index, s.generation};
    return object->id_;
}

void Engine::unregisterObject(ObjectId id) {
    // A stale or repeated id is ignored; otherwise a slot could enter freeSlots_ twice and be
    // handed to two objects.
    if (id.index >= slots_.size() || slots_[id.index].generation != id.generation) return;
    slots_[id.index] = {};
    freeSlots_.push_back(id.index);
}

Object* Engine::resolve(ObjectId id) const {
    if (id.generation == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation ? s.object : nullptr;
}

Prefs& Engine::prefs() {
    if (!prefs_) {
        prefs_ = std::make_unique<Prefs>();
        std::string path = device_.dataPath.empty() ? std::string() : device_.dataPath + "/prefs.sqlite";
        prefs_->open(path);
    }
    return *prefs_;
}

// The unloading happens inside the call, so the returned operation reports done from the start. It
// exists for callers that wait on an AsyncOperation.
std::shared_ptr<AsyncOperation> Engine::unloadUnusedAssets() {
    struct Done : AsyncOperation {
        bool isDone() const override { return true; }
    };
    resources_->unloadUnused();
    return std::make_shared<Done>();
}

size_t Engine::routineCount() const { return scheduler_->count(); }

// ---- hooks

FrameHookId Engine::addFrameHook(FramePhase phase, std::function<void()> hook) {
    int id = nextHook_++;
    // Each hook has its own allocation: a running hook may add others, and growth of hooks_ must
    // not move the one being executed.
    hooks_.push_back(std::make_unique<Hook>(Hook{id, phase, std::move(hook)}));
    return FrameHookId{id};
}

void Engine::removeFrameHook(FrameHookId id) {
    for (auto& h : hooks_)
        if (h->id == id.value) h->removed = true;   // freed after the frame: it may be running now
    if (!inFrame_) std::erase_if(hooks_, [](const std::unique_ptr<Hook>& h) { return h->removed; });
}

void Engine::runHooks(FramePhase phase) {
    // Hooks added during a pass run from the next pass.
    size_t n = hooks_.size();
    for (size_t i = 0; i < n; ++i) {
        // The index stays valid because hooks_ only grows while inFrame_ is set; removed hooks are
        // just flagged and skipped.
        Hook& h = *hooks_[i];
        if (h.phase != phase || h.removed) continue;
        guarded("Frame hook", h.fn);
    }
}

// ---- time

void Engine::setFixedDeltaTime(double dt) {
    // Zero, negative and NaN values are ignored, since step divides by fixedDelta_ and counts its
    // loop down with it.
    if (dt > 0) fixedDelta_ = dt;
}

// A scale of 0 freezes time_ and the fixed steps, while unscaledTime_ goes on, so runFor and
// runUntil still finish.
void Engine::setTimeScale(double scale) { timeScale_ = std::max(0.0, scale); }

// ---- frame

void Engine::step(double dt) {
    // A nested frame would walk the same lists and clear inFrame_ too early, so a call from inside
    // a hook is refused.
    if (inFrame_) {
        Log::error("Engine::step called inside a frame");
        return;
    }
    Engine* before = current_;
    current_ = this;
    inFrame_ = true;
    ++frameCount_;
    dt = std::max(0.0, dt);
    unscaledDelta_ = dt;
    unscaledTime_ += dt;
    // The cap comes before the scale. If maxDelta_ were 0.1 and the scale 2, a dt of 0.5 would
    // give a delta_ of 0.2, while unscaledTime_ still moves by 0.5.
    delta_ = std::min(dt, maxDelta_) * timeScale_;
    time_ += delta_;

    runHooks(FramePhase::BeforeInput);
    runHooks(FramePhase::Input);
    // Start has to run before a component's first fixedUpdate, so the queue is emptied ahead of
    // the fixed steps.
    runStarts();

    fixedAccumulator_ += delta_;
    // The most steps a capped frame can need, plus one for the remainder carried over. With a cap
    // of 0.1, scale 1 and a step of 0.02 that is 5 + 1 = 6. The limit matters when a hook shortens
    // fixedDelta_ during the loop; the backlog is then dropped.
    int maxSteps = int(std::ceil(maxDelta_ * std::max(1.0, timeScale_) / fixedDelta_)) + 1;
    // With 0.05 accumulated and a step of 0.02, two steps run and 0.01 waits for the next frame.
    // The small tolerance keeps rounding from delaying a step that is due.
    for (int steps = 0; fixedAccumulator_ + 1e-9 >= fixedDelta_; ++steps) {
        if (steps >= maxSteps) {
            fixedAccumulator_ = 0;
            break;
        }
        fixedAccumulator_ -= fixedDelta_;
        fixedTime_ += fixedDelta_;
        inFixedStep_ = true;
        // The size is read again each time, so a component added during the pass still runs in it,
        // unlike in the update loops below. Null entries are components removed since the last
        // compaction.
        for (size_t i = 0; i < fixedList_.size(); ++i)
            if (Component* c = fixedList_[i]) guarded("fixedUpdate", [c] { c->fixedUpdate(); });
        runHooks(FramePhase::FixedStep);
        scheduler_->resumeFixedStep();
        inFixedStep_ = false;
    }

    runHooks(FramePhase::BeforeUpdate);
    // Catches components activated during the fixed steps or the BeforeUpdate hooks, so their
    // first update comes in this frame.
    runStarts();
    {
        // Components that start during the loop are updated from the next frame.
        size_t n = updateList_.size();
        // The list cannot shrink below n here: removal leaves a null, and compactLists runs only
        // after all the loops.
        for (size_t i = 0; i < n; ++i)
            if (Component* c = updateList_[i]) guarded("update", [c] { c->update(); });
    }
    runHooks(FramePhase::Update);
    scheduler_->resumeFrame();
    {
        size_t n = lateList_.size();
        for (size_t i = 0; i < n; ++i)
            if (Component* c = lateList_[i]) guarded("lateUpdate", [c] { c->lateUpdate(); });
    }
    runHooks(FramePhase::LateUpdate);
    scheduler_->resumeEndOfFrame();
    runHooks(FramePhase::EndOfFrame);

    // Objects destroyed during the frame go before the scene changes are processed; the second
    // flush frees what those changes queued, so it does not last into the next frame.
    flushDestroyed();
    scenes_->processPending();
    flushDestroyed();
    // No component list is being walked any more, so entries may move.
    compactLists();
    runHooks(FramePhase::AfterFrame);
    inFrame_ = false;
    std::erase_if(hooks_, [](const std::unique_ptr<Hook>& h) { return h->removed; });
    // With no engine current before the frame, this one stays current afterwards.
    current_ = before ? before : this;
}

// Counts unscaled time: 1 second at a dt of 0.25 makes 4 steps. Call it outside a frame and with
// dt above 0, since only the advance of unscaledTime_ ends the loop.
void Engine::runFor(double seconds, double dt) {
    double end = unscaledTime_ + seconds;
    while (unscaledTime_ + 1e-9 < end) step(dt);
}

bool Engine::runUntil(const std::function<bool()>& done, double limitSeconds, double dt) {
    double end = unscaledTime_ + limitSeconds;
    while (true) {
        // Tested before each step, so a condition that already holds costs no frame, and a limit
        // of 0 still gets one test.
        if (done()) return true;
        if (unscaledTime_ + 1e-9 >= end) return false;
        step(dt);
    }
}

void Engine::runStarts() {
    // The queue is swapped out because start may activate more components; those fill a new queue,
    // which the outer loop empties in the same call.
    while (!startQueue_.empty()) {
        std::vector<Ref<Component>> queue;
        queue.swap(startQueue_);
        for (auto& ref : queue) {
            Component* c = ref.get();
            if (!c) continue;
            // Cleared even when start is skipped, so a component disabled before its start is
            // queued again on its next activation.
            c->startQueued_ = false;
            if (!c->live_ || c->started_) continue;
            c->started_ = true;
            guarded("start", [c] { c->start(); });
            // start may have destroyed or disabled the component. The id is checked first, as c
            // may no longer be read if the lookup fails.
            if (resolve(ref.id()) && c->live_) addToLists(*c);
        }
    }
}

// ---- component lists

void Engine::componentActivated(Component& c) {
    // Set before onEnable, so that a component disabling itself there is seen as live and gets its
    // onDisable.
    c.live_ = true;
    guarded("onEnable", [&c] { c.onEnable(); });
    if (!c.live_) return;   // disabled again inside onEnable
    // A component that has started rejoins the lists at once; one that has not must wait for
    // runStarts, which keeps update from running before start.
    if (c.started_) {
        addToLists(c);
    } else if (!c.startQueued_) {
        c.startQueued_ = true;
        startQueue_.push_back(Ref<Component>(&c));
    }
}

void Engine::componentDeactivated(Component& c) {
    // Cleared before the hook, so disabling again inside onDisable does not run it twice.
    c.live_ = false;
    removeFromLists(c);
    guarded("onDisable", [&c] { c.onDisable(); });
}

void Engine::addToLists(Component& c) {
    // Guards against a second entry, which would call the component twice per frame and lose the
    // first index.
    if (c.inLists_) return;
    c.inLists_ = true;
    if (c.hooks_ & Component::HOOK_UPDATE) {
        c.updateIndex_ = int32_t(updateList_.size());
        updateList_.push_back(&c);
    }
    if (c.hooks_ & Component::HOOK_LATE_UPDATE) {
        c.lateIndex_ = int32_t(lateList_.size());
        lateList_.push_back(&c);
    }
    if (c.hooks_ & Component::HOOK_FIXED_UPDATE) {
        c.fixedIndex_ = int32_t(fixedList_.size());
        fixedList_.push_back(&c);
    }
}

void Engine::removeFromLists(Component& c) {
    if (!c.inLists_) return;
    c.inLists_ = false;
    // Entries are set to null, not erased: a loop in step may be walking this list by index, and
    // erasing would shift the components after it.
    if (c.updateIndex_ >= 0) updateList_[c.updateIndex_] = nullptr;
    if (c.lateIndex_ >= 0) lateList_[c.lateIndex_] = nullptr;
    if (c.fixedIndex_ >= 0) fixedList_[c.fixedIndex_] = nullptr;
    c.updateIndex_ = c.lateIndex_ = c.fixedIndex_ = -1;
    listsDirty_ = true;
}

void Engine::compactLists() {
    if (!listsDirty_) return;
    listsDirty_ = false;
    // Closes the gaps in place, keeping the call order. [A, null, B] becomes [A, B], and B's
    // stored index changes from 2 to 1, which removeFromLists relies on.
    auto compact = [](std::vector<Component*>& list, int32_t Component::*index) {
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            if (!list[r]) continue;
            list[w] = list[r];
            list[w]->*index = int32_t(w);
            ++w;
        }
        list.resize(w);
    };
    compact(updateList_, &Component::updateIndex_);
    compact(lateList_, &Component::lateIndex_);
    compact(fixedList_, &Component::fixedIndex_);
}

// ---- objects

GameObject& Engine::createObject(std::string name, Transform* parent) {
    return adoptObject(std::make_unique<GameObject>(*this, std::move(name)), parent);
}

// Takes ownership, registers the object, places it and then settles its active state, which may
// run component hooks before the call returns. An object still marked building_ stays inactive
// until GameObject::activateBuilt.
GameObject& Engine::adoptObject(std::unique_ptr<GameObject> object, Transform* parent) {
    GameObject& go = *object;
    ObjectId id = registerObject(&go);
    // objects_ shares its indices with slots_, and components use slots too, so some entries here
    // remain null.
    if (objects_.size() <= id.index) objects_.resize(id.index + 1);
    objects_[id.index] = std::move(object);
    if (parent) {
        // A child belongs to its parent's scene, and only objects without a parent are listed in
        // roots_.
        go.scene_ = parent->gameObject().scene_;
        go.transform_.parent_ = parent;
        go.transform_.parentChanged();
        go.transform_.touch();
        parent->children_.push_back(&go.transform_);
        go.refreshActive(parent->gameObject().activeInHierarchy_);
    } else {
        // scenes_ is still null while the scene manager is being constructed. Without a scene the
        // object stays inactive, as refreshActive requires one.
        Scene* scene = scenes_ ? scenes_->activeScene() : nullptr;
        go.scene_ = scene;
        if (scene) scene->roots_.push_back(&go);
        go.refreshActive(true);
    }
    return go;
}

// Only queues the object, which lives on until flushDestroyed. destroying_ keeps it from being
// queued twice. A delay counts in scaled time: at time_ 3 with a delay of 2 it is due at 5, and
// the flag stays unset until then, so an earlier immediate destroy still works.
void Engine::destroy(GameObject* object, double delaySeconds) {
    if (!object || object->destroying_) return;
    if (delaySeconds > 0) {
        delayedDestroy_.push_back({time_ + delaySeconds, object->id()});
        return;
    }
    object->destroying_ = true;
    destroyQueue_.push_back(object->id());
}

// Same queue and rules as for objects; once flagged, the component is already passed over by
// getComponent, visitComponents and sendMessage.
void Engine::destroy(Component* component, double delaySeconds) {
    if (!component || component->destroying_) return;
    if (delaySeconds > 0) {
        delayedDestroy_.push_back({time_ + delaySeconds, component->id()});
        return;
    }
    component->destroying_ = true;
    destroyQueue_.push_back(component->id());
}

void Engine::destroyChildren(GameObject& object) {
    // destroy only queues here, so children_ does not change during the walk.
    for (Transform* child : object.transform_.children_) destroy(&child->gameObject());
}

void Engine::flushDestroyed() {
    if (!delayedDestroy_.empty()) {
        for (auto& d : delayedDestroy_) {
            // Due entries just move to destroyQueue_, which is emptied below in the same flush.
            // Their ids are cleared even if the object is already gone, so that the erase removes
            // them.
            if (d.time > time_ + 1e-9) continue;
            if (Object* o = resolve(d.id)) {
                if (auto* go = dynamic_cast<GameObject*>(o)) destroy(go);
                else if (auto* c = dynamic_cast<Component*>(o)) destroy(c);
            }
            d.id = {};
        }
        std::erase_if(delayedDestroy_, [](const DelayedDestroy& d) { return d.id.isNull(); });
    }
    // onDestroy may destroy more; those go in the same flush, within reason.
    for (int round = 0; round < 16 && !destroyQueue_.empty(); ++round) {
        std::vector<ObjectId> queue;
        // Swapped out because hooks append to destroyQueue_. After 16 rounds whatever remains
        // waits for the next flush, so objects that keep creating and destroying others cannot
        // hang the frame.
        queue.swap(destroyQueue_);
        for (ObjectId id : queue) {
            // An id may be gone by now, for instance a child whose parent came earlier in the
            // queue.
            Object* o = resolve(id);
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                destroyImmediate(go);
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                GameObject& owner = *c->owner_;
                if (c->live_) componentDeactivated(*c);
                scheduler_->stopAll(*c);
                // A component whose awake never ran gets no onDestroy.
                if (c->awoken_) guarded("onDestroy", [c] { c->onDestroy(); });
                scheduler_->stopAll(*c);
                removeFromLists(*c);
                // The id is released before the erase frees the component, so references stop
                // resolving to it first.
                unregisterObject(c->id());
                std::erase_if(owner.components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
            }
        }
    }
}

// Frees the object and its subtree before returning, without the queue. The pointer must still be
// readable, as its id is used to check that the object is registered.
void Engine::destroyImmediate(GameObject* object) {
    if (!object || !resolve(object->id())) return;
    GameObject& go = *object;
    // Out of the hierarchy first, so nothing finds it while its hooks run.
    if (go.transform_.parent_) {
        go.transform_.parent_->removeChild(&go.transform_);
        go.transform_.parent_ = nullptr;
        go.transform_.parentChanged();
        go.transform_.touch();
    } else if (go.scene_) {
        std::erase(go.scene_->roots_, &go);
    }
    go.destroying_ = true;
    destroyTree(go);
}

// All hooks run before anything is freed, so an onDestroy can still reach the other objects of the
// tree.
void Engine::destroyTree(GameObject& root) {
    // Disable the whole tree, then onDestroy, then free.
    std::vector<GameObject*> tree;
    root.forEachInTree([&](GameObject& o) { tree.push_back(&o); });
    for (GameObject* o : tree) {
        // Both flags are set before the hooks: refreshActive never activates an object that is
        // being destroyed.
        o->destroying_ = true;
        o->activeInHierarchy_ = false;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            scheduler_->stopAll(*c);
            if (c->live_) componentDeactivated(*c);
        }
    }
    for (GameObject* o : tree)
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            c->destroying_ = true;
            if (c->awoken_) guarded("onDestroy", [c] { c->onDestroy(); });
            scheduler_->stopAll(*c);   // routines started inside onDestroy
        }
    // Freed in the reverse of the order collected, so the root, when collected first, goes last.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) freeObject(**it);
}

void Engine::freeObject(GameObject& object) {
    for (auto& c : object.components_) {
        removeFromLists(*c);
        unregisterObject(c->id());
    }
    object.components_.clear();
    ObjectId id = object.id();
    unregisterObject(id);
    // objects_ holds the owning pointer, so the reference is dead after this line.
    if (id.index < objects_.size()) objects_[id.index].reset();
}

// ---- finding

void Engine::forEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) const {
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        if (o.building_ || (!includeInactive && !o.activeInHierarchy_)) return;
        fn(o);
        for (size_t i = 0; i < o.transform_.children_.size(); ++i) walk(o.transform_.children_[i]->gameObject());
    };
    for (int s = 0; s < scenes_->sceneCount(); ++s)
        for (GameObject* root : scenes_->sceneAt(s)->rootObjects()) walk(*root);
    for (GameObject* root : scenes_->persistentScene().rootObjects()) walk(*root);
}

// Searches active objects only. A plain name matches at any depth; with a path, the first part
// must name a root. "/Room/Door/Knob" gives first "Room" and rest "Door/Knob". A lone leading or
// trailing slash still makes a plain name search.
GameObject* Engine::find(std::string_view nameOrPath) const {
    std::string_view first = nameOrPath;
    std::string_view rest;
    if (!nameOrPath.empty() && nameOrPath.front() == '/') nameOrPath.remove_prefix(1), first = nameOrPath;
    if (auto slash = nameOrPath.find('/'); slash != std::string_view::npos) {
        first = nameOrPath.substr(0, slash);
        rest = nameOrPath.substr(slash + 1);
    }
    GameObject* found = nullptr;
    if (rest.empty()) {
        forEachObject([&](GameObject& o) {
            if (!found && o.name_ == first) found = &o;
        }, false);
        return found;
    }
    forEachObject([&](GameObject& o) {
        // If one root of that name lacks the rest of the path, the walk goes on to the next root
        // with the same name.
        if (found || o.transform_.parent_ || o.name_ != first) return;
        if (Transform* t = o.transform_.find(rest); t && t->gameObject().activeInHierarchy_) found = &t->gameObject();
    }, false);
    return found;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    forEachObject([&](GameObject& o) {
        if (!found && o.tag_ == tag) found = &o;
    }, false);
    return found;
}

std::vector<GameObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    forEachObject([&](GameObject& o) {
        if (o.tag_ == tag) out.push_back(&o);
    }, false);
    return out;
}

// ---- application

void Engine::quit() {
    if (quitRequested_) return;
    quitRequested_ = true;
    forEachObject([](GameObject& o) {
        for (size_t i = 0; i < o.components_.size(); ++i) {
            Component* c = o.components_[i].get();
            guarded("onApplicationQuit", [c] { c->onApplicationQuit(); });
        }
    }, true);
}

// Sent only on a change, and only to active objects, though disabled components on them hear it
// too. step does not look at paused_, so frames run on if it is called.
void Engine::setPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    forEachObject([paused](GameObject& o) {
        for (size_t i = 0; i < o.components_.size(); ++i) {
            Component* c = o.components_[i].get();
            guarded("onApplicationPause", [c, paused] { c->onApplicationPause(paused); });
        }
    }, false);
}

// ---- tags and layers

Tags::Tags() {
    // setTag accepts only names listed here or added later, and the comparison is exact, case and
    // spelling included.
    for (const char* t : {"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController",
                          "Portal", "InteractiveObj", "enemy", "exclaimationMark", "multiPurpose", "spawnSpot",
                          "randomWaypoint", "playerLimb", "enemyLimb", "weapon", "vehicle", "vehicleSeat",
                          "spawnableSurface", "armor"})
        tags_.emplace_back(t);
}

void Tags::add(std::string tag) {
    if (!has(tag)) tags_.push_back(std::move(tag));
}

bool Tags::has(std::string_view tag) const { return std::find(tags_.begin(), tags_.end(), tag) != tags_.end(); }

Layers::Layers() {
    // The numbers are the game's: its ray masks name them. Bodies are 9 (player limbs), 10 (character
    // controllers) and 11 (enemy limbs); 20 and 21 hold the body contacts the two sides' fighters carry as
    // parts. The ground is 0 and 25 (fall rays, shots), and the camera's zoom test leaves
    // out 2, 8 to 11, 16, 19, 23 and 26 (mask 0xFB76F0FB); the player camera draws 27 only near by.
    const std::pair<int, const char*> defaults[] = {
        {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"},     {5, "UI"},
        {8, "hidden"},  {9, "playerLimb"},    {10, "CharControl"},   {11, "enemyLimb"}, {16, "ui"},
        {19, "uiItem"}, {20, "playerBody"},   {21, "enemyBody"},     {23, "projectile"}, {25, "terrain"},
        {26, "armor"},  {27, "map"}};
    for (const auto& [layer, name] : defaults) names_[layer] = name;
}

void Layers::define(int layer, std::string name) {
    if (layer >= 0 && layer < 32) names_[layer] = std::move(name);
}

int Layers::nameToLayer(std::string_view name) const {
    // Unnamed layers hold an empty name, so an empty query would match the first of them. If two
    // layers share a name, the lower number wins.
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i)
        if (names_[i] == name) return i;
    return -1;
}

std::string_view Layers::layerToName(int layer) const {
    // The view points into names_, so it should not be kept across a define of the same layer. Out
    // of range gives an empty view.
    return layer >= 0 && layer < 32 ? std::string_view(names_[layer]) : std::string_view();
}

} // namespace engine
