/*
 * Turns timeline data into running playables and drives them frame by frame. A timeline is parsed
 * from JSON, with track and clip kinds made by registered factories, or looked up by name among
 * registered assets, engine content and bundles. The director builds a graph from it with one
 * mixer for each unmuted track and one input for each clip. While playing, each advance moves the
 * clock, computes clip weights from the track, writes them into the mixer and calls its behaviour
 * with the bound object. Stopping tells the mixers before the graph is released.
 */
#include "engine/world/Timeline.h"

#include "WorldSystems.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/web/WebServices.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Linking any world class makes the world's component types known to templates.
static const bool registeredTypes = (registerWorldTypes(), true);

using nlohmann::json;

float Playable::getInputWeight(int input) const {
    return input >= 0 && input < getInputCount() ? weights_[input] : 0.0f;
}

void Playable::setInputWeight(int input, float weight) {
    if (input >= 0 && input < getInputCount()) weights_[input] = weight;
}

// Both playables must belong to this graph, because the input is kept as a plain pointer and the
// graph owns what it points to. A port that is already taken is overwritten.
bool PlayableGraph::connect(Playable& source, Playable& destination, int port) {
    if (destination.graph_ != this || source.graph_ != this || port < 0 || port >= destination.getInputCount())
        return false;
    destination.inputs_[port] = &source;
    return true;
}

Playable* Playable::getInput(int input) const { return input >= 0 && input < getInputCount() ? inputs_[input] : nullptr; }

Playable& PlayableGraph::create(std::shared_ptr<PlayableBehaviour> behaviour, int inputCount) {
    auto p = std::make_unique<Playable>();
    p->graph_ = this;
    // A null behaviour becomes a plain PlayableBehaviour, so the director can call the mixer's
    // behaviour without a null test.
    p->behaviour_ = behaviour ? std::move(behaviour) : std::make_shared<PlayableBehaviour>();
    p->inputs_.assign(std::max(0, inputCount), nullptr);
    p->weights_.assign(std::max(0, inputCount), 0.0f);
    playables_.push_back(std::move(p));
    // The list holds pointers, so this reference stays valid when later calls make the list grow.
    return *playables_.back();
}

Playable& PlayableAsset::createPlayable(PlayableGraph& graph, GameObject&) { return graph.create(nullptr); }

Playable& TrackAsset::createTrackMixer(PlayableGraph& graph, GameObject&, int inputCount) {
    return graph.create(nullptr, inputCount);
}

// Gives one weight for each clip, in clip order, with 0 for clips that do not cover t. The
// director copies them to the mixer inputs by index, so the order must match the one build() uses.
std::vector<float> TrackAsset::weightsAt(double t, bool atEnd) const {
    std::vector<float> w(clips.size(), 0.0f);
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const TimelineClip& c = clips[i];
        // A clip covers its start but not its end, so of two clips that touch only the later one
        // is active at the seam. At the end of the timeline the end counts as well, or the last
        // clip would drop out on the final frame. A clip of zero length is never inside.
        bool inside = (t >= c.start && t < c.end()) || (atEnd && t == c.end() && t > c.start);
        if (!inside) continue;
        bool blends = c.asset && (c.asset->clipCaps() & CLIP_CAPS_BLENDING);
        if (!blends) {
            w[i] = 1.0f;
            continue;
        }
        // A fade is the longer of the clip's own ease and its overlap with a neighbour. With clips
        // at 0 to 4 and 3 to 6 and no eases, the first fades out and the second fades in over 1
        // second; at 3.5 both weigh 0.5.
        double in = c.easeIn, out = c.easeOut;
        for (std::size_t j = 0; j < clips.size(); ++j) {
            if (j == i) continue;
            const TimelineClip& o = clips[j];
            // The inner min ends the fade at this clip's own end when the earlier clip outlasts
            // it.
            if (o.start < c.start && o.end() > c.start) in = std::max(in, std::min(o.end(), c.end()) - c.start);
            if (o.start > c.start && o.start < c.end()) out = std::max(out, c.end() - o.start);
        }
        float weight = 1.0f;
        // Taking the smaller of the two ramps lets a short clip whose fades meet rise and fall
        // without a jump. The tests for a positive length also keep the divisions away from zero.
        if (in > 0.0 && t < c.start + in) weight = std::min(weight, static_cast<float>((t - c.start) / in));
        if (out > 0.0 && t > c.end() - out) weight = std::min(weight, static_cast<float>((c.end() - t) / out));
        w[i] = std::clamp(weight, 0.0f, 1.0f);
    }
    return w;
}

