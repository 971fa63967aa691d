#pragma once
// The game's own timeline tracks. Every kind is a family of four: the track (what it accepts and is bound
// to), the clip (its stored `template`), the clip behaviour (the per-graph copy of the clip's data) and the
// mixer (the work done on each evaluation). The execution family lives in Execution.h.

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/world/Media.h"
#include "engine/world/Timeline.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace ui {
class UILabel;
class UISprite;
} // namespace ui

namespace game {

// The editor colour all four kinds share.
inline constexpr engine::Color3 CUTSCENE_TRACK_COLOR{0.855f, 0.8623f, 0.87f};

// The component of kind T a track is bound to: the bound object itself, or the first T on a bound scene object.
template <class T>
T* boundComponent(engine::Object* bound);

// The family's clip: a template copied into each graph; the capabilities it declares.
template <class Behaviour, engine::ClipCaps Caps>
class CutsceneClip : public engine::PlayableAsset {
public:
    Behaviour templateData;

    engine::ClipCaps clipCaps() const override { return Caps; }
    engine::Playable& createPlayable(engine::PlayableGraph& graph, engine::GameObject&) override {
        return graph.create(std::make_shared<Behaviour>(templateData));
    }
};

// The family's track: one mixer input per clip, clips of its own kind only.
template <class Clip, class Mixer>
class CutsceneTrack : public engine::TrackAsset {
public:
    engine::Playable& createTrackMixer(engine::PlayableGraph& graph, engine::GameObject&, int inputCount) override {
        return graph.create(std::make_shared<Mixer>(), inputCount);
    }
    bool acceptsClip(const engine::PlayableAsset& clip) const override {
        return dynamic_cast<const Clip*>(&clip) != nullptr;
    }
    engine::Color3 trackColor() const override { return CUTSCENE_TRACK_COLOR; }
};

// ---- text changer: a localised text on a label while a clip runs

class TextChangerBehaviour : public engine::PlayableBehaviour {
public:
    engine::Ref<engine::Object> targetLabel; // resolved from the clip; the mixer acts on the track's binding
    std::string text;                        // a localisation key
};

class TextChangerMixerBehaviour : public engine::PlayableBehaviour {
public:
    std::int32_t frameCounter = 0;
    void processFrame(engine::Playable& playable, const engine::FrameData& info, engine::Object* bound) override;
};

class TextChangerClip : public CutsceneClip<TextChangerBehaviour, engine::CLIP_CAPS_NONE> {
public:
    std::string targetLabel; // the reference name, looked up through the director

    void load(const nlohmann::json& fields) override;
    engine::Playable& createPlayable(engine::PlayableGraph& graph, engine::GameObject& owner) override;
};

using TextChangerTrack = CutsceneTrack<TextChangerClip, TextChangerMixerBehaviour>;

// ---- sprite fader: shows a sprite in a colour while a clip runs

struct Tint {
    float r = 0, g = 0, b = 0, a = 0;
};

class SpriteFaderBehaviour : public engine::PlayableBehaviour {
public:
    Tint tint;
};

class SpriteFaderMixerBehaviour : public engine::PlayableBehaviour {
public:
    void processFrame(engine::Playable& playable, const engine::FrameData& info, engine::Object* bound) override;
};

class SpriteFaderClip : public CutsceneClip<SpriteFaderBehaviour, engine::CLIP_CAPS_NONE> {
public:
    void load(const nlohmann::json& fields) override;
};

using SpriteFaderTrack = CutsceneTrack<SpriteFaderClip, SpriteFaderMixerBehaviour>;

// ---- music mixer: a music clip on an audio source while a clip is weighted

class MusicMixerBehaviour : public engine::PlayableBehaviour {
public:
    std::shared_ptr<const engine::AudioClip> clip;
    float volume = 0;
};

class MusicTrackMixerBehaviour : public engine::PlayableBehaviour {
public:
    static constexpr const char* SOURCE_TEMPLATE = "MyAudioSource";

    // Made from SOURCE_TEMPLATE when the track has no usable binding; stays in the scene.
    engine::Ref<engine::AudioSource> createdSource;
    void processFrame(engine::Playable& playable, const engine::FrameData& info, engine::Object* bound) override;

private:
    engine::AudioSource* source(engine::Object* bound);
    bool warned_ = false;
};

class MusicMixerClip : public CutsceneClip<MusicMixerBehaviour, engine::CLIP_CAPS_BLENDING> {
public:
    void load(const nlohmann::json& fields) override;
};

using MusicMixerTrack = CutsceneTrack<MusicMixerClip, MusicTrackMixerBehaviour>;

// Makes the four families and the cut-scene components known to timeline files and templates.
void registerCutsceneTypes();

// ---- inline templates

template <class T>
T* boundComponent(engine::Object* bound) {
    if (!bound) return nullptr;
    if (auto* c = dynamic_cast<T*>(bound)) return c;
    if (auto* go = dynamic_cast<engine::GameObject*>(bound)) return go->getComponent<T>();
    if (auto* other = dynamic_cast<engine::Component*>(bound)) return other->gameObject().getComponent<T>();
    return nullptr;
}

} // namespace game
