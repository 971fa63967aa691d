#pragma once

#include "core/ZELObject.h"

#include <engine/Ref.h>
#include <engine/Schema.h>

#include <string_view>

namespace engine {
class GameObject;
class Renderer;
class Transform;
}

namespace game {

class VorlikItem;

// A placeholder object of a screen template that takes an item's turning 3D preview. Every screen that
// shows an item as a small model builds it with `createItemPreview`; the component on the placeholder
// turns what it holds and removes itself when it stays empty.
class StorePlaceholder : public ZELObject {
public:
    // Canvas previews are laid out in canvas units: offsets and hand-set sizes are given in world units.
    static constexpr float CANVAS_UNITS = 300.0f;
    static constexpr float PREVIEW_TURN = 180.0f;
    static constexpr float WEAPON_TILT = 20.0f;

    bool dontDeleteExtraPlaceHolders = false;
    engine::Ref<VorlikItem> previewItem;
    engine::Ref<engine::Renderer> previewRenderer;

    // A display copy of the item, made from the item's template with the item's saved state, placed under
    // the parent, fitted into a unit box and put on the layer with its children; none when the item's
    // template cannot be made.
    static engine::GameObject* createItemPreview(VorlikItem& item, engine::Transform& parent, std::string_view layerName);

    void update() override;

    static void describe(engine::Schema<StorePlaceholder>& s) {
        s.field("dontDeleteExtraPlaceHolders", &StorePlaceholder::dontDeleteExtraPlaceHolders);
    }

private:
    bool rendererTaken_ = false;
};

} // namespace game
