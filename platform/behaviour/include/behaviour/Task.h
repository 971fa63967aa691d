#pragma once
// The leaves of a behaviour tree: action and condition tasks, their fields, and the registry of task types
// that tree data names.

#include "behaviour/Variables.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {
class Engine;
}

namespace bt {

class Tree;
class Globals;

enum class Status { Success, Failure, Running };
std::string_view toString(Status status);

// Where a field's binding ("var" for the tree's variables, "global" for the shared ones) resolves. While an
// asset is checked only the declared types are known; while a tree is built the variables exist too.
class Binder {
public:
    virtual ~Binder() = default;
    virtual const VariableType* declared(bool global, std::string_view name) const = 0;
    // Null while only checking.
    virtual Variable* variable(bool global, std::string_view name) const = 0;
};

// A task field that reads a literal from the tree data or stays bound to a variable of its type:
// 2.5, or {"var": "speed"}, or {"global": "passingObj"}.
template <class T>
class Shared {
public:
    Shared() = default;
    Shared(T literal) : literal_(std::move(literal)) {}

    const T& get() const { return bound_ ? bound_->value : literal_; }
    // Writes through to the bound variable.
    void set(T value) {
        if (bound_) bound_->value = std::move(value);
        else literal_ = std::move(value);
    }
    bool isBound() const { return bound_ != nullptr; }

    bool bind(const nlohmann::json& j, const Binder& binder, std::string& why);

private:
    T literal_{};
    TypedVariable<T>* bound_ = nullptr;
};

// A field that must name a variable, of any type (SetVariable's target).
class AnyVariable {
public:
    Variable* get() const { return bound_; }
    const VariableType* type() const { return type_; }
    bool bind(const nlohmann::json& j, const Binder& binder, std::string& why);

private:
    Variable* bound_ = nullptr;
    const VariableType* type_ = nullptr;
};

// A literal or a bound variable whose type is that of another field (an AnyVariable).
class AnyValue {
public:
    const Variable* get() const { return bound_ ? bound_ : literal_.get(); }
    bool bind(const nlohmann::json& j, const VariableType& type, const Binder& binder, std::string& why);

private:
    std::unique_ptr<Variable> literal_;
    Variable* bound_ = nullptr;
};

// Parses `{"var": name}` / `{"global": name}`; false when j is no binding.
bool parseBinding(const nlohmann::json& j, bool& global, std::string& name);

// A task of a tree: started when the tree reaches it, updated each tick until it stops running, ended when
// it completes or its branch is aborted.
class Task {
public:
    virtual ~Task() = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    virtual void onStart() {}
    virtual Status onUpdate() = 0;
    virtual void onEnd() {}

    Tree& tree() const { return *tree_; }
    // The object the tree runs on.
    engine::GameObject& owner() const;
    engine::Engine& engine() const;
    // The tree's variables, and those shared by all trees.
    Blackboard& variables() const;
    Globals& globals() const;

    virtual bool isConditional() const = 0;

protected:
    Task() = default;

private:
    friend class Tree;
    Tree* tree_ = nullptr;
};

class ActionTask : public Task {
public:
    bool isConditional() const final { return false; }
};

class ConditionTask : public Task {
public:
    bool isConditional() const final { return true; }
};

// The fields a task class declares: `static void describe(bt::TaskSchema<T>& s)`. A field is a plain
// value (a literal only), a Shared<T>, an AnyVariable, or an AnyValue typed like an earlier AnyVariable.
// Fields are bound in declaration order.
struct TaskField {
    std::string name;
    bool required = false;
    std::function<bool(Task&, const nlohmann::json&, const Binder&, std::string&)> bind;
};

template <class T>
class TaskSchema {
public:
    explicit TaskSchema(std::vector<TaskField>& fields) : fields_(&fields) {}

