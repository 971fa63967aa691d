// What the stand-in sells in its fixed stores, at the prices the store sets' templates show. A seed's
// "catalog" line replaces an entry or adds one; an entry the store already holds is left alone.

#include "FeatureRecords.h"
#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/Seed.h"
#include "gameserver_server/Store.h"

#include <cstdlib>
#include <map>
#include <set>
#include <string>

namespace servers::game::records {

const std::vector<CatalogEntry>& shippedCatalog() {
  static const std::vector<CatalogEntry> entries{
    // The home base store.
    {"Apple", "$", 5}, {"Chocolate Bar", "$", 8}, {"Energy Drink", "$", 12}, {"Cap", "$", 40},
    {"Repair Kit", "$", 15}, {"Upgrade Kit", "$", 25}, {"Training Kit", "$", 30}, {"Quick Fix Tool", "$", 80},
    {"Pet Food", "$", 6}, {"Hamster", "$", 150}, {"Slot Upgrade 1", "$", 50}, {"Slot Upgrade 2", "$", 50},
    {"Slot Upgrade 3", "$", 50}, {"Slot Upgrade 4", "$", 50}, {"Slot Upgrade 5", "$", 50},
    {"Slot Upgrade 6", "$", 50}, {"My File", "$", 20}, {"Kill Chip", "$", 20}, {"Clan Master", "$", 500},
    {"No Jerk", "$", 25}, {"Prize Fighter", "$", 100}, {"Quest Maker", "$", 60}, {"Looter", "$", 75},
    {"Damage Mod", "$", 45}, {"Loot Blocker", "$", 45}, {"Level Down Chip", "$", 35},
    {"Tier Up Certificate", "$", 400}, {"Melee Damage Mod", "$", 45}, {"Stunner Rage", "$", 40},
    {"Bubble Gum", "$", 6}, {"My Settings", "$", 10}, {"Reset Level", "$", 10},
    // The gear store.
    {"NOOB Sword", "$", 30}, {"NOOB Helmet", "$", 20}, {"Nunchucks", "$", 60}, {"Paintball Gun", "$", 120}, {"Paintball Clip", "$", 10},
    {"PotatoLauncher", "$", 150}, {"PotatoShell", "$", 3}, {"HomingPotato", "$", 8}, {"ThrowingStar", "$", 4},
    {"Dodgeball", "$", 6}, {"CageBall", "$", 20}, {"StinkBomb", "$", 10}, {"FragGrenade", "$", 15},
    {"GasStick", "$", 10}, {"JamGrenade", "$", 35}, {"SmashGrenade", "$", 40}, {"JamBomb", "$", 20},
    {"Slot Smash Bomb", "$", 25}, {"Bike Helmet", "$", 70},
    {"Hockey Mask", "$", 45}, {"Ski Mask", "$", 30}, {"Chest Plate", "$", 90}, {"Left Shoulder Pad", "$", 35},
    {"Right Shoulder Pad", "$", 35}, {"Left Elbow Pad", "$", 25}, {"Right Elbow Pad", "$", 25},
    {"Left Glove", "$", 20}, {"Left Thigh Pad", "$", 30}, {"Right Thigh Pad", "$", 30}, {"Left Shin Guard", "$", 25},
    {"Right Shin Guard", "$", 25}, {"Left Sneaker", "$", 20}, {"Right Sneaker", "$", 20},
    {"Shoulder Parrot", "$", 120}, {"Gym Outfit", "$", 60}, {"Hoodie", "$", 40}, {"Cargo Pants", "$", 40},
    {"Mascot Suit", "$", 200}, {"School Bag", "$", 80}, {"Jet Pack", "$", 300},
    // The special dealer.
    {"Health Shake", "$", 100}, {"Energy Shake", "$", 100}, {"Strength Shake", "$", 120},
    {"Level Up Chip", "$", 150},
    // The moves store.
    {"Street Moves", "$", 80}, {"Weapon Moves", "$", 120}, {"Counter Moves", "$", 100},
    // Homes: the house store, the furniture store, and the town store's passes, scooters, boxes and car keys.
    {"Home Suite", "VIPs", 500}, {"Chair", "$", 40}, {"Lamp", "$", 15},
    {"Gym Pass", "$", 20}, {"Scooter", "$", 150}, {"PresentBox", "$", 10}, {"Car Key", "$", 200},
  };
  return entries;
}

bool stacksAsOne(std::string_view name) {
  static const std::set<std::string, std::less<>> kinds{
      "Apple", "Chocolate Bar", "Energy Drink", "Repair Kit", "Upgrade Kit", "Training Kit", "Pet Food", "My File",
      "Prize Fighter", "Quest Maker", "Looter", "Damage Mod", "Loot Blocker", "Level Down Chip", "Tier Up Certificate",
      "Bubble Gum", "My Settings", "StinkBomb", "JamBomb", "Slot Smash Bomb", "Health Shake", "Energy Shake",
      "Strength Shake", "Level Up Chip"};
  return kinds.contains(name);
}

std::optional<std::int32_t> ownCountWhenSold(std::string_view name) {
  static const std::map<std::string, std::int32_t, std::less<>> kinds{{"Paintball Clip", 8}};
  auto it = kinds.find(name);
  return it == kinds.end() ? std::nullopt : std::optional<std::int32_t>(it->second);
}

const std::vector<std::string>* fixedStoreArticles(std::string_view storeId) {
  // The home item's furnishing menu: its furniture, plants, building structures and labels.
  static const std::map<std::string, std::vector<std::string>, std::less<>> stores{
      {"STC-Furn1", {"Chair", "Lamp"}}, {"STC-Furn2", {}}, {"STC-Furn3", {}}, {"STC-Furn4", {}}};
  auto it = stores.find(storeId);
  return it == stores.end() ? nullptr : &it->second;
}

void openCatalog(Store& store) {
  for (const CatalogEntry& e : shippedCatalog())
    if (!feature::getText(store, "catalog", e.name)) setStoreArticle(store, e.name, e.currency, e.price);
}

void openShippedEconomy(Store& store) {
  // Crafting: a mask of the home base store's gums, scaled to the player's level (its category is the one the
  // settings name).
  if (!recipe(store, "Hockey Mask")) setRecipe(store, "Hockey Mask", Recipe{"Armour", "Bubble Gum=2", 2, 0, "Mask", false});
  // A first weapon the same way: a gum for each level it is made at.
  if (!recipe(store, "NOOB Sword")) setRecipe(store, "NOOB Sword", Recipe{"Weapons", "Bubble Gum=1", 1, 0, "Weapon", false});
  // Materials of a craft above its recipe's level are scaled by the multiplier the shipped remote
  // configuration gives the clients, so that what the crafting screen shows is what the server takes.
  if (!feature::getText(store, "config", "scrapeUpscaleMult")) feature::putText(store, "config", "scrapeUpscaleMult", "1.5");
  for (const char* category : {"General", "Clans", "Trading"}) addForumCategory(store, category);
  // The street vendor's stall in the main hall: offers of the day below the store's prices.
  struct Offer {
    const char* storeId;
    const char* name;
    const char* currency;
    std::int32_t price;
    const char* record;
  };
  for (const Offer& o : {Offer{"streetVendor", "Hockey Mask", "$", 30, "{}"},
                         Offer{"streetVendor", "Energy Drink", "$", 9, "{\"saveItemList0count\":1}"}})
    if (!hasDynamicStoreOffer(store, o.storeId, o.name))
      setDynamicStoreOffer(store, o.storeId, o.name, o.record, o.currency, o.price);
}

}  // namespace servers::game::records

namespace servers::game {

void addItemSeedKinds(SeedKinds& kinds) {
  kinds["spawnArea"] = [](GameServer& server, const std::vector<std::string>& f) {
    auto whole = [](const std::string& text, long low, long high) {
      char* end = nullptr;
      const long v = text.empty() ? -1 : std::strtol(text.c_str(), &end, 10);
      return end && *end == '\0' && v >= low && v <= high;
    };
    if (f.size() != 4 || f[0].empty() || f[0].size() > 64 || f[1].empty() || !whole(f[2], 0, 100) || !whole(f[3], 0, 3600))
      return false;
    for (const std::string& entry : feature::split(f[1], ',')) {
      const std::string name = entry.substr(0, entry.find('*'));
      if (name.empty() || name.size() > 64) return false;
    }
    feature::putText(server.store(), "spawnArea", f[0], f[1] + "|" + f[2] + "|" + f[3]);
    return true;
  };
}

}  // namespace servers::game
