/*
 * Checks how text reaches the screen: the setter that converts colour codes and translates, the
 * delayed build of struck-through segments, and the translation of a whole screen's labels, plus
 * the menu canvas and tutorial message that give way to other UI. Strike-through work is pending
 * for a fifth of a second after the text is set, so those tests step past that time before looking
 * for segments. Objects are built directly, without screen templates, except where closing a
 * screen is the point.
 */
#include "ScreenFixture.h"

#include "quests/Tutorial.h"
#include "ui/MessageUI.h"
#include "ui/SmallComponents.h"
#include "ui/ZELText.h"

#include <engine/GameObject.h>
#include <ui/Canvas.h>
#include <ui/ToolkitControls.h>

using game::TextStriker;
using game::ZELText;

namespace {

class TextComponents : public uitest::ScreenTest {
protected:
    // strikeText is set before any text is, because the setter acts on it. The right-middle
    // alignment is what the striker's pivot and anchors are later compared with.
    ZELText& text(const std::string& name, bool strike = false) {
        engine::GameObject& o = eng.createObject(name);
        o.addComponent<ui::RectTransform>();
        auto& t = o.addComponent<ZELText>();
        t.strikeText = strike;
        t.fontSize = 30;
        t.alignment = ui::TextAnchor::MiddleRight;
        return t;
    }
    // The segments the striker made, in order: (text, struck).
    static std::vector<std::pair<std::string, bool>> segments(ZELText& source) {
        std::vector<std::pair<std::string, bool>> out;
        engine::Transform* striker = source.transform().find("TextStriker");
        // No striker gives an empty list, which reads the same as a striker without active
        // segments; a test that cares looks for the object itself.
        if (!striker) return out;
        for (engine::Transform* c : striker->children()) {
            if (!c->gameObject().activeSelf()) continue;   // the templates of the segments
            auto* z = c->gameObject().getComponent<ZELText>();
            // Struck pieces are recognised by their object name, not by a field.
            out.emplace_back(z->getText(), c->gameObject().name().starts_with("StrikedText"));
        }
        return out;
    }
};

TEST_F(TextComponents, SetterConvertsThenTranslatesAndFallsBackToTheValue) {
    ZELText& t = text("Price");
    t.setText("greet");
    EXPECT_EQ(t.getText(), "Hello");
    t.setText("[FFCC33]Sword[-]");
    EXPECT_EQ(t.getText(), "<color=#FFCC33>Sword</color>");
    // The key is looked up in its converted form.
    l10n::Localization::shared().addEntries("EN", {{"<color=#FF0000>warn</color>", "Careful"}});
    t.setText("[FF0000]warn[-]");
    EXPECT_EQ(t.getText(), "Careful");
    // Without strike-through, ":::" marks stay as written.
    t.setText("Price: :::$500;:::$300");
    EXPECT_EQ(t.getText(), "Price: :::$500;:::$300");
    // About 0.33 s, longer than the strike-through delay, so a build that was wrongly scheduled
    // would have shown up.
    frames(20);
    EXPECT_EQ(t.transform().find("TextStriker"), nullptr);
}

TEST_F(TextComponents, StrikeThroughBuildsSegmentsAfterAFifthOfASecond) {
    ZELText& t = text("Price", true);
    t.color = ui::Color{0.2f, 0.4f, 0.6f, 0.8f};
    // Splitting at ":::" gives "Price: ", "$500;", "$300" and "a;b". A part holding a semicolon is
    // struck and loses its last character, whichever that is: "$500;" shows "$500", and "a;b"
    // shows "a;".
    t.setText("Price: :::$500;:::$300:::a;b");
    EXPECT_EQ(t.color.a, 0.0f);             // hidden at once
    // The alpha is kept aside because the source's own colour is now fully transparent.
    EXPECT_EQ(t.originalGraphicAlpha, 0.8f);
    // 0.1 s in, still inside the delay.
    frames(6);
    EXPECT_EQ(t.transform().find("TextStriker"), nullptr);
    // Brings the total to about 0.3 s, past the delay.
    eng.runFor(0.2);
    ASSERT_NE(t.transform().find("TextStriker"), nullptr);
    EXPECT_EQ(segments(t), (std::vector<std::pair<std::string, bool>>{
                               {"Price: ", false}, {"$500", true}, {"$300", false}, {"a;", true}}));
    auto* striker = t.transform().find("TextStriker")->gameObject().getComponent<ui::RectTransform>();
    // Middle-right alignment maps to x = 1, y = 0.5, so the segments hang from the same side as
    // the text would.
    EXPECT_EQ(striker->pivot(), (ui::Vec2{1, 0.5f}));
    EXPECT_EQ(striker->anchorMin(), (ui::Vec2{1, 0.5f}));
    for (engine::Transform* c : t.transform().find("TextStriker")->children()) {
        if (!c->gameObject().activeSelf()) continue;
        auto* z = c->gameObject().getComponent<ZELText>();
        // Segments take the source's red, green and blue but full alpha, not the 0.8 it had.
        EXPECT_EQ(z->color, (ui::Color{0.2f, 0.4f, 0.6f, 1}));
    }
    EXPECT_EQ(t.color.a, 0.0f);
}

TEST_F(TextComponents, StrikeThroughOfATextGoneMeanwhileEndsQuietly) {
    ZELText& t = text("Price", true);
    t.setText("a:::b;");
    // Destroyed while the build is still pending, so the delayed step must cope with its text
    // being gone.
    eng.destroy(&t.gameObject());
    eng.runFor(0.5);
    EXPECT_EQ(eng.find("TextStriker"), nullptr);

    // A new text replaces the earlier segments; a plain one is shown itself again.
    ZELText& again = text("Again", true);
    again.setText("x:::y;");
    eng.runFor(0.25);
    ASSERT_EQ(segments(again).size(), 2u);
    again.setText("a:::b;:::c");
    // Set before the first build is due. Only this text may be built; the other would have given
    // three segments.
    again.setText("d:::e;");
    eng.runFor(0.25);
    EXPECT_EQ(segments(again), (std::vector<std::pair<std::string, bool>>{{"d", false}, {"e", true}}));
    int strikers = 0;
    // The comparison adds 1 for each matching child, so a striker left over from an earlier text
    // would be counted.
    for (engine::Transform* c : again.transform().children()) strikers += c->gameObject().name() == "TextStriker";
    EXPECT_EQ(strikers, 1);
    again.setText("plain");
    eng.runFor(0.25);
    EXPECT_TRUE(segments(again).empty());
    // The source was hidden by the earlier struck texts and has to become visible again once it
    // shows plain text.
    EXPECT_EQ(again.color.a, 1.0f);

    ZELText& changed = text("Changed", true);
    changed.setText("a:::b;");
    // The qualified call goes to the base setter and skips ZELText's conversion and scheduling.
    // The pending build then meets a text that no longer has marks and makes no segments.
    changed.ui::Text::setText("plain now");
    eng.runFor(0.3);
    EXPECT_TRUE(segments(changed).empty());
}

TEST_F(TextComponents, ScreenTranslationStepsLabelsBackAndFitsButtonLabels) {
    engine::GameObject& root = eng.createObject("Screen");
    engine::GameObject& label = eng.createObject("Label", &root.transform());
    label.addComponent<ui::UILabel>().setText("greet");
    engine::GameObject& button = eng.createObject("Button", &root.transform());
    button.addComponent<ui::UIButtonMessage>();
    engine::GameObject& sprite = eng.createObject("Background", &button.transform());
    // The sprite's size is carried by its scale, 150 wide. The button label's line width is
    // checked as 130, which is 20 less.
    sprite.transform().setLocalScale({150, 40, 1});
    sprite.addComponent<ui::UISlicedSprite>();
    engine::GameObject& buttonLabel = eng.createObject("ButtonLabel", &button.transform());
    buttonLabel.addComponent<ui::UILabel>().setText("bye");
    engine::GameObject& canvasText = eng.createObject("CanvasText", &root.transform());
    canvasText.addComponent<ui::Text>().setText("keyA");

    game::UITranslate::translateScreen(root);
    // On the second pass the labels already hold translated text, which is no key in the table,
    // and they must stay as they are.
    game::UITranslate::translateScreen(root);
    EXPECT_EQ(label.getComponent<ui::UILabel>()->text(), "Hello");
    EXPECT_EQ(canvasText.getComponent<ui::Text>()->text(), "Text A");
    // The depth reached after both passes together.
    EXPECT_NEAR(label.transform().position().z, -0.06f, 1e-6);
    auto* fitted = buttonLabel.getComponent<ui::UILabel>();
    EXPECT_EQ(fitted->text(), "Goodbye");
    EXPECT_EQ(fitted->maxLineWidth, 130);
    EXPECT_TRUE(fitted->shrinkToFit);
}

TEST_F(TextComponents, MenuCanvasComesBackWhenAScreenGoes) {
    game::MenuCanvasScript::setHidden(true);   // nothing before one exists
    engine::GameObject& menu = eng.createObject("MenuCanvas");
    auto& rect = menu.addComponent<ui::RectTransform>();
    menu.addComponent<game::MenuCanvasScript>();
    engine::GameObject& second = eng.createObject("SecondMenuCanvas");
    second.addComponent<game::MenuCanvasScript>();   // the first one stays the instance
    frames();
    EXPECT_EQ(rect.size(), ui::Vec2(1280, 720));   // the display's resolution
    // The static call reaches the first canvas only, which is why the second is still active
    // below.
    game::MenuCanvasScript::setHidden(true);
    EXPECT_FALSE(menu.activeSelf());
    EXPECT_TRUE(second.activeSelf());
    // Nothing calls setHidden(false); closing the screen is what brings the menu back.
    game::AbstractUI* a = openScreen("ScreenA");
    a->closeAndReOpenPreviousUI();
    frames();
    EXPECT_TRUE(menu.activeSelf());
}

TEST_F(TextComponents, NewMessageBoxHidesTheTutorialMessageWhileShown) {
    engine::GameObject& overlay = eng.createObject("Tutorial");
    engine::GameObject& panel = eng.createObject("TutorialMessage", &overlay.transform());
    // The panel starts out active, so the check below shows that the message box hid it.
    overlay.addComponent<game::Tutorial>().messagePanel = &panel;
    util->showNewMessage("keyA", false);
    frames();
    EXPECT_FALSE(panel.activeSelf());
    // Waits out the box's first second before OK is pressed.
    eng.runFor(1.05);
    ASSERT_TRUE(input.click("OKButton"));
    // No frame runs after the click, so the panel has to come back during the click itself.
    EXPECT_TRUE(panel.activeSelf());
}

} // namespace
