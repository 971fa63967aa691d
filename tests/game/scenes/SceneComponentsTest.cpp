/*
 * Builds small objects by hand in an empty scene, steps the engine by chosen frame times and
 * compares what the helper components did with values worked out beforehand. Most tests run a
 * table of cases on fresh objects and destroy them after each case, so that no case acts on the
 * next. Components that read their surroundings when they come alive are put on inactive objects,
 * filled in and only then activated. The last two tests take objects out of the shipped scene
 * files and check that the authored values give the same behaviour.
 */
#include "core/SceneComponents.h"
#include "core/ZELUtil.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>
#include <engine/Transform.h>
#include <engine/world/Camera.h>
#include <engine/world/Media.h>
#include <engine/world/Physics.h>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <set>

namespace {

// Types are registered before anything is built, because scene data names its components by type.
// The log is declared after the engine, so it is also destroyed before it.
class Components : public ::testing::Test {
protected:
    Components() {
        game::ZELUtil::registerTypes();
        eng.scenes().registerScene("Start", [](engine::Scene&) {});
        eng.scenes().loadScene("Start");
    }
    engine::GameObject& object(const char* name = "Thing") { return eng.createObject(name); }

    engine::Engine eng;
    engine::LogCapture log;
};

// A quaternion and its negative are the same turn, hence the absolute value. The dot product is
// the cosine of half the angle between the two, so the limit lets through differences up to about
// half a degree. That is fine enough to tell the smallest expected turn, 1.57 degrees, from none.
bool sameRotation(const glm::quat& a, const glm::quat& b) { return std::abs(glm::dot(a, b)) > 1 - 1e-5f; }
glm::quat degreesAbout(float degrees, glm::vec3 axis) { return glm::angleAxis(glm::radians(degrees), axis); }

// Rotate turns by axis x rate x time: 90 x 2 x 0.25 = 45 degrees. RotatorZ turns by 2 pi x
// frequency x time, read as degrees: 6.283 x 0.25 = 1.57. The tilted case multiplies the turn on
// the right of the start rotation, which makes it a turn about the object's own z and not the
// world's.
TEST_F(Components, SpinnersTurnAboutTheirOwnAxesByFrameTime) {
    const glm::quat tilted = degreesAbout(90, {1, 0, 0});
    struct Case { const char* what; bool zOnly; glm::vec3 axis; float rate; glm::quat start; double dt; glm::quat expected; };
    const Case cases[] = {
        {"Rotate: axis x rate x time", false, {0, 90, 0}, 2, glm::quat(1, 0, 0, 0), 0.25, degreesAbout(45, {0, 1, 0})},
        {"Rotate about the object's own z", false, {0, 0, 30}, 4, tilted, 0.25, tilted * degreesAbout(30, {0, 0, 1})},
        {"RotatorZ: 2 pi degrees a second, not a turn", true, {}, 1, glm::quat(1, 0, 0, 0), 0.25, degreesAbout(1.5707964f, {0, 0, 1})},
        {"RotatorZ at four times the frequency", true, {}, 4, glm::quat(1, 0, 0, 0), 0.25, degreesAbout(6.2831855f, {0, 0, 1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::GameObject& o = object();
        o.transform().setRotation(c.start);
        if (c.zOnly) {
            o.addComponent<game::RotatorZ>().frequency = c.rate;
        } else {
            auto& r = o.addComponent<game::Rotate>();
            r.axis = c.axis;
            r.rate = c.rate;
        }
        eng.step(c.dt);
        EXPECT_TRUE(sameRotation(o.transform().rotation(), c.expected));
        eng.destroy(&o);
    }
}

TEST_F(Components, RandomMeshOnEveryEnableFromTheListOnly) {
    // Builds an inactive owner with the skinned mesh on a child, so the list is already filled
    // when the caller's setActive(true) triggers the pick. It returns the child's renderer;
    // callers reach the owner through the parent.
    auto make = [&](std::vector<std::string> meshes) -> engine::SkinnedMeshRenderer& {
        engine::GameObject& o = object();
        o.setActive(false);
        auto& body = eng.createObject("Body", &o.transform()).addComponent<engine::SkinnedMeshRenderer>();
        body.setSharedMesh(engine::Mesh::named("Original"));
        o.addComponent<game::SkinnedMeshRandomAssign>().meshList = std::move(meshes);
        return body;
    };
    // An empty list must leave the authored mesh alone.
    engine::SkinnedMeshRenderer& unchanged = make({});
    unchanged.gameObject().transform().parent()->gameObject().setActive(true);
    EXPECT_EQ(unchanged.sharedMesh()->name, "Original");

    engine::SkinnedMeshRenderer& body = make({"Thin", "Broad"});
    engine::GameObject& owner = body.gameObject().transform().parent()->gameObject();
    std::set<std::string> seen;
    // If both meshes are equally likely, 40 picks miss one of them about once in 2^39 runs, so the
    // random choice doesn't make the test flicker.
    for (int i = 0; i < 40; ++i) {
        owner.setActive(true);
        seen.insert(body.sharedMesh()->name);
        owner.setActive(false);
    }
    // An exact match also shows that "Original" was never seen, so the very first enable already
    // swaps the mesh.
    EXPECT_EQ(seen, (std::set<std::string>{"Thin", "Broad"}));
}

TEST_F(Components, CameraZoomFollowsSpeedTowardsItsTarget) {
    struct Case { float speed; float sensitivity; float target; float afterFrame; };
    // Base size 10, zoom 1.2 at 8 units a second; frames of 0.25 s.
    const Case cases[] = {
        {0, 1, 10, 10},           // at rest: the base size
        {4, 1, 11, 10.25f},       // half speed: half the zoom, a quarter of the way there
        {8, 1, 12, 10.5f},        // top speed
        {20, 1, 12, 10.5f},       // beyond it, held
        {8, 8, 12, 12},           // the step never overshoots the target
    };
    // The target is base x (1 + 0.2 x speed / 8), with the speed share held at 1. A frame then
    // closes sensitivity x time of the gap, at most all of it. Speed 4 gives a target of 11 and a
    // step of 1 x 0.25, so 10.25; sensitivity 8 gives a share of 2, held to 1, so the camera lands
    // on 12 at once.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        engine::GameObject& o = object("Cam");
        // The camera's size and the body must be in place before activation, since the base size
        // comes from the camera.
        o.setActive(false);
        auto& camera = o.addComponent<engine::Camera>();
        camera.orthographicSize = 10;
        auto& body = object("Body").addComponent<engine::Rigidbody2D>();
        body.velocity = {0, c.speed};
        auto& zoom = o.addComponent<game::PlayerCameraZoom>();
        zoom.sensitivity = c.sensitivity;
        zoom.rigidBody2D = &body;
        o.setActive(true);
        eng.step(0.25);
        // The base stays at 10 although the camera's own size has moved; otherwise the zoom would
        // build on itself.
        EXPECT_NEAR(zoom.baseSize, 10, 1e-4);
        EXPECT_NEAR(zoom.targetSize, c.target, 1e-4);
        EXPECT_NEAR(camera.orthographicSize, c.afterFrame, 1e-4);
        eng.destroy(&o);
        eng.destroy(&body.gameObject());
    }
}

// The comparison is by object, not by name: the bundle's "Standard" must be replaced by the one
// Shader::find returns. A name that isn't found leaves the material with a null shader instead of
// the old one. The component then removes itself, but its object stays.
TEST_F(Components, ShadersAreBoundAgainByNameThenTheComponentGoes) {
    engine::GameObject& o = object();
    o.setActive(false);
    auto& renderer = eng.createObject("Mesh", &o.transform()).addComponent<engine::MeshRenderer>();
    // A shader object that came with a bundle: same name as the build's, another object.
    auto fromBundle = std::make_shared<engine::Shader>(engine::Shader{"Standard"});
    auto gone = std::make_shared<engine::Shader>(engine::Shader{"NoSuchShader"});
    renderer.setSharedMaterials({std::make_shared<engine::Material>(fromBundle), std::make_shared<engine::Material>(gone)});
    o.addComponent<game::ReApplyShaders>();
    o.setActive(true);
    eng.step();
    const auto materials = renderer.sharedMaterials();
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[0]->shader, engine::Shader::find("Standard"));
    EXPECT_NE(materials[0]->shader, fromBundle);
    EXPECT_EQ(materials[1]->shader, nullptr);
    EXPECT_EQ(o.getComponent<game::ReApplyShaders>(), nullptr);
    EXPECT_EQ(eng.find("Thing"), &o);
}

TEST_F(Components, HolderSlidesUntilItsMarkerPassesTheTarget) {
    struct Case { float targetX; int delay; float finalX; int framesToStop; };
    const Case cases[] = {
        {0.0f, 0, 0.0f, 1},    // level at start: the marker goes on the first active frame
        {0.25f, 0, 0.2f, 5},   // right in 0.1 steps past it, one step back
        {-0.25f, 0, -0.2f, 5}, // the same to the left
        {0.25f, 2, 0.2f, 7},   // the delay frames come first
    };
    // For a target at 0.25 the marker, which sits at the holder's own position, goes 0.1, 0.2,
    // 0.3, is then past the target, and the step back leaves the holder at 0.2. A delay of 2 adds
    // exactly two frames, 7 instead of 5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetX);
        object("Target").transform().setPosition({c.targetX, 0, 0});
        engine::GameObject& holderObject = object("Holder");
        holderObject.setActive(false);
        engine::GameObject& marker = eng.createObject("LeftMarker", &holderObject.transform());
        auto& holder = holderObject.addComponent<game::NewHolder>();
        holder.targetName = "Target";
        holder.delay = c.delay;
        holderObject.setActive(true);
        // The Ref can still be asked after the marker is destroyed, when the plain reference must
        // no longer be used.
        engine::Ref<engine::GameObject> markerRef = &marker;
        int frames = 0;
        // The cap of 20 frames turns a holder that never stops into a failed count instead of an
        // endless loop.
        while (holder.enabled() && frames < 20) {
            eng.step();
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToStop);
        EXPECT_NEAR(holderObject.transform().position().x, c.finalX, 1e-4);
        EXPECT_FALSE(markerRef.alive());
        // The next case uses the same two names and looks the target up by name, so both objects
        // have to be gone by then.
        eng.destroy(&holderObject);
        eng.destroy(eng.find("Target"));
        eng.step();
    }
}

// A holder that can't find its target takes its whole object with it, not just the component, and
// leaves a warning in the log.
TEST_F(Components, HolderWithoutItsTargetAndDestroyOnStartRemoveTheirObjects) {
    engine::GameObject& lost = object("Holder");
    lost.addComponent<game::NewHolder>().targetName = "Nowhere";
    engine::GameObject& once = object("Once");
    once.addComponent<game::DestroyOnStart>();
    engine::Ref<engine::GameObject> lostRef = &lost, onceRef = &once;
    eng.step();
    eng.step();
    EXPECT_FALSE(lostRef.alive());
    EXPECT_FALSE(onceRef.alive());
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "targetName self destructed"));
}

