// The stat-pump swipe screen on its template: the arrow's turn, the drag rule, and the verdict after its time.

#include "../items/ItemFixture.h"

#include "inventory/InitStatsPumpUI.h"

#include <engine/Log.h>
#include <ui/SimInput.h>

#include <glm/gtc/quaternion.hpp>

#include <optional>
#include <stdexcept>

using game::InitStatsPumpUI;

namespace {

// The fixture opens the swipe screen and can drive it with simulated input. The drag rule is
// tested on a bare object, the timing and the verdict on the real screen, which removes itself
// when its time is up.
class StatPump : public itemtest::ItemTest {
protected:
    // The template refers to the component by name, so the type is registered before a test opens
    // the screen.
    StatPump() { engine::ComponentTypes::add<InitStatsPumpUI>("InitStatsPumpUI"); }
    // The component sits on the Panel child, while the root carries the name that the tests search
    // for to see whether the screen is gone.
    InitStatsPumpUI* open() {
        engine::GameObject* root = game::ZELUtil::findOrCreateObject("InitStatsPumpUI");
        if (!root) return nullptr;
        engine::Transform* panel = root->transform().find("Panel");
        return panel ? panel->gameObject().getComponent<InitStatsPumpUI>() : nullptr;
    }
    ui::SimInput input{eng};
};

// Each row: the prompted direction, the drags, and the verdict and length they give.
TEST_F(StatPump, DragRule) {
    struct Case {
        const char* what;
        int direction;
        std::vector<std::pair<float, float>> drags;
        bool success;
        float length;
    };
    // A drag must exceed 40 units: 40 fails and 40.5 passes. A long drag is measured even when it
    // goes the wrong way, hence 70 with a failure. The wrong way ends the examination, so the
    // diagonal stays at 60 despite the later 90. A success does not end it: the sideways 80
    // replaces 50 and the verdict stays.
    const Case cases[] = {
        {"no drag", InitStatsPumpUI::Up, {}, false, 0},
        {"exactly the threshold", InitStatsPumpUI::Right, {{40, 0}}, false, 0},
        {"just over", InitStatsPumpUI::Right, {{40.5f, 0}}, true, 40.5f},
        {"diagonal: the wrong test stops later drags, the right one still counts", InitStatsPumpUI::Up, {{60, 60}, {0, 90}}, true, 60},
        {"four weak drags use up the examination", InitStatsPumpUI::Left, {{-10, 0}, {-10, 0}, {-10, 0}, {-10, 0}, {-90, 0}}, false, 0},
        {"a wrong way ends the examination", InitStatsPumpUI::Down, {{0, 70}, {0, -90}}, false, 70},
        {"a success stays after a wrong drag", InitStatsPumpUI::Down, {{0, -50}, {80, 0}}, true, 80},
    };
    for (const Case& c : cases) {
        // Each row needs a new object, because the number of drags examined and the verdict carry
        // over from one drag to the next.
        InitStatsPumpUI pump;
        pump.direction = c.direction;
        for (auto [dx, dy] : c.drags) pump.examineDrag(dx, dy);
        EXPECT_EQ(pump.succeeded, c.success) << c.what;
        EXPECT_FLOAT_EQ(pump.swipeLength, c.length) << c.what;
    }
}

TEST_F(StatPump, ARealSwipeIsJudgedOnlyAfterItsTimeAndTheScreenGoes) {
    InitStatsPumpUI* pump = open();
    ASSERT_NE(pump, nullptr);
    EXPECT_TRUE(InitStatsPumpUI::isOn);
    // The direction comes from the screen and is used as an array index below, so its range is
    // asserted first.
    ASSERT_GE(pump->direction, 0);
    ASSERT_LE(pump->direction, 3);
    // The arrow is turned about its own x axis by a quarter per direction.
    const glm::quat turn = glm::angleAxis(glm::radians(90.0f * static_cast<float>(pump->direction)), glm::vec3(1, 0, 0));
    const glm::quat arrow = pump->transform().find("initStatsPump")->localRotation();
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::fabs(glm::dot(arrow, turn)), 1.0f, 1e-4f);

    std::optional<float> won, lost;
    pump->onSuccess = [&](float v) { won = v; };
    pump->onFail = [&](float v) { lost = v; };
    // One long stroke the prompted way, in one step: a movement of 120 screen units.
    const ui::Vec2 ways[] = {{120, 0}, {0, 120}, {-120, 0}, {0, -120}};
    // One step delivers the whole 120 as a single drag. Split into twelve steps of 10, it would
    // stay under the threshold and use up the four tries.
    ASSERT_TRUE(input.drag("InitStatsPumpUI/Panel", ways[pump->direction], 1));
    EXPECT_TRUE(pump->succeeded);
    EXPECT_FALSE(won);   // the verdict waits for the time
    eng.runFor(0.6);
    ASSERT_TRUE(won);
    EXPECT_FLOAT_EQ(*won, 120);
    EXPECT_FALSE(lost);
    EXPECT_EQ(eng.find("InitStatsPumpUI"), nullptr);
    EXPECT_FALSE(InitStatsPumpUI::isOn);
}

TEST_F(StatPump, WithoutACallbackTheVerdictIsLoggedAndAFailingCallbackStillRemovesTheScreen) {
    InitStatsPumpUI* pump = open();
    ASSERT_NE(pump, nullptr);
    engine::LogCapture log;
    eng.runFor(0.6);
    // Nothing was dragged, so the verdict is a failure; without a callback it goes to the log.
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Fail!"));
    EXPECT_EQ(eng.find("InitStatsPumpUI"), nullptr);

    pump = open();
    ASSERT_NE(pump, nullptr);
    // The verdict is set directly, so this part covers the report of a success and not the swipe.
    pump->succeeded = true;
    eng.runFor(0.6);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Success!"));

    pump = open();
    ASSERT_NE(pump, nullptr);
    // The exception must neither leave the engine's run nor keep the screen from being removed.
    pump->onFail = [](float) { throw std::runtime_error("gone"); };
    eng.runFor(0.6);
    EXPECT_EQ(eng.find("InitStatsPumpUI"), nullptr);
}

} // namespace
