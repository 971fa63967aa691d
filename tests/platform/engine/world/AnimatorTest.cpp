/*
 * Tests the animator by running small JSON controllers in fixed steps and checking states,
 * parameters, events and the order of behaviour calls. Most tests share the FIGHTER controller,
 * whose behaviours write to a journal or keep a combo counter in the animator's own parameters.
 * The fixture registers the behaviours, builds the controller, attaches it to an object and
 * records each event with the state's time. Expected values follow from clip lengths, fade
 * durations and the 0.05 s step, so changing one of these shifts the frame counts in the tests.
 */
#include "engine/Engine.h"
#include "engine/world/Animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using nlohmann::json;

namespace {

// Where Note writes its lines. Note does not check for null, so this must point to a live vector
// whenever a controller with Note behaviours runs.
std::vector<std::string>* journal = nullptr;

// Records what the animator reports at the moment of each call. On entry it notes whether the
// entered state is the layer's next state, and on exit whether the transition is still under way.
struct Note : StateMachineBehaviour {
    std::string label;
    void load(const json& f) override { label = f.value("label", "?"); }
    void onStateEnter(Animator& a, const AnimatorStateInfo& info, int) override {
        journal->push_back("enter " + label + " next=" + (a.getNextAnimatorStateInfo(0).shortNameHash == info.shortNameHash ? "self" : "other"));
    }
    void onStateExit(Animator& a, const AnimatorStateInfo&, int) override {
        journal->push_back("exit " + label + (a.isInTransition(0) ? " (in transition)" : ""));
    }
};

// The combo counter rule: entries count up, exits count down, the last exit ends the combo.
struct Combo : StateMachineBehaviour {
    // Entry of the new state comes before exit of the old one, so a chain from Punch to Kick
    // counts 1, 2, 1 and does not touch 0 until Kick is left.
    void onStateEnter(Animator& a, const AnimatorStateInfo&, int) override {
        a.setInteger("comboCounter", a.getInteger("comboCounter") + 1);
        a.setBool("COMBO_OVER", false);
    }
    void onStateExit(Animator& a, const AnimatorStateInfo&, int) override {
        int n = a.getInteger("comboCounter") - 1;
        a.setInteger("comboCounter", n);
        if (n <= 0) a.setBool("COMBO_OVER", true);
    }
};

// Fade durations are in seconds, while event times and exit times are fractions of the clip: "hit"
// at 0.6 of the 0.5 s punch falls at 0.3 s. Punch can chain into Kick from 0.8 on if attack is set
// again; otherwise it returns to Idle at 1.0. Death has no clip and is reached from any state.
const char* FIGHTER = R"({
  "name": "TestFighter",
  "parameters": [
    {"name": "speed", "type": "float"},
    {"name": "attack", "type": "trigger"},
    {"name": "comboCounter", "type": "int"},
    {"name": "COMBO_OVER", "type": "bool", "default": true},
    {"name": "dead", "type": "bool"}
  ],
  "clips": [
    {"name": "Idle", "length": 2.0, "loop": true, "events": [{"time": 0.5, "function": "footstep", "int": 1}]},
    {"name": "Walk", "length": 1.0, "loop": true},
    {"name": "Punch", "length": 0.5, "events": [{"time": 0.0, "function": "swoosh"}, {"time": 0.6, "function": "hit", "string": "fist"}]},
    {"name": "Kick", "length": 0.5},
    {"name": "Walk2", "length": 4.0, "loop": true}
  ],
  "layers": [{
    "name": "Base Layer", "defaultState": "Idle",
    "states": [
      {"name": "Idle", "clip": "Idle", "behaviours": [{"type": "Note", "fields": {"label": "idle"}}],
       "transitions": [{"to": "Walk", "duration": 0.2, "conditions": [{"parameter": "speed", "mode": "greater", "threshold": 0.5}]},
                       {"to": "Punch", "duration": 0.1, "conditions": [{"parameter": "attack"}]}]},
      {"name": "Walk", "clip": "Walk", "tag": "Moving",
       "transitions": [{"to": "Idle", "duration": 0.2, "conditions": [{"parameter": "speed", "mode": "less", "threshold": 0.5}]}]},
      {"name": "Punch", "machine": "Attacks", "clip": "Punch", "tag": "Attack",
       "behaviours": [{"type": "Note", "fields": {"label": "punch"}}, {"type": "Combo"}],
       "transitions": [{"to": "Kick", "exitTime": 0.8, "duration": 0.1, "conditions": [{"parameter": "attack"}]},
                       {"to": "Idle", "exitTime": 1.0, "duration": 0.1}]},
      {"name": "Kick", "machine": "Attacks", "clip": "Kick", "tag": "Attack",
       "behaviours": [{"type": "Note", "fields": {"label": "kick"}}, {"type": "Combo"}],
       "transitions": [{"to": "Idle", "exitTime": 1.0, "duration": 0.1}]},
      {"name": "Death"}
    ],
    "anyState": [{"to": "Death", "duration": 0, "canTransitionToSelf": false, "conditions": [{"parameter": "dead"}]}]
  }]
})";

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the controller is attached, so that no behaviour call finds it null.
        journal = &log;
        StateBehaviourRegistry::add<Note>("Note");
        StateBehaviourRegistry::add<Combo>("Combo");
        std::string error;
        controller = AnimatorController::fromJson(json::parse(FIGHTER), error);
        ASSERT_TRUE(controller) << error;
        GameObject& go = engine.createObject("fighter");
        anim = &go.addComponent<Animator>();
        // The time is read inside the callback, so it is the state's time after the frame's
        // advance and not the time written in the clip.
        anim->eventHandler = [this](const AnimationEvent& e) {
            events.push_back(e.functionName);
            eventTimes.push_back(anim->getCurrentAnimatorStateInfo(0).normalizedTime);
        };
        anim->setController(controller);
    }
    // The log dies with the fixture, so the global pointer must not keep its address.
    void TearDown() override { journal = nullptr; }
    void frames(int n) {
        // Every frame count in these tests assumes this step: 20 frames are one second.
        for (int i = 0; i < n; ++i) engine.step(0.05);
    }
    std::vector<std::string> log, events;
    std::vector<float> eventTimes;
    Engine engine;
    std::shared_ptr<AnimatorController> controller;
    // Points into an object of the engine above and is valid only as long as that engine.
    Animator* anim = nullptr;
};

} // namespace

