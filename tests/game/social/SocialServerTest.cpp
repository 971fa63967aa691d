// The stand-in server between two players on loopback: clan roles, beat-downs counted once, duel and
// tournament rules, bounty rewards against the server's records, and the party data reaching the hub.

#include "../connect/ConnectFixture.h"

#include "gameserver_server/FeatureHandlers.h"
#include "items/VorlikItem.h"

#include <gmock/gmock.h>

#include <map>

namespace {

using connecttest::ConnectTest;
using game::NetworkCore;
using namespace std::chrono_literals;

// Builds a request with its action code under "a", the field ask() reads back; further fields are
// chained on with the put calls.
constexpr auto req = testsupport::request;

// A second player on a bare client, asking the zone directly.
struct OtherPlayer {
    gs::Client client;
    // Answers are filed by action code in order of arrival, so back() is the latest; an answer
    // without a code lands under 0.
    std::map<std::int16_t, std::vector<gs::Object>> got;
    // The client takes its configuration at construction, so a lambda called on the spot fills in
    // the port inside the initializer list.
    explicit OtherPlayer(std::uint16_t port) : client([port] {
        gs::Config c;
        c.port = port;
        return c;
    }()) {}
};

// Puts alice on the hub in her room and lets a test add further players on clients of their own,
// all against one server whose records are seeded before anybody joins.
class SocialServerTest : public ConnectTest {
protected:
    void SetUp() override {
        ConnectTest::SetUp();
        // The base fixture's server is replaced by one whose store is filled through the callback,
        // and alice enters the room after that, so she meets the seeded records from the start.
        server->stop();
        startServer(0, false, {}, [](servers::game::GameServer& s) {
            namespace records = servers::game::records;
            records::addAccount(s.store(), "bob");
            // The bounty and trade tests lean on this count of 1 and this serial: a reward of 2 is
            // more than she has, and sn9 or sn7 is not hers.
            records::giveItem(s.store(), "alice", "alice,sn1,Bat", "Bat", 1);
            records::setMoney(s.store(), "bob", "$", 50);
            records::setMoney(s.store(), "alice", "$", 50);
            // 150 puts carl between two bets of the duel test: 200 is beyond him, 120 is not.
            records::setMoney(s.store(), "carl", "VIPs", 150);
            // bob gets one as well, so his failed attempt to found "Owls" cannot be put down to
            // lacking the item.
            for (const char* founder : {"alice", "bob"}) records::giveItem(s.store(), founder, "", "Clan Master", 1);
        });
        enterRoomAsAlice();
    }
    void TearDown() override {
        // The other clients are destroyed first, while the fixture they were connected through
        // still stands.
        others.clear();
        ConnectTest::TearDown();
    }

    // Connects and logs in a further player, pumping that client inside each wait. The listeners
    // are added before connect() so that no event is missed, and login waits for the connection.
    OtherPlayer& join(const std::string& name) {
        // Each player sits behind a unique_ptr, so its address holds when the vector grows: the
        // response listener captures p, and the duel test still uses bob after carl has joined.
        auto& p = *others.emplace_back(std::make_unique<OtherPlayer>(server->port()));
        bool connected = false, loggedIn = false;
        p.client.addEventListener(gs::EventKind::Connection, [&](const gs::Event& e) { connected = e.success; });
        p.client.addEventListener(gs::EventKind::Login, [&](const gs::Event&) { loggedIn = true; });
        p.client.addEventListener(gs::EventKind::ExtensionResponse, [&p](const gs::Event& e) {
            if (e.params) p.got[e.params->getShort("a").value_or(0)].push_back(*e.params);
        });
        p.client.connect();
        EXPECT_TRUE(settle([&] { p.client.processEvents(); return connected; }));
        gs::Object params;
        // The token is made for the same name that logs in below.
        params.putBytes("req", worldToken(name));
        p.client.login(name, "", NetworkCore::ZONE, params);
        EXPECT_TRUE(settle([&] { p.client.processEvents(); return loggedIn; }));
        return p;
    }

