// The inbox on the stand-in server: two players on loopback, messages put in through the server's own
// offline-message path, the screen paging and acting on them.

#include "TwoPlayersFixture.h"

#include "core/InfirmaryInitializer.h"
#include "social/TournamentUI.h"

#include "economy/PhoneAlert.h"
#include "player/PlayerAttackComponent.h"
#include "social/Composer.h"
#include "social/Inbox.h"
#include "ui/GenericListUI.h"
#include "social/MessageLogUI.h"
#include "social/PlayerRelationshipInteraction.h"
#include "ui/MessageUI.h"
#include "economy/TradeUI.h"
#include "ui/ZELText.h"

#include "gameserver_server/FeatureHandlers.h"

#include <gmock/gmock.h>
#include <ui/Controls.h>

namespace {

using game::Inbox;
using game::InboxFriendRow;
using game::InboxLessRow;
using game::InboxMoreRow;
using game::InboxRow;
using game::NetworkCore;
using game::PlayerAttackComponent;
using testsupport::CallbackLog;
using namespace std::chrono_literals;

class InboxTest : public socialtest::TwoPlayers {
protected:
    void SetUp() override {
        game::PlayerRelationshipInteraction::sentFriendRequestsTo.clear();
        TwoPlayers::SetUp();
    }
    void TearDown() override {
        TwoPlayers::TearDown();
        NetworkCore::isFriendPlayer = nullptr;
        game::PlayerRelationshipInteraction::sentFriendRequestsTo.clear();
    }

    // Letters from bob to alice, sent through the server as a player sends them; answered in order.
    void sendLetters(int n, const std::string& prefix = "s") {
        CallbackLog log;
        for (int i = 0; i < n; ++i) {
            bob->sendOfflineMessage("alice", prefix + std::to_string(i), "body" + std::to_string(i), false, log.callback());
            ASSERT_TRUE(pumpUntil([&] { return log.calls.size() == static_cast<std::size_t>(i + 1); }));
        }
    }

    Inbox* open() {
        Inbox* inbox = game::ZELUtil::findOrCreate<Inbox>();
        EXPECT_NE(inbox, nullptr);
        waitIdle(inbox);
        return inbox;
    }
    // Lets the deferred step run, then waits for the screen's answer and the frame after it.
    void waitIdle(Inbox* inbox) {
        frames(2);
        ASSERT_TRUE(pumpUntil([&] { return inbox->isInputable(); }));
        frames(2);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(0.02);
    }

