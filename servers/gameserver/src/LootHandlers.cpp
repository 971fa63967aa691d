// The ledger of loot the server dropped, and the claim handler that spends it. Handlers run on the server
// thread, drops may be vouched for from any thread: one mutex, never held while a message goes out.

#include "gameserver_server/LootHandlers.h"
#include "gameserver_server/Seed.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <optional>
#include <mutex>
#include <vector>

#include "FeatureRecords.h"
#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/GameServer.h"
#include "gameserver_server/Store.h"

#include <nlohmann/json.hpp>

namespace servers::game {

namespace {

constexpr std::int16_t ACTION_PICKUP_LOOT = 89;
constexpr std::int16_t ACTION_GET_PVP_LOOT = 406;
constexpr std::int16_t ACTION_SET_NPC_LOOT = 415;
constexpr std::int32_t PICKUP_ITEM = 5;
// A beaten NPC leaves world money, whatever the report asks for; the server draws the amount.
constexpr const char* NPC_DROP = "MoneyItem";
constexpr int NPC_MONEY_MIN = 2, NPC_MONEY_MAX = 35;
// NPC money per player: a few kills at once, then one every few seconds.
constexpr double NPC_MONEY_BURST = 6, NPC_MONEY_SECONDS = 5;
constexpr std::size_t MAX_PAID_PLAYERS = 4096;
// Zombies' drool per player from AI enemies the server learns of: a few at once, then one every few seconds.
constexpr double AI_DROOL_BURST = 8, AI_DROOL_SECONDS = 10;
// What a crate holds: the server draws one grant ("name|count") per crate.
const char* const CRATE_DROPS[] = {"Scrap Item|3", "Energy Drink|1", "Name Tag|3", "Loot Bag|10"};
// A dead zombie leaves drool on every client that saw it fall; the NPC and AI enemy kinds that are zombies.
constexpr const char* ZOMBIE_DROOL = "Zombie Drool";
const char* const ZOMBIE_KINDS[] = {"Zombie"};
constexpr const char* NAME_TAG = "Name Tag";
constexpr std::size_t MAX_LOOT_NAME = 64;
constexpr std::int64_t MAX_STACK_GRANT = 1000;
constexpr std::size_t MAX_UNCLAIMED = 32;  // per player; the oldest unclaimed drop goes first
constexpr std::size_t MAX_CRATES_PER_ROOM = 8;  // the oldest crate leaves the room first
constexpr std::size_t MAX_CRATE_ROOMS = 256;    // rooms whose crates are followed
constexpr std::size_t MAX_SHED_ITEMS = 12;      // worn pieces of one beaten player that are vouched
constexpr std::size_t MAX_RECORD_BYTES = 64u << 10;
constexpr int SCRAP_MIN_LEVEL = 7;
// The settings text's field that lets beaten players drop scrap ("1"); clients drop none otherwise.
constexpr int SCRAP_SWITCH_FIELD = 6;
// Where a seeded crate content is kept: one of the crate drops by its item name, in place of the draw.
constexpr std::string_view CRATE_DRAW_SCOPE = "crateDraw";
constexpr std::string_view CRATE_DRAW_KEY = "every";

// The crate drop ("name|count") of that item name, none when crates hold no such item.
std::optional<std::string> crateDropNamed(std::string_view name) {
  for (const char* drop : CRATE_DROPS)
    if (feature::split(drop, '|')[0] == name) return std::string(drop);
  return std::nullopt;
}
// The client's name tag drop: 3 while the killer's quest runs, else the template's count.
constexpr int QUEST_NAME_TAGS = 3;
constexpr int NAME_TAG_TEMPLATE_COUNT = 1;
constexpr std::string_view SAVE_ITEM_LIST = "saveItemList";
constexpr std::string_view RECORD_PIPE = "zelpipedelimzel";  // "|" inside a queued body's record

// One piece of loot: claimable under any of its names (each with its own grant), once. Loot the server
// shows in a room as its own item leaves the room when it is claimed or dropped from the ledger.
struct Drop {
  std::vector<std::pair<std::string, std::string>> names;  // loot name -> grant
  std::string roomName;
  std::int32_t itemId = -1;
  std::string prefabName;
};

struct RoomItem {
  std::string roomName;
  std::int32_t id;
  std::string prefabName;
};

std::vector<std::string> splitNames(const std::string& names) {
  std::vector<std::string> out(1);
  for (char c : names) {
    if (c == ',') out.emplace_back();
    else out.back().push_back(c);
  }
  return out;
}

// What the NPC templates dress their NPCs in (their "gear"): a beaten one sheds it ruined where it fell.
const std::map<std::string, std::vector<std::string>, std::less<>>& npcGearTable() {
  static const std::map<std::string, std::vector<std::string>, std::less<>> table{{"Gunman", {"Ski Mask"}}};
  return table;
}

// A piece an NPC wore, as its shed copy holds it: condition 0 and a tenth of its catalog price, at most 100.
std::string ruinedGearGrant(const std::string& name) {
  const std::string key = std::string(SAVE_ITEM_LIST) + "0";
  nlohmann::json one{{key + "life", 0.0}};
  for (const records::CatalogEntry& e : records::shippedCatalog())
    if (name == e.name) one[key + "price"] = std::min<std::int64_t>(e.price / 10, 100);
  return name + "|1|" + one.dump();
}

// The record of worn item `index` as the record of a single item (index 0), ruined: condition 0 and a
// tenth of its price, at most 100. None when the record holds nothing for that item.
std::optional<std::string> ruinedRecord(const nlohmann::json& record, std::size_t index) {
  const std::string prefix = std::string(SAVE_ITEM_LIST) + std::to_string(index);
  nlohmann::json one = nlohmann::json::object();
  for (const auto& [key, value] : record.items()) {
    if (!key.starts_with(prefix) || key.size() == prefix.size()) continue;
    if (std::isdigit(static_cast<unsigned char>(key[prefix.size()]))) continue;  // item 1 vs item 10
    if (!value.is_string() && !value.is_number()) continue;
    one[std::string(SAVE_ITEM_LIST) + "0" + key.substr(prefix.size())] = value;
  }
  if (one.empty()) return std::nullopt;
  const std::string key = std::string(SAVE_ITEM_LIST) + "0";
  one[key + "sn"] = "";
  one.erase(key + "hc");
  one[key + "life"] = 0.0;
  if (auto price = one.find(key + "price"); price != one.end() && price->is_number()) {
    *price = std::min<std::int64_t>(price->get<std::int64_t>() / 10, 100);
  }
  std::string text = one.dump();
  for (std::size_t at = text.find('|'); at != std::string::npos; at = text.find('|', at + RECORD_PIPE.size())) {
    text.replace(at, 1, RECORD_PIPE);
  }
  return text;
}

class Ledger final : public LootLedger {
 public:
  explicit Ledger(GameServer& server) : server_(server) {}

