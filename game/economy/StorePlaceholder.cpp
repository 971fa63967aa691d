/*
 * Builds small display models of items and turns them on screen. The static builder copies an item
 * from its template, then poses, scales and layers the copy under a parent; the component's update
 * separately adopts an item found beneath its own object and rotates the object while that item is
 * visible. The builder doesn't register its copy with a placeholder, so update finds it by
 * searching its children.
 */
#include "economy/StorePlaceholder.h"

#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "items/VorlikItem.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>
#include <engine/world/Media.h>
#include <engine/world/Physics.h>
#include <ui/Canvas.h>

#include <algorithm>

namespace game {

namespace {

constexpr glm::vec3 UP{0, 1, 0};
constexpr glm::vec3 FORWARD{0, 0, 1};

// A rectangle transform on the topmost parent marks the whole hierarchy as canvas, however deep
// the placeholder sits.
bool underCanvas(engine::Transform& parent) { return parent.root().gameObject().getComponent<ui::RectTransform>() != nullptr; }

} // namespace

engine::GameObject* StorePlaceholder::createItemPreview(VorlikItem& item, engine::Transform& parent,
                                                        std::string_view layerName) {
    const bool canvas = underCanvas(parent);
    const std::string name = item.gameObject().name();
    engine::GameObject* copy = ZELUtil::instantiate(name);
    // A copy the scene renamed (a placed piece numbered "Lamp_3") comes from the template it was made of.
    if (!copy && !item.resourceName.empty() && item.resourceName != name) copy = ZELUtil::instantiate(item.resourceName);
    if (!copy) {
        engine::Log::warning("no template for the preview of " + name);
        return nullptr;
    }
    // The copy takes the item's current name even when it was made from the template in
    // resourceName.
    copy->setName(name);
    copy->setTag("Untagged");
    VorlikItem* shown = copy->getComponent<VorlikItem>();
    if (shown) {
        ItemSerializer::copyState(item, *shown);
        shown->spin = item.spin;
    }

    // On a canvas a vertical offset of 0.5 becomes 150 units.
    const float v = canvas ? item.vOffset * CANVAS_UNITS : item.vOffset;
    engine::Transform& t = copy->transform();
    t.setPosition(parent.position() + glm::vec3(item.hOffset, v, 0));

    // Rotation restarts from identity, and the turns below are about the model's own axes, so
    // their order counts: the half turn comes before the tilt or the hand-set rotation.
    t.setLocalRotation(glm::quat(1, 0, 0, 0));
    if (!dynamic_cast<const BackPack*>(&item)) t.rotate(UP, PREVIEW_TURN, engine::Space::Self);
    const glm::vec3 turn = shown ? shown->overrideRotation : item.overrideRotation;
    // A hand-set rotation replaces the weapon tilt but still adds to the half turn.
    if (turn == glm::vec3(0.0f)) {
        if (dynamic_cast<const Weapon*>(&item)) t.rotate(FORWARD, WEAPON_TILT, engine::Space::Self);
    } else {
        t.rotate(turn, engine::Space::Self);
    }
    t.setParent(&parent, true);

    if (shown) {
        glm::vec3 size = shown->getSize();
        // A hand-set size on a canvas is divided by 300 before the fit, which makes the model 300
        // times larger than otherwise: a largest side of 3 becomes 0.01, so the scale is
        // multiplied by 100 instead of divided by 3.
        if (canvas && shown->manualSize != glm::vec3(0.0f)) size /= CANVAS_UNITS;
        const float largest = std::max({size.x, size.y, size.z});
        // A model that measures nothing keeps its scale instead of growing without bound.
        if (largest > 0) t.setLocalScale(t.localScale() / largest);
        else engine::Log::warning("preview of " + name + " has no size");
    }

    ZELUtil::preparePreview(copy);
    if (auto* body = copy->getComponent<engine::Rigidbody>()) body->setKinematic(true);
    ZELUtil::setLayerRecursively(t, layerName);
    return copy;
}

void StorePlaceholder::update() {
    VorlikItem* item = previewItem.get();
    if (!item) {
        item = gameObject().getComponentInChildren<VorlikItem>(true);
        if (!item) {
            if (!dontDeleteExtraPlaceHolders) engine().destroy(&gameObject());
            return;
        }
        previewItem = item;
        // A newly adopted item needs its own renderer, so the one remembered from an earlier item
        // is dropped.
        rendererTaken_ = false;
    }
    // The flag lets the renderer be asked for once per item, even when the item has none.
    if (!rendererTaken_) {
        previewRenderer = item->getMainRenderer();
        rendererTaken_ = true;
    }
    if (!item->spin) return;
    engine::Renderer* renderer = previewRenderer.get();
    // The placeholder turns, not the item, so the pose given to the model beneath it is kept.
    if (renderer && renderer->isVisible()) transform().rotate(UP, item->spinSpeed, engine::Space::Self);
}

} // namespace game
