// The hurt-effect and stun-star pools of the utility service, from the built-in templates.

#include "combat/StunnedStars.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/world/Media.h"

#include <gtest/gtest.h>

namespace {

// Fixture for the pool tests: an engine with two empty scenes, First loaded and stepped once
// before the service instance is fetched. GoogleTest builds a fresh fixture per test, while the
// service is reached through static calls, so the run is reset on both construction and
// destruction.
class EffectPoolsTest : public ::testing::Test {
protected:
    EffectPoolsTest() {
        game::ZELUtil::resetRun();
        game::ZELUtil::registerTypes();
        eng.scenes().registerScene("First", [](engine::Scene&) {});
        eng.scenes().registerScene("Second", [](engine::Scene&) {});
        eng.scenes().loadScene("First");
        eng.step(0.02);
        util = game::ZELUtil::getInstance();
    }
    // The destructor body runs before the members are destroyed, so the reset happens while the
    // engine still exists.
    ~EffectPoolsTest() override { game::ZELUtil::resetRun(); }

    void loadScene(const char* name) {
        eng.scenes().loadScene(name);
        eng.step(0.02);
        eng.step(0.02);
    }

    engine::Engine eng;
    engine::LogCapture log;
    game::ZELUtil* util = nullptr;
};

TEST_F(EffectPoolsTest, HurtEffectsTakeTurnsFromOneCopyPerTemplateThatOutlivesSceneLoads) {
    ASSERT_NE(util, nullptr);
    ASSERT_EQ(util->hurtParticleTypes.size(), 3u);
    // The pool is an optional that stays empty until the first hit; that hit then makes one copy
    // for each of the three templates.
    EXPECT_FALSE(util->hurtParticlePool.has_value());

    util->playHurtParticle({1, 2, 3}, 4);
    ASSERT_TRUE(util->hurtParticlePool.has_value());
    ASSERT_EQ(util->hurtParticlePool->size(), 3u);
    engine::GameObject* first = (*util->hurtParticlePool)[0].get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "HurtHit");
    EXPECT_EQ(first->transform().position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(first->transform().localScale(), glm::vec3(4));
    // The child system plays with its parent.
    for (auto* ps : first->getComponentsInChildren<engine::ParticleSystem>(true)) EXPECT_TRUE(ps->isPlaying());
    // Slot 1 was created by the same first hit but stays idle until its own turn.
    EXPECT_FALSE((*util->hurtParticlePool)[1]->getComponent<engine::ParticleSystem>()->isPlaying());

    // Hits two and three use up slots 1 and 2, so the fourth wraps round to slot 0 (3 % 3 = 0).
    util->playHurtParticle({0, 0, 0}, 1);
    util->playHurtParticle({0, 0, 0}, 1);
    loadScene("Second");
    // The fourth hit, after a scene load, reuses the first copy: no new copies were made.
    util->playHurtParticle({7, 0, 7}, 1);
    ASSERT_EQ(util->hurtParticlePool->size(), 3u);
    ASSERT_EQ((*util->hurtParticlePool)[0].get(), first);
    EXPECT_EQ(first->transform().position(), glm::vec3(7, 0, 7));
    EXPECT_EQ(first->transform().localScale(), glm::vec3(1));
    EXPECT_EQ(eng.findObjectsOfType<engine::ParticleSystem>(true).size(), 4u);  // three effects, one child
}

TEST_F(EffectPoolsTest, StunStarsAreMadeAheadHandedOutWhileFreeAndGrowWhenAllAreInUse) {
    ASSERT_NE(util, nullptr);
    util->InitializeStunnStarPool();
    ASSERT_EQ(util->stunnStarPool.size(), 20u);
    for (auto& s : util->stunnStarPool) EXPECT_FALSE(s->gameObject().activeSelf());
    // A repeated call on a filled pool must add nothing: 20 entries, not 40.
    util->InitializeStunnStarPool();
    EXPECT_EQ(util->stunnStarPool.size(), 20u);

    std::vector<game::StunnedStars*> handed;
    for (int i = 0; i < 20; ++i) handed.push_back(util->ApplyStunnStar());
    for (std::size_t i = 0; i < handed.size(); ++i) {
        ASSERT_EQ(handed[i], util->stunnStarPool[i].get());  // in pool order
        EXPECT_TRUE(handed[i]->gameObject().activeSelf());
    }
    // With 20 of 20 active, the next request adds a 21st entry instead of taking one that is in
    // use.
    game::StunnedStars* extra = util->ApplyStunnStar();
    ASSERT_NE(extra, nullptr);
    EXPECT_TRUE(extra->gameObject().activeSelf());
    EXPECT_EQ(util->stunnStarPool.size(), 21u);

    // A stun that ended frees its effect for the next one.
    handed[5]->gameObject().setActive(false);
    EXPECT_EQ(util->ApplyStunnStar(), handed[5]);
    EXPECT_EQ(util->stunnStarPool.size(), 21u);
}

TEST_F(EffectPoolsTest, FreeStunStarsOutliveSceneLoadsAndOnesOverAGoneFighterAreForgotten) {
    ASSERT_NE(util, nullptr);
    util->InitializeStunnStarPool();
    loadScene("Second");
    ASSERT_EQ(util->stunnStarPool.size(), 20u);
    for (auto& s : util->stunnStarPool) EXPECT_TRUE(s);  // free ones were kept

    // One hangs over a fighter of this scene and goes with it.
    game::StunnedStars* stars = util->ApplyStunnStar();
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars, util->stunnStarPool[0].get());
    engine::GameObject& fighter = eng.createObject("fighter");
    // Parenting ties the star to the fighter's lifetime. Loading First takes both away, which
    // leaves 19 kept stars; after the next initialisation the pool again holds 20 live entries.
    stars->transform().setParent(&fighter.transform());
    loadScene("First");
    util->InitializeStunnStarPool();
    EXPECT_EQ(util->stunnStarPool.size(), 20u);
    for (auto& s : util->stunnStarPool) EXPECT_TRUE(s);
    // Counts the stars in the engine rather than the pool entries, so a star left behind outside
    // the pool would show up here.
    EXPECT_EQ(eng.findObjectsOfType<game::StunnedStars>(true).size(), 20u);
}

} // namespace
