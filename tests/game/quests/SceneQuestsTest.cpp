// Quests placed in scenes: copying and counting quest objects, completion and chains with their titles, the
// talkers' timing, the givers' rules and offers with requirements, the furniture giver, the story teller and
// the inventory tutorial quest. Game time is stepped; message boxes are read and closed as a player would.

#include "../world/InteractionFixture.h"

#include "actors/NetworkAttackComponent.h"
#include "actors/SpawnManager.h"
#include "actors/NPCAttackComponent.h"
#include "actors/ZombieAttackComponent.h"
#include "core/LevelLoader.h"
#include "core/QuestInitializer.h"
#include "inventory/InventoryUI_New.h"
#include "l10n/Localization.h"
#include "phone/Phone.h"
#include "quests/NewQuest.h"
#include "services/PlatformServices.h"
#include "quests/scene/GenericQuest.h"
#include "quests/scene/QuestForInventoryTutorial.h"
#include "quests/scene/QuestGiver.h"
#include "quests/scene/QuestObject.h"
#include "quests/scene/StoryTeller.h"
#include "ui/ConfirmationUI.h"
#include "ui/MessageUI.h"

#include <engine/Transform.h>
#include <ui/Toolkit.h>

#include <gmock/gmock.h>

namespace {

using game::Quest;
using game::QuestGiver;
using game::QuestObject;

// Plays scene quests to their end in a stepped engine: quests are built by hand or from templates,
// started, their objects touched, killed or destroyed, and counts, boxes, logs and finished lists
// compared. A quest keeps its children as templates and sets live copies at the top of the scene,
// so makeQuest prepares the former and copyOf finds the latter. readBox closes the open message
// and returns it as a Shown, and answer taps the question; these closes are what move chains,
// offers and stories on. The login flag and the finished lists steer givers, so tests set them
// before talking.
struct Shown {
    std::string title;
    std::vector<std::string> texts;
};

class SceneQuests : public worldtest::InteractionTest {
protected:
    // The finished lists decide which quests a giver has left and whether prerequisites hold, so
    // they start empty.
    SceneQuests() { player->levelsCompleted.clear(), player->levelsCompletedOfficial.clear(); }
    // The giver set-up test switches this static flag from case to case; later tests get it back
    // on.
    ~SceneQuests() override { game::GameStart::enableNetworking = true; }