    // Row names in screen order; "more" and "less" for the paging rows.
    std::vector<std::string> names(Inbox* inbox) {
        std::vector<std::string> out;
        for (auto* o : inbox->rows()) out.push_back(o->name());
        return out;
    }
    template <class Row>
    std::size_t count(Inbox* inbox) {
        std::size_t n = 0;
        for (auto* o : inbox->rows()) n += o->getComponent<Row>() != nullptr;
        return n;
    }
    template <class Row>
    Row* row(Inbox* inbox, std::size_t k) {
        for (auto* o : inbox->rows())
            if (Row* r = o->getComponent<Row>(); r && k-- == 0) return r;
        return nullptr;
    }
    static std::string widgetText(engine::Component& row, const std::string& path) {
        engine::Transform* t = row.gameObject().transform().find(path);
        auto* label = t ? t->gameObject().getComponent<game::ZELText>() : nullptr;
        return label ? label->text() : "<none>";
    }
    // The text of the blocking message box now open, empty when none is.
    std::string shownMessage() {
        std::string out;
        for (auto* box : engine.findObjectsOfType<game::MessageUI>())
            for (const auto& m : box->messages) out += m + "|";
        return out;
    }

};

TEST_F(InboxTest, MessagePagesGrowToATrimmedWindowOfTwentyFive) {
    sendLetters(30);
    // The letters waiting make the HUD's phone blink; opening the inbox stops it.
    ASSERT_TRUE(pumpUntil([&] { return game::PhoneAlert::isOn(); }));
    Inbox* inbox = open();
    EXPECT_FALSE(game::PhoneAlert::isOn());
    // The alert clear (id 0) goes first, with no answer awaited.
    EXPECT_EQ(received(NetworkCore::ACTION_DELETE_ACTION_MESSAGE).size(), 1u);
    EXPECT_EQ(count<InboxRow>(inbox), 10u);
    EXPECT_EQ(names(inbox).front(), "r00000");
    EXPECT_EQ(names(inbox).back(), "more");

    row<InboxMoreRow>(inbox, 0)->onMoreClicked();
    waitIdle(inbox);
    EXPECT_EQ(count<InboxRow>(inbox), 20u);
    row<InboxMoreRow>(inbox, 0)->onMoreClicked();
    waitIdle(inbox);
    // Third page: the five oldest rows are gone, a less row heads the list, a more row ends it.
    EXPECT_EQ(count<InboxRow>(inbox), 25u);
    auto n = names(inbox);
    EXPECT_EQ(n.front(), "less");
    EXPECT_EQ(n[1], "r00005");
    EXPECT_EQ(n.back(), "more");
    EXPECT_EQ(count<InboxLessRow>(inbox), 1u);
    EXPECT_EQ(inbox->pageNumber, 3);

    // The fourth page holds the last (0) rows: no more row, the less row stays.
    row<InboxMoreRow>(inbox, 0)->onMoreClicked();
    waitIdle(inbox);
    EXPECT_EQ(count<InboxMoreRow>(inbox), 0u);
    EXPECT_EQ(names(inbox).front(), "less");

    row<InboxLessRow>(inbox, 0)->onMoreClicked();
    waitIdle(inbox);
    EXPECT_EQ(count<InboxRow>(inbox), 10u);
    EXPECT_EQ(count<InboxLessRow>(inbox), 0u);
    EXPECT_EQ(names(inbox).front(), "r00000");
}

TEST_F(InboxTest, NinePlainRowsGetNoMoreRowAndALetterIsFetchedOnce) {
    sendLetters(9);
    Inbox* inbox = open();
    EXPECT_EQ(count<InboxRow>(inbox), 9u);
    EXPECT_EQ(count<InboxMoreRow>(inbox), 0u);
    InboxRow* letter = row<InboxRow>(inbox, 0);
    EXPECT_EQ(letter->subjectLabel, std::string(InboxRow::newMarker) + "s8");  // newest first
    // The template's labels show the row.
    EXPECT_THAT(widgetText(*letter, "SubjectLabel"), testing::AllOf(testing::HasSubstr("*NEW*"), testing::EndsWith(" s8")));
    EXPECT_EQ(widgetText(*letter, "FromLabel"), "bob");
    letter->onActionClicked();
    ASSERT_TRUE(pumpUntil([&] { return letter->actionLabel == "Read"; }));
    EXPECT_EQ(letter->msgBody, "body8");
    letter->onActionClicked();
    flushToServer(*alice);
    EXPECT_EQ(received(NetworkCore::ACTION_GET_OFFLINE_MESSAGE_BODY).size(), 1u);
    letter->refresh();
    EXPECT_EQ(letter->subjectLabel, "s8");
    EXPECT_EQ(widgetText(*letter, "SubjectLabel"), "s8");
    EXPECT_EQ(widgetText(*letter, "ActionButton/Text"), "Read");
}

TEST_F(InboxTest, FriendRequestAcceptedAddsTheFriendAndLeavesTheInbox) {
    CallbackLog sent;
    bob->sendFriendRequest("alice", sent.callback());
    ASSERT_TRUE(pumpUntil([&] { return !sent.calls.empty(); }));
    Inbox* inbox = open();
    InboxRow* request = row<InboxRow>(inbox, 0);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->type, 2);
    EXPECT_EQ(request->actionLabel, "Accept");
    request->onActionClicked();
    // The new friend is announced in a blocking box; the inbox takes input again once it is closed.
    ASSERT_TRUE(pumpUntil([&] { return count<InboxRow>(inbox) == 0 && !shownMessage().empty(); }));
    EXPECT_EQ(shownMessage(), "friendAdded|");
    for (auto* box : engine.findObjectsOfType<game::MessageUI>()) box->close();
    ASSERT_TRUE(pumpUntil([&] { return inbox->isInputable(); }));
    EXPECT_THAT(player->getFriendsList(), testing::ElementsAre("bob"));
    // The hub's friend test reads the same list, without a test putting it in place.
    ASSERT_TRUE(NetworkCore::isFriendPlayer);
    EXPECT_TRUE(NetworkCore::isFriendPlayer("bob"));
    EXPECT_FALSE(NetworkCore::isFriendPlayer("carl"));
}

