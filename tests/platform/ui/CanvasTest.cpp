/*
 * Exercises the UI library through small object trees: rectangles, layout groups, event routing,
 * widgets, text measuring and the text dump. A test builds its tree in a fresh engine with the
 * fixture's helpers, acts on it by direct calls or by simulated input addressed to an object's
 * name, then reads back geometry, widget state or what its listeners recorded. Many expectations
 * are pixel sums on a 1280x720 screen, so a changed screen size, default anchor or character width
 * breaks them. Layout results are read only after a frame step, a forced update or the enabling of
 * a group has brought them up to date.
 */
#include "ui/Canvas.h"
#include "ui/Controls.h"
#include "ui/EventSystem.h"
#include "ui/Graphics.h"
#include "ui/Layout.h"
#include "ui/Screen.h"
#include "ui/SimInput.h"
#include "ui/Toolkit.h"
#include "ui/ToolkitControls.h"
#include "ui/UiDump.h"

#include <engine/Engine.h>

#include <gtest/gtest.h>

using namespace ui;
using engine::GameObject;

namespace {

class CanvasTest : public ::testing::Test {
protected:
    // Screen size and current event system are reached without going through the engine member, so
    // a new engine alone would not reset them. Setting both here keeps a size or a hovered object
    // from one test out of the sums and clicks of the next.
    void SetUp() override {
        setScreenSize({1280, 720});
        EventSystem::current().reset();
    }

    // The canvas object has a RectTransform without one being added here; tests fetch it from the
    // returned object. The raycaster is what lets simulated touches find the canvas's graphics:
    // once it is disabled, a click on a button reports false.
    GameObject& canvas(const std::string& name, int order = 0) {
        GameObject& c = engine.createObject(name);
        c.addComponent<Canvas>().sortingOrder = order;
        c.addComponent<GraphicRaycaster>();
        return c;
    }

    // A rectangle at a position relative to its parent's centre.
    RectTransform& rect(GameObject& parent, const std::string& name, Vec2 position, Vec2 size) {
        // The parent is given at creation, so the RectTransform is added to an object that already
        // sits below its canvas or panel. With the default centred anchors the size delta is
        // simply the size; a test that spreads the anchors must set its offsets or size delta
        // again.
        GameObject& o = engine.createObject(name, &parent.transform());
        auto& rt = o.addComponent<RectTransform>();
        rt.setSizeDelta(size);
        rt.setAnchoredPosition(position);
        return rt;
    }

    // The Image is the graphic that a touch can hit, and the Button on the same object reacts to
    // it.
    Button& button(GameObject& parent, const std::string& name, Vec2 position, Vec2 size) {
        RectTransform& rt = rect(parent, name, position, size);
        rt.gameObject().addComponent<Image>();
        return rt.gameObject().addComponent<Button>();
    }

    // Declared before the input because members are built in this order and the input is
    // constructed from the engine; destruction runs the other way round.
    engine::Engine engine;
    SimInput input{engine};
};

} // namespace

TEST_F(CanvasTest, RectTransformAnchorsOffsetsAndWorldCorners) {
    GameObject& c = canvas("HUD_Canvas");
    RectTransform& root = *c.getComponent<RectTransform>();
    EXPECT_EQ(root.rect().size(), Vec2(1280, 720));
    // Stretched over the right half, inset 10 on every side.
    RectTransform& r = rect(c, "Panel", {0, 0}, {0, 0});
    // The anchors come first because the offsets are measured from them. On 1280x720 they span x
    // 640 to 1280 and y 0 to 720; the inset of 10 leaves 650 to 1270 and 10 to 710, which is 620
    // by 700.
    r.setAnchorMin({0.5f, 0});
    r.setAnchorMax({1, 1});
    r.setOffsetMin({10, 10});
    r.setOffsetMax({-10, -10});
    EXPECT_EQ(r.rect().size(), Vec2(620, 700));
    EXPECT_EQ(r.offsetMin(), Vec2(10, 10));
    EXPECT_EQ(r.offsetMax(), Vec2(-10, -10));
    auto corners = r.worldCorners();
    // Corners are numbered from the lower left: 0 is lower left, 1 upper left, 2 upper right.
    EXPECT_EQ(corners[0], glm::vec3(650, 10, 0));
    EXPECT_EQ(corners[2], glm::vec3(1270, 710, 0));
    // A corner-anchored child with its pivot at the lower left.
    RectTransform& child = rect(r.gameObject(), "Badge", {5, 5}, {40, 20});
    // The anchored position (5, 5) given to the helper survives the change of anchors and pivot
    // and is now counted from the panel's lower-left corner: 650 + 5 and 10 + 5.
    child.setAnchorMin({0, 0});
    child.setAnchorMax({0, 0});
    child.setPivot({0, 0});
    EXPECT_EQ(child.worldCorners()[0], glm::vec3(655, 15, 0));
    EXPECT_EQ(child.screenRect(), (Rect{655, 15, 40, 20}));
    // The root follows the device's screen.
    engine.device().setResolution(1920, 1080, true);
    // No frame is stepped here, so the forced update is what hands the new resolution to the root.
    // The panel then follows through its anchors, its upper-right corner landing at 1920 - 10 and
    // 1080 - 10.
    Canvas::forceUpdateCanvases(engine);
    EXPECT_EQ(root.rect().size(), Vec2(1920, 1080));
    EXPECT_EQ(r.worldCorners()[2], glm::vec3(1910, 1070, 0));
}

