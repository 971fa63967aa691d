// Cut-scene scenes played under the fixed clock: the intro from the content folder, quest cut-scenes from
// their own bundle (scene and timeline), played to their end, skipped and abandoned; the episode launcher.

#include "CutsceneFixture.h"

#include "core/InfirmaryInitializer.h"
#include "core/LevelLoader.h"
#include "quests/server/NewQuestGiver.h"
#include "cutscenes/EpisodeClick.h"
#include "testsupport/TempDir.h"

#include <engine/web/AssetBundle.h>
#include <engine/web/BundleArchive.h>
#include <engine/web/WebServices.h>
#include <l10n/Localization.h>
#include <ui/Toolkit.h>

using nlohmann::json;

namespace cuttest {
namespace {

// The name serves as scene name, as the director's timeline field and as the prefix of the
// expected events. The bundle itself is keyed by the lower-case "questcut07", so the two spellings
// must be kept apart.
constexpr const char* CUT_SCENE = "QuestCut07";

// The quest cut-scene: an Execution bound to the execution track; the steps its one clip names.
std::string cutSceneFile() {
    // The director binds tracks by name: "exec" here has to match the track name in cutTimeline,
    // or the clips would have no Execution to run on.
    return json{{"objects",
                 {{{"name", "Steps"}, {"components", {{{"type", "Execution"}}}}},
                  {{"name", "CutDirector"},
                   {"components",
                    {{{"type", "PlayableDirector"},
                      {"fields", {{"timeline", CUT_SCENE}, {"bindingNames", {{"exec", "Steps"}}}}}}}}}}}}
        .dump();
}

// Two clips make up the cut-scene: one at 0.1 s hides the giver and mutes the music, one at 0.5 s
// runs lastStep, the step under test. Each lasts 0.1 s, about three frames at 1/30 s, so a frame
// falls inside it.
std::string cutTimeline(const std::string& lastStep) {
    return json{{"tracks",
                 {{{"type", "ExecutionTrack"},
                   {"name", "exec"},
                   {"clips",
                    {{{"type", "ExecutionClip"}, {"start", 0.1}, {"duration", 0.1},
                      {"fields", {{"template", {{"method", "giverOff,gameMusicOff"}}}}}},
                     {{"type", "ExecutionClip"}, {"start", 0.5}, {"duration", 0.1},
                      {"fields", {{"template", {{"method", lastStep}}}}}}}}}}}}
        .dump();
}

// Sets up a quest in mid-story and its giver before a cut-scene is loaded, so that a test only
// picks the last step and then compares story index, giver, music, events and bundle with these
// starting values.
class CutScenes : public CutsceneTest {
protected:
    CutScenes() : dir("marrowby-cut-") {
        engine::WebServicesOptions o;
        // The cache lives in this test's own temporary folder, so no run sees files cached by
        // another.
        o.cacheFolder = dir.path() / "cache";
        web = std::make_unique<engine::WebServices>(eng, o);
        // A quest in the middle of its during story in its own location, with its giver (shown: it came
        // before the quest was under way).
        giver = &eng.createObject("Giver");
        giverComponent = &giver->addComponent<game::NewQuestGiver>();
        engine::GameObject& questObject = eng.createObject("Quest");
        quest = &questObject.addComponent<game::NewQuest>();
        quest->state = game::NewQuest::State::DURING;
        quest->location = eng.scenes().activeScene() ? eng.scenes().activeScene()->name() : "";
        // With three stories and the index on the middle one, moving on gives 2, which is still a
        // valid entry, and staying gives 1, so the tests can tell the two apart.
        for (const char* name : {"first", "second", "third"}) {
            auto entry = std::make_shared<game::QuestDialog>();
            entry->isUI = true;
            entry->storyName = name;
            quest->duringStories.push_back(entry);
        }
        quest->storyIndex = 1;
        quest->giverObject = giver;
        // One frame runs with the quest already filled in, so whatever the components do on their
        // first frame sees these values.
        eng.step();
    }
    // bundleMap is static and outlives the test, so bundles left by a skipped or failed cut-scene
    // are unloaded and dropped here. An entry may be null, hence the check. The web services go
    // last, after the bundles they were given.
    ~CutScenes() override {
        for (auto& [key, bundle] : game::RemoteContent::bundleMap)
            if (bundle) bundle->unload(false);
        game::RemoteContent::bundleMap.clear();
        web.reset();
    }

