/*
 * Hides placeholder scenery when a matching trigger enters it and brings it back once that trigger
 * no longer exists. Hiding puts the filler on its detector's list, the detector calls checkSpace
 * on the listed fillers in turn, and showing takes the filler off again. The detector's awake
 * links itself to the fillers below it; without that link a filler still switches its renderers
 * but is not polled.
 */
#include "world/SpaceFiller.h"

#include "engine/GameObject.h"
#include "engine/world/Media.h"
#include "engine/world/Physics.h"

#include <algorithm>

namespace game {

// ---- SpaceFiller

void SpaceFiller::awake() {
    // Cleared first so that a repeated awake does not list a renderer twice.
    renderers.clear();
    for (engine::MeshRenderer* r : getComponentsInChildren<engine::MeshRenderer>(true)) renderers.emplace_back(r);
}

void SpaceFiller::setShown(bool shown) {
    for (const auto& ref : renderers)
        if (engine::MeshRenderer* r = ref.get()) r->setEnabled(shown);
    isShown = shown;
    if (DetectEmptySpace* d = detector.get()) {
        if (shown) d->unregisterFiller(*this);
        else d->registerFiller(*this);
    }
}

void SpaceFiller::checkSpace() {
    if (!blockingTrigger && !isShown) setShown(true);
}

void SpaceFiller::onTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().name().starts_with(triggerName)) return;
    blockingTrigger = engine::Ref<engine::Collider>(&other);
    setShown(false);
}

// ---- DetectEmptySpace

void DetectEmptySpace::awake() {
    for (SpaceFiller* filler : getComponentsInChildren<SpaceFiller>(true)) filler->detector = engine::Ref<DetectEmptySpace>(this);
}

void DetectEmptySpace::registerFiller(SpaceFiller& filler) {
    // Several triggers can hide the same filler in a row; a second entry would have it polled
    // twice per round.
    if (std::none_of(watchedFillers.begin(), watchedFillers.end(), [&](const auto& f) { return f.get() == &filler; }))
        watchedFillers.emplace_back(&filler);
}

void DetectEmptySpace::unregisterFiller(SpaceFiller& filler) {
    std::erase_if(watchedFillers, [&](const auto& f) { return f.get() == &filler; });
}

void DetectEmptySpace::update() {
    ++frameCounter;
    // An interval of zero or less turns polling off and also keeps the modulo from dividing by
    // zero. At the default of 10, three hidden fillers are polled about once every 30 frames each.
    if (checkInterval <= 0 || frameCounter % checkInterval != 0) return;
    frameCounter = 0;
    // A filler destroyed with its scenery is no longer watched.
    std::erase_if(watchedFillers, [](const auto& f) { return f.get() == nullptr; });
    if (watchedFillers.empty()) return;
    // The list can shrink between polls, so the index is checked against the current size before
    // it is used.
    if (nextFillerIndex >= int(watchedFillers.size())) nextFillerIndex = 0;
    if (SpaceFiller* filler = watchedFillers[std::size_t(nextFillerIndex)].get()) filler->checkSpace();
    ++nextFillerIndex;
}

} // namespace game