TEST_F(CanvasTest, CanvasScalerMatchesWidthOrHeight) {
    GameObject& c = canvas("Canvas");
    auto& scaler = c.addComponent<CanvasScaler>();
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {640, 480};
    scaler.matchWidthOrHeight = 0;
    // The width ratio is 1280 / 640 = 2 and the height ratio 720 / 480 = 1.5; a match of 0 takes
    // the first, 1 the second.
    EXPECT_FLOAT_EQ(scaler.computeScaleFactor(), 2.0f);
    scaler.matchWidthOrHeight = 1;
    EXPECT_FLOAT_EQ(scaler.computeScaleFactor(), 1.5f);
    scaler.matchWidthOrHeight = 0.5f;
    // Halfway is the geometric mean, sqrt(2 * 1.5), about 1.732, and not the arithmetic 1.75.
    EXPECT_NEAR(scaler.computeScaleFactor(), std::sqrt(3.0f), 1e-5);
    // Computing the factor only returns a number; applying it is what resizes the root to about
    // 739 units, so that a 100 unit box covers about 173 pixels.
    scaler.apply();
    // The root is the screen in canvas units; world units stay pixels.
    EXPECT_NEAR(c.getComponent<RectTransform>()->rect().width, 1280 / std::sqrt(3.0f), 1e-3);
    RectTransform& r = rect(c, "Box", {0, 0}, {100, 100});
    EXPECT_NEAR(r.screenRect().width, 100 * std::sqrt(3.0f), 1e-3);
}

TEST_F(CanvasTest, VerticalGroupLaysOutWithPaddingAndSpacing) {
    GameObject& c = canvas("Canvas");
    RectTransform& panel = rect(c, "draggablePanel", {0, 0}, {600, 800});
    auto& group = panel.gameObject().addComponent<VerticalLayoutGroup>();
    group.padding = {15, 15, 15, 15};
    group.spacing = 40;
    group.childControlWidth = group.childControlHeight = false;
    group.childForceExpandWidth = false;
    group.childForceExpandHeight = false;
    RectTransform& a = rect(panel.gameObject(), "Row0", {0, 0}, {200, 100});
    RectTransform& b = rect(panel.gameObject(), "Row1", {0, 0}, {300, 50});
    RectTransform& ignored = rect(panel.gameObject(), "Frame", {0, 0}, {10, 10});
    // The ignored frame and the inactive object stand between the second and third rows on
    // purpose. If either were counted, the third row would sit lower than one spacing of 40 below
    // the second.
    ignored.gameObject().addComponent<LayoutElement>().ignoreLayout = true;
    RectTransform& hidden = rect(panel.gameObject(), "Hidden", {0, 0}, {10, 10});
    hidden.gameObject().setActive(false);
    RectTransform& d = rect(panel.gameObject(), "Row2", {0, 0}, {100, 60});

    LayoutRebuilder::forceRebuildLayoutImmediate(panel);
    // The panel's upper-left corner is at (-300, 400) in its own space; the canvas centre is (640, 360).
    auto top = [&](RectTransform& r) { return r.worldCorners()[1]; };
    // Worked out, the rows' upper edges are at 745, then 745 - 100 - 40 = 605, then 605 - 50 - 40
    // = 515, all with their left edge at 355.
    EXPECT_EQ(top(a), glm::vec3(640 - 300 + 15, 360 + 400 - 15, 0));
    EXPECT_EQ(top(b), glm::vec3(640 - 300 + 15, 360 + 400 - 15 - 100 - 40, 0));
    EXPECT_EQ(top(d), glm::vec3(640 - 300 + 15, 360 + 400 - 15 - 100 - 40 - 50 - 40, 0));
    EXPECT_EQ(b.rect().size(), Vec2(300, 50));   // sizes left alone without child control
    EXPECT_EQ(ignored.anchoredPosition(), Vec2(0, 0));
    // Three rows, two gaps and both paddings make 320; the skipped children add neither height nor
    // a gap.
    EXPECT_FLOAT_EQ(group.totals(Axis::Vertical).preferred, 15 + 100 + 40 + 50 + 40 + 60 + 15);

    // With child control and force-expand width every row spans the inner width.
    group.childControlWidth = true;
    group.childForceExpandWidth = true;
    // The flags have changed since the last layout, so it has to run again before the widths are
    // read.
    Canvas::forceUpdateCanvases(engine);
    EXPECT_FLOAT_EQ(a.rect().width, 600 - 30);
    EXPECT_FLOAT_EQ(d.rect().width, 600 - 30);
}

