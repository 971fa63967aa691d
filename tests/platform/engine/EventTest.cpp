/*
 * Checks how an event behaves when its listeners change it while it is being emitted. Listeners
 * record their calls, and the recorded order shows who was reached. One test adds, removes and
 * orphans listeners across two emissions, the other deletes the event from inside a listener.
 */
#include "engine/Engine.h"
#include "engine/Event.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(EventTest, ListenersAddedOrRemovedDuringEmissionAndDeadOwners) {
    Engine engine;
    Event<int> ev;
    std::vector<std::string> calls;
    int second = 0;
    ev.add([&](int v) {
        calls.push_back("first " + std::to_string(v));
        // Runs on both emissions, so a further listener is added each time.
        ev.add([&](int w) { calls.push_back("added " + std::to_string(w)); });
        ev.remove(second);
    });
    second = ev.add([&](int) { calls.push_back("second"); });
    GameObject& owner = engine.createObject("owner");
    ev.add([&](int) { calls.push_back("owned"); }, Ref<Object>(static_cast<Object*>(&owner)));
    ev.emit(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "owned"}));   // added one waits, removed one skipped
    engine.destroy(&owner);
    engine.step();
    calls.clear();
    // Still counts the dead owner's listener: first, added and owned make 3. The next emission
    // adds one and drops one, leaving 3, which is below 3 + 1.
    size_t before = ev.size();
    ev.emit(2);
    EXPECT_EQ(calls[0], "first 2");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "owned"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "added 2"), 1);
    EXPECT_LT(ev.size(), before + 1);   // the dead owner's listener was dropped
}

TEST(EventTest, ListenerMayDestroyTheEvent) {
    auto ev = std::make_unique<Event<>>();
    int n = 0;
    ev->add([&] { ev.reset(); ++n; });
    ev->add([&] { ++n; });
    // The first listener empties ev in the middle of the call, so the emission is started through
    // a plain pointer.
    Event<>* raw = ev.get();
    raw->emit();
    EXPECT_EQ(n, 1);   // the second was removed with the event, and nothing crashed
}

} // namespace
