/*
 * Loads the stored data of the cut-scene clips and applies it to labels, sprites and audio sources
 * while a timeline runs. load fills a clip's template from JSON, a copy of it enters each graph,
 * and on every evaluation a mixer chooses one input by weight and acts on the bound object.
 * Nothing is blended: the text mixer takes the first input at full weight, the sprite and music
 * mixers the last input with any weight.
 */
#include "cutscenes/CutsceneTracks.h"

#include "core/AudioClipJson.h"
#include "core/ZELUtil.h"
#include "cutscenes/EpisodeClick.h"
#include "cutscenes/Execution.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "l10n/Localization.h"
#include "ui/Toolkit.h"

namespace game {

using nlohmann::json;

namespace {
// The clip's stored data: {"template": {...}}; an absent template keeps every field empty.
const json& templateFields(const json& fields) {
    // Static because the function returns a reference, which must outlive the call.
    static const json empty = json::object();
    auto it = fields.find("template");
    if (it == fields.end()) return empty;
    if (!it->is_object()) throw json::type_error::create(302, "a clip's template must be an object", &*it);
    return *it;
}

// An absent key leaves the field at its default, while a value of the wrong type throws.
template <class T>
void read(const json& o, const char* key, T& out) {
    if (auto it = o.find(key); it != o.end()) out = it->get<T>();
}
} // namespace

// ---- text changer

void TextChangerClip::load(const json& fields) {
    // The label's name lies beside the template, not in it, since it has to be resolved anew for
    // each graph.
    read(fields, "targetLabel", targetLabel);
    read(templateFields(fields), "text", templateData.text);
}

engine::Playable& TextChangerClip::createPlayable(engine::PlayableGraph& graph, engine::GameObject&) {
    auto copy = std::make_shared<TextChangerBehaviour>(templateData);
    copy->targetLabel = graph.director().resolveReference(targetLabel);
    return graph.create(std::move(copy));
}

void TextChangerMixerBehaviour::processFrame(engine::Playable& playable, const engine::FrameData&,
                                             engine::Object* bound) {
    // Counted in unsigned arithmetic so a very long run wraps instead of overflowing.
    frameCounter = static_cast<std::int32_t>(static_cast<std::uint32_t>(frameCounter) + 1u);
    // Only every tenth evaluation does any work, so a label can lag behind its clip by up to ten
    // evaluations.
    if (frameCounter % 10 != 0) return;
    if (!bound) return;
    const TextChangerBehaviour* shown = nullptr;
    for (int i = 0, n = playable.getInputCount(); i < n; ++i) {
        // Demands full weight, so a clip that is still blending does not show; with no clip at
        // full weight the label is cleared.
        if (playable.getInputWeight(i) == 1.0f) {
            shown = playable.getInputBehaviour<TextChangerBehaviour>(i);
            break;
        }
    }
    ui::UILabel* label = boundComponent<ui::UILabel>(bound);
    if (!label) return;
    if (!shown) {
        label->setText({});
        return;
    }
    // A key without a translation shows as empty text, not as the key itself.
    label->setText(l10n::Localization::shared().lookup(shown->text).value_or(std::string()));
}

// ---- sprite fader

void SpriteFaderClip::load(const json& fields) {
    const json& t = templateFields(fields);
    auto it = t.find("tint");
    // Without a stored tint all four channels stay 0, which is fully transparent.
    if (it == t.end()) return;
    if (!it->is_array() || it->size() != 4)
        throw json::type_error::create(302, "a tint is four numbers: red, green, blue, alpha", &*it);
    Tint& c = templateData.tint;
    c = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), (*it)[3].get<float>()};
}