TEST_F(CanvasTest, ContentSizeFitterFollowsAHorizontalGroup) {
    GameObject& c = canvas("Canvas");
    RectTransform& bar = rect(c, "TextStriker", {0, 0}, {10, 10});
    auto& row = bar.gameObject().addComponent<HorizontalLayoutGroup>();
    row.childControlWidth = row.childControlHeight = true;
    row.childForceExpandWidth = row.childForceExpandHeight = false;
    row.spacing = 4;
    auto& fitter = bar.gameObject().addComponent<ContentSizeFitter>();
    // The fitter sizes the bar to what the row group on the same object asks for, so the 10 by 10
    // it starts with does not matter. With child control on, the texts' own preferred sizes decide
    // instead of their 10 by 10 rectangles.
    fitter.horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    fitter.verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (const char* s : {"Price: ", "$500"}) {
        RectTransform& t = rect(bar.gameObject(), s, {0, 0}, {10, 10});
        auto& text = t.gameObject().addComponent<Text>();
        text.fontSize = 20;
        text.setText(s);
    }
    engine.step();   // the canvas lays itself out once a frame
    // "Price: " is 7 characters (70), "$500" 4 (40), 20 high.
    EXPECT_EQ(bar.rect().size(), Vec2(70 + 4 + 40, 20));
    // Laid-out children are placed from the parent's upper-left corner to their own centre. The
    // second text starts at 70 + 4 = 74 and is 40 wide, hence 74 + 20; half its height of 20 gives
    // -10.
    EXPECT_EQ(bar.gameObject().transform().child(1)->gameObject().getComponent<RectTransform>()->anchoredPosition(),
              Vec2(74 + 20, -10));
}

TEST_F(CanvasTest, GridGroupAddedAtRunTime) {
    GameObject& c = canvas("Canvas");
    RectTransform& panel = rect(c, "Grid", {0, 0}, {2040, 400});
    for (int i = 0; i < 3; ++i) rect(panel.gameObject(), "ButtonListItem_" + std::to_string(i), {0, 0}, {5, 5});
    auto& grid = panel.gameObject().addComponent<GridLayoutGroup>();   // enabling it lays out at once
    // No frame has run, yet the 5 by 5 children already have the group's default cell size.
    EXPECT_EQ(panel.gameObject().transform().child(0)->gameObject().getComponent<RectTransform>()->rect().size(), Vec2(100, 100));
    grid.constraint = GridConstraint::FixedColumnCount;
    grid.constraintCount = 2;
    grid.cellSize = {1000, 100};
    grid.spacing = {40, 40};
    // Switching the panel off and on enables the group again, which lays the cells out with the
    // settings made after it was added.
    panel.gameObject().setActive(false);
    panel.gameObject().setActive(true);
    auto* third = panel.gameObject().transform().child(2)->gameObject().getComponent<RectTransform>();
    // With two columns the third cell opens the second row: half a cell of 1000 across, and one
    // row of 100, a gap of 40 and half a cell of 50 down.
    EXPECT_EQ(third->anchoredPosition(), Vec2(500, -(140 + 50)));
    EXPECT_EQ(third->rect().size(), Vec2(1000, 100));
}

