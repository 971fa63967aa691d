// Every item template the game ships is one a player can meet: its class is registered, the bag and the
// stores show its English name and description and turn its mesh, and the shipped set-up gives it some way:
// a store set whose server catalog sells it at the price shown, the server's drops or grants, or a scene.
// Every store set entry is sold by the stand-in at the price its template shows.

#include "SceneFixture.h"

#include "actors/ZELMMOItem.h"

#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "items/VorlikItem.h"
#include "ui/MessageUI.h"
#include "world/housing/FurnitureItem.h"
#include "world/housing/RealEstateItem.h"

#include <gameserver_server/FeatureHandlers.h>
#include <gameserver_server/LootHandlers.h>

#include <engine/GameObject.h>
#include <engine/world/Media.h>
#include <l10n/Localization.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

nlohmann::json readJson(const fs::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

// The stand-in's catalog: name -> "currency|price".
std::map<std::string, std::string> serverCatalog() {
    std::map<std::string, std::string> catalog;
    for (const auto& e : servers::game::records::shippedCatalog())
        catalog[e.name] = std::string(e.currency) + "|" + std::to_string(e.price);
    return catalog;
}

// Store set name -> its entries.
std::map<std::string, std::vector<std::string>> storeSets() {
    std::map<std::string, std::vector<std::string>> sets;
    for (const auto& entry : fs::directory_iterator("content/resources/stores")) {
        const auto t = readJson(entry.path());
        for (const auto& c : t.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "StoreUIItemSet")
                sets[t.value("name", "")] = c["fields"].value("itemNameList", std::vector<std::string>{});
    }
    return sets;
}

// The names of every object the shipped scenes place, at any depth.
std::set<std::string> sceneObjectNames() {
    std::set<std::string> names;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
        if (o.contains("name") && o["name"].is_string()) names.insert(o["name"].get<std::string>());
        for (const char* list : {"objects", "children"})
            if (o.contains(list) && o[list].is_array())
                for (const auto& child : o[list]) walk(child);
    };
    for (const auto& entry : fs::directory_iterator("content/scenes")) walk(readJson(entry.path()));
    return names;
}

// The template an entry names: its own, or the one of its name without a trailing number ("Slot Upgrade 3").
std::string templateOf(const std::string& entry) {
    std::string used;
    if (!game::findItemTemplate(entry, "item", nullptr, &used)) return {};
    return used;
}

bool translated(const std::string& key) {
    const auto text = l10n::Localization::shared().lookup(key);
    return text && !text->empty() && text->find(game::MessageUI::MISSING_MARK) == std::string::npos;
}

// Known gap: no request of the stand-in hands out the character's level grant yet (levels come in answers).
const std::set<std::string> NOT_YET_GIVEN{"LevelUp"};

class ItemContent : public scenetest::SceneTest {};

// What a fighter carries without a back pack.
constexpr float BAG_WITHOUT_PACK = 5;