TEST_F(AnimatorTest, TransitionsFollowParametersAndConsumeTriggers) {
    EXPECT_TRUE(anim->getCurrentAnimatorStateInfo(0).isName("Idle"));
    anim->setFloat("speed", 1.0f);
    // One frame notices the parameter and starts the fade; its 0.2 s then take the four frames
    // below.
    frames(1);
    EXPECT_TRUE(anim->isInTransition(0));
    EXPECT_TRUE(anim->getNextAnimatorStateInfo(0).isName("Walk"));
    frames(4);
    EXPECT_FALSE(anim->isInTransition(0));
    EXPECT_TRUE(anim->getCurrentAnimatorStateInfo(0).isTag("Moving"));
    anim->setFloat("speed", 0.0f);
    // One frame to start, four for the 0.2 s fade, and one to spare.
    frames(6);
    EXPECT_TRUE(anim->getCurrentAnimatorStateInfo(0).isName("Idle"));
    // The hash form must reach the same parameter as the name does.
    anim->setTrigger(Animator::stringToHash("attack"));
    frames(1);
    auto next = anim->getNextAnimatorStateInfo(0);
    // The full path includes the layer and the sub-machine, while the short hash covers the state
    // name alone.
    EXPECT_EQ(next.fullPathHash, Animator::stringToHash("Base Layer.Attacks.Punch"));
    EXPECT_EQ(next.shortNameHash, Animator::stringToHash("Punch"));
    EXPECT_EQ(next.tagHash, Animator::stringToHash("Attack"));
    // 12 frames are 0.6 s: the 0.5 s punch up to its exit time of 1.0, then the 0.1 s fade to
    // Idle.
    frames(12);
    // The trigger was used once: one punch, then back to idle.
    EXPECT_TRUE(anim->getCurrentAnimatorStateInfo(0).isName("Idle"));
    // A trigger left set would have sent Punch on to Kick, or Idle into a second punch.
    EXPECT_EQ(std::count(log.begin(), log.end(), "enter punch next=self"), 1);
}

