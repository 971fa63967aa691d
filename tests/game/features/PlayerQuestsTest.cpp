// Quests players write for each other, against the stand-in server: the manager's request walk, the
// givers' verdicts and the server's rights.

#include "FeatureFixture.h"

#include "core/QuestInitializer.h"
#include "quests/GenericQuestsManager.h"
#include "quests/scene/GenericQuest.h"
#include "combat/BreakableProp.h"
#include "quests/scene/GenericQuestGiver.h"
#include "quests/QuestMakerUI.h"
#include "quests/server/QuestWindow.h"
#include "items/SpecialItems.h"
#include "net/GameStart.h"
#include "net/UnAuthedNetwork.h"
#include "services/PlatformServices.h"
#include "ui/MessageUI.h"
#include "ui/ConfirmationUI.h"

#include <phone/Phone.h>
#include <ui/Toolkit.h>
#include <ui/ToolkitControls.h>

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Scene.h>
#include <nlohmann/json.hpp>

namespace features_test {
namespace {

using game::GenericQuestsManager;

// Runs the quest features end to end: the store is seeded with three quests and three reviewing
// records, playAs puts a logged-in player and a manager in the scene, and fetch sends the
// manager's request and pumps until its callback. The tests then compare three views of one
// action: requests the server received, objects in the scene, and records in the store.
class PlayerQuestsTest : public FeatureFixture {
protected:
    void SetUp() override {
        FeatureFixture::SetUp();
        freshUtilityService();
        game::registerSceneQuestTypes();
        // The builder is empty because the tests create their own objects. The name matters: it is
        // the location written into the seeded quests, and it has to be registered before it can
        // be loaded.
        engine.scenes().registerScene("Ward", [](engine::Scene&) {});
        engine.scenes().loadScene("Ward");
        engine.step(0.02);
    }
    void TearDown() override {
        FeatureFixture::TearDown();
        // cachedPlayer is static and playAs points it at a component of this test's engine, so the
        // run state is reset before another test starts.
        game::ZELUtil::resetRun();
    }
    void seed(servers::game::Store& store) override {
        // Level 1 holds one approved quest of each kind; level 2 one awaiting approval.
        addQuest(store, 3, 1, true, false, "bob");
        // The official quest shares level 1 with quest 3, so one answer for that level has to fill
        // both of the manager's lists.
        addQuest(store, 4, 1, true, true, "staff");
        // Level 2 is not empty in the store, yet a player without reviewing rights must find it
        // so. The tests on walking down and on rights depend on that.
        addQuest(store, 7, 2, false, false, "bob");
        // rita reviews by her approvals, adam by his rank; alice neither.
        servers::game::records::setQuestsPassedApproval(store, "rita", 5);
        servers::game::records::setAdminLevel(store, "adam", -1);
        // Level 4 is the lowest at which the server takes a junk mark, so rita's marks count while
        // those of alice, left without a level here, do not.
        servers::game::records::setLevel(store, "rita", 4);
    }
    // The id goes into the texts, so a value seen later can be traced to its record: id 3 gives
    // the name "Quest 3", the story "story 3" and the look "look3". The id itself is kept in the
    // key, not in the JSON.
    static void addQuest(servers::game::Store& store, int id, int level, bool approved, bool official, const std::string& writer) {
        const std::string text = nlohmann::json{{"writer", writer}, {"name", "Quest " + std::to_string(id)},
                                                {"location", "Ward"}, {"story", "story " + std::to_string(id)},
                                                {"look", "look" + std::to_string(id)}, {"official", official},
                                                {"approved", approved}, {"level", level}, {"boys", 2}}
                                     .dump();
        store.put("quest", std::to_string(id), gs::Bytes(text.begin(), text.end()));
    }

