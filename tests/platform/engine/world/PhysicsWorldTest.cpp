/*
 * Exercises the physics world by itself, without engine or components: shapes, settings and bodies
 * go in by hand, and ids come back to refer to them. A step moves the bodies and leaves behind the
 * contact events of that step alone, so a test that wants a history gathers them after each one.
 * Rays, overlaps and character moves answer at once and need no step. The last test compares the
 * world's pair search with a plain check of the pairs one by one.
 */
#include "engine/world/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

using namespace engine;

namespace {

// Keeps the order of the events but drops who took part, for scenes where the kinds say enough.
std::vector<ContactKind> kinds(const PhysicsWorld& w) {
    std::vector<ContactKind> out;
    for (const auto& e : w.events()) out.push_back(e.kind);
    return out;
}

} // namespace

TEST(PhysicsWorld, TriggerEntersOnceStaysThenExitsOnce) {
    PhysicsWorld w;
    ColliderConfig trig;
    trig.trigger = true;
    w.addCollider(WorldShape::sphere({0, 0, 0}, 1.0f), trig);
    ColliderId mover = w.addCollider(WorldShape::sphere({5, 0, 0}, 0.5f));
    std::vector<ContactKind> seen;
    // The radii add up to 1.5: 5.0 is outside, 1.2 enters, 1.0 and 0.0 stay, 3.0 exits, and the
    // second 3.0 must add nothing.
    for (float x : {5.0f, 1.2f, 1.0f, 0.0f, 3.0f, 3.0f}) {
        w.setShape(mover, WorldShape::sphere({x, 0, 0}, 0.5f));
        w.step(0.02f);
        auto k = kinds(w);
        seen.insert(seen.end(), k.begin(), k.end());
    }
    EXPECT_EQ(seen, (std::vector<ContactKind>{ContactKind::TriggerEnter, ContactKind::TriggerStay,
                                               ContactKind::TriggerStay, ContactKind::TriggerExit}));
}

TEST(PhysicsWorld, RemovedOrDisabledColliderLeavesWithoutExit) {
    PhysicsWorld w;
    ColliderConfig trig;
    trig.trigger = true;
    ColliderId t = w.addCollider(WorldShape::sphere({0, 0, 0}, 1.0f), trig);
    ColliderId a = w.addCollider(WorldShape::sphere({0.5f, 0, 0}, 0.5f));
    ColliderId b = w.addCollider(WorldShape::sphere({-0.5f, 0, 0}, 0.5f));
    w.step(0.02f);
    ASSERT_EQ(w.events().size(), 2u);
    w.removeCollider(a);
    // config gives access to the stored settings, so this write counts from the next step on.
    w.config(b).enabled = false;
    w.step(0.02f);
    EXPECT_TRUE(w.events().empty());
    // Switched on again while still inside: a fresh contact.
    w.config(b).enabled = true;
    w.step(0.02f);
    EXPECT_EQ(kinds(w), std::vector<ContactKind>{ContactKind::TriggerEnter});
    (void)t;
}

TEST(PhysicsWorld, SolidsWithoutBodiesDoNotCollideButBodiesDo) {
    PhysicsWorld w;
    // The quaternion is written w first, so {1, 0, 0, 0} means no turn, and the last argument
    // holds half sizes: this floor is 1 thick with its top at 0.
    ColliderId ground = w.addCollider(WorldShape::box({0, -0.5f, 0}, {1, 0, 0, 0}, {10, 0.5f, 10}));
    // Reaches down to y = -0.5 and so overlaps the floor, yet neither has a body and no event may
    // come of it.
    ColliderId wall = w.addCollider(WorldShape::box({0, 0.5f, 0}, {1, 0, 0, 0}, {1, 1, 1}));
    w.step(0.02f);
    EXPECT_TRUE(w.events().empty());
    BodyId ball = w.addBody({.position = {3, 0.5f, 0}});
    ColliderId bc = w.addCollider(WorldShape::sphere({3, 0.5f, 0}, 0.5f));
    // Ties the shape to the body; without it the collider would be one more solid that nothing
    // moves. Body and shape are given the same place to start from.
    w.setBody(bc, ball);
    w.step(0.02f);
    // The ball just rests on the floor and begins at x = 2.5, clear of the wall that ends at 1, so
    // the floor is its one contact.
    ASSERT_EQ(w.events().size(), 1u);
    EXPECT_EQ(w.events()[0].kind, ContactKind::CollisionEnter);
    (void)ground;
    (void)wall;
}

