/*
 * Fills the server's records from a seed text, one entry per line with fields parted by '|'.
 * applySeed takes the first field as the kind and hands the rest to the handler seedKinds
 * registered under it. A handler checks its fields before it writes and returns false to refuse
 * them, which ends the run. Entries applied before the refused line stay in the records.
 */
#include "gameserver_server/Seed.h"

#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/GameServer.h"

#include <cstdlib>

namespace servers::game {
namespace {

constexpr std::int32_t ACTION_PICKUP_ITEM = 5;   // a queued message: the named item arrives in the bag

}  // namespace

// The whole text must be a number: "12x" stops the parse at 'x' and is refused. The amount may be
// written even when the result is false, so callers use it only after true.
bool amountOf(const std::string& text, long long low, long long high, long long& amount) {
  if (text.empty()) return false;
  char* end = nullptr;
  amount = std::strtoll(text.c_str(), &end, 10);
  return end && *end == '\0' && amount >= low && amount <= high;
}

void addCoreSeedKinds(SeedKinds& kinds) {
  // Fits in 32 bits, so the narrowing casts of prices below lose nothing.
  constexpr long long MAX_AMOUNT = 100000000;
  kinds["catalog"] = [](GameServer& server, const std::vector<std::string>& f) {
    long long price = 0;
    if (f.size() != 3 || f[0].empty() || !amountOf(f[2], 0, MAX_AMOUNT, price)) return false;
    records::setStoreArticle(server.store(), f[0], f[1], static_cast<std::int32_t>(price));
    return true;
  };
  kinds["money"] = [](GameServer& server, const std::vector<std::string>& f) {
    long long amount = 0;
    if (f.size() != 3 || f[0].empty() || !amountOf(f[2], 0, MAX_AMOUNT, amount)) return false;
    records::setMoney(server.store(), f[0], f[1], amount);
    return true;
  };
  kinds["item"] = [](GameServer& server, const std::vector<std::string>& f) {
    long long count = 0;
    // Saved item lists are split at commas, so a name holding one would come back as two items.
    if (f.size() != 3 || f[0].empty() || f[1].empty() || f[1].find(',') != std::string::npos ||
        !amountOf(f[2], 1, 1000, count))
      return false;
    // Held by the server as an owned entry, so later trades and sales of it are checked as for a bought one.
    records::giveItem(server.store(), f[0], "", f[1], static_cast<std::int32_t>(count));
    server.declareGrant(f[1], "seed item for " + f[0]);
    server.queueActionMessage(f[0], ACTION_PICKUP_ITEM, f[1] + "|" + f[2]);
    return true;
  };
  kinds["questFee"] = [](GameServer& server, const std::vector<std::string>& f) {
    long long price = 0;
    // The record keeps no currency, so a fee in anything but "$" is refused.
    if (f.size() != 3 || f[0].empty() || f[1] != "$" || !amountOf(f[2], 0, MAX_AMOUNT, price)) return false;
    records::setQuestFee(server.store(), f[0], static_cast<std::int32_t>(price));
    return true;
  };
}

SeedKinds seedKinds() {
  SeedKinds kinds;
  addCoreSeedKinds(kinds);
  addQuestSeedKinds(kinds);
  addItemSeedKinds(kinds);
  addSettingsSeedKinds(kinds);
  addEconomySeedKinds(kinds);
  addFightSeedKinds(kinds);
  addLootSeedKinds(kinds);
  return kinds;
}

bool applySeed(GameServer& server, std::istream& in, std::string& error) {
  const SeedKinds kinds = seedKinds();
  std::string line;
  // Skipped lines are counted too, so the number in the error matches the text.
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // Empty fields are kept: "money|bob||5" gives the handler "bob", "" and "5".
    std::vector<std::string> fields(1);
    for (char c : line) {
      if (c == '|') fields.emplace_back();
      else fields.back().push_back(c);
    }
    const std::string kind = std::move(fields.front());
    fields.erase(fields.begin());
    auto it = kinds.find(kind);
    if (it == kinds.end() || !it->second(server, fields)) {
      error = "seed line " + std::to_string(number) + " is not understood";
      return false;
    }
  }
  return true;
}

}  // namespace servers::game
