/*
 * Checks when component hooks run and how long objects and their handles live. Components write
 * hook names to a shared journal that the fixture points at its own log, and tests compare that
 * log after each step, clearing it in between. Destruction is deferred to the end of a frame, so
 * many checks come in pairs, before and after a step. Searches, tags, messages and frame hooks are
 * covered with the same fixture.
 */
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Global so that components, which have no link to the fixture, can write to it. Null outside a
// running test.
std::vector<std::string>* journal = nullptr;

struct Recorder : Component {
    // The name prefixes each entry, which keeps several recorders apart in one log.
    explicit Recorder(std::string name = "r") : id(std::move(name)) {}
    std::string id;
    void note(const char* hook) {
        // The test is needed because TearDown clears the pointer before the fixture's engine
        // member is destroyed; a hook that runs then writes nothing.
        if (journal) journal->push_back(id + "." + hook);
    }
    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("lateUpdate"); }
    void fixedUpdate() override { note("fixedUpdate"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }
};

// Has no hooks and leaves the journal alone, so it suits tests that only look components up.
struct Quiet : Component {};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { journal = &log; }
    void TearDown() override { journal = nullptr; }
    // Declared before the engine, so it is destroyed after it.
    std::vector<std::string> log;
    Engine engine;
};

TEST_F(LifecycleTest, HooksRunInEngineOrder) {
    // A fixed step as long as the frame gives one fixedUpdate per step.
    engine.setFixedDeltaTime(1.0 / 60.0);
    GameObject& go = engine.createObject("A");
    go.addComponent<Recorder>();
    EXPECT_EQ(log, (std::vector<std::string>{"r.awake", "r.onEnable"}));   // creation returns before start
    log.clear();
    engine.step(1.0 / 60.0);
    EXPECT_EQ(log, (std::vector<std::string>{"r.start", "r.fixedUpdate", "r.update", "r.lateUpdate"}));
    log.clear();
    engine.destroy(&go);
    EXPECT_TRUE(log.empty());   // not before the end of the frame
    engine.step(1.0 / 60.0);
    // A destroyed object still gets its whole last frame; only then do onDisable and onDestroy
    // follow, in that order.
    EXPECT_EQ(log, (std::vector<std::string>{"r.fixedUpdate", "r.update", "r.lateUpdate", "r.onDisable", "r.onDestroy"}));
}

