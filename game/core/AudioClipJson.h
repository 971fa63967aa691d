#pragma once

// Clips in templates are written by name; one shared clip stands for each name.

#include "engine/world/Media.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace nlohmann {
template <>
struct adl_serializer<std::shared_ptr<const engine::AudioClip>> {
    static void to_json(json& j, const std::shared_ptr<const engine::AudioClip>& clip) {
        j = clip ? json(clip->name) : json(nullptr);
    }
    static void from_json(const json& j, std::shared_ptr<const engine::AudioClip>& clip) {
        if (j.is_string() && !j.get_ref<const std::string&>().empty())
            clip = engine::AudioClip::named(j.get<std::string>());
        else if (j.is_null())
            clip = nullptr;
        else
            throw json::type_error::create(302, "a clip is written as its name", &j);
    }
};
} // namespace nlohmann
