// Room broadcasts: their fields as the other client receives them, the arrival notice, and relays that
// act only on the sender the server attests.

#include "RemotesFixture.h"

#include <gmock/gmock.h>

namespace remotestest {
namespace {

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
        std::vector<gs::Event> out;
        for (const auto& e : bobEvents) {
            if (e.kind == gs::EventKind::ExtensionResponse && e.params && e.params->getShort("a") == code) out.push_back(e);
        }
        return out;
    }
};

TEST_F(RelaysTest, BroadcastsReachTheOtherPlayerWithTheirFields) {
    hub->announceIShotYou("pet|bob|Rex|2", std::nullopt);
    hub->sendHit("bob");
    hub->announceAnimBool(11, true);
    hub->announceAnimState(22, 0.5f);
    hub->announceRageEffect("alice", std::nullopt, 42, 3, "sparks", 2.0f, 1.5f);
    hub->announceRageEffect("alice", std::nullopt, std::nullopt, 3, "sparks", 2.0f, 1.5f);  // no target: nothing
    hub->announceNpcReinforcement({1, 0, 0}, 2, "", 0);
    ASSERT_TRUE(wait([&] { return bobGot(NetworkCore::ACTION_ANNOUNCE_NPC_REINFORCEMENT).size() == 1; }));

    const auto shot = bobGot(NetworkCore::ACTION_I_SHOT_U);
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_EQ(*shot[0].params->getText("to"), "bob");
    EXPECT_EQ(*shot[0].params->getText("pet"), "Rex");
    EXPECT_EQ(shot[0].sender->name(), "alice");
    EXPECT_EQ(bobGot(NetworkCore::ACTION_HIT_PLAYER).size(), 1u);
    const auto animBool = bobGot(NetworkCore::ACTION_ANIM_BOOL);
    ASSERT_EQ(animBool.size(), 1u);
    EXPECT_THAT(animBool[0].params->keys(), ::testing::ElementsAre("a", "g", "t", "playerName", "h", "r"));
    EXPECT_EQ(animBool[0].params->getBool("r"), true);
    const auto rage = bobGot(NetworkCore::ACTION_ANNOUNCE_RAGE_EFFECT);
    ASSERT_EQ(rage.size(), 1u);
    EXPECT_EQ(rage[0].params->getBool("targetIsNPC"), true);
    EXPECT_EQ(*rage[0].params->getText("targetPlayerName"), "42");
    EXPECT_EQ(*bobGot(NetworkCore::ACTION_ANNOUNCE_NPC_REINFORCEMENT)[0].params->getText("targetName"), "");
}

TEST_F(RelaysTest, ArrivalCarriesClanFieldsOnlyWhenItMayAndRejoinOnce) {
    hub->announceArrival(1, 2, 3);
    NetworkCore::arrivalClan = [] { return std::optional<std::string>("Owls"); };
    NetworkCore::mayRequestClanRejoin = [] { return true; };
    hub->announceArrival(1, 2, 3);
    hub->announceArrival(1, 2, 3);
    NetworkCore::arrivalClan = nullptr;
    NetworkCore::mayRequestClanRejoin = nullptr;
    flushToServer();
    const auto arrivals = server->received(NetworkCore::ACTION_ANNOUNCE_ARRIVAL);
    ASSERT_GE(arrivals.size(), 3u);
    const auto& plain = arrivals[arrivals.size() - 3];
    EXPECT_THAT(plain.keys(), ::testing::ElementsAre("a", "playerName", "p", "isRun", "alice", "playerNames"));
    EXPECT_EQ(*arrivals[arrivals.size() - 2].getText("clan2"), "Owls");
    EXPECT_EQ(arrivals[arrivals.size() - 2].getBool("reqRejoin"), true);
    EXPECT_FALSE(arrivals.back().contains("reqRejoin"));
    EXPECT_THAT(*arrivals.back().getTextArray("playerNames"), ::testing::ElementsAre("alice"));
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
    ASSERT_TRUE(wait([&] { return !healed.empty(); }));
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], "bob");
    EXPECT_THAT(healed, ::testing::ElementsAre("bob->alice"));

    // A body naming someone else than the attested sender is dropped on the client too.
    gs::Event forged(gs::EventKind::ExtensionResponse);
    forged.params = animBool("carol");
    forged.sender = std::make_shared<gs::User>(7, "bob");
    hub->onExtensionResponse(forged);
    ASSERT_EQ(senders.size(), 2u);
    EXPECT_EQ(senders[1], std::nullopt);
    EXPECT_EQ(hub->relaySender(), nullptr);  // only while the relay is handled
}

} // namespace
} // namespace remotestest
