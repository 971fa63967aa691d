// Room broadcasts: their fields as the other client receives them, the arrival notice, and relays that
// act only on the sender the server attests.

#include "RemotesFixture.h"

#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "player/PlayerAttackComponent.h"

#include <gmock/gmock.h>

namespace remotestest {
namespace {

// Set-up puts alice and bob in one room a unit apart and returns without waiting for bob's
// character, so a test that needs character("bob") has to wait for it itself. Alice's broadcasts
// are checked in what bob's client received or the server recorded, bob's in what the handlers set
// on the hub are given.
class RelaysTest : public RemotesTest {
protected:
    void SetUp() override {
        RemotesTest::SetUp();
        aliceInRoom();
        bobInRoom();
        aliceMovesTo(0, 0, 0);
        bobMovesTo(1, 0, 0);
        flushToServer();
    }
    // The relays bob got with that code.
    std::vector<gs::Event> bobGot(std::int16_t code) const {
        // bobEvents grows from the moment bob connects, so this finds each matching relay since
        // then, not just those after the last call. The events are copied out, so the result stays
        // good while later waits append to bobEvents.
        std::vector<gs::Event> out;
        for (const auto& e : bobEvents) {
            if (e.kind == gs::EventKind::ExtensionResponse && e.params && e.params->getShort("a") == code) out.push_back(e);
        }
        return out;
    }
};

TEST_F(RelaysTest, BroadcastsReachTheOtherPlayerWithTheirFields) {
    // The packed name is taken apart on the way: its second part arrives as "to" and its third as
    // "pet", so bob reads "bob" and "Rex".
    hub->announceIShotYou("pet|bob|Rex|2", std::nullopt);
    hub->sendHit("bob");
    hub->announceAnimBool(11, true);
    hub->announceAnimState(22, 0.5f);
    // No target player's name but the number 42: bob gets targetIsNPC true and the number as text,
    // "42", in targetPlayerName.
    hub->announceRageEffect("alice", std::nullopt, 42, 3, "sparks", 2.0f, 1.5f);
    hub->announceRageEffect("alice", std::nullopt, std::nullopt, 3, "sparks", 2.0f, 1.5f);  // no target: nothing
    hub->announceNpcReinforcement({1, 0, 0}, 2, "", 0);
    // The reinforcement is sent last and serves as the end mark: relays arrive in the order sent,
    // so once bob has it the counts below are final. That is what makes the single rage relay
    // proof that the call without a target sent nothing.
    ASSERT_TRUE(wait([&] { return bobGot(NetworkCore::ACTION_ANNOUNCE_NPC_REINFORCEMENT).size() == 1; }));

    const auto shot = bobGot(NetworkCore::ACTION_I_SHOT_U);
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_EQ(*shot[0].params->getText("to"), "bob");
    EXPECT_EQ(*shot[0].params->getText("pet"), "Rex");
    EXPECT_EQ(shot[0].sender->name(), "alice");
    EXPECT_EQ(bobGot(NetworkCore::ACTION_HIT_PLAYER).size(), 1u);
    const auto animBool = bobGot(NetworkCore::ACTION_ANIM_BOOL);
    ASSERT_EQ(animBool.size(), 1u);
    // ElementsAre compares order as well as content, so a field added, dropped or moved in this
    // relay fails here.
    EXPECT_THAT(animBool[0].params->keys(), ::testing::ElementsAre("a", "g", "t", "playerName", "h", "r"));
    EXPECT_EQ(animBool[0].params->getBool("r"), true);
    const auto rage = bobGot(NetworkCore::ACTION_ANNOUNCE_RAGE_EFFECT);
    ASSERT_EQ(rage.size(), 1u);
    EXPECT_EQ(rage[0].params->getBool("targetIsNPC"), true);
    EXPECT_EQ(*rage[0].params->getText("targetPlayerName"), "42");
    // An empty target name is sent as empty text and not left out.
    EXPECT_EQ(*bobGot(NetworkCore::ACTION_ANNOUNCE_NPC_REINFORCEMENT)[0].params->getText("targetName"), "");
}

// The clan goes with the arrival only for a member carrying the name tags and money a rejoin costs; the
// rejoin request outside a clan war, once per hub.
TEST_F(RelaysTest, ArrivalCarriesClanFieldsOnlyWhenItMayAndRejoinOnce) {
    game::PlayerAttackComponent& p = *playerComponent;
    auto& tags = engine.createObject("Name Tag").addComponent<game::NameTag>();
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool clan, rejoin;
    };
    // The cases run in this order and build on the state left by the ones before: the clan name
    // stays from the second on, and the tags go into the item list once, in the third. The limits
    // are tried from just below, with minTags - 1 tags and then 10 * minTags - 1 money, and are
    // met exactly from the clan war case on.
    const std::vector<Case> cases = {
        {"no clan", [&] { p.clan.clear(); }, false, false},
        {"a clan without tags", [&] { p.clan = "Owls"; }, false, false},
        {"too few tags", [&] { tags.setCount(game::ZELUtil::minTags - 1), p.itemList.emplace_back(&tags); }, false, false},
        {"too little money", [&] { tags.setCount(game::ZELUtil::minTags), p.setLunchMoney(10 * game::ZELUtil::minTags - 1); }, false, false},
        {"in a clan war", [&] { p.setLunchMoney(10 * game::ZELUtil::minTags), p.isInClanWar = true; }, true, false},
        {"free to rejoin", [&] { p.isInClanWar = false; }, true, true},
        {"asked already", [] {}, true, false},
    };
    // Arrivals from before the loop are counted out, so each round waits for its own and reads it
    // as the newest one.
    std::size_t before = server->received(NetworkCore::ACTION_ANNOUNCE_ARRIVAL).size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        hub->announceArrival(1, 2, 3);
        flushToServer();
        ASSERT_TRUE(wait([&] { return server->received(NetworkCore::ACTION_ANNOUNCE_ARRIVAL).size() > before; }));
        const auto arrivals = server->received(NetworkCore::ACTION_ANNOUNCE_ARRIVAL);
        before = arrivals.size();
        const gs::Object& m = arrivals.back();
        if (!c.clan)
            EXPECT_THAT(m.keys(), ::testing::ElementsAre("a", "playerName", "p", "isRun", "alice", "playerNames"));
        EXPECT_EQ(m.contains("clan2"), c.clan);
        if (c.clan) EXPECT_EQ(*m.getText("clan2"), "Owls");
        // A rejoin that is not asked for leaves the key out, so the expected value is nullopt and
        // not false. The last case changes nothing in the player, so only the hub's memory of
        // having asked can make the difference.
        EXPECT_EQ(m.getBool("reqRejoin"), c.rejoin ? std::optional<bool>(true) : std::nullopt);
        EXPECT_THAT(*m.getTextArray("playerNames"), ::testing::ElementsAre("alice"));
    }
}