    // The hub on the scene object "Player", as the quest classes look it up.
    game::PlayerAttackComponent& playAs(const std::string& name, int adminLevel, int passed) {
        // The scene object is called "Player" whatever the account name is; the name passed in
        // identifies the account to the server.
        NetworkCore& h = addHub("Player", name);
        hub = &h;
        logIn(h, true);
        joinRoom(h, "BD_HomeBase", true);
        h.gameObject().setTag("Player");
        auto& p = h.gameObject().addComponent<game::PlayerAttackComponent>();
        p.nickName = name;
        // These are the client's own beliefs and are set apart from the server's records. A test
        // may make them disagree on purpose, as when alice claims admin level -1.
        p.adminLevel = adminLevel;
        p.questsPassedApproval = passed;
        h.player = engine::Ref<game::PlayerAttackComponent>(&p);
        game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(&p);
        // The manager is made last, when the login, the room and the cached player are already in
        // place.
        manager = &engine.createObject("Manager").addComponent<GenericQuestsManager>();
        return p;
    }
    // Asks for a level and waits for the one callback.
    int fetch(int level) {
        // The count is returned rather than a plain success, so callers can check for exactly one
        // call even when the manager needed several requests to find a list.
        int calls = 0;
        manager->getQuestsFromServer(level, [&](bool timedOut, const gs::Object* answer) {
            EXPECT_FALSE(timedOut);
            EXPECT_NE(answer, nullptr);
            ++calls;
        });
        pumpUntil([&] { return calls > 0; }, 8000ms);
        // The wait ends at the first call; this further step lets a second call show up in the
        // count and lets new objects settle.
        engine.step(0.02);
        return calls;
    }
    // Gives nullopt when the store has no such key, which is how a test tells a deleted quest from
    // one that was merely changed.
    std::optional<nlohmann::json> questRecord(int id) {
        auto b = server->store().get("quest", std::to_string(id));
        if (!b) return std::nullopt;
        return nlohmann::json::parse(std::string(b->begin(), b->end()));
    }
    // Marks are kept in a table for each quest, "questJunk.3" for quest 3, with the player's name
    // as the key. A repeated mark therefore cannot add a second entry for the same player.
    std::vector<std::string> junkMarks(int id) { return server->store().keys("questJunk." + std::to_string(id)); }
    GenericQuestsManager* manager = nullptr;
};

// The walk is 3, 2, 1: level 3 has no quests, level 2 has one that alice may not see, and level 1
// answers with quests 3 and 4. Three requests must still end in a single callback.
TEST_F(PlayerQuestsTest, AnEmptyLevelWalksDownAndTheCallbackRunsOnceWithBothLists) {
    playAs("alice", 0, 0);
    EXPECT_EQ(fetch(3), 1);
    const auto asked = received(16);
    ASSERT_EQ(asked.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(asked[i].getInt("level"), 3 - i);
    // 19 is the request for awaiting quests, 16 the one for approved quests. A player with no
    // approvals and no rank never sends the former.
    EXPECT_TRUE(received(19).empty());
    ASSERT_EQ(manager->quests.size(), 1u);
    ASSERT_EQ(manager->officialQuests.size(), 1u);
    auto* made = dynamic_cast<game::UserCreatedQuest*>(manager->quests[0].get());
    ASSERT_NE(made, nullptr);
    // Object names are built from the kind, the level and the id: "u" for a player's quest and "o"
    // for an official one. Quest 3 at level 1 becomes u_1_3, the same text that later marks it as
    // done.
    EXPECT_EQ(made->gameObject().name(), "u_1_3");
    EXPECT_EQ(made->characterSettings, "look3");
    EXPECT_EQ(manager->officialQuests[0]->gameObject().name(), "o_1_4");
    EXPECT_EQ(made->transform().parent()->gameObject().name(), "questFolder");
}

// Five passed approvals make rita a reviewer without any admin level. Her round of awaiting quests
// happens once in a run, after which she is served like other players.
TEST_F(PlayerQuestsTest, AReviewerSeesTheAwaitingQuestsOnceThenPlays) {
    playAs("rita", 0, 5);
    // Level 2: the first request of the run is the approval round.
    EXPECT_EQ(fetch(2), 1);
    // One request is enough: level 2 holds the awaiting quest 7, so there is no reason to walk
    // down.
    ASSERT_EQ(received(19).size(), 1u);
    EXPECT_TRUE(received(16).empty());
    ASSERT_EQ(manager->quests.size(), 1u);
    EXPECT_FALSE(dynamic_cast<game::UserCreatedQuest&>(*manager->quests[0]).isApproved);
    // Level 1 has nothing awaiting: only approved lists from now on.
    EXPECT_EQ(fetch(1), 1);
    // received counts from the start of the test, so the 1 here is still the request of the first
    // fetch and the second fetch added none.
    EXPECT_EQ(received(19).size(), 1u);
    EXPECT_EQ(received(16).size(), 1u);
    EXPECT_TRUE(GenericQuestsManager::approvalRoundDone);
}

TEST_F(PlayerQuestsTest, TheServerListsAwaitingQuestsOnlyToItsReviewers) {
    // The client believes it is an admin; the server's record says otherwise: no awaiting quest comes back,
    // and an admin keeps asking for awaiting quests, so the empty answers walk down a level each.
    playAs("alice", -1, 5);
    EXPECT_EQ(fetch(2), 1);
    const auto asked = received(19);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].getInt("level"), 2);
    EXPECT_EQ(asked[1].getInt("level"), 1);
    EXPECT_TRUE(received(16).empty());
    EXPECT_TRUE(manager->quests.empty());
    // The round is not marked as done for an admin, which is why both requests of the walk, for
    // levels 2 and 1, ask for awaiting quests.
    EXPECT_FALSE(GenericQuestsManager::approvalRoundDone);
}

TEST_F(PlayerQuestsTest, AnAdminReviewsEveryTime) {
    playAs("adam", -1, 5);
    for (int round = 0; round < 2; ++round) EXPECT_EQ(fetch(2), 1);
    // The contrast with rita: two fetches give two requests for awaiting quests, because an
    // admin's round does not end.
    EXPECT_EQ(received(19).size(), 2u);
    EXPECT_TRUE(received(16).empty());
    // The same quest arrived twice but is listed once, so a new answer must not pile up on the old
    // one.
    ASSERT_EQ(manager->quests.size(), 1u);
    EXPECT_EQ(manager->quests[0]->gameObject().name(), "u_2_7");
}

TEST_F(PlayerQuestsTest, ASceneWithAManagerTemplatePutsUpItsGiversAfterLogin) {
    game::QuestInitializer::resetRun();
    game::PlayerAttackComponent& me = playAs("alice", 0, 0);
    // The manager from playAs has to go, or it would stand beside the one the initializer makes
    // from its template.
    engine.destroyImmediate(&manager->gameObject());
    auto& setup = engine.createObject("QuestInitializer").addComponent<game::QuestInitializer>();
    game::QuestInitializer::instance = &setup;
    // This is the template's name, not an object. It is set before the engine steps, and the
    // manager is expected to exist once onLoginSucceed has run.
    setup.genericQuestsManager = "GenericQuestsManager";
    engine.step(0.02);
    // The player is assigned before the login call, since the request that follows asks for that
    // player's level.
    setup.player = engine::Ref<game::PlayerAttackComponent>(&me);
    setup.onLoginSucceed();
    ASSERT_NE(setup.genericQuestsManagerInstance.get(), nullptr);
    // Two givers are expected because level 1 offers one quest in each list. They appear only
    // after the server has answered, hence the wait.
    ASSERT_TRUE(pumpUntil([&] { return engine.findObjectsOfType<game::GenericQuestGiver>().size() == 2; }, 8000ms));
    EXPECT_EQ(received(16).at(0).getInt("level"), me.getLevel());
    auto givers = engine.findObjectsOfType<game::GenericQuestGiver>();
    EXPECT_NE(givers[0]->transform().position(), givers[1]->transform().position()) << "not in one spot";
    // The warning is logged when an odd number of givers is asked for, so its absence shows that
    // the automatic path asks for an even one.
    EXPECT_FALSE(log.contains("needs to be an even number"));
    game::QuestInitializer::resetRun();
}

TEST_F(PlayerQuestsTest, TheRetroItemComesWithTheAnswerAndGoesWhenItNamesNone) {
    playAs("alice", 0, 0);
    servers::game::records::setRetroSaleItem(server->store(), "Old Jacket", R"({"sn":"R-1"})");
    EXPECT_EQ(fetch(1), 1);
    EXPECT_EQ(GenericQuestsManager::retro, std::optional<std::string>("Old Jacket"));
    EXPECT_EQ(GenericQuestsManager::retroData, R"({"sn":"R-1"})");
    servers::game::records::setRetroSaleItem(server->store(), "", "");
    EXPECT_EQ(fetch(1), 1);
    // An empty item name on the server becomes an absent value here, not an empty string.
    EXPECT_FALSE(GenericQuestsManager::retro.has_value());
    EXPECT_EQ(GenericQuestsManager::retroData, R"({"sn":"R-1"})") << "the saved record stays";
}

TEST_F(PlayerQuestsTest, GiversHalfFromEachListAndDoneQuestsAreDropped) {
    game::PlayerAttackComponent& me = playAs("alice", 0, 0);
    EXPECT_EQ(fetch(1), 1);
    auto givers = manager->getQuestGivers(3);
    // The number is split evenly between the two lists, so 3 is raised to 4, which means up to two
    // from each. Each list holds one quest, so two givers come back.
    EXPECT_TRUE(log.contains("numberOfQuestGiverssToReturn needs to be an even number, we'll increment by 1: 3"));
    ASSERT_EQ(givers.size(), 2u);
    EXPECT_EQ(givers[0]->shownTitle(), "Quest 3");
    EXPECT_EQ(givers[1]->shownTitle(), "Quest 4");
    // The first pair is removed so that the next call starts without givers for the same quests.
    for (auto* g : givers) engine.destroy(&g->gameObject());
    // A finished quest is recorded under its object name, so this entry matches quest 3 and not
    // the official quest 4.
    me.levelsCompleted = {"u_1_3"};
    givers = manager->getQuestGivers(4);
    ASSERT_EQ(givers.size(), 1u) << "the done quest leaves its list; the other list does not make up for it";
    // The finished quest is taken out of the manager's own list, not just passed over for this
    // call.
    EXPECT_TRUE(manager->quests.empty());
}

TEST_F(PlayerQuestsTest, AWritersQuestNameIsOnlyShownNeverTheNameLookUpsFind) {
    // Names of the game's own objects, which travel, message boxes and list screens find by name.
    const std::vector<std::string> names = {"LevelLoader", "MessageUI", "ConfirmationUI", "GenericListUI"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string text = nlohmann::json{{"writer", "bob"}, {"name", names[i]}, {"location", "Ward"},
                                                {"story", "s"}, {"approved", true}, {"level", 5}, {"boys", 1}}
                                     .dump();
        // Ids 50 to 53 stay clear of the seeded ones, and level 5 is used by no other quest, so
        // the answer holds just these four.
        server->store().put("quest", std::to_string(50 + i), gs::Bytes(text.begin(), text.end()));
    }
    playAs("alice", 0, 0);
    EXPECT_EQ(fetch(5), 1);
    ASSERT_EQ(manager->quests.size(), names.size());
    // Half of the number comes from each list, so 8 is needed to get all four player quests; the
    // official list is empty and adds nothing.
    auto givers = manager->getQuestGivers(2 * static_cast<int>(names.size()));
    ASSERT_EQ(givers.size(), names.size());
    engine.step(0.02);
    for (game::QuestGiver* g : givers) {
        const std::string& title = g->shownTitle();
        SCOPED_TRACE(title);
        EXPECT_NE(std::find(names.begin(), names.end(), title), names.end()) << "the writer's name is the shown title";
        EXPECT_NE(g->gameObject().name(), title);
        EXPECT_TRUE(g->gameObject().name().starts_with(GenericQuestsManager::GIVER_NAME_PREFIX));
        // A giver with such an object name would be returned by the look-up in place of the real
        // screen, so the title must stay out of the object's name.
        EXPECT_EQ(engine.find(title), nullptr) << "no giver answers to a name the game looks up";
    }
    // A box of the game still opens as its own screen, titled with the writer's name.
    game::ZELUtil* util = game::ZELUtil::getInstance();
    ASSERT_NE(util, nullptr);
    givers[1]->sayRandom();
    engine.step(0.02);
    engine::GameObject* box = engine.find("MessageUI");
    ASSERT_NE(box, nullptr);
    // Checks what the name found: the box itself and not a giver whose writer chose "MessageUI" as
    // the quest name.
    EXPECT_EQ(box->getComponent<game::GenericQuestGiver>(), nullptr);
    EXPECT_NE(box->getComponent<game::MessageUI>(), nullptr);
}

TEST_F(PlayerQuestsTest, VerdictsReachTheServerAndRemoveTheGiverAtOnce) {
    playAs("rita", 0, 5);
    auto* setup = &engine.createObject("QuestInitializer").addComponent<game::QuestInitializer>();
    game::QuestInitializer::instance = setup;
    // Wires the fetched manager in as the initializer's own, in place of one made from a template.
    setup->genericQuestsManagerInstance = manager;
    EXPECT_EQ(fetch(2), 1);
    auto givers = manager->getQuestGivers(2);
    ASSERT_EQ(givers.size(), 1u);
    auto* giver = dynamic_cast<game::GenericQuestGiver*>(givers[0]);
    ASSERT_NE(giver, nullptr);
    engine.step(0.02);
    engine.step(0.02);
    // The giver's link to its quest is checked after two steps, because the verdict below acts on
    // that quest.
    ASSERT_NE(giver->userQuest.get(), nullptr);
    EXPECT_FALSE(giver->offersJunk()) << "a quest awaiting approval is approved or deleted, never junk";
    // Copied before the verdict, since the giver is gone after the next step and can no longer be
    // asked for its name.
    const std::string name = giver->gameObject().name();
    giver->approveQuest();
    engine.step(0.02);
    // One step is enough on the client: the giver and the list entry go without waiting for the
    // server, whose record is polled separately below.
    EXPECT_EQ(engine.find(name), nullptr);
    EXPECT_TRUE(manager->quests.empty());
    ASSERT_TRUE(pumpUntil([&] { return questRecord(7) && questRecord(7)->value("approved", false); }, 8000ms));
    // The author's count is a write of its own after the record's: waited for, not read at once.
    EXPECT_TRUE(pumpUntil([&] { return servers::game::records::questsPassedApproval(server->store(), "bob") == 1; }));
    EXPECT_EQ(servers::game::records::questsPassedApproval(server->store(), "bob"), 1);
}


TEST_F(PlayerQuestsTest, AnAwaitingQuestsDeclineLabelDoesNotOutliveItsPage) {
    playAs("rita", 0, 5);
    EXPECT_EQ(fetch(2), 1);
    auto givers = manager->getQuestGivers(2);
    ASSERT_EQ(givers.size(), 1u);
    engine.step(0.02);
    engine.step(0.02);
    // Looked up afresh on each call instead of being kept, so a window that is not open yet or
    // already closed gives null.
    auto window = [&]() -> game::QuestWindow* {
        engine::GameObject* o = engine.find(game::QuestWindow::OBJECT_NAME);
        return o ? o->getComponent<game::QuestWindow>() : nullptr;
    };
    auto declineLabel = [&]() -> std::string {
        engine::GameObject* button = window() ? window()->declineButton.get() : nullptr;
        ui::UILabel* l = button ? button->getComponentInChildren<ui::UILabel>(true) : nullptr;
        // A missing window, button or label yields a text that matches neither expected label, so
        // the check fails with a readable value instead of dereferencing null.
        return l ? l->text() : std::string("(none)");
    };
    givers[0]->talk();
    ASSERT_TRUE(pumpUntil([&] { return window() && window()->textLabel.get() && window()->isInputable(); }, 8000ms));
    EXPECT_EQ(declineLabel(), game::GenericQuestGiver::AWAITING_DECLINE_TEXT);
    // The open window serves the next page with the usual label.
    ASSERT_EQ(game::QuestWindow::findOrOpen(), window());
    // findOrOpen returned the window already on screen and put the default label back; without
    // that the next page would inherit the awaiting quest's wording.
    EXPECT_EQ(declineLabel(), game::QuestWindow::DEFAULT_DECLINE_TEXT);
}

TEST_F(PlayerQuestsTest, JunkIsForApprovedPlayerQuestsAtLevelFourAndDeletingRemovesTheRecord) {
    // With 0 approvals on the client, rita gets the approved lists of level 1 and not an approval
    // round, though the server's record holds 5.
    game::PlayerAttackComponent& me = playAs("rita", 0, 0);
    EXPECT_EQ(fetch(1), 1);
    auto givers = manager->getQuestGivers(2);
    ASSERT_EQ(givers.size(), 2u);
    engine.step(0.02);
    engine.step(0.02);
    auto* made = dynamic_cast<game::GenericQuestGiver*>(givers[0]);
    auto* official = dynamic_cast<game::GenericQuestGiver*>(givers[1]);
    ASSERT_TRUE(made && official);
    // Levels 3 and 4 are the two sides of the limit. The official quest stays without junk even at
    // level 4.
    me.setLevel(3);
    EXPECT_FALSE(made->offersJunk());
    me.setLevel(4);
    EXPECT_TRUE(made->offersJunk());
    EXPECT_FALSE(official->offersJunk());
    const std::string name = made->gameObject().name();
    made->confirmJunk();
    engine.step(0.02);
    EXPECT_EQ(engine.find(name), nullptr);
    // Marking a quest as junk also counts it as done for this player, so getQuestGivers will drop
    // it from now on.
    EXPECT_EQ(me.levelsCompleted, std::vector<std::string>{"u_1_3"});
    const auto junk = waitReceived(NetworkCore::ACTION_MARK_JUNK_QUEST);
    ASSERT_EQ(junk.size(), 1u);
    EXPECT_EQ(junk[0].getInt("level"), 1);
    EXPECT_EQ(junk[0].getInt("id"), 3);
    EXPECT_TRUE(pumpUntil([&] { return junkMarks(3) == std::vector<std::string>{"rita"}; }, 8000ms))
        << "the server keeps the mark";

    // rita reviews by her record, so her delete removes the quest on the server.
    official->deleteQuest();
    // The server decides by its own record of 5 approvals, not by the 0 the client was given, so
    // the deletion goes through.
    EXPECT_TRUE(pumpUntil([&] { return !questRecord(4).has_value(); }, 8000ms));
}

TEST_F(PlayerQuestsTest, TheServerKeepsOneJunkMarkAPlayerForApprovedPlayerQuestsFromLevelFour) {
    // rita stands at level 4 by the server's record; alice, by her record, at 1 whatever her client says.
    playAs("rita", 0, 0);
    // A second hub on the same server sends alice's mark, so the refusal can come from her record
    // and not from rita's.
    NetworkCore& alice = addHub("AliceHub", "alice");
    logIn(alice, true);
    struct Case {
        std::string what;
        NetworkCore* from;
        int level, id;
        bool good;
    };
    // The order matters: the second case repeats the first while its mark is stored, and it must
    // be answered as good without adding another.
    const Case cases[] = {
        {"an approved player-made quest", hub, 1, 3, true},
        {"the same mark again", hub, 1, 3, true},
        {"an official quest", hub, 1, 4, false},
        {"a quest awaiting approval", hub, 2, 7, false},
        {"no such quest", hub, 1, 99, false},
        {"a player below level 4", &alice, 1, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empty means no callback yet, which is kept apart from a refusal. A timeout or an answer
        // without a status counts as false.
        std::optional<bool> status;
        c.from->markJunkQuest(c.level, c.id, [&](bool timedOut, const gs::Object* a) {
            status = !timedOut && a && a->getBool("status").value_or(false);
        });
        ASSERT_TRUE(pumpUntil([&] { return status.has_value(); }, 8000ms));
        EXPECT_EQ(*status, c.good);
    }
    // Both good cases came from rita, so the table holds her name once; alice's refused mark left
    // nothing in it.
    EXPECT_EQ(junkMarks(3), std::vector<std::string>{"rita"}) << "one mark a player";
    EXPECT_TRUE(junkMarks(4).empty());
    EXPECT_TRUE(junkMarks(7).empty());
    EXPECT_TRUE(junkMarks(99).empty());
}

TEST_F(PlayerQuestsTest, TheQuestWindowOffersJunkOnlyWhereTheGiverDoesAndItsYesMarksTheQuest) {
    playAs("rita", 0, 0).setLevel(4);
    EXPECT_EQ(fetch(1), 1);
    auto givers = manager->getQuestGivers(2);
    ASSERT_EQ(givers.size(), 2u);
    engine.step(0.02);
    engine.step(0.02);
    auto window = [&]() -> game::QuestWindow* {
        engine::GameObject* o = engine.find(game::QuestWindow::OBJECT_NAME);
        return o ? o->getComponent<game::QuestWindow>() : nullptr;
    };
    auto openStory = [&](game::QuestGiver& g) {
        g.talk();
        // Started: its objects are found and it takes input.
        EXPECT_TRUE(pumpUntil([&] { return window() && window()->textLabel.get() && window()->isInputable(); }, 8000ms));
    };
    // The official quest's window has no junk button.
    openStory(*givers[1]);
    ASSERT_NE(window(), nullptr);
    ASSERT_NE(window()->junkButton.get(), nullptr);
    EXPECT_FALSE(window()->junkButton->activeSelf());
    // The handler is called directly, past the hidden button, to show that it does nothing when
    // the giver offers no junk.
    window()->onSpamClicked();
    engine.step(0.02);
    EXPECT_EQ(engine.find("ConfirmationUI"), nullptr);
    // The window is removed so that the next story opens one of its own; reuse of an open window
    // is tested separately further down.
    engine.destroyImmediate(&window()->gameObject());
    engine.step(0.02);

    const std::string name = givers[0]->gameObject().name();
    openStory(*givers[0]);
    ASSERT_TRUE(window() && window()->junkButton.get());
    EXPECT_TRUE(window()->junkButton->activeSelf());
    // The open window serves the next page, whose opener offers no junk: the button goes, and so do the
    // previous page's actions.
    game::QuestWindow* reused = game::QuestWindow::findOrOpen();
    ASSERT_EQ(reused, window());
    EXPECT_FALSE(reused->junkButton->activeSelf());
    // If the old actions stayed, a click on the next page would accept, decline or mark the
    // previous giver's quest.
    EXPECT_FALSE(reused->onSpam || reused->onAccept || reused->onDecline);
    // Talking again fills the emptied window with this giver's page, which brings the junk button
    // and its action back.
    openStory(*givers[0]);
    ASSERT_EQ(window(), reused);
    EXPECT_TRUE(window()->junkButton->activeSelf());
    window()->onSpamClicked();
    game::ConfirmationUI* box = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        engine::GameObject* o = engine.find("ConfirmationUI");
        box = o ? o->getComponent<game::ConfirmationUI>() : nullptr;
        // The box exists before it takes clicks, so the wait is for isReady and not just for the
        // object.
        return box && box->isReady;
    }, 8000ms));
    EXPECT_TRUE(log.contains("displayNGuiText: markSpamConfirmation"));
    box->clickedOK();
    // The name was saved earlier because the giver itself may not be touched once it is removed.
    EXPECT_TRUE(pumpUntil([&] { return engine.find(name) == nullptr && window() == nullptr; }, 8000ms))
        << "the yes removes the giver and closes the window";
    EXPECT_TRUE(pumpUntil([&] { return junkMarks(3) == std::vector<std::string>{"rita"}; }, 8000ms));
    EXPECT_TRUE(pumpUntil([&] { return log.contains("displayNGuiText: markedJunk"); }, 8000ms));
}

