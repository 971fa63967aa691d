// Story quests from the stand-in server: the quest document and its text rule, the giver's request loop on
// loopback, the quest's states with their stories and declines, and the enemies a party must defeat.

#include "FeatureFixture.h"

#include "actors/NPCAttackComponent.h"
#include "actors/NPCPool.h"
#include "actors/NPCSpawnBiom.h"
#include "actors/NetworkedNPC.h"
#include "actors/ZELMMOItem.h"
#include "core/RemoteContent.h"
#include "core/InfirmaryInitializer.h"
#include "quests/goals/GoalScreens.h"
#include "quests/NewQuest.h"
#include "quests/ZELTutorialManager.h"
#include "services/PlatformServices.h"

#include <phone/Phone.h>
#include "quests/server/NewQuestGiver.h"
#include "quests/server/QuestWindow.h"
#include "social/PlayerInfoUI.h"
#include "social/ScoreItem.h"
#include "ui/GenericListUI.h"
#include "world/interaction/Interactor.h"


#include <nlohmann/json.hpp>
#include <ui/SimInput.h>
#include <ui/Toolkit.h>

#include <set>

namespace features_test {
namespace {

using game::NewQuest;
using game::NewQuestGiver;
using game::QuestDialog;
using game::QuestDocument;
using json = nlohmann::json;

// Follows story quests from their JSON document to the reward: parsing, text choice, the giver
// that asks for a quest, the quest window, the fight, the ranking and the wrap-up. Plain tests
// cover the document and text rules; the rest run a client and server on loopback with a scene, a
// bound player and seeded quest records. Control usually goes from giver to quest to window, and
// the tests push it on with accept, decline or reported kills. Much of the state is static (answer
// counts, home base, level loader, enemy pool), so fixtures and tests reset it. Conditions are
// awaited while game time runs, because windows and travel have delays.
json entry(std::string name, std::string text = "", bool isUI = true) {
    return {{"isUI", isUI}, {"storyName", std::move(name)}, {"storyText", std::move(text)}};
}

// A complete document that parses as it stands; tests change or remove one thing at a time.
// Difficulty is given as text here, which the reader must accept as well as a number. isQuestDrop
// and the isCanDecline entries are left out so that their defaults show.
json document() {
    return {{"startStories", json::array({entry("Nurse", "Help me==>please"), entry("Nurse", "Go on")})},
            {"duringStories", json::array({entry("Here", "Fight")})},
            {"endStories", json::array({entry("Done", "Thanks")})},
            {"npcList", json::array({"Thug", "Bully"})},
            {"questName", "Rounds"},
            {"difficulty", "1.5"},
            {"location", "Ward"},
            {"sceneToGotoAFter", "Ward"},
            {"isGotoSceneAfter", false},
            {"giver", "NurseBody"}};
}

// ---- the document and the text rule

TEST(QuestDocumentRead, DefaultsAndTypesAsTheDocumentTableSays) {
    auto doc = QuestDocument::read(document().dump());
    ASSERT_TRUE(doc);
    const NewQuest::Config& c = doc->config;
    EXPECT_TRUE(c.isQuestDrop) << "absent isQuestDrop is true";
    EXPECT_FALSE(c.isExitSceneAfter);
    EXPECT_FLOAT_EQ(c.difficulty, 1.5f);
    EXPECT_EQ(c.npcList, (std::vector<std::string>{"Thug", "Bully"}));
    // Without a value of their own, start and during entries can be declined and end entries
    // cannot. The second half turns both settings round: the start entry obeys, the end entry does
    // not.
    EXPECT_TRUE(c.startStories[0]->isCanDecline);
    EXPECT_TRUE(c.duringStories[0]->isCanDecline);
    EXPECT_FALSE(c.endStories[0]->isCanDecline);
    EXPECT_EQ(doc->giver, "NurseBody");

    json d = document();
    d["difficulty"] = 1.5;
    d["endStories"][0]["isCanDecline"] = true;
    d["startStories"][0]["isCanDecline"] = false;
    d["isQuestDrop"] = false;
    auto other = QuestDocument::read(d.dump());
    ASSERT_TRUE(other);
    EXPECT_FLOAT_EQ(other->config.difficulty, 1.5f) << "number and text give the same difficulty";
    EXPECT_FALSE(other->config.endStories[0]->isCanDecline) << "an end entry is never declinable";
    EXPECT_FALSE(other->config.startStories[0]->isCanDecline);
    EXPECT_FALSE(other->config.isQuestDrop);
}

TEST(QuestDocumentRead, ABrokenDocumentMakesNoQuest) {
    // Gives the valid document short of one required key, so a refusal can have no other cause.
    const auto without = [](const char* key) {
        json d = document();
        d.erase(key);
        return d.dump();
    };
    // The key is there, but its text is not a number, which is refused just as a missing key is.
    json wrongType = document();
    wrongType["difficulty"] = "hard";
    json badEntry = document();
    badEntry["startStories"][0].erase("isUI");
    // The first three texts are not JSON objects at all; two of them are still valid JSON, so
    // parsing alone is not enough to accept a document.
    for (const std::string& text : {std::string("[1,2]"), std::string("not json"), std::string("\"text\""),
                                    without("startStories"), without("npcList"), without("giver"),
                                    without("difficulty"), without("isGotoSceneAfter"), wrongType.dump(),
                                    badEntry.dump()}) {
        SCOPED_TRACE(text.substr(0, 60));
        EXPECT_FALSE(QuestDocument::read(text));
    }
}

TEST(QuestTextRule, AlternativesRangesAndPlainBrackets) {
    struct Case {
        std::string text, fixed;
        std::set<std::string> allowed;
    };
    // Commas separate alternatives, of which one is taken. With the same range twice, the last
    // place gets the number and the earlier one is cut out, leaving two spaces: "Beat  now 3". A
    // fixed number wins even outside the range, as 7 does for 2 to 4. Brackets that hold no rising
    // or equal number range stay as text, so colour codes survive.
    const Case cases[] = {
        {"", "", {""}},
        {"Hi,Hello,Hey", "", {"Hi", "Hello", "Hey"}},
        {"Beat [2-4]", "", {"Beat 2", "Beat 3", "Beat 4"}},
        {"Beat [2-4] now [2-4]", "", {"Beat  now 2", "Beat  now 3", "Beat  now 4"}},
        {"Beat [2-4]", "7", {"Beat 7"}},
        {"[FF0000]red[-] text", "", {"[FF0000]red[-] text"}},
        {"Beat [5-2]", "", {"Beat [5-2]"}},
        {"Beat [a-b]", "", {"Beat [a-b]"}},
        {"Beat [3-3]", "", {"Beat 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The choice is random, so each text is tried twenty times. This shows that nothing
        // outside the allowed set comes up, not that each allowed text does.
        for (int i = 0; i < 20; ++i) {
            QuestDialog d;
            // Set before the text, because the range is resolved while the text is being set.
            d.fixedNumber = c.fixed;
            d.setStoryText(c.text);
            EXPECT_TRUE(c.allowed.contains(d.storyText)) << d.storyText;
        }
    }
}

TEST(HomeBase, TheHomeBaseIsANamePrefixAndNothingBeforeItIsSet) {
    using game::InfirmaryInitializer;
    struct Case {
        std::string home, scene;
        bool expected;
    };
    // A longer scene name still matches, a shorter or differently begun one does not. An empty
    // home must match nothing, although an empty prefix would by plain comparison fit each scene.
    const Case cases[] = {
        {"BD_Infirmary", "BD_Infirmary", true},   {"BD_Infirmary", "BD_Infirmary_2", true},
        {"BD_Infirmary", "BD_Infirmar", false},   {"BD_Infirmary", "", false},
        {"BD_Infirmary", "BD_VrkInfirmary", false}, {"", "BD_Infirmary", false},
        {"", "", false},
    };
    // The home base is shared by the whole run, so its old value is put back after the table.
    const std::string before = InfirmaryInitializer::HOME_BASE_SCENE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.home + " / " + c.scene);
        InfirmaryInitializer::HOME_BASE_SCENE = c.home;
        EXPECT_EQ(InfirmaryInitializer::isHomeBaseScene(c.scene), c.expected);
    }
    InfirmaryInitializer::HOME_BASE_SCENE = before;
}

// ---- on loopback

class ServerQuestTest : public FeatureFixture {
protected:
    // Starts from a known home base and an answer count of zero, both static. The scenes are
    // registered because a quest does not travel to a scene the client lacks; "BD_Infirmary" is
    // where the mall home base leads.
    void SetUp() override {
        FeatureFixture::SetUp();
        freshUtilityService();
        NewQuestGiver::questAnswers = 0;
        game::InfirmaryInitializer::HOME_BASE_SCENE = game::InfirmaryInitializer::MALL;
        for (const char* scene : {"Ward", "BD_Infirmary", "Hall"}) engine.scenes().registerScene(scene, [](engine::Scene&) {});
        engine.scenes().loadScene("Ward");
        engine.step(0.02);
    }
    void TearDown() override {
        // Quests are removed at once and before the base teardown, while the engine and the
        // connection they work with still stand.
        for (NewQuest* q : engine.findObjectsOfType<NewQuest>(true)) engine.destroyImmediate(&q->gameObject());
        FeatureFixture::TearDown();
        game::ZELUtil::resetRun();
    }
    // The document is stored under scene and track, with the quest id in front of the JSON. The
    // ranks are times in milliseconds: 61500 later shows as 61s and 90000 as 90s. Dana has no time
    // and so gets no row.
    void seed(servers::game::Store& store) override {
        const auto text = [&](std::string_view scope, std::string_view key, const std::string& value) {
            store.put(scope, key, gs::Bytes(value.begin(), value.end()));
        };
        text("questDoc", "Ward|main", "story/t1b_0003|" + doc.dump());
        text("questRanks", "story/t1b_0003", "bob:61500|carl:90000|dana");
    }

