// A cut-scene director evaluating four tracks (text changer, sprite fader, execution, music) of 50 clips each,
// one evaluation a frame at 60 Hz; the budget is 20 us a frame.
#include "core/ZELUtil.h"
#include "cutscenes/Execution.h"

#include "engine/Engine.h"
#include "engine/world/Media.h"
#include "engine/world/Timeline.h"
#include "ui/Toolkit.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

using nlohmann::json;

namespace {

// Fifty clips of 0.2 s fill ten seconds a track, so one pass of the timeline takes about 600
// frames.
constexpr int CLIPS = 50;
constexpr double CLIP_SECONDS = 0.2;
constexpr double FRAME = 1.0 / 60.0;

// Builds one track as JSON, with clip i starting at i * 0.2 s and templ(i) supplying its template
// fields. An overlap of 0 makes clips meet end to end. With 0.1, clip 3 runs from 0.6 to 0.9 s
// while clip 4 has already begun at 0.8 s, so the two must be blended.
json track(const char* type, const char* clipType, const char* name, double overlap,
           const std::function<json(int)>& templ) {
    json clips = json::array();
    for (int i = 0; i < CLIPS; ++i) {
        clips.push_back({{"type", clipType},
                         {"start", i * CLIP_SECONDS},
                         {"duration", CLIP_SECONDS + overlap},
                         {"fields", {{"template", templ(i)}}}});
    }
    return {{"type", type}, {"name", name}, {"clips", clips}};
}

struct Stage {
    engine::Engine engine;
    engine::PlayableDirector* director = nullptr;

    Stage() {
        game::ZELUtil::registerTypes();
        engine.scenes().registerScene("Cut", [](engine::Scene&) {});
        engine.scenes().loadScene("Cut");
        engine.createObject("Caption").addComponent<ui::UILabel>();
        engine.createObject("Fade").addComponent<ui::UISprite>();
        // Kept silent at the start, so that the check after the timed loop can take a playing
        // speaker as the music track's work.
        engine.createObject("Speaker").addComponent<engine::AudioSource>().playOnAwake = false;
        engine.createObject("Steps").addComponent<game::Execution>();
        json doc{{"tracks",
                  {track("TextChangerTrack", "TextChangerClip", "Captions", 0,
                         [](int i) { return json{{"text", "line" + std::to_string(i)}}; }),
                   track("SpriteFaderTrack", "SpriteFaderClip", "Fade", 0,
                         [](int i) { return json{{"tint", {0, 0, 0, i / double(CLIPS)}}}; }),
                   // Blank steps: the firing itself is measured, not steps that would pile up unrun.
                   track("ExecutionTrack", "ExecutionClip", "Steps", 0, [](int) { return json{{"method", " "}}; }),
                   // Blending clips overlapping their neighbours by half their length.
                   track("MusicMixerTrack", "MusicMixerClip", "Music", CLIP_SECONDS / 2, [](int i) {
                       return json{{"clip", "theme" + std::to_string(i % 5)}, {"volume", 0.5}};
                   })}}};
        std::string error;
        auto timeline = engine::TimelineAsset::fromJson(doc, error);
        // A document that fails to parse stops the benchmark here, before a director without a
        // timeline could be timed.
        if (!timeline) throw std::runtime_error(error);
        auto& go = engine.createObject("Director");
        director = &go.addComponent<engine::PlayableDirector>();
        director->playOnAwake = false;
        // The library picks the number of iterations, which can run past the ten seconds of clips.
        // Looping brings the playhead back to them.
        director->extrapolationMode = engine::DirectorWrapMode::Loop;
        // Pairs a track's name with the name of the object it drives: the track "Captions" acts on
        // the object "Caption", "Music" on "Speaker". Both sides must match the names used above.
        director->bindingNames = {{"Captions", "Caption"}, {"Fade", "Fade"}, {"Steps", "Steps"}, {"Music", "Speaker"}};
        director->playableAsset = timeline;
        // One frame passes before play(), outside the timing, so the new objects have been through
        // a step when the director starts.
        engine.step(FRAME);
        director->play();
    }
};

void BM_FourTracksOfFiftyClips(benchmark::State& state) {
    Stage stage;
    // Advances the director directly instead of stepping the engine, which keeps the rest of a
    // frame out of the figure.
    for (auto _ : state) stage.director->advance(static_cast<float>(FRAME));
    // The tracks acted: the bound speaker plays one of the themes.
    auto* speaker = stage.engine.find("Speaker")->getComponent<engine::AudioSource>();
    // rfind with position 0 is a prefix test, so theme0 to theme4 all pass.
    if (!speaker->isPlaying() || speaker->clipName().rfind("theme", 0) != 0) state.SkipWithError("the tracks did not act");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FourTracksOfFiftyClips)->Unit(benchmark::kMicrosecond);

} // namespace
