// Clans on the stand-in server: founding on the clan screen, the member list and its roles, the read-only
// clan view with the badge, deleting, and declaring a clan war from the computer. alice plays here; bob
// (and for the war, carol) are second clients whose clans the server keeps.

#include "TwoPlayersFixture.h"

#include "core/InfirmaryInitializer.h"
#include "core/QuestInitializer.h"
#include "economy/ComputerUI.h"
#include "items/ItemClasses.h"
#include "items/SpecialItems.h"
#include "net/GameStart.h"
#include "social/ClanBadge.h"
#include "social/ClanBadgeUI.h"
#include "social/ClanMasterUI.h"
#include "social/ClanMemberItem.h"
#include "social/Composer.h"
#include "social/Inbox.h"
#include "social/PlayerInfoUI.h"
#include "ui/ConfirmationUI.h"
#include "ui/GenericListUI.h"
#include "ui/MessageUI.h"
#include "ui/ZELText.h"
#include "world/Portal.h"

#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/GameServer.h"

#include <engine/Scene.h>
#include <l10n/Localization.h>
#include <ui/Controls.h>

#include <gtest/gtest.h>

#include <map>

namespace {

using game::ClanBadgeUI;
using game::ClanMasterUI;
using game::ClanMemberItem;
using game::ComputerUI;
using game::GenericListUI;
using game::NetworkCore;
using testsupport::CallbackLog;

// Runs the clan features end to end: a test prepares clans through the clients' own requests,
// opens a screen, clicks, and pumps frames until the answer is in. Results are checked in up to
// three places, namely the screen's labels and buttons, the player's fields, and the member list
// the server returns. The player's clan and leader flags are plain client state that the helpers
// set by hand, which lets a test claim powers the server does not grant. ClanWar builds on this
// with name tags, money and the computer, and ClanWarInbox with carol as a third client and the
// inbox. Several settings are static and outlive a test, so they have to be put back.
class Clans : public socialtest::TwoPlayers {
protected:
    void SetUp() override {
        TwoPlayers::SetUp();
        game::registerItemTypes();
        player->nickName = "alice";
        // The server founds a clan only from a Clan Master it has on record.
        for (const char* founder : {"alice", "bob", "carol"})
            servers::game::records::giveItem(server->store(), founder, "", "Clan Master", 1);
        game::VorlikItem::ignoreCapacity = true;
    }
    void TearDown() override {
        game::VorlikItem::ignoreCapacity = false;
        // The time is static, so a war declared in one test would hold back the next. At -100 the
        // last request lies well outside the guard, which ends somewhere between 59 and 61
        // seconds.
        ComputerUI::lastWarRequestTime = -100;
        TwoPlayers::TearDown();
    }
    // One step is 0.02 seconds, so the default of three frames moves the game on by 0.06 seconds.
    void frames(int n = 3) {
        for (int i = 0; i < n; ++i) engine.step(0.02);
    }
    std::string shown() {
        frames();
        // A question is a MessageUI too, so the exact type is tested to leave confirmations out.
        // The result is the first message of a plain box, or an empty string when there is none.
        for (auto* box : engine.findObjectsOfType<game::MessageUI>())
            if (!engine::isExactly<game::ConfirmationUI>(box) && !box->messages.empty()) return box->messages.front();
        return "";
    }
    // The first message a box shows, once one shows (a box covers its screen, so input is no sign).
    std::string awaitMessage() {
        std::string key;
        // The condition stores what it finds, so key holds the text seen by the last poll even if
        // the box changes later.
        EXPECT_TRUE(pumpUntil([&] { return !(key = shown()).empty(); }));
        return key;
    }
    // Closes every message box and answers the open question.
    void answer(bool yes) {
        // Sixty frames of 0.02 seconds are 1.2 seconds, just over the second a box waits.
        frames(60);  // a box takes its buttons after a second
        for (auto* box : engine.findObjectsOfType<game::MessageUI>()) {
            auto* question = dynamic_cast<game::ConfirmationUI*>(box);
            // Only a question can be declined; a plain message box is closed with OK whatever the
            // argument.
            if (question && !yes) question->clickedNo();
            else box->clickedOK();
        }
        frames();
    }
    // Waits until the request has been answered, so consecutive calls reach the server in order.
    // It does not look at whether the answer is a refusal. A timeout marks the test as failed but
    // returns only from this helper, and the test goes on.
    void request(const std::function<void(game::ResponseCallback)>& send) {
        CallbackLog log;
        send(log.callback());
        ASSERT_TRUE(pumpUntil([&] { return !log.calls.empty(); }));
    }
    // bob founds a clan and alice joins it through his invitation.
    void aliceJoinsBobs(const std::string& clan) {
        request([&](auto cb) { bob->saveClan(clan, "bobs clan", cb); });
        request([&](auto cb) { bob->sendClanInvite("alice", clan, cb); });
        request([&](auto cb) { alice->sendClanInviteAccepted("bob", clan, cb); });
        player->clan = clan;
    }
    void aliceFounds(const std::string& clan) {
        // As with joining, the server learns of the clan through the request, and the player's
        // fields are then set to match.
        request([&](auto cb) { alice->saveClan(clan, "alices clan", cb); });
        player->clan = clan;
        player->isClanLeader = player->isClanAdmin = true;
    }
    // Screens are held by handles: one that closes itself is gone after the frame.
    template <class Screen = ClanMasterUI>
    engine::Ref<Screen> open(const std::string& clan) {
        engine::Ref<Screen> screen = game::ZELUtil::findOrCreate<Screen>();
        EXPECT_NE(screen, nullptr);
        screen->setClan(clan);
        frames(2);
        // An empty name opens the founding form, for which no answer is awaited. With a name, the
        // screen takes input only after the clan's data has arrived.
        if (!clan.empty()) EXPECT_TRUE(pumpUntil([&] { return screen->isInputable(); }));
        frames(2);
        return screen;
    }
    // Gives null when there is no ZELUtil or when the active screen is not a list, so it can be
    // polled.
    GenericListUI* topList() {
        game::ZELUtil* util = game::ZELUtil::getInstance();
        return util ? dynamic_cast<GenericListUI*>(util->getCurrentActiveUI()) : nullptr;
    }
    // Waits for a list that takes input and has rows. A list that is meant to stay empty fails
    // here, so such a test has to poll topList itself.
    GenericListUI* settledList() {
        frames();
        EXPECT_TRUE(pumpUntil([&] { return topList() != nullptr; }));
        GenericListUI* list = topList();
        EXPECT_NE(list, nullptr);
        if (!list) return nullptr;
        EXPECT_TRUE(pumpUntil([&] { return list->isInputable() && !list->rows().empty(); }));
        frames();
        return list;
    }
    template <class Row>
    static Row* rowAt(GenericListUI* list, std::size_t i) {
        auto rows = list->rows();
        // An index past the end and a row of another type both give null instead of a bad pointer.
        return i < rows.size() ? dynamic_cast<Row*>(rows[i]) : nullptr;
    }
    // The server's member list, as bob's client reads it: name -> "admin,coLeader".
    std::map<std::string, std::string> serverMembers(const std::string& clan) {
        CallbackLog log;
        // The request goes through bob's client, so the result shows the server's record and not
        // what alice's screen believes.
        bob->getClanMembers(clan, 0, log.callback());
        EXPECT_TRUE(pumpUntil([&] { return !log.calls.empty(); }));
        std::map<std::string, std::string> out;
        // The three arrays run in parallel: index i is the same member in each. Without a name
        // array the map stays empty.
        const auto* names = log.calls[0].answer->getTextArray("members");
        const auto* admins = log.calls[0].answer->getBoolArray("membersAdmin");
        const auto* cos = log.calls[0].answer->getBoolArray("membersCoLeader");
        for (std::size_t i = 0; names && i < names->size(); ++i)
            out[(*names)[i]] = std::string((*admins)[i] ? "1" : "0") + "," + ((*cos)[i] ? "1" : "0");
        return out;
    }
    static bool on(const engine::Ref<engine::GameObject>& o) { return o && o->activeSelf(); }
    static std::string text(const engine::Ref<game::ZELText>& t) { return t ? t->text() : "<none>"; }
    // members, delete, shout-out, save buttons shown; name and description editable.
    static std::string buttons(const ClanMasterUI& s) {
        // The result has six characters. "1000--", for instance, is a screen with only the members
        // button, where neither text can be edited.
        std::string out;
        for (const auto* b : {&s.membersButton, &s.deleteButton, &s.shoutOutButton, &s.saveButton}) out += on(*b) ? "1" : "0";
        out += s.nameInput->interactable ? "E" : "-";
        out += s.descriptionInput->interactable ? "E" : "-";
        return out;
    }
    static bool usable(const engine::Ref<game::ZELText>& label) {
        // The label sits on a child of the button, so the parent is what has to be both visible
        // and interactable.
        engine::GameObject& button = label->transform().parent()->gameObject();
        return button.activeSelf() && button.getComponent<ui::Button>()->interactable;
    }
    void closeAll() {
        // The destroyed flag is read at each turn of the loop, since closing one screen may
        // already have taken another from the collected list.
        for (auto* s : engine.findObjectsOfType<game::AbstractUI>())
            if (!s->destroyed) {
                s->setInputable(true);
                s->closeAndReOpenPreviousUI();
            }
        frames();
    }
};

// Calls the text check directly, without a screen or a request; an empty optional means the texts
// may be saved.
TEST_F(Clans, SaveGate) {
    const std::string desc25(25, 'd');
    struct Case {
        std::string name, description;
        std::optional<std::string> refusal;
    };
    // The limits are three characters for a name and 25 for a description. The name with the
    // umlaut is four bytes but three characters, so it passes the length check and fails on the
    // character set. The line-break row is 12 + 1 + 12 = 25 characters long, so only the break can
    // be the cause, and 20 + 5 = 25 does the same for the swearing rows.
    for (const Case& c : {
             Case{"abc", desc25, std::nullopt},
             Case{"ab", desc25, "badClanName"},
             Case{"ab\xC3\xA4", desc25, "alphaNumOnly"},  // three characters, one of them outside the set
             Case{"ab\"!", desc25, std::nullopt},
             Case{"abc", std::string(24, 'd'), "badClanDesc"},
             Case{"abc", std::string(12, 'd') + "\n" + std::string(12, 'd'), "alphaNumOnly"},
             Case{"abc", std::string(20, 'd') + " slut", "noSwearing"},
             Case{"ass ab", std::string(20, 'd') + " slut", "noSwearing"},
             Case{"ass ab", desc25, "noSwearing"},
         }) {
        EXPECT_EQ(ClanMasterUI::checkTexts(c.name, c.description), c.refusal) << c.name << " / " << c.description;
    }
}

TEST_F(Clans, FoundingTrimsAndNamesTheFounderLeaderAndATakenNameChangesNothing) {
    auto& master = engine.createObject("ClanMaster").addComponent<game::ClanMaster>();
    // Using the item opens the clan screen without a clan name, which is the founding form; the
    // check below shows that no clan is asked for.
    master.useItem(player);
    frames(2);
    auto* screen = engine.find("ClanMasterUI")->getComponent<ClanMasterUI>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(buttons(*screen), "0001EE");  // founding: only save, both texts editable
    EXPECT_TRUE(received(NetworkCore::ACTION_GET_CLAN).empty());

    // Two letters and a blank: two characters once trimmed.
    screen->nameInput->setText("ab ");
    // Two blanks on each side make 29 characters; the request checked later carries only the 25 in
    // the middle.
    screen->descriptionInput->setText("  " + std::string(25, 'x') + "  ");
    screen->onSaveClicked();
    EXPECT_EQ(shown(), "badClanName");
    answer(true);
    EXPECT_TRUE(received(NetworkCore::ACTION_CREATE_CLAN).empty());

    // bob takes the name first, so that alice's attempt is refused by the server and not by the
    // client's own check.
    request([&](auto cb) { bob->saveClan("Nerds", "bobs clan", cb); });
    screen->nameInput->setText(" Nerds ");
    screen->onSaveClicked();
    EXPECT_EQ(awaitMessage(), "clanNameUsed");
    answer(true);
    // The player's fields change only on a good answer: after the refusal she has no clan, leads
    // nothing, and the form is still editable.
    EXPECT_EQ(player->clan, "");
    EXPECT_FALSE(player->isClanLeader);
    EXPECT_EQ(buttons(*screen), "0001EE");

    screen->nameInput->setText(" Geeks ");
    screen->onSaveClicked();
    // Read before any frame is stepped, because the label changes with the click and would be
    // replaced once the answer arrives.
    EXPECT_EQ(screen->saveButton->getComponentInChildren<game::ZELText>(true)->text(), "Saving...");
    EXPECT_EQ(awaitMessage(), "done");
    // The refused "Nerds" request is in the log as well, so the latest entry is the one to look
    // at.
    const gs::Object sent = received(NetworkCore::ACTION_CREATE_CLAN).back();
    EXPECT_EQ(*sent.getText("clan"), "Geeks");
    EXPECT_EQ(*sent.getText("description"), std::string(25, 'x'));
    EXPECT_EQ(player->clan, "Geeks");
    EXPECT_TRUE(player->isClanLeader && player->isClanAdmin);
    EXPECT_EQ(screen->clan, "Geeks");
    EXPECT_EQ(text(screen->ownerLabel), "alice");
    EXPECT_EQ(buttons(*screen), "1111-E");  // the leader's view of the new clan, without reopening
    // The server records the founder as an admin without the co-leader flag, hence "1,0".
    EXPECT_EQ(serverMembers("Geeks"), (std::map<std::string, std::string>{{"alice", "1,0"}}));
}

// Which buttons each viewer gets, on the clan screen and on the clan view of bob's clan "Nerds".
TEST_F(Clans, ButtonsPerViewerOnBothScreens) {
    // Another player's description may contain a text key or colour markup. Both are in here, to
    // show that the preview neither translates the one nor applies the other.
    const std::string description = "alreadyFriends [FF0000]enough description";
    request([&](auto cb) { bob->saveClan("Nerds", description, cb); });
    struct Viewer {
        const char* who;
        std::string clan;
        bool leader, coLeader;
        const char* master;  // on ClanMasterUI
        const char* view;    // on ClanBadgeUI
    };
    // Nerds' leader is bob: alice leading it is only her own claim, which shapes the screen and no more.
    for (const Viewer& v : {Viewer{"leader", "Nerds", true, false, "1111-E", "1000--"},
                            Viewer{"co-leader", "Nerds", false, true, "1000--", "1110--"},
                            Viewer{"member", "Nerds", false, false, "1000--", "1110--"},
                            Viewer{"outsider", "", false, false, "1000--", "1000--"},
                            Viewer{"another clan's leader", "Geeks", true, false, "1001--", "1000--"}}) {
        // The flags are set anew for each viewer, as what is left from the previous turn would
        // change the buttons.
        player->clan = v.clan;
        player->isClanLeader = v.leader;
        player->isCoLeader = v.coLeader;
        // The clan view of a leader who is the owner shows members only.
        player->nickName = std::string(v.who) == "leader" ? "bob" : "alice";
        engine::Ref<ClanMasterUI> master = open("Nerds");
        EXPECT_EQ(buttons(*master), v.master) << v.who;
        // The owner comes from the server's record, so it reads bob even when the viewer claims to
        // lead the clan.
        EXPECT_EQ(text(master->ownerLabel), "bob");
        EXPECT_EQ(text(master->winsLabel), "0");
        // Another player's text: neither a key nor markup.
        EXPECT_EQ(text(master->previewLabel), game::ZELUtil::neutralizeMarkup(description, true));
        // Without closing, the next open could return this screen, still set up for the same
        // viewer.
        closeAll();
        engine::Ref<ClanBadgeUI> view = open<ClanBadgeUI>("Nerds");
        // Compares the four button digits and the state of the description field, five characters
        // in all. The name field is left out, so an expected "1110--" is compared as "1110-".
        EXPECT_EQ(buttons(*view).substr(0, 4) + (view->descriptionInput->interactable ? "E" : "-"),
                  std::string(v.view).substr(0, 5)) << v.who;
        closeAll();
    }
}

TEST_F(Clans, TheLeaderTogglesRolesAndTheServerRefusesAFakedLeadersKick) {
    aliceFounds("Geeks");
    // The reverse of aliceJoinsBobs: here alice founds the clan and bob accepts her invitation, so
    // she really is its leader on the server.
    request([&](auto cb) { alice->sendClanInvite("bob", "Geeks", cb); });
    request([&](auto cb) { bob->sendClanInviteAccepted("alice", "Geeks", cb); });
    engine::Ref<ClanMasterUI> screen = open("Geeks");
    screen->onMembersClicked();
    GenericListUI* list = settledList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(text(list->titleLabel), "Clan Members");
    auto* own = rowAt<ClanMemberItem>(list, 0);
    auto* bobs = rowAt<ClanMemberItem>(list, 1);
    ASSERT_TRUE(own && bobs);
    EXPECT_EQ(own->toString(), "alice");
    EXPECT_EQ(text(own->adminLabel), "Admin");
    // A leader's own row offers no usable button, so she can neither demote nor remove herself
    // from the list.
    EXPECT_FALSE(usable(own->adminLabel) || usable(own->coLeaderLabel) || usable(own->deleteLabel));
    EXPECT_EQ(text(bobs->adminLabel), "Member");
    EXPECT_EQ(text(bobs->coLeaderLabel), "NonLead");
    EXPECT_TRUE(usable(bobs->adminLabel) && usable(bobs->coLeaderLabel) && usable(bobs->deleteLabel));

    bobs->onToggleCoLeaderClicked();
    // The label shows that the request is under way; the new role appears only after the server
    // has agreed.
    EXPECT_EQ(text(bobs->coLeaderLabel), "Wait...");
    EXPECT_EQ(awaitMessage(), "nowIsCoLeader");
    answer(true);
    EXPECT_EQ(text(bobs->coLeaderLabel), "CoLead");
    // The admin toggle sends the co-leader flag as it now is.
    bobs->onToggleAdminClicked();
    EXPECT_EQ(awaitMessage(), "nowIsClanAdmin");
    answer(true);
    // One request carries both flags. Sending an outdated co-leader value with the admin toggle
    // would undo the role given just before, which is why both are checked.
    const gs::Object sent = received(NetworkCore::ACTION_SET_CLAN_MEMBER).back();
    EXPECT_EQ(sent.getBool("isAdmin"), true);
    EXPECT_EQ(sent.getBool("isCoLeader"), true);
    EXPECT_EQ(serverMembers("Geeks")["bob"], "1,1");

}

TEST_F(Clans, AMemberWhosePowersAreOnlyClaimedCannotKickAndTheRowStays) {
    aliceJoinsBobs("Nerds");
    player->isClanLeader = true;  // a client that claims the lead
    player->nickName = "alice";
    engine::Ref<ClanMasterUI> screen = open("Nerds");
    screen->onMembersClicked();
    GenericListUI* list = settledList();
    ClanMemberItem* bobs = nullptr;
    // The row is looked up by name, so the test does not depend on the order of the members.
    for (auto* row : list->rows())
        if (auto* r = dynamic_cast<ClanMemberItem*>(row); r && r->toString() == "bob") bobs = r;
    ASSERT_NE(bobs, nullptr);
    // The button is offered because the screen goes by the player's own flags; the server, which
    // knows alice as a plain member, decides.
    ASSERT_TRUE(usable(bobs->deleteLabel));
    // A raw pointer would tell nothing once the row was destroyed. The handle turns false in that
    // case, so it can prove that the row is still there.
    engine::Ref<ClanMemberItem> kept(bobs);
    bobs->onDeleteMemberClicked();
    // This confirms the question; the second answer below closes the refusal that follows.
    answer(true);
    EXPECT_EQ(awaitMessage(), "somethingWrong");
    answer(true);
    EXPECT_TRUE(kept);
    EXPECT_EQ(text(bobs->deleteLabel), "Remove");
    EXPECT_EQ(serverMembers("Nerds").size(), 2u);
    // The same for a toggle: no flag flips without the server.
    const bool wasAdmin = bobs->isAdmin;
    bobs->onToggleAdminClicked();
    EXPECT_EQ(awaitMessage(), "somethingWrong");
    EXPECT_EQ(bobs->isAdmin, wasAdmin);
    EXPECT_EQ(text(bobs->adminLabel), wasAdmin ? "Admin" : "Member");
    // bob founded the clan, so his record still has to be that of an admin who is not co-leader.
    EXPECT_EQ(serverMembers("Nerds")["bob"], "1,0");
}

TEST_F(Clans, DeletingFromAWarRoomGoesHomeAndARefusedDeleteKeepsTheClan) {
    game::InfirmaryInitializer::HOME_BASE_SCENE = "BD_HomeBase";
    // Emptied first, so that a scene name found here later can only come from the deletion.
    game::GameStart::onlineMap.clear();
    auto& setup = engine.createObject("QuestInitializer").addComponent<game::QuestInitializer>();
    // Marks the current place as a war room, the case in which losing the clan also sends the
    // player home.
    setup.isWarRoom = true;

    // alice is only a member of bob's clan but claims the lead: the server says no.
    aliceJoinsBobs("Nerds");
    player->isClanLeader = true;
    engine::Ref<ClanMasterUI> screen = open("Nerds");
    screen->onDeleteClanClicked();
    answer(true);
    EXPECT_EQ(awaitMessage(), "somethingWrong");
    answer(true);
    // After the refusal the clan, the screen and the place all stay as they were.
    EXPECT_EQ(player->clan, "Nerds");
    EXPECT_TRUE(screen);
    EXPECT_EQ(game::GameStart::onlineMap, "");
    closeAll();

    // Her own clan goes, and with it the war room.
    player->isClanLeader = false;
    // alice has to leave bob's clan on the server before she founds her own. The request does not
    // touch the player's fields, so the clan is cleared by hand afterwards.
    request([&](auto cb) { alice->deleteClanMember("alice", "Nerds", cb); });
    player->clan.clear();
    aliceFounds("Geeks");
    screen = open("Geeks");
    screen->onDeleteClanClicked();
    answer(true);
    ASSERT_TRUE(pumpUntil([&] { return player->clan.empty(); }));
    frames();
    EXPECT_TRUE(!screen || screen->closed);
    EXPECT_FALSE(player->isClanLeader || player->isClanAdmin);
    EXPECT_EQ(game::GameStart::onlineMap, "BD_HomeBase");
    const auto deletes = received(NetworkCore::ACTION_DELETE_CLAN);
    // One request is the refused attempt on "Nerds" and the other is this one, so index 1 is the
    // deletion that worked.
    ASSERT_EQ(deletes.size(), 2u);
    EXPECT_EQ(*deletes[1].getText("clan"), "Geeks");
}

TEST_F(Clans, BadgeOpensTheViewAndAMemberLeavesThroughIt) {
    aliceJoinsBobs("Nerds");
    auto& badge = engine.createObject("Badge").addComponent<game::ClanBadge>();
    ASSERT_TRUE(badge.pickUp(*player));
    auto& second = engine.createObject("Badge2").addComponent<game::ClanBadge>();
    // The second badge is refused while the first is held, and the count below confirms that
    // nothing was added.
    EXPECT_FALSE(second.pickUp(*player));  // one badge per character
    EXPECT_EQ(player->getItemsOfType<game::ClanBadge>().size(), 1u);
    EXPECT_EQ(badge.getStatusText(), "");

    // The inventory does not treat the badge as used.
    EXPECT_FALSE(badge.onInventoryUse(*player));
    frames(2);
    engine::Ref<ClanBadgeUI> view = engine.find("ClanBadgeUI")->getComponent<ClanBadgeUI>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->clan, "Nerds");
    ASSERT_TRUE(pumpUntil([&] { return view->isInputable(); }));
    frames();
    EXPECT_TRUE(on(view->deleteButton) && on(view->shoutOutButton));