    // Gives the player an interactor as well, and makes the hub and the utility cache share the
    // one component.
    game::PlayerAttackComponent& bindPlayer(NetworkCore& h) {
        auto& p = h.gameObject().addComponent<game::PlayerAttackComponent>();
        p.nickName = h.playerName;
        p.interactor = engine::Ref<game::PlayerInteractor>(&h.gameObject().addComponent<game::PlayerInteractor>());
        h.player = engine::Ref<game::PlayerAttackComponent>(&p);
        game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(&p);
        return p;
    }
    // The track is set before the engine steps again, so the giver's first request already names
    // it.
    NewQuestGiver& addGiver(const std::string& track) {
        auto& g = engine.createObject("Giver").addComponent<NewQuestGiver>();
        g.track = track;
        return g;
    }
    // Game time runs on while the hub is pumped, until the condition holds.
    bool until(const std::function<bool()>& done) { return pumpUntil(done, 8000ms); }
    game::QuestWindow* window() {
        engine::GameObject* o = engine.find(game::QuestWindow::OBJECT_NAME);
        return o ? o->getComponent<game::QuestWindow>() : nullptr;
    }
    // Presses accept once the window takes input.
    void accept() {
        // Waits for input as well as for the window, since a window that takes no input ignores
        // the click. The step afterwards lets the quest act on it.
        ASSERT_TRUE(until([&] { return window() && window()->isInputable(); }));
        window()->onAcceptClicked();
        engine.step(0.02);
    }

