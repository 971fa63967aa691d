// The store screen on its real template: what it lists (window, level band, exclusions, promotional and
// retro offers), the categories, the rows, the details with quantity and totals, the mode switch, the back
// key and closing.

#include "StoreFixture.h"

#include <algorithm>
#include <map>
#include <optional>

namespace {

using game::GenericQuestsManager;
using game::StoreUI;
using game::VorlikItem;
using storetest::StoreTest;

using Names = std::vector<std::string>;

// Adds to the shared store set-up a way to set the exclusion list and a way to look for an exact
// error line in the log.
class Store : public StoreTest {
protected:
    // The list is read from the fourth entry; the first three only fill the places before it.
    void exclusions(const std::string& list) { game::GameStart::miscServerData = {"1", "x", "y", list}; }
    // Matches the whole text at error level, so a longer line or a warning with the same words
    // does not count.
    bool logged(const std::string& line) const {
        for (const auto& l : log.lines())
            if (l.level == engine::LogLevel::Error && l.text == line) return true;
        return false;
    }
};

// The start of a window is inclusive and its end exclusive: at 1000 StartsNow shows and EndsNow
// does not. For the level 20 player a floor of 5 admits 15 and refuses 14, and a ceiling of 3
// admits 23 and refuses 24. A floor alone sets no upper limit, so High40 shows. The templateLevel
// ending lifts both the exclusion and the level band, but not the window: GonetemplateLevel ended
// at 999 and stays hidden.
TEST_F(Store, ListsByTheWindowTheLevelBandTheExclusionsAndTheTemplateLevelEnding) {
    struct Entry {
        const char* name;
        nlohmann::json fields;
    } entries[] = {
        {"EndsNow", {{"availableInStoresEnd", "1000"}}},
        {"StartsNow", {{"availableInStoresStart", "1000"}, {"availableInStoresEnd", "1001"}}},
        {"StartsLater", {{"availableInStoresStart", "1001"}}},
        {"Floor15", {{"displayLevelFloor", 5}, {"level", 15}}},
        {"Floor14", {{"displayLevelFloor", 5}, {"level", 14}}},
        {"High40", {{"displayLevelFloor", 5}, {"level", 40}}},
        {"Ceil23", {{"displayLevelCeiling", 3}, {"level", 23}}},
        {"Ceil24", {{"displayLevelCeiling", 3}, {"level", 24}}},
        {"Banned", {}},
        {"BannedtemplateLevel", {{"displayLevelFloor", 5}, {"level", 1}}},
        {"GonetemplateLevel", {{"availableInStoresEnd", "999"}}},
        {"Plain", {}},
    };
    Names names;
    for (const Entry& e : entries) {
        addTemplate(std::string("misc/") + e.name, "UnGroupedItem", e.fields);
        names.push_back(e.name);
    }
    player(20);
    exclusions("ban");
    StoreUI& store = open(names, 2);
    // The survivors keep the order in which the set names them.
    EXPECT_EQ(listed(store), (Names{"StartsNow", "Floor15", "High40", "Ceil23", "BannedtemplateLevel", "Plain"}));
    // The exclusions are read once per screen.
    exclusions("pl");
    // The new prefix would match Plain; that it is still listed after a rebuild shows that the
    // first list is kept.
    store.refreshItemList(true);
    EXPECT_EQ(listed(store).back(), "Plain");
}

// An empty entry has to be skipped, because an empty prefix matches each name. So "ve,,aP" hides
// Vest and Apple and leaves Bat and Badge, where taking the middle entry literally would empty the
// store.
TEST_F(Store, ExclusionPrefixesIgnoreCaseAndEmptyEntries) {
    struct Case {
        std::vector<std::string> misc;
        Names shown;
    } cases[] = {
        {{}, {"Bat", "Vest", "Apple", "Badge"}},              // no fourth entry: nothing excluded
        {{"1", "", "", ""}, {"Bat", "Vest", "Apple", "Badge"}},   // an empty list hides nothing
        {{"1", "", "", ","}, {"Bat", "Vest", "Apple", "Badge"}},
        {{"1", "", "", "BA"}, {"Vest", "Apple"}},
        {{"1", "", "", "ve,,aP"}, {"Bat", "Badge"}},
    };
    for (const Case& c : cases) {
        // The whole vector is replaced, so that the first case really has no fourth entry.
        game::GameStart::miscServerData = c.misc;
        StoreUI& store = open({"Bat", "Vest", "Apple", "Badge"});
        store.refreshItemList(true);
        EXPECT_EQ(listed(store), c.shown) << (c.misc.size() > 3 ? c.misc[3] : "none");
        // Exclusions are kept for the life of a screen, so each case needs a new one.
        eng.destroyImmediate(&store.gameObject());
        eng.destroyImmediate(eng.find("set"));
    }
}

// Of the four promotional items Sword falls to the exclusion and Pack to the carried backpack.
// Vest and Bat remain and come out reversed, after the retro Gem.
TEST_F(Store, PromotionsStandFirstInReverseSetOrderAndTheRetroOfferBeforeThem) {
    player(20);
    give("Pack");   // a carried backpack keeps the backpack offer away
    exclusions("sw");
    game::StoreUIItemSet& promo = itemSet("promo", {"Vest", "Sword", "Pack", "Bat"});
    GenericQuestsManager::retro = "Gem";
    // The saved values override the template: the VIP price becomes 5 where the template has 3,
    // and the level 3 shows in the row's name.
    GenericQuestsManager::retroData = R"({"saveItemList0vipz": 5, "saveItemList0level": 3})";
    game::StoreUIItemSet& shared = itemSet("unused", {});
    (void)shared;
    StoreUI& store = open({"Apple", "Arrow"}, 1, &promo, true);
    // Sorting must reorder only the ordinary rows. Apple and Arrow swap places below, while the
    // offers stay in front.
    store.sortByPrice = true;
    store.filterArmor();
    // Armour only, yet the weapon offer and the retro stack show: offers are in every category.
    EXPECT_EQ(listed(store), (Names{"Gem", "Bat", "Vest"}));
    store.filterMisc();
    EXPECT_EQ(listed(store), (Names{"Gem", "Bat", "Vest", "Arrow", "Apple"}));
    EXPECT_EQ(rowLabel(row(store, 0), "PriceLabel")->text(), "5 VIPs");   // the saved state, not the template's
    EXPECT_EQ(rowLabel(row(store, 0), "ItemNameLabel")->text(), "Gem (lvl 3)");
}

// The cases fall in two groups. Data that cannot be read, a value of the wrong type and an unknown
// template are logged as errors; an item already carried, a store without the retro offer and a
// level above the player's are silent. In both groups the rest of the list must survive.
TEST_F(Store, TheRetroOfferIsLeftOutAloneWhenItCannotOrMayNotBeMade) {
    addTemplate("misc/Crown", "UnGroupedItem", {{"level", 30}});
    struct Case {
        const char* name;
        std::string data;
        bool carried;
        bool retroStore;
        bool error;
    } cases[] = {
        {"Gem", R"({"saveItemList0level": 2})", false, true, false},   // offered
        {"Gem", "{not json", false, true, true},
        {"Gem", R"({"saveItemList0level": [1]})", false, true, true},
        {"Gem", R"({"saveItemList0level": 2})", true, true, false},
        {"Gem", R"({"saveItemList0level": 2})", false, false, false},
        {"Crown", "{}", false, true, false},   // above the player's level
        {"Ghost", "{}", false, true, true},    // no such item template
    };
    for (const Case& c : cases) {
        // logged() searches the whole log, so a line left by an earlier case would count for this
        // one.
        log.clear();
        player(20);
        if (c.carried) give(c.name);
        GenericQuestsManager::retro = c.name;
        GenericQuestsManager::retroData = c.data;
        StoreUI& store = open({"Apple"}, 2, nullptr, c.retroStore);
        const Names shown = listed(store);
        const bool offered = std::find(shown.begin(), shown.end(), c.name) != shown.end();
        // Only the first case meets all four conditions; the other Gem cases each break exactly
        // one of them.
        EXPECT_EQ(offered, std::string(c.name) == "Gem" && !c.error && !c.carried && c.retroStore) << c.data;
        // The ordinary row is still there at the end, whatever became of the offer.
        EXPECT_EQ(shown.back(), "Apple");
        EXPECT_EQ(logged(std::string("retro: ") + c.name), c.error) << c.data;
        eng.destroyImmediate(&store.gameObject());
        eng.destroyImmediate(eng.find("set"));
        // The player goes as well, or the Gem given in the carried case would keep the offer away
        // in the cases after it.
        eng.destroyImmediate(eng.find("Player"));
        eng.destroyImmediate(eng.find("CharacterRoot"));
    }
}

// The same Scarf is filed under misc when the store offers it and under armour when the player
// owns it, unless its inventory flag says misc. Each filter call rebuilds the list, so setting
// sellMode directly beforehand is enough.
TEST_F(Store, CategoriesFileByTheSectionTypeWhichDiffersForOwnedItems) {
    game::PlayerAttackComponent& p = player(5);
    // The reference is to the player's own Scarf, whose flag the cases switch; the owned Bat gives
    // the weapons category something to show when selling.
    VorlikItem& scarf = give("Scarf");
    give("Bat");
    StoreUI& store = open({"Bat", "Vest", "Scarf", "Apple"});
    // Before any category is chosen nothing is filtered.
    store.refreshItemList(true);
    EXPECT_EQ(listed(store), (Names{"Bat", "Vest", "Scarf", "Apple"}));
    struct Case {
        bool sell;
        int category;
        bool scarfMiscWhenOwned;
        Names shown;
    } cases[] = {
        {false, 0, false, {"Bat"}},
        {false, 1, false, {"Vest"}},
        {false, 2, false, {"Scarf", "Apple"}},   // flagged for misc in stores
        {true, 1, false, {"Scarf"}},             // owned: filed as armour
        {true, 2, false, {}},
        {true, 2, true, {"Scarf"}},
        {true, 0, true, {"Bat"}},
    };
    for (const Case& c : cases) {
        store.sellMode = c.sell;
        scarf.isInMiscSectionInInventory = c.scarfMiscWhenOwned;
        if (c.category == 0) store.filterWeapons();
        else if (c.category == 1) store.filterArmor();
        else store.filterMisc();
        // The three digits identify the case: 121 is selling, misc, with the flag set.
        EXPECT_EQ(listed(store), c.shown) << c.sell << c.category << c.scarfMiscWhenOwned;
    }
    (void)p;
}

TEST_F(Store, RowsAreRebuiltWithTheirTextsAndTheCameraFollowsTheRows) {
    give("Apple", 3);
    StoreUI& store = open({"Bat", "Apple"}, 2);
    engine::GameObject* list = rowList(store);
    // The store opens on misc, so the Bat is filtered out and Apple is the single row.
    ASSERT_EQ(list->transform().childCount(), 1);
    engine::GameObject& apple = row(store, 0);
    EXPECT_EQ(rowLabel(apple, "PriceLabel")->text(), "$10");
    EXPECT_EQ(rowLabel(apple, "CountLabel")->text(), "you have 3");
    EXPECT_TRUE(rowLabel(apple, "CountLabel")->enabled());
    EXPECT_EQ(apple.getComponent<ui::UIButtonMessage>()->functionName, "onStoreSelect");
    // For an offered item the tap message goes to the item object that belongs to the row.
    EXPECT_EQ(apple.getComponent<ui::UIButtonMessage>()->target.get(), &rowItem(apple)->gameObject());
    auto* camera = store.scrollCamera->getComponent<engine::Camera>();
    EXPECT_TRUE(camera->enabled());

    // The old rows are gone from the table at once, before the engine removes them.
    store.filterWeapons();
    // Checked with no frame in between: rows that lingered until the engine's own removal would be
    // counted twice here.
    ASSERT_EQ(list->transform().childCount(), 1);
    EXPECT_EQ(listed(store), Names{"Bat"});
    EXPECT_FALSE(rowLabel(row(store, 0), "CountLabel")->enabled());   // none owned: no count at all

    // Scrolled away: a rebuild without reset stays, one with reset returns to the start.
    const glm::vec3 start = store.cameraStartPosition;
    // Moves the list camera 300 down from its start, to tell a rebuild that keeps the position
    // from one that resets it.
    store.scrollCamera->transform().setPosition(start + glm::vec3(0, -300, 0));
    store.refreshItemList(false);
    EXPECT_EQ(store.scrollCamera->transform().position(), start + glm::vec3(0, -300, 0));
    store.refreshItemList(true);
    EXPECT_EQ(store.scrollCamera->transform().position(), start);
    // A start exactly at zero is never returned to.
    store.cameraStartPosition = glm::vec3(0.0f);
    store.scrollCamera->transform().setPosition({1, 2, 3});
    store.refreshItemList(true);
    EXPECT_EQ(store.scrollCamera->transform().position(), glm::vec3(1, 2, 3));

    // Nothing to show: no rows, no list camera, the intro still there.
    store.filterArmor();
    EXPECT_EQ(list->transform().childCount(), 0);
    EXPECT_FALSE(camera->enabled());
    EXPECT_TRUE(store.introLabel->activeSelf());
    // After two frames the delayed removals are done, and a row left over from any of the rebuilds
    // above would still be found.
    frames(2);
    EXPECT_EQ(eng.findObjectsOfType<game::StorePlaceholder>().size(), 0u);
}

// Selling lists the player's items in the order they are carried, leaving out Badge, which may not
// be sold. The labels change their meaning: the price label holds the size of the stack, and the
// count label is used only to mark a worn item.
TEST_F(Store, SellModeListsTheSellableOwnItemsWithTheirStatusAndWornOnes) {
    game::PlayerAttackComponent& p = player();
    auto& vest = dynamic_cast<game::EquipmentItem&>(give("Vest"));
    // The worn Vest stays in the item list too, so it is both listed and marked.
    p.equippedItems.emplace_back(&vest);
    give("Apple", 7);
    give("Badge").canBeSold = false;
    StoreUI& store = open({"Bat"}, 0);
    // The button names the mode it leads to, not the current one: "Sell" while buying, "Buy" while
    // selling.
    EXPECT_EQ(buttonText(store, "StoreUIToggleModeButton"), "Sell");
    press(store, "toggleMode");
    EXPECT_TRUE(store.sellMode);
    EXPECT_EQ(buttonText(store, "StoreUIToggleModeButton"), "Buy");
    EXPECT_FALSE(store.introLabel->activeSelf());
    EXPECT_TRUE(store.sellingLabel->activeSelf());
    store.filterMisc();
    // Lifts the misc filter again, so that armour and misc items appear in one list.
    store.excludeTypes = false;
    store.typeFilter.reset();
    store.refreshItemList(true);
    EXPECT_EQ(listed(store), (Names{"Vest", "Apple"}));
    EXPECT_EQ(rowLabel(row(store, 0), "CountLabel")->text(), "Equipped");
    EXPECT_EQ(rowLabel(row(store, 1), "PriceLabel")->text(), "7");
    EXPECT_FALSE(rowLabel(row(store, 1), "CountLabel")->enabled());
    // Rows of own items send their message to the item itself.
    EXPECT_EQ(row(store, 1).getComponent<ui::UIButtonMessage>()->target.get(), &p.itemList[1]->gameObject());
    // Row 1 is the stack of Apples, which is also entry 1 of the player's list, behind the Vest.
    pick(store, 1);
    EXPECT_EQ(store.selectedItem.get(), p.itemList[1].get());
    EXPECT_EQ(buttonText(store, "StoreUIBuyButton"), "Sell");
    EXPECT_EQ(p.itemList.size(), 3u);   // listing did not reorder or change the player's own list
}

// The last argument leaves the store as it is right after opening. Until it is ready, a picked row
// and the mode button are both ignored, without being remembered for later.
TEST_F(Store, NothingActsBeforeTheScreenIsReady) {
    StoreUI& store = open({"Apple"}, 2, nullptr, false, false);
    pick(store, 0);
    EXPECT_FALSE(store.isDescriptionShown());
    press(store, "toggleMode");
    EXPECT_FALSE(store.sellMode);
    // After this wait the same pick is accepted, which shows that only the time was lacking.
    eng.runFor(1.1);
    pick(store, 0);
    EXPECT_TRUE(store.isDescriptionShown());
    EXPECT_EQ(text(store, "ItemName"), "Apple");
    // The list's camera goes off with the details open, so the rows neither show nor take taps
    // behind them.
    EXPECT_FALSE(store.scrollCamera->activeSelf());
    // With the details open the mode stays.
    press(store, "toggleMode");
    EXPECT_FALSE(store.sellMode);
}

// Apple is a stack with no increment of its own and gets all six buttons. Arrow moves in its own
// increment, so the steps of 10 and 100 are left out. Bat is not an adjustable stack and gets
// none.
TEST_F(Store, QuantityButtonsShowForAdjustableStacksAndBigStepsOnlyWithoutIncrement) {
    struct Case {
        const char* item;
        bool small, big;
    } cases[] = {{"Apple", true, true}, {"Arrow", true, false}, {"Bat", false, false}};
    StoreUI& store = open({"Apple", "Arrow", "Bat"});
    store.refreshItemList(true);
    // With no category chosen the rows follow the set, so the row number is also the case number.
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        pick(store, i);
        EXPECT_EQ(store.moreButton->activeSelf(), c.small) << c.item;
        EXPECT_EQ(store.lessButton->activeSelf(), c.small) << c.item;
        for (auto* b : {&store.more10Button, &store.less10Button, &store.more100Button, &store.less100Button})
            EXPECT_EQ((*b)->activeSelf(), c.big) << c.item;
        EXPECT_EQ(buttonText(store, "StoreUIBuyButton"), "Buy");
        EXPECT_EQ(store.getQuantity(), 1);
        frames(2);
        store.hideItemDetails();
    }
}

