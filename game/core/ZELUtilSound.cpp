/*
 * Plays the sound effects and switches the background music. Effects end in playSound, mostly by
 * way of playRandom, which draws one clip from a family. Music changes run through the routine
 * fadeMusicTo, which fades the old clip out, starts the new one and fades it in over many frames.
 * The flags musicNotStarted, musicFading and actionMusicOn carry the state between that routine
 * and the methods that decide whether a switch may begin. Swimming music has a source of its own
 * and takes no part in the fades.
 */
#include "core/ZELUtil.h"

#include <engine/Engine.h>
#include <engine/world/Media.h>

namespace game {

void ZELUtil::playSound(std::shared_ptr<const engine::AudioClip> clip, bool ignoreTimeScale,
                        engine::AudioSource* source) {
    if (soundFXOff) return;
    if (!source) {
        ZELUtil* util = instance.get();
        source = util ? util->effectsSource.get() : nullptr;
    }
    if (!clip || !source) return;
    // Effects follow slow motion: at time scale 0.25 the pitch is 0.5, while normal speed or
    // ignoreTimeScale gives 1.
    const float scale = engine::Engine::current().timeScale();
    // The pitch belongs on the source that plays: a fighter's own source would otherwise keep a stale one.
    source->pitch = (ignoreTimeScale || scale == 1.0f) ? 1.0f : 2.0f * scale;
    source->playOneShot(std::move(clip));
}

void ZELUtil::playTapSound() { playSound(tapSound, true, effectsSource.get()); }

void ZELUtil::playRandom(const ClipList& clips, engine::AudioSource* source) {
    // An empty family stays silent.
    if (clips.empty()) return;
    // Relies on range leaving out its upper bound, since the index goes straight into the list:
    // three clips must give 0, 1 or 2.
    const int index = engine().random().range(0, static_cast<int>(clips.size()));
    playSound(clips[static_cast<size_t>(index)], false, source ? source : effectsSource.get());
}

// Drops a punch that comes within PUNCH_SOUND_GAP of the last accepted one. A dropped punch does
// not move the time mark, so steady hits still sound once per gap.
void ZELUtil::playPunchSound(engine::AudioSource* source) {
    const float now = engine().time();
    if (!(now > lastPunchSoundTime + PUNCH_SOUND_GAP)) return;
    lastPunchSoundTime = now;
    playRandom(punchSounds, source);
}

// Keeps its own time mark, so metal and plain punches never silence each other.
void ZELUtil::playPunchMetalSound(engine::AudioSource* source) {
    const float now = engine().time();
    if (!(now > lastPunchMetalSoundTime + PUNCH_SOUND_GAP)) return;
    lastPunchMetalSoundTime = now;
    playRandom(punchMetalSounds, source);
}

void ZELUtil::playKidFightSound(engine::AudioSource* source) { playRandom(kidFightSounds, source); }
void ZELUtil::playNerdFightSound(engine::AudioSource* source) { playRandom(nerdFightSounds, source); }
void ZELUtil::playZombieFightSound(engine::AudioSource* source) { playRandom(zombieFightSounds, source); }
void ZELUtil::playSwooshSound(engine::AudioSource* source) { playRandom(swooshSounds, source); }
void ZELUtil::playWeaponSwooshSound(engine::AudioSource* source) { playRandom(weaponSwooshSounds, source); }
void ZELUtil::playRageMoveSound(engine::AudioSource* source) { playRandom(rageMoveSounds, source); }

// ---- music

const ZELUtil::ClipList& ZELUtil::currentNormalMusics() const {
    // A scene's own list replaces the general one and is never mixed with it; an empty list counts
    // as none.
    if (sceneSpecificNormalMusics && !sceneSpecificNormalMusics->empty()) return *sceneSpecificNormalMusics;
    return normalMusics;
}

void ZELUtil::startMusic(std::shared_ptr<const engine::AudioClip> clip, float startDelay) {
    (void)startDelay;   // the clip starts at once
    engine::AudioSource* music = musicSource.get();
    // On an early return musicNotStarted stays as it was, so a later request can still count as
    // the first start.
    if (!clip || !effectsSource || !music) return;
    musicNotStarted = false;
    music->clip = std::move(clip);
    music->play();
}

// The clip is taken by value because the routine outlives the call that started it. Both steps
// must be above zero or the loops never end. The sources are fetched again after each wait, as
// they may vanish meanwhile.
engine::Routine ZELUtil::fadeMusicTo(std::shared_ptr<const engine::AudioClip> clip, float inStep, float outStep) {
    musicFading = true;
    if (!musicNotStarted) {
        float volume = musicSource ? musicSource->volume : 0.0f;
        while (volume > 0) {
            if (engine::AudioSource* music = musicSource.get()) music->volume = volume;
            co_await engine::seconds(MUSIC_FADE_WAIT);
            volume -= outStep;
        }
    }
    startMusic(std::move(clip), 0);
    // The volume rises from 0 and stops below normalMusicMaxVol: with a maximum of 1 and a step of
    // 0.4 it is set to 0, 0.4 and 0.8.
    for (float volume = 0; volume < normalMusicMaxVol; volume += inStep) {
        if (engine::AudioSource* music = musicSource.get()) music->volume = volume;
        co_await engine::seconds(MUSIC_FADE_WAIT);
    }
    musicFading = false;
}

// Normal music does not replace other normal music unless forced. It starts as the first music, or
// takes over from action music once no fade is running. A clip already on the source is not
// restarted, even when forced.
void ZELUtil::playNormalMusic(int index) {
    const ClipList& list = currentNormalMusics();
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return;
    const auto& clip = list[static_cast<size_t>(index)];
    if (musicSource && musicSource->clip == clip) return;
    if (forceMusicSwitch || musicNotStarted || (actionMusicOn && !musicFading)) {
        actionMusicOn = false;
        startRoutine(fadeMusicTo(clip, 0.075f, 0.03f));
    }
}

void ZELUtil::playRandomNormalMusic() {
    if (forceMusicOff || ignoreMusicSwitching) return;
    const ClipList& list = currentNormalMusics();
    if (list.empty()) return;
    playNormalMusic(engine().random().range(0, static_cast<int>(list.size())));
}

void ZELUtil::forceRandomNormalMusic() {
    // The flag need only last for this call, because playNormalMusic reads it before returning.
    // forceMusicOff and ignoreMusicSwitching still win over it.
    forceMusicSwitch = true;
    playRandomNormalMusic();
    forceMusicSwitch = false;
}

void ZELUtil::playActionMusic() {
    if (forceMusicOff || ignoreMusicSwitching) return;
    if (!(musicNotStarted || (!actionMusicOn && !musicFading))) return;
    if (actionMusics.empty()) return;
    // Set only once a clip is sure to exist; with an empty list the flag would otherwise claim
    // action music that never began.
    actionMusicOn = true;
    const int index = engine().random().range(0, static_cast<int>(actionMusics.size()));
    startRoutine(fadeMusicTo(actionMusics[static_cast<size_t>(index)], 0.1f, 0.1f));
}

// Starts the fade without looking at any of the switching flags, and leaves actionMusicOn as it
// is.
void ZELUtil::playMusicClip(std::shared_ptr<const engine::AudioClip> clip) {
    startRoutine(fadeMusicTo(std::move(clip), 0.075f, 0.03f));
}

void ZELUtil::playSwimmingMusic() {
    engine::AudioSource* ambient = ambientSource.get();
    if (!ambient || !swimmingMusic) return;
    ambient->clip = swimmingMusic;
    ambient->play();
}

void ZELUtil::stopSwimmingMusic() {
    if (engine::AudioSource* ambient = ambientSource.get()) ambient->stop();
}

} // namespace game
