// The layout and list helpers and the outline highlight, on canvas elements.

#include "ScreenFixture.h"

#include "ui/Outline_ZEL.h"
#include "ui/RichTextTools.h"

#include <engine/GameObject.h>
#include <ui/Canvas.h>
#include <ui/Layout.h>

using game::HorizontalAlign;
using game::Outline_ZEL;
using game::RichTextTools;
using game::VerticalAlign;

namespace {

class LayoutHelpers : public uitest::ScreenTest {
protected:
    // Gives each test its own canvas. Rectangles are passed this object as their parent, so they
    // are measured against the canvas and not against one another.
    engine::GameObject& canvas() {
        engine::GameObject& c = eng.createObject("Canvas");
        c.addComponent<ui::Canvas>();
        return c;
    }
    // The anchors and the pivot are left as the component sets them. A position of (0, 0) then
    // puts the centre of the rectangle in the middle of its parent, which the edge and screen
    // numbers below rely on.
    ui::RectTransform& rect(engine::GameObject& parent, const std::string& name, ui::Vec2 position, ui::Vec2 size) {
        engine::GameObject& o = eng.createObject(name, &parent.transform());
        auto& r = o.addComponent<ui::RectTransform>();
        r.setSizeDelta(size);
        r.setAnchoredPosition(position);
        return r;
    }
};

TEST_F(LayoutHelpers, LayerOfEverythingBelowButNotTheObjectItself) {
    engine::GameObject& lone = eng.createObject("Lone");
    // An object without children is accepted, and nothing changes: the start object keeps layer 0.
    RichTextTools::setLayerRecursively(lone.transform(), 12);
    EXPECT_EQ(lone.layer(), 0);

    engine::GameObject& root = eng.createObject("Root");
    engine::GameObject& child = eng.createObject("Child", &root.transform());
    engine::GameObject& grandchild = eng.createObject("Grandchild", &child.transform());
    // The grandchild shows that the walk goes deeper than one level, while the root it starts from
    // is again left out.
    RichTextTools::setLayerRecursively(root.transform(), 12);
    EXPECT_EQ(root.layer(), 0);
    EXPECT_EQ(child.layer(), 12);
    EXPECT_EQ(grandchild.layer(), 12);
}

TEST_F(LayoutHelpers, AlignmentAndEdges) {
    engine::GameObject& c = canvas();
    struct Case {
        VerticalAlign v;
        HorizontalAlign h;
        ui::Vec2 point;
    };
    // The horizontal choice gives x and the vertical one gives y, with y growing upwards: Bottom
    // and Right make (1, 0), Top and Left make (0, 1). The same point must end up in both anchors
    // and the pivot.
    for (const Case& k : {Case{VerticalAlign::Bottom, HorizontalAlign::Right, {1, 0}}, Case{VerticalAlign::Top, HorizontalAlign::Left, {0, 1}},
                          Case{VerticalAlign::Middle, HorizontalAlign::Center, {0.5f, 0.5f}}}) {
        // The start position is not zero, so the expected (0, 0) proves that setAlignment resets
        // it.
        ui::RectTransform& r = rect(c, "Aligned", {30, 40}, {100, 50});
        RichTextTools::setAlignment(r, k.v, k.h);
        EXPECT_EQ(r.anchorMin(), k.point);
        EXPECT_EQ(r.anchorMax(), k.point);
        EXPECT_EQ(r.pivot(), k.point);
        EXPECT_EQ(r.anchoredPosition(), ui::Vec2(0, 0));
    }

    ui::RectTransform& r = rect(c, "Edges", {0, 0}, {100, 50});
    // Each setter may touch one coordinate only, so the starting y values are kept to check that
    // they survive setRight and setLeft.
    const ui::Vec2 min = r.offsetMin(), max = r.offsetMax();
    RichTextTools::setRight(r, 10);
    EXPECT_EQ(r.offsetMax(), ui::Vec2(-10, max.y));
    RichTextTools::setLeft(r, -10);
    EXPECT_EQ(r.offsetMin(), ui::Vec2(-10, min.y));
    // Right and top are insets from the far edges and are stored negated: 10 from the right gives
    // an x of -10, 5 from the top gives a y of -5. Left and bottom keep their sign, as the -10 and
    // 5 in offsetMin show.
    RichTextTools::setTop(r, 5);
    EXPECT_EQ(r.offsetMax(), ui::Vec2(-10, -5));
    RichTextTools::setBottom(r, 5);
    EXPECT_EQ(r.offsetMin(), ui::Vec2(-10, 5));
}

TEST_F(LayoutHelpers, FullyOnScreenOnlyWithAllFourCornersInside) {
    engine::GameObject& c = canvas();   // 1280 by 720, its centre at the screen's
    EXPECT_TRUE(RichTextTools::isFullyOnScreen(rect(c, "Inside", {0, 0}, {200, 100})));
    // Half the width is 100, so the right edge lies at 600 + 100 = 700, past the canvas edge at
    // 640.
    EXPECT_FALSE(RichTextTools::isFullyOnScreen(rect(c, "PastTheRight", {600, 0}, {200, 100})));
    // Lower edges count as inside, upper edges do not.
    EXPECT_TRUE(RichTextTools::isFullyOnScreen(rect(c, "OnTheLowerLeft", {-540, -310}, {200, 100})));
    // Both corner cases touch the border exactly: -540 - 100 = -640 and -310 - 50 = -360 on the
    // lower left, 540 + 100 = 640 and 310 + 50 = 360 on the upper right.
    EXPECT_FALSE(RichTextTools::isFullyOnScreen(rect(c, "OnTheUpperRight", {540, 310}, {200, 100})));
}

TEST_F(LayoutHelpers, TextRectFromTheMiddleFirstAndLastCharacters) {
    engine::GameObject& c = canvas();
    ui::RectTransform& r = rect(c, "Tip", {100, 50}, {400, 60});
    auto& text = r.gameObject().addComponent<ui::Text>();
    text.fontSize = 20;
    text.setText("Tap here!");   // 9 characters, one line
    // Characters are numbered from 1, so 5 is the middle one of 1 to 9.
    const ui::Vec2 mid = RichTextTools::getCharPosition(5, text, nullptr);
    const ui::Vec2 first = RichTextTools::getCharPosition(1, text, nullptr);
    const ui::Vec2 last = RichTextTools::getCharPosition(9, text, nullptr);
    // The strict order matters: if every position came back as (0, 0), the area comparison below
    // would pass without proving anything.
    EXPECT_LT(first.x, mid.x);
    EXPECT_LT(mid.x, last.x);
    const ui::Rect area = RichTextTools::getTextRect(text, nullptr);
    EXPECT_EQ(area, (ui::Rect{mid.x, mid.y + 25, last.x - first.x + 50, 45}));
    // Past the generated characters there is no position.
    EXPECT_EQ(RichTextTools::getCharPosition(10, text, nullptr), ui::Vec2(0, 0));
    EXPECT_EQ(RichTextTools::getCharPosition(0, text, nullptr), ui::Vec2(0, 0));
    text.setText("");
    // With no characters all three positions are (0, 0), so only the fixed parts of the rectangle
    // remain: 0 + 25 for y, 0 - 0 + 50 for the width, and the height of 45.
    EXPECT_EQ(RichTextTools::getTextRect(text, nullptr), (ui::Rect{0, 25, 50, 45}));
}

TEST_F(LayoutHelpers, SwappedReadsTwoPlacesExchangedAndNeverChangesTheList) {
    const std::vector<std::string> list{"A", "B", "C"};
    EXPECT_EQ(RichTextTools::swapped(list, 0, 2).toVector(), (std::vector<std::string>{"C", "B", "A"}));
    // Equal indices are allowed and read the list in its own order.
    EXPECT_EQ(RichTextTools::swapped(list, 1, 1).toVector(), list);
    // A reading abandoned after the first element leaves the list as it was.
    for (const std::string& s : RichTextTools::swapped(list, 0, 1)) {
        EXPECT_EQ(s, "B");
        // Stopping here falls between the two exchanged places. A version that swapped in the list
        // and swapped back at the end would leave B, A, C behind.
        break;
    }
    EXPECT_EQ(list, (std::vector<std::string>{"A", "B", "C"}));

    std::vector<int> values{1, 2};
    // The 2 is already there and is not added again; the 3 goes to the end.
    RichTextTools::addIfMissing(values, 2);
    RichTextTools::addIfMissing(values, 3);
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
}

TEST_F(LayoutHelpers, OutlineCoversItsTargetAndRemoveGivesEverythingBack) {
    engine::GameObject& c = canvas();
    const ui::Color red{1, 0, 0, 1};
    // ownMaterial is read only when image is set; ownEffect stands for a ui::Outline that was on
    // the target beforehand.
    struct Case {
        std::string name;
        bool image, ownMaterial, ownEffect;
    };
    for (const Case& k : {Case{"image with its material and effect", true, true, true}, Case{"plain image", true, false, false},
                          Case{"no image", false, false, false}}) {
        SCOPED_TRACE(k.name);
        ui::RectTransform& target = rect(c, "Target", {0, 0}, {200, 80});
        // A child must already be there, or the later firstChild() check could not tell whether
        // the outline is placed ahead of its siblings.
        rect(target.gameObject(), "Existing", {0, 0}, {10, 10});
        ui::Image* image = nullptr;
        std::shared_ptr<ui::Material> material;
        if (k.image) {
            image = &target.gameObject().addComponent<ui::Image>();
            image->spriteName = "TutorialArrow";
            // The alpha of 0.5 shows that the outline's own image copies red, green and blue but
            // is fully opaque.
            image->color = {0.2f, 0.4f, 0.6f, 0.5f};
            if (k.ownMaterial) image->material = material = ui::Material::withShader("UI/Default");
        }
        ui::Outline* effect = nullptr;
        if (k.ownEffect) {
            effect = &target.gameObject().addComponent<ui::Outline>();
            effect->effectColor = {0, 0, 1, 1};
            effect->effectDistance = {1, -1};
        }

        Outline_ZEL* outline = Outline_ZEL::create(target, 4, red);
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(target.transform().firstChild(), &outline->transform());
        EXPECT_EQ(outline->outlineRect->rect().size(), ui::Vec2(200, 80));
        // The flag tells the two ways of undoing apart: a reused effect gets its old colour and
        // distance back, an added one is taken off the target.
        EXPECT_EQ(outline->reusedOutline, k.ownEffect);
        ui::Outline* now = target.gameObject().getComponent<ui::Outline>();
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->effectColor, red);
        EXPECT_EQ(now->effectDistance, ui::Vec2(4, -4));
        EXPECT_FALSE(now->useGraphicAlpha);
        if (image) {
            EXPECT_EQ(image->material->shader, "GUI/Text Shader");
            auto* own = outline->getComponent<ui::Image>();
            EXPECT_EQ(own->spriteName, "TutorialArrow");
            EXPECT_EQ(own->color, (ui::Color{0.2f, 0.4f, 0.6f, 1}));
        }

        // The reference turns false once the component is destroyed. The raw pointer cannot show
        // that and is not used after remove().
        engine::Ref<Outline_ZEL> ref(outline);
        outline->remove();
        frames();
        EXPECT_FALSE(ref);
        ui::Outline* after = target.gameObject().getComponent<ui::Outline>();
        if (k.ownEffect) {
            EXPECT_EQ(after, effect);   // taken over, so given back rather than destroyed
            EXPECT_EQ(after->effectColor, (ui::Color{0, 0, 1, 1}));
            EXPECT_EQ(after->effectDistance, ui::Vec2(1, -1));
        } else {
            EXPECT_EQ(after, nullptr);
        }
        if (image) {
            // The same material object must come back, not an equal one. For the plain image,
            // material is still null, so null is what has to be restored.
            EXPECT_EQ(image->material, material);
        }
        // The next round builds another "Target" on this canvas, so this one is destroyed first.
        eng.destroy(&target.gameObject());
        frames();
    }
}