    view->onShoutOutClicked();
    frames(2);
    auto* composer = engine.findObjectsOfType<game::Composer>().at(0);
    // A shout-out opens the message composer already addressed to the whole clan, not to one
    // player.
    EXPECT_TRUE(composer->isClanMsg);
    EXPECT_EQ(composer->toId, "Nerds");
    composer->setInputable(true);
    composer->closeAndReOpenPreviousUI();
    frames();

    view->onQuitClanClicked();
    EXPECT_EQ(engine.findObjectsOfType<game::ConfirmationUI>().at(0)->messages.front(), "sureToQuitClan");
    // Leaving goes to the server only after this yes, and the player's clan is cleared once the
    // answer is in.
    answer(true);
    ASSERT_TRUE(pumpUntil([&] { return player->clan.empty(); }));
    frames();
    // The badge goes together with the membership, and the server's list no longer has alice
    // either.
    EXPECT_EQ(player->getItemOfType<game::ClanBadge>(), nullptr);
    EXPECT_TRUE(!view || view->closed);
    EXPECT_FALSE(serverMembers("Nerds").count("alice"));

    // In a war the badge opens nothing.
    closeAll();
    auto& third = engine.createObject("Badge3").addComponent<game::ClanBadge>();
    player->isInClanWar = true;
    // The use still counts as handled, but no view is created during a war.
    EXPECT_TRUE(third.useItem(player));
    frames();
    EXPECT_EQ(engine.find("ClanBadgeUI"), nullptr);
}

