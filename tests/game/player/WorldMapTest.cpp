// The world map: opened from the HUD in a scene without its own map (a fake map), zoomed, panned, its quest
// markers, label scaling, and closed by travel.

#include "PlayerFixture.h"

#include "quests/NewQuest.h"
#include "ui/Map.h"

#include <engine/world/Camera.h>
#include <ui/Canvas.h>
#include <ui/Toolkit.h>

namespace playertest {
namespace {

using game::Map;
using game::MapCam;

class WorldMap : public PlayerTest {
protected:
    WorldMap() {
        auto& arrow = eng.createObject("MapArrow", &player->transform());
        arrow.transform().setLocalScale({2, 2, 2});
        game::ZELUtil::inputable = true;
    }
    MapCam* open(const char* scene = "Cellar", std::function<void()> inScene = nullptr) {
        enter(scene);
        if (inScene) inScene();
        game::ZELUtil::inputable = true;
        player->showMap();
        for (int i = 0; i < 4; ++i) eng.step(0.02);
        engine::GameObject* panel = eng.find(MapCam::OBJECT_NAME);
        return panel ? panel->getComponent<MapCam>() : nullptr;
    }
    engine::Camera& cam(MapCam& m) { return *m.mapCamera; }
    int layerOf(const char* object) { return eng.find(object) ? eng.find(object)->layer() : -1; }
    int layer(const char* name) { return eng.layers().nameToLayer(name); }
};

TEST_F(WorldMap, AMapOpenedIndoorsIsAFakeMapCentredOnTheCentreMarkForGood) {
    MapCam* m = open();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->isFakeMap);
    ASSERT_TRUE(m->map);
    EXPECT_TRUE(m->map->gameObject().activeInHierarchy());
    EXPECT_FLOAT_EQ(cam(*m).orthographicSize, 10000.0f);
    EXPECT_EQ(m->map->cullingMasks, std::vector<std::string>{"map"});
    EXPECT_EQ(cam(*m).cullingMask, 1 << layer("map"));
    EXPECT_FALSE(eng.find("HUD_Canvas")->getComponent<ui::GraphicRaycaster>()->enabled());
    EXPECT_NE(player->transform().find("MapArrow")->gameObject().activeSelf(), false);
    EXPECT_EQ(logCount("questMarker=="), 1);
    // No quest: every marker is hidden.
    EXPECT_EQ(layerOf("BD_GymMark"), layer("hidden"));

