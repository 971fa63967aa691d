// Touching another player on the stand-in server: alice plays here, bob's character stands beside her
// (made from the other players' template) while bob's own hub is a second client in the room.

#include "TwoPlayersFixture.h"

#include "actors/NetworkAttackComponent.h"
#include "actors/ZELMMOItem.h"
#include "social/PlayerInfoUI.h"
#include "social/PlayerRelationshipInteraction.h"
#include "ui/ConfirmationUI.h"
#include "ui/MessageUI.h"
#include "world/interaction/Interactor.h"

#include "gameserver_server/FeatureHandlers.h"

#include <gmock/gmock.h>

namespace {

using game::NetworkCore;
using game::PlayerInteractiveObject;
using game::PlayerRelationshipInteraction;
using testsupport::CallbackLog;
using Labels = std::vector<std::string>;

// Puts bob's character in alice's scene and lets tests choose menu entries on it, while bob's hub
// shows what reaches the other side. The fields set on the two characters are local; the server
// decides from its own records, which is why clan tests also go through the hubs.
class RelationshipTest : public socialtest::TwoPlayers {
protected:
    void SetUp() override {
        // The lists of sent requests are static and outlive a test, so they are emptied before and
        // after each one. A leftover "bob" would make the next request count as already sent.
        PlayerRelationshipInteraction::sentFriendRequestsTo.clear();
        PlayerRelationshipInteraction::sentClanInvitesTo.clear();
        TwoPlayers::SetUp();
        servers::game::records::giveItem(server->store(), "alice", "", "Clan Master", 1);  // what founding a clan takes
        game::registerActorTypes();
        player->nickName = "alice";
        // Both players start at level 5 because level 1 on either side takes the party invitation
        // out of the menu.
        player->setLevel(5);
        me = &player->gameObject().addComponent<game::Interactor>();
        engine::GameObject* made = game::ZELUtil::instantiate("networkPlayer");
        ASSERT_NE(made, nullptr);
        // The object's name and the nickname are set separately. Friend requests go by the
        // object's name, as the test with "ghost" relies on.
        made->setName("bob");
        target = made->getComponent<game::NetworkAttackComponent>();
        menu = made->getComponent<PlayerInteractiveObject>();
        ASSERT_NE(target, nullptr);
        ASSERT_NE(menu, nullptr);
        target->nickName = "bob";
        target->setLevel(5);
        frames(1);
    }
    void TearDown() override {
        TwoPlayers::TearDown();
        PlayerRelationshipInteraction::sentFriendRequestsTo.clear();
        PlayerRelationshipInteraction::sentClanInvitesTo.clear();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(0.02);
    }
    // Goes through the menu object, as a player's touch does. chooseFromOldMenu calls the
    // relationship component directly instead, for entries that the current menu would no longer
    // list.
    void choose(const std::string& label) { menu->beInteractedBy(label, *me); }
    // A label of a menu shown before the state changed.
    void chooseFromOldMenu(const std::string& label) {
        target->getComponent<PlayerRelationshipInteraction>()->beInteractedBy(label, *me);
    }
    // Says yes to the confirmation now open (its OK waits out its first second).
    void yes() {
        ASSERT_TRUE(pumpUntil([&] { return !engine.findObjectsOfType<game::ConfirmationUI>().empty(); }));
        // Held as a Ref because the click destroys the box; the loop ends when the Ref is empty.
        engine::Ref<game::ConfirmationUI> box(engine.findObjectsOfType<game::ConfirmationUI>()[0]);
        ASSERT_TRUE(pumpUntil([&] {
            if (game::ConfirmationUI* b = box.get()) b->clickedOK();
            return !box;
        }));
    }
    void closeBoxes() {
        for (auto* box : engine.findObjectsOfType<game::MessageUI>()) box->close();
        frames(3);
    }
    // Nothing is filtered out here, so the text of an open question would count as a message too.
    std::string shownMessages() {
        std::string out;
        for (auto* box : engine.findObjectsOfType<game::MessageUI>())
            for (const auto& m : box->messages) out += m + "|";
        return out;
    }
    // Searches the kept lines for a part of the text, so the exact wording around it does not
    // matter.
    bool hudShows(const std::string& text) {
        auto* util = game::ZELUtil::getInstance();
        for (const auto& line : util->hudTextHistory)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    // None of these is owned here: me sits on alice's object, target and menu on bob's, and the
    // engine keeps them alive.
    game::Interactor* me = nullptr;
    game::NetworkAttackComponent* target = nullptr;
    PlayerInteractiveObject* menu = nullptr;
};

TEST_F(RelationshipTest, TheMenuFollowsFriendshipLevelsPartyVersionAndWar) {
    // One row holds the whole state the menu depends on, then the exact labels in order. A missing
    // leader or party means that alice is in none, and a missing version takes away the duel.
    struct Case {
        const char* what;
        bool friendOf;
        int myLevel, theirLevel;
        std::optional<std::string> leader;
        std::optional<std::vector<std::string>> party;
        std::optional<std::string> ver;
        bool war, peace, admin, leaderOfClan;
        std::string myClan, theirClan;
        Labels menu;
    };
    // Entries are decided one by one. In "admin asks a friend" bob's level 1 drops the party
    // invitation, his version allows the duel, alice's admin role with bob clanless gives "Join my
    // clan!", and the peace area adds "Trade". With bob in the same clan and alice as its leader,
    // the kick takes the place of the invitation. A clan war removes everything but "Info" and
    // "Cancel", and "Trade" returns only in a peace area.
    const Case cases[] = {
        {"stranger", false, 5, 5, {}, {}, {}, false, false, false, false, "", "", {"Info", "Let's be friends!", "Cancel"}},
        {"friend", true, 5, 5, {}, {}, {}, false, false, false, false, "", "", {"Info", "Un-friend", "Invite To Party", "Cancel"}},
        {"friend at level 1", true, 5, 1, {}, {}, {}, false, false, false, false, "", "", {"Info", "Un-friend", "Cancel"}},
        {"me at level 1", true, 1, 5, {}, {}, {}, false, false, false, false, "", "", {"Info", "Un-friend", "Cancel"}},
        {"someone else leads", true, 5, 5, "carol", {}, {}, false, false, false, false, "", "", {"Info", "Un-friend", "Cancel"}},
        {"I lead", true, 5, 5, "alice", std::vector<std::string>{"carol"}, {}, false, false, false, false, "", "",
         {"Info", "Un-friend", "Invite To Party", "Cancel"}},
        {"already in party", true, 5, 5, "", std::vector<std::string>{"bob"}, {}, false, false, false, false, "", "",
         {"Info", "Un-friend", "Cancel"}},
        {"empty version duels", false, 5, 5, {}, {}, "", false, false, false, false, "", "",
         {"Info", "Let's be friends!", "Duel", "Cancel"}},
        {"admin asks a friend", true, 5, 1, {}, {}, "1.2", false, true, true, false, "Nerds", "",
         {"Info", "Un-friend", "Duel", "Join my clan!", "Trade", "Cancel"}},
        {"admin and clanned stranger", false, 5, 5, {}, {}, {}, false, false, true, false, "Nerds", "Jocks",
         {"Info", "Let's be friends!", "Cancel"}},
        {"leader kicks", true, 5, 5, {}, {}, "1", false, true, true, true, "Nerds", "Nerds",
         {"Info", "Un-friend", "Invite To Party", "Duel", "Kick from clan!", "Trade", "Cancel"}},
        {"clan war", true, 5, 5, {}, {}, "1", true, false, true, true, "Nerds", "Nerds", {"Info", "Cancel"}},
        {"clan war in peace", false, 5, 5, {}, {}, "1", true, true, false, false, "", "", {"Info", "Trade", "Cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // getFriendsList() gives the player's own list, so this edits it in place. Every row sets
        // all the fields again, so nothing carries over from the row before.
        player->getFriendsList().clear();
        if (c.friendOf) player->getFriendsList().push_back("bob");
        player->setLevel(c.myLevel);
        target->setLevel(c.theirLevel);
        player->partLeader = c.leader;
        player->partyMembers = c.party;
        target->ver = c.ver;
        player->isInClanWar = c.war;
        player->isInPeaceArea = c.peace;
        player->isClanAdmin = c.admin;
        player->isClanLeader = c.leaderOfClan;
        player->clan = c.myClan;
        target->clan = c.theirClan;
        EXPECT_EQ(menu->getMenuOptions(), c.menu);
        // The template names the relationship component at every place the menu can fill.
        for (const std::string& label : c.menu)
            EXPECT_NE(dynamic_cast<PlayerRelationshipInteraction*>(menu->getInteraction(label)), nullptr) << label;
    }
}

TEST_F(RelationshipTest, DirectEntriesSendTheirRequestWithoutAsking) {
    // Friendship opens the party invitation, the version the duel and the peace area the trade, so
    // all three entries are offered together.
    player->getFriendsList().push_back("bob");
    target->ver = "1";
    player->isInPeaceArea = true;
    struct Case {
        const char* label;
        std::int16_t code;
        const char* key;
    };
    // The key that names the other player differs: "toId" for the duel, "to" for the other two.
    for (const Case& c : {Case{"Duel", NetworkCore::ACTION_DUEL_REQUEST, "toId"},
                          Case{"Trade", NetworkCore::ACTION_TRADE_REQUEST, "to"},
                          Case{"Invite To Party", NetworkCore::ACTION_SEND_PARTY_INVITE, "to"}}) {
        SCOPED_TRACE(c.label);
        choose(c.label);
        ASSERT_TRUE(pumpUntil([&] { return received(c.code).size() == 1; }));
        EXPECT_EQ(*received(c.code)[0].getText(c.key), "bob");
        EXPECT_TRUE(engine.findObjectsOfType<game::ConfirmationUI>().empty());
    }
    choose("Cancel");
    frames(3);
    EXPECT_TRUE(engine.findObjectsOfType<game::ConfirmationUI>().empty());
    EXPECT_TRUE(shownMessages().empty());
}

TEST_F(RelationshipTest, InfoOpensTheProfileWithThePingMeasuredBefore) {
    target->ping = 0.0459f;
    // A start time of -1 is put in first, so that any new measurement shows as a change.
    const float before = target->startPingTime = -1;
    choose("Info");
    EXPECT_NE(target->startPingTime, before);  // a new measurement started
    auto* info = engine.find("PlayerInfoUI")->getComponent<game::PlayerInfoUI>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->playerName, "bob");
    // The new measurement has no result yet, so the profile is given the last known ping.
    EXPECT_FLOAT_EQ(info->ping, 0.0459f);
}

TEST_F(RelationshipTest, AFriendRequestCountsOnceTheServerTookIt) {
    choose("Let's be friends!");
    yes();
    // The name is recorded once the server has answered, not on the click, so the list has to be
    // awaited.
    ASSERT_TRUE(pumpUntil([&] { return !PlayerRelationshipInteraction::sentFriendRequestsTo.empty(); }));
    EXPECT_EQ(PlayerRelationshipInteraction::sentFriendRequestsTo, Labels{"bob"});
    EXPECT_TRUE(hudShows(game::MessageUI::translateWithArg("friendRequestSent", "bob")));

    // The other player finds the request in the inbox.
    CallbackLog inbox;
    bob->getOfflineMessages(0, inbox.callback());
    ASSERT_TRUE(pumpUntil([&] { return !inbox.calls.empty(); }));
    auto records = NetworkCore::readInbox(*inbox.calls[0].answer);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].fromId, "alice");
    EXPECT_EQ(records[0].type, 2);

