// The local player's saved state: the record it sends, the upload's answers, and the load that resumes it,
// against the stand-in game server on loopback.

#include "StateFixture.h"
#include "gameserver_server/FeatureHandlers.h"

#include "core/InfirmaryInitializer.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "net/GameStart.h"
#include "services/PlatformServices.h"
#include "ui/MessageUI.h"
#include "player/PlayerAttackComponent.h"
#include "social/ClanBadge.h"
#include "world/housing/OwnedHomeQuestInitializer.h"

#include "engine/Engine.h"
#include "engine/Resources.h"

#include <gmock/gmock.h>

namespace state_test {
namespace {

using game::ItemSerializer;
using game::PlayerAttackComponent;
using ::testing::ElementsAre;

// Drives saves from a PlayerAttackComponent through a NetworkCore hub to the loopback server, then
// judges them from two sides: the pieces the server received (lastSentText, lastSent) and the
// record it stored (storedRecord). The load tests go the other way: they plant a record in
// GameStart's statics and let a new player read it. Those statics, the location, the device flag
// and the home base scene outlive a single test, so SetUp fixes their start values and TearDown
// resets them.
class PlayerStateTest : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        game::ZELUtil::registerTypes();
        game::registerItemTypes();
        // With the flag already set, saves here send no device report. The one test about that
        // report clears the flag itself.
        PlayerAttackComponent::deviceInfoLogged = true;
        PlayerAttackComponent::clearLocation();
        game::InfirmaryInitializer::HOME_BASE_SCENE = game::InfirmaryInitializer::MALL;
        engine.scenes().registerScene("World", [](engine::Scene&) {});
        engine.scenes().loadScene("World");
        // Items are made by template name, and the component type listed in the template decides
        // the class: "Bat" becomes a Weapon. A saved list holds names such as "Bat,", so the load
        // tests need these templates as much as give() does.
        engine.resources().registerTemplate(
            "misc/Bat", {{"name", "Bat"}, {"components", {{{"type", "Weapon"}}}}});
        engine.resources().registerTemplate(
            "misc/Apple", {{"name", "Apple"}, {"components", {{{"type", "UnGroupedItem"}}}}});
        engine.resources().registerTemplate(
            "misc/Badge", {{"name", "Badge"}, {"components", {{{"type", "ClanBadge"}}}}});
    }
    void TearDown() override {
        // The record is shared through a static pointer. Left set, it would be there for the next
        // test's player to resume from.
        game::GameStart::itemSerializer.reset();
        game::GameStart::playerDBPopulator = nullptr;
        game::GameStart::resumeGame = false;
        game::InfirmaryInitializer::HOME_BASE_SCENE.clear();
        PlayerAttackComponent::clearLocation();
        PlayerAttackComponent::deviceInfoLogged = false;
        StateFixture::TearDown();
    }

    // The player sits on the hub's own game object and takes the hub's player name, which is also
    // the name storedRecord() is asked for later. The game object owns the component, so callers
    // hold only a reference.
    PlayerAttackComponent& playerOn(NetworkCore& hub) {
        auto& player = hub.gameObject().addComponent<PlayerAttackComponent>();
        player.nickName = hub.playerName;
        return player;
    }
    // The text of the last save the server received, joined from its pieces.
    std::string lastSentText() {
        std::string text;
        for (const gs::Object& piece : received(NetworkCore::ACTION_SAVE_STATE)) {
            // Piece number 0 opens a new save, so whatever was joined before belongs to an older
            // one and is dropped. Pieces numbered 0, 1, 0 leave only the text of the last piece.
            // With no save received the result is empty.
            if (piece.getShort("n") == 0) text.clear();
            text += state_test::text(*piece.getBytes("serializedSavedState"));
        }
        return text;
    }
    // Shows the record as it went over the wire, with placeholders still in it, whereas
    // storedRecord() shows the texts the server put in their place.
    ItemSerializer lastSent() {
        ItemSerializer record;
        record.fromJson(lastSentText());
        return record;
    }
    // True means only that the callback ran, whatever the answer was; false means it did not come
    // within pumpUntil's limit. Leaving out the level makes a save that names no scene.
    bool saveAndWait(PlayerAttackComponent& player, std::optional<std::string> level = std::nullopt) {
        CallbackLog saved;
        player.save(std::move(level), saved.callback());
        return pumpUntil([&] { return !saved.calls.empty(); });
    }
    game::VorlikItem* give(PlayerAttackComponent& player, const std::string& name) {
        game::VorlikItem* item = game::instantiateItem(name);
        // A null item is passed on to the caller, so tests that go on to use the item assert on it
        // first.
        if (item) item->pickUp(player);
        return item;
    }
};