TEST_F(CanvasTest, ButtonListenersRunInOrderAndOnlyWhenReachable) {
    GameObject& c = canvas("Canvas");
    Button& b = button(c, "closeButton", {0, 0}, {200, 80});
    std::vector<int> order;
    b.onClick().addListener([&] { order.push_back(1); });
    // Adding a listener returns an id, which is the handle for removing just that one while the
    // others keep their order.
    int second = b.onClick().addListener([&] { order.push_back(2); });
    b.onClick().addListener([&] { order.push_back(3); });
    EXPECT_TRUE(input.click("closeButton"));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    b.onClick().removeListener(second);
    input.click("closeButton");
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 1, 3}));

    // A child text over the button passes the tap up to it.
    RectTransform& label = rect(b.gameObject(), "Text", {0, 0}, {200, 80});
    label.gameObject().addComponent<Text>().setText("Close");
    EXPECT_TRUE(input.click("Text"));
    // Five entries so far, plus one each from the two remaining listeners.
    EXPECT_EQ(order.size(), 7u);

    order.clear();
    b.interactable = false;
    // The result is not checked, because a touch can reach a button that refuses to react; only
    // the unchanged list counts.
    input.click("closeButton");
    c.getComponent<GraphicRaycaster>()->setEnabled(false);
    b.interactable = true;
    // The button is interactable again, so the disabled raycaster alone makes this click miss.
    EXPECT_FALSE(input.click("closeButton"));
    EXPECT_TRUE(order.empty());
}

TEST_F(CanvasTest, HigherSortingOrderCoversAndCanvasGroupsBlock) {
    GameObject& low = canvas("Low", 0);
    Button& b = button(low, "PlayButton", {0, 0}, {200, 80});
    int clicks = 0;
    b.onClick().addListener([&] { ++clicks; });
    GameObject& high = canvas("Overlay", 5);
    RectTransform& tapLayer = rect(high, "TapLayer", {0, 0}, {1280, 720});
    auto& img = tapLayer.gameObject().addComponent<Image>();
    // A click reports whether the touch reached the named object. The full-screen image on order 5
    // takes it before the button on order 0 can.
    EXPECT_FALSE(input.click("PlayButton"));
    EXPECT_EQ(clicks, 0);
    // A graphic that is no raycast target lets the touch through.
    img.raycastTarget = false;
    EXPECT_TRUE(input.click("PlayButton"));
    // Made a target again, so that the next click gets through because of the group and not
    // because of the image.
    img.raycastTarget = true;
    // So does a group that does not block; a non-interactable group keeps the button from reacting.
    auto& group = high.addComponent<CanvasGroup>();
    group.blocksRaycasts = false;
    group.alpha = 0;
    EXPECT_TRUE(input.click("PlayButton"));
    EXPECT_EQ(clicks, 2);
    auto& lowGroup = low.addComponent<CanvasGroup>();
    lowGroup.interactable = false;
    // True although nothing is counted: the touch arrives, but the group on the button's canvas
    // stops the reaction.
    EXPECT_TRUE(input.click("PlayButton"));
    EXPECT_EQ(clicks, 2);
    // The button's own flag was never touched, so the answer also takes in the groups above it.
    EXPECT_FALSE(b.isInteractable());
}

