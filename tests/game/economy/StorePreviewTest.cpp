// The turning item preview every screen builds: its copy of the item, its turn and fit, and the placeholder
// that spins it while it is seen and removes itself when it stays empty.

#include "StoreFixture.h"

#include "ui/GenericListUI.h"

#include <ui/Canvas.h>

#include <glm/gtc/epsilon.hpp>

#include <cmath>

namespace {

using game::StorePlaceholder;
using game::VorlikItem;
using storetest::StoreTest;

class Preview : public StoreTest {
protected:
    // A placeholder at (5, 0, 0) under a root that is a canvas or a plain object.
    engine::Transform& holder(bool canvas, bool keep = false) {
        // A RectTransform on the root is what makes the preview follow the canvas rules. The
        // holder's x of 5 is the base for the positions the tests expect.
        engine::GameObject& root = eng.createObject("Root");
        if (canvas) root.addComponent<ui::RectTransform>();
        engine::GameObject& h = eng.createObject("ObjectPlaceHolder2", &root.transform());
        h.transform().setLocalPosition({5, 0, 0});
        h.addComponent<StorePlaceholder>().dontDeleteExtraPlaceHolders = keep;
        return h.transform();
    }
    VorlikItem& shown(VorlikItem& item, engine::Transform& parent) {
        engine::GameObject* copy = StorePlaceholder::createItemPreview(item, parent, "uiItem");
        EXPECT_NE(copy, nullptr);
        return *copy->getComponent<VorlikItem>();
    }
    static bool near(glm::vec3 a, glm::vec3 b) { return glm::all(glm::epsilonEqual(a, b, 1e-4f)); }
};

TEST_F(Preview, TurnsBackpacksNotAndTiltsOnlyPlainWeapons) {
    // Rolling a weapon by 20 degrees around its forward axis moves the up axis sideways by sin
    // 20°, about 0.342, and leaves forward alone. That is why the two axes are checked separately.
    const float tilt = std::sin(glm::radians(20.0f));
    struct Case {
        const char* name;
        glm::vec3 forward;
        // Compared without its sign, like forward's x, so a tilt or a quarter turn to either side
        // passes. Forward's z keeps its sign, since it tells a turned item (-1) from the back
        // pack, which is left as it was (1).
        float upSideways;   // |x| of the up axis: the weapon tilt
    } cases[] = {
        {"Apple", {0, 0, -1}, 0},
        {"Pack", {0, 0, 1}, 0},
        {"Bat", {0, 0, -1}, tilt},
        {"Axe", {-1, 0, 0}, 0},   // its template's own turn only, no tilt
    };
    addTemplate("weapons/Axe", "Weapon", {{"overrideRotation", {0, 90, 0}}});
    for (const Case& c : cases) {
        VorlikItem* item = game::instantiateItem(c.name);
        engine::Transform& parent = holder(false);
        VorlikItem& copy = shown(*item, parent);
        const glm::vec3 forward = copy.transform().forward(), up = copy.transform().up();
        EXPECT_NEAR(std::abs(forward.x), std::abs(c.forward.x), 1e-4f) << c.name;
        EXPECT_NEAR(forward.z, c.forward.z, 1e-4f) << c.name;
        EXPECT_NEAR(std::abs(up.x), c.upSideways, 1e-4f) << c.name;
        EXPECT_EQ(copy.transform().parent(), &parent);
    }
}

TEST_F(Preview, FitsTheLargestExtentAndPlacesByTheCanvasRules) {
    struct Case {
        bool canvas;
        glm::vec3 manualSize;
        float vOffset;
        float scale;
        float y;
    } cases[] = {
        {false, {1, 2, 2}, 0.5f, 0.5f, 0.5f},
        {true, {300, 600, 150}, 0.5f, 0.5f, 150.0f},   // canvas: hand-set extents and offsets in 300ths
        {false, {4, 1, 1}, 0, 0.25f, 0},
        {false, {0, 0, 0}, 0, 1.0f, 0},   // nothing to measure: the scale stays finite
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own template name, Box0 to Box3, so no case can pick up the size
        // registered for another.
        const std::string name = "Box" + std::to_string(n++);
        addTemplate("misc/" + name, "UnGroupedItem",
             {{"manualSize", {c.manualSize.x, c.manualSize.y, c.manualSize.z}}, {"vOffset", c.vOffset}, {"hOffset", 1}});
        VorlikItem& fitted = shown(*game::instantiateItem(name), holder(c.canvas));
        EXPECT_TRUE(near(fitted.transform().localScale(), glm::vec3(c.scale))) << name;
        // The expected x is 5 + 1 = 6 in both kinds of root, so hOffset is added as it is. Only
        // vOffset grows under a canvas: 0.5 * 300 = 150.
        EXPECT_TRUE(near(fitted.transform().position(), glm::vec3(6, c.y, 0))) << name;
    }
}

TEST_F(Preview, IsACopyOfTheItemsStateKinematicOnTheLayerWithItsChildren) {
    // Registered directly because addTemplate() cannot give a template children, and the layer
    // check needs one.
    eng.resources().registerTemplate("weapons/Knife",
                                     {{"name", "Knife"},
                                      {"components", {{{"type", "Weapon"}, {"fields", {{"manualSize", {1, 1, 1}}}}},
                                                      {{"type", "Rigidbody"}}}},
                                      {"children", {{{"name", "Blade"}}}}});
    VorlikItem* item = game::instantiateItem("Knife");
    // These values are set on the item after it was made, so a preview built afresh from the
    // template would not have them.
    item->setLevel(7);
    item->setTier(2);
    item->setPrice(555);
    item->spin = true;
    VorlikItem& copy = shown(*item, holder(false));
    EXPECT_NE(&copy, item);
    EXPECT_EQ(copy.name(), "Knife");
    EXPECT_EQ(copy.getLevel(), 7);
    EXPECT_EQ(copy.getTier(), 2);
    EXPECT_EQ(copy.getPrice(), 555);
    EXPECT_TRUE(copy.spin);
    EXPECT_FALSE(copy.owner);
    // A kinematic body is not moved by gravity or collisions, so the preview stays where it was
    // placed.
    EXPECT_TRUE(copy.getComponent<engine::Rigidbody>()->isKinematic());
    const int layer = eng.layers().nameToLayer("uiItem");
    EXPECT_EQ(copy.gameObject().layer(), layer);
    EXPECT_EQ(copy.transform().find("Blade")->gameObject().layer(), layer);
    // The layer change must stay on the copy and leave the source item alone.
    EXPECT_NE(item->gameObject().layer(), layer);
}

TEST_F(Preview, SpinsBySpeedPerFrameOnlyWhileItsRendererIsSeen) {
    engine::GameObject& camObject = eng.createObject("PreviewCamera");
    auto& camera = camObject.addComponent<engine::Camera>();
    camera.orthographic = true;
    camera.orthographicSize = 10;
    // Lined up with the holder's x of 5 and set back along z, so the preview is inside the view.
    camObject.transform().setPosition({5, 0, -20});
    addTemplate("misc/Top", "UnGroupedItem", {{"spinSpeed", 3}});
    for (bool spin : {true, false}) {
        VorlikItem* item = game::instantiateItem("Top");
        item->spin = spin;   // the item's own switch goes to its preview
        engine::Transform& parent = holder(false);
        shown(*item, parent);
        frames(2);
        const float turned = parent.localEulerAngles().y;
        // The turn is counted per frame, not per second: a speed of 3 over two frames gives 6
        // degrees.
        EXPECT_NEAR(turned, spin ? 6.0f : 0.0f, 1e-3f) << spin;
        camera.setEnabled(false);   // out of every camera's view: it stands still
        frames(2);
        EXPECT_NEAR(parent.localEulerAngles().y, turned, 1e-3f);
        camera.setEnabled(true);
        // Removes holder and preview together, so the next pass starts with only its own.
        eng.destroyImmediate(&parent.root().gameObject());
    }
    // The renderer is taken once: a later main renderer is not looked for.
    engine::Transform& parent = holder(false);
    VorlikItem& copy = shown(*game::instantiateItem("Top"), parent);
    copy.spin = true;
    // One frame with the original renderer lets the placeholder take hold of it before it is
    // destroyed.
    frames(1);
    eng.destroy(copy.getComponent<engine::MeshRenderer>());
    eng.createObject("Other", &copy.transform()).addComponent<engine::MeshRenderer>();
    frames(1);
    // The item does have a main renderer again, so the standstill checked below comes from the
    // placeholder keeping its first one, not from there being none to find.
    ASSERT_NE(copy.getMainRenderer(), nullptr);
    // Read after the swap has settled, so the turn made while the first renderer was alive does
    // not count.
    const float turned = parent.localEulerAngles().y;
    frames(2);
    EXPECT_NEAR(parent.localEulerAngles().y, turned, 1e-3f);
}

TEST_F(Preview, EmptyPlaceholdersGoUnlessMarkedToStay) {
    engine::Transform& plain = holder(false);
    engine::Transform& kept = holder(false, true);
    engine::Transform& used = holder(false);
    // The preview has to go in before the first frame, as a single frame is enough for an empty
    // placeholder to remove itself.
    shown(*game::instantiateItem("Apple"), used);
    // References are taken while all three objects exist; after the frame, "plain" refers to a
    // destroyed transform and must not be touched.
    const engine::Ref<engine::GameObject> plainRef(&plain.gameObject()), keptRef(&kept.gameObject()),
        usedRef(&used.gameObject());
    frames(1);
    EXPECT_FALSE(plainRef);
    EXPECT_TRUE(keptRef);
    EXPECT_TRUE(usedRef);
    EXPECT_TRUE(usedRef->getComponent<StorePlaceholder>()->previewItem);
}

TEST_F(Preview, ListRowIconsGoOnThePlaceholderTheItemNames) {
    auto* row = game::ZELUtil::instantiate<game::ButtonListItem>("ButtonListItem");
    ASSERT_NE(row, nullptr);
    VorlikItem* icon = row->setIconItem(*game::instantiateItem("Bat"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->transform().parent()->gameObject().name(), "ObjectPlaceHolder");
    // The same row is used again, so the icon has to follow the new item to its own holder instead
    // of staying where the bat was.
    icon = row->setIconItem(*game::instantiateItem("Apple"));
    EXPECT_EQ(icon->transform().parent()->gameObject().name(), "ObjectPlaceHolder2");
}

} // namespace