    // With its flags left false an object can't be finished by touch, death or destruction, which
    // the "destroyed without the flag" case relies on.
    struct ObjectSpec {
        std::string name;
        bool destroy = false, death = false, touch = false, willNotEnd = false;
        bool withFighter = false;
        glm::vec3 at{100, 0, 100};
    };
    // Only builds the quest. The objects stay templates below it until the caller has set the
    // remaining fields and called initializeQuest, which makes the copies from what it finds then.
    Quest& makeQuest(const std::string& name, std::vector<ObjectSpec> objects = {}) {
        engine::GameObject& o = eng.createObject(name);
        Quest& q = o.addComponent<Quest>();
        for (const ObjectSpec& spec : objects) {
            engine::GameObject& c = eng.createObject(spec.name, &o.transform());
            c.transform().setPosition(spec.at);
            // The fighter goes on before the QuestObject, so it is already there when the quest
            // object is set up to count its death.
            if (spec.withFighter) c.addComponent<game::ZombieAttackComponent>().nickName = spec.name + "Nick";
            auto& qo = c.addComponent<QuestObject>();
            qo.completeByDestory = spec.destroy;
            qo.completeByDeath = spec.death;
            qo.completeByTouch = spec.touch;
            qo.willNotEndQuest = spec.willNotEnd;
            qo.canTalkWhenMeet = false;
        }
        return q;
    }
    // The live copy of a quest object (a root, not the template under the quest).
    QuestObject* copyOf(const std::string& name) {
        // Template and copy share a name, and the missing parent tells them apart. Copies on their
        // way out are passed over, so the "A" of one case isn't mistaken for that of the next.
        for (QuestObject* o : eng.findObjectsOfType<QuestObject>())
            if (o->gameObject().name() == name && !o->transform().parent() && !o->gameObject().isDestroying()) return o;
        return nullptr;
    }
    std::vector<game::MessageUI*> boxes() {
        std::vector<game::MessageUI*> out;
        // Questions turn up in this search as well, so the cast sorts them out and leaves plain
        // messages; the order is the engine's.
        for (auto* b : eng.findObjectsOfType<game::MessageUI>())
            if (!b->gameObject().isDestroying() && !b->destroyed && !dynamic_cast<game::ConfirmationUI*>(b))
                out.push_back(b);
        return out;
    }
    static std::string titleOf(game::MessageBoxBase& box, const char* path) {
        // Message and question keep their title at different paths, so the caller names one. A
        // missing label gives "?", which can't be confused with an empty title.
        engine::Transform* t = box.gameObject().transform().find(path);
        auto* label = t ? t->gameObject().getComponent<ui::UILabel>() : nullptr;
        return label ? label->text() : std::string("?");
    }
    // Reads the open message box to its end, as the player taps OK.
    std::optional<Shown> readBox() {
        // One frame gives a box asked for just now the chance to open.
        frames(1);
        auto open = boxes();
        if (open.empty()) return std::nullopt;
        game::MessageUI* box = open.front();
        // Waits until the box takes taps, for at most 200 steps of 0.02 s, which is 4 s, so that a
        // box that never gets ready fails a check and doesn't hang the test.
        for (int i = 0; i < 200 && !(box->isReady && box->isInputable()); ++i) eng.step(0.02);
        // Taken before the tapping starts, because the last OK closes the box and its texts go
        // with it.
        Shown s{titleOf(*box, game::MessageUI::TITLE_PATH), box->messages};
        // One OK for each text, so two texts need two taps; the loop stops early if the box has
        // closed before that.
        for (std::size_t i = 0; i < s.texts.size() && !box->destroyed; ++i) box->clickedOK();
        // What hangs on the close, such as the next quest of a chain or the giver's question, gets
        // its frames before the caller looks.
        frames(3);
        return s;
    }
    game::ConfirmationUI* confirmation() {
        for (auto* c : eng.findObjectsOfType<game::ConfirmationUI>())
            if (!c->gameObject().isDestroying() && !c->destroyed) return c;
        return nullptr;
    }
    void answer(bool yes) {
        eng.runFor(1.2);  // the box ignores taps for its first second
        game::ConfirmationUI* c = confirmation();
        ASSERT_NE(c, nullptr);
        if (yes) c->clickedOK();
        else c->onMessage("clickedNo", {});
        frames(3);
    }
    // Unless told otherwise the giver isn't hidden by networking. Its set-up runs with the next
    // frames, so rules set on the returned giver before stepping still count.
    QuestGiver& makeGiver(const std::string& name, std::vector<Quest*> quests, bool online = false) {
        engine::GameObject& o = eng.createObject(name);
        o.transform().setPosition({3, 0, 3});
        QuestGiver& g = o.addComponent<QuestGiver>();
        g.disableIfOnline = online;
        for (Quest* q : quests) g.quests.emplace_back(q);
        return g;
    }
};

// ---- quest objects and counting

TEST_F(SceneQuests, StartingCopiesTheObjectsToTheTopUnderTheirNamesWithArrowAndMark) {
    Quest& q = makeQuest("Errand", {{.name = "Parcel", .touch = true}, {.name = "Crate", .destroy = true}});
    // Added before the start, since the copy is made from the template as it stands then. The
    // arrow hangs 6 above its anchor: a lid at height 2 gives the 8 checked below, the bare parcel
    // at 0 gives 6.
    eng.createObject("Lid", &q.transform().children()[1]->gameObject().transform()).transform().setPosition({100, 2, 100});
    // Set on the template; the copy must carry it over and come without a mark, while the crate
    // gets one.
    q.transform().children()[0]->gameObject().getComponent<QuestObject>()->noQuestMarker = true;
    q.initializeQuest();
    frames(1);
    EXPECT_EQ(q.objectCount, 2);
    EXPECT_EQ(logCount("initializaing quest: Errand"), 1);
    EXPECT_EQ(logCount("init quest object Count: 2"), 2);
    EXPECT_EQ(q.transform().children().size(), 2u) << "the templates stay under the quest";
    QuestObject* parcel = copyOf("Parcel");
    QuestObject* crate = copyOf("Crate");
    ASSERT_TRUE(parcel && crate);
    EXPECT_EQ(parcel->quest.get(), &q);
    EXPECT_EQ(parcel->questMarker.get(), nullptr);
    EXPECT_NE(crate->questMarker.get(), nullptr);
    // The arrow hangs arrowVOffset above the anchor: the object itself, or its first child.
    engine::GameObject* holder = parcel->arrowHolder.get();
    ASSERT_NE(holder, nullptr);
    scenetest::expectNear(holder->transform().position(), glm::vec3(100, 6, 100));
    ASSERT_EQ(holder->transform().children().size(), 1u);
    EXPECT_EQ(holder->transform().children()[0]->gameObject().name(), "arrow");
    engine::GameObject* crateHolder = crate->arrowHolder.get();
    ASSERT_NE(crateHolder, nullptr);
    EXPECT_EQ(crateHolder->transform().parent()->gameObject().name(), "Lid");
    scenetest::expectNear(crateHolder->transform().position(), glm::vec3(100, 8, 100));

    // A touch by the player's object counts, a touch by any other does not; the arrow and mark go.
    engine::GameObject& stranger = eng.createObject("Stranger");
    // The collider is what makes the call possible; it doesn't belong to the player, so the count
    // has to stay at 2.
    stranger.addComponent<engine::SphereCollider>();
    parcel->onTriggerEnter(*stranger.getComponent<engine::Collider>());
    EXPECT_EQ(q.objectCount, 2);
    parcel->onTriggerEnter(*player->getComponent<engine::Collider>());
    // A second touch of an object already done must not count: the total goes from 2 to 1 and
    // stays there.
    parcel->onTriggerEnter(*player->getComponent<engine::Collider>());
    EXPECT_EQ(q.objectCount, 1);
    // Destruction is finished with the next frame, so the arrow can't be checked before it.
    frames(1);
    EXPECT_EQ(parcel->arrowHolder.get(), nullptr);
}

TEST_F(SceneQuests, EachWayOfBeingDoneCountsOnceAndLeavingTheSceneSwitchesOffDestruction) {
    struct Case {
        const char* what;
        ObjectSpec spec;
        std::function<void(QuestObject&)> act;
        // What is left of the tested object: 0 if the act counted, 1 if not. The untouched "Other"
        // comes on top, hence left + 1 in the check.
        int left;
    };
    const Case cases[] = {
        {"destroyed", {.name = "A", .destroy = true}, [this](QuestObject& o) { eng.destroy(&o.gameObject()); }, 0},
        {"destroyed without the flag", {.name = "A"}, [this](QuestObject& o) { eng.destroy(&o.gameObject()); }, 1},
        {"destroyed after the player left",
         {.name = "A", .destroy = true},
         [this](QuestObject& o) {
             // Plays the player's departure. Leaving a scene destroys its objects, and that must
             // not pass for the player having dealt with them.
             player->goingToScene.emit();
             eng.destroy(&o.gameObject());
         },
         1},
        {"its fighter died",
         {.name = "A", .death = true, .withFighter = true},
         [this](QuestObject& o) {
             frames(1);  // the death hook is added a frame after set-up
             o.getComponent<game::EnemyAttackComponent>()->onDead();
         },
         0},
        {"killed twice", {.name = "A", .death = true, .withFighter = true},
         [this](QuestObject& o) {
             frames(1);
             o.getComponent<game::EnemyAttackComponent>()->onDead();
             o.getComponent<game::EnemyAttackComponent>()->onDead();
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // "Other" is never touched, so the quest can't finish in any case and the count shows the
        // effect of the act alone.
        Quest& q = makeQuest(std::string("Q") + c.what, {c.spec, {.name = "Other", .touch = true}});
        q.initializeQuest();
        QuestObject* o = copyOf("A");
        ASSERT_NE(o, nullptr);
        // Makes sure the copy took the template's fighter along; the death cases would otherwise
        // call into nothing.
        ASSERT_EQ(o->getComponent<game::EnemyAttackComponent>() != nullptr, c.spec.withFighter);
        c.act(*o);
        frames(2);
        EXPECT_EQ(q.objectCount, c.left + 1);
        EXPECT_FALSE(q.completed);
        // The copies are roots and don't go with the quest, so they are destroyed on their own,
        // before the quest and before the next case looks for its "A".
        for (QuestObject* left : eng.findObjectsOfType<QuestObject>()) eng.destroy(&left->gameObject());
        eng.destroy(&q.gameObject());
        frames(1);
    }
}

TEST_F(SceneQuests, DeathWithoutAFighterLogsTheErrorAndTheObjectStillCountsByTouch) {
    // Death and touch are both switched on, so the object still has one way left when the fighter
    // is missing.
    Quest& q = makeQuest("Q", {{.name = "Ghost", .death = true, .touch = true}});
    q.initializeQuest();
    EXPECT_EQ(logCount("Ghost doesn't have an attack component to do completeByDeath, maybe use complete by destroy instead"), 1);
    // The ghost is the sole object: the touch takes the count from 1 to 0 and the quest completes
    // despite the logged error.
    copyOf("Ghost")->onTriggerEnter(*player->getComponent<engine::Collider>());
    EXPECT_TRUE(q.completed);
}

TEST_F(SceneQuests, InfoOnlyAndWillNotEndQuestDecideCompletion) {
    struct Case {
        const char* what;
        bool infoOnly;
        std::vector<bool> willNotEnd;  // one object each, done in order
        // An info-only start already takes one off but stops at 0: two objects give 1 and none
        // gives 0. With two touches after a count of 1, the second finds 0 and must not go to -1.
        int countAfterStart;
        bool completed;
    };
    // The object that brings the count to 0 decides. With {false, true} the last one carries the
    // flag and the quest stays open; with {true, false} the flag was on the first and the last one
    // completes it.
    const Case cases[] = {
        {"info only, no objects", true, {}, 0, true},
        {"info only, two objects", true, {false, false}, 1, true},
        {"plain, two objects", false, {false, false}, 2, true},
        {"the last done carries the flag", false, {false, true}, 2, false},
        {"the first done carries the flag", false, {true, false}, 2, true},
        {"every object carries the flag", false, {true, true}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ObjectSpec> specs;
        // The objects become "O0", "O1" and so on, and are touched in that order below, so the
        // position in the list is the order of being done.
        for (std::size_t i = 0; i < c.willNotEnd.size(); ++i)
            specs.push_back({.name = "O" + std::to_string(i), .touch = true, .willNotEnd = c.willNotEnd[i]});
        Quest& q = makeQuest(std::string("Q") + c.what, specs);
        q.infoOnly = c.infoOnly;
        q.initializeQuest();
        EXPECT_EQ(q.objectCount, c.countAfterStart);
        // The copies are looked up afresh on each pass, so one that has already gone is simply
        // skipped.
        for (std::size_t i = 0; i < specs.size(); ++i)
            if (QuestObject* o = copyOf(specs[i].name)) o->onTriggerEnter(*player->getComponent<engine::Collider>());
        EXPECT_EQ(q.objectCount, 0) << "never below 0";
        EXPECT_EQ(q.completed, c.completed);
        for (QuestObject* left : eng.findObjectsOfType<QuestObject>()) eng.destroy(&left->gameObject());
        eng.destroy(&q.gameObject());
        frames(1);
    }
}

// ---- completion and chains

TEST_F(SceneQuests, AChainIsTitledByItsFirstQuestAndEachQuestCompletesOncePerRun) {
    Quest& a = makeQuest("A");
    Quest& b = makeQuest("B");
    Quest& c = makeQuest("C");
    // Only the first quest gets a name. The later success messages must read "Hunt" as well, while
    // the begin message of B carries B's own name.
    a.questName = "Hunt";
    a.chainedQuest = &b;
    b.chainedQuest = &c;
    for (Quest* q : {&a, &b, &c}) q->successTexts = {q->gameObject().name() + " done"};
    b.beginQuestTexts = {"B begins"};

    // Completion is called directly, since the quests have no objects; closing the success message
    // is then what starts the next link.
    a.onQuestCompleted();
    auto shown = readBox();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "Hunt");
    EXPECT_EQ(shown->texts, std::vector<std::string>{"A done"});
    // The link back to the first quest is made when the chain moves on; the title of the later
    // success messages comes through it.
    EXPECT_EQ(b.parentQuest.get(), &a);
    EXPECT_EQ(logCount("A partial quest complete, chain quest pending: B"), 1);
    eng.runFor(1.0);
    EXPECT_TRUE(boxes().empty()) << "begin texts wait 1.5 s";
    // Together with the 1.0 s before and the frames spent in readBox this passes the 1.5 s mark,
    // so the begin message must be open now.
    eng.runFor(0.6);
    shown = readBox();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "B");
    EXPECT_EQ(shown->texts, std::vector<std::string>{"B begins"});

    b.onQuestCompleted();
    // The second call must do nothing: one log line here, and no extra box when the chain has been
    // read to its end below.
    b.onQuestCompleted();
    EXPECT_EQ(logCount("B onQuestCompleted called, complete = True"), 1);
    shown = readBox();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "Hunt");
    c.onQuestCompleted();
    EXPECT_EQ(readBox()->title, "Hunt");
    EXPECT_EQ(logCount("C chainedQuest==null"), 1);
    // No box is left, which also shows that the doubled completion of B queued nothing.
    EXPECT_FALSE(readBox());

    // Without a name the first quest's object name; an empty name gives the box's own title.
    Quest& unnamed = makeQuest("Unnamed");
    unnamed.successTexts = {"ok"};
    unnamed.onQuestCompleted();
    EXPECT_EQ(readBox()->title, "Unnamed");
    Quest& empty = makeQuest("Empty");
    empty.questName = "";
    empty.successTexts = {"ok"};
    empty.onQuestCompleted();
    EXPECT_EQ(readBox()->title, "Message");
}

TEST_F(SceneQuests, DoNotSpawnCrowdAndClearTheRoomClearTheScenesCrowdSpawner) {
    auto& holder = eng.createObject("WorldSpawnManager");
    auto& crowd = holder.addComponent<game::SpawnManager>();
    auto& member = eng.createObject("Member").addComponent<game::EnemyAttackComponent>();
    // The list is optional, so it has to be created before a member can be put into it.
    crowd.spawned.emplace();
    crowd.spawned->emplace_back(&member);
    Quest& q = makeQuest("Calm");
    q.doNotSpawnCrowd = true;
    q.initializeQuest();
    frames(1);
    EXPECT_EQ(eng.find("Member"), nullptr);
    // The list is emptied but still there, which lets the loop below add to it again.
    EXPECT_TRUE(crowd.spawned && crowd.spawned->empty());

    // A giver that clears the room does so only while it has quests left.
    for (bool left : {false, true}) {
        SCOPED_TRACE(left);
        auto& again = eng.createObject("Again").addComponent<game::EnemyAttackComponent>();
        crowd.spawned->emplace_back(&again);
        // With "Calm" on the finished list the giver has nothing left and the crowd stays; with an
        // empty list it still has the quest and clears the crowd.
        player->levelsCompleted = left ? std::vector<std::string>{} : std::vector<std::string>{"Calm"};
        QuestGiver& g = makeGiver("Bouncer", {&q});
        // Set before the first frame, because the giver acts on it when it starts.
        g.clearTheRoom = true;
        frames(3);
        EXPECT_EQ(eng.find("Again") == nullptr, left);
        eng.destroy(&g.gameObject());
        // Still there only when the giver had nothing left; it must go, as the next pass creates
        // another by the same name.
        if (engine::GameObject* o = eng.find("Again")) eng.destroy(o);
        frames(1);
    }
}

// ---- talkers

TEST_F(SceneQuests, TalkersSayAFixedLineOnceOrRandomLinesWithPausesAsCharacterSpeech) {
    // A fixed seed makes the random lines repeat from run to run, and the bounds below are wide
    // enough not to hang on one sequence.
    eng.random().setSeed(7);
    // An empty fixed text makes a talker that picks random lines. init comes last, after the
    // place, the fighter and the text are set.
    auto talker = [&](const std::string& name, glm::vec3 at, std::string fixed) -> game::Talker& {
        auto& o = eng.createObject(name);
        o.transform().setPosition(at);
        o.addComponent<game::EnemyAttackComponent>().nickName = name;
        auto& t = o.addComponent<game::Talker>();
        t.talkText = std::move(fixed);
        t.init();
        return t;
    };
    const glm::vec3 me = player->transform().position();
    // A game character's line is a localisation key, never a player's raw text.
    l10n::Localization::shared().addEntries("EN", {{"fixedLine", "hello there"}});
    // This talker stands at 16 units and the silent one at 18, so the two distances enclose the
    // limit of the talking range.
    game::Talker& fixed = talker("Fixed", me + glm::vec3(16, 0, 0), "fixedLine");
    talker("Far", me + glm::vec3(18, 0, 0), "too far");
    talker("Random", me + glm::vec3(0, 0, 5), "");
    game::ZELUtil* util = game::ZELUtil::getInstance();
    std::vector<std::pair<double, std::string>> said;
    // Starts at the present end of the history, so lines from before the loop aren't counted.
    std::size_t seen = util->hudTextHistory.size();
    // 2400 steps of 0.05 s make 120 s of game time.
    for (int i = 0; i < 600 * 4; ++i) {
        eng.step(0.05);
        // One step can add several lines, so the rest of the history is taken each time and
        // stamped with the time of that step.
        for (; seen < util->hudTextHistory.size(); ++seen) said.emplace_back(eng.time(), util->hudTextHistory[seen]);
    }
    int fixedLines = 0, farLines = 0;
    std::vector<double> randomAt;
    for (const auto& [at, line] : said) {
        // The comparison adds 1 or 0; the search is for the translated words, and the next check
        // makes sure the bare key is never shown.
        fixedLines += line.find("hello there") != std::string::npos;
        EXPECT_EQ(line.find("fixedLine"), std::string::npos);
        farLines += line.find("too far") != std::string::npos;
        if (line.find("Random") != std::string::npos) {
            EXPECT_THAT(line, ::testing::ContainsRegex("talkTextInsult_[0-9]+")) << "hostile by default";
            randomAt.push_back(at);
        }
    }
    EXPECT_EQ(fixedLines, 1);
    EXPECT_TRUE(fixed.silenced);
    EXPECT_EQ(farLines, 0);
    // 120 s near the player: attempts every 10-30 s after one within range, one in four says something.
    EXPECT_GE(randomAt.size(), 1u);
    // With pauses of at least 10 s, 120 s hold twelve gaps, so thirteen lines are the most there
    // can be.
    EXPECT_LE(randomAt.size(), 13u);
    // The small allowance covers rounding in the summed step times.
    for (std::size_t i = 1; i < randomAt.size(); ++i) EXPECT_GE(randomAt[i] - randomAt[i - 1], 10.0 - 1e-6);
}

TEST_F(SceneQuests, ADeathSilencesTheTalkerAndSaysItsLastLineInAboutOneDeathOfThree) {
    eng.random().setSeed(11);
    int said = 0, numbered = 0;
    const int deaths = 90;
    for (int i = 0; i < deaths; ++i) {
        auto& o = eng.createObject("Dier" + std::to_string(i));
        auto& f = o.addComponent<game::EnemyAttackComponent>();
        f.nickName = "Dier";
        auto& t = o.addComponent<game::Talker>();
        // Switched off so that a greeting can't add lines to the history whose growth is measured
        // below.
        t.canTalkWhenMeet = false;
        if (i % 2 == 0) t.dieText = "farewell";
        // Runs after dieText was set or left out, because it is here that a missing last line gets
        // a numbered one.
        t.init();
        if (i % 2 == 1) numbered += t.dieText.starts_with("dieText_");
        const std::size_t before = game::ZELUtil::getInstance()->hudTextHistory.size();
        f.onDead();
        // The fighter reports its death twice, yet the history may grow by one line at most.
        f.onDead();  // the hook has removed itself
        // Whether a death is spoken is random, so the lines are counted over the whole run and
        // checked against a range.
        said += game::ZELUtil::getInstance()->hudTextHistory.size() > before;
        EXPECT_TRUE(t.silenced);
        EXPECT_LE(game::ZELUtil::getInstance()->hudTextHistory.size(), before + 1);
    }
    EXPECT_EQ(numbered, deaths / 2);
    // One in three of 90 deaths is about 30; the limits of 15 and 45 leave wide room for chance on
    // both sides.
    EXPECT_GT(said, deaths / 6);
    EXPECT_LT(said, deaths / 2);
}

// ---- quests built from the server's lists

TEST_F(SceneQuests, BuiltQuestsAreNamedByKindLevelAndIdWithTheStrengthBandOfThePlayersLevel) {
    struct Band {
        int level, min, max;
    };
    // The rows fit a lowest strength of level - 4 but at least 1, so level 3 gives 1 and level 12
    // gives 8. The highest is level + 1 up to level 6 and level + 2 from level 7 on: 6 gives 7, 7
    // gives 9.
    for (const Band& b : {Band{1, 1, 2}, Band{3, 1, 4}, Band{6, 2, 7}, Band{7, 3, 9}, Band{12, 8, 14}}) {
        SCOPED_TRACE(b.level);
        player->setLevel(b.level);
        auto built = game::QuestFactory::buildQuests(true, nullptr, false, {2}, {5}, {"Rats"}, {1}, {2}, {3}, {4}, {5},
                                                     {"Sewer"}, {"Go"}, {"look"});
        ASSERT_EQ(built.size(), 1u);
        EXPECT_EQ(built[0]->enemyMinStrength, b.min);
        EXPECT_EQ(built[0]->enemyMaxStrength, b.max);
        // Removed at once and not at the end of a frame, since no frame is stepped here and the
        // next pass builds a quest of the same name.
        eng.destroyImmediate(&built[0]->gameObject());
    }
    player->setLevel(3);
    auto& holder = eng.createObject("Quests");
    // The lists run in parallel, one place per quest. The second entry has other values than the
    // first throughout, so a list read at the wrong place shows up in the checks on it.
    auto user = game::QuestFactory::buildQuests(false, &holder.transform(), false, {2, 4}, {5, 9}, {"Rats", "Bats"},
                                                {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 7}, {"Sewer", "Cave"},
                                                {"Go", "Fly"}, {"look", "other"});
    // The same numbers as the first user quest, level 2 and id 5: only the letter in front keeps
    // "o_2_5" and "u_2_5" apart.
    auto official = game::QuestFactory::buildQuests(true, &holder.transform(), true, {2}, {5}, {"Rats"}, {1}, {2},
                                                    {3}, {4}, {5}, {"Sewer"}, {"Go"}, {"look"});
    ASSERT_EQ(user.size(), 2u);
    ASSERT_EQ(official.size(), 1u);
    EXPECT_EQ(user[0]->gameObject().name(), "u_2_5");
    EXPECT_EQ(user[1]->gameObject().name(), "u_4_9");
    EXPECT_EQ(official[0]->gameObject().name(), "o_2_5");
    EXPECT_NE(user[0], user[1]) << "each entry gets its own quest";
    const game::UserCreatedQuest& bats = *user[1];
    EXPECT_EQ(bats.questName, std::optional<std::string>("Bats"));
    EXPECT_EQ(bats.zombieCount, 7);
    EXPECT_EQ(bats.levelToGoTo, "Cave");
    EXPECT_EQ(bats.storyTexts, std::vector<std::string>{"Fly"});
    EXPECT_EQ(bats.characterSettings, "other");
    EXPECT_FALSE(bats.isApproved);
    EXPECT_FALSE(bats.isOfficial);
    EXPECT_TRUE(official[0]->isOfficial && official[0]->isApproved);
    EXPECT_EQ(bats.transform().parent(), &holder.transform());
    EXPECT_EQ(bats.getQuestLevel(), 4);
    EXPECT_EQ(bats.getQuestId(), 9);

    // A list shorter than the ids: only the complete entries, with a warning.
    auto partial = game::QuestFactory::buildQuests(true, nullptr, false, {1, 2, 3}, {1, 2, 3}, {"a", "b", "c"}, {0, 0, 0},
                                                   {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {"x", "y"},
                                                   {"s", "t", "u"}, {"", "", ""});
    EXPECT_EQ(partial.size(), 2u);
    EXPECT_EQ(logCount("quest lists shorter than the ids: 1 quests left out"), 1);

    // A name has to give both numbers. No underscores, a letter for the level, a missing id, a
    // letter after the id and an empty level must each fail at least one of the two parsers.
    for (const char* bad : {"Rats", "u_x_5", "u_2", "u_2_5x", "u__5"})
        EXPECT_TRUE(!Quest::parseQuestLevel(bad) || !Quest::parseQuestId(bad)) << bad;
    // The id may be negative, and the minus sign must not be taken for a separator.
    EXPECT_EQ(Quest::parseQuestLevel("o_12_-3"), 12);
    EXPECT_EQ(Quest::parseQuestId("o_12_-3"), -3);
}

// ---- givers

TEST_F(SceneQuests, GiverSetUpHidesOrKeepsItByNetworkingAndPrerequisites) {
    Quest& pre = makeQuest("Pre");
    // The "too few" case needs 2 and has 1 player-made quest; if the finished prerequisite sat in
    // the same list it would count as the second one.
    pre.isOfficial = true;  // filed apart from the player-made count
    struct Case {
        const char* what;
        bool disableIfOnline, networking, preDone, ignorePre;
        int requireCompleted, completed;
        bool active;
    };
    // Prerequisite and number of finished quests must both hold: five finished quests don't help
    // while the prerequisite is open. Skipping the prerequisites doesn't lift the networking rule.
    const Case cases[] = {
        {"offline, prerequisite done", true, false, true, false, 0, 0, true},
        {"online hides it", true, true, true, false, 0, 0, false},
        {"online with ignorePreRequisites still hides it", true, true, true, true, 0, 0, false},
        {"online allowed", false, true, true, false, 0, 0, true},
        {"prerequisite not done", false, false, false, false, 0, 0, false},
        {"prerequisite skipped by the set-up", false, false, false, true, 0, 0, true},
        {"prerequisite done, too few completed", false, false, true, false, 2, 1, false},
        {"prerequisite done, enough completed", false, false, true, false, 2, 2, true},
        {"enough completed, prerequisite not done", false, false, false, false, 2, 5, false},
    };
    auto& setup = eng.createObject(game::QuestInitializer::OBJECT_NAME).addComponent<game::QuestInitializer>();
    // The giver's set-up gets its ignorePreRequisites from this shared object, so one instance is
    // put in place and changed from case to case.
    game::QuestInitializer::instance = &setup;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game::GameStart::enableNetworking = c.networking;
        setup.ignorePreRequisites = c.ignorePre;
        player->levelsCompleted.clear();
        // Only the number of entries matters here; the names merely have the form of player-made
        // quests.
        for (int i = 0; i < c.completed; ++i) player->levelsCompleted.push_back("u_1_" + std::to_string(i));
        player->levelsCompletedOfficial.clear();
        if (c.preDone) player->levelsCompletedOfficial.push_back("Pre");
        QuestGiver& g = makeGiver(std::string("G") + c.what, {});
        g.disableIfOnline = c.disableIfOnline;
        g.prerequisite = &pre;
        g.requireCompletedNumOfQuests = c.requireCompleted;
        // Still active right after creation, which shows that the hiding below is the work of the
        // set-up in the next frames and leaves time to set the rules.
        EXPECT_TRUE(g.gameObject().activeSelf());
        frames(2);
        EXPECT_EQ(g.gameObject().activeSelf(), c.active);
        eng.destroy(&g.gameObject());
        frames(1);
    }
}

TEST_F(SceneQuests, RemovalRulesAndTheDefaultRandomLines) {
    Quest& done = makeQuest("Done");
    Quest& open = makeQuest("Open");
    player->levelsCompleted = {"Done"};
    struct Case {
        const char* what;
        std::vector<Quest*> quests;
        bool ifDone, onlyOnLoad, ifLast;
        const char* log;  // none: kept
    };
    // An empty list counts as done. The second row switches on all three rules and expects the log
    // of the first with a single destroy callback, so one rule alone removes the giver. One open
    // quest is enough to keep it against all three.
    const Case cases[] = {
        {"empty list, destroyIfDone", {}, true, false, false, " destroyIfDone"},
        {"all done, destroyIfDone", {&done}, true, true, true, " destroyIfDone"},
        {"all done, only when the scene loads", {&done}, false, true, false, " destroyIfDoneOnlyWhenSceneLoads hasNoQuestsLeft"},
        {"all done, accept last", {&done}, false, false, true, " destroyIfAcceptLastQuest hasNoQuestsLeft"},
        {"one left", {&done, &open}, true, true, true, nullptr},
        {"all done, no rule", {&done}, false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuestGiver& g = makeGiver(std::string("G") + c.what, c.quests);
        g.destroyIfDone = c.ifDone;
        g.destroyIfDoneOnlyWhenSceneLoads = c.onlyOnLoad;
        g.destroyIfAcceptLastQuest = c.ifLast;
        int destroyed = 0;
        g.onDestroyBehavior = [&] { ++destroyed; };
        // Copied now, because the giver and its name may be gone after the frames below.
        const std::string name = g.gameObject().name();
        frames(3);
        if (c.log) {
            EXPECT_EQ(logCount(name + c.log), 1);
            EXPECT_EQ(destroyed, 1);
            EXPECT_EQ(eng.find(name), nullptr);
        } else {
            EXPECT_EQ(destroyed, 0);
            // A giver that stays and has no lines of its own gets the five default ones.
            EXPECT_EQ(g.randomStuffToSay, (std::vector<std::string>{"rand_1", "rand_2", "rand_3", "rand_4", "rand_5"}));
            // Taken off so that the tidying up doesn't run the callback.
            g.onDestroyBehavior = nullptr;
            eng.destroy(&g.gameObject());
            frames(1);
        }
    }
    // A set-up outside a scene load skips only the scene-load rule; the giver's own start is a scene load.
    QuestGiver& g = makeGiver("Later", {&done});
    // The plain reference can't be used once the giver is destroyed; this one then turns null and
    // can be asked.
    const engine::Ref<QuestGiver> later(&g);
    g.destroyIfDoneOnlyWhenSceneLoads = true;
    g.randomStuffToSay = {"mine"};
    // Called before the first frame with false for the scene load, so the giver must stay. The
    // frame below runs its own start, which counts as a load, and the same rule removes it.
    g.applyRemovalRules(false);
    EXPECT_EQ(g.randomStuffToSay, std::vector<std::string>{"mine"});
    EXPECT_FALSE(g.gameObject().isDestroying());
    frames(1);
    EXPECT_FALSE(later);
    EXPECT_EQ(logCount("Later destroyIfDoneOnlyWhenSceneLoads hasNoQuestsLeft"), 1);
}

TEST_F(SceneQuests, TalkingTellsTheStoryAsksAndHandsTheQuestOverOnlyWhileLoggedIn) {
    Quest& first = makeQuest("First");
    Quest& second = makeQuest("Second");
    first.storyTexts = {"once upon", "a time"};
    first.confirmationMsg = "take it?";
    first.disconnectWhenAccept = false;
    second.disconnectWhenAccept = false;
    QuestGiver& g = makeGiver("Elder", {&first, &second});
    frames(2);

    game::NetworkCore::isLoggedIn = false;
    // Without the login the story is still told; it is the question after it that must not come.
    g.talk();
    auto story = readBox();
    ASSERT_TRUE(story);
    EXPECT_EQ(story->title, "Elder");
    EXPECT_EQ(story->texts, (std::vector<std::string>{"once upon", "a time"}));
    // Gives a question that comes late the time to appear before its absence is checked.
    eng.runFor(1.2);
    EXPECT_EQ(confirmation(), nullptr) << "no offer without the server login";

    game::NetworkCore::isLoggedIn = true;
    g.talk();
    readBox();
    ASSERT_NE(confirmation(), nullptr);
    EXPECT_EQ(titleOf(*confirmation(), game::ConfirmationUI::TITLE_PATH), "First");
    answer(false);
    EXPECT_EQ(logCount("quest accepted: "), 0);

    // From here on there is no quest name, and the acceptance log below still says "First", taken
    // from the object.
    first.questName = std::nullopt;
    g.talk();
    readBox();
    // The login was there when the question opened, so this shows that it is asked for again at
    // the yes.
    game::NetworkCore::isLoggedIn = false;  // the login went while the box was open
    answer(true);
    EXPECT_EQ(logCount("quest accepted: "), 0);

    game::NetworkCore::isLoggedIn = true;
    g.talk();
    readBox();
    answer(true);
    EXPECT_EQ(logCount("quest accepted: First"), 1);
    EXPECT_EQ(logCount("initializaing quest: First"), 1);

    // Done quests are passed over: the next one, with no story and no question, is taken at once.
    player->levelsCompleted = {"First"};
    g.talk();
    frames(1);
    EXPECT_EQ(logCount("quest accepted: Second"), 1);
    // The second quest is taken but not finished, so it still counts as left.
    EXPECT_EQ(g.questsLeft(), 1);
}

TEST_F(SceneQuests, AGiverWithNothingToGiveOrABusyPlayerSaysARandomLine) {
    game::NetworkCore::isLoggedIn = true;
    Quest& q = makeQuest("Job");
    q.disconnectWhenAccept = false;
    QuestGiver& g = makeGiver("Idle", {&q});
    frames(2);
    struct Case {
        const char* what;
        std::function<void()> arrange, undo;
    };
    // Shared by the lambdas and the check after the loop; each user puts a new object in before it
    // is read.
    engine::GameObject* serverQuest = nullptr;
    const Case cases[] = {
        {"clan war", [&] { player->isInClanWar = true; }, [&] { player->isInClanWar = false; }},
        {"a server quest runs",
         [&] {
             serverQuest = &eng.createObject("NewQuest");
             // A server quest in progress keeps the giver from offering its own, although "Job" is
             // still open.
             serverQuest->addComponent<game::NewQuest>().state = game::NewQuest::State::DURING;
         },
         [&] { eng.destroyImmediate(serverQuest); }},
        {"every quest done", [&] { player->levelsCompleted = {"Job"}; }, [&] { player->levelsCompleted.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        // The only quest has neither story nor question, so a wrong offer would be accepted right
        // here and show up in the log check after the loop.
        g.talk();
        auto said = readBox();
        ASSERT_TRUE(said);
        EXPECT_EQ(said->title, "Idle");
        ASSERT_EQ(said->texts.size(), 1u);
        EXPECT_THAT(said->texts[0], ::testing::MatchesRegex("rand_[1-5]"));
        c.undo();
    }
    EXPECT_EQ(logCount("quest accepted: "), 0);

    // A second accept while the first quest's server side already runs changes nothing.
    serverQuest = &eng.createObject("NewQuest");
    serverQuest->addComponent<game::NewQuest>().state = game::NewQuest::State::ACCEPTED;
    // Sets by hand what an offer would have left behind, then accepts directly, like a second tap
    // on yes after the first one went through.
    g.currentQuest = &q;
    g.acceptQuest();
    EXPECT_EQ(logCount("double click on accept quest, ignoring"), 1);
    // The refusal comes before the quest is started, so its objects aren't copied a second time.
    EXPECT_EQ(logCount("initializaing quest: Job"), 0);
}

TEST_F(SceneQuests, TheMenuActionTalksToTheGiverOnTheSameObject) {
    game::NetworkCore::isLoggedIn = true;
    Quest& q = makeQuest("Errand");
    q.disconnectWhenAccept = false;
    QuestGiver& g = makeGiver("Clerk", {&q});
    g.gameObject().setTag(game::InteractiveObject::INTERACTIVE_OBJ);
    auto& object = g.gameObject().addComponent<game::InteractiveObject>();
    // The two lists go together by place: "Talk" at 0 leads to the interaction named at 0, which
    // has to be on the object as a component.
    object.menuOptions = {"Talk"};
    object.menuOptionsInteractions = {"QuestGiverInteraction"};
    g.gameObject().addComponent<game::QuestGiverInteraction>();
    frames(2);
    object.beInteractedBy("Talk", *me);
    frames(1);
    // Having no story and no question, the quest is accepted by the menu choice itself.
    EXPECT_EQ(logCount("quest accepted: Errand"), 1);
}

TEST_F(SceneQuests, AGiverFromItsTemplateGivesAChainThePlayerFinishesByTouch) {
    game::NetworkCore::isLoggedIn = true;
    engine::GameObject* made = game::ZELUtil::instantiate("ErrandGiver");
    ASSERT_NE(made, nullptr);
    made->transform().setPosition(player->transform().position() + glm::vec3(2, 0, 0));
    frames(2);
    auto* object = made->getComponent<game::InteractiveObject>();
    auto* giver = made->getComponent<QuestGiver>();
    ASSERT_TRUE(object && giver);
    ASSERT_EQ(giver->quests.size(), 1u);
    Quest* errand = giver->quests[0].get();
    ASSERT_NE(errand, nullptr);
    // The link between the two quests must lead to the child of this very instance; a link still
    // pointing into the template would start the wrong one.
    EXPECT_EQ(errand->chainedQuest.get(), made->transform().find("Errand Return")->gameObject().getComponent<Quest>());

    ASSERT_TRUE(object->beInteractedByViaUI("Talk", *me));
    auto story = readBox();
    ASSERT_TRUE(story);
    EXPECT_EQ(story->title, "ErrandGiver");
    EXPECT_EQ(story->texts, std::vector<std::string>{"errandStory"});
    ASSERT_NE(confirmation(), nullptr);
    EXPECT_EQ(titleOf(*confirmation(), game::ConfirmationUI::TITLE_PATH), "Errand");
    answer(true);
    EXPECT_EQ(logCount("quest accepted: Errand"), 1);
    // The copy exists as soon as the quest is accepted; the begin message comes only after its 1.5
    // s, which the 1.6 s below let pass.
    QuestObject* parcel = copyOf("Parcel");
    ASSERT_NE(parcel, nullptr);
    EXPECT_EQ(errand->objectCount, 1);
    eng.runFor(1.6);
    auto begin = readBox();
    ASSERT_TRUE(begin);
    EXPECT_EQ(begin->title, "Errand");
    EXPECT_EQ(begin->texts, std::vector<std::string>{"errandBegin"});

    // The one object is done, which completes the first quest; reading the success message then
    // closes it and sets off the chained one.
    parcel->onTriggerEnter(*player->getComponent<engine::Collider>());
    auto done = readBox();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->texts, std::vector<std::string>{"errandDone"});
    frames(2);
    QuestObject* postbox = copyOf("Postbox");
    ASSERT_NE(postbox, nullptr) << "the chained quest started when the success message closed";
    // This object is finished by destruction, not by touch, and being the last of its quest it
    // brings up the closing message.
    eng.destroy(&postbox->gameObject());
    auto returned = readBox();
    ASSERT_TRUE(returned);
    EXPECT_EQ(returned->title, "Errand") << "titled with the chain's first quest";
    EXPECT_EQ(returned->texts, std::vector<std::string>{"errandReturned"});
}

// ---- requirements

TEST_F(SceneQuests, RequirementsOfTheExactRequirementQuestDecideTheAcceptance) {
    game::NetworkCore::isLoggedIn = true;
    // Adds nothing to its base. It differs in type alone, so the row with 10 of the 50 needed
    // shows that the check asks for the exact class.
    struct DerivedReq : game::QuestWithPostAcceptReq {};
    struct Case {
        const char* what;
        bool money, derived;
        int have, need;
        bool accepted;
        int moneyAfter;
    };
    // Having just enough is enough: 50 of 50 is accepted and leaves 0, 70 leaves 20. The stack
    // rows start with 100 in money and must end with 100, since no money is asked for.
    const Case cases[] = {
        {"money short", true, false, 40, 50, false, 40},
        {"money equal", true, false, 50, 50, true, 0},
        {"money more", true, false, 70, 50, true, 20},
        {"a derived class skips the check", true, true, 10, 50, true, 10},
        {"stack short", false, false, 2, 3, false, 100},
        {"stack enough", false, false, 3, 3, true, 100},
        {"no such item", false, false, 0, 1, false, 100},
    };
    // Runs on through the cases, because the log isn't emptied between them; the same goes for the
    // makeover count below.
    int doubleClicks = 0;
    long makeoverCount = 0;
    auto phone = std::make_shared<phone::Phone>();
    // The services are static, so they are reset before this phone is put in and again at the end
    // of the test.
    game::PlatformServices::resetRun();
    game::PlatformServices::setPhone(phone);
    game::PlatformServices::initAnalytics();
    auto makeovers = [&] {
        auto names = phone->analytics().eventNames();
        return std::count(names.begin(), names.end(), "Makeover");
    };
    auto& kindObject = eng.createObject("Kind");
    // A sample that names the kind asked for; the player's own stack is another object and is
    // compared with it by kind and count.
    auto& kind = kindObject.addComponent<game::GroupedItem>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->setLunchMoney(c.money ? c.have : 100);
        player->itemList.clear();
        engine::GameObject* stackObject = nullptr;
        // With nothing to have, no stack is made at all, which is the "no such item" case.
        if (!c.money && c.have > 0) {
            stackObject = &eng.createObject("Stack");
            auto& stack = stackObject->addComponent<game::GroupedItem>();
            stack.setCount(c.have);
            player->itemList.emplace_back(&stack);
        }
        engine::GameObject& qo = eng.createObject(std::string("Req ") + c.what);
        // The cast gives both branches the same type, so the result is a reference to the
        // component itself, which keeps its real class.
        game::QuestWithPostAcceptReq& req =
            c.derived ? static_cast<game::QuestWithPostAcceptReq&>(qo.addComponent<DerivedReq>())
                      : qo.addComponent<game::QuestWithPostAcceptReq>();
        req.needsMoney = c.money;
        req.requiredObject = &kind;
        // Serves as the price when money is asked for and as the number of items otherwise.
        req.requiredCountOfObject = c.need;
        req.disconnectWhenAccept = false;
        req.postAcceptRequirementsErrMsgs = {"you lack it"};
        engine::GameObject& go = eng.createObject("Tailor");
        auto& g = go.addComponent<game::QuestGiverWithAcceptanceRequirements>();
        g.disableIfOnline = false;
        g.quests = {engine::Ref<Quest>(&req)};
        frames(2);
        const int before = logCount("quest accepted: ");
        g.talk();
        frames(1);
        EXPECT_EQ(logCount("quest accepted: ") - before, c.accepted ? 1 : 0);
        EXPECT_EQ(player->getLunchMoney(), c.moneyAfter);
        // The expected total is raised inside the check: by 1 for a paid, accepted quest of the
        // exact class, else by 0. Over the money rows it reads 0, 1, 2, 2.
        EXPECT_EQ(makeovers(), makeoverCount += (c.money && c.accepted && !c.derived));
        if (!c.accepted) {
            if (c.money) {
                ASSERT_NE(confirmation(), nullptr) << "the get-more-money prompt";
                EXPECT_EQ(confirmation()->messages, std::vector<std::string>{"askMomForSome"});
                // The prompt for more money has to be answered first, as the refusal waits until
                // it is closed.
                answer(false);
                eng.runFor(0.5);  // the refusal waited behind the prompt
            } else {
                eng.runFor(0.3);
                EXPECT_TRUE(boxes().empty()) << "the refusal waits half a second";
                // 0.3 s must be too early and 0.6 s late enough, which places the half second
                // between them.
                eng.runFor(0.3);
            }
            auto refusal = readBox();
            ASSERT_TRUE(refusal);
            // The quest has no name of its own, so the refusal carries the name of its object.
            EXPECT_EQ(refusal->title, qo.name());
            EXPECT_EQ(refusal->texts, std::vector<std::string>{"you lack it"});
        }
        if (c.money && c.accepted && !c.derived) {
            // A second acceptance while the quest's server side runs is refused before any money goes.
            auto& running = eng.createObject("NewQuest").addComponent<game::NewQuest>();
            running.state = game::NewQuest::State::DURING;
            // Gives back what the first acceptance took, so the player could pay again; that the
            // money stays shows the running quest is checked before the payment.
            player->setLunchMoney(c.have);
            g.acceptQuest();
            EXPECT_EQ(player->getLunchMoney(), c.have);
            EXPECT_EQ(logCount("double click on accept quest, ignoring"), ++doubleClicks);
            eng.destroyImmediate(&running.gameObject());
        }
        // A question left open would be found by the next case, so the boxes go together with the
        // giver and the quest.
        for (auto* c2 : eng.findObjectsOfType<game::ConfirmationUI>()) eng.destroy(&c2->gameObject());
        eng.destroy(&go);
        eng.destroy(&qo);
        if (stackObject) eng.destroy(stackObject);
        frames(2);
    }
    game::PlatformServices::resetRun();
}

// ---- furniture giver

TEST_F(SceneQuests, AFurnitureGiverFacesThePlayerOnlyWhileOwned) {
    auto make = [&](const std::string& name, bool owned) -> engine::GameObject& {
        auto& o = eng.createObject(name);
        // Five units to the side gives a clear direction to turn to, and three units of height
        // would tilt the giver if the turn weren't kept level.
        o.transform().setPosition(player->transform().position() + glm::vec3(5, 3, 0));
        o.addComponent<QuestGiver>().disableIfOnline = false;
        // The sole difference between the two givers, so a turn can only come from being owned.
        o.addComponent<game::QuestGiverFurnitureItem>().owned = owned;
        return o;
    };
    engine::GameObject& owned = make("OwnedGiver", true);
    engine::GameObject& placed = make("PlacedGiver", false);
    frames(3);
    EXPECT_TRUE(owned.getComponent<QuestGiver>()->lookAtPlayer);
    EXPECT_FALSE(placed.getComponent<QuestGiver>()->lookAtPlayer);
    const glm::quat r = owned.transform().rotation();
    // No x or z part means a turn about the upright axis alone, in spite of the height difference.
    EXPECT_FLOAT_EQ(r.x, 0.0f);
    EXPECT_FLOAT_EQ(r.z, 0.0f);
    const glm::vec3 forward = r * glm::vec3(0, 0, 1);
    EXPECT_LT(forward.x, -0.5f) << "turned towards the player on its -x side";
    EXPECT_EQ(placed.transform().rotation(), glm::quat(1, 0, 0, 0));
    // Dropped: it keeps facing the player until its next pick-up.
    owned.getComponent<game::QuestGiverFurnitureItem>()->drop(false, false);
    frames(2);
    EXPECT_TRUE(owned.getComponent<QuestGiver>()->lookAtPlayer);
    // A pick-up makes the piece owned: it turns from the next frame on; a refused pick-up changes nothing.
    eng.createObject(game::FurnitureItem::SPAWN_SPOT).transform().setPosition(player->transform().position() + glm::vec3(0, 0, 6));
    EXPECT_TRUE(placed.getComponent<game::QuestGiverFurnitureItem>()->pickUp(*player));
    // The pick-up sets the ownership, while the facing follows with the next update, so it is
    // still off at this point.
    EXPECT_FALSE(placed.getComponent<QuestGiver>()->lookAtPlayer);
    frames(2);
    EXPECT_TRUE(placed.getComponent<QuestGiver>()->lookAtPlayer);
    EXPECT_NE(placed.transform().rotation(), glm::quat(1, 0, 0, 0));
    // The piece is owned by now, so a second pick-up is refused.
    EXPECT_FALSE(placed.getComponent<game::QuestGiverFurnitureItem>()->pickUp(*player));
}

// ---- story teller

TEST_F(SceneQuests, TheStoryTravelsOnceEveryPortionWasClosed) {
    // A static field: a scene name left by another test would look like this story's journey.
    game::LoaderScene::sceneToLoad.clear();
    auto& teller = eng.createObject("Teller").addComponent<game::StoryTeller>();
    // Five texts asked for in portions of 2, 2 and 3; the last one is cut to the single text left.
    teller.storyTexts = {"s1", "s2", "s3", "s4", "s5"};
    teller.levelToGoTo = "Harbour";
    teller.showNext(2);
    teller.showNext(2);  // queued while the first is open
    auto first = readBox();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title, "Story");
    EXPECT_EQ(first->texts, (std::vector<std::string>{"s1", "s2"}));
    // Gives the queued portion the time to open once the first box has gone.
    eng.runFor(0.5);
    auto second = readBox();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->texts, (std::vector<std::string>{"s3", "s4"}));
    // Counts the texts of closed portions, here 2 + 2, while nextIndex counts those handed out to
    // a box.
    EXPECT_EQ(teller.shownCount, 4);
    teller.showNext(3);  // past the end: the one text left
    EXPECT_EQ(teller.nextIndex, 5);
    frames(2);
    // Everything has been handed out, but only 4 of 5 texts have been closed, so the journey must
    // not start yet.
    EXPECT_EQ(game::LoaderScene::sceneToLoad, "");
    auto last = readBox();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->texts, std::vector<std::string>{"s5"});
    EXPECT_EQ(game::LoaderScene::sceneToLoad, "Harbour");
}