    // Built together with the fixture, so it is ready by the time the seeding writes it to the
    // store.
    const json doc = document();
};

TEST_F(ServerQuestTest, TheGiverAsksForItsTrackAndTellsTheStartStoryInTheQuestWindow) {
    NetworkCore& h = connect();
    bindPlayer(h);
    NewQuestGiver& giver = addGiver("main");
    ASSERT_TRUE(until([&] { return giver.quest.get() != nullptr; }));
    auto asked = received(NetworkCore::ACTION_GET_QUEST);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(*asked[0].getText("scene"), "Ward");
    EXPECT_EQ(*asked[0].getText("track"), "main");
    NewQuest& q = *giver.quest;
    // The quest object is named after the track, and the short id is the part of the quest id
    // behind the slash.
    EXPECT_EQ(q.gameObject().name(), "NewQuestmain");
    EXPECT_EQ(q.shortId, "t1b_0003");
    EXPECT_EQ(NewQuestGiver::questAnswers, 1);

    giver.talkToGiver();
    ASSERT_TRUE(until([&] { return window() != nullptr; }));
    engine.step(0.02);
    EXPECT_EQ(window()->title, "Nurse");
    ASSERT_NE(window()->textLabel.get(), nullptr);
    EXPECT_EQ(window()->textLabel->text(), "Help me\n\nplease") << "\"==>\" is a blank line at start";
    // The index stands at 1 because the first entry has been shown. A second touch must not tell
    // the next entry over the open window.
    giver.talkToGiver();
    EXPECT_EQ(q.storyIndex, 1) << "touching again while the story is told does nothing";
}

TEST_F(ServerQuestTest, AnEmptyAnswerHidesTheGiverAndCounts) {
    NetworkCore& h = connect();
    bindPlayer(h);
    NewQuestGiver& giver = addGiver("nothingHere");
    ASSERT_TRUE(until([&] { return !giver.isVisible; }));
    // An answer without a quest is still an answer, so the count goes up although there is nothing
    // to offer.
    EXPECT_EQ(NewQuestGiver::questAnswers, 1);
    EXPECT_EQ(giver.quest.get(), nullptr);
    // Compared with a later count and not with one, as the giver may have asked more than once
    // before it was hidden.
    const std::size_t asked = received(NetworkCore::ACTION_GET_QUEST).size();
    advance(3);
    flush();
    EXPECT_EQ(received(NetworkCore::ACTION_GET_QUEST).size(), asked) << "a hidden giver asks no more";
}

TEST_F(ServerQuestTest, APartyMemberWhoIsNotTheLeaderStartsNothing) {
    NetworkCore& h = connect();
    auto& p = bindPlayer(h);
    // With bob leading, this player is a mere member: the quest arrives, but talking opens no
    // window and the story stays at its beginning.
    p.partLeader = "bob";
    NewQuestGiver& giver = addGiver("main");
    ASSERT_TRUE(until([&] { return giver.quest.get() != nullptr; }));
    giver.talkToGiver();
    engine.step(0.02);
    EXPECT_EQ(giver.quest->storyIndex, 0);
    EXPECT_EQ(window(), nullptr);
}

TEST_F(ServerQuestTest, DeclinesResetTheQuestAndADuringDeclineWithExitGoesHome) {
    NetworkCore& h = connect();
    auto& p = bindPlayer(h);
    std::vector<std::string> travels;
    (void)p;
    NetworkCore::loadLevel = [&](std::string_view scene) { travels.emplace_back(scene); };
    NewQuestGiver& giver = addGiver("main");
    ASSERT_TRUE(until([&] { return giver.quest.get() != nullptr; }));
    NewQuest& q = *giver.quest;
    // Switched on for both declines, so the difference in travel comes from the quest's state and
    // not from this flag.
    q.isExitSceneAfter = true;
    giver.talkToGiver();
    ASSERT_TRUE(until([&] { return window() && window()->isInputable(); }));
    window()->onDeclineClicked();
    EXPECT_EQ(q.state, NewQuest::State::OFFERED);
    EXPECT_EQ(q.storyIndex, 0);
    EXPECT_TRUE(travels.empty()) << "a start decline only resets";

    // Puts the quest into its during story by hand, without the fight. The title is part of the
    // wait because the window of the first decline may still be open.
    q.state = NewQuest::State::DURING;
    q.storyIndex = 0;
    q.showNextStory();
    ASSERT_TRUE(until([&] { return window() && window()->isInputable() && window()->title == "Here"; }));
    window()->onDeclineClicked();
    EXPECT_EQ(q.state, NewQuest::State::OFFERED);
    // The travel leaves once the window has closed, a second later.
    ASSERT_TRUE(until([&] { return !travels.empty(); }));
    // The hook refers to a local list, so it is taken away before the test ends.
    NetworkCore::loadLevel = nullptr;
    EXPECT_EQ(travels, std::vector<std::string>{"BD_Infirmary"});
}

TEST_F(ServerQuestTest, APartyFightsEveryEnemyOncePerMemberAndTheRankingFollowsTheEnd) {
    NetworkCore& h = connect();
    auto& p = bindPlayer(h);
    // Two members and the player make three, and each of the two enemy names is needed once per
    // head: 2 x 3 = 6 targets.
    p.partyMembers = std::vector<std::string>{"bob", "carl"};
    p.partLeader = h.playerName;
    NewQuestGiver& giver = addGiver("main");
    ASSERT_TRUE(until([&] { return giver.quest.get() != nullptr; }));
    // A checked reference, since the quest object may go away on its own while the test runs on.
    engine::Ref<NewQuest> q(giver.quest.get());
    giver.talkToGiver();
    // One accept for each of the two start entries; the second closes the story and begins the
    // fight.
    accept();
    accept();   // the start story's end accepts; in the quest's location the fight starts at once
    EXPECT_EQ(q->state, NewQuest::State::ACCEPTED);
    EXPECT_EQ(q->remainingTargets.size(), 6u) << "two names, three copies";
    EXPECT_FALSE(giver.isVisible);
    auto invites = waitReceived(NetworkCore::ACTION_SEND_PARTY_QUEST_INVITE);
    EXPECT_EQ(invites[0].getInt("npcCount"), 6);
    EXPECT_EQ(*invites[0].getText("sceneName"), "Ward");
    EXPECT_EQ(*waitReceived(NetworkCore::ACTION_START_QUEST)[0].getText("id"), "t1b_0003");

    // Three thugs and two bullies fall out of three of each, which leaves one bully. The stranger
    // is on no list and changes nothing.
    for (const char* name : {"Thug", "Thug", "Bully", "Bully", "Thug"}) q->onNpcKilled(name);
    q->onNpcKilled("Stranger");
    EXPECT_EQ(q->remainingTargets, std::vector<std::string>{"Bully"}) << "a kill removes one entry of its name";
    q->onNpcKilled("Bully");
    ASSERT_TRUE(until([&] { return q->state == NewQuest::State::ENDING; }));
    accept();   // the end story's last entry reports completion
    auto reward = waitReceived(NetworkCore::ACTION_GET_QUEST_REWARD);
    EXPECT_EQ(*reward[0].getText("quest"), "story/t1b_0003");
    ASSERT_TRUE(until([&] { return engine.findObjectOfType<game::GenericListUI>() != nullptr; }));
    game::GenericListUI* list = engine.findObjectOfType<game::GenericListUI>();
    engine.step(0.02);
    std::vector<std::string> rows;
    game::ScoreItem* bobRow = nullptr;
    // Reads the rows as the player would see them, header included. The column labels may be
    // absent, which shows as a question mark and not as a crash.
    for (game::GenericListItem* row : list->rows()) {
        auto* b = dynamic_cast<game::ScoreItem*>(row);
        const auto text = [](const engine::Ref<game::ZELText>& l) { return l ? l->getText() : std::string("?"); };
        if (!b) continue;
        rows.push_back(text(b->nameLabel) + " " + text(b->secondLabel) + " " + text(b->thirdLabel));
        if (b->rowKey == "bob") bobRow = b;
    }
    // The server ranks this player's own time (a few seconds) first.
    EXPECT_EQ(rows, (std::vector<std::string>{"Player Time #", h.playerName + " " + rows.at(1).substr(h.playerName.size() + 1),
                                              "bob 61s #2", "carl 90s #3"}))
        << "names and times are read to the shorter list";
    EXPECT_EQ(rows.at(1).substr(0, h.playerName.size() + 1), h.playerName + " ");
    EXPECT_TRUE(rows.at(1).ends_with("s #1"));
    ASSERT_NE(bobRow, nullptr);
    // The row is picked by its key and not by position, so the profile that opens must come from
    // the row's own data.
    bobRow->onClick();
    engine.step(0.02);
    auto* profile = engine.findObjectOfType<game::PlayerInfoUI>();
    ASSERT_NE(profile, nullptr) << "touching a row opens that player's profile";
    EXPECT_EQ(profile->playerName, "bob");
}

TEST_F(ServerQuestTest, AQuestWithoutEnemiesGoesFromItsDuringStoryToTheReward) {
    NetworkCore& h = connect();
    bindPlayer(h);
    NewQuestGiver& giver = addGiver("main");
    ASSERT_TRUE(until([&] { return giver.quest.get() != nullptr; }));
    NewQuest& q = *giver.quest;
    // Emptied after the quest arrived, so a loaded quest scene has nothing to fight and goes
    // straight to the during story.
    q.npcList.clear();
    q.state = NewQuest::State::ACCEPTED;
    q.onQuestSceneLoaded();
    EXPECT_EQ(q.state, NewQuest::State::DURING);
    accept();
    // Accepting the one during entry is enough to ask for the reward.
    waitReceived(NetworkCore::ACTION_GET_QUEST_REWARD);
    EXPECT_TRUE(received(NetworkCore::ACTION_START_QUEST).empty()) << "no fight, no start request";
    EXPECT_NE(q.state, NewQuest::State::ENDING) << "the end story is not told";
}

TEST_F(ServerQuestTest, CountScalingByPlayerLevel) {
    NetworkCore& h = connect();
    auto& p = bindPlayer(h);
    struct Case {
        int level;
        std::size_t names, expected;
    };
    // At level 35 a list of 20 grows to 23. A list of 24 would grow past the limit and stops at
    // 25, and one of 25 stays. At level 9 nothing is added.
    for (const Case& c : {Case{35, 20, 23}, Case{35, 24, 25}, Case{35, 25, 25}, Case{9, 20, 20}}) {
        SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.names));
        // The level must be set before the quest is configured, because the list is scaled at that
        // moment.
        p.setLevel(c.level);
        auto& q = engine.createObject("Q").addComponent<NewQuest>();
        NewQuest::Config config;
        config.npcList.assign(c.names, "Thug");
        config.isScaleNPCCountToPlayer = true;
        q.configure(std::move(config));
        EXPECT_EQ(q.npcList.size(), c.expected);
    }
}

} // namespace
} // namespace features_test

