/*
 * Reads JSON values strictly into C++ types, keeps the table of variable types, and implements the
 * boards that hold named variables. A type can be found by its name, as JSON gives it, or by its
 * C++ type, and both lead to the same entry. Boards rely on that: they compare types by address.
 */
#include "behaviour/Variables.h"

#include "engine/Log.h"

#include <cmath>
#include <map>
#include <unordered_map>

namespace bt {

std::optional<int> ValueCodec<int>::read(const nlohmann::json& j) {
    if (j.is_number_integer()) {
        // Read wide and then range-checked, so 2147483648 is refused instead of wrapping to a
        // negative int.
        auto v = j.get<int64_t>();
        if (v >= INT32_MIN && v <= INT32_MAX) return int(v);
    }
    return std::nullopt;
}

std::optional<float> ValueCodec<float>::read(const nlohmann::json& j) {
    if (!j.is_number()) return std::nullopt;
    float v = j.get<float>();
    // Tested after narrowing: 1e39 is finite as a double but becomes infinite as a float.
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<bool> ValueCodec<bool>::read(const nlohmann::json& j) {
    if (j.is_boolean()) return j.get<bool>();
    return std::nullopt;
}

std::optional<std::string> ValueCodec<std::string>::read(const nlohmann::json& j) {
    if (j.is_string()) return j.get<std::string>();
    return std::nullopt;
}

std::optional<glm::vec3> ValueCodec<glm::vec3>::read(const nlohmann::json& j) {
    if (!j.is_array() || j.size() != 3) return std::nullopt;
    glm::vec3 v;
    for (int i = 0; i < 3; ++i) {
        auto c = ValueCodec<float>::read(j[size_t(i)]);
        // One bad component refuses the whole vector.
        if (!c) return std::nullopt;
        v[i] = *c;
    }
    return v;
}

namespace {
struct TypeTable {
    // Owns the types; both maps point into it. Each type sits in its own allocation, so those
    // pointers survive growth of the vector.
    std::vector<std::unique_ptr<VariableType>> all;
    std::map<std::string, VariableType*, std::less<>> byName;
    std::unordered_map<std::type_index, VariableType*> byType;
};

void addBuiltIns() {
    VariableTypes::add<engine::Ref<engine::GameObject>>("object");
    VariableTypes::add<int>("int");
    VariableTypes::add<float>("float");
    VariableTypes::add<bool>("bool");
    VariableTypes::add<std::string>("text");
    VariableTypes::add<glm::vec3>("vector");
}

bool builtInsAdded = false;

TypeTable& table() {
    static TypeTable t;
    if (!builtInsAdded) {   // a plain flag: adding the built-ins comes back here
        // Set before the call, or each nested entry would start adding the built-ins again without
        // end.
        builtInsAdded = true;
        addBuiltIns();
    }
    return t;
}
} // namespace

const VariableType& VariableTypes::insert(std::unique_ptr<VariableType> type) {
    auto& t = table();
    // The C++ type decides first: adding int again as "number" returns the "int" entry, and
    // "number" stays unknown.
    if (auto it = t.byType.find(type->type); it != t.byType.end()) return *it->second;   // registered once
    if (auto it = t.byName.find(type->name); it != t.byName.end()) {
        engine::Log::warningf("Variable type name registered twice: {}", type->name);
        return *it->second;
    }
    // Taken before the move, which leaves `type` empty.
    VariableType* p = type.get();
    t.all.push_back(std::move(type));
    t.byName[p->name] = p;
    t.byType[p->type] = p;
    return *p;
}

const VariableType* VariableTypes::find(std::string_view name) {
    auto& t = table();
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second;
}

const VariableType* VariableTypes::find(std::type_index type) {
    auto& t = table();
    auto it = t.byType.find(type);
    return it == t.byType.end() ? nullptr : it->second;
}

void Variable::refuse(std::string_view given) const {
    engine::Log::warningf("Variable {} is {}, not {}", name_, type_->name, given);
}

Variable* Blackboard::find(std::string_view name) const {
    // A linear search where the first match wins.
    for (auto& v : variables_)
        if (v->name() == name) return v.get();
    return nullptr;
}

Variable* Blackboard::declare(std::string_view name, const VariableType& type) {
    if (Variable* v = find(name)) {
        // Declaring the same name and type again returns the existing variable with its value
        // untouched; another type gives null.
        if (&v->type() == &type) return v;
        engine::Log::warningf("Variable {} is {}, not {}", name, v->type().name, type.name);
        return nullptr;
    }
    return &adopt(type.make(std::string(name)));
}

// Doesn't look for the name, so a second variable of the same name would be hidden from find by
// the first.
Variable& Blackboard::adopt(std::unique_ptr<Variable> variable) {
    variables_.push_back(std::move(variable));
    return *variables_.back();
}

engine::GameObject* Blackboard::getObject(std::string_view name) const {
    const auto* ref = get<engine::Ref<engine::GameObject>>(name);
    // Null covers both a variable that get didn't deliver and a reference without an object.
    return ref ? ref->get() : nullptr;
}

} // namespace bt
