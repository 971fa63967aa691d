// Readers of the social answers: inbox pages, location invitations, friend preferences, duel lists, the
// trade state and the queued party data.

#include "net/NetworkCore.h"

#include "engine/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using game::NetworkCore;
using game::LocationInvitation;

// Seven entries in the order the inbox reader takes them: id, sender, subject, date, kind, read
// flag and variable. Sender, subject and date are fixed, so a case sets just what it is about. The
// default variable is an empty text that still counts as the seventh entry.
std::vector<std::string> row(std::string id, std::string type, std::string read, std::string variable = "") {
    return {std::move(id), "bob", "subject", "2026-12-30", std::move(type), std::move(read), std::move(variable)};
}

TEST(SocialAnswers, InboxReadsRecordsUntilTheFirstGap) {
    engine::LogCapture log;
    gs::Object answer;
    answer.putShort("a", 25)
        .putTextArray("0", row("m1", "4", "0", "Owls"))
        .putTextArray("1", row("m2", "1", "1"))
        .putTextArray("3", row("m4", "2", "0"));
    // Keys "0" and "1" are there and "2" is not, so reading ends after two records. The record
    // under "3" is well formed and still must not appear.
    const auto records = NetworkCore::readInbox(answer);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].id, "m1");
    EXPECT_EQ(records[0].fromId, "bob");
    EXPECT_EQ(records[0].subject, "subject");
    EXPECT_EQ(records[0].date, "2026-12-30");
    EXPECT_EQ(records[0].type, 4);
    EXPECT_FALSE(records[0].hasBeenRead);
    EXPECT_EQ(records[0].variable, "Owls");
    EXPECT_EQ(records[1].id, "m2");
    EXPECT_TRUE(records[1].hasBeenRead);
}

// A malformed record is not a gap: it is dropped and reading goes on with the next key. A record
// needs exactly seven entries, so both six and eight are refused.
TEST(SocialAnswers, MalformedInboxRecordsAreSkippedWhole) {
    engine::LogCapture log;
    struct Case {
        std::string name;
        std::function<void(gs::Object&)> put;
    };
    const std::vector<Case> cases = {
        {"six entries", [](gs::Object& o) { o.putTextArray("1", {"m", "b", "s", "d", "1", "0"}); }},
        {"eight entries", [](gs::Object& o) { o.putTextArray("1", {"m", "b", "s", "d", "1", "0", "v", "x"}); }},
        {"kind not a number", [](gs::Object& o) { o.putTextArray("1", row("m", "4x", "0")); }},
        {"kind with a sign blank", [](gs::Object& o) { o.putTextArray("1", row("m", " 4", "0")); }},
        {"read flag 2", [](gs::Object& o) { o.putTextArray("1", row("m", "1", "2")); }},
        {"not a text array", [](gs::Object& o) { o.putInt("1", 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gs::Object answer;
        answer.putTextArray("0", row("m1", "1", "0"));
        c.put(answer);
        // A good record after the bad one tells skipping apart from stopping: a reader that
        // stopped at "1" would return m1 alone and fail the size check.
        answer.putTextArray("2", row("m3", "1", "0"));
        const auto records = NetworkCore::readInbox(answer);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].id, "m1");
        EXPECT_EQ(records[1].id, "m3");
    }
    EXPECT_TRUE(log.contains("inbox record 1 is malformed"));
}

TEST(SocialAnswers, LocationInvitationIsCheckedBeforeAnyTravel) {
    const auto known = [](std::string_view scene) { return scene == "Suite01" || scene == "ClanWarMap" || scene == "School"; };
    struct Case {
        std::string variable;
        std::optional<LocationInvitation::Kind> kind;
    };
    // The number of comma-separated fields helps choose the form. Four fields give a place, with
    // the room first and the scene second; the scene and war forms put the scene first. One field
    // is too few. With five or more, the first two are taken as scene and room, so a,b,c,d,e fails
    // because a is not a known scene.
    const std::vector<Case> cases = {
        {"ClanWarMap,war_1,x", LocationInvitation::Kind::ClanWar},
        {"BD_7,Suite01,3,1.5|2|-3", LocationInvitation::Kind::Place},
        {"School,School_2", LocationInvitation::Kind::Scene},
        {"Nowhere,room", std::nullopt},                      // unknown scene
        {"../etc,room", std::nullopt},
        {"BD_7,Suite01,3x,1|2|3", std::nullopt},             // portal id not a whole number
        {"BD_7,Suite01,3,1|2", std::nullopt},                // two numbers
        {"BD_7,Suite01,3,1|2|nan", std::nullopt},
        {"BD_7,Suite01,3,1|2|1e40", std::nullopt},
        {"BD_7,Suite01,3, 1|2|3", std::nullopt},
        {"School", std::nullopt},
        {"a,b,c,d,e", std::nullopt},
        {"School,School_2,x,y,z", LocationInvitation::Kind::Scene},  // five or more: scene and room first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        const auto invitation = NetworkCore::readLocationInvitation(c.variable, known);
        ASSERT_EQ(invitation.has_value(), c.kind.has_value());
        // The assertion above has made both optionals agree, so c.kind holds a value whenever
        // invitation does and can be dereferenced.
        if (invitation) EXPECT_EQ(invitation->kind, *c.kind);
    }
    const auto place = NetworkCore::readLocationInvitation("BD_7,Suite01,3,1.5|2|-3", known);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->room, "BD_7");
    EXPECT_EQ(place->scene, "Suite01");
    EXPECT_EQ(place->portalId, 3);
    EXPECT_THAT(place->position, ::testing::ElementsAre(1.5f, 2.0f, -3.0f));
    // Without a scene test nothing counts as known, so even a pair accepted above is refused.
    EXPECT_FALSE(NetworkCore::readLocationInvitation("School,School_2", nullptr));
}