namespace features_test {
namespace {

TEST_F(ServerQuestTest, SpawningWaitsAtTheCapAndAFallenEnemyIsCountedOnce) {
    game::registerActorTypes();
    // The pool's state is static, so what an earlier test left is cleared before a new pool is
    // made.
    game::NPCPool::resetRun();
    engine.createObject("NPCPool").addComponent<game::NPCPool>();
    // Enemies need tagged places to appear at. Without such spots the fight would have nowhere to
    // put them.
    for (float x : {-5.0f, 5.0f}) {
        engine::GameObject& spot = engine.createObject("Spot");
        spot.setTag(game::NPCSpawnBiom::SPAWN_SPOT_TAG);
        spot.transform().setPosition({x, 2.5f, 10});
    }
    NetworkCore& h = connect();
    auto& p = bindPlayer(h);
    p.partyMembers = std::vector<std::string>{"bob"};
    auto& q = engine.createObject("Q").addComponent<NewQuest>();
    NewQuest::Config config;
    config.npcList = {"Thug", "Bully"};
    config.location = "Ward";
    q.configure(std::move(config));
    q.startQuestFight();
    // Two names for a party of two make four targets, known as soon as the fight starts and before
    // an enemy has appeared.
    EXPECT_EQ(q.remainingTargets.size(), 4u);
    advance(6, 0.1);
    game::NPCPool* pool = game::NPCPool::get();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->getNetworkedNPCCount(), 4) << "two names, two copies: up to four at a time";
    // Three more seconds without a change show that spawning has stopped and was not merely slow.
    advance(3, 0.1);
    ASSERT_EQ(pool->getNetworkedNPCCount(), 4) << "no more while the cap is reached";
    std::vector<game::NetworkedNPC*> live = pool->getNetworkedNPCs();

