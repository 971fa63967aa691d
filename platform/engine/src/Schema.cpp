/*
 * Turns objects into JSON and back through a table of named fields per type, and keeps two
 * process-wide registries, one for component types and one for data asset types. Both registries
 * share one insertion template and answer lookups by name or by C++ type. The two path functions
 * at the end are inverses: one writes an object as a path below a root, the other finds it again
 * from that path.
 */
#include "engine/Schema.h"

#include "engine/GameObject.h"
#include "engine/Log.h"

#include <map>
#include <unordered_map>

namespace engine {

const FieldSet::Field* FieldSet::find(std::string_view name) const {
    for (auto& f : fields_)
        if (f.name == name) return &f;
    return nullptr;
}

// A replaced field keeps the position of the first declaration, so read() still visits fields in
// the order they first appeared.
void FieldSet::add(Field f) {
    for (auto& existing : fields_)
        if (existing.name == f.name) {   // a subclass redeclaring a field replaces it
            existing = std::move(f);
            return;
        }
    fields_.push_back(std::move(f));
}

// A key missing from the JSON leaves the member as it was. An exception from one field costs only
// that field: it is logged with the owner's name and the loop goes on.
void FieldSet::read(void* object, const nlohmann::json& j, const FieldContext& ctx, std::string_view owner) const {
    if (!j.is_object()) return;
    for (auto& f : fields_) {
        auto it = j.find(f.name);
        if (it == j.end()) continue;
        try {
            f.read(object, *it, ctx);
        } catch (const std::exception& e) {
            Log::warningf("{}: field {} not read: {}", owner, f.name, e.what());
        }
    }
}

nlohmann::json FieldSet::write(const void* object, const FieldContext& ctx) const {
    nlohmann::json out = nlohmann::json::object();
    for (auto& f : fields_) out[f.name] = f.write(object, ctx);
    return out;
}

namespace {
// `all` owns the types and both maps hold plain pointers into it. The unique_ptrs keep those
// addresses fixed while the vector grows, which also lets insert() hand out lasting references.
template <class T>
struct TypeTable {
    std::vector<std::unique_ptr<T>> all;
    std::map<std::string, T*, std::less<>> byName;
    std::unordered_map<std::type_index, T*> byType;
};
// The table is built on first use, so types may be registered during static initialisation in
// whatever order that runs.
TypeTable<ComponentType>& components() {
    static TypeTable<ComponentType> t;
    return t;
}
TypeTable<DataAssetType>& assets() {
    static TypeTable<DataAssetType> t;
    return t;
}
template <class T>
const T& insertInto(TypeTable<T>& table, std::unique_ptr<T> t) {
    if (auto it = table.byType.find(t->type); it != table.byType.end()) return *it->second;   // registered once
    // The later type takes over the name; the earlier one can then be found only by its C++ type.
    if (table.byName.count(t->name)) Log::warningf("Type name registered twice: {}", t->name);
    T* p = t.get();
    table.all.push_back(std::move(t));
    table.byName[p->name] = p;
    table.byType[p->type] = p;
    return *p;
}
} // namespace

const ComponentType& ComponentTypes::insert(std::unique_ptr<ComponentType> t) { return insertInto(components(), std::move(t)); }

const ComponentType* ComponentTypes::find(std::string_view name) {
    auto& t = components();
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second;
}

const ComponentType* ComponentTypes::find(std::type_index type) {
    auto& t = components();
    auto it = t.byType.find(type);
    return it == t.byType.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentTypes::names() {
    std::vector<std::string> out;
    for (auto& [n, t] : components().byName) out.push_back(n);
    return out;
}

const DataAssetType& DataAssetTypes::insert(std::unique_ptr<DataAssetType> t) { return insertInto(assets(), std::move(t)); }

const DataAssetType* DataAssetTypes::find(std::string_view name) {
    auto& t = assets();
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second;
}

const DataAssetType* DataAssetTypes::find(std::type_index type) {
    auto& t = assets();
    auto it = t.byType.find(type);
    return it == t.byType.end() ? nullptr : it->second;
}

// Climbs from the object to the root, putting each name in front: a Hand under Arm under the root
// gives "Arm/Hand". The root itself gives an empty string, which differs from the null returned
// for no path.
nlohmann::json detail::pathFromRoot(const GameObject* root, const GameObject* object) {
    if (!root || !object) return nullptr;
    std::string path;
    for (const Transform* t = &object->transform(); t; t = t->parent()) {
        if (&t->gameObject() == root) return path;
        path = path.empty() ? t->gameObject().name() : t->gameObject().name() + "/" + path;
    }
    return nullptr;   // outside the tree: not kept
}

GameObject* detail::objectAtPath(GameObject* root, const nlohmann::json& path) {
    if (!root || !path.is_string()) return nullptr;
    const auto& p = path.get_ref<const std::string&>();
    if (p.empty()) return root;
    Transform* t = root->transform().find(p);
    return t ? &t->gameObject() : nullptr;
}

} // namespace engine