TEST(PhysicsWorld, FallingBodyLandsAndRestsOnGround) {
    PhysicsWorld w;
    w.addCollider(WorldShape::box({0, -0.5f, 0}, {1, 0, 0, 0}, {10, 0.5f, 10}));
    BodyId ball = w.addBody({.position = {0, 3, 0}});
    ColliderId bc = w.addCollider(WorldShape::sphere({0, 3, 0}, 0.5f));
    w.setBody(bc, ball);
    // Counted over the full four seconds: a contact that flickers while the ball settles would
    // show as more enters or as an exit.
    int enters = 0, exits = 0;
    for (int i = 0; i < 200; ++i) {
        w.step(0.02f);
        for (auto& e : w.events()) {
            enters += e.kind == ContactKind::CollisionEnter;
            exits += e.kind == ContactKind::CollisionExit;
        }
    }
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 0);
    EXPECT_NEAR(w.body(ball).position.y, 0.5f, 0.05f);
    EXPECT_NEAR(w.body(ball).velocity.y, 0.0f, 0.5f);
}

TEST(PhysicsWorld, RaycastHitsNearestFirstAndHonoursMaskAndLength) {
    PhysicsWorld w;
    ColliderConfig far, near, hidden;
    far.layer = 0;
    near.layer = 11;
    hidden.layer = 3;
    ColliderId farBox = w.addCollider(WorldShape::box({0, 0, 10}, {1, 0, 0, 0}, {1, 1, 1}), far);
    ColliderId nearSphere = w.addCollider(WorldShape::sphere({0, 0, 5}, 1.0f), near);
    w.addCollider(WorldShape::capsule({0, -1, 2}, {0, 1, 2}, 0.5f), hidden);
    Ray ray{{0, 0, 0}, {0, 0, 1}};
    // Leaves out layer 3, so the capsule in front is passed over. Layer 25 has no collider and
    // serves below for a ray that must miss.
    std::uint32_t mask = layerBit(0) | layerBit(11) | layerBit(25);

    auto hit = w.raycast(ray, 100.0f, mask);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, nearSphere);
    // Centre at 5 less the radius of 1; the normal points back at the start of the ray.
    EXPECT_NEAR(hit->distance, 4.0f, 1e-4f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);

    auto all = w.raycastAll(ray, 100.0f, ALL_LAYERS);
    ASSERT_EQ(all.size(), 3u);
    // The capsule stands at z = 2 with a radius of 0.5. It was added last but has to come first.
    EXPECT_NEAR(all[0].distance, 1.5f, 1e-4f); // the capsule
    EXPECT_EQ(all[1].collider, nearSphere);
    EXPECT_EQ(all[2].collider, farBox);
    EXPECT_NEAR(all[2].point.z, 9.0f, 1e-4f);

    // Just short of the sphere's front at 4.0.
    EXPECT_FALSE(w.raycast(ray, 3.9f, mask));
    EXPECT_FALSE(w.raycast(ray, 100.0f, layerBit(25)));
    // Drawn from the far side towards the origin, so it meets the back face of the box at 10 + 1.
    auto line = w.linecast({0, 0, 20}, {0, 0, 0}, layerBit(0));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->collider, farBox);
    EXPECT_NEAR(line->point.z, 11.0f, 1e-4f);
}

TEST(PhysicsWorld, QueriesSkipTriggersOnRequest) {
    PhysicsWorld w;
    ColliderConfig trig;
    trig.trigger = true;
    w.addCollider(WorldShape::sphere({0, 0, 5}, 1.0f), trig);
    Ray ray{{0, 0, 0}, {0, 0, 1}};
    EXPECT_TRUE(w.raycast(ray, 10.0f));
    EXPECT_FALSE(w.raycast(ray, 10.0f, ALL_LAYERS, QueryTriggers::Ignore));
    // Changes the default only: a query that states its own choice, as the two below do, is not
    // affected.
    w.queriesHitTriggers = false;
    EXPECT_FALSE(w.raycast(ray, 10.0f));
    // The centres are 1.5 apart: radii of 1 and 1 reach each other, 0.4 and 1 fall 0.1 short.
    EXPECT_EQ(w.overlapSphere({0, 0, 3.5f}, 1.0f, ALL_LAYERS, QueryTriggers::Collide).size(), 1u);
    EXPECT_TRUE(w.overlapSphere({0, 0, 3.5f}, 0.4f, ALL_LAYERS, QueryTriggers::Collide).empty());
}

