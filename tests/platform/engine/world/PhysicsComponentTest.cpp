/*
 * Tests colliders, bodies and controllers as components on engine objects, from a change of
 * transform through the step or query to the contact hooks. Most scenes are built from the sphere
 * helper, moved by hand or by a body, stepped, and then judged by the lines a log component
 * gathered. Moves of an object have to reach the physics side before a step or a query answers,
 * and several tests exist to pin down just when that happens. Sizes and distances are chosen so
 * that a contact is clearly made or clearly missed.
 */
#include "engine/Engine.h"
#include "engine/world/Physics.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Keeps contacts in the order they arrive, named after the other object. Stays come with every
// step of a lasting contact, so they are counted instead of logged and the expected lists stay
// short.
struct ContactLog : Component {
    std::vector<std::string> lines;
    void onTriggerEnter(Collider& other) override { lines.push_back("enter " + other.gameObject().name()); }
    void onTriggerExit(Collider& other) override { lines.push_back("exit " + other.gameObject().name()); }
    void onCollisionEnter(const Collision& c) override { lines.push_back("hit " + c.gameObject->name()); }
    int stays = 0;
    void onTriggerStay(Collider&) override { ++stays; }
};

// Places the object in the world while it has no parent. A caller that hangs it under something
// later decides whether that place is kept (setParent with one argument) or taken as local to the
// parent (with false).
GameObject& sphere(Engine& e, const char* name, glm::vec3 at, float radius, bool trigger = false) {
    GameObject& go = e.createObject(name);
    go.transform().setPosition(at);
    auto& c = go.addComponent<SphereCollider>();
    c.radius = radius;
    c.isTrigger = trigger;
    return go;
}

} // namespace

TEST(PhysicsComponents, TriggerReportsEnterAndExitOncePerContactToBothSides) {
    Engine e;
    // The same as the frame time used below, so one engine step makes one physics step.
    e.setFixedDeltaTime(0.02);
    GameObject& zone = sphere(e, "zone", {0, 0, 0}, 1.0f, true);
    auto& zoneLog = zone.addComponent<ContactLog>();
    GameObject& walker = sphere(e, "walker", {-5, 0, 0}, 0.5f);
    auto& walkerLog = walker.addComponent<ContactLog>();
    for (int i = 0; i < 100; ++i) {
        // The walk goes from -5 to 4.9 in steps of 0.1. The radii add up to 1.5, so the spheres
        // touch for about 29 steps in the middle, well over the 10 stays asked for. Neither object
        // has a body; a trigger does not need one.
        walker.transform().setPosition({-5.0f + i * 0.1f, 0, 0});
        e.step(0.02);
    }
    EXPECT_EQ(zoneLog.lines, (std::vector<std::string>{"enter walker", "exit walker"}));
    EXPECT_EQ(walkerLog.lines, (std::vector<std::string>{"enter zone", "exit zone"}));
    EXPECT_GT(zoneLog.stays, 10);
}

TEST(PhysicsComponents, DisabledOrDestroyedColliderSendsNoExit) {
    Engine e;
    GameObject& zone = sphere(e, "zone", {0, 0, 0}, 2.0f, true);
    auto& log = zone.addComponent<ContactLog>();
    GameObject& a = sphere(e, "a", {0.5f, 0, 0}, 0.5f);
    GameObject& b = sphere(e, "b", {-0.5f, 0, 0}, 0.5f);
    e.step(0.02);
    // One contact ends by disabling and the other by destroying. Both must vanish silently, so
    // after 0.2 s the log still holds the two enters alone.
    a.getComponent<SphereCollider>()->setEnabled(false);
    e.destroy(&b);
    e.runFor(0.2, 0.02);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"enter a", "enter b"}));
    // Nobody moved meanwhile, but the old contact was forgotten, so this counts as a new enter.
    a.getComponent<SphereCollider>()->setEnabled(true);
    e.step(0.02);
    EXPECT_EQ(log.lines.back(), "enter a");
}

