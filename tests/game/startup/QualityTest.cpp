// Graphics presets, the resolution rules and the stored preset.
#include "StartupFixture.h"

#include "player/MyCameraRelativeControl.h"

#include <ui/Graphics.h>

namespace startuptest {
namespace {

class QualityTest : public StartupTest {
protected:
    // Sets the screen and the stored default height together. The resolution rules refer to
    // defaultHRes, so a test that changed only the screen would measure against the wrong display.
    void display(int width, int height) {
        engine::Screen::setResolution(width, height, true);
        game::GameInit::defaultHRes = height;
    }
};

// The wanted size is the display divided by the ratio of its height to the preset's lines. For
// 3040x1440 at preset 2 that is 1440 / 1080 = 1.3333334, which gives 2280x1080.
TEST_F(QualityTest, PresetsSetResolutionDetailAndEngineLevel) {
    struct Case {
        int width, height, preset;
        int wantWidth, wantHeight;
        const char* outdoor;
        int sector;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {2560, 1440, 0, 1280, 720, "OutDoor0", 0,
         {"CURRENT RES: 2560x1440", "multiples: 2", "CHOOSING RES: 1280x720", "Quality set to 0"}},
        {3040, 1440, 2, 2280, 1080, "OutDoor2", 2,
         {"CURRENT RES: 3040x1440", "multiples: 1.3333334", "CHOOSING RES: 2280x1080", "Quality set to 2"}},
        // A display of 1080 lines or less keeps its own resolution at every preset.
        {1920, 1080, 1, 1920, 1080, "OutDoor0", 0,
         {"CURRENT RES: 1920x1080", "defaultHRes is lower than 1080. cannot raise res", "Quality set to 1"}},
        {1280, 720, 0, 1280, 720, "OutDoor0", 0, {"defaultHRes is lower than 720. cannot raise res"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        // Cleared for each case, or a line logged by an earlier one would satisfy the check.
        log.clear();
        // Both start at 2, so the cases that expect 0 show that the call wrote the value.
        game::ZELUtil::outdoorQuality = game::ZELUtil::sectorBundleQuality = 2;
        display(c.width, c.height);
        game::ZELUtil::setQuality(c.preset);
        EXPECT_EQ(engine::Screen::width(), c.wantWidth);
        EXPECT_EQ(engine::Screen::height(), c.wantHeight);
        EXPECT_EQ(game::ZELUtil::getOutdoorSceneName(), c.outdoor);
        EXPECT_EQ(game::ZELUtil::sectorBundleQuality, c.sector);
        EXPECT_EQ(game::ZELUtil::gfxQuality, c.preset);
        EXPECT_EQ(engine::QualitySettings::getQualityLevel(), c.preset);
        EXPECT_TRUE(engine::QualitySettings::lastChangeWasExpensive());
        for (const auto& line : c.lines) EXPECT_TRUE(logged(line)) << line;
    }
    // The log now holds only the last case, so this error comes from the 1280x720 display.
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "cannot raise res"));
}

TEST_F(QualityTest, AnOtherNumberChangesOnlyTheLevelAndThePreset) {
    display(2560, 1440);
    game::ZELUtil::outdoorQuality = 0;
    game::ZELUtil::sectorBundleQuality = 0;
    game::ZELUtil::setQuality(5);
    EXPECT_EQ(game::ZELUtil::gfxQuality, 5);
    EXPECT_EQ(engine::QualitySettings::getQualityLevel(), 5);
    EXPECT_EQ(engine::Screen::height(), 1440);
    EXPECT_EQ(game::ZELUtil::getOutdoorSceneName(), "OutDoor0");
    EXPECT_EQ(game::ZELUtil::sectorBundleQuality, 0);
    EXPECT_TRUE(logged("Quality set to 5"));
}

TEST_F(QualityTest, TheStickLaysItselfOutAgainASecondAfterTheChange) {
    auto& object = eng.createObject("LeftJoystick");
    auto& image = object.addComponent<ui::ScreenImage>();
    image.pixelInset = {0, 0, 64, 32};
    auto& stick = object.addComponent<game::MyJoystick>();
    display(2560, 1440);
    // One frame lets the stick lay itself out for 1440 lines, where the 64x32 image grows to
    // 256x128.
    frames();
    ASSERT_FLOAT_EQ(image.pixelInset.width, 256);
    EXPECT_FLOAT_EQ(image.pixelInset.height, 128);  // the aspect ratio stays
    game::ZELUtil::changeRes(720);
    EXPECT_EQ(engine::Screen::width(), 1280);
    // 50 frames are about 0.83 seconds, so the old layout still stands; 20 more make about 1.17.
    // The width then falls from 256 to 128, in step with the height going from 1440 to 720 lines.
    frames(50);
    EXPECT_FLOAT_EQ(stick.restRect.width, 256);
    frames(20);
    EXPECT_FLOAT_EQ(stick.restRect.width, 128);
    EXPECT_FLOAT_EQ(stick.restRect.x, 160);
    EXPECT_FLOAT_EQ(stick.restRect.y, 64);
}

TEST_F(QualityTest, StoredPresetIsReadSavedAndForgotten) {
    EXPECT_EQ(game::ZELUtil::getSavedQuality(), -1);
    display(1280, 720);
    game::ZELUtil::setQuality(1);
    game::ZELUtil::saveQuality();
    // The default of -7 differs from the -1 that getSavedQuality() gives when nothing is stored,
    // so the two cannot be confused.
    EXPECT_EQ(eng.prefs().getInt("qualSettings", -7), 1);
    EXPECT_EQ(game::ZELUtil::getSavedQuality(), 1);
    game::ZELUtil::clearSavedQuality();
    EXPECT_EQ(game::ZELUtil::getSavedQuality(), -1);
}

} // namespace
} // namespace startuptest