    // The cut-scene's bundle, already loaded as a quest's story step leaves it, holding its scene and timeline.
    void loadCutSceneBundle(const std::string& lastStep) {
        engine::BundleWriter w("questcut07");
        auto bytes = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
        // The scene is stored under its bare name, but the timeline under "timelines/", although
        // the director's field says just "QuestCut07".
        ASSERT_TRUE(w.add({CUT_SCENE, engine::BundleAssetKind::Scene, "scenes/QuestCut07.json", bytes(cutSceneFile())}));
        ASSERT_TRUE(w.add({"timelines/QuestCut07", engine::BundleAssetKind::Text, "texts/timelines/QuestCut07.json",
                           bytes(cutTimeline(lastStep))}));
        std::string error;
        auto archive = engine::BundleArchive::parse(w.write(false), &error);
        ASSERT_TRUE(archive) << error;
        // Kept in a member as well as in the map, so a test can still ask the bundle whether it is
        // loaded after the map has let go of it.
        bundle = engine::AssetBundle::create(std::move(*archive), 1, nullptr);
        // Two registrations are needed: this one makes the scene loadable by name, and the
        // bundleMap entry is the one the end of the cut-scene releases.
        web->addSceneBundle(bundle);
        game::RemoteContent::bundleMap["questcut07"] = bundle;
    }
    void playCutScene(const std::string& lastStep) {
        loadCutSceneBundle(lastStep);
        // A volume that is neither 0 nor full lets a test tell muted (0) from restored (0.5).
        util().getMusicSource()->volume = 0.5f;
        // Additive loading keeps the scene that holds the quest and its giver.
        ASSERT_TRUE(eng.scenes().loadScene(CUT_SCENE, engine::LoadSceneMode::Additive));
        // Thirty frames cover both clips, the later of which ends at 0.6 s, and leave about 0.4 s
        // for closing the scene.
        eng.runFor(1.0, 1.0 / 30);
    }
    static game::ZELUtil& util() { return *game::ZELUtil::getInstance(); }

