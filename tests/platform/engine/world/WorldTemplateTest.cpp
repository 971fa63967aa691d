/*
 * Builds one fighter from a JSON template and follows it from parsing to simulation: the fields
 * must reach the components, the child's collider must find the parent's body, and the body must
 * obey its constraints while the engine runs. A second fighter is then copied from the live
 * object, after it has been stepped.
 */
#include "engine/Engine.h"
#include "engine/world/Animator.h"
#include "engine/world/Media.h"
#include "engine/world/Physics.h"

#include <gtest/gtest.h>

using namespace engine;

// A fighter as the game's templates describe it: colliders, a body, an animator naming its controller.
TEST(WorldTemplates, FighterTemplateBuildsWorkingWorldComponents) {
    Engine engine;
    ASSERT_TRUE(engine.resources().registerTemplateText("npc/TestNpc", R"({
      "name": "TestNpc", "layer": 9, "position": [0, 5, 0],
      "components": [
        {"type": "CapsuleCollider", "fields": {"radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]}},
        {"type": "Rigidbody", "fields": {"isKinematic": false, "mass": 8, "constraints": 116}},
        {"type": "Animator", "fields": {"controller": "Fighter", "keepAnimatorStateOnDisable": true}},
        {"type": "AudioSource", "fields": {"clip": "step", "clipLength": 0.25, "loop": true, "playOnAwake": false}},
        {"type": "ParticleSystem", "fields": {"main": {"duration": 2, "loop": false, "startColor": [1, 0.5, 0]}}}
      ],
      "children": [{"name": "Hand", "position": [0.5, 1.2, 0],
                    "components": [{"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 0.2}}]}]
    })"));
    GameObject* npc = engine.instantiate("npc/TestNpc");
    ASSERT_NE(npc, nullptr);
    auto* body = npc->getComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->mass(), 8.0f);
    EXPECT_EQ(body->constraints(), 116);
    auto* capsule = npc->getComponent<CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_FLOAT_EQ(capsule->height, 1.8f);
    auto* hand = npc->transform().find("Hand")->gameObject().getComponent<SphereCollider>();
    ASSERT_NE(hand, nullptr);
    EXPECT_TRUE(hand->isTrigger);
    // The hand has no Rigidbody of its own, so the search has to climb to the parent.
    EXPECT_EQ(hand->attachedRigidbody(), body);
    auto* anim = npc->getComponent<Animator>();
    // The template gives only a name, so this needs a controller known as Fighter, with Idle as
    // its first state on layer 0.
    ASSERT_TRUE(anim->hasController());
    EXPECT_TRUE(anim->keepAnimatorStateOnDisable);
    EXPECT_TRUE(anim->getCurrentAnimatorStateInfo(0).isName("Idle"));
    auto* audio = npc->getComponent<AudioSource>();
    // Gives the source a frame in which it could have started by itself; playOnAwake is false, so
    // it must stay silent.
    engine.step(0.02);
    EXPECT_EQ(audio->clipName(), "step");
    EXPECT_FALSE(audio->isPlaying());
    auto* fx = npc->getComponent<ParticleSystem>();
    EXPECT_FLOAT_EQ(fx->main.duration, 2.0f);
    EXPECT_FLOAT_EQ(fx->main.startColor.g, 0.5f);
    // Frozen in height by its constraints: gravity does not pull it down.
    engine.runFor(0.5, 0.02);
    // The body is not kinematic, so half a second of free fall at Earth's gravity would lower it
    // by about 1.2 m, far beyond the tolerance.
    EXPECT_NEAR(npc->transform().position().y, 5.0f, 1e-4f);
    // A copy of the live object carries the same settings.
    GameObject* copy = engine.instantiate(*npc);
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->getComponent<Rigidbody>()->mass(), 8.0f);
    EXPECT_TRUE(copy->getComponent<Animator>()->hasController());
}