  void vouch(const std::string& player, const std::string& lootName, const std::string& grant) override {
    keep(player, Drop{{{lootName, grant}}, {}, -1, {}});
  }

  std::size_t unclaimed(const std::string& player) const override {
    std::lock_guard lock(mutex_);
    auto it = drops_.find(player);
    return it == drops_.end() ? 0 : it->second.size();
  }

  void playerBeaten(const Beating& b) override {
    const bool scrap = b.level >= SCRAP_MIN_LEVEL && records::settingField(server_.store(), SCRAP_SWITCH_FIELD) == "1";
    for (const std::string& fighter : b.fighters) {
      if (fighter == b.dead) continue;
      // The killer's client shows three tags while its quest runs (and it is in the quest's place, which
      // the server does not see): either count is within the rules then, never three without a quest.
      Drop tag{{{NAME_TAG, std::string(NAME_TAG) + "|" + std::to_string(NAME_TAG_TEMPLATE_COUNT)}}, {}, -1, {}};
      if (questRuns(fighter)) tag.names.emplace_back("Name Tag|3", "Name Tag|" + std::to_string(QUEST_NAME_TAGS));
      keep(fighter, std::move(tag));
      if (scrap) vouch(fighter, "Scrap Item", "Scrap Item|1");
      for (const std::string& grant : shedEquipment(b)) vouch(fighter, "Loot Items", grant);
    }
    if (b.fighters.empty() || !b.position || b.roomName.empty()) return;
    const auto& p = *b.position;
    const std::int32_t id = server_.placeRoomItem(b.roomName, PVP_CRATE_TEMPLATE, p[0], p[1], p[2]);
    if (id < 0) return;
    server_.log("crate " + std::to_string(id) + " placed where " + b.dead + " was beaten");
    std::optional<RoomItem> oldest;
    {
      std::lock_guard lock(mutex_);
      if (crates_.size() >= MAX_CRATE_ROOMS && !crates_.count(b.roomName)) crates_.erase(crates_.begin());
      auto& crates = crates_[b.roomName];
      crates.push_back(id);
      if (crates.size() > MAX_CRATES_PER_ROOM) {
        oldest = RoomItem{b.roomName, crates.front(), PVP_CRATE_TEMPLATE};
        crates.erase(crates.begin());
      }
    }
    if (oldest) server_.takeRoomItem(oldest->roomName, oldest->id, oldest->prefabName);
  }

