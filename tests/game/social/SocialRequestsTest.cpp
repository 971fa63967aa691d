// The request objects of the social families as the stand-in server receives them on loopback: keys, their
// order and types, the conditional keys, and what is dropped while logged out.

#include "../connect/ConnectFixture.h"

#include "items/VorlikItem.h"

#include <gmock/gmock.h>

namespace {

using connecttest::ConnectTest;
using game::NetworkCore;
using namespace std::chrono_literals;

constexpr auto req = testsupport::request;

// One row of a request table. The expected object starts from req(code), so its "a" entry tells
// runTable which of the server's received lists to watch; keys are written in the order they
// should arrive.
struct Case {
    std::string name;
    std::function<void(NetworkCore&)> call;
    gs::Object expected;
    bool requestId = false;  // the request carries "rq" after its fields
};

class SocialRequestsTest : public ConnectTest {
protected:
    void SetUp() override {
        ConnectTest::SetUp();
        enterRoomAsAlice();
    }

    // Runs each case and compares the last request of its code that reached the server.
    void runTable(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::int16_t code = *c.expected.getShort("a");
            // Several rows share a code, for instance 49 for a new topic and for an answer.
            // Counting before the call makes the wait below end on this row's request and not on
            // one left from an earlier row.
            const std::size_t before = server->received(code).size();
            c.call(*hub);
            ASSERT_TRUE(settle([&] { return server->received(code).size() > before; }));
            gs::Object got = server->received(code).back();
            // The id's value cannot be written into the table, so the row checks that it is a long
            // and the last key, then takes it out so that the rest can be compared with the
            // expected object.
            if (c.requestId) {
                EXPECT_TRUE(got.getLong("rq").has_value());
                EXPECT_EQ(got.keyAt(got.size() - 1), "rq");
                got.remove("rq");
            }
            EXPECT_EQ(got, c.expected) << got.dump() << "\nexpected " << c.expected.dump();
            // Answered or not, the next case of the same code must be free to go.
            advanceTo(code);
        }
    }

    // Lets a pending request of that code end (answered by the server or timed out and resent).
    void advanceTo(std::int16_t code) {
        // Running out of the 300 ms is no failure: a request the server leaves unanswered stays
        // pending, and the next line sees that and goes on to end it.
        settle([&] { return !hub->hasPendingRequest(code); }, 300ms);
        if (!hub->hasPendingRequest(code)) return;
        // Answers from now on carry just the code. Advancing the clock by 10.25 makes the pending
        // request go out again, and this time it meets the script. Leaving it pending would make
        // the next call with the same code be refused, as SecondInboxCallWhilePendingIsRefused
        // shows.
        server->script(code, servers::game::Script{servers::game::Script::Mode::Answer, {req(code)}, {}});
        advance(10.25);
        ASSERT_TRUE(settle([&] { return !hub->hasPendingRequest(code); }));
        // Cleared only after the wait, since the repeated request needs the script; the next row
        // then meets the server's normal behaviour.
        server->clearScript(code);
    }
};

