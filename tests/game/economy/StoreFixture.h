/*
 * Sets up the world that store tests run in and gives them helpers to open a store and read or
 * press what it shows. The constructor registers the item types and a small stock of templates,
 * and the destructor puts the shared static state back. The main path is open(): it makes sure
 * there is a player, loads a shared item set, hands its items to the screen's own set, adds the
 * screen class, applies a category and normally runs the clock until the store is ready. The row
 * helpers then read the children of the item list, finding each row's item through its preview.
 * Derived fixtures can add templates of their own, since this constructor has finished before
 * theirs begins.
 */
#pragma once
// Store screens on their real templates ("ui/StoreUI", "ui/StoreItem") with a few small item templates and
// a local player; opened the way a store front opens them (set filled, screen class added, object named).

#include "../ui/ScreenFixture.h"

#include "economy/StorePlaceholder.h"
#include "economy/StoreUI.h"
#include "economy/StoreUIItemSet.h"
#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "net/GameStart.h"
#include "net/UnAuthedNetwork.h"
#include "player/PlayerAttackComponent.h"
#include "quests/GenericQuestsManager.h"

#include <engine/world/Camera.h>
#include <engine/world/Input.h>
#include <engine/world/Media.h>
#include <engine/world/Physics.h>
#include <ui/Toolkit.h>
#include <ui/ToolkitControls.h>

#include <string>
#include <vector>

namespace storetest {

using game::StoreUI;
using game::VorlikItem;

class StoreTest : public uitest::ScreenTest {
protected:
    StoreTest() {
        game::registerItemTypes();
        game::GameStart::miscServerData.clear();
        game::UnAuthedNetwork::lastLoginTime = 1000;
        // The prices in this stock all differ, so sorting by price has no ties among them; Sticker
        // alone sets no price.
        addTemplate("weapons/Bat", "Weapon", {{"price", 100}});
        addTemplate("weapons/Sword", "Weapon", {{"price", 300}, {"level", 10}});
        addTemplate("armor/Vest", "FrontPlateArmor", {{"price", 200}});  // a back pack is armour too: not plain Armor
        addTemplate("armor/Scarf", "Armor", {{"price", 50}, {"isInMiscSection", true}});
        addTemplate("armor/Pack", "BackPack", {{"price", 80}});
        addTemplate("misc/Apple", "GroupedItem", {{"price", 10}});
        addTemplate("misc/Arrow", "GroupedItem", {{"price", 2}, {"storeIncrement", 5}});
        addTemplate("misc/Badge", "UnGroupedItem", {{"nameTagsRequired", 4}, {"vipTokensRequired", 9}, {"price", 7}});
        addTemplate("misc/Gem", "GroupedItem", {{"vipTokensRequired", 3}, {"price", 70}});
        addTemplate("misc/Sticker", "GroupedItem", {{"nameTagsRequired", 2}});
    }
    ~StoreTest() override {
        // These are static and outlive the test's engine, so whatever a test left in them would
        // reach the next one.
        game::GameStart::miscServerData.clear();
        game::UnAuthedNetwork::lastLoginTime = 0;
        game::GenericQuestsManager::resetRun();
        engine::Input::reset();
    }

    // An item template with a renderer and a hand-set size, so previews need no mesh.
    void addTemplate(const std::string& path, const std::string& type, nlohmann::json fields) {
        // "weapons/Bat" gives "Bat". For a path without a slash, find returns npos, adding 1 wraps
        // to 0, and the whole path becomes the name.
        const std::string name = path.substr(path.find('/') + 1);
        // Only a missing size is filled in, so a test can pass its own, even {0, 0, 0}, to
        // exercise the fitting.
        if (!fields.contains("manualSize")) fields["manualSize"] = {1, 1, 1};
        eng.resources().registerTemplate(path, {{"name", name},
                                               {"components", {{{"type", type}, {"fields", fields}},
                                                               {{"type", "MeshRenderer"}},
                                                               {{"type", "Rigidbody"}}}}});
    }