// From a quantity of 1 an upward step lands on the step itself, so 10 more gives 10 and not 11;
// from 2, 100 more gives 102. Downward the floor is 1. For Arrow each button moves by its
// increment of 5, whatever its name says: more10 takes 10 to 15 and less100 takes 10 to 5. Selling
// is capped by the stack: with 12 Apples, 10 and 10 more stops at 12.
TEST_F(Store, QuantityStepsFromOneLandOnTheStepAndSellingStopsAtTheStack) {
    struct Case {
        const char* item;
        bool sell;
        std::vector<std::pair<const char*, int>> presses;   // message, quantity after it
    } cases[] = {
        {"Apple", false, {{"more10", 10}, {"more10", 20}, {"less10", 10}, {"less10", 1}, {"more", 2}, {"more100", 102}}},
        {"Apple", false, {{"more100", 100}, {"less", 99}, {"less100", 1}}},
        {"Arrow", false, {{"more", 5}, {"more", 10}, {"more10", 15}, {"less", 10}, {"less100", 5}, {"less", 1}}},
        {"Apple", true, {{"more10", 10}, {"more10", 12}, {"more", 12}, {"less", 11}}},
    };
    for (const Case& c : cases) {
        player();
        // Old items are removed both from the engine and from the list, so the stack given next is
        // exactly 12. When buying, that stack sets no limit, as the 102 shows.
        for (const auto& ref : player().itemList) eng.destroyImmediate(&ref->gameObject());
        player().itemList.clear();
        give(c.item, 12);
        StoreUI& store = open({c.item});
        // The mode is set before the rebuild, so row 0 is the player's own stack and not the
        // store's offer.
        if (c.sell) store.sellMode = true;
        store.refreshItemList(true);
        frames(2);
        pick(store, 0);
        for (const auto& [message, expected] : c.presses) {
            press(store, message);
            EXPECT_EQ(store.getQuantity(), expected) << c.item << " " << message;
            // The label has to change together with the quantity, on each press.
            EXPECT_EQ(text(store, "StoreUIBuyQuantityLabel"), std::to_string(expected));
        }
        eng.destroyImmediate(&store.gameObject());
        eng.destroyImmediate(eng.find("set"));
    }
}

