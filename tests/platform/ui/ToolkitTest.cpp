/*
 * Drives the widget toolkit through simulated input and checks what reaches the controls: which
 * object takes a touch, how listeners and messages run, and how text, clipping, lists, scrolling
 * and projection behave. The fixture holds one engine and a SimInput bound to it, and its helpers
 * build a screen as root, camera and panel with boxes and buttons inside. Screen size, event
 * system and key input are reached through global calls, so they are set afresh before each test.
 * Expected pixels follow from a 1280 by 720 screen.
 */
#include "ui/EventSystem.h"
#include "ui/InputScript.h"
#include "ui/Register.h"
#include "ui/Screen.h"
#include "ui/SimInput.h"
#include "ui/Toolkit.h"
#include "ui/ToolkitControls.h"
#include "ui/UiDump.h"

#include <engine/Engine.h>
#include <engine/world/Camera.h>
#include <engine/world/Input.h>

#include <gtest/gtest.h>


using namespace ui;
using engine::GameObject;

namespace {

// Receives named messages, as game components do.
struct MessageSink : engine::Component {
    // Kept in order of arrival, so a test can check both how many messages came and which.
    std::vector<std::string> got;
    bool onMessage(std::string_view message, const engine::MessageArg&) override {
        // The name is copied into a string of its own, since a string_view may not outlive the
        // call.
        got.emplace_back(message);
        return true;
    }
};

// Records the drags, clicks and presses its object receives, and can mark the touch as no click
// from inside its own callbacks.
struct Dragged : engine::Component, DragHandler, ClickHandler, PressHandler {
    std::vector<Vec2> deltas;
    // -1 lies off the screen, so a drag end that did not come cannot pass for one at a real point.
    Vec2 pressedAt{-1}, releasedAt{-1};
    int clicks = 0, presses = 0;
    bool markNoClick = false;
    void onDrag(const PointerEvent& e) override {
        if (markNoClick) EventSystem::current().markCurrentTouchNoClick();
        deltas.push_back(e.delta);
    }
    void onDragEnd(const PointerEvent& e) override {
        // Both points come from the one end event, which still carries where the press began.
        pressedAt = e.pressPosition;
        releasedAt = e.position;
    }
    void onClick(const PointerEvent&) override { ++clicks; }
    void onPress(const PointerEvent& e, bool down) override {
        // Only a call with down set counts, so a tap adds one press and not two.
        if (down) ++presses;
        // Marked while the press is being delivered, when this touch is the current one; the
        // release that follows then brings no click.
        if (down && markNoClick) EventSystem::current().markCurrentTouchNoClick();
    }
};

// Builds small screens out of live objects, so that touches run through the same cameras, panels
// and widgets as the code under test.
class ToolkitTest : public ::testing::Test {
protected:
    // What an earlier test left in these would otherwise carry over, as none of them belongs to
    // the fixture's engine. The size also fixes the pixel arithmetic further down: the screen
    // centre is 640, 360.
    void SetUp() override {
        setScreenSize({1280, 720});
        EventSystem::current().reset();
        engine::Input::reset();
    }

    // root (UIRoot) / Camera (UICamera) / Panel (UIPanel): one screen.
    GameObject& screen(const std::string& name, int cameraDepth = 0) {
        GameObject& root = engine.createObject(name);
        root.addComponent<UIRoot>();
        GameObject& cam = engine.createObject("Camera", &root.transform());
        // Between screens the camera with the higher depth gets the touch first; the test with a
        // covering screen relies on it.
        cam.addComponent<UICamera>().depth = cameraDepth;
        GameObject& panel = engine.createObject("Panel", &cam.transform());
        panel.addComponent<UIPanel>();
        return root;
    }
    // The path repeats the names that screen() gives its objects, so the two have to change
    // together.
    GameObject& panelOf(GameObject& screenRoot) { return screenRoot.transform().find("Camera/Panel")->gameObject(); }

    // An object with a sliced background (size from its scale) and a child label.
    GameObject& box(GameObject& parent, const std::string& name, Vec2 position, Vec2 size, int depth = 1) {
        GameObject& b = engine.createObject(name, &parent.transform());
        b.transform().setLocalPosition({position, 0});
        GameObject& bg = engine.createObject("Background", &b.transform());
        // Only the background is scaled. Scaling the outer object would stretch the label along
        // with it.
        bg.transform().setLocalScale({size, 1});
        bg.addComponent<UISlicedSprite>().depth = depth;
        GameObject& l = engine.createObject("Label", &b.transform());
        // The label shows the box's own name, which is what the dump test looks for.
        l.addComponent<UILabel>().setText(name);
        // One deeper than the background, so that the label lies over its own box.
        l.getComponent<UILabel>()->depth = depth + 1;
        return b;
    }
    // The button goes on the box's outer object, which has no widget of its own: touches on the
    // background or the label below it count as the button's.
    UIButton& button(GameObject& parent, const std::string& name, Vec2 position, Vec2 size, int depth = 1) {
        return box(parent, name, position, size, depth).addComponent<UIButton>();
    }