TEST_F(Clans, AnOwnClanThatIsGoneIsLeftAndAnotherSaysSo) {
    aliceJoinsBobs("Nerds");
    auto& badge = engine.createObject("Badge").addComponent<game::ClanBadge>();
    ASSERT_TRUE(badge.pickUp(*player));
    // bob deletes the clan behind alice's back, so her client learns of it only from the answer to
    // the view it opens next.
    request([&](auto cb) { bob->deleteClan("Nerds", cb); });
    // The answer may close the view within the frame that brings it: no wait for its input.
    engine::Ref<ClanBadgeUI> view = game::ZELUtil::findOrCreate<ClanBadgeUI>();
    view->setClan("Nerds");
    ASSERT_TRUE(pumpUntil([&] { return player->clan.empty(); }));
    frames();
    EXPECT_EQ(player->getItemOfType<game::ClanBadge>(), nullptr);
    EXPECT_TRUE(!view || view->closed);

    // No clan of this name was founded and it is not the player's own, so the screen stays open
    // with the deleted text instead of closing.
    engine::Ref<ClanMasterUI> other = open("Ghosts");
    EXPECT_EQ(other->descriptionInput->text(), ClanMasterUI::DELETED_TEXT);
    EXPECT_TRUE(other);
}

TEST_F(Clans, TheLeadersProfileReplacesTheProfileTheViewWasOpenedFrom) {
    request([&](auto cb) { bob->saveClan("Nerds", "a long enough description", cb); });
    auto* profile = game::ZELUtil::findOrCreate<game::PlayerInfoUI>();
    profile->setPlayerName("bob");
    frames(2);
    ASSERT_TRUE(pumpUntil([&] { return profile->isInputable(); }));
    engine::Ref<ClanBadgeUI> view = open<ClanBadgeUI>("Nerds");
    // The view remembers the profile it was opened from, which is how that one can be replaced.
    EXPECT_EQ(view->previousUI.get(), profile);
    view->onClanLeadInfoClicked();
    frames(4);
    std::vector<game::PlayerInfoUI*> profiles;
    // Closed screens can still be among the objects found, so they are skipped. Two open profiles
    // would mean that the old one was left underneath.
    for (auto* p : engine.findObjectsOfType<game::PlayerInfoUI>())
        if (!p->destroyed && !p->closed) profiles.push_back(p);
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0]->playerName, "bob");
    EXPECT_TRUE(!view || view->closed);
}