// While input is off, both the quantity buttons and the hiding of the details do nothing, so
// neither the amount nor the panel changes.
TEST_F(Store, QuantityWaitsWhileTheScreenTakesNoInput) {
    StoreUI& store = open({"Apple"}, 2);
    pick(store, 0);
    store.setInputable(false);
    press(store, "more10");
    EXPECT_EQ(store.getQuantity(), 1);
    store.hideItemDetails();
    EXPECT_TRUE(store.isDescriptionShown());
}

// The share is taken from the whole total and then truncated, not from each piece. Two Gems at 3
// make 6, and 0.85 of that is 5.1, so 5; truncating each piece first would give 2 and 2, so 4.
// Four Stickers at 2 likewise give 6.8, shown as 6.
TEST_F(Store, TotalsFollowTheCurrencyPrecedenceInBothModes) {
    struct Case {
        const char* item;
        bool sell;
        int quantity;
        const char* label;
    } cases[] = {
        {"Apple", false, 3, "For $30"},
        {"Apple", true, 3, "For $25"},     // 0.85 of 30, truncated
        {"Gem", false, 2, "For 6 VIPs"},   // a VIP price wins over money
        {"Gem", true, 2, "For 5 VIPs"},
        {"Sticker", false, 4, "For 8 Tags"},
        {"Sticker", true, 4, "For 6 Tags"},
        {"Badge", false, 1, "For 4 Tags"},   // name tags win over both
        {"Badge", true, 1, "For 3 Tags"},
    };
    for (const Case& c : cases) {
        player();
        give(c.item, 10);
        StoreUI& store = open({c.item});
        // Each item is both offered and owned, so row 0 exists in either mode.
        store.sellMode = c.sell;
        store.refreshItemList(true);
        pick(store, 0);
        store.setQuantity(c.quantity);
        // The quantity is set without the buttons, so the labels are refreshed by hand.
        store.updatePriceLabels();
        EXPECT_EQ(text(store, "StoreUITotalPriceLabel"), c.label) << c.item << " sell " << c.sell;
        eng.destroyImmediate(&store.gameObject());
        eng.destroyImmediate(eng.find("set"));
        for (const auto& ref : player().itemList) eng.destroyImmediate(&ref->gameObject());
        player().itemList.clear();
    }
    // Selling at the item's own share.
    StoreUI& store = open({"Apple"});
    VorlikItem* apple = game::instantiateItem("Apple");
    // The item's own share replaces the usual 0.85: half of 3 Apples at 10 is 15.
    apple->sellItemAtPercent = 0.5f;
    store.sellMode = true;
    EXPECT_EQ(store.getTotalPrice(*apple, 3), 15);
}

