#pragma once
// The execution track and the cut-scene component it drives: clips name steps of the scene's `Execution`
// and a scene to load next; the component reports the cut-scene's start, skip and end and releases the
// cut-scene's content bundle when it goes.

#include "core/ZELObject.h"
#include "cutscenes/CutsceneTracks.h"

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Schema.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Transform;
}

namespace game {

class ExecutionBehaviour : public engine::PlayableBehaviour {
public:
    std::string method;    // step names separated by ","
    std::string nextScene; // empty or blank for none
    bool isAdditiveScene = false;
    bool isOnline = false;
    bool isExecuted = false; // fired, until the weight falls below 1; never stored
};

class ExecutionMixerBehaviour : public engine::PlayableBehaviour {
public:
    void processFrame(engine::Playable& playable, const engine::FrameData& info, engine::Object* bound) override;
};

class ExecutionClip : public CutsceneClip<ExecutionBehaviour, engine::CLIP_CAPS_NONE> {
public:
    void load(const nlohmann::json& fields) override;
};

using ExecutionTrack = CutsceneTrack<ExecutionClip, ExecutionMixerBehaviour>;

class Execution : public ZELObject {
public:
    static constexpr const char* PLAYER_STUB = "playerStub";
    static constexpr const char* CHAR_CONTROL = "CharControl";
    static constexpr const char* FAKE_MOUTH = "playerFakeMouth";
    static constexpr const char* CHARACTER_ROOT = "CharacterRoot";
    static constexpr const char* MOUTH_BONE = "Bone_003";
    static constexpr const char* HIDDEN_LAYER = "hidden";
    static constexpr const char* DEFAULT_LAYER = "Default";
    static constexpr const char* START_SUFFIX = "_start_cut";
    static constexpr const char* SKIP_SUFFIX = "_skip_cut";
    static constexpr const char* DONE_SUFFIX = "_done_cut";

    bool reportDone = false;
    // The music volume the last muting found audible; one value for the whole run.
    static inline float savedMusicVolume = 0;
    engine::Ref<engine::GameObject> stubTransform;
    engine::Ref<engine::GameObject> controlTransform;
    bool mounted = false;

    // The steps a clip may name. Only these names run; anything else in a clip is refused with a warning.
    void gameMusicOn();
    void gameMusicOff();
    void playerCamOn();
    void playerCamOff();
    void giverOn();
    void giverOff();
    void mountPlayer();
    void unmountPlayer();
    void preventCamOn();
    void preventCamOn_disable();
    void skip();
    void skipCutScene();
    void nextQuestStory();
    void closeScene();
    // Runs one step by its name; false (with a warning) for a name that names no step.
    bool runStep(std::string_view name);

    // The steps of a comma list, each part as written, on the next frame in list order.
    void runMethods(const std::string& text);
    // Loads or enters the next scene: online through the player's travel, else after the scene's bundle.
    void loadScene(const std::string& scene, bool additive, bool online);
    // Going online without a local player: the scene becomes the online map and the level loader goes.
    void gotoLevel(const std::string& scene);
    void mountPlayerMouth();
    void unmountPlayerMouth();

    // The scene the component belongs to (its analytics events and its bundle are named after it).
    const std::string& sceneName() const { return sceneName_; }

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    // Controls of the cut-scene call steps by message; only step names are taken.
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<Execution>&) {}

private:
    engine::Routine runLater(std::vector<std::string> names);
    void logCutEvent(const char* suffix) const;
    std::string sceneName_;
};

} // namespace game
