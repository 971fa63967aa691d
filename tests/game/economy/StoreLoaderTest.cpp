// Store loaders: shared item sets loaded once, the screen's first category, its switches, and one store
// screen at a time.

#include "StoreFixture.h"

#include "economy/StoreLoader.h"

namespace {

using game::StoreLoader;
using game::StoreUI;
using game::StoreUIItemSet;
using game::VorlikItem;
using storetest::StoreTest;
using Names = std::vector<std::string>;

class Loader : public StoreTest {
protected:
    Loader() {
        // The list mixes categories, a name without a template and a numbered name, so one set
        // serves the order, skipping and naming checks. Its retro flag is on while the loaders
        // leave theirs alone, which lets a test tell the two sources apart.
        eng.resources().registerTemplate(
            "stores/TestSet",
            {{"name", "TestSet"},
             {"components",
              {{{"type", "StoreUIItemSet"}, {"fields", {{"retro", true}, {"itemNameList", {"Vest", "NoSuchItem", "Bat", "Apple", "Bat 2"}}}}}}}});
        player();
    }
    StoreLoader& loader(const std::string& name, int type = 0) {
        // Each loader sits on its own object but names the same set, so two of them show whether
        // the set is shared. The type follows the fixture's categories: 0 weapons, 1 armour, 2
        // misc.
        auto& l = eng.createObject(name).addComponent<StoreLoader>();
        l.itemSetName = "TestSet";
        l.type = type;
        return l;
    }
    StoreUI* screen() {
        engine::GameObject* o = eng.find("StoreUI");
        return o ? o->getComponent<StoreUI>() : nullptr;
    }
    // The screen has to be gone at once: openStore() does not add a second screen while one is
    // open, so a later open would otherwise leave the old one in place.
    void closeScreen() { eng.destroyImmediate(eng.find("StoreUI")); }
    bool warned(const std::string& text) const {
        for (const auto& l : log.lines())
            if (l.text.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(Loader, LoadersNamingOneSetShareItsItemsLoadedOnceInOrder) {
    StoreLoader& a = loader("A", 0);
    StoreLoader& b = loader("B", 1);
    a.openStore();
    ASSERT_NE(screen(), nullptr);
    // Weapons first; "Bat 2" is made from the template before its number and shows with a preview.
    EXPECT_EQ(listed(*screen()), (Names{"Bat", "Bat 2"}));
    // Pointers are kept rather than names, because a second load would produce equal names on
    // different objects. Finding the same pointers after closeScreen() also shows that the items
    // outlive the screen.
    std::vector<VorlikItem*> first;
    for (const auto& ref : screen()->itemList) first.push_back(ref.get());
    closeScreen();
    b.openStore();
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(listed(*screen()), (Names{"Vest"}));  // armour first
    std::vector<VorlikItem*> second;
    for (const auto& ref : screen()->itemList) second.push_back(ref.get());
    EXPECT_EQ(first, second);
    // Five names less NoSuchItem leave Vest, Bat, Apple and "Bat 2", at indexes 0 to 3. The
    // screen's list keeps all four although only one category is shown as rows.
    ASSERT_EQ(first.size(), 4u);  // the name without a template is skipped
    EXPECT_EQ(first[0]->name(), "Vest");
    EXPECT_EQ(first[1]->name(), "Bat");
    EXPECT_EQ(first[3]->name(), "Bat 2");
    EXPECT_EQ(first[3]->resourceName, "Bat");
    EXPECT_EQ(a.itemSet.get(), b.itemSet.get());
    EXPECT_EQ(eng.findObjectsOfType<StoreUIItemSet>().size(), 2u);  // the shared set and the open screen's
    EXPECT_TRUE(warned("no template NoSuchItem"));
}

TEST_F(Loader, OneScreenAtATimeAndAnOddTypeChoosesNoCategory) {
    StoreLoader& a = loader("A", 7);
    a.openStore();
    ASSERT_NE(screen(), nullptr);
    EXPECT_FALSE(screen()->typeFilter);
    EXPECT_TRUE(listed(*screen()).empty());  // nothing built
    // Type 2 would choose misc, but the screen from the first loader is still open, so the count
    // stays at one.
    loader("B", 2).openStore();
    EXPECT_EQ(eng.findObjectsOfType<StoreUI>().size(), 1u);
}

TEST_F(Loader, RetroComesFromTheLoaderNotTheSet) {
    StoreLoader& a = loader("A", 2);
    a.openStore();
    ASSERT_NE(screen(), nullptr);
    EXPECT_FALSE(screen()->retroEnabled);
    // The first screen must be closed for the changed flag to show, as the flag is handed over
    // when a screen opens.
    closeScreen();
    a.retro = true;
    a.openStore();
    EXPECT_TRUE(screen()->retroEnabled);
}

TEST_F(Loader, SwitchesLabelsAndDestroyingTheLoader) {
    StoreLoader& a = loader("A", 0);
    a.disableSelling = true;
    a.disableCategories = true;
    a.overrideIntroLabel = "Welcome";
    a.overrideTitleLabel = "Shop";
    // The reference is taken before opening because openStore(true) removes the loader's object by
    // the next step. From then on only this reference may be asked about it, not the loader
    // itself.
    engine::Ref<engine::GameObject> loaderObject(&a.gameObject());
    a.openStore(true);
    StoreUI* store = screen();
    ASSERT_NE(store, nullptr);
    for (const char* button : {"StoreUIToggleModeButton", "CategoryArmorButton", "CategoryMiscButton", "CategoryWeaponButton"})
        EXPECT_FALSE(store->findUnder(button)->activeSelf()) << button;
    EXPECT_EQ(text(*store, "StoreIntroLabel"), "Welcome");
    EXPECT_EQ(store->getTitleText(), "Shop");
    eng.step();
    EXPECT_EQ(loaderObject.get(), nullptr);
}

TEST_F(Loader, AClassThisBuildLacksLeavesNoScreen) {
    StoreLoader& a = loader("A", 0);
    a.storeUIClasses[2] = "RetiredStoreUI";  // a class name no build registers
    a.storeUIClass = 2;
    a.openStore();
    // No object of that name may remain, not even an empty screen without its class. The same
    // loader then opens normally once it points at slot 4, so the failed attempt does not block
    // it.
    EXPECT_EQ(eng.find("StoreUI"), nullptr);
    a.storeUIClass = 4;
    a.openStore();
    ASSERT_NE(eng.find("StoreUI"), nullptr);
    EXPECT_NE(eng.find("StoreUI")->getComponent<game::SpecialStoreUI>(), nullptr);
}

} // namespace
