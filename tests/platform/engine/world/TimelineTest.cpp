/*
 * Checks how a timeline described in JSON is parsed, found by name and played by a director.
 * TintTrack and TintClip stand in for real track and clip kinds: the clip copies its tint into a
 * behaviour, and the track's mixer writes down the weights, tints and binding it sees on each
 * evaluation. Those frames reach the tests through a file-wide pointer that the fixture sets
 * before a test and clears after it. The kinds must be registered before any JSON that names them
 * is parsed.
 */
#include "engine/Engine.h"
#include "engine/web/AssetBundle.h"
#include "engine/web/BundleArchive.h"
#include "engine/web/WebServices.h"
#include "engine/world/Timeline.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using nlohmann::json;

namespace {

// The only behaviour RecordingMixer can read from its inputs, so whatever feeds that mixer has to
// carry one.
struct TintData : PlayableBehaviour {
    std::string tint;
};

struct TintClip : PlayableAsset {
    std::string tint;
    bool blends = false;
    void load(const json& f) override {
        // A missing key falls back to the default, while a value of the wrong JSON type makes
        // nlohmann's value() throw.
        tint = f.value("tint", "");
        blends = f.value("blends", false);
    }
    // Decides whether an overlap crosses the weights or leaves each clip at full weight.
    ClipCaps clipCaps() const override { return blends ? CLIP_CAPS_BLENDING : CLIP_CAPS_NONE; }
    Playable& createPlayable(PlayableGraph& graph, GameObject&) override {
        // A new behaviour for each playable, so nothing done to it while playing can alter the
        // clip asset.
        auto b = std::make_shared<TintData>();
        b->tint = tint;
        return graph.create(b);
    }
};

// One evaluation of the mixer. weights[i] and tints[i] belong to the same input.
struct Frame {
    std::vector<float> weights;
    std::vector<std::string> tints;
    // Not owned and only compared: a recorded address may outlive the object it points to.
    Object* bound = nullptr;
};

struct RecordingMixer : PlayableBehaviour {
    std::vector<Frame>* frames;
    explicit RecordingMixer(std::vector<Frame>* f) : frames(f) {}
    void processFrame(Playable& p, const FrameData&, Object* bound) override {
        Frame f;
        // Inputs of weight 0 are recorded too, so an index stands for the same clip in every
        // frame.
        for (int i = 0; i < p.getInputCount(); ++i) {
            f.weights.push_back(p.getInputWeight(i));
            f.tints.push_back(p.getInputBehaviour<TintData>(i)->tint);
        }
        f.bound = bound;
        frames->push_back(f);
    }
};

// Tracks are made from a type name in JSON and get no constructor arguments, so the target vector
// has to reach the mixer this way. The mixer copies the pointer when it is created; changing it
// later does not redirect a mixer that already exists.
std::vector<Frame>* recorded = nullptr;

struct TintTrack : TrackAsset {
    // inputCount is handed on so the mixer has one input per clip to read weights from.
    Playable& createTrackMixer(PlayableGraph& graph, GameObject&, int inputCount) override {
        return graph.create(std::make_shared<RecordingMixer>(recorded), inputCount);
    }
};

class TimelineTest : public ::testing::Test {
protected:
    // Runs for every test, so registering a name again has to be accepted.
    void SetUp() override {
        recorded = &frames;
        TimelineTypes::addTrack<TintTrack>("TintTrack");
        TimelineTypes::addClip<TintClip>("TintClip");
    }
    void TearDown() override { recorded = nullptr; }
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // A refused text therefore comes back as null after the failure is reported.
    std::shared_ptr<TimelineAsset> parse(const char* text) {
        std::string error;
        auto t = TimelineAsset::fromJson(json::parse(text), error);
        EXPECT_TRUE(t) << error;
        return t;
    }
    // Declared before the engine and so destroyed after it: mixers that die with the engine never
    // hold a pointer to a vector already gone.
    std::vector<Frame> frames;
    Engine engine;
};

} // namespace