// Gives the player a value for many kinds of field, saves once, and checks the stored record for
// key order first and for the text or number of each value after that.
TEST_F(PlayerStateTest, RecordHoldsTheKeysInOrderWithTheListTexts) {
    NetworkCore& hub = connectHub("kim");
    PlayerAttackComponent& p = playerOn(hub);
    p.setLunchMoney(740);
    p.setLevel(4);
    p.setStrength(0);  // reads as 1
    p.knockDownProbabiliy = 30;
    p.setCharacterSettings("1,2,3,0,");
    p.clan = "Owls";
    p.slot2 = true;
    p.slot4 = true;  // only the first three flags are saved
    game::VorlikItem* bat = give(p, "Bat");
    ASSERT_NE(bat, nullptr);
    // Index 1 is the second slot, so it belongs to slot2 and slot2ItemIndex. What is saved is the
    // item's place in the item list: 0 for the bat as the only item, and -1 for a slot that holds
    // nothing.
    p.slots[1] = bat;
    p.ignoredPlayers = {"troll", "spam"};
    p.friendsList = {"ann", "  ", "bo"};
    // "broken" has no level number between underscores and is left out when the text is built,
    // which gives "a_4_1,c_4_2,".
    p.levelsCompleted = {"a_4_1", "broken", "c_4_2"};
    p.levelsCompletedOfficial = {"o_1_1"};
    PlayerAttackComponent::currentBuildingId = "42";
    ASSERT_TRUE(saveAndWait(p));

    const ItemSerializer stored = storedRecord("kim");
    const std::vector<std::string> keys = stored.keys();
    // The checks below take 37 keys from the front, the one after them and 5 from the end, 43 in
    // all. Requiring more than 42 keeps the iterators in range and the groups from overlapping.
    ASSERT_GT(keys.size(), 42u);
    const std::vector<std::string> head(keys.begin(), keys.begin() + 37);
    EXPECT_THAT(head, ElementsAre("currentBuildingId", "hasSavedGame", "inventoryOrderJson", "nextQuestGiverLocations",
                                  "lunchMoney", "life", "maxLife", "capacity", "maxEnergy", "drainCap",
                                  "knockDownProbabiliy", "strength", "referrer", "handAtk", "weaponAtk",
                                  "counterAttackLevel", "tackleAttackLevel", "beatDowns", "bio", "level", "tier",
                                  "characterSettings", "clan", "questsCreated", "isPrizeFighter", "slot1", "slot2",
                                  "slot3", "slot1ItemIndex", "slot2ItemIndex", "slot3ItemIndex", "slot4ItemIndex",
                                  "slot5ItemIndex", "slot6ItemIndex", "ignoredPlayersString",
                                  "lastNameTagPurchaseTime", "saveCount"));
    EXPECT_TRUE(keys[37].starts_with("saveItemList0"));  // the bat's own keys
    // Counted from the end, because the keys written for the items stand in between and their
    // number depends on what the player carries.
    EXPECT_THAT(std::vector<std::string>(keys.end() - 5, keys.end()),
                ElementsAre("savedItemList", "savedEquippedList", "levelsCompleted", "levelsCompleted_official",
                            "friendsList"));
    // The player is at no home here, so the key is left out altogether instead of being stored
    // empty.
    EXPECT_FALSE(stored.contains("currentLevel"));
    EXPECT_FALSE(stored.contains("slot4"));
    EXPECT_EQ(stored.getString("currentBuildingId"), "42");
    EXPECT_EQ(stored.getInt("lunchMoney"), 740);
    EXPECT_EQ(stored.getInt("level"), 4);
    EXPECT_EQ(stored.getDouble("strength"), 1.0);
    EXPECT_EQ(stored.getInt("knockDownProbabiliy"), 30);
    EXPECT_EQ(stored.getInt("counterAttackLevel"), 1);
    EXPECT_EQ(stored.getInt("slot1"), 0);
    // A set flag is saved as the slot's own number and an unset one as 0, so slot2 reads 2 while
    // slot1 reads 0.
    EXPECT_EQ(stored.getInt("slot2"), 2);
    EXPECT_EQ(stored.getInt("slot2ItemIndex"), 0);
    EXPECT_EQ(stored.getInt("slot1ItemIndex"), -1);
    EXPECT_EQ(stored.getString("savedItemList"), "Bat,");
    EXPECT_EQ(stored.getString("ignoredPlayersString"), "troll,spam,");
    // The blank name is dropped and the text ends with a separator. A list of one is written bare,
    // as "o_1_1" below shows, so code that splits these texts meets both forms.
    EXPECT_EQ(stored.getString("friendsList"), "ann/bo/");
    EXPECT_EQ(stored.getString("levelsCompleted"), "a_4_1,c_4_2,");
    EXPECT_EQ(stored.getString("levelsCompleted_official"), "o_1_1");
    // The record carries the count from before the upload, and the player's own count rises once
    // the save is accepted: 0 in the record, 1 in the player.
    EXPECT_EQ(stored.getInt("saveCount"), 0);
    EXPECT_EQ(p.saveCount, 1);
}

