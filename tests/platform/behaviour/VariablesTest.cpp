// Tree variables and globals: declared types, refused sets, object handles, a game-registered type.
#include "BehaviourFixture.h"

namespace {

using bttest::BehaviourTest;
using bttest::treeFrom;

// A stand-in for a game component kept in a variable of its own type.
struct Fighter : engine::Component {
    // Starts at 1, so a test that needs a stronger fighter sets the level itself.
    int level = 1;
};
using FighterRef = engine::Ref<Fighter>;

// A task reading a fighter variable.
class FighterLevelAtLeast : public bt::ConditionTask {
public:
    // Holds a handle and not a pointer, so a destroyed or unset fighter reads as null at the next
    // update.
    bt::Shared<FighterRef> who;
    // Used when the tree gives no level field. The tree may give a literal, such as 2, or bind it
    // to an int variable.
    bt::Shared<int> level{1};
    bt::Status onUpdate() override {
        // The first get reads the variable's current handle, the second turns the handle into a
        // pointer that may be null.
        Fighter* f = who.get().get();
        // The null test comes first because an empty handle is an ordinary case here: it gives
        // Failure and no level is read. A level equal to the bound passes, so 3 against 3 is
        // Success.
        return f && f->level >= level.get() ? bt::Status::Success : bt::Status::Failure;
    }
    // The strings given here are the keys that the "fields" part of a tree's text must use.
    static void describe(bt::TaskSchema<FighterLevelAtLeast>& s) {
        s.field("who", &FighterLevelAtLeast::who).field("level", &FighterLevelAtLeast::level);
    }
};

// Makes the type name "fighter" and the task known by name. Call it before treeFrom on text that
// uses either of them.
void registerFighter() {
    // The static initializer runs the registration once per process, however many tests call the
    // function.
    static bool once = [] {
        bt::VariableTypes::add<FighterRef>("fighter");
        bt::TaskRegistry::add<FighterLevelAtLeast>("FighterLevelAtLeast");
        return true;
    }();
    (void)once;
}

// Declares one variable of each of six types. The object has no value and so starts as none; the
// others start from values that the first test compares one by one.
const char* ALL_TYPES = R"({
    "variables": {
        "o": {"type": "object"}, "i": {"type": "int", "value": 3}, "f": {"type": "float", "value": 1.5},
        "b": {"type": "bool", "value": true}, "t": {"type": "text", "value": "hi"},
        "v": {"type": "vector", "value": [1, 2, 3]}},
    "root": {"type": "Wait"}})";

TEST_F(BehaviourTest, VariablesStartFromTheirDeclarationsAndRefuseOtherTypes) {
    auto& tree = treeOn("npc", treeFrom(ALL_TYPES));
    auto& vars = tree.variables();
    // The typed get returns a pointer, so each of these reads also relies on the declared type
    // matching the requested one.
    EXPECT_EQ(*vars.get<int>("i"), 3);
    EXPECT_FLOAT_EQ(*vars.get<float>("f"), 1.5f);
    EXPECT_TRUE(*vars.get<bool>("b"));
    EXPECT_EQ(*vars.get<std::string>("t"), "hi");
    EXPECT_EQ(*vars.get<glm::vec3>("v"), glm::vec3(1, 2, 3));
    EXPECT_EQ(vars.getObject("o"), nullptr);
    EXPECT_EQ(vars.find("missing"), nullptr);
    EXPECT_FALSE(vars.set("missing", 1));

    // The attempted set is kept as a function because each case passes a value of a different C++
    // type, which one plain field could not hold.
    struct Case {
        const char* name;
        std::function<bool(bt::Blackboard&)> set;
        const char* warning;
    };
    // Numbers are not converted in either direction, even when the value would fit. 2.0 is a
    // double, which has no registered name, so its warning differs from the one for 2.0f. A string
    // literal counts as text.
    const Case refused[] = {
        {"i", [](bt::Blackboard& b) { return b.set("i", 2.0f); }, "Variable i is int, not float"},
        {"f", [](bt::Blackboard& b) { return b.set("f", 2); }, "Variable f is float, not int"},
        {"f", [](bt::Blackboard& b) { return b.set("f", 2.0); }, "Variable f is float, not an unregistered type"},
        {"b", [](bt::Blackboard& b) { return b.set("b", 1); }, "Variable b is bool, not int"},
        {"t", [](bt::Blackboard& b) { return b.set("t", 7); }, "Variable t is text, not int"},
        {"o", [](bt::Blackboard& b) { return b.set("o", "player"); }, "Variable o is object, not text"},
        {"v", [](bt::Blackboard& b) { return b.set("v", 1.0f); }, "Variable v is vector, not float"},
    };
    for (const auto& c : refused) {
        // A fresh capture for each case keeps an earlier warning from satisfying a later check.
        engine::LogCapture log;
        EXPECT_FALSE(c.set(vars)) << c.name;
        EXPECT_TRUE(log.contains(engine::LogLevel::Warning, c.warning)) << c.warning;
    }
    EXPECT_EQ(*vars.get<int>("i"), 3) << "a refused set changes nothing";
    // Reading with the wrong type gives null and not a converted value, the same rule as for sets.
    EXPECT_EQ(vars.get<float>("i"), nullptr);

    EXPECT_TRUE(vars.set("i", 9));
    EXPECT_TRUE(vars.set("t", "bye"));
    EXPECT_EQ(*vars.get<int>("i"), 9);
    EXPECT_EQ(*vars.get<std::string>("t"), "bye");
}

