#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

namespace engine {

class Object;

// Slot index + generation. Generation 0 is null; generations are unique for the whole process, so an id
// never resolves to a later object (not even one of a later engine).
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;

    bool isNull() const { return generation == 0; }
    friend bool operator==(ObjectId, ObjectId) = default;
};

namespace detail {
// Resolves through the current engine's registry; nullptr when the object is gone.
Object* resolveObject(ObjectId id);
} // namespace detail

// A handle to an engine object (a GameObject or a Component) that reads as null once the object is gone.
// Hold these across frames, never raw pointers.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object);
    Ref(T& object) : Ref(&object) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : id_(other.id()) {}

    T* get() const { return static_cast<T*>(detail::resolveObject(id_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    ObjectId id() const { return id_; }
    void reset() { id_ = {}; }

    // Downcast; null when the object is gone or not a U.
    template <class U>
    Ref<U> as() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    // A dead handle equals null, as game code expects.
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a.alive(); }
    template <class U>
    friend bool operator==(const Ref& a, const Ref<U>& b) {
        T* pa = a.get();
        U* pb = b.get();
        if (!pa || !pb) return !pa && !pb;
        return a.id_ == b.id();
    }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    ObjectId id_{};
};

} // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
    size_t operator()(const engine::Ref<T>& r) const noexcept {
        return std::hash<uint64_t>{}((uint64_t(r.id().index) << 32) | r.id().generation);
    }
};
