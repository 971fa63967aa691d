// Queued action messages: the envelope, the fetch cycle through the player, and the small settings, user
// data and tracking requests, against the stand-in game server on loopback.

#include "core/TextHash.h"
#include "StateFixture.h"

#include "economy/PhoneAlert.h"
#include "net/QueuedActionMessages.h"
#include "player/PlayerAttackComponent.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "world/housing/RealEstateItem.h"

#include <phone/Phone.h>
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
    // Each message is spread over keys that start with its index: the plain number holds type and
    // id as texts, "b" the body as bytes and "c" an optional extra text.
    a.putTextArray("0", {"5", "9000000000001"}).putBytes("0b", bytes("sword|1|lvl=2zelpipedelimzeltier=3|x"));
    a.putText("0c", "earnVC|250");
    a.putTextArray("1", {"3", "17"}).putBytes("1b", bytes("you have mail"));
    // Index 2 is absent, so the reader stops there and this message is not returned.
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
    // The body is split at its three plain pipes first and the escaped one in the third field is
    // restored afterwards. Restoring it before the split would give five fields instead of four.
    EXPECT_THAT(game::splitItemMessageBody(messages[0].body), ::testing::ElementsAre("sword", "1", "lvl=2|tier=3", "x"));
    EXPECT_EQ(messages[1].type, NetworkCore::INBOX_ALERT);
    EXPECT_FALSE(messages[1].extra);

    // Only the third field is unescaped; a malformed head ends the list.
    EXPECT_THAT(game::splitItemMessageBody("azelpipedelimzel|b"), ::testing::ElementsAre("azelpipedelimzel", "b"));
    gs::Object bad;
    // The head has a type but no id. The one after it has both, but its type is not a number;
    // either way the list ends before the first message.
    bad.putTextArray("0", {"5"});
    EXPECT_TRUE(game::readActionMessages(bad).empty());
    bad.putTextArray("0", {"x5", "1"});
    EXPECT_TRUE(game::readActionMessages(bad).empty());
    // The word before the pipe has to match in full, so a longer word with the same start gives no
    // amount.
    EXPECT_FALSE(game::earnedVirtualCurrency("earnVCx|3"));
}