// Makes three saves in a row: all lists new, only the ignore list changed, nothing changed. A list
// whose text equals the last one accepted goes out as a short key, and the server fills in the
// text it already holds.
TEST_F(PlayerStateTest, UnchangedListsGoAsPlaceholdersAndTheServerKeepsTheirTexts) {
    NetworkCore& hub = connectHub("lou");
    PlayerAttackComponent& p = playerOn(hub);
    p.friendsList = {"ann"};
    p.ignoredPlayers = {"troll"};
    p.levelsCompleted = {"q_1_1"};
    ASSERT_TRUE(saveAndWait(p));
    EXPECT_EQ(lastSent().getString("friendsList"), "ann");  // a run's first save sends every text
    // An empty list is sent as empty text the first time. From then on it counts as known, so the
    // second save sends a placeholder for it as well.
    EXPECT_EQ(lastSent().getString("levelsCompleted_official"), "");

    p.ignoredPlayers.push_back("spam");
    ASSERT_TRUE(saveAndWait(p));
    const ItemSerializer sent = lastSent();
    EXPECT_EQ(sent.getString("friendsList"), "_zelFriendListKey_");
    EXPECT_EQ(sent.getString("levelsCompleted"), "_zelQuestComKey_");
    EXPECT_EQ(sent.getString("levelsCompleted_official"), "_zelQuestComOffclKey_");
    EXPECT_EQ(sent.getString("ignoredPlayersString"), "troll,spam,");
    const ItemSerializer stored = storedRecord("lou");
    EXPECT_EQ(stored.getString("friendsList"), "ann");
    EXPECT_EQ(stored.getString("levelsCompleted"), "q_1_1");
    EXPECT_EQ(stored.getString("levelsCompleted_official"), "");
    EXPECT_EQ(stored.getString("ignoredPlayersString"), "troll,spam,");

    // The ignore list has not changed since the second save, so now it shrinks to its placeholder
    // too. The server has to resolve it from the text stored by that second save, not by the
    // first.
    ASSERT_TRUE(saveAndWait(p));
    EXPECT_EQ(lastSent().getString("ignoredPlayersString"), "_zelIgnoredPlayersKey_");
    EXPECT_EQ(storedRecord("lou").getString("ignoredPlayersString"), "troll,spam,");
    EXPECT_EQ(p.saveCount, 3);

    // With nothing stored before, a placeholder stands for the empty text, never for itself.
    NetworkCore& fresh = connectHub("lou2");
    CallbackLog raw;
    // Sent through the hub directly, since a player's first save would send the full texts and no
    // placeholder would reach a server without a record.
    ASSERT_TRUE(fresh.requestSaveState(R"({"friendsList":"_zelFriendListKey_","level":3})", raw.callback(), {}));
    ASSERT_TRUE(pumpUntil([&] { return !raw.calls.empty(); }));
    EXPECT_EQ(storedRecord("lou2").getString("friendsList"), "");
    EXPECT_EQ(storedRecord("lou2").getInt("level"), 3);

    // A text that is no flat record is kept as it came, however deep it nests.
    const std::string deep = R"({"friendsList":"_zelFriendListKey_","x":)" + std::string(100000, '[') +
                             std::string(100000, ']') + "}";
    CallbackLog nested;
    ASSERT_TRUE(fresh.requestSaveState(deep, nested.callback(), {}));
    ASSERT_TRUE(pumpUntil([&] { return !nested.calls.empty(); }));
    EXPECT_EQ(server->store().get("state", "lou2"), bytes(deep));
}

// Saves the same player in eight situations. Each save replaces the stored record, so a MainHall
// case that follows a written one also shows that currentLevel is not carried over from the record
// before.
TEST_F(PlayerStateTest, CurrentLevelOnlyAtAHomeOrTheHomeBaseAndNeverWhileVisiting) {
    // A save that names no scene (an item given a serial, a queued message applied) is made where the player
    // stands.
    struct Case {
        const char* scene;
        bool visiting;
        bool written;
        // False passes no scene to save(), which then has to go by the player's currentLevel
        // field.
        bool named = true;
    };
    // BD_Infirmary, Suite01 and BD_7 may be resumed into and MainHall may not. Visiting overrules
    // the scene: BD_7 is written in the third case and left out in the fifth. The last three cases
    // repeat the rule without a named scene.
    const Case cases[] = {{"BD_Infirmary", false, true}, {"Suite01", false, true},       {"BD_7", false, true},
                          {"MainHall", false, false},    {"BD_7", true, false},          {"Suite01", false, true, false},
                          {"MainHall", false, false, false}, {"Suite01", true, false, false}};
    NetworkCore& hub = connectHub("max");
    PlayerAttackComponent& p = playerOn(hub);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + (c.visiting ? " visiting" : "") + (c.named ? "" : " unnamed"));
        p.currentLevel = c.scene;
        engine::Ref<engine::GameObject> setup;
        if (c.visiting) {
            // Another player's home: the set-up knows no home of this player's, so it may not be changed.
            setup = &engine.createObject("QuestInitializer");
            // The component is added while the object is off, so it is already in place when the
            // object becomes active.
            setup->setActive(false);
            setup->addComponent<game::OwnedHomeQuestInitializer>();
            setup->setActive(true);
        }
        // Scenes repeat across the cases. Without this, the log line of an earlier Suite01 save
        // would still be found in the last case, which expects none.
        log.clear();
        ASSERT_TRUE(saveAndWait(p, c.named ? std::optional<std::string>(c.scene) : std::nullopt));
        const ItemSerializer stored = storedRecord("max");
        EXPECT_EQ(stored.contains("currentLevel"), c.written);
        if (c.written) {
            EXPECT_EQ(stored.getString("currentLevel"), c.scene);
        }
        EXPECT_EQ(log.contains(engine::LogLevel::Error, std::string("SAVE: ") + c.scene), c.written);
        // The set-up object is what marks the player as a visitor. Left alive, it would make the
        // Suite01 case after BD_7 count as a visit and lose its level.
        if (setup) engine.destroyImmediate(setup.get());
    }
}