    // The other player's request and its answer.
    gs::Object ask(OtherPlayer& p, gs::Object request) {
        // The request must carry "a"; the optional is dereferenced unchecked.
        const std::int16_t code = *request.getShort("a");
        // Counted before sending, so an earlier answer with the same code is not taken for this
        // one.
        const std::size_t before = p.got[code].size();
        p.client.sendExtensionRequest("z", request);
        EXPECT_TRUE(settle([&] { p.client.processEvents(); return p.got[code].size() > before; }));
        // The failed wait above does not end the test, so after a time-out this gives the previous
        // answer with that code, or an empty object if there was none.
        return p.got[code].empty() ? gs::Object() : p.got[code].back();
    }
    // For requests whose answer is not waited for. A marker follows the notice on the same
    // connection, so once the server has received the marker, the notice has arrived before it.
    void tell(OtherPlayer& p, gs::Object notice) {
        p.client.sendExtensionRequest("z", notice);
        const std::size_t before = server->received(MARKER).size();
        p.client.sendExtensionRequest("z", req(MARKER));
        EXPECT_TRUE(settle([&] { p.client.processEvents(); return server->received(MARKER).size() > before; }));
    }

    // The hub's answer to one call.
    template <class Call>
    gs::Object answerOf(Call call) {
        // A time-out or a null answer leaves this empty. The wait then fails, and the empty object
        // returned has no fields, so a comparison such as getInt("res") with 1 fails as well.
        std::optional<gs::Object> answer;
        call([&](bool timedOut, const gs::Object* a) {
            if (!timedOut && a) answer = *a;
        });
        EXPECT_TRUE(settle([&] { return answer.has_value(); }));
        return answer.value_or(gs::Object());
    }

