/*
 * Builds the live nodes of a tree from its description and runs them. A tick enters at the root
 * and goes down through run() to the leaves, whose tasks do the work; the statuses come back up
 * and decide which child is next. Composites remember the child left running and resume there.
 * Once the tree is halted, nodes answer Running whatever the child returned, so they still count
 * as running and the abort that follows reaches the tasks below them.
 */
#include "Nodes.h"

#include "behaviour/Tree.h"

#include <algorithm>
#include <cstdint>

namespace bt {

namespace {

// Pairs a task's onStart with one onEnd: either run() calls it when the task completes, or
// onAbort() does, which abort() reaches only while the leaf is running.
class Leaf final : public Node {
public:
    explicit Leaf(std::unique_ptr<Task> task) : task_(std::move(task)) {}
    Task& task() { return *task_; }

    Status run(Tree& tree) override {
        if (!running()) {
            task_->onStart();
            if (tree.halted()) return Status::Running;   // the abort that follows ends it
        }
        Status s = task_->onUpdate();
        last_ = s;
        if (s != Status::Running) task_->onEnd();
        return s;
    }
    void onAbort() override { task_->onEnd(); }
    // Reads the stored result without touching the task. A condition that has not run yet counts
    // as 0, because last_ starts as Failure.
    int lastGuard() const override {
        if (!task_->isConditional()) return -1;
        return last_ == Status::Success ? 1 : 0;
    }

    // Goes through tick() rather than run(), so the task gets its usual start and end and last_ is
    // refreshed for lastGuard().
    int guard(Tree& tree) override {
        if (!task_->isConditional()) return -1;
        Status s = tick(tree);
        if (s == Status::Running) {   // a condition that cannot decide now does not hold
            // Ends the task, so the next check starts it afresh instead of resuming it.
            abort();
            return 0;
        }
        return s == Status::Success ? 1 : 0;
    }

private:
    std::unique_ptr<Task> task_;
    Status last_ = Status::Failure;
};

class Composite : public Node {
public:
    std::vector<Node*> children;

protected:
    void onAbort() override {
        // Children that are not running ignore abort(), so there is no need to know which ones are
        // active.
        for (Node* c : children) c->abort();
        current_ = 0;
    }
    size_t current_ = 0;
};

class Sequence final : public Composite {
public:
    Status run(Tree& tree) override {
        // running() still tells how the previous tick ended. If child 0 succeeded and child 1 was
        // Running, current_ is 1 and child 0 is not run again.
        size_t i = running() ? current_ : 0;
        for (; i < children.size(); ++i) {
            Status s = children[i]->tick(tree);
            // Halting is tested before Failure: finishing here would mark this node as not
            // running, and an abort would then stop short of its children.
            if (s == Status::Running || tree.halted()) {
                current_ = i;
                return Status::Running;
            }
            if (s == Status::Failure) return finish(Status::Failure);
        }
        return finish(Status::Success);
    }
    // The conditions it starts with: all must hold.
    int guard(Tree& tree) override {
        // Children are asked in order up to the first without a condition. Two holding conditions
        // before an action give 1, a failing one gives 0 at once, and an action in first place
        // gives -1.
        int seen = -1;
        for (Node* c : children) {
            int g = c->guard(tree);
            if (g < 0 || tree.halted()) break;
            if (g == 0) return 0;
            seen = 1;
        }
        return seen;
    }
    int lastGuard() const override {
        int seen = -1;
        for (const Node* c : children) {
            int g = c->lastGuard();
            if (g < 0) break;
            if (g == 0) return 0;
            seen = 1;
        }
        return seen;
    }

private:
    Status finish(Status s) {
        current_ = 0;
        return s;
    }
};

class Selector final : public Composite {
public:
    Status run(Tree& tree) override {
        size_t i = 0;
        // Entries of seen_ below current_ date from this run, since a child is passed over only
        // after its entry is written.
        if (running()) {
            i = current_;
            // A higher branch whose conditions have come to hold takes over from the running lower one.
            // Conditions that held when their branch failed (its action failed) do not take over again
            // until they have failed and held once more.
            for (size_t h = 0; h < current_; ++h) {
                // Runs the higher branch's conditions while the lower branch is still active. On a
                // takeover they run again in the loop below, as part of the branch itself.
                int g = children[h]->guard(tree);
                if (tree.halted()) return Status::Running;
                int before = seen_[h];
                seen_[h] = int8_t(g);
                // Needs a change to 1. If branch 0 failed with its conditions holding, seen_[0] is
                // 1 and a further 1 is ignored; the results 0 and then 1 let it take over. A
                // branch without conditions gives -1 and cannot interrupt.
                if (g == 1 && before != 1) {
                    // The lower branch's tasks end before the higher branch starts, so both do not
                    // drive the same object at once. Should the higher branch then fail, the loop
                    // goes on and may start the lower one anew.
                    children[current_]->abort();
                    i = h;
                    break;
                }
            }
        }
        for (; i < children.size(); ++i) {
            Status s = children[i]->tick(tree);
            if (s == Status::Running || tree.halted()) {
                current_ = i;
                return Status::Running;
            }
            if (s == Status::Success) return finish(Status::Success);
            // Remembers whether the child failed with its conditions holding, which the takeover
            // test above compares against.
            seen_[i] = int8_t(children[i]->lastGuard());
        }
        return finish(Status::Failure);
    }
    void built() override { seen_.assign(children.size(), -1); }

private:
    Status finish(Status s) {
        current_ = 0;
        return s;
    }
    std::vector<int8_t> seen_;   // per child: its conditions when last looked at (1, 0, -1 none)
};

class Parallel final : public Composite {
public:
    ParallelPolicy policy = ParallelPolicy::All;
    std::vector<Status> results;   // sized with the children; Running until a child completes

