#pragma once
// Screens that find their widgets by object name anywhere under their root.

#include <engine/GameObject.h>
#include <engine/Transform.h>

#include <string_view>

namespace game {

template <class T>
T* findNamedUnder(engine::GameObject& root, std::string_view name) {
    for (engine::Transform* child : root.transform().children()) {
        engine::GameObject& o = child->gameObject();
        if (o.name() == name)
            if (T* found = o.getComponent<T>()) return found;
        if (T* found = findNamedUnder<T>(o, name)) return found;
    }
    return nullptr;
}

} // namespace game