    // Has to stand before input, which is built from it: members are constructed in the order
    // declared and destroyed in reverse.
    engine::Engine engine;
    SimInput input{engine};
};

} // namespace

TEST_F(ToolkitTest, ClickReachesAButtonAndRunsItsHandlersInOrder) {
    GameObject& a = screen("ScreenA");
    UIButton& ok = button(panelOf(a), "OKButton", {0, 0}, {120, 40});
    // The sink sits on the screen's root and not on the button, so the message arrives only
    // because the call names that object as its target.
    auto& sink = a.addComponent<MessageSink>();
    ok.onClickEvent().addCall({engine::Ref<GameObject>(a), "onOkClicked"});
    std::vector<int> order;
    ok.onClickEvent().addListener([&] { order.push_back(1); });
    ok.onClickEvent().addListener([&] { order.push_back(2); });

    EXPECT_TRUE(input.click("OKButton"));
    EXPECT_EQ(sink.got, std::vector<std::string>{"onOkClicked"});
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // By path from the root, too; the label inside belongs to the button.
    EXPECT_TRUE(input.click("ScreenA/Camera/Panel/OKButton"));
    EXPECT_TRUE(input.click("ScreenA/Camera/Panel/OKButton/Label"));
    // Three clicks with two listeners each: 1, 2 three times over.
    EXPECT_EQ(order.size(), 6u);
}

TEST_F(ToolkitTest, CoveredOrInputOffScreenGetsNothing) {
    GameObject& a = screen("ScreenA", 0);
    UIButton& under = button(panelOf(a), "UnderButton", {0, 0}, {120, 40});
    int clicks = 0;
    under.onClickEvent().addListener([&] { ++clicks; });

    // A second screen on top with a blocking background over the whole screen.
    GameObject& b = screen("ScreenB", 1);
    GameObject& backdrop = engine.createObject("Backdrop", &panelOf(b).transform());
    // At 720 pixels for 447 units, 2000 units come to about 3221 pixels, more than the screen in
    // both directions.
    backdrop.transform().setLocalScale({2000, 2000, 1});
    backdrop.addComponent<UISprite>();
    // The backdrop has no button or other handler, yet with its collider it takes the touch, so
    // nothing falls through to the screen below.
    backdrop.addComponent<UICollider>();
    // click() tells whether the touch reached the named object, so a covered button answers false
    // just as an unknown name does at the end of this test.
    EXPECT_FALSE(input.click("UnderButton"));
    EXPECT_EQ(clicks, 0);

    // The cover gone, the switched-off camera still keeps the screen from input.
    b.setActive(false);
    a.transform().find("Camera")->gameObject().getComponent<UICamera>()->setEnabled(false);
    EXPECT_FALSE(input.click("UnderButton"));
    EXPECT_EQ(clicks, 0);

    a.transform().find("Camera")->gameObject().getComponent<UICamera>()->setEnabled(true);
    EXPECT_TRUE(input.click("UnderButton"));
    EXPECT_EQ(clicks, 1);

    // Hidden or disabled: nothing.
    under.isEnabled = false;
    // The result is left unchecked here: the rule is only that a disabled button runs no listener,
    // whether or not the touch lands on it.
    input.click("UnderButton");
    EXPECT_EQ(clicks, 1);
    under.gameObject().setActive(false);
    EXPECT_FALSE(input.click("UnderButton"));
    EXPECT_FALSE(input.click("NoSuchButton"));
}

TEST_F(ToolkitTest, HigherWidgetDepthTakesTheTouchInsideOneCamera) {
    GameObject& a = screen("ScreenA");
    UIButton& low = button(panelOf(a), "Low", {0, 0}, {200, 100}, 1);
    UIButton& high = button(panelOf(a), "High", {20, 0}, {100, 50}, 5);
    int lowClicks = 0, highClicks = 0;
    low.onClickEvent().addListener([&] { ++lowClicks; });
    high.onClickEvent().addListener([&] { ++highClicks; });
    EXPECT_FALSE(input.click("Low"));   // its centre lies under the deeper button
    EXPECT_TRUE(input.click("High"));
    EXPECT_EQ(lowClicks, 0);
    // Both taps count for High. The one aimed at Low goes to its centre, x = 0, which lies within
    // High's span from -30 to 70.
    EXPECT_EQ(highClicks, 2);
}