// Clip a covers 0 to 4 and b covers 3 to 7, so they cross during the second they share: at 3.25 b
// has 0.25 and a the remaining 0.75. The easeOut of 1 lowers b over its last second, giving 0.5 at
// 6.5 and 0 at 7.
TEST_F(TimelineTest, OverlappingBlendingClipsCrossTheirWeights) {
    auto tl = parse(R"({"tracks": [{"type": "TintTrack", "name": "music", "clips": [
        {"type": "TintClip", "start": 0, "duration": 4, "fields": {"tint": "a", "blends": true}},
        {"type": "TintClip", "start": 3, "duration": 4, "easeOut": 1, "fields": {"tint": "b", "blends": true}}]}]})");
    const TrackAsset& track = *tl->tracks[0];
    struct Case {
        double t;
        float a, b;
    } cases[] = {{0.0, 1, 0}, {2.0, 1, 0}, {3.0, 1, 0}, {3.25, 0.75f, 0.25f}, {3.5, 0.5f, 0.5f}, {3.9, 0.1f, 0.9f},
                 {4.0, 0, 1}, {5.5, 0, 1}, {6.5, 0, 0.5f}, {7.0, 0, 0}};
    for (const auto& c : cases) {
        auto w = track.weightsAt(c.t);
        EXPECT_NEAR(w[0], c.a, 1e-4f) << c.t;
        EXPECT_NEAR(w[1], c.b, 1e-4f) << c.t;
    }
}

// The windows are 1 to 2 and 1.5 to 2.5, with the start included and the end not. The easeIn of
// 0.5 has no effect, as x weighs 1 right at its start, and inside the overlap both weigh 1 instead
// of sharing it.
TEST_F(TimelineTest, ClipsThatCannotBlendWeighOneInsideTheirWindow) {
    auto tl = parse(R"({"tracks": [{"type": "TintTrack", "clips": [
        {"type": "TintClip", "start": 1, "duration": 1, "easeIn": 0.5, "fields": {"tint": "x"}},
        {"type": "TintClip", "start": 1.5, "duration": 1, "fields": {"tint": "y"}}]}]})");
    const TrackAsset& track = *tl->tracks[0];
    EXPECT_EQ(track.weightsAt(0.99), (std::vector<float>{0, 0}));
    EXPECT_EQ(track.weightsAt(1.0), (std::vector<float>{1, 0}));
    EXPECT_EQ(track.weightsAt(1.75), (std::vector<float>{1, 1}));
    EXPECT_EQ(track.weightsAt(2.0), (std::vector<float>{0, 1}));
}

TEST_F(TimelineTest, DirectorFeedsTheMixerEveryFrameWithItsBindingAndFreshClipCopies) {
    auto tl = parse(R"({"duration": 1, "tracks": [{"type": "TintTrack", "name": "fader", "clips": [
        {"type": "TintClip", "start": 0.25, "duration": 0.5, "fields": {"tint": "red"}}]}]})");
    GameObject& stage = engine.createObject("stage");
    GameObject& sprite = engine.createObject("sprite");
    auto& director = stage.addComponent<PlayableDirector>();
    // Keeps the director still until its asset and binding are set; play() then starts it.
    director.playOnAwake = false;
    director.playableAsset = tl;
    // The binding is keyed by the track's address, so it holds for this very timeline object and
    // not for another parse of the same text.
    director.setGenericBinding(tl->tracks[0].get(), &sprite);
    director.play();
    engine.runFor(1.5, 0.1);
    // Stops the test before the fixed indexes below could run past the end.
    ASSERT_GE(frames.size(), 10u);
    EXPECT_EQ(frames[0].bound, &sprite);
    EXPECT_EQ(frames[0].tints[0], "red");
    EXPECT_EQ(frames[0].weights[0], 0.0f); // t = 0.1
    // The clip's window is 0.25 to 0.75: frame i is evaluated at (i + 1) * 0.1, so frame 2 is
    // inside and frame 7, at 0.8, is past it.
    EXPECT_EQ(frames[2].weights[0], 1.0f); // t = 0.3
    EXPECT_EQ(frames[7].weights[0], 0.0f); // t = 0.8
    // Held at the end: evaluations go on at time 1.
    EXPECT_DOUBLE_EQ(director.time(), 1.0);
    std::size_t before = frames.size();
    engine.destroy(&sprite); // gone at the end of this frame
    // Two steps, because the destruction takes effect only at a frame's end. The director keeps
    // evaluating without its target and passes null.
    engine.step(0.1);
    engine.step(0.1);
    EXPECT_EQ(frames.size(), before + 2);
    EXPECT_EQ(frames.back().bound, nullptr);
    director.setEnabled(false);
    engine.step(0.1);
    EXPECT_EQ(frames.size(), before + 2);
    // Disabling stops the evaluations but keeps the list of outputs.
    ASSERT_EQ(director.outputs().size(), 1u);
    EXPECT_EQ(director.outputs()[0].track, tl->tracks[0].get());
}

