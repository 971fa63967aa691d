#pragma once

#include "engine/Json.h"
#include "engine/Ref.h"

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <optional>
#include <vector>

namespace engine {

class Component;
class Engine;
class GameObject;
struct Template;

// What a field codec may need besides the value: the tree being read or written (for references inside
// it) and the engine (for assets).
struct FieldContext {
    Engine* engine = nullptr;
    GameObject* root = nullptr;
};

// How one field type is read from and written to JSON. The default uses nlohmann's to_json/from_json,
// so a type with those functions works; specialise FieldCodec for types that need the context.
template <class V>
struct FieldCodec {
    static void read(V& value, const nlohmann::json& j, const FieldContext&) { j.get_to(value); }
    static nlohmann::json write(const V& value, const FieldContext&) { return nlohmann::json(value); }
};

// An optional value: JSON null (or an absent field) is none.
template <class V>
struct FieldCodec<std::optional<V>> {
    static void read(std::optional<V>& value, const nlohmann::json& j, const FieldContext& ctx) {
        if (j.is_null()) {
            value.reset();
            return;
        }
        V v{};
        FieldCodec<V>::read(v, j, ctx);
        value = std::move(v);
    }
    static nlohmann::json write(const std::optional<V>& value, const FieldContext& ctx) {
        return value ? FieldCodec<V>::write(*value, ctx) : nlohmann::json(nullptr);
    }
};

// A reference to an object inside the same tree, stored as its path from the tree's root ("" = the root,
// "a/b" = descendant); null as JSON null.
template <class T>
struct FieldCodec<Ref<T>>;

// The serialised fields of one class, declared once.
class FieldSet {
public:
    struct Field {
        std::string name;
        std::function<void(void*, const nlohmann::json&, const FieldContext&)> read;
        std::function<nlohmann::json(const void*, const FieldContext&)> write;
    };

    const std::vector<Field>& fields() const { return fields_; }
    const Field* find(std::string_view name) const;
    // Reads the fields present in `j` (an object); a field of the wrong type is left as it was and warned
    // about under `owner`.
    void read(void* object, const nlohmann::json& j, const FieldContext& ctx, std::string_view owner) const;
    nlohmann::json write(const void* object, const FieldContext& ctx) const;
    void add(Field f);

private:
    std::vector<Field> fields_;
};

// Handed to a class's `static void describe(engine::Schema<T>&)`.
template <class T>
class Schema {
public:
    explicit Schema(FieldSet& set) : set_(&set) {}

    template <class C, class M>
    Schema& field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        M T::*m = member;
        set_->add({std::move(name),
                   [m](void* o, const nlohmann::json& j, const FieldContext& ctx) {
                       FieldCodec<M>::read(static_cast<T*>(o)->*m, j, ctx);
                   },
                   [m](const void* o, const FieldContext& ctx) {
                       return FieldCodec<M>::write(static_cast<const T*>(o)->*m, ctx);
                   }});
        return *this;
    }

    // A field whose reading does work on the object (a named asset loaded as the field is set).
    template <class Read, class Write>
    Schema& property(std::string name, Read read, Write write) {
        set_->add({std::move(name),
                   [read](void* o, const nlohmann::json& j, const FieldContext& ctx) { read(*static_cast<T*>(o), j, ctx); },
                   [write](const void* o, const FieldContext& ctx) -> nlohmann::json {
                       return write(*static_cast<const T*>(o), ctx);
                   }});
        return *this;
    }

    // The fields of a base class B, declared by B::describe.
    template <class B>
    Schema& inherit() {
        static_assert(std::is_base_of_v<B, T>);
        FieldSet base;
        Schema<B> s(base);
        B::describe(s);
        for (auto& f : base.fields()) {
            set_->add({f.name,
                       [r = f.read](void* o, const nlohmann::json& j, const FieldContext& ctx) {
                           r(static_cast<B*>(static_cast<T*>(o)), j, ctx);
                       },
                       [w = f.write](const void* o, const FieldContext& ctx) {
                           return w(static_cast<const B*>(static_cast<const T*>(o)), ctx);
                       }});
        }
        return *this;
    }

private:
    FieldSet* set_;
};

template <class T>
concept Described = requires(Schema<T>& s) { T::describe(s); };

template <class T>
concept SelfParsed = requires(T& t, const nlohmann::json& j, std::string& why) {
    { t.parse(j, why) } -> std::convertible_to<bool>;
};