TEST_F(SceneQuests, APortionNeverClosedNeverCounts) {
    game::LoaderScene::sceneToLoad.clear();
    auto& teller = eng.createObject("Teller").addComponent<game::StoryTeller>();
    teller.storyTexts = {"only"};
    teller.levelToGoTo = "Harbour";
    teller.showNext(1);
    // Time alone must neither close the box nor count its text; without a tap the story stays
    // where it is.
    eng.runFor(3.0);
    EXPECT_EQ(teller.shownCount, 0);
    EXPECT_EQ(game::LoaderScene::sceneToLoad, "");
}

// ---- inventory tutorial quest

TEST_F(SceneQuests, TheInventoryTutorialCompletesOnACloseWithNoObjectsLeft) {
    auto& o = eng.createObject("BagTutorial");
    auto& q = o.addComponent<game::QuestForInventoryTutorial>();
    q.player = player;
    q.successTexts = {"bag done"};
    // Placed below the quest as a template; the quest makes the copy that is touched further down.
    auto& target = eng.createObject("Coin", &o.transform());
    auto& coin = target.addComponent<QuestObject>();
    coin.completeByTouch = true;
    coin.willNotEndQuest = true;  // the close, not the coin, ends the quest
    coin.canTalkWhenMeet = false;

    // The screen is fetched from its static reference after two frames, when it has opened; the
    // frames after the close let the quest's hook run.
    auto openAndClose = [&] {
        player->inventory();
        frames(2);
        game::InventoryUI_New* inv = game::InventoryUI_New::instance.get();
        ASSERT_NE(inv, nullptr);
        inv->Close();
        frames(3);
    };
    // A screen already open when the quest starts got no hook.
    player->inventory();
    frames(2);
    q.initializeQuest();
    // The start sets the trigger, which gives the hook to screens opened from now on; the one open
    // at this moment was made before it.
    ASSERT_TRUE(player->tutorialInventoryTrigger);
    game::InventoryUI_New::instance->Close();
    frames(3);
    EXPECT_FALSE(q.completed);

    openAndClose();
    EXPECT_FALSE(q.completed) << "an object is left";
    // A close that comes too early leaves the trigger set, so that the next opened bag gets its
    // hook too.
    EXPECT_TRUE(player->tutorialInventoryTrigger);
    // Takes the count to 0 without ending the quest, so now the only thing still needed is a
    // close.
    copyOf("Coin")->onTriggerEnter(*player->getComponent<engine::Collider>());
    EXPECT_FALSE(q.completed);
    openAndClose();
    EXPECT_TRUE(q.completed);
    // Switched off with the completion, so later visits to the bag have nothing to do with the
    // quest.
    EXPECT_FALSE(player->tutorialInventoryTrigger);
    auto shown = readBox();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "BagTutorial");
}

} // namespace

