// The text changer, sprite fader and music mixer over scripted weights, and what timeline files may say.

#include "CutsceneFixture.h"

#include "testsupport/TempDir.h"

#include <engine/world/Media.h>
#include <l10n/Localization.h>
#include <ui/Toolkit.h>

using nlohmann::json;

namespace cuttest {
namespace {

// Each test scripts one track, feeds clip weights evaluation by evaluation and reads the bound
// label, sprite or audio source afterwards. Rows in the tables build on each other, because the
// mixers keep state between evaluations.
class Tracks : public CutsceneTest {
protected:
    // Sources are picked by object name, since other audio sources may exist beside those made
    // from the template.
    std::vector<engine::AudioSource*> madeSources() const {
        std::vector<engine::AudioSource*> out;
        for (auto* a : eng.findObjectsOfType<engine::AudioSource>())
            if (a->gameObject().name() == game::MusicTrackMixerBehaviour::SOURCE_TEMPLATE) out.push_back(a);
        return out;
    }
    // Localization is shared by the whole process, so entries and language are set before each
    // test. "cutHello" then reads "Hello there", while "noSuchKey" has no entry.
    Tracks() {
        l10n::Localization::shared().addEntries("EN", {{"cutHello", "Hello there"}, {"cutBye", "Goodbye"}});
        l10n::Localization::shared().setLanguage("EN");
    }
};

TEST_F(Tracks, FamiliesShareTheColourAndDeclareTheirCapabilities) {
    auto tl = parse(R"({"tracks": [
        {"type": "TextChangerTrack", "clips": [{"type": "TextChangerClip"}]},
        {"type": "SpriteFaderTrack", "clips": [{"type": "SpriteFaderClip"}]},
        {"type": "ExecutionTrack", "clips": [{"type": "ExecutionClip"}]},
        {"type": "MusicMixerTrack", "clips": [{"type": "MusicMixerClip"}]}]})");
    // A fatal check, because the tracks are indexed up to 3 below.
    ASSERT_EQ(tl->tracks.size(), 4u);
    for (const auto& t : tl->tracks) {
        const engine::Color3 c = t->trackColor();
        EXPECT_FLOAT_EQ(c.r, 0.855f);
        EXPECT_FLOAT_EQ(c.g, 0.8623f);
        EXPECT_FLOAT_EQ(c.b, 0.87f);
    }
    EXPECT_EQ(tl->tracks[0]->clips[0].asset->clipCaps(), engine::CLIP_CAPS_NONE);
    EXPECT_EQ(tl->tracks[1]->clips[0].asset->clipCaps(), engine::CLIP_CAPS_NONE);
    EXPECT_EQ(tl->tracks[2]->clips[0].asset->clipCaps(), engine::CLIP_CAPS_NONE);
    // Only the music clips declare blending, though their mixer switches at once and does not
    // cross-fade.
    EXPECT_EQ(tl->tracks[3]->clips[0].asset->clipCaps(), engine::CLIP_CAPS_BLENDING);
}

TEST_F(Tracks, TimelineFilesAreCheckedWhole) {
    // Each text has one mistake: a clip of the wrong family, three colour numbers, a string for a
    // boolean, a number for a clip name. One is enough to refuse the file.
    struct Case {
        const char* text;
        const char* why;
    } cases[] = {
        {R"({"tracks": [{"type": "TextChangerTrack", "clips": [{"type": "MusicMixerClip"}]}]})", "takes no clip"},
        {R"({"tracks": [{"type": "SpriteFaderTrack", "clips": [{"type": "SpriteFaderClip",
            "fields": {"template": {"tint": [1, 0, 0]}}}]}]})", "four numbers"},
        {R"({"tracks": [{"type": "ExecutionTrack", "clips": [{"type": "ExecutionClip",
            "fields": {"template": {"isOnline": "yes"}}}]}]})", "boolean"},
        {R"({"tracks": [{"type": "MusicMixerTrack", "clips": [{"type": "MusicMixerClip",
            "fields": {"template": {"clip": 7}}}]}]})", "clip is written as its name"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::TimelineAsset::fromJson(json::parse(c.text), error)) << c.why;
        // why is also the text sought in the error, so its wording has to follow the loader's
        // messages.
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

TEST_F(Tracks, ClipCopiesArePerGraphAndTheLabelReferenceResolvesThroughTheDirector) {
    engine::GameObject& caption = eng.createObject("Caption");
    auto s = script(R"({"type": "TextChangerTrack", "clips": [{"type": "TextChangerClip",
        "fields": {"targetLabel": "Caption", "template": {"text": "cutHello"}}}]})");
    auto* copy = s.mixer->getInputBehaviour<game::TextChangerBehaviour>(0);
    ASSERT_NE(copy, nullptr);
    // The file holds just the name "Caption"; the behaviour gives back the object itself.
    EXPECT_EQ(copy->targetLabel.get(), &caption);
    // Writes to this graph's copy; the second graph below must still read "cutHello".
    copy->text = "changed";
    auto again = script(R"({"type": "TextChangerTrack", "clips": [{"type": "TextChangerClip",
        "fields": {"template": {"text": "cutHello"}}}]})");
    EXPECT_EQ(again.mixer->getInputBehaviour<game::TextChangerBehaviour>(0)->text, "cutHello");
}