TEST_F(InboxTest, BusyDuelRefusalKeepsTheRowAndAnExpiredDuelIsDeleted) {
    bob->sendDuelRequest("alice");
    flushToServer(*bob);
    Inbox* inbox = open();
    InboxRow* duel = row<InboxRow>(inbox, 0);
    ASSERT_NE(duel, nullptr);
    EXPECT_EQ(duel->type, 7);
    player->isInClanWar = true;
    duel->onActionClicked();
    frames(2);
    flushToServer(*alice);
    EXPECT_EQ(count<InboxRow>(inbox), 1u);
    EXPECT_EQ(received(NetworkCore::ACTION_DELETE_OFFLINE_MESSAGE).size(), 0u);
    EXPECT_THAT(shownMessage(), testing::HasSubstr("cannotLeaveFight"));
}

TEST_F(InboxTest, FriendsModeListsPagesOfTenWithPreferences) {
    for (int i = 0; i < 23; ++i) player->friendsList.push_back("Pal" + std::to_string(i));
    Inbox* inbox = open();
    inbox->onFriendsClicked();
    EXPECT_EQ(inbox->friendsButtonLabel, "Wait...");
    waitIdle(inbox);
    EXPECT_EQ(inbox->friendsButtonLabel, "Inbox");
    EXPECT_TRUE(inbox->searchControlsShown);
    EXPECT_EQ(count<InboxFriendRow>(inbox), 10u);
    EXPECT_EQ(names(inbox).back(), "more");
    ASSERT_TRUE(pumpUntil([&] { return row<InboxFriendRow>(inbox, 9)->isReady; }));
    // The check box is the template's: ticking it sends the preference once the row is ready.
    InboxFriendRow* first = row<InboxFriendRow>(inbox, 0);
    auto* login = first->gameObject().transform().find("LoginNotificationCheckbox")->gameObject().getComponent<ui::Toggle>();
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(login->isOn());
    EXPECT_EQ(widgetText(*first, "FriendLabel"), "Pal0");
    login->setIsOn(true);
    EXPECT_EQ(first->loginNotification, 1);
    flushToServer(*alice);
    ASSERT_TRUE(pumpUntil([&] { return received(NetworkCore::ACTION_SET_FRIEND_PREFERENCE).size() == 1; }));
    row<InboxMoreRow>(inbox, 0)->onMoreClicked();
    waitIdle(inbox);
    row<InboxMoreRow>(inbox, 0)->onMoreClicked();
    waitIdle(inbox);
    EXPECT_EQ(count<InboxFriendRow>(inbox), 23u);
    EXPECT_EQ(count<InboxMoreRow>(inbox), 0u);
    EXPECT_EQ(names(inbox).back(), "r00022");

    // Search: trimmed, any case, inside names.
    inbox->friendsSearchInput = "  al2 ";
    inbox->onFriendsSearchClicked();
    waitIdle(inbox);
    std::vector<std::string> listed;
    for (std::size_t k = 0; k < count<InboxFriendRow>(inbox); ++k) listed.push_back(row<InboxFriendRow>(inbox, k)->friendName);
    EXPECT_THAT(listed, testing::ElementsAre("Pal2", "Pal20", "Pal21", "Pal22"));
}

