#pragma once
// Typed, named variables of the behaviour trees: each tree's own, and the globals every tree shares.

#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/Ref.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace bt {

class Variable;

// How a literal of a variable type is read from tree data. Strict: a number is no text, a float no int.
// Handles (engine::Ref) take only null; a registered type without a reader takes no literal.
template <class T>
struct ValueCodec {
    static std::optional<T> read(const nlohmann::json& j) {
        if constexpr (requires { j.get<T>(); }) {
            try {
                return j.get<T>();
            } catch (const std::exception&) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
};
template <> struct ValueCodec<int> { static std::optional<int> read(const nlohmann::json& j); };
template <> struct ValueCodec<float> { static std::optional<float> read(const nlohmann::json& j); };
template <> struct ValueCodec<bool> { static std::optional<bool> read(const nlohmann::json& j); };
template <> struct ValueCodec<std::string> { static std::optional<std::string> read(const nlohmann::json& j); };
template <> struct ValueCodec<glm::vec3> { static std::optional<glm::vec3> read(const nlohmann::json& j); };
template <class U>
struct ValueCodec<engine::Ref<U>> {
    static std::optional<engine::Ref<U>> read(const nlohmann::json& j) {
        if (j.is_null()) return engine::Ref<U>();
        return std::nullopt;
    }
};

// A registered variable type: its name in tree data and how to make a variable of it.
struct VariableType {
    std::string name;
    std::type_index type;
    std::function<std::unique_ptr<Variable>(std::string name)> make;
    // Sets the variable from a literal; false when the literal does not fit.
    std::function<bool(Variable&, const nlohmann::json&)> read;
};

// Variable types by name. Built in: "object" (engine::Ref<engine::GameObject>), "int", "float", "bool",
// "text" (std::string), "vector" (glm::vec3). The game adds its own, such as a fighter handle.
class VariableTypes {
public:
    template <class T>
    static const VariableType& add(std::string name);
    static const VariableType* find(std::string_view name);
    template <class T>
    static const VariableType* of() { return find(std::type_index(typeid(T))); }
    static const VariableType* find(std::type_index type);

private:
    static const VariableType& insert(std::unique_ptr<VariableType> type);
};

// The name of T's variable type, or a description when T is not registered.
template <class T>
std::string typeNameOf();

// One named variable of a registered type.
class Variable {
public:
    Variable(std::string name, const VariableType& type) : name_(std::move(name)), type_(&type) {}
    virtual ~Variable() = default;
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

    const std::string& name() const { return name_; }
    const VariableType& type() const { return *type_; }
    template <class T>
    bool is() const { return type_->type == std::type_index(typeid(T)); }

    // The value when the variable is of type T, else null.
    template <class T>
    const T* get() const;
    // Refused, with a warning, when T is not the variable's type.
    template <class T>
    bool set(T value);
    // Takes the value of a variable of the same type (false otherwise).
    virtual bool assign(const Variable& other) = 0;
    virtual std::unique_ptr<Variable> clone(std::string name) const = 0;

protected:
    void refuse(std::string_view given) const;

private:
    std::string name_;
    const VariableType* type_;
};

template <class T>
class TypedVariable final : public Variable {
public:
    TypedVariable(std::string name, const VariableType& type) : Variable(std::move(name), type) {}
    T value{};

    bool assign(const Variable& other) override {
        if (&other.type() != &type()) return false;
        value = static_cast<const TypedVariable&>(other).value;
        return true;
    }
    std::unique_ptr<Variable> clone(std::string name) const override {
        auto v = std::make_unique<TypedVariable>(std::move(name), type());
        v->value = value;
        return v;
    }
};

template <class T>
const T* Variable::get() const {
    return is<T>() ? &static_cast<const TypedVariable<T>*>(this)->value : nullptr;
}

template <class T>
bool Variable::set(T value) {
    if (!is<T>()) {
        refuse(typeNameOf<T>());
        return false;
    }
    static_cast<TypedVariable<T>*>(this)->value = std::move(value);
    return true;
}

// Named variables. Declared once with a type; looked up by name; set only with a value of their type.
class Blackboard {
public:
    Blackboard() = default;
    Blackboard(const Blackboard&) = delete;
    Blackboard& operator=(const Blackboard&) = delete;
    Blackboard(Blackboard&&) = default;
    Blackboard& operator=(Blackboard&&) = default;

    // None when no variable of that name is declared.
    Variable* find(std::string_view name) const;
    // Declares a variable of `type`, or returns the one already declared when its type is the same;
    // null (with a warning) when the name is taken by another type.
    Variable* declare(std::string_view name, const VariableType& type);
    template <class T>
    TypedVariable<T>* declare(std::string_view name, T initial = T{});
    // Adopts a made variable (its name must be free).
    Variable& adopt(std::unique_ptr<Variable> variable);

    // False when undeclared, or (with a warning) when the value is of another type.
    template <class T>
    bool set(std::string_view name, T value) {
        Variable* v = find(name);
        return v && v->set(std::move(value));
    }
    bool set(std::string_view name, const char* text) { return set(name, std::string(text)); }
    bool set(std::string_view name, engine::GameObject* object) { return set(name, engine::Ref<engine::GameObject>(object)); }
    bool set(std::string_view name, engine::GameObject& object) { return set(name, engine::Ref<engine::GameObject>(object)); }

    // The value when declared with type T, else null.
    template <class T>
    const T* get(std::string_view name) const {
        Variable* v = find(name);
        return v ? v->get<T>() : nullptr;
    }
    // An object variable's object; null when undeclared, unset or destroyed.
    engine::GameObject* getObject(std::string_view name) const;

    size_t size() const { return variables_.size(); }
    const std::vector<std::unique_ptr<Variable>>& all() const { return variables_; }

private:
    std::vector<std::unique_ptr<Variable>> variables_;
};

// The variables every tree of an engine shares (TreeSystem::globals).
class Globals : public Blackboard {};

// ---- inline templates

template <class T>
const VariableType& VariableTypes::add(std::string name) {
    auto t = std::make_unique<VariableType>(VariableType{
        std::move(name), std::type_index(typeid(T)), {}, {}});
    const VariableType* self = t.get();
    t->make = [self](std::string n) -> std::unique_ptr<Variable> { return std::make_unique<TypedVariable<T>>(std::move(n), *self); };
    t->read = [](Variable& v, const nlohmann::json& j) {
        auto value = ValueCodec<T>::read(j);
        return value && v.set<T>(std::move(*value));
    };
    return insert(std::move(t));
}

template <class T>
std::string typeNameOf() {
    const VariableType* t = VariableTypes::of<T>();
    return t ? t->name : std::string("an unregistered type");
}

template <class T>
TypedVariable<T>* Blackboard::declare(std::string_view name, T initial) {
    const VariableType* type = VariableTypes::of<T>();
    if (!type) return nullptr;
    Variable* v = declare(name, *type);
    if (!v) return nullptr;
    auto* typed = static_cast<TypedVariable<T>*>(v);
    typed->value = std::move(initial);
    return typed;
}

} // namespace bt