TEST_F(ToolkitTest, LabelKeepsColourMarkupAsItsText) {
    GameObject& a = screen("ScreenA");
    GameObject& o = engine.createObject("NameLabel", &panelOf(a).transform());
    auto& label = o.addComponent<UILabel>();
    label.setText("[08A0FF][12+][-][75EB00]Rook[-]");
    // The text is given back with its codes; only visibleText() drops them, and it keeps [12+],
    // which is no colour code.
    EXPECT_EQ(label.text(), "[08A0FF][12+][-][75EB00]Rook[-]");
    EXPECT_EQ(label.visibleText(), "[12+]Rook");
    label.fontSize = 10;
    EXPECT_EQ(label.printedSize(), Vec2(45, 10));   // 9 visible characters, 5 units each
}

TEST_F(ToolkitTest, LabelWrapsAtItsLineWidthOrShrinksToFit) {
    GameObject& a = screen("ScreenA");
    auto& label = engine.createObject("Desc", &panelOf(a).transform()).addComponent<UILabel>();
    label.fontSize = 10;
    label.setText("aaaa bbbb cccc");
    label.maxLineWidth = 50;
    EXPECT_EQ(label.lines().size(), 2u);
    // The whole text is 14 characters, 70 units. With 50 to a line the first takes "aaaa bbbb", 45
    // wide, and "cccc" goes below it.
    EXPECT_EQ(label.printedSize(), Vec2(45, 20));
    label.shrinkToFit = true;
    // Shrinking takes the place of wrapping: the text stays on one line of 70 units and is scaled
    // by 50 / 70 to meet the width.
    EXPECT_EQ(label.lines().size(), 1u);
    EXPECT_FLOAT_EQ(label.shrinkScale(), 50.0f / 70.0f);
    EXPECT_FLOAT_EQ(label.printedSize().x, 50);
}

TEST_F(ToolkitTest, ClippingPanelHidesAndUntouchablesWhatLiesOutside) {
    GameObject& a = screen("ScreenA");
    auto& panel = *panelOf(a).getComponent<UIPanel>();
    panel.clipping = Clipping::SoftClip;
    panel.clipCenter = {0, 0};
    // The region reaches 150 to either side of the centre and 50 above and below it. The second
    // button covers 180 to 220 upwards, so it lies wholly outside.
    panel.clipSize = {300, 100};
    UIButton& inside = button(panelOf(a), "Inside", {0, 0}, {100, 40});
    UIButton& outside = button(panelOf(a), "Outside", {0, 200}, {100, 40});
    auto* inSprite = inside.gameObject().getComponentInChildren<UISprite>();
    auto* outSprite = outside.gameObject().getComponentInChildren<UISprite>();
    EXPECT_TRUE(panel.isVisible(*inSprite));
    EXPECT_FALSE(panel.isVisible(*outSprite));
    // The widget's own answer takes its panel's clipping into account, so the two have to agree.
    EXPECT_TRUE(inSprite->isVisible());
    EXPECT_FALSE(outSprite->isVisible());
    EXPECT_TRUE(input.click("Inside"));
    EXPECT_FALSE(input.click("Outside"));
    // Alpha 0 counts as not visible.
    inSprite->setAlpha(0);
    EXPECT_FALSE(inSprite->isVisible());
}

TEST_F(ToolkitTest, SpriteWidthIsItsLocalScale) {
    GameObject& a = screen("ScreenA");
    auto& s = engine.createObject("Bar", &panelOf(a).transform()).addComponent<UISlicedSprite>();
    s.setWidth(240);
    s.setHeight(30);
    // The setters write to the transform, so size and local scale are one value: code that scales
    // the object also resizes the sprite.
    EXPECT_FLOAT_EQ(s.gameObject().transform().localScale().x, 240);
    EXPECT_FLOAT_EQ(s.width(), 240);
    EXPECT_FLOAT_EQ(s.height(), 30);
    EXPECT_EQ(s.type, SpriteType::Sliced);
    // On screen: 720 pixels for 447 units, centred.
    auto r = s.screenRect();
    ASSERT_TRUE(r);
    // 240 units come to about 386.6 pixels.
    EXPECT_NEAR(r->width, 240 * 720.0f / 447.0f, 1e-3);
    EXPECT_NEAR(r->center().x, 640, 1e-3);
}

