// Tree assets: strict reading, content trees loaded once as typed assets, independent clones.
#include "BehaviourFixture.h"

#include "engine/Engine.h"

namespace {

using bttest::BehaviourTest;

// Checks how tree assets are read, shared and copied. Malformed JSON must give no asset and a
// reason, first through the reader directly and then through the resource loader, which turns the
// reason into a logged warning. Valid content trees are loaded by path, named in templates and
// shared between trees, while variables belong to each tree and a clone can be changed without
// touching its original.
std::shared_ptr<bt::TreeAsset> tryTree(const std::string& fields, std::string& why) {
    return bt::TreeAsset::fromJson({{"type", "BehaviourTreeAsset"}, {"fields", nlohmann::json::parse(fields)}}, "t", why);
}

TEST_F(BehaviourTest, MalformedTreeDataIsRejectedWhole) {
    struct Case {
        const char* fields;
        const char* reason;   // part of the reason given
    };
    // Each row is meant to break one rule, so that its reason can be told apart. Types must match
    // exactly for variables: duration is a float and refuses an int variable, although the literal
    // 1 is accepted for it elsewhere. SetVariable takes the type of its value from the variable it
    // is bound to, so 1.5 is refused for an int. Misspelt or misplaced keys are errors too, not
    // ignored.
    const Case cases[] = {
        {R"({})", "missing root"},
        {R"({"root": {"type": "Chase"}})", "unknown task type Chase"},
        // Type names are registry keys only: no paths, no scoped or method names.
        {R"({"root": {"type": "../misc/ZELUtil"}})", "unknown task type"},
        {R"({"root": {"type": "bt::Seek"}})", "unknown task type"},
        {R"({"root": {"type": "Tree.restart"}})", "unknown task type"},
        {R"({"root": {"type": "Sequence"}})", "Sequence: missing children"},
        {R"({"root": {"type": "Selector", "children": []}})", "Selector: missing children"},
        {R"({"root": {"type": "Inverter"}})", "Inverter: missing child"},
        {R"({"root": {"type": "Repeater", "count": -1, "child": {"type": "Wait"}}})", "count"},
        {R"({"root": {"type": "Parallel", "policy": "most", "children": [{"type": "Wait"}]}})", "policy"},
        {R"({"root": {"type": "Sequence", "children": [{"type": "Wait"}, {"type": "Nope"}]}})", "unknown task type Nope"},
        {R"({"root": {"type": "Wait", "fields": {"duraton": 1}}})", "unknown field duraton"},
        {R"({"root": {"type": "Wait", "fields": {"duration": "long"}}})", "field duration"},
        {R"({"root": {"type": "Wait", "fields": {"duration": {"var": "t"}}}})", "undeclared variable t"},
        {R"({"variables": {"t": {"type": "int"}}, "root": {"type": "Wait", "fields": {"duration": {"var": "t"}}}})",
         "t is int, not float"},
        {R"({"root": {"type": "Wait", "fields": {"duration": {"global": "g"}}}})", "undeclared global g"},
        {R"({"root": {"type": "Seek", "fields": {"target": "player"}}})", "field target"},
        {R"({"root": {"type": "SetVariable", "fields": {"value": 1}}})", "missing field variable"},
        {R"({"variables": {"n": {"type": "int"}}, "root": {"type": "SetVariable", "fields": {"variable": {"var": "n"}, "value": 1.5}}})",
         "not a literal of int"},
        {R"({"variables": {"n": {"type": "number"}}, "root": {"type": "Wait"}})", "unknown variable type number"},
        {R"({"variables": {"n": {"type": "int", "value": "3"}}, "root": {"type": "Wait"}})", "value is not int"},
        {R"({"variables": {"n": {"type": "int", "valu": 3}}, "root": {"type": "Wait"}})", "unknown key valu"},
        {R"({"root": {"type": "Wait", "child": {"type": "Wait"}}})", "unknown key child"},
        {R"({"root": {"type": "Wait"}, "script": "x"})", "unknown key script"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a reason left by an earlier row cannot satisfy this one.
        std::string why;
        EXPECT_FALSE(tryTree(c.fields, why)) << c.fields;
        // Only a part of the reason is compared, which leaves the surrounding wording free to
        // change.
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.fields << " -> " << why;
    }

    std::string why;
    std::string deep = R"({"type": "Wait"})";
    // Wraps the Wait in one Inverter more than MAX_DEPTH, each of them valid by itself, so that
    // nesting is the only thing wrong.
    for (int i = 0; i < bt::TreeAsset::MAX_DEPTH + 1; ++i) deep = R"({"type": "Inverter", "child": )" + deep + "}";
    EXPECT_FALSE(tryTree(R"({"root": )" + deep + "}", why));
    // Compared in full, unlike the reasons in the table above.
    EXPECT_EQ(why, "tree too deep");
}

TEST_F(BehaviourTest, ARejectedFileGivesNoAssetAndAWarning) {
    engine::LogCapture log;
    // Registering accepts the data as it is; the Selector without children is only refused when
    // the asset is loaded.
    engine.resources().registerAsset("trees/Broken", {{"type", "BehaviourTreeAsset"},
                                                      {"fields", {{"root", {{"type", "Selector"}}}}}});
    EXPECT_FALSE(engine.resources().loadAsset<bt::TreeAsset>("trees/Broken"));
    // The warning joins the asset's path to the reader's own reason, so a broken file can be found
    // from the log.
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "Asset trees/Broken rejected: Selector: missing children"));
}