    // One falls (beaten by nobody in particular: a quest enemy counts however it fell), once.
    auto* npc = live[0]->gameObject().getComponent<game::NPCAttackComponent>();
    ASSERT_NE(npc, nullptr);
    const std::string name = npc->gameObject().name();
    npc->kill();
    advance(12, 0.1);   // the body sinks, then goes back to the pool
    // Twelve seconds cover the fall and the return to the pool. If either step counted again, the
    // list would be shorter than three; the fallen name must still be there once of its two.
    EXPECT_EQ(q.remainingTargets.size(), 3u);
    EXPECT_EQ(std::count(q.remainingTargets.begin(), q.remainingTargets.end(), name), 1);

    p.isDead = true;
    // Goes over a copy, because each reported kill removes an entry from the list itself. The list
    // empties, but the ending is reached by the quest's tick, which a dead player does not get.
    for (const std::string left : std::vector<std::string>(q.remainingTargets)) q.onNpcKilled(left);
    advance(2, 0.1);
    EXPECT_NE(q.state, NewQuest::State::ENDING) << "a dead player's quest ticks no more";
}

TEST_F(ServerQuestTest, TheScenesOwnCrowdNeitherFillsTheCapNorStandsForTheQuestsEnemies) {
    game::registerActorTypes();
    game::NPCPool::resetRun();
    engine.createObject("NPCPool").addComponent<game::NPCPool>();
    engine::GameObject& spot = engine.createObject("Spot");
    spot.setTag(game::NPCSpawnBiom::SPAWN_SPOT_TAG);
    spot.transform().setPosition({0, 2.5f, 10});
    NetworkCore& h = connect();
    auto& p = bindPlayer(h);
    // The scene's spawn list brought a thug and a bully before the quest began.
    for (const char* crowd : {"Thug", "Bully"}) ASSERT_NE(game::NPCSpawnBiom::spawnQuestNPC(crowd, nullptr, -1, false), nullptr);
    game::NPCPool* pool = game::NPCPool::get();
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->getNetworkedNPCCount(), 2);
    p.isInPeaceArea = true;
    auto& q = engine.createObject("Q").addComponent<NewQuest>();
    NewQuest::Config config;
    config.npcList = {"Thug"};
    config.location = "Ward";
    q.configure(std::move(config));
    q.startQuestFight();
    EXPECT_FALSE(p.isInPeaceArea) << "the fight starts where the quest was taken: no peace area there any more";
    advance(4, 0.1);
    // Enemies are told apart by the quest they carry. The pool then holds 2 from the crowd and 1
    // from the quest, 3 in all.
    std::vector<game::NPCAttackComponent*> bound;
    for (game::NetworkedNPC* npc : pool->getNetworkedNPCs())
        if (auto* f = npc->gameObject().getComponent<game::NPCAttackComponent>(); f && f->currentQuest.get() == &q) bound.push_back(f);
    ASSERT_EQ(bound.size(), 1u) << "the quest's own thug, once";
    EXPECT_EQ(pool->getNetworkedNPCCount(), 3);
    // Kills the bound thug; the crowd's thug of the same name is still standing when the target
    // list becomes empty.
    bound[0]->kill();
    advance(12, 0.1);   // the body sinks, then goes back to the pool
    EXPECT_TRUE(q.remainingTargets.empty()) << "its fall counts for the quest";
}

} // namespace
} // namespace features_test