TEST_F(ToolkitTest, ButtonMessageSendsToItsTargetOnItsTrigger) {
    GameObject& a = screen("ScreenA");
    UIButton& row = button(panelOf(a), "StoreItem", {0, 0}, {200, 60});
    // The receiver stands outside the screen's tree; the row only sets the message off.
    GameObject& item = engine.createObject("Sword");
    auto& sink = item.addComponent<MessageSink>();
    auto& msg = row.gameObject().addComponent<UIButtonMessage>();
    msg.target = engine::Ref<GameObject>(item);
    msg.functionName = "onStoreSelect";
    EXPECT_TRUE(input.click("StoreItem"));
    EXPECT_EQ(sink.got, std::vector<std::string>{"onStoreSelect"});
    // With this trigger the message leaves at the press, and the click that completes the same tap
    // must not send another.
    msg.trigger = MessageTrigger::OnPress;
    input.click("StoreItem");
    EXPECT_EQ(sink.got.size(), 2u);   // once, on the press
    // Found on a parent by code that looks for it.
    EXPECT_EQ(row.gameObject().transform().find("Label")->gameObject().getComponentInParent<UIButtonMessage>(), &msg);
}

TEST_F(ToolkitTest, TypingIntoAnInputRespectsLimitMaskAndEnabled) {
    GameObject& a = screen("ScreenA");
    // The input's label is not set here, yet it is used below: the component finds the one inside
    // its box by itself.
    auto& in = box(panelOf(a), "UserNameInput", {0, 0}, {200, 40}).addComponent<UIInput>();
    in.characterLimit = 8;
    std::vector<std::string> changes, submits;
    in.onChange().addListener([&](const std::string& v) { changes.push_back(v); });
    in.onSubmitEvent().addListener([&](const std::string& v) { submits.push_back(v); });

    // The last argument asks for a submit after the typing. What is submitted is the value after
    // the limit was applied, the first 8 characters.
    EXPECT_TRUE(input.type("UserNameInput", "Rookwood the Brave", true));
    EXPECT_EQ(in.value(), "Rookwood");
    EXPECT_EQ(in.label->text(), "Rookwood");
    EXPECT_EQ(submits, std::vector<std::string>{"Rookwood"});
    // Typing replaces the old value. Appending would have left "Rookwood", which is already at the
    // limit of 8.
    EXPECT_TRUE(input.type("UserNameInput", "Ab"));
    EXPECT_EQ(in.value(), "Ab");
    EXPECT_EQ(changes.back(), "Ab");

    in.isPassword = true;
    in.setValue("secret");
    // The mask covers only what the label shows, one star for each of the six characters; value()
    // still gives the real text.
    EXPECT_EQ(in.label->text(), "******");

    in.interactable = false;
    // Typing goes nowhere while the input is not interactable, so the value set from code a few
    // steps earlier has to survive.
    input.type("UserNameInput", "zzz");
    EXPECT_EQ(in.value(), "secret");
}

