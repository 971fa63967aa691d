#pragma once

#include "engine/Ref.h"

#include <string>

namespace engine {

class Engine;

// The common base of what the registry knows: scene objects and components.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    ObjectId id() const { return id_; }
    // Set once destroy was asked for (the object lives on until the end of the frame).
    bool isDestroying() const { return destroying_; }

private:
    friend class Engine;
    friend class GameObject;
    friend class Component;
    friend class SceneManager;
    ObjectId id_{};
    bool destroying_ = false;
};

template <class T>
Ref<T>::Ref(T* object) : id_(object ? static_cast<const Object*>(object)->id() : ObjectId{}) {}

} // namespace engine