    std::vector<std::unique_ptr<OtherPlayer>> others;
};

TEST_F(SocialServerTest, ClanRolesAreTheServersRecords) {
    OtherPlayer& bob = join("bob");
    EXPECT_EQ(answerOf([&](auto cb) { hub->saveClan("Owls", "night", cb); }).getInt("res"), 1);
    EXPECT_EQ(ask(bob, req(35).putText("clan", "Owls").putText("description", "mine")).getInt("res"), -1);
    // Not his clan: no update, no invitation of his own making.
    EXPECT_EQ(ask(bob, req(36).putText("clan", "Owls").putText("description", "x")).getInt("res"), -2);
    EXPECT_EQ(ask(bob, req(34).putText("toId", "alice").putText("clan", "Owls")).getBool("status"), false);

    // The invitation holds for the named clan: bob's acceptance for "Bats" is still refused, the
    // one for "Owls" goes through.
    answerOf([&](auto cb) { hub->sendClanInvite("bob", "Owls", cb); });
    EXPECT_EQ(ask(bob, req(34).putText("toId", "alice").putText("clan", "Bats")).getBool("status"), false);
    EXPECT_EQ(ask(bob, req(34).putText("toId", "alice").putText("clan", "Owls")).getBool("status"), true);

    // A member cannot raise himself; the leader can.
    ask(bob, req(43).putText("clanMember", "bob").putText("clan", "Owls").putBool("isAdmin", true).putBool("isCoLeader", true));
    auto members = answerOf([&](auto cb) { hub->getClanMembers("Owls", 0, cb); });
    // The arrays run in parallel, so index 1 is bob here and in membersCoLeader below. ASSERT
    // stops the test if the members are not these two.
    ASSERT_THAT(*members.getTextArray("members"), ::testing::ElementsAre("alice", "bob"));
    EXPECT_THAT(*members.getBoolArray("membersCoLeader"), ::testing::ElementsAre(false, false));
    // The same change asked by alice, who founded the clan, takes effect: bob's entry turns from
    // false to true.
    answerOf([&](auto cb) { hub->setClanMember("bob", "Owls", false, true, cb); });
    members = answerOf([&](auto cb) { hub->getClanMembers("Owls", 0, cb); });
    EXPECT_THAT(*members.getBoolArray("membersCoLeader"), ::testing::ElementsAre(false, true));

    // Nobody removes the leader; the co-leader may remove others but not delete the clan.
    ask(bob, req(39).putText("clan", "Owls").putText("memberName", "alice"));
    ask(bob, req(37).putText("clan", "Owls"));
    // bob is co-leader by now. An owner still on record shows that the clan outlived his request
    // 37, and the name alice that his request 39 did not unseat her.
    EXPECT_EQ(answerOf([&](auto cb) { hub->getClan("Owls", cb); }).getText("owner") != nullptr, true);
    EXPECT_EQ(*answerOf([&](auto cb) { hub->getClan("Owls", cb); }).getText("owner"), "alice");
}

// Six reports go in and one may count. Victim, reporter's clan and size of the step each give the
// server a reason to drop one.
TEST_F(SocialServerTest, BeatdownCountsOnceForTheReportersOwnClan) {
    OtherPlayer& bob = join("bob");
    answerOf([&](auto cb) { hub->saveClan("Owls", "", cb); });
    answerOf([&](auto cb) { hub->sendClanInvite("bob", "Owls", cb); });
    ask(bob, req(34).putText("toId", "alice").putText("clan", "Owls"));

    hub->updateClanScore("Owls", 1, 0, "carl");
    hub->updateClanScore("Owls", 1, 0, "carl");                     // the same death again
    // The same victim reported by another member adds nothing. Whether this or alice's report
    // reaches the server first, the total stays the same.
    tell(bob, req(42).putText("clan", "Owls").putInt("beatdowns", 1).putInt("wins", 0).putText("victim", "carl"));
    hub->updateClanScore("Owls", 1, 0, "bob");                      // a clan mate
    hub->updateClanScore("Owls", 5, 0, "dan");                      // more than one
    tell(bob, req(42).putText("clan", "Bats").putInt("beatdowns", 1).putInt("wins", 0).putText("victim", "dan"));
    // The score calls take no callback, so they are pushed through before the clan is read.
    flushToServer();
    // A single slip would show in the sum: dan's 5 would make it 6, a repeated carl 2.
    EXPECT_EQ(answerOf([&](auto cb) { hub->getClan("Owls", cb); }).getInt("beatdowns"), 1);
}

TEST_F(SocialServerTest, DuelNeedsARealChallengeAndBetsAreChecked) {
    OtherPlayer& bob = join("bob");
    // Without a challenge from bob there is nothing to accept; the same call succeeds once his
    // request 109 is in.
    EXPECT_EQ(answerOf([&](auto cb) { hub->acceptDuelRequest("bob", cb); }).getBool("good"), false);
    tell(bob, req(109).putText("toId", "alice"));
    std::vector<gs::Object> travel;
    // Set before the acceptance, because the travel message may arrive while its answer is still
    // being waited for.
    hub->setMessageHandler(NetworkCore::ACTION_GOTO_LOCATION, [&](const gs::Object& m) { travel.push_back(m); });
    EXPECT_EQ(answerOf([&](auto cb) { hub->acceptDuelRequest("bob", cb); }).getBool("good"), true);
    // Both duellists must be told. bob's client is pumped here since nothing else does it, and
    // ASSERT guards the [0] accesses that follow.
    ASSERT_TRUE(settle([&] { bob.client.processEvents(); return !travel.empty() && !bob.got[111].empty(); }));
    EXPECT_EQ(*travel[0].getText("map"), "FightRink");
    // One room for both: the dimension alice is sent to equals the one in bob's message.
    EXPECT_EQ(*travel[0].getText("dim"), *bob.got[111][0].getText("dim"));

    const auto list = NetworkCore::readDuelSessions(answerOf([&](auto cb) { hub->getDuelSessionList(cb); }));
    ASSERT_EQ(list.size(), 1u);
    // A row starts with the duel's id, followed by the challenger.
    EXPECT_EQ(list[0][1], "bob");
    const std::string id = list[0][0];
    EXPECT_EQ(NetworkCore::duelRoom(answerOf([&](auto cb) { hub->duelGetDimension(id, cb); })), *travel[0].getText("dim"));
    // The first duellist to show up gets 0, the second, bob, gets 1.
    EXPECT_EQ(answerOf([&](auto cb) { hub->duelShowUp(cb); }).getInt("res"), 0);
    EXPECT_EQ(ask(bob, req(112)).getInt("res"), 1);

    OtherPlayer& carl = join("carl");
    // alice fights in this duel herself, so her 100 on bob must not appear in the totals; it would
    // make them 220.
    hub->placeDuelBet(id, "bob", 100);                                                         // a duellist
    tell(carl, req(453).putText("id", id).putText("bettingOn", "dan").putInt("amount", 100));   // no such fighter
    tell(carl, req(453).putText("id", id).putText("bettingOn", "bob").putInt("amount", 200));   // more than he has
    tell(carl, req(453).putText("id", id).putText("bettingOn", "bob").putInt("amount", 99));    // below the least bet
    tell(carl, req(453).putText("id", id).putText("bettingOn", "bob").putInt("amount", 120));
    tell(carl, req(453).putText("id", id).putText("bettingOn", "alice").putInt("amount", 100));  // only one bet
    flushToServer();
    // The totals follow the order of the names passed: bettings1 is for bob, bettings2 for alice.
    // carl's 120 is the one bet left standing.
    const auto bets = answerOf([&](auto cb) { hub->getDuelBet(id, "bob", "alice", cb); });
    EXPECT_EQ(bets.getInt("bettings1"), 120);
    EXPECT_EQ(bets.getInt("bettings2"), 0);
}

TEST_F(SocialServerTest, TournamentRules) {
    OtherPlayer& bob = join("bob");
    // The arguments start with players, fee and currency; the two numbers after the first flag are
    // the lowest and highest level, here 5 and 2, the wrong way round.
    EXPECT_EQ(answerOf([&](auto cb) { hub->createTournament(8, 60, "$", false, 5, 2, false, cb); }).getBool("status"), false);
    EXPECT_EQ(answerOf([&](auto cb) { hub->createTournament(1, 60, "$", false, 1, 9, false, cb); }).getBool("status"), false);
    EXPECT_EQ(answerOf([&](auto cb) { hub->createTournament(2, 60, "gold", false, 1, 9, false, cb); }).getBool("status"), false);
    EXPECT_EQ(answerOf([&](auto cb) { hub->createTournament(2, 40, "$", false, 0, 9, false, cb); }).getBool("status"), false);
    // Differs from the next call in the fee alone: 99 is more than alice's 50, 40 is not.
    EXPECT_EQ(answerOf([&](auto cb) { hub->createTournament(2, 99, "Lunch Money", false, 1, 9, false, cb); }).getBool("status"), false);
    EXPECT_EQ(answerOf([&](auto cb) { hub->createTournament(2, 40, "Lunch Money", false, 1, 9, false, cb); }).getBool("status"), true);
    // A tournament goes by its host's name, which is why bob joins "alice" below.
    EXPECT_THAT(*answerOf([&](auto cb) { hub->getTournamentList(false, cb); }).getTextArray("list"), ::testing::ElementsAre("alice"));
    EXPECT_EQ(ask(bob, req(143).putText("tournament", "nobody")).getBool("status"), false);
    EXPECT_EQ(ask(bob, req(143).putText("tournament", "alice")).getBool("status"), true);   // pays 40 of 50
    EXPECT_EQ(ask(bob, req(143).putText("tournament", "alice")).getBool("status"), false);  // already in
    EXPECT_EQ(ask(bob, req(148)).getBool("status"), true);
    // The host is the first participant: both fight, the match started when bob made it full.
    EXPECT_EQ(ask(bob, req(147)).getBool("status"), true);
    EXPECT_EQ(ask(bob, req(149)).getInt("status"), 2);
    EXPECT_EQ(answerOf([&](auto cb) { hub->isInTournamentRing(cb); }).getInt("status"), 1);
}

TEST_F(SocialServerTest, BountyRewardMustBeOwned) {
    join("bob");
    auto& object = engine.createObject("Bat");
    // One component serves all the cases. Its serial is rewritten for each, so it shows what the
    // client claims, while the status comes from the server's records.
    auto& bat = object.addComponent<game::VorlikItem>();
    struct Case {
        std::string target, sn;
        std::int32_t count;
        std::int32_t status;
    };
    // The rows run in order against the same server: the sixth has to succeed for the seventh,
    // identical to it, to be refused as a second bounty on bob.
    const std::vector<Case> cases = {
        {"alice", "alice,sn1,Bat", 1, -1},  // oneself
        {"nobody", "alice,sn1,Bat", 1, -3},
        {"bob", "alice,sn9,Bat", 1, -4},    // not hers
        {"bob", "alice,sn1,Bat", 2, -4},    // more than she has
        {"bob", "alice,sn1,Bat", 0, -4},
        {"bob", "alice,sn1,Bat", 1, 1},
        {"bob", "alice,sn1,Bat", 1, -2},    // one bounty per target
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target + " " + c.sn + " " + std::to_string(c.count));
        bat.sn = c.sn;
        EXPECT_EQ(answerOf([&](auto cb) { hub->createBounty(bat, c.count, c.target, "rude", cb); }).getInt("status"), c.status);
    }
}