    Status run(Tree& tree) override {
        // Results are kept between ticks of one run, so a completed child is not ticked again
        // while its siblings go on.
        if (!running()) std::fill(results.begin(), results.end(), Status::Running);
        // The result that decides at once: a failure under "all", a success under "one".
        const Status decisive = policy == ParallelPolicy::All ? Status::Failure : Status::Success;
        size_t settled = 0;
        for (size_t i = 0; i < children.size(); ++i) {
            if (results[i] == Status::Running) {
                results[i] = children[i]->tick(tree);
                if (tree.halted()) return Status::Running;
                if (results[i] == decisive) {
                    for (Node* c : children) c->abort();   // the ones still running end now
                    return decisive;
                }
            }
            // Counts children completed in this tick or an earlier one. With Success, Running,
            // Success, settled is 2 of 3 and the node stays Running.
            settled += results[i] != Status::Running;
        }
        if (settled < children.size()) return Status::Running;
        // No child gave the decisive result, so the outcome is its opposite: "all" succeeds and
        // "one" fails. This also holds without children.
        return decisive == Status::Failure ? Status::Success : Status::Failure;
    }
};

class Inverter final : public Composite {
public:
    Status run(Tree& tree) override {
        Status s = children[0]->tick(tree);
        if (s == Status::Running || tree.halted()) return Status::Running;
        return s == Status::Success ? Status::Failure : Status::Success;
    }
    int guard(Tree& tree) override {
        int g = children[0]->guard(tree);
        // Swaps 1 and 0 but passes -1 on, so a child without conditions does not turn into a
        // condition.
        return g < 0 ? g : 1 - g;
    }
    int lastGuard() const override {
        int g = children[0]->lastGuard();
        return g < 0 ? g : 1 - g;
    }
};

class Repeater final : public Composite {
public:
    // Zero or less sets no limit. With 3, a child that completes at each tick gives Running,
    // Running, Success; failed rounds count too unless endOnFailure is set.
    int count = 0;
    bool endOnFailure = false;

    Status run(Tree& tree) override {
        if (!running()) done_ = 0;
        Status s = children[0]->tick(tree);
        if (s == Status::Running || tree.halted()) return Status::Running;
        if (s == Status::Failure && endOnFailure) return Status::Failure;
        // One round a tick: the child starts again at the next one.
        if (count > 0 && ++done_ >= count) return Status::Success;
        return Status::Running;
    }

private:
    int done_ = 0;
};

} // namespace

Node* buildNodes(const NodeDescription& d, Tree& tree, const Binder& binder, std::vector<std::unique_ptr<Node>>& nodes) {
    std::unique_ptr<Node> node;
    Composite* composite = nullptr;
    switch (d.kind) {
    case NodeKind::Leaf: {
        auto task = d.task->create();
        tree.adoptTask(*task);
        for (auto& f : d.task->fields) {
            // A field absent from the description keeps the value the task was created with.
            auto it = d.fields.find(f.name);
            std::string why;
            if (it != d.fields.end()) f.bind(*task, *it, binder, why);   // checked when the asset was read
        }
        node = std::make_unique<Leaf>(std::move(task));
        break;
    }
    case NodeKind::Sequence: {
        auto n = std::make_unique<Sequence>();
        composite = n.get();
        node = std::move(n);
        break;
    }
    case NodeKind::Selector: {
        auto n = std::make_unique<Selector>();
        composite = n.get();
        node = std::move(n);
        break;
    }
    case NodeKind::Parallel: {
        auto n = std::make_unique<Parallel>();
        n->policy = d.policy;
        // run() indexes results by child, so its size must equal the number of children added
        // below.
        n->results.assign(d.children.size(), Status::Running);
        composite = n.get();
        node = std::move(n);
        break;
    }
    case NodeKind::Inverter: {
        auto n = std::make_unique<Inverter>();
        composite = n.get();
        node = std::move(n);
        break;
    }
    case NodeKind::Repeater: {
        auto n = std::make_unique<Repeater>();
        n->count = d.count;
        n->endOnFailure = d.endOnFailure;
        composite = n.get();
        node = std::move(n);
        break;
    }
    }
    Node* self = node.get();
    // Stored before the children are built, which puts the root at index 0, where Tree expects it.
    // The raw pointers stay valid as the vector grows, because the nodes themselves do not move.
    nodes.push_back(std::move(node));
    if (composite) {
        for (auto& c : d.children) composite->children.push_back(buildNodes(c, tree, binder, nodes));
        // Has to follow the loop: Selector sizes seen_ from the finished list of children.
        composite->built();
    }
    return self;
}

} // namespace bt
