// Loot of a beaten fighter and the exclamation mark over quest objects, from the built-in templates.

#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "items/ItemClasses.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

class LootDropTest : public ::testing::Test {
protected:
    LootDropTest() {
        game::ZELUtil::resetRun();
        game::ZELUtil::registerTypes();
        eng.scenes().registerScene("First", [](engine::Scene&) {});
        eng.scenes().loadScene("First");
        game::ZELUtil::seedLootRandom(7);
    }
    ~LootDropTest() override { game::ZELUtil::resetRun(); }

    engine::Engine eng;
    engine::LogCapture log;
};

TEST_F(LootDropTest, ChanceZeroNeverDropsHundredAlwaysDropsForThePlayerOnlyAtTheFighter) {
    game::ZELUtil* util = game::ZELUtil::getInstance();
    ASSERT_NE(util, nullptr);
    auto& fighter = eng.createObject("Zombie");
    fighter.transform().setPosition({4, 0, 9});
    for (int i = 0; i < 50; ++i) EXPECT_EQ(util->dropLoot(fighter, 0, 3, 0), nullptr);
    for (int i = 0; i < 50; ++i) {
        game::VorlikItem* drop = util->dropLoot(fighter, 100, 3, 0);
        ASSERT_NE(drop, nullptr);
        EXPECT_TRUE(drop->isForPlayerOnly);
        EXPECT_EQ(drop->gameObject().transform().position(), glm::vec3(4, 0, 9));
    }
}

TEST_F(LootDropTest, MoneyOddsOfThreeGiveMoneyTwiceInThreeAndTheCapDrawsFromAQuarter) {
    game::ZELUtil* util = game::ZELUtil::getInstance();
    auto& fighter = eng.createObject("Zombie");
    std::map<std::string, int> kinds;
    const int n = 3000;
    for (int i = 0; i < n; ++i) {
        game::VorlikItem* drop = util->dropLoot(fighter, 100, 3, 10);
        ASSERT_NE(drop, nullptr);
        ++kinds[drop->gameObject().name()];
        if (auto* money = dynamic_cast<game::MoneyItem*>(drop)) {
            EXPECT_GE(money->getCount(), 2);
            EXPECT_LE(money->getCount(), 10);
        } else {
            EXPECT_LE(drop->getPrice(), 10);  // the energy drink (12) is cut to a draw under the cap
        }
        eng.destroyImmediate(&drop->gameObject());
    }
    EXPECT_NEAR(kinds["MoneyItem"], n * 2 / 3, n / 20);
    for (const char* food : {"Apple", "Chocolate Bar", "Energy Drink"}) EXPECT_NEAR(kinds[food], n / 9, n / 25) << food;
    // Without a cap the money keeps the count it drew at creation: 2 to 35 by default. That draw is not the
    // loot's seeded one; about 2000 money drops make missing either end a chance below 1e-25 (with 270 it
    // was 7 in 10000).
    std::set<int> counts;
    for (int i = 0; i < n; ++i) {
        if (auto* money = dynamic_cast<game::MoneyItem*>(util->dropLoot(fighter, 100, 3, 0))) {
            EXPECT_GE(money->getCount(), 2);
            EXPECT_LE(money->getCount(), 35);
            counts.insert(money->getCount());
            eng.destroyImmediate(&money->gameObject());
        }
    }
    EXPECT_TRUE(counts.count(2) && counts.count(35));
}

TEST_F(LootDropTest, ExclamationMarkSitsThirtyFiveAboveAsAChild) {
    game::ZELUtil* util = game::ZELUtil::getInstance();
    auto& giver = eng.createObject("QuestGiver");
    giver.transform().setPosition({1, 2, 3});
    engine::GameObject* mark = util->addExclamationMark(giver.transform());
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->transform().position(), glm::vec3(1, 37, 3));
    EXPECT_EQ(mark->transform().parent(), &giver.transform());
}

} // namespace