TEST_F(SocialServerTest, PartyDataReachesThePlayerAndIsDeleted) {
    OtherPlayer& bob = join("bob");
    // The fetch after the room join has run its course.
    auto idle = [&] {
        // A fetch is followed by a delete of what was fetched, so both requests must be done
        // before the hub counts as idle.
        return !hub->hasPendingRequest(NetworkCore::ACTION_REQUEST_QUEUED_ACTION_DATA) &&
               !hub->hasPendingRequest(NetworkCore::ACTION_DELETE_QUEUED_ACTION_DATA);
    };
    ASSERT_TRUE(settle(idle));
    // Taken before the invitation goes out, so that the wait below sees the delete belonging to it
    // and not an earlier one.
    const std::size_t invitationDeletes = server->received(9998).size();
    tell(bob, req(423).putText("to", "alice"));
    // The invitation's own "waiting" notice starts a fetch; its delete, arriving after the acceptance, would
    // take the party data with it. That fetch ends first.
    ASSERT_TRUE(settle([&] { return server->received(9998).size() > invitationDeletes && idle(); }));
    hub->acceptPartyInvite("bob");
    flushToServer();
    const std::size_t deletes = server->received(9998).size();
    // The server's "waiting" notice may start a fetch of its own that ran before the data was queued:
    // ask again whenever no fetch is under way.
    auto fetchUntil = [&](const std::function<bool()>& done) {
        // Checks the goal before asking again, so no further fetch is started once it is met, and
        // never starts one while another is under way.
        return settle([&] {
            if (done()) return true;
            if (idle()) hub->requestQueuedActionData();
            return false;
        });
    };
    // The party must have arrived and one more delete must have reached the server, which covers
    // both halves of the test's name.
    ASSERT_TRUE(fetchUntil([&] { return playerComponent->partyMembers.has_value() && server->received(9998).size() > deletes; }));
    EXPECT_EQ(playerComponent->partLeader, "bob");
    EXPECT_THAT(*playerComponent->partyMembers, ::testing::ElementsAre("bob", "alice"));

    // Removed by the leader: the next data clears the party.
    ASSERT_TRUE(settle(idle));
    tell(bob, req(425).putText("toRemove", "alice"));
    // Leaving the party empties the optional itself; an empty list of members would not end this
    // wait.
    ASSERT_TRUE(fetchUntil([&] { return !playerComponent->partyMembers.has_value(); }));
    EXPECT_FALSE(playerComponent->partLeader.has_value());
}