class ActionMessagesTest : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        game::registerItemTypes();
        // With a save in one piece, the number of ACTION_SAVE_STATE requests equals the number of
        // saves, and the tests compare that number directly.
        setChunkSize(1 << 20);  // one piece per save
        // Static and meant to be set once per run, so it must be cleared for every test or only
        // the first would see the done notice.
        PlayerAttackComponent::actionMessagesDoneSent = false;
        game::PhoneAlert::setOn(false);
        // Brick is ungrouped, so three Bricks take three entries in the item list. Gem is grouped:
        // one entry carries a count, and removing some of it lowers the count.
        engine.resources().registerTemplate("misc/Brick", {{"name", "Brick"}, {"components", {{{"type", "UnGroupedItem"}}}}});
        engine.resources().registerTemplate("misc/Gem", {{"name", "Gem"}, {"components", {{{"type", "GroupedItem"}}}}});
        engine.resources().registerTemplate("misc/Cart", {{"name", "Cart"}, {"components", {{{"type", "RealEstateItem"}}}}});
        engine.resources().registerTemplate("misc/VIPs", {{"name", "VIPs"}, {"components", {{{"type", "VipToken"}}}}});
    }
    void TearDown() override {
        PlayerAttackComponent::actionMessagesDoneSent = false;
        // give() leaves this set when one of its checks fails and it returns early, so it is
        // cleared here as well.
        game::VorlikItem::ignoreCapacity = false;
        // The cached reference is dropped before the base class tears down.
        game::ZELUtil::cachedPlayer = {};
        StateFixture::TearDown();
    }

    // Puts the player on the hub's own object, names it after the account and caches it in
    // ZELUtil, so code that asks there for the player gets this one.
    PlayerAttackComponent& playerOn(NetworkCore& hub) {
        auto& player = hub.gameObject().addComponent<PlayerAttackComponent>();
        player.nickName = hub.playerName;
        game::ZELUtil::cachedPlayer = engine::Ref<PlayerAttackComponent>(&player);
        return player;
    }
    // Counts list entries and not pieces: a stack of five Gems counts as 1. Empty references in
    // the list are skipped.
    int carried(const PlayerAttackComponent& p, const std::string& name) const {
        return int(std::count_if(p.itemList.begin(), p.itemList.end(), [&](const auto& r) { return r && r->name() == name; }));
    }
    // Puts an item straight into the player's list, without a message from the server. The
    // capacity check is off only for the pick-up, so weight and space cannot refuse it. Callers
    // reach the new item through itemList.back().
    void give(PlayerAttackComponent& p, const std::string& name, std::optional<std::string> sn = std::nullopt) {
        game::VorlikItem::ignoreCapacity = true;
        game::VorlikItem* item = game::instantiateItem(name);
        ASSERT_NE(item, nullptr);
        item->sn = sn;
        ASSERT_TRUE(item->pickUp(p));
        game::VorlikItem::ignoreCapacity = false;
    }
    // The messages still queued for the account.
    std::size_t queuedFor(NetworkCore& hub) {
        std::optional<gs::Object> answer;
        hub.getActionMessages([&](bool, const gs::Object* a) { if (a) answer = *a; });
        EXPECT_TRUE(pumpUntil([&] { return answer.has_value(); }));
        return answer ? game::readActionMessages(*answer).size() : 0;
    }
    // Counts only requests sent by this account, since the server's record also holds those of the
    // accounts that ran before it in the same test.
    std::size_t sentFrom(std::int16_t code, const std::string& account) {
        std::size_t n = 0;
        for (const auto& r : server->receivedSince(code, 0, 4096)) n += r.sender == account;
        return n;
    }
};

// Two grants, the second with its record (an escaped "|" inside): both picked up, then one save with both
// ids, then one more fetch that finds the queue empty, and the done notice once in the run.
TEST_F(ActionMessagesTest, GrantsAreAppliedInOrderThenSavedTogetherAndTheDoneNoticeGoesOncePerRun) {
    game::ItemSerializer record;
    record.addString("saveItemList0sn", "paul,1|2,Brick");
    std::string recordText = record.toJson();
    // Each "|" in the record is replaced before it goes into the body, so the serial travels as
    // "paul,1zelpipedelimzel2,Brick" and the body still splits into name, count and record. The
    // replacement contains no pipe, so the loop ends.
    for (std::size_t at; (at = recordText.find('|')) != std::string::npos;) recordText.replace(at, 1, "zelpipedelimzel");
    const std::int64_t first = server->queueActionMessage("paul", NetworkCore::PICKUP_ITEM, "Brick");
    const std::int64_t second = server->queueActionMessage("paul", NetworkCore::PICKUP_ITEM, "Brick|1|" + recordText);
    NetworkCore& hub = connectHub("paul");
    PlayerAttackComponent& player = playerOn(hub);
    int done = 0;
    // Counts completions, so a callback that ran twice would be noticed and not hidden behind a
    // flag.
    player.onGotActionMessages = [&] { ++done; };

    player.fetchActionMessages();
    player.fetchActionMessages();  // one fetch at a time
    ASSERT_TRUE(pumpUntil([&] { return done == 1; }));
    ASSERT_EQ(carried(player, "Brick"), 2);
    // The first grant came without a record and has no serial; the second has its serial with the
    // pipe restored. The positions also show that the messages were applied in the order they were
    // queued.
    EXPECT_FALSE(player.itemList[0]->sn);
    EXPECT_EQ(player.itemList[1]->sn, "paul,1|2,Brick");

    const auto saves = received(NetworkCore::ACTION_SAVE_STATE);
    // The ids travel inside the save itself, so the server gets the new items and the word that
    // their messages are done in one request. Nothing can then be granted again after a stored
    // save.
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_THAT(*saves[0].getLongArray("amd"), ::testing::ElementsAre(first, second));
    EXPECT_TRUE(player.pendingActionMessageIds.empty());
    EXPECT_FALSE(player.actionMessagesRequested);
    // One fetch brought the two messages and one found the queue empty. The second call to
    // fetchActionMessages() added none, because a fetch was already running.
    EXPECT_EQ(received(NetworkCore::ACTION_GET_ACTION_MESSAGES).size(), 2u);
    EXPECT_EQ(queuedFor(hub), 0u);

    // A later join fetches again: no second done notice, and the completion callback is gone.
    player.fetchActionMessages();
    // Four fetches: two from the first pass, one from queuedFor() and one from the later join.
    ASSERT_TRUE(pumpUntil([&] { return received(NetworkCore::ACTION_GET_ACTION_MESSAGES).size() == 4; }));
    ASSERT_TRUE(pumpUntil([&] { return !player.actionMessagesRequested; }));
    // Everything still on its way has to reach the server first; otherwise a second done notice
    // could arrive after the count.
    flushToServer(hub);
    EXPECT_EQ(received(NetworkCore::ACTION_ACTION_MESSAGES_DONE).size(), 1u);
    EXPECT_EQ(done, 1);
}

