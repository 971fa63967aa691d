/*
 * Drives message and confirmation boxes through the calls that show them and the handle those
 * calls return. A call opens its box at once when nothing holds it back; otherwise the handle is
 * interim and the request is retried on the engine's clock until the way is clear. What is set on
 * an interim handle counts only up to the first retry, so the tests differ mainly in whether they
 * let time run before or after a setting. They look boxes up by object name and press real
 * buttons, so they check what a player would meet.
 */
#include "ScreenFixture.h"

#include "ui/ConfirmationUI.h"
#include "ui/MessageUI.h"
#include "world/interaction/InteractionUI.h"

#include <engine/GameObject.h>

using game::ConfirmationUI;
using game::MessageUI;
using game::MessageUI_New;
using game::ZELUtil;

namespace {

class PopupQueue : public uitest::ScreenTest {
protected:
    // Reads the title from the label in the box itself rather than from the handle, so a title
    // that stayed behind in an interim handle is not mistaken for a shown one.
    std::string titleOf(MessageUI* box) const {
        return box->gameObject().transform().find(MessageUI::TITLE_PATH)->gameObject().getComponent<ui::UILabel>()->text();
    }
    // The object is looked up by the exact class name, so an open ConfirmationUI or MessageUI_New
    // is not returned as a MessageUI. The result is null when no such box is open.
    template <class Box = MessageUI>
    Box* openBox() const {
        engine::GameObject* o = eng.find(game::simpleClassName<Box>());
        return o ? o->getComponent<Box>() : nullptr;
    }
    // Lets just over a second of engine time pass before the click, which also gives waiting
    // popups time to retry. A failed ASSERT leaves only this helper; the calling test goes on.
    void pressOk(std::string_view button = "OKButton") {
        eng.runFor(1.05);
        ASSERT_TRUE(input.click(button));
        frames();
    }
};

TEST_F(PopupQueue, MessageOpensAtOnceWhenTheWayIsClear) {
    game::PopupRef h = util->showMessage("keyA", true);
    EXPECT_FALSE(h.isInterim());
    auto* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(h.boxComponent(), box);
    EXPECT_EQ(current(), box);
    EXPECT_EQ(box->messageLabel->text(), "Text A");
    EXPECT_TRUE(box->blockingBackground->enabled());
}

TEST_F(PopupQueue, MessageWaitsForAConfirmationAndOpensWithinATenthAfterIt) {
    int yes = 0;
    util->showConfirmation("keyA", [&] { ++yes; }, nullptr);
    EXPECT_TRUE(ZELUtil::isScreenOpen<ConfirmationUI>());
    EXPECT_FALSE(ZELUtil::isScreenOpen<MessageUI>());   // a subclass does not count

    int done = 0;
    game::PopupRef h = util->showMessage({"keyB"}, [&] { ++done; }, false, false, std::nullopt);
    ASSERT_TRUE(h.isInterim());
    h.setTitle(std::string("Ann"));   // set before the first retry: reaches the box
    // Half a second covers several retries. The title set above must survive them all, since the
    // box opens only after the confirmation is answered.
    eng.runFor(0.5);
    EXPECT_EQ(openBox(), nullptr);

    pressOk("YesButton");
    EXPECT_EQ(yes, 1);
    eng.runFor(0.1);
    MessageUI* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->messageLabel->text(), "Text B");
    EXPECT_EQ(titleOf(box), "Ann");
    pressOk();
    EXPECT_EQ(done, 1);
}

TEST_F(PopupQueue, MessageWaitsUntilInputIsSwitchedOn) {
    ZELUtil::inputable = false;
    game::PopupRef h = util->showMessage("keyA", false);
    EXPECT_TRUE(h.isInterim());
    eng.runFor(2.0);
    EXPECT_EQ(openBox(), nullptr);
    ZELUtil::inputable = true;
    eng.runFor(0.1);
    MessageUI* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(titleOf(box), "Message");   // a box from the queue always has its title set
    EXPECT_TRUE(box->isInputable());      // and its waiting state applied
}

TEST_F(PopupQueue, SettingsMadeAfterTheFirstRetryReachNothing) {
    ZELUtil::inputable = false;
    game::PopupRef h = util->showMessage("keyA", false);
    // The first retry falls within this second, so the title and the blocking flag set below come
    // too late: the box shows the default title and its background stays off.
    eng.runFor(1.0);
    h.setTitle(std::string("Late"));
    h.setBlocking(true);
    ZELUtil::inputable = true;
    eng.runFor(0.1);
    MessageUI* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(titleOf(box), "Message");
    EXPECT_FALSE(box->blockingBackground->enabled());
}