// An unknown track, an unknown clip, a negative start and a track list that is no array: each must
// give both a null timeline and a message.
TEST_F(TimelineTest, UnknownKindsAndBadNumbersAreRefused) {
    for (const char* text : {R"({"tracks": [{"type": "NoSuchTrack"}]})",
                             R"({"tracks": [{"type": "TintTrack", "clips": [{"type": "NoSuchClip"}]}]})",
                             R"({"tracks": [{"type": "TintTrack", "clips": [{"type": "TintClip", "start": -1}]}]})",
                             R"({"tracks": 3})"}) {
        std::string error;
        EXPECT_FALSE(TimelineAsset::fromJson(json::parse(text), error)) << text;
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    // The clip names no type and is still accepted on an AnimationTrack, a kind the fixture does
    // not register.
    auto anim = TimelineAsset::fromJson(json::parse(R"({"tracks": [{"type": "AnimationTrack", "clips": [{"start": 0, "duration": 1}]}]})"), error);
    ASSERT_TRUE(anim) << error;
    EXPECT_TRUE(anim->tracks[0]->isAnimationTrack());
    EXPECT_TRUE(std::static_pointer_cast<AnimationTrack>(anim->tracks[0])->inClipMode());
}

TEST_F(TimelineTest, AMixerThatStopsItsDirectorEndsTheFrameSafely) {
    struct Stopper : PlayableBehaviour {
        int calls = 0;
        void processFrame(Playable& p, const FrameData&, Object*) override {
            ++calls;
            // stop() is called from inside the mixer it stops. The increment after it writes to
            // this behaviour, so the graph must keep it alive until processFrame returns.
            p.graph().director().stop();
            ++calls; // still alive here
        }
    };
    struct StopTrack : TrackAsset {
        Playable& createTrackMixer(PlayableGraph& graph, GameObject&, int n) override {
            return graph.create(std::make_shared<Stopper>(), n);
        }
    };
    TimelineTypes::addTrack<StopTrack>("StopTrack");
    // StopTrack comes first so that its stop happens before the TintTrack's turn. The duration of
    // 5 keeps the 0.1 s steps far from the end, so the pause comes from stop().
    auto tl = parse(R"({"tracks": [{"type": "StopTrack"}, {"type": "TintTrack"}], "duration": 5})");
    auto& director = engine.createObject("d").addComponent<PlayableDirector>();
    director.playOnAwake = false;
    director.play(tl);
    engine.step(0.1);
    EXPECT_EQ(director.state(), PlayState::Paused);
    EXPECT_TRUE(frames.empty()); // the second track was not evaluated after the stop
    engine.step(0.1);
    EXPECT_TRUE(frames.empty());
}

TEST_F(TimelineTest, TimelinesLoadByNameFromCodeTheResourceFolderAndLoadedBundles) {
    testsupport::TempDir dir("marrowby-timeline-");
    engine.resources().setFolder((dir.path() / "resources").string());
    testsupport::writeFile(dir.path() / "resources/timelines/TlFromFile.json",
                           R"({"tracks": [{"type": "TintTrack"}, {"type": "TintTrack"}]})");
    // Valid JSON with the wrong shape, so the load fails on the timeline's own rules and not on
    // reading the text.
    testsupport::writeFile(dir.path() / "resources/timelines/TlBroken.json", R"({"tracks": 3})");
    WebServicesOptions o;
    o.cacheFolder = dir.path() / "cache";
    WebServices web(engine, o);
    BundleWriter w("cut");
    const std::string text = R"({"tracks": [{"type": "TintTrack"}]})";
    ASSERT_TRUE(w.add({"timelines/TlFromBundle", BundleAssetKind::Text, "texts/timelines/TlFromBundle.json",
                       std::vector<std::uint8_t>(text.begin(), text.end())}));
    auto bundle = AssetBundle::create(*BundleArchive::parse(w.write(false)), 1, nullptr);
    // From here on the bundle's texts can be found by name, until it is unloaded.
    web.addSceneBundle(bundle);

    auto fromFile = TimelineAsset::load(engine, "TlFromFile");
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->tracks.size(), 2u);
    EXPECT_EQ(fromFile->name, "TlFromFile");
    auto fromBundle = TimelineAsset::load(engine, "TlFromBundle");
    ASSERT_TRUE(fromBundle);
    EXPECT_EQ(fromBundle->tracks.size(), 1u);
    EXPECT_FALSE(TimelineAsset::load(engine, "TlBroken"));
    EXPECT_FALSE(TimelineAsset::load(engine, "TlNowhere"));
    EXPECT_FALSE(TimelineAsset::load(engine, "../resources/timelines/TlFromFile"));

    auto registered = parse(R"({"tracks": []})");
    TimelineAsset::registerAsset("TlFromFile", registered);
    EXPECT_EQ(TimelineAsset::load(engine, "TlFromFile"), registered) << "code-registered timelines come first";
    // Registering null takes the name back, so the template below gets the two-track file again
    // and not the empty timeline.
    TimelineAsset::registerAsset("TlFromFile", nullptr);

    bundle->unload(false);
    EXPECT_FALSE(TimelineAsset::load(engine, "TlFromBundle")) << "a timeline goes with its bundle";

    // A director whose template names its timeline loads it when it starts.
    ASSERT_TRUE(engine.resources().registerTemplate("misc/NamedDirector", json::parse(R"({"name": "named",
        "components": [{"type": "PlayableDirector", "fields": {"timeline": "TlFromFile", "playOnAwake": false}}]})")));
    GameObject* named = engine.instantiate("misc/NamedDirector");
    ASSERT_NE(named, nullptr);
    // The timeline is looked up when the component starts, not when it is built, so a step has to
    // run before the asset is read.
    engine.step(0.1);
    auto* director = named->getComponent<PlayableDirector>();
    ASSERT_TRUE(director->playableAsset);
    EXPECT_EQ(director->playableAsset->tracks.size(), 2u);
}

TEST_F(TimelineTest, ATrackTakesOnlyTheClipKindItAccepts) {
    struct PickyTrack : TrackAsset {
        // The cast gives null for any other clip kind, which turns into false.
        bool acceptsClip(const PlayableAsset& clip) const override { return dynamic_cast<const TintClip*>(&clip); }
    };
    TimelineTypes::addTrack<PickyTrack>("PickyTrack");
    std::string error;
    // A clip without a type counts as an AnimationClip, and the message has to name that kind.
    EXPECT_FALSE(TimelineAsset::fromJson(json::parse(R"({"tracks": [{"type": "PickyTrack", "clips": [{}]}]})"), error));
    EXPECT_NE(error.find("takes no clip of kind \"AnimationClip\""), std::string::npos) << error;
    EXPECT_TRUE(TimelineAsset::fromJson(
        json::parse(R"({"tracks": [{"type": "PickyTrack", "clips": [{"type": "TintClip"}]}]})"), error));
}