// A registered component class.
struct ComponentType {
    std::string name;
    std::type_index type;
    std::function<std::unique_ptr<Component>()> create;
    uint8_t hooks = 0;
    FieldSet fields;
};

// Component classes by name, for templates, scene files and adding by name. Process-wide: types do not
// change between engines.
class ComponentTypes {
public:
    template <class T>
    static const ComponentType& add(std::string name);
    static const ComponentType* find(std::string_view name);
    static const ComponentType* find(std::type_index type);
    static std::vector<std::string> names();

private:
    static const ComponentType& insert(std::unique_ptr<ComponentType> t);
};

// Data assets: serialised data objects not attached to a scene object (configuration and the like).
class DataAsset {
public:
    virtual ~DataAsset() = default;
    const std::string& assetName() const { return assetName_; }

protected:
    // Copies made at run time (clones) name themselves.
    void setAssetName(std::string name) { assetName_ = std::move(name); }

private:
    friend class Resources;
    std::string assetName_;
};

struct DataAssetType {
    std::string name;
    std::type_index type;
    std::function<std::shared_ptr<DataAsset>()> create;
    FieldSet fields;
    // Set for classes with `bool parse(const nlohmann::json& fields, std::string& why)`: they read their
    // fields themselves, strictly, and a false rejects the whole asset.
    std::function<bool(DataAsset&, const nlohmann::json&, std::string&)> parse;
};

class DataAssetTypes {
public:
    template <class T>
    static const DataAssetType& add(std::string name);
    static const DataAssetType* find(std::string_view name);
    static const DataAssetType* find(std::type_index type);

private:
    static const DataAssetType& insert(std::unique_ptr<DataAssetType> t);
};

} // namespace engine

// Implementation of the templates above needs GameObject.
#include "engine/GameObject.h"

namespace engine {

template <class T>
const ComponentType& ComponentTypes::add(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    auto t = std::make_unique<ComponentType>(ComponentType{std::move(name), std::type_index(typeid(T)),
                                                           [] { return std::unique_ptr<Component>(std::make_unique<T>()); },
                                                           Component::hooksOf<T>(), {}});
    if constexpr (Described<T>) {
        Schema<T> s(t->fields);
        T::describe(s);
    }
    return insert(std::move(t));
}

template <class T>
const DataAssetType& DataAssetTypes::add(std::string name) {
    static_assert(std::is_base_of_v<DataAsset, T>);
    auto t = std::make_unique<DataAssetType>(DataAssetType{std::move(name), std::type_index(typeid(T)),
                                                           [] { return std::shared_ptr<DataAsset>(std::make_shared<T>()); }, {}, {}});
    if constexpr (Described<T>) {
        Schema<T> s(t->fields);
        T::describe(s);
    }
    if constexpr (SelfParsed<T>)
        t->parse = [](DataAsset& a, const nlohmann::json& j, std::string& why) { return static_cast<T&>(a).parse(j, why); };
    return insert(std::move(t));
}

namespace detail {
nlohmann::json pathFromRoot(const GameObject* root, const GameObject* object);
GameObject* objectAtPath(GameObject* root, const nlohmann::json& path);
} // namespace detail

template <class T>
struct FieldCodec<Ref<T>> {
    static void read(Ref<T>& value, const nlohmann::json& j, const FieldContext& ctx) {
        GameObject* go = detail::objectAtPath(ctx.root, j);
        if constexpr (std::is_same_v<T, GameObject>) value = Ref<T>(go);
        else value = Ref<T>(go ? go->template getComponent<T>() : nullptr);
    }
    static nlohmann::json write(const Ref<T>& value, const FieldContext& ctx) {
        T* p = value.get();
        if (!p) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>) return detail::pathFromRoot(ctx.root, p);
        else return detail::pathFromRoot(ctx.root, &p->gameObject());
    }
};

// A list of references inside the same tree.
template <class T>
struct FieldCodec<std::vector<Ref<T>>> {
    static void read(std::vector<Ref<T>>& value, const nlohmann::json& j, const FieldContext& ctx) {
        value.clear();
        for (const nlohmann::json& e : j.get_ref<const nlohmann::json::array_t&>()) {
            Ref<T> r;
            FieldCodec<Ref<T>>::read(r, e, ctx);
            value.push_back(r);
        }
    }
    static nlohmann::json write(const std::vector<Ref<T>>& value, const FieldContext& ctx) {
        nlohmann::json out = nlohmann::json::array();
        for (const Ref<T>& r : value) out.push_back(FieldCodec<Ref<T>>::write(r, ctx));
        return out;
    }
};

} // namespace engine