TEST_F(CanvasTest, InputFieldMasksLimitsAndReportsChanges) {
    GameObject& c = canvas("Canvas");
    RectTransform& box = rect(c, "PasswordInput", {0, 0}, {300, 60});
    box.gameObject().addComponent<Image>();
    RectTransform& shown = rect(box.gameObject(), "Text", {0, 0}, {300, 60});
    auto& text = shown.gameObject().addComponent<Text>();
    // Keeps the tap on the box's image, where the field sits, rather than on the text that covers
    // it.
    text.raycastTarget = false;
    // The field is given no reference to the text; the masked value still shows up in the child
    // made before it.
    auto& field = box.gameObject().addComponent<InputField>();
    field.contentType = InputField::ContentType::Password;
    field.characterLimit = 6;
    std::vector<std::string> ended;
    field.onEndEdit().addListener([&](const std::string& v) { ended.push_back(v); });

    // With the last argument true the edit is also ended, so the listener hears once, with the
    // value already cut from eight characters to six.
    EXPECT_TRUE(input.type("PasswordInput", "hunter22", true));
    EXPECT_EQ(field.text(), "hunter");
    EXPECT_EQ(text.text(), "******");
    EXPECT_EQ(ended, std::vector<std::string>{"hunter"});
    // The dump never shows the password.
    std::string dump = dumpUi(engine);
    EXPECT_EQ(dump.find("hunter"), std::string::npos) << dump;
    EXPECT_NE(dump.find("input PasswordInput: \"******\""), std::string::npos) << dump;

    field.interactable = false;
    // As with buttons, reaching the field counts as success even though it takes no characters.
    EXPECT_TRUE(input.type("PasswordInput", "x"));
    EXPECT_EQ(field.text(), "hunter");

    field.interactable = true;
    field.contentType = InputField::ContentType::IntegerNumber;
    field.characterLimit = 0;
    // Letters and the dot are dropped and the leading minus stays. Nothing of the earlier text is
    // left, and a limit of 0 cuts nothing.
    input.type("PasswordInput", "-1a2.3");
    EXPECT_EQ(field.text(), "-123");
}

TEST_F(CanvasTest, ToggleDropdownSliderScrollbar) {
    GameObject& c = canvas("Canvas");
    RectTransform& tr = rect(c, "NotifyToggle", {-400, 0}, {60, 60});
    tr.gameObject().addComponent<Image>();
    RectTransform& mark = rect(tr.gameObject(), "Checkmark", {0, 0}, {40, 40});
    auto& check = mark.gameObject().addComponent<Image>();
    auto& toggle = tr.gameObject().addComponent<Toggle>();
    toggle.graphic = engine::Ref<Graphic>(check);
    // Starts the toggle off, so that the click below has to turn on both the state and the
    // checkmark graphic.
    toggle.setIsOnWithoutNotify(false);
    std::vector<bool> changes;
    toggle.onValueChanged().addListener([&](bool on) { changes.push_back(on); });
    input.click("NotifyToggle");
    EXPECT_TRUE(toggle.isOn());
    EXPECT_TRUE(check.enabled());
    toggle.setIsOnWithoutNotify(false);
    // Only the click is recorded; the silent change back to off is not.
    EXPECT_EQ(changes, std::vector<bool>{true});

    RectTransform& dr = rect(c, "AccountPopupList", {0, 0}, {300, 60});
    dr.gameObject().addComponent<Image>();
    auto& caption = rect(dr.gameObject(), "Label", {0, 0}, {300, 60}).gameObject().addComponent<Text>();
    auto& drop = dr.gameObject().addComponent<Dropdown>();
    drop.captionText = engine::Ref<Text>(caption);
    std::vector<int> picks;
    drop.onValueChanged().addListener([&](int i) { picks.push_back(i); });
    // The caption was linked beforehand, so filling the list shows its first entry. That is no
    // pick: the listener, already attached, hears only the later change to 1.
    drop.addOptions({"Select Account", "a@b.c"});
    EXPECT_EQ(caption.text(), "Select Account");
    input.click("AccountPopupList");
    EXPECT_TRUE(drop.isExpanded());
    // Choosing a value closes the open list, updates the caption and tells the listener.
    drop.setValue(1);
    EXPECT_FALSE(drop.isExpanded());
    EXPECT_EQ(drop.selectedText(), "a@b.c");
    EXPECT_EQ(caption.text(), "a@b.c");
    drop.setValue(9);   // clamped to the last entry: no change
    EXPECT_EQ(picks, std::vector<int>{1});

    RectTransform& sr = rect(c, "RageSlider", {0, -200}, {400, 40});
    sr.gameObject().addComponent<Image>();
    auto& slider = sr.gameObject().addComponent<Slider>();
    slider.maxValue = 10;
    slider.wholeNumbers = true;
    slider.setValue(3.6f);
    // Whole numbers round 3.6 up to 4, and 50 is held to the maximum of 10.
    EXPECT_FLOAT_EQ(slider.value(), 4);
    slider.setValue(50);
    EXPECT_FLOAT_EQ(slider.value(), 10);
    // Dragged to a fifth of the track from its left end.
    input.drag("RageSlider", {-120, 0}, 2);
    EXPECT_FLOAT_EQ(slider.value(), 2);

    auto& bar = rect(c, "Scroll Bar", {500, 0}, {20, 400}).gameObject().addComponent<Scrollbar>();
    bar.setValue(2);
    EXPECT_FLOAT_EQ(bar.value(), 1);
    bar.setValue(0);
    EXPECT_LT(bar.value(), 0.001f);
}

