/*
 * Turns the JSON description of a behaviour tree into a checked asset, or refuses it and leaves
 * one line of reason in `why`. fromJson checks the outer object and hands its fields to parse,
 * which reads the two sets of declarations first and the node tree second, because the bindings of
 * each leaf are checked against those declarations. Reading goes depth first and stops at the
 * first failure, which travels up as false and ends as a null asset. clone gives a second asset
 * with boards of its own.
 */
#include "behaviour/TreeAsset.h"

#include <fmt/format.h>

#include <initializer_list>

namespace bt {

namespace {

// Checks bindings against the asset's declarations alone.
class DeclarationBinder : public Binder {
public:
    DeclarationBinder(const Blackboard& variables, const Blackboard& globals) : variables_(variables), globals_(globals) {}
    // Looks only in the board that `global` picks, with no fallback to the other: a name declared
    // just under variables is unknown when asked for as a global.
    const VariableType* declared(bool global, std::string_view name) const override {
        Variable* v = (global ? globals_ : variables_).find(name);
        return v ? &v->type() : nullptr;
    }
    // Null for any name: during parsing there are types to compare but no variable of a running
    // tree to hand out.
    Variable* variable(bool, std::string_view) const override { return nullptr; }

private:
    // References, so both boards must outlive the binder.
    const Blackboard& variables_;
    const Blackboard& globals_;
};

// `j` must be an object, since key() throws on the elements of anything else. An empty object
// passes; required keys are for the caller to check.
bool onlyKeys(const nlohmann::json& j, std::initializer_list<std::string_view> keys, std::string& why, std::string_view where) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (auto k : keys) known = known || it.key() == k;
        if (!known) {
            why = fmt::format("{}: unknown key {}", where, it.key());
            return false;
        }
    }
    return true;
}

// Entries read before a failure stay in `into`, so the caller has to pass a board it can throw
// away.
bool readDeclarations(const nlohmann::json& j, Blackboard& into, std::string& why, std::string_view what) {
    if (!j.is_object()) {
        why = fmt::format("{} must be an object", what);
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        // Prefix for the messages of this entry: key speed under "variable" gives "variable speed:
        // needs a type".
        const std::string where = fmt::format("{} {}", what, it.key());
        const auto& d = *it;
        if (it.key().empty() || !d.is_object() || !d.contains("type") || !d["type"].is_string()) {
            why = where + ": needs a type";
            return false;
        }
        if (!onlyKeys(d, {"type", "value"}, why, where)) return false;
        const VariableType* type = VariableTypes::find(d["type"].get_ref<const std::string&>());
        if (!type) {
            why = fmt::format("{}: unknown variable type {}", where, d["type"].get<std::string>());
            return false;
        }
        auto v = type->make(it.key());
        // Without a value the variable stays as make left it. With one, the type itself decides
        // whether the JSON fits.
        if (d.contains("value") && !type->read(*v, d["value"])) {
            why = where + ": value is not " + type->name;
            return false;
        }
        into.adopt(std::move(v));
    }
    return true;
}

// Carries what one walk over the tree shares: the declarations that leaves are checked against and
// a running node count. Use a new reader for each tree, because the count is never reset.
struct NodeReader {
    const Blackboard& variables;
    const Blackboard& globals;
    int nodes = 0;

