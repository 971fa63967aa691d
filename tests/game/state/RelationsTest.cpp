// The local player's friends, ignore list and clan: what each operation changes, and which of them save or
// ask the server, against the stand-in game server on loopback.

#include "StateFixture.h"

#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "player/PlayerAttackComponent.h"
#include "social/ClanBadge.h"
#include "ui/ConfirmationUI.h"
#include "ui/Screen.h"

#include <gmock/gmock.h>

namespace state_test {
namespace {

using game::PlayerAttackComponent;

// Gives each test one signed-in player, "pia", on a hub connected to the loopback server. The
// tests change her lists through the player's methods, answer the questions that open, and use
// saves() to tell which operations upload and which change only local memory. The engine owns the
// hub and the player; the two pointers are plain views of them for the length of a test.
class RelationsTest : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        game::registerItemTypes();
        ui::setScreenSize({1280, 720});
        game::ZELUtil::inputable = true;
        // 1 << 20 is 1,048,576, far above the size of the records here, so a save arrives as one
        // piece and saves() can count pieces as saves.
        setChunkSize(1 << 20);
        hub = &connectHub("pia");
        player = &hub->gameObject().addComponent<PlayerAttackComponent>();
        player->nickName = "pia";
        game::ZELUtil::cachedPlayer = engine::Ref<PlayerAttackComponent>(player);
    }
    void TearDown() override {
        // The cached reference is static, so it is emptied before the fixture takes down the
        // player it points to.
        game::ZELUtil::cachedPlayer = {};
        StateFixture::TearDown();
    }
    std::size_t saves() { return received(NetworkCore::ACTION_SAVE_STATE).size(); }
    // Answers the open question yes or no; false when none opened.
    bool answer(bool yes) {
        if (!pumpUntil([&] { return !engine.findObjectsOfType<game::ConfirmationUI>().empty(); })) return false;
        engine::Ref<game::ConfirmationUI> question(engine.findObjectsOfType<game::ConfirmationUI>()[0]);
        if (!yes) {
            question->clickedNo();
        } else {
            // OK is repeated until the box is closed or gone, since a single tap can come before
            // it takes any. The reference is read again on each turn because the box may be
            // destroyed in between.
            pumpUntil([&] {
                if (game::ConfirmationUI* q = question.get()) q->clickedOK();
                return !question.get() || question->closed;
            });
        }
        // Lets whatever the answer set off run before the caller checks its effects.
        pumpFor(50ms);
        return true;
    }

    NetworkCore* hub = nullptr;
    PlayerAttackComponent* player = nullptr;
};

TEST_F(RelationsTest, FriendsStaySortedAndAClanWarNeitherCountsNorDoublesThem) {
    player->friendsList = {"kim"};
    CallbackLog added;
    // The new name is put in its sorted place, not at the end: "zed" and then "amy" added to "kim"
    // give amy, kim, zed.
    EXPECT_TRUE(player->addFriend("zed", false, added.callback()));
    EXPECT_TRUE(player->addFriend("amy", false, nullptr));
    EXPECT_THAT(player->friendsList, ::testing::ElementsAre("amy", "kim", "zed"));
    ASSERT_TRUE(pumpUntil([&] { return !added.calls.empty(); }));
    EXPECT_FALSE(added.calls[0].timedOut);
    // The second add had no callback to wait for, so the stored record is watched until the name
    // turns up in it.
    ASSERT_TRUE(pumpUntil([&] { return storedRecord("pia").getString("friendsList").find("amy") != std::string::npos; }));

    // In a clan war nobody counts as a friend, yet a name on the list is not added a second time.
    player->isInClanWar = true;
    // Taken after both adds have been stored, so the later count shows only what the following
    // calls save.
    const std::size_t before = saves();
    CallbackLog again;
    EXPECT_FALSE(player->isFriend("kim"));
    EXPECT_FALSE(player->addFriend("kim", false, again.callback()));
    // A refused add still calls back, within the call itself and with an empty answer, so the
    // caller is not left waiting.
    ASSERT_EQ(again.calls.size(), 1u);  // at once, without an answer
    EXPECT_FALSE(again.calls[0].answer);
    EXPECT_THAT(player->friendsList, ::testing::ElementsAre("amy", "kim", "zed"));
    player->isInClanWar = false;
    EXPECT_TRUE(player->isFriend("kim"));

    CallbackLog gone, never;
    EXPECT_TRUE(player->deleteFriend("kim", gone.callback()));
    EXPECT_FALSE(player->deleteFriend("nobody", never.callback()));
    EXPECT_EQ(never.calls.size(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return !gone.calls.empty(); }));
    // One save more, from deleting "kim". Neither the refused add nor the delete of an unknown
    // name uploaded anything.
    EXPECT_EQ(saves(), before + 1);
    EXPECT_THAT(player->friendsList, ::testing::ElementsAre("amy", "zed"));
}