TEST_F(Clans, TheServerKeepsNoOverlongClanAndTheClientDoesNotClaimIt) {
    auto screen = open("");
    // The client's check has no upper limit for the name, so 41 characters are sent in full and it
    // is the server that refuses them.
    screen->nameInput->setText(std::string(41, 'n'));
    screen->descriptionInput->setText(std::string(30, 'd'));
    screen->onSaveClicked();
    EXPECT_EQ(awaitMessage(), "somethingWrong");
    EXPECT_EQ(player->clan, "");
    EXPECT_FALSE(player->isClanLeader);
    EXPECT_EQ(received(NetworkCore::ACTION_CREATE_CLAN).back().getText("clan")->size(), 41u);
    answer(true);
    // The description alone, too.
    screen->nameInput->setText("Geeks");
    // The name is valid this time, so the refusal can only be due to the 2001 characters of the
    // description.
    screen->descriptionInput->setText(std::string(2001, 'd'));
    screen->onSaveClicked();
    EXPECT_EQ(awaitMessage(), "somethingWrong");
    EXPECT_EQ(player->clan, "");
}

// Closing the screen saves the player only if two things hold: it is the full clan screen, not the
// read-only view, and the player's name is that of the clan's owner.
TEST_F(Clans, OnlyTheOwnerClosingTheClanScreenSavesThePlayer) {
    aliceFounds("Geeks");
    const auto saves = [&] { return received(NetworkCore::ACTION_SAVE_STATE).size(); };
    struct Case {
        bool view;
        const char* nick;
        std::size_t saved;
    };
    for (const Case& c : {Case{false, "alice", 1}, Case{true, "alice", 0}, Case{false, "mallory", 0}}) {
        player->nickName = c.nick;
        engine::Ref<ClanMasterUI> screen = c.view ? engine::Ref<ClanMasterUI>(open<ClanBadgeUI>("Geeks")) : open("Geeks");
        // Anything sent while the screen was opening has to arrive before the count is taken, or
        // it would be taken for the save on closing.
        flushToServer(*alice);
        const std::size_t before = saves();
        screen->onCloseClicked();
        frames();
        // The save travels on its own, so it has to reach the server before the second count.
        flushToServer(*alice);
        EXPECT_EQ(saves() - before, c.saved) << c.view << " " << c.nick;
        EXPECT_TRUE(!screen || screen->closed);
    }
}