    bool read(const nlohmann::json& j, NodeDescription& out, int depth, std::string& why) {
        // The root is read at depth 1, so MAX_DEPTH is the number of levels allowed. Testing
        // before anything else bounds the recursion whatever the JSON holds.
        if (depth > TreeAsset::MAX_DEPTH) {
            why = "tree too deep";
            return false;
        }
        // Counted over the whole tree, not per branch. The increment comes first, so exactly
        // MAX_NODES nodes pass and the next one fails.
        if (++nodes > TreeAsset::MAX_NODES) {
            why = "too many nodes";
            return false;
        }
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
            why = "a node needs a type";
            return false;
        }
        const std::string& type = j["type"].get_ref<const std::string&>();
        // The built-in kinds are matched before the task registry is asked, so a task registered
        // under one of these names can't be reached from a tree.
        if (type == "Sequence" || type == "Selector" || type == "Parallel") {
            out.kind = type == "Sequence" ? NodeKind::Sequence : type == "Selector" ? NodeKind::Selector : NodeKind::Parallel;
            if (!onlyKeys(j, out.kind == NodeKind::Parallel ? std::initializer_list<std::string_view>{"type", "children", "policy"}
                                                             : std::initializer_list<std::string_view>{"type", "children"},
                          why, type))
                return false;
            // Without a policy, out.policy keeps its default. A policy that isn't text matches
            // neither word and gets the same message as a misspelt one.
            if (out.kind == NodeKind::Parallel && j.contains("policy")) {
                const auto& p = j["policy"];
                if (p == "all") out.policy = ParallelPolicy::All;
                else if (p == "one") out.policy = ParallelPolicy::One;
                else {
                    why = "Parallel: policy is \"all\" or \"one\"";
                    return false;
                }
            }
            if (!j.contains("children") || !j["children"].is_array() || j["children"].empty()) {
                why = type + ": missing children";
                return false;
            }
            // Sized once before the loop, so the references handed to the recursive calls stay
            // valid while the children are filled in.
            out.children.resize(j["children"].size());
            for (size_t i = 0; i < out.children.size(); ++i)
                if (!read(j["children"][i], out.children[i], depth + 1, why)) return false;
            return true;
        }
        if (type == "Inverter" || type == "Repeater") {
            out.kind = type == "Inverter" ? NodeKind::Inverter : NodeKind::Repeater;
            if (!onlyKeys(j, out.kind == NodeKind::Inverter ? std::initializer_list<std::string_view>{"type", "child"}
                                                             : std::initializer_list<std::string_view>{"type", "child", "count", "endOnFailure"},
                          why, type))
                return false;
            if (out.kind == NodeKind::Repeater) {
                if (j.contains("count")) {
                    // The codec takes JSON integers only: 3 passes, 3.0 and "3" are refused, and
                    // -1 gets through the codec but fails the range test.
                    auto c = ValueCodec<int>::read(j["count"]);
                    if (!c || *c < 0) {
                        why = "Repeater: count is a whole number from 0";
                        return false;
                    }
                    out.count = *c;
                }
                if (j.contains("endOnFailure")) {
                    auto e = ValueCodec<bool>::read(j["endOnFailure"]);
                    if (!e) {
                        why = "Repeater: endOnFailure is a bool";
                        return false;
                    }
                    out.endOnFailure = *e;
                }
            }
            if (!j.contains("child")) {
                why = type + ": missing child";
                return false;
            }
            // A decorator keeps its single child in the same list as the composites, as element 0.
            out.children.resize(1);
            return read(j["child"], out.children[0], depth + 1, why);
        }
        // A leaf: only registered task types, never a path or anything else.
        out.kind = NodeKind::Leaf;
        out.task = TaskRegistry::isValidName(type) ? TaskRegistry::find(type) : nullptr;
        if (!out.task) {
            why = "unknown task type " + type;
            return false;
        }
        if (!onlyKeys(j, {"type", "fields"}, why, type)) return false;
        if (j.contains("fields")) {
            if (!j["fields"].is_object()) {
                why = type + ": fields must be an object";
                return false;
            }
            out.fields = j["fields"];
        }
        // Runs even when the node has no fields, as that is when a missing required field has to
        // be noticed.
        return checkFields(*out.task, out.fields, why);
    }

    bool checkFields(const TaskType& task, const nlohmann::json& fields, std::string& why) {
        // Unknown names are looked for first, so a misspelt required field is reported as unknown
        // rather than as missing.
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            bool known = false;
            for (auto& f : task.fields) known = known || f.name == it.key();
            if (!known) {
                why = fmt::format("{}: unknown field {}", task.name, it.key());
                return false;
            }
        }
        // Binding a scratch instance checks literals and bindings exactly as a tree will bind them.
        auto scratch = task.create();
        DeclarationBinder binder(variables, globals);
        for (auto& f : task.fields) {
            auto it = fields.find(f.name);
            // Only an absent key counts as missing. A field given as null is present and goes to
            // bind, which decides on it.
            if (it == fields.end()) {
                if (f.required) {
                    why = fmt::format("{}: missing field {}", task.name, f.name);
                    return false;
                }
                continue;
            }
            // bind knows neither the task nor the field it serves, so its reason is collected
            // apart and put behind both names.
            std::string fieldWhy;
            if (!f.bind(*scratch, *it, binder, fieldWhy)) {
                why = fmt::format("{}: field {}: {}", task.name, f.name, fieldWhy);
                return false;
            }
        }
        return true;
    }
};

// A deep copy of a declaration board.
void copyBoard(const Blackboard& from, Blackboard& to) {
    // Boards own their variables through unique pointers, so each one is cloned under its own
    // name. Variables are appended, so `to` should start empty.
    for (auto& v : from.all()) to.adopt(v->clone(v->name()));
}

} // namespace

bool TreeAsset::parse(const nlohmann::json& fields, std::string& why) {
    if (!fields.is_object()) {
        why = "fields must be an object";
        return false;
    }
    if (!onlyKeys(fields, {"variables", "globals", "root"}, why, "tree")) return false;
    // Filled as locals, so a failed parse leaves the asset with its earlier variables, globals and
    // tree. The reader refers to them, so they are moved out only after its last read.
    Blackboard variables, globals;
    if (fields.contains("variables") && !readDeclarations(fields["variables"], variables, why, "variable")) return false;
    if (fields.contains("globals") && !readDeclarations(fields["globals"], globals, why, "global")) return false;
    if (!fields.contains("root")) {
        why = "missing root";
        return false;
    }
    NodeReader reader{variables, globals};
    NodeDescription root;
    if (!reader.read(fields["root"], root, 1, why)) return false;
    // Nothing is kept until all of it has been read.
    variables_ = std::move(variables);
    globals_ = std::move(globals);
    root_ = std::move(root);
    nodeCount_ = reader.nodes;
    return true;
}

// The node tree is copied by plain assignment and isn't checked again, since it comes from an
// asset that already holds it.
std::shared_ptr<TreeAsset> TreeAsset::clone() const {
    auto copy = std::make_shared<TreeAsset>();
    copy->setAssetName(assetName());
    copyBoard(variables_, copy->variables_);
    copyBoard(globals_, copy->globals_);
    copy->root_ = root_;
    copy->nodeCount_ = nodeCount_;
    return copy;
}

std::shared_ptr<TreeAsset> TreeAsset::fromJson(const nlohmann::json& description, std::string name, std::string& why) {
    auto type = description.is_object() ? description.find("type") : description.end();
    // is_object is asked again so that `type` is dereferenced only when it points at an entry. A
    // type that isn't text compares unequal and is refused here too.
    if (!description.is_object() || type == description.end() || *type != "BehaviourTreeAsset") {
        why = "not a BehaviourTreeAsset";
        return nullptr;
    }
    auto asset = std::make_shared<TreeAsset>();
    asset->setAssetName(std::move(name));
    auto f = description.find("fields");
    // Absent fields are parsed as an empty object, so a description with only its type fails with
    // "missing root".
    if (!asset->parse(f != description.end() ? *f : nlohmann::json::object(), why)) return nullptr;
    return asset;
}

} // namespace bt