TEST(PhysicsWorld, ShapePairsOverlapAsExpected) {
    struct Case {
        const char* name;
        WorldShape a, b;
        bool touch;
    };
    // Turned by 45 degrees, a box of half size 1 reaches 1.414 along x instead of 1. With a
    // straight box beside it, contact ends at 2.414, which is why the box cases use 2.5 and 2.3.
    glm::quat rot45 = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
    // The sphere near the corner is the telling miss: its bounds overlap those of the box, but the
    // edge is 0.707 away and its radius is 0.6.
    std::vector<Case> cases{
        {"spheres apart", WorldShape::sphere({0, 0, 0}, 1), WorldShape::sphere({2.1f, 0, 0}, 1), false},
        {"spheres touching", WorldShape::sphere({0, 0, 0}, 1), WorldShape::sphere({1.9f, 0, 0}, 1), true},
        {"capsule side", WorldShape::capsule({0, -1, 0}, {0, 1, 0}, 0.5f), WorldShape::sphere({0.9f, 0.8f, 0}, 0.5f), true},
        {"capsule above tip", WorldShape::capsule({0, -1, 0}, {0, 1, 0}, 0.5f), WorldShape::sphere({0, 2.2f, 0}, 0.5f), false},
        {"sphere near box corner", WorldShape::sphere({1.5f, 1.5f, 0}, 0.6f), WorldShape::box({0, 0, 0}, {1, 0, 0, 0}, {1, 1, 1}), false},
        {"sphere in box face", WorldShape::sphere({1.4f, 0, 0}, 0.6f), WorldShape::box({0, 0, 0}, {1, 0, 0, 0}, {1, 1, 1}), true},
        {"sphere deep in box", WorldShape::sphere({0.1f, 0, 0}, 0.1f), WorldShape::box({0, 0, 0}, {1, 0, 0, 0}, {1, 1, 1}), true},
        {"rotated box corner reaches", WorldShape::box({0, 0, 0}, rot45, {1, 1, 1}), WorldShape::sphere({1.6f, 0, 0}, 0.3f), true},
        {"boxes apart", WorldShape::box({0, 0, 0}, {1, 0, 0, 0}, {1, 1, 1}), WorldShape::box({2.5f, 0, 0}, rot45, {1, 1, 1}), false},
        {"boxes overlap", WorldShape::box({0, 0, 0}, {1, 0, 0, 0}, {1, 1, 1}), WorldShape::box({2.3f, 0, 0}, rot45, {1, 1, 1}), true},
        {"lying capsule on box", WorldShape::capsule({-3, 1.4f, 0}, {3, 1.4f, 0}, 0.5f), WorldShape::box({0, 0, 0}, {1, 0, 0, 0}, {1, 1, 1}), true},
    };
    for (const auto& c : cases) {
        // Asked both ways round, since the order of the arguments may change the path taken but
        // not the answer; only the normal has to turn about, hence a dot product of -1.
        auto ab = shapeContact(c.a, c.b);
        auto ba = shapeContact(c.b, c.a);
        EXPECT_EQ(ab.has_value(), c.touch) << c.name;
        EXPECT_EQ(ba.has_value(), c.touch) << c.name;
        if (ab && ba) {
            EXPECT_NEAR(glm::dot(ab->normal, ba->normal), -1.0f, 1e-3f) << c.name;
        }
    }
}

TEST(PhysicsWorld, CharacterBecomesGroundedAfterLanding) {
    PhysicsWorld w;
    w.addCollider(WorldShape::box({0, -0.5f, 0}, {1, 0, 0, 0}, {50, 0.5f, 50}));
    ColliderConfig cc;
    cc.controller = true;
    ColliderId me = w.addCollider(WorldShape::capsule({0, 5.5f, 0}, {0, 6.5f, 0}, 0.5f), cc);
    float vy = 0.0f;
    std::vector<bool> grounded;
    for (int i = 0; i < 60; ++i) {
        vy -= 70.0f * 0.02f;
        auto r = w.moveCharacter(me, {0.1f, vy * 0.02f, 0});
        // Stops the speed from piling up while standing; the next round starts from zero again.
        if (r.grounded) vy = 0.0f;
        grounded.push_back(r.grounded);
    }
    EXPECT_FALSE(grounded.front());
    EXPECT_TRUE(grounded.back());
    // a is the lower end of the capsule's inner line, so it rests one radius above the floor.
    EXPECT_NEAR(w.shape(me).a.y, 0.5f, 1e-3f); // the capsule's foot rests on the surface
    EXPECT_NEAR(w.shape(me).center.x, 6.0f, 1e-3f);
    // Walking on flat ground keeps the flag.
    EXPECT_TRUE(w.moveCharacter(me, {0.1f, 0, 0}).grounded);
    // A wall stops the walk.
    w.addCollider(WorldShape::box({8, 1, 0}, {1, 0, 0, 0}, {0.5f, 2, 5}));
    // Forty moves of 0.2 would go well past the wall. Its face is at 7.5, and the radius of 0.5
    // holds the centre at 7.0.
    for (int i = 0; i < 40; ++i) w.moveCharacter(me, {0.2f, -0.01f, 0});
    EXPECT_NEAR(w.shape(me).center.x, 7.0f, 1e-3f);
}