TEST(PhysicsComponents, FallingBodyHitsGroundOnceAndComesToRest) {
    Engine e;
    GameObject& ground = e.createObject("ground");
    ground.addComponent<BoxCollider>().size = {20, 1, 20};
    // One unit thick and centred at -0.5, which puts the top at y = 0; the unit crate then rests
    // with its centre at 0.5.
    ground.transform().setPosition({0, -0.5f, 0});
    GameObject& crate = e.createObject("crate");
    crate.transform().setPosition({0, 4, 0});
    crate.addComponent<BoxCollider>();
    auto& body = crate.addComponent<Rigidbody>();
    auto& log = crate.addComponent<ContactLog>();
    e.runFor(3.0, 0.02);
    // A single line over three seconds also shows that settling on the ground does not break the
    // contact and make it again.
    EXPECT_EQ(log.lines, std::vector<std::string>{"hit ground"});
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(body.velocity().y, 0.0f, 0.3f);
    // A kinematic body must ignore forces: this impulse would otherwise throw the crate far above
    // the 0.05 tolerance.
    body.setKinematic(true);
    body.addForce({0, 500, 0}, ForceMode::Impulse);
    e.runFor(0.5, 0.02);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
}

TEST(PhysicsComponents, RaycastReportsNearestHitWithItsObjectAndFiltersLayers) {
    Engine e;
    GameObject& wall = e.createObject("wall");
    wall.transform().setPosition({0, 0, 10});
    wall.addComponent<BoxCollider>().size = {4, 4, 1};
    GameObject& post = e.createObject("post");
    post.setLayer(11);
    post.transform().setPosition({0, 0, 5});
    post.addComponent<CapsuleCollider>();
    auto hit = Physics::raycast({0, 0, 0}, {0, 0, 1}, 100.0f, -1);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject(), &post);
    // The post stands at z = 5 with a radius of 0.5.
    EXPECT_NEAR(hit->distance, 4.5f, 1e-4f);
    // Bit 0 leaves only the default layer, so the ray passes through the post on layer 11 and
    // meets the front of the wall: 10 minus half its thickness is 9.5.
    auto masked = Physics::raycast({0, 0, 0}, {0, 0, 1}, 100.0f, 1 << 0);
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->gameObject(), &wall);
    EXPECT_NEAR(masked->point.z, 9.5f, 1e-4f);
    // Moved since the last step: queries see the new place.
    post.transform().setPosition({0, 0, 2});
    EXPECT_NEAR(Physics::raycast({0, 0, 0}, {0, 0, 1})->distance, 1.5f, 1e-4f);
    auto all = Physics::raycastAll({0, 0, 0}, {0, 0, 1}, 100.0f, -1);
    ASSERT_EQ(all.size(), 2u);
    // The hits come nearest first, although the wall was created before the post.
    EXPECT_EQ(all[0].gameObject(), &post);
    EXPECT_EQ(all[1].gameObject(), &wall);
}

