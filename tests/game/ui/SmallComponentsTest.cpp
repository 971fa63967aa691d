/*
 * Exercises small UI behaviours on objects built in code: a button that grows under the pointer, a
 * drop-down that clones its options, reparenting at the origin, a holder that slides to a screen
 * edge, and a target that changes layer when its widget is clipped. Most set fields right after
 * adding the component and then run a frame, because the components pick their settings up as the
 * engine steps. Cases that share object names destroy their objects before the next one starts.
 */
#include "ScreenFixture.h"

#include "ui/RichTextTools.h"
#include "ui/SmallComponents.h"
#include "ui/ZELText.h"

#include <engine/GameObject.h>
#include <engine/world/Camera.h>
#include <ui/Canvas.h>
#include <ui/Toolkit.h>

using game::ZEL_Button;
using game::ZEL_DropDown;

namespace {

class SmallComponents : public uitest::ScreenTest {
protected:
    engine::GameObject& canvas() {
        engine::GameObject& c = eng.createObject("Canvas");
        c.addComponent<ui::Canvas>();
        c.addComponent<ui::GraphicRaycaster>();
        return c;
    }
    // Dereferences without a check, so the object must already have a RectTransform.
    static ui::RectTransform& rectOf(engine::GameObject& o) { return *o.getComponent<ui::RectTransform>(); }