TEST_F(BehaviourTest, ContentTreesLoadOnceAndTemplatesNameThem) {
    for (const char* path : {"trees/NpcNeutral", "trees/NpcAttack", "trees/NpcFlee"}) {
        auto asset = engine.resources().loadAsset<bt::TreeAsset>(path);
        ASSERT_TRUE(asset) << path;
        // A loaded asset takes its resource path as its name.
        EXPECT_EQ(asset->name(), path);
        EXPECT_TRUE(asset->variables().find("targetToSearchFor")) << path;
    }
    // The template refers to the tree by its path, and the loader resolves that to the typed asset
    // when an object is made from it.
    engine.resources().registerTemplate("npc/Walker", {{"name", "Walker"},
                                                       {"components", {{{"type", "BehaviourTree"},
                                                                        {"fields", {{"asset", {{"asset", "trees/NpcNeutral"}}}}}}}}});
    auto* a = engine.instantiate("npc/Walker");
    auto* b = engine.instantiate("npc/Walker");
    ASSERT_TRUE(a && b);
    auto* ta = a->getComponent<bt::Tree>();
    auto* tb = b->getComponent<bt::Tree>();
    ASSERT_TRUE(ta && tb);
    // Compares pointers: both trees hold the one loaded asset, not equal copies of it.
    EXPECT_EQ(ta->asset(), tb->asset());
    EXPECT_EQ(ta->asset(), engine.resources().loadAsset<bt::TreeAsset>("trees/NpcNeutral"));
    // Already running after instantiation, before any engine step.
    EXPECT_TRUE(ta->isRunning());
    // Each tree has its own variables.
    ta->variables().set("targetToSearchFor", b);
    EXPECT_EQ(ta->variables().getObject("targetToSearchFor"), b);
    // The other tree still has its unset default, although both share the asset that declares the
    // variable.
    EXPECT_EQ(tb->variables().getObject("targetToSearchFor"), nullptr);
}

struct OtherAsset : engine::DataAsset {};

// Covers names that resolve to nothing and a name that resolves to an asset of the wrong type. In
// both cases the object is still built and has its tree component, but the tree holds no asset and
// does not run.
TEST_F(BehaviourTest, TemplatesCannotNameAPathOrAnotherKindOfAsset) {
    engine::LogCapture log;
    engine::DataAssetTypes::add<OtherAsset>("TestOtherAsset");
    engine.resources().registerAsset("misc/Other", {{"type", "TestOtherAsset"}});
    // Makes sure that misc/Other can be loaded as a plain asset, so that in the loop it is its
    // type that keeps it out of the tree.
    ASSERT_TRUE(engine.resources().loadAsset("misc/Other"));
    for (const char* name : {"../content/resources/trees/NpcNeutral", "/etc/passwd", "trees/Missing", "misc/Other"}) {
        auto* built = engine.build({{"name", "npc"},
                                    {"components", {{{"type", "BehaviourTree"}, {"fields", {{"asset", {{"asset", name}}}}}}}}});
        // A bad asset reference must not cost the whole object, so the build itself is expected to
        // succeed.
        ASSERT_TRUE(built);
        auto* tree = built->getComponent<bt::Tree>();
        ASSERT_TRUE(tree);
        EXPECT_FALSE(tree->asset()) << name;
        EXPECT_FALSE(tree->isRunning()) << name;
        engine.destroyImmediate(built);
    }
}

TEST_F(BehaviourTest, ClonesAreIndependentAndRenamable) {
    auto original = engine.resources().loadAsset<bt::TreeAsset>("trees/NpcAttack");
    ASSERT_TRUE(original);
    auto clone = original->clone();
    // A pointer comparison: the clone is another object, though it starts with the same name.
    EXPECT_NE(clone, original);
    EXPECT_EQ(clone->name(), "trees/NpcAttack");
    clone->setName("NpcAttack");
    EXPECT_EQ(clone->name(), "NpcAttack");
    EXPECT_EQ(original->name(), "trees/NpcAttack");

    // Changes the default in the asset, which is where trees given this asset later take their
    // starting value from.
    ASSERT_TRUE(clone->setDefault("rageChance", 0.4f));
    EXPECT_FLOAT_EQ(*clone->variables().get<float>("rageChance"), 0.4f);
    // Still 0, so the clone does not share its variable defaults with the original.
    EXPECT_FLOAT_EQ(*original->variables().get<float>("rageChance"), 0.0f);

    auto& fromClone = treeOn("a", clone);
    auto& fromOriginal = treeOn("b", original);
    // The tree keeps the very asset it was handed rather than a private copy.
    EXPECT_EQ(fromClone.asset(), clone);
    // The trees start from the default of their own asset: 0.4 from the clone, 0 from the
    // original.
    EXPECT_FLOAT_EQ(*fromClone.variables().get<float>("rageChance"), 0.4f);
    EXPECT_FLOAT_EQ(*fromOriginal.variables().get<float>("rageChance"), 0.0f);
    // Renaming and a new default leave the cloned structure as large as the original's.
    EXPECT_EQ(clone->nodeCount(), original->nodeCount());
}

} // namespace
