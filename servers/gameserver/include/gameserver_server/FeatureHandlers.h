#pragma once
// The stand-in server's answers to the feature requests (stores, auction, storage, crafting, presents,
// upgrades, housing, quests, goals, spawn data, account checks, rewards, the fun wheel). Every claim a
// client makes (ownership of a serial, prices, rights, reward names and counts) is checked against the
// server's own records; a request carrying a request id "rq" is applied once, its answer kept for repeats.

#include <cstdint>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

namespace servers::game {

// The fields of the settings reply's settings text.
constexpr int MIN_SETTINGS_FIELDS = 20;

class GameServer;
class Store;

// Registers the handlers; the server's constructor calls it.
void registerFeatureHandlers(GameServer& server);

// Records the checks read, for tests and the demo (call before start() or from a handler).
namespace records {
void setMoney(Store& store, std::string_view user, std::string_view currency, std::int64_t amount);
std::int64_t money(const Store& store, std::string_view user, std::string_view currency);
// A new character's money, as its client starts it; a wallet seeded before the account came keeps its own.
constexpr std::int64_t STARTING_MONEY = 500;
void openWallet(Store& store, std::string_view user);
// The lunch money a scene quest costs before it is given; a quest without one cannot be paid for.
void setQuestFee(Store& store, std::string_view quest, std::int32_t price);
// The wallet of the currency an item carries ("Tags" for name tags, "VIPs" for VIP tokens), none for any
// other item.
std::optional<std::string> walletOf(std::string_view itemName);
// An owned item: serial (empty: a kind the player holds without a serial yet), name and count. Name tags and
// VIP tokens are kept in their wallet: the entry's count (what it held before, the new count) is added there.
void giveItem(Store& store, std::string_view user, std::string_view sn, std::string_view name, std::int32_t count);
std::int32_t itemCount(const Store& store, std::string_view user, std::string_view sn);
// How many of the named items the player holds, whatever their serials, leaving out those in an open trade.
std::int32_t heldCount(const Store& store, std::string_view user, std::string_view name);
// A stack the client named itself ("<player>,<uuid>,<name>") out of a kind the player holds without a serial:
// up to `count` of them go under that serial; how many did (0: none, or not such a serial of the player's).
std::int32_t bindClientSerial(Store& store, std::string_view user, std::string_view sn, std::int32_t count);
// Takes up to amount of the named items from the entries that hold them (none in an open trade); how many it
// took. The caller tells the client.
std::int32_t takeHeld(Store& store, std::string_view user, std::string_view name, std::int32_t amount);
// The part of an item's saved record the server knows (serial and count), as the client reads it.
std::string itemRecord(std::string_view sn, std::int32_t count);
// Items in an open trade: until the trade ends they are not sold, listed, stored, wrapped or traded again.
void lockForTrade(Store& store, std::string_view user, std::string_view sn);
void unlockFromTrade(Store& store, std::string_view user, std::string_view sn);
bool inOpenTrade(const Store& store, std::string_view user, std::string_view sn);
void unlockAllTrades(Store& store);  // at start: no trade is open yet
void setStoreArticle(Store& store, std::string_view name, std::string_view currency, std::int32_t price);
// The fixed stores' articles the server sells from its start (a seed's "catalog" lines replace or add).
struct CatalogEntry {
  const char* name;
  const char* currency;
  std::int32_t price;
};
const std::vector<CatalogEntry>& shippedCatalog();
// Whether the client keeps every piece of this shipped kind in one stack (under the serial of the first).
bool stacksAsOne(std::string_view name);
// For a shipped kind whose saved "count" is the piece's own figure (an ammunition clip's rounds), not a number
// of pieces: what one holds when sold, the most a save of it may claim.
std::optional<std::int32_t> ownCountWhenSold(std::string_view name);
// Puts every shipped article the store does not hold yet into its catalog.
void openCatalog(Store& store);
// The game's own recipes, forum categories and dynamic store offers, each one the store does not hold yet
// (the server program opens them before its seed, which may add more).
void openShippedEconomy(Store& store);
// What a fixed store the client opens by its id (a home's furnishing menu) sells of the catalog; none for a
// store id that is no fixed store.
const std::vector<std::string>* fixedStoreArticles(std::string_view storeId);
// The settings reply (request 305): entries 0-4 (newest client version, update policy, newest application
// version, quest-giver levels, login time) and the fields of its "|"-separated settings text.
void setSettingEntry(Store& store, int index, std::string_view value);
void setSettingField(Store& store, int index, std::string_view value);
std::vector<std::string> settingsReply(const Store& store);
// One field of the settings text as the reply sends it (seeded or default); empty past the last field.
std::string settingField(const Store& store, int index);
// A player's fight counts as the profile answers them (wins, losses and ranks of each fight kind).
void setKillDieCounts(Store& store, std::string_view user, const std::vector<std::int64_t>& counts);
std::vector<std::int64_t> killDieCounts(const Store& store, std::string_view user);
// A fight won by winner over loser, of a kind ("", "duel_", "prize_", "bounty_", "trnmt_"), at a time.
void addFight(Store& store, std::string_view winner, std::string_view loser, std::string_view kind, std::int64_t at);
// A bounty on target, listed for everyone: its placer, reason and the reward (item name, serial, count).
void placeBounty(Store& store, std::string_view target, std::string_view placer, std::string_view reason,
                 std::string_view name, std::string_view sn, std::int32_t count);
// An offer of the dynamic store `storeId` (empty: the misc list), one per item name: the item's saved record
// (a JSON object), its currency ("$", "Tags", "VIPs" or the texts the client shows) and its price. False
// when any of them is unusable.
bool setDynamicStoreOffer(Store& store, std::string_view storeId, std::string_view name, std::string_view data,
                          std::string_view currency, std::int32_t price);
bool hasDynamicStoreOffer(const Store& store, std::string_view storeId, std::string_view name);
// A recipe of a crafting category: the materials ("name=count" joined by ","), what is made (its level, tier
// and class) and whether it may be made below its level. Listed newest first, or by name.
struct Recipe {
  std::string category;
  std::string materials;
  std::int32_t level = 1;
  std::int32_t tier = 1;
  std::string itemClass;
  bool noDownScale = false;
};
void setRecipe(Store& store, std::string_view name, const Recipe& recipe);
// The level the server keeps for a player (every player starts at 1, with no record yet).
void setLevel(Store& store, std::string_view user, std::int32_t level);
std::int32_t level(const Store& store, std::string_view user);
// A level raised in an answer (a name tag's) reaches the client with it: the first save after it may have been
// made before, one level below. Marked by the raise, taken by that save.
void markLevelAnswered(Store& store, std::string_view user);
std::optional<std::int32_t> takeLevelAnswered(Store& store, std::string_view user);
// The level a tier upgrade starts the player's next tier at: the clients' remote configuration's, as the
// server holds it ("tierUpResetLevel" among its "config" records), or this default.
constexpr std::int32_t TIER_FIRST_LEVEL = 35;
std::int32_t tierFirstLevel(const Store& store);
void addForumCategory(Store& store, std::string_view name);
void setAdminLevel(Store& store, std::string_view user, std::int32_t level);
void setRealEstate(Store& store, std::string_view id, std::string_view owner, std::string_view sn);
void addAccount(Store& store, std::string_view name);
// The prize names the fun wheel draws from; a content wheel carries each on some slot.
const std::vector<std::string>& wheelPrizes();
// Every grant item the server queues for a client (upgrades, raises, item levels, rewards, prizes).
std::vector<std::string> grantedItemNames();
std::optional<Recipe> recipe(const Store& store, std::string_view name);
// Player-made quests: how many of the player's quests were approved (reviewers have five or more), and the
// retro sale item the quest lists name (its saved item record as JSON; an empty name names none).
void setQuestsPassedApproval(Store& store, std::string_view user, std::int32_t count);
std::int32_t questsPassedApproval(const Store& store, std::string_view user);
void setRetroSaleItem(Store& store, std::string_view name, std::string_view data);
// How often clients reported a tracked event (445) by that name.
std::int64_t trackedCount(const Store& store, std::string_view event);
}  // namespace records

}  // namespace servers::game
