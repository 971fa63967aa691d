#pragma once
// A behaviour tree as data: a typed asset ("BehaviourTreeAsset") under content/resources/trees/.
//
//   {"type": "BehaviourTreeAsset", "fields": {
//      "variables": {"TargetToAttack": {"type": "object"}, "speed": {"type": "float", "value": 2.5}},
//      "globals":   {"passingObj": {"type": "object"}},
//      "root": {"type": "Selector", "children": [
//          {"type": "Sequence", "children": [
//              {"type": "WithinDistance", "fields": {"target": {"var": "TargetToAttack"}, "distance": 5}},
//              {"type": "Wait", "fields": {"duration": 1}}]},
//          {"type": "Inverter", "child": {...}},
//          {"type": "Repeater", "count": 3, "endOnFailure": true, "child": {...}},
//          {"type": "Parallel", "policy": "all" | "one", "children": [...]},
//          {"type": "Seek", "fields": {"target": {"var": "TargetToAttack"}}}]}}}
//
// Read strictly and whole: an unknown key or type, a wrong field, an undeclared or wrongly typed binding,
// or a missing child rejects the asset, and nothing of it is used.

#include "behaviour/Task.h"

#include "engine/Schema.h"

#include <memory>
#include <string>
#include <vector>

namespace bt {

enum class NodeKind { Sequence, Selector, Parallel, Inverter, Repeater, Leaf };

enum class ParallelPolicy {
    All,   // succeeds when every child has succeeded, fails when one fails
    One,   // succeeds when one child succeeds, fails when every child has failed
};

struct NodeDescription {
    NodeKind kind = NodeKind::Leaf;
    const TaskType* task = nullptr;            // leaves
    nlohmann::json fields = nlohmann::json::object();
    std::vector<NodeDescription> children;
    int count = 0;                             // Repeater: 0 repeats for ever
    bool endOnFailure = false;                 // Repeater
    ParallelPolicy policy = ParallelPolicy::All;
};

class TreeAsset : public engine::DataAsset {
public:
    static constexpr int MAX_DEPTH = 64;
    static constexpr int MAX_NODES = 4096;

    TreeAsset() = default;
    TreeAsset(const TreeAsset&) = delete;
    TreeAsset& operator=(const TreeAsset&) = delete;

    const std::string& name() const { return assetName(); }
    void setName(std::string name) { setAssetName(std::move(name)); }
    // An independent copy (its own variable defaults), under the same name until renamed.
    std::shared_ptr<TreeAsset> clone() const;

    // The declared variables with their start values; a tree copies them when it takes the asset.
    const Blackboard& variables() const { return variables_; }
    // Changes a declared variable's start value (for the trees that take the asset from now on).
    template <class T>
    bool setDefault(std::string_view name, T value) {
        return variables_.set(name, std::move(value));
    }
    const Blackboard& globals() const { return globals_; }
    const NodeDescription& root() const { return root_; }
    int nodeCount() const { return nodeCount_; }

    // The data-asset reader: false, with the reason, when the description is rejected.
    bool parse(const nlohmann::json& fields, std::string& why);
    // The same from a whole description ({"type": ..., "fields": ...}) outside the resources; null when
    // rejected, with the reason.
    static std::shared_ptr<TreeAsset> fromJson(const nlohmann::json& description, std::string name, std::string& why);

private:
    Blackboard variables_;
    Blackboard globals_;
    NodeDescription root_;
    int nodeCount_ = 0;
};

} // namespace bt
