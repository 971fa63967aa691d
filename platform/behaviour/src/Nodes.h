#pragma once
// The running form of a tree: one node object per described node, owned by its Tree.

#include "behaviour/Task.h"
#include "behaviour/TreeAsset.h"

#include <memory>
#include <vector>

namespace bt {

class Tree;

class Node {
public:
    virtual ~Node() = default;

    Status tick(Tree& tree) {
        Status s = run(tree);
        running_ = s == Status::Running;
        return s;
    }
    // Stops a running node and what runs under it; their tasks end.
    void abort() {
        if (!running_) return;
        running_ = false;
        onAbort();
    }
    bool running() const { return running_; }

    // For a Selector re-checking higher branches: 1 when the node's leading conditions hold now, 0 when
    // they do not, -1 when it has none.
    virtual int guard(Tree& tree) { return -1; }
    // The same from the conditions' last results, without running them.
    virtual int lastGuard() const { return -1; }
    // Called once the children are in place.
    virtual void built() {}

protected:
    virtual Status run(Tree& tree) = 0;
    virtual void onAbort() {}

private:
    bool running_ = false;
};

// Builds the nodes of `description` into `nodes` (the root first); tasks are bound through `binder`.
Node* buildNodes(const NodeDescription& description, Tree& tree, const Binder& binder, std::vector<std::unique_ptr<Node>>& nodes);

} // namespace bt
