// What the composites and decorators return tick by tick, and how a Selector gives way to a higher branch.
#include "BehaviourFixture.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace {

using bttest::BehaviourTest;
using bttest::journal;
using bttest::treeFrom;

// Builds small trees out of scripted probes and flags, ticks them by hand and compares two
// records: the root's status after each tick and the shared journal of what the leaves did. The
// first test runs a table of composites and decorators, and the later ones change a variable
// between ticks to see when a Selector leaves its running branch. The journal is shared by all
// trees in the process, so a test clears it before the tick whose entries it wants to see alone.
std::string probe(const std::string& id, const std::string& script) {
    return fmt::format(R"({{"type": "Probe", "fields": {{"id": "{}", "script": "{}"}}}})", id, script);
}

// Whatever is neither Success nor Failure prints as R.
char letter(bt::Status s) { return s == bt::Status::Success ? 'S' : s == bt::Status::Failure ? 'F' : 'R'; }

std::string joined() { return fmt::format("{}", fmt::join(journal(), " ")); }

TEST_F(BehaviourTest, CompositeResultsTickByTick) {
    struct Case {
        std::string root;
        std::string results;   // the root's result after each tick
        std::string journal;   // when not empty: everything the probes did
    };
    // Each letter of the results is one tick. A Repeater with count 3 over a succeeding child
    // gives RRS, as it runs the child once a tick and reports Running until the third run. Under
    // the policy "one", children RRS and RF give RRS: the failure in the second tick does not
    // settle it while the other child can still succeed.
    const std::vector<Case> cases = {
        {R"({"type": "Sequence", "children": [)" + probe("a", "S") + "," + probe("b", "S") + "]}", "S", ""},
        {R"({"type": "Sequence", "children": [)" + probe("a", "S") + "," + probe("b", "F") + "," + probe("c", "S") + "]}", "F",
         "a.start a.update a.end b.start b.update b.end"},
        // Running resumes the same child next tick: one start.
        {R"({"type": "Sequence", "children": [)" + probe("a", "RS") + "," + probe("b", "S") + "]}", "RS",
         "a.start a.update a.update a.end b.start b.update b.end"},
        {R"({"type": "Selector", "children": [)" + probe("a", "F") + "," + probe("b", "S") + "," + probe("c", "S") + "]}", "S",
         "a.start a.update a.end b.start b.update b.end"},
        {R"({"type": "Selector", "children": [)" + probe("a", "F") + "," + probe("b", "F") + "]}", "F", ""},
        {R"({"type": "Selector", "children": [)" + probe("a", "RRF") + "," + probe("b", "S") + "]}", "RRS", ""},
        {R"({"type": "Parallel", "children": [)" + probe("a", "RS") + "," + probe("b", "RRS") + "]}", "RRS", ""},
        // One failure fails an all-policy Parallel and ends the child still running.
        {R"({"type": "Parallel", "children": [)" + probe("a", "RF") + "," + probe("b", "R") + "]}", "RF",
         "a.start a.update b.start b.update a.update a.end b.end"},
        {R"({"type": "Parallel", "policy": "one", "children": [)" + probe("a", "RRS") + "," + probe("b", "RF") + "]}", "RRS", ""},
        {R"({"type": "Parallel", "policy": "one", "children": [)" + probe("a", "F") + "," + probe("b", "F") + "]}", "F", ""},
        {R"({"type": "Inverter", "child": )" + probe("a", "S") + "}", "F", ""},
        {R"({"type": "Inverter", "child": )" + probe("a", "F") + "}", "S", ""},
        {R"({"type": "Inverter", "child": )" + probe("a", "RS") + "}", "RF", ""},
        {R"({"type": "Repeater", "count": 3, "child": )" + probe("a", "S") + "}", "RRS", ""},
        {R"({"type": "Repeater", "endOnFailure": true, "child": )" + probe("a", "SSF") + "}", "RRF", ""},
        {R"({"type": "Repeater", "child": )" + probe("a", "F") + "}", "RRRR", ""},
    };
    for (const auto& c : cases) {
        journal().clear();
        auto& tree = treeOn("npc", treeFrom(R"({"root": )" + c.root + "}"));
        std::string got;
        // The expected string sets the number of ticks, so a case that should stay Running, such
        // as RRRR, ends here as well.
        for (size_t i = 0; i < c.results.size(); ++i) {
            system().tick();
            got += letter(tree.status());
        }
        EXPECT_EQ(got, c.results) << c.root;
        // An empty journal in the table means that the order is not checked, not that nothing
        // should have run.
        if (!c.journal.empty()) EXPECT_EQ(joined(), c.journal) << c.root;
        // Removed at once, because the next case ticks the same system and a leftover tree would
        // write into its journal.
        engine.destroyImmediate(&tree.gameObject());
    }
}