TEST_F(LayoutHelpers, FrameSurroundsItsTargetOutsideTheLayout) {
    engine::GameObject& c = canvas();
    ui::RectTransform& target = rect(c, "Button", {0, 0}, {200, 80});
    // A layout group arranges its children, so the frame has to opt out of layout to keep its own
    // offsets.
    target.gameObject().addComponent<ui::VerticalLayoutGroup>();
    Outline_ZEL* frame = Outline_ZEL::createFrame(target, {1, 1, 0, 1});
    ASSERT_NE(frame, nullptr);
    // Unlike create(), createFrame() leaves outlineRect unset.
    EXPECT_FALSE(frame->outlineRect);
    auto* r = frame->getComponent<ui::RectTransform>();
    EXPECT_EQ(r->offsetMin(), ui::Vec2(-10, -10));
    EXPECT_EQ(r->offsetMax(), ui::Vec2(10, 10));
    // The frame reaches 10 past the target on each side: 200 + 20 by 80 + 20.
    EXPECT_EQ(r->rect().size(), ui::Vec2(220, 100));
    EXPECT_TRUE(ui::ignoresLayout(frame->gameObject()));
    auto* image = frame->getComponent<ui::Image>();
    // With the centre unfilled only the border is drawn, and the target stays visible inside it.
    EXPECT_FALSE(image->fillCenter);
    EXPECT_EQ(image->color, (ui::Color{1, 1, 0, 1}));
}

} // namespace