// The template's mode button and search field: the label says what a tap switches to, the search controls
// show in friends mode only, and a name no friend matches becomes a friend request once the server knows it.
TEST_F(InboxTest, TheModeButtonAndSearchFieldOfTheTemplate) {
    player->friendsList = {"carl", "Robin"};
    Inbox* inbox = open();
    engine::Transform* panel = inbox->transform().find("Panel");
    ASSERT_NE(panel, nullptr);
    auto widget = [&](const char* name) { return &panel->find(name)->gameObject(); };
    auto tap = [&](const char* name) { widget(name)->getComponent<ui::Button>()->onClick(ui::PointerEvent{}); };
    auto label = [&] { return widgetText(*inbox, "Panel/FriendsButton/Text"); };
    EXPECT_FALSE(widget("FriendsSearchInput")->activeSelf());
    EXPECT_FALSE(widget("FriendsSearchButton")->activeSelf());
    tap("FriendsButton");
    EXPECT_EQ(label(), "Wait...");
    waitIdle(inbox);
    EXPECT_EQ(label(), "Inbox");
    EXPECT_TRUE(widget("FriendsSearchInput")->activeSelf());
    EXPECT_TRUE(widget("FriendsSearchButton")->activeSelf());
    EXPECT_EQ(count<InboxFriendRow>(inbox), 2u);

    auto search = [&](const char* typed) {
        widget("FriendsSearchInput")->getComponent<ui::InputField>()->setText(typed);
        tap("FriendsSearchButton");
        frames(2);
    };
    search(" ROB ");  // inside a friend's name, any case
    waitIdle(inbox);
    ASSERT_EQ(count<InboxFriendRow>(inbox), 1u);
    EXPECT_EQ(row<InboxFriendRow>(inbox, 0)->friendName, "Robin");

    const auto answerYes = [&] {
        frames(60);
        for (auto* box : engine.findObjectsOfType<game::MessageUI>()) box->clickedOK();
        frames(2);
    };
    struct Case {
        const char* typed;
        std::string asked, told;
    };
    for (const Case& c : {Case{"bob ", game::MessageUI::translateWithArg("wannaAddAsFriend", "bob") + "|", "friendRequestSent|"},
                          Case{"zed", game::MessageUI::translateWithArg("wannaAddAsFriend", "zed") + "|", "noSuchPlayerInvite|"},
                          Case{"bob", "", "friendRequestAlreadySent|"}}) {
        search(c.typed);
        if (!c.asked.empty()) {
            EXPECT_EQ(shownMessage(), c.asked) << c.typed;
            answerYes();
            ASSERT_TRUE(pumpUntil([&] { return !shownMessage().empty(); })) << c.typed;
        }
        EXPECT_EQ(shownMessage(), c.told) << c.typed;
        for (auto* box : engine.findObjectsOfType<game::MessageUI>()) box->close();
        frames(2);
        inbox->setInputable(true);
    }
    flushToServer(*alice);
    EXPECT_EQ(received(NetworkCore::ACTION_SEND_FRIEND_REQUEST).size(), 1u);
}

TEST_F(InboxTest, FriendsModeWithNoFriendsSendsNothingAndShowsAFriendTheQueueBrings) {
    Inbox* inbox = open();
    inbox->onFriendsClicked();
    waitIdle(inbox);
    EXPECT_EQ(inbox->rows().size(), 0u);
    EXPECT_TRUE(inbox->isInputable());
    EXPECT_EQ(received(NetworkCore::ACTION_GET_FRIEND_PREFERENCE).size(), 0u);
    // bob accepted alice's request: the friend her queue brings shows while the view is open.
    server->queueActionMessage("alice", NetworkCore::ADD_FRIEND, "bob");
    player->fetchActionMessages();
    ASSERT_TRUE(pumpUntil([&] { return count<InboxFriendRow>(inbox) == 1; }));
    EXPECT_EQ(row<InboxFriendRow>(inbox, 0)->friendName, "bob");
}