TEST_F(ItemContent, EveryShippedItemIsTextedShownAndObtainableAndEveryStoreEntryIsSoldAtItsPrice) {
    ASSERT_TRUE(l10n::Localization::shared().loadFolder("content/l10n").empty());
    game::registerActorTypes();  // the scooter's item class
    const auto catalog = serverCatalog();
    const auto sets = storeSets();
    const auto inScenes = sceneObjectNames();
    const auto drops = servers::game::droppedItemNames();
    const auto grants = servers::game::records::grantedItemNames();
    std::map<std::string, std::string> soldAs;  // template -> a store set entry made from it
    for (const auto& [set, entries] : sets)
        for (const std::string& entry : entries)
            if (catalog.count(entry)) soldAs.emplace(templateOf(entry), entry);

    struct Way {
        const char* name;
        std::function<bool(const std::string&)> gives;
    };
    const std::vector<Way> ways{
        {"a store set the server's catalog prices", [&](const std::string& t) { return soldAs.count(t) > 0; }},
        {"the server's drops", [&](const std::string& t) { return std::count(drops.begin(), drops.end(), t) > 0; }},
        {"the server's grants", [&](const std::string& t) { return std::count(grants.begin(), grants.end(), t) > 0; }},
        {"a scene", [&](const std::string& t) { return inScenes.count(t) > 0; }},
    };

    std::vector<std::string> faults;
    int items = 0;
    for (const auto& entry : fs::recursive_directory_iterator("content/resources")) {
        if (entry.path().extension() != ".json") continue;
        const std::string name = entry.path().stem().string();
        game::VorlikItem* item = game::instantiateItem(name);
        if (!item) continue;
        ++items;
        auto fault = [&](const std::string& what) { faults.push_back(name + ": " + what); };
        if (!translated(name)) fault("no English name");
        if (!translated(name + game::VorlikItem::DESCRIPTION_KEY_SUFFIX)) fault("no English description");
        const auto* filter = item->getComponent<engine::MeshFilter>();
        if (!filter || !filter->sharedMesh() || !item->getMainRenderer()) fault("no mesh to show");
        const auto t = readJson(entry.path());
        const bool offsets = std::any_of(t["components"].begin(), t["components"].end(), [](const auto& c) {
            return c.contains("fields") && c["fields"].contains("hOffset") && c["fields"].contains("vOffset");
        });
        if (!offsets) fault("no preview offsets");
        if (item->getPlaceholderName().empty()) fault("no icon place");
        if (!NOT_YET_GIVEN.count(name) &&
            std::none_of(ways.begin(), ways.end(), [&](const Way& w) { return w.gives(name); }))
            fault("no way to obtain it");
        eng.destroyImmediate(&item->gameObject());
    }
    EXPECT_GE(items, 90) << "the item templates were not found";

    // Every store set entry: a template, sold by the server at the price the store shows.
    int entries = 0;
    for (const auto& [set, names] : sets) {
        for (const std::string& name : names) {
            ++entries;
            game::VorlikItem* item = game::instantiateItem(name);
            if (!item) {
                faults.push_back(set + "/" + name + ": no template");
                continue;
            }
            const auto article = catalog.find(name);
            const std::string shown = item->getNameTagsRequired() > 0 ? "Tags|" + std::to_string(item->getNameTagsRequired())
                                      : item->getVipTokensRequired() > 0 ? "VIPs|" + std::to_string(item->getVipTokensRequired())
                                                                         : "$|" + std::to_string(item->getPrice());
            // A pack of thrown weapons bought while another weapon is in hand goes to the bag.
            if (item->getCarryingWeight() > BAG_WITHOUT_PACK)
                faults.push_back(set + "/" + name + ": weighs more than a bag without a back pack holds");
            if (article == catalog.end()) faults.push_back(set + "/" + name + ": not in the server's catalog");
            else if (article->second != shown)
                faults.push_back(set + "/" + name + ": shows " + shown + ", the server charges " + article->second);
            eng.destroyImmediate(&item->gameObject());
        }
    }
    EXPECT_GE(entries, 60) << "the store sets were not found";

    // The home's furnishing menu opens fixed stores by id: each one the server keeps, selling furniture it prices.
    for (const auto& row : game::RealEstateItem::MENU_ROWS) {
        if (!row.store) continue;
        const auto* articles = servers::game::records::fixedStoreArticles(row.store);
        if (!articles) {
            faults.push_back(std::string(row.store) + ": no fixed store of the server's");
            continue;
        }
        for (const std::string& name : *articles) {
            game::VorlikItem* item = game::instantiateItem(name);
            if (!dynamic_cast<game::FurnitureItem*>(item)) faults.push_back(std::string(row.store) + "/" + name + ": no furniture template");
            if (!catalog.count(name)) faults.push_back(std::string(row.store) + "/" + name + ": not in the server's catalog");
            if (item) eng.destroyImmediate(&item->gameObject());
        }
    }
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// A purchase of a kind the client stacks joins the entry the server already keeps for the player, so the server
// must know which of its articles the client stacks.
TEST_F(ItemContent, TheServerKnowsWhichOfItsArticlesTheClientStacks) {
    game::registerActorTypes();
    std::vector<std::string> faults;
    int stacks = 0;
    for (const auto& e : servers::game::records::shippedCatalog()) {
        game::VorlikItem* item = game::instantiateItem(e.name);
        if (!item) continue;
        const bool stacked = dynamic_cast<game::GroupedItem*>(item) != nullptr;
        stacks += stacked;
        if (stacked != servers::game::records::stacksAsOne(e.name))
            faults.push_back(std::string(e.name) + (stacked ? ": stacked by the client" : ": not stacked by the client"));
        eng.destroyImmediate(&item->gameObject());
    }
    EXPECT_GE(stacks, 10) << "the catalog's templates were not found";
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// A clip saves its rounds under the key a stack saves its size: the server must know which of its articles are
// clips, and how many rounds a new one holds, to keep a save's rounds and bound them.
TEST_F(ItemContent, TheServerKnowsTheRoundsOfTheClipsItSells) {
    game::registerActorTypes();
    std::vector<std::string> faults;
    int clips = 0;
    for (const auto& e : servers::game::records::shippedCatalog()) {
        game::VorlikItem* item = game::instantiateItem(e.name);
        if (!item) continue;
        const auto* clip = dynamic_cast<game::AmmoClip*>(item);
        clips += clip != nullptr;
        const std::optional<std::int32_t> known = servers::game::records::ownCountWhenSold(e.name);
        if ((clip ? std::optional<std::int32_t>(clip->getCount()) : std::nullopt) != known)
            faults.push_back(std::string(e.name) + (clip ? ": a clip of " + std::to_string(clip->getCount()) + " rounds" : ": no clip"));
        eng.destroyImmediate(&item->gameObject());
    }
    EXPECT_GE(clips, 1) << "the catalog's clip was not found";
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

} // namespace

namespace {

// The shipped foods restore what their descriptions promise, and the Cap is worn on the head.
// What an NPC template dresses its NPC in is what the server vouches for when one is beaten, and each piece
// is equipment the client builds.
TEST_F(ItemContent, TheServerShedsTheGearEachNpcTemplateWears) {
    std::map<std::string, std::vector<std::string>, std::less<>> worn;
    for (const auto& entry : fs::directory_iterator("content/resources/npc")) {
        const auto t = readJson(entry.path());
        for (const auto& c : t.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "NPCAttackComponent" && c.contains("fields") && c["fields"].contains("gear"))
                worn[t.value("name", "")] = c["fields"]["gear"].get<std::vector<std::string>>();
    }
    EXPECT_FALSE(worn.empty());
    EXPECT_EQ(worn, servers::game::npcGear());
    for (const auto& [npc, gear] : worn)
        for (const std::string& piece : gear) {
            SCOPED_TRACE(npc + " wears " + piece);
            EXPECT_NE(game::findItemTemplate(piece, "npc gear", [](const game::VorlikItem& i) {
                          return dynamic_cast<const game::EquipmentItem*>(&i) != nullptr;
                      }, nullptr), nullptr);
        }
}

TEST_F(ItemContent, TheShippedFoodsRestoreWhatTheySayAndTheCapIsAHelmet) {
    struct Case {
        const char* food;
        float lifeGain;    // from a life of 50
        bool fillsEnergy;  // from an energy of 10
    };
    const Case cases[] = {{"Apple", 10, false}, {"Chocolate Bar", 20, false}, {"Energy Drink", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.food);
        player->setMaxLife(100);
        player->setLife(50);
        player->setEnergy(10);
        game::VorlikItem* food = game::instantiateItem(c.food);
        ASSERT_NE(food, nullptr);
        EXPECT_TRUE(food->useItem(player));
        EXPECT_FLOAT_EQ(player->getLife(), 50 + c.lifeGain);
        if (c.fillsEnergy) EXPECT_FLOAT_EQ(player->getEnergy(), player->getMaxEnergy());
        else EXPECT_FLOAT_EQ(player->getEnergy(), 10);
        eng.step(0.02);
    }
    game::VorlikItem* cap = game::instantiateItem("Cap");
    auto* helmet = dynamic_cast<game::Helmet*>(cap);
    ASSERT_NE(helmet, nullptr);
    EXPECT_EQ(helmet->getBoneName(), "Bone_003");
    EXPECT_GT(helmet->getDefense(), 0.0f);
}

// What restores the player is used from the bag or from a quick slot: a slot takes each of them.
TEST_F(ItemContent, TheShippedRestoringItemsGoIntoQuickSlots) {
    for (const char* name : {"Apple", "Chocolate Bar", "Energy Drink", "Quick Fix Tool"}) {
        SCOPED_TRACE(name);
        game::VorlikItem* item = game::instantiateItem(name);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->assignableToSlot);
    }
}

TEST_F(ItemContent, TokensAndTagsLeaveTheBagsRoomFree) {
    // They change hands in fifties and hundreds (purchases, bets): held by the hundred they still let the
    // player pick up an apple.
    const float before = player->getCarriedWeight(false);
    game::VorlikItem::ignoreCapacity = true;   // as a saved bag loads
    for (const auto& [name, count] : {std::pair{"VIP Token", 300}, std::pair{"Name Tag", 150}}) {
        SCOPED_TRACE(name);
        auto* stack = dynamic_cast<game::GroupedItem*>(game::instantiateItem(name));
        ASSERT_NE(stack, nullptr);
        stack->setCount(count);
        EXPECT_TRUE(stack->pickUp(*player));
    }
    game::VorlikItem::ignoreCapacity = false;
    EXPECT_FLOAT_EQ(player->getCarriedWeight(false), before);
    game::VorlikItem* apple = game::instantiateItem("Apple");
    ASSERT_NE(apple, nullptr);
    EXPECT_TRUE(apple->pickUp(*player));
}

} // namespace

namespace {

// What the server hands a buyer is picked up as a granted item: every item the stores sell then sits in the
// bag, save the few that act at once when picked up (and are gone).
TEST_F(ItemContent, EveryItemTheStoresSellIsInTheBagOfItsBuyer) {
    const std::set<std::string> actsWhenPickedUp{"Reset Level"};
    const bool ignored = game::VorlikItem::ignoreCapacity;
    game::VorlikItem::ignoreCapacity = true;  // as for every granted item
    std::vector<std::string> lost;
    for (const auto& [set, names] : storeSets()) {
        if (set == "furnitureStoreItems") continue;  // furniture goes to the home, not the bag
        for (const std::string& name : names) {
            game::VorlikItem* item = game::instantiateItem(name);
            if (!item) continue;  // the other test names it
            const std::string objectName = item->name();
            item->pickUp(*player);
            eng.step(0.02);
            const bool held = player->getItemByName(objectName) != nullptr;
            if (actsWhenPickedUp.count(name) == held) lost.push_back(set + "/" + name);
            std::vector<engine::GameObject*> bagged;
            for (const auto& ref : player->itemList)
                if (game::VorlikItem* it = ref.get()) bagged.push_back(&it->gameObject());
            player->itemList.clear();
            for (engine::GameObject* o : bagged) eng.destroyImmediate(o);
        }
    }
    game::VorlikItem::ignoreCapacity = ignored;
    EXPECT_TRUE(lost.empty()) << ::testing::PrintToString(lost);
}

} // namespace