TEST_F(Store, TheBackKeyHidesTheDetailsFirstThenCloses) {
    StoreUI& store = open({"Apple"}, 2);
    // The reference turns false when the screen is destroyed, which lets the test ask after it
    // without touching a dead object.
    const engine::Ref<StoreUI> ref(&store);
    pick(store, 0);
    ASSERT_TRUE(store.isDescriptionShown());
    engine::Input::pressKey(engine::KeyCode::Escape);
    frames(2);
    EXPECT_TRUE(ref);
    EXPECT_FALSE(store.isDescriptionShown());
    EXPECT_TRUE(store.scrollCamera->activeSelf());
    // The pace is slowed on purpose; at the normal 1.0 the reset on closing could not be seen.
    eng.setTimeScale(0.5);
    engine::Input::pressKey(engine::KeyCode::Escape);
    frames(2);
    EXPECT_FALSE(ref);
    EXPECT_EQ(eng.timeScale(), 1.0f);   // the screen's end sets the game's pace back
}

// Counts the requests to publish the player's state in place of carrying them out.
class CountingHub : public game::NetworkCore {
public:
    int published = 0;
    void publishPlayerState() override { ++published; }
};

// Saving takes both the request and network mode; either one alone publishes nothing. The screen
// closes in all three cases.
TEST_F(Store, ClosingSavesOnlyWhenAskedAndOnTheServer) {
    struct Case {
        bool network;
        bool save;
        int published;
    } cases[] = {{false, true, 0}, {true, false, 0}, {true, true, 1}};
    for (const Case& c : cases) {
        game::PlayerAttackComponent& p = player();
        auto& hub = p.gameObject().addComponent<CountingHub>();
        // The hub is disabled as a component, yet close() still reaches it, as the last case
        // shows.
        hub.setEnabled(false);
        StoreUI& store = open({"Apple"}, 2);
        const engine::Ref<StoreUI> ref(&store);
        // Taken just before closing, so that a rise means a routine started by close().
        const size_t routines = eng.routineCount();
        game::NetworkCore::isNetworkMode = c.network;
        store.close(c.save);
        // Checked before any frame runs: the publishing happens within close() itself.
        EXPECT_EQ(hub.published, c.published) << c.network << c.save;
        EXPECT_EQ(eng.routineCount() > routines, c.published == 1) << "the save waits on its own routine";
        frames(1);
        EXPECT_FALSE(ref);
        // The flag is static and would otherwise carry over into the next case, where the store
        // opens.
        game::NetworkCore::isNetworkMode = false;
        // The hub sits on the player's object and goes with it, so the next case counts from zero.
        eng.destroyImmediate(&p.gameObject());
        eng.destroyImmediate(eng.find("CharacterRoot"));
        eng.destroyImmediate(eng.find("set"));
    }
}