TEST_F(AnimatorTest, BehavioursEnterNextStateBeforeThePreviousExits) {
    anim->setTrigger("attack");
    frames(1); // idle -> punch starts
    frames(2); // punch becomes current
    // Set only once Punch is current. The trigger then waits until the clip reaches 0.8, where the
    // transition to Kick uses it.
    anim->setTrigger("attack");
    // One second covers the rest of Punch up to 0.8 (about 0.3 s), the 0.5 s kick and its 0.1 s
    // fade.
    frames(20);
    std::vector<std::string> want{"enter punch next=self", "exit idle (in transition)", "enter kick next=self",
                                  "exit punch (in transition)", "enter idle next=self", "exit kick (in transition)"};
    // The whole log is compared, so it also shows that attaching the controller does not report an
    // entry for the default state Idle.
    EXPECT_EQ(log, want);
    // The chain kept the combo open until its last state was left.
    EXPECT_EQ(anim->getInteger("comboCounter"), 0);
    EXPECT_TRUE(anim->getBool("COMBO_OVER"));
    // Each state that declares a behaviour has its own instance: Note on Idle, Punch and Kick,
    // Combo on the two attacks.
    EXPECT_EQ(anim->getBehaviours<Note>().size(), 3u);
    EXPECT_EQ(anim->getBehaviours<Combo>().size(), 2u);
}

TEST_F(AnimatorTest, EventsFireOnceAtTheirNormalisedTime) {
    frames(80); // Idle loops every 2 s: its event at 0.5 fires at 1 s and 3 s
    // Each fires in the frame that reaches its time (a frame is 0.025 of this clip).
    ASSERT_EQ(events, (std::vector<std::string>{"footstep", "footstep"}));
    EXPECT_GE(eventTimes[0], 0.5f);
    EXPECT_LT(eventTimes[0], 0.525f);
    // The normalised time does not wrap at the end of a loop: 3 s into the 2 s clip is 1.5.
    EXPECT_GE(eventTimes[1], 1.5f);
    EXPECT_LT(eventTimes[1], 1.525f);
    events.clear();
    eventTimes.clear();
    // With no fade Punch starts at once, and the ten frames below play its 0.5 s exactly to the
    // end.
    anim->crossFadeInFixedTime("Punch", 0.0f);
    frames(10);
    // A 0.5 s clip (0.1 a frame): "swoosh" at its start, "hit" at 0.6; the clip's end does not repeat them.
    ASSERT_EQ(events, (std::vector<std::string>{"swoosh", "hit"}));
    // The event at 0 is delivered in the first frame, after that frame has moved the clip by 0.05
    // / 0.5 = 0.1.
    EXPECT_NEAR(eventTimes[0], 0.1f, 1e-4f);
    // The small tolerance absorbs the rounding of adding up steps.
    EXPECT_GE(eventTimes[1], 0.6f - 1e-4f);
    EXPECT_LT(eventTimes[1], 0.7f);
}

TEST_F(AnimatorTest, CrossFadeInFixedTimeUsesDurationAndOffset) {
    anim->setFloat("speed", 1.0f); // keeps Walk from turning back
    // Duration and offset are seconds. Idle lasts 2 s, so a duration counted as a fraction of it
    // would take 20 frames and not the 10 seen below.
    anim->crossFadeInFixedTime("Walk", 0.5f, 0, 0.25f);
    EXPECT_TRUE(anim->isInTransition(0));
    // Walk is 1 s long, so the 0.25 s offset is also 0.25 in normalised time.
    EXPECT_FLOAT_EQ(anim->getNextAnimatorStateInfo(0).normalizedTime, 0.25f);
    frames(9);
    EXPECT_TRUE(anim->isInTransition(0));
    frames(1);
    EXPECT_FALSE(anim->isInTransition(0));
    // The target state plays during the fade: 0.25 at the start plus 0.5 s of a 1 s clip.
    EXPECT_NEAR(anim->getCurrentAnimatorStateInfo(0).normalizedTime, 0.75f, 1e-4f);
    // Unknown states warn and change nothing.
    LogCapture capture;
    anim->crossFadeInFixedTime("Hurt99", 0.2f);
    EXPECT_FALSE(anim->isInTransition(0));
    EXPECT_EQ(capture.count(LogLevel::Warning), 1);
}

TEST_F(AnimatorTest, AnyStateTransitionSkipsItselfWhenAsked) {
    anim->setBool("dead", true);
    frames(1);
    // A duration of 0 makes Death current within the frame that saw the parameter.
    EXPECT_TRUE(anim->getCurrentAnimatorStateInfo(0).isName("Death"));
    frames(5);
    EXPECT_TRUE(anim->getCurrentAnimatorStateInfo(0).isName("Death"));
    // The parameter stays true, so without canTransitionToSelf set to false the transition could
    // fire again and reset the time. Five frames are 0.25 s, and a state without a clip counts
    // time as if it were 1 s long.
    EXPECT_NEAR(anim->getCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 1e-4f); // not restarted
}