TEST(PhysicsComponents, CharacterControllerGroundsAfterLandingAndReportsVelocity) {
    Engine e;
    GameObject& ground = e.createObject("ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().size = {100, 1, 100};
    GameObject& hero = e.createObject("hero");
    hero.transform().setPosition({0, 6, 0});
    auto& cc = hero.addComponent<CharacterController>();
    float vy = 0.0f;
    bool everAirborne = false;
    for (int i = 0; i < 90; ++i) {
        // isGrounded tells how the last move ended. On the ground a small steady push down keeps
        // the contact; in the air the speed grows by 70/60 a frame, which covers the 5 units of
        // fall in well under half of the 90 frames.
        vy = cc.isGrounded() ? -1.0f : vy - 70.0f / 60.0f;
        cc.move(glm::vec3(0, vy, 0) / 60.0f);
        // Guards against a controller that claims to be grounded from the start, which would
        // satisfy the check after the loop.
        everAirborne |= !cc.isGrounded();
        e.step(1.0 / 60.0);
    }
    EXPECT_TRUE(everAirborne);
    EXPECT_TRUE(cc.isGrounded());
    // The default capsule reaches 1 below its centre, and the ground's top is at 0.
    EXPECT_NEAR(hero.transform().position().y, 1.0f, 1e-3f);
    e.step(1.0 / 60.0);
    cc.move({0.1f, -0.01f, 0});
    EXPECT_TRUE(cc.isGrounded());
    // 0.1 units in a frame of 1/60 s make 6 units a second.
    EXPECT_NEAR(cc.velocity().x, 6.0f, 1e-3f);
}

// A mover carries its own body parts: a solid capsule under the controller neither blocks it nor touches it,
// also when the controller comes after the part; another object's capsule still stops it.
TEST(PhysicsComponents, CharacterControllerPassesThroughThePartsItCarriesOnly) {
    Engine e;
    GameObject& hero = e.createObject("hero");
    auto& heroLog = hero.addComponent<ContactLog>();
    GameObject& model = e.createObject("model");
    // With false the local values are kept, so the model's capsule lies exactly inside the
    // controller: the worst case for being blocked by one's own part.
    model.transform().setParent(&hero.transform(), false);
    model.addComponent<CapsuleCollider>();
    auto& modelLog = model.addComponent<ContactLog>();
    auto& cc = hero.addComponent<CharacterController>();
    for (int i = 0; i < 10; ++i) {
        cc.move({0.1f, 0, 0});
        e.step(1.0 / 60.0);
    }
    // Ten moves of 0.1, with nothing lost on the way. The z check below would catch a push
    // sideways out of the part.
    EXPECT_NEAR(hero.transform().position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(hero.transform().position().z, 0.0f, 1e-4f);
    EXPECT_EQ(cc.collisionFlags(), COLLIDED_NONE);
    EXPECT_TRUE(heroLog.lines.empty());
    EXPECT_TRUE(modelLog.lines.empty());

    GameObject& other = e.createObject("other");
    // Unhindered, ten more moves would end at x = 2.0. With two radii of 0.5 the hero must stop at
    // 2.5 - 1.0 = 1.5, and since it keeps pushing, the last move still reports a side contact.
    other.transform().setPosition({2.5f, 0, 0});
    other.addComponent<CapsuleCollider>();
    for (int i = 0; i < 10; ++i) {
        cc.move({0.1f, 0, 0});
        e.step(1.0 / 60.0);
    }
    EXPECT_NEAR(hero.transform().position().x, 1.5f, 1e-3f);  // the two radii apart
    EXPECT_EQ(cc.collisionFlags(), COLLIDED_SIDES);
}

// Fighters without a controller carry their parts as one does: a fist inside its own body or against its
// own foot reports nothing, one that reaches another fighter's body reaches both sides, and a fighter that
// does not carry its parts still touches itself.
TEST(PhysicsComponents, AMoverCarryingItsPartsTouchesOnlyOthers) {
    Engine e;
    e.setFixedDeltaTime(0.02);
    // A solid body of radius 0.5 with two trigger limbs of radius 0.3. Each limb overlaps the body
    // (0.6 or about 0.67 away, against 0.8) and the limbs overlap each other (0.3 apart, against
    // 0.6), so self contacts appear unless something holds them back.
    auto fighter = [&](const std::string& name, glm::vec3 at, bool carries) -> GameObject& {
        GameObject& root = sphere(e, name.c_str(), at, 0.5f);
        root.addComponent<ContactLog>();
        for (const auto& [part, offset] : {std::pair{"fist", glm::vec3(0.6f, 0, 0)}, std::pair{"foot", glm::vec3(0.6f, 0.3f, 0)}}) {
            GameObject& limb = sphere(e, (name + " " + part).c_str(), at + offset, 0.3f, true);
            // The limb was placed in world space, so the parent is set in the form that keeps its
            // place. Taken as local, the offset of a fighter away from the origin would count
            // twice.
            limb.transform().setParent(&root.transform());
            limb.addComponent<ContactLog>();
        }
        // The one difference between the fighters: a and b are built like the loose one, so a
        // missing self contact can only come from this call.
        if (carries) Collider::carryParts(root);
        return root;
    };
    auto log = [](GameObject& o) { return o.getComponent<ContactLog>()->lines; };
    // Limbs carry the name of their fighter, as in "a fist", which keeps the log lines apart when
    // two fighters meet.
    auto limb = [](GameObject& o, const char* part) -> GameObject& { return o.transform().find(o.name() + " " + part)->gameObject(); };
    GameObject& a = fighter("a", {0, 0, 0}, true);
    GameObject& b = fighter("b", {5, 0, 0}, true);
    GameObject& loose = fighter("loose", {0, 0, 10}, false);
    e.runFor(0.1, 0.02);
    EXPECT_TRUE(log(a).empty());
    EXPECT_TRUE(log(limb(a, "fist")).empty());
    EXPECT_EQ(log(limb(a, "foot")), std::vector<std::string>{});
    // The control group: without carrying, the same shapes report the body against both limbs and
    // the limbs against each other.
    EXPECT_EQ(log(loose), (std::vector<std::string>{"enter loose fist", "enter loose foot"}));
    EXPECT_EQ(log(limb(loose, "fist")), (std::vector<std::string>{"enter loose", "enter loose foot"}));

    // Brings b's body within 0.7 of a's fist and about 0.76 of a's foot, both under the 0.8 of
    // their radii. The two bodies stay 1.3 apart against 1.0, so a's own body must remain without
    // a contact.
    b.transform().setPosition({1.3f, 0, 0});
    e.runFor(0.1, 0.02);
    EXPECT_EQ(log(b), (std::vector<std::string>{"enter a fist", "enter a foot"}));
    EXPECT_EQ(log(limb(a, "fist")), std::vector<std::string>{"enter b"});
    EXPECT_TRUE(log(a).empty());
}

TEST(PhysicsComponents, ChildCollidersMoveWithTheirBodyAndReachItsObject) {
    Engine e;
    GameObject& pad = sphere(e, "pad", {0, 0, 0}, 1.0f, true);
    GameObject& car = e.createObject("car");
    car.transform().setPosition({-4, 0, 0});
    auto& body = car.addComponent<Rigidbody>();
    body.setUseGravity(false);
    body.setVelocity({5, 0, 0});
    auto& carLog = car.addComponent<ContactLog>();
    GameObject& bumper = sphere(e, "bumper", {0, 0, 0}, 0.5f);
    // Keeps the local values; the next line then sets the bumper 1 ahead of the car, at x = -3 in
    // the world.
    bumper.transform().setParent(&car.transform(), false);
    bumper.transform().setLocalPosition({1, 0, 0});
    // Found through the parent at once, before a step has run.
    EXPECT_EQ(bumper.getComponent<SphereCollider>()->attachedRigidbody(), &body);
    e.runFor(0.5, 0.02);
    // Half a second at speed 5 takes the car from -4 to -1.5 and the bumper to -0.5, well inside
    // the pad's reach of 1.5. The contact belongs to the bumper's collider but must be told to the
    // object that holds the body.
    EXPECT_EQ(carLog.lines, std::vector<std::string>{"enter pad"});
    EXPECT_NEAR(car.transform().position().x, -1.5f, 0.15f);
    (void)pad;
}

TEST(PhysicsComponents, SameScenarioGivesTheSameContactsAndPlaces) {
    // Each run builds its own Engine from nothing, so whatever differs between the two results
    // comes from inside the simulation.
    auto run = [] {
        Engine e;
        GameObject& ground = e.createObject("ground");
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<BoxCollider>().size = {40, 1, 40};
        std::vector<std::string> lines;
        std::vector<glm::vec3> places;
        std::vector<ContactLog*> logs;
        for (int i = 0; i < 12; ++i) {
            // Many neighbours start a little closer than one diameter (0.7, 0.3 and 0.6 apart
            // along the axes is 0.97) and move in opposite directions, which gives plenty of
            // contacts whose order could vary.
            GameObject& ball = sphere(e, ("ball" + std::to_string(i)).c_str(), {i * 0.7f, 2.0f + i * 0.3f, (i % 3) * 0.6f}, 0.5f);
            ball.addComponent<Rigidbody>().setVelocity({(i % 2) ? 1.0f : -1.0f, 0, 0});
            logs.push_back(&ball.addComponent<ContactLog>());
        }
        e.runFor(2.0, 0.02);
        for (auto* l : logs) {
            lines.insert(lines.end(), l->lines.begin(), l->lines.end());
            places.push_back(l->transform().position());
        }
        return std::make_pair(lines, places);
    };
    auto first = run();
    auto second = run();
    // Two empty lists would be equal as well, so some contacts must have happened.
    EXPECT_FALSE(first.first.empty());
    EXPECT_EQ(first.first, second.first);
    // Exact on purpose, without a tolerance: the same steps in the same order have to give the
    // same floats.
    EXPECT_EQ(first.second, second.second);
}

TEST(PhysicsComponents, WheelsFindTheTerrainBelowAndRaysReachTheTerrain) {
    Engine e;
    GameObject& land = e.createObject("land");
    // A terrain grows from its corner, so this offset centres the 100 by 100 field on the origin,
    // and x = 80 in the ray below lies past its edge.
    land.transform().setPosition({-50, 0, -50});
    auto& terrain = land.addComponent<Terrain>();
    terrain.size = {100, 50, 100};
    terrain.surfaceHeight = 2.0f;
    land.addComponent<TerrainCollider>().size = terrain.size;
    EXPECT_EQ(Terrain::activeTerrain(), &terrain);
    // Coordinates run from 0 to 1 across the terrain and not in world units.
    EXPECT_FLOAT_EQ(terrain.getInterpolatedHeight(0.3f, 0.7f), 2.0f);
    EXPECT_FLOAT_EQ(terrain.getSteepness(0.5f, 0.5f), 0.0f);

    auto down = Physics::raycast({10, 1000, 10}, {0, -1, 0}, 2000.0f, -1);
    ASSERT_TRUE(down);
    EXPECT_NEAR(down->point.y, 2.0f, 1e-3f);
    EXPECT_EQ(down->gameObject()->getComponent<Terrain>(), &terrain);
    EXPECT_FALSE(Physics::raycast({80, 1000, 10}, {0, -1, 0}, 2000.0f, -1)); // beyond its edge

    GameObject& car = e.createObject("car");
    car.transform().setPosition({0, 2.6f, 0});
    auto& body = car.addComponent<Rigidbody>();
    body.setKinematic(true);
    car.addComponent<BoxCollider>().size = {2, 0.5f, 4};
    GameObject& wheelObject = e.createObject("wheel", &car.transform());
    // The car's box spans y 2.35 to 2.85 at the wheel's place, so a search downwards from the hub
    // at 2.6 has the box in its way.
    wheelObject.transform().setLocalPosition({1, 0, 1.5f});
    auto& wheel = wheelObject.addComponent<WheelCollider>();
    wheel.radius = 0.4f;
    wheel.suspensionDistance = 0.3f;
    wheel.steerAngle = 30.0f;
    // The ground is 0.6 below the hub, and radius plus suspension reach 0.7, so the wheel just
    // finds it.
    auto hit = wheel.getGroundHit();
    ASSERT_TRUE(hit); // the car's own box does not count
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-5f);
    EXPECT_EQ(hit->collider->gameObject().name(), "land");
    EXPECT_EQ(wheel.attachedRigidbody(), &body);
    glm::vec3 pos;
    glm::quat rot;
    wheel.getWorldPose(pos, rot);
    EXPECT_NEAR(pos.y, 2.4f, 1e-3f); // resting on the ground: centre one radius above it
    EXPECT_NEAR(glm::degrees(glm::angle(rot)), 30.0f, 1e-2f);
    car.transform().setPosition({0, 10, 0});
    // At a height of 10 the ground is 8 below the hub, far beyond the reach of 0.7. No step is
    // needed for the answer to change.
    EXPECT_FALSE(wheel.isGrounded());
}

// A collider's shape follows every change on its chain of parents between two syncs, and only those: a
// pose set to what it was, or a change somewhere else, leaves it as it stood.
TEST(PhysicsComponents, ColliderFollowsEachChangeOnItsChainOfParents) {
    Engine e;
    GameObject& top = e.createObject("top");
    GameObject& mid = e.createObject("mid");
    mid.transform().setParent(&top.transform(), false);
    GameObject& ball = sphere(e, "ball", {0, 0, 0}, 0.5f);
    ball.transform().setParent(&mid.transform(), false);
    ball.transform().setLocalPosition({1, 0, 0});
    GameObject& elsewhere = e.createObject("elsewhere");
    auto& collider = *ball.getComponent<SphereCollider>();
    struct Case {
        const char* what;
        std::function<void()> change;
        glm::vec3 center;
        float radius;
    };
    // The cases share one scene and build on each other, so their order matters. The ball hangs 1
    // along x; a quarter turn about y sends that to -z, giving (0, 5, -1), and the scale of 2
    // doubles offset and radius to (0, 5, -2) and 1. Radius 1 under that scale gives 2. Under the
    // new parent at (9, 9, 9) the same offset leads to (9, 9, 7).
    const Case cases[] = {
        {"the top moves", [&] { top.transform().setPosition({0, 5, 0}); }, {1, 5, 0}, 0.5f},
        {"the middle turns", [&] { mid.transform().setLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0))); }, {0, 5, -1}, 0.5f},
        {"the middle grows", [&] { mid.transform().setLocalScale({2, 2, 2}); }, {0, 5, -2}, 1.0f},
        {"the radius grows", [&] { collider.radius = 1.0f; }, {0, 5, -2}, 2.0f},
        {"set to what it was", [&] { top.transform().setPosition({0, 5, 0}); }, {0, 5, -2}, 2.0f},
        {"another object moves", [&] { elsewhere.transform().setPosition({9, 9, 9}); }, {0, 5, -2}, 2.0f},
        {"moved and moved back", [&] {
             // Two moves before one sync: the shape must end at the last place, without a trace of
             // the one between.
             top.transform().setPosition({3, 3, 3});
             top.transform().setPosition({0, 5, 0});
         }, {0, 5, -2}, 2.0f},
        {"the middle hangs elsewhere", [&] { mid.transform().setParent(&elsewhere.transform(), false); }, {9, 9, 7}, 2.0f},
        {"its new parent moves", [&] { elsewhere.transform().setPosition({9, 9, 19}); }, {9, 9, 17}, 2.0f},
        {"the old parent moves", [&] { top.transform().setPosition({0, 0, 0}); }, {9, 9, 17}, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // Brings the moves to the colliders without simulating, so no contact or body can shift
        // the result.
        Physics::syncTransforms();
        const Bounds b = collider.bounds();
        EXPECT_NEAR(glm::distance(b.center(), c.center), 0.0f, 1e-4f);
        EXPECT_NEAR(b.extents().x, c.radius, 1e-4f);
    }
}