namespace {

// The shipped givers: the bag lesson ends when the bag closes, and the locker's rent is taken before its key
// counts (offline here; online the server takes its own fee).
TEST_F(SceneQuests, TheShippedBagLessonEndsWhenTheBagClosesAndTheLockerRentIsTakenOnAcceptance) {
    game::NetworkCore::isLoggedIn = true;
    engine::GameObject* lesson = game::ZELUtil::instantiate("BagLessonGiver");
    ASSERT_NE(lesson, nullptr);
    lesson->transform().setPosition(player->transform().position() + glm::vec3(0, 0, 30));
    frames(2);
    QuestGiver* giver = lesson->getComponent<QuestGiver>();
    ASSERT_TRUE(giver && giver->quests.size() == 1u);
    // The giver's list holds plain quests, so the cast checks that the template really made the
    // inventory kind.
    auto* bag = dynamic_cast<game::QuestForInventoryTutorial*>(giver->quests[0].get());
    ASSERT_NE(bag, nullptr);
    giver->talk();
    auto story = readBox();
    ASSERT_TRUE(story);
    EXPECT_EQ(story->texts, std::vector<std::string>{"bagLessonStory"});
    answer(true);
    // The yes has started the lesson, which is what sets the trigger; the bag must not be opened
    // before this.
    ASSERT_TRUE(player->tutorialInventoryTrigger);
    eng.runFor(1.6);
    // Closed here so that the next box read, after the bag closes, is the success message and not
    // this one.
    readBox();  // the lesson's first words
    player->inventory();
    frames(2);
    ASSERT_NE(game::InventoryUI_New::instance.get(), nullptr);
    game::InventoryUI_New::instance->Close();
    frames(3);
    EXPECT_TRUE(bag->completed);
    auto done = readBox();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->texts, std::vector<std::string>{"bagLessonDone"});