// A bought piece arrives with the part of its record the server knows (serial and count): price, weight and
// condition stay the shipped template's instead of reading as zero, and a clip's rounds are its template's,
// not the count of clips bought.
TEST_F(ActionMessagesTest, AGrantWithTheServersPartialRecordKeepsTheTemplatesState) {
    // Fresh items made from the templates serve as the measure. Their values are checked to be
    // above 0, since otherwise a granted item reset to zero would compare as equal.
    auto* shipped = dynamic_cast<game::EquipmentItem*>(game::instantiateItem("Left Glove"));
    ASSERT_NE(shipped, nullptr);
    ASSERT_GT(shipped->getPrice(), 0);
    ASSERT_GT(shipped->getLife(), 0);
    auto* shippedClip = dynamic_cast<game::AmmoClip*>(game::instantiateItem("Paintball Clip"));
    ASSERT_NE(shippedClip, nullptr);
    // The record below says count 1, so the template has to hold more than 1 round, or the two
    // could not be told apart.
    ASSERT_GT(shippedClip->getCount(), 1);
    server->queueActionMessage("gwen", NetworkCore::PICKUP_ITEM,
                               "Left Glove|1|{\"saveItemList0sn\":\"gwen,7,Left Glove\",\"saveItemList0count\":1}");
    server->queueActionMessage("gwen", NetworkCore::PICKUP_ITEM,
                               "Paintball Clip|1|{\"saveItemList0sn\":\"gwen,8,Paintball Clip\",\"saveItemList0count\":1}");
    // Here the count does belong to the item: three Apples arrive as one stack of 3, unlike the
    // clip, whose rounds come from the template.
    server->queueActionMessage("gwen", NetworkCore::PICKUP_ITEM,
                               "Apple|3|{\"saveItemList0sn\":\"gwen,9,Apple\",\"saveItemList0count\":3}");
    NetworkCore& hub = connectHub("gwen");
    PlayerAttackComponent& player = playerOn(hub);
    int done = 0;
    player.onGotActionMessages = [&] { ++done; };
    player.fetchActionMessages();
    ASSERT_TRUE(pumpUntil([&] { return done == 1; }));
    ASSERT_EQ(carried(player, "Left Glove"), 1);
    // The glove was queued first, so it is the first entry in the list.
    auto* glove = dynamic_cast<game::EquipmentItem*>(player.itemList[0].get());
    ASSERT_NE(glove, nullptr);
    EXPECT_EQ(glove->sn, "gwen,7,Left Glove");
    EXPECT_EQ(glove->getPrice(), shipped->getPrice());
    EXPECT_EQ(glove->getLife(), shipped->getLife());
    EXPECT_EQ(glove->carryingWeight, shipped->carryingWeight);
    // The hash has to follow the serial that came with the record, because the template item was
    // made without that serial.
    EXPECT_EQ(glove->serialHash, std::to_string(game::stringHash32("gwen,7,Left Glove")));
    auto clips = player.getItemsOfType<game::AmmoClip>();
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0]->getCount(), shippedClip->getCount());
    auto apples = player.getItemsOfType<game::GroupedItem>();
    ASSERT_EQ(apples.size(), 1u);
    EXPECT_EQ(apples[0]->getCount(), 3);
}

