/*
 * Drives scene loading through a live Engine and checks which objects, scenes and log entries are
 * left afterwards. The fixture registers three code-built scenes, and finding a scene's object by
 * name shows whether that scene is present. Loads asked for outside a frame are checked straight
 * after the call, while async ones need engine.step() or runUntil() to advance. Later tests write
 * scene JSON to a temporary folder or hand parsed JSON to buildSceneFromJson. The last test, in
 * its own namespace, destroys an engine whose hooks keep asking for more work.
 */
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Schema.h"
#include "engine/Log.h"

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

class SceneTest : public ::testing::Test {
protected:
    // "Town" is registered first because the folder test expects it at the front of
    // registeredNames().
    void SetUp() override {
        engine.scenes().registerScene("Town", [](Scene&) { GameObject::create("TownHall"); });
        engine.scenes().registerScene("Forest", [](Scene&) { GameObject::create("Tree"); });
        engine.scenes().registerScene("OutDoorBase", [](Scene&) { GameObject::create("Sky"); });
    }
    Engine engine;
};

TEST_F(SceneTest, SingleLoadReplacesScenesButKeepsSurvivors) {
    ASSERT_TRUE(engine.scenes().loadScene("Town"));
    GameObject* util = &engine.createObject("ZELUtil");
    engine.dontDestroyOnLoad(*util);
    // A Ref is held because it turns false once its object is destroyed; a raw pointer to the hall
    // would dangle after the next load and could not be tested.
    Ref<GameObject> hall(engine.find("TownHall"));
    ASSERT_TRUE(hall);
    EXPECT_EQ(hall->scene(), engine.scenes().activeScene());
    EXPECT_EQ(engine.scenes().activeScene()->name(), "Town");

    engine.scenes().loadScene("Forest");   // outside a frame: at once
    EXPECT_FALSE(hall);
    EXPECT_EQ(engine.find("ZELUtil"), util);
    EXPECT_EQ(util->scene(), &engine.scenes().persistentScene());
    EXPECT_NE(engine.find("Tree"), nullptr);
    // The count is 1 while util still lives in the persistent scene, so that scene is not counted.
    EXPECT_EQ(engine.scenes().sceneCount(), 1);
}

TEST_F(SceneTest, AdditiveLoadKeepsTheActiveSceneAndUnloadRemovesOnlyItsObjects) {
    engine.scenes().loadScene("Town");
    engine.scenes().loadScene("OutDoorBase", LoadSceneMode::Additive);
    EXPECT_EQ(engine.scenes().activeScene()->name(), "Town");
    EXPECT_EQ(engine.scenes().sceneCount(), 2);
    GameObject* sky = engine.find("Sky");
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->scene()->name(), "OutDoorBase");
    // The unload is merely requested here: the operation stays unfinished, with Sky's scene still
    // pending, until the next step.
    auto op = engine.scenes().unloadSceneAsync("OutDoorBase");
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->isDone());
    engine.step();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(engine.find("Sky"), nullptr);
    EXPECT_NE(engine.find("TownHall"), nullptr);
    EXPECT_EQ(engine.scenes().unloadSceneAsync("Town"), nullptr);   // never the last one
}

TEST_F(SceneTest, AsyncLoadReportsProgressAndLowPriorityTakesLonger) {
    std::vector<std::string> loaded;
    engine.scenes().addLoadedListener([&](Scene& s, LoadSceneMode) { loaded.push_back(s.name()); });
    auto fast = engine.scenes().loadSceneAsync("Town", LoadSceneMode::Single);
    ASSERT_TRUE(fast);
    EXPECT_TRUE(engine.scenes().isLoading("Town"));
    EXPECT_FLOAT_EQ(fast->progress(), 0);
    int frames = 0;
    float last = 0;
    // The cap of 100 frames turns a load that never completes into a failed expectation instead of
    // a hang.
    while (!fast->isDone() && frames < 100) {
        engine.step();
        ++frames;
        // Progress may stand still between frames but must not fall.
        EXPECT_GE(fast->progress(), last);
        last = fast->progress();
    }
    auto slow = engine.scenes().loadSceneAsync("Forest", LoadSceneMode::Additive, true);
    int slowFrames = 0;
    while (!slow->isDone() && slowFrames < 100) {
        engine.step();
        ++slowFrames;
    }
    // The two loads are compared with each other, so the test does not depend on an exact number
    // of frames for either.
    EXPECT_GT(slowFrames, frames);
    EXPECT_FLOAT_EQ(slow->progress(), 1);
    // The listener is expected to fire once per finished load, in order of completion, for both
    // Single and Additive modes.
    EXPECT_EQ(loaded, (std::vector<std::string>{"Town", "Forest"}));
    EXPECT_FALSE(engine.scenes().isLoading("Forest"));
    EXPECT_TRUE(engine.scenes().isLoaded("Forest"));
}