TEST_F(SocialRequestsTest, FriendInboxAndPlayerRequests) {
    // An offline message is scrubbed of the two values set here. The plain row contains neither,
    // so its subject and body must arrive unchanged.
    game::GameStart::loggedInEmail = "alice@home.example";
    NetworkCore::setSignInPassword("s3cret!");
    // Rows with no message id, for codes 27 and 26, expect the from key to be left out instead of
    // sent empty. Both variants of a code run one after the other, which works because runTable
    // ends the first request before the second starts.
    const std::vector<Case> cases = {
        {"friend request", [](NetworkCore& h) { h.sendFriendRequest("bob", nullptr); },
         req(23).putText("toId", "bob")},
        {"accept friend", [](NetworkCore& h) { h.sendFriendRequestAccepted("bob", [](bool, const gs::Object*) {}); },
         req(24).putText("toId", "bob")},
        {"unfriend", [](NetworkCore& h) { h.unFriend("bob", nullptr); }, req(90).putText("toId", "bob")},
        {"friend preferences", [](NetworkCore& h) { h.getFriendPreference({"bob", "carol"}, nullptr); },
         req(31).putTextArray("friendIds", {"bob", "carol"})},
        {"set preference", [](NetworkCore& h) { h.setFriendPreference("bob", 3, 0); },
         req(32).putText("friendId", "bob").putIntArray("preferences", {3, 0})},
        {"offline message, plain", [](NetworkCore& h) { h.sendOfflineMessage("bob", "hi", "see you", true, nullptr); },
         req(22).putText("toId", "bob").putText("subject", "hi").putText("msgBody", "see you").putBool("isClanMsg", true)},
        {"inbox page", [](NetworkCore& h) { h.getOfflineMessages(2, [](bool, const gs::Object*) {}); },
         req(25).putInt("pageNumber", 2)},
        {"message body", [](NetworkCore& h) { h.getOfflineMessageBody(std::string("m7"), [](bool, const gs::Object*) {}); },
         req(27).putText("from", "m7")},
        {"message body, no id", [](NetworkCore& h) { h.getOfflineMessageBody(std::nullopt, [](bool, const gs::Object*) {}); },
         req(27)},
        {"delete message", [](NetworkCore& h) { h.deleteOfflineMessage(std::string("m7"), [](bool, const gs::Object*) {}); },
         req(26).putText("from", "m7")},
        {"delete message, no id", [](NetworkCore& h) { h.deleteOfflineMessage(std::nullopt, [](bool, const gs::Object*) {}); },
         req(26)},
        {"delete action message", [](NetworkCore& h) { h.deleteActionMessage(1234567890123LL, nullptr); },
         req(30).putLong("range", 1234567890123LL)},
        {"player info", [](NetworkCore& h) { h.getPlayerInfo("bob", nullptr); }, req(108).putText("playerName", "bob")},
        {"send item", [](NetworkCore& h) { h.sendItem("bob", "alice,sn1,Bat", nullptr); },
         req(56).putText("toId", "bob").putText("item", "alice,sn1,Bat"), true},
        {"house invite", [](NetworkCore& h) {
             h.sendHouseInvite("bob", std::string("BD_7"), std::string("Suite01"), 3, {1.5f, 2, -3}, [](bool, const gs::Object*) {});
         }, req(51).putText("toId", "bob").putText("id", "BD_7").putText("scene", "Suite01").putInt("portalId", 3)
                .putFloatArray("pos", {1.5f, 2, -3})},
        {"house invite, absent place", [](NetworkCore& h) {
             // An absent room and scene still produce their keys, as empty texts, unlike the
             // absent message ids above, where the key disappears. Portal -1 and the zero position
             // go out as given.
             h.sendHouseInvite("bob", std::nullopt, std::nullopt, -1, {0, 0, 0}, [](bool, const gs::Object*) {});
         }, req(51).putText("toId", "bob").putText("id", "").putText("scene", "").putInt("portalId", -1)
                .putFloatArray("pos", {0, 0, 0})},
        {"report", [](NetworkCore& h) { h.reportToxic("bob"); }, req(416).putText("tg", "bob")},
        {"mute", [](NetworkCore& h) { h.mutePlayer("bob"); }, req(417).putText("tg", "bob")},
    };
    runTable(cases);
    // The password is held in static state and would outlive this test, so messages sent by later
    // tests could be scrubbed for it too.
    NetworkCore::clearSignInPassword();
}

TEST_F(SocialRequestsTest, OfflineMessageScrubsOwnPasswordAndAddress) {
    game::GameStart::loggedInEmail = "alice@home.example";
    NetworkCore::setSignInPassword("s3cret!");
    // The subject holds the password once; the body holds the address and then the password twice
    // in a row. The doubled one checks that each occurrence is replaced, including one that starts
    // right where the last ended.
    hub->sendOfflineMessage("bob", "pw s3cret! ok", "mail alice@home.example and s3cret!s3cret!", false, nullptr);
    ASSERT_TRUE(settle([&] { return !server->received(22).empty(); }));
    const gs::Object got = server->received(22).back();
    EXPECT_THAT(got.keys(), ::testing::ElementsAre("a", "toId", "subject", "msgBody", "isClanMsg"));
    const std::string subject = *got.getText("subject"), body = *got.getText("msgBody");
    EXPECT_THAT(subject, ::testing::MatchesRegex("pw [0-9]{5,6} ok"));
    // Two replacements side by side give ten to twelve digits. The address turns into another one
    // made of letters, three or four digits and a fixed host, so the text still reads as an
    // address.
    EXPECT_THAT(body, ::testing::MatchesRegex("mail [a-z]+[0-9]{3,4}@mail\\.example and [0-9]{5,6}[0-9]{5,6}"));
    EXPECT_EQ(body.find("s3cret"), std::string::npos);
    EXPECT_EQ(body.find("alice@home"), std::string::npos);
    EXPECT_FALSE(log.contains("s3cret"));

    NetworkCore::clearSignInPassword();
    EXPECT_FALSE(NetworkCore::hasSignInPassword());
    // With no password stored there is nothing to look for, so the same text comes back unchanged.
    EXPECT_EQ(NetworkCore::scrubCredentials("s3cret!"), "s3cret!");
}