TEST_F(AnimatorTest, OverrideReplacesAClipSlotAndKeepsTheState) {
    anim->setFloat("speed", 1.0f);
    // One frame to start and four for the 0.2 s fade, so Walk is current and no transition is
    // running when the controller is swapped.
    frames(5);
    ASSERT_TRUE(anim->getCurrentAnimatorStateInfo(0).isName("Walk"));
    // The override wraps the controller in use and replaces a clip by its slot name. The states
    // are unchanged, so the animator can carry on where it was.
    auto over = std::make_shared<AnimatorOverrideController>(anim->runtimeAnimatorController());
    over->set("Walk", controller->clip("Walk2"));
    anim->setController(over);
    EXPECT_TRUE(anim->getCurrentAnimatorStateInfo(0).isName("Walk"));
    // Length tells the clips apart: Walk lasts 1 s and Walk2 lasts 4 s, while the state's name
    // stays the same.
    EXPECT_FLOAT_EQ(anim->getCurrentAnimatorStateInfo(0).length, 4.0f);
    EXPECT_FLOAT_EQ(anim->getFloat("speed"), 1.0f);
}

TEST_F(AnimatorTest, DisableDropsStateUnlessKept) {
    anim->setFloat("speed", 1.0f);
    frames(5);
    auto before = anim->getBehaviour<Note>();
    // With the flag set, the state and the behaviour instances survive a disable and enable.
    anim->keepAnimatorStateOnDisable = true;
    anim->setEnabled(false);
    anim->setEnabled(true);
    EXPECT_TRUE(anim->getCurrentAnimatorStateInfo(0).isName("Walk"));
    EXPECT_EQ(anim->getBehaviour<Note>(), before);
    anim->keepAnimatorStateOnDisable = false;
    anim->setEnabled(false);
    anim->setEnabled(true);
    // Without the flag the behaviours are destroyed and made anew, the state returns to the
    // default and parameters fall back to their defaults, here 0 for speed.
    EXPECT_TRUE(before->destroyed());
    EXPECT_NE(anim->getBehaviour<Note>(), before);
    EXPECT_TRUE(anim->getCurrentAnimatorStateInfo(0).isName("Idle"));
    EXPECT_FLOAT_EQ(anim->getFloat("speed"), 0.0f);
}

TEST(AnimatorController, MalformedDescriptionsAreRefusedWithAReason) {
    struct Case {
        const char* json;
        const char* reason;
    };
    // Each row breaks one rule, so that the reason given can only be about that rule. The unknown
    // state B, for instance, is paired with a valid exit time, and the "greater" mode on a bool
    // sits in a transition whose target exists.
    std::vector<Case> cases{
        {R"({"layers": []})", "at least one layer"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A", "clip": "nope"}]}]})", "unknown clip"},
        {R"({"parameters": [{"name": "x", "type": "vector"}], "layers": [{"name": "L", "states": [{"name": "A"}]}]})", "unknown type"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "B", "exitTime": 1}]}]}]})", "unknown state"},
        {R"({"parameters": [{"name": "b", "type": "bool"}], "layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "b", "mode": "greater"}]}]}]}]})", "does not suit"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "A"}]}]}]})", "condition or an exit time"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(AnimatorController::fromJson(json::parse(c.json), error)) << c.json;
        // Only part of the message is compared, so its wording around the reason may change.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(AnimatorController::load("../secrets", error));
    EXPECT_NE(error.find("not a controller name"), std::string::npos);
}

TEST(AnimatorController, ShippedFighterControllerLoadsAndFalls) {
    std::string error;
    // This reads the shipped controller and not a test string, so renaming its states, tags or
    // parameters, or changing its layer count, must be matched here.
    auto fighter = AnimatorController::load("Fighter", error);
    ASSERT_TRUE(fighter) << error;
    // Both loads return the same pointer, so animators that load by name share one controller
    // object.
    EXPECT_EQ(fighter, AnimatorController::load("Fighter", error)); // cached
    Engine engine;
    auto& anim = engine.createObject("npc").addComponent<Animator>();
    anim.setController(fighter);
    EXPECT_EQ(anim.layerCount(), 3);
    EXPECT_TRUE(anim.getBool("COMBO_OVER"));
    // The first half second has to lead from the default state into the fall; after the reset to
    // 0, one second has to be enough to return to Idle.
    anim.setFloat("speedV", -20);  // the body goes down fast
    engine.runFor(0.5, 0.05);
    EXPECT_TRUE(anim.getCurrentAnimatorStateInfo(0).isName("Fall1"));
    EXPECT_TRUE(anim.getCurrentAnimatorStateInfo(0).isTag("Jumping"));
    anim.setFloat("speedV", 0);  // and stops
    engine.runFor(1.0, 0.05);
    EXPECT_TRUE(anim.getCurrentAnimatorStateInfo(0).isName("Idle"));
}