  // A client names any id it likes: each player is vouched a burst of zombies' drool, then one every few
  // seconds, whatever ids come.
  void aiEnemyMet(const std::string& aiName, const std::vector<std::string>& present) override {
    if (!isZombie(aiName)) return;
    NpcDeath met;
    met.kind = aiName;
    const auto now = std::chrono::steady_clock::now();
    if (aiDrool_.size() > MAX_PAID_PLAYERS) aiDrool_.clear();
    for (const std::string& player : present) {
      auto& [tokens, at] = aiDrool_[player];
      if (at == std::chrono::steady_clock::time_point{}) tokens = AI_DROOL_BURST;
      tokens = std::min(AI_DROOL_BURST, tokens + std::chrono::duration<double>(now - at).count() / AI_DROOL_SECONDS);
      at = now;
      if (tokens < 1) continue;
      tokens -= 1;
      met.present.push_back(player);
    }
    vouchZombieDrool(met);
  }

  void npcDied(const NpcDeath& death) override {
    vouchZombieDrool(death);
    vouchNpcNameTag(death);
    vouchNpcGear(death);
  }

  // The equipment an NPC of that kind wore lies where it fell, ruined, for the player who beat it.
  void vouchNpcGear(const NpcDeath& death) {
    if (death.killer.empty() || std::find(death.present.begin(), death.present.end(), death.killer) == death.present.end())
      return;
    const auto gear = npcGear().find(death.kind);
    if (gear == npcGear().end()) return;
    for (const std::string& piece : gear->second) vouch(death.killer, "Loot Items", ruinedGearGrant(piece));
  }

  // The controller of a beaten NPC reports where it fell. The server places loot for the killer only
  // after it relayed that controller's death notice of an NPC it controlled, once per death.
  void onNpcLoot(const Request& r) {
    const std::string* npc = r.params.getText("npc");
    const std::string* killer = r.params.getText("killer");
    if (!npc || !killer || npc->empty() || npc->size() > MAX_LOOT_NAME || killer->empty() || killer->size() > MAX_LOOT_NAME)
      return refuse(r.userName, "malformed npc loot report");
    const auto inRoom = r.roomName.empty() ? std::vector<std::string>{} : server_.usersInRoom(r.roomName);
    if (std::find(inRoom.begin(), inRoom.end(), *killer) == inRoom.end())
      return refuse(r.userName, "npc loot for " + *killer + ", who is not in the room");
    const std::optional<int> level = server_.takeNpcDeath(r.userId, *npc, *killer);
    if (!level) return refuse(r.userName, "npc loot without a relayed death: " + *npc);
    if (!npcMoneyAllowed(*killer)) return refuse(r.userName, "npc money for " + *killer + " over its rate: " + *npc);
    Drop drop{{{NPC_DROP, std::string(NPC_DROP) + "|" + std::to_string(npcMoney(*level))}}, {}, -1, {}};
    // Shown where the report says it fell, when that is a point at all.
    const auto* pos = r.params.getFloatArray("pos");
    if (pos && pos->size() == 3 && std::all_of(pos->begin(), pos->end(), [](float v) { return std::isfinite(v); })) {
      drop.itemId = server_.placeRoomItem(r.roomName, NPC_DROP, (*pos)[0], (*pos)[1], (*pos)[2]);
      if (drop.itemId >= 0) {
        drop.roomName = r.roomName;
        drop.prefabName = NPC_DROP;
      }
    }
    keep(*killer, std::move(drop));
    server_.log(std::string("loot ") + NPC_DROP + " placed for " + *killer + " where " + *npc + " fell");
  }