TEST_F(RelaysTest, ARelayActsOnTheAttestedSenderAndAForgedOneIsDropped) {
    std::vector<std::optional<std::string>> senders;
    hub->setMessageHandler(NetworkCore::ACTION_ANIM_BOOL, [&](const gs::Object& m) { senders.push_back(hub->attestedSender(m)); });
    std::vector<std::string> healed;
    hub->setMessageHandler(NetworkCore::ACTION_HEAL, [&](const gs::Object& m) {
        // The heal names its target in the body; the sender stays the attested one.
        if (hub->relaySender()) healed.push_back(*hub->relaySender() + "->" + *m.getText("playerName"));
    });
    auto animBool = [](const char* name) {
        return gs::Object()
            .putShort("a", NetworkCore::ACTION_ANIM_BOOL)
            .putBool("g", true)
            .putShort("t", NetworkCore::TARGET_ROOM)
            .putText("playerName", name)
            .putInt("h", 1)
            .putBool("r", true);
    };
    bobSends(animBool("carol"));  // forged: the server drops it
    bobSends(animBool("bob"));
    bobSends(gs::Object()
                 .putShort("a", NetworkCore::ACTION_HEAL)
                 .putBool("g", true)
                 .putShort("t", NetworkCore::TARGET_ROOM)
                 .putText("playerName", "alice"));
    // The heal is sent after both anim relays, so its arrival means they have been dealt with. One
    // entry in senders then shows that carol's never reached alice; had it been passed on, there
    // would be two.
    ASSERT_TRUE(wait([&] { return !healed.empty(); }));
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], "bob");
    EXPECT_THAT(healed, ::testing::ElementsAre("bob->alice"));

    // A body naming someone else than the attested sender is dropped on the client too.
    gs::Event forged(gs::EventKind::ExtensionResponse);
    // Handed straight to the hub, so the server's own check plays no part: the event names bob as
    // sender while the body says carol.
    forged.params = animBool("carol");
    forged.sender = std::make_shared<gs::User>(7, "bob");
    hub->onExtensionResponse(forged);
    // The handler still runs for this relay, hence the second entry, but attestedSender answers
    // nullopt. A handler that acts for the sender has to test for that empty answer first.
    ASSERT_EQ(senders.size(), 2u);
    EXPECT_EQ(senders[1], std::nullopt);
    EXPECT_EQ(hub->relaySender(), nullptr);  // only while the relay is handled
}

} // namespace
} // namespace remotestest