    // Asked again: refused here, the server hears nothing.
    choose("Let's be friends!");
    frames(2);
    EXPECT_THAT(shownMessages(), testing::HasSubstr("friendRequestAlreadySent"));
    // The repeat is stopped before the question, so there is no confirmation to answer.
    EXPECT_TRUE(engine.findObjectsOfType<game::ConfirmationUI>().empty());
    // A second request would have arrived by the end of the flush, so a count of 1 shows that none
    // was sent.
    flushToServer(*alice);
    EXPECT_EQ(received(NetworkCore::ACTION_SEND_FRIEND_REQUEST).size(), 1u);

    // Became a friend between the menu and the choice: "alreadyFriends" comes first.
    closeBoxes();
    // Both refusals apply now, as bob is also still in the list of sent requests. The friendship
    // check has to run first for "alreadyFriends" to show. The current menu would offer
    // "Un-friend" here, hence the old one.
    player->getFriendsList().push_back("bob");
    chooseFromOldMenu("Let's be friends!");
    EXPECT_TRUE(pumpUntil([&] { return shownMessages().find("alreadyFriends") != std::string::npos; }));
}

TEST_F(RelationshipTest, ARefusedRequestIsNeitherRecordedNorAnnounced) {
    // A character whose account the server does not know.
    target->gameObject().setName("ghost");
    // The object is now "ghost" while its nickname is still "bob". The request follows the
    // object's name, so the server finds no account and refuses.
    choose("Let's be friends!");
    yes();
    ASSERT_TRUE(pumpUntil([&] { return shownMessages().find("somethingWentWrong") != std::string::npos; }));
    EXPECT_TRUE(PlayerRelationshipInteraction::sentFriendRequestsTo.empty());
    EXPECT_FALSE(hudShows(game::MessageUI::translateWithArg("friendRequestSent", "ghost")));
}

TEST_F(RelationshipTest, ClanInvitationsAreCheckedByTheServerAndRecordedOnlyWhenTaken) {
    player->getFriendsList().push_back("bob");
    // These local fields are enough for the menu to offer the entry, but they change nothing on
    // the server.
    player->isClanAdmin = true;
    player->clan = "Nerds";
    // alice claims a role the server never gave her: refused.
    choose("Join my clan!");
    yes();
    ASSERT_TRUE(pumpUntil([&] { return shownMessages().find("somethingWentWrong") != std::string::npos; }));
    EXPECT_TRUE(PlayerRelationshipInteraction::sentClanInvitesTo.empty());
    // Removes the error box, so that later checks of the messages see only what came after it.
    closeBoxes();

    player->clan.clear();  // so the hub creates the clan rather than updating one
    CallbackLog made;
    alice->saveClan("Nerds", "", made.callback());
    ASSERT_TRUE(pumpUntil([&] { return !made.calls.empty(); }));
    // The local name was cleared for the founding and is needed again, since an admin's own clan
    // is part of what offers the entry.
    player->clan = "Nerds";
    choose("Join my clan!");
    yes();
    ASSERT_TRUE(pumpUntil([&] { return !PlayerRelationshipInteraction::sentClanInvitesTo.empty(); }))
        << shownMessages() << received(NetworkCore::ACTION_SEND_CLAN_INVITE).size();
    EXPECT_TRUE(hudShows(game::MessageUI::translateWithArg("clanInviteSent", "bob")));
    choose("Join my clan!");
    frames(2);
    // A repeated clan invitation is refused with the same key as a repeated friend request.
    EXPECT_THAT(shownMessages(), testing::HasSubstr("friendRequestAlreadySent"));

    // Joined another clan meanwhile: nothing happens.
    target->clan = "Jocks";
    // Compares the number of questions before and after, so the check does not depend on earlier
    // boxes being gone. The component is called directly because the menu leaves the entry out for
    // a player who has a clan.
    const auto asked = engine.findObjectsOfType<game::ConfirmationUI>().size();
    chooseFromOldMenu("Join my clan!");
    frames(2);
    EXPECT_EQ(engine.findObjectsOfType<game::ConfirmationUI>().size(), asked);
}

TEST_F(RelationshipTest, UnfriendingSavesThenTellsTheServer) {
    player->getFriendsList().push_back("bob");
    choose("Un-friend");
    yes();
    // Once the request has reached the server, the friend must already be gone from alice's own
    // list.
    ASSERT_TRUE(pumpUntil([&] { return received(NetworkCore::ACTION_UNFRIEND).size() == 1; }));
    EXPECT_FALSE(player->isFriend("bob"));
    EXPECT_EQ(*received(NetworkCore::ACTION_UNFRIEND)[0].getText("toId"), "bob");
}

} // namespace