    game::PlayerAttackComponent& player(int level = 1) {
        // The level counts only on the call that creates the player. After give() or open(), which
        // call player() with the default, player(10) still returns the level 1 player, so a test
        // that needs another level must ask for it first.
        if (engine::GameObject* o = eng.find("Player")) return *o->getComponent<game::PlayerAttackComponent>();
        eng.createObject("CharacterRoot");
        engine::GameObject& o = eng.createObject("Player");
        o.setTag("Player");
        auto& p = o.addComponent<game::PlayerAttackComponent>();
        p.setLevel(level);
        return p;
    }
    // An item the player carries (stacks with a count).
    VorlikItem& give(const std::string& name, int count = 1) {
        // The count reaches only grouped items: give("Arrow", 5) makes one stack of five, while
        // give("Bat", 5) makes a single bat. Each call adds a new entry to the list; nothing is
        // merged with a stack already carried.
        VorlikItem* made = game::instantiateItem(name);
        EXPECT_NE(made, nullptr) << name;
        if (auto* stack = dynamic_cast<game::GroupedItem*>(made)) stack->setCount(count);
        game::PlayerAttackComponent& p = player();
        // The link is made both ways: the item knows its owner and the owner's list holds the
        // item.
        made->owner = engine::Ref<game::AttackComponent>(&p);
        p.itemList.emplace_back(made);
        return *made;
    }

    // A set named `name` of the given item templates, loaded as a store front loads it.
    game::StoreUIItemSet& itemSet(const std::string& name, const std::vector<std::string>& items) {
        auto& set = eng.createObject(name).addComponent<game::StoreUIItemSet>();
        set.itemNameList = items;
        set.getItems();
        return set;
    }

    // Opens the store on the items; category 0 weapons, 1 armour, 2 misc, anything else none.
    template <class T = StoreUI>
    T& open(const std::vector<std::string>& items, int category = -1, game::StoreUIItemSet* promo = nullptr,
            bool retro = false, bool ready = true) {
        // Creates the player at level 1 unless the test has already made one.
        player();
        game::StoreUIItemSet& shared = itemSet("set", items);
        engine::GameObject* screen = eng.instantiate("ui/StoreUI");
        EXPECT_NE(screen, nullptr);
        auto* own = screen->getComponent<game::StoreUIItemSet>();
        // The screen's set receives the shared set's items and sort flags before the screen class
        // is added, so the class finds them in place from the start. Retro is the exception: it
        // comes from the argument, not from the shared set.
        own->itemList = shared.getItems();
        own->sortByOrder = shared.sortByOrder;
        own->sortByPrice = shared.sortByPrice;
        own->retro = retro;
        T& store = screen->addComponent<T>();
        screen->setName("StoreUI");
        store.promoItemSet = promo;
        // With the default of -1 no filter is called, so the store opens without a chosen
        // category.
        if (category == 0) store.filterWeapons();
        else if (category == 1) store.filterArmor();
        else if (category == 2) store.filterMisc();
        // Pass ready = false to look at the store before the 1.1 seconds have run; the ready flag
        // is then not checked.
        if (ready) {
            eng.runFor(1.1);
            EXPECT_TRUE(store.ready);
        }
        return store;
    }

    static engine::GameObject* rowList(StoreUI& store) { return store.findUnder("StoreItemList"); }
    // The item names of the rows, in order.
    static std::vector<std::string> listed(StoreUI& store) {
        std::vector<std::string> out;
        for (engine::Transform* row : rowList(store)->transform().children())
            out.push_back(rowItem(row->gameObject())->name());
        return out;
    }
    // The preview item of a row.
    static VorlikItem* rowItem(engine::GameObject& row) {
        // A preview sits under one of three holders, depending on the item, so they are tried in
        // turn and the first item found wins. A row with no preview gives null.
        for (const char* holder : {"ObjectPlaceHolder", "ObjectPlaceHolder2", "ObjectPlaceHolder3"})
            if (engine::Transform* h = row.transform().find(holder))
                if (auto* item = h->gameObject().getComponentInChildren<VorlikItem>(true)) return item;
        return nullptr;
    }
    static engine::GameObject& row(StoreUI& store, int index) {
        return rowList(store)->transform().child(index)->gameObject();
    }
    static ui::UILabel* rowLabel(engine::GameObject& r, const char* name) {
        return r.transform().find(name)->gameObject().getComponent<ui::UILabel>();
    }
    static std::string text(StoreUI& store, const char* name) {
        // Takes the first label anywhere under the named object, whereas buttonText() needs a
        // direct child called "Label".
        return store.findUnder(name)->getComponentInChildren<ui::UILabel>(true)->text();
    }
    static std::string buttonText(StoreUI& store, const char* name) {
        return store.findUnder(name)->transform().find("Label")->gameObject().getComponent<ui::UILabel>()->text();
    }
    // Picks a row as its button does.
    void pick(StoreUI& store, int index) {
        // Goes through the button's own message, so the wiring from row to store is tested too;
        // press() skips the button and sends the message straight to the store object.
        row(store, index).getComponent<ui::UIButtonMessage>()->send();
    }
    void press(StoreUI& store, const char* message) { store.gameObject().sendMessage(message); }
};

} // namespace storetest