// Each further delayed save takes the place of the one waiting, and the callbacks of the replaced
// ones never run. A caller that must hear back cannot rely on a delayed save that another may
// follow.
TEST_F(PlayerStateTest, DelayedSavesCoalesceIntoTheLastOne) {
    NetworkCore& hub = connectHub("ned");
    PlayerAttackComponent& p = playerOn(hub);
    CallbackLog first, second, third;
    p.save(std::nullopt, first.callback(), true);
    advance(0.5, 0.05);
    p.save(std::nullopt, second.callback(), true);
    advance(0.5, 0.05);
    p.save(std::nullopt, third.callback(), true);
    // The requests came at 0, 0.5 and 1.0 s, so this stops at 4.9 s with nothing sent yet. A lone
    // delayed save is quicker: in the busy-hub test below it has tried for the hub by 2.1 s.
    advance(3.9, 0.05);  // 4.9 s after the first
    EXPECT_TRUE(received(NetworkCore::ACTION_SAVE_STATE).empty());
    ASSERT_TRUE(pumpUntil([&] { return !third.calls.empty(); }));
    EXPECT_FALSE(third.calls[0].timedOut);
    // Leaves time for a stray second upload or a late callback to show up before the checks that
    // there is none.
    pumpFor(100ms);
    EXPECT_TRUE(first.calls.empty());
    EXPECT_TRUE(second.calls.empty());
    EXPECT_EQ(received(NetworkCore::ACTION_SAVE_STATE).size(), 1u);
    EXPECT_EQ(p.delayedSaveCount, 0);
}

// A save asked for while logged out is neither dropped nor answered with a failure. It looks again
// each second and goes out after the login flag returns.
TEST_F(PlayerStateTest, WaitsForTheConnectionOncePerSecond) {
    NetworkCore& hub = connectHub("ola");
    PlayerAttackComponent& p = playerOn(hub);
    // Only the flag is switched; the hub keeps its connection, so the upload can go as soon as the
    // flag is set again.
    NetworkCore::isLoggedIn = false;
    CallbackLog saved;
    p.save(std::nullopt, saved.callback());
    // Stops halfway between the checks at 2 s and 3 s, so a small drift in the steps cannot change
    // the number of waits.
    advance(2.5, 0.05);
    int waits = 0;
    for (const auto& line : log.lines()) waits += line.text == "wait for connection to save...";
    EXPECT_EQ(waits, 3);  // at 0, 1 and 2 s
    EXPECT_TRUE(received(NetworkCore::ACTION_SAVE_STATE).empty());
    NetworkCore::isLoggedIn = true;
    ASSERT_TRUE(pumpUntil([&] { return !saved.calls.empty(); }));
    EXPECT_EQ(received(NetworkCore::ACTION_SAVE_STATE).size(), 1u);
}

// A purchase's delayed save, and the player walks out of the scene before its wait is over: nothing goes out
// while the hub is away, so nothing hangs on a time-out; the save waits and is made once the hub is back.
TEST_F(PlayerStateTest, ADelayedSaveWhoseWaitOutlastsTheConnectionWaitsForTheNextOne) {
    NetworkCore& hub = connectHub("rue");
    PlayerAttackComponent& p = playerOn(hub);
    // Starting from 3 makes the final 4 mean exactly one accepted save, with no extra raise from a
    // time-out.
    p.saveCount = 3;
    CallbackLog saved;
    p.save(std::nullopt, saved.callback(), true);
    advance(0.5, 0.05);
    NetworkCore::isLoggedIn = false;  // left for another scene
    // Brings the clock to 3.0 s, past the end of the delay, while the player is logged out. A save
    // that checked the login only at the moment it was asked for would have gone out by now.
    advance(2.5, 0.05);
    EXPECT_FALSE(hub.hasPendingRequest(NetworkCore::ACTION_SAVE_STATE));
    EXPECT_FALSE(hub.saveStateInProgress);
    NetworkCore::isLoggedIn = true;  // in the next room
    ASSERT_TRUE(pumpUntil([&] { return !saved.calls.empty(); }));
    EXPECT_FALSE(saved.calls[0].timedOut);
    // Longer than the upload time-out, which the next test sees pass within 10.5 s. An upload lost
    // on the way would show up here as a "timedOut" line or a second callback.
    advance(11.0, 0.1);
    EXPECT_EQ(count("timedOut"), 0);
    EXPECT_EQ(saved.calls.size(), 1u);
    EXPECT_EQ(p.saveCount, 4);
    EXPECT_EQ(received(NetworkCore::ACTION_SAVE_STATE).size(), 1u);
}

