#pragma once
// World loot claims (code 89). The server grants a claim only for loot it can vouch for: loot it placed
// for that player itself, each piece once. It places an NPC's loot (code 415) for the killer only after it
// relayed the reporting controller's death notice of that NPC (one the server saw announced from a spawn
// or quest it answered, alive, that the controller reported the killer hitting), one drop per death, as a
// room item all players in the room see; its money follows the NPC's announced level, and a player is
// paid NPC money at a bounded rate. A player beaten by others leaves a name tag (and scrap from level 7
// while the settings text's field 6 is "1", the switch the clients read at sign-in: seed
// "settingsField|6|1"), the ruined equipment it wore ("Loot Items") for each who fought it, and a crate in
// the room. Every other claim or report is refused and logged. A crate (code 406) pays once: the server's
// own room item of the crate template, taken by the first claim.

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace servers::game {

class GameServer;

// A player's death the server relayed, with what the server knows of the dead player then.
struct Beating {
  std::string roomName;
  std::string dead;
  int level = 0;
  std::optional<std::array<float, 3>> position;  // where it last moved
  // Its published equipment: the worn names (comma-separated) and their save record.
  std::string equipmentNames;
  std::string equipmentRecord;
  std::vector<std::string> fighters;  // who fought it lately and are still in the room
  // The one of them who beat it: the killer its client named, or the only fighter; empty when unknown.
  std::string killer;
};

// An NPC's death its controller announced and the server relayed.
struct NpcDeath {
  std::string roomName;
  std::string kind;    // the template its first announcement named; empty when none came
  std::string killer;  // as the notice names it; empty or not in the room: nobody
  std::vector<std::string> present;  // the players in the room then
};

class LootLedger {
 public:
  virtual ~LootLedger() = default;
  // The server dropped loot claimable by `player` under `lootName`; a claim grants `grant`, the body of a
  // queued pick-up message ("name|count" or "name|count|record"). Safe from any thread.
  virtual void vouch(const std::string& player, const std::string& lootName, const std::string& grant) = 0;
  // Loot still unclaimed by the player (inspection for tests; safe from any thread).
  virtual std::size_t unclaimed(const std::string& player) const = 0;
  // The loot of a player beaten by others (server thread).
  virtual void playerBeaten(const Beating& beating) = 0;
  // What the clients drop where an NPC died: a zombie's drool for each player there, the name tag the
  // killer finds while its quest runs (server thread).
  virtual void npcDied(const NpcDeath& death) = 0;
  // An AI enemy of that kind the room learned of (first named by a client there). The server does not follow
  // an AI's life, so a zombie's drool is vouched for here, once for each player in the room (server thread).
  virtual void aiEnemyMet(const std::string& aiName, const std::vector<std::string>& present) = 0;
};

// The equipment each NPC kind wears (as its template dresses it), which a beaten one sheds ruined for the
// player who beat it.
const std::map<std::string, std::vector<std::string>, std::less<>>& npcGear();

// Every item name the drop rules can hand out (the world loot the server vouches for).
std::vector<std::string> droppedItemNames();

inline constexpr const char* PVP_CRATE_TEMPLATE = "PvP Loot Crate";
// Places a crate in an open room; its id, or -1 without such a room.
std::int32_t placeCrate(GameServer& server, const std::string& roomName, float x, float y, float z);

// The ledger the server keeps (made with the server); registering again returns the same ledger, so the
// vouching of relayed deaths and the claims always meet.
std::shared_ptr<LootLedger> registerLootHandlers(GameServer& server);

}  // namespace servers::game