TEST_F(ToolkitTest, ToggleAndPopupList) {
    GameObject& a = screen("ScreenA");
    GameObject& boxHolder = box(panelOf(a), "inviteOnlyCheckbox", {-200, 0}, {40, 40});
    auto& toggle = boxHolder.addComponent<UIToggle>();
    // The toggle switches this widget on along with its value; the box's label does duty as the
    // mark.
    toggle.checkMark = engine::Ref<UIWidget>(boxHolder.transform().find("Label")->gameObject().getComponent<UILabel>());
    std::vector<bool> seen;
    toggle.onChange().addListener([&](bool on) { seen.push_back(on); });
    EXPECT_TRUE(input.click("inviteOnlyCheckbox"));
    EXPECT_TRUE(toggle.value());
    EXPECT_TRUE(toggle.checkMark->enabled());
    input.click("inviteOnlyCheckbox");
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));

    // A popup in the template's form: its scale is its size, its own sprite its face.
    GameObject& popup = engine.createObject("CurrencyPopup", &panelOf(a).transform());
    popup.transform().setLocalPosition({200, 0, 0});
    popup.transform().setLocalScale({100, 40, 1});
    popup.addComponent<UISlicedSprite>().depth = 1;
    popup.addComponent<UICollider>();
    auto& pop = popup.addComponent<UIPopupList>();
    pop.items = {"$", "Tags", "VIPs"};
    // A button lies where the open list's second row comes: the row is over it.
    UIButton& under = button(panelOf(a), "UnderButton", {200, -80}, {100, 40}, 4);
    int underTaps = 0;
    under.onClickEvent().addListener([&] { ++underTaps; });
    std::vector<std::string> picked;
    pop.onChange().addListener([&](const std::string& v) { picked.push_back(v); });
    // The list is a sibling of the popup, named after it with "List" added. Under the popup itself
    // the rows would take on its scale of 100 by 40.
    EXPECT_EQ(input.find("ScreenA/Camera/Panel/CurrencyPopupList/Tags"), nullptr) << "closed, it shows no rows";
    input.click("CurrencyPopup");
    EXPECT_TRUE(pop.isOpen());
    EXPECT_TRUE(input.click("ScreenA/Camera/Panel/CurrencyPopupList/Tags"));
    EXPECT_EQ(underTaps, 0);
    EXPECT_FALSE(pop.isOpen());
    EXPECT_EQ(pop.value(), "Tags");
    EXPECT_EQ(pop.selectedIndex(), 1);
    // The lookup follows a step, so the list has a frame in which to take its rows away.
    engine.step(0.02);
    EXPECT_EQ(input.find("ScreenA/Camera/Panel/CurrencyPopupList/Tags"), nullptr) << "choosing closed the list";
    // A second tap on the popup closes an open list without choosing.
    input.click("CurrencyPopup");
    input.click("CurrencyPopup");
    engine.step(0.02);
    EXPECT_FALSE(pop.isOpen());
    EXPECT_FALSE(input.click("ScreenA/Camera/Panel/CurrencyPopupList/VIPs"));
    pop.select(7);   // out of range: nothing
    // One entry in all: neither the tap that closed the list nor index 7, with only 0 to 2 in use,
    // reported a choice.
    EXPECT_EQ(picked, std::vector<std::string>{"Tags"});
}

TEST_F(ToolkitTest, DragDeliversPixelDeltasAndIsNoClick) {
    GameObject& a = screen("ScreenA");
    GameObject& area = engine.createObject("DragArea", &panelOf(a).transform());
    area.transform().setLocalScale({400, 400, 1});
    area.addComponent<UISprite>();
    auto& d = area.addComponent<Dragged>();
    EXPECT_TRUE(input.drag("DragArea", {80, -40}, 4));
    // One delta for each of the four moves, and 4 * (20, -10) adds up to the whole drag, so
    // nothing is lost to the threshold.
    ASSERT_EQ(d.deltas.size(), 4u);
    // The first move passes the threshold and carries the movement since the press.
    for (auto delta : d.deltas) EXPECT_EQ(delta, Vec2(20, -10));
    EXPECT_EQ(d.pressedAt, Vec2(640, 360));
    // Positions are in screen pixels: the press falls on the centre of the area, and the release
    // is at 640 + 80, 360 - 40.
    EXPECT_EQ(d.releasedAt, Vec2(720, 320));
    EXPECT_EQ(d.clicks, 0);
    // A tap is a click; a tap whose press was marked "no click" is not.
    input.click("DragArea");
    EXPECT_EQ(d.clicks, 1);
    d.markNoClick = true;
    input.click("DragArea");
    EXPECT_EQ(d.clicks, 1);
    // The drag and the two taps each began with a press. Marking the touch takes away the click
    // and not the press.
    EXPECT_EQ(d.presses, 3);
}

TEST_F(ToolkitTest, ScrollBarValueFromCodeAndDrags) {
    GameObject& a = screen("ScreenA");
    GameObject& barObject = box(panelOf(a), "Scroll Bar", {0, 0}, {20, 447});
    auto& bar = barObject.addComponent<UIScrollBar>();
    // The bar takes its track from this widget, whose 447 units fill the height of the screen.
    bar.background = engine::Ref<UIWidget>(barObject.getComponentInChildren<UISlicedSprite>());
    bar.barSize = 0.5f;
    std::vector<float> seen;
    bar.onChange().addListener([&](float v) { seen.push_back(v); });
    // The track spans the screen height (720 pixels); half of it is the thumb: 360 pixels of travel.
    input.drag("Scroll Bar", {0, -180}, 3);
    // The drag covers 180 of the 360 pixels of travel, and dragging down raises the value, here
    // from 0 to a half.
    EXPECT_NEAR(bar.value(), 0.5f, 1e-4);
    // A value out of range is held at the nearest end, and listeners hear the value that was kept,
    // 0, and not the -3.
    bar.setValue(-3);
    EXPECT_FLOAT_EQ(bar.value(), 0);
    EXPECT_FALSE(seen.empty());
    EXPECT_FLOAT_EQ(seen.back(), 0);
}

