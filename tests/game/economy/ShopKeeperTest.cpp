// Shop keepers: the store id the computer is handed, which page opens, and the random idle of the keeper
// template under the fixed clock.

#include "StoreFixture.h"

#include "economy/ComputerUI.h"
#include "economy/ShopKeeper.h"
#include "testsupport/PhoneAnalytics.h"
#include "ui/GenericListUI.h"
#include "world/interaction/Interactor.h"

#include <engine/world/Animator.h>

#include <optional>
#include <set>

namespace {

using game::ComputerUI;
using game::PlayerAttackComponent;
using game::ShopInteraction;

// Store id, static flag and building id are static members shared by all tests in the process, so
// the first two are cleared on both sides of each test and the building id afterwards. The
// recorder is installed in the constructor, before a test body can create a keeper or open a page.
class ShopKeeper : public storetest::StoreTest {
protected:
    ShopKeeper() {
        analytics.install();
        ComputerUI::storeId.clear();
        ComputerUI::isStaticStore = false;
    }
    ~ShopKeeper() override {
        ComputerUI::storeId.clear();
        ComputerUI::isStaticStore = false;
        PlayerAttackComponent::currentBuildingId.reset();
    }
    // Pages queued for destruction or already flagged destroyed are passed over, so a page on its
    // way out is not taken for the open one. Null means no live page.
    game::GenericListUI* list() {
        for (auto* l : eng.findObjectsOfType<game::GenericListUI>())
            if (!l->gameObject().isDestroying() && !l->destroyed) return l;
        return nullptr;
    }
    // The object's name ends up in the analytics event: the tests expect "Shop_Keeper" for a
    // keeper named "Keeper" and "Shop_Dyn" for "Dyn".
    engine::GameObject& keeper(const std::string& name) {
        engine::GameObject* o = game::ZELUtil::instantiate("ShopKeeper");
        EXPECT_NE(o, nullptr);
        o->setName(name);
        return *o;
    }
    testsupport::PhoneAnalytics analytics;
};

// The rows cover the id rule. An empty id falls back to the building, or to an empty store id when
// there is none. A set id is used as it is when the shop is static or a building is known; a
// market keeper outside any building gets an underscore in front, so "7" becomes "_7".
TEST_F(ShopKeeper, TheStoreIdComesFromTheKeeperOrTheBuildingAndPicksThePage) {
    player();
    struct Row {
        const char* id;
        bool isStatic;
        std::optional<std::string> building;
        const char* storeId;
    } rows[] = {
        {"", true, "b12", "b12"}, {"", true, std::nullopt, ""}, {"", false, "b12", "b12"},
        {"7", false, std::nullopt, "_7"}, {"7", false, "b12", "7"}, {"7", true, std::nullopt, "7"},
    };
    auto& who = eng.createObject("Someone").addComponent<game::Interactor>();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("id \"") + row.id + "\" " + (row.isStatic ? "static" : "market") + " in " +
                     row.building.value_or("none"));
        // The pure rule is checked first, then the same row goes through a real interaction, so a
        // failure shows whether the rule or its wiring is off.
        EXPECT_EQ(ShopInteraction::storeIdFor(row.id, row.isStatic, row.building), row.storeId);
        engine::GameObject& o = keeper("Keeper");
        auto* shop = o.getComponent<ShopInteraction>();
        shop->id = row.id;
        shop->isStatic = row.isStatic;
        PlayerAttackComponent::currentBuildingId = row.building;
        // The flag is preset to the opposite of what the row expects and the id to "stale", so the
        // checks below pass only if the interaction wrote both. This matters most for the row that
        // expects an empty id.
        ComputerUI::isStaticStore = !row.isStatic;
        ComputerUI::storeId = "stale";
        // An event left by an earlier row would otherwise satisfy the check for this one.
        analytics.clear();
        o.getComponent<game::InteractiveObject>()->beInteractedBy("Shop", who);
        EXPECT_EQ(ComputerUI::storeId, row.storeId);
        EXPECT_EQ(ComputerUI::isStaticStore, row.isStatic);
        frames(2);
        EXPECT_TRUE(analytics.has("Shop_Keeper"));
        game::GenericListUI* page = list();
        ASSERT_NE(page, nullptr);
        // The fixed list sells back through its header button; the market menu offers buy and sell rows.
        EXPECT_EQ(page->rows().size(), row.isStatic ? 0u : 2u);
        EXPECT_EQ(page->actionButton->gameObject().activeSelf(), row.isStatic);
        // Page and keeper go at once, because the next row's list() returns the first live page
        // and must not find this one.
        eng.destroyImmediate(&page->gameObject());
        eng.destroyImmediate(&o);
        frames();
    }
}

