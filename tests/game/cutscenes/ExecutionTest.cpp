// The execution mixer's firing over scripted weights, the step list, scene loads and the cut-scene steps.

#include "CutsceneFixture.h"

#include "core/LevelLoader.h"

#include <engine/world/Animator.h>
#include <engine/world/Media.h>
#include <engine/world/Physics.h>

namespace cuttest {
namespace {

using game::Execution;
using game::PlayerAttackComponent;
using game::ZELUtil;
using nlohmann::json;

// One Execution on the object Cut is driven in two ways: steps are called on it directly, or
// scripted clip weights make the mixer queue steps that the next engine step runs. Results are
// read from static game state and from the log.
class Executions : public CutsceneTest {
protected:
    Executions() {
        cut = &eng.createObject("Cut");
        execution = &cut->addComponent<Execution>();
        // The start event is reported during this frame, so tests begin with it already in the
        // list.
        eng.step();
    }
    // Takes clip JSON already joined by commas and puts it on one track, where the position in the
    // list is the index of the clip's weight in frame().
    Scripted clips(const std::string& clipList) {
        return script(R"({"type": "ExecutionTrack", "clips": [)" + clipList + "]}");
    }
    // Wraps only the template: {"method": "stepA"} becomes a clip whose fields are {"template":
    // {"method": "stepA"}}. Start and duration are left out because the weights are scripted.
    static std::string clip(const std::string& templateJson) {
        return R"({"type": "ExecutionClip", "fields": {"template": )" + templateJson + "}}";
    }
    // Returns a reference so that tests can set the volume as well as read it. EXPECT is used
    // because ASSERT needs a function returning void.
    engine::AudioSource& music() {
        ZELUtil* util = ZELUtil::getInstance();
        EXPECT_NE(util, nullptr);
        EXPECT_NE(util->getMusicSource(), nullptr);
        return *util->getMusicSource();
    }