TEST_F(PlayerQuestsTest, GiversWearTheirQuestsLookAndStandWhereTheQuestSays) {
    playAs("alice", 0, 0);
    EXPECT_EQ(fetch(1), 1);
    auto givers = manager->getQuestGivers(2);
    ASSERT_EQ(givers.size(), 2u);
    // The giver is moved before the steps, and the quest is expected to pick up the new place as
    // its giverPosition.
    givers[0]->transform().setPosition({4, 0, 2});
    engine.step(0.02);
    engine.step(0.02);
    EXPECT_FALSE(log.contains("has no body to wear the writer's look"));
    auto* body = givers[0]->transform().find("model")->gameObject().getComponent<game::BreakableProp>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getCharacterSettings(), "look3") << "the writer's look";
    // The cast is to a reference, so a quest of another type throws and fails the test instead of
    // giving null.
    auto& quest = dynamic_cast<game::GenericQuest&>(*manager->quests[0]);
    EXPECT_EQ(quest.giverPosition, glm::vec3(4, 0, 2));

    // A quest template names its giver's body mesh; an arcade quest without one wears one of the util's.
    engine.resources().registerTemplate("misc/Riddle", {{"name", "Riddle"},
                                                         {"components", {{{"type", "ArcadeQuest"},
                                                                          {"fields", {{"giverMesh", "RiddleBody"},
                                                                                      {"storyTexts", {"mine"}}}}}}}});
    auto* riddle = game::ZELUtil::instantiate<game::ArcadeQuest>("Riddle");
    ASSERT_NE(riddle, nullptr);
    auto& bare = engine.createObject("Bare").addComponent<game::ArcadeQuest>();
    // Two meshes are enough to show that the fallback comes from this list; the check below
    // accepts either of them.
    game::ZELUtil::getInstance()->APCMeshes = {engine::Mesh::named("Apc1"), engine::Mesh::named("Apc2")};
    // Finds the renderer again on each call, so the mesh is read as it is after the latest
    // applyGiverLook.
    auto bone = [&] {
        return givers[1]->transform().find(game::GenericQuest::GIVER_BONE)->gameObject().getComponent<engine::SkinnedMeshRenderer>();
    };
    ASSERT_NE(bone(), nullptr);
    riddle->applyGiverLook(*givers[1]);
    EXPECT_EQ(bone()->sharedMesh(), engine::Mesh::named("RiddleBody"));
    EXPECT_EQ(riddle->storyTexts, std::vector<std::string>{"mine"}) << "its own story is kept";
    bare.applyGiverLook(*givers[1]);
    ASSERT_NE(bone()->sharedMesh(), nullptr);
    EXPECT_THAT(bone()->sharedMesh()->name, testing::AnyOf("Apc1", "Apc2"));
    // A quest without story texts receives two: a question from arcQ1 to arcQ10 and the fixed
    // answer arcA1. The pattern must match the whole text, so arcQ0 or arcQ11 would fail.
    ASSERT_EQ(bare.storyTexts.size(), 2u);
    EXPECT_THAT(bare.storyTexts[0], testing::MatchesRegex("arcQ([1-9]|10)"));
    EXPECT_EQ(bare.storyTexts[1], "arcA1");
}

