/*
 * Drives an engine with chosen frame lengths and checks its clocks, fixed steps, frame hooks and
 * choice of current engine. A small component counts fixed steps and records the delta times it
 * sees, which are compared with the engine's own totals. The last test covers object handles that
 * outlive their engine or change type.
 */
#include "engine/Engine.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Clock : Component {
    int fixedSteps = 0;
    std::vector<float> fixedDeltas;
    // Negative until the first update, a value no real frame gives.
    float lastDelta = -1;
    void fixedUpdate() override {
        ++fixedSteps;
        fixedDeltas.push_back(engine().deltaTime());   // the fixed step inside fixedUpdate
    }
    void update() override { lastDelta = engine().deltaTime(); }
};

TEST(FrameLoopTest, GameTimeScaledRealTimeNotAndFixedStepsCatchUp) {
    Engine e;
    e.setFixedDeltaTime(0.02);
    auto& c = e.createObject("clock").addComponent<Clock>();
    // One second in frames of 0.01 is 100 frames, and a fixed step of 0.02 fits 50 times.
    e.runFor(1.0, 0.01);
    EXPECT_EQ(e.frameCount(), 100u);
    EXPECT_NEAR(e.time(), 1.0f, 1e-4f);
    EXPECT_NEAR(e.unscaledTime(), 1.0f, 1e-4f);
    EXPECT_EQ(c.fixedSteps, 50);
    EXPECT_NEAR(e.fixedTime(), 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(c.fixedDeltas.front(), 0.02f);

    e.setTimeScale(0.5);
    // One real second at half speed is 0.5 of game time: 25 more fixed steps make 75, game time
    // reaches 1.5 and real time 2.0.
    e.runFor(1.0, 0.01);
    EXPECT_NEAR(e.time(), 1.5f, 1e-4f);
    EXPECT_NEAR(e.unscaledTime(), 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(c.lastDelta, 0.005f);
    EXPECT_FLOAT_EQ(e.unscaledDeltaTime(), 0.01f);
    EXPECT_EQ(c.fixedSteps, 75);

    e.setTimeScale(0);   // paused: no game time, no fixed steps, frames still run
    e.runFor(1.0, 0.01);
    EXPECT_NEAR(e.time(), 1.5f, 1e-4f);
    EXPECT_EQ(c.fixedSteps, 75);
    EXPECT_EQ(e.frameCount(), 300u);
}

TEST(FrameLoopTest, LongFrameIsCappedSoFixedStepsDoNotSpiral) {
    Engine e;
    e.setFixedDeltaTime(0.02);
    auto& c = e.createObject("clock").addComponent<Clock>();
    e.step(5.0);   // a stall of five seconds
    EXPECT_NEAR(e.deltaTime(), e.maximumDeltaTime(), 1e-6f);
    // The bound follows from the capped delta, not from the stall, which would otherwise need 5 /
    // 0.02 = 250 steps. The extra 1 leaves room for rounding.
    EXPECT_LE(c.fixedSteps, int(e.maximumDeltaTime() / 0.02f) + 1);
    // Only game time is capped; real time keeps the full five seconds.
    EXPECT_NEAR(e.unscaledTime(), 5.0f, 1e-4f);
}

TEST(FrameLoopTest, RunUntilStopsOnThePredicateOrTheLimit) {
    Engine e;
    int frames = 0;
    // Counts finished frames, so the predicate below turns true after the tenth.
    e.addFrameHook(FramePhase::AfterFrame, [&] { ++frames; });
    EXPECT_TRUE(e.runUntil([&] { return frames >= 10; }, 5.0));
    EXPECT_EQ(frames, 10);
    // The predicate never holds, so the 0.5 second limit ends the run and the result is false.
    EXPECT_FALSE(e.runUntil([] { return false; }, 0.5, 0.1));
    // The first run used the default step of 1/60, so the total is 10/60 + 0.5, about 0.667.
    EXPECT_NEAR(e.unscaledTime(), 10 / 60.0f + 0.5f, 1e-3f);
}

TEST(FrameLoopTest, HookRemovedInsideItsPhaseAndExceptionsStayInsideTheFrame) {
    Engine e;
    int a = 0;
    // Declared before the hook because the lambda captures it by reference. It gets its value when
    // addFrameHook returns, before any step can run the hook.
    FrameHookId id;
    id = e.addFrameHook(FramePhase::Update, [&] {
        ++a;
        e.removeFrameHook(id);
    });
    struct Thrower : Component {
        void update() override { throw std::runtime_error("bad update"); }
    };
    e.createObject("t").addComponent<Thrower>();
    LogCapture cap;
    e.step();
    e.step();
    EXPECT_EQ(a, 1);
    // One error for each of the two frames: the exception does not leave step, and the component
    // is still updated in the next frame.
    EXPECT_EQ(cap.count(LogLevel::Error), 2);
    EXPECT_TRUE(cap.contains("bad update"));
}

TEST(FrameLoopTest, CurrentEngineIsTheLatestAlive) {
    Engine outer;
    EXPECT_EQ(&Engine::current(), &outer);
    {
        Engine inner;
        EXPECT_EQ(&Engine::current(), &inner);
        // Created without naming an engine, so it lands in the current one, here inner.
        GameObject& go = GameObject::create("x");
        EXPECT_EQ(&go.engine(), &inner);
    }
    EXPECT_EQ(&Engine::current(), &outer);
}

TEST(RefTest, HandlesAcrossEnginesAndTypes) {
    Ref<GameObject> stale;
    {
        Engine first;
        // Kept past the end of its engine, so it must read as empty without touching the destroyed
        // one.
        stale = Ref<GameObject>(first.createObject("a"));
        EXPECT_TRUE(stale);
    }
    Engine second;
    GameObject& b = second.createObject("b");   // may take the same slot index
    EXPECT_FALSE(stale);
    // The handles must differ even if both objects had the same index in their engines.
    EXPECT_NE(stale, Ref<GameObject>(b));
    struct C : Component {};
    auto& c = b.addComponent<C>();
    // A handle converts to its base type implicitly; the way back needs as, which gives an empty
    // handle for an empty one.
    Ref<Component> base = Ref<C>(c);
    EXPECT_EQ(base.as<C>().get(), &c);
    EXPECT_EQ(Ref<Component>().as<C>().get(), nullptr);
    EXPECT_TRUE(Ref<GameObject>() == nullptr);
    EXPECT_TRUE(Ref<GameObject>() == Ref<GameObject>());
}

} // namespace
