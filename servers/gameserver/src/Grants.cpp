/*
 * Gathers the item names the server can hand out and reports those for which a client's resource
 * tree has no JSON template. The template names are read from disk once into a set, and both the
 * declared grants and the catalog keys are then checked against it. Feature grants have to be
 * declared before that check runs, or their names are missing from it.
 */
#include "gameserver_server/Grants.h"

#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/GameServer.h"
#include "gameserver_server/Store.h"

#include <system_error>

namespace servers::game {

std::set<std::string, std::less<>> clientTemplateNames(const std::filesystem::path& resources) {
  std::set<std::string, std::less<>> names;
  std::error_code ec;
  // Errors end the walk instead of throwing; a root that can't be opened gives an empty set, so
  // every grant then counts as unbuildable.
  for (auto it = std::filesystem::recursive_directory_iterator(resources, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".json") names.insert(it->path().stem().string());
  }
  return names;
}

bool clientCanBuild(const std::set<std::string, std::less<>>& templates, std::string_view name) {
  if (templates.contains(name)) return true;
  // Only the last word is dropped: "Loot Bag 10" passes when a "Loot Bag" template exists.
  const std::size_t blank = name.rfind(' ');
  return blank != std::string_view::npos && templates.contains(name.substr(0, blank));
}

std::vector<std::string> unbuildableGrants(GameServer& server, const std::set<std::string, std::less<>>& templates) {
  std::vector<std::string> out;
  for (const auto& [name, where] : server.grants())
    if (!clientCanBuild(templates, name)) out.push_back(name + " (" + where + ")");
  for (const std::string& name : server.store().keys("catalog"))
    if (!clientCanBuild(templates, name)) out.push_back(name + " (catalog)");
  return out;
}

void declareFeatureGrants(GameServer& server) {
  server.declareGrant("House", "home purchase 404");
  server.declareGrant("PresentGift", "present wrapping");
  for (const char* currency : {"VIP Token", "Name Tag", "MoneyItem"}) server.declareGrant(currency, "currency change");
  for (const char* up : {"UpTier", "UpMaxLife", "UpMaxEnergy", "UpStrength", "UpPetTraining", "UpWeaponDamage",
                         "UpEquipmentMaxLife", "UpLauncherDamage", "UpArmorDefense", "UpWeaponClash", "UpWeaponMaxDamage",
                         "UpLootBlocked"})
    server.declareGrant(up, "character upgrade");
  // Prizes starting with '$' stay undeclared, so no template is demanded for them.
  for (const std::string& prize : records::wheelPrizes())
    if (!prize.starts_with('$')) server.declareGrant(prize, "fun wheel");
}

}  // namespace servers::game