// A time-out raises a count that is already above 0, and the accepted retry raises it once more: 5
// becomes 6, which the retry's record carries, and then 7. A count of 0 stays 0 through the
// time-out and becomes 1 on acceptance.
TEST_F(PlayerStateTest, ATimedOutUploadIsMadeAgainWithAFreshRecordAndTheCountRule) {
    struct Case {
        std::int64_t before, beforeRetry, afterAccepted;
    };
    for (const Case c : {Case{0, 0, 1}, Case{5, 6, 7}}) {
        SCOPED_TRACE(c.before);
        const std::string name = "pia" + std::to_string(c.before);
        NetworkCore& hub = connectHub(name);
        PlayerAttackComponent& p = playerOn(hub);
        p.saveCount = c.before;
        p.setLunchMoney(100);
        // The server takes the piece but stays silent, so the upload can end only by its time-out.
        server->script(NetworkCore::ACTION_SAVE_STATE, {servers::game::Script::Mode::NoAnswer, {}, {}});
        CallbackLog saved;
        p.save(std::nullopt, saved.callback());
        // The later counts are relative to this one, because the second round may find uploads of
        // the first still listed.
        const std::size_t before = received(NetworkCore::ACTION_SAVE_STATE).size();
        ASSERT_TRUE(pumpUntil([&] { return received(NetworkCore::ACTION_SAVE_STATE).size() > before; }));
        server->clearScript(NetworkCore::ACTION_SAVE_STATE);  // only that first piece goes unanswered
        p.setLunchMoney(200);  // the retry builds its record again
        const std::size_t sentBefore = count("timedOut");
        advance(10.5, 0.1);
        EXPECT_EQ(count("timedOut"), int(sentBefore) + 1);
        ASSERT_TRUE(pumpUntil([&] { return !saved.calls.empty(); }));
        pumpFor(50ms);
        EXPECT_EQ(saved.calls.size(), 1u);  // the retry carried the callback; the lost upload called nothing
        EXPECT_EQ(p.saveCount, c.afterAccepted);
        EXPECT_EQ(storedRecord(name).getInt("lunchMoney"), 200);
        EXPECT_EQ(storedRecord(name).getLong("saveCount"), c.beforeRetry);  // raised before the retry's record
        // Two more pieces than before: the unanswered one and the retry, with no third attempt
        // after the accepted answer.
        EXPECT_EQ(received(NetworkCore::ACTION_SAVE_STATE).size(), before + 2);
    }
}

// When another upload holds the hub, the save is answered "busy" and ends there. Whatever an
// accepted save would settle (count, pending ids, last sent lists) must stay as it was for a later
// save to carry.
TEST_F(PlayerStateTest, ABusyHubAnswersBusyAndNothingChanges) {
    NetworkCore& hub = connectHub("quin");
    PlayerAttackComponent& p = playerOn(hub);
    p.markActionMessageApplied(7);
    game::AttackComponent::lootItemPriceBuffer = 4;
    CallbackLog saved;
    // Delayed on purpose, so that the other upload can take the hub first.
    p.save(std::nullopt, saved.callback(), true);
    // Another upload starts meanwhile and is still running when the delayed save wants the hub.
    server->script(NetworkCore::ACTION_SAVE_STATE, {servers::game::Script::Mode::NoAnswer, {}, {}});
    CallbackLog other;
    // Goes straight to the hub, past the player's save(), and stays unanswered, so it is still
    // running when the delayed save wakes.
    ASSERT_TRUE(hub.requestSaveState("{}", other.callback(), {}));
    advance(2.1, 0.05);
    ASSERT_EQ(saved.calls.size(), 1u);
    // Busy arrives as an ordinary answer, not as a time-out, so a caller that looks only at
    // timedOut would take the save for made.
    EXPECT_FALSE(saved.calls[0].timedOut);
    EXPECT_TRUE(PlayerAttackComponent::isBusyAnswer(*saved.calls[0].answer));
    EXPECT_EQ(p.saveCount, 0);
    EXPECT_THAT(p.pendingActionMessageIds, ElementsAre(7));
    EXPECT_EQ(game::AttackComponent::lootItemPriceBuffer, 4);
    // Still unset, so the next save sends the full friends text and no placeholder for a text the
    // server never got.
    EXPECT_FALSE(p.lastSavedFriendsList);
    EXPECT_TRUE(received(NetworkCore::ACTION_SAVE_STATE).size() <= 1u);
    // The buffer is static and would carry its 4 into later tests.
    game::AttackComponent::lootItemPriceBuffer = 0;
}

// An upload settles only the ids it carried. Id 1 goes with the first save; id 2, marked while
// that save is under way, waits for the next one.
TEST_F(PlayerStateTest, IdsAppliedDuringTheUploadStayAndTheNextSaveSendsFullLists) {
    NetworkCore& hub = connectHub("rex");
    PlayerAttackComponent& p = playerOn(hub);
    p.friendsList = {"ann"};
    p.markActionMessageApplied(1);
    CallbackLog saved;
    p.save(std::nullopt, saved.callback());
    p.markActionMessageApplied(2);  // applied after the upload started
    ASSERT_TRUE(pumpUntil([&] { return !saved.calls.empty(); }));
    EXPECT_THAT(*received(NetworkCore::ACTION_SAVE_STATE)[0].getLongArray("amd"), ElementsAre(1));
    EXPECT_THAT(p.pendingActionMessageIds, ElementsAre(2));
    // An id applied during the upload also leaves the last sent lists unset, so the second save
    // sends "ann" in full. The third follows an undisturbed save and goes back to the placeholder.
    EXPECT_FALSE(p.lastSavedFriendsList);
    ASSERT_TRUE(saveAndWait(p));
    EXPECT_EQ(lastSent().getString("friendsList"), "ann");
    EXPECT_TRUE(p.pendingActionMessageIds.empty());
    ASSERT_TRUE(saveAndWait(p));
    EXPECT_EQ(lastSent().getString("friendsList"), "_zelFriendListKey_");
}