TEST_F(SocialRequestsTest, ClanRequests) {
    // Key order differs from argument order in places: deleteClanMember takes the member first and
    // sends the clan first, while setClanMember sends the member first, under clanMember and not
    // memberName.
    const std::vector<Case> cases = {
        {"create clan without a clan", [](NetworkCore& h) { h.saveClan("Owls", "night", [](bool, const gs::Object*) {}); },
         req(35).putText("clan", "Owls").putText("description", "night")},
        {"update clan with one", [this](NetworkCore& h) {
             // saveClan chooses between creating and updating by the player's own clan: without
             // one it sends 35, with one 36. The create row therefore has to run before this one,
             // and the clan stays set for the rows after it.
             playerComponent->clan = "Owls";
             h.saveClan("Owls", "day", [](bool, const gs::Object*) {});
         }, req(36).putText("clan", "Owls").putText("description", "day")},
        {"get clan", [](NetworkCore& h) { h.getClan("Owls", [](bool, const gs::Object*) {}); }, req(40).putText("clan", "Owls")},
        {"members", [](NetworkCore& h) { h.getClanMembers("Owls", 1, [](bool, const gs::Object*) {}); },
         req(41).putText("clan", "Owls").putInt("pageNumber", 1)},
        {"delete clan", [](NetworkCore& h) { h.deleteClan("Owls", [](bool, const gs::Object*) {}); }, req(37).putText("clan", "Owls")},
        {"delete member puts the clan first", [](NetworkCore& h) { h.deleteClanMember("bob", "Owls", nullptr); },
         req(39).putText("clan", "Owls").putText("memberName", "bob")},
        {"set member", [](NetworkCore& h) { h.setClanMember("bob", "Owls", true, false, [](bool, const gs::Object*) {}); },
         req(43).putText("clanMember", "bob").putText("clan", "Owls").putBool("isAdmin", true).putBool("isCoLeader", false)},
        {"invite", [](NetworkCore& h) { h.sendClanInvite("bob", "Owls", [](bool, const gs::Object*) {}); },
         req(33).putText("toId", "bob").putText("clan", "Owls")},
        {"accept invite", [](NetworkCore& h) { h.sendClanInviteAccepted("carl", "Owls", [](bool, const gs::Object*) {}); },
         req(34).putText("toId", "carl").putText("clan", "Owls")},
        {"online count", [](NetworkCore& h) { h.getOnlineClanMembersCount("Owls", [](bool, const gs::Object*) {}); },
         req(67).putText("clan", "Owls")},
        {"scores", [](NetworkCore& h) { h.getClanScores(0, [](bool, const gs::Object*) {}); }, req(45).putInt("pageNumber", 0)},
        {"score", [](NetworkCore& h) { h.updateClanScore("Owls", 1, 0, "bob"); },
         req(42).putText("clan", "Owls").putInt("beatdowns", 1).putInt("wins", 0).putText("victim", "bob")},
        {"warable clans", [](NetworkCore& h) { h.getWarableClans([](bool, const gs::Object*) {}); }, req(68)},
        {"war request", [](NetworkCore& h) { h.sendWarReqToClan("Owls", "Bats", "ClanWarMap", [](bool, const gs::Object*) {}); },
         req(69).putText("myClan", "Owls").putText("clan", "Bats").putText("map", "ClanWarMap")},
        {"war participants", [](NetworkCore& h) {
             // The second argument, Bats, goes out as cc and the third, Owls, as ac, both ahead of
             // the inviter, who is the first argument. Swapping the clans would still give a
             // well-formed request, so this row guards the pairing.
             h.inviteClanWarParticipants("alice", "Bats", "Owls", std::string("ClanWarMap"), [](bool, const gs::Object*) {});
         }, req(63).putText("cc", "Bats").putText("ac", "Owls").putText("inviter", "alice").putText("map", "ClanWarMap")},
        {"war participants without a map", [](NetworkCore& h) {
             h.inviteClanWarParticipants("alice", "Bats", "Owls", std::nullopt, [](bool, const gs::Object*) {});
         }, req(63).putText("cc", "Bats").putText("ac", "Owls").putText("inviter", "alice")},
        {"war on", [](NetworkCore& h) { h.isClanWarOn("war_1", [](bool, const gs::Object*) {}); }, req(64).putText("loc", "war_1")},
        {"war room", [](NetworkCore& h) { h.requestWarRoom("war_1"); }, req(65).putText("loc", "war_1")},
    };
    runTable(cases);
}

