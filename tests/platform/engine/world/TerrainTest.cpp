// Terrain height, normal and steepness from sample data.
#include "engine/Engine.h"
#include "engine/world/Physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace engine;

namespace {

// Three rows cover 100 m along v, so they sit at v = 0, 0.5 and 1, 50 m apart. v = 0.25 is halfway
// from 0 to 10, giving 5, and v = 0.75 halfway from 10 to 60, giving 35.
TEST(Terrain, HeightAndSteepnessFollowTheSamples) {
    Engine e;
    // The y of 5 matters in the last check: sampleHeight gives 5 at a spot whose local height is
    // 5, so the object's own height is not added in.
    auto* land = e.build({{"name", "land"},
                          {"position", {100, 5, 200}},
                          {"components", {{{"type", "Terrain"},
                                           {"fields", {{"size", {100, 600, 100}},
                                                       // rows along v; a ramp rising 10 m over the first half,
                                                       // then a 45-degree climb of 50 m over the second
                                                       {"heights", {{0, 0, 0}, {10, 10, 10}, {60, 60, 60}}}}}}}}});
    ASSERT_TRUE(land);
    auto* t = land->getComponent<Terrain>();
    ASSERT_TRUE(t);
    const float shallow = glm::degrees(std::atan(10.0f / 50.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float u, v, height, steepness;
    };
    // v = 0.5 lies on the row both slopes share and expects 45 degrees, so steepness there comes
    // from the cell ahead. At v = 1 there is none ahead and the last cell counts.
    for (const Case& c : {Case{0.0f, 0.0f, 0.0f, shallow}, Case{0.5f, 0.25f, 5.0f, shallow}, Case{0.9f, 0.5f, 10.0f, 45.0f},
                          Case{0.3f, 0.75f, 35.0f, 45.0f}, Case{1.0f, 1.0f, 60.0f, 45.0f},
                          // outside the terrain the edge holds; a NaN reads as the first sample
                          Case{-1.0f, 2.0f, 60.0f, 45.0f}, Case{nan, nan, 0.0f, shallow}}) {
        EXPECT_NEAR(t->getInterpolatedHeight(c.u, c.v), c.height, 1e-3f) << c.u << "," << c.v;
        EXPECT_NEAR(t->getSteepness(c.u, c.v), c.steepness, 1e-2f) << c.u << "," << c.v;
    }
    // On the 45-degree climb the slope is 1, so the normal is (0, 1, -1) divided by the square
    // root of 2.
    glm::vec3 n = t->getInterpolatedNormal(0.5f, 0.75f);
    EXPECT_NEAR(n.y, std::sqrt(0.5f), 1e-4f);
    EXPECT_LT(n.z, 0.0f) << "the normal leans away from the climb";
    // A world point is measured from the terrain's position.
    EXPECT_NEAR(t->sampleHeight({150, 0, 225}), 5.0f, 1e-3f);
}

// Columns run along u: 0 to 10 over 10 m is 45 degrees, and u = 0.2 reads 2 at whatever v, since
// both rows are equal.
TEST(Terrain, ASlopeAcrossUAndAFlatTerrain) {
    Engine e;
    auto& go = e.createObject("land");
    auto& t = go.addComponent<Terrain>();
    t.size = {10, 100, 10};
    t.heights = {{0, 10}, {0, 10}};
    EXPECT_NEAR(t.getSteepness(0.5f, 0.5f), 45.0f, 1e-3f);
    EXPECT_NEAR(t.getInterpolatedHeight(0.2f, 0.9f), 2.0f, 1e-4f);

    // Without samples, surfaceHeight alone gives a level ground.
    t.heights.clear();
    t.surfaceHeight = 3.0f;
    EXPECT_FLOAT_EQ(t.getInterpolatedHeight(0.7f, 0.1f), 3.0f);
    EXPECT_FLOAT_EQ(t.getSteepness(0.7f, 0.1f), 0.0f);
    EXPECT_FLOAT_EQ(t.sampleHeight({4, 0, 4}), 3.0f);

    // One sample: level at its height.
    t.heights = {{7}};
    EXPECT_FLOAT_EQ(t.getInterpolatedHeight(0.4f, 0.4f), 7.0f);
    EXPECT_FLOAT_EQ(t.getSteepness(0.4f, 0.4f), 0.0f);
}

TEST(Terrain, RaggedRowsAreReadSafelyWithAWarning) {
    Engine e;
    // The capture has to be in place before build, as the warning is expected by the time build
    // returns.
    LogCapture log;
    auto* land = e.build(nlohmann::json::parse(R"({"name": "land", "components": [{"type": "Terrain",
        "fields": {"size": [10, 10, 10], "heights": [[1, 2, 3], [4], []]}}]})"));
    ASSERT_TRUE(land);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "Terrain land: height rows differ in length"));
    auto* t = land->getComponent<Terrain>();
    // With three rows these values of v land on each of them, the short and the empty one
    // included.
    for (float u : {0.0f, 0.5f, 1.0f})
        for (float v : {0.0f, 0.5f, 1.0f}) {
            EXPECT_TRUE(std::isfinite(t->getInterpolatedHeight(u, v)));
            EXPECT_TRUE(std::isfinite(t->getSteepness(u, v)));
        }
}

} // namespace