// With the alert as the only message, the pass ends on the first answer: the phone alert goes on
// and the done notice is sent. Nothing was applied, so there is nothing to save and no reason to
// fetch again.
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
    // Checked before queuedFor(), which sends a fetch of its own and would raise the count to 2.
    EXPECT_EQ(received(NetworkCore::ACTION_GET_ACTION_MESSAGES).size(), 1u);
    EXPECT_EQ(queuedFor(hub), 1u);  // nothing deleted
}

// Messages nobody handles, and an inbox alert among them, are neither applied nor deleted: the pass ends
// without fetching again, with one warning per message.
TEST_F(ActionMessagesTest, UnhandledMessagesEndThePassInsteadOfFetchingForEver) {
    server->queueActionMessage("uwe", 77, "unknown");
    server->queueActionMessage("uwe", NetworkCore::INBOX_ALERT, "");
    NetworkCore& hub = connectHub("uwe");
    PlayerAttackComponent& player = playerOn(hub);
    int done = 0;
    player.onGotActionMessages = [&] { ++done; };
    player.fetchActionMessages();
    ASSERT_TRUE(pumpUntil([&] { return done == 1; }));
    // A second fetch gets the same two messages again. That it reaches the server shows that the
    // first pass released its request flag.
    player.fetchActionMessages();
    ASSERT_TRUE(pumpUntil([&] { return received(NetworkCore::ACTION_GET_ACTION_MESSAGES).size() == 2; }));
    ASSERT_TRUE(pumpUntil([&] { return !player.actionMessagesRequested; }));
    // The message was seen in both fetches but warned about once, so a message that stays queued
    // does not fill the log.
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const auto& l) { return l.text.find("of unknown type 77 skipped") != std::string::npos; }),
              1);
    // The alert is on only when it is the sole message; with another beside it, it stays off.
    EXPECT_FALSE(game::PhoneAlert::isOn());
    EXPECT_TRUE(received(NetworkCore::ACTION_SAVE_STATE).empty());
    EXPECT_EQ(queuedFor(hub), 2u);
}

