#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Schema.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;
class GameObject;
class PlayableDirector;
class PlayableGraph;
class Playable;

struct FrameData {
    float deltaTime = 0.0f;
    double time = 0.0; // the director's time
    bool playing = true; // false while the timeline is evaluated without playing (a scrub or preview)
};

// Runtime logic of a clip or a track's mixer; one instance per build of the graph.
class PlayableBehaviour {
public:
    virtual ~PlayableBehaviour() = default;
    virtual void onGraphStart(Playable& playable) {}
    virtual void onGraphStop(Playable& playable) {}
    // Every evaluation; playerData is the track's bound object (possibly null or gone).
    virtual void processFrame(Playable& playable, const FrameData& info, Object* playerData) {}
};

// A node of the graph: a behaviour and its weighted inputs.
class Playable {
public:
    int getInputCount() const { return static_cast<int>(inputs_.size()); }
    float getInputWeight(int input) const;
    // The director sets every weight before each evaluation; graphs built by hand set their own.
    void setInputWeight(int input, float weight);
    Playable* getInput(int input) const;
    PlayableBehaviour* getBehaviour() const { return behaviour_.get(); }
    template <class T>
    T* getInputBehaviour(int input) const {
        Playable* p = getInput(input);
        return p ? dynamic_cast<T*>(p->getBehaviour()) : nullptr;
    }
    PlayableGraph& graph() const { return *graph_; }

private:
    friend class PlayableGraph;
    friend class PlayableDirector;
    PlayableGraph* graph_ = nullptr;
    std::shared_ptr<PlayableBehaviour> behaviour_;
    std::vector<Playable*> inputs_;
    std::vector<float> weights_;
};

// The playables of one play of a timeline.
class PlayableGraph {
public:
    explicit PlayableGraph(PlayableDirector& director) : director_(&director) {}
    Playable& create(std::shared_ptr<PlayableBehaviour> behaviour, int inputCount = 0);
    // Feeds `source` into input `port` of `destination` (a playable of this graph); false when out of range.
    bool connect(Playable& source, Playable& destination, int port);
    PlayableDirector& director() const { return *director_; }

private:
    PlayableDirector* director_;
    std::vector<std::unique_ptr<Playable>> playables_;
};

enum ClipCaps : int { CLIP_CAPS_NONE = 0, CLIP_CAPS_LOOPING = 1, CLIP_CAPS_EXTRAPOLATION = 2, CLIP_CAPS_CLIP_IN = 4,
                      CLIP_CAPS_SPEED_MULTIPLIER = 8, CLIP_CAPS_BLENDING = 16, CLIP_CAPS_ALL = 31 };

// The stored data of a clip; game classes derive from it and make the clip's playable.
class PlayableAsset {
public:
    virtual ~PlayableAsset() = default;
    virtual void load(const nlohmann::json& fields) {}
    virtual ClipCaps clipCaps() const { return CLIP_CAPS_NONE; }
    // A playable without inputs whose behaviour holds this clip's data for one graph.
    virtual Playable& createPlayable(PlayableGraph& graph, GameObject& owner);
};

struct TimelineClip {
    std::string displayName;
    double start = 0.0;
    double duration = 0.0;
    double easeIn = 0.0;  // blend-in, seconds (blending clips only)
    double easeOut = 0.0; // blend-out
    std::shared_ptr<PlayableAsset> asset;
    double end() const { return start + duration; }
};

struct Color3 {
    float r = 1.0f, g = 1.0f, b = 1.0f;
};

class TrackAsset {
public:
    virtual ~TrackAsset() = default;
    std::string name;
    bool muted = false;
    std::vector<TimelineClip> clips;

    virtual void load(const nlohmann::json& fields) {}
    // The mixer of the track's clips; the base makes one that does nothing.
    virtual Playable& createTrackMixer(PlayableGraph& graph, GameObject& owner, int inputCount);
    virtual bool isAnimationTrack() const { return false; }
    // The clip kind the track takes; a timeline file that puts another on it is refused.
    virtual bool acceptsClip(const PlayableAsset& clip) const { return true; }
    virtual Color3 trackColor() const { return {}; }
    // Weight of each clip at a time: 1 inside a clip that cannot blend; blending clips ramp over their
    // ease-in and ease-out, which grow to cover an overlap with the clip before or after.
    std::vector<float> weightsAt(double time, bool atEnd = false) const;
};