    // A canvas drop-down: a toggle button, a container and an option template (a ZEL_Button with a text).
    ZEL_DropDown& dropDown() {
        // The container and template are given by object name and arrive as references once the
        // tree is built. The template lies outside the container, so it is not counted among the
        // options, and its text ignores raycasts so that a click lands on the button beneath.
        const nlohmann::json tree = {
            {"name", "Actions"},
            {"components", {{{"type", "RectTransform"}, {"fields", {{"sizeDelta", {300, 60}}}}},
                            {{"type", "ZEL_DropDown"},
                             {"fields", {{"optionContainer", "Options"}, {"optionTemplate", "OptionTemplate"}}}}}},
            {"children",
             {{{"name", "Options"},
               {"components", {{{"type", "RectTransform"}, {"fields", {{"anchoredPosition", {0, -200}}, {"sizeDelta", {300, 300}}}}},
                               {{"type", "VerticalLayoutGroup"}}}}},
              {{"name", "OptionTemplate"},
               {"components", {{{"type", "RectTransform"}, {"fields", {{"anchoredPosition", {500, 0}}, {"sizeDelta", {280, 60}}}}},
                               {{"type", "Image"}},
                               {{"type", "ZEL_Button"}}}},
               {"children", {{{"name", "Text"}, {"components", {{{"type", "RectTransform"}}, {{"type", "ZELText"}, {"fields", {{"raycastTarget", false}}}}}}}}}}}}};
        engine::GameObject* o = eng.build(tree, &canvas().transform());
        return *o->getComponent<ZEL_DropDown>();
    }
    static std::vector<engine::GameObject*> options(ZEL_DropDown& d) {
        std::vector<engine::GameObject*> out;
        for (engine::Transform* t : d.optionContainer->transform().children())
            if (!t->gameObject().isDestroying()) out.push_back(&t->gameObject());
        return out;
    }
};

TEST_F(SmallComponents, ButtonGrowsOnHoverUpToItsLimitAndLeavingRestoresIt) {
    struct Case {
        float expendedSize;
        int entries;
        ui::Vec2 grown;
    };
    // 1.5 on 100 by 40: steps of 10 while both sides are below 150 by 60; 1 never grows.
    for (const Case& c : {Case{1.0f, 3, {100, 40}}, Case{1.5f, 1, {110, 50}}, Case{1.5f, 2, {120, 60}},
                          Case{1.5f, 5, {120, 60}}, Case{3.0f, 4, {140, 80}}}) {
        engine::GameObject& root = canvas();
        engine::GameObject& b = eng.createObject("Grow", &root.transform());
        b.addComponent<ui::RectTransform>().setSizeDelta({100, 40});
        b.addComponent<ui::Image>();
        auto& button = b.addComponent<ZEL_Button>();
        button.expendedSize = c.expendedSize;
        // The button has recorded its size as restSize after this frame; growth is limited by that
        // size and leaving returns to it.
        frames();
        EXPECT_EQ(button.restSize, ui::Vec2(100, 40));
        // Entries without a leave in between (the pointer moving over the button's own children).
        for (int i = 0; i < c.entries; ++i) button.onHover(ui::PointerEvent{}, true);
        EXPECT_EQ(rectOf(b).size(), c.grown) << c.expendedSize << " x" << c.entries;
        // The direct onHover calls bypass the simulated pointer, so it is placed on the button
        // here to give moveAway something to leave.
        EXPECT_TRUE(input.hover("Grow"));
        input.moveAway();
        EXPECT_EQ(rectOf(b).size(), ui::Vec2(100, 40));
        // The next case creates another "Grow" and hovers it by name, so this one has to be gone
        // first.
        eng.destroy(&root);
        frames();
    }
}

TEST_F(SmallComponents, DropDownChoiceReportsItsIndexAndLeavesTheListEmptyAndOpen) {
    ZEL_DropDown& d = dropDown();
    std::vector<int> chosen;
    d.OnClickItem = [&](int i) { chosen.push_back(i); };
    // The first frame hides the template and closes the list.
    frames();
    EXPECT_FALSE(d.optionTemplate->activeSelf());
    EXPECT_FALSE(d.isOpen);
    EXPECT_FALSE(d.optionContainer->activeSelf());

    d.ToggleDropDown();
    EXPECT_TRUE(d.isOpen);
    d.AddOptions({"greet", "[FF0000]Sit[-]", "Leave"});
    frames();
    auto made = options(d);
    ASSERT_EQ(made.size(), 3u);
    // Each option sits at the container's origin, active, its text converted and translated.
    EXPECT_TRUE(made[1]->activeSelf());
    EXPECT_EQ(made[0]->getComponentInChildren<game::ZELText>()->getText(), "Hello");
    EXPECT_EQ(made[1]->getComponentInChildren<game::ZELText>()->getText(), "<color=#FF0000>Sit</color>");

    // The handler gets the option's position in the list, 1 for the second, and not its text.
    made[1]->getComponent<ZEL_Button>()->onClick(ui::PointerEvent{});
    EXPECT_EQ(chosen, std::vector<int>{1});
    frames();
    // A choice removes the options but does not close the drop-down; whoever handles OnClickItem
    // has to fill or close it.
    EXPECT_TRUE(options(d).empty());
    EXPECT_TRUE(d.isOpen);
    EXPECT_TRUE(d.optionContainer->activeSelf());

    // Filled again, a new list replaces the old one; the template is still there to clone.
    d.AddOptions({"a", "b"});
    // Both calls fall in one frame, so the second must discard options that were only just made.
    // One option is left, "c", and its index starts again at 0.
    d.AddOptions({"c"});
    frames();
    ASSERT_EQ(options(d).size(), 1u);
    EXPECT_TRUE(input.click(*options(d)[0]));
    EXPECT_EQ(chosen, (std::vector<int>{1, 0}));

    // Made active again, the list starts closed.
    d.setOpen(true);
    d.gameObject().setActive(false);
    d.gameObject().setActive(true);
    EXPECT_FALSE(d.isOpen);
    EXPECT_FALSE(d.optionContainer->activeSelf());
}

TEST_F(SmallComponents, AttachAtOriginKeepsWorldRotationAndScale) {
    engine::GameObject& parent = eng.createObject("Parent");
    parent.transform().setPosition({5, 6, 7});
    parent.transform().setLocalScale({2, 2, 2});
    engine::GameObject& child = eng.createObject("Child");
    child.transform().setPosition({-3, 1, 0});
    child.transform().setLocalEulerAngles({0, 90, 0});
    // The child lands on the parent's origin but keeps its world size: under a parent scaled by 2,
    // its local scale has to become 0.5 for a world scale of 1.
    game::RichTextTools::attachAtOrigin(child.transform(), parent.transform());
    EXPECT_EQ(child.transform().parent(), &parent.transform());
    EXPECT_EQ(child.transform().localPosition(), glm::vec3(0));
    EXPECT_NEAR(child.transform().lossyScale().x, 1.0f, 1e-5f);
    EXPECT_NEAR(child.transform().eulerAngles().y, 90.0f, 1e-3f);
}

// Adds a camera and a holder with a marker child, placed so that world units and screen edges can
// be worked out by hand.
class HolderTest : public SmallComponents {
protected:
    // An orthographic camera at the origin looking along +z: 1280 pixels span 2 * 5 * 16/9 units.
    engine::Camera& camera() {
        engine::GameObject& o = eng.createObject("MarkerCam");
        auto& c = o.addComponent<engine::Camera>();
        c.orthographic = true;
        // Half the view height: 10 units over 720 pixels, or 72 pixels per unit.
        c.orthographicSize = 5;
        return c;
    }
    game::LeftHolder& holder(bool left, float markerX, int delay, const std::string& cam = "MarkerCam") {
        engine::GameObject& o = eng.createObject("Holder");
        // Ten units along +z puts the holder in front of the camera.
        o.transform().setPosition({0, 0, 10});
        engine::GameObject& marker = eng.createObject("LeftMarker", &o.transform());
        marker.transform().setLocalPosition({markerX, 0, 0});
        auto& h = o.addComponent<game::LeftHolder>();
        // These are set after addComponent but before any frame, in time for the holder's start.
        h.left = left;
        h.delay = delay;
        h.camName = cam;
        return h;
    }
};

TEST_F(HolderTest, HolderSlidesUntilTheMarkerReachesItsEdgeThenStays) {
    struct Case {
        bool left;
        float markerX;   // world units; the screen edges lie at -8.89 and 8.89
        bool outside;
        float towards;   // +1 moved right, -1 moved left
    };
    const engine::Camera& cam = camera();
    // A marker inside the view slides outwards and one beyond the edge comes back in. On the left,
    // -5 travels about 3.89 units to the left and -11 about 2.11 to the right; on the right, 6 and
    // 12 mirror this.
    for (const Case& c : {Case{true, -5, false, -1}, Case{true, -11, true, 1}, Case{false, 6, false, 1}, Case{false, 12, true, -1}}) {
        SCOPED_TRACE(testing::Message() << (c.left ? "left " : "right ") << c.markerX);
        game::LeftHolder& h = holder(c.left, c.markerX, 0);
        engine::Ref<engine::GameObject> marker(h.leftMarker.get());
        // 200 frames are about 3.3 seconds, enough for the longest of the four distances.
        frames(200);
        EXPECT_TRUE(h.started);
        EXPECT_EQ(h.startedOutside, c.outside);
        EXPECT_FALSE(h.enabled());
        EXPECT_FALSE(h.leftMarker);   // the marker went with the finish
        // The marker's place at the end lies on the edge, within one step.
        const float edge = c.left ? -5.0f * 1280 / 720 : 5.0f * 1280 / 720;
        // The marker is gone by now, so its place is worked out from the holder's position plus
        // the marker's offset.
        const float reached = h.transform().position().x + c.markerX;
        EXPECT_NEAR(reached, edge, 0.1f);
        // The difference is the holder's own travel from x = 0; multiplied by the expected
        // direction it is positive only if the holder moved the right way.
        EXPECT_GT((reached - c.markerX) * c.towards, 0);
        const glm::vec3 at = h.transform().position();
        // Five more frames must not move it, as the component has disabled itself.
        frames(5);
        EXPECT_EQ(h.transform().position(), at);
        (void)cam;
        eng.destroy(&h.gameObject());
        frames();
    }
}

TEST_F(HolderTest, HolderWaitsItsDelayAndWithoutItsCameraDestroysItself) {
    camera();
    game::LeftHolder& h = holder(true, -5, 3);
    frames(3);   // three frames of waiting, the first one its start
    EXPECT_EQ(h.transform().position().x, 0);
    EXPECT_FALSE(h.started);
    // The fourth frame is the first after the delay, and it both starts the holder and moves it.
    frames();
    EXPECT_TRUE(h.started);
    EXPECT_LT(h.transform().position().x, 0);

    // Held by a Ref because the component is expected to remove itself; the camera is looked up by
    // name, and no object has this one.
    engine::Ref<game::LeftHolder> lost(&holder(true, -5, 0, "NoSuchCamera"));
    frames(2);
    EXPECT_FALSE(lost);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "left marker self destructed"));
}