// Saved, signed in again, loaded into a new player: what was saved is back.
TEST_F(PlayerStateTest, SaveThenSignInAgainAndLoadBringsTheStateBack) {
    // Runs the whole circle: save player p, fetch the record through the hub, change one text in
    // it, then load it into a player on another object, so that nothing can come over except
    // through the record.
    NetworkCore& hub = connectHub("sue");
    PlayerAttackComponent& p = playerOn(hub);
    p.setLunchMoney(1234);
    p.setLevel(4);
    p.setTier(1);
    p.setMaxEnergy(80);
    p.setEnergy(3);
    p.setCharacterSettings("1,0,2,0,");
    p.inventoryOrderJson = R"({"cells":[1,0]})";
    p.setHandAttackLevel(2);
    p.setWeaponAttackLevel(3);
    game::VorlikItem* apple = give(p, "Apple");
    auto* bat = dynamic_cast<game::Weapon*>(give(p, "Bat"));
    // Covers a failed creation and, for the bat, a failed cast to Weapon, before both pointers are
    // used below.
    ASSERT_TRUE(apple && bat);
    // The server's records hold what it sold her: only that comes back from a saved state.
    apple->sn = "sue,sn1,Apple";
    bat->sn = "sue,sn2,Bat";
    servers::game::records::giveItem(server->store(), "sue", *apple->sn, "Apple", 1);
    servers::game::records::giveItem(server->store(), "sue", *bat->sn, "Bat", 1);
    give(p, "Badge");
    p.slot1 = p.slot3 = true;
    // Slots one and three are filled out of list order: the bat, second in the list, goes in the
    // first slot and the apple in the third. A load that filled slots in list order would be
    // caught.
    p.slots[0] = bat;
    p.slots[2] = apple;
    // The empty name is dropped on writing, but "ann/bo/" ends with a separator, and splitting
    // that on load yields an empty last name again. That is why the loaded list also has three
    // entries.
    p.friendsList = {"ann", "bo", ""};
    p.levelsCompleted = {"a_4_1", "b_3_2", "c_4_2"};
    p.saveCount = 6;
    ASSERT_TRUE(saveAndWait(p));

    CallbackLog loaded;
    ASSERT_TRUE(hub.requestLoadState("sue", "", loaded.callback()));
    ASSERT_TRUE(pumpUntil([&] { return !loaded.calls.empty(); }));
    auto record = std::make_shared<ItemSerializer>();
    ASSERT_TRUE(record->fromJson(*loaded.calls[0].answer->getText("res")));
    // The stored quest text gets a malformed piece in the middle, as an older client might have written.
    ItemSerializer edited = *record;
    record = std::make_shared<ItemSerializer>();
    record->reset();
    for (const std::string& key : edited.keys()) {
        if (key == "levelsCompleted") {
            record->addString(key, "a_4_1,x_y_z,b_3_2,c_4_2");
        } else {
            // Each value is added again under its own type: text, floating point, or otherwise a
            // whole number. Turning them all into text would change what the load reads, and
            // walking keys() keeps the stored order.
            std::visit([&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::string>) record->addString(key, v);
                else if constexpr (std::is_same_v<V, double>) record->addFloat(key, v);
                else record->addLong(key, v);
            }, edited.table().at(key));
        }
    }
    game::GameStart::itemSerializer = record;
    game::GameStart::resumeGame = true;
    // Called during the load to set what does not come from the saved record. Emptying the clan
    // here is what makes the saved badge invalid.
    game::GameStart::playerDBPopulator = [](PlayerAttackComponent& player) { player.clan.clear(); };

    auto& again = engine.createObject("again").addComponent<PlayerAttackComponent>();
    again.load();
    // The load uses up the flag, so a later start does not resume the same record again.
    EXPECT_FALSE(game::GameStart::resumeGame);
    EXPECT_EQ(again.getLunchMoney(), 1234);
    EXPECT_EQ(again.getLevel(), 4);
    EXPECT_EQ(again.getTier(), 1);
    EXPECT_FLOAT_EQ(again.getEnergy(), 80);  // rested, whatever was saved
    EXPECT_EQ(again.getHandAttackLevel(), 2);
    EXPECT_EQ(again.getWeaponAttackLevel(), 3);
    EXPECT_EQ(again.inventoryOrderJson, R"({"cells":[1,0]})");
    EXPECT_EQ(again.getCharacterSettings(), "1,0,2,0,");
    ASSERT_EQ(again.itemList.size(), 2u);  // the badge of a player without a clan is gone
    EXPECT_EQ(again.itemList[0]->name(), "Apple");
    EXPECT_EQ(again.itemList[1]->name(), "Bat");
    EXPECT_EQ(again.getItemOfType<game::ClanBadge>(), nullptr);
    EXPECT_TRUE(again.slot1);
    EXPECT_FALSE(again.slot2);
    EXPECT_TRUE(again.slot3);
    // The saved indexes point into the loaded list: the first slot had index 1, the bat, and the
    // third had 0, the apple. Comparing pointers shows that a slot holds the listed item itself
    // and not a second copy.
    EXPECT_EQ(again.slots[0].get(), again.itemList[1].get());
    EXPECT_EQ(again.slots[2].get(), again.itemList[0].get());
    EXPECT_THAT(again.friendsList, ElementsAre("ann", "bo", ""));
    // x_y_z has no number in the middle and is skipped with a warning. b_3_2 goes as well: its
    // middle number is 3, while the two that stay carry 4, the player's level. The malformed piece
    // does not stop the reading of those after it.
    EXPECT_THAT(again.levelsCompleted, ElementsAre("a_4_1", "c_4_2"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "completed quest x_y_z has no level number; skipped"));
    EXPECT_EQ(again.saveCount, 6);  // the count the record was written with
    EXPECT_FALSE(game::ZELUtil::soundFXOff);
}

