/*
 * Drives the message and confirmation boxes with simulated clicks and stepped frames. Queued keys
 * are translated on their way to the label, an accepted OK moves on to the next text or closes the
 * box, and the callbacks run on a later frame. OK and Yes are ignored during a box's first second,
 * so the tests let time pass before a click that should count. An OK callback can also be held
 * outside any box until the next one takes it.
 */
#include "ScreenFixture.h"

#include "player/PlayerAttackComponent.h"
#include "ui/ConfirmationUI.h"
#include "ui/MessageUI.h"
#include "ui/ZELText.h"

#include <engine/GameObject.h>
#include <ui/Graphics.h>

using game::MessageUI;
using game::MessageUI_New;

namespace {

class MessageBox : public uitest::ScreenTest {
protected:
    template <class Box = MessageUI>
    Box* openBox() {
        return game::ZELUtil::findOrCreate<Box>();
    }
    std::string shownText(MessageUI* box) const { return box->messageLabel->text(); }
    // The label may be of either UI kind, so both are tried. Call this only while a box is open,
    // as the found object is used without a check.
    std::string okLabel() const {
        engine::GameObject* o = eng.find(game::MessageBoxBase::OK_BUTTON_LABEL);
        if (auto* l = o->getComponent<ui::UILabel>()) return l->text();
        return o->getComponent<ui::Text>()->text();
    }
};

// An absent argument differs from a text: it still removes the placeholder of a translated entry,
// which leaves the two spaces in "You got  coins".
struct TranslationCase {
    const char* key;
    std::optional<const char*> argument;
    const char* expected;
};

TEST_F(MessageBox, TranslationFallsBackToTheKeyAndMarksEmptyLines) {
    // In the results line feeds are dropped but the spaces around them stay, the #!# marks vanish,
    // and ==> turns into an empty line between two parts.
    const TranslationCase cases[] = {
        {"greet", std::nullopt, "Hello"},
        {"withArg", "12", "You got 12 coins"},
        {"withArg", std::nullopt, "You got  coins"},
        // No entry: the key itself on one line, the placeholder left as it is.
        {"no such key", "12", "no such key"},
        {"line one\n  line two \nend", std::nullopt, "line one  line two end"},
        {"a #!#marked#!# key", std::nullopt, "a marked key"},
        {"keep __9888272__", "x", "keep __9888272__"},
        {"part one==>part two", std::nullopt, "part one\n\npart two"},
    };
    for (const auto& c : cases) {
        const std::optional<std::string_view> arg = c.argument ? std::optional<std::string_view>(*c.argument) : std::nullopt;
        EXPECT_EQ(MessageUI::translateWithArg(c.key, arg), c.expected) << c.key;
    }
    EXPECT_EQ(MessageUI::translate("greet"), "Hello");
    EXPECT_EQ(MessageUI::translate("unknown#!#"), "unknown");
    // Here the mark is in the translated text and not in the key, and it has to go from there as
    // well.
    l10n::Localization::shared().addEntries("EN", {{"marked", "#!#marked"}});
    EXPECT_EQ(MessageUI::translate("marked"), "marked");
}

TEST_F(MessageBox, ShowsQueuedTextsOnePerOkAndRunsTheCallbackAFrameAfterClosing) {
    MessageUI* box = openBox();
    ASSERT_NE(box, nullptr);
    int done = 0;
    // keyA is given twice but queued once, so two texts are shown in all.
    box->addMessages({"keyA", "keyB", "keyA"}, [&] { ++done; }, false, std::nullopt);
    EXPECT_EQ(box->messages, (std::vector<std::string>{"keyA", "keyB"}));
    EXPECT_EQ(shownText(box), "Text A");
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "displayNGuiText: Text A"));

    // OK is not taken during the first second.
    frames();
    // The click does reach the button and returns true; it is the box that ignores it.
    EXPECT_TRUE(input.click("OKButton"));
    EXPECT_EQ(shownText(box), "Text A");
    eng.runFor(1.0);
    EXPECT_TRUE(input.click("OKButton"));
    EXPECT_EQ(shownText(box), "Text B");

    // A key already shown is not queued again.
    box->addMessages({"keyA"}, nullptr, false, std::nullopt);
    // Shown keys stay in the list, which is how the box recognises keyA, so the size is not the
    // number of texts still to come.
    EXPECT_EQ(box->messages.size(), 2u);

    EXPECT_TRUE(input.click("OKButton"));
    EXPECT_TRUE(box->closed);
    // The box counts as closed at once, but its callback and the removal of its object take until
    // the next frame.
    EXPECT_EQ(done, 0);
    frames();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(eng.find("MessageUI"), nullptr);
    EXPECT_EQ(current(), nullptr);
}

TEST_F(MessageBox, PlaceHolderGoesIntoEveryTextAndPauseStopsThePlayerRunning) {
    game::PlayerAttackComponent* player = game::ZELUtil::getPlayer();
    player->isRun = true;
    MessageUI* box = openBox();
    // The third argument asks for the pause, which clears isRun; the last one fills the
    // placeholder.
    box->addMessages({"withArg"}, nullptr, true, std::string("7"));
    EXPECT_EQ(shownText(box), "You got 7 coins");
    EXPECT_FALSE(player->isRun);
}