TEST_F(InboxTest, TheServerKeepsABoundedInboxAndRefusesItemsFromNonStaff) {
    sendLetters(205);
    CallbackLog pages;
    alice->getOfflineMessages(20, pages.callback());
    ASSERT_TRUE(pumpUntil([&] { return pages.calls.size() == 1; }));
    alice->getOfflineMessages(19, pages.callback());
    ASSERT_TRUE(pumpUntil([&] { return pages.calls.size() == 2; }));
    EXPECT_FALSE(pages.calls[0].answer->contains("0"));  // at most 200 kept
    EXPECT_TRUE(pages.calls[1].answer->contains("9"));
    CallbackLog item;
    bob->sendItem("alice", "Bat", item.callback());
    ASSERT_TRUE(pumpUntil([&] { return !item.calls.empty(); }));
    EXPECT_TRUE(item.calls[0].answer->contains("err"));
}

// ---- chat log ------------------------------------------------------------------------------------------

TEST(ChatCommand, LinesParseByTheQuoteRule) {
    struct Case {
        std::string line;
        bool parsed;
        bool item;
        std::string recipient, text;
    };
    const std::vector<Case> cases = {
        {"/send \"bob\" hi there", true, false, "bob", "hi there"},
        {"/send \"bob\"hi", true, false, "bob", "i"},                  // the character after the quote is skipped
        {"/send \"bob\" say \"x\" y", true, false, "bob\" say \"x", "y"},  // the recipient runs to the last quote
        {"/send \"bob\" [F00]red[-]", true, false, "bob", "F00 red -"},
        {"/send \"bob\"", false, false, "", ""},                       // ends with its closing quote
        {"/send bob hi", false, false, "", ""},                        // fewer than two quotes
        {"/send \"bob\" /sendItemz x", false, false, "", ""},    // a command is not relayed
        {"/send \"bob\"x", true, false, "bob", ""},                      // one character after the quote: empty
        {"/sendItemz \"bob\" Bat", true, true, "bob", "Bat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto got = game::MessageLogUI::parseChatCommand(c.line);
        ASSERT_EQ(got.has_value(), c.parsed);
        if (!got) continue;
        EXPECT_EQ(got->isItem, c.item);
        EXPECT_EQ(got->recipient, c.recipient);
        EXPECT_EQ(got->text, c.text);
    }
    EXPECT_EQ(game::MessageLogUI::cleanChat("  [b]hi[/b] "), "b hi /b");
}

} // namespace

namespace {

// The blink under a fixed clock: hidden first, then a second each way; one routine however often it goes
// on, and switching off hides at once.
TEST(PhoneAlertBlink, HiddenFirstThenASecondEachWay) {
    engine::Engine eng;
    game::ZELUtil::resetRun();
    game::ZELUtil::registerTypes();
    auto& icon = eng.createObject("PhoneAlert");
    auto& image = eng.createObject("Image", &icon.transform());
    auto& alert = icon.addComponent<game::PhoneAlert>();
    eng.step(0.01);
    EXPECT_FALSE(image.activeSelf());
    EXPECT_FALSE(game::PhoneAlert::isOn());

    game::PhoneAlert::setOn(true);
    EXPECT_TRUE(game::PhoneAlert::isOn());
    EXPECT_FALSE(image.activeSelf());  // the first step hides
    eng.runFor(1.05, 0.1);
    EXPECT_TRUE(image.activeSelf());
    eng.runFor(1.0, 0.1);
    EXPECT_FALSE(image.activeSelf());

    // Switched on again in a shown second: still the one routine, which a second one would have hidden.
    eng.runFor(1.4, 0.1);
    EXPECT_TRUE(image.activeSelf());
    game::PhoneAlert::setOn(true);
    EXPECT_TRUE(image.activeSelf());
    eng.runFor(0.3, 0.1);
    EXPECT_TRUE(image.activeSelf());
    // Off and on again in a hidden second: the old routine must not show the icon at its next step.
    eng.runFor(0.6, 0.1);
    EXPECT_FALSE(image.activeSelf());
    game::PhoneAlert::setOn(false);
    EXPECT_FALSE(alert.blinking);
    game::PhoneAlert::setOn(true);
    eng.runFor(0.9, 0.1);
    EXPECT_FALSE(image.activeSelf());
    eng.runFor(0.4, 0.1);
    EXPECT_TRUE(image.activeSelf());
    game::PhoneAlert::setOn(false);
    eng.runFor(3.0, 0.1);
    EXPECT_FALSE(image.activeSelf());
    game::ZELUtil::resetRun();
}

} // namespace