// The saved state loads before the start's defaults: a record written before the attack levels existed
// still leaves a player who can fight, and one that has them keeps them.
TEST_F(PlayerStateTest, AResumedStartLoadsTheRecordBeforeTheAttackLevelDefaults) {
    // A 0 for hand or weapon means that the key is left out of the record, not stored as 0.
    // Missing keys end as the default 2, while stored 3 and 4 are kept.
    for (const auto& [hand, weapon, wantHand, wantWeapon] : {std::tuple{0, 0, 2, 2}, std::tuple{3, 4, 3, 4}}) {
        auto record = std::make_shared<ItemSerializer>();
        record->reset();
        record->addLong("hasSavedGame", 1);
        record->addLong("lunchMoney", 77);
        if (hand) record->addLong("handAtk", hand);
        if (weapon) record->addLong("weaponAtk", weapon);
        game::GameStart::itemSerializer = record;
        game::GameStart::resumeGame = true;
        auto& p = engine.createObject("resumed").addComponent<PlayerAttackComponent>();
        // Unlike the other load tests, nothing here calls load(): the first step runs the player's
        // start, which sees resumeGame and loads by itself. That is what puts the order of record
        // and defaults to the test.
        engine.step(0.02);  // start
        EXPECT_FALSE(game::GameStart::resumeGame);
        EXPECT_EQ(p.getLunchMoney(), 77);
        EXPECT_EQ(p.getHandAttackLevel(), wantHand) << hand;
        EXPECT_EQ(p.getWeaponAttackLevel(), wantWeapon) << weapon;
        engine.destroyImmediate(&p.gameObject());
    }
}

TEST_F(PlayerStateTest, AClanMembersBadgeStaysAndALeadersGoes) {
    for (const bool leader : {false, true}) {
        SCOPED_TRACE(leader);
        ItemSerializer record;
        record.reset();
        record.setInt("hasSavedGame", 1);
        record.addString("characterSettings", "0,0,0,0,");
        record.addString("savedItemList", "Badge,");
        game::GameStart::itemSerializer = std::make_shared<ItemSerializer>(record);
        // The record brings only the badge; clan and leadership come from this call during the
        // load. The flag is captured by value, because the function is kept in a static that
        // outlives this turn of the loop.
        game::GameStart::playerDBPopulator = [leader](PlayerAttackComponent& player) {
            player.clan = "Owls";
            player.isClanLeader = leader;
        };
        auto& player = engine.createObject("member").addComponent<PlayerAttackComponent>();
        player.load();
        // The member, with leader false, must have a badge after the load, and the leader must
        // have none.
        EXPECT_EQ(player.getItemOfType<game::ClanBadge>() != nullptr, !leader);
        engine.destroyImmediate(&player.gameObject());
    }
}

TEST_F(PlayerStateTest, WithoutASavedGameTheDefaultsStayAndTheNoticeStillComes) {
    // The record is there but empty, without hasSavedGame, which is a different case from having
    // no record pointer at all.
    game::GameStart::itemSerializer = std::make_shared<ItemSerializer>();
    game::GameStart::isSkipRegistration = false;
    auto& player = engine.createObject("newcomer").addComponent<PlayerAttackComponent>();
    game::ZELUtil::inputable = true;
    player.load();
    EXPECT_TRUE(log.contains("No game state to load."));
    EXPECT_EQ(player.getLunchMoney(), 500);
    EXPECT_EQ(player.getLevel(), 1);
    EXPECT_FLOAT_EQ(player.getMaxLife(), 50);
    EXPECT_EQ(player.knockDownProbabiliy, 25);
    EXPECT_FLOAT_EQ(player.capacity, 5);
    EXPECT_TRUE(player.itemList.empty());
    EXPECT_FALSE(game::ZELUtil::inputable);  // no settings: the character must be configured
    // The two steps end at 4.9 s and 5.1 s and so bracket the notice at 5 s, which gives the input
    // back.
    advance(4.9, 0.05);
    EXPECT_FALSE(game::ZELUtil::inputable);
    advance(0.2, 0.05);
    EXPECT_TRUE(game::ZELUtil::inputable);
}

