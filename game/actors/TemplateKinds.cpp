/*
 * Finds templates by name, checks their kind and builds objects from them. The check reads the
 * root's component list and tests a throwaway instance of each registered type, so a template of
 * the wrong kind is turned away before its object tree is built.
 */
#include "actors/TemplateKinds.h"

#include "actors/ZELMMOItem.h"
#include "core/ResourceNamed.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Schema.h"

namespace game {

bool templateRootHasKind(const engine::Template& tmpl, bool (*isKind)(const engine::Component&)) {
    const auto& tree = tmpl.tree;
    // A tree of unexpected shape counts as not matching, and malformed or unregistered entries are
    // skipped; one matching component is enough.
    if (!tree.is_object()) return false;
    auto components = tree.find("components");
    if (components == tree.end() || !components->is_array()) return false;
    for (const auto& c : *components) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
        const engine::ComponentType* type = engine::ComponentTypes::find(c["type"].get<std::string>());
        if (!type || !type->create) continue;
        // A bare instance, never attached: no hook runs.
        std::unique_ptr<engine::Component> probe = type->create();
        if (probe && isKind(*probe)) return true;
    }
    return false;
}

std::shared_ptr<const engine::Template> findTemplateOfKind(std::string_view name, std::string_view kind,
                                                           bool (*isKind)(const engine::Component&)) {
    // Names must be plain, without a slash, and are tested before anything is loaded.
    if (name.empty() || !engine::Resources::isSafePath(name) || name.find('/') != std::string_view::npos) {
        engine::Log::info("refused " + std::string(kind) + " template name from outside");
        return nullptr;
    }
    // The kind check skips types that are not registered, so this has to come before it.
    registerActorTypes();
    auto tmpl = ZELUtil::loadResource(name);
    if (!tmpl) {
        engine::Log::info("no " + std::string(kind) + " template " + std::string(name) + "; dropped");
        return nullptr;
    }
    if (!templateRootHasKind(*tmpl, isKind)) {
        engine::Log::info("template " + std::string(name) + " is no " + std::string(kind) + "; dropped");
        return nullptr;
    }
    return tmpl;
}

engine::GameObject* instantiateTemplate(const engine::Template& tmpl, std::string_view name) {
    engine::GameObject* go = engine::Engine::current().instantiate(tmpl);
    if (!go) return nullptr;
    for (const auto& c : go->components()) {
        // Root components that remember their resource get the requested name, as does the object
        // itself.
        if (auto* named = dynamic_cast<ResourceNamed*>(c.get())) named->resourceName = std::string(name);
    }
    go->setName(std::string(name));
    return go;
}

} // namespace game
