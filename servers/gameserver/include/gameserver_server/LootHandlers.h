#pragma once
// World loot claims (code 89). The server grants a claim only for loot it can vouch for: loot it placed
// for that player itself, each piece once. It places an NPC's loot (code 415) for the killer only after it
// relayed the reporting controller's death notice of that NPC, one drop per death. Every other claim or
// report is refused and logged. A crate (code 406) pays once: the server's own room item of the crate
// template, placed with placeCrate, taken by the first claim.

#include <cstddef>
#include <memory>
#include <string>

namespace servers::game {

class GameServer;

class LootLedger {
 public:
  virtual ~LootLedger() = default;
  // The server dropped loot claimable by `player` under `lootName`; a claim grants `grant`, the body of a
  // queued pick-up message ("name|count" or "name|count|record"). Safe from any thread.
  virtual void vouch(const std::string& player, const std::string& lootName, const std::string& grant) = 0;
  // Loot still unclaimed by the player (inspection for tests; safe from any thread).
  virtual std::size_t unclaimed(const std::string& player) const = 0;
};

inline constexpr const char* PVP_CRATE_TEMPLATE = "PvP Loot Crate";
// Places a crate in an open room; its id, or -1 without such a room.
std::int32_t placeCrate(GameServer& server, const std::string& roomName, float x, float y, float z);

// Registers the claim code on the server and returns its ledger (kept alive by the handler too).
std::shared_ptr<LootLedger> registerLootHandlers(GameServer& server);

}  // namespace servers::game
