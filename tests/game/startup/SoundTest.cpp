// Effect sounds and music of the utility service.
#include "StartupFixture.h"

#include <engine/world/Media.h>

#include <cmath>
#include <vector>

namespace startuptest {
namespace {

using engine::AudioClip;

// Replaces the punch and music lists with one clip each, so a random choice from them has a known
// result. Lists that are not replaced here keep what the template gave them.
class SoundTest : public StartupTest {
protected:
    SoundTest() {
        util = game::ZELUtil::getInstance();
        util->punchSounds = {AudioClip::named("punch")};
        util->punchMetalSounds = {AudioClip::named("metal")};
        util->normalMusics = {AudioClip::named("calm")};
        util->actionMusics = {AudioClip::named("fight")};
        frames();
    }
    engine::AudioSource& effects() const { return *util->effectsSource; }
    engine::AudioSource& music() const { return *util->musicSource; }

    // Volumes the music source takes over the frames, each change once, until no fade runs.
    std::vector<float> fadeVolumes() {
        // Starts with the volume before any frame has run. At least one frame is stepped even when
        // no fade is running, and 400 frames of 0.05 seconds are the limit, so a fade that never
        // ends cannot hang the test.
        std::vector<float> seen{music().volume};
        for (int i = 0; i < 400 && (util->musicFading || i == 0); ++i) {
            frames(1, 0.05);
            if (music().volume != seen.back()) seen.push_back(music().volume);
        }
        return seen;
    }