// Evaluation by evaluation: weights of three clips, whether the label is bound, and what it reads after.
TEST_F(Tracks, TextChangerActsOnEveryTenthEvaluation) {
    auto& labelObject = eng.createObject("Label");
    auto& label = labelObject.addComponent<ui::UILabel>();
    // A starting text that is neither empty nor a translation tells an untouched label from a
    // cleared one.
    label.setText("before");
    auto s = script(R"({"type": "TextChangerTrack", "clips": [
        {"type": "TextChangerClip", "start": 0, "duration": 1, "fields": {"template": {"text": "cutHello"}}},
        {"type": "TextChangerClip", "start": 0, "duration": 1, "fields": {"template": {"text": "cutBye"}}},
        {"type": "TextChangerClip", "start": 1, "duration": 1, "fields": {"template": {"text": "noSuchKey"}}}]})");
    // evaluations adds up over the rows: 2, 9, 10, 20, 30, 40, 50, 54, 60. The label changes only
    // when the total is a multiple of ten, so the clip at weight 1 in evaluations 51 to 54 is
    // missed and the 60th finds no active clip.
    struct Row {
        int evaluations;
        std::vector<float> weights;
        bool bound;
        const char* text;
        const char* why;
    } rows[] = {
        {2, {0, 0, 0}, false, "before", "no binding: the counter still runs"},
        {7, {1, 0, 0}, true, "before", "active from the 3rd evaluation, not yet the 10th"},
        {1, {1, 0, 0}, true, "Hello there", "the 10th evaluation shows it"},
        {10, {1, 1, 0}, true, "Hello there", "two at weight 1: the lower index wins"},
        {10, {0.999f, 1, 0}, true, "Goodbye", "only exactly 1.0 counts"},
        {10, {0.999f, 0, 0}, true, "", "no input at 1: cleared"},
        {10, {0, 0, 1}, true, "", "a key without an entry: the lookup's answer, no fallback"},
        {4, {1, 0, 0}, true, "", "a clip between two tenth evaluations is never shown"},
        {6, {0, 0, 0}, true, "", "the 60th clears again"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        // The last argument is false, so the text changer works outside play too.
        for (int i = 0; i < r.evaluations; ++i) s.frame(r.weights, r.bound ? &labelObject : nullptr, false);
        EXPECT_EQ(label.text(), r.text);
    }
    // All 60 were counted, including the two without a label.
    EXPECT_EQ(s.mixerAs<game::TextChangerMixerBehaviour>().frameCounter, 60);
}

TEST_F(Tracks, SpriteFaderTakesTheLastWeightedInputAtFullStrength) {
    auto& spriteObject = eng.createObject("Fade");
    auto& sprite = spriteObject.addComponent<ui::UISprite>();
    // Disabled and grey at the start, so the first row can show that zero weights change neither
    // state nor colour.
    sprite.setEnabled(false);
    sprite.setColor({0.5f, 0.5f, 0.5f, 0.5f});
    auto s = script(R"({"type": "SpriteFaderTrack", "clips": [
        {"type": "SpriteFaderClip", "fields": {"template": {"tint": [1, 0, 0, 1]}}},
        {"type": "SpriteFaderClip", "fields": {"template": {"tint": [0, 0, 1, 0.25]}}}]})");
    // At weight 0.3 the red clip gives alpha 1, not 0.3: weight only picks the winner. With 0.7
    // and 0.3 the second clip wins by position, though its weight is smaller.
    struct Row {
        std::vector<float> weights;
        bool enabled;
        ui::Color color;
        const char* why;
    } rows[] = {
        {{0, 0}, false, {0.5f, 0.5f, 0.5f, 0.5f}, "no winner: the sprite is left as it is"},
        {{0.3f, 0}, true, {1, 0, 0, 1}, "a weighted clip enables the sprite; the tint is not scaled"},
        {{0.7f, 0.3f}, true, {0, 0, 1, 0.25f}, "the last weighted input wins"},
        {{0, 0}, true, {0, 0, 1, 0.25f}, "after the last clip the sprite stays enabled and tinted"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        s.frame(r.weights, &spriteObject, false);
        EXPECT_EQ(sprite.enabled(), r.enabled);
        EXPECT_FLOAT_EQ(sprite.color().r, r.color.r);
        EXPECT_FLOAT_EQ(sprite.color().b, r.color.b);
        EXPECT_FLOAT_EQ(sprite.color().a, r.color.a);
    }
    // Nothing is asserted after this; the evaluation without a sprite just has to return normally.
    eng.destroy(&spriteObject);
    eng.step();
    s.frame({1, 0}, nullptr, false); // a destroyed binding reads as none
}

