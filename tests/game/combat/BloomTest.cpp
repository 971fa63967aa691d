// The camera bloom: buffer sizes from the screen at first use, the passes and property ids, and every
// temporary target given back within the frame.

#include "combat/MobileBloom.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/world/Media.h"
#include "engine/world/Quality.h"

#include <gtest/gtest.h>

namespace {

using engine::Graphics;
using engine::RenderTexture;

// MobileBloom's statics, the Graphics blit log and the Screen are shared beyond one test, so the
// fixture resets them around each test; otherwise buffer sizes fixed by one test's resolution
// would carry into the next.
class BloomTest : public ::testing::Test {
public:
    BloomTest() {
        game::MobileBloom::resetStatics();
        Graphics::clearLog();
    }
    ~BloomTest() override {
        game::MobileBloom::resetStatics();
        engine::Screen::reset();
    }

    // The three settings differ from one another, so a value sent to the wrong shader property
    // shows up in the checks.
    game::MobileBloom& bloomCamera() {
        engine::GameObject& o = eng.createObject("Camera");
        o.addComponent<engine::Camera>();
        auto& bloom = o.addComponent<game::MobileBloom>();
        bloom.BloomAmount = 0.8f;
        bloom.BlurAmount = 1.5f;
        bloom.BloomThreshold = 0.25f;
        return bloom;
    }

    engine::Engine eng;
};

TEST_F(BloomTest, AFrameBlursAQuarterAndAnEighthBufferAndCombinesWithTheImage) {
    // Set before the camera exists, because the buffer sizes are fixed from the screen at first
    // use.
    engine::Screen::setResolution(1280, 720, true);
    auto& bloom = bloomCamera();
    ASSERT_TRUE(bloom.material);
    auto source = RenderTexture::getTemporary(1280, 720, 24, "ARGB32");
    auto destination = RenderTexture::getTemporary(1280, 720, 24, "ARGB32");
    // Drops whatever was logged so far, so the four blits counted below come from this one call.
    Graphics::clearLog();
    bloom.onRenderImage(source, destination);
    const auto& blits = Graphics::blits();
    ASSERT_EQ(blits.size(), 4u);
    const int passes[] = {0, 1, 1, 2};
    // A quarter of 1280x720 is 320x180 and an eighth is 160x90: down, down again, back up to the
    // quarter, then full size.
    const int sizes[][2] = {{320, 180}, {160, 90}, {320, 180}, {1280, 720}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(blits[i].pass, passes[i]);
        EXPECT_EQ(blits[i].destination->width, sizes[i][0]);
        EXPECT_EQ(blits[i].destination->height, sizes[i][1]);
        EXPECT_EQ(blits[i].destination->format, "ARGB32");
        // The last blit is left out since it draws into the test's own destination, made with a
        // 24-bit depth.
        if (i < 3) EXPECT_EQ(blits[i].destination->depth, 0);
    }
    EXPECT_EQ(blits[0].source, source);
    EXPECT_EQ(blits[1].source, blits[0].destination);
    EXPECT_EQ(blits[2].source, blits[1].destination);
    // The combine reads the untouched image as its source; the blurred buffer reaches it as a
    // texture property instead.
    EXPECT_EQ(blits[3].source, source);
    EXPECT_EQ(blits[3].destination, destination);
    const auto& ids = game::MobileBloom::statics();
    EXPECT_EQ(ids.blurAmountId, engine::Shader::propertyToID("_BlurAmount"));
    EXPECT_EQ(ids.bloomTexId, engine::Shader::propertyToID("_BloomTex"));
    // Blur and threshold go in first; the amount and the blurred buffer only for the last pass.
    EXPECT_FLOAT_EQ(blits[0].floats.at(ids.blurAmountId), 1.5f);
    EXPECT_FLOAT_EQ(blits[0].floats.at(ids.fadeAmountId), 0.25f);
    EXPECT_FALSE(blits[0].floats.count(ids.bloomAmountId));
    EXPECT_FLOAT_EQ(blits[3].floats.at(ids.bloomAmountId), 0.8f);
    EXPECT_EQ(blits[3].textures.at(ids.bloomTexId), blits[2].destination);
    RenderTexture::releaseTemporary(source);
    RenderTexture::releaseTemporary(destination);
    // The test's own two are released first, so zero means the call kept none of its buffers.
    EXPECT_EQ(RenderTexture::temporaryCount(), 0);
}

TEST_F(BloomTest, TheCamerasFramesGiveEveryTemporaryBack) {
    engine::Screen::setResolution(1280, 720, true);
    bloomCamera();
    for (int frame = 0; frame < 3; ++frame) {
        eng.step(1.0 / 30);
        EXPECT_EQ(RenderTexture::temporaryCount(), 0);
    }
    int combines = 0;
    // Pass 2 is the combine, run once per rendered frame, so three steps must give three.
    for (const auto& b : Graphics::blits()) combines += b.pass == 2;
    EXPECT_EQ(combines, 3);
}

TEST_F(BloomTest, SizesRoundDownAndStayAsTheyWereAtFirstUse) {
    engine::Screen::setResolution(1078, 606, true);
    auto& bloom = bloomCamera();
    auto source = RenderTexture::getTemporary(1078, 606);
    auto destination = RenderTexture::getTemporary(1078, 606);
    bloom.onRenderImage(source, destination);
    // 1078 / 4 = 269.5 gives 269; for the eighth, 1078 / 8 = 134.75 gives 134 and 606 / 8 = 75.75
    // gives 75.
    EXPECT_EQ(game::MobileBloom::statics().bloomBufferWidth, 269);
    EXPECT_EQ(Graphics::blits()[1].destination->width, 134);
    EXPECT_EQ(Graphics::blits()[1].destination->height, 75);
    engine::Screen::setResolution(1920, 1080, true);
    // Makes index 0 the first blit of the second call; sizes recomputed from the new screen would
    // give 1920 / 4 = 480 there.
    Graphics::clearLog();
    bloom.onRenderImage(source, destination);
    EXPECT_EQ(Graphics::blits()[0].destination->width, 269);  // the screen at first use
    RenderTexture::releaseTemporary(source);
    RenderTexture::releaseTemporary(destination);
}

} // namespace