// An explicit duration wins, even when clips run past it. Otherwise the latest clip end counts,
// muted tracks included, and a timeline without clips lasts 0.
double TimelineAsset::effectiveDuration() const {
    if (duration > 0.0) return duration;
    double end = 0.0;
    for (const auto& t : tracks)
        for (const auto& c : t->clips) end = std::max(end, c.end());
    return end;
}

namespace {
// Built on first use, so a registration made during static initialisation finds the map ready. The
// transparent comparison lets a string_view be looked up without making a string.
std::map<std::string, TimelineTypes::TrackFactory, std::less<>>& trackTypes() {
    static std::map<std::string, TimelineTypes::TrackFactory, std::less<>> m;
    return m;
}
std::map<std::string, TimelineTypes::ClipFactory, std::less<>>& clipTypes() {
    static std::map<std::string, TimelineTypes::ClipFactory, std::less<>> m;
    return m;
}
// Thrown by the parsing helpers and caught in fromJson, so it does not leave this source file.
struct Bad {
    std::string what;
};
// The fallback is for an absent key only. A null, a text or a negative number fails the whole
// timeline.
double num(const json& o, const char* key, double fallback, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) return fallback;
    if (!it->is_number()) throw Bad{where + ": \"" + key + "\" must be a number"};
    double v = it->get<double>();
    if (!std::isfinite(v) || v < 0.0) throw Bad{where + ": \"" + key + "\" must be 0 or more"};
    return v;
}
std::string str(const json& o, const char* key, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) return {};
    if (!it->is_string()) throw Bad{where + ": \"" + key + "\" must be text"};
    return it->get<std::string>();
}
} // namespace

// A second registration under the same name replaces the first. The built-in names are tested
// before the maps, so they cannot be overridden here.
void TimelineTypes::addTrack(std::string typeName, TrackFactory f) { trackTypes()[std::move(typeName)] = std::move(f); }
void TimelineTypes::addClip(std::string typeName, ClipFactory f) { clipTypes()[std::move(typeName)] = std::move(f); }

std::shared_ptr<TrackAsset> TimelineTypes::makeTrack(std::string_view typeName) {
    if (typeName == "AnimationTrack") return std::make_shared<AnimationTrack>();
    auto it = trackTypes().find(typeName);
    return it == trackTypes().end() ? nullptr : it->second();
}

std::shared_ptr<PlayableAsset> TimelineTypes::makeClip(std::string_view typeName) {
    // A clip without a type is an animation clip, whereas a track has no such default.
    if (typeName.empty() || typeName == "AnimationClip") return std::make_shared<PlayableAsset>();
    auto it = clipTypes().find(typeName);
    return it == clipTypes().end() ? nullptr : it->second();
}