    game::ZELUtil* util = nullptr;
};

TEST_F(SoundTest, PitchFollowsTheTimeScaleOnTheSourceThatPlays) {
    struct Case {
        double timeScale;
        bool ignore;
        float pitch;
    };
    // The values fit twice the time scale, 0.25 giving 0.5 and 2.0 giving 4.0, except that normal
    // speed gives 1. With ignore set, the pitch is 1 even at 0.25.
    const Case cases[] = {{1.0, false, 1.0f}, {0.5, false, 1.0f}, {0.25, false, 0.5f}, {0.25, true, 1.0f}, {2.0, false, 4.0f}};
    for (const Case& c : cases) {
        eng.setTimeScale(c.timeScale);
        game::ZELUtil::playSound(AudioClip::named("hit"), c.ignore);
        EXPECT_FLOAT_EQ(effects().pitch, c.pitch) << c.timeScale << " ignore " << c.ignore;
        EXPECT_FLOAT_EQ(effects().oneShots().back().pitch, c.pitch);
    }

    // A fighter's own source gets the pitch it plays with; the service's source is left alone.
    auto& fighter = eng.createObject("Fighter").addComponent<engine::AudioSource>();
    eng.setTimeScale(1.0);
    // Brings the service's source back to pitch 1, since the last case above left it at 4. The
    // final check can then tell that the fighter's sound did not touch it.
    game::ZELUtil::playSound(AudioClip::named("hit"), false);
    eng.setTimeScale(0.25);
    game::ZELUtil::playSound(AudioClip::named("hit"), false, &fighter);
    EXPECT_FLOAT_EQ(fighter.pitch, 0.5f);
    ASSERT_EQ(fighter.oneShots().size(), 1u);
    EXPECT_FLOAT_EQ(fighter.oneShots().back().pitch, 0.5f);
    EXPECT_FLOAT_EQ(effects().pitch, 1.0f);
}

TEST_F(SoundTest, EffectsOffKeepsSilentButThePunchStampMoves) {
    game::ZELUtil::soundFXOff = true;
    // Half a second passes, so the stamp has to move to match the current time below.
    frames(30);
    util->playPunchSound();
    game::ZELUtil::playSound(AudioClip::named("hit"), true);
    util->playTapSound();
    EXPECT_EQ(effects().oneShotCount(), 0);
    EXPECT_FLOAT_EQ(util->lastPunchSoundTime, eng.time());

    // The stamp it moved still holds the next punch back.
    game::ZELUtil::soundFXOff = false;
    // Three frames are 0.05 seconds, less than the tenth of a second that must lie between two
    // punches.
    frames(3);
    util->playPunchSound();
    EXPECT_EQ(effects().oneShotCount(), 0);
}

TEST_F(SoundTest, PunchFamiliesPlayAtMostOncePerTenthOfASecondEach) {
    // Moves the clock well past the limit before the first punch.
    frames(1, 0.5);
    util->playPunchSound();
    util->playPunchMetalSound();   // its own stamp: not held back by the punch
    EXPECT_EQ(effects().oneShotCount(), 2);
    frames(1, 0.05);
    util->playPunchSound();
    util->playPunchMetalSound();
    EXPECT_EQ(effects().oneShotCount(), 2);
    // 0.05 + 0.06 gives 0.11 seconds since the first punch, just over the limit.
    frames(1, 0.06);
    util->playPunchSound();
    EXPECT_EQ(effects().oneShotCount(), 3);
    EXPECT_EQ(effects().oneShots().back().clip->name, "punch");

    // The other families have no limit; an empty one is silent.
    util->swooshSounds = {AudioClip::named("swoosh")};
    util->kidFightSounds.clear();
    util->playSwooshSound();
    util->playSwooshSound();
    util->playKidFightSound();
    // Three sounds from before and two swooshes; the empty list adds nothing and must not fail.
    EXPECT_EQ(effects().oneShotCount(), 5);
}

TEST_F(SoundTest, FirstMusicStartsAtOnceAndFadesInByItsSteps) {
    util->playRandomNormalMusic();
    EXPECT_EQ(music().clipName(), "calm");
    EXPECT_TRUE(music().isPlaying());
    EXPECT_FALSE(util->musicNotStarted);
    const auto volumes = fadeVolumes();
    // From 0 in steps of 0.075, stopping at the last step below the maximum.
    ASSERT_EQ(volumes.size(), 14u);
    EXPECT_FLOAT_EQ(volumes[0], 0.0f);
    EXPECT_NEAR(volumes[1], 0.075f, 1e-5);
    EXPECT_NEAR(volumes.back(), 0.975f, 1e-4);
    EXPECT_FALSE(util->musicFading);
    EXPECT_FALSE(util->actionMusicOn);
}

TEST_F(SoundTest, NormalAndActionMusicYieldOnlyWhenNoFadeRuns) {
    util->playActionMusic();
    EXPECT_EQ(music().clipName(), "fight");
    ASSERT_TRUE(util->musicFading);
    util->playRandomNormalMusic();   // while the action music fades in: nothing
    frames(1, 0.05);
    EXPECT_EQ(music().clipName(), "fight");
    // The fade has to finish here, because the next request would be dropped while it runs. It
    // ends near 0.9 after nine steps of 0.1.
    fadeVolumes();                   // action fades in with steps of 0.1

    util->playRandomNormalMusic();
    const auto volumes = fadeVolumes();
    EXPECT_EQ(music().clipName(), "calm");
    // Out from about 0.9 in steps of 0.03, then in again from 0.
    EXPECT_NEAR(volumes[0], 0.9f, 1e-4);
    EXPECT_NEAR(volumes[1], 0.87f, 1e-4);
    // The comparison is exact, so the volume has to be set to 0 at the change of clip; repeated
    // steps of 0.03 in floating point could miss it.
    EXPECT_TRUE(std::find(volumes.begin(), volumes.end(), 0.0f) != volumes.end());

    util->playActionMusic();
    EXPECT_TRUE(util->actionMusicOn);
    fadeVolumes();
    EXPECT_EQ(music().clipName(), "fight");
}

TEST_F(SoundTest, MusicSwitchedOffStopsOnlyTheRandomRequests) {
    util->forceMusicOff = true;
    util->playActionMusic();
    util->playRandomNormalMusic();
    EXPECT_EQ(music().clip, nullptr);
    // A request by index ignores the switch that held back the two calls before it.
    util->playNormalMusic(0);
    EXPECT_EQ(music().clipName(), "calm");
}

TEST_F(SoundTest, SceneListReplacesTheGeneralOneWhileItHoldsMusic) {
    // A scene list that is set but empty counts as no list, so the general one is used.
    util->sceneSpecificNormalMusics = game::ZELUtil::ClipList{};
    util->playNormalMusic(0);
    EXPECT_EQ(music().clipName(), "calm");
    fadeVolumes();
    util->sceneSpecificNormalMusics = game::ZELUtil::ClipList{AudioClip::named("hall")};
    util->forceRandomNormalMusic();
    // The forced switch does not stay set after the call, so later requests follow the usual rules
    // again.
    EXPECT_FALSE(util->forceMusicSwitch);
    fadeVolumes();
    EXPECT_EQ(music().clipName(), "hall");
}

// Checks only clips that the fixture's constructor leaves alone.
TEST_F(SoundTest, TheTemplateNamesItsClips) {
    ASSERT_NE(util->tapSound, nullptr);
    EXPECT_EQ(util->tapSound, AudioClip::named("Tap"));
    EXPECT_EQ(util->swooshSounds.size(), 2u);
    EXPECT_EQ(util->clanWarMusics.size(), 1u);
    util->playTapSound();
    EXPECT_EQ(effects().oneShots().back().clip->name, "Tap");
}

TEST_F(SoundTest, SwimmingMusicPlaysOnTheThirdSource) {
    util->swimmingMusic = AudioClip::named("underwater");
    util->playSwimmingMusic();
    EXPECT_EQ(util->ambientSource->clipName(), "underwater");
    // True without a frame in between: this source starts at once.
    EXPECT_TRUE(util->ambientSource->isPlaying());
    util->stopSwimmingMusic();
    EXPECT_FALSE(util->ambientSource->isPlaying());
}

} // namespace
} // namespace startuptest