TEST_F(SocialRequestsTest, DuelAndTournamentRequests) {
    const std::vector<Case> cases = {
        {"challenge", [](NetworkCore& h) { h.sendDuelRequest("bob"); }, req(109).putText("toId", "bob")},
        {"accept", [](NetworkCore& h) { h.acceptDuelRequest("bob", nullptr); }, req(110).putText("fromId", "bob")},
        {"sessions", [](NetworkCore& h) { h.getDuelSessionList(nullptr); }, req(115)},
        {"dimension", [](NetworkCore& h) { h.duelGetDimension("d1", nullptr); }, req(113).putText("sessionId", "d1")},
        {"show up", [](NetworkCore& h) { h.duelShowUp(nullptr); }, req(112)},
        {"keep alive", [](NetworkCore& h) { h.duelKeepAlive(); }, req(114)},
        {"bets", [](NetworkCore& h) { h.getDuelBet("d1", "bob", "carl", [](bool, const gs::Object*) {}); },
         req(454).putText("id", "d1").putText("playerA", "bob").putText("playerB", "carl")},
        {"bet", [](NetworkCore& h) { h.placeDuelBet("d1", "bob", 5); },
         req(453).putText("id", "d1").putText("bettingOn", "bob").putInt("amount", 5)},
        {"create tournament puts the levels before the currency", [](NetworkCore& h) {
             // The call takes the currency and the private flag ahead of the levels, but the
             // request moves the levels 3 and 9 up to directly after the fee. The two flags
             // differ, true and false, so exchanging them would be noticed.
             h.createTournament(8, 100, "$", true, 3, 9, false, nullptr);
         }, req(141).putInt("maxParticipants", 8).putInt("entryFee", 100).putInt("minLvl", 3).putInt("maxLvl", 9)
                .putText("currency", "$").putBool("isPrivate", true).putBool("isNoSpec", false)},
        {"list", [](NetworkCore& h) { h.getTournamentList(true, nullptr); }, req(142).putBool("started", true)},
        {"details", [](NetworkCore& h) { h.getTournament("alice", nullptr); }, req(150).putText("tournament", "alice")},
        {"join", [](NetworkCore& h) { h.joinTournament("bob", nullptr); }, req(143).putText("tournament", "bob")},
        {"invite", [](NetworkCore& h) { h.inviteToTournament("carl"); }, req(144).putText("toInvite", "carl")},
        {"participants", [](NetworkCore& h) { h.getTournamentParticipants("bob", nullptr); }, req(151).putText("tournament", "bob")},
        {"spectate", [](NetworkCore& h) { h.spectateTournament("bob"); }, req(145).putText("tournament", "bob")},
        {"wait for match", [](NetworkCore& h) { h.waitForTournamentMatchToStart(nullptr); }, req(147)},
        {"participant", [](NetworkCore& h) { h.isTournamentParticipant(nullptr); }, req(148)},
        {"ring", [](NetworkCore& h) { h.isInTournamentRing(nullptr); }, req(149)},
    };
    runTable(cases);
}