    // Declared first and so destroyed last: the cache folder outlives the web services that use
    // it.
    testsupport::TempDir dir;
    std::unique_ptr<engine::WebServices> web;
    std::shared_ptr<engine::AssetBundle> bundle;
    game::NewQuest* quest = nullptr;
    engine::GameObject* giver = nullptr;
    game::NewQuestGiver* giverComponent = nullptr;
};

// On this path nothing undoes giverOff and gameMusicOff, so the giver stays hidden and the volume
// stays 0, unlike after a skip.
TEST_F(CutScenes, PlayedToItsEndTheCutSceneMovesTheStoryAndReleasesItsBundle) {
    playCutScene("nextQuestStory");
    EXPECT_EQ(events(), (std::vector<std::string>{"QuestCut07_start_cut", "QuestCut07_done_cut"}));
    EXPECT_FALSE(eng.scenes().isLoaded(CUT_SCENE)) << "closed";
    EXPECT_EQ(quest->storyIndex, 2) << "the story moved on";
    EXPECT_FALSE(giverComponent->isVisible);
    EXPECT_FLOAT_EQ(util().getMusicSource()->volume, 0.0f);
    EXPECT_FALSE(game::RemoteContent::bundleMap.contains("questcut07"));
    EXPECT_FALSE(bundle->isLoaded());
    EXPECT_EQ(logCount("Unloaded bundle: questcut07"), 1);
    EXPECT_FALSE(eng.scenes().canLoad(CUT_SCENE)) << "the scene went with its bundle";
}

// The exact event list matters: a done event after the skip would count the same cut-scene twice.
TEST_F(CutScenes, SkipReportsOnlyTheSkipAndStillMovesTheStory) {
    playCutScene("skip");
    EXPECT_EQ(events(), (std::vector<std::string>{"QuestCut07_start_cut", "QuestCut07_skip_cut"}));
    EXPECT_FALSE(eng.scenes().isLoaded(CUT_SCENE));
    EXPECT_EQ(quest->storyIndex, 2);
    EXPECT_TRUE(giverComponent->isVisible) << "skip shows the giver again";
    EXPECT_FLOAT_EQ(util().getMusicSource()->volume, 0.5f) << "and restores the music";
}

TEST_F(CutScenes, SkipCutSceneLeavesTheStoryAndGoesToTheInfirmary) {
    // Going to the infirmary unloads Stage. The quest is kept across that load so that its index
    // can still be read, and the Ref would read null if it were destroyed.
    eng.dontDestroyOnLoad(quest->gameObject());
    engine::Ref<game::NewQuest> questRef(quest);
    playCutScene("skipCutScene");
    // Gives the infirmary load, started inside the first second, more frames to finish.
    eng.runFor(0.5, 1.0 / 30);
    EXPECT_EQ(events(), (std::vector<std::string>{"QuestCut07_start_cut", "QuestCut07_skip_cut"}));
    EXPECT_EQ(game::GameStart::onlineMap, game::InfirmaryInitializer::SCHOOL_INFIRMARY);
    EXPECT_TRUE(eng.scenes().isLoaded(game::InfirmaryInitializer::SCHOOL_INFIRMARY));
    EXPECT_FALSE(eng.scenes().isLoaded("Stage"));
    ASSERT_TRUE(questRef.get());
    EXPECT_EQ(questRef->storyIndex, 1) << "the story stays where it was";
}

TEST_F(CutScenes, NoQuestInStoryEndsTheCutSceneAllTheSame) {
    // The state is still DURING; index 0 alone means that no quest counts as being in its story,
    // so giverOff finds nobody to hide.
    quest->storyIndex = 0;
    playCutScene("nextQuestStory");
    EXPECT_EQ(events().back(), "QuestCut07_done_cut");
    EXPECT_FALSE(eng.scenes().isLoaded(CUT_SCENE));
    EXPECT_EQ(quest->storyIndex, 0);
    EXPECT_TRUE(giverComponent->isVisible) << "no quest in its story: no giver to hide";
}

TEST_F(CutScenes, TheIntroPlaysFromTheContentFolderAndGoesOnlineToTheHomeBase) {
    // The caption's text is a key, so an entry is needed to show that the label gets the
    // translation and not the key.
    l10n::Localization::shared().addEntries("EN", {{"introWelcome", "Welcome"}});
    l10n::Localization::shared().setLanguage("EN");
    ASSERT_TRUE(eng.scenes().loadScene("CutScene001"));
    eng.step();
    EXPECT_EQ(events(), (std::vector<std::string>{"CutScene001_start_cut"}));
    eng.runFor(1.0, 1.0 / 30);
    auto* caption = eng.find("IntroCaption")->getComponent<ui::UILabel>();
    EXPECT_EQ(caption->text(), "Welcome");
    EXPECT_TRUE(eng.find("IntroFade")->getComponent<ui::UISprite>()->enabled());
    EXPECT_EQ(eng.find("MyAudioSource")->getComponent<engine::AudioSource>()->clipName(), "IntroTheme");
    // Checked at about 1 s to prove that going online comes from a later clip, not from loading
    // the scene.
    EXPECT_TRUE(game::GameStart::onlineMap.empty());
    eng.runFor(2.5, 1.0 / 30);
    EXPECT_EQ(game::GameStart::onlineMap, "BD_Infirmary");
    eng.runFor(1.0, 1.0 / 30);  // the travel's second before the load
    EXPECT_EQ(game::LoaderScene::sceneToLoad, "BD_Infirmary");
    // Other warnings are allowed; these three words would mean that a timeline, step or music clip
    // of the intro failed to resolve.
    for (const auto& line : log.lines()) {
        if (line.level != engine::LogLevel::Warning) continue;
        EXPECT_EQ(line.text.find("timeline"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("cut-scene"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("music"), std::string::npos) << line.text;
    }
}

TEST_F(CutScenes, TimelineNamesAreLookedUpNeverFollowedAsPaths) {
    for (const char* name : {"../scenes/BD_Infirmary", "/etc/passwd", "timelines/CutScene001", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(engine::TimelineAsset::load(eng, name), nullptr);
    }
    // The plain name does load, so the nulls above come from the names and not from absent
    // content.
    EXPECT_NE(engine::TimelineAsset::load(eng, "CutScene001"), nullptr);
}

TEST_F(CutScenes, EpisodeLauncherOpensEachEpisodeInSingleMode) {
    std::vector<std::string> scenes;
    for (int i = 1; i <= 11; ++i) {
        scenes.push_back("Episode" + std::to_string(i) + "_1");
        scenes.push_back("QYV" + std::to_string(i) + "_1");
    }
    // Empty scenes are enough, since only the name that gets loaded is compared.
    for (const std::string& s : scenes) eng.scenes().registerScene(s, [](engine::Scene&) {});
    for (int i = 1; i <= 11; ++i) {
        for (const auto& [op, scene] : {std::pair{"openEpisode" + std::to_string(i), "Episode" + std::to_string(i) + "_1"},
                                        std::pair{"openQYV" + std::to_string(i), "QYV" + std::to_string(i) + "_1"}}) {
            SCOPED_TRACE(op);
            // A new menu is made on each pass because the single-mode load removes the previous
            // one with its scene.
            engine::GameObject& menu = eng.createObject("EpisodeMenu");
            menu.addComponent<game::EpisodeClick>();
            EXPECT_TRUE(menu.sendMessage(op));
            eng.step();
            ASSERT_EQ(eng.scenes().sceneCount(), 1);
            EXPECT_EQ(eng.scenes().activeScene()->name(), scene);
        }
    }
}

} // namespace
} // namespace cuttest