    engine::GameObject* cut = nullptr;
    Execution* execution = nullptr;
};

TEST_F(Executions, StartReportsTheCutSceneUnderItsSceneName) {
    // The scene's own name, "Stage", becomes the prefix of the event.
    EXPECT_EQ(execution->sceneName(), "Stage");
    EXPECT_TRUE(execution->reportDone);
    EXPECT_EQ(events(), (std::vector<std::string>{"Stage_start_cut"}));
}

// A clip fires once per rise to weight 1; the steps it names run on the next frame.
TEST_F(Executions, ClipsFireOncePerRiseToOne) {
    // Both step names are unknown on purpose: each firing then leaves one "no step" warning that
    // can be counted, with no other effect.
    auto s = clips(clip(R"({"method": "stepA"})") + "," + clip(R"({"method": "stepB"})"));
    // a and b are running totals, as the log is not cleared between rows. Clip A goes from 1 to 2
    // only after a played frame at 0.99 has re-armed it; the drop to 0 outside play does not, so
    // the total stays 3 to the end.
    struct Row {
        std::vector<float> weights;
        bool playing;
        int a, b;
        const char* why;
    } rows[] = {
        {{1, 0}, true, 1, 0, "reaching 1 fires"},
        {{1, 0}, true, 1, 0, "held at 1: no second firing"},
        {{1, 0}, true, 1, 0, "still held"},
        {{0.99f, 0}, true, 1, 0, "below 1 re-arms"},
        {{1, 0}, true, 2, 0, "back at 1 fires again"},
        {{1, 1}, true, 2, 1, "the second clip fires while the first is held"},
        {{0, 0}, true, 2, 1, "both dropped"},
        {{1, 1}, true, 3, 2, "two clips on one evaluation"},
        {{0, 0}, false, 3, 2, "outside play nothing re-arms"},
        {{1, 1}, true, 3, 2, "so nothing fires when play goes on"},
        {{0, 0}, false, 3, 2, "outside play"},
        {{1, 1}, false, 3, 2, "nor fires"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        // The evaluation fires the clip and the following engine step runs its steps, so both are
        // needed before counting.
        s.frame(r.weights, cut, r.playing);
        eng.step();
        EXPECT_EQ(logCount("no step \"stepA\""), r.a);
        EXPECT_EQ(logCount("no step \"stepB\""), r.b);
    }
    // In input order on the shared evaluation.
    std::vector<std::string> order;
    // The message ends in "stepA" with its closing quote, so the character at size - 2 is the
    // letter.
    for (const auto& line : log.lines())
        if (line.text.find("no step \"step") != std::string::npos) order.push_back(line.text.substr(line.text.size() - 2, 1));
    // Firings by row: A in the first, A in the fifth, B in the sixth, then A and B together in the
    // eighth, where the lower input comes first.
    EXPECT_EQ(order, (std::vector<std::string>{"A", "A", "B", "A", "B"}));
}

TEST_F(Executions, ABoundObjectWithoutExecutionIsWarnedAndSkipped) {
    // preventCamOn is a real step, so SKIP_CAM_ON staying false shows that it was not run on some
    // other Execution instead.
    auto s = clips(clip(R"({"method": "preventCamOn"})") + "," + clip(R"({"method": "preventCamOn"})"));
    engine::GameObject& plain = eng.createObject("Plain");
    s.frame({1, 1}, &plain);
    eng.step();
    EXPECT_EQ(logCount("the bound object carries no Execution"), 2);
    EXPECT_FALSE(PlayerAttackComponent::SKIP_CAM_ON);
    s.frame({1, 1}, &plain);
    EXPECT_EQ(logCount("the bound object carries no Execution"), 2) << "fired all the same: no repeat while held";
}

// Pieces are not trimmed, so " playerCamOff" with its space is an unknown step and the camera
// stays on. An empty or unknown piece is warned about and the remaining pieces still run.
TEST_F(Executions, MethodTextSplitsAtEveryCommaAsWritten) {
    struct Case {
        const char* method;
        bool musicMuted, cameraOn;
        const char* warned;
    } cases[] = {
        {"gameMusicOff,playerCamOff", true, false, nullptr},
        {"gameMusicOff, playerCamOff", true, true, "no step \" playerCamOff\""},
        {"gameMusicOff,,playerCamOff", true, false, "no step \"\""},
        {"playerCamOff,unknownStep", false, false, "no step \"unknownStep\""},
    };
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Log, volume and camera are reset for each case, since the counts and flags below are
        // meant for one method text alone.
        log.clear();
        music().volume = 0.6f;
        player->setPlayerCameraOn(true);
        // A new script per case brings a new mixer whose clip has not fired yet; a reused one
        // would still be held at 1.
        auto s = clips(clip(json{{"method", c.method}}.dump()));
        s.frame({1}, cut);
        EXPECT_FLOAT_EQ(music().volume, 0.6f) << "the steps wait for the next frame";
        eng.step();
        EXPECT_EQ(music().volume == 0.0f, c.musicMuted);
        EXPECT_EQ(player->playerCameraOn, c.cameraOn);
        if (c.warned) EXPECT_EQ(logCount(c.warned), 1);
        else EXPECT_EQ(log.count(engine::LogLevel::Warning), 0);
    }
}

// A refused scene must leave no trace: no online map and no second scene. Blank names count as
// nothing given and are not even warned about, while an unknown name is warned about once, online
// or offline.
TEST_F(Executions, NextSceneLoadsOnlyAKnownSceneAndBeforeTheSteps) {
    struct Case {
        const char* templateJson;
        const char* warned;
        const char* why;
    } refused[] = {
        {R"({"method": "  ", "nextScene": "  "})", nullptr, "blanks name nothing"},
        {R"({"nextScene": "NoSuchScene", "isOnline": true})", "no scene NoSuchScene", "unknown online"},
        {R"({"nextScene": "../BD_Infirmary"})", "no scene ../BD_Infirmary", "unknown offline"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.why);
        // onlineMap is static, so a value left from elsewhere would hide whether this case set it.
        game::GameStart::onlineMap.clear();
        log.clear();
        auto r = clips(clip(c.templateJson));
        r.frame({1}, cut);
        // Several frames pass so that a load started by mistake would have time to show in the
        // scene count.
        for (int i = 0; i < 3; ++i) eng.step();
        EXPECT_EQ(game::GameStart::onlineMap, "");
        EXPECT_EQ(eng.scenes().sceneCount(), 1);
        if (c.warned) EXPECT_EQ(logCount(c.warned), 1);
        else EXPECT_EQ(log.count(engine::LogLevel::Warning), 0);
    }
    // Online without a local player: the online map and the level loader; steps only after the frame step.
    auto s = clips(clip(R"({"method": "preventCamOn", "nextScene": "BD_Infirmary", "isOnline": true, "isAdditiveScene": true})"));
    // The map and the loader's scene are set within this call, while preventCamOn waits for the
    // engine step below: the load comes before the steps.
    s.frame({1}, cut);
    EXPECT_EQ(game::GameStart::onlineMap, "BD_Infirmary");
    EXPECT_TRUE(game::GameStart::enableNetworking);
    EXPECT_EQ(game::LoaderScene::sceneToLoad, "BD_Infirmary");
    EXPECT_FALSE(PlayerAttackComponent::SKIP_CAM_ON);
    eng.step();
    EXPECT_TRUE(PlayerAttackComponent::SKIP_CAM_ON);
}

// isOnline is left out in both clips, which makes the load offline; isAdditiveScene then decides
// whether Stage stays.
TEST_F(Executions, OfflineLoadsGoThroughTheBundleThenSingleOrAdditive) {
    auto additive = clips(clip(R"({"method": " ", "nextScene": "Cellar", "isAdditiveScene": true})"));
    additive.frame({1}, cut);
    // The load takes some frames, so the test polls for up to 2 seconds instead of counting them.
    ASSERT_TRUE(eng.runUntil([&] { return eng.scenes().isLoaded("Cellar"); }, 2));
    EXPECT_TRUE(eng.scenes().isLoaded("Stage"));
    EXPECT_EQ(game::GameStart::onlineMap, "") << "offline";

    // This load has to come last: in single mode it unloads Stage, where the fixture's objects
    // were made.
    auto single = clips(clip(R"({"nextScene": "BD_VrkInfirmary"})"));
    single.frame({1}, cut);
    ASSERT_TRUE(eng.runUntil([&] { return eng.scenes().isLoaded("BD_VrkInfirmary"); }, 2));
    EXPECT_FALSE(eng.scenes().isLoaded("Stage"));
    EXPECT_FALSE(eng.scenes().isLoaded("Cellar"));
}

// The saved volume is static and shared by all Executions, which is why a second one can restore
// what the first muted.
TEST_F(Executions, GameMusicVolumeIsSavedOnceForTheRun) {
    Execution& other = eng.createObject("OtherCut").addComponent<Execution>();
    // State carries over from row to row. The first muting saves 0.7 and sets 0; the second finds
    // 0 and keeps 0.7. Restoring acts only when the volume is 0 and something was saved, so 0.3 is
    // left alone and the later 0 becomes 0.7.
    struct Row {
        float setVolume; // below 0: leave as it is
        Execution* by;
        void (Execution::*step)();
        float volume, saved;
        const char* why;
    } rows[] = {
        {0.7f, execution, &Execution::gameMusicOn, 0.7f, 0, "no earlier muting: nothing"},
        {-1, execution, &Execution::gameMusicOff, 0, 0.7f, "muting saves the audible volume"},
        {-1, &other, &Execution::gameMusicOff, 0, 0.7f, "muting again keeps the first value"},
        {-1, &other, &Execution::gameMusicOn, 0.7f, 0.7f, "any cut-scene restores it"},
        {0.3f, execution, &Execution::gameMusicOn, 0.3f, 0.7f, "a volume the player set stays"},
        {0, execution, &Execution::gameMusicOn, 0.7f, 0.7f, "the saved value is not cleared"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        // Zero is a real value to set, so the marker for "leave it" has to be negative.
        if (r.setVolume >= 0) music().volume = r.setVolume;
        (r.by->*r.step)();
        EXPECT_FLOAT_EQ(music().volume, r.volume);
        EXPECT_FLOAT_EQ(Execution::savedMusicVolume, r.saved);
    }
}

TEST_F(Executions, CameraStepsNeedAPlayerAndHonourTheCameraLock) {
    // These calls come before getPlayer, which makes the player; in the other order the check for
    // no player would mean nothing.
    execution->playerCamOff();
    execution->playerCamOn();
    EXPECT_EQ(eng.find("Player"), nullptr) << "no player is made for the camera";

    PlayerAttackComponent* player = ZELUtil::getPlayer();
    execution->playerCamOn();
    EXPECT_TRUE(player->playerCameraOn);
    // The lock stops only playerCamOn. Switching off has to keep working, or a cut-scene could not
    // take the camera from the player.
    execution->preventCamOn();
    execution->playerCamOff();
    EXPECT_FALSE(player->playerCameraOn) << "switching off still works";
    execution->playerCamOn();
    EXPECT_FALSE(player->playerCameraOn) << "switching on is ignored while locked";
    execution->preventCamOn_disable();
    execution->playerCamOn();
    EXPECT_TRUE(player->playerCameraOn);
}

// runStep and sendMessage both accept listed step names and return false for others. Lifecycle
// methods such as awake and onDestroy exist on components, but text in a timeline must not reach
// them.
TEST_F(Executions, StepsAreCalledOnlyFromTheFixedTable) {
    EXPECT_TRUE(execution->runStep("preventCamOn"));
    EXPECT_TRUE(PlayerAttackComponent::SKIP_CAM_ON);
    EXPECT_FALSE(execution->runStep("onDestroy"));
    EXPECT_FALSE(execution->runStep("awake"));
    EXPECT_TRUE(cut->sendMessage("preventCamOn_disable"));
    EXPECT_FALSE(PlayerAttackComponent::SKIP_CAM_ON);
    EXPECT_FALSE(cut->sendMessage("loadScene"));
}

// Adds the objects that mountPlayer finds by name, arranged so that each of its effects differs
// from the starting state.
class Mounting : public Executions {
protected:
    Mounting() {
        // The player comes first because CharacterRoot is looked up right after and belongs to it.
        player = ZELUtil::getPlayer();
        engine::GameObject* root = eng.find("CharacterRoot");
        bone = &eng.createObject("Bone_003");
        bone->addComponent<engine::SphereCollider>();
        bone->transform().setParent(&root->transform(), false);
        bone->transform().setLocalPosition({0, 1.5f, 0});
        // A collider of the same name elsewhere does not count.
        eng.createObject("Bone_003").addComponent<engine::SphereCollider>();

        stub = &eng.createObject("playerStub");
        stubChild = &eng.createObject("stubBody");
        // The child shows that the hidden layer is set on the whole stub and not just on its top
        // object.
        stubChild->transform().setParent(&stub->transform(), false);
        control = &eng.createObject("CharControl");
        auto& model = eng.createObject("model");
        model.transform().setParent(&control->transform(), false);
        // The animator sits on a child of CharControl, and it, not the control object, is what the
        // stub's track gets bound to.
        animator = &model.addComponent<engine::Animator>();
        auto& holder = eng.createObject("MouthHolder");
        // The holder is far from the origin, so keeping the mouth's world position on reparenting
        // would give a local position other than (0, 0.1, 0.2).
        holder.transform().setPosition({5, 5, 5});
        mouth = &eng.createObject("playerFakeMouth");
        mouth->transform().setParent(&holder.transform(), false);
        mouth->transform().setLocalPosition({0, 0.1f, 0.2f});
        // Any layer but 0 will do, so that the reset to 0 can be seen.
        mouth->setLayer(8);

        // Both animation tracks are bound to the stub and differ only in having clips, which
        // decides whether a track is rebound.
        timeline = parse(R"({"tracks": [
            {"type": "AnimationTrack", "name": "stubClips", "clips": [{"start": 0, "duration": 1}]},
            {"type": "AnimationTrack", "name": "stubRecorded"},
            {"type": "ExecutionTrack", "name": "steps"}]})");
        director->playableAsset = timeline;
        director->setGenericBinding(timeline->tracks[0].get(), stub);
        director->setGenericBinding(timeline->tracks[1].get(), stub);
        director->setGenericBinding(timeline->tracks[2].get(), cut);
        eng.step();
    }
    PlayerAttackComponent* player = nullptr;
    engine::GameObject *bone = nullptr, *stub = nullptr, *stubChild = nullptr, *control = nullptr, *mouth = nullptr;
    engine::Animator* animator = nullptr;
    std::shared_ptr<engine::TimelineAsset> timeline;
};

TEST_F(Mounting, MountPutsThePlayerInTheStubsPlace) {
    const int hidden = eng.layers().nameToLayer("hidden");
    execution->mountPlayer();
    EXPECT_TRUE(player->getNetworkCore()->otherPlayersHidden);
    EXPECT_TRUE(execution->mounted);
    EXPECT_EQ(stub->layer(), hidden);
    EXPECT_EQ(stubChild->layer(), hidden);
    EXPECT_EQ(director->getGenericBinding(timeline->tracks[0].get()), animator) << "clip-mode track rebound";
    EXPECT_EQ(director->getGenericBinding(timeline->tracks[1].get()), stub) << "a recorded track stays";
    EXPECT_EQ(director->getGenericBinding(timeline->tracks[2].get()), cut);

    EXPECT_EQ(mouth->transform().parent(), &bone->transform());
    EXPECT_EQ(mouth->layer(), 0);
    // The local offset is unchanged under the new parent, so the mouth sits on the bone as it sat
    // on its holder.
    const glm::vec3 local = mouth->transform().localPosition();
    EXPECT_NEAR(local.y, 0.1f, 1e-4f);
    EXPECT_NEAR(local.z, 0.2f, 1e-4f);

    // The stub is moved after mounting to show that the control follows it frame by frame, not
    // just once.
    stub->transform().setPosition({7, 0, -3});
    eng.step();
    const glm::vec3 at = control->transform().position();
    EXPECT_NEAR(at.x, 7, 1e-4f);
    EXPECT_NEAR(at.z, -3, 1e-4f);

    execution->unmountPlayer();
    EXPECT_FALSE(player->getNetworkCore()->otherPlayersHidden);
    EXPECT_FALSE(execution->mounted);
    // The mouth is gone only after a frame, as destruction is not immediate.
    eng.step();
    EXPECT_EQ(eng.find("playerFakeMouth"), nullptr);
    stub->transform().setPosition({1, 0, 1});
    eng.step();
    EXPECT_NEAR(control->transform().position().x, 7, 1e-4f) << "released";
}

// The steps run in order without rollback: hiding the other players and the stub comes before
// CharControl is looked up, rebinding and moving the mouth come after. A failure there leaves the
// first two done and the rest untouched.
TEST_F(Mounting, AMissingObjectStopsTheStepWhereItIs) {
    eng.destroy(control);
    eng.step();
    execution->mountPlayer();
    EXPECT_TRUE(player->getNetworkCore()->otherPlayersHidden) << "what was done before stays";
    EXPECT_EQ(stub->layer(), eng.layers().nameToLayer("hidden"));
    EXPECT_FALSE(execution->mounted);
    EXPECT_EQ(director->getGenericBinding(timeline->tracks[0].get()), stub);
    EXPECT_EQ(mouth->transform().parent()->gameObject().name(), "MouthHolder");
    EXPECT_EQ(logCount("mountPlayer: no CharControl"), 1);
}

} // namespace
} // namespace cuttest
