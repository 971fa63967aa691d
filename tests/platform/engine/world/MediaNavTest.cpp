/*
 * Steps sounds, particles, renderers, a walking agent and clip animation through measured spans of
 * time and checks their state at moments chosen on either side of an expected change. Each test
 * builds its own Engine and sets the components up before the first step, so that start-up
 * behaviour such as playing on awake is under its control. The audio listener volume and the
 * navigation areas are static and outlive an Engine, so the tests that touch them put them back.
 */
#include "engine/Engine.h"
#include "engine/world/Camera.h"
#include "engine/world/LegacyAnimation.h"
#include "engine/world/Media.h"
#include "engine/world/Navigation.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(AudioTest, ClipPlaysForItsLengthOneShotsOverlapAndDisabledSourcesStaySilent) {
    Engine e;
    auto& src = e.createObject("speaker").addComponent<AudioSource>();
    // Set before the first step, since that is when a source would start by itself; the check
    // after the step relies on it.
    src.playOnAwake = false;
    src.clip = AudioClip::named("door", 0.5f);
    e.step(0.1);
    EXPECT_FALSE(src.isPlaying());
    src.play();
    src.playOneShot(AudioClip::named("punch", 0.3f));
    src.playOneShot(AudioClip::named("punch", 0.3f), 0.5f);
    EXPECT_EQ(src.oneShots().size(), 2u);
    EXPECT_FLOAT_EQ(src.oneShots()[1].volume, 0.5f);
    // After 0.4 s both 0.3 s one-shots have run out while the 0.5 s clip still has 0.1 s to go:
    // one-shots keep their own time and do not disturb the main clip.
    e.runFor(0.4, 0.1);
    EXPECT_TRUE(src.isPlaying());
    EXPECT_TRUE(src.oneShots().empty());
    e.runFor(0.2, 0.1);
    EXPECT_FALSE(src.isPlaying());
    src.loop = true;
    src.play();
    // Four times the length of the clip, so still playing can only come from the loop.
    e.runFor(2.0, 0.1);
    EXPECT_TRUE(src.isPlaying());
    src.setEnabled(false);
    EXPECT_FALSE(src.isPlaying());
    src.play();
    src.playOneShot(AudioClip::named("punch"));
    EXPECT_FALSE(src.isPlaying());
    // Counts the one-shots started over the life of the source, not those sounding now: the two
    // punches are long over, and the one asked for while disabled was refused and adds nothing.
    EXPECT_EQ(src.oneShotCount(), 2);
    AudioListener::setVolume(1.7f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
    AudioListener::setVolume(1.0f);
}

TEST(ParticleTest, PlayReachesChildrenAndAOnceSystemEndsAfterItsDuration) {
    Engine e;
    GameObject& root = e.createObject("fx");
    auto& top = root.addComponent<ParticleSystem>();
    top.main.playOnAwake = false;
    top.main.loop = false;
    top.main.duration = 0.5f;
    GameObject& child = e.createObject("sparks", &root.transform());
    auto& spark = child.addComponent<ParticleSystem>();
    // With its own start switched off, the child can only be playing because play on the parent
    // reached it. It keeps its default of looping, so it outlasts the parent below.
    spark.main.playOnAwake = false;
    e.step(0.1);
    top.play();
    EXPECT_TRUE(spark.isPlaying());
    top.setStartColorInChildren({1, 0, 0, 1});
    EXPECT_EQ(spark.main.startColor, (Color{1, 0, 0, 1}));
    top.emit(5);
    EXPECT_EQ(top.particleCount(), 5);
    e.runFor(0.6, 0.1);
    EXPECT_FALSE(top.isPlaying());
    EXPECT_TRUE(spark.isPlaying()); // loops
    // The parent has already ended by itself, yet pause and stop must still be passed down to the
    // child.
    top.pause();
    EXPECT_TRUE(spark.isPaused());
    top.stop();
    EXPECT_TRUE(spark.isStopped());
    // Alive is asked about later than playing, to give particles already emitted time to run out.
    e.runFor(1.5, 0.1);
    EXPECT_FALSE(top.isAlive());
}

TEST(RendererTest, OwnMaterialCopyLeavesTheSharedOneAndLodForcingSwapsRenderers) {
    Engine e;
    GameObject& a = e.createObject("a");
    auto& ra = a.addComponent<MeshRenderer>();
    GameObject& b = e.createObject("b");
    auto& rb = b.addComponent<MeshRenderer>();
    auto shared = std::make_shared<Material>(Shader::find("Standard"));
    ra.setSharedMaterial(shared);
    rb.setSharedMaterial(shared);
    // Asking for material() gives this renderer a copy of its own. From then on its
    // sharedMaterial() is that copy, so a reads 0.5 while b still sees the untouched 1.0.
    ra.material().color.a = 0.5f;
    EXPECT_FLOAT_EQ(rb.sharedMaterial()->color.a, 1.0f);
    EXPECT_FLOAT_EQ(ra.sharedMaterial()->color.a, 0.5f);
    EXPECT_EQ(Shader::find("No/Such"), nullptr);
    EXPECT_TRUE(Shader::find("GUI/Text Shader"));
    a.addComponent<MeshFilter>().setSharedMesh(Mesh::named("Crate"));
    a.transform().setPosition({10, 0, 0});
    a.transform().setLocalScale({2, 2, 2});
    Bounds bounds = ra.bounds();
    // The crate mesh reaches 0.5 from its centre; scaled by 2 and placed at x = 10 it spans 9 to
    // 11.
    EXPECT_NEAR(bounds.min.x, 9.0f, 1e-4f);
    EXPECT_NEAR(bounds.max.x, 11.0f, 1e-4f);

    auto& lod = e.createObject("house").addComponent<LODGroup>();
    // One list of objects per level. Forcing a level switches its renderers on and those of the
    // other level off, though neither object is a child of the house.
    lod.lods = {{Ref<GameObject>(&a)}, {Ref<GameObject>(&b)}};
    lod.forceLOD(1);
    EXPECT_FALSE(ra.enabled());
    EXPECT_TRUE(rb.enabled());
    lod.forceLOD(0);
    EXPECT_TRUE(ra.enabled());
    EXPECT_FALSE(rb.enabled());
}

