// The main hall's traders: a shop keeper of the hall's market, a dynamic store's keeper and a dealer, each
// built as its shipped character template is, and a store front whose misc button opens the dynamic list.

#include "SceneFixture.h"

#include "economy/ComputerUI.h"
#include "economy/QuickSellUI.h"
#include "economy/ShopKeeper.h"
#include "economy/StoreLoader.h"
#include "world/interaction/Interactor.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>

namespace {

using scenetest::SceneTest;

// The component types a shipped template gives its object.
std::set<std::string> templateTypes(const std::string& path) {
    std::ifstream in("content/resources/" + path + ".json");
    const auto tree = nlohmann::json::parse(in, nullptr, false);
    std::set<std::string> types;
    if (tree.is_object())
        for (const auto& c : tree.value("components", nlohmann::json::array())) types.insert(c.value("type", ""));
    return types;
}

std::set<std::string> typesOf(const engine::GameObject& object) {
    std::set<std::string> types;
    for (const auto& c : object.components()) types.insert(std::string(c->typeName()));
    return types;
}

class ShopPlacements : public SceneTest {};

TEST_F(ShopPlacements, TheMainHallHasAMarketKeeperADynamicStoresKeeperADealerAndAStoreFront) {
    enter("BD_HomeBase");
    const std::set<std::string> keeper = templateTypes("npc/ShopKeeper"), dealer = templateTypes("npc/Dealer");
    ASSERT_FALSE(keeper.empty());
    ASSERT_FALSE(dealer.empty());

    game::ShopInteraction* market = nullptr;
    game::ShopInteraction* vendor = nullptr;
    for (game::ShopInteraction* shop : eng.findObjectsOfType<game::ShopInteraction>()) {
        const std::set<std::string> types = typesOf(shop->gameObject());
        EXPECT_TRUE(std::includes(types.begin(), types.end(), keeper.begin(), keeper.end())) << shop->gameObject().name();
        (shop->isDynamic ? vendor : market) = shop;
    }
    ASSERT_NE(market, nullptr);
    ASSERT_NE(vendor, nullptr);
    EXPECT_FALSE(vendor->id.empty());
    EXPECT_FALSE(market->isStatic);

    const auto dealers = eng.findObjectsOfType<game::QuickSellNPCInteraction>();
    ASSERT_EQ(dealers.size(), 1u);
    const std::set<std::string> types = typesOf(dealers[0]->gameObject());
    EXPECT_TRUE(std::includes(types.begin(), types.end(), dealer.begin(), dealer.end()));

    // The hall's market keeper opens the market of the place, the one the home base's computer lists on.
    game::ComputerUI::storeId = "elsewhere";
    auto& hand = eng.createObject("Hand").addComponent<game::Interactor>();
    market->beInteractedBy("Shop", hand);
    EXPECT_EQ(game::ComputerUI::storeId, "");
    EXPECT_FALSE(game::ComputerUI::isStaticStore);

    bool overridden = false;
    for (game::StoreLoader* loader : eng.findObjectsOfType<game::StoreLoader>()) {
        std::ifstream in("content/resources/stores/" + loader->itemSetName + ".json");
        const auto set = nlohmann::json::parse(in, nullptr, false);
        if (!set.is_object()) continue;
        for (const auto& c : set.value("components", nlohmann::json::array()))
            overridden = overridden || c.value("fields", nlohmann::json::object()).value("overrideMiscButton", false);
    }
    EXPECT_TRUE(overridden);
}

} // namespace