  void onCrate(const Request& r) {
    const auto id = r.params.getInt("id");
    if (!id || r.roomName.empty() || !server_.takeRoomItem(r.roomName, *id, PVP_CRATE_TEMPLATE))
      return server_.log("pvp loot claim of " + r.userName + " refused: no crate " + std::to_string(id.value_or(0)) +
                         " in the room");
    {
      std::lock_guard lock(mutex_);
      if (auto c = crates_.find(r.roomName); c != crates_.end()) {
        std::erase(c->second, *id);
        if (c->second.empty()) crates_.erase(c);
      }
    }
    std::optional<std::string> seeded;
    if (const auto named = feature::getText(server_.store(), CRATE_DRAW_SCOPE, CRATE_DRAW_KEY)) seeded = crateDropNamed(*named);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(CRATE_DROPS) - 1);
    const std::string grant = seeded ? *seeded : std::string(CRATE_DROPS[pick(random_)]);
    grantTo(r.userName, grant);
    server_.log("crate " + std::to_string(*id) + " gave " + grant + " to " + r.userName);
  }

  void onClaim(const Request& r) {
    const std::string* name = r.params.getText("l");
    if (!name || name->empty() || name->size() > MAX_LOOT_NAME) return refuse(r.userName, "malformed claim");
    std::optional<std::string> grant;
    std::optional<RoomItem> shown;
    {
      std::lock_guard lock(mutex_);
      auto it = drops_.find(r.userName);
      if (it != drops_.end()) {
        auto& list = it->second;
        for (auto d = list.begin(); d != list.end() && !grant; ++d) {
          for (const auto& [lootName, g] : d->names) {
            if (lootName != *name) continue;
            grant = g;
            if (d->itemId >= 0) shown = RoomItem{d->roomName, d->itemId, d->prefabName};
            list.erase(d);  // one claim per drop
            break;
          }
        }
        if (list.empty()) drops_.erase(it);
      }
    }
    if (!grant) return refuse(r.userName, "no such drop: " + *name);
    if (shown) server_.takeRoomItem(shown->roomName, shown->id, shown->prefabName);
    grantTo(r.userName, *grant);
    server_.log("loot " + *name + " claimed by " + r.userName);
  }

  // What a claim grants is kept here as the client will hold it: money in the wallet, a stack without
  // serial among the player's items (so that spending it later finds it), then queued for the client.
  void grantTo(const std::string& user, const std::string& grant) {
    const auto f = feature::split(grant, '|');
    const std::int64_t count = f.size() >= 2 ? std::atoll(f[1].c_str()) : 0;
    Store& store = server_.store();
    if (f.size() == 2 && count > 0 && count <= MAX_STACK_GRANT) {
      if (f[0] == NPC_DROP) {
        records::setMoney(store, user, "$", records::money(store, user, "$") + count);
      } else {
        const std::int32_t held = records::itemCount(store, user, "?" + f[0]);
        records::giveItem(store, user, "", f[0], held + static_cast<std::int32_t>(count));
      }
    }
    server_.queueActionMessage(user, PICKUP_ITEM, grant);
  }

 private:
  void keep(const std::string& player, Drop drop) {
    std::optional<RoomItem> evicted;
    {
      std::lock_guard lock(mutex_);
      auto& list = drops_[player];
      list.push_back(std::move(drop));
      if (list.size() > MAX_UNCLAIMED) {
        if (list.front().itemId >= 0) evicted = RoomItem{list.front().roomName, list.front().itemId, list.front().prefabName};
        list.erase(list.begin());
      }
    }
    if (evicted) server_.takeRoomItem(evicted->roomName, evicted->id, evicted->prefabName);
  }

  // Each client drops its own copy of the drool where the zombie fell: one claim for each player there.
  static bool isZombie(const std::string& kind) {
    return std::any_of(std::begin(ZOMBIE_KINDS), std::end(ZOMBIE_KINDS), [&](const char* k) { return kind == k; });
  }

  void vouchZombieDrool(const NpcDeath& death) {
    if (!isZombie(death.kind)) return;
    for (const std::string& player : death.present) vouch(player, ZOMBIE_DROOL, std::string(ZOMBIE_DROOL) + "|1");
  }

  // The NPC's name tag (one) lies for the player who beat it, only while that player's quest runs.
  void vouchNpcNameTag(const NpcDeath& death) {
    if (death.killer.empty() || std::find(death.present.begin(), death.present.end(), death.killer) == death.present.end())
      return;
    if (questRuns(death.killer)) vouch(death.killer, NAME_TAG, std::string(NAME_TAG) + "|1");
  }

  // An NPC's money grows with its level, within the drop's bounds.
  static int npcMoney(int level) { return std::clamp(NPC_MONEY_MIN + level, NPC_MONEY_MIN, NPC_MONEY_MAX); }