// The home base's fountain carries the small components as shipped: they turn, pick, slide and go as built.
TEST_F(Components, TheHomeBasesFountainRunsItsShippedComponents) {
    // The path is relative, so the test has to run from the folder that holds content.
    std::ifstream in("content/scenes/BD_Infirmary.json");
    const auto scene = nlohmann::json::parse(in);
    std::vector<nlohmann::json> wanted;
    // MallEntrance comes along because the notice board slides towards it; a holder without its
    // target would destroy its object.
    for (const auto& o : scene["objects"])
        if (o.value("name", "") == "Fountain" || o.value("name", "") == "MallEntrance") wanted.push_back(o);
    ASSERT_EQ(wanted.size(), 2u);
    eng.buildAll(nlohmann::json(wanted), "home base fountain");
    engine::GameObject* spray = eng.find("Fountain/Spray");
    engine::GameObject* wheel = eng.find("Fountain/WaterWheel");
    engine::GameObject* board = eng.find("Fountain/NoticeBoard");
    ASSERT_TRUE(spray && wheel && board);
    const auto* body = eng.find("Fountain/Statue/Body")->getComponent<engine::SkinnedMeshRenderer>();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->sharedMesh(), nullptr);
    // The mesh is picked at random while the object is built, before any step, so each of the
    // three names is accepted.
    EXPECT_TRUE(std::set<std::string>({"StatueRunner", "StatueReader", "StatueMascot"}).contains(body->sharedMesh()->name));
    // A frame of no length lets the start work run without turning anything, so the rotations read
    // next are a true starting point.
    eng.step(0);
    EXPECT_EQ(eng.find("Fountain/PlacementGuide"), nullptr);  // gone at start
    const glm::quat sprayAtStart = spray->transform().localRotation();
    const glm::quat wheelAtStart = wheel->transform().localRotation();
    eng.step(0.25);
    // In 0.25 s the spray turns 11.25 degrees, which is 45 a second. The wheel's 3.14 degrees are
    // 2 pi x 2 x 0.25, a frequency of 2.
    EXPECT_TRUE(sameRotation(spray->transform().localRotation(), sprayAtStart * degreesAbout(11.25f, {0, 1, 0})));
    EXPECT_TRUE(sameRotation(wheel->transform().localRotation(), wheelAtStart * degreesAbout(3.1415927f, {0, 0, 1})));
    // After its delay the board slides right until its marker passes the entrance, then keeps still.
    eng.runUntil([&] { return eng.find("Fountain/NoticeBoard/LeftMarker") == nullptr; }, 10, 1.0 / 60);
    // The wait above gives up after 10 s without failing, so the marker's absence is checked again
    // here.
    EXPECT_EQ(eng.find("Fountain/NoticeBoard/LeftMarker"), nullptr);
    // The tolerance is wider than one slide step of 0.1, because the board stops on a step and not
    // exactly at the entrance.
    EXPECT_NEAR(board->transform().position().x, 1.0f, 0.15f);
}

