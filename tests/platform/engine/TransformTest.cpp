/*
 * Checks transform poses, parenting, sibling order and active state against numbers worked out by
 * hand, then a few math helpers. The fixture makes two separate root objects for each test, which
 * links them as it needs. Angles are in degrees, and a yaw of 90 turns forward from +Z to +X.
 */
#include "engine/Engine.h"
#include "engine/Math.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

void expectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public ::testing::Test {
protected:
    // Must stay declared before parent and child: members are initialised in declaration order,
    // and both references are made by calling this engine.
    Engine engine;
    GameObject& parent = engine.createObject("parent");
    GameObject& child = engine.createObject("child");
};

TEST_F(TransformTest, ParentingKeepsWorldPoseOrLocalPose) {
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});
    child.transform().setPosition({10, 0, 5});
    child.transform().setParent(&parent.transform());   // keeps world pose
    expectNear(child.transform().position(), {10, 0, 5});
    // The child is (0, 0, 5) away in world space. The parent's +X points to world -Z, so that is
    // -5 along local X, and the scale of 2 halves it to -2.5.
    expectNear(child.transform().localPosition(), {-2.5f, 0, 0});
    expectNear(child.transform().lossyScale(), {1, 1, 1});
    child.transform().setParent(nullptr, true);
    expectNear(child.transform().position(), {10, 0, 5});

    child.transform().setLocalPosition({1, 0, 0});
    child.transform().setParent(&parent.transform(), false);   // keeps local pose
    expectNear(child.transform().localPosition(), {1, 0, 0});
    expectNear(child.transform().position(), {10, 0, -2});   // +X under a 90 degree yaw points to -Z, scaled by 2
    EXPECT_EQ(&child.transform().root(), &parent.transform());
    EXPECT_EQ(parent.transform().find("child"), &child.transform());
}

TEST_F(TransformTest, AxesEulerOrderAndLookAt) {
    auto& t = parent.transform();
    t.setEulerAngles({0, 90, 0});
    expectNear(t.forward(), {1, 0, 0});
    expectNear(t.right(), {0, 0, -1});
    t.setEulerAngles({30, 45, 60});
    expectNear(t.eulerAngles(), {30, 45, 60}, 1e-3f);
    // z first, then x, then y.
    glm::quat expected = math::angleAxis(45, {0, 1, 0}) * math::angleAxis(30, {1, 0, 0}) * math::angleAxis(60, {0, 0, 1});
    // Compares by the angle between the rotations, since q and -q are the same rotation with
    // different components.
    EXPECT_NEAR(math::angle(t.rotation(), expected), 0.0f, 1e-2f);
    t.setPosition({0, 0, 0});
    t.lookAt(glm::vec3(0, 0, -5));
    expectNear(t.forward(), {0, 0, -1});
    expectNear(t.up(), {0, 1, 0});
    t.lookAt(glm::vec3(0, 0, 0));   // on itself: unchanged
    expectNear(t.forward(), {0, 0, -1});
}

TEST_F(TransformTest, PointsDirectionsAndMoves) {
    auto& t = parent.transform();
    t.setPosition({1, 2, 3});
    t.setEulerAngles({0, 180, 0});
    t.setLocalScale({2, 2, 2});
    // Scale gives (2, 0, 0), the half turn (-2, 0, 0), and adding the position (-1, 2, 3).
    expectNear(t.transformPoint({1, 0, 0}), {-1, 2, 3});
    expectNear(t.inverseTransformPoint({-1, 2, 3}), {1, 0, 0});
    expectNear(t.transformDirection({0, 0, 1}), {0, 0, -1});
    // Own forward is world -Z here, and the step is 1 long despite the scale of 2.
    t.translate({0, 0, 1});   // own axes
    expectNear(t.position(), {1, 2, 2});
    t.translate({0, 0, 1}, Space::World);
    expectNear(t.position(), {1, 2, 3});
    // The offset from the pivot is (1, 0, 0); the quarter turn makes it (0, 0, -1), which lands on
    // (0, 2, 2).
    t.rotateAround({0, 2, 3}, {0, 1, 0}, 90);
    expectNear(t.position(), {0, 2, 2});
}

TEST_F(TransformTest, SiblingsAndCycles) {
    GameObject& a = engine.createObject("a", &parent.transform());
    GameObject& b = engine.createObject("b", &parent.transform());
    b.transform().setAsFirstSibling();
    EXPECT_EQ(parent.transform().child(0), &b.transform());
    EXPECT_EQ(a.transform().siblingIndex(), 1);
    LogCapture cap;
    parent.transform().setParent(&a.transform());   // would make a cycle
    EXPECT_EQ(parent.transform().parent(), nullptr);
    EXPECT_EQ(cap.count(LogLevel::Error), 1);
    EXPECT_EQ(parent.transform().find("a/nothing"), nullptr);
    GameObject& deep = engine.createObject("deep", &a.transform());
    EXPECT_EQ(parent.transform().find("a/deep"), &deep.transform());
}

TEST_F(TransformTest, ActiveStateFollowsTheParent) {
    child.transform().setParent(&parent.transform());
    parent.setActive(false);
    // The child's own flag stays set; just its effective state follows the parent, so detaching it
    // is enough to make it active again.
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    child.transform().setParent(nullptr);
    EXPECT_TRUE(child.activeInHierarchy());
}

TEST(MathTest, HelpersFollowTheGameConventions) {
    // Zero counts as positive, so the result is never 0 here.
    EXPECT_EQ(math::sign(0.0f), 1.0f);
    EXPECT_EQ(math::sign(-0.5f), -1.0f);
    EXPECT_TRUE(math::isIdentity(math::euler(0, 0, 0)));
    EXPECT_NEAR(math::angle(glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)), 90.0f, 1e-4f);
    EXPECT_NEAR(math::signedAngle(glm::vec3(0, 0, 1), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)), 90.0f, 1e-4f);
    // A zero vector has no direction; dividing by its length would give NaN, so zero comes back.
    EXPECT_EQ(math::normalizeSafe(glm::vec3(0)), glm::vec3(0));
    EXPECT_EQ(math::floatText(0.1f), "0.1");
    // Written out in full, where default stream formatting would give 1.23457e+06.
    EXPECT_EQ(math::floatText(1234567.0f), "1234567");
    EXPECT_EQ(math::floatText(-2.5f), "-2.5");
    // Takes the short way across 360: +20, not -340.
    EXPECT_NEAR(math::deltaAngle(350, 10), 20.0f, 1e-4f);
    EXPECT_TRUE(math::isIdentity(math::lookRotation(glm::vec3(0))));
}

} // namespace