TEST_F(SocialRequestsTest, ForumBountyTradeAndPartyRequests) {
    // createBounty takes an item component, not a serial, so its row needs a real object. The
    // lambda below holds a reference to the component, which therefore has to exist until runTable
    // has finished.
    auto& itemObject = engine.createObject("Bat");
    auto& item = itemObject.addComponent<game::VorlikItem>();
    item.sn = "alice,sn9,Bat";
    // postToForum decides by its second argument: 0 opens a new topic and leaves topicCreationDate
    // out, while 1700000000000 marks an answer and puts that key between category and subject. The
    // topic and post lists put the page ahead of the name although the call takes it after. The
    // bounty row also expects a request id, like the item row of the first table.
    const std::vector<Case> cases = {
        {"categories", [](NetworkCore& h) { h.getForumCategories(0, [](bool, const gs::Object*) {}); },
         req(46).putInt("pageNumber", 0)},
        {"topics put the page first", [](NetworkCore& h) { h.getForumTopics("news", 2, [](bool, const gs::Object*) {}); },
         req(47).putInt("pageNumber", 2).putText("category", "news")},
        {"posts put the page first", [](NetworkCore& h) { h.getForumPosts("t1", 1, [](bool, const gs::Object*) {}); },
         req(48).putInt("pageNumber", 1).putText("topic", "t1")},
        {"new topic", [](NetworkCore& h) { h.postToForum("news", 0, "s", "b"); },
         req(49).putText("category", "news").putText("subject", "s").putText("body", "b")},
        {"answer to a topic", [](NetworkCore& h) { h.postToForum("news", 1700000000000LL, "s", "b"); },
         req(49).putText("category", "news").putLong("topicCreationDate", 1700000000000LL).putText("subject", "s").putText("body", "b")},
        {"junk", [](NetworkCore& h) { h.markForumPostJunk("p1", 4); }, req(50).putText("postId", "p1").putInt("postRange", 4)},
        {"bounty sends the serial", [&item](NetworkCore& h) { h.createBounty(item, 2, "bob", "rude", nullptr); },
         req(101).putText("target", "bob").putText("reason", "rude").putText("itemId", "alice,sn9,Bat").putInt("count", 2), true},
        {"go to bounty", [](NetworkCore& h) { h.gotoBounty("bob", nullptr); }, req(102).putText("target", "bob")},
        {"trade request", [](NetworkCore& h) { h.sendTradeRequest("bob"); }, req(134).putText("to", "bob")},
        {"trade accept", [](NetworkCore& h) { h.tradeAccept("bob", nullptr); }, req(135).putText("from", "bob")},
        {"trade refresh", [](NetworkCore& h) { h.tradeRefresh(7, nullptr); }, req(129).putInt("modCount", 7)},
        {"trade add", [](NetworkCore& h) { h.tradeAdd("sn1", 3); }, req(130).putText("itemId", "sn1").putInt("count", 3)},
        {"trade remove", [](NetworkCore& h) { h.tradeRemove("sn1"); }, req(131).putText("itemId", "sn1")},
        {"trade commit", [](NetworkCore& h) { h.tradeCommit(); }, req(132)},
        {"trade exit", [](NetworkCore& h) { h.tradeExit(); }, req(133)},
        {"party invite", [](NetworkCore& h) { h.sendPartyInvite("bob"); }, req(423).putText("to", "bob")},
        {"party accept", [](NetworkCore& h) { h.acceptPartyInvite("bob"); }, req(424).putText("from", "bob")},
        {"party remove", [](NetworkCore& h) { h.removePartyMember("bob"); }, req(425).putText("toRemove", "bob")},
        {"party quest", [](NetworkCore& h) { h.sendPartyQuestInvite("School", 4); },
         req(426).putText("sceneName", "School").putInt("npcCount", 4)},
        {"party quest accept", [](NetworkCore& h) { h.acceptPartyQuestInvite(); }, req(427)},
        {"party quest death", [](NetworkCore& h) { h.announceDeathInPartyQuest(); }, req(428)},
        {"queued data", [](NetworkCore& h) { h.requestQueuedActionData(); }, req(9999)},
        {"queued data delete", [](NetworkCore& h) { h.deleteQueuedActionData(); }, req(9998)},
    };
    runTable(cases);
}