TEST(PhysicsWorld, ForcesFollowTheirModesAndConstraints) {
    PhysicsWorld w;
    w.gravity = {0, 0, 0};
    BodyId b = w.addBody({.mass = 2.0f});
    w.addForce(b, {4, 0, 0}, ForceMode::Impulse);
    // An impulse acts at once and is divided by the mass: 4 / 2.
    EXPECT_FLOAT_EQ(w.body(b).velocity.x, 2.0f);
    w.addForce(b, {0, 0, 100}, ForceMode::Force); // one step only
    w.step(0.02f);
    // 100 * 0.02 / 2 = 1. The force is used up by this step, so the second step leaves the speed
    // as it is.
    EXPECT_FLOAT_EQ(w.body(b).velocity.z, 1.0f);
    w.step(0.02f);
    EXPECT_FLOAT_EQ(w.body(b).velocity.z, 1.0f);
    w.body(b).constraints = FREEZE_POSITION_X | FREEZE_POSITION_Z | FREEZE_ROTATION;
    // VelocityChange takes no account of the mass, so y gets the full 5. The frozen axes lose the
    // speeds of 2 and 1 they had, and the torque comes to nothing.
    w.addForce(b, {0, 5, 0}, ForceMode::VelocityChange);
    w.addTorque(b, {0, 1, 0}, ForceMode::Impulse);
    w.step(0.02f);
    EXPECT_EQ(w.body(b).velocity, glm::vec3(0, 5, 0));
    EXPECT_EQ(w.body(b).angularVelocity, glm::vec3(0));
    w.body(b).isKinematic = true;
    w.addForce(b, {9, 9, 9}, ForceMode::Impulse);
    EXPECT_EQ(w.body(b).velocity, glm::vec3(0, 5, 0));
}

TEST(PhysicsWorld, IgnoredLayerPairsNeitherPushNorTouchButRaysStillSeeThem) {
    PhysicsWorld w;
    w.addCollider(WorldShape::box({0, -0.5f, 0}, {1, 0, 0, 0}, {50, 0.5f, 50}));
    ColliderConfig cc;
    cc.controller = true;
    cc.layer = 10;
    ColliderId me = w.addCollider(WorldShape::capsule({0, 0.5f, 0}, {0, 1.5f, 0}, 0.5f), cc);
    // Another character standing on the very spot, then a post further on.
    ColliderConfig other;
    other.layer = 10;
    const ColliderId standing = w.addCollider(WorldShape::capsule({0, 0.5f, 0.2f}, {0, 1.5f, 0.2f}, 0.5f), other);
    ColliderConfig post;
    post.layer = 0;
    w.addCollider(WorldShape::capsule({0, 0.5f, 4}, {0, 1.5f, 4}, 0.5f), post);

    w.ignoreLayerCollision(10, 10, true);
    EXPECT_FALSE(w.layersCollide(10, 10));
    EXPECT_TRUE(w.layersCollide(10, 0));
    for (int i = 0; i < 10; ++i) w.moveCharacter(me, {0, 0, 0.2f});
    // Ten moves of 0.2, although the walk began inside another capsule.
    EXPECT_NEAR(w.shape(me).center.z, 2.0f, 1e-3f) << "walked out of the other character unhindered";
    // Set on top of the walker again, so that the step has an overlapping pair it could report.
    w.setShape(standing, WorldShape::capsule({0, 0.5f, 2}, {0, 1.5f, 2}, 0.5f));
    w.step(0.02f);
    for (const auto& e : w.events()) EXPECT_FALSE(e.a == standing || e.b == standing) << "no contact event for the pair";
    for (int i = 0; i < 20; ++i) w.moveCharacter(me, {0, 0, 0.2f});
    // Twenty moves would lead from 2 to 6; the post at 4 stops the walker two radii short of it.
    EXPECT_NEAR(w.shape(me).center.z, 3.0f, 1e-3f) << "the post on another layer still stops it";
    // Layer 10 is ignored against itself between colliders, but a query looks at its mask alone.
    const auto hit = w.raycast(Ray{{0, 1, -5}, {0, 0, 1}}, 100.0f, layerBit(10), QueryTriggers::UseGlobal);
    ASSERT_TRUE(hit);

    // Taken back, the pair pushes again.
    w.ignoreLayerCollision(10, 10, false);
    w.addCollider(WorldShape::capsule({0, 0.5f, 3.5f}, {0, 1.5f, 3.5f}, 0.4f), other);
    // A move of zero still resolves overlaps. The new capsule is 0.5 away while the radii add up
    // to 0.9, so the walker is pushed back.
    w.moveCharacter(me, {0, 0, 0.0f});
    EXPECT_LT(w.shape(me).center.z, 3.0f);
}