// One account per case: what the player holds afterwards, which requests went, and what stays queued.
TEST_F(ActionMessagesTest, EachKindOfMessageAppliesAndGoesOnFromItsOwnCompletion) {
    // One row of the table. arrange may be null and runs before the fetch; check runs after all
    // requests have reached the server. A message leaves the queue either by its id in a save or
    // by a delete request, so the counts of both show which way was taken.
    struct Case {
        const char* account;
        std::vector<std::pair<std::int32_t, std::string>> messages;
        std::function<void(PlayerAttackComponent&)> arrange;
        std::function<void(PlayerAttackComponent&)> check;
        std::size_t saves, deletes, leftQueued;
    };
    // For friends, each message that changes the list saves, and each message is deleted on its
    // own. "known" changes nothing: no save, one delete. "sorted" adds two names in order: two
    // saves, two deletes. "unfriend" finds kim but not nobody: one save, two deletes. "ignorer"
    // keeps the repeated name once and does not save at all.
    const std::vector<Case> cases = {
        {"known", {{NetworkCore::ADD_FRIEND, "anna"}}, [](auto& p) { p.friendsList = {"anna"}; },
         [](auto& p) { EXPECT_THAT(p.friendsList, ::testing::ElementsAre("anna")); }, 0, 1, 0},
        {"sorted", {{NetworkCore::ADD_FRIEND, "zed"}, {NetworkCore::ADD_FRIEND, "ben"}}, [](auto& p) { p.friendsList = {"kim"}; },
         [](auto& p) { EXPECT_THAT(p.friendsList, ::testing::ElementsAre("ben", "kim", "zed")); }, 2, 2, 0},
        {"unfriend", {{NetworkCore::DELETE_FRIEND, "kim"}, {NetworkCore::DELETE_FRIEND, "nobody"}},
         [](auto& p) { p.friendsList = {"kim"}; }, [](auto& p) { EXPECT_TRUE(p.friendsList.empty()); }, 1, 2, 0},
        {"ignorer", {{NetworkCore::IGNORE, "troll"}, {NetworkCore::IGNORE, "troll"}}, nullptr,
         [](auto& p) { EXPECT_THAT(p.ignoredPlayers, ::testing::ElementsAre("troll")); }, 0, 2, 0},
        {"remover", {{NetworkCore::PICKUP_ITEM, "remove|Brick|2"}, {NetworkCore::PICKUP_ITEM, "remove|x,1,Gem|3"}},
         [this](auto& p) {
             // The first message takes two of the three Bricks by name and leaves one. The second
             // takes three from the Gem stack with the given serial, and 5 - 3 leaves 2. One save
             // carries both, with no delete request.
             for (int i = 0; i < 3; ++i) give(p, "Brick");
             give(p, "Gem", "x,1,Gem");
             static_cast<game::GroupedItem*>(p.itemList.back().get())->setCount(5);
         },
         [this](auto& p) {
             EXPECT_EQ(carried(p, "Brick"), 1);
             ASSERT_EQ(carried(p, "Gem"), 1);
             EXPECT_EQ(p.template getItemOfType<game::GroupedItem>()->getCount(), 2);
         }, 1, 0, 0},
        // By name, a stack gives up the count, not the whole of it.
        {"stacker", {{NetworkCore::PICKUP_ITEM, "remove|Gem|2"}},
         [this](auto& p) {
             give(p, "Gem");
             // Sets the stack to 5, so a removal of 2 must leave 3 with the entry still in the
             // list.
             static_cast<game::GroupedItem*>(p.itemList.back().get())->setCount(5);
         },
         [this](auto& p) {
             ASSERT_EQ(carried(p, "Gem"), 1);
             EXPECT_EQ(p.template getItemOfType<game::GroupedItem>()->getCount(), 3);
         }, 1, 0, 0},
        {"spender", {{NetworkCore::PICKUP_ITEM, "remove|s,1,VIPs|2"}},
         [this](auto& p) {
             give(p, "VIPs", "s,1,VIPs");
             static_cast<game::GroupedItem*>(p.itemList.back().get())->setCount(5);
             game::PlatformServices::analyticsReady = true;
             game::PlatformServices::phone().analytics().setCollectionEnabled(true);
             // Cleared after give(), so an event from the pick-up cannot be mistaken for the
             // spending. The event checked below carries the 2 tokens taken and not the 3 that
             // remain.
             game::PlatformServices::phone().analytics().clearEvents();
         },
         [](auto& p) {
             EXPECT_EQ(p.template getItemOfType<game::VipToken>()->getCount(), 3);
             const phone::AnalyticsEvent spent{"spend_virtual_currency", {{"VipToken", 2}}};
             EXPECT_THAT(game::PlatformServices::phone().analytics().events(), ::testing::Contains(spent));
             // Static, so it is switched off again for the cases that follow.
             game::PlatformServices::analyticsReady = false;
         }, 1, 0, 0},
        {"layout", {{NetworkCore::PICKUP_ITEM, "remove|h,2,Sofa|1"}},
         [this](auto& p) {
             // The player carries no Sofa, only a house whose furniture text lists two. The
             // removal falls through to that text and takes the first entry of that name, so
             // "Sofa,3,4" goes and "Sofa,5,6" stays.
             give(p, "Cart");
             auto* house = p.template getItemOfType<game::RealEstateItem>();
             house->furnitures = "Lamp,1,2|Sofa,3,4|Sofa,5,6";
         },
         [this](auto& p) {
             auto* house = p.template getItemOfType<game::RealEstateItem>();
             EXPECT_EQ(house->furnitures, "Lamp,1,2|Sofa,5,6");
             // The changed layout went in full with the save.
             const auto stored = server->store().get("state", "layout");
             ASSERT_TRUE(stored);
             EXPECT_NE(std::string(stored->begin(), stored->end()).find("Lamp,1,2|Sofa,5,6"), std::string::npos);
         }, 1, 0, 0},
        {"warrior", {{NetworkCore::DONE_CLANWAR, "Brick|-3"}},
         [](auto& p) { p.isInClanWar = true, p.clanWarLocation = "Yard"; },
         [this](auto& p) {
             // The body names an item and the number -3. The Brick is handed over although the
             // message shown is the one for a lost war, and the war state is cleared with it.
             EXPECT_FALSE(p.isInClanWar);
             EXPECT_TRUE(p.clanWarLocation.empty());
             EXPECT_EQ(carried(p, "Brick"), 1);
             EXPECT_THAT(gameMessages, ::testing::Contains("clanLostMsg"));
         }, 1, 0, 0},
        {"tester", {{NetworkCore::TEST_CLIENT, "1"}, {NetworkCore::TEST_CLIENT, "1"}, {NetworkCore::TEST_CLIENT, "0"}},
         [](auto& p) { p.setLevel(4), p.setBeatDowns(2); },
         [](auto& p) {
             // Level goes from 4 to 5 and beat-downs from 2 to 3, which fits a step up for each
             // "1" and a step down for the "0". The three messages share one save.
             EXPECT_EQ(p.getLevel(), 5);
             EXPECT_EQ(p.getBeatDowns(), 3);
         }, 1, 0, 0},
        {"bad", {{NetworkCore::PICKUP_ITEM, "remove|Brick|two"}, {NetworkCore::PICKUP_ITEM, "Nothing"},
                 {NetworkCore::PICKUP_ITEM, "Brick|1|{not json"}},
         nullptr,
         [this](auto& p) {
             // None of the three is well formed: a count that is not a number, an item that does
             // not exist and a record that is not JSON. The last still gives a plain Brick. All
             // three ids go with the save, since a bad message left in the queue would come back
             // at every fetch.
             EXPECT_TRUE(log.contains("bad action message"));
             EXPECT_TRUE(log.contains(engine::LogLevel::Error, "no such: Nothing"));
             EXPECT_EQ(carried(p, "Brick"), 1);
         }, 1, 0, 0},
        {"loser", {{NetworkCore::LOSE_PRIZE_FIGHT, ""}, {NetworkCore::PICKUP_ITEM, "Brick"}},
         [](auto& p) { p.isPrizeFighter = true, p.isInPeaceArea = false; },
         [this](auto& p) {
             // Killed, and the pass ends: the fight result stays queued for a later fetch.
             EXPECT_FALSE(p.isPrizeFighter);
             EXPECT_TRUE(p.isDead);
             EXPECT_FALSE(p.actionMessagesRequested);
             // The Brick queued behind the lost fight is not granted, because the pass stops at
             // the death.
             EXPECT_EQ(carried(p, "Brick"), 0);
             EXPECT_THAT(gameMessages, ::testing::Contains("prizeFightFailed"));
         }, 1, 0, 2},  // the one save is the death's, which also takes the player offline
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        // The messages are queued before the account connects, so the first fetch finds all of
        // them in this order.
        for (const auto& [type, body] : c.messages) server->queueActionMessage(c.account, type, body);
        NetworkCore& hub = connectHub(c.account);
        PlayerAttackComponent& player = playerOn(hub);
        if (c.arrange) c.arrange(player);
        bool done = false;
        player.onGotActionMessages = [&] { done = true; };
        player.fetchActionMessages();
        // A pass that leaves messages behind is not expected to report completion, so for that
        // case the wait is for the request flag to fall.
        if (c.leftQueued == 0) ASSERT_TRUE(pumpUntil([&] { return done; }));
        else ASSERT_TRUE(pumpUntil([&] { return !player.actionMessagesRequested; }));
        // Saves and deletes are counted at the server, so those still on their way have to arrive
        // before the counts are read.
        flushToServer(hub);
        c.check(player);
        EXPECT_EQ(sentFrom(NetworkCore::ACTION_SAVE_STATE, c.account), c.saves);
        EXPECT_EQ(sentFrom(NetworkCore::ACTION_DELETE_ACTION_MESSAGE, c.account), c.deletes);
        // A dead player's hub is off; then the server's store is read instead.
        if (player.isDead) EXPECT_EQ(server->store().keys("actionMessage." + std::string(c.account)).size(), c.leftQueued);
        else EXPECT_EQ(queuedFor(hub), c.leftQueued);
    }
}