TEST_F(SceneTest, SyncLoadInsideAFrameHappensAtItsEnd) {
    struct Loader : Component {
        bool done = false;
        void update() override {
            if (done) return;
            // Set before the request so that a later update() does not ask for Forest again.
            done = true;
            engine().scenes().loadScene("Forest");
            seenTreeInFrame = engine().find("Tree") != nullptr;
        }
        // Starts true so that the test also fails when update() never runs.
        bool seenTreeInFrame = true;
    };
    engine.scenes().loadScene("Town");
    GameObject& keeper = engine.createObject("keeper");
    // The load replaces Town at the end of the frame, and l is read after that, so its owner has
    // to survive.
    engine.dontDestroyOnLoad(keeper);
    auto& l = keeper.addComponent<Loader>();
    engine.step();
    EXPECT_FALSE(l.seenTreeInFrame);
    EXPECT_NE(engine.find("Tree"), nullptr);
}

TEST_F(SceneTest, UnknownSceneIsRefused) {
    LogCapture cap;
    EXPECT_FALSE(engine.scenes().loadScene("Nowhere"));
    EXPECT_EQ(engine.scenes().loadSceneAsync("Nowhere"), nullptr);
    EXPECT_FALSE(engine.scenes().canLoad("../etc/passwd"));
    // Three calls are refused but two errors are expected, which fits one for each load request
    // and none for the canLoad() query.
    EXPECT_EQ(cap.count(LogLevel::Error), 2);
}

TEST_F(SceneTest, JsonSceneFolderBuildsObjects) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("marrowby_scenes_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the engine reads it.
    std::ofstream(dir / "Meadow.json") << R"({"objects": [{"name": "Gate", "tag": "Portal", "children": [{"name": "Sign"}]}]})";
    // This is valid JSON with the wrong type under "objects", so the refusal comes from the
    // scene's structure and not from the parser.
    std::ofstream(dir / "Broken.json") << R"({"objects": 3})";
    engine.scenes().addSceneFolder(dir.string());
    auto names = engine.scenes().registeredNames();
    EXPECT_EQ(names.front(), "Town");   // code builders first
    EXPECT_NE(std::find(names.begin(), names.end(), "Meadow"), names.end());
    engine.scenes().loadScene("Meadow");
    GameObject* gate = engine.findWithTag("Portal");
    ASSERT_NE(gate, nullptr);
    EXPECT_NE(engine.find("Gate/Sign"), nullptr);
    LogCapture cap;
    auto op = engine.scenes().loadSceneAsync("Broken");
    // A failed load also counts as done, so the wait ends and failed() tells the outcome.
    engine.runUntil([&] { return op->isDone(); }, 1);
    EXPECT_TRUE(op->failed());
    EXPECT_TRUE(cap.contains(LogLevel::Warning, "Broken"));
    EXPECT_EQ(engine.findWithTag("Portal"), gate);   // a broken scene changes nothing
    EXPECT_FALSE(engine.scenes().isLoaded("Broken"));
    std::filesystem::remove_all(dir);
}

