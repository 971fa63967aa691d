/*
 * Checks how JSON templates become object trees, how live objects are copied, and how data assets
 * reach component fields. Each serialised struct lists its fields in describe(), and registration
 * ties the struct to the "type" string used in JSON. Tests then register template text, or point
 * the resources at a folder, instantiate by path and compare the result. Log captures cover the
 * cases where bad input is skipped with a warning.
 */
#include "engine/Engine.h"
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

// The defaults matter: a field that cannot be read must still show its default, such as hp 10.
// notSerialised is left out of describe() on purpose, so that a copy can be seen to lose it.
struct Stats : Component {
    int hp = 10;
    float speed = 1.5f;
    std::string title = "none";
    bool flag = false;
    glm::vec3 offset{0.0f};
    std::vector<std::string> names;
    Ref<GameObject> target;
    int notSerialised = 0;

    static void describe(Schema<Stats>& s) {
        s.field("hp", &Stats::hp).field("speed", &Stats::speed).field("title", &Stats::title);
        s.field("flag", &Stats::flag).field("offset", &Stats::offset).field("names", &Stats::names);
        s.field("target", &Stats::target);
    }
};

struct BossStats : Stats {
    int phase = 1;
    static void describe(Schema<BossStats>& s) {
        // inherit() brings in the base fields; without it the schema would hold just phase, and
        // "hp" in a BossStats entry would match nothing.
        s.inherit<Stats>().field("phase", &BossStats::phase);
    }
};

struct DevConfig : DataAsset {
    bool isTestServer = false;
    std::string overrideServerIp;
    // Filled from a reference by resource path, written as {"asset": path}, and not from inline
    // text.
    std::shared_ptr<TextAsset> testJsonConfig;
    static void describe(Schema<DevConfig>& s) {
        s.field("isTestServer", &DevConfig::isTestServer).field("overrideServerIp", &DevConfig::overrideServerIp);
        s.field("testJsonConfig", &DevConfig::testJsonConfig);
    }
};

struct Holder : Component {
    std::shared_ptr<DevConfig> devConfig;
    static void describe(Schema<Holder>& s) { s.field("devConfig", &Holder::devConfig); }
};

class TemplateTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so the type names are known to each test's new
    // Engine. They must match the "type" strings in the JSON exactly.
    static void SetUpTestSuite() {
        ComponentTypes::add<Stats>("Stats");
        ComponentTypes::add<BossStats>("BossStats");
        ComponentTypes::add<Holder>("Holder");
        DataAssetTypes::add<DevConfig>("DevConfig");
    }
    Engine engine;
};

// "target" is a path that starts at the object holding the component, so "Lid/Hinge" leads to the
// grandchild. "title" also says Lid but stays plain text, because the kind of the member decides
// how the value is read.
const char* CHEST = R"({
  "name": "Chest", "tag": "InteractiveObj", "layer": 4, "position": [1, 2, 3], "euler": [0, 90, 0],
  "components": [{"type": "Stats", "fields": {"hp": 42, "speed": 2.5, "title": "Lid", "flag": true,
                   "offset": [0, 1, 0], "names": ["a", "b"], "target": "Lid/Hinge"}}],
  "children": [{"name": "Lid", "active": false, "children": [{"name": "Hinge"}]}]
})";

TEST_F(TemplateTest, TemplateTextBuildsTheTreeWithItsFields) {
    ASSERT_TRUE(engine.resources().registerTemplateText("misc/Chest", CHEST));
    GameObject* chest = engine.instantiate("misc/Chest");
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->tag(), "InteractiveObj");
    EXPECT_EQ(chest->layer(), 4);
    // A yaw of 90 degrees turns forward from +Z to +X, so x is about 1; rotation leaves rounding
    // error, hence the tolerance.
    EXPECT_NEAR(chest->transform().forward().x, 1.0f, 1e-5f);
    auto* s = chest->getComponent<Stats>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->hp, 42);
    EXPECT_FLOAT_EQ(s->speed, 2.5f);
    EXPECT_EQ(s->title, "Lid");
    EXPECT_TRUE(s->flag);
    EXPECT_EQ(s->offset, glm::vec3(0, 1, 0));
    EXPECT_EQ(s->names, (std::vector<std::string>{"a", "b"}));
    ASSERT_TRUE(s->target);
    EXPECT_EQ(s->target->name(), "Hinge");
    EXPECT_FALSE(chest->transform().find("Lid")->gameObject().activeSelf());
    EXPECT_EQ(std::string(s->typeName()), "Stats");
}