TEST_F(PlayerStateTest, TheDeviceIsReportedWithTheFirstSaveOfARunOnly) {
    NetworkCore& hub = connectHub("tom");
    PlayerAttackComponent& p = playerOn(hub);
    // Reports go to this static hub pointer, so it is set back to null at the end, before the hub
    // goes away with the fixture.
    game::PlatformServices::setTrackingHub(&hub);
    PlayerAttackComponent::deviceInfoLogged = false;
    ASSERT_TRUE(saveAndWait(p));
    ASSERT_TRUE(saveAndWait(p));
    // Sends out what is still queued, so the reports are at the server before they are read.
    flushToServer(hub);
    std::vector<std::string> texts;
    for (const gs::Object& t : received(NetworkCore::ACTION_TRACK)) texts.push_back(*t.getText("str"));
    // Two saves were made, yet each of the four texts appears once and in this order.
    EXPECT_THAT(texts, ElementsAre("D-TYPE:Handheld", "D-MODEL:MarrowbyHeadless", "D-MEM:2048", "D-GFXMEM:512"));
    game::PlatformServices::setTrackingHub(nullptr);
}

TEST_F(PlayerStateTest, AConfiguredCharacterIsAskedToLookAgainFiveSecondsIn) {
    ItemSerializer record;
    record.reset();
    record.setInt("hasSavedGame", 1);
    record.addString("characterSettings", "2,1,0,0,");
    game::GameStart::itemSerializer = std::make_shared<ItemSerializer>(record);
    game::GameStart::isSkipRegistration = false;
    // A stored postMerge of 1 means that the notice was confirmed on this phone, and then it would
    // not come.
    engine.prefs().deleteKey("postMerge");
    auto& player = engine.createObject("merged").addComponent<PlayerAttackComponent>();
    game::ZELUtil::inputable = true;
    player.load();
    EXPECT_FALSE(game::ZELUtil::inputable);
    advance(0.5, 0.05);
    // Switched on by hand at 0.5 s, so that the second switching off can be seen at all. The next
    // check is at 1.2 s, the ones after it at 4.9 s and 5.1 s.
    game::ZELUtil::inputable = true;
    advance(0.7, 0.05);
    EXPECT_FALSE(game::ZELUtil::inputable);  // switched off again at 1.1 s
    advance(3.7, 0.05);
    EXPECT_FALSE(game::ZELUtil::inputable);
    advance(0.2, 0.05);
    EXPECT_TRUE(game::ZELUtil::inputable);  // on with the notice at 5 s
    ASSERT_TRUE(pumpUntil([] { return game::ZELUtil::isScreenOpen<game::MessageUI>(); }));
    // Showing the notice is not enough to set the mark; it stays 0 until the player confirms.
    EXPECT_EQ(engine.prefs().getInt("postMerge", 0), 0);
}

// A configured character is asked once on a phone: the confirmed notice is remembered, and the next resumed
// game with the same look goes straight on.
TEST_F(PlayerStateTest, TheLookNoticeOnceConfirmedComesNoMoreOnThisPhone) {
    ItemSerializer record;
    record.reset();
    record.setInt("hasSavedGame", 1);
    record.addString("characterSettings", "2,1,0,0,");
    game::GameStart::isSkipRegistration = false;
    engine.prefs().deleteKey("postMerge");
    // The second round depends on the first: the preference is deleted once before the loop, and
    // the mark set by the first round's OK is what keeps the second from asking.
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked ? "first resumed game" : "the next one");
        game::GameStart::itemSerializer = std::make_shared<ItemSerializer>(record);
        auto& player = engine.createObject("returning").addComponent<PlayerAttackComponent>();
        game::ZELUtil::inputable = true;
        player.load();
        // Asked means that input is off as soon as the load returns; with the notice already
        // confirmed it is never taken away.
        EXPECT_EQ(game::ZELUtil::inputable, !asked);
        advance(5.2, 0.05);
        EXPECT_TRUE(game::ZELUtil::inputable);
        if (asked) {
            ASSERT_TRUE(pumpUntil([] { return game::ZELUtil::isScreenOpen<game::MessageUI>(); }));
            // The player's OK, tapped until the box takes it (it opens first).
            ASSERT_TRUE(pumpUntil([&] {
                for (game::MessageUI* box : engine.findObjectsOfType<game::MessageUI>()) box->clickedOK();
                return engine.prefs().getInt("postMerge", 0) == 1;
            }));
        } else {
            // Together with the 5.2 s above, this gives a notice that should not come a further
            // second to appear.
            advance(1.0, 0.05);
        }
        EXPECT_FALSE(game::ZELUtil::isScreenOpen<game::MessageUI>());
        engine.destroyImmediate(&player.gameObject());
    }
}

} // namespace
} // namespace state_test