// The broad phase against every pair tested by hand: small shapes on and across cell edges, boxes that span
// several cells, a floor wider than any grid run, negative coordinates. Each touching pair enters exactly
// once; solids without a body never meet, a moving solid meets within the contact skin.
TEST(PhysicsWorld, BroadPhaseFindsEveryTouchingPairOnce) {
    PhysicsWorld w;
    std::vector<WorldShape> shapes;
    std::vector<ColliderConfig> configs;
    // A fixed seed and a generator of its own give the same scene in each run. The multiplication
    // wraps around in 32 bits, and the top 24 of them fit a float exactly, so values lie from 0 up
    // to but not including 1.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    // The comparison below takes the position in shapes for the index of the collider, so
    // everything must enter the world through here, in order.
    auto add = [&](const WorldShape& s, bool trigger) {
        ColliderConfig c;
        c.trigger = trigger;
        shapes.push_back(s);
        configs.push_back(c);
        return w.addCollider(s, c);
    };
    add(WorldShape::box({0, -1, 0}, {1, 0, 0, 0}, {200, 1, 200}), false); // the floor
    for (int i = 0; i < 300; ++i) {
        glm::vec3 c{next() * 40 - 20, next() * 2 - 0.5f, next() * 40 - 20};
        if (i % 7 == 0) c.x = std::round(c.x / 2) * 2; // on a cell edge
        const bool trigger = i % 3 != 0;
        if (i % 5 == 0) add(WorldShape::box(c, {1, 0, 0, 0}, {next() * 3 + 0.1f, 0.5f, next() * 3 + 0.1f}), trigger);
        else add(WorldShape::sphere(c, next() * 0.8f + 0.05f), trigger);
    }
    // A body resting a hair above the floor: within the skin, not overlapping.
    BodyId body = w.addBody({.position = {3.3f, 0.5049f, -7.1f}, .useGravity = false});
    ColliderId resting = add(WorldShape::sphere({3.3f, 0.5049f, -7.1f}, 0.5f), false);
    w.setBody(resting, body);
    // No time passes: contacts are looked for, but nothing moves, so the shapes kept here still
    // match those in the world.
    w.step(0.0f);

    std::vector<std::pair<std::uint32_t, std::uint32_t>> expected, seen;
    for (std::uint32_t i = 0; i < shapes.size(); ++i)
        for (std::uint32_t j = i + 1; j < shapes.size(); ++j) {
            const bool trigger = configs[i].trigger || configs[j].trigger;
            const bool moving = j == resting.index || i == resting.index;
            // Two solids meet only if one of them has a body, and just the resting sphere does.
            if (!trigger && !moving) continue;
            Bounds a = shapes[i].bounds(), b = shapes[j].bounds();
            if (a.min.x > b.max.x || b.min.x > a.max.x) continue;
            // Solids also count as touching within the skin, so the bounds must be widened or this
            // quick check would drop pairs that the exact one accepts.
            if (!trigger) a.expand(w.contactSkin * 2.0f);
            if (!a.intersects(b)) continue;
            if (shapeContact(shapes[i], shapes[j], trigger ? 0.0f : w.contactSkin)) expected.emplace_back(i, j);
        }
    for (const auto& e : w.events()) {
        ASSERT_TRUE(e.kind == ContactKind::TriggerEnter || e.kind == ContactKind::CollisionEnter);
        // An event may name its two colliders in either order; the smaller index goes first, as in
        // the list built above.
        seen.emplace_back(std::min(e.a.index, e.b.index), std::max(e.a.index, e.b.index));
    }
    EXPECT_EQ(seen, expected); // both in pair order, no pair twice
    // The floor was added first and has index 0. This is the contact across the gap, and the one
    // between the largest shape and a small one.
    EXPECT_NE(std::find(seen.begin(), seen.end(), std::make_pair(0u, resting.index)), seen.end());
    // Makes sure that the scattered shapes really gave the search something to find.
    EXPECT_GT(expected.size(), 50u);
}