void SpriteFaderMixerBehaviour::processFrame(engine::Playable& playable, const engine::FrameData&,
                                             engine::Object* bound) {
    if (!bound) return;
    const SpriteFaderBehaviour* winner = nullptr;
    for (int i = 0, n = playable.getInputCount(); i < n; ++i) {
        if (playable.getInputWeight(i) > 0.0f) winner = playable.getInputBehaviour<SpriteFaderBehaviour>(i);
    }
    ui::UISprite* sprite = boundComponent<ui::UISprite>(bound);
    // With no weighted clip the sprite keeps its last colour and stays enabled; nothing here hides
    // it again.
    if (!sprite || !winner) return;
    if (!sprite->enabled()) sprite->setEnabled(true);
    const Tint& t = winner->tint;
    sprite->setColor(ui::Color{t.r, t.g, t.b, t.a});
}

// ---- music

void MusicMixerClip::load(const json& fields) {
    const json& t = templateFields(fields);
    read(t, "clip", templateData.clip);
    read(t, "volume", templateData.volume);
}

// Tries the binding first, then the source made earlier, and only then builds one from the
// template. If that fails, the half-made object is destroyed and the next evaluation tries again,
// but the warning is logged once per mixer.
engine::AudioSource* MusicTrackMixerBehaviour::source(engine::Object* bound) {
    if (auto* bound_ = boundComponent<engine::AudioSource>(bound)) return bound_;
    if (engine::AudioSource* made = createdSource.get()) return made;
    engine::GameObject* go = nullptr;
    if (auto tmpl = ZELUtil::loadResource(SOURCE_TEMPLATE)) go = engine::Engine::current().instantiate(*tmpl);
    engine::AudioSource* made = go ? go->getComponentInChildren<engine::AudioSource>(true) : nullptr;
    if (!made) {
        if (!warned_) engine::Log::warningf("music track: no audio source from template {}", SOURCE_TEMPLATE);
        warned_ = true;
        if (go) engine::Engine::current().destroy(go);
        return nullptr;
    }
    go->setName(SOURCE_TEMPLATE);
    createdSource = made;
    return made;
}

void MusicTrackMixerBehaviour::processFrame(engine::Playable& playable, const engine::FrameData& info,
                                            engine::Object* bound) {
    // While the timeline is not playing, the source is left untouched and none is created.
    if (!info.playing) return;
    engine::AudioSource* src = source(bound);
    if (!src) return;
    const MusicMixerBehaviour* winner = nullptr;
    for (int i = 0, n = playable.getInputCount(); i < n; ++i) {
        if (playable.getInputWeight(i) > 0.0f) winner = playable.getInputBehaviour<MusicMixerBehaviour>(i);
    }
    if (!winner) {
        // Clearing the clip makes the next weighted clip start playing again, even if it is the
        // same one as before.
        src->clip = nullptr;
        src->stop();
        return;
    }
    // Play is called only on a change of clip; calling it on every evaluation would keep
    // restarting the music.
    if (!src->clip || src->clip != winner->clip) {
        src->clip = winner->clip;
        src->play();
    }
    // The clip's stored volume is applied as it is, not scaled by the input's weight.
    src->volume = winner->volume;
}

// ---- registration

void registerCutsceneTypes() {
    // The static initialiser runs the registration on the first call only, so repeated calls do no
    // harm. The strings are the names that stored data refers to, so they must stay the same if a
    // class is renamed.
    static const bool once = [] {
        engine::TimelineTypes::addTrack<TextChangerTrack>("TextChangerTrack");
        engine::TimelineTypes::addClip<TextChangerClip>("TextChangerClip");
        engine::TimelineTypes::addTrack<SpriteFaderTrack>("SpriteFaderTrack");
        engine::TimelineTypes::addClip<SpriteFaderClip>("SpriteFaderClip");
        engine::TimelineTypes::addTrack<ExecutionTrack>("ExecutionTrack");
        engine::TimelineTypes::addClip<ExecutionClip>("ExecutionClip");
        engine::TimelineTypes::addTrack<MusicMixerTrack>("MusicMixerTrack");
        engine::TimelineTypes::addClip<MusicMixerClip>("MusicMixerClip");
        engine::ComponentTypes::add<Execution>("Execution");
        engine::ComponentTypes::add<EpisodeClick>("EpisodeClick");
        return true;
    }();
    (void)once;
}

} // namespace game