// All or nothing: the first bad track or clip discards what was read so far, fills error and
// returns null. On success error is left alone. Exceptions other than Bad and the JSON library's
// own pass through to the caller.
std::shared_ptr<TimelineAsset> TimelineAsset::fromJson(const json& doc, std::string& error) {
    try {
        if (!doc.is_object()) throw Bad{"timeline: must be an object"};
        auto tl = std::make_shared<TimelineAsset>();
        tl->name = str(doc, "name", "timeline");
        std::string where = "timeline \"" + tl->name + "\"";
        tl->duration = num(doc, "duration", 0.0, where);
        auto tracks = doc.find("tracks");
        if (tracks == doc.end() || !tracks->is_array()) throw Bad{where + ": needs a list of tracks"};
        for (const json& t : *tracks) {
            if (!t.is_object()) throw Bad{where + ": a track must be an object"};
            std::string type = str(t, "type", where);
            auto track = TimelineTypes::makeTrack(type);
            if (!track) throw Bad{where + ": unknown track kind \"" + type + "\""};
            track->name = str(t, "name", where);
            std::string at = where + " track \"" + track->name + "\"";
            if (t.contains("muted")) {
                if (!t["muted"].is_boolean()) throw Bad{at + ": \"muted\" must be true or false"};
                track->muted = t["muted"].get<bool>();
            }
            // Track fields are loaded before the clips, so acceptsClip is asked of a track that
            // already has its settings.
            if (t.contains("fields")) {
                if (!t["fields"].is_object()) throw Bad{at + ": fields must be an object"};
                track->load(t["fields"]);
            }
            auto clips = t.find("clips");
            if (clips != t.end()) {
                if (!clips->is_array()) throw Bad{at + ": clips must be a list"};
                for (const json& c : *clips) {
                    if (!c.is_object()) throw Bad{at + ": a clip must be an object"};
                    TimelineClip clip;
                    std::string ctype = str(c, "type", at);
                    clip.asset = TimelineTypes::makeClip(ctype);
                    if (!clip.asset) throw Bad{at + ": unknown clip kind \"" + ctype + "\""};
                    if (!track->acceptsClip(*clip.asset))
                        throw Bad{at + ": takes no clip of kind \"" + (ctype.empty() ? "AnimationClip" : ctype) + "\""};
                    clip.displayName = str(c, "name", at);
                    clip.start = num(c, "start", 0.0, at);
                    clip.duration = num(c, "duration", 0.0, at);
                    clip.easeIn = num(c, "easeIn", 0.0, at);
                    clip.easeOut = num(c, "easeOut", 0.0, at);
                    if (c.contains("fields")) {
                        if (!c["fields"].is_object()) throw Bad{at + ": clip fields must be an object"};
                        clip.asset->load(c["fields"]);
                    }
                    track->clips.push_back(std::move(clip));
                }
            }
            tl->tracks.push_back(std::move(track));
        }
        return tl;
    } catch (const Bad& b) {
        error = b.what;
    } catch (const json::exception& e) {
        error = e.what();
    }
    return nullptr;
}

namespace {
std::map<std::string, std::shared_ptr<TimelineAsset>, std::less<>>& namedTimelines() {
    static std::map<std::string, std::shared_ptr<TimelineAsset>, std::less<>> m;
    return m;
}
} // namespace

// Registering a name again replaces the asset for later lookups; holders of the old one keep it
// alive.
void TimelineAsset::registerAsset(std::string name, std::shared_ptr<TimelineAsset> asset) {
    namedTimelines()[std::move(name)] = std::move(asset);
}

std::shared_ptr<TimelineAsset> TimelineAsset::find(std::string_view name) {
    auto it = namedTimelines().find(name);
    return it == namedTimelines().end() ? nullptr : it->second;
}

namespace {
std::shared_ptr<TimelineAsset> parseNamed(std::string_view name, const json& doc, std::string_view from) {
    std::string error;
    auto tl = TimelineAsset::fromJson(doc, error);
    if (!tl) {
        Log::warningf("timeline {} from {} is malformed: {}", name, from, error);
        return nullptr;
    }
    if (tl->name.empty()) tl->name = std::string(name);
    return tl;
}
} // namespace

// Looks in the registered assets first, then content, then the bundles. A parsed timeline is not
// registered here, so loading it again gives new track objects, and bindings keyed by the old ones
// do not carry over.
std::shared_ptr<TimelineAsset> TimelineAsset::load(Engine& engine, std::string_view name) {
    if (auto tl = find(name)) return tl;
    // Names come from scene data: one plain name, never a path.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
        !Resources::isSafePath(name)) {
        Log::warningf("timeline name {} refused", name);
        return nullptr;
    }
    const std::string path = std::string(FOLDER) + "/" + std::string(name);
    if (auto doc = engine.resources().loadJson(path)) return parseNamed(name, *doc, "content");
    if (WebServices* web = WebServices::currentOrNull()) {
        auto bundles = web->sceneBundles()->bundles();
        // Walks backwards, so the bundle last in the list wins. Once a bundle yields the text, a
        // parse failure ends the search instead of falling back to another bundle.
        for (auto it = bundles.rbegin(); it != bundles.rend(); ++it) {
            if ((*it)->kindOf(path) != BundleAssetKind::Text) continue;
            auto asset = (*it)->loadAsset(path);
            if (!asset) continue;
            // The last argument turns exceptions off; bad text comes back as a discarded value,
            // tested next.
            auto doc = json::parse(asset->text(), nullptr, false);
            if (doc.is_discarded()) {
                Log::warningf("timeline {} from bundle {} is not valid JSON", name, (*it)->name());
                return nullptr;
            }
            return parseNamed(name, doc, "bundle " + (*it)->name());
        }
    }
    Log::warningf("no timeline {}", name);
    return nullptr;
}