TEST_F(MessageBox, TitleBlockingAndWaitingOfTheHandle) {
    MessageUI* box = openBox();
    auto title = [&] { return box->gameObject().transform().find(MessageUI::TITLE_PATH)->gameObject().getComponent<ui::UILabel>()->text(); };
    box->setTitle(std::string("Ann"));
    EXPECT_EQ(title(), "Ann");
    // A title of spaces only is treated like no title, and both bring back the default "Message".
    box->setTitle(std::string("   "));
    EXPECT_EQ(title(), "Message");
    box->setTitle(std::nullopt);
    EXPECT_EQ(title(), "Message");
    EXPECT_EQ(box->getTitle(), "");

    EXPECT_TRUE(box->normalBackground->enabled());
    EXPECT_FALSE(box->blockingBackground->enabled());
    box->setBlocking(true);
    EXPECT_FALSE(box->normalBackground->enabled());
    EXPECT_TRUE(box->blockingBackground->enabled());
    EXPECT_FALSE(box->isBlocking());

    box->setWaiting(true);
    EXPECT_EQ(okLabel(), "Wait...");
    EXPECT_FALSE(box->isInputable());
    EXPECT_FALSE(box->isWaiting());
    box->setWaiting(false);
    EXPECT_EQ(okLabel(), "OK");
    EXPECT_TRUE(box->isInputable());
}

TEST_F(MessageBox, WaitingBoxCannotBeClosedOnlineButItsTimeScaleComesBack) {
    game::NetworkCore::isNetworkMode = true;
    game::ZELUtil::getPlayer();
    engine::GameObject& storeCamera = eng.createObject(game::MessageBoxBase::STORE_SCROLL_CAMERA);
    // Set before the box opens, because this is the value that closing has to bring back, and not
    // 1.
    eng.setTimeScale(0.5);
    MessageUI* box = openBox();
    box->addMessage("keyA", nullptr, false);
    frames();
    EXPECT_FALSE(storeCamera.activeSelf());   // hidden while the box is shown
    eng.setTimeScale(0.0);
    box->setWaiting(true);
    // While waiting in network mode the box refuses to close, yet the time scale and the store
    // camera are restored all the same.
    box->close();
    EXPECT_FALSE(box->closed);
    EXPECT_EQ(eng.timeScale(), 0.5f);
    EXPECT_TRUE(storeCamera.activeSelf());

    box->setWaiting(false);
    box->close();
    EXPECT_TRUE(box->closed);
}

TEST_F(MessageBox, HeldOkCallbackGoesToTheNextBox) {
    int ran = 0;
    // No box is current, so the callback is held in pendingOkCallback. The next box runs it
    // although its own callback is null, and the holder is then empty, so it cannot run twice.
    MessageUI::setOnOkCallback([&] { ++ran; });
    MessageUI* box = openBox();
    box->addMessage("keyA", nullptr, false);
    eng.runFor(1.1);
    EXPECT_TRUE(input.click("OKButton"));
    frames();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(MessageUI::pendingOkCallback);

    // While a box is current the callback replaces its own.
    MessageUI* second = openBox();
    second->addMessage("keyB", [&] { ran += 10; }, false);
    MessageUI::setOnOkCallback([&] { ran += 100; });
    eng.runFor(1.1);
    EXPECT_TRUE(input.click("OKButton"));
    frames();
    // 1 from the first box plus 100 from the replacement. If the box's own callback had run
    // instead, the sum would be 11.
    EXPECT_EQ(ran, 101);
}

TEST_F(MessageBox, NewBoxConvertsAndTranslatesOnItsCanvasText) {
    MessageUI_New* box = openBox<MessageUI_New>();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->messageLabel);
    int done = 0;
    box->addMessages({"[FFCC33]Sword[-]", "keyB"}, [&] { ++done; }, false, std::nullopt);
    EXPECT_EQ(box->messageLabel->getText(), "<color=#FFCC33>Sword</color>");
    eng.runFor(1.1);
    EXPECT_TRUE(input.click("OKButton"));
    EXPECT_EQ(box->messageLabel->getText(), "Text B");
    // No wait is needed here: the first second counts from the opening of the box, not from each
    // text.
    EXPECT_TRUE(input.click("OKButton"));
    frames();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(eng.find("MessageUI_New"), nullptr);
}

TEST_F(MessageBox, ConfirmationIgnoresYesForASecondAndAnswersNoAFrameLater) {
    auto* box = openBox<game::ConfirmationUI>();
    int yes = 0, no = 0;
    box->show({"keyA"}, [&] { ++yes; }, [&] { ++no; });
    frames();
    EXPECT_TRUE(input.click("YesButton"));
    frames();
    EXPECT_EQ(yes, 0);
    EXPECT_FALSE(box->closed);

    // No is accepted while Yes is still being ignored, since hardly any time has passed.
    EXPECT_TRUE(input.click("NoButton"));
    EXPECT_TRUE(box->closed);
    EXPECT_EQ(no, 0);
    frames();
    EXPECT_EQ(no, 1);
    EXPECT_EQ(yes, 0);

    auto* again = openBox<game::ConfirmationUI>();
    again->show({"keyB"}, [&] { ++yes; }, [&] { ++no; });
    eng.runFor(1.1);
    EXPECT_TRUE(input.click("YesButton"));
    frames();
    EXPECT_EQ(yes, 1);
    // The counters carry over from the first box, so no staying at 1 shows that Yes runs its own
    // callback alone.
    EXPECT_EQ(no, 1);
}

} // namespace
