#pragma once

#include "core/ZELObject.h"

#include <engine/Schema.h>

#include <string_view>

namespace engine {
class GameObject;
class Transform;
}

namespace game {

class VorlikItem;

// A placeholder object of a screen template that takes an item's 3D preview.
class StorePlaceholder : public ZELObject {
public:
    bool dontDeleteExtraPlaceHolders = false;

    // A display copy of the item, made from the item's template, under the parent on the layer; none when
    // the item's template cannot be made.
    static engine::GameObject* createItemPreview(VorlikItem& item, engine::Transform& parent, std::string_view layerName);

    static void describe(engine::Schema<StorePlaceholder>& s) {
        s.field("dontDeleteExtraPlaceHolders", &StorePlaceholder::dontDeleteExtraPlaceHolders);
    }
};

} // namespace game