namespace features_test {
namespace {

TEST_F(ServerQuestTest, TheWrapUpPutsTheGiverBackSendsThePlayerHomeAndAsksForTheGoalAfterTheLastTutorial) {
    NetworkCore& h = connect();
    bindPlayer(h);
    std::vector<std::string> travels;
    NetworkCore::loadLevel = [&](std::string_view scene) { travels.emplace_back(scene); };
    struct Case {
        std::string id;
        bool nextGiver, exitAfter, asksGoal;
    };
    // The trip home leaves the connection, so the case that goes home comes last.
    for (const Case& c : {Case{"story/t1b_0008", true, false, true}, Case{"story/t1b_0003", false, false, false},
                          Case{"side/q_12", false, true, false}}) {
        SCOPED_TRACE(c.id);
        travels.clear();
        const std::size_t goalsBefore = received(NetworkCore::ACTION_GET_STARTED_GOAL).size();
        auto& giver = engine.createObject("G").addComponent<NewQuestGiver>();
        giver.track = "main";
        // Watches the giver through a reference, because in two cases its object is destroyed and
        // a plain pointer could not be asked.
        engine::Ref<engine::GameObject> giverObject(&giver.gameObject());
        // The giver begins hidden, as it is while its quest is fought, so the first case shows
        // that the wrap-up makes it visible again.
        giver.setVisible(false);
        auto& q = engine.createObject("Q").addComponent<NewQuest>();
        NewQuest::Config config;
        config.id = c.id;
        config.giverObject = &giver.gameObject();
        config.isEnableNextGiver = c.nextGiver;
        config.isExitSceneAfter = c.exitAfter;
        config.isForceWalkAfter = true;
        q.configure(std::move(config));
        engine::Ref<NewQuest> ref(&q);
        // Enters the wrap-up directly, without a fight or a reward. The 4.5 seconds after it leave
        // room for its delayed steps.
        q.postQuestSpeedRankLeaderBoard();
        advance(4.5, 0.1);
        // After a trip home there is no connection to flush, so this case is left out; the goal
        // check below is skipped for the same reason.
        if (!c.exitAfter) flush();
        EXPECT_FALSE(ref.get()) << "the quest object is gone";
        if (c.nextGiver) {
            ASSERT_TRUE(giverObject.get());
            EXPECT_TRUE(until([&] { return giver.quest.get() != nullptr; })) << "shown again, it asks for its next quest";
            EXPECT_TRUE(giver.isVisible);
        } else {
            EXPECT_FALSE(giverObject.get()) << "without a next giver the giver goes";
        }
        EXPECT_EQ(travels, c.exitAfter ? std::vector<std::string>{"BD_Infirmary"} : std::vector<std::string>{});
        if (!c.exitAfter) EXPECT_EQ(received(NetworkCore::ACTION_GET_STARTED_GOAL).size() > goalsBefore, c.asksGoal);
        if (c.asksGoal) {
            // The goal's screen opens; the trip home of a later quest waits until it is closed.
            ASSERT_TRUE(until([&] { return engine.find("GoalAvailableUI") != nullptr; }));
            engine.find("GoalAvailableUI")->getComponent<game::GoalAvailableUI>()->closeAndReOpenPreviousUI();
            advance(0.2, 0.1);
        }
    }
    NetworkCore::loadLevel = nullptr;
}

} // namespace
} // namespace features_test

namespace features_test {
namespace {

TEST_F(ServerQuestTest, TheQuestWindowGatesItsButtonsAndTogglesItsDecline) {
    game::QuestWindow* w = game::QuestWindow::findOrOpen();
    ASSERT_NE(w, nullptr);
    int accepted = 0, declined = 0;
    w->onAccept = [&] { ++accepted; };
    w->onDecline = [&] { ++declined; };
    // Set before the window's first step, so it counts as opening text. The next text comes after
    // the step and keeps its arrow.
    w->setText("a==>b");
    engine.step(0.02);
    engine::GameObject* decline = engine.find(game::QuestWindow::DECLINE_BUTTON);
    ASSERT_NE(decline, nullptr);
    EXPECT_EQ(decline->getComponentInChildren<ui::UILabel>(true)->text(), "Not Now");
    w->setText("c==>d");
    EXPECT_EQ(w->textLabel->text(), "c==>d") << "texts set while open are shown as they are";

    w->toggleDeclineButton(false, 0);
    EXPECT_FALSE(decline->activeSelf()) << "at once";
    // The button must still be hidden straight after the call and appear once the 0.1 seconds have
    // passed.
    w->toggleDeclineButton(true, 0.1f);
    EXPECT_FALSE(decline->activeSelf());
    advance(0.2, 0.05);
    EXPECT_TRUE(decline->activeSelf()) << "0.1 s later";

    {
        // A simulated tap on the button's path tests that the click gets through the interface.
        // The calls further down test the handlers alone.
        ui::SimInput input(engine);
        // The buttons sit side by side: each takes the taps on its own face.
        const bool reached = input.click("QuestWindow/Camera/Anchor/Panel/QuestWindowAcceptButton");
        EXPECT_TRUE(reached);
        EXPECT_EQ(accepted, 1);
        // Cleared so that the counts below speak for the direct calls and not for the tap.
        accepted = 0;
    }
    // The handlers themselves check the switch, so even a direct call does nothing while input is
    // off.
    w->setInputable(false);
    w->onAcceptClicked();
    w->onDeclineClicked();
    EXPECT_EQ(accepted + declined, 0) << "no input, no action";
    w->setInputable(true);
    w->onAcceptClicked();
    w->onDeclineClicked();
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(declined, 1);
}

} // namespace
} // namespace features_test