  // NPC money a player may be paid: a burst, then one every few seconds (server thread).
  bool npcMoneyAllowed(const std::string& killer) {
    const auto now = std::chrono::steady_clock::now();
    if (npcPaid_.size() > MAX_PAID_PLAYERS) npcPaid_.clear();
    auto& [tokens, at] = npcPaid_[killer];
    if (at == std::chrono::steady_clock::time_point{}) tokens = NPC_MONEY_BURST;
    tokens = std::min(NPC_MONEY_BURST, tokens + std::chrono::duration<double>(now - at).count() / NPC_MONEY_SECONDS);
    at = now;
    if (tokens < 1) return false;
    tokens -= 1;
    return true;
  }

  bool questRuns(const std::string& player) const {
    return !server_.store().keys(feature::scoped("startedQuest", player)).empty();
  }

  // The grants of the pieces the beaten player wore, each ruined; none for a piece it loot-blocked.
  std::vector<std::string> shedEquipment(const Beating& b) const {
    std::vector<std::string> grants;
    if (b.equipmentNames.empty() || b.equipmentRecord.size() > MAX_RECORD_BYTES) return grants;
    const nlohmann::json record = nlohmann::json::parse(b.equipmentRecord, nullptr, false);
    if (!record.is_object()) return grants;
    const auto names = splitNames(b.equipmentNames);
    for (std::size_t i = 0; i < names.size() && grants.size() < MAX_SHED_ITEMS; ++i) {
      const std::string& name = names[i];
      if (name.empty() || name.size() > MAX_LOOT_NAME || name.find('|') != std::string::npos) continue;
      // A piece its owner loot-blocked is not the killer's to take.
      const std::string snKey = std::string(SAVE_ITEM_LIST) + std::to_string(i) + "sn";
      const auto sn = record.find(snKey);
      if (sn != record.end() && sn->is_string() && feature::isLootBlocked(server_.store(), b.dead, sn->get<std::string>()))
        continue;
      if (auto one = ruinedRecord(record, i)) grants.push_back(name + "|1|" + *one);
    }
    return grants;
  }

  void refuse(const std::string& user, const std::string& why) const {
    server_.logRefusal(user, "loot", "loot claim of " + user + " refused: " + why);
  }

  GameServer& server_;
  std::mt19937 random_{std::random_device{}()};  // server thread only
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<Drop>> drops_;
  std::map<std::string, std::vector<std::int32_t>> crates_;
  std::map<std::string, std::pair<double, std::chrono::steady_clock::time_point>> aiDrool_;  // server thread
  std::map<std::string, std::pair<double, std::chrono::steady_clock::time_point>> npcPaid_;  // server thread  // room -> the crates the server left there
};

}  // namespace

const std::map<std::string, std::vector<std::string>, std::less<>>& npcGear() { return npcGearTable(); }

std::vector<std::string> droppedItemNames() {
  std::vector<std::string> names{NPC_DROP, ZOMBIE_DROOL, NAME_TAG, "Scrap Item", PVP_CRATE_TEMPLATE};
  for (const auto& [kind, gear] : npcGear()) names.insert(names.end(), gear.begin(), gear.end());
  for (const char* drop : CRATE_DROPS) names.push_back(feature::split(drop, '|')[0]);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::int32_t placeCrate(GameServer& server, const std::string& roomName, float x, float y, float z) {
  return server.placeRoomItem(roomName, PVP_CRATE_TEMPLATE, x, y, z);
}

std::shared_ptr<LootLedger> registerLootHandlers(GameServer& server) {
  if (auto kept = server.lootLedger()) return kept;
  auto ledger = std::make_shared<Ledger>(server);
  server.onRequest(ACTION_PICKUP_LOOT, [ledger](const Request& r) { ledger->onClaim(r); });
  server.onRequest(ACTION_SET_NPC_LOOT, [ledger](const Request& r) { ledger->onNpcLoot(r); });
  // A crate is the server's own room item: the first touch takes it out of the room and pays what the server
  // draws; any later or unknown claim finds no crate.
  server.onRequest(ACTION_GET_PVP_LOOT, [ledger](const Request& r) { ledger->onCrate(r); });
  return ledger;
}

void addLootSeedKinds(SeedKinds& kinds) {
  // "crateDraw|ITEM": every crate holds that one of the crate drops instead of a drawn one.
  kinds["crateDraw"] = [](GameServer& server, const std::vector<std::string>& f) {
    if (f.size() != 1 || !crateDropNamed(f[0])) return false;
    feature::putText(server.store(), CRATE_DRAW_SCOPE, CRATE_DRAW_KEY, f[0]);
    return true;
  };
}

}  // namespace servers::game