// What a collider says of itself reaches the queries without any move: its trigger flag and its layer; and a
// transform moved and then destroyed before the sync leaves nothing behind for it.
TEST(PhysicsComponents, SettingsChangedWithoutAMoveReachTheQueries) {
    Engine e;
    GameObject& target = sphere(e, "target", {0, 0, 5}, 1.0f);
    auto& collider = *target.getComponent<SphereCollider>();
    // Triggers are ignored here, so turning the target into one must make the ray miss. A name is
    // returned so that a failing check prints what was hit.
    auto hits = [](int mask) {
        auto h = Physics::raycast({0, 0, 0}, {0, 0, 1}, 20.0f, mask, QueryTriggers::Ignore);
        return h && h->collider ? h->collider->gameObject().name() : std::string("none");
    };
    e.step(0.02);
    EXPECT_EQ(hits(1 << 0), "target");
    // A plain field written without a setter; the next query has to notice it by itself.
    collider.isTrigger = true;
    EXPECT_EQ(hits(1 << 0), "none");
    collider.isTrigger = false;
    target.setLayer(8);
    EXPECT_EQ(hits(1 << 0), "none");
    EXPECT_EQ(hits(1 << 8), "target");

    GameObject& holder = e.createObject("holder");
    GameObject& part = sphere(e, "part", {0, 0, 0}, 0.5f);
    part.transform().setParent(&holder.transform(), false);
    holder.transform().setPosition({0, 0, 2});
    // Takes the part with it while its move is still waiting to be passed on. The query below must
    // drop that pending change and still find the target.
    e.destroyImmediate(&holder);
    EXPECT_EQ(hits(1 << 8), "target");
    target.transform().setPosition({0, 0, 9});
    auto far = Physics::raycast({0, 0, 0}, {0, 0, 1}, 20.0f, 1 << 8);
    ASSERT_TRUE(far);
    // The target moved to z = 9 and has a radius of 1.
    EXPECT_NEAR(far->distance, 8.0f, 1e-4f);
}