TEST_F(Tracks, MusicSwitchesClipsWithoutCrossFadeAndRestartsOnlyOnANewClip) {
    auto& speaker = eng.createObject("Speaker");
    auto& source = speaker.addComponent<engine::AudioSource>();
    // Without this the source could start by itself and spoil the play counts.
    source.playOnAwake = false;
    eng.step();
    // The second and third clips share one audio clip at different volumes, and the fourth names
    // none; the rows need both cases.
    auto s = script(R"({"type": "MusicMixerTrack", "clips": [
        {"type": "MusicMixerClip", "fields": {"template": {"clip": "cutThemeA", "volume": 0.8}}},
        {"type": "MusicMixerClip", "fields": {"template": {"clip": "cutThemeB", "volume": 0.4}}},
        {"type": "MusicMixerClip", "fields": {"template": {"clip": "cutThemeB", "volume": 0.9}}},
        {"type": "MusicMixerClip", "fields": {"template": {"volume": 0.2}}}]})");
    // plays is a running total. At 0.9 and 0.1 the later clip wins, so B starts (2). Going to the
    // third clip keeps the same audio and only sets 0.9. The gap clears the clip, so the next B
    // counts as new and starts again (3).
    struct Row {
        std::vector<float> weights;
        const char* clip;
        bool playing;
        float volume;
        int plays;
        const char* why;
    } rows[] = {
        {{1, 0, 0, 0}, "cutThemeA", true, 0.8f, 1, "the first clip starts"},
        {{1, 0, 0, 0}, "cutThemeA", true, 0.8f, 1, "held: no restart"},
        {{0.9f, 0.1f, 0, 0}, "cutThemeB", true, 0.4f, 2, "B weighted at all replaces A from its start"},
        {{0, 0.5f, 0.5f, 0}, "cutThemeB", true, 0.9f, 2, "the same audio clip goes on; only the volume"},
        {{0, 0, 0, 0}, "", false, 0.9f, 2, "a gap stops the music and takes its clip"},
        {{0, 0, 1, 0}, "cutThemeB", true, 0.9f, 3, "after a gap the clip starts again"},
        {{0, 0, 0, 1}, "", true, 0.2f, 4, "a winner without a clip plays nothing, volume still set"},
        {{0, 0, 0, 1}, "", true, 0.2f, 5, "... and is told to play again every step"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        s.frame(r.weights, &source);
        EXPECT_EQ(source.clipName(), r.clip);
        EXPECT_EQ(source.isPlaying(), r.playing);
        EXPECT_FLOAT_EQ(source.volume, r.volume);
        EXPECT_EQ(source.playCount(), r.plays);
    }
    // 0.33 is no clip's volume, so a write by the mixer outside play would be noticed.
    source.volume = 0.33f;
    s.frame({1, 0, 0, 0}, &source, false);
    EXPECT_EQ(source.clipName(), "");
    EXPECT_FLOAT_EQ(source.volume, 0.33f) << "outside play nothing is touched";
}

TEST_F(Tracks, MusicWithoutABindingMakesOneSourceFromTheTemplate) {
    auto s = script(R"({"type": "MusicMixerTrack", "clips": [
        {"type": "MusicMixerClip", "fields": {"template": {"clip": "cutThemeA", "volume": 0.5}}}]})");
    auto& notASource = eng.createObject("NotASource");
    // Outside play no source may be made, so the template must not appear in the scene yet.
    s.frame({1}, nullptr, false);
    EXPECT_EQ(eng.find(game::MusicTrackMixerBehaviour::SOURCE_TEMPLATE), nullptr);
    // A missing binding and a bound object without an audio source are treated alike: the first
    // frame makes the source and the second reuses it, so there is one source, played once.
    s.frame({1}, nullptr);
    s.frame({1}, &notASource);
    eng.step();
    auto made = madeSources();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->gameObject().name(), game::MusicTrackMixerBehaviour::SOURCE_TEMPLATE);
    EXPECT_EQ(made[0], s.mixerAs<game::MusicTrackMixerBehaviour>().createdSource.get());
    EXPECT_EQ(made[0]->clipName(), "cutThemeA");
    EXPECT_EQ(made[0]->playCount(), 1);

    // The mixer's reference to the destroyed source reads as null after the next step, which lets
    // the following frame make a new one.
    eng.destroy(&made[0]->gameObject());
    eng.step();
    s.frame({1}, nullptr);
    eng.step();
    EXPECT_EQ(madeSources().size(), 1u) << "made again once the first is gone";
}

TEST_F(Tracks, MusicWithoutItsSourceTemplateWarnsOnceAndTouchesNothing) {
    testsupport::TempDir empty("marrowby-noresources-");
    // Pointing the resources at an empty folder makes the template impossible to find.
    eng.resources().setFolder(empty.path().string());
    auto s = script(R"({"type": "MusicMixerTrack", "clips": [
        {"type": "MusicMixerClip", "fields": {"template": {"clip": "cutThemeA", "volume": 0.5}}}]})");
    // Five evaluations with a single warning show that the failure is remembered and not reported
    // on each frame.
    for (int i = 0; i < 5; ++i) s.frame({1}, nullptr);
    EXPECT_EQ(logCount("no audio source from template MyAudioSource"), 1);
    EXPECT_TRUE(madeSources().empty());
}

} // namespace
} // namespace cuttest