TEST_F(SocialServerTest, TradeEndsWhenOverOrOutOfTime) {
    OtherPlayer& bob = join("bob");
    playerComponent->isInPeaceArea = true;  // outside one, the accepted trade is ended at once
    EXPECT_EQ(answerOf([&](auto cb) { hub->tradeAccept("bob", cb); }).getBool("good"), false);
    tell(bob, req(134).putText("to", "alice"));
    EXPECT_EQ(answerOf([&](auto cb) { hub->tradeAccept("bob", cb); }).getBool("good"), true);
    // Refreshing from count 0 gives the first state; its modCount is what the next refresh hands
    // back to learn of changes.
    auto state = NetworkCore::readTradeState(answerOf([&](auto cb) { hub->tradeRefresh(0, cb); }));
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->closes());
    hub->tradeAdd("alice,sn1,Bat", 1);
    hub->tradeAdd("alice,sn7,Cap", 1);  // not hers: not offered
    flushToServer();
    // The lambda reads the old state's modCount before the new state is assigned over it.
    state = NetworkCore::readTradeState(answerOf([&](auto cb) { hub->tradeRefresh(state->modCount, cb); }));
    ASSERT_TRUE(state && state->change);
    ASSERT_EQ(state->items.size(), 1u);
    EXPECT_EQ(state->items[0].name, "Bat");
    // The trade closes once both sides are through: alice commits, and bob's 132 does the same
    // from his client.
    hub->tradeCommit();
    tell(bob, req(132));
    flushToServer();
    state = NetworkCore::readTradeState(answerOf([&](auto cb) { hub->tradeRefresh(state->modCount, cb); }));
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->closes());
    hub->tradeExit();
    // Waits for the exit to be answered, so that the test does not end with the request open.
    ASSERT_TRUE(settle([&] { return !hub->hasPendingRequest(NetworkCore::ACTION_TRADE_EXIT); }));
}

} // namespace