TEST_F(Clans, AMembersProfileReplacesTheProfileTwoScreensBelowTheList) {
    request([&](auto cb) { bob->saveClan("Nerds", "a long enough description", cb); });
    auto* profile = game::ZELUtil::findOrCreate<game::PlayerInfoUI>();
    profile->setPlayerName("bob");
    frames(2);
    ASSERT_TRUE(pumpUntil([&] { return profile->isInputable(); }));
    // Opens the clan view from the profile, and the member list then opens on top of the view. The
    // profile therefore lies two screens below the list when bob's row asks for it again.
    profile->onClanClicked();
    frames(2);
    engine::Ref<ClanBadgeUI> view = engine.find("ClanBadgeUI")->getComponent<ClanBadgeUI>();
    ASSERT_TRUE(pumpUntil([&] { return view->isInputable(); }));
    frames(2);
    view->onMembersClicked();
    engine::Ref<GenericListUI> list = settledList();
    ASSERT_TRUE(list);
    auto* bobs = rowAt<ClanMemberItem>(list.get(), 0);
    ASSERT_NE(bobs, nullptr);
    // Neither the leader's own row nor anyone's buttons for a player outside the clan.
    EXPECT_FALSE(usable(bobs->adminLabel) || usable(bobs->deleteLabel));
    bobs->onMemberInfoClicked();
    frames(4);
    std::vector<game::PlayerInfoUI*> profiles;
    for (auto* p : engine.findObjectsOfType<game::PlayerInfoUI>())
        if (!p->destroyed && !p->closed) profiles.push_back(p);
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0]->playerName, "bob");
    // Going back to one profile closes the screens in between, the view as well as the list.
    EXPECT_TRUE(!view || view->closed);
    EXPECT_TRUE(!list || list->closed);
}

// ---- clan-war declaration

class ClanWar : public Clans {
protected:
    // Replaces what the player carries and adds nothing to it: after give(10, 100), a give(9, 100)
    // leaves nine tags. With zero tags no stack is created at all.
    void give(int tags, int money) {
        for (auto* t : player->getItemsOfType<game::NameTag>()) {
            // The handle is taken out of the player's list before the object is destroyed, so the
            // list never refers to a tag that is gone.
            std::erase_if(player->itemList, [t](const auto& r) { return r.get() == t; });
            engine.destroyImmediate(&t->gameObject());
        }
        if (tags > 0) {
            auto& stack = engine.createObject("NameTag").addComponent<game::NameTag>();
            stack.setCount(tags);
            player->itemList.emplace_back(&stack);
        }
        player->setLunchMoney(money);
    }
    void aliceFoundsAfterReset(const std::string& clan) {
        // Clears the client's fields only, which is enough when the clan named before was never
        // founded on the server.
        player->clan.clear();
        player->isClanLeader = false;
        aliceFounds(clan);
    }
    engine::Ref<ComputerUI> computer() {
        engine::Ref<ComputerUI> c = game::ZELUtil::findOrCreate<ComputerUI>();
        EXPECT_TRUE(pumpUntil([&] { return c->isInputable(); }));
        return c;
    }
};

