/*
 * Runs behaviour trees as components under one TreeSystem per engine. The system's update()
 * decides when a tick is due and walks the registered trees; each tree takes over the events sent
 * since its last tick and ticks its root node. A new asset, a restart or a disable asked for
 * during a tree's own tick just sets halt_ and is carried out by applyPending() once the nodes
 * have returned. Outside a tick the same requests act at once.
 */
#include "behaviour/Tree.h"

#include "Nodes.h"

#include "engine/Engine.h"
#include "engine/Log.h"

#include <algorithm>

namespace bt {

namespace {

// Binds task fields to a built tree's variables and the engine's globals.
class TreeBinder : public Binder {
public:
    TreeBinder(const Blackboard& variables, const Blackboard& globals) : variables_(variables), globals_(globals) {}
    const VariableType* declared(bool global, std::string_view name) const override {
        Variable* v = variable(global, name);
        return v ? &v->type() : nullptr;
    }
    Variable* variable(bool global, std::string_view name) const override { return (global ? globals_ : variables_).find(name); }

private:
    const Blackboard& variables_;
    const Blackboard& globals_;
};

} // namespace

// ---- Tree

Tree::Tree() { registerTypes(); }

// Covers a tree whose onDestroy() did not run, since that clears registered_. The system may be
// gone first, in which case system_ gives null.
Tree::~Tree() {
    if (registered_)
        if (TreeSystem* s = system_.get()) s->remove(*this);
}

Globals& Tree::globals() const {
    if (TreeSystem* s = system_.get()) return s->globals();
    return TreeSystem::instance(engine()).globals();
}

void Tree::setAsset(std::shared_ptr<TreeAsset> asset) {
    // The nodes on the call stack must not be deleted, so the asset is put aside. When called
    // twice in one tick, the last asset wins.
    if (ticking_) {
        pendingAsset_ = std::move(asset);
        assetPending_ = true;
        halt_ = true;
        return;
    }
    // Must come before build(), so that the running tasks end while their nodes and variables
    // still exist.
    stopNodes();
    asset_ = std::move(asset);
    build();
    startRunning();
}

void Tree::build() {
    // Nodes go before variables, because their tasks hold plain pointers into the blackboard.
    nodes_.clear();
    variables_ = Blackboard();
    builtFrom_ = asset_.get();
    status_ = Status::Running;
    completed_ = false;
    if (!asset_) return;
    // Each tree gets its own copies, so setting a variable changes neither the asset nor another
    // tree built from it.
    for (auto& v : asset_->variables().all()) variables_.adopt(v->clone(v->name()));
    Globals& shared = globals();
    for (auto& g : asset_->globals().all()) {
        // A global that already exists keeps its current value; the asset's initial value counts
        // only for the tree that introduces the global.
        Variable* have = shared.find(g->name());
        if (!have) {
            shared.adopt(g->clone(g->name()));
        } else if (&have->type() != &g->type()) {
            engine::Log::warningf("Tree {}: global {} is {}, not {}", asset_->name(), g->name(), have->type().name, g->type().name);
            variables_ = Blackboard();
            return;   // stays empty: nothing runs
        }
    }
    TreeBinder binder(variables_, shared);
    buildNodes(asset_->root(), *this, binder, nodes_);
}

bool Tree::isRunning() const {
    return enabled() && gameObject().activeInHierarchy() && !nodes_.empty() && !completed_ && !isDestroying() &&
           !gameObject().isDestroying();
}

// Variables keep their values, unlike after setAsset(), which rebuilds them from the asset.
void Tree::restart() {
    if (ticking_) {
        restartPending_ = true;
        halt_ = true;
        return;
    }
    stopNodes();
    status_ = Status::Running;
    completed_ = false;
}

// Queued for the tree's next tick. An event sent during tick 4 is visible throughout tick 5 and
// gone in tick 6.
void Tree::sendEvent(std::string_view name) { nextEvents_.emplace_back(name); }

bool Tree::hasReceivedEvent(std::string_view name) const {
    return std::find(events_.begin(), events_.end(), name) != events_.end();
}

void Tree::stopNodes() {
    if (!nodes_.empty()) nodes_[0]->abort();
}

void Tree::startRunning() {
    completed_ = false;
    status_ = Status::Running;
    // A tree started while tick 7 is in progress waits for tick 8, wherever it stands in the list.
    // Started between ticks 7 and 8, it runs in 8 without delay.
    if (TreeSystem* s = system_.get()) readyFrom_ = s->tickId_ + 1;
}

void Tree::tick() {
    if (nodes_.empty() || ticking_) return;
    ++ticks_;
    events_.swap(nextEvents_);
    nextEvents_.clear();
    ticking_ = true;
    Status s = nodes_[0]->tick(*this);
    ticking_ = false;
    // After a halt the returned status tells nothing about the tree's outcome, so it is dropped.
    if (halted()) {
        applyPending();
        return;
    }
    status_ = s;
    // With restartWhenComplete the tree stays eligible, and as the root is no longer running, the
    // next tick starts it from the beginning.
    if (s != Status::Running && !restartWhenComplete) completed_ = true;
}

// A change asked during the tick: what ran is aborted now that no task is on the stack.
void Tree::applyPending() {
    halt_ = false;
    stopNodes();
    if (assetPending_) {
        assetPending_ = false;
        asset_ = std::move(pendingAsset_);
        build();
        startRunning();
    }
    // stopNodes() above has already ended the nodes, so only the status is left to reset.
    if (restartPending_) {
        restartPending_ = false;
        status_ = Status::Running;
        completed_ = false;
    }
}

void Tree::onEnable() {
    // Registration lasts through disabling; isRunning() keeps a disabled tree from being ticked.
    if (!registered_) {
        TreeSystem& s = TreeSystem::instance(engine());
        system_ = &s;
        s.add(*this);
        registered_ = true;
    }
    // Also retries a build that left no nodes, such as after a clash of global types. Otherwise
    // enabling again keeps the nodes and the variables' values.
    if (builtFrom_ != asset_.get() || (asset_ && nodes_.empty())) build();   // an asset set by a template
    startRunning();
}

void Tree::onDisable() {
    if (ticking_) halt_ = true;
    else stopNodes();
}

void Tree::onDestroy() {
    if (ticking_) halt_ = true;
    else stopNodes();
    if (registered_)
        if (TreeSystem* s = system_.get()) s->remove(*this);
    registered_ = false;
}

void Tree::describe(engine::Schema<Tree>& s) {
    s.field("asset", &Tree::asset_).field("restartWhenComplete", &Tree::restartWhenComplete);
}

// ---- TreeSystem

namespace {
// Remembers the last engine's system for each thread. The handle gives null once the system is
// destroyed, and find() then searches again.
struct SystemCache {
    engine::Engine* engine = nullptr;
    engine::Ref<TreeSystem> system;
};
thread_local SystemCache cache;
} // namespace

TreeSystem* TreeSystem::find(engine::Engine& e) {
    if (cache.engine == &e)
        if (TreeSystem* s = cache.system.get()) return s;
    TreeSystem* s = e.findObjectOfType<TreeSystem>(true);
    if (s) cache = {&e, s};
    return s;
}

TreeSystem& TreeSystem::instance(engine::Engine& e) {
    if (TreeSystem* s = find(e)) return *s;
    registerTypes();
    engine::GameObject& go = e.createObject("BehaviourTrees");
    e.dontDestroyOnLoad(go);
    TreeSystem& s = go.addComponent<TreeSystem>();
    cache = {&e, &s};
    return s;
}

TreeSystem& TreeSystem::instance() { return instance(engine::Engine::current()); }

Globals& globals() { return TreeSystem::instance().globals(); }

void TreeSystem::setUpdateInterval(float seconds) {
    seconds = std::max(0.0f, seconds);
    if (seconds == interval_) return;
    interval_ = seconds;
    // Counted from the last tick: after a tick at 10.0, an interval of 2 makes the next one due at
    // 12.0, however late the change comes.
    nextTick_ = lastTick_ + seconds;
}

double TreeSystem::nextTickTime() const {
    const double now = engine().timeAsDouble();
    return interval_ <= 0.0f || nextTick_ < now ? now : nextTick_;
}

size_t TreeSystem::treeCount() const {
    return size_t(std::count_if(trees_.begin(), trees_.end(), [](Tree* t) { return t != nullptr; }));
}

const std::vector<engine::Ref<engine::GameObject>>& TreeSystem::objectsTagged(const std::string& tag) {
    auto it = tagged_.find(tag);
    if (it == tagged_.end()) it = tagged_.emplace(tag, Tagged{}).first;
    Tagged& t = it->second;
    const double now = engine().timeAsDouble();
    // Refills when the list is a second old, or when the clock has gone back. An object tagged 0.3
    // seconds after a refill can stay unlisted for another 0.7.
    if (t.at < 0 || now < t.at || now - t.at >= 1.0) {
        t.at = now;
        t.objects.clear();
        for (engine::GameObject* o : engine().findAllWithTag(tag)) t.objects.emplace_back(o);
    }
    return t.objects;
}

void TreeSystem::add(Tree& tree) { trees_.push_back(&tree); }

void TreeSystem::remove(Tree& tree) {
    auto it = std::find(trees_.begin(), trees_.end(), &tree);
    if (it == trees_.end()) return;
    // Erasing would shift the later trees and make the walk skip one, so the slot is emptied and
    // closed up after the tick.
    if (ticking_) {   // the tick walks the list by index
        *it = nullptr;
        holes_ = true;
    } else {
        trees_.erase(it);
    }
}

void TreeSystem::tick() {
    if (ticking_) return;
    ++tickId_;
    lastTick_ = engine().timeAsDouble();
    ticking_ = true;
    const size_t count = trees_.size();   // trees added during the tick wait for the next
    for (size_t i = 0; i < count; ++i) {
        Tree* t = trees_[i];
        if (t && t->readyFrom_ <= tickId_ && t->isRunning()) t->tick();
    }
    ticking_ = false;
    if (holes_) {
        trees_.erase(std::remove(trees_.begin(), trees_.end(), nullptr), trees_.end());
        holes_ = false;
    }
}

void TreeSystem::update() {
    if (interval_ <= 0.0f) {
        tick();
        return;
    }
    double now = engine().timeAsDouble();
    // The small tolerance keeps rounding in the sum of intervals from putting a due tick off by a
    // frame.
    if (now + 1e-9 < nextTick_) return;
    tick();
    // Steps from the planned time, not from now, so lateness does not add up: with interval 0.1, a
    // tick planned for 1.0 and run at 1.03 is followed by one at 1.1. Run at 1.5, it is followed
    // by one at 1.6.
    nextTick_ += interval_;
    if (nextTick_ <= now) nextTick_ = now + interval_;   // no bursts after a long frame
}

} // namespace bt