// ---- director

PlayableDirector::~PlayableDirector() { WorldSystems::release(this); }

// An asset set from code takes precedence over the named one. If play() ran earlier, its graph is
// kept and not restarted, and the bindings that call had to skip are resolved here.
void PlayableDirector::start() {
    started_ = true;
    if (!playableAsset && !timelineName_.empty()) {
        playableAsset = TimelineAsset::load(engine(), timelineName_);
        if (!playableAsset) Log::warningf("director on {}: no timeline {}", gameObject().name(), timelineName_);
    }
    resolveBindingNames();
    if (playOnAwake && playableAsset && !graph_) play();
}

void PlayableDirector::onEnable() { WorldSystems::of(engine()).directors.add(this); }

void PlayableDirector::onDisable() {
    // Uses find() and not of(), so that disabling during teardown does not create a new world.
    if (WorldSystems* w = WorldSystems::find(&engine())) w->directors.remove(this);
    // This drops the graph, so enabling the component again does not resume playback by itself.
    stop();
}

void PlayableDirector::onDestroy() {
    stop();
    if (WorldSystems* w = WorldSystems::find(&engine())) w->directors.remove(this);
}

// Fills gaps only: a track that already has a binding keeps it. Tracks sharing a name all get the
// same object, and a name that finds no object is tried again on the next play().
void PlayableDirector::resolveBindingNames() {
    if (!playableAsset) return;
    for (const auto& [trackName, objectName] : bindingNames) {
        for (const auto& t : playableAsset->tracks) {
            if (t->name != trackName || bindings_.count(t.get())) continue;
            if (GameObject* go = engine().find(objectName)) bindings_[t.get()] = Ref<Object>(go);
        }
    }
}

// Leaves the director stopped with a fresh graph; callers that want it running must set playing_
// afterwards, because the stop() here clears it.
void PlayableDirector::build() {
    stop();
    if (!playableAsset) return;
    graph_ = std::make_shared<PlayableGraph>(*this);
    for (const auto& track : playableAsset->tracks) {
        if (track->muted) continue;
        int n = static_cast<int>(track->clips.size());
        Playable& mixer = track->createTrackMixer(*graph_, gameObject(), n);
        // A track may return a mixer with another input count. Resizing makes input i stand for
        // clip i, at the price of any inputs the mixer had set up itself.
        if (mixer.getInputCount() != n) {
            mixer.inputs_.assign(n, nullptr);
            mixer.weights_.assign(n, 0.0f);
        }
        for (int i = 0; i < n; ++i) {
            const TimelineClip& clip = track->clips[i];
            mixer.inputs_[i] = &(clip.asset ? clip.asset->createPlayable(*graph_, gameObject()) : graph_->create(nullptr));
        }
        runtime_.push_back({track.get(), &mixer});
    }
    // A separate pass, so each mixer starts only when the whole graph exists.
    for (auto& r : runtime_) r.mixer->getBehaviour()->onGraphStart(*r.mixer);
}

void PlayableDirector::play() {
    if (!playableAsset) return;
    if (started_) resolveBindingNames();
    time_ = 0.0;
    build();
    playing_ = true;
}

void PlayableDirector::play(std::shared_ptr<TimelineAsset> asset) {
    // Bindings are keyed by track address. They are cleared before the old asset can be freed, so
    // that a new track at a reused address does not inherit one.
    if (asset != playableAsset) bindings_.clear();
    playableAsset = std::move(asset);
    play();
}

void PlayableDirector::pause() { playing_ = false; }

void PlayableDirector::resume() {
    if (graph_) playing_ = true;
}

