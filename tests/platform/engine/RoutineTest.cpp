/*
 * Checks coroutine routines that a component starts and the engine resumes. startRoutine runs the
 * body up to its first wait; each engine step then resumes the routines whose wait is over. Tests
 * count resumptions or record their order, and use routineCount to see that ended ones are gone.
 * Stopping is tried from outside, from inside the routine itself and from another routine in the
 * same pass, as well as by deactivating or destroying the object.
 */
#include "engine/Engine.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Host : Component {};

// An operation that finishes when the test says so.
struct FakeOp : AsyncOperation {
    bool done = false;
    bool isDone() const override { return done; }
};

class RoutineTest : public ::testing::Test {
protected:
    // The order of these members matters: the object is made by the engine and the component is
    // added to the object.
    Engine engine;
    GameObject& go = engine.createObject("host");
    Host& host = go.addComponent<Host>();
};

// Counts its own resumptions: 1 at the start and one more per frame. It keeps a reference, so the
// counter must outlive the routine.
Routine counter(int& n) {
    for (;;) {
        ++n;
        co_await nextFrame();
    }
}

TEST_F(RoutineTest, RunsAtOnceToFirstWaitThenOncePerFrame) {
    int n = 0;
    host.startRoutine(counter(n));
    EXPECT_EQ(n, 1);
    engine.step();
    EXPECT_EQ(n, 2);
    engine.step();
    EXPECT_EQ(n, 3);
}

