// Other players' characters: made on proximity or on demand, refused where they must be, pinged after 3 s
// and removed when the player leaves.

#include "RemotesFixture.h"

#include "ui/PlayerNameLabel.h"
#include "ui/Toolkit.h"

#include <gmock/gmock.h>

namespace remotestest {
namespace {

std::vector<std::string> privateTexts(const std::vector<gs::Event>& events) {
    std::vector<std::string> texts;
    for (const auto& e : events) {
        if (e.kind == gs::EventKind::PrivateMessage) texts.push_back(e.message);
    }
    return texts;
}

TEST_F(RemotesTest, CharacterAppearsNearbyAndGoesWhenThePlayerLeaves) {
    aliceInRoom();
    bobInRoom();
    aliceMovesTo(0, 0, 0);
    bobMovesTo(6, 0, 8);
    ASSERT_TRUE(wait([&] { return character("bob") != nullptr; }));
    game::NetworkAttackComponent& c = *character("bob");
    EXPECT_EQ(c.gameObject().name(), "bob");
    EXPECT_EQ(c.nickName, "bob");
    // Placed at bob's entry point at once: the first position teleports.
    EXPECT_EQ(c.transform().position(), glm::vec3(6, 0, 8));
    EXPECT_EQ(hub->getOrCreateRemotePlayer("bob", true), &c);  // known: the same character

    // Out of range: the server's proximity update removes him.
    bobMovesTo(500, 0, 0);
    ASSERT_TRUE(wait([&] { return character("bob") == nullptr; }));

    bobMovesTo(1, 0, 1);
    ASSERT_TRUE(wait([&] { return character("bob") != nullptr; }));
    bob->disconnect();
    ASSERT_TRUE(wait([&] { return character("bob") == nullptr; }));
    EXPECT_EQ(engine.find("bob"), nullptr);
}

TEST_F(RemotesTest, RefusedForOwnNameIgnoredStrangersAndWhileHidden) {
    aliceInRoom();
    bobInRoom();
    EXPECT_EQ(hub->getOrCreateRemotePlayer("alice", true), nullptr);
    EXPECT_EQ(hub->getOrCreateRemotePlayer("nobody", true), nullptr);  // not in the room

    playerComponent->ignoredPlayers = {"bob"};
    EXPECT_EQ(hub->getOrCreateRemotePlayer("bob", true), nullptr);
    playerComponent->ignoredPlayers.clear();

    game::NetworkAttackComponent* c = hub->getOrCreateRemotePlayer("bob", true);
    ASSERT_NE(c, nullptr);
    hub->hideOtherPlayers();
    engine.step(0);
    EXPECT_EQ(character("bob"), nullptr);
    EXPECT_EQ(hub->getOrCreateRemotePlayer("bob", true), nullptr);
    aliceMovesTo(0, 0, 0);
    bobMovesTo(1, 0, 0);
    // The proximity update has reached alice once her client knows where bob is.
    ASSERT_TRUE(wait([&] {
        gs::UserPtr b = hub->client->userManager().userByName("bob");
        return b && b->aoiEntryPoint().has_value();
    }));
    EXPECT_EQ(character("bob"), nullptr);  // proximity makes none while hidden
    hub->showOtherPlayers();
    EXPECT_NE(hub->getOrCreateRemotePlayer("bob", true), nullptr);
}

TEST_F(RemotesTest, PingsAfterThreeSecondsAndAFriendHearsOfIt) {
    aliceInRoom();
    bobInRoom();
    NetworkCore::isFriendPlayer = [](std::string_view name) { return name == "bob"; };
    game::NetworkAttackComponent* c = hub->getOrCreateRemotePlayer("bob", true);
    ASSERT_NE(c, nullptr);
    advance(2.5);
    c->setNetworkPosition({0, 0, 0}, false);
    flushToServer();
    wait([&] { return false; }, 100ms);
    EXPECT_TRUE(privateTexts(bobEvents).empty());
    advance(0.75);
    ASSERT_TRUE(wait([&] { return privateTexts(bobEvents).size() == 2; }));
    EXPECT_THAT(privateTexts(bobEvents), ::testing::ElementsAre("/zelPing", "/frndPing"));
    EXPECT_GT(c->startPingTime, 0.0f);
}

// A tap on a faint name tag only highlights it; the second tap measures the lag to that player.
TEST_F(RemotesTest, ANameTagsSecondTapPingsThatPlayer) {
    aliceInRoom();
    game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(playerComponent);  // the tag asks it
    bobInRoom();
    game::NetworkAttackComponent* c = hub->getOrCreateRemotePlayer("bob", true);
    ASSERT_NE(c, nullptr);
    auto& tagObject = engine.createObject("NameTag", &c->transform());
    engine.createObject("PlayerNameLabel", &tagObject.transform()).addComponent<ui::UILabel>();
    auto& tag = tagObject.addComponent<game::PlayerNameLabel>();
    engine.step(0.01);
    tag.setHighlighted(false);
    tag.onInfoClicked();
    EXPECT_TRUE(tag.highlighted);
    flushToServer();
    wait([&] { return false; }, 100ms);
    EXPECT_TRUE(privateTexts(bobEvents).empty());
    tag.onInfoClicked();
    flushToServer();
    ASSERT_TRUE(wait([&] { return !privateTexts(bobEvents).empty(); }));
    EXPECT_THAT(privateTexts(bobEvents), ::testing::ElementsAre("/zelPing"));
}

TEST_F(RemotesTest, ARemovedCharacterIsNotPingedAndInAClanWarNoFriendPing) {
    aliceInRoom();
    bobInRoom();
    NetworkCore::isFriendPlayer = [](std::string_view) { return true; };
    playerComponent->isInClanWar = true;
    game::NetworkAttackComponent* c = hub->getOrCreateRemotePlayer("bob", true);
    ASSERT_NE(c, nullptr);
    advance(3.5);
    ASSERT_TRUE(wait([&] { return privateTexts(bobEvents).size() == 1; }));
    EXPECT_THAT(privateTexts(bobEvents), ::testing::ElementsAre("/zelPing"));

    bobEvents.clear();
    c = nullptr;
    hub->removeAllPlayers();
    engine.step(0);
    engine.step(0);
    EXPECT_EQ(character("bob"), nullptr);
    EXPECT_TRUE(log.contains("removed all network players..."));
    // Made again and removed before its ping is due.
    c = hub->createOtherPlayer("bob");
    ASSERT_NE(c, nullptr);
    c->removePlayer();
    advance(3.5);
    flushToServer();
    wait([&] { return false; }, 100ms);
    EXPECT_TRUE(privateTexts(bobEvents).empty());
}

TEST_F(RemotesTest, ACharacterWithoutPositionsLeavesAfterTenSeconds) {
    aliceInRoom();
    bobInRoom();
    game::NetworkAttackComponent* c = hub->getOrCreateRemotePlayer("bob", false);
    ASSERT_NE(c, nullptr);
    c->setNetworkPosition({0, 0, 0}, false);
    c->setNetworkPosition({2, 0, 0}, true);
    advance(1);
    EXPECT_GT(c->transform().position().x, 1.5f);  // slid most of the way
    EXPECT_LT(c->transform().position().x, 2.0f);
    advance(9.5);
    EXPECT_EQ(character("bob"), nullptr);
    EXPECT_TRUE(log.contains("delete idle player: bob"));
}

} // namespace
} // namespace remotestest