// The dealer is found by its object name and removed together with the screen, but only if the
// screen is the current one.
TEST_F(Store, TheSpecialDealerTakesItsStoreFrontAlongWhenItCloses) {
    eng.createObject("specialDealer");
    auto& store = open<game::SpecialStoreUI>({"Apple"}, 2);
    const engine::Ref<StoreUI> ref(&store);
    store.close();
    frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(eng.find("specialDealer"), nullptr);

    // Not the open screen (another one covers it): it stays, and so does the dealer.
    eng.createObject("specialDealer");
    auto& covered = open<game::SpecialStoreUI>({"Apple"}, 2);
    const engine::Ref<StoreUI> coveredRef(&covered);
    // With no current screen, close() must leave the store as it is, and the dealer with it.
    util->setCurrentActiveUI(nullptr);
    covered.close();
    frames(1);
    EXPECT_TRUE(coveredRef);
    EXPECT_NE(eng.find("specialDealer"), nullptr);
}

} // namespace

namespace {

// Whether a tap at the point a script computes for the object lands on the object itself.
bool takesItsOwnTap(engine::Engine& eng, engine::GameObject& o) {
    // An object without a screen point cannot be tapped, which counts as a failure and not as a
    // pass.
    const std::optional<ui::Vec2> at = ui::screenPointOf(o);
    if (!at) return false;
    const std::optional<ui::Hit> hit = ui::EventSystem::current().raycastFor(eng, o, *at);
    // The object itself must be hit; a hit on one of its children, or on something drawn over it,
    // is not enough.
    return hit && hit->object == &o;
}

std::vector<engine::GameObject*> buttonsUnder(engine::GameObject& root) {
    std::vector<engine::GameObject*> out;
    // Buttons that are switched off, or lie under a parent that is, are left out, since no tap can
    // reach them.
    for (auto* b : root.getComponentsInChildren<ui::UIButton>())
        if (b->gameObject().activeInHierarchy()) out.push_back(&b->gameObject());
    return out;
}

// The buttons draw under the screen's camera and the rows under the list's own camera below it: a button's
// caption must not widen what the button takes, or it swallows the taps meant for the rows and its
// neighbours.
TEST_F(Store, EveryButtonAndTheRowsTakeTheirOwnTaps) {
    StoreUI& store = open({"Apple", "Arrow", "Gem"}, 2);
    const std::vector<engine::GameObject*> buttons = buttonsUnder(store.gameObject());
    // Without a lower bound the loop below would pass even if no button were found.
    EXPECT_GE(buttons.size(), 6u);
    for (engine::GameObject* b : buttons) EXPECT_TRUE(takesItsOwnTap(eng, *b)) << b->name();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(takesItsOwnTap(eng, row(store, i))) << "row " << i;

    ui::SimInput input(eng);
    // A full click through the input path, to show that the middle row opens its own item and no
    // neighbour's.
    ASSERT_TRUE(input.click(row(store, 1)));
    ASSERT_TRUE(store.isDescriptionShown());
    EXPECT_EQ(text(store, "ItemName"), "Arrow");
    EXPECT_EQ(util->getCurrentActiveUI(), &store);   // no question popped over the store
    // The details bring up buttons that were inactive during the first check, so they are
    // collected again and checked.
    const std::vector<engine::GameObject*> details = buttonsUnder(*store.findUnder("DescriptionPanel"));
    EXPECT_GE(details.size(), 2u);
    for (engine::GameObject* b : details) EXPECT_TRUE(takesItsOwnTap(eng, *b)) << b->name();
}

// The other screens built the same way: each button takes its own tap.
TEST_F(Store, TheButtonsOfTheOtherItemListScreensTakeTheirOwnTaps) {
    for (const char* path : {"ui/UpgradeStoreUI", "ui/InventoryUI"}) {
        // Built straight from the template, with no player or items needed, as only the layout
        // matters here.
        engine::GameObject* screen = eng.instantiate(path);
        ASSERT_NE(screen, nullptr) << path;
        EXPECT_GE(buttonsUnder(*screen).size(), 4u) << path;
        for (engine::GameObject* b : buttonsUnder(*screen)) EXPECT_TRUE(takesItsOwnTap(eng, *b)) << path << " " << b->name();
        // Removed before the next screen is built, or the buttons of both would compete for the
        // same taps.
        eng.destroyImmediate(screen);
    }
}

// The rows scroll under the list's camera: a tap lands on the row drawn under the finger, not on the one
// that stood there before the drag; with the list's camera off, the rows it would show take no taps.
TEST_F(Store, ATapOnAScrolledListPicksTheRowDrawnUnderTheFinger) {
    Names names{"Apple", "Arrow", "Badge", "Gem", "Sticker"};
    // Four more misc items bring the list to nine rows, to give the drag a longer list to move.
    for (const char* extra : {"Cup", "Dice", "Egg", "Fig"}) {
        addTemplate(std::string("misc/") + extra, "GroupedItem", {{"price", 1}});
        names.push_back(extra);
    }
    StoreUI& store = open(names, 2);
    ASSERT_EQ(listed(store).size(), 9u);
    const std::optional<ui::Vec2> second = ui::screenPointOf(row(store, 1));
    const std::optional<ui::Vec2> third = ui::screenPointOf(row(store, 2));
    ASSERT_TRUE(second && third);
    // Screen height grows upward, so the second row has the larger y and the difference is the
    // distance of one row.
    const float pitch = second->y - third->y;
    ASSERT_GT(pitch, 0.0f);

    ui::SimInput input(eng);
    // Up by one row: the third row is drawn where the second was.
    input.dragAt(*third, {0, pitch});
    // A drag that starts on a row must scroll only, without also counting as a tap on it.
    ASSERT_FALSE(store.isDescriptionShown());
    ASSERT_TRUE(input.tap(*second));
    ASSERT_TRUE(store.isDescriptionShown());
    // Index 2 is the third row, now drawn at the point recorded for the second before the drag.
    EXPECT_EQ(text(store, "ItemName"), listed(store)[2]);
    // The computed point must follow the scroll as well, within half a unit.
    EXPECT_NEAR(ui::screenPointOf(row(store, 2))->y, second->y, 0.5f);
    store.hideItemDetails();

    // Scrolled back, the second row is under its old place again.
    input.dragAt(*third, {0, -pitch});
    ASSERT_TRUE(input.tap(*second));
    EXPECT_EQ(text(store, "ItemName"), listed(store)[1]);
    store.hideItemDetails();

    store.scrollCamera->setActive(false);
    // The tap itself reports that nothing took it, and no details open.
    EXPECT_FALSE(input.tap(*second));
    EXPECT_FALSE(store.isDescriptionShown());
}

} // namespace