TEST_F(RoutineTest, SurvivesDisableButEndsWithDeactivationOrDestruction) {
    int n = 0;
    host.startRoutine(counter(n));
    host.setEnabled(false);
    engine.step();
    EXPECT_EQ(n, 2);   // a disabled component keeps its routines
    go.setActive(false);
    // Activating the object again does not bring its routines back.
    go.setActive(true);
    engine.step();
    EXPECT_EQ(n, 2);   // deactivating stopped it for good

    int m = 0;
    host.startRoutine(counter(m));
    engine.destroy(&go);
    engine.step();
    // Destruction waits for the end of the frame, so the routine is resumed once more, from 1 to
    // 2.
    EXPECT_EQ(m, 2);   // ran in the frame of destroy, gone afterwards
    engine.step();
    EXPECT_EQ(m, 2);
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(RoutineTest, RoutineLocalsAreReleasedWhenStopped) {
    auto token = std::make_shared<int>(1);
    std::weak_ptr<int> watch = token;
    // The token is a parameter and not a capture: parameters are kept in the coroutine's own
    // frame, so the token lives exactly as long as that frame.
    auto r = [](std::shared_ptr<int> t) -> Routine {
        co_await seconds(100);
        (void)t;
    };
    RoutineHandle h = host.startRoutine(r(std::move(token)));
    EXPECT_TRUE(host.isRunning(h));
    EXPECT_FALSE(watch.expired());
    host.stopRoutine(h);
    // The frame is released inside stopRoutine and not at a later step.
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(host.isRunning(h));
    host.stopRoutine(h);   // stale handle: nothing happens
}

TEST_F(RoutineTest, GameSecondsFollowTheTimeScaleAndRealSecondsDoNot) {
    bool game = false, real = false;
    auto waitGame = [](bool& flag) -> Routine { co_await seconds(1); flag = true; };
    auto waitReal = [](bool& flag) -> Routine { co_await realSeconds(1); flag = true; };
    engine.setTimeScale(0.5);
    host.startRoutine(waitGame(game));
    host.startRoutine(waitReal(real));
    // 1.05 real seconds are 0.525 game seconds at half speed. The next 0.9 bring 0.975, still
    // short of 1, and the last 0.1 bring 1.025.
    engine.runFor(1.05, 0.05);
    EXPECT_TRUE(real);
    EXPECT_FALSE(game);
    engine.runFor(0.9, 0.05);
    EXPECT_FALSE(game);
    engine.runFor(0.1, 0.05);
    EXPECT_TRUE(game);

    bool paused = false;
    // No game time passes at scale 0, so the wait cannot end, however many frames run.
    engine.setTimeScale(0);
    host.startRoutine(waitGame(paused));
    engine.runFor(5, 0.1);
    EXPECT_FALSE(paused);
}

TEST_F(RoutineTest, ZeroSecondsAndNextFrameNeverResumeInTheStartingCall) {
    bool a = false, b = false;
    // A wait of zero still suspends, so code after startRoutine runs before the rest of the body.
    auto zero = [](bool& f) -> Routine { co_await seconds(0); f = true; };
    auto frame = [](bool& f) -> Routine { co_await nextFrame(); f = true; };
    host.startRoutine(zero(a));
    host.startRoutine(frame(b));
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    engine.step();
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
}

TEST_F(RoutineTest, WaitsForPredicatesOperationsAndOtherRoutines) {
    bool flag = false;
    auto op = std::make_shared<FakeOp>();
    std::vector<std::string> order;
    auto pred = [](bool& f, std::vector<std::string>& o) -> Routine {
        // The predicate is asked again as frames pass, so setting the flag is enough and nothing
        // has to signal the routine.
        co_await until([&f] { return f; });
        o.push_back("until");
    };
    auto oper = [](std::shared_ptr<FakeOp> p, std::vector<std::string>& o) -> Routine {
        co_await p;
        o.push_back("operation");
    };
    RoutineHandle first = host.startRoutine(pred(flag, order));
    auto join = [](RoutineHandle h, std::vector<std::string>& o) -> Routine {
        // Waiting on a handle lasts until that routine has ended.
        co_await h;
        o.push_back("joined");
    };
    host.startRoutine(oper(op, order));
    host.startRoutine(join(first, order));
    engine.runFor(0.5);
    EXPECT_TRUE(order.empty());
    op->done = true;
    engine.step();
    EXPECT_EQ(order, (std::vector<std::string>{"operation"}));
    flag = true;
    // A second step lets the join resume even if its turn came before the first routine ended.
    engine.step();
    engine.step();
    EXPECT_EQ(order, (std::vector<std::string>{"operation", "until", "joined"}));
}

TEST_F(RoutineTest, EndOfFrameAndFixedStepWaits) {
    struct Late : Component {
        std::vector<std::string>* o = nullptr;
        void lateUpdate() override { o->push_back("lateUpdate"); }
        void fixedUpdate() override { o->push_back("fixedUpdate"); }
    };
    std::vector<std::string> order;
    go.addComponent<Late>().o = &order;
    // As long as the frame below, so each step holds one fixed step.
    engine.setFixedDeltaTime(0.1);
    auto eof = [](std::vector<std::string>& o) -> Routine {
        co_await endOfFrame();
        o.push_back("endOfFrame");
        co_await nextFixedStep();
        o.push_back("fixedStep");
    };
    host.startRoutine(eof(order));
    engine.step(0.1);
    EXPECT_EQ(order, (std::vector<std::string>{"fixedUpdate", "lateUpdate", "endOfFrame"}));
    order.clear();
    engine.step(0.1);
    // The wait began after the first frame's fixed step, so it ends in the second frame, right
    // after the components' fixedUpdate.
    EXPECT_EQ(order, (std::vector<std::string>{"fixedUpdate", "fixedStep", "lateUpdate"}));
}

TEST_F(RoutineTest, InactiveObjectRefusesRoutines) {
    int n = 0;
    go.setActive(false);
    LogCapture cap;
    // The returned handle tests false, and the body does not run even to its first wait.
    EXPECT_FALSE(host.startRoutine(counter(n)));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(cap.count(LogLevel::Error), 1);
}

TEST_F(RoutineTest, RoutineThatDestroysItsObjectOrStopsItselfIsSafe) {
    auto selfStop = [](Host& h, int& n) -> Routine {
        ++n;
        // Stopped while it is running: the body goes on to its next wait and is not resumed after
        // it, so n stays 1.
        h.stopAllRoutines();
        co_await nextFrame();
        ++n;
    };
    int n = 0;
    host.startRoutine(selfStop(host, n));
    engine.runFor(0.1);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(engine.routineCount(), 0u);

    auto deactivate = [](GameObject& g, int& k) -> Routine {
        co_await nextFrame();
        // Deactivating the object ends this routine too, but the code up to the next wait still
        // runs, so k becomes 1 and not 2.
        g.setActive(false);
        ++k;
        co_await nextFrame();
        ++k;
    };
    int k = 0;
    host.startRoutine(deactivate(go, k));
    engine.runFor(0.2);
    EXPECT_EQ(k, 1);
}

// Within one frame's pass: routines that end, stop themselves or stop one another are finished by the end
// of the frame, one stopped before its turn never runs again, and a routine started later in a freed slot
// is not taken for the ended one.
TEST_F(RoutineTest, EndingsAndStopsWithinOneFramePass) {
    int ended = 0, selfStopped = 0, victim = 0;
    RoutineHandle victimHandle;
    auto endsNow = [](int& n) -> Routine {
        co_await nextFrame();
        ++n;
    };
    auto stopsItself = [](Host& h, int& n) -> Routine {
        co_await nextFrame();
        h.stopAllRoutines();
        ++n;
        co_await nextFrame();
        ++n;
    };
    // Takes the handle by reference because the victim is started later; it is read only after the
    // first wait, when it has been filled in.
    auto stopsVictim = [](Host& h, RoutineHandle& target) -> Routine {
        co_await nextFrame();
        h.stopRoutine(target);
    };
    GameObject& other = engine.createObject("other");
    Host& second = other.addComponent<Host>();
    second.startRoutine(endsNow(ended));
    // Started before its victim, so its turn comes first in the pass.
    second.startRoutine(stopsVictim(second, victimHandle));
    victimHandle = second.startRoutine(counter(victim));
    host.startRoutine(stopsItself(host, selfStopped));
    // One that ends, one that stops another, its victim and one that stops itself.
    ASSERT_EQ(engine.routineCount(), 4u);
    ASSERT_EQ(victim, 1);

    engine.step();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(selfStopped, 1);
    // The 1 comes from the start; the pass never reached it.
    EXPECT_EQ(victim, 1) << "stopped before its turn in the pass";
    EXPECT_EQ(engine.routineCount(), 0u);

    int later = 0;
    second.startRoutine(counter(later));
    engine.step();
    engine.step();
    // 1 at the start and one for each of the two steps. A mix-up with an ended routine would lose
    // or add a count.
    EXPECT_EQ(later, 3);
    EXPECT_EQ(engine.routineCount(), 1u);

    // Stopped while waiting, then its frame taken by a new routine before the next pass: the old wait is
    // not taken for the new routine's.
    int stopped = 0, successor = 0;
    const RoutineHandle gone = host.startRoutine(counter(stopped));
    host.stopRoutine(gone);
    host.startRoutine(counter(successor));
    engine.step();
    EXPECT_EQ(stopped, 1);
    // 1 at the start and 1 from the step; resuming it for the old wait as well would give 3.
    EXPECT_EQ(successor, 2);
}

TEST_F(RoutineTest, RoutineBuiltBeforeStartDoesNothingUntilStarted) {
    int n = 0;
    // Calling the coroutine only creates it suspended; the body waits for startRoutine, and steps
    // do not touch it.
    Routine r = counter(n);
    engine.step();
    EXPECT_EQ(n, 0);
    host.startRoutine(std::move(r));
    EXPECT_EQ(n, 1);
}

TEST_F(RoutineTest, ExceptionInRoutineIsLoggedAndEndsIt) {
    auto bad = []() -> Routine {
        // The wait moves the throw into the engine's pass, so it is step, and not startRoutine,
        // that must catch it.
        co_await nextFrame();
        throw std::runtime_error("boom");
    };
    LogCapture cap;
    host.startRoutine(bad());
    engine.step();
    EXPECT_TRUE(cap.contains(LogLevel::Error, "boom"));
    EXPECT_EQ(engine.routineCount(), 0u);
}

} // namespace