TEST_F(RelationsTest, FriendOfByNameOrParty) {
    auto& leader = engine.createObject("boss").addComponent<game::AttackComponent>();
    leader.nickName = "boss";
    auto& pal = engine.createObject("pal").addComponent<game::AttackComponent>();
    pal.nickName = "pal";
    // No nickName is set here, so it can match the list only through the name of its object,
    // "amy".
    auto& buddy = engine.createObject("amy").addComponent<game::AttackComponent>();
    auto& stranger = engine.createObject("eve").addComponent<game::AttackComponent>();
    stranger.nickName = "eve";
    player->friendsList = {"amy"};
    player->partLeader = "boss";
    player->partyMembers = std::vector<std::string>{"pal"};
    EXPECT_TRUE(player->isFriendOf(leader));
    EXPECT_TRUE(player->isFriendOf(pal));
    EXPECT_TRUE(player->isFriendOf(buddy));
    EXPECT_FALSE(player->isFriendOf(stranger));
    // A war switches off the friends list only; the party leader is matched by a separate rule and
    // still counts.
    player->isInClanWar = true;
    EXPECT_FALSE(player->isFriendOf(buddy));
    EXPECT_TRUE(player->isFriendOf(leader));  // the party still holds
}

TEST_F(RelationsTest, IgnoringAsksFirstAndNoLeavesTheListAlone) {
    player->setIgnore("troll");
    ASSERT_TRUE(answer(false));
    EXPECT_TRUE(player->ignoredPlayers.empty());
    EXPECT_THAT(gameMessages, ::testing::Not(::testing::Contains("playerIgnored")));

    player->setIgnore("troll");
    ASSERT_TRUE(answer(true));
    EXPECT_THAT(player->ignoredPlayers, ::testing::ElementsAre("troll"));
    EXPECT_TRUE(player->isIgnored("troll"));
    EXPECT_TRUE(hub->ignores("troll"));  // the hub reads the same list
    // Adding a name directly asks no question, and a name already on the list is not entered
    // twice.
    player->addIgnored("troll");
    EXPECT_EQ(player->ignoredPlayers.size(), 1u);

    player->stopIgnore("troll");
    ASSERT_TRUE(answer(true));
    EXPECT_TRUE(player->ignoredPlayers.empty());
    EXPECT_FALSE(hub->ignores("troll"));
    EXPECT_EQ(saves(), 0u);  // the list goes with the next save
}

TEST_F(RelationsTest, LeavingAClanDropsTheBadgeSavesOnceAndQuittingClearsOnceTheServerAgrees) {
    player->clearClan();  // no clan: nothing to save
    pumpFor(100ms);
    EXPECT_EQ(saves(), 0u);

    player->clan = "Owls";
    player->isClanLeader = player->isCoLeader = player->isClanAdmin = true;
    auto& badge = engine.createObject("Badge").addComponent<game::ClanBadge>();
    // A static switch that lets the badge be picked up whatever the player carries. It is turned
    // back at once, since it would hold for later pickups too.
    game::VorlikItem::ignoreCapacity = true;
    ASSERT_TRUE(badge.pickUp(*player));
    game::VorlikItem::ignoreCapacity = false;
    // The reference reads null once its object is destroyed, so the check further down shows that
    // the badge is gone from the game and not merely out of the item list.
    engine::Ref<game::ClanBadge> badgeRef(&badge);
    player->clearClan();
    EXPECT_TRUE(player->clan.empty());
    EXPECT_FALSE(player->isClanLeader || player->isCoLeader || player->isClanAdmin);
    EXPECT_EQ(player->getItemOfType<game::ClanBadge>(), nullptr);
    // Dropping the badge, the clan and the three ranks makes one save together, not one for each
    // change.
    ASSERT_TRUE(pumpUntil([&] { return saves() == 1; }));
    EXPECT_EQ(badgeRef.get(), nullptr);

    player->setClan("Bats");
    ASSERT_TRUE(pumpUntil([&] { return saves() == 2; }));
    bool quit = false;
    // The callback runs after the server has agreed to the removal, and by then the clan is
    // already empty.
    player->quitClan([&] { quit = true; });
    ASSERT_TRUE(pumpUntil([&] { return quit; }));
    EXPECT_TRUE(player->clan.empty());
    const auto asked = received(NetworkCore::ACTION_DELETE_CLAN_MEMBER);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(*asked[0].getText("memberName"), "pia");
}

} // namespace
} // namespace state_test