namespace features_test {
namespace {

// A chain of two quests on one track: the second is served once the first is completed.
class QuestChainTest : public ServerQuestTest {
protected:
    // Replaces the base records with two documents on one track and no ranks. The line break can
    // separate them because a compact dump is a single line, with breaks inside texts escaped.
    void seed(servers::game::Store& store) override {
        const std::string chain = "story/t1b_0001|" + doc.dump() + "\n" + "story/t1b_0002|" + doc.dump();
        store.put("questDoc", "Ward|main", gs::Bytes(chain.begin(), chain.end()));
    }
};

TEST_F(QuestChainTest, TheServerServesTheChainInOrderAndRanksOnlyQuestsItServed) {
    NetworkCore& h = connect();
    bindPlayer(h);
    std::optional<gs::Object> answer;
    // Turns a missing answer into an empty object, so the wait ends either way and the checks read
    // the fields. The old answer is cleared first, or the wait would be over at once.
    const auto reward = [&](const std::string& quest) {
        answer.reset();
        h.getQuestReward(quest, [&](bool, const gs::Object* a) { answer = a ? *a : gs::Object(); });
        EXPECT_TRUE(until([&] { return answer.has_value(); }));
    };
    reward("story/t1b_0001");
    EXPECT_FALSE(answer->getTextArray("names")) << "a quest never served is not ranked";

    NewQuestGiver& giver = addGiver("main");
    ASSERT_TRUE(until([&] { return giver.quest.get() != nullptr; }));
    EXPECT_EQ(giver.quest->id, "story/t1b_0001");
    reward("story/t1b_0001");
    ASSERT_TRUE(answer->getTextArray("names"));
    // No ranks are seeded for this chain, so the player who has just finished is the whole list.
    EXPECT_EQ(*answer->getTextArray("names"), std::vector<std::string>{h.playerName});

    // With its quest gone, the giver asks again. The reward request marked the first quest as
    // completed, so the server now gives the second.
    engine.destroyImmediate(&giver.quest->gameObject());
    ASSERT_TRUE(until([&] { return giver.quest.get() != nullptr; }));
    EXPECT_EQ(giver.quest->id, "story/t1b_0002") << "the next quest of the chain";
}

TEST_F(ServerQuestTest, TutorialStepsComeOnlyFromTheTutorialsTable) {
    struct Case {
        std::string step;
        bool known;
    };
    for (const Case& c : {Case{"vrkQorSplitterLogic", true}, Case{"forcePlayerToEquipWeapon", true},
                          Case{"helmetTut", false}, Case{"../exit", false}, Case{"", false}}) {
        SCOPED_TRACE(c.step);
        // A step name from the server is looked up in a fixed table; a name that is not in it, a
        // path or an empty one finds no entry and so starts nothing.
        EXPECT_EQ(game::ZELTutorialManager::findEntry(c.step) != nullptr, c.known);
    }

    NetworkCore& h = connect();
    bindPlayer(h);
    std::vector<std::string> travels;
    NetworkCore::loadLevel = [&](std::string_view scene) { travels.emplace_back(scene); };
    // A value that neither edition uses, so the check below can tell that the tutorial step has
    // set the home base.
    game::InfirmaryInitializer::HOME_BASE_SCENE = "Elsewhere";
    auto& q = engine.createObject("Q").addComponent<NewQuest>();
    NewQuest::Config config;
    // The unknown step is put first on purpose: the known step behind it is reached just when the
    // story does not stop there.
    for (const char* step : {"noSuchStep", "vrkQorSplitterLogic"}) {
        auto d = std::make_shared<QuestDialog>();
        d->isUITut = true;
        d->cutScene = step;
        config.startStories.push_back(d);
    }
    config.startStories.push_back(std::make_shared<QuestDialog>(QuestDialog{.isUI = true, .storyName = "After"}));
    config.location = "Hall";
    config.sceneToGotoAFter = "Ward";
    q.configure(std::move(config));
    q.showNextStory();
    // The unknown step is passed over, the edition split moves the story on and sets up its own window
    // over the story's next page.
    ASSERT_TRUE(until([&] { return q.storyIndex == 3; }));
    EXPECT_EQ(game::InfirmaryInitializer::HOME_BASE_SCENE, game::PlatformServices::isVrkEdition()
                                                               ? game::InfirmaryInitializer::SCHOOL_INFIRMARY
                                                               : game::InfirmaryInitializer::MALL);
    ASSERT_TRUE(until([&] { return window() && window()->isInputable(); }));
    window()->onAcceptClicked();
    engine.step(0.02);
    NetworkCore::loadLevel = nullptr;
}

TEST_F(ServerQuestTest, AServerNamedDestinationThisClientLacksIsNotTravelledTo) {
    NetworkCore& h = connect();
    bindPlayer(h);
    std::vector<std::string> travels;
    NetworkCore::loadLevel = [&](std::string_view scene) { travels.emplace_back(scene); };
    auto& q = engine.createObject("Q").addComponent<NewQuest>();
    NewQuest::Config config;
    // Neither name is a registered scene. Both trips are asked for directly, so the story and its
    // windows play no part.
    config.location = "NoSuchScene";
    config.sceneToGotoAFter = "../../etc";
    q.configure(std::move(config));
    q.goToQuestLocation();
    q.goToSceneAfter();
    // Travel may come about a second late, so two seconds pass before its absence counts.
    advance(2, 0.1);
    EXPECT_TRUE(travels.empty());
    NetworkCore::loadLevel = nullptr;
}

TEST_F(ServerQuestTest, QuestAnswersCountPerScene) {
    NetworkCore& h = connect();
    bindPlayer(h);
    NewQuestGiver& giver = addGiver("nothingHere");
    ASSERT_TRUE(until([&] { return !giver.isVisible; }));
    EXPECT_EQ(NewQuestGiver::questAnswers, 1);
    // The earlier scene left a count of 1. The new giver is looked at one step after it is added,
    // when it has started but its answer is not counted yet.
    engine.scenes().loadScene("Hall");
    engine.step(0.02);
    engine.step(0.02);
    addGiver("other");
    engine.step(0.02);
    EXPECT_EQ(NewQuestGiver::questAnswers, 0) << "a new scene's givers start their own count";
    EXPECT_EQ(NewQuestGiver::giversStarted, 1);
}

// The equip step works on what the player carries: a carried weapon is no loot to claim from the server,
// with or without a serial, broken or not; a player with a weapon in hand keeps it.
TEST_F(ServerQuestTest, TheEquipStepPutsACarriedWeaponInTheHandOnlineWithoutAClaim) {
    NetworkCore& h = connect();
    game::PlayerAttackComponent& p = bindPlayer(h);
    // Builds what holding a weapon needs here: the player's tag, and a hand below the model that
    // carries the player's limb tag.
    h.gameObject().setTag("Player");
    p.myLimbTag = "playerLimb";
    engine::GameObject& model = engine.createObject("model", &h.gameObject().transform());
    engine.createObject("rightHand", &model.transform()).setTag("playerLimb");
    struct Case {
        std::string what;
        std::optional<std::string> sn;
        double life;
        bool holding;
    };
    // The three cases vary serial, condition and whether a weapon is already in hand. In the
    // third, the carried weapon must stay in the bag.
    const Case cases[] = {{"no serial, broken", std::nullopt, 0, false},
                          {"a serial", std::string("S-2"), 40, false},
                          {"already holding one", std::nullopt, 40, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game::Weapon& carried = makeItem<game::Weapon>("Starter Sword " + c.what, c.sn);
        carried.setMaxLife(100);
        // Put on the item list directly and not picked up, so the test itself makes no loot claim
        // that would spoil the check further down.
        p.itemList.emplace_back(&carried);
        carried.owner = engine::Ref<game::AttackComponent>(&p);
        carried.placeInBag(true);
        carried.setLife(c.life);
        game::Weapon* held = nullptr;
        if (c.holding) {
            held = &makeItem<game::Weapon>("Held Bat", std::string("S-1"));
            held->setMaxLife(100);
            held->setLife(100);  // a weapon is made as its template has it, here with no condition
            ASSERT_TRUE(held->pickUp(p));
            ASSERT_EQ(p.currentWeapon.get(), held);
        }

        auto& q = engine.createObject("Q").addComponent<NewQuest>();
        NewQuest::Config config;
        auto step = std::make_shared<QuestDialog>();
        step->isUITut = true;
        step->cutScene = "forcePlayerToEquipWeapon";
        config.startStories = {step, std::make_shared<QuestDialog>(QuestDialog{.isUI = true, .storyName = "After"})};
        config.location = "Hall";
        config.sceneToGotoAFter = "Ward";
        q.configure(std::move(config));
        q.showNextStory();
        // One tutorial step and the "After" entry make an index of 2. It must be reached even when
        // there is nothing to equip.
        ASSERT_TRUE(until([&] { return q.storyIndex == 2; })) << "the story moves on in every case";
        flush();
        EXPECT_TRUE(received(NetworkCore::ACTION_PICKUP_LOOT).empty()) << "nothing carried is claimed";
        EXPECT_FALSE(carried.gameObject().isDestroying());
        EXPECT_TRUE(p.holdsItem(carried));
        if (c.holding) {
            EXPECT_EQ(p.currentWeapon.get(), held);
            EXPECT_FALSE(carried.isEquipped());
        } else {
            EXPECT_EQ(p.currentWeapon.get(), &carried);
            // A broken weapon is raised from 0 to 1 so that it can be held; the one at 40 keeps
            // its 40.
            EXPECT_EQ(carried.getLife(), c.life == 0 ? 1 : c.life);
        }
        // Empty-handed for the next case.
        for (game::Weapon* w : {&carried, held})
            if (w) {
                // The bag comes before the list and the list before the destruction, so the player
                // does not keep a weapon that no longer exists.
                w->placeInBag(true);
                p.removeFromItemList(*w);
                engine.destroyImmediate(&w->gameObject());
            }
        if (window()) engine.destroyImmediate(&window()->gameObject());
        engine.destroyImmediate(&q.gameObject());
        engine.step(0.02);
    }
}

TEST_F(ServerQuestTest, TheFirstAndLastTutorialQuestsLogTheStandardTutorialEvents) {
    // Tracking waits for a configuration that does not forbid it; the next test starts without one.
    struct ForgetConfig {
        // As a destructor this also runs when a failed assertion leaves the test early.
        ~ForgetConfig() { game::RemoteContent::resetRun(); }
    } forget;
    ASSERT_TRUE(game::RemoteContent::parseConfig("{}"));
    NetworkCore& h = connect();
    bindPlayer(h);
    game::PlatformServices::initAnalytics();
    game::PlatformServices::setTrackingHub(&h);
    auto& analytics = game::PlatformServices::phone().analytics();
    struct Case {
        std::string id;
        bool failing;
        std::vector<std::string> expected;
    };
    // The first tutorial quest also logs its beginning, the last one is run with a failing
    // service, and a side quest logs one general event.
    for (const Case& c : {Case{"story/t1b_0001", false, {"tutorial_begin", "done_tut_t1b_0001"}},
                          Case{"story/t1b_0008", true, {"tutErrt1b_0008", "done_tut_t1b_0008"}},
                          Case{"side/q_3", false, {"sideQuest"}}}) {
        SCOPED_TRACE(c.id);
        analytics.clearEvents();
        // Failure is switched on just for this call. Turning it off again right after keeps it
        // from the events of the next case.
        analytics.setFailing(c.failing);
        const std::size_t trackedBefore = received(NetworkCore::ACTION_TRACK).size();
        auto& q = engine.createObject("Q").addComponent<NewQuest>();
        NewQuest::Config config;
        config.id = c.id;
        config.isForceWalkAfter = true;
        q.configure(std::move(config));
        q.postQuestSpeedRankLeaderBoard();
        analytics.setFailing(false);
        std::vector<std::string> names = analytics.eventNames();
        std::vector<std::string> seen;
        // Other events may be logged on the same path, so the comparison keeps to the names this
        // test is about.
        for (const std::string& n : names)
            if (n.starts_with("tutorial_") || n.starts_with("tutErr") || n.starts_with("done_tut_") || n == "sideQuest")
                seen.push_back(n);
        if (c.failing) {
            // A refusing service records nothing at all; the server's copy tells of the failed event.
            EXPECT_TRUE(names.empty());
            std::vector<std::string> tracked;
            // Reads the list afresh on each poll. The last name is checked along with the count,
            // because messages of other kinds may be tracked in between.
            const auto trackedText = [&] {
                tracked.clear();
                for (const gs::Object& t : received(NetworkCore::ACTION_TRACK)) tracked.push_back(*t.getText("str"));
                return tracked;
            };
            ASSERT_TRUE(until([&] { return trackedText().size() >= trackedBefore + 2 && tracked.back() == c.expected.back(); }));
            // Keeps the last two entries: the error event with the quest's short id, then the
            // completion event.
            tracked.erase(tracked.begin(), tracked.end() - 2);
            EXPECT_EQ(tracked, c.expected);
        } else {
            EXPECT_EQ(seen, c.expected);
        }
    }
    // The hub belongs to this test's connection, so the static pointer to it is cleared before the
    // test ends. The time that follows lets the quests finish their wrap-up.
    game::PlatformServices::setTrackingHub(nullptr);
    advance(5, 0.1);
}

} // namespace
} // namespace features_test
