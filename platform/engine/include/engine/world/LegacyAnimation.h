/*
 * Declares a player that keeps its runtime playback records, one AnimationState per entry, apart
 * from the serialised clip list, and refers to clips and running fades by name.
 */
#pragma once

#include "engine/Component.h"
#include "engine/Schema.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AnimationState {
    std::string name;
    float length = 1.0f; // seconds
    bool loop = false;
    float speed = 1.0f;
    float time = 0.0f;
    float weight = 0.0f;
    bool enabled = false;
    // Not wrapped or clamped here: time 3 on a 2-second clip gives 1.5. A zero or negative length
    // gives 0 rather than a division by zero.
    float normalizedTime() const { return length > 0.0f ? time / length : 0.0f; }
};

struct LegacyClip {
    std::string name;
    float length = 1.0f;
    bool loop = false;
};
void to_json(nlohmann::json& j, const LegacyClip& c);
void from_json(const nlohmann::json& j, LegacyClip& c);

// The older clip player: named clips played or cross-faded directly, each with its own speed and time.
class Animation : public Component {
public:
    std::vector<LegacyClip> clipList; // serialised
    std::string defaultClip;
    bool playAutomatically = true;

    void addClip(std::string name, float length, bool loop = false);
    // Null when the clip is unknown.
    AnimationState* state(std::string_view name);
    // Yields a pointer, so an unknown name must be checked for null before use.
    AnimationState* operator[](std::string_view name) { return state(name); }
    // Counts the runtime states, not the entries of clipList.
    int clipCount() const { return static_cast<int>(states_.size()); }

    bool play(std::string_view name = {});
    void crossFade(std::string_view name, float fadeLength = 0.3f);
    void stop();
    void stop(std::string_view name);
    bool isPlaying() const;
    bool isPlaying(std::string_view name) const;

    void start() override;
    void update() override;
    static void describe(Schema<Animation>& s);

private:
    void ensureStates();
    // Held by value: growth that reallocates the vector invalidates pointers to its elements.
    std::vector<AnimationState> states_;
    struct Fade {
        // A name, unlike a pointer into states_, stays usable when that vector reallocates.
        std::string name;
        float from = 0.0f, to = 1.0f, length = 0.0f, elapsed = 0.0f;
    };
    std::vector<Fade> fades_;
};

} // namespace engine