    m->closeMap();
    for (int i = 0; i < 3; ++i) eng.step(0.02);
    EXPECT_EQ(eng.find(MapCam::OBJECT_NAME), nullptr);
    EXPECT_TRUE(eng.find("HUD_Canvas")->getComponent<ui::GraphicRaycaster>()->enabled());
    EXPECT_FALSE(player->transform().find("MapArrow")->gameObject().activeSelf());
    // The map scene stays loaded and its map hidden; the next opening still draws no arrow.
    player->showMap();
    for (int i = 0; i < 3; ++i) eng.step(0.02);
    MapCam* again = eng.find(MapCam::OBJECT_NAME)->getComponent<MapCam>();
    EXPECT_EQ(openScenesNamed(Map::MAP_SCENE), 1);
    EXPECT_EQ(cam(*again).cullingMask, 1 << layer("map"));
}

TEST_F(WorldMap, ZoomGoesByAFifthAndStopsAtItsLimitsAndMarkersFollowTheScale) {
    MapCam* m = open();
    ASSERT_NE(m, nullptr);
    cam(*m).orthographicSize = 300;
    std::vector<float> sizes;
    for (int i = 0; i < 12; ++i) {
        m->zoomIn();
        sizes.push_back(cam(*m).orthographicSize);
    }
    EXPECT_FLOAT_EQ(sizes[0], 240);
    EXPECT_FLOAT_EQ(sizes[1], 192);
    EXPECT_FLOAT_EQ(sizes[2], 153.6f);
    EXPECT_FLOAT_EQ(sizes[3], 122.88f);
    EXPECT_NEAR(sizes.back(), 40.2653f, 1e-3f);   // the first size at or below 50, then no more
    EXPECT_EQ(sizes[8], sizes.back());
    cam(*m).orthographicSize = 800;
    m->zoomOut();
    m->zoomOut();
    EXPECT_FLOAT_EQ(cam(*m).orthographicSize, 960);

    cam(*m).orthographicSize = 150;
    m->refreshScale();
    EXPECT_FLOAT_EQ(eng.find("BD_GymMark")->transform().localScale().x, 7.5f);
    // The arrow's first scaling took its scale (2) as the base: half of it at size 150.
    EXPECT_FLOAT_EQ(player->transform().find("MapArrow")->localScale().x, 1.0f);
    // Labels follow the zoom below three times the opening size, times the number their name carries.
    EXPECT_FLOAT_EQ(eng.find("School_2")->transform().localScale().x, 150.0f);
    EXPECT_FLOAT_EQ(eng.find("Gym")->transform().localScale().x, 75.0f);
    m->toggleLabels();
    EXPECT_FALSE(eng.find("Gym")->getComponent<ui::UILabel>()->enabled());
}

TEST_F(WorldMap, QuestMarkersShowTheQuestsScenesButNotTheOneThePlayerIsIn) {
    game::NewQuest* active = nullptr;
    MapCam* m = open("BD_Gym", [&] {
        active = &eng.createObject("ActiveQuest").addComponent<game::NewQuest>();
        active->state = game::NewQuest::State::ACCEPTED;
        active->location = "BD_Gym|Clubhouse";
    });
    game::NewQuest& quest = *active;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(layerOf("ClubhouseMark"), layer("map"));
    EXPECT_EQ(layerOf("BD_GymMark"), layer("hidden"));
    EXPECT_EQ(layerOf("BD_HomeBaseMark"), layer("hidden"));
    // A fake map in a scene with its own marker centres there at the opening size.
    EXPECT_FLOAT_EQ(cam(*m).orthographicSize, 300);
    const glm::vec3 gym = eng.find("BD_GymMark")->transform().position();
    EXPECT_NEAR(m->transform().position().x, gym.x, 1e-3f);
    EXPECT_NEAR(m->transform().position().z, gym.z, 1e-3f);

    quest.location = "Clubhouse";
    eng.find("map")->getComponent<Map>()->showQuestMarkers();
    EXPECT_EQ(layerOf("ClubhouseMark"), layer("map"));
    EXPECT_EQ(layerOf("BD_GymMark"), layer("hidden"));
}

TEST_F(WorldMap, LeavingTheSceneClosesTheMapAndDropsItsListener) {
    MapCam* m = open();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(player->goingToScene.size(), 1u);
    player->goingToScene.emit();
    for (int i = 0; i < 3; ++i) eng.step(0.02);
    EXPECT_EQ(eng.find(MapCam::OBJECT_NAME), nullptr);
    EXPECT_TRUE(player->goingToScene.empty());
}

TEST_F(WorldMap, PanningStopsOneStepBeyondItsLimitOnEitherAxis) {
    MapCam* m = open();
    ASSERT_NE(m, nullptr);
    auto* pan = m->gameObject().getComponentInChildren<game::PanObject>(true);
    ASSERT_NE(pan, nullptr);
    cam(*m).orthographicSize = 100;
    engine::Transform& moved = pan->target->transform();
    pan->startPosition = moved.position();
    const glm::vec3 start = pan->startPosition;
    pan->speed = 1;
    for (int i = 0; i < 10; ++i) pan->pan(2, 0);   // 200 a step: 600 is one step beyond 500
    EXPECT_FLOAT_EQ(moved.position().x - start.x, 600);
    pan->pan(0, 1);   // no move in x: z is free
    EXPECT_FLOAT_EQ(moved.position().z - start.z, 100);
    pan->pan(2, 1);   // x beyond its limit in the drag's direction: neither axis moves
    EXPECT_FLOAT_EQ(moved.position().z - start.z, 100);
    pan->pan(-2, 0);
    EXPECT_FLOAT_EQ(moved.position().x - start.x, 400);
}

TEST(MapLabels, ScaleNumberAfterTheFirstUnderscore) {
    engine::Engine eng;
    engine::LogCapture log;
    struct Case { const char* name; int m; bool error; };
    const Case cases[] = {{"School_2", 2, false}, {"Gym", 1, false}, {"Park_12_north", 12, false},
                          {"Bad_x", 1, true}, {"Trail_", 1, true}};
    for (const Case& c : cases) {
        const std::size_t before = log.lines().size();
        EXPECT_EQ(Map::labelMultiplier(c.name), c.m) << c.name;
        EXPECT_EQ(log.lines().size() > before, c.error) << c.name;
    }
}

} // namespace
} // namespace playertest
