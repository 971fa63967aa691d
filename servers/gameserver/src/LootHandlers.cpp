// The ledger of loot the server dropped, and the claim handler that spends it. Handlers run on the server
// thread, drops may be vouched for from any thread: one mutex, never held while a message goes out.

#include "gameserver_server/LootHandlers.h"

#include <algorithm>
#include <map>
#include <random>
#include <optional>
#include <mutex>
#include <vector>

#include "gameserver_server/GameServer.h"

namespace servers::game {

namespace {

constexpr std::int16_t ACTION_PICKUP_LOOT = 89;
constexpr std::int16_t ACTION_GET_PVP_LOOT = 406;
constexpr std::int16_t ACTION_SET_NPC_LOOT = 415;
// What a beaten NPC may leave: the server draws one, whatever the report asks for.
const char* const NPC_DROPS[] = {"Apple", "Chocolate Bar", "Energy Drink"};
constexpr std::int32_t PICKUP_ITEM = 5;
// What a crate holds: the server draws one grant ("name|count") per crate.
const char* const CRATE_DROPS[] = {"Scrap Item|3", "Energy Drink|1", "Name Tag|3"};
constexpr std::size_t MAX_LOOT_NAME = 64;
constexpr std::size_t MAX_UNCLAIMED = 32;  // per player; the oldest unclaimed drop goes first

struct Drop {
  std::string lootName;
  std::string grant;
};

class Ledger final : public LootLedger {
 public:
  explicit Ledger(GameServer& server) : server_(server) {}

  void vouch(const std::string& player, const std::string& lootName, const std::string& grant) override {
    std::lock_guard lock(mutex_);
    auto& list = drops_[player];
    list.push_back(Drop{lootName, grant});
    if (list.size() > MAX_UNCLAIMED) list.erase(list.begin());
  }

  std::size_t unclaimed(const std::string& player) const override {
    std::lock_guard lock(mutex_);
    auto it = drops_.find(player);
    return it == drops_.end() ? 0 : it->second.size();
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
    if (!server_.takeNpcDeathCredit(r.userId)) return refuse(r.userName, "npc loot without a relayed death: " + *npc);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(NPC_DROPS) - 1);
    const std::string drop = NPC_DROPS[pick(random_)];
    vouch(*killer, drop, drop + "|1");
    server_.log("loot " + drop + " placed for " + *killer + " where " + *npc + " fell");
  }

  void onCrate(const Request& r) {
    const auto id = r.params.getInt("id");
    if (!id || r.roomName.empty() || !server_.takeRoomItem(r.roomName, *id, PVP_CRATE_TEMPLATE))
      return server_.log("pvp loot claim of " + r.userName + " refused: no crate " + std::to_string(id.value_or(0)) +
                         " in the room");
    std::uniform_int_distribution<std::size_t> pick(0, std::size(CRATE_DROPS) - 1);
    const std::string grant = CRATE_DROPS[pick(random_)];
    server_.queueActionMessage(r.userName, PICKUP_ITEM, grant);
    server_.log("crate " + std::to_string(*id) + " gave " + grant + " to " + r.userName);
  }

  void onClaim(const Request& r) {
    const std::string* name = r.params.getText("l");
    if (!name || name->empty() || name->size() > MAX_LOOT_NAME) return refuse(r.userName, "malformed claim");
    std::optional<std::string> grant;
    {
      std::lock_guard lock(mutex_);
      auto it = drops_.find(r.userName);
      if (it != drops_.end()) {
        auto& list = it->second;
        for (auto d = list.begin(); d != list.end(); ++d) {
          if (d->lootName != *name) continue;
          grant = d->grant;
          list.erase(d);  // one claim per drop
          break;
        }
      }
    }
    if (!grant) return refuse(r.userName, "no such drop: " + *name);
    server_.queueActionMessage(r.userName, PICKUP_ITEM, *grant);
  }

 private:
  void refuse(const std::string& user, const std::string& why) const {
    server_.log("loot claim of " + user + " refused: " + why);
  }

  GameServer& server_;
  std::mt19937 random_{std::random_device{}()};  // server thread only
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<Drop>> drops_;
};

}  // namespace

std::int32_t placeCrate(GameServer& server, const std::string& roomName, float x, float y, float z) {
  return server.placeRoomItem(roomName, PVP_CRATE_TEMPLATE, x, y, z);
}

std::shared_ptr<LootLedger> registerLootHandlers(GameServer& server) {
  auto ledger = std::make_shared<Ledger>(server);
  server.onRequest(ACTION_PICKUP_LOOT, [ledger](const Request& r) { ledger->onClaim(r); });
  server.onRequest(ACTION_SET_NPC_LOOT, [ledger](const Request& r) { ledger->onNpcLoot(r); });
  // A crate is the server's own room item: the first touch takes it out of the room and pays what the server
  // draws; any later or unknown claim finds no crate.
  server.onRequest(ACTION_GET_PVP_LOOT, [ledger](const Request& r) { ledger->onCrate(r); });
  return ledger;
}

}  // namespace servers::game