TEST_F(ToolkitTest, DraggableCameraFollowsRowDrags) {
    GameObject& a = screen("ScreenA");
    GameObject& scrollCam = engine.createObject("StoreScrollCamera", &a.transform());
    // This camera stands beside the screen's own, so it can scroll without moving the rest of the
    // screen. Depth 2 puts it ahead of the other's 0 for touches.
    scrollCam.addComponent<UICamera>().depth = 2;
    auto& dcam = scrollCam.addComponent<UIDraggableCamera>();
    GameObject& list = engine.createObject("StoreItemList", &scrollCam.transform());
    UIButton& row = button(list, "StoreItem", {0, 0}, {300, 80});
    // The row hands its drags on to the camera and stays where it is in the list; only the camera
    // moves.
    row.gameObject().addComponent<UIDragCamera>().draggableCamera = engine::Ref<UIDraggableCamera>(dcam);
    input.drag("StoreItem", {0, 72}, 3);
    // 72 pixels up at 720/447 pixels a unit: the camera moves 44.7 units down.
    EXPECT_NEAR(scrollCam.transform().localPosition().y, -72 * 447.0f / 720.0f, 1e-3);
}

TEST_F(ToolkitTest, GridAndTableRepositionChildren) {
    GameObject& a = screen("ScreenA");
    GameObject& g = engine.createObject("Grid", &panelOf(a).transform());
    auto& grid = g.addComponent<UIGrid>();
    grid.maxPerLine = 2;
    grid.cellWidth = 100;
    grid.cellHeight = 50;
    for (int i = 0; i < 3; ++i) engine.createObject("c" + std::to_string(i), &g.transform());
    grid.reposition();
    EXPECT_EQ(g.transform().child(1)->localPosition(), glm::vec3(100, 0, 0));
    // With two to a line, index 2 opens the second row: back to column 0 and one cell height down,
    // which is negative because local y points up.
    EXPECT_EQ(g.transform().child(2)->localPosition(), glm::vec3(0, -50, 0));

    GameObject& t = engine.createObject("StoreItemList", &panelOf(a).transform());
    auto& table = t.addComponent<UITable>();
    table.columns = 1;
    for (int i = 0; i < 3; ++i) {
        GameObject& r = engine.createObject("row" + std::to_string(i), &t.transform());
        auto& s = r.addComponent<UISprite>();
        // With this pivot a row's position is its upper left corner, so each offset is simply the
        // sum of the heights above it.
        s.pivot = Pivot::TopLeft;
        s.setWidth(200);
        // The heights come to 40, 50 and 60, so with the middle row shown the third would stand at
        // -90.
        s.setHeight(40 + 10 * i);
    }
    t.transform().child(1)->gameObject().setActive(false);
    // Positions are worked out in this call, so it has to come after the row is hidden.
    table.reposition();
    EXPECT_EQ(t.transform().child(0)->localPosition(), glm::vec3(0, 0, 0));
    EXPECT_EQ(t.transform().child(2)->localPosition(), glm::vec3(0, -40, 0));   // the hidden row takes no room
}