// The developer scene's side view zooms out as its runner speeds up, as shipped.
TEST_F(Components, TheDeveloperSideViewZoomsWithItsRunnersSpeed) {
    std::ifstream in("content/scenes/DevScene.json");
    const auto scene = nlohmann::json::parse(in);
    // Stays null if the scene has no SideView, which the assertion below catches before anything
    // is built.
    nlohmann::json view;
    for (const auto& o : scene["objects"])
        if (o.value("name", "") == "SideView") view = o;
    ASSERT_TRUE(view.is_object());
    eng.buildAll(nlohmann::json::array({view}), "developer side view");
    auto* camera = eng.find("SideView")->getComponent<engine::Camera>();
    auto* zoom = eng.find("SideView")->getComponent<game::PlayerCameraZoom>();
    ASSERT_TRUE(camera && zoom && zoom->rigidBody2D.get());
    // The speed runs along x here and along y in the table test; the zoom answers to both.
    zoom->rigidBody2D->velocity = {8, 0};  // at its top speed
    // Each frame closes only part of the gap, so the camera needs time: 240 frames are 4 s. With a
    // sensitivity of 1 the gap from 5 to 6 would shrink to about 0.02, inside the tolerance of
    // 0.05.
    for (int i = 0; i < 240; ++i) eng.step(1.0 / 60);
    EXPECT_NEAR(camera->orthographicSize, 5 * 1.2f, 0.05f);
}

} // namespace