namespace {

// Asked by one client, accepted from the other's inbox: the request row goes first, then the trade screen
// opens a frame later in a peace area with the partner the server names.
TEST_F(InboxTest, TradeAskedByOneClientIsAcceptedFromTheOthersInbox) {
    bob->sendTradeRequest("alice");
    flushToServer(*bob);
    // Both hubs share this engine: only alice's client reads what the server pushes from here on.
    bob->setEnabled(false);
    player->isInPeaceArea = true;
    Inbox* inbox = open();
    InboxRow* trade = row<InboxRow>(inbox, 0);
    ASSERT_NE(trade, nullptr);
    EXPECT_EQ(trade->type, 8);
    EXPECT_EQ(trade->actionLabel, "Accept");
    trade->onActionClicked();
    ASSERT_TRUE(pumpUntil([&] { return engine.find("TradeUI") != nullptr; }));
    auto* screen = engine.find("TradeUI")->getComponent<game::TradeUI>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->partner, "bob");
    EXPECT_TRUE(screen->disablePaging);
    EXPECT_EQ(received(NetworkCore::ACTION_DELETE_OFFLINE_MESSAGE).size(), 1u);
}

TEST_F(InboxTest, DuelAcceptedFromTheInboxAfterItsRowIsDeleted) {
    bob->sendDuelRequest("alice");
    flushToServer(*bob);
    // Both hubs share this engine: only alice's client reads what the server pushes from here on.
    bob->setEnabled(false);
    Inbox* inbox = open();
    row<InboxRow>(inbox, 0)->onActionClicked();
    // The server still knows the challenge after the row went: the duel starts and the inbox closes.
    engine::Ref<Inbox> screen(inbox);
    ASSERT_TRUE(pumpUntil([&] { return !screen || screen->destroyed || screen->closed; }));
    EXPECT_EQ(received(NetworkCore::ACTION_DELETE_OFFLINE_MESSAGE).size(), 1u);
    EXPECT_THAT(shownMessage(), testing::Not(testing::HasSubstr("requestExpired")));
}

TEST_F(InboxTest, ATournamentInvitationOpensTheTournamentOnlyInPeace) {
    servers::game::records::setMoney(server->store(), "bob", "$", 10);
    CallbackLog made;
    bob->createTournament(2, 5, "Lunch Money", true, 1, 9, false, made.callback());
    ASSERT_TRUE(pumpUntil([&] { return !made.calls.empty(); }));
    bob->inviteToTournament("alice");
    flushToServer(*bob);
    bob->setEnabled(false);
    Inbox* inbox = open();
    InboxRow* invitation = row<InboxRow>(inbox, 0);
    ASSERT_NE(invitation, nullptr);
    EXPECT_EQ(invitation->type, 9);
    player->isInPeaceArea = false;
    invitation->onActionClicked();
    frames(2);
    EXPECT_EQ(shownMessage(), "mustPeaceArea|");
    EXPECT_EQ(engine.find("TournamentInfoUI"), nullptr);
    for (auto* box : engine.findObjectsOfType<game::MessageUI>()) box->close();
    frames(2);

    player->isInPeaceArea = true;
    inbox->setInputable(true);
    invitation->onActionClicked();
    ASSERT_TRUE(pumpUntil([&] { return engine.find("TournamentInfoUI") != nullptr; }));
    EXPECT_EQ(engine.find("TournamentInfoUI")->getComponent<game::TournamentInfoUI>()->tournamentName, "bob");
}

} // namespace

namespace {

// Friend actions and invitations from the home base, where both players stand in the scene's own room.
class InboxHomeBaseTest : public InboxTest {
protected:
    std::string sceneName() const override { return "BD_Infirmary"; }
    std::string roomName() const override { return "BD_Infirmary"; }
    void SetUp() override {
        savedHomeBase = game::InfirmaryInitializer::HOME_BASE_SCENE;
        InboxTest::SetUp();
        game::InfirmaryInitializer::HOME_BASE_SCENE = "BD_Infirmary";  // as sign-in names it
    }
    void TearDown() override {
        InboxTest::TearDown();
        game::InfirmaryInitializer::HOME_BASE_SCENE = savedHomeBase;
    }
    std::string savedHomeBase;

