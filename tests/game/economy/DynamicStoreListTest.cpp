// The misc button of a store whose set hands its misc goods to the server's misc offers.

#include "StoreFixture.h"

#include "ui/GenericListUI.h"

namespace {

using game::StoreUI;

// In buy mode the misc button of such a store opens one list and leaves the store's own rows as
// they were; in sell mode the same button narrows the player's goods to the misc ones and opens no
// list.
class MiscOffers : public storetest::StoreTest {
protected:
    // The id is static and would outlast a test that failed halfway, so it is emptied here.
    ~MiscOffers() override { StoreUI::dynamicStoreId.clear(); }
    std::vector<game::GenericListUI*> lists() {
        std::vector<game::GenericListUI*> out;
        for (auto* l : eng.findObjectsOfType<game::GenericListUI>())
            if (!l->gameObject().isDestroying()) out.push_back(l);
        return out;
    }
};

TEST_F(MiscOffers, InBuyModeTheMiscButtonOpensTheMiscOffersInSellModeItFilters) {
    StoreUI& store = open({"Bat", "Apple", "Scarf"});
    store.getComponent<game::StoreUIItemSet>()->overrideMiscButton = true;
    StoreUI::dynamicStoreId = "mall";
    const std::vector<std::string> before = listed(store);
    press(store, "filterMisc");
    EXPECT_EQ(StoreUI::dynamicStoreId, "");
    EXPECT_EQ(lists().size(), 1u);
    EXPECT_EQ(listed(store), before);

    // The list from buy mode goes first, or the emptiness check below would count it.
    for (auto* l : lists()) eng.destroyImmediate(&l->gameObject());
    store.sellMode = true;
    give("Apple", 2);
    give("Bat");
    press(store, "filterMisc");
    EXPECT_TRUE(lists().empty());
    EXPECT_EQ(listed(store), std::vector<std::string>{"Apple"});
}

} // namespace