    engine::GameObject* keeper = game::ZELUtil::instantiate("LockerKeeper");
    ASSERT_NE(keeper, nullptr);
    keeper->transform().setPosition(player->transform().position() + glm::vec3(0, 0, -30));
    frames(2);
    auto* locker = keeper->getComponent<game::QuestGiverWithAcceptanceRequirements>();
    ASSERT_TRUE(locker && locker->quests.size() == 1u);
    auto* rent = dynamic_cast<game::QuestWithPostAcceptReq*>(locker->quests[0].get());
    ASSERT_TRUE(rent && rent->needsMoney);
    // Has to cover the rent set in the template, or the offer would end in the prompt for more
    // money.
    player->setLunchMoney(40);
    locker->talk();
    auto ask = readBox();
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->texts, std::vector<std::string>{"lockerRentStory"});
    answer(true);
    EXPECT_EQ(logCount("quest accepted: Locker Rent"), 1);
    // The price is read from the quest itself, so a changed rent in the template doesn't break the
    // check.
    EXPECT_EQ(player->getLunchMoney(), 40 - rent->requiredCountOfObject);
    EXPECT_NE(copyOf("Locker Key"), nullptr) << "the key to walk to is out";
}

} // namespace

namespace {

// A player-written quest from the shipped template: its enemies come by the per-kind counts, a window at a
// time, each with a strength of the band; every beaten one is counted and the last ends the quest.
TEST_F(SceneQuests, AGenericQuestSpawnsItsEnemiesByKindInWindowsAndEndsWithTheLast) {
    auto& setup = eng.createObject("QuestInitializer").addComponent<game::QuestInitializer>();
    // A window of two with three enemies makes two batches, one of 2 and one of 1.
    setup.maxQuestObjectsToSpawnAtOnce = 2;
    auto* q = game::ZELUtil::findOrCreate<game::UserCreatedQuest>(game::UserCreatedQuest::TEMPLATE);
    ASSERT_NE(q, nullptr);
    // Set before the start; the finished list at the end files the quest under this object name,
    // not under "Bats".
    q->gameObject().setName("u_1_9");
    q->questName = "Bats";
    q->player = player;
    q->boyCount = 2;
    q->zombieCount = 1;
    q->enemyMinStrength = 3;
    q->enemyMaxStrength = 5;
    q->initializeQuest();
    frames(2);
    // Collects the enemies of this quest that are still to be beaten. Beaten ones can stay in the
    // scene for a while, so the done mark is needed to leave them out.
    auto onField = [&] {
        std::vector<game::EnemyAttackComponent*> out;
        for (QuestObject* o : eng.findObjectsOfType<QuestObject>())
            if (o->quest.get() == q && !o->done && !o->gameObject().isDestroying())
                if (auto* f = o->getComponent<game::EnemyAttackComponent>()) out.push_back(f);
        return out;
    };
    // Counts all enemies to be beaten, 2 + 1, although only two of them are in the scene so far.
    EXPECT_EQ(q->objectCount, 3);
    std::vector<std::string> met;
    for (int batch = 0; batch < 2; ++batch) {
        SCOPED_TRACE(batch);
        // Taken once per batch, so an enemy that comes in while these two fall waits for the next
        // pass.
        auto enemies = onField();
        ASSERT_EQ(enemies.size(), batch == 0 ? 2u : 1u) << "at most the window at once";
        for (game::EnemyAttackComponent* e : enemies) {
            met.push_back(e->gameObject().name());
            EXPECT_GE(e->getStrength(), 3);
            EXPECT_LE(e->getStrength(), 5);
            // As hardy as a crowd member of its strength, whatever life its template gives.
            EXPECT_EQ(e->getMaxLife(), game::NPCAttackComponent::lifeAtLevel(static_cast<int>(e->getStrength())));
            EXPECT_EQ(e->getLife(), e->getMaxLife());
            EXPECT_TRUE(e->isEnemyWithPlayer);
            // Checked before each defeat, the last one included: with one enemy still standing the
            // quest has to be open.
            EXPECT_FALSE(q->completed);
            e->onDead();
            frames(1);
        }
        frames(2);
    }
    // The kinds come one after the other, the two boys before the zombie, and not mixed.
    EXPECT_EQ(met, (std::vector<std::string>{"QuestBoy", "QuestBoy", "Zombie"}));
    EXPECT_EQ(q->objectCount, 0);
    EXPECT_TRUE(q->completed);
    EXPECT_TRUE(onField().empty());
    // The template's own words end it, under the quest's name.
    auto shown = readBox();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "Bats");
    EXPECT_EQ(shown->texts, std::vector<std::string>{"userQuestDone"});
    // Filed once in the player-made list, however often completion is reached.
    q->onQuestCompleted();
    // Completion has been reached twice by now, and the name is still in the list once.
    EXPECT_EQ(player->levelsCompleted, (std::vector<std::string>{"u_1_9"}));
    EXPECT_TRUE(player->levelsCompletedOfficial.empty());
}

} // namespace
