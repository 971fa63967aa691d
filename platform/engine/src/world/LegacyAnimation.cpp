/*
 * Plays named clips as states with a weight, a time and an enabled flag, and fades between them.
 * States are made on demand from the serialized clip list, so a lookup through state() fills them
 * in first. play() switches over at once, while crossFade() records one fade for each enabled
 * state and leaves the work to update(). update() moves the weights first and the clip times
 * after, so a state whose fade has just ended does not advance again.
 */
#include "engine/world/LegacyAnimation.h"

#include "WorldSystems.h"

#include "engine/Engine.h"
#include "engine/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Linking any world class makes the world's component types known to templates.
static const bool registeredTypes = (registerWorldTypes(), true);

void to_json(nlohmann::json& j, const LegacyClip& c) { j = {{"name", c.name}, {"length", c.length}, {"loop", c.loop}}; }

// Reads into a local and assigns it last, so a clip that throws leaves the target as it was. Only
// the name is required.
void from_json(const nlohmann::json& j, LegacyClip& c) {
    LegacyClip r;
    r.name = j.at("name").get<std::string>();
    r.length = j.value("length", 1.0f);
    r.loop = j.value("loop", false);
    // The negated test also turns away NaN, which a plain "length <= 0" would let through.
    if (!(r.length > 0.0f)) throw nlohmann::json::type_error::create(302, "clip length must be above 0", &j);
    c = r;
}

// Adds only the missing names, so states that exist keep their time and weight. Two clips with one
// name give a single state, made from the first.
void Animation::ensureStates() {
    for (const auto& c : clipList)
        if (std::none_of(states_.begin(), states_.end(), [&](const AnimationState& s) { return s.name == c.name; }))
            states_.push_back({c.name, c.length, c.loop});
}

void Animation::addClip(std::string name, float length, bool loop) {
    ensureStates();
    if (AnimationState* s = state(name)) {
        // A name that exists is changed in place, so a clip that is playing keeps its time and
        // weight.
        s->length = length > 0.0f ? length : 1.0f;
        s->loop = loop;
        return;
    }
    states_.push_back({std::move(name), length > 0.0f ? length : 1.0f, loop});
}

AnimationState* Animation::state(std::string_view name) {
    ensureStates();
    for (auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

bool Animation::play(std::string_view name) {
    std::string_view which = name.empty() ? std::string_view(defaultClip) : name;
    AnimationState* s = state(which);
    if (!s) {
        Log::warningf("The animation state {} could not be played because it couldn't be found!", which);
        return false;
    }
    for (auto& o : states_) {
        o.enabled = false;
        o.weight = 0.0f;
    }
    // Running fades must go, or update() would write their weights over the ones set here.
    fades_.clear();
    s->enabled = true;
    s->weight = 1.0f;
    s->time = 0.0f;
    return true;
}

void Animation::crossFade(std::string_view name, float fadeLength) {
    AnimationState* s = state(name);
    if (!s) {
        Log::warningf("The animation state {} could not be played because it couldn't be found!", name);
        return;
    }
    // A length of 0 must not reach update(), which divides by it.
    if (fadeLength <= 0.0f) {
        play(name);
        return;
    }
    // Fading to a clip that already runs does not rewind it.
    if (!s->enabled) s->time = 0.0f;
    s->enabled = true;
    // The old fades are all dropped and new ones start from the present weights, so breaking into
    // a fade makes no jump. From A at 1 to B over 0.5 s, both stand at 0.5 after 0.25 s.
    fades_.erase(std::remove_if(fades_.begin(), fades_.end(), [](const Fade&) { return true; }), fades_.end());
    for (auto& o : states_)
        if (o.enabled) fades_.push_back({o.name, o.weight, o.name == s->name ? 1.0f : 0.0f, fadeLength, 0.0f});
}

void Animation::stop() {
    for (auto& s : states_) {
        s.enabled = false;
        s.weight = 0.0f;
        s.time = 0.0f;
    }
    fades_.clear();
}

void Animation::stop(std::string_view name) {
    if (AnimationState* s = state(name)) {
        s->enabled = false;
        s->weight = 0.0f;
        s->time = 0.0f;
    }
}

bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const AnimationState& s) { return s.enabled; });
}

bool Animation::isPlaying(std::string_view name) const {
    return std::any_of(states_.begin(), states_.end(), [&](const AnimationState& s) { return s.enabled && s.name == name; });
}

void Animation::start() {
    ensureStates();
    // A clip played before start() is left running.
    if (playAutomatically && !defaultClip.empty() && !isPlaying()) play(defaultClip);
}

void Animation::update() {
    float dt = engine().deltaTime();
    for (auto& f : fades_) {
        f.elapsed += dt;
        if (AnimationState* s = state(f.name)) {
            float t = std::min(1.0f, f.elapsed / f.length);
            s->weight = f.from + (f.to - f.from) * t;
            // A state faded down to 0 is switched off and rewound, ready for its next use.
            if (t >= 1.0f && f.to == 0.0f) {
                s->enabled = false;
                s->time = 0.0f;
            }
        }
    }
    fades_.erase(std::remove_if(fades_.begin(), fades_.end(), [](const Fade& f) { return f.elapsed >= f.length; }), fades_.end());
    for (auto& s : states_) {
        if (!s.enabled) continue;
        s.time += dt * s.speed;
        // A negative speed runs the clip backwards, so it can end at 0 too: time 0.1 less 0.2
        // gives -0.1, clamped to 0.
        if (!s.loop && (s.time >= s.length || s.time < 0.0f)) {
            s.time = std::clamp(s.time, 0.0f, s.length);
            s.enabled = false; // a clip that plays once stops at its end
            s.weight = 0.0f;
        }
    }
}

void Animation::describe(Schema<Animation>& s) {
    s.field("clips", &Animation::clipList).field("clip", &Animation::defaultClip).field("playAutomatically", &Animation::playAutomatically);
}

} // namespace engine
