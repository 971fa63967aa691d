// Queued action messages: the envelope, the fetch cycle through the player, and the small settings, user
// data and tracking requests, against the stand-in game server on loopback.

#include "StateFixture.h"

#include "economy/PhoneAlert.h"
#include "net/QueuedActionMessages.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"

#include <gmock/gmock.h>

namespace state_test {
namespace {

using game::PlayerAttackComponent;
using game::QueuedActionMessage;

// A fetch answer as the server writes it, with a gap after index 1.
gs::Object fixtureAnswer() {
    gs::Object a;
    a.putShort("a", NetworkCore::ACTION_GET_ACTION_MESSAGES);
    a.putTextArray("0", {"5", "9000000000001"}).putBytes("0b", bytes("sword|1|lvl=2zelpipedelimzeltier=3|x"));
    a.putText("0c", "earnVC|250");
    a.putTextArray("1", {"3", "17"}).putBytes("1b", bytes("you have mail"));
    a.putTextArray("3", {"1", "18"}).putBytes("3b", bytes("after the gap"));
    return a;
}

TEST(QueuedActionMessageEnvelope, ReadsUpToTheFirstGapAndRestoresEscapedPipes) {
    const std::vector<QueuedActionMessage> messages = game::readActionMessages(fixtureAnswer());
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].type, NetworkCore::PICKUP_ITEM);
    EXPECT_EQ(messages[0].id, 9000000000001LL);
    EXPECT_EQ(messages[0].extra, "earnVC|250");
    EXPECT_EQ(game::earnedVirtualCurrency(*messages[0].extra), 250);
    EXPECT_THAT(game::splitItemMessageBody(messages[0].body), ::testing::ElementsAre("sword", "1", "lvl=2|tier=3", "x"));
    EXPECT_EQ(messages[1].type, NetworkCore::INBOX_ALERT);
    EXPECT_FALSE(messages[1].extra);

    // Only the third field is unescaped; a malformed head ends the list.
    EXPECT_THAT(game::splitItemMessageBody("azelpipedelimzel|b"), ::testing::ElementsAre("azelpipedelimzel", "b"));
    gs::Object bad;
    bad.putTextArray("0", {"5"});
    EXPECT_TRUE(game::readActionMessages(bad).empty());
    bad.putTextArray("0", {"x5", "1"});
    EXPECT_TRUE(game::readActionMessages(bad).empty());
    EXPECT_FALSE(game::earnedVirtualCurrency("earnVCx|3"));
}

class ActionMessagesTest : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        PlayerAttackComponent::actionMessagesDoneSent = false;
        game::PhoneAlert::setOn(false);
    }
    void TearDown() override {
        PlayerAttackComponent::setActionMessageHandler(NetworkCore::ADD_FRIEND, nullptr);
        PlayerAttackComponent::actionMessagesDoneSent = false;
        StateFixture::TearDown();
    }

    PlayerAttackComponent& playerOn(NetworkCore& hub) {
        auto& player = hub.gameObject().addComponent<PlayerAttackComponent>();
        player.nickName = hub.playerName;
        return player;
    }
};

TEST_F(ActionMessagesTest, HandledMessagesAreConfirmedWithTheSaveAndTheDoneNoticeGoesOncePerRun) {
    std::vector<std::string> friends;
    PlayerAttackComponent::setActionMessageHandler(
        NetworkCore::ADD_FRIEND, [&](PlayerAttackComponent&, const QueuedActionMessage& m) {
            friends.push_back(m.body);
            return PlayerAttackComponent::ActionMessageOutcome::Record;
        });
    const std::int64_t first = server->queueActionMessage("paul", NetworkCore::ADD_FRIEND, "anna");
    const std::int64_t second = server->queueActionMessage("paul", NetworkCore::ADD_FRIEND, "ben");
    NetworkCore& hub = connectHub("paul");
    PlayerAttackComponent& player = playerOn(hub);
    int done = 0;
    player.onGotActionMessages = [&] { ++done; };

    player.fetchActionMessages();
    player.fetchActionMessages();  // one fetch at a time
    ASSERT_TRUE(pumpUntil([&] { return done == 1; }));
    EXPECT_THAT(friends, ::testing::ElementsAre("anna", "ben"));

    const auto saves = received(NetworkCore::ACTION_SAVE_STATE);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_THAT(*saves[0].getLongArray("amd"), ::testing::ElementsAre(first, second));
    EXPECT_EQ(storedRecord("paul").getInt("hasSavedGame"), 1);
    EXPECT_TRUE(player.pendingActionMessageIds.empty());
    EXPECT_FALSE(player.actionMessagesFetching);
    const auto fetches = received(NetworkCore::ACTION_GET_ACTION_MESSAGES);
    ASSERT_EQ(fetches.size(), 2u);
    EXPECT_EQ(fetches[0].getBool("b"), true);

    // A later join fetches again: no second done notice, and the completion callback is gone.
    player.fetchActionMessages();
    ASSERT_TRUE(pumpUntil([&] { return received(NetworkCore::ACTION_GET_ACTION_MESSAGES).size() == 3; }));
    ASSERT_TRUE(pumpUntil([&] { return !player.actionMessagesFetching; }));
    flushToServer(hub);
    EXPECT_EQ(received(NetworkCore::ACTION_ACTION_MESSAGES_DONE).size(), 1u);
    EXPECT_EQ(done, 1);
}