namespace {

TEST_F(SocialServerTest, LocationInvitationTravelsOnlyWhenItChecksOut) {
    using game::InboxRecord;
    std::vector<game::LocationInvitation> trips;
    auto travel = [&](const game::LocationInvitation& l) { trips.push_back(l); };
    // Type 5 marks a location invitation, and the variable holds the destination as
    // comma-separated parts; the other fields are the same in each record.
    auto record = [](std::string variable, std::int32_t type = 5) {
        return InboxRecord{"m1", "bob", "s", "d", type, false, std::move(variable)};
    };
    EXPECT_FALSE(hub->acceptLocationInvitation(record("Nowhere,room"), travel));          // not a scene of ours
    EXPECT_FALSE(hub->acceptLocationInvitation(record("BD_7,Suite01,1,1|2|x"), travel));  // not a number
    EXPECT_FALSE(hub->acceptLocationInvitation(record("School,School_2", 1), travel));    // not an invitation
    EXPECT_TRUE(trips.empty());
    EXPECT_TRUE(log.contains("location invitation rejected: m1"));

    // Differs from the rejected record in one character, 3 for x, so the position's last number
    // decided there.
    EXPECT_TRUE(hub->acceptLocationInvitation(record("BD_7,Suite01,1,1|2|3"), travel));
    ASSERT_EQ(trips.size(), 1u);
    EXPECT_EQ(trips[0].scene, "Suite01");

    // A clan war that is over is not joined.
    EXPECT_TRUE(hub->acceptLocationInvitation(record("ClanWarMap,war_9,war"), travel));
    // Until the answer is in, a count still at 1 would prove nothing.
    ASSERT_TRUE(settle([&] { return !hub->hasPendingRequest(NetworkCore::ACTION_IS_CLAN_WAR_ON); }));
    EXPECT_EQ(trips.size(), 1u);
    EXPECT_EQ(*server->received(64).back().getText("loc"), "war_9");
}

} // namespace