TEST_F(ToolkitTest, DumpShowsWhatIsVisibleAndNothingHidden) {
    GameObject& a = screen("MessageUI");
    auto& label = engine.createObject("MessageUILabel", &panelOf(a).transform()).addComponent<UILabel>();
    label.setText("[FF0000]Careful[-]");
    button(panelOf(a), "OKButton", {0, -100}, {120, 40});
    UIButton& hidden = button(panelOf(a), "SecretButton", {0, -200}, {120, 40});
    hidden.gameObject().setActive(false);
    // This label's object is active, so alpha 0 alone has to keep it out of the dump.
    auto& faded = engine.createObject("Faded", &panelOf(a).transform()).addComponent<UILabel>();
    faded.setText("ghost");
    faded.setAlpha(0);
    GameObject& other = screen("OtherScreen");
    other.setActive(false);

    std::string dump = dumpUi(engine);
    EXPECT_NE(dump.find("root MessageUI"), std::string::npos) << dump;
    // Labels are dumped with their colour codes, as text() gives them, and not as visibleText()
    // would.
    EXPECT_NE(dump.find("label MessageUILabel: \"[FF0000]Careful[-]\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("button OKButton"), std::string::npos) << dump;
    EXPECT_NE(dump.find("label Label: \"OKButton\""), std::string::npos) << dump;
    // Three ways to be hidden: an inactive object, an alpha of 0, and a screen whose root is
    // inactive.
    for (const char* absent : {"SecretButton", "ghost", "OtherScreen"})
        EXPECT_EQ(dump.find(absent), std::string::npos) << absent << "\n" << dump;

    // Switching a camera off stops its touches but does not take it out of the dump; it is listed
    // with a mark instead.
    a.transform().find("Camera")->gameObject().getComponent<UICamera>()->setEnabled(false);
    EXPECT_NE(dumpUi(engine).find("camera Camera [no input]"), std::string::npos);
}

TEST_F(ToolkitTest, ScreenFromATemplateBindsItsButtonToAMessage) {
    // The tree names its components by type, so the toolkit's types and the handler below have to
    // be registered before it is built.
    registerComponentTypes();
    struct Handler : engine::Component {
        int oks = 0;
        bool onMessage(std::string_view m, const engine::MessageArg&) override {
            // Takes only the one message the template sends, so the counts below cannot be raised
            // by another.
            if (m != "clickedOK") return false;
            ++oks;
            return true;
        }
    };
    engine::ComponentTypes::add<Handler>("TestMessageHandler");
    nlohmann::json tree = nlohmann::json::parse(R"({
      "name": "MessageUI",
      "components": [{"type": "UIRoot", "fields": {"manualHeight": 720}}, {"type": "TestMessageHandler"}],
      "children": [{"name": "Camera", "components": [{"type": "UICamera"}], "children": [
        {"name": "OKButton", "scale": [120, 40, 1], "components": [
          {"type": "UISlicedSprite", "fields": {"depth": 3, "color": "FFCC33"}},
          {"type": "UIButton", "fields": {"onClick": [{"target": "", "message": "clickedOK"},
                                                       {"targetName": "Main Camera", "message": "clickedOK"}]}}]},
        {"name": "MessageUILabel", "components": [{"type": "UILabel", "fields": {"text": "[FFCC33]Sword[-]", "maxLineWidth": 300}}]}
      ]}]})");
    // Another root of the scene, found by name when the button is tapped.
    auto& sceneHandler = engine.createObject("Main Camera").addComponent<Handler>();
    GameObject* ui = engine.build(tree);
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->getComponent<UIRoot>()->manualHeight, 720);
    EXPECT_EQ(engine.find("MessageUILabel")->getComponent<UILabel>()->text(), "[FFCC33]Sword[-]");
    EXPECT_EQ(engine.find("OKButton")->getComponent<UISlicedSprite>()->color().toHex(), "FFCC33");
    EXPECT_TRUE(input.click("OKButton"));
    // The button's event lists two calls. One ends at the root of the built screen and the other
    // at the object found by its targetName, so each handler counts one.
    EXPECT_EQ(ui->getComponent<Handler>()->oks, 1);
    EXPECT_EQ(sceneHandler.oks, 1);
}

TEST_F(ToolkitTest, WorldWidgetsAreTouchedThroughTheirCameraProjection) {
    // A name tag in the world, seen by a camera that maps world x, y straight to pixels from (100, 100).
    GameObject& cam = engine.createObject("PlayerCamera");
    auto& uicam = cam.addComponent<UICamera>();
    GameObject& tag = engine.createObject("InfoButton", &cam.transform());
    tag.transform().setLocalPosition({50, 20, 10});
    tag.addComponent<UIWidget>().setSize({40, 20});
    int clicks = 0;
    tag.addComponent<UIButton>().onClickEvent().addListener([&] { ++clicks; });
    EXPECT_FALSE(input.click("InfoButton"));   // no projection yet: out of reach
    // A point level with the camera or behind it has no place on the screen, and a widget without
    // one cannot be touched.
    uicam.worldToScreen = [](const glm::vec3& p) -> std::optional<Vec2> {
        if (p.z <= 0) return std::nullopt;
        return Vec2(100 + p.x, 100 + p.y);
    };
    EXPECT_TRUE(input.click("InfoButton"));
    EXPECT_EQ(clicks, 1);
    // The camera object stands at the origin, so the tag's local position is also its world
    // position: 100 + 50, 100 + 20.
    EXPECT_EQ(*screenPointOf(tag), Vec2(150, 120));
    tag.transform().setLocalPosition({50, 20, -5});   // behind the camera
    EXPECT_FALSE(input.click("InfoButton"));

    // A tag on a character, under no camera: the world camera serves it.
    GameObject& rook = engine.createObject("Rook");
    GameObject& info = engine.createObject("RookInfo", &rook.transform());
    // Projected to 400, 300, well clear of the other tag, and in front of the camera at z = 40.
    info.transform().setLocalPosition({300, 200, 40});
    info.addComponent<UIWidget>().setSize({40, 20});
    int rookClicks = 0;
    info.addComponent<UIButton>().onClickEvent().addListener([&] { ++rookClicks; });
    EXPECT_TRUE(input.click("RookInfo"));
    EXPECT_EQ(rookClicks, 1);
    // This is the only UI camera in the test, so with it switched off nothing is left to project
    // the tag.
    uicam.setEnabled(false);
    EXPECT_FALSE(input.click("RookInfo"));
}