TEST_F(TemplateTest, CopyOfALiveObjectKeepsSerialisedFieldsOnly) {
    engine.resources().registerTemplateText("misc/Chest", CHEST);
    GameObject* chest = engine.instantiate("misc/Chest");
    auto* s = chest->getComponent<Stats>();
    s->hp = 7;
    // This member is not in the schema, so the copy should have the initial 0. The enabled flag
    // set next is not in it either, yet is expected to carry over.
    s->notSerialised = 99;
    s->setEnabled(false);
    GameObject* copy = engine.instantiate(*chest);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Chest(Clone)");
    auto* c = copy->getComponent<Stats>();
    EXPECT_EQ(c->hp, 7);
    EXPECT_EQ(c->notSerialised, 0);
    EXPECT_FALSE(c->enabled());
    EXPECT_EQ(c->names, s->names);
    ASSERT_TRUE(c->target);
    EXPECT_TRUE(c->target->transform().isChildOf(copy->transform()));   // points into the copy
    EXPECT_EQ(copy->transform().position(), chest->transform().position());

    // Under a parent: root copies keep the world pose, parented copies the local pose.
    GameObject& shelf = engine.createObject("shelf");
    shelf.transform().setPosition({0, 10, 0});
    // The chest keeps its world height of 2, so under a shelf at height 10 its local height
    // becomes 2 - 10 = -8.
    chest->transform().setParent(&shelf.transform());
    GameObject* atRoot = engine.instantiate(*chest);
    EXPECT_EQ(atRoot->transform().parent(), nullptr);
    EXPECT_NEAR(atRoot->transform().position().y, 2.0f, 1e-4f);
    // The local height of -8 is taken over as it is, and under the same shelf it gives 10 - 8 = 2
    // again.
    GameObject* under = engine.instantiate(*chest, &shelf.transform());
    EXPECT_EQ(under->transform().parent(), &shelf.transform());
    EXPECT_NEAR(under->transform().position().y, 2.0f, 1e-4f);
    // The round trip is stable.
    EXPECT_EQ(engine.serialize(*copy)["components"], engine.serialize(*chest)["components"]);
}

TEST_F(TemplateTest, ANodeNamingATemplateIsThatTreeWithTheNodesOwnPoseAndAdditions) {
    engine.resources().registerTemplateText("misc/Chest", CHEST);
    // Names itself as a child, so building it without a stop would never end. One level is
    // expected: Room/Loop exists and its inner Loop is left out.
    engine.resources().registerTemplateText("misc/Loop", R"({"name": "Loop", "children": [{"template": "misc/Loop"}]})");
    // Holds Chest, which the room below also uses directly. Using a template twice in one build
    // must not be mistaken for a loop.
    engine.resources().registerTemplateText("misc/Crate", R"({"name": "Crate", "children": [{"template": "misc/Chest"}]})");
    LogCapture cap;
    GameObject* room = engine.build(nlohmann::json::parse(R"({"name": "Room", "children": [
        {"template": "misc/Chest", "name": "BigChest", "position": [0, 5, 0],
         "components": [{"type": "BossStats", "fields": {"phase": 3}}], "children": [{"name": "Padlock"}]},
        {"template": "misc/Loop"},
        {"template": "misc/NoSuchThing", "name": "Ghost"},
        {"name": "Rug", "children": [{"template": "misc/Crate"}]}]})"));
    ASSERT_NE(room, nullptr);
    GameObject* big = engine.find("Room/BigChest");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->tag(), "InteractiveObj") << "what the node does not name comes from the template";
    EXPECT_EQ(big->transform().localPosition(), glm::vec3(0, 5, 0));
    ASSERT_NE(big->getComponent<BossStats>(), nullptr);
    EXPECT_EQ(big->getComponent<BossStats>()->phase, 3);
    // BossStats is also a Stats, so this lookup could match either component. The template's Stats
    // has hp 42, while the added BossStats names no hp and keeps 10; the value therefore shows
    // which came first.
    ASSERT_NE(big->getComponent<Stats>(), nullptr);
    EXPECT_EQ(big->getComponent<Stats>()->hp, 42) << "the template's components come first";
    EXPECT_NE(room->transform().find("BigChest/Lid/Hinge"), nullptr);
    EXPECT_NE(engine.find("Room/BigChest/Padlock"), nullptr);
    ASSERT_TRUE(big->getComponent<Stats>()->target);
    // Hinge's parent is Lid and Lid's parent must be this very BigChest, not another chest in the
    // room.
    EXPECT_EQ(big->getComponent<Stats>()->target->transform().parent()->parent(), &big->transform())
        << "a reference inside the template resolves in its own copy";
    EXPECT_NE(room->transform().find("Rug/Crate/Chest/Lid"), nullptr) << "one template nested in another's place";
    EXPECT_NE(engine.find("Room/Loop"), nullptr);
    EXPECT_EQ(engine.find("Room/Loop/Loop"), nullptr) << "a template naming itself ends";
    EXPECT_EQ(engine.find("Room/Ghost"), nullptr);
    EXPECT_TRUE(cap.contains(LogLevel::Warning, "misc/NoSuchThing"));
}