TEST(NavAgentTest, WalksStraightAndStopsShortAndZeroAccelerationFreezesIt) {
    Engine e;
    GameObject& npc = e.createObject("npc");
    auto& agent = npc.addComponent<NavMeshAgent>();
    agent.speed = 4.0f;
    // High enough to reach the full speed of 4 within 0.04 s, less than one step, so the distance
    // after a second is close to 4.
    agent.acceleration = 100.0f;
    agent.stoppingDistance = 1.0f;
    ASSERT_TRUE(agent.isOnNavMesh());
    ASSERT_TRUE(agent.setDestination({10, 0, 0}));
    e.runFor(1.0, 0.05);
    EXPECT_NEAR(npc.transform().position().x, 4.0f, 0.3f);
    EXPECT_NEAR(glm::length(agent.velocity()), 4.0f, 0.1f);
    // Four seconds at speed 4 would cover 16 units, so the agent has long arrived; it halts its
    // stopping distance short of 10, at 9.
    e.runFor(3.0, 0.05);
    EXPECT_NEAR(npc.transform().position().x, 9.0f, 1e-3f);
    EXPECT_NEAR(agent.remainingDistance(), 1.0f, 1e-3f);
    EXPECT_NEAR(glm::length(agent.velocity()), 0.0f, 0.5f);
    // Facing the way it walked.
    EXPECT_GT((npc.transform().rotation() * glm::vec3(0, 0, 1)).x, 0.99f);

    agent.acceleration = 0.0f;
    // Back to the origin first, as the agent stands at 9. The destination is then set as before,
    // but without acceleration no speed builds up and the position stays exactly where it was.
    agent.warp({0, 0, 0});
    agent.setDestination({10, 0, 0});
    e.runFor(1.0, 0.05);
    EXPECT_EQ(npc.transform().position(), glm::vec3(0, 0, 0));

    // With no areas at all the whole world counts as walkable; the first one added limits it to
    // its box, and (5, 0, 5) lies outside.
    NavMesh::addArea({{-1, -1, -1}, {1, 1, 1}});
    agent.warp({5, 0, 5});
    EXPECT_TRUE(agent.isOnNavMesh()); // the warp was refused
    EXPECT_FALSE(agent.warp({5, 0, 5}));
    // Setting the transform goes past the check that warp makes, which is how the agent gets off
    // the mesh here.
    npc.transform().setPosition({5, 0, 5});
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.setDestination({0, 0, 0}));
    // The areas are static and would reach later tests. With them gone the place is walkable
    // again, so the last check fails the agent for being disabled and nothing else.
    NavMesh::clearAreas();
    agent.setEnabled(false);
    EXPECT_FALSE(agent.isOnNavMesh());
}

TEST(LegacyAnimationTest, CrossFadeSpeedAndOneShotEnd) {
    Engine e;
    auto& anim = e.createObject("door").addComponent<Animation>();
    anim.addClip("Idle", 1.0f, true);
    anim.addClip("doorOpen1", 0.5f);
    // Played without a call to play once the engine steps.
    anim.defaultClip = "Idle";
    e.step(0.1);
    EXPECT_TRUE(anim.isPlaying("Idle"));
    anim.state("doorOpen1")->speed = 0.5f;
    anim.crossFade("doorOpen1", 0.2f);
    e.runFor(0.1, 0.05);
    // Halfway through the 0.2 s fade the two weights are equal; at 0.3 s the fade is over and the
    // old clip has stopped.
    EXPECT_NEAR(anim["Idle"]->weight, 0.5f, 1e-4f);
    EXPECT_NEAR(anim["doorOpen1"]->weight, 0.5f, 1e-4f);
    e.runFor(0.2, 0.05);
    EXPECT_FALSE(anim.isPlaying("Idle"));
    EXPECT_TRUE(anim.isPlaying("doorOpen1"));
    e.runFor(0.8, 0.05); // 1.1 s at half speed passes the 0.5 s clip
    EXPECT_FALSE(anim.isPlaying());
    // Has to exist before the call to play, so that the one warning about the unknown clip is
    // caught.
    LogCapture log;
    EXPECT_FALSE(anim.play("Hurt1"));
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_EQ(anim["Hurt1"], nullptr);
}

TEST(RendererTest, VisibleOnlyInFrontOfAnEnabledCamera) {
    Engine e;
    GameObject& cam = e.createObject("cam");
    auto& camera = cam.addComponent<Camera>();
    GameObject& box = e.createObject("box");
    auto& r = box.addComponent<MeshRenderer>();
    box.transform().setPosition({0, 0, 10});
    // Asked without a step in between, so visibility is worked out from where the box and the
    // camera are at the moment of the call. The camera sits at the origin looking along +z.
    EXPECT_TRUE(r.isVisible());
    box.transform().setPosition({0, 0, -10});
    EXPECT_FALSE(r.isVisible());
    box.transform().setPosition({0, 0, 10});
    camera.setEnabled(false);
    EXPECT_FALSE(r.isVisible());
}
