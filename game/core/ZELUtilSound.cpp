#include "core/ZELUtil.h"

#include <engine/Engine.h>
#include <engine/world/Media.h>

namespace game {

void ZELUtil::playSound(std::shared_ptr<const engine::AudioClip> clip, bool ignoreTimeScale,
                        engine::AudioSource* source) {
    if (soundFXOff || !clip) return;
    if (!source) {
        ZELUtil* util = instance.get();
        source = util ? util->effectsSource.get() : nullptr;
    }
    if (!source) return;
    const float scale = engine::Engine::current().timeScale();
    source->pitch = (ignoreTimeScale || scale == 1.0f) ? 1.0f : 2.0f * scale;
    source->playOneShot(std::move(clip));
}

} // namespace game