TEST(AnimatorEvents, ReachTheModelAsNamedMessagesWithTheEvent) {
    // With no eventHandler set, events arrive as messages to the components on the animator's
    // object, under the event's function name.
    struct Model : Component {
        std::vector<std::string> got;
        bool onMessage(std::string_view message, const MessageArg& arg) override {
            // The pointer form gives null when the argument holds another type. This records "?",
            // so "swoosh:" proves that an event came with an empty string.
            auto* e = std::any_cast<AnimationEvent>(&arg);
            got.push_back(std::string(message) + ":" + (e ? e->stringParameter : "?"));
            return true;
        }
    };
    StateBehaviourRegistry::add<Note>("Note");
    StateBehaviourRegistry::add<Combo>("Combo");
    std::string error;
    auto ctl = AnimatorController::fromJson(json::parse(FIGHTER), error);
    ASSERT_TRUE(ctl) << error;
    Engine engine;
    GameObject& go = engine.createObject("model");
    auto& model = go.addComponent<Model>();
    auto& anim = go.addComponent<Animator>();
    anim.setController(ctl);
    std::vector<std::string> notes;
    // FIGHTER's Note behaviours write here as soon as play() enters Punch, so a vector has to be
    // in place first.
    journal = &notes;
    anim.play("Punch");
    engine.runFor(0.5, 0.05);
    // The vector is local, so the global pointer is cleared before it goes out of scope.
    journal = nullptr;
    EXPECT_EQ(model.got, (std::vector<std::string>{"swoosh:", "hit:fist"}));
}

// A behaviour declared on a sub-machine is one instance for all its states; it needs the state's machine.
TEST(AnimatorController, MachineWideBehaviourIsOneInstanceForItsStates) {
    StateBehaviourRegistry::add<Combo>("Combo");
    std::string error;
    // A and B name the same machine and share one instance, C's machine has its own, and D leaves
    // out onMachine and so gets one for itself. Without sharing there would be four.
    auto ctl = AnimatorController::fromJson(json::parse(R"({
      "layers": [{"name": "Base", "states": [
        {"name": "Idle"},
        {"name": "A", "machine": "Attacks", "behaviours": [{"type": "Combo", "onMachine": true}]},
        {"name": "B", "machine": "Attacks", "behaviours": [{"type": "Combo", "onMachine": true}]},
        {"name": "C", "machine": "Other", "behaviours": [{"type": "Combo", "onMachine": true}]},
        {"name": "D", "machine": "Attacks", "behaviours": [{"type": "Combo"}]}]}]})"), error);
    ASSERT_TRUE(ctl) << error;
    Engine engine;
    auto& anim = engine.createObject("model").addComponent<Animator>();
    anim.setController(ctl);
    EXPECT_EQ(anim.getBehaviours<Combo>().size(), 3u);  // Attacks, Other, and D's own

    // The first case asks for a machine-wide behaviour on a state without a machine; the second
    // gives a number where a boolean is needed.
    for (const char* bad : {R"({"layers": [{"name": "L", "states": [{"name": "A", "behaviours": [{"type": "Combo", "onMachine": true}]}]}]})",
                            R"({"layers": [{"name": "L", "states": [{"name": "A", "machine": "M", "behaviours": [{"type": "Combo", "onMachine": 1}]}]}]})"}) {
        EXPECT_FALSE(AnimatorController::fromJson(json::parse(bad), error)) << bad;
        EXPECT_NE(error.find("onMachine"), std::string::npos) << error;
    }
}