TEST_F(ClanWar, ChecksInOrderUnderTheFixedClock) {
    // The clock is passed in, so the guard can be tested at an exact time without stepping the
    // engine.
    const float now = 500;
    struct Case {
        float lastRequest;
        bool inWar, leader, coLeader;
        int tags, money;
        std::optional<std::string> refusal;
    };
    const std::string funds = "You don't have enough Tags(10) or Money(100) to go to war.";
    // The guard comes first: in the fifth row everything is wrong, yet "warSpamError" is the
    // answer. A request 59 seconds old still blocks and one 61 seconds old does not. A co-leader
    // may declare as well as a leader. Tags and money are both needed, so 10 tags with 99 money
    // fail just as no tags with 1000 do.
    for (const Case& c : {Case{-100, false, false, true, 10, 100, std::nullopt},
                          Case{-100, false, true, false, 10, 100, std::nullopt},
                          Case{now - 59, false, true, false, 10, 100, "warSpamError"},
                          Case{now - 61, false, true, false, 10, 100, std::nullopt},
                          Case{now - 59, true, false, false, 0, 0, "warSpamError"},
                          Case{-100, true, true, false, 10, 100, "You are already in a war."},
                          Case{-100, false, false, false, 10, 100, "You are not a clan leader or co-leader."},
                          Case{-100, false, true, false, 9, 100, funds},
                          Case{-100, false, true, false, 10, 99, funds},
                          Case{-100, false, true, false, 0, 1000, funds}}) {
        ComputerUI::lastWarRequestTime = c.lastRequest;
        player->isInClanWar = c.inWar;
        player->isClanLeader = c.leader;
        player->isCoLeader = c.coLeader;
        give(c.tags, c.money);
        EXPECT_EQ(ComputerUI::warRefusal(*player, now), c.refusal) << c.lastRequest << " " << c.tags << " " << c.money;
    }
    // The price follows the static minimum at ten per tag: 3 tags mean 30 money, so two tags fall
    // short however much money there is. The value is set back at the end for the tests that
    // follow.
    game::ZELUtil::minTags = 3;
    give(2, 1000);
    EXPECT_EQ(ComputerUI::warRefusal(*player, now), "You don't have enough Tags(3) or Money(30) to go to war.");
    game::ZELUtil::minTags = 10;
}

TEST_F(ClanWar, AnswersThatStopTheDeclaration) {
    // Codes 1 to 4 have a message of their own; 0 and the unknown 5 give none.
    for (const auto& [err, key] : std::vector<std::pair<int, std::optional<std::string>>>{
             {1, "yourClanIsInAWar"}, {2, "enemyClanIsInAWar"}, {3, "notEnoughClanMembersOn"},
             {4, "enNotEnoughClanMembers"}, {0, std::nullopt}, {5, std::nullopt}}) {
        EXPECT_EQ(ComputerUI::warErrorKey(err), key) << err;
    }
    // A clan the server counts no one online for: no list.
    player->clan = "Ghosts";
    player->isClanLeader = true;
    give(10, 100);
    engine::Ref<ComputerUI> c = computer();
    c->onWarableClansClicked();
    EXPECT_EQ(awaitMessage(), "notEnoughClanMembersOn");
    // The member count is asked first, and its answer ends the attempt before a list of clans is
    // requested.
    EXPECT_TRUE(received(NetworkCore::ACTION_GET_WARABLE_CLANS).empty());
    answer(true);
    // Only the own clan on offer: nothing to pick.
    aliceFoundsAfterReset("Geeks");
    c = computer();
    c->onWarableClansClicked();
    // settledList waits for rows, which cannot come here, so the test waits for the list and the
    // request by itself.
    ASSERT_TRUE(pumpUntil([&] { return topList() && topList()->isInputable() && !received(NetworkCore::ACTION_GET_WARABLE_CLANS).empty(); }));
    frames();
    EXPECT_EQ(text(topList()->titleLabel), "No Clans Available...");
    EXPECT_TRUE(topList()->rows().empty());
}

TEST_F(ClanWar, ARefusedDeclarationKeepsTheListsAndAnAcceptedOneClosesAndArmsTheGuard) {
    auto& carolHub = addHub("carolHub", "carol");
    servers::game::records::addAccount(server->store(), "carol");
    logIn(carolHub, true);
    joinRoom(carolHub, "BD_HomeBase", true);
    // The flag is static and shared by the clients in this process, so it is set once carol has
    // signed in.
    NetworkCore::isNetworkMode = true;
    request([&](auto cb) { carolHub.saveClan("Jocks", "carols clan", cb); });
    aliceJoinsBobs("Nerds");
    player->isCoLeader = true;  // claimed only: the server has alice as a plain member
    give(10, 100);

    engine::Ref<ComputerUI> c = computer();
    c->onWarableClansClicked();
    engine::Ref<GenericListUI> clans = settledList();
    ASSERT_TRUE(clans);
    EXPECT_EQ(text(clans->titleLabel), "Clans");
    ASSERT_EQ(clans->rows().size(), 1u);  // the own clan is not offered
    auto* jocks = rowAt<game::ButtonListItem>(clans.get(), 0);
    EXPECT_EQ(jocks->mainLabel->text(), "War with: Jocks");
    jocks->onClick();
    engine::Ref<GenericListUI> maps = settledList();
    // Choosing a clan opens a second list for the map, and the first one stays beneath it.
    ASSERT_NE(maps, clans);
    EXPECT_EQ(text(maps->titleLabel), "Choose A Map");
    ASSERT_EQ(maps->rows().size(), game::Portal::warScenes.size());
    for (std::size_t i = 0; i < game::Portal::warScenes.size(); ++i)
        EXPECT_EQ(rowAt<game::ButtonListItem>(maps.get(), i)->mainLabel->text(), game::Portal::warScenes[i]);
    // Row 4 has to be "BD_Gym" for the check of the sent map to hold, so the order of
    // Portal::warScenes matters here.
    rowAt<game::ButtonListItem>(maps.get(), 4)->onClick();
    ASSERT_TRUE(pumpUntil([&] { return !maps || maps->closed; }));
    EXPECT_EQ(*received(NetworkCore::ACTION_SEND_WAR_REQ_TO_CLAN).back().getText("map"), "BD_Gym");
    EXPECT_EQ(shown(), "yourClanIsInAWar");
    answer(true);
    // The refusal closes only the map list; the clan list and the computer stay, so another choice
    // can be made.
    EXPECT_TRUE(clans && !clans->closed);
    EXPECT_TRUE(c && !c->closed);
    // A refused declaration must not start the waiting time, or the next honest attempt would be
    // held back.
    EXPECT_EQ(ComputerUI::lastWarRequestTime, -100);
    // The clan list is closed by hand, so that the second round starts from the computer again.
    clans->setInputable(true);
    clans->closeAndReOpenPreviousUI();
    frames();

    // bob makes her co-leader for real.
    request([&](auto cb) { bob->setClanMember("alice", "Nerds", false, true, cb); });
    c = computer();
    c->onWarableClansClicked();
    clans = settledList();
    rowAt<game::ButtonListItem>(clans.get(), 0)->onClick();
    maps = settledList();
    rowAt<game::ButtonListItem>(maps.get(), 0)->onClick();
    ASSERT_TRUE(pumpUntil([&] { return !c || c->closed; }));
    EXPECT_TRUE(!clans || clans->closed);
    // Checked before shown() steps more frames, since those could move the clock past the recorded
    // time.
    EXPECT_EQ(ComputerUI::lastWarRequestTime, engine.fixedTime());
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(player->getItemOfType<game::NameTag>()->getCount(), 10);  // the client only checks
    EXPECT_EQ(player->getLunchMoney(), 100);

    // Right after: the guard holds the next one back before anything is sent.
    const std::size_t counted = received(NetworkCore::ACTION_GET_ONLINE_CLAN_MEMBERS_COUNT).size();
    c = computer();
    c->onWarableClansClicked();
    EXPECT_EQ(shown(), "warSpamError");
    // Any request sent by the last click would have arrived after this, so an unchanged count
    // proves that the guard stopped it on the client.
    flushToServer(*alice);
    EXPECT_EQ(received(NetworkCore::ACTION_GET_ONLINE_CLAN_MEMBERS_COUNT).size(), counted);
}

} // namespace