TEST_F(BehaviourTest, SelectorAbortsTheRunningLowerBranchWhenAHigherConditionHolds) {
    auto asset = treeFrom(R"({
        "variables": {"go": {"type": "bool", "value": false}},
        "root": {"type": "Selector", "children": [
            {"type": "Sequence", "children": [
                {"type": "Flag", "fields": {"id": "x", "value": {"var": "go"}}},
                {"type": "Probe", "fields": {"id": "a", "script": "R"}}]},
            {"type": "Probe", "fields": {"id": "p", "script": "F"}},
            {"type": "Probe", "fields": {"id": "b", "script": "R"}}]}})");
    auto& tree = treeOn("npc", asset);
    // x fails, p fails and b stays Running, so the Selector is now parked on its third child.
    system().tick();
    EXPECT_EQ(joined(), "x.check p.start p.update p.end b.start b.update");

    // The higher condition is checked again each tick; an action branch above is not re-run.
    journal().clear();
    system().tick();
    EXPECT_EQ(joined(), "x.check b.update");

    journal().clear();
    ASSERT_TRUE(tree.variables().set("go", true));
    system().tick();
    // The first x.check is the Selector looking again at the higher branch. As it holds, b is
    // ended before the new branch starts, and the Sequence then runs from its first child, which
    // checks x a second time.
    EXPECT_EQ(joined(), "x.check b.end x.check a.start a.update");

    // The branch that took over keeps running; nothing below it is touched.
    journal().clear();
    system().tick();
    // x is missing here: once the Sequence has moved on to a, its own earlier condition is not
    // checked again.
    EXPECT_EQ(joined(), "a.update");
}

TEST_F(BehaviourTest, ConditionsThatHeldWhenTheirBranchFailedDoNotTakeOverAgain) {
    auto asset = treeFrom(R"({
        "variables": {"go": {"type": "bool", "value": true}},
        "root": {"type": "Selector", "children": [
            {"type": "Sequence", "children": [
                {"type": "Flag", "fields": {"id": "x", "value": {"var": "go"}}},
                {"type": "Probe", "fields": {"id": "a", "script": "F"}}]},
            {"type": "Probe", "fields": {"id": "b", "script": "R"}}]}})");
    auto& tree = treeOn("npc", asset);
    system().tick();
    // x held but a failed, so the Selector went on to b within the same tick, with x remembered as
    // holding.
    EXPECT_EQ(joined(), "x.check a.start a.update a.end b.start b.update");
    // Still holding: the lower branch keeps running instead of restarting every tick.
    for (int i = 0; i < 3; ++i) {
        journal().clear();
        system().tick();
        EXPECT_EQ(joined(), "x.check b.update");
    }
    // Failing and holding again takes over once.
    tree.variables().set("go", false);
    // This tick lets the Selector see x fail. Without a tick between the two changes it would find
    // x true both times, as in the loop above.
    system().tick();
    tree.variables().set("go", true);
    journal().clear();
    system().tick();
    // The takeover runs a, which fails again, so b is started afresh in the same tick after having
    // been ended.
    EXPECT_EQ(joined(), "x.check b.end x.check a.start a.update a.end b.start b.update");
}

TEST_F(BehaviourTest, InvertedConditionAbortsAndCompletesTheSelector) {
    auto asset = treeFrom(R"({
        "variables": {"calm": {"type": "bool", "value": true}},
        "root": {"type": "Selector", "children": [
            {"type": "Inverter", "child": {"type": "Flag", "fields": {"id": "x", "value": {"var": "calm"}}}},
            {"type": "Probe", "fields": {"id": "b", "script": "R"}}]}})");
    auto& tree = treeOn("npc", asset);
    // calm is true, so the flag succeeds, the Inverter turns that into Failure and b runs.
    system().tick();
    EXPECT_EQ(tree.status(), bt::Status::Running);
    journal().clear();
    tree.variables().set("calm", false);
    system().tick();
    // The Inverter is itself the higher branch, with no action behind it. Its second check
    // therefore succeeds as the Selector's result, and the tree completes in the tick that ended
    // b.
    EXPECT_EQ(joined(), "x.check b.end x.check");
    EXPECT_EQ(tree.status(), bt::Status::Success);
}

} // namespace
