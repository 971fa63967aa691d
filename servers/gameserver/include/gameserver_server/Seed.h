#pragma once
// A seed file sets the stand-in server's records before the first login (demo and journey tooling), one line
// a record: "KIND|FIELD|FIELD...", "#" starts a comment line. Each area of the server adds the kinds it reads
// (add<Area>SeedKinds); a line of an unknown kind, or one its kind refuses, stops the server's start.

#include <functional>
#include <istream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "gswire/Value.h"

namespace servers::game {

class GameServer;
class Store;

// The fields after the kind. A kind answers false when the line is not one it understands.
using SeedKind = std::function<bool(GameServer& server, const std::vector<std::string>& fields)>;
using SeedKinds = std::map<std::string, SeedKind, std::less<>>;

// A field that is a whole decimal number within [low, high].
bool amountOf(const std::string& text, long long low, long long high, long long& amount);

// "catalog|NAME|CURRENCY|PRICE", "money|USER|CURRENCY|AMOUNT", "questFee|QUEST|$|PRICE" and
// "item|USER|ITEM|COUNT" (the item waits as a queued pickup the player's client applies when it enters the
// world; name tags and VIP tokens so given join the player's wallet of them, as every grant of them does).
void addCoreSeedKinds(SeedKinds& kinds);

// "quest|LEVEL|NAME|LOCATION|BOYS|GIRLS|MEN|WOMEN|ZOMBIES|STORY": an official quest of the generic givers,
// approved; "questDoc|SCENE|TRACK|ID|DOCUMENT": one more quest document at the end of a giver's chain;
// "questDone|USER|ID": the player completed that quest of a giver's chain;
// "approvals|USER|COUNT": how many of the player's own quests passed review (five make a reviewer).
void addQuestSeedKinds(SeedKinds& kinds);
// "spawnArea|AREA|TEMPLATE*FACTOR,...|MAX|SECONDS": the NPCs the spawn data of that area lists (the
// armed NPC and the fighters a journey meets), at most MAX at once, a new one every SECONDS.
void addItemSeedKinds(SeedKinds& kinds);

// "recipe|ITEM|CATEGORY|MATERIALS|LEVEL|TIER|CLASS|NODOWNSCALE", "forumCategory|NAME",
// "dynamicOffer|STOREID|ITEM|CURRENCY|PRICE|RECORD" and "level|USER|LEVEL".
void addEconomySeedKinds(SeedKinds& kinds);

// "settings|ENTRY|VALUE" (entries 0-4 of the settings reply) and "settingsField|FIELD|VALUE" (a field of its
// settings text).
void addSettingsSeedKinds(SeedKinds& kinds);

// "grant|USER|GRANT|TIMES": TIMES queued character raises (LevelUp, UpStrength, UpMaxLife, UpMaxEnergy,
// UpTier), each the message an upgrade queues. "tackle|USER|LEVEL": the tackle level (0 to 10) the server
// keeps for the player; every load of the player's saved game carries it (withKeptTackleLevel).
// "statPumpRoom|ROOM[|SECONDS]": hits in that room start stat pumps (FightRules), a pair once in SECONDS.
void addFightSeedKinds(SeedKinds& kinds);
// "crateDraw|ITEM": every crate a beaten player leaves holds that crate drop (Scrap Item, Energy Drink, Name
// Tag or Loot Bag, with its count) instead of one drawn at random.
void addLootSeedKinds(SeedKinds& kinds);
// The player's saved game as a state load hands it out: its "tackleAttackLevel" the one the server keeps for
// the player, when it keeps one; anything else, or a state that is no saved game, unchanged.
gs::Bytes withKeptTackleLevel(const Store& store, std::string_view user, const gs::Bytes& state);

// Every kind the server knows.
SeedKinds seedKinds();

// Applies every line; on the first line not understood, stops and says which in `error`.
bool applySeed(GameServer& server, std::istream& in, std::string& error);

}  // namespace servers::game