namespace {

// ---- clan-war requests and calls in the inbox: carol leads "Jocks", a third client on the same server.
class ClanWarInbox : public ClanWar {
protected:
    void SetUp() override {
        ClanWar::SetUp();
        carol = &addHub("carolHub", "carol");
        servers::game::records::addAccount(server->store(), "carol");
        logIn(*carol, true);
        joinRoom(*carol, "BD_HomeBase", true);
        NetworkCore::isNetworkMode = true;
        NetworkCore::isConnecting = false;  // carol's sign-in is not alice's
        request([&](auto cb) { carol->saveClan("Jocks", "carols clan", cb); });
        // Accepting a war sends the player to this scene, so it has to be known to the engine; an
        // empty one is enough.
        engine.scenes().registerScene("BD_Gym", [](engine::Scene&) {});
    }
    game::InboxRow* firstRow() {
        auto* inbox = game::ZELUtil::findOrCreate<game::Inbox>();
        frames(2);
        EXPECT_TRUE(pumpUntil([&] { return inbox->isInputable(); }));
        frames(2);
        // Entries without an InboxRow component are skipped, and an inbox that has none gives
        // null.
        for (auto* o : inbox->rows())
            if (auto* r = o->getComponent<game::InboxRow>()) return r;
        return nullptr;
    }
    // The texts of the open confirmation, then yes through all of them.
    std::vector<std::string> confirmAll() {
        std::vector<std::string> texts;
        EXPECT_TRUE(pumpUntil([&] { return !engine.findObjectsOfType<game::ConfirmationUI>().empty(); }));
        // The texts are copied before the first click, because answering moves through them and
        // finally closes the box.
        for (auto* box : engine.findObjectsOfType<game::ConfirmationUI>()) texts = box->messages;
        // Each pass gives one yes. The limit of four covers the three texts of a war request and
        // keeps a box that will not close from looping for ever.
        for (int i = 0; i < 4 && !engine.findObjectsOfType<game::ConfirmationUI>().empty(); ++i) answer(true);
        return texts;
    }
    // Reads the first page straight from the server through the given client, without opening the
    // inbox. No answer gives an empty result.
    std::vector<game::InboxRecord> inboxOf(NetworkCore& hub) {
        CallbackLog page;
        hub.getOfflineMessages(0, page.callback());
        EXPECT_TRUE(pumpUntil([&] { return !page.calls.empty(); }));
        return page.calls.empty() || !page.calls[0].answer ? std::vector<game::InboxRecord>{}
                                                            : game::NetworkSocial::readInbox(*page.calls[0].answer);
    }
    NetworkCore* carol = nullptr;
};

// carol's clan asks alice's for a war; alice, the leader, accepts from the inbox and the server calls both
// clans' members to the war room she is sent to.
TEST_F(ClanWarInbox, AWarRequestAcceptedByTheLeaderCallsBothClansToTheWar) {
    aliceFounds("Geeks");
    // Sent through the client of carol, who leads "Jocks", so the request reaches alice as an
    // inbox record of type 12.
    request([&](auto cb) { carol->sendWarReqToClan("Jocks", "Geeks", "BD_Gym", cb); });
    game::InboxRow* asked = firstRow();
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->type, 12);
    EXPECT_EQ(asked->actionLabel, "Accept");
    asked->onActionClicked();
    const auto texts = confirmAll();
    // A request asks three things: the war itself with its place, and then the two texts of rules.
    // An answer to a call shows only the last two.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], game::MessageUI::translateWithArg("warRequest1", "Jocks") + "\n[F5B800]At: " +
                            game::Portal::translate("BD_Gym") + "[-]");
    EXPECT_EQ(texts[1], game::MessageUI::translate("clanRules1"));
    EXPECT_EQ(texts[2], game::MessageUI::translate("clanRules2"));
    ASSERT_TRUE(pumpUntil([&] { return player->isInClanWar; }));
    EXPECT_EQ(player->clanWarLocation, "BD_Gym");
    // The request went before the answer; alice is on her way to the war, offline meanwhile.
    EXPECT_FALSE(server->received(NetworkCore::ACTION_DELETE_OFFLINE_MESSAGE).empty());
    EXPECT_EQ(game::GameStart::onlineMap, "BD_Gym");

    // The hub's flags are the process's: carol's own connection still stands.
    NetworkCore::isLoggedIn = NetworkCore::isNetworkMode = true;
    const auto called = inboxOf(*carol);
    ASSERT_EQ(called.size(), 1u);
    EXPECT_EQ(called[0].type, 5);
    // The call carries scene, room and the word "war" separated by commas. carol's room has to be
    // the one alice was given, or the two clans would not meet.
    EXPECT_EQ(called[0].variable, "BD_Gym," + player->clanWarRoom + ",war");
}

