/*
 * Sets up cutscene tests: an engine with an empty scene, a director to play timelines and a record
 * of logs and analytics events. Tests can also use script() to build the mixer of a single track
 * and drive it frame by frame with chosen clip weights, without playing a timeline.
 */
#pragma once

#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "cutscenes/CutsceneTracks.h"
#include "cutscenes/Execution.h"
#include "net/GameStart.h"
#include "net/StartScreenButtons.h"
#include "player/PlayerAttackComponent.h"
#include "quests/NewQuest.h"
#include "services/PlatformServices.h"
#include "testsupport/PhoneAnalytics.h"

#include <engine/Engine.h>
#include <engine/Log.h>
#include <engine/world/Timeline.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace cuttest {

// One engine a test with the game's types, an empty first scene "Stage", a director object, the remote
// configuration present without a bundle table (loads need no download) and the analytics events recorded.
class CutsceneTest : public ::testing::Test {
protected:
    CutsceneTest() {
        resetStatics();
        game::ZELUtil::registerTypes();
        game::registerStartScreenTypes();
        // Has to follow resetStatics(), which resets RemoteContent.
        game::RemoteContent::config = nlohmann::json::object();
        analytics.install();
        eng.scenes().addSceneFolder("content/scenes");
        eng.scenes().registerScene("Stage", [](engine::Scene&) {});
        eng.scenes().loadScene("Stage");
        eng.step();
        // Created after the scene load and a step, so that the director belongs to "Stage".
        stage = &eng.createObject("Director");
        director = &stage->addComponent<engine::PlayableDirector>();
        // Keeps the director still until a test starts it.
        director->playOnAwake = false;
    }
    ~CutsceneTest() override { resetStatics(); }

    // Runs before and after each test, because these statics outlive the engine and would carry
    // over.
    static void resetStatics() {
        game::ZELUtil::resetRun();
        game::RemoteContent::resetRun();
        game::GameStart::onlineMap.clear();
        game::GameStart::enableNetworking = false;
    }

    // Malformed JSON throws in json::parse. JSON that is not a valid timeline records a test
    // failure with the reason and returns null.
    static std::shared_ptr<engine::TimelineAsset> parse(const std::string& text) {
        std::string error;
        auto tl = engine::TimelineAsset::fromJson(nlohmann::json::parse(text), error);
        EXPECT_TRUE(tl) << error;
        return tl;
    }

    // One track's mixer in a graph built by hand: the track's clips feed it, and a test scripts the weights.
    struct Scripted {
        std::shared_ptr<engine::TimelineAsset> timeline;
        std::shared_ptr<engine::PlayableGraph> graph;
        engine::Playable* mixer = nullptr;

        // Weight i goes to input i; inputs beyond the end of the list keep their last weight. The
        // behaviour is then called directly for a frame of 1/60 second, so the engine's clock does
        // not move.
        void frame(const std::vector<float>& weights, engine::Object* bound, bool playing = true) {
            for (int i = 0; i < static_cast<int>(weights.size()); ++i) mixer->setInputWeight(i, weights[i]);
            mixer->getBehaviour()->processFrame(*mixer, engine::FrameData{1.0f / 60, 0.0, playing}, bound);
        }
        template <class T>
        T& mixerAs() const {
            // T must match the behaviour's real type or a base of it, since the cast gives null
            // for others.
            return *dynamic_cast<T*>(mixer->getBehaviour());
        }
    };
    // Takes the JSON of one track object and wraps it into a timeline holding just that track.
    Scripted script(const std::string& trackJson) {
        Scripted s;
        s.timeline = parse(R"({"tracks": [)" + trackJson + "]}");
        s.graph = std::make_shared<engine::PlayableGraph>(*director);
        const engine::TrackAsset& track = *s.timeline->tracks.at(0);
        const int n = static_cast<int>(track.clips.size());
        s.mixer = &const_cast<engine::TrackAsset&>(track).createTrackMixer(*s.graph, *stage, n);
        // Clip i feeds input i, so frame({0, 1}, bound) puts the full weight on the second clip.
        for (int i = 0; i < n; ++i) s.graph->connect(track.clips[i].asset->createPlayable(*s.graph, *stage), *s.mixer, i);
        return s;
    }

    int logCount(std::string_view text) const {
        int n = 0;
        // Counts lines, not occurrences: a line that holds the text twice adds 1.
        for (const auto& line : log.lines()) n += line.text.find(text) != std::string::npos;
        return n;
    }
    int eventCount(std::string_view name) const {
        int n = 0;
        // Event names must match in full, unlike the part-of-line search in logCount.
        for (const auto& e : analytics.names()) n += e == name;
        return n;
    }

    // Declared first, so it is built before the log capture and the analytics and destroyed after
    // them.
    engine::Engine eng;
    engine::LogCapture log;
    std::vector<std::string> events() const { return analytics.names(); }
    testsupport::PhoneAnalytics analytics;
    engine::GameObject* stage = nullptr;
    engine::PlayableDirector* director = nullptr;
};

} // namespace cuttest