TEST_F(PopupQueue, WaitingSetEarlyReachesAMessageButNotAConfirmation) {
    ZELUtil::inputable = false;
    util->showMessage("keyA", false).setWaiting(true);
    game::PopupRef c = util->showConfirmation("keyB", nullptr, nullptr);
    c.setWaiting(true).setBlocking(true);
    ZELUtil::inputable = true;
    eng.runFor(0.12);
    // Both retries find the way clear in the same frame: the first opens, the other waits on.
    MessageUI* box = openBox();
    ConfirmationUI* confirmation = openBox<ConfirmationUI>();
    // Which of the two opens first is not fixed, so either is accepted. If the message came first,
    // its waiting state has to be lifted before OK can be pressed, and the confirmation then needs
    // another retry to appear. If the confirmation came first, the checks below apply to it
    // directly.
    ASSERT_TRUE(box || confirmation);
    if (box) {
        EXPECT_FALSE(box->isInputable());
        box->setWaiting(false);
        pressOk();
        eng.runFor(0.12);
        confirmation = openBox<ConfirmationUI>();
    }
    ASSERT_NE(confirmation, nullptr);
    EXPECT_TRUE(confirmation->isInputable());             // the waiting flag is not carried over
    EXPECT_TRUE(confirmation->blockingBackground->enabled());   // the blocking flag is
}

TEST_F(PopupQueue, EachBoxKindHoldsBackOnlyItsOwnKind) {
    util->showNewMessage("keyA", false);
    ASSERT_NE(openBox<MessageUI_New>(), nullptr);
    EXPECT_TRUE(util->showNewMessage("keyB", false).isInterim());
    game::PopupRef h = util->showMessage("keyB", false);
    EXPECT_FALSE(h.isInterim());   // an open new box does not hold back the old one
    // openBox() without a type looks for the old MessageUI, so this also shows that the old box
    // lies on top of the new kind.
    EXPECT_EQ(current(), openBox());
}

TEST_F(PopupQueue, ScreenTests) {
    EXPECT_TRUE(ZELUtil::isScreenOpen(nullptr));
    EXPECT_FALSE(ZELUtil::isScreenOpen<MessageUI>());
    EXPECT_TRUE(ZELUtil::isNoScreenOpen());
    auto* menu = ZELUtil::instantiate<game::InteractionUI>("InteractionUI");
    ASSERT_NE(menu, nullptr);
    // The two questions differ for the interaction menu: isNoScreenOpen() still says yes while it
    // is up, but isScreenOpen(nullptr), which asks for no current screen at all, says no.
    EXPECT_TRUE(ZELUtil::isNoScreenOpen());
    EXPECT_TRUE(ZELUtil::isScreenOpen<game::InteractionUI>());
    EXPECT_FALSE(ZELUtil::isScreenOpen(nullptr));
    util->showMessage("keyA", false);
    EXPECT_FALSE(ZELUtil::isNoScreenOpen());
    EXPECT_TRUE(ZELUtil::isScreenOpen<MessageUI>());
}

TEST_F(PopupQueue, TagsRequiredMessageBlocksAndPauses) {
    // The entry has to be there before the message is shown, because the box gets the translated
    // text and not the key.
    l10n::Localization::shared().addEntries("EN", {{"tagsRequiredForPurchase", "You need more tags"}});
    ZELUtil::showTagsRequiredMessage();
    MessageUI* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->messageLabel->text(), "You need more tags");
    EXPECT_TRUE(box->blockingBackground->enabled());
}

TEST_F(PopupQueue, HandleOfAClosedBoxReadsAsGone) {
    game::PopupRef h = util->showMessage("keyA", false);
    pressOk();
    frames();
    EXPECT_FALSE(h);
    // The setters hand back a handle even when the box is gone, so a chain of calls can run to its
    // end.
    h.setTitle(std::string("nobody")).setWaiting(true);   // does nothing, and does not crash
    EXPECT_EQ(h.getTitle(), std::nullopt);
}

TEST_F(PopupQueue, MessageShownRightAfterABoxWasTakenDownIsNotLost) {
    game::NetworkCore::isNetworkMode = true;
    ZELUtil::getPlayer();
    // Network mode is on and the box is in its waiting state, so it has no input and would refuse
    // to close. That is why the waiting state is lifted before close() below.
    auto* waiting = dynamic_cast<MessageUI*>(util->showMessage("keyA", false).setWaiting(true).boxComponent());
    ASSERT_NE(waiting, nullptr);
    frames();
    // The answer arrives: the opener takes the waiting box down and tells the result in the same frame.
    waiting->setWaiting(false);
    waiting->close();
    int done = 0;
    // The closed box is still in the engine at this point, as no frame has run since close(). The
    // new message must neither wait for it nor be handed that same box, or its text and its
    // callback would go down with it.
    game::PopupRef h = util->showMessage({"keyB"}, [&] { ++done; }, false, false, std::nullopt);
    ASSERT_FALSE(h.isInterim());
    EXPECT_NE(h.boxComponent(), waiting);
    // The old box has to be gone before the lookup by name, as both objects carry the same name.
    frames();
    MessageUI* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->messageLabel->text(), "Text B");
    pressOk();
    EXPECT_EQ(done, 1);
}

} // namespace