struct SeesPose : Component {
    // One static slot that each awake() overwrites, so it has to be read after one instantiate and
    // before the next.
    static inline glm::vec3 seen{0.0f};
    void awake() override { seen = transform().position(); }
};

TEST_F(TemplateTest, PoseIsInPlaceBeforeAwake) {
    ComponentTypes::add<SeesPose>("SeesPose");
    engine.resources().registerTemplateText("misc/Marker", R"({"name": "Marker", "components": [{"type": "SeesPose"}]})");
    auto tmpl = engine.resources().loadTemplate("misc/Marker");
    GameObject& parent = engine.createObject("parent");
    parent.transform().setPosition({0, 5, 0});
    // The given position is in world space although a parent is passed: under a parent at height
    // 5, the local height becomes 2 - 5 = -3. glm::quat takes w first, so (1, 0, 0, 0) is no
    // rotation.
    GameObject* m = engine.instantiate(*tmpl, glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0), &parent.transform());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(SeesPose::seen, glm::vec3(1, 2, 3));
    EXPECT_EQ(m->transform().localPosition(), glm::vec3(1, -3, 3));
    GameObject* copy = engine.instantiate(*m, glm::vec3(7, 0, 0), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(SeesPose::seen, glm::vec3(7, 0, 0));
    EXPECT_EQ(copy->name(), "Marker(Clone)");
}

TEST_F(TemplateTest, SubclassFieldsIncludeTheBaseClassFields) {
    engine.resources().registerTemplateText("npc/Boss",
        R"({"name": "Boss", "components": [{"type": "BossStats", "fields": {"hp": 500, "phase": 3}}]})");
    GameObject* boss = engine.instantiate("npc/Boss");
    ASSERT_NE(boss, nullptr);
    auto* b = boss->getComponent<BossStats>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->hp, 500);
    EXPECT_EQ(b->phase, 3);
    // The object has no separate Stats component; the lookup by base type returns the same
    // BossStats.
    EXPECT_EQ(boss->getComponent<Stats>(), b);   // found as its base class too
    // isExactly() goes by the object's real type, so a BossStats seen through a Stats pointer does
    // not pass.
    EXPECT_FALSE(isExactly<Stats>(static_cast<Stats*>(b)));
    GameObject& viaName = engine.createObject("named");
    // Adding by name gives a pointer to a general component type, so the cast shows that the
    // registered type was really built.
    EXPECT_NE(dynamic_cast<BossStats*>(viaName.addComponent("BossStats")), nullptr);
    EXPECT_EQ(viaName.getComponent("BossStats"), viaName.getComponent<BossStats>());
}

