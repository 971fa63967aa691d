#pragma once
// Templates named by the server or other players are taken only when they are of the expected kind: the
// root of the template carries a component of class T (or a subclass). Anything else is refused before a
// single object is built.

#include "engine/Resources.h"

#include <memory>
#include <string_view>
#include <typeinfo>

namespace game {

// True when the tree's root lists a registered component type whose instances are Ts.
bool templateRootHasKind(const engine::Template& tmpl, bool (*isKind)(const engine::Component&));

// The template of that name when its root is a T; none otherwise (a line in the log says why).
template <class T>
std::shared_ptr<const engine::Template> templateOfKind(std::string_view name, std::string_view kind);

// A copy of that template at the pose, named `name`, when its root is a T; none otherwise.
template <class T>
T* instantiateOfKind(std::string_view name, std::string_view kind);

std::shared_ptr<const engine::Template> findTemplateOfKind(std::string_view name, std::string_view kind,
                                                           bool (*isKind)(const engine::Component&));
engine::GameObject* instantiateTemplate(const engine::Template& tmpl, std::string_view name);

template <class T>
std::shared_ptr<const engine::Template> templateOfKind(std::string_view name, std::string_view kind) {
    return findTemplateOfKind(name, kind, [](const engine::Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
}

template <class T>
T* instantiateOfKind(std::string_view name, std::string_view kind) {
    auto tmpl = templateOfKind<T>(name, kind);
    if (!tmpl) return nullptr;
    engine::GameObject* go = instantiateTemplate(*tmpl, name);
    return go ? go->getComponent<T>() : nullptr;
}

} // namespace game
