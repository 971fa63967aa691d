/*
 * Teaches the JSON library to read and write shared pointers to these assets. Writing gives the
 * asset's name, or null for an empty pointer; reading takes a non-empty string or null and throws
 * a type error on anything else, an empty string included. A mesh name is looked up through the
 * engine, while a material or animation clip is built new on each read.
 */
#pragma once

// Meshes, materials and animation clips in templates are written by name, as clips are (AudioClipJson.h).

#include "core/AudioClipJson.h"

#include "engine/world/AnimatorController.h"
#include "engine/world/Media.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace nlohmann {
template <>
struct adl_serializer<std::shared_ptr<engine::Mesh>> {
    static void to_json(json& j, const std::shared_ptr<engine::Mesh>& mesh) { j = mesh ? json(mesh->name) : json(nullptr); }
    static void from_json(const json& j, std::shared_ptr<engine::Mesh>& mesh) {
        if (j.is_string() && !j.get_ref<const std::string&>().empty()) mesh = engine::Mesh::named(j.get<std::string>());
        else if (j.is_null()) mesh = nullptr;
        else throw json::type_error::create(302, "a mesh is written as its name", &j);
    }
};

// A material named in a template: a plain material of the standard shader under that name.
template <>
struct adl_serializer<std::shared_ptr<engine::Material>> {
    static void to_json(json& j, const std::shared_ptr<engine::Material>& m) { j = m ? json(m->name) : json(nullptr); }
    static void from_json(const json& j, std::shared_ptr<engine::Material>& m) {
        if (j.is_string() && !j.get_ref<const std::string&>().empty()) {
            // Two fields naming the same material get two separate objects, so a change to one
            // doesn't show on the other.
            m = std::make_shared<engine::Material>(engine::Shader::find("Standard"));
            m->name = j.get<std::string>();
        } else if (j.is_null()) {
            m = nullptr;
        } else {
            throw json::type_error::create(302, "a material is written as its name", &j);
        }
    }
};

template <>
struct adl_serializer<std::shared_ptr<const engine::AnimationClip>> {
    static void to_json(json& j, const std::shared_ptr<const engine::AnimationClip>& c) { j = c ? json(c->name) : json(nullptr); }
    static void from_json(const json& j, std::shared_ptr<const engine::AnimationClip>& c) {
        if (j.is_string() && !j.get_ref<const std::string&>().empty()) {
            auto clip = std::make_shared<engine::AnimationClip>();
            clip->name = j.get<std::string>();
            // The name is all that the JSON holds, so looping can't be read from it: a clip read
            // here loops, whatever the clip that was written did.
            clip->loop = true;
            c = std::move(clip);
        } else if (j.is_null()) {
            c = nullptr;
        } else {
            // Thrown before any assignment, so the caller's pointer keeps its old value.
            throw json::type_error::create(302, "a clip is written as its name", &j);
        }
    }
};
} // namespace nlohmann
