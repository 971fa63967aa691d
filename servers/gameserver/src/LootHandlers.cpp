// The ledger of loot the server dropped, and the claim handler that spends it. Handlers run on the server
// thread, drops may be vouched for from any thread: one mutex, never held while a message goes out.

#include "gameserver_server/LootHandlers.h"

#include <map>
#include <optional>
#include <mutex>
#include <vector>

#include "gameserver_server/GameServer.h"

namespace servers::game {

namespace {

constexpr std::int16_t ACTION_PICKUP_LOOT = 89;
constexpr std::int32_t PICKUP_ITEM = 5;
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
    if (server_.config().log) server_.config().log("loot claim of " + user + " refused: " + why);
  }

  GameServer& server_;
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<Drop>> drops_;
};

}  // namespace

std::shared_ptr<LootLedger> registerLootHandlers(GameServer& server) {
  auto ledger = std::make_shared<Ledger>(server);
  server.onRequest(ACTION_PICKUP_LOOT, [ledger](const Request& r) { ledger->onClaim(r); });
  return ledger;
}

}  // namespace servers::game