// Does nothing harmful when there is no graph. The time is kept, so a later evaluate() shows that
// moment, while play() starts from 0.
void PlayableDirector::stop() {
    playing_ = false;
    for (auto& r : runtime_) r.mixer->getBehaviour()->onGraphStop(*r.mixer);
    // The entries point to mixers owned by the graph, so they go first.
    runtime_.clear();
    graph_.reset();
}

// Shows the current time once with a zero step. A graph built for this stays paused until resume()
// or play().
void PlayableDirector::evaluate() {
    if (!graph_) build();
    runFrame(0.0f, false);
}

void PlayableDirector::setGenericBinding(const TrackAsset* track, Object* object) {
    if (!track) return;
    if (object) bindings_[track] = Ref<Object>(object);
    else bindings_.erase(track);
}

Object* PlayableDirector::getGenericBinding(const TrackAsset* track) const {
    auto it = bindings_.find(track);
    return it == bindings_.end() ? nullptr : it->second.get();
}

void PlayableDirector::setReferenceValue(std::string name, Object* object) {
    if (object) references_[std::move(name)] = Ref<Object>(object);
    else references_.erase(name);
}

// An explicit reference comes first; if it is unset or yields no object, the name is searched for
// in the engine.
Object* PlayableDirector::resolveReference(std::string_view name) const {
    if (auto it = references_.find(name); it != references_.end())
        if (Object* o = it->second.get()) return o;
    return name.empty() ? nullptr : engine().find(name);
}

// Lists muted tracks too, although build() gives them no mixer. The object is null for a track
// without a binding.
std::vector<PlayableDirector::Output> PlayableDirector::outputs() const {
    std::vector<Output> out;
    if (!playableAsset) return out;
    for (const auto& t : playableAsset->tracks) out.push_back({t.get(), getGenericBinding(t.get())});
    return out;
}

// Called once per frame update by WorldSystems for the directors in its list.
void PlayableDirector::advance(float dt) {
    if (!graph_ || !playing_ || !isActiveAndEnabled()) return;
    double length = duration();
    time_ += dt;
    bool ended = false;
    if (time_ >= length) {
        switch (extrapolationMode) {
        case DirectorWrapMode::Loop:
            // Keeps the overshoot: at length 4, a time of 4.5 goes on at 0.5. The test avoids fmod
            // by zero, which gives NaN.
            if (length > 0.0) {
                time_ = std::fmod(time_, length);
                // A new loop starts a new graph, so clips that fire once per play fire again.
                build();
                playing_ = true;
            }
            break;
        // The graph keeps running, so mixers go on getting frames at the end time.
        case DirectorWrapMode::Hold: time_ = length; break;
        case DirectorWrapMode::None: ended = true; break;
        }
    }
    if (ended) {
        // One last frame lands exactly on the end: with length 5, a step from 4.9 to 5.1 is shown
        // at 5. Only then is the graph stopped and the clock rewound.
        time_ = length;
        runFrame(dt, true);
        stop();
        time_ = 0.0;
        return;
    }
    runFrame(dt, true);
}

void PlayableDirector::runFrame(float dt, bool playing) {
    if (!graph_) return;
    double length = duration();
    bool atEnd = time_ >= length && length > 0.0;
    FrameData info{dt, time_, playing};
    auto runtime = runtime_; // a mixer may stop or rebuild the director
    // This second owner keeps the mixers in the copied list alive until the loop ends, even if one
    // of them stops the director. The test in the loop then skips the remaining tracks of the old
    // graph.
    std::shared_ptr<PlayableGraph> graph = graph_;
    for (auto& r : runtime) {
        if (graph_ != graph) return;
        auto weights = r.track->weightsAt(time_, atEnd);
        for (std::size_t i = 0; i < weights.size() && i < r.mixer->weights_.size(); ++i) r.mixer->weights_[i] = weights[i];
        r.mixer->getBehaviour()->processFrame(*r.mixer, info, getGenericBinding(r.track));
    }
}

void PlayableDirector::describe(Schema<PlayableDirector>& s) {
    s.field("timeline", &PlayableDirector::timelineName_)
        .field("playOnAwake", &PlayableDirector::playOnAwake)
        .field("bindingNames", &PlayableDirector::bindingNames);
}

} // namespace engine