// A variant is its base scene less the objects it names, plus its own; it cannot stand on another variant.
TEST_F(SceneTest, AVariantSceneTakesItsBaseLessWhatItLeavesOut) {
    auto dir = std::filesystem::temp_directory_path() / ("marrowby_scenes3_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The fixture already has a code-built "Town". The expected roots below come from this file,
    // so it is the one that serves as the variant's base.
    std::ofstream(dir / "Town.json") << R"({"objects": [{"name": "Gate"}, {"name": "Fountain"}, {"name": "Snow"}]})";
    std::ofstream(dir / "TownLow.json") << R"({"variantOf": "Town", "without": ["Snow"], "objects": [{"name": "Flat"}]})";
    std::ofstream(dir / "TownLower.json") << R"({"variantOf": "TownLow"})";
    std::ofstream(dir / "Self.json") << R"({"variantOf": "Self"})";
    engine.scenes().addSceneFolder(dir.string());
    engine.scenes().loadScene("TownLow");
    std::vector<std::string> names;
    for (GameObject* go : engine.scenes().activeScene()->rootObjects()) names.push_back(go->name());
    // The base gives Gate, Fountain, Snow; "without" drops Snow and the variant's own Flat is
    // appended. The comparison fixes the order as well as the members.
    EXPECT_EQ(names, (std::vector<std::string>{"Gate", "Fountain", "Flat"}));
    for (const char* bad : {"TownLower", "Self"}) {
        LogCapture cap;
        // Unlike an unknown name, which gives null at once, a bad variant yields an operation that
        // fails while loading.
        auto op = engine.scenes().loadSceneAsync(bad);
        engine.runUntil([&] { return op->isDone(); }, 1);
        EXPECT_TRUE(op->failed()) << bad;
        EXPECT_TRUE(cap.contains(LogLevel::Warning, bad)) << bad;
    }
    std::filesystem::remove_all(dir);
}

// First comes before Second in the scene file, so its awake() finds the peer only if both objects
// were made beforehand. The result is static because the component is built from JSON and the test
// holds no pointer to it.
struct FindsPeer : Component {
    static inline bool found = false;
    void awake() override { found = engine().find("Second") != nullptr; }
};

TEST_F(SceneTest, SceneFileObjectsAllExistBeforeTheFirstAwake) {
    ComponentTypes::add<FindsPeer>("FindsPeer");
    auto dir = std::filesystem::temp_directory_path() / ("marrowby_scenes2_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "Pair.json") << R"({"objects": [{"name": "First", "components": [{"type": "FindsPeer"}]},
                                                       {"name": "Second"}]})";
    engine.scenes().addSceneFolder(dir.string());
    engine.scenes().loadScene("Pair");
    EXPECT_TRUE(FindsPeer::found);
    std::filesystem::remove_all(dir);
}

TEST_F(SceneTest, AScenePlacesTemplatesWithItsOwnNameAndPlace) {
    engine.resources().registerTemplate("misc/Kiosk", {{"name", "Kiosk"}, {"tag", "Portal"}, {"position", {1, 2, 3}},
                                                       {"children", {{{"name", "Sign"}}}}});
    // No scene has been loaded here; a new engine already has an active scene to build into.
    Scene& scene = *engine.scenes().activeScene();
    LogCapture cap;
    // The call still succeeds although one entry names a missing template.
    ASSERT_TRUE(buildSceneFromJson(nlohmann::json::parse(R"({"objects": [
        {"template": "misc/Kiosk", "name": "NorthKiosk", "position": [10, 0, 0]},
        {"template": "misc/Kiosk"},
        {"template": "misc/NoSuchThing", "name": "Ghost"},
        {"name": "Bench"}]})"), scene, engine));
    GameObject* north = engine.find("NorthKiosk");
    ASSERT_NE(north, nullptr);
    EXPECT_EQ(north->tag(), "Portal") << "what the entry does not name comes from the template";
    EXPECT_EQ(north->transform().position(), glm::vec3(10, 0, 0));
    EXPECT_NE(engine.find("NorthKiosk/Sign"), nullptr);
    // The second entry overrides nothing, so it keeps the template's name and its position (1, 2,
    // 3), while the first one moved to (10, 0, 0).
    GameObject* plain = engine.find("Kiosk");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->transform().position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(engine.find("Ghost"), nullptr);
    EXPECT_TRUE(cap.contains(LogLevel::Warning, "misc/NoSuchThing"));
    EXPECT_NE(engine.find("Bench"), nullptr) << "a missing template leaves out only its own object";
}

TEST_F(SceneTest, RoutineAwaitsASceneLoad) {
    engine.scenes().loadScene("Town");
    GameObject& keeper = engine.createObject("keeper");
    // The routine runs on a component of keeper, so keeper must outlast Town if the load replaces
    // it.
    engine.dontDestroyOnLoad(keeper);
    struct Host : Component {};
    auto& h = keeper.addComponent<Host>();
    bool after = false;
    // The engine and the flag are parameters, not captures: a coroutine keeps its parameters in
    // its own frame, while captures stay in the lambda object. Both are references, so their
    // targets must outlive the routine.
    auto r = [](Engine& e, bool& flag) -> Routine {
        co_await e.scenes().loadSceneAsync("Forest");
        flag = e.find("Tree") != nullptr;
    };
    h.startRoutine(r(engine, after));
    EXPECT_TRUE(engine.runUntil([&] { return after; }, 1));
}

} // namespace

namespace {

// Hooks that run while the engine ends may make objects or ask for scenes; the end still completes.
struct Stubborn : engine::Component {
    // Static, because it is read after the engine and its components are gone.
    static inline int destroyed = 0;
    void onDestroy() override {
        ++destroyed;
        engine().scenes().loadScene("Town");
        // The limit bounds the chain, so late objects that did wake could not breed without end.
        if (destroyed < 3) engine().createObject("late").addComponent<Stubborn>();
    }
};

TEST(SceneShutdownTest, EngineEndCompletesWhenHooksMakeMore) {
    {
        // The inner block ends the engine's life, and with it runs the hook, before the count is
        // read.
        engine::Engine e;
        e.scenes().registerScene("Town", [](engine::Scene&) {});
        engine::GameObject& keeper = e.createObject("keeper");
        e.dontDestroyOnLoad(keeper);
        keeper.addComponent<Stubborn>();
    }
    // The object made during the end never joined a scene, so it never woke and gets no onDestroy.
    EXPECT_EQ(Stubborn::destroyed, 1);
}

} // namespace
