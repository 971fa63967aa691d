#pragma once

#include "core/ZELObject.h"

#include "engine/Ref.h"
#include "engine/Schema.h"

#include <string>
#include <vector>

namespace engine {
class Animation;
class AudioSource;
class Collider;
} // namespace engine

namespace game {

// A door of the scenery that opens while anything is inside its trigger volume.
class DoorAutoOpenClose : public ZELObject {
public:
    static constexpr float FADE_SECONDS = 0.3f;

    engine::Ref<engine::Animation> doorAnimation;
    std::string openAnim = "doorOpen1";
    std::string closeAnim = "doorClose1";
    // The first is the opening sound, the second the closing sound.
    std::vector<engine::Ref<engine::AudioSource>> doorSounds;

    // Who is inside: the door closes when the last one leaves.
    int insideCount() const;

    void awake() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    static void describe(engine::Schema<DoorAutoOpenClose>& s) {
        s.field("openAnim", &DoorAutoOpenClose::openAnim).field("closeAnim", &DoorAutoOpenClose::closeAnim);
    }

private:
    void play(const std::string& clip, std::size_t sound);
    // Colliders that went away without leaving are dropped.
    void forgetGone();
    std::vector<engine::Ref<engine::Collider>> inside;
};

} // namespace game
