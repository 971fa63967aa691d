#pragma once

#include "core/AssetJson.h"
#include "core/ZELObject.h"

#include "engine/Schema.h"

#include <memory>
#include <vector>

namespace game {

// The hair to show under headgear: `replacementHair[i]` stands for the normal hair `keyHair[i]`.
class HatHairMap : public ZELObject {
public:
    std::vector<std::shared_ptr<engine::Mesh>> keyHair;
    std::vector<std::shared_ptr<engine::Mesh>> replacementHair;
    std::shared_ptr<engine::Mesh> DEFAULT_SAFE_HAIR;

    // Matched by the meshes' names; none when the hair has no entry.
    std::shared_ptr<engine::Mesh> getReplacementHair(const std::shared_ptr<engine::Mesh>& hair) const {
        if (!hair) return nullptr;
        for (std::size_t i = 0; i < keyHair.size(); ++i)
            if (keyHair[i] && keyHair[i]->name == hair->name) return i < replacementHair.size() ? replacementHair[i] : nullptr;
        return nullptr;
    }

    static void describe(engine::Schema<HatHairMap>& s) {
        s.field("keyHair", &HatHairMap::keyHair)
            .field("replacementHair", &HatHairMap::replacementHair)
            .field("DEFAULT_SAFE_HAIR", &HatHairMap::DEFAULT_SAFE_HAIR);
    }
};

} // namespace game