TEST_F(SmallComponents, ClippedWidgetMovesItsTargetToTheHiddenLayer) {
    engine::GameObject& root = eng.createObject("Root");
    root.addComponent<ui::UIRoot>();
    engine::GameObject& panelObject = eng.createObject("Panel", &root.transform());
    auto& panel = panelObject.addComponent<ui::UIPanel>();
    panel.clipping = ui::Clipping::SoftClip;
    panel.clipSize = {200, 200};
    engine::GameObject& cell = eng.createObject("Cell", &panelObject.transform());
    cell.setLayer(eng.layers().nameToLayer("ui"));
    cell.addComponent<ui::UIWidget>().setSize({50, 50});
    engine::GameObject& preview = eng.createObject("Preview");
    // A child of the target, there to show that the layer change reaches the whole hierarchy and
    // not just the target.
    engine::GameObject& mesh = eng.createObject("Mesh", &preview.transform());
    auto& hide = cell.addComponent<game::HideTargetWhenNotVisible>();
    hide.panel = &panel;
    hide.target = &preview;
    frames();
    EXPECT_EQ(mesh.layer(), eng.layers().nameToLayer("ui"));
    // The 50 wide cell now spans 375 to 425, well past the 200 wide clip range.
    cell.transform().setLocalPosition({400, 0, 0});   // scrolled out of the clip range
    frames();
    EXPECT_EQ(preview.layer(), eng.layers().nameToLayer("hidden"));
    EXPECT_EQ(mesh.layer(), eng.layers().nameToLayer("hidden"));
    cell.transform().setLocalPosition({0, 0, 0});
    frames();
    EXPECT_EQ(mesh.layer(), eng.layers().nameToLayer("ui"));
}

} // namespace