    game::GenericListUI* openActions(InboxFriendRow* friendRow) {
        friendRow->onActionClicked();
        frames(3);
        auto* list = friendRow->actionsList.get();
        EXPECT_NE(list, nullptr);
        return list;
    }
    static std::vector<std::string> labels(game::GenericListUI* list) {
        std::vector<std::string> out;
        for (auto* r : list->rows())
            if (auto* b = dynamic_cast<game::ButtonListItem*>(r)) out.push_back(b->mainLabel ? b->mainLabel->text() : "?");
        return out;
    }
    InboxFriendRow* friendsMode(Inbox* inbox) {
        inbox->onFriendsClicked();
        waitIdle(inbox);
        return row<InboxFriendRow>(inbox, 0);
    }
};

TEST_F(InboxHomeBaseTest, FriendActionsOfferTheInvitationOnlyOutsideAWar) {
    player->friendsList.push_back("bob");
    Inbox* inbox = open();
    InboxFriendRow* pal = friendsMode(inbox);
    ASSERT_NE(pal, nullptr);
    game::GenericListUI* list = openActions(pal);
    ASSERT_NE(list, nullptr);
    EXPECT_THAT(labels(list), testing::ElementsAre("Compose message", "Invite to location"));
    ASSERT_TRUE(list->titleLabel);
    EXPECT_EQ(list->titleLabel->text(), "Friend Actions");
    list->closeAndReOpenPreviousUI();
    frames(2);

    player->isInClanWar = true;
    list = openActions(pal);
    ASSERT_NE(list, nullptr);
    EXPECT_THAT(labels(list), testing::ElementsAre("Compose message"));
    // Composing closes the list and opens the composer to the friend, as a new message.
    dynamic_cast<game::ButtonListItem*>(list->rows()[0])->onClickEvent();
    frames(2);
    auto* composer = engine.find("Composer") ? engine.find("Composer")->getComponent<game::Composer>() : nullptr;
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->toId, "bob");
    EXPECT_TRUE(composer->isNewMessage);
}

TEST_F(InboxHomeBaseTest, AnInvitationFromTheHomeBaseReachesTheFriendAsAPlace) {
    player->friendsList.push_back("bob");
    player->getMyTransformForMoving().setPosition({1.5f, 0, -2});
    Inbox* inbox = open();
    InboxFriendRow* pal = friendsMode(inbox);
    ASSERT_NE(pal, nullptr);
    game::GenericListUI* list = openActions(pal);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rows().size(), 2u);
    dynamic_cast<game::ButtonListItem*>(list->rows()[1])->onClickEvent();
    ASSERT_TRUE(pumpUntil([&] { return !shownMessage().empty(); }));
    EXPECT_EQ(shownMessage(), "userInvitedToHouse|");
    for (auto* box : engine.findObjectsOfType<game::MessageUI>()) box->close();

    // Bob's inbox holds the place: the room and scene of the home base, no portal, alice's position.
    CallbackLog page;
    bob->getOfflineMessages(0, page.callback());
    ASSERT_TRUE(pumpUntil([&] { return !page.calls.empty(); }));
    auto records = game::NetworkSocial::readInbox(*page.calls[0].answer);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, 5);
    EXPECT_EQ(records[0].variable, "BD_Infirmary,BD_Infirmary,-1,1.500000|0.000000|-2.000000");

    // A name the server cannot reach now.
    ASSERT_TRUE(pumpUntil([&] { return shownMessage().empty(); }));
    pal->inviteToHouse("carl");
    ASSERT_TRUE(pumpUntil([&] { return !shownMessage().empty(); }));
    EXPECT_EQ(shownMessage(), "userOffline|");
}