    template <class C, class M>
    TaskSchema& field(std::string name, M C::*member);
    // An AnyValue that takes the type of the AnyVariable `like`.
    template <class C, class D>
    TaskSchema& field(std::string name, AnyValue C::*member, AnyVariable D::*like);

private:
    std::vector<TaskField>* fields_;
};

struct TaskType {
    std::string name;
    bool conditional = false;
    std::function<std::unique_ptr<Task>()> create;
    std::vector<TaskField> fields;
};

// Task classes by the name tree data gives them. Names are plain identifiers; the composite names are
// taken. Process-wide, like the engine's component types.
class TaskRegistry {
public:
    template <class T>
    static const TaskType* add(std::string name);
    static const TaskType* find(std::string_view name);
    // Letters, digits and '_', not starting with a digit, and not a composite's name.
    static bool isValidName(std::string_view name);

private:
    static const TaskType* insert(std::unique_ptr<TaskType> type);
};

// Registers the runtime's own types (tree asset, tree component, standard tasks); runs once.
void registerTypes();

// ---- inline templates

template <class T>
bool Shared<T>::bind(const nlohmann::json& j, const Binder& binder, std::string& why) {
    bool global = false;
    std::string name;
    if (parseBinding(j, global, name)) {
        const VariableType* want = VariableTypes::of<T>();
        const VariableType* have = binder.declared(global, name);
        if (!want) {
            why = "field type is not a registered variable type";
            return false;
        }
        if (!have) {
            why = (global ? "undeclared global " : "undeclared variable ") + name;
            return false;
        }
        if (have != want) {
            why = name + " is " + have->name + ", not " + want->name;
            return false;
        }
        bound_ = static_cast<TypedVariable<T>*>(binder.variable(global, name));
        return true;
    }
    auto value = ValueCodec<T>::read(j);
    if (!value) {
        why = "not a literal of " + typeNameOf<T>();
        return false;
    }
    literal_ = std::move(*value);
    bound_ = nullptr;
    return true;
}

template <class M>
struct IsShared : std::false_type {};
template <class V>
struct IsShared<Shared<V>> : std::true_type {};

template <class T>
template <class C, class M>
TaskSchema<T>& TaskSchema<T>::field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    M T::*m = member;
    TaskField f{std::move(name), std::is_same_v<M, AnyVariable>, {}};
    f.bind = [m](Task& task, const nlohmann::json& j, const Binder& binder, std::string& why) -> bool {
        M& target = static_cast<T&>(task).*m;
        if constexpr (IsShared<M>::value || std::is_same_v<M, AnyVariable>) {
            return target.bind(j, binder, why);
        } else {
            auto value = ValueCodec<M>::read(j);
            if (!value) {
                why = "not a literal of its type";
                return false;
            }
            target = std::move(*value);
            return true;
        }
    };
    fields_->push_back(std::move(f));
    return *this;
}

template <class T>
template <class C, class D>
TaskSchema<T>& TaskSchema<T>::field(std::string name, AnyValue C::*member, AnyVariable D::*like) {
    AnyValue T::*m = member;
    AnyVariable T::*l = like;
    TaskField f{std::move(name), true, {}};
    f.bind = [m, l](Task& task, const nlohmann::json& j, const Binder& binder, std::string& why) -> bool {
        const VariableType* type = (static_cast<T&>(task).*l).type();
        if (!type) {
            why = "its variable is not set";
            return false;
        }
        return (static_cast<T&>(task).*m).bind(j, *type, binder, why);
    };
    fields_->push_back(std::move(f));
    return *this;
}

template <class T>
const TaskType* TaskRegistry::add(std::string name) {
    static_assert(std::is_base_of_v<ActionTask, T> || std::is_base_of_v<ConditionTask, T>,
                  "a task derives from bt::ActionTask or bt::ConditionTask");
    auto t = std::make_unique<TaskType>();
    t->name = std::move(name);
    t->conditional = std::is_base_of_v<ConditionTask, T>;
    t->create = [] { return std::unique_ptr<Task>(std::make_unique<T>()); };
    if constexpr (requires(TaskSchema<T>& s) { T::describe(s); }) {
        TaskSchema<T> s(t->fields);
        T::describe(s);
    }
    return insert(std::move(t));
}

} // namespace bt