TEST_F(CanvasTest, ScrollRectDragMovesContentKeepsVelocityAndTellsListeners) {
    GameObject& c = canvas("Canvas");
    RectTransform& view = rect(c, "mainScrollRect", {0, 0}, {500, 400});
    view.gameObject().addComponent<Image>();
    RectTransform& content = rect(view.gameObject(), "Content", {0, 0}, {500, 1400});
    // Anchored and pivoted at the view's top edge, the content has y = 0 at the top and a growing
    // y as it moves up. Its range is 1400 - 400 = 1000.
    content.setAnchorMin({0, 1});
    content.setAnchorMax({1, 1});
    content.setPivot({0.5f, 1});
    // With the anchors stretched across the view, the helper's width of 500 would be added to the
    // view's own 500, so it is set to 0.
    content.setSizeDelta({0, 1400});
    auto& scroll = view.gameObject().addComponent<ScrollRect>();
    scroll.content = engine::Ref<RectTransform>(content);
    scroll.horizontal = false;
    auto& bar = rect(c, "Bar", {300, 0}, {20, 400}).gameObject().addComponent<Scrollbar>();
    scroll.verticalScrollbar = engine::Ref<Scrollbar>(bar);
    scroll.awake();   // binds the scrollbar given after creation
    std::vector<Vec2> changes;
    scroll.onValueChanged().addListener([&](Vec2 p) { changes.push_back(p); });

    EXPECT_FLOAT_EQ(scroll.normalizedPosition().y, 1);   // at the top
    engine.step();
    input.drag("mainScrollRect", {30, 200}, 4);
    EXPECT_FLOAT_EQ(content.anchoredPosition().x, 0);      // horizontal scrolling is off
    EXPECT_FLOAT_EQ(content.anchoredPosition().y, 200);
    EXPECT_FALSE(changes.empty());
    // The position runs from 1 at the top to 0 at the end; 200 of 1000 scrolled leaves 0.8, which
    // the linked scrollbar shows too.
    EXPECT_NEAR(scroll.normalizedPosition().y, 1 - 200.0f / 1000.0f, 1e-4);
    EXPECT_NEAR(bar.value(), 0.8f, 1e-4);
    EXPECT_GT(glm::length(scroll.velocity()), 20);
    // The fling goes on and slows down frame by frame, never past the end.
    float before = content.anchoredPosition().y;
    engine.runFor(0.5);
    EXPECT_GT(content.anchoredPosition().y, before);
    // The cap of 600 frames keeps the test from hanging should the content never come to rest.
    for (int i = 0; i < 600 && glm::length(scroll.velocity()) > 0; ++i) engine.step();
    EXPECT_EQ(scroll.velocity(), Vec2(0));
    EXPECT_LE(content.anchoredPosition().y, 1000 + 1e-3);
    // The scrollbar moves the content back: 1 is the top.
    bar.setValue(1);
    EXPECT_NEAR(content.anchoredPosition().y, 0, 1e-3);
}

TEST_F(CanvasTest, TextBestFitAndGenerator) {
    GameObject& c = canvas("Canvas");
    RectTransform& r = rect(c, "HeaderText", {0, 0}, {100, 30});
    auto& text = r.gameObject().addComponent<Text>();
    text.setText("<color=#FF0000>abcd</color>");
    EXPECT_EQ(text.visibleText(), "abcd");
    text.resizeTextForBestFit = true;
    text.resizeTextMinSize = 10;
    text.resizeTextMaxSize = 40;
    // Height decides: a line is as high as its font size, so 30 fills the box. Four characters of
    // half that width need only 60 of the 100 across.
    EXPECT_EQ(text.bestFitFontSize(), 30);
    text.resizeTextForBestFit = false;
    text.fontSize = 10;
    text.setText("ab\ncd");
    auto gen = text.cachedTextGenerator();
    EXPECT_EQ(gen.vertexCount(), 5 * 4);   // four per character, the line break included
    EXPECT_EQ(gen.lineCount(), 2);
    // Upper-left alignment: the first character starts at the box's upper-left corner.
    EXPECT_EQ(gen.vertices()[0].position, glm::vec3(-50, 15, 0));
    // Vertex 12 opens the fourth character, as "a", "b" and the line break take four each. One
    // line of 10 below the top edge at 15 gives 5.
    EXPECT_EQ(gen.vertices()[12].position, glm::vec3(-50, 5, 0));   // "c" on the second line
}

