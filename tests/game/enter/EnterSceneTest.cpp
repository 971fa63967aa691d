// The intro key of a user name and the choice of the scene to resume in.
#include "engine/Prefs.h"
#include "net/GameStart.h"
#include "net/GameStartEnter.h"

#include <gtest/gtest.h>

namespace {

using game::InfirmaryInitializer;
using game::SavedLocation;
namespace enter = game::enter;

TEST(IntroKey, HashOfUserNamesIsTheStoredOne) {
    // Keys on phones were written with these values; odd and even lengths, accents, CJK and a surrogate pair.
    const std::pair<const char*, const char*> table[] = {
        {"", "showIntroz371857150"},
        {"a", "showIntroz372029373"},
        {"ab", "showIntroz1093630535"},
        {"abc", "showIntroz1099313834"},
        {"Marrowby7", "showIntroz-536873896"},
        {"zelgst_guest01", "showIntroz1336376781"},
        {"PlayerOne", "showIntroz1267808343"},
        {"Zo\xC3\xAB Quinn", "showIntroz-1110672073"},
        {"\xE5\x90\x8D\xE5\x89\x8D\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", "showIntroz-1556970533"},
        {"rider\xF0\x9F\x90\x89x", "showIntroz1439280292"},
    };
    for (const auto& [name, key] : table) EXPECT_EQ(enter::introKey(name), key) << name;
}

class SceneChoice : public ::testing::Test {
protected:
    void SetUp() override { InfirmaryInitializer::HOME_BASE_SCENE = InfirmaryInitializer::MALL; }
    void TearDown() override { InfirmaryInitializer::HOME_BASE_SCENE.clear(); }
    engine::Prefs prefs;
};

TEST_F(SceneChoice, ResumesOnlyInAHomeSceneWithItsId) {
    struct Case {
        SavedLocation saved;
        std::string expected;
    };
    const std::string home = InfirmaryInitializer::MALL;
    const Case cases[] = {
        {{"ST_13a", std::nullopt, std::string("s-9")}, "ST_13a"},
        {{"ST_13a", std::nullopt, std::nullopt}, home},            // suite without its id
        {{"BD_3", std::string("b-1"), std::nullopt}, "BD_3"},
        {{"BD_3", std::nullopt, std::string("s-9")}, home},     // building without its id
        {{"Suite01", std::nullopt, std::nullopt}, "Suite01"},
        {{"BD_14", std::string("b-1"), std::nullopt}, home},         // building numbers 13 to 17 are no homes
        {{"BD_Gym", std::string("b-1"), std::nullopt}, home},        // nor is any other "BD_" scene
        {{"OutDoorHigh", std::string("b-1"), std::string("s-9")}, home},  // a world scene, not a home
        {{"MallEast", std::nullopt, std::nullopt}, home},             // the home base itself
        {{"", std::nullopt, std::nullopt}, home},
    };
    for (const Case& c : cases)
        EXPECT_EQ(enter::chooseScene(c.saved, "NoIntroName", true, prefs), c.expected) << c.saved.scene;
}

TEST_F(SceneChoice, HomeBaseFromTheAnswerDrivesTheCorrections) {
    InfirmaryInitializer::HOME_BASE_SCENE = "BD_HomeBase";
    // A home-base scene is replaced by the home base even though it is a building with its id.
    EXPECT_EQ(enter::chooseScene({"BD_HomeBaseRoom", std::string("b-1")}, "n", true, prefs), "BD_HomeBase");
    EXPECT_EQ(enter::chooseScene({"OutDoor"}, "n", true, prefs), "BD_HomeBase");
    EXPECT_FALSE(game::GameStart::isHomeBaseInfirmary());
    InfirmaryInitializer::HOME_BASE_SCENE = InfirmaryInitializer::SCHOOL_INFIRMARY;
    EXPECT_TRUE(game::GameStart::isHomeBaseInfirmary());
    InfirmaryInitializer::HOME_BASE_SCENE.clear();
    EXPECT_TRUE(game::GameStart::isHomeBaseInfirmary());
}

TEST_F(SceneChoice, IntroOncePerNameOnThisPhone) {
    const SavedLocation saved{"ST_13a", std::nullopt, std::string("s-9")};
    EXPECT_EQ(enter::chooseScene(saved, "FirstPlayer", false, prefs), enter::INTRO_SCENE);
    EXPECT_EQ(prefs.getInt(enter::introKey("FirstPlayer")), 1);
    EXPECT_EQ(enter::chooseScene(saved, "FirstPlayer", false, prefs), "ST_13a");
    EXPECT_EQ(enter::chooseScene(saved, "SecondPlayer", false, prefs), enter::INTRO_SCENE);
}

TEST_F(SceneChoice, SkippedRegistrationWritesNoIntroKey) {
    EXPECT_EQ(enter::chooseScene({"ST_13a", std::nullopt, std::string("s")}, "Skipper", true, prefs), "ST_13a");
    EXPECT_FALSE(prefs.hasKey(enter::introKey("Skipper")));
}

TEST(SavedState, BlankLocationValuesBecomeNone) {
    game::ItemSerializer s;
    s.fromJson(R"({"currentLevel":"ST_A","currentBuildingId":"  ","currentSuiteId":"s-1","currentBlockScene":""})");
    const SavedLocation l = enter::readLocation(s);
    EXPECT_EQ(l.scene, "ST_A");
    EXPECT_FALSE(l.buildingId);
    EXPECT_EQ(l.suiteId, std::optional<std::string>("s-1"));
    EXPECT_FALSE(l.blockScene);
    EXPECT_FALSE(l.buildingScene);
    s.fromJson("not json");
    EXPECT_TRUE(s.table().empty());
    EXPECT_EQ(s.getString("currentLevel"), "");
}

} // namespace
