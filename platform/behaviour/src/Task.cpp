/*
 * Connects task fields to variables or literals, and keeps the table of task types by name. A
 * field's JSON is first tried as a binding to a tree variable or a global; for a value field,
 * anything else is read as a literal of the expected type. registerTypes() fills the tables once,
 * and lookups call it first, so the built-in types are present whatever the order of static
 * initialisation.
 */
#include "behaviour/Task.h"

#include "behaviour/Tasks.h"
#include "behaviour/Tree.h"
#include "behaviour/TreeAsset.h"

#include "engine/Engine.h"
#include "engine/Log.h"

#include <map>

namespace bt {

std::string_view toString(Status status) {
    switch (status) {
    case Status::Success: return "Success";
    case Status::Failure: return "Failure";
    case Status::Running: return "Running";
    }
    return "?";
}

// Accepts an object with exactly one key: {"var": "hp"} gives global = false and name = "hp",
// {"global": "alarm"} gives global = true. The outputs are written only on success.
bool parseBinding(const nlohmann::json& j, bool& global, std::string& name) {
    if (!j.is_object() || j.size() != 1) return false;
    auto it = j.begin();
    if ((it.key() != "var" && it.key() != "global") || !it->is_string() || it->get_ref<const std::string&>().empty())
        return false;
    global = it.key() == "global";
    name = it->get<std::string>();
    return true;
}

bool AnyVariable::bind(const nlohmann::json& j, const Binder& binder, std::string& why) {
    bool global = false;
    std::string name;
    if (!parseBinding(j, global, name)) {
        why = "must name a variable";
        return false;
    }
    type_ = binder.declared(global, name);
    if (!type_) {
        why = (global ? "undeclared global " : "undeclared variable ") + name;
        return false;
    }
    bound_ = binder.variable(global, name);
    return true;
}

// On success either bound_ or literal_ is set and the other is cleared. On failure both keep what
// they had, and `why` holds the reason.
bool AnyValue::bind(const nlohmann::json& j, const VariableType& type, const Binder& binder, std::string& why) {
    bool global = false;
    std::string name;
    if (parseBinding(j, global, name)) {
        const VariableType* have = binder.declared(global, name);
        if (!have) {
            why = (global ? "undeclared global " : "undeclared variable ") + name;
            return false;
        }
        // Types are compared by address, as TypedVariable::assign does, so both sides must come
        // from the same registry entry.
        if (have != &type) {
            why = name + " is " + have->name + ", not " + type.name;
            return false;
        }
        bound_ = binder.variable(global, name);
        literal_.reset();
        return true;
    }
    auto v = type.make("literal");
    if (!type.read(*v, j)) {
        why = "not a literal of " + type.name;
        return false;
    }
    literal_ = std::move(v);
    bound_ = nullptr;
    return true;
}

engine::GameObject& Task::owner() const { return tree_->gameObject(); }
engine::Engine& Task::engine() const { return tree_->engine(); }
Blackboard& Task::variables() const { return tree_->variables(); }
Globals& Task::globals() const { return tree_->globals(); }

namespace {
constexpr std::string_view COMPOSITES[] = {"Sequence", "Selector", "Parallel", "Inverter", "Repeater"};

// `all` owns the types and byName points into them. std::less<> allows a lookup by string_view
// without building a string.
struct TaskTable {
    std::vector<std::unique_ptr<TaskType>> all;
    std::map<std::string, const TaskType*, std::less<>> byName;
};
// Created at first use, so static initialisers in other source files can register tasks before
// this one's have run.
TaskTable& tasks() {
    static TaskTable t;
    return t;
}
} // namespace

// Allows 1 to 64 ASCII letters, digits and underscores, not starting with a digit, and reserves
// the composite names: "Seek2" passes, "2Seek" and "Parallel" do not.
bool TaskRegistry::isValidName(std::string_view name) {
    if (name.empty() || name.size() > 64 || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    for (auto composite : COMPOSITES)
        if (name == composite) return false;
    return true;
}

// Returns null for a refused name. For a name already taken, the first registration stays, its
// entry is returned and the new type is dropped.
const TaskType* TaskRegistry::insert(std::unique_ptr<TaskType> type) {
    if (!isValidName(type->name)) {
        engine::Log::errorf("Task type name refused: {}", type->name);
        return nullptr;
    }
    auto& t = tasks();
    if (auto it = t.byName.find(type->name); it != t.byName.end()) {
        engine::Log::warningf("Task type registered twice: {}", type->name);
        return it->second;
    }
    const TaskType* p = type.get();
    t.all.push_back(std::move(type));
    t.byName[p->name] = p;
    return p;
}

const TaskType* TaskRegistry::find(std::string_view name) {
    registerTypes();
    auto& t = tasks();
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second;
}

void registerTypes() {
    static bool done = false;
    if (done) return;
    // Set before the registrations, so that a call made from within them would return at once.
    done = true;
    engine::DataAssetTypes::add<TreeAsset>("BehaviourTreeAsset");
    engine::ComponentTypes::add<Tree>("BehaviourTree");
    engine::ComponentTypes::add<TreeSystem>("BehaviourTreeSystem");
    TaskRegistry::add<Seek>("Seek");
    TaskRegistry::add<Flee>("Flee");
    TaskRegistry::add<Wander>("Wander");
    TaskRegistry::add<Wait>("Wait");
    TaskRegistry::add<WithinDistance>("WithinDistance");
    TaskRegistry::add<SetVariable>("SetVariable");
    TaskRegistry::add<RandomChance>("RandomChance");
    TaskRegistry::add<HasReceivedEvent>("HasReceivedEvent");
}

// Linking the runtime makes its asset, component and task types known to templates and resources.
static const bool registered = (registerTypes(), true);

} // namespace bt