TEST_F(ActionMessagesTest, ALoneInboxAlertCountsAsEmpty) {
    server->queueActionMessage("iris", NetworkCore::INBOX_ALERT, "");
    NetworkCore& hub = connectHub("iris");
    PlayerAttackComponent& player = playerOn(hub);
    int done = 0;
    player.onGotActionMessages = [&] { ++done; };
    player.fetchActionMessages();
    ASSERT_TRUE(pumpUntil([&] { return done == 1; }));
    EXPECT_TRUE(game::PhoneAlert::isOn());
    EXPECT_TRUE(PlayerAttackComponent::actionMessagesDoneSent);
    flushToServer(hub);
    EXPECT_EQ(received(NetworkCore::ACTION_ACTION_MESSAGES_DONE).size(), 1u);
    EXPECT_TRUE(received(NetworkCore::ACTION_SAVE_STATE).empty());
    EXPECT_EQ(received(NetworkCore::ACTION_GET_ACTION_MESSAGES).size(), 1u);
}

// Messages nobody handles are neither confirmed nor deleted: fetching again would bring them back for ever.
TEST_F(ActionMessagesTest, UnhandledMessagesEndTheCycleInsteadOfFetchingForEver) {
    server->queueActionMessage("uwe", 77, "unknown");
    server->queueActionMessage("uwe", NetworkCore::INBOX_ALERT, "");
    NetworkCore& hub = connectHub("uwe");
    PlayerAttackComponent& player = playerOn(hub);
    int done = 0;
    player.onGotActionMessages = [&] { ++done; };
    player.fetchActionMessages();
    ASSERT_TRUE(pumpUntil([&] { return done == 1; }));
    EXPECT_TRUE(log.contains("of unknown type 77 skipped"));
    // The inbox alert, as the second message, went through the player and is confirmed with the save.
    EXPECT_TRUE(game::PhoneAlert::isOn());
    EXPECT_EQ(received(NetworkCore::ACTION_SAVE_STATE).size(), 1u);
    EXPECT_EQ(received(NetworkCore::ACTION_GET_ACTION_MESSAGES).size(), 2u);
}

TEST_F(ActionMessagesTest, PlayerSaveWaitsForTheConnectionAndKeepsIdsUntilStored) {
    NetworkCore& hub = connectHub("wendy");
    PlayerAttackComponent& player = playerOn(hub);
    player.recordHandledActionMessage(5);
    player.recordHandledActionMessage(5);
    NetworkCore::isLoggedIn = false;
    CallbackLog saved;
    player.save(std::nullopt, saved.callback());
    advanceGameTime(2.5);
    EXPECT_TRUE(log.contains("wait for connection to save..."));
    EXPECT_TRUE(received(NetworkCore::ACTION_SAVE_STATE).empty());
    EXPECT_THAT(player.pendingActionMessageIds, ::testing::ElementsAre(5));

    NetworkCore::isLoggedIn = true;
    ASSERT_TRUE(pumpUntil([&] { return !saved.calls.empty(); }));
    EXPECT_FALSE(saved.calls[0].timedOut);
    EXPECT_THAT(*received(NetworkCore::ACTION_SAVE_STATE)[0].getLongArray("amd"), ::testing::ElementsAre(5));
    EXPECT_TRUE(player.pendingActionMessageIds.empty());
    EXPECT_EQ(storedRecord("wendy").getInt("hasSavedGame"), 1);
}

TEST_F(ActionMessagesTest, SettingsUserDataAndTracking) {
    NetworkCore& hub = connectHub("sara");
    CallbackLog settings, user;
    ASSERT_TRUE(hub.getSettings(settings.callback()));
    EXPECT_FALSE(hub.getSettings(nullptr));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "request already exists: 305"));
    ASSERT_TRUE(hub.getUserDbData("sara", user.callback()));
    ASSERT_TRUE(pumpUntil([&] { return !settings.calls.empty() && !user.calls.empty(); }));
    EXPECT_TRUE(settings.calls[0].answer->getTextArray("settings"));
    EXPECT_EQ(user.calls[0].answer->getInt("adminLevel"), 0);
    const auto asked = received(NetworkCore::ACTION_GET_SETTINGS);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(*asked[0].getText("os"), "android");
    EXPECT_EQ(asked[0].getBool("bbc"), true);
    EXPECT_EQ(*received(NetworkCore::ACTION_GET_USER_DB_DATA)[0].getText("userName"), "sara");
    EXPECT_EQ(NetworkCore::getClientVersion(), "15");

    EXPECT_TRUE(hub.track("GoalComplete"));
    game::RemoteContent::isTrackingOn = false;
    EXPECT_FALSE(hub.track("off"));
    game::RemoteContent::isTrackingOn = true;
    NetworkCore::isLoggedIn = false;
    EXPECT_FALSE(hub.track("loggedOut"));
    NetworkCore::isLoggedIn = true;
    // Analytics events go to the server too, through the hub of the last room join.
    game::PlatformServices::setTrackingHub(&hub);
    game::PlatformServices::logEvent("Shop. Open");
    game::PlatformServices::logEvent("local only", false);
    game::PlatformServices::setTrackingHub(nullptr);
    flushToServer(hub);
    const auto tracked = received(NetworkCore::ACTION_TRACK);
    ASSERT_EQ(tracked.size(), 2u);
    EXPECT_EQ(*tracked[0].getText("str"), "GoalComplete");
    EXPECT_EQ(*tracked[1].getText("str"), "Shop_Open");
    EXPECT_FALSE(hub.hasPendingRequest(NetworkCore::ACTION_TRACK));
}

} // namespace
} // namespace state_test
