// The touch joystick and touch pad: latching, takeover, one finger one stick, output, dead zone, taps.

#include "player/MyJoystick.h"

#include "combat/AttackComponent.h"

#include <engine/Engine.h>
#include <engine/world/Input.h>
#include <engine/world/Quality.h>
#include <ui/Graphics.h>
#include <ui/Register.h>

#include <gtest/gtest.h>

namespace playertest {
namespace {

using game::MyJoystick;

// A 1000 x 600 screen: the stick is 100 pixels wide, at rest on (125, 100, 100, 100), centre (175, 150).
class JoystickTest : public ::testing::Test {
protected:
    JoystickTest() {
        engine::Input::reset();
        engine::Screen::setResolution(1000, 600, true);
        stick = &make("LeftJoystick", false);
    }
    ~JoystickTest() override { engine::Input::reset(); }
    MyJoystick& make(const char* name, bool pad) {
        auto& o = eng.createObject(name);
        o.addComponent<ui::ScreenImage>().pixelInset = {0, 0, 64, 64};
        auto& j = o.addComponent<MyJoystick>();
        j.touchPad = pad;
        return j;
    }
    void frame() { eng.step(0.02); }

    engine::Engine eng;
    MyJoystick* stick = nullptr;
};

TEST_F(JoystickTest, LaysOutAtStartAndRestsAfterTheFirstFrameWithoutTouches) {
    stick->setup();  // what the start hook runs
    ui::ScreenImage* image = stick->image.get();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelInset, (ui::Rect{0, 0, 100, 100}));  // sized, still in the corner
    EXPECT_EQ(stick->restRect, (ui::Rect{125, 100, 100, 100}));
    frame();
    EXPECT_EQ(image->pixelInset, stick->restRect);
    EXPECT_EQ(stick->position, glm::vec2(0.0f));
}

TEST_F(JoystickTest, AFingerSlidingOnIsLatchedAndSlidingOffKeepsDriving) {
    frame();
    engine::Input::touchDown(1, {500, 500});
    frame();
    EXPECT_FALSE(stick->isTouched());
    engine::Input::touchMove(1, {175, 150});  // moves onto the stick
    frame();
    EXPECT_EQ(stick->activeFingerId, 1);
    struct Case { glm::vec2 at; glm::vec2 out; };
    for (Case c : {Case{{200, 150}, {0.5f, 0}}, Case{{175, 125}, {0, -0.5f}}, Case{{900, 900}, {1, 1}}}) {
        engine::Input::touchMove(1, c.at);
        frame();
        EXPECT_NEAR(stick->position.x, c.out.x, 1e-5f) << c.at.x;
        EXPECT_NEAR(stick->position.y, c.out.y, 1e-5f) << c.at.y;
    }
    EXPECT_TRUE(stick->isTouched());  // far off the stick, still latched
    engine::Input::touchUp(1);
    frame();
    EXPECT_FALSE(stick->isTouched());
    EXPECT_EQ(stick->position, glm::vec2(0.0f));
}

TEST_F(JoystickTest, ASecondFingerTakesTheStickOver) {
    frame();
    engine::Input::touchDown(1, {175, 150});
    frame();
    engine::Input::touchDown(2, {200, 150});
    frame();
    EXPECT_EQ(stick->activeFingerId, 2);
    engine::Input::touchMove(1, {125, 150});  // the first finger no longer moves it
    frame();
    EXPECT_NEAR(stick->position.x, 0.5f, 1e-5f);
}

TEST_F(JoystickTest, OneFingerDrivesOneStickAndAPadReadsItsOffset) {
    MyJoystick& pad = make("Pad", true);
    frame();
    pad.touchZone = {600, 100, 200, 200};
    engine::Input::touchDown(1, {175, 150});
    frame();
    ASSERT_EQ(stick->activeFingerId, 1);
    engine::Input::touchMove(1, {700, 200});  // onto the pad's centre
    frame();
    EXPECT_EQ(pad.activeFingerId, 1);
    EXPECT_FALSE(stick->isTouched());  // recentred in the same frame
    EXPECT_FLOAT_EQ(pad.image->color.a, 0.15f);
    engine::Input::touchMove(1, {750, 200});  // a quarter of the zone's width
    frame();
    EXPECT_FLOAT_EQ(pad.position.x, 0.5f);
    EXPECT_FLOAT_EQ(pad.position.y, 0.0f);
}

TEST_F(JoystickTest, TapsCountWithinTheFirstTapsWindowOnly) {
    frame();
    auto tap = [&] {
        engine::Input::touchDown(1, {175, 150});
        engine::Input::touchUp(1);
        frame();
        frame();
    };
    tap();
    EXPECT_EQ(stick->tapCount, 1);
    tap();
    tap();  // 0.08 s after the first
    EXPECT_EQ(stick->tapCount, 3);
    for (int i = 0; i < 12; ++i) frame();  // past 0.3 s since the first tap
    EXPECT_EQ(stick->tapCount, 0);
}

TEST(JoystickDeadZone, ZoneAndNormalising) {
    struct Case { float raw, zone; bool normalize; float out; };
    const Case cases[] = {
        {0.6f, 0.2f, true, 0.5f}, {-0.1f, 0.2f, true, 0.0f}, {1.0f, 0.2f, true, 1.0f}, {-0.6f, 0.2f, true, -0.5f},
        {0.6f, 0.2f, false, 0.6f}, {0.1f, 0.2f, false, 0.0f}, {0.0f, 0.0f, true, 0.0f},
        // A zone of the whole range or more silences the axis instead of dividing by zero.
        {1.0f, 1.0f, true, 0.0f}, {1.0f, 1.0f, false, 0.0f}, {-1.0f, 1.5f, true, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(MyJoystick::applyDeadZone(c.raw, c.zone, c.normalize), c.out) << c.raw << " " << c.zone;
}

} // namespace
} // namespace playertest
