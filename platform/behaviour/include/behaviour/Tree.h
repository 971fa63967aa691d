#pragma once
// The tree component that runs a tree asset on its object, and the one system per engine that ticks them.

#include "behaviour/Task.h"
#include "behaviour/TreeAsset.h"

#include "engine/Component.h"
#include "engine/Schema.h"

#include <cstdint>
#include <memory>
#include <string>
#include <map>
#include <string_view>
#include <vector>

namespace bt {

class Node;
class TreeSystem;

// Runs its asset while enabled and active; disabling or destroying it stops the tree, aborting what runs
// (their onEnd runs). Changes asked while the tree ticks (a new asset, a restart, being disabled or
// destroyed) take effect once the tick has unwound, so no task runs on freed nodes. (Tasks destroy objects
// with engine.destroy, which waits for the end of the frame; destroyImmediate is for scene teardown.)
//
// Composites: a Sequence runs its children in turn until one fails; a Selector until one succeeds, and
// while a lower child runs it re-checks each tick the conditions that lead the higher children, aborting
// the running one when a higher branch's conditions have come to hold; a Parallel runs all children each
// tick; an Inverter swaps Success and Failure; a Repeater runs its child again each tick, `count` times.
class Tree : public engine::Component {
public:
    Tree();
    ~Tree() override;

    // Builds the tree from the asset: fresh variables from its declarations, fresh tasks. A null asset
    // leaves the tree empty (not running).
    void setAsset(std::shared_ptr<TreeAsset> asset);
    const std::shared_ptr<TreeAsset>& asset() const { return asset_; }

    // Enabled, active, built, and not finished for good.
    bool isRunning() const;
    // Aborts what runs and begins again from the root at the next tick.
    void restart();
    // When the root completes: begin again next tick (default) or stop until restarted.
    bool restartWhenComplete = true;
    // The root's last result (Running until it first completes).
    Status status() const { return status_; }

    // An event that HasReceivedEvent tasks see during the tree's next tick.
    void sendEvent(std::string_view name);
    bool hasReceivedEvent(std::string_view name) const;

    Blackboard& variables() { return variables_; }
    const Blackboard& variables() const { return variables_; }
    Globals& globals() const;

    // One tick now (the system calls it; tests may too).
    void tick();
    // True while a change asked during the tick waits: composites stop descending.
    bool halted() const { return halt_ || isDestroying() || gameObject().isDestroying(); }
    uint64_t tickCount() const { return ticks_; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    static void describe(engine::Schema<Tree>& s);

private:
    friend class TreeSystem;
    friend Node* buildNodes(const NodeDescription&, Tree&, const Binder&, std::vector<std::unique_ptr<Node>>&);
    void adoptTask(Task& task) { task.tree_ = this; }
    void build();
    void stopNodes();
    void applyPending();
    void startRunning();

    std::shared_ptr<TreeAsset> asset_;
    const TreeAsset* builtFrom_ = nullptr;
    std::shared_ptr<TreeAsset> pendingAsset_;
    bool assetPending_ = false;
    bool restartPending_ = false;
    bool halt_ = false;
    bool ticking_ = false;
    bool completed_ = false;
    bool registered_ = false;
    Status status_ = Status::Running;
    uint64_t ticks_ = 0;
    uint64_t readyFrom_ = 0;   // the system tick from which this tree ticks
    engine::Ref<TreeSystem> system_;
    Blackboard variables_;
    std::vector<std::unique_ptr<Node>> nodes_;   // nodes_[0] is the root
    std::vector<std::string> events_;            // seen during this tick
    std::vector<std::string> nextEvents_;        // seen during the next tick
};

// One per engine, on a persistent object: ticks every running tree in the order the trees first ran,
// every frame or every `updateInterval` seconds of game time. A tree that starts during a tick ticks from
// the next one.
class TreeSystem : public engine::Component {
public:
    // The engine's system, made on first use.
    static TreeSystem& instance(engine::Engine& engine);
    static TreeSystem& instance();
    // The engine's system when there is one.
    static TreeSystem* find(engine::Engine& engine);

    // 0: every frame.
    void setUpdateInterval(float seconds);
    float updateInterval() const { return interval_; }
    // The game time of the next tick (the time of this frame when it ticks every frame or has not yet ticked).
    double nextTickTime() const;

    Globals& globals() { return globals_; }
    // Ticks every running tree once, now.
    void tick();
    uint64_t tickCount() const { return tickId_; }
    size_t treeCount() const;
    // The active objects of a tag, gathered at most once a second of game time for every task that asks:
    // a crowd of trees asking each tick would walk the whole world each time.
    const std::vector<engine::Ref<engine::GameObject>>& objectsTagged(const std::string& tag);

    void update() override;

private:
    struct Tagged {
        double at = -1;
        std::vector<engine::Ref<engine::GameObject>> objects;
    };
    std::map<std::string, Tagged, std::less<>> tagged_;
    friend class Tree;
    void add(Tree& tree);
    void remove(Tree& tree);

    float interval_ = 0.0f;
    double nextTick_ = -1.0;
    uint64_t tickId_ = 0;
    double lastTick_ = 0.0;
    bool ticking_ = false;
    bool holes_ = false;
    std::vector<Tree*> trees_;
    Globals globals_;
};

// The current engine's globals.
Globals& globals();

} // namespace bt