TEST_F(ActionMessagesTest, PlayerSaveWaitsForTheConnectionAndKeepsIdsUntilStored) {
    NetworkCore& hub = connectHub("wendy");
    PlayerAttackComponent& player = playerOn(hub);
    // Marked twice on purpose: the list keeps an id once, as the check of a single 5 below shows.
    player.markActionMessageApplied(5);
    player.markActionMessageApplied(5);
    NetworkCore::isLoggedIn = false;
    CallbackLog saved;
    player.save(std::nullopt, saved.callback());
    // While logged out, the save waits and says so in the log. Nothing is sent, and the id stays
    // pending, because dropping it now would lose track of a message that no stored save covers
    // yet.
    advanceGameTime(2.5);
    EXPECT_TRUE(log.contains("wait for connection to save..."));
    EXPECT_TRUE(received(NetworkCore::ACTION_SAVE_STATE).empty());
    EXPECT_THAT(player.pendingActionMessageIds, ::testing::ElementsAre(5));

    NetworkCore::isLoggedIn = true;
    // The waiting save goes out by itself after the login, without a second call to save(). Its
    // callback reports an answer and not a time-out, and only then is the list of ids empty.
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
    // One request of a kind can be open at a time: the second is refused with a warning while the
    // first still waits for its answer, and the server sees just one below.
    EXPECT_FALSE(hub.getSettings(nullptr));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "request already exists: 305"));
    ASSERT_TRUE(hub.getUserDbData("sara", user.callback()));
    // The two requests are of different kinds, so both may be open together and are waited for
    // together.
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
    // Tracking needs both this switch and a login. Each is taken away in turn, the call returns
    // false, and the static value is put back for what follows.
    game::RemoteContent::isTrackingOn = false;
    EXPECT_FALSE(hub.track("off"));
    game::RemoteContent::isTrackingOn = true;
    NetworkCore::isLoggedIn = false;
    EXPECT_FALSE(hub.track("loggedOut"));
    NetworkCore::isLoggedIn = true;
    // Analytics events go to the server too, through the hub of the last room join.
    game::PlatformServices::setTrackingHub(&hub);
    // The name is cleaned before it is sent: "Shop. Open" reaches the server as "Shop_Open".
    game::PlatformServices::logEvent("Shop. Open");
    // With false as the second argument the event does not go to the server.
    game::PlatformServices::logEvent("local only", false);
    // The service holds a plain pointer to the hub, so it is cleared before the hub can go away.
    game::PlatformServices::setTrackingHub(nullptr);
    flushToServer(hub);
    const auto tracked = received(NetworkCore::ACTION_TRACK);
    // Of the five attempts two arrive: the first call to track() and the one event meant for the
    // server.
    ASSERT_EQ(tracked.size(), 2u);
    EXPECT_EQ(*tracked[0].getText("str"), "GoalComplete");
    EXPECT_EQ(*tracked[1].getText("str"), "Shop_Open");
    // A tracking message expects no answer and so leaves no open request. The next one is
    // therefore not refused, as a second settings request was above.
    EXPECT_FALSE(hub.hasPendingRequest(NetworkCore::ACTION_TRACK));
}

} // namespace
} // namespace state_test