// The body a collider reports is the one above it now: hung under a body, or taken away from it.
TEST(PhysicsComponents, AttachedBodyFollowsAMoveInTheTree) {
    Engine e;
    GameObject& car = e.createObject("car");
    auto& body = car.addComponent<Rigidbody>();
    body.setUseGravity(false);
    GameObject& frame = e.createObject("frame");
    GameObject& bumper = sphere(e, "bumper", {0, 0, 0}, 0.5f);
    // A body will be looked for two links up, through a frame that has no collider or body itself.
    bumper.transform().setParent(&frame.transform(), false);
    auto& collider = *bumper.getComponent<SphereCollider>();
    e.step(0.02);
    EXPECT_EQ(collider.attachedRigidbody(), nullptr);
    frame.transform().setParent(&car.transform(), false);  // two links up, not its own parent
    EXPECT_EQ(collider.attachedRigidbody(), &body);
    e.step(0.02);
    frame.transform().setPosition({4, 0, 0});  // a move that is no move in the tree
    EXPECT_EQ(collider.attachedRigidbody(), &body);
    frame.transform().detach();
    EXPECT_EQ(collider.attachedRigidbody(), nullptr);
    body.setEnabled(false);
    frame.transform().setParent(&car.transform(), false);
    EXPECT_EQ(collider.attachedRigidbody(), nullptr);  // a switched-off body carries nothing
    // Nothing in the tree changes this time, so the answer has to follow the body's own switch as
    // well.
    body.setEnabled(true);
    EXPECT_EQ(collider.attachedRigidbody(), &body);
}