// While logged out: 25 and 31 are neither registered nor sent, 454 is not even built, the notices marked
// for logged-in play are not sent; the plain notices still go out.
TEST_F(SocialRequestsTest, LoggedOutDropsAndSkips) {
    NetworkCore::isLoggedIn = false;
    bool called = false;
    // Shared by the three dropped calls. It must not run at all, not even with a time-out, since a
    // dropped call leaves nothing pending.
    auto mark = [&](bool, const gs::Object*) { called = true; };
    hub->getOfflineMessages(0, mark);
    hub->getFriendPreference({"bob"}, mark);
    hub->getDuelBet("d1", "a", "b", mark);
    EXPECT_FALSE(hub->hasPendingRequest(25));
    EXPECT_FALSE(hub->hasPendingRequest(31));
    EXPECT_FALSE(hub->hasPendingRequest(454));
    // An answer adds 1 and a time-out adds 100, so the final value 1 stands for exactly one answer
    // and no time-out, whereas a plain flag could not tell them apart.
    int answered = 0;
    hub->sendFriendRequest("bob", [&](bool timedOut, const gs::Object*) { answered += timedOut ? 100 : 1; });  // sent at its first repetition after login
    // Unlike the three above, 23 is registered while logged out. It is pending yet unsent, which
    // is why it is also in the list of codes the server must not have seen.
    EXPECT_TRUE(hub->hasPendingRequest(23));

    hub->updateClanScore("Owls", 1, 0, "bob");
    hub->requestWarRoom("war_1");
    hub->duelKeepAlive();
    hub->placeDuelBet("d1", "a", 1);
    hub->postToForum("news", 0, "s", "b");
    hub->sendPartyInvite("bob");
    hub->reportToxic("bob");  // sent regardless
    // The report is the last call made, so its arrival shows that the connection still works and
    // that silence on the other codes is not down to a dead link.
    ASSERT_TRUE(settle([&] { return !server->received(416).empty(); }));
    flushToServer();
    for (std::int16_t code : {25, 31, 454, 23, 42, 65, 114, 453, 49, 423}) {
        EXPECT_TRUE(server->received(code).empty()) << code;
    }

    // The waiting friend request goes out when its repetition comes due, so the flag must be set
    // before the clock moves. One received 23 shows that the blocked first attempt was not sent
    // along with the repetition.
    NetworkCore::isLoggedIn = true;
    advance(10.25);
    ASSERT_TRUE(settle([&] { return answered > 0; }));
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(server->received(23).size(), 1u);
    EXPECT_FALSE(hub->hasPendingRequest(25));
    EXPECT_FALSE(called || log.contains("Request Timed Out: 25"));
}

TEST_F(SocialRequestsTest, SecondInboxCallWhilePendingIsRefused) {
    // With the server silent the first request stays pending, so the second call is sure to meet
    // it. An answer in between would let the second through.
    server->script(25, servers::game::Script{servers::game::Script::Mode::NoAnswer, {}, {}});
    int first = 0, second = 0;
    hub->getOfflineMessages(0, [&](bool, const gs::Object*) { ++first; });
    // Refusal goes by code, not by contents: this call asks for page 1 instead of 0 and is still
    // turned away.
    hub->getOfflineMessages(1, [&](bool, const gs::Object*) { ++second; });
    EXPECT_TRUE(log.contains("request already exists: 25"));
    ASSERT_TRUE(settle([&] { return !server->received(25).empty(); }));
    flushToServer();
    EXPECT_EQ(server->received(25).size(), 1u);
    // Neither callback has run: the first is still waiting and the refused one is dropped without
    // being told. Both counters only grow, so a zero sum means both are zero.
    EXPECT_EQ(first + second, 0);
}

// Every client in the room sees a beaten player die; only the beater's reports the beat-down, once.
TEST_F(SocialRequestsTest, ClanKillReportedOnlyByTheBeaterOnce) {
    hub->reportClanKill("bob", "alice");  // no clan yet: nothing
    playerComponent->clan = "Owls";
    hub->reportClanKill("bob", "carl");   // someone else beat bob
    hub->reportClanKill("bob", "alice");
    hub->reportClanKill("bob", "alice");  // the same death seen twice
    flushToServer();
    // Four calls, one request: the call without a clan, the one with another beater and the
    // repeated death are each held back.
    ASSERT_EQ(server->received(42).size(), 1u);
    EXPECT_EQ(server->received(42)[0], req(42).putText("clan", "Owls").putInt("beatdowns", 1).putInt("wins", 0).putText("victim", "bob"));
    // The clock moves by 3.25 and the same pair is reported again. Time alone makes it a new
    // death, so the hub must have stopped treating bob's death as the same one by then; a longer
    // window would fail here.
    advance(3.25);
    hub->reportClanKill("bob", "alice");  // a later death
    flushToServer();
    EXPECT_EQ(server->received(42).size(), 2u);
}

} // namespace