// The flat array holds two numbers per friend. Index 2 reads entries 4 and 5, which are 5 and 6;
// index 3 would need entries 6 and 7, past the six present, and gives no value.
TEST(SocialAnswers, FriendPreferencesTwoPerFriend) {
    gs::Object answer;
    answer.putIntArray("result", {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(NetworkCore::friendPreference(answer, 2), std::make_optional(std::pair{5, 6}));
    EXPECT_EQ(NetworkCore::friendPreference(answer, 0), std::make_optional(std::pair{1, 2}));
    EXPECT_FALSE(NetworkCore::friendPreference(answer, 3));
}

TEST(SocialAnswers, DuelSessionsAndRoom) {
    gs::Object list;
    list.putTextArray("0", {"d1", "a", "b"}).putTextArray("1", {"d2", "c", "d"}).putTextArray("3", {"d4", "e", "f"});
    const auto sessions = NetworkCore::readDuelSessions(list);
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[1][0], "d2");
    EXPECT_EQ(sessions[1][2], "d");

    EXPECT_FALSE(NetworkCore::duelRoom(gs::Object().putTextArray("dim", {"duelOver"})));
    EXPECT_EQ(NetworkCore::duelRoom(gs::Object().putTextArray("dim", {"FightRink", "duel_7"})), "duel_7");
    EXPECT_EQ(NetworkCore::readWarLocation("ClanWarMap,war_1"), std::make_optional(std::pair<std::string, std::string>{"ClanWarMap", "war_1"}));
    EXPECT_FALSE(NetworkCore::readWarLocation("ClanWarMap"));
}

TEST(SocialAnswers, TradeClosesWhenOverOrOutOfTime) {
    struct Case {
        bool isOver;
        std::int64_t timeLeft;
        bool closes;
    };
    // Either condition closes the trade on its own. Zero time left already counts as out of time,
    // and so does a negative value. None of these answers carries item arrays, which is accepted
    // while change is false.
    for (const Case& c : std::vector<Case>{{false, 30, false}, {true, 30, true}, {false, 0, true}, {false, -5, true}}) {
        SCOPED_TRACE(c.timeLeft);
        gs::Object answer;
        answer.putBool("isOver", c.isOver).putLong("timeLeft", c.timeLeft).putInt("modCount", 3).putBool("change", false);
        const auto state = NetworkCore::readTradeState(answer);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->closes(), c.closes);
        EXPECT_EQ(state->modCount, 3);
    }
    gs::Object changed;
    // The five arrays run in parallel: item i is made from entry i of each. Item 1 is thus s2,
    // Cap, sold by bob, count 4.
    changed.putBool("isOver", false).putLong("timeLeft", 20).putBool("change", true)
        .putTextArray("ids", {"s1", "s2"}).putTextArray("names", {"Bat", "Cap"}).putTextArray("datas", {"", ""})
        .putTextArray("sellers", {"alice", "bob"}).putIntArray("counts", {1, 4});
    const auto state = NetworkCore::readTradeState(changed);
    ASSERT_TRUE(state);
    ASSERT_EQ(state->items.size(), 2u);
    EXPECT_EQ(state->items[1].seller, "bob");
    EXPECT_EQ(state->items[1].count, 4);
    changed.putIntArray("counts", {1});  // arrays out of step: not taken
    EXPECT_FALSE(NetworkCore::readTradeState(changed));
    EXPECT_FALSE(NetworkCore::readTradeState(gs::Object().putBool("isOver", false)));
}

// Leader and members are optional so that a missing key and an empty list can be told apart. Type
// 1 is the kind readQueuedParty takes; the last case below passes 2 and expects it to be ignored.
gs::Object party(std::optional<std::string> leader, std::optional<std::vector<std::string>> members, std::int16_t type = 1) {
    gs::Object data;
    if (leader) data.putText("leader", *leader);
    if (members) data.putTextArray("members", *members);
    gs::Object action;
    action.putShort("a", type).putObject("data", data);
    return action;
}

TEST(SocialAnswers, QueuedPartyData) {
    using Members = std::vector<std::string>;
    struct Case {
        std::string name;
        std::vector<gs::Object> actions;
        bool changes;
        // No leader while changes is true means the party is cleared, whereas changes false means
        // the answer says nothing about the party at all.
        std::optional<std::string> leader;
    };
    // The asking player is alice throughout. She must be the leader or be listed as a member, and
    // the member list must not be empty, or the party is cleared. In the case with two actions,
    // bob's party holds her, but dan's comes later without her, so the result is no party.
    const std::vector<Case> cases = {
        {"member", {party("bob", Members{"alice", "carl"})}, true, "bob"},
        {"leader", {party("alice", Members{"bob"})}, true, "alice"},
        {"empty members clear even the leader", {party("alice", Members{})}, true, std::nullopt},
        {"no leader", {party(std::nullopt, Members{"alice"})}, true, std::nullopt},
        {"not listed", {party("bob", Members{"carl"})}, true, std::nullopt},
        {"the last one decides", {party("bob", Members{"alice"}), party("dan", Members{"carl"})}, true, std::nullopt},
        {"other types only", {party("bob", Members{"alice"}, 2)}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gs::Object answer;
        answer.putObjectArray("actions", c.actions);
        const auto state = NetworkCore::readQueuedParty(answer, "alice");
        ASSERT_EQ(state.has_value(), c.changes);
        if (!state) continue;
        EXPECT_EQ(state->leader, c.leader);
        EXPECT_EQ(state->members.has_value(), c.leader.has_value());
    }
    EXPECT_FALSE(NetworkCore::readQueuedParty(gs::Object(), "alice"));
}

} // namespace