namespace {

// Builds a real clan on the server first, because a kick is judged by the server's records. The
// order matters: the clan must exist before the invitation, and the invitation must be there
// before bob accepts it.
TEST_F(RelationshipTest, ALeaderRemovesAMemberThroughTheServer) {
    CallbackLog made, invited, joined;
    alice->saveClan("Nerds", "", made.callback());
    ASSERT_TRUE(pumpUntil([&] { return !made.calls.empty(); }));
    alice->sendClanInvite("bob", "Nerds", invited.callback());
    ASSERT_TRUE(pumpUntil([&] { return !invited.calls.empty(); }));
    bob->sendClanInviteAccepted("alice", "Nerds", joined.callback());
    ASSERT_TRUE(pumpUntil([&] { return !joined.calls.empty(); }));
    // An answer without a status counts as a failure, so the test stops here if bob did not become
    // a member.
    ASSERT_TRUE(joined.calls[0].answer->getBool("status").value_or(false));

    // The menu reads these local fields, so they are set to match what the server now holds: the
    // same clan on both sides and alice as leader.
    player->clan = target->clan = "Nerds";
    player->isClanLeader = true;
    choose("Kick from clan!");
    yes();
    ASSERT_TRUE(pumpUntil([&] { return received(NetworkCore::ACTION_DELETE_CLAN_MEMBER).size() == 1; }));
    CallbackLog members;
    // Asks the server for the member list after the kick arrived. Of alice and bob only alice may
    // be left, which proves the removal and not just the request.
    alice->getClanMembers("Nerds", 0, members.callback());
    ASSERT_TRUE(pumpUntil([&] { return !members.calls.empty(); }));
    EXPECT_EQ(*members.calls[0].answer->getTextArray("members"), Labels{"alice"});
    // Nothing changes here until the server says so.
    EXPECT_EQ(target->clan, "Nerds");
}

} // namespace