TEST_F(ToolkitTest, InputScriptParsesStrictlyAndPlaysOverFrames) {
    auto script = parseInputScript(
        "# sign in\n"
        "type UserNameInput \"Rook \\\"the\\\" Wood\"\n"
        "wait 0.5\n"
        "click OKButton\n"
        "drag Map 10 -5 2\n"
        "dump\n"
        "bogus thing\n"
        "drag Map ten 5\n"
        "type \"unclosed\n"
        "wait -1\n");
    // Of the ten lines one is a comment, five are commands and four are errors. A bad line is
    // reported and left out, and parsing goes on after it.
    EXPECT_EQ(script.commands.size(), 5u);
    ASSERT_EQ(script.errors.size(), 4u);
    // The comment counts as a line, which makes the unknown command the seventh.
    EXPECT_EQ(script.errors[0].rfind("line 7:", 0), 0u);
    EXPECT_EQ(script.commands[0].text, "Rook \"the\" Wood");
    EXPECT_EQ(script.commands[3].vector, Vec2(10, -5));
    EXPECT_EQ(script.commands[3].steps, 2);

    GameObject& a = screen("ScreenA");
    int clicks = 0;
    button(panelOf(a), "OKButton", {0, 0}, {120, 40}).onClickEvent().addListener([&] { ++clicks; });
    auto& in = box(panelOf(a), "UserNameInput", {0, 100}, {200, 40}).addComponent<UIInput>();
    auto& player = engine.createObject("InputScript").addComponent<InputScriptPlayer>();
    std::vector<std::string> out;
    player.output = [&](const std::string& l) { out.push_back(l); };
    player.play(script);
    engine.step(0.1);
    EXPECT_EQ(in.value(), "Rook \"the\" Wood");
    // Together with the first step this comes to 0.4 seconds, short of the script's wait of 0.5.
    engine.runFor(0.3, 0.1);
    EXPECT_EQ(clicks, 0);   // still waiting
    // The run ends as soon as the script is done; the 2 bounds it, so a script that got stuck
    // would fail the test and not hang it.
    engine.runUntil([&] { return player.finished(); }, 2, 0.1);
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(out.size(), 4u);
    // There is no Map on this screen. The drag is reported as not reached, and the script still
    // goes on to its dump, which arrives as a single entry.
    EXPECT_EQ(out[2], "drag Map (not reached)");
    EXPECT_NE(out[3].find("button OKButton"), std::string::npos);
}

TEST_F(ToolkitTest, EngineCameraProjectsWorldWidgetsAndEscapeIsAKey) {
    GameObject& cam = engine.createObject("PlayerCamera");
    // With an engine camera on the same object, the UI camera can project without a worldToScreen
    // function set by hand.
    cam.addComponent<engine::Camera>();
    cam.addComponent<UICamera>();
    GameObject& tag = engine.createObject("NameTag");
    tag.transform().setPosition({0, 0, 10});   // straight ahead: the screen centre
    tag.transform().setLocalScale({0.5f, 0.5f, 1});
    tag.addComponent<UIWidget>().setSize({2, 1});
    int clicks = 0;
    tag.addComponent<UIButton>().onClickEvent().addListener([&] { ++clicks; });
    auto point = screenPointOf(tag);
    ASSERT_TRUE(point);
    EXPECT_NEAR(point->x, 640, 1e-2);
    EXPECT_NEAR(point->y, 360, 1e-2);
    EXPECT_TRUE(input.click("NameTag"));
    EXPECT_EQ(clicks, 1);
    tag.transform().setPosition({0, 0, -10});
    EXPECT_FALSE(input.click("NameTag"));

    struct EscapeWatcher : engine::Component {
        int seen = 0;
        void update() override {
            // Counts frames in which the key goes down, not frames in which it is held.
            if (engine::Input::getKeyDown(engine::KeyCode::Escape)) ++seen;
        }
    };
    auto& watcher = engine.createObject("Watcher").addComponent<EscapeWatcher>();
    input.pressEscape();
    engine.runFor(0.1);
    // The press counts in one frame only, however many the run covers; a second count would mean
    // the key was seen going down again.
    EXPECT_EQ(watcher.seen, 1);
}