TEST_F(BehaviourTest, AnObjectVariableReadsNoneOnceItsObjectIsDestroyed) {
    auto& tree = treeOn("npc", treeFrom(ALL_TYPES));
    auto& target = engine.createObject("player");
    ASSERT_TRUE(tree.variables().set("o", target));
    EXPECT_EQ(tree.variables().getObject("o"), &target);
    engine.destroy(&target);
    // Destruction takes effect at the end of a frame, so the handle needs this step before it
    // reads none.
    engine.step();
    EXPECT_EQ(tree.variables().getObject("o"), nullptr);
}

// Builds the tree once and then changes its variables between ticks, so a bound field has to read
// the variable at each tick, while the literal 2 stays fixed.
TEST_F(BehaviourTest, FieldsReadLiteralsOrStayBoundToVariables) {
    registerFighter();
    auto asset = treeFrom(R"({
        "variables": {"enemy": {"type": "fighter"}, "min": {"type": "int", "value": 5}},
        "root": {"type": "Selector", "children": [
            {"type": "FighterLevelAtLeast", "fields": {"who": {"var": "enemy"}, "level": {"var": "min"}}},
            {"type": "Inverter", "child": {"type": "FighterLevelAtLeast", "fields": {"who": {"var": "enemy"}, "level": 2}}}]}})");
    auto& tree = treeOn("npc", asset);
    auto& fighter = engine.createObject("thug").addComponent<Fighter>();
    fighter.level = 3;
    // A wrong-typed set is refused for game types too.
    {
        engine::LogCapture log;
        // The handle points at the very object that carries the fighter, yet it is refused: the
        // declared handle type decides, not what the object holds.
        EXPECT_FALSE(tree.variables().set("enemy", engine::Ref<engine::GameObject>(fighter.gameObject())));
        EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "Variable enemy is fighter, not object"));
    }
    struct Step {
        int min;
        bool withFighter;
        bt::Status expected;
    };
    // level 3: >= min? else (not >= 2)?
    for (const Step& s : {Step{5, true, bt::Status::Failure}, Step{3, true, bt::Status::Success}, Step{5, false, bt::Status::Success}}) {
        ASSERT_TRUE(tree.variables().set("min", s.min));
        // An empty handle of the right type is a valid value and clears the variable.
        ASSERT_TRUE(tree.variables().set("enemy", s.withFighter ? FighterRef(fighter) : FighterRef()));
        system().tick();
        EXPECT_EQ(tree.status(), s.expected) << s.min << " " << s.withFighter;
    }
}

TEST_F(BehaviourTest, GlobalsAreSharedByAllTrees) {
    auto asset = treeFrom(R"({
        "variables": {"mine": {"type": "int", "value": 4}},
        "globals": {"count": {"type": "int", "value": 1}},
        "root": {"type": "SetVariable", "fields": {"variable": {"global": "count"}, "value": {"var": "mine"}}}})");
    auto& a = treeOn("a", asset);
    auto& b = treeOn("b", asset);
    auto* count = a.globals().find("count");
    ASSERT_TRUE(count);
    // Equal addresses show that both trees use one entry, not two entries with equal values.
    EXPECT_EQ(count, b.globals().find("count"));
    EXPECT_EQ(&a.globals(), &bt::globals());
    EXPECT_EQ(*count->get<int>(), 1);
    // Changes only b's own variable; a still holds 4 from the declaration. The different values
    // show which tree wrote the global last.
    b.variables().set("mine", 7);
    system().tick();   // a writes 4, then b writes 7
    EXPECT_EQ(*bt::globals().get<int>("count"), 7);

    // A global declared by code with another type keeps the tree from being built.
    engine::LogCapture log;
    // The int global made by the first asset still exists here, so the float declaration clashes
    // with it. The second argument is the tree name that appears in the warning.
    auto other = treeFrom(R"({"globals": {"count": {"type": "float"}}, "root": {"type": "Wait"}})", "other");
    auto& c = treeOn("c", other);
    EXPECT_FALSE(c.isRunning());
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "Tree other: global count is int, not float"));
}

} // namespace
