// Upgrades, housing, quests and goals, spawn data, account checks, rewards and the fun wheel.

#include <algorithm>
#include <chrono>
#include <cctype>
#include <functional>
#include <random>
#include <cstdlib>
#include <iterator>

#include <nlohmann/json.hpp>

#include "FeatureRecords.h"
#include "gameserver_server/Seed.h"
#include "gameserver_server/Store.h"

namespace servers::game::feature {

namespace {

constexpr std::int32_t LOCKER_RENT = 25;

nlohmann::json page(const char* name, const char* text, bool canDecline = true) {
  return {{"isUI", true}, {"storyName", name}, {"storyText", text}, {"isCanDecline", canDecline}};
}
nlohmann::json tutorialStep(const char* step) { return {{"isUI", false}, {"isUITut", true}, {"cutScene", step}}; }
std::string questLine(const std::string& id, nlohmann::json doc) {
  nlohmann::json base = {{"duringStories", nlohmann::json::array()}, {"endStories", nlohmann::json::array()},
                         {"npcList", nlohmann::json::array()}, {"difficulty", 1}, {"location", "BD_Infirmary"},
                         {"sceneToGotoAFter", "BD_Infirmary"}, {"isGotoSceneAfter", false}, {"giver", "NurseBody"}};
  base.update(doc);
  return id + "|" + base.dump();
}
// The nurse's chain, one "id|document" line a quest, served in order.
std::string nurseChain() {
  return questLine("story/t1b_0001", {{"questName", "Nurse Rounds"},
                                      {"startStories", {page("Nurse Rounds", "Thanks for dropping by.==>Sit with me a while?")}},
                                      {"isForceWalkAfter", true}, {"isEnableNextGiver", true}}) + "\n" +
         questLine("story/t1b_0002", {{"questName", "Bag Basics"},
                                      // Lessons only: a quest window would hide the HUD buttons they point
                                      // at. The map lesson waits until the bag and the quest's ranking close.
                                      {"startStories", {tutorialStep("StartInventoryButtonTutorial"),
                                                        tutorialStep("forcePlayerToEquipWeapon"),
                                                        tutorialStep("StartInventoryButtonTutorial2"),
                                                        tutorialStep("startMapsTut")}},
                                      {"isEnableNextGiver", true}}) + "\n" +
         questLine("story/t1b_0003", {{"questName", "Ward Trouble"},
                                      {"startStories", {page("Ward Trouble", "A thug is scaring my patients.==>Chase him off and bring back what he stole?")}},
                                      {"duringStories", {page("Ward Trouble", "There he is!", false)}},
                                      {"endStories", {page("Ward Trouble", "You got it back. Thank you!", false)}},
                                      {"npcList", {"Thug"}}, {"isQuestDrop", true}, {"isEnableNextGiver", true}});
}

// Rows a quest's speed ranking keeps.
constexpr std::size_t RANKED = 10;

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

bool isAdmin(const Store& store, std::string_view user) {
  auto level = getText(store, "adminLevel", user);
  return level && (*level == "-1" || *level == "-5");
}

bool owns(const Store& store, std::string_view user, std::string_view sn) {
  return !sn.empty() && getText(store, scoped("inv", user), sn).has_value();
}

// An id-less home's room is its scene ("Suite0..." without "_") and "_" + its owner's name, which may
// itself hold "_": the owner is everything after the first "_", compared whole.
bool idlessHome(std::string_view room) { return room.starts_with("Suite0"); }
bool ownsIdlessHomeRoom(std::string_view room, std::string_view user) {
  const std::size_t bar = room.find('_');
  return idlessHome(room) && bar != std::string_view::npos && !user.empty() && room.substr(bar + 1) == user;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

void bump(Store& store, std::string_view user, std::string_view stat) {
  std::string scope = scoped("stats", user);
  auto now = getText(store, scope, stat);
  putText(store, scope, stat, std::to_string((now ? std::atoi(now->c_str()) : 0) + 1));
}

// Where the server counts the upgrades of one owned item, by the request that made them.
std::string itemUpgradeStat(std::string_view sn, std::int16_t code) { return std::string(sn) + ":" + std::to_string(code); }
constexpr std::int16_t ACTION_UP_LOOT_BLOCKED = 407;

const char* const NAME_TAG = "Name Tag";

// Rewards the server grants, whatever count the claim carries: the link rewards (1 like, 2 picture-page
// follow, 3 review) once per account, and the advert's reward (what the advert offers) a few times a day.
constexpr std::int32_t LINK_REWARD_TOKENS = 15;
constexpr std::int32_t LAST_LINK_REWARD = 3;
constexpr std::int32_t AD_REWARD_TOKENS = 5;
constexpr int AD_CLAIMS_PER_DAY = 5;
constexpr std::int32_t MAX_AD_CLAIM_NUMBER = 9999;
// A spin of the fun wheel costs this many VIP tokens.
constexpr std::int64_t WHEEL_SPIN_TOKENS = 10;
// A home layout is kept per home; far above what a furnished home needs.
constexpr std::size_t MAX_LAYOUT_BYTES = 2u * 1024u * 1024u;
const char* const REWARD_ITEM = "VIP Token";
// A registered suite or building sells for this many VIP tokens as the item of this template.
constexpr std::int64_t HOME_PRICE = 500;
const char* const HOME_CURRENCY = "VIPs";
const char* const HOME_ITEM = "House";
constexpr std::size_t MAX_HOME_ID = 64;

constexpr std::int16_t PET_TRAINING = 85;
constexpr std::int32_t PICKUP_ITEM = 5;
const char* const PET_TRAINING_GRANT = "UpPetTraining";
const char* const UPGRADER_ITEM = "Upgrade Kit";
const char* const TRAINING_ITEM = "Training Kit";
// Level items: the longest class name taken, an outfit's conflict flags, and how far the server lets an
// item's level move either way from where it came.
constexpr std::size_t MAX_CLASS_NAME = 64;
constexpr std::size_t OUTFIT_CONFLICTS = 14;
constexpr std::int32_t MAX_ITEM_LEVEL_STEPS = 1000;

// The grant item that carries an item upgrade of that code to the client.
const char* itemGrant(std::int16_t code) {
  switch (code) {
    case 82: return "UpWeaponDamage";
    case 83: return "UpEquipmentMaxLife";
    case 84: return "UpLauncherDamage";
    case PET_TRAINING: return PET_TRAINING_GRANT;
    case 86: return "UpArmorDefense";
    case 92: return "UpWeaponClash";
    case 139: return "UpWeaponMaxDamage";
    default: return "UpLootBlocked";  // 407
  }
}

// The grant item that carries a raise of the character (tier, maximum life or energy, strength).
const char* statGrant(std::int16_t code) {
  return code == 455 ? "UpTier" : code == 78 ? "UpMaxLife" : code == 79 ? "UpMaxEnergy" : "UpStrength";
}

// The grant item that carries an item's new level: the step the server applied.
const char* const LEVEL_GRANT = "UpItemLevel";

// The item each upgrade request uses up, by the content's item names (the server knows items by name).
const char* spentItem(std::int16_t code) {
  switch (code) {
    case 78: return "Health Shake";
    case 79: return "Energy Shake";
    case 80: return "Strength Shake";
    // An equipment upgrade needs an upgrader in the player's items, a pet's training a training kit.
    case 82:
    case 83:
    case 84:
    case 86:
    case 92: return UPGRADER_ITEM;
    case PET_TRAINING: return TRAINING_ITEM;
    case 139: return "Damage Mod";
    case 407: return "Loot Blocker";
    case 418: return "Level Up Chip";
    case 455: return "Tier Up Certificate";
    case 456: return "Level Down Chip";
    case 77: return NAME_TAG;  // a level costs one name tag
    default: return nullptr;
  }
}

// Takes one of the item the request uses up (serialed entries first, as the client's copies of them carry
// the serial; none in an open trade) and tells the client; false when the player holds none, and then
// nothing changes.
bool spendUpgradeItem(GameServer& server, std::string_view user, std::int16_t code) {
  const char* name = spentItem(code);
  if (!name) return true;
  // Name tags are the wallet's (an entry of them stored before is still spent below).
  if (auto wallet = records::walletOf(name); wallet && records::money(server.store(), user, *wallet) >= 1) {
    records::setMoney(server.store(), user, *wallet, records::money(server.store(), user, *wallet) - 1);
    queueCurrencyChange(server, std::string(user), *wallet, -1);
    return true;
  }
  const std::string scope = scoped("inv", user);
  std::string chosen;
  for (const std::string& key : server.store().keys(scope)) {
    auto text = getText(server.store(), scope, key);
    if (!text || records::inOpenTrade(server.store(), user, key)) continue;
    auto parts = split(*text, '|');
    if (parts.size() != 2 || parts[0] != name || std::atoi(parts[1].c_str()) < 1) continue;
    if (chosen.empty() || (chosen.front() == '?' && key.front() != '?')) chosen = key;
  }
  if (chosen.empty()) return false;
  const std::int32_t held = records::itemCount(server.store(), user, chosen);
  records::giveItem(server.store(), user, chosen.front() == '?' ? std::string_view() : std::string_view(chosen), name,
                    held - 1);
  queueItemTaken(server, std::string(user), chosen, name, 1);
  return true;
}

// Player-made quests, one record a quest id ("quest" scope, JSON), names reserved in "questName".
constexpr std::size_t MAX_QUESTS = 5000;
constexpr std::size_t MAX_AWAITING_PER_WRITER = 20;
constexpr std::size_t QUESTS_PER_LIST = 10;
constexpr std::size_t MAX_QUEST_NAME = 64;
constexpr std::size_t MAX_QUEST_STORY = 6000;
constexpr std::size_t MAX_QUEST_LOCATION = 64;
constexpr std::size_t MAX_QUEST_LOOK = 4096;
constexpr std::int32_t MAX_QUEST_LEVEL = 1000;
constexpr std::int32_t MAX_KIND_COUNT = 50;
constexpr std::int32_t REVIEWER_APPROVALS = 5;
constexpr std::int32_t JUNK_FROM_LEVEL = 4;
constexpr std::size_t MAX_JUNK_MARKS = 1000;

struct QuestRecord {
  std::string writer, name, location, story, look;
  bool official = false, approved = false;
  std::int32_t level = 1, boys = 0, girls = 0, men = 0, women = 0, zombies = 0;
};

bool isReviewer(const Store& store, std::string_view user) {
  return isAdmin(store, user) || records::questsPassedApproval(store, user) >= REVIEWER_APPROVALS;
}

std::optional<QuestRecord> questFromSubmit(const Request& r) {
  const gs::Object& p = r.params;
  const std::string* name = p.getText("questName");
  const std::string* story = p.getText("storyText");
  const std::string* location = p.getText("location");
  const std::string* look = p.getText("characterSettings");
  if (!name || !story || !location || !look) return std::nullopt;
  QuestRecord q{{}, *name, *location, *story, *look};
  q.official = p.getBool("isOfficial").value_or(false);
  q.level = p.getInt("level").value_or(0);
  q.boys = p.getInt("boyCount").value_or(-1);
  q.girls = p.getInt("girlCount").value_or(-1);
  q.men = p.getInt("manCount").value_or(-1);
  q.women = p.getInt("womanCount").value_or(-1);
  q.zombies = p.getInt("zombieCount").value_or(-1);
  const bool blankName = q.name.find_first_not_of(' ') == std::string::npos;
  if (blankName || q.name.size() > MAX_QUEST_NAME || q.story.size() > MAX_QUEST_STORY || q.location.empty() ||
      q.location.size() > MAX_QUEST_LOCATION || q.look.size() > MAX_QUEST_LOOK || q.level < 1 || q.level > MAX_QUEST_LEVEL)
    return std::nullopt;
  for (std::int32_t n : {q.boys, q.girls, q.men, q.women, q.zombies})
    if (n < 0 || n > MAX_KIND_COUNT) return std::nullopt;
  return q;
}

void putQuest(Store& store, std::int32_t id, const QuestRecord& q) {
  nlohmann::json j = {{"writer", q.writer}, {"name", q.name}, {"location", q.location}, {"story", q.story},
                      {"look", q.look}, {"official", q.official}, {"approved", q.approved}, {"level", q.level},
                      {"boys", q.boys}, {"girls", q.girls}, {"men", q.men}, {"women", q.women}, {"zombies", q.zombies}};
  putText(store, "quest", std::to_string(id), j.dump());
}

std::optional<QuestRecord> getQuest(const Store& store, std::int32_t id) {
  auto text = getText(store, "quest", std::to_string(id));
  if (!text) return std::nullopt;
  const nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  QuestRecord q;
  q.writer = j.value("writer", "");
  q.name = j.value("name", "");
  q.location = j.value("location", "");
  q.story = j.value("story", "");
  q.look = j.value("look", "");
  q.official = j.value("official", false);
  q.approved = j.value("approved", false);
  q.level = j.value("level", 1);
  q.boys = j.value("boys", 0);
  q.girls = j.value("girls", 0);
  q.men = j.value("men", 0);
  q.women = j.value("women", 0);
  q.zombies = j.value("zombies", 0);
  return q;
}

std::size_t awaitingOf(const Store& store, std::string_view writer) {
  std::size_t n = 0;
  for (const std::string& id : store.keys("quest"))
    if (auto q = getQuest(store, std::atoi(id.c_str())); q && !q->approved && q->writer == writer) ++n;
  return n;
}

// The eleven parallel arrays of the quests that pass, lowest ids first, at most one list's worth.
gs::Object questArrays(const Store& store, const std::string& suffix,
                       const std::function<bool(std::int32_t, const QuestRecord&)>& pass) {
  std::vector<std::pair<std::int32_t, QuestRecord>> picked;
  for (const std::string& key : store.keys("quest")) {
    const std::int32_t id = std::atoi(key.c_str());
    if (auto q = getQuest(store, id); q && pass(id, *q)) picked.emplace_back(id, std::move(*q));
  }
  std::sort(picked.begin(), picked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  if (picked.size() > QUESTS_PER_LIST) picked.resize(QUESTS_PER_LIST);
  std::vector<std::int32_t> levels, ids, boys, girls, men, women, zombies;
  std::vector<std::string> names, locations, stories, looks;
  for (const auto& [id, q] : picked) {
    levels.push_back(q.level);
    ids.push_back(id);
    names.push_back(q.name);
    boys.push_back(q.boys);
    girls.push_back(q.girls);
    men.push_back(q.men);
    women.push_back(q.women);
    zombies.push_back(q.zombies);
    locations.push_back(q.location);
    stories.push_back(q.story);
    looks.push_back(q.look);
  }
  gs::Object o;
  o.putIntArray("levels" + suffix, levels).putIntArray("questIds" + suffix, ids).putTextArray("questNames" + suffix, names)
      .putIntArray("boyCounts" + suffix, boys).putIntArray("girlCounts" + suffix, girls)
      .putIntArray("manCounts" + suffix, men).putIntArray("womanCounts" + suffix, women)
      .putIntArray("zombieCounts" + suffix, zombies).putTextArray("locations" + suffix, locations)
      .putTextArray("storyTexts" + suffix, stories).putTextArray("characterSettings" + suffix, looks);
  return o;
}

}  // namespace

bool isLootBlocked(const Store& store, std::string_view user, std::string_view sn) {
  return !sn.empty() && getText(store, scoped("stats", user), itemUpgradeStat(sn, ACTION_UP_LOOT_BLOCKED)).has_value();
}

// The server's own names: the spin draws only these, the claim grants the one drawn.
const std::vector<std::string> WHEEL_PRIZES = {"$100", "VIP Token", "Apple", "Name Tag"};

// Any player of some standing may call an approved player-made quest junk, once; the mark is kept.
Handler junkMarkHandler(GameServer& server) {
  return answering(server, 32, [&store = server.store()](const Request& r) {
    const std::int32_t id = r.params.getInt("id").value_or(-1);
    auto quest = getQuest(store, id);
    const std::int32_t level = records::level(store, r.userName);
    if (!quest || !quest->approved || quest->official || level < JUNK_FROM_LEVEL) return status(false, "notAllowed");
    const std::string scope = "questJunk." + std::to_string(id);
    if (!getText(store, scope, r.userName) && store.keys(scope).size() < MAX_JUNK_MARKS) putText(store, scope, r.userName, "1");
    return status(true);
  }, true);
}

void registerProgressHandlers(GameServer& server) {
  Store& store = server.store();

  // Character upgrades apply to the connection's own player.
  const std::pair<std::int16_t, const char*> characterUps[] = {
      {455, "tier"}, {78, "maxLife"}, {79, "maxEnergy"}, {80, "strength"}};
  // A level costs one of the player's name tags; the answer names the new level.
  answer(server, 77, [&store, &server](const Request& r) {
    if (!spendUpgradeItem(server, r.userName, 77)) return status(false, "noNameTag");
    const std::string level = std::to_string(records::level(store, r.userName) + 1);
    records::setLevel(store, r.userName, std::atoi(level.c_str()));
    records::markLevelAnswered(store, r.userName);
    gs::Object o = status(true);
    o.putInt("level", std::atoi(level.c_str())).putText("msg", "You are now level " + level);
    return o;
  }, true);
  // The raise itself reaches the client as a grant item among the queued action messages.
  for (auto [code, stat] : characterUps) {
    const char* grant = statGrant(code);
    // Bindings are captured by name: clang 14 (the fuzz build) cannot capture a structured binding.
    answer(server, code, [&store, &server, code = code, stat = std::string(stat), grant](const Request& r) {
      if (!spendUpgradeItem(server, r.userName, code)) return status(false, "noUpgradeItem");
      bump(store, r.userName, stat);
      server.queueActionMessage(r.userName, PICKUP_ITEM, std::string(grant) + "|1");
      server.log(std::string(stat) + " of " + r.userName + " raised with " + grant);
      // The raise sets the client's level to the next tier's first: the server's level goes with it.
      if (code == 455) {
        records::setLevel(store, r.userName, records::tierFirstLevel(store));
        server.log("level of " + r.userName + " starts the tier at " + std::to_string(records::level(store, r.userName)));
      }
      return status(true);
    }, true);
  }
  // Item upgrades only for an item the player owns. The upgraded item keeps its serial: the change comes to
  // the client as a grant item naming it.
  for (std::int16_t code : {82, 83, 84, 85, 86, 92, 139, 407}) {
    answer(server, code, [&store, &server, code](const Request& r) {
      const std::string* sn = r.params.getText("sn");
      if (!sn || !owns(store, r.userName, *sn)) return status(false, "notOwner");
      if (!spendUpgradeItem(server, r.userName, code)) return status(false, "noUpgradeItem");
      bump(store, r.userName, itemUpgradeStat(*sn, code));
      const std::string record = nlohmann::json{{"saveItemList0targetSn", *sn}}.dump();
      server.queueActionMessage(r.userName, PICKUP_ITEM, std::string(itemGrant(code)) + "|1|" + record);
      server.log("item " + *sn + " of " + r.userName + " upgraded with " + itemGrant(code));
      return status(true);
    }, true);
  }
  // An equipment item's level one up (418) or down (456), for an item the player owns, at the cost of the
  // chip; an outfit comes with its 14 conflict flags. The server keeps the change and a grant item naming
  // the item carries the step to the client; the chip's removal ends the client's choice.
  for (auto [code, step] : {std::pair<std::int16_t, int>{418, 1}, {456, -1}}) {
    answer(server, code, [&store, &server, code = code, step = step](const Request& r) {
      const std::string* sn = r.params.getText("sn");
      const std::string* clz = r.params.getText("clz");
      const std::vector<bool>* conflicts = r.params.getBoolArray("cfc");
      if (!sn || !clz || clz->empty() || clz->size() > MAX_CLASS_NAME) return status(false, "badRequest");
      if ((*clz == "Outfit") != (conflicts != nullptr) || (conflicts && conflicts->size() != OUTFIT_CONFLICTS))
        return status(false, "badRequest");
      if (!owns(store, r.userName, *sn)) return status(false, "notOwner");
      const std::string scope = scoped("itemLevel", r.userName);
      const std::int32_t now = std::atoi(getText(store, scope, *sn).value_or("0").c_str());
      if (step < 0 && now <= -MAX_ITEM_LEVEL_STEPS) return status(false, "atLowestLevel");
      if (step > 0 && now >= MAX_ITEM_LEVEL_STEPS) return status(false, "atHighestLevel");
      if (!spendUpgradeItem(server, r.userName, code)) return status(false, "noUpgradeItem");
      putText(store, scope, *sn, std::to_string(now + step));
      const std::string record = nlohmann::json{{"saveItemList0targetSn", *sn}, {"saveItemList0levelStep", step}}.dump();
      server.queueActionMessage(r.userName, PICKUP_ITEM, std::string(LEVEL_GRANT) + "|1|" + record);
      server.log("item " + escapeForLog(*sn) + " of " + r.userName + " level step " + (step > 0 ? "+1" : "-1") +
                 ", " + std::to_string(now + step) + " in all");
      return status(true);
    }, true);
  }
  answer(server, 429, [&store](const Request& r) {
    const std::string* item = r.params.getText("item");
    const std::string* clz = r.params.getText("clz");
    if (!item || !clz) return status(false, "badRequest");
    gs::Object o = status(true);
    o.putText("item", *item).putText("clz", *clz);
    return o;
  }, true);
  // Life comes back as the server's echo.
  server.onRequest(457, [](const Request& r) {
    auto amount = r.params.getFloat("i");
    if (!amount || !(*amount > 0.0f) || *amount > 1000.0f) return;
    r.reply(gs::Object().putShort("a", 457).putFloat("i", *amount));
  });

  // Housing.
  // A door's status is whose it is for the asking account: 0 for sale, 1 its own, 2 someone else's (with
  // "owner"); -1 for a place the server has no record of.
  auto doorStatus = [&store](gs::Object& o, std::string_view id, std::string_view user, bool known) {
    if (auto owned = getText(store, "realEstate", id)) {
      std::string owner = split(*owned, '|')[0];
      if (owner == user) return o.putInt("status", 1);
      return o.putInt("status", 2).putText("owner", owner);
    }
    return o.putInt("status", known ? 0 : -1);
  };
  answer(server, 400, [&store, doorStatus](const Request& r) {
    const std::string* id = r.params.getText("id");
    gs::Object o;
    if (!id) return o.putInt("status", -1);
    auto row = getText(store, "building", *id);
    doorStatus(o, *id, r.userName, row.has_value());
    if (!row) return o;
    auto f = split(*row, '|');
    return o.putText("buildingScene", f[0]).putText("blockScene", f.size() > 1 ? f[1] : "");
  }, false);
  answer(server, 401, [&store, doorStatus](const Request& r) {
    const std::string* id = r.params.getText("id");
    gs::Object o;
    if (!id) return o.putInt("status", -1);
    auto row = getText(store, "suite", *id);
    doorStatus(o, *id, r.userName, row.has_value());
    if (!row) return o;
    auto f = split(*row, '|');
    f.resize(3);
    return o.putText("suiteScene", f[0]).putText("buildingId", f[1]).putText("buildingScene", f[2]);
  }, false);
  server.onRequest(402, [&store](const Request& r) {
    const std::string* id = r.params.getText("id");
    const std::string* scene = r.params.getText("buildingScene");
    const std::string* block = r.params.getText("blockScene");
    if (!id || !scene || !block) return;
    if (!getText(store, "building", *id)) putText(store, "building", *id, *scene + "|" + *block);
    putText(store, "location", r.userName, "building|" + *id);
  });
  server.onRequest(403, [&store](const Request& r) {
    const std::string* id = r.params.getText("id");
    const std::string* scene = r.params.getText("suiteScene");
    const std::string* building = r.params.getText("buildingId");
    if (!id || !scene || !building) return;
    if (!getText(store, "suite", *id)) putText(store, "suite", *id, *scene + "|" + *building + "|");
    putText(store, "location", r.userName, "suite|" + *id);
  });
  // A home the server knows (a registered suite or building), not yet owned, for its price in VIP tokens
  // taken here: the client only checks the wallet it shows. The item comes as a queued pickup.
  server.onRequest(404, [&store, &server](const Request& r) {
    const std::string* id = r.params.getText("id");
    auto refuse = [&](std::string_view why) {
      server.log("home purchase refused: " + escapeForLog(id ? *id : "") + " for " + escapeForLog(r.userName) + ": " +
                 std::string(why));
    };
    if (!id || id->empty() || id->size() > MAX_HOME_ID) return refuse("bad id");
    if (getText(store, "realEstate", *id)) return refuse("owned");  // taken homes stay their owner's
    std::string scene;
    if (auto suite = getText(store, "suite", *id)) scene = split(*suite, '|')[0];
    else if (auto building = getText(store, "building", *id)) scene = split(*building, '|')[0];
    if (scene.empty()) return refuse("unknown home");
    const std::int64_t wallet = records::money(store, r.userName, HOME_CURRENCY);
    if (wallet < HOME_PRICE) return refuse("not enough tokens");
    records::setMoney(store, r.userName, HOME_CURRENCY, wallet - HOME_PRICE);
    const std::string sn = r.userName + ",home," + *id;
    records::setRealEstate(store, *id, r.userName, sn);
    records::giveItem(store, r.userName, sn, HOME_ITEM, 1);
    nlohmann::json record;
    record["saveItemList0sn"] = sn;
    record["saveItemList0count"] = 1;
    record["saveItemList0id"] = *id;
    record["saveItemList0scene"] = scene;
    server.queueActionMessage(r.userName, PICKUP_ITEM, std::string(HOME_ITEM) + "|1|" + record.dump());
    queueCurrencyChange(server, r.userName, HOME_CURRENCY, -HOME_PRICE);
    server.log("home " + escapeForLog(*id) + " (" + escapeForLog(scene) + ") sold to " + escapeForLog(r.userName) +
               " for " + std::to_string(HOME_PRICE) + " VIP tokens");
  });
  answer(server, 405, [&store](const Request& r) {
    const std::string* id = r.params.getText("id");
    const std::string* sn = r.params.getText("sn");
    auto row = id ? getText(store, "realEstate", *id) : std::nullopt;
    if (!row || !sn) return status(false);
    auto f = split(*row, '|');
    return status(f.size() == 2 && f[0] == r.userName && f[1] == *sn && owns(store, r.userName, *sn));
  }, false);
  // The home's layout is the one the player's current place (a suite or building) holds.
  auto homeOf = [&store](std::string_view user) {
    auto loc = getText(store, "location", user);
    return loc ? split(*loc, '|').back() : std::string();
  };
  answer(server, 53, [&server, &store, homeOf](const Request& r) {
    const std::string home = idlessHome(r.roomName) ? r.roomName : homeOf(r.userName);
    auto layout = store.get("furniture", home);
    server.log("layout of " + home + " for " + r.userName + (layout ? "" : ": none kept"));
    gs::Object o;
    o.putBytes("furnituresString", layout.value_or(gs::Bytes{}));
    return o;
  }, false);
  // Relayed to the room with the sender the server vouches for. An id-less home's room is named after
  // its owner (scene + "_" + name).
  server.onRequest(52, [&server, &store, homeOf](const Request& r) {
    const gs::Bytes* layout = r.params.getBytes("furnituresString");
    if (!layout || layout->size() > MAX_LAYOUT_BYTES) return;
    if (idlessHome(r.roomName) && !ownsIdlessHomeRoom(r.roomName, r.userName)) {
      server.log("layout of " + escapeForLog(r.roomName) + " refused: " + escapeForLog(r.userName) + " is not its owner");
      return;
    }
    if (idlessHome(r.roomName)) {
      // One id-less layout per owner, kept under its room for visitors who come later.
      auto before = getText(store, "idlessHome", r.userName);
      if (before && *before != r.roomName) store.erase("furniture", *before);
      putText(store, "idlessHome", r.userName, r.roomName);
      store.put("furniture", r.roomName, *layout);
    } else {
      std::string home = homeOf(r.userName);
      auto owner = getText(store, "realEstate", home);
      if (home.empty() || !owner || split(*owner, '|')[0] != r.userName) return;  // only the owner
      store.put("furniture", home, *layout);
    }
    for (const std::string& user : server.usersInRoom(r.roomName)) {
      if (user != r.userName)
        server.sendTo(user, gs::Object().putShort("a", 52).putText("playerName", r.userName).putBytes("furnituresString", *layout));
    }
  });
  server.onRequest(439, [&store](const Request& r) {
    const std::string* blk = r.params.getText("blk");
    putText(store, "block", r.userName, blk ? *blk : "");
  });

  // Quests. Names of quests taken so far are the "quest" scope's keys.
  // Quest documents by scene and track ("questDoc", key "scene|track"): a chain of lines "id|document", served
  // in order; a player gets the first one not yet completed, and an empty quest once the chain is done.
  // The home base's nurse: a first quest without a fight, then the bag tutorial, then a fight with a thug
  // whose loot the player takes. The locker keeper's rent is the server's own fee.
  if (!getText(store, "questDoc", "BD_Infirmary|main")) putText(store, "questDoc", "BD_Infirmary|main", nurseChain());
  if (!getText(store, "questFee", "Locker Rent")) records::setQuestFee(store, "Locker Rent", LOCKER_RENT);
  answer(server, 420, [&store](const Request& r) {
    gs::Object o;
    const std::string* scene = r.params.getText("scene");
    const std::string* track = r.params.getText("track");
    auto chain = scene && track ? getText(store, "questDoc", *scene + "|" + *track) : std::nullopt;
    for (const std::string& line : split(chain.value_or(""), '\n')) {
      const std::size_t bar = line.find('|');
      if (bar == std::string::npos || bar == 0) continue;
      const std::string id = line.substr(0, bar);
      if (getText(store, scoped("questDone", r.userName), id)) continue;
      putText(store, scoped("questServed", r.userName), id, std::to_string(nowMs()));
      r.server.allowNpcSpawns(r.userId);  // a quest's enemies are the player's own spawns
      return o.putText("id", id).putText("quest", line.substr(bar + 1));
    }
    return o.putText("id", "").putText("quest", "");
  }, false);
  answer(server, 438, [&store](const Request& r) {
    if (const std::string* id = r.params.getText("id"); id && !id->empty() && id->size() <= 128)
      putText(store, scoped("startedQuest", r.userName), *id, std::to_string(nowMs()));
    return gs::Object();
  }, true);
  // A completed quest: only one this player was served counts. The player's time (from the fight's start, or
  // from the offer for a quest without a fight) joins the quest's speed ranking ("questRanks", key the quest
  // id: "name:ms|name:ms", best first, one row a player, at most RANKED rows); the answer is that ranking.
  answer(server, 421, [&server, &store](const Request& r) {
    gs::Object o;
    const std::string* quest = r.params.getText("quest");
    auto served = quest ? getText(store, scoped("questServed", r.userName), *quest) : std::nullopt;
    if (!served) {
      server.log("quest completion refused: " + std::string(quest ? *quest : "") + " was not served to " + r.userName);
      return o;
    }
    const std::size_t slash = quest->rfind('/');
    const std::string shortId = slash == std::string::npos ? *quest : quest->substr(slash + 1);
    auto started = getText(store, scoped("startedQuest", r.userName), shortId);
    const std::int64_t from = std::strtoll((started ? *started : *served).c_str(), nullptr, 10);
    const std::int64_t took = std::max<std::int64_t>(0, nowMs() - from);
    store.erase(scoped("questServed", r.userName), *quest);
    store.erase(scoped("startedQuest", r.userName), shortId);
    putText(store, scoped("questDone", r.userName), *quest, "1");
    server.log("quest " + escapeForLog(*quest) + " completed by " + escapeForLog(r.userName));

    std::vector<std::pair<std::string, std::int64_t>> rows;
    bool mine = false;
    for (const std::string& row : split(getText(store, "questRanks", *quest).value_or(""), '|')) {
      const std::size_t colon = row.find(':');
      if (colon == std::string::npos || colon == 0) continue;
      std::pair<std::string, std::int64_t> entry{row.substr(0, colon), std::strtoll(row.c_str() + colon + 1, nullptr, 10)};
      if (entry.first == r.userName) {
        mine = true;
        entry.second = std::min(entry.second, took);
      }
      rows.push_back(std::move(entry));
    }
    if (!mine) rows.emplace_back(r.userName, took);
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    if (rows.size() > RANKED) rows.resize(RANKED);
    std::vector<std::string> names;
    std::vector<std::int64_t> times;
    std::string record;
    for (const auto& [name, ms] : rows) {
      names.push_back(name);
      times.push_back(ms);
      record += (record.empty() ? "" : "|") + name + ":" + std::to_string(ms);
    }
    putText(store, "questRanks", *quest, record);
    return o.putTextArray("names", names).putLongArray("times", times);
  }, true);
  answer(server, 18, [&store](const Request& r) {
    const std::string* name = r.params.getText("questName");
    gs::Object o;
    return o.putBool("good", name && !name->empty() && !getText(store, "questName", lower(*name)));
  }, false);
  answer(server, 17, [&store, &server](const Request& r) {
    gs::Object o;
    o.putBool("ignored", false);
    auto quest = questFromSubmit(r);
    // An official quest is for administrators by the server's record, whatever the client says.
    if (!quest || getText(store, "questName", lower(quest->name)) || (quest->official && !isAdmin(store, r.userName)) ||
        store.keys("quest").size() >= MAX_QUESTS || awaitingOf(store, r.userName) >= MAX_AWAITING_PER_WRITER)
      return o.putBool("good", false);
    quest->writer = r.userName;
    const std::int32_t id = std::atoi(getText(store, "questSeq", "next").value_or("1").c_str());
    putText(store, "questSeq", "next", std::to_string(id + 1));
    putText(store, "questName", lower(quest->name), r.userName);
    putQuest(store, id, *quest);
    server.log("quest " + std::to_string(id) + " \"" + escapeForLog(quest->name) + "\" of " + escapeForLog(r.userName) +
               " awaits review");
    return o.putBool("good", true);
  }, true);
  // Lists of one level from the asked-for number on: player-made, then official ones under the "2" keys.
  answer(server, 16, [&store](const Request& r) {
    const std::int32_t level = r.params.getInt("level").value_or(0);
    gs::Object o = questArrays(store, "", [&](std::int32_t id, const QuestRecord& q) {
      return q.approved && !q.official && q.level == level && id >= r.params.getInt("startingId").value_or(0);
    });
    gs::Object official = questArrays(store, "2", [&](std::int32_t id, const QuestRecord& q) {
      return q.approved && q.official && q.level == level && id >= r.params.getInt("startingId2").value_or(0);
    });
    for (std::size_t i = 0; i < official.size(); ++i) o.put(official.keyAt(i), official.valueAt(i));
    if (auto item = getText(store, "retroSale", "item"))
      o.putText("latestRetroSaleItem", *item).putText("latestRetroSaleItemData", getText(store, "retroSale", "data").value_or(""));
    return o;
  }, false);
  // Quests awaiting approval are for reviewers by the server's record; "isAdmin" in the request only says
  // what the client believes.
  answer(server, 19, [&store](const Request& r) {
    if (!isReviewer(store, r.userName)) return status(false, "notAdmin");
    const std::int32_t level = r.params.getInt("level").value_or(0);
    return questArrays(store, "", [&](std::int32_t, const QuestRecord& q) { return !q.approved && q.level == level; });
  }, false);
  answer(server, 20, [&store, &server](const Request& r) {
    if (!isReviewer(store, r.userName)) return status(false, "notAdmin");
    const std::int32_t id = r.params.getInt("id").value_or(-1);
    auto quest = getQuest(store, id);
    if (!quest || quest->approved) return status(false, "noQuest");
    quest->approved = true;
    putQuest(store, id, *quest);
    records::setQuestsPassedApproval(store, quest->writer, records::questsPassedApproval(store, quest->writer) + 1);
    server.log("quest " + std::to_string(id) + " of " + escapeForLog(quest->writer) + " approved by " + escapeForLog(r.userName));
    return status(true);
  }, true);
  answer(server, 21, [&store](const Request& r) {
    if (!isReviewer(store, r.userName)) return status(false, "notAdmin");
    const std::int32_t id = r.params.getInt("id").value_or(-1);
    auto quest = getQuest(store, id);
    if (!quest) return status(false, "noQuest");
    store.erase("quest", std::to_string(id));
    store.erase("questName", lower(quest->name));
    return status(true);
  }, true);
  server.onRequest(32, junkMarkHandler(server));

  // Goals: one started goal per player, offered goals by page.
  auto goal = [](std::int32_t id) {
    gs::Object o;
    o.putInt("id", id).putText("title", "goal" + std::to_string(id)).putText("desc", "goalDesc" + std::to_string(id))
        .putTextArray("rewardList", {"Apple", "Energy Drink"}).putIntArray("rewardCountList", {id, 1});
    return o;
  };
  answer(server, 449, [&store, goal](const Request& r) {
    auto started = getText(store, "goal", r.userName);
    if (!started) return gs::Object();
    gs::Object o = goal(std::atoi(started->c_str()));
    return o.putLong("progress", 0).putLong("goalValue", 10);
  }, false);
  answer(server, 450, [&store, goal](const Request& r) {
    // Past the last page the last goal comes again: the client reads the same id as "no further goal".
    const std::int32_t page = std::clamp(r.params.getInt("index").value_or(0), 0, 2);
    if (getText(store, "goal", r.userName)) return gs::Object();
    return goal(page + 1);
  }, false);
  answer(server, 451, [&store](const Request& r) {
    std::int32_t id = r.params.getInt("id").value_or(0);
    if (id < 1 || id > 3 || getText(store, "goal", r.userName)) return status(false);
    putText(store, "goal", r.userName, std::to_string(id));
    return status(true);
  }, true);
  answer(server, 452, [&store](const Request& r) { return status(store.erase("goal", r.userName)); }, true);

  // Spawn data of an area, from its record "template*factor,...|max|seconds" (the "default" record for
  // areas without one). An area whose record lists nothing has nothing to spawn: the answer has no "list".
  if (!getText(store, "spawnArea", "default")) putText(store, "spawnArea", "default", "Thug*1,Bully*1.5,Gunman*2|4|30");
  if (!getText(store, "spawnArea", "BD_Infirmary")) putText(store, "spawnArea", "BD_Infirmary", "Thug*1,Bully*1.5|2|0");
  answer(server, 414, [&server, &store](const Request& r) {
    gs::Object o;
    const std::string* id = r.params.getText("id");
    server.log("spawn data of " + std::string(id ? *id : "") + " for " + r.userName);
    if (id) o.putText("id", *id);
    auto record = id ? getText(store, "spawnArea", *id) : std::nullopt;
    if (!record) record = getText(store, "spawnArea", "default");
    const std::vector<std::string> parts = split(record.value_or(""), '|');
    if (parts.size() != 3 || parts[0].empty()) return o;
    std::vector<std::string> names;
    std::vector<float> factors;
    for (const std::string& entry : split(parts[0], ',')) {
      const auto star = entry.find('*');
      names.push_back(entry.substr(0, star));
      factors.push_back(star == std::string::npos ? 1.0f : std::strtof(entry.c_str() + star + 1, nullptr));
    }
    server.allowNpcSpawns(r.userId);
    return o.putTextArray("list", names).putFloatArray("difList", factors)
        .putInt("max", std::atoi(parts[1].c_str())).putFloat("time", std::strtof(parts[2].c_str(), nullptr));
  }, false);

  // Account checks over the known accounts.
  answer(server, 57, [&store](const Request& r) {
    const std::string* name = r.params.getText("name");
    gs::Object o;
    return o.putBool("exist", name && getText(store, "accounts", *name).has_value());
  }, false);
  answer(server, 100, [&store](const Request& r) {
    const std::string* name = r.params.getText("name");
    gs::Object o;
    if (name) {
      for (const std::string& account : store.keys("accounts")) {
        if (lower(account) == lower(*name)) return o.putBool("exist", true).putText("actualName", account);
      }
    }
    return o.putBool("exist", false);
  }, false);
  answer(server, 91, [&server](const Request& r) {
    const std::string* password = r.params.getText("password");
    if (!password || password->size() < 4) return status(false, "badPassword");
    return status(server.setAccountPassword(r.userName, *password));
  }, true);

  // Link and review claims carry their number (1 like, 2 follow, 3 review) and pay once per player each;
  // an advert's claim carries a number from 4 up the client drew for it, and pays the advert's reward once
  // per number, a few times a day at most.
  answer(server, 140, [&store, &server](const Request& r) {
    const auto kind = r.params.getInt("l3");
    const std::string* name = r.params.getText("l");
    gs::Object o;
    o.putText("l", REWARD_ITEM);
    auto refuse = [&](const std::string& why) {
      server.logRefusal(r.userName, "reward", "reward claim of " + r.userName + " refused: " + why);
      return o.putInt("granted", 0);
    };
    if (!name || *name != REWARD_ITEM || !kind || *kind < 1 || *kind > MAX_AD_CLAIM_NUMBER)
      return refuse("not a claim the server pays");
    std::int32_t grant = 0;
    if (*kind <= LAST_LINK_REWARD) {
      std::string scope = scoped("linkReward", r.userName);
      if (getText(store, scope, std::to_string(*kind))) return refuse("link reward " + std::to_string(*kind) + " paid before");
      putText(store, scope, std::to_string(*kind), "1");
      grant = LINK_REWARD_TOKENS;
    } else {
      // "day|count|number,number,...": today's advert claims.
      const std::string today = std::to_string(nowMs() / (24 * 3600 * 1000));
      auto f = split(getText(store, "adClaims", r.userName).value_or(""), '|');
      if (f.size() != 3 || f[0] != today) f = {today, "0", ""};
      const int count = std::atoi(f[1].c_str());
      const auto numbers = split(f[2], ',');
      if (count >= AD_CLAIMS_PER_DAY) return refuse("advert claims over today's " + std::to_string(AD_CLAIMS_PER_DAY));
      if (std::find(numbers.begin(), numbers.end(), std::to_string(*kind)) != numbers.end())
        return refuse("advert claim " + std::to_string(*kind) + " paid before");
      f[1] = std::to_string(count + 1);
      f[2] += (f[2].empty() ? "" : ",") + std::to_string(*kind);
      putText(store, "adClaims", r.userName, f[0] + "|" + f[1] + "|" + f[2]);
      grant = AD_REWARD_TOKENS;
    }
    records::setMoney(store, r.userName, "VIPs", records::money(store, r.userName, "VIPs") + grant);
    queueCurrencyChange(server, r.userName, "VIPs", grant);
    return o.putInt("granted", grant);
  }, true);

  // The wheel's prize is drawn and kept by the server; the claim grants that prize once.
  answer(server, 87, [&store, &server](const Request& r) {
    static std::mt19937 random{std::random_device{}()};
    gs::Object o;
    if (getText(store, "wheelPrize", r.userName)) return o;  // a prize still unclaimed: no spin
    const std::int64_t tokens = records::money(store, r.userName, "VIPs");
    if (tokens < WHEEL_SPIN_TOKENS) {
      server.logRefusal(r.userName, "wheel", "wheel spin of " + r.userName + " refused: " + std::to_string(tokens) + " VIP tokens");
      return o;
    }
    records::setMoney(store, r.userName, "VIPs", tokens - WHEEL_SPIN_TOKENS);
    queueCurrencyChange(server, r.userName, "VIPs", -WHEEL_SPIN_TOKENS);
    const std::string& prize = WHEEL_PRIZES[random() % WHEEL_PRIZES.size()];
    putText(store, "wheelPrize", r.userName, prize);
    return o.putText("prize", prize);
  }, true);
  // The prize reaches the client as a queued change: money and VIP tokens through the wallet, anything else
  // as an item of a kind held without serial.
  server.onRequest(88, [&store, &server](const Request& r) {
    auto prize = getText(store, "wheelPrize", r.userName);
    if (!prize) return;
    store.erase("wheelPrize", r.userName);
    const auto currency = [&](std::string_view c, std::int64_t n) {
      records::setMoney(store, r.userName, c, records::money(store, r.userName, c) + n);
      queueCurrencyChange(server, r.userName, c, n);
    };
    if (prize->starts_with("$")) return currency("$", std::atoll(prize->c_str() + 1));
    if (*prize == REWARD_ITEM) return currency("VIPs", 1);
    records::giveItem(store, r.userName, "", *prize, records::itemCount(store, r.userName, "?" + *prize) + 1);
    server.queueActionMessage(r.userName, PICKUP_ITEM, *prize + "|1");
  });
  answer(server, 146, [](const Request&) { return status(true); }, false);
}

}  // namespace servers::game::feature

namespace servers::game::records {
const std::vector<std::string>& wheelPrizes() { return feature::WHEEL_PRIZES; }

std::vector<std::string> grantedItemNames() {
  std::vector<std::string> names{feature::LEVEL_GRANT, feature::REWARD_ITEM};
  for (std::int16_t code : {82, 83, 84, 85, 86, 92, 139, 407}) names.emplace_back(feature::itemGrant(code));
  for (std::int16_t code : {78, 79, 80, 455}) names.emplace_back(feature::statGrant(code));
  for (const std::string& prize : feature::WHEEL_PRIZES)
    if (!prize.starts_with("$")) names.push_back(prize);
  names.emplace_back("Clan Badge");  // given to each member who joins a clan (SocialHandlers.cpp)
  names.emplace_back("House");        // a home bought from the house store (request 404)
  names.emplace_back("PresentGift");  // a wrapped present, to its receiver
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}
}  // namespace servers::game::records

namespace servers::game {

void addQuestSeedKinds(SeedKinds& kinds) {
  kinds["quest"] = [](GameServer& server, const std::vector<std::string>& f) {
    if (f.size() != 9 || f[1].empty() || f[2].empty() || f[8].empty()) return false;
    Store& store = server.store();
    feature::QuestRecord q;
    q.writer = "staff";
    q.name = f[1];
    q.location = f[2];
    q.story = f[8];
    q.official = true;
    q.approved = true;
    std::int32_t* numbers[] = {&q.level, &q.boys, &q.girls, &q.men, &q.women, &q.zombies};
    const std::size_t fields[] = {0, 3, 4, 5, 6, 7};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
      char* end = nullptr;
      const long n = std::strtol(f[fields[i]].c_str(), &end, 10);
      if (f[fields[i]].empty() || *end != '\0' || n < (i == 0 ? 1 : 0) || n > 50) return false;
      *numbers[i] = static_cast<std::int32_t>(n);
    }
    if (feature::getText(store, "questName", feature::lower(q.name))) return false;
    const std::int32_t id = std::atoi(feature::getText(store, "questSeq", "next").value_or("1").c_str());
    feature::putText(store, "questSeq", "next", std::to_string(id + 1));
    feature::putText(store, "questName", feature::lower(q.name), q.writer);
    feature::putQuest(store, id, q);
    return true;
  };
  kinds["questDoc"] = [](GameServer& server, const std::vector<std::string>& f) {
    if (f.size() < 4 || f[0].empty() || f[1].empty() || f[2].empty()) return false;
    std::string doc = f[3];
    for (std::size_t i = 4; i < f.size(); ++i) doc += "|" + f[i];
    if (!nlohmann::json::parse(doc, nullptr, false).is_object()) return false;
    Store& store = server.store();
    const std::string key = f[0] + "|" + f[1];
    const std::string chain = feature::getText(store, "questDoc", key).value_or("");
    feature::putText(store, "questDoc", key, chain + (chain.empty() ? "" : "\n") + f[2] + "|" + doc);
    return true;
  };
  // A quest of a giver's chain the player already completed: the giver serves the next one.
  kinds["questDone"] = [](GameServer& server, const std::vector<std::string>& f) {
    if (f.size() != 2 || f[0].empty() || f[1].empty()) return false;
    feature::putText(server.store(), feature::scoped("questDone", f[0]), f[1], "1");
    return true;
  };
  // A player's count of own quests that passed review: at five the player reviews others' quests.
  kinds["approvals"] = [](GameServer& server, const std::vector<std::string>& f) {
    char* end = nullptr;
    const long n = f.size() == 2 && !f[0].empty() ? std::strtol(f[1].c_str(), &end, 10) : -1;
    if (n < 0 || n > 100000 || f[1].empty() || *end != '\0') return false;
    records::setQuestsPassedApproval(server.store(), f[0], static_cast<std::int32_t>(n));
    return true;
  };
}

}  // namespace servers::game