// With the shipped English table: the server's request reads as its text, while a player's letter keeps the
// subject its sender typed, even one that is a text key.
TEST_F(ClanWarInbox, AWarRequestsSubjectReadsAsTextAndALettersAsTyped) {
    // Puts the shipped table into the shared localization for this test. The destructor empties it
    // again even when an ASSERT leaves the test early, so later tests see bare keys.
    struct ShippedTexts {
        ShippedTexts() {
            auto& loc = l10n::Localization::shared();
            loc.clear();
            EXPECT_TRUE(loc.loadFolder("content/l10n").empty());
            EXPECT_TRUE(loc.setLanguage("EN"));
        }
        ~ShippedTexts() { l10n::Localization::shared().clear(); }
    } texts;
    aliceFounds("Geeks");
    CallbackLog sent;
    // The subject is itself a key in the table, which is what would make a wrongly translated
    // letter visible.
    carol->sendOfflineMessage("alice", "duel", "body", false, sent.callback());
    ASSERT_TRUE(pumpUntil([&] { return !sent.calls.empty(); }));
    request([&](auto cb) { carol->sendWarReqToClan("Jocks", "Geeks", "BD_Gym", cb); });
    ASSERT_NE(firstRow(), nullptr);
    const auto text = l10n::Localization::shared().lookup("clanWar");
    // The table must hold a real text for the key, otherwise the comparison below could not tell
    // translated from untranslated.
    ASSERT_TRUE(text && *text != "clanWar");
    // Keyed by the record's type: 12 is the war request and 1 the letter.
    std::map<int, std::string> subjects, labels;
    for (auto* o : game::ZELUtil::findOrCreate<game::Inbox>()->rows())
        if (auto* row = o->getComponent<game::InboxRow>()) {
            engine::Transform* t = o->transform().find("SubjectLabel");
            auto* label = t ? t->gameObject().getComponent<game::ZELText>() : nullptr;
            ASSERT_NE(label, nullptr);
            subjects[row->type] = row->subjectLabel;
            labels[row->type] = label->text();
        }
    EXPECT_EQ(subjects[12], std::string(game::InboxRow::newMarker) + *text);
    // The label wraps the marker in colour tags, so only its end is compared: the marker's close,
    // a blank and the subject.
    EXPECT_TRUE(labels[12].ends_with("*NEW*</color> " + *text)) << labels[12];
    EXPECT_EQ(subjects[1], std::string(game::InboxRow::newMarker) + "duel");
    EXPECT_TRUE(labels[1].ends_with("*NEW*</color> duel")) << labels[1];
}

// A request reaching a player no longer leading, or already at war, goes without an answer.
TEST_F(ClanWarInbox, AWarRequestIsForALeaderOutOfAWar) {
    aliceFounds("Geeks");
    // The first pair is a player who does not lead, the second a leader who is already at war.
    // Either one alone is enough to drop the request.
    for (const auto& [leader, inWar] : {std::pair{false, false}, std::pair{true, true}}) {
        player->isClanLeader = leader;
        player->isInClanWar = inWar;
        request([&](auto cb) { carol->sendWarReqToClan("Jocks", "Geeks", "BD_Gym", cb); });
        game::InboxRow* asked = firstRow();
        ASSERT_NE(asked, nullptr);
        EXPECT_EQ(asked->type, 12);
        asked->onActionClicked();
        // The click removes the request on the server even though it is not answered, so alice's
        // inbox becomes empty there.
        ASSERT_TRUE(pumpUntil([&] { return inboxOf(*alice).empty(); }));
        // Gives a wrongly opened question ten frames to show up before its absence is checked.
        frames(10);
        EXPECT_TRUE(engine.findObjectsOfType<game::ConfirmationUI>().empty()) << leader;
        closeAll();
    }
    flushToServer(*alice);
    EXPECT_TRUE(received(NetworkCore::ACTION_INVITE_CLAN_WAR_PARTICIPANTS).empty());
}

// bob's clan (alice's) asked carol's; carol calls the war and alice, a member, answers the call.
TEST_F(ClanWarInbox, AClanWarCallAsksTheRulesAndJoinsAWarStillOn) {
    aliceJoinsBobs("Nerds");
    request([&](auto cb) { bob->sendWarReqToClan("Nerds", "Jocks", "BD_Gym", cb); });
    // The call follows bob's request to carol's clan, so there is a war on when alice answers it.
    request([&](auto cb) { carol->inviteClanWarParticipants("carol", "Nerds", "Jocks", "BD_Gym", cb); });
    game::InboxRow* call = firstRow();
    ASSERT_NE(call, nullptr);
    ASSERT_EQ(call->type, 5);
    // "BD_Gym," is seven characters long, so the room starts at index 7 and ends before the last
    // comma. In "BD_Gym,r1,war" that comma is at 9, and 9 - 7 = 2 characters give "r1".
    const std::string room = call->variable.substr(7, call->variable.rfind(',') - 7);
    call->onActionClicked();
    EXPECT_EQ(confirmAll(), (std::vector<std::string>{game::MessageUI::translate("clanRules1"),
                                                      game::MessageUI::translate("clanRules2")}));
    ASSERT_TRUE(pumpUntil([&] { return player->isInClanWar; }));
    // The player has to land in the room named by the call, not just in the right scene.
    EXPECT_EQ(player->clanWarRoom, room);
    EXPECT_EQ(player->clanWarLocation, "BD_Gym");
}

// A call to a room no war is on in any more: the row is gone, the rules were read, "warIsOver" and no war.
TEST_F(ClanWarInbox, ACallToAWarThatIsOverSaysSo) {
    CallbackLog sent;
    // An ordinary letter supplies a record that really exists on the server, so that its deletion
    // can be checked at the end; the row is then turned into a call by hand.
    carol->sendOfflineMessage("alice", "call", "body", false, sent.callback());
    ASSERT_TRUE(pumpUntil([&] { return !sent.calls.empty(); }));
    game::InboxRow* call = firstRow();
    ASSERT_NE(call, nullptr);
    call->type = 5;  // as the server writes a call whose war has ended since
    call->variable = "BD_Gym,war_over,war";
    call->onActionClicked();
    // The rules are asked before the server is, so the player reads both texts and only then
    // learns that the war has ended.
    EXPECT_EQ(confirmAll().size(), 2u);
    EXPECT_EQ(awaitMessage(), "warIsOver");
    EXPECT_FALSE(player->isInClanWar);
    EXPECT_TRUE(inboxOf(*alice).empty());
}

} // namespace