// isStatic is set as well, to show that isDynamic wins: the id goes to dynamicStoreId, while the
// ordinary store id keeps "before" and the static flag keeps the false set by the fixture.
TEST_F(ShopKeeper, ADynamicKeeperOpensOnlyItsServerList) {
    player();
    engine::GameObject& o = keeper("Dyn");
    auto* shop = o.getComponent<ShopInteraction>();
    shop->id = "mall";
    shop->isDynamic = true;
    shop->isStatic = true;
    ComputerUI::storeId = "before";
    auto& who = eng.createObject("Someone").addComponent<game::Interactor>();
    shop->beInteractedBy("Shop", who);
    EXPECT_EQ(game::StoreUI::dynamicStoreId, "mall");
    EXPECT_EQ(ComputerUI::storeId, "before");
    EXPECT_FALSE(ComputerUI::isStaticStore);
    EXPECT_NE(list(), nullptr);
    frames();
    EXPECT_TRUE(analytics.has("Shop_Dyn"));
}

// Every change of "idle" the keeper makes, with the game time it came at; the test clears the value after
// reading it, so a repeated number is seen too.
struct IdleLog {
    std::vector<std::pair<double, int>> sets;
    // The value is read before each step, so a number already set on entry is logged at time 0.
    // Times are multiples of dt, which makes a measured gap slightly coarser than the real one.
    // Zero stands for "nothing set", so an idle numbered 0 would not be logged.
    void watch(engine::Engine& eng, engine::Animator& animator, double seconds, double dt) {
        for (double t = 0; t < seconds; t += dt) {
            if (const int v = animator.getInteger("idle"); v != 0) {
                sets.emplace_back(t, v);
                animator.setInteger("idle", 0);
            }
            eng.step(dt);
        }
    }
};

TEST_F(ShopKeeper, IdlesAreInRangeEveryThreeToTenSeconds) {
    constexpr double DT = 0.05;
    // With 10 the allowed numbers are 1 to 9. With 2 only 1 is left, the smallest range that still
    // has a number in it.
    for (int maxAnims : {10, 2}) {
        SCOPED_TRACE(maxAnims);
        engine::GameObject& o = keeper("Idler");
        o.getComponent<game::ShopGuyRandomIdle>()->maxAnims = maxAnims;
        auto* animator = o.getComponent<engine::Animator>();
        ASSERT_TRUE(animator->hasParameter(game::ShopGuyRandomIdle::idleHash));
        IdleLog idle;
        eng.step(DT);  // start
        idle.watch(eng, *animator, 300, DT);
        // Gaps of at most 10 seconds give at least 300 / 10 = 30 changes; gaps of at least 3 give
        // at most 300 / 3 = 100, plus the one at the start.
        ASSERT_GE(idle.sets.size(), 300 / 10u);
        EXPECT_LE(idle.sets.size(), 300 / 3u + 1);
        EXPECT_LT(idle.sets.front().first, DT);
        std::set<int> seen;
        for (std::size_t i = 0; i < idle.sets.size(); ++i) {
            seen.insert(idle.sets[i].second);
            EXPECT_GE(idle.sets[i].second, 1);
            EXPECT_LE(idle.sets[i].second, maxAnims - 1);
            if (i == 0) continue;
            const double gap = idle.sets[i].first - idle.sets[i - 1].first;
            // Sampling every 0.05 seconds can shift a gap, so 2.95 to 10.1 is accepted.
            EXPECT_GE(gap, 3.0 - DT);
            EXPECT_LE(gap, 10.0 + 2 * DT);
        }
        if (maxAnims == 10) EXPECT_GE(seen.size(), 7u);  // not stuck on a few numbers
        eng.destroyImmediate(&o);
    }
}

TEST_F(ShopKeeper, TheIdleLoopEndsWithTheAnimatorOrTheKeeper) {
    engine::GameObject& o = keeper("Idler");
    eng.step(0.05);
    auto* animator = o.getComponent<engine::Animator>();
    // A number after the first step proves the loop was running, without which the zero at the end
    // would show nothing.
    ASSERT_NE(animator->getInteger("idle"), 0);
    // Without the animator it took, the keeper sets nothing on a new one, and its loop stops.
    eng.destroy(animator);
    eng.step(0.05);
    auto& fresh = o.addComponent<engine::Animator>();
    std::string error;
    fresh.setController(engine::AnimatorController::load("ShopKeeper", error));
    // Without the parameter on the new animator, the final zero could come from a missing
    // parameter instead of a stopped loop.
    ASSERT_TRUE(fresh.hasParameter(game::ShopGuyRandomIdle::idleHash)) << error;
    // Thirty seconds is three times the longest gap, long enough for a loop still alive to set a
    // number.
    eng.runFor(30, 0.05);
    EXPECT_EQ(fresh.getInteger("idle"), 0);

    // A keeper destroyed with its call still pending: the call finds nothing to do.
    engine::GameObject& other = keeper("Gone");
    eng.step(0.05);
    eng.destroyImmediate(&other);
    eng.runFor(30, 0.05);
    EXPECT_NE(game::ZELUtil::getInstance(), nullptr);
}

} // namespace