namespace {

TEST(AnimatorMachines, OneBehaviourInstanceServesEveryStateOfItsMachine) {
    struct Count : StateMachineBehaviour {
        std::vector<int> entered;
        void onStateEnter(Animator& a, const AnimatorStateInfo&, int) override {
            // During entry the entered state is still the next one, also when play() jumps to it
            // without a fade.
            entered.push_back(a.getNextAnimatorStateInfo(0).shortNameHash);
        }
    };
    StateBehaviourRegistry::add<Count>("Count");
    const char* doc = R"({"name": "M", "layers": [{"name": "Base", "states": [
        {"name": "A"},
        {"name": "B", "machine": "Air", "behaviours": [{"type": "Count", "onMachine": true}]},
        {"name": "C", "machine": "Air", "behaviours": [{"type": "Count", "onMachine": true}]}]}]})";
    std::string error;
    auto ctl = AnimatorController::fromJson(json::parse(doc), error);
    ASSERT_TRUE(ctl) << error;
    Engine engine;
    auto& anim = engine.createObject("m").addComponent<Animator>();
    anim.setController(ctl);
    auto all = anim.getBehaviours<Count>();
    // B and C both declare the behaviour, yet there is a single instance, which therefore sees the
    // entries of both.
    ASSERT_EQ(all.size(), 1u);
    anim.play("B");
    anim.play("C");
    anim.play("A");
    // Moving from B to C inside the machine reports a new entry. A lies outside the machine and
    // adds nothing.
    EXPECT_EQ(all[0]->entered, (std::vector<int>{animatorHash("B"), animatorHash("C")}));
}

} // namespace

namespace {
// Shared by the behaviours below and global, so a test must clear it before it starts counting.
std::vector<std::string> updateLog;
struct Ticker : StateMachineBehaviour {
    void onStateUpdate(Animator&, const AnimatorStateInfo&, int) override { updateLog.push_back("ticker"); }
};
struct InheritedTicker : Ticker {}; // its update is the parent's
struct Silent : StateMachineBehaviour {
    void onStateEnter(Animator&, const AnimatorStateInfo&, int) override { updateLog.push_back("silent enter"); }
};
// Registered through a factory function and not as a type argument; its update must be called all
// the same.
struct ByFactory : StateMachineBehaviour {
    void onStateUpdate(Animator&, const AnimatorStateInfo&, int) override { updateLog.push_back("factory"); }
};
} // namespace

// The frame calls onStateUpdate only on behaviours that have one; whoever keeps the empty one still enters
// and exits, and the others update in their declared order, however they were registered.
TEST(AnimatorBehaviours, UpdatesReachEveryBehaviourThatHasOneInOrder) {
    // An update inherited from Ticker counts as having one. Silent has only the empty one of the
    // base class, so it does not.
    EXPECT_TRUE(StateBehaviourRegistry::overridesUpdate<Ticker>());
    EXPECT_TRUE(StateBehaviourRegistry::overridesUpdate<InheritedTicker>());
    EXPECT_FALSE(StateBehaviourRegistry::overridesUpdate<Silent>());
    StateBehaviourRegistry::add<Ticker>("Ticker");
    StateBehaviourRegistry::add<InheritedTicker>("InheritedTicker");
    StateBehaviourRegistry::add<Silent>("Silent");
    StateBehaviourRegistry::add("ByFactory", [] { return std::make_shared<ByFactory>(); });
    std::string error;
    auto controller = AnimatorController::fromJson(json::parse(R"({
      "name": "Ticking", "parameters": [],
      "clips": [{"name": "Idle", "length": 1.0, "loop": true}],
      "layers": [{"name": "Base Layer", "defaultState": "Idle",
        "states": [{"name": "Idle", "clip": "Idle", "behaviours": [
          {"type": "Silent"}, {"type": "Ticker"}, {"type": "Silent"}, {"type": "ByFactory"}, {"type": "InheritedTicker"}]}]}]
    })"), error);
    ASSERT_TRUE(controller) << error;
    // Cleared before the controller is attached, so that calls made while attaching would show up
    // in the comparison.
    updateLog.clear();
    Engine e;
    auto& anim = e.createObject("ticking").addComponent<Animator>();
    anim.setController(controller);
    anim.play("Idle");
    // Advancing the animator directly gives exactly one update round per call, without an engine
    // frame.
    anim.advance(0.1f);
    anim.advance(0.1f);
    // play() enters both Silent instances. Each of the two advances then adds "ticker", "factory",
    // "ticker", where the last comes from InheritedTicker.
    std::vector<std::string> want{"silent enter", "silent enter", "ticker", "factory", "ticker", "ticker", "factory", "ticker"};
    EXPECT_EQ(updateLog, want);
}