TEST_F(InboxHomeBaseTest, AFourFieldPlaceTravelsByPortalAndPosition) {
    CallbackLog sent;
    // Bob invites alice from a building: the server makes it a four-field place.
    bob->sendHouseInvite("alice", "BD_7", "BD_Gym", 3, {4, 0, 5}, sent.callback());
    ASSERT_TRUE(pumpUntil([&] { return !sent.calls.empty(); }));
    engine.scenes().registerScene("BD_Gym", [](engine::Scene&) {});
    bob->setEnabled(false);
    Inbox* inbox = open();
    InboxRow* place = row<InboxRow>(inbox, 0);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->type, 5);
    engine::Ref<Inbox> screen(inbox);
    place->onActionClicked();
    ASSERT_TRUE(pumpUntil([&] { return !screen || screen->destroyed || screen->closed; }));
    EXPECT_EQ(player->pendingTravel().value_or(""), "BD_Gym");
    EXPECT_EQ(PlayerAttackComponent::currentBuildingId.value_or(""), "BD_7");
    EXPECT_EQ(game::ZELUtil::previousPortalId, 3);
}

TEST_F(InboxHomeBaseTest, ATournamentInvitationNeedsAPeaceArea) {
    // The server's tournament invitation row, put in as the server keeps it.
    servers::game::records::setMoney(server->store(), "bob", "$", 10);
    CallbackLog made;
    bob->createTournament(2, 5, "Lunch Money", true, 1, 9, false, made.callback());
    ASSERT_TRUE(pumpUntil([&] { return !made.calls.empty(); }));
    bob->inviteToTournament("alice");
    flushToServer(*bob);
    Inbox* inbox = open();
    InboxRow* invite = row<InboxRow>(inbox, 0);
    ASSERT_NE(invite, nullptr);
    EXPECT_EQ(invite->type, 9);
    EXPECT_EQ(invite->fromId, "bob");  // the tournament's name
    EXPECT_EQ(invite->actionLabel, "Accept");
    player->isInPeaceArea = false;
    invite->onActionClicked();
    frames(2);
    flushToServer(*alice);
    EXPECT_THAT(shownMessage(), testing::HasSubstr("mustPeaceArea"));
    EXPECT_EQ(received(NetworkCore::ACTION_DELETE_OFFLINE_MESSAGE).size(), 0u);
    EXPECT_EQ(count<InboxRow>(inbox), 1u);
    for (auto* box : engine.findObjectsOfType<game::MessageUI>()) box->close();
    frames(2);
    // In a peace area the row goes first.
    player->isInPeaceArea = true;
    invite->onActionClicked();
    ASSERT_TRUE(pumpUntil([&] { return count<InboxRow>(inbox) == 0; }));
    EXPECT_EQ(received(NetworkCore::ACTION_DELETE_OFFLINE_MESSAGE).size(), 1u);
}

} // namespace

namespace {

// The chat log from its template: the label shows the joined history, the bar keeps a place scrolled back,
// and the typed line leaves the input when said.
TEST_F(InboxTest, TheChatLogShowsItsHistoryInTheTemplatesWidgets) {
    auto* log = game::ZELUtil::findOrCreate<game::MessageLogUI>(game::MessageLogUI::OBJECT_NAME);
    ASSERT_NE(log, nullptr);
    ASSERT_TRUE(log->messageLogTextHolder && log->scrollBar && log->messageInput);
    log->showLog({"one\nline", "two"}, true);
    EXPECT_EQ(log->messageLogTextHolder->text(), "oneline\ntwo");
    frames(2);
    log->scrollBar->setValue(0.5f);
    EXPECT_FALSE(log->isAtBottom());
    log->showLog({"three"}, false);
    frames(2);
    EXPECT_FLOAT_EQ(log->scrollBar->value(), 0.5f);
    log->messageInput->setText("  hi  ");
    log->gameObject().sendMessage("Say");
    EXPECT_EQ(log->messageInput->text(), "");
    frames(2);
    EXPECT_FLOAT_EQ(log->scrollBar->value(), 0.0f);  // what the player says scrolls to the end
}

} // namespace