// Clips play animator clips; "plays clips" unless the track holds a recorded animation of its own.
class AnimationTrack : public TrackAsset {
public:
    bool isAnimationTrack() const override { return true; }
    bool inClipMode() const { return !clips.empty(); }
};

class TimelineAsset {
public:
    std::string name;
    double duration = 0.0; // 0: the end of the last clip
    std::vector<std::shared_ptr<TrackAsset>> tracks;

    double effectiveDuration() const;
    // Strict parse; nullptr and a reason when malformed or naming unknown track or clip kinds.
    static std::shared_ptr<TimelineAsset> fromJson(const nlohmann::json& doc, std::string& error);
    // Timelines by name, for directors whose templates name theirs.
    static void registerAsset(std::string name, std::shared_ptr<TimelineAsset> asset);
    static std::shared_ptr<TimelineAsset> find(std::string_view name);
    // A registered timeline, else the file timelines/<name>.json under the resource folder, else the text
    // asset "timelines/<name>" of a loaded bundle (the newest first). Files and bundle texts are read each
    // time, so a timeline goes with its bundle. Null, with a warning, when malformed or missing.
    static std::shared_ptr<TimelineAsset> load(Engine& engine, std::string_view name);
    static constexpr std::string_view FOLDER = "timelines";
};

// Track and clip kinds by the names timeline descriptions use.
class TimelineTypes {
public:
    using TrackFactory = std::function<std::shared_ptr<TrackAsset>()>;
    using ClipFactory = std::function<std::shared_ptr<PlayableAsset>()>;
    static void addTrack(std::string typeName, TrackFactory f);
    static void addClip(std::string typeName, ClipFactory f);
    template <class T>
    static void addTrack(std::string typeName) {
        addTrack(std::move(typeName), [] { return std::make_shared<T>(); });
    }
    template <class T>
    static void addClip(std::string typeName) {
        addClip(std::move(typeName), [] { return std::make_shared<T>(); });
    }
    static std::shared_ptr<TrackAsset> makeTrack(std::string_view typeName);
    static std::shared_ptr<PlayableAsset> makeClip(std::string_view typeName);
};

enum class DirectorWrapMode { Hold, Loop, None };
enum class PlayState { Paused, Playing };

// Plays a timeline over game time: builds a graph on play, evaluates every frame while enabled, and hands each
// track's mixer the weight and data of every clip together with the track's bound object.
class PlayableDirector : public Component {
public:
    ~PlayableDirector() override;

    std::shared_ptr<TimelineAsset> playableAsset;
    bool playOnAwake = true;
    DirectorWrapMode extrapolationMode = DirectorWrapMode::Hold;

    void play();
    void play(std::shared_ptr<TimelineAsset> asset);
    void pause();
    void resume();
    void stop(); // drops the graph
    void evaluate(); // one evaluation at the current time, without playing
    PlayState state() const { return playing_ ? PlayState::Playing : PlayState::Paused; }
    double time() const { return time_; }
    void setTime(double t) { time_ = t; }
    double duration() const { return playableAsset ? playableAsset->effectiveDuration() : 0.0; }

    // Bindings: the object each track acts on, by track.
    void setGenericBinding(const TrackAsset* track, Object* object);
    Object* getGenericBinding(const TrackAsset* track) const;
    struct Output {
        const TrackAsset* track;
        Object* bound;
    };
    // Every track of the played asset with its bound object (null when none or gone).
    std::vector<Output> outputs() const;
    // Names of bound objects to look up on start, as timeline files store them: track name -> object name.
    std::map<std::string, std::string> bindingNames;
    // References clips name (a label, a component): set ones first, else an active object of that name.
    void setReferenceValue(std::string name, Object* object);
    Object* resolveReference(std::string_view name) const;

    // One frame; the world calls it after the components' update.
    void advance(float dt);

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    static void describe(Schema<PlayableDirector>& s);

private:
    struct TrackRuntime {
        const TrackAsset* track;
        Playable* mixer;
    };
    void build();
    void runFrame(float dt, bool playing);
    void resolveBindingNames();

    std::string timelineName_; // serialised; loaded by name at start
    std::shared_ptr<PlayableGraph> graph_; // shared: a frame keeps its graph alive if a mixer stops the director
    std::vector<TrackRuntime> runtime_;
    std::map<const TrackAsset*, Ref<Object>> bindings_;
    std::map<std::string, Ref<Object>, std::less<>> references_;
    double time_ = 0.0;
    bool playing_ = false;
    bool started_ = false;
};

} // namespace engine
