/*
 * Opens a door when its trigger volume gains its first collider and closes it when the last one is
 * gone, using a list of references to the colliders inside.
 */
#include "world/DoorAutoOpenClose.h"

#include "engine/GameObject.h"
#include "engine/world/LegacyAnimation.h"
#include "engine/world/Media.h"
#include "engine/world/Physics.h"

#include <algorithm>

namespace game {

void DoorAutoOpenClose::awake() {
    doorAnimation = engine::Ref<engine::Animation>(getComponent<engine::Animation>());
    doorSounds.clear();
    for (engine::AudioSource* source : getComponents<engine::AudioSource>()) doorSounds.emplace_back(source);
}

int DoorAutoOpenClose::insideCount() const {
    return int(std::count_if(inside.begin(), inside.end(), [](const auto& c) { return c.get() != nullptr; }));
}

void DoorAutoOpenClose::forgetGone() {
    std::erase_if(inside, [](const auto& c) { return c.get() == nullptr; });
}

void DoorAutoOpenClose::play(const std::string& clip, std::size_t sound) {
    if (engine::Animation* animation = doorAnimation.get()) animation->crossFade(clip, FADE_SECONDS);
    // A door with a single audio source opens with a sound and closes silently.
    if (sound < doorSounds.size())
        if (engine::AudioSource* source = doorSounds[sound].get()) source->play();
}

void DoorAutoOpenClose::onTriggerEnter(engine::Collider& other) {
    // Purged before the emptiness test, so a collider destroyed inside cannot stop the next
    // arrival from counting as the first.
    forgetGone();
    const bool wasEmpty = inside.empty();
    if (std::none_of(inside.begin(), inside.end(), [&](const auto& c) { return c.get() == &other; }))
        inside.emplace_back(&other);
    if (wasEmpty) play(openAnim, 0);
}

void DoorAutoOpenClose::onTriggerExit(engine::Collider& other) {
    std::erase_if(inside, [&](const auto& c) { return c.get() == &other; });
    // If one of two colliders was destroyed inside, the exit of the other empties the list here
    // and the door closes.
    forgetGone();
    // Closing on someone still inside would shut the door in their face.
    if (inside.empty()) play(closeAnim, 1);
}

} // namespace game