TEST_F(TemplateTest, MalformedTemplatesAreRefusedWholeAndBadFieldsWarned) {
    LogCapture cap;
    EXPECT_FALSE(engine.resources().registerTemplateText("misc/Bad", "{not json"));
    // This text parses, but a child has a number for its name. One bad node deep in the tree is
    // enough to refuse the whole template, and nothing stays registered under the path.
    EXPECT_FALSE(engine.resources().registerTemplateText("misc/Bad", R"({"children": [{"name": 5}]})"));
    EXPECT_EQ(engine.resources().loadTemplate("misc/Bad"), nullptr);
    // Faults inside components are milder than faults in the tree: registration succeeds, hp keeps
    // 10 because "many" is no number, the integer 3 is accepted for a float, and the unknown
    // component is left out.
    ASSERT_TRUE(engine.resources().registerTemplateText("misc/Odd",
        R"({"name": "Odd", "components": [{"type": "Stats", "fields": {"hp": "many", "speed": 3}},
                                           {"type": "Unknown"}]})"));
    GameObject* odd = engine.instantiate("misc/Odd");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->getComponent<Stats>()->hp, 10);   // left at its default
    EXPECT_FLOAT_EQ(odd->getComponent<Stats>()->speed, 3.0f);
    EXPECT_EQ(odd->components().size(), 1u);
    EXPECT_TRUE(cap.contains(LogLevel::Warning, "hp"));
    EXPECT_TRUE(cap.contains(LogLevel::Warning, "Unknown"));
}

TEST_F(TemplateTest, PathsLeavingTheResourceFolderAreRefused) {
    // The list covers climbing out directly or from inside a folder, absolute paths, backslashes,
    // drive letters, an empty path and a trailing slash.
    for (const char* p : {"../secret", "/etc/passwd", "misc/../../x", "misc\\x", "", "misc/", "c:/x"})
        EXPECT_FALSE(Resources::isSafePath(p)) << p;
    EXPECT_TRUE(Resources::isSafePath("Marrowby/NewsFeed/NewsFeedUI"));
    EXPECT_EQ(engine.instantiate("../../etc/passwd"), nullptr);
}

TEST_F(TemplateTest, TemplateFromResourceFolderFile) {
    auto dir = std::filesystem::temp_directory_path() / ("marrowby_res_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "npc");
    std::ofstream(dir / "npc" / "Guard.json") << R"({"name": "Guard", "components": [{"type": "Stats", "fields": {"hp": 3}}]})";
    engine.resources().setFolder(dir.string());
    // Resource paths carry no extension; "npc/Guard" stands for npc/Guard.json under the folder.
    EXPECT_TRUE(engine.resources().exists("npc/Guard"));
    EXPECT_FALSE(engine.resources().exists("misc/Guard"));
    GameObject* g = engine.instantiate("npc/Guard");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->getComponent<Stats>()->hp, 3);
    std::filesystem::remove_all(dir);
}

TEST_F(TemplateTest, DataAssetsWithTextAssetFields) {
    // Registered before the asset that refers to it, so the text is there whenever the reference
    // is resolved.
    engine.resources().registerText("misc/testJsonConfig", R"({"url": "127.0.0.1"})");
    // In nlohmann::json, a braced list whose elements are all pairs starting with a string becomes
    // an object, so these nested braces read as keys and values.
    ASSERT_TRUE(engine.resources().registerAsset("misc/DevConfig",
        {{"type", "DevConfig"}, {"fields", {{"isTestServer", true}, {"overrideServerIp", "10.0.0.1"},
                                            {"testJsonConfig", {{"asset", "misc/testJsonConfig"}}}}}}));
    auto cfg = engine.resources().loadAsset<DevConfig>("misc/DevConfig");
    ASSERT_TRUE(cfg);
    EXPECT_TRUE(cfg->isTestServer);
    EXPECT_EQ(cfg->overrideServerIp, "10.0.0.1");
    ASSERT_TRUE(cfg->testJsonConfig);
    EXPECT_EQ(cfg->testJsonConfig->text, R"({"url": "127.0.0.1"})");
    // Both shared pointers must be equal, so a change made through one holder is seen by the
    // others.
    EXPECT_EQ(engine.resources().loadAsset<DevConfig>("misc/DevConfig"), cfg);   // loaded once

    engine.resources().registerTemplateText("misc/ZELUtil",
        R"({"name": "ZELUtil", "components": [{"type": "Holder", "fields": {"devConfig": {"asset": "misc/DevConfig"}}}]})");
    GameObject* u = engine.instantiate("misc/ZELUtil");
    // A component field that names the asset gets that same shared instance, not a copy of its
    // own.
    EXPECT_EQ(u->getComponent<Holder>()->devConfig, cfg);
}

} // namespace