TEST_F(CanvasTest, DumpListsCanvasWidgetsWithState) {
    GameObject& c = canvas("HUD_Canvas");
    auto& t = rect(c, "ScoreText", {0, 300}, {200, 40}).gameObject().addComponent<Text>();
    t.setText("Score 12");
    button(c, "MapButton", {0, 0}, {80, 80});
    auto& faded = rect(c, "Tip", {0, -100}, {200, 40}).gameObject().addComponent<Text>();
    faded.setText("hidden tip");
    // Fully transparent text and text on an inactive object are both left out of the dump, which
    // lists what a player could see.
    faded.color.a = 0;
    GameObject& off = rect(c, "Menu", {0, -200}, {200, 40}).gameObject();
    off.addComponent<Text>().setText("menu text");
    off.setActive(false);
    std::string dump = dumpUi(engine);
    EXPECT_NE(dump.find("canvas HUD_Canvas"), std::string::npos) << dump;
    EXPECT_NE(dump.find("text ScoreText: \"Score 12\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("button MapButton"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("hidden tip"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("menu text"), std::string::npos) << dump;
}

TEST_F(CanvasTest, HoverEntersAndLeavesAndATapEndsIt) {
    GameObject& c = canvas("Canvas");
    Button& b = button(c, "GrowButton", {0, 0}, {100, 40});
    EXPECT_TRUE(input.hover("GrowButton"));
    EXPECT_TRUE(b.isHovered());
    input.moveAway();
    EXPECT_FALSE(b.isHovered());
    // Afterwards neither hover nor press may remain, since a lifted finger points at nothing.
    input.click("GrowButton");
    EXPECT_FALSE(b.isHovered());   // the finger is gone
    EXPECT_FALSE(b.isPressed());
}

TEST_F(CanvasTest, ScreenImageHitTest) {
    auto& img = engine.createObject("LeftJoystick").addComponent<ScreenImage>();
    // Screen pixels as x, y, width and height, with no canvas involved. The area covers x from 160
    // up to but not including 160 + 128 = 288.
    img.pixelInset = {160, 90, 128, 128};
    EXPECT_TRUE(img.hitTest({200, 100}));
    EXPECT_FALSE(img.hitTest({288, 100}));   // upper edges excluded
    img.setEnabled(false);
    EXPECT_FALSE(img.hitTest({200, 100}));
}

TEST_F(CanvasTest, CanvasAndToolkitEachTakeTheTouch) {
    // A toolkit box over a canvas screen: as on the device both systems see the tap, so a canvas screen
    // under a toolkit popup relies on its own input gate.
    GameObject& c = canvas("InventoryCanvas");
    Button& cell = button(c, "Cell", {0, 0}, {200, 200});
    int cellClicks = 0;
    cell.onClick().addListener([&] { ++cellClicks; });
    GameObject& root = engine.createObject("MessageUI");
    root.addComponent<UIRoot>();
    GameObject& cam = engine.createObject("Camera", &root.transform());
    cam.addComponent<UICamera>();
    GameObject& ok = engine.createObject("OKButton", &cam.transform());
    // The sprite takes its 100 by 40 size from the scale. It lies at the middle of the screen,
    // over the cell, so one tap meets both.
    ok.transform().setLocalScale({100, 40, 1});
    ok.addComponent<UISprite>();
    int okClicks = 0;
    ok.addComponent<UIButton>().onClickEvent().addListener([&] { ++okClicks; });
    EXPECT_TRUE(input.click("OKButton"));
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(cellClicks, 1);
    // Each system keeps its own cover: an overlay canvas on top stops the cell, not the toolkit button.
    RectTransform& cover = rect(canvas("Overlay", 3), "Cover", {0, 0}, {1280, 720});
    cover.gameObject().addComponent<Image>();
    EXPECT_FALSE(input.click("Cell"));
    EXPECT_TRUE(input.click("OKButton"));
    EXPECT_EQ(cellClicks, 1);
    // The click aimed at the cell failed there but still pressed the toolkit button underneath, so
    // two more presses follow the first.
    EXPECT_EQ(okClicks, 3);
}