// The maker on loopback: the name check, the submit with the built story, the item spent and the state saved
// once the server took it, the score when its box is closed; a taken name spends nothing.
TEST_F(PlayerQuestsTest, TheMakerSubmitsToTheServerThenSpendsItsItemAndReportsTheScore) {
    auto device = std::make_shared<phone::Phone>();
    game::PlatformServices::resetRun();
    game::PlatformServices::setPhone(device);
    game::ZELUtil::getDevConfig()->isAmazonVersion = true;
    // The test leaves levelInput unfilled, yet the saved record is expected at level 3, the value
    // given here.
    game::UnAuthedNetwork::questGiverLevels = "3";
    game::GameStart::loggedInUserName = "alice";
    game::PlayerAttackComponent& me = playAs("alice", 0, 0);
    auto& maker = makeItem<game::QuestMaker>("Quest Maker", std::string("QM-1"));
    // Starting with 2 lets one submit leave a countable 1, which the taken name must then leave
    // unchanged.
    maker.setCount(2);
    me.itemList.emplace_back(&maker);
    maker.owner = engine::Ref<game::AttackComponent>(&me);

    // The controls are created once, under the names the form uses, and outlive it. The second
    // opening therefore submits the same values without typing them again.
    std::map<std::string, ui::UIInput*> inputs;
    std::map<std::string, ui::UIPopupList*> popups;
    for (const char* name : {"questNameInput", "levelInput", "storyTextInput"})
        inputs[name] = &engine.createObject(name).addComponent<ui::UIInput>();
    for (const char* name : {"boyCountPopup", "girlCountPopup", "zombieCountPopup", "manCountPopup", "womanCountPopup", "locationPopup"})
        popups[name] = &engine.createObject(name).addComponent<ui::UIPopupList>();
    // The item's use opens a form of its own each time.
    game::QuestMakerUI* screen = nullptr;
    auto open = [&] {
        screen = &engine.createObject("QuestMakerUI").addComponent<game::QuestMakerUI>();
        // The item is attached before the first step, so the form has it when it starts up.
        screen->makerItem = engine::Ref<game::QuestMaker>(&maker);
        engine.step(0.02);
        engine.step(0.02);
    };
    open();
    const std::string story = "A long walk through the ward to find the lost keys of the night nurse, " + std::string(60, 'k');
    // The spaces around the name are deliberate: the record is later found under "Lost Keys", so
    // the name must be trimmed before it is stored.
    inputs["questNameInput"]->setValue("  Lost Keys ");
    inputs["storyTextInput"]->setValue(story);
    popups["boyCountPopup"]->setValue("3");
    for (const char* other : {"girlCountPopup", "zombieCountPopup", "manCountPopup", "womanCountPopup"}) popups[other]->setValue("0");
    popups["locationPopup"]->setValue("Ward");

    // Presses OK on the box of that name once it takes it.
    auto ok = [&](const char* boxName) {
        game::MessageBoxBase* box = nullptr;
        EXPECT_TRUE(pumpUntil([&] {
            engine::GameObject* o = engine.find(boxName);
            box = o ? o->getComponent<game::MessageBoxBase>() : nullptr;
            // A box that was already answered may still be found by name. Skipping closed ones
            // keeps the second OK from landing on the first text.
            return box && box->isReady && !box->closed;
        }, 8000ms)) << boxName;
        if (box) box->clickedOK();
    };
    auto save = [&] {
        // The form is made to take input first, so the save click is not lost.
        screen->setInputable(true);
        engine.step(0.02);
        screen->onSaveClicked();
        // Two texts, one OK each; the second is the yes.
        ok("ConfirmationUI");
        engine.step(0.02);
        ok("ConfirmationUI");
    };
    save();
    ASSERT_TRUE(pumpUntil([&] { return log.contains("displayNGuiText: questSubmitted"); }, 8000ms));
    EXPECT_EQ(received(18).size(), 1u);
    // 18 is the name check and 17 the submit, so a free name causes one of each.
    ASSERT_EQ(received(17).size(), 1u);
    EXPECT_EQ(maker.getCount(), 1) << "the item is spent once the server took the quest";
    EXPECT_EQ(me.questsCreated, 1);
    EXPECT_FALSE(waitReceived(game::NetworkCore::ACTION_SAVE_STATE).empty()) << "and the state saved";
    EXPECT_TRUE(device->gameService().scores().empty()) << "the score waits for the box";
    ok("MessageUI");
    EXPECT_TRUE(pumpUntil([&] { return !device->gameService().scores().empty(); }, 8000ms));
    // The score sent is the number of quests created, which is 1 after this first submit.
    EXPECT_EQ(device->gameService().scores().back(), (std::pair<std::string, std::int64_t>{"lb-quests", 1}));

    std::optional<nlohmann::json> record;
    // The test does not know the id the new quest received, so it goes through all stored quests
    // and picks the one with the typed name.
    for (const std::string& id : server->store().keys("quest"))
        if (auto r = questRecord(std::stoi(id)); r && r->value("name", "") == "Lost Keys") record = r;
    ASSERT_TRUE(record);
    EXPECT_EQ(record->value("writer", ""), "alice");
    EXPECT_EQ(record->value("level", 0), 3);
    EXPECT_EQ(record->value("boys", 0), 3);
    EXPECT_FALSE(record->value("approved", true));
    // The stored story is more than the typed text: a header with the writer comes before it and a
    // line with the chosen location after it, parted by "==>".
    EXPECT_EQ(record->value("story", ""), "[00ff00]alice==>[-] ([7094FF]Made by player[-])  " + story +
                                              "==>[00ff00]Location - [-] [00ffff]Ward[-] (Look on your map to find the quest location)");

    // The same name again: the server says it is taken, nothing is spent.
    for (auto* box : engine.findObjectsOfType<game::MessageUI>()) engine.destroyImmediate(&box->gameObject());
    game::ZELUtil::getInstance()->setCurrentActiveUI(nullptr);
    // The log is emptied so that the wait below can only be met by a message from the second
    // attempt.
    log.clear();
    open();
    save();
    EXPECT_TRUE(pumpUntil([&] { return log.contains("displayNGuiText: questNameUsed"); }, 8000ms));
    // Still the one submit from before: a taken name stops the process at the check, so neither a
    // quest nor an item is used up.
    EXPECT_EQ(received(17).size(), 1u);
    EXPECT_EQ(maker.getCount(), 1);
    ok("MessageUI");
    EXPECT_TRUE(pumpUntil([&] { return screen->isInputable(); }, 8000ms)) << "the form is the player's again";

    // These settings are static and would carry over into other tests, so they are put back here.
    game::ZELUtil::getDevConfig()->isAmazonVersion = false;
    game::PlatformServices::resetRun();
    game::UnAuthedNetwork::questGiverLevels.clear();
    game::GameStart::loggedInUserName.clear();
}

TEST(GenericQuestCounts, BeatenEnemiesLowerBothCountsAndZeroCompletesUnlessKeptGoing) {
    // This test needs no server or player, so it uses a bare engine instead of the fixture and
    // registers the quest types itself.
    engine::Engine eng;
    game::registerSceneQuestTypes();
    auto& q = eng.createObject("u_1_1").addComponent<game::GenericQuest>();
    q.objectCount = 2;
    // Both counters start at 2 so that the first call can be seen to lower them together.
    q.questObjectsSpawned = 2;
    // True keeps the quest going, so a count that reaches 0 this way does not complete it.
    q.onQuestObjectDone(true);
    EXPECT_EQ(q.objectCount, 1);
    EXPECT_EQ(q.questObjectsSpawned, 1);
    q.onQuestObjectDone(true);
    EXPECT_EQ(q.objectCount, 0);
    EXPECT_FALSE(q.completed) << "kept going";
    // The count is already 0 here: this call must not take it to -1, and passing false is what
    // lets the quest complete.
    q.onQuestObjectDone(false);
    EXPECT_EQ(q.objectCount, 0) << "never below 0";
    EXPECT_TRUE(q.completed);
}

} // namespace
} // namespace features_test