namespace {
struct Bystander : Component {};                   // no contact hooks of its own
struct StayCounter : Component {
    int stays = 0;
    void onTriggerStay(Collider&) override { ++stays; }
};
struct InheritedLog : ContactLog {};               // hooks it has from the class it grows
} // namespace

// Contacts reach every component that handles them, whatever else shares the object, also through a
// class that only inherits its handlers.
TEST(PhysicsComponents, ContactsReachEachHandlerOnTheObject) {
    Engine e;
    GameObject& pad = sphere(e, "pad", {0, 0, 0}, 1.0f, true);
    GameObject& ball = sphere(e, "ball", {5, 0, 0}, 0.5f);
    // Added first, so that a search for handlers has to go past a component without any.
    ball.addComponent<Bystander>();
    auto& inherited = ball.addComponent<InheritedLog>();
    auto& stays = ball.addComponent<StayCounter>();
    auto& padLog = pad.addComponent<ContactLog>();
    auto& body = ball.addComponent<Rigidbody>();
    body.setUseGravity(false);
    // One step while the ball is far away, so that the enter below comes from a move and not from
    // the start.
    e.step(0.02);
    // 0.5 from the centre of the pad, inside the 1.5 of the two radii.
    ball.transform().setPosition({0.5f, 0, 0});
    e.runFor(0.1, 0.02);
    EXPECT_EQ(inherited.lines, std::vector<std::string>{"enter pad"});
    EXPECT_EQ(padLog.lines, std::vector<std::string>{"enter ball"});
    EXPECT_GT(stays.stays, 0);
    // Both counters sit on the same object and are told of the same contact, so a handler left out
    // or called twice would set them apart.
    EXPECT_EQ(stays.stays, inherited.stays);
    ball.transform().setPosition({5, 0, 0});
    e.runFor(0.1, 0.02);
    EXPECT_EQ(inherited.lines, (std::vector<std::string>{"enter pad", "exit pad"}));
}