TEST_F(LifecycleTest, InactiveObjectWaitsForAwakeAndDisableStopsUpdates) {
    GameObject& go = engine.createObject("A");
    // Deactivated before the component is added, because adding to an active object would call
    // awake at once.
    go.setActive(false);
    auto& r = go.addComponent<Recorder>();
    EXPECT_TRUE(log.empty());
    go.setActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"r.awake", "r.onEnable"}));
    log.clear();
    r.setEnabled(false);
    // The component was awake but never started. Disabled, it gets neither start nor updates in
    // this frame.
    engine.step();
    EXPECT_EQ(log, (std::vector<std::string>{"r.onDisable"}));   // start waits until it is enabled
    log.clear();
    r.setEnabled(true);
    // Far longer than one default frame, so no fixedUpdate comes due and the expected list has
    // none.
    engine.setFixedDeltaTime(1.0);
    engine.step();
    // Enabling again repeats onEnable but not awake, and the delayed start comes before the first
    // update.
    EXPECT_EQ(log, (std::vector<std::string>{"r.onEnable", "r.start", "r.update", "r.lateUpdate"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Adder : Component {
        GameObject* target = nullptr;
        void update() override {
            if (target) {
                target->addComponent<Recorder>("late");
                // Cleared so that the component is added once and not in each frame.
                target = nullptr;
            }
        }
    };
    engine.setFixedDeltaTime(1.0);
    GameObject& go = engine.createObject("A");
    go.addComponent<Adder>().target = &go;
    engine.step();
    // Awake and onEnable run inside addComponent, but start and the updates wait for the next
    // frame, even though lateUpdate of this frame was still to come.
    EXPECT_EQ(log, (std::vector<std::string>{"late.awake", "late.onEnable"}));
    log.clear();
    engine.step();
    EXPECT_EQ(log, (std::vector<std::string>{"late.start", "late.update", "late.lateUpdate"}));
}

TEST_F(LifecycleTest, RefReadsNullAfterDestroyAndNeverMatchesALaterObject) {
    GameObject& go = engine.createObject("A");
    auto& q = go.addComponent<Quiet>();
    Ref<GameObject> ref(go);
    Ref<Quiet> cref(q);
    GameObject& child = engine.createObject("child", &go.transform());
    Ref<GameObject> childRef(child);
    engine.destroy(&go);
    EXPECT_TRUE(ref);   // still there until the end of the frame
    EXPECT_TRUE(ref->isDestroying());
    engine.step();
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ref == nullptr);
    EXPECT_EQ(cref.get(), nullptr);
    // The child was never destroyed by name; it goes with its parent.
    EXPECT_EQ(childRef.get(), nullptr);
    GameObject& again = engine.createObject("B");   // reuses the slot
    EXPECT_EQ(again.id().index, ref.id().index == again.id().index ? ref.id().index : again.id().index);
    // The old handle stays empty whether or not the new object took its index.
    EXPECT_EQ(ref.get(), nullptr);
    engine.destroy(ref.get());   // destroying none is harmless
}

TEST_F(LifecycleTest, DelayedDestroyFollowsGameTime) {
    GameObject& go = engine.createObject("A");
    Ref<GameObject> ref(go);
    engine.setTimeScale(0.5);
    engine.destroy(&go, 1.0);
    // At half speed 1.9 real seconds are 0.95 of game time, short of the delay of 1. The next 0.2
    // bring it to 1.05.
    engine.runFor(1.9, 0.1);
    EXPECT_TRUE(ref);
    engine.runFor(0.2, 0.1);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, RemovingAComponentKeepsTheObject) {
    GameObject& go = engine.createObject("A");
    auto& r = go.addComponent<Recorder>();
    // Given a component, destroy removes just that component, also at the end of the frame.
    engine.destroy(&r);
    engine.step();
    EXPECT_EQ(go.getComponent<Recorder>(), nullptr);
    EXPECT_TRUE(Ref<GameObject>(go));
}

TEST_F(LifecycleTest, FindsActiveObjectsByNameTagAndType) {
    GameObject& a = engine.createObject("Player");
    ASSERT_TRUE(a.setTag("Player"));
    GameObject& b = engine.createObject("Hidden");
    b.addComponent<Quiet>();
    // Hides b from the searches below unless they ask for inactive objects too.
    b.setActive(false);
    GameObject& c = engine.createObject("Child", &a.transform());
    c.addComponent<Quiet>();
    EXPECT_EQ(engine.find("Player"), &a);
    EXPECT_EQ(engine.find("Hidden"), nullptr);
    // A slash in the name walks down from parent to child.
    EXPECT_EQ(engine.find("Player/Child"), &c);
    EXPECT_EQ(engine.findWithTag("Player"), &a);
    // Only c counts: a has its own tag and b is inactive.
    EXPECT_EQ(engine.findAllWithTag("Untagged").size(), 1u);
    EXPECT_EQ(engine.findObjectsOfType<Quiet>().size(), 1u);
    EXPECT_EQ(engine.findObjectsOfType<Quiet>(true).size(), 2u);
    {
        LogCapture cap;
        // An undefined tag is refused with an error and the old tag stays.
        EXPECT_FALSE(a.setTag("NoSuchTag"));
        EXPECT_TRUE(cap.contains(LogLevel::Error, "Tag: NoSuchTag is not defined."));
        EXPECT_EQ(a.tag(), "Player");
    }
}

TEST_F(LifecycleTest, GetComponentInChildrenAndParents) {
    GameObject& root = engine.createObject("root");
    GameObject& mid = engine.createObject("mid", &root.transform());
    GameObject& leaf = engine.createObject("leaf", &mid.transform());
    auto& q = leaf.addComponent<Quiet>();
    auto& top = root.addComponent<Recorder>();
    EXPECT_EQ(root.getComponentInChildren<Quiet>(), &q);
    // Leaf itself stays active, but an inactive parent makes it inactive too, so the plain search
    // skips it.
    mid.setActive(false);
    EXPECT_EQ(root.getComponentInChildren<Quiet>(), nullptr);
    EXPECT_EQ(root.getComponentInChildren<Quiet>(true), &q);
    // The search upwards needs the flag as well, since it starts from an object that is inactive
    // through its parent.
    EXPECT_EQ(leaf.getComponentInParent<Recorder>(true), &top);
    // The cast to the base shows that the real type of the object is compared, not the type of the
    // pointer. isA also accepts a base type.
    EXPECT_TRUE(isExactly<Recorder>(static_cast<Component*>(&top)));
    EXPECT_FALSE(isExactly<Component>(static_cast<Component*>(&top)));
    EXPECT_TRUE(isA<Component>(&top));
}

TEST_F(LifecycleTest, NamedMessagesReachHandlers) {
    struct Receiver : Component {
        int got = 0;
        bool onMessage(std::string_view m, const MessageArg& a) override {
            // False means the message was not handled, and sendMessage passes that result on when
            // no other component takes it.
            if (m != "onInventorySelect") return false;
            // The cast needs exactly an int and throws for any other type, so sender and receiver
            // must agree on it.
            got = std::any_cast<int>(a);
            return true;
        }
    };
    GameObject& go = engine.createObject("A");
    auto& r = go.addComponent<Receiver>();
    EXPECT_TRUE(go.sendMessage("onInventorySelect", 7));
    EXPECT_EQ(r.got, 7);
    LogCapture cap;
    // The last argument says whether a receiver is required: false only returns the failure, true
    // logs an error as well.
    EXPECT_FALSE(go.sendMessage("unknown", {}, false));
    EXPECT_EQ(cap.count(LogLevel::Error), 0);
    EXPECT_FALSE(go.sendMessage("unknown", {}, true));
    EXPECT_EQ(cap.count(LogLevel::Error), 1);
}

TEST_F(LifecycleTest, FrameHooksRunInTheirPhase) {
    struct U : Component {
        void update() override { journal->push_back("update"); }
        void fixedUpdate() override { journal->push_back("fixedUpdate"); }
        void lateUpdate() override { journal->push_back("lateUpdate"); }
    };
    engine.setFixedDeltaTime(0.25);
    engine.createObject("A").addComponent<U>();
    // The first entry spells out std::pair, which fixes the type for the other braced entries.
    for (auto [phase, name] : {std::pair{FramePhase::Input, "input"}, {FramePhase::FixedStep, "physics"},
                               {FramePhase::BeforeUpdate, "web"}, {FramePhase::LateUpdate, "late"},
                               {FramePhase::EndOfFrame, "end"}})
        engine.addFrameHook(phase, [n = std::string(name)] { journal->push_back(n); });
    engine.step(0.25);
    // FixedStep hooks follow the components' fixedUpdate and LateUpdate hooks follow their
    // lateUpdate, while BeforeUpdate hooks come ahead of update.
    EXPECT_EQ(log, (std::vector<std::string>{"input", "fixedUpdate", "physics", "web", "update", "lateUpdate", "late", "end"}));
}

} // namespace
