// The seed file: each kind's lines set the records they name, and a line not understood stops at its number.
#include "Loopback.h"

#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/Grants.h"
#include "gameserver_server/Seed.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace loopback;
namespace records = servers::game::records;

namespace {

// Everything but the wallet is checked only by acceptance: applySeed returns true when it has
// understood every line, and on refusal the error text is printed with the failure.
TEST(GameServerSeed, SetsPricesWalletsAndWaitingItems) {
  servers::game::GameServer server(serverConfig());
  // The catalog line ends in \r\n, a blank line follows the money line and the first line is a
  // note. None of these may count as malformed. The price must read as 5 with the carriage return
  // dropped, since "5x" is refused as a number.
  std::istringstream seed("# prices\ncatalog|Apple|$|5\r\nmoney|ann|$|500\n\nitem|ann|Apple|2\nquestFee|Rounds|$|30\n");
  std::string error;
  ASSERT_TRUE(servers::game::applySeed(server, seed, error)) << error;
  EXPECT_EQ(records::money(server.store(), "ann", "$"), 500);
}

TEST(GameServerSeed, HoldsOfficialQuestsAndAppendsQuestDocumentsToAChain) {
  servers::game::GameServer server(serverConfig());
  // The five numbers after the scene are counts: the first, 2, comes back as boys and the last, 1,
  // as zombies. The first document holds a | inside its JSON, so the split has to stop after the
  // fourth field and take the rest of the line as the document.
  std::istringstream seed(
      "quest|1|Hall Sweep|Clubhouse|2|0|0|0|1|Clear the hall of troublemakers.\n"
      "questDoc|Clubhouse|main|story/c_1|{\"questName\":\"One\",\"note\":\"a|b\"}\n"
      "questDoc|Clubhouse|main|story/c_2|{\"questName\":\"Two\"}\n");
  std::string error;
  ASSERT_TRUE(servers::game::applySeed(server, seed, error)) << error;
  // A record the store does not hold reads as an empty text, so a missing one shows up as a failed
  // comparison or parse, not as a dereference of nothing.
  auto text = [&](const char* scope, const char* key) {
    auto b = server.store().get(scope, key);
    return b ? std::string(b->begin(), b->end()) : std::string();
  };
  const auto quest = nlohmann::json::parse(text("quest", "1"));
  EXPECT_EQ(quest.value("name", ""), "Hall Sweep");
  EXPECT_TRUE(quest.value("official", false));
  EXPECT_TRUE(quest.value("approved", false));
  EXPECT_EQ(quest.value("boys", 0), 2);
  EXPECT_EQ(quest.value("zombies", 0), 1);
  // Both lines name the same scene and chain, so they share one record under "Clubhouse|main". The
  // second is appended in file order after a newline, and no newline follows the last entry.
  EXPECT_EQ(text("questDoc", "Clubhouse|main"),
            "story/c_1|{\"questName\":\"One\",\"note\":\"a|b\"}\nstory/c_2|{\"questName\":\"Two\"}");
  // The same name twice, a count beyond the cap, a level of 0, a document that is no JSON object.
  for (const char* bad : {"quest|1|Hall Sweep|Clubhouse|1|0|0|0|0|s\n", "quest|1|Other|Clubhouse|51|0|0|0|0|s\n",
                          "quest|0|Other|Clubhouse|1|0|0|0|0|s\n", "questDoc|Clubhouse|main|story/c_3|[1]\n"}) {
    // These lines go to the same server as the seed above. The first is refused only because that
    // server already holds a Hall Sweep; on a fresh one its name would be new.
    std::istringstream line(bad);
    EXPECT_FALSE(servers::game::applySeed(server, line, error)) << bad;
  }
}

// The tackle level the server keeps for a player goes out with each load of that player's saved game only.
TEST(GameServerSeed, KeepsATackleLevelThatEachLoadOfTheSavedGameCarries) {
  servers::game::GameServer server(serverConfig());
  std::istringstream seed("tackle|ann|1\n");
  std::string error;
  ASSERT_TRUE(servers::game::applySeed(server, seed, error)) << error;
  auto bytes = [](const std::string& text) { return gs::Bytes(text.begin(), text.end()); };
  const gs::Bytes saved = bytes(R"({"level":3,"tackleAttackLevel":0,"lunchMoney":12})");
  // The saved game says 0 and the store says 1. The store's value must win, while the other
  // members pass through the rewrite with their values intact.
  const gs::Bytes loaded = servers::game::withKeptTackleLevel(server.store(), "ann", saved);
  const auto state = nlohmann::json::parse(loaded.begin(), loaded.end());
  // The default of -1 tells a missing member apart from a level of 0.
  EXPECT_EQ(state.value("tackleAttackLevel", -1), 1);
  EXPECT_EQ(state.value("level", 0), 3);
  EXPECT_EQ(state.value("lunchMoney", 0), 12);
  // Another player's game, no saved game yet, a state that is no saved game: as they were.
  EXPECT_EQ(servers::game::withKeptTackleLevel(server.store(), "bob", saved), saved);
  // A player who has a kept level but no saved game must still load nothing. An object made of the
  // tackle level alone would look like a saved game.
  EXPECT_TRUE(servers::game::withKeptTackleLevel(server.store(), "ann", gs::Bytes{}).empty());
  // This is valid JSON but an array, so there is no member to set and the bytes come back as
  // given.
  EXPECT_EQ(servers::game::withKeptTackleLevel(server.store(), "ann", bytes("[1]")), bytes("[1]"));
  for (const char* bad : {"tackle|ann|11\n", "tackle|ann|-1\n", "tackle||1\n", "tackle|ann|one\n", "tackle|ann\n"}) {
    std::istringstream line(bad);
    EXPECT_FALSE(servers::game::applySeed(server, line, error)) << bad;
  }
}

TEST(GameServerSeed, MarksQuestsOfAChainDoneForOnePlayer) {
  servers::game::GameServer server(serverConfig());
  std::istringstream seed("questDone|ann|story/t1b_0001\nquestDone|ann|story/t1b_0002\n");
  std::string error;
  ASSERT_TRUE(servers::game::applySeed(server, seed, error)) << error;
  // Each line adds one key, the quest's path, under a scope that carries the player's name. That
  // is why marking quests for ann leaves bob's scope empty.
  EXPECT_EQ(server.store().keys("questDone.ann"), (std::vector<std::string>{"story/t1b_0001", "story/t1b_0002"}));
  EXPECT_TRUE(server.store().keys("questDone.bob").empty());
  // The last line has one separator too many. Unlike questDoc, this kind does not let its last
  // field take the rest of the line.
  for (const char* bad : {"questDone|ann|\n", "questDone||story/t1b_0001\n", "questDone|ann|a|b\n"}) {
    std::istringstream line(bad);
    EXPECT_FALSE(servers::game::applySeed(server, line, error)) << bad;
  }
}

TEST(GameServerSeed, NamesTheNpcsOfAnAreasSpawnData) {
  servers::game::GameServer server(serverConfig());
  std::istringstream seed("spawnArea|Yard|Gunman*1,Thug*2|3|15\n");
  std::string error;
  ASSERT_TRUE(servers::game::applySeed(server, seed, error)) << error;
  const auto kept = server.store().get("spawnArea", "Yard");
  ASSERT_TRUE(kept);
  // The record is the line without its kind and area name, with the separators kept, so the NPC
  // list and both numbers stay one text.
  EXPECT_EQ(std::string(kept->begin(), kept->end()), "Gunman*1,Thug*2|3|15");
}

// An amount is spread over messages rather than stored in one: 3 and 2 become five messages, each
// worth 1. They wait in the store under the player's scope, so neither a started server nor a
// logged-in player is needed.
TEST(GameServerSeed, QueuesCharacterRaisesOneMessageEach) {
  servers::game::GameServer server(serverConfig());
  std::istringstream seed("grant|ann|LevelUp|3\ngrant|ann|UpStrength|2\n");
  std::string error;
  ASSERT_TRUE(servers::game::applySeed(server, seed, error)) << error;
  std::vector<std::string> bodies;
  for (const std::string& id : server.store().keys("actionMessage.ann")) {
    auto m = gs::decodePayload(*server.store().get("actionMessage.ann", id));
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(m.object->getInt("type"), 5);
    const gs::Bytes* body = m.object->getBytes("body");
    bodies.emplace_back(body->begin(), body->end());
  }
  // The order matters too: keys() has to list the message ids in the order they were queued, so
  // the raises of the first line come before those of the second.
  EXPECT_EQ(bodies, (std::vector<std::string>{"LevelUp|1", "LevelUp|1", "LevelUp|1", "UpStrength|1", "UpStrength|1"}));
  // A grant is no item: the server's records of what the player owns stay empty.
  EXPECT_TRUE(server.store().keys("inv.ann").empty());
}

TEST(GameServerSeed, SetsRecipesForumCategoriesDynamicOffersAndLevels) {
  // In the recipe line the 3 after the materials is the level and the closing 1 sets noDownScale.
  // The materials stay one text of name=count entries, parted by commas.
  servers::game::GameServer server(serverConfig());
  std::istringstream seed("recipe|Cap|Armor|Scrap Item=2,Apple=1|3|1|Armor|1\nforumCategory|General\n"
                          "dynamicOffer|streetVendor|Energy Drink|$|10|{\"saveItemList0count\":1}\ndynamicOffer||Apple|$|4|{}\n"
                          "level|ann|4\n");
  std::string error;
  ASSERT_TRUE(servers::game::applySeed(server, seed, error)) << error;
  const auto recipe = records::recipe(server.store(), "Cap");
  ASSERT_TRUE(recipe);
  EXPECT_EQ(recipe->category, "Armor");
  EXPECT_EQ(recipe->materials, "Scrap Item=2,Apple=1");
  EXPECT_EQ(recipe->level, 3);
  EXPECT_EQ(recipe->itemClass, "Armor");
  EXPECT_TRUE(recipe->noDownScale);
  EXPECT_EQ(server.store().keys("forumCategory"), std::vector<std::string>{"General"});
  // An offer is keyed by item name under its store's scope. The Apple offer names no store, so it
  // must not appear among this vendor's.
  EXPECT_EQ(server.store().keys("dynStore.streetVendor"), std::vector<std::string>{"Energy Drink"});
  // The level is kept as decimal text, the single character '4', not as a byte of value 4.
  EXPECT_EQ(*server.store().get("stats.ann", "level"), gs::Bytes({'4'}));
}

// The game's own recipes, forum categories and offers: what they name is a client template, a recipe's
// materials are sold in a store, and each offer's store is a dynamic store some scene places. A record the
// store already holds (a seed's, or an operator's change kept in the database) is left as it is.
TEST(GameServerSeed, TheShippedEconomyNamesWhatTheClientBuildsAndTheStoresSell) {
  servers::game::GameServer server(serverConfig());
  // This has to come before openShippedEconomy: the price of 44 stands for a record already held,
  // and the end of the test checks that opening the economy did not replace it.
  records::setDynamicStoreOffer(server.store(), "streetVendor", "Hockey Mask", "{}", "$", 44);
  records::openShippedEconomy(server.store());
  const auto templates = servers::game::clientTemplateNames("content/resources");
  ASSERT_FALSE(templates.empty());
  const auto recipes = server.store().keys("recipes");
  // An empty list would let the loop below pass without checking a single recipe.
  ASSERT_FALSE(recipes.empty());
  for (const std::string& name : recipes) {
    EXPECT_TRUE(servers::game::clientCanBuild(templates, name)) << name;
    const auto recipe = records::recipe(server.store(), name);
    ASSERT_TRUE(recipe) << name;
    std::istringstream materials(recipe->materials);
    for (std::string entry; std::getline(materials, entry, ',');) {
      // Cuts the count off: "Scrap Item=2" gives "Scrap Item". An entry without = would be taken
      // whole.
      const std::string material = entry.substr(0, entry.find('='));
      const auto& sold = records::shippedCatalog();
      EXPECT_TRUE(std::any_of(sold.begin(), sold.end(), [&](const auto& e) { return material == e.name; })) << material;
    }
  }
  EXPECT_FALSE(server.store().keys("forumCategory").empty());
  // The server scales materials as the shipped configuration tells the clients to.
  std::ifstream remote("content/remote/config.json");
  // With exceptions turned off, a missing or broken file gives a discarded value. contains() is
  // false on that, so the next line fails the test instead of a throw ending it. The path is
  // relative, so the test depends on its working directory.
  const auto config = nlohmann::json::parse(remote, nullptr, false);
  ASSERT_TRUE(config.contains("scrapeUpscaleMult"));
  const auto mult = server.store().get("config", "scrapeUpscaleMult");
  ASSERT_TRUE(mult);
  EXPECT_DOUBLE_EQ(std::stod(std::string(mult->begin(), mult->end())), config["scrapeUpscaleMult"].get<double>());

  std::vector<std::string> dynamicStores;
  // The lambda receives itself as a parameter because a lambda held in an auto variable cannot
  // name itself in its own body. It visits every nested object and array, so a shop is found at
  // whatever depth a scene places it.
  auto collect = [&](const nlohmann::json& node, auto& self) -> void {
    if (node.is_object()) {
      // The contains() checks must stay ahead of the indexing: node is const, and nlohmann's const
      // operator[] does not allow a missing key.
      if (node.contains("type") && node["type"] == "ShopInteraction" && node.contains("fields") &&
          node["fields"].value("isDynamic", false) && node["fields"]["id"].is_string())
        dynamicStores.push_back(node["fields"]["id"]);
      for (const auto& [key, child] : node.items()) self(child, self);
    } else if (node.is_array()) {
      for (const auto& child : node) self(child, self);
    }
  };
  for (const auto& file : std::filesystem::directory_iterator("content/scenes")) {
    std::ifstream in(file.path());
    // A file that does not parse gives a value that is neither object nor array, so collect passes
    // over it.
    collect(nlohmann::json::parse(in, nullptr, false), collect);
  }
  std::size_t offers = 0;
  // A store placed in several scenes is listed once per placement and its offers are counted again
  // each time, so offers is no total, only proof that something was checked.
  for (const std::string& storeId : dynamicStores) {
    for (const std::string& name : server.store().keys("dynStore." + storeId)) {
      ++offers;
      EXPECT_TRUE(servers::game::clientCanBuild(templates, name)) << name;
    }
  }
  // If no store id in the scenes matched a scope in the store, the loops above would pass without
  // looking at one offer.
  EXPECT_GE(offers, 1u);
  const auto kept = server.store().get("dynStore.streetVendor", "Hockey Mask");
  ASSERT_TRUE(kept);
  EXPECT_NE(std::string(kept->begin(), kept->end()).find("\"p\":44"), std::string::npos);
}

TEST(GameServerSeed, TheSettingsNameTheCategoriesOfTheRecipesHeld) {
  servers::game::GameServer server(serverConfig());
  ASSERT_TRUE(server.start());
  Peer peer(server);
  ASSERT_TRUE(peer.connectAndLogin("ann"));
  // Asks the server anew on each call and splits the sixth settings text at |, returning the field
  // at index 15. A reply that is too short gives "?", which matches neither expected value, so the
  // test fails without reading past the end.
  auto craftEntry = [&] {
    const gs::Object a = peer.ask(gs::Object().putShort("a", 305));
    const auto* settings = a.getTextArray("settings");
    if (!settings || settings->size() < 6) return std::string("?");
    // Starts with one empty field, so a text with n separators gives n + 1 fields, empty ones
    // included.
    std::vector<std::string> fields(1);
    for (char c : (*settings)[5]) {
      if (c == '|') fields.emplace_back();
      else fields.back().push_back(c);
    }
    return fields.size() > 15 ? fields[15] : std::string("?");
  };
  EXPECT_EQ(craftEntry(), "0");
  // The recipes are set while the server runs and the peer stays logged in, so the second answer
  // is right only if the reply is built from the records held at the time of asking.
  records::setRecipe(server.store(), "Cap", records::Recipe{"Armor", "Scrap Item=2", 1, 1, "Armor", false});
  records::setRecipe(server.store(), "Bat", records::Recipe{"Weapons", "Scrap Item=3", 1, 1, "Weapon", false});
  records::setRecipe(server.store(), "Helmet", records::Recipe{"Armor", "Scrap Item=4", 1, 1, "Armor", false});
  // Bat gives Weapons, Cap gives Armor, and Helmet's Armor is already listed, so three recipes
  // yield two categories.
  EXPECT_EQ(craftEntry(), "Weapons,Armor");  // the recipes' order by name: Bat, Cap, Helmet
}

TEST(GameServerSeed, SetsTheSettingsReplysEntriesAndFields) {
  servers::game::GameServer server(serverConfig());
  const auto before = records::settingsReply(server.store());
  ASSERT_EQ(before.size(), 6u);
  // A settings line replaces a whole entry of the reply, here 0 and 1. A settingsField line
  // replaces one field inside entry 5 and leaves its neighbours alone.
  std::istringstream seed("settings|0|16\nsettings|1|2\nsettingsField|15|weapons,armor\n");
  std::string error;
  ASSERT_TRUE(servers::game::applySeed(server, seed, error)) << error;
  const auto after = records::settingsReply(server.store());
  EXPECT_EQ(after[0], "16");
  EXPECT_EQ(after[1], "2");
  EXPECT_EQ(after[2], before[2]);
  std::vector<std::string> fields;
  // The bound is <= so that an empty last field still counts: "a|" gives "a" and then "". After
  // the last field next equals the size, so at moves one past it and the loop ends.
  for (std::size_t at = 0, next; at <= after[5].size(); at = next + 1) {
    next = after[5].find('|', at);
    if (next == std::string::npos) next = after[5].size();
    fields.push_back(after[5].substr(at, next - at));
  }
  // Twenty fields make 0 to 19 the valid indexes, which is why settingsField|20 is refused in the
  // test below. Stopping here also guards the two lookups that follow.
  ASSERT_EQ(fields.size(), 20u);
  EXPECT_EQ(fields[15], "weapons,armor");
  EXPECT_EQ(fields[18], "5");  // the stand-in's own NPC budget stays where the seed says nothing
}

TEST(GameServerSeed, StopsAtTheFirstLineNotUnderstood) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"catalog|Apple|$|5\nwallet|ann|$|5\n", "seed line 2 is not understood"},   // unknown kind
      {"money|ann|$|-1\n", "seed line 1 is not understood"},                     // below zero
      {"money|ann|$|100000001\n", "seed line 1 is not understood"},              // beyond the cap
      {"catalog|Apple|$|5x\n", "seed line 1 is not understood"},                 // not a number
      {"item|ann|Apple|0\n", "seed line 1 is not understood"},                   // no items
      {"item|ann|A,B|1\n", "seed line 1 is not understood"},                     // a list where a name is meant
      {"questFee|Rounds|VIPs|5\n", "seed line 1 is not understood"},             // fees are in dollars
      {"#\nmoney|ann|$\n", "seed line 2 is not understood"},                     // a field short
      {"spawnArea|Yard|Gunman*1|101|0\n", "seed line 1 is not understood"},    // too many at once
      {"spawnArea|Yard|Gunman,*2|2|0\n", "seed line 1 is not understood"},     // an entry without a name
      {"recipe|Cap|Armor|Scrap Item|1|1|Armor|0\n", "seed line 1 is not understood"},   // a material without count
      {"recipe|Cap|Armor|Scrap Item=2|0|1|Armor|0\n", "seed line 1 is not understood"},  // below level 1
      {"dynamicOffer|s|Apple|gold|4|{}\n", "seed line 1 is not understood"},             // no such currency
      {"dynamicOffer|s|Apple|$|4|[]\n", "seed line 1 is not understood"},                // a record not an object
      {"level|ann|0\n", "seed line 1 is not understood"},
      {"grant|ann|Apple|1\n", "seed line 1 is not understood"},                 // an item, no raise
      {"grant|ann|UpStrength|0\n", "seed line 1 is not understood"},
      {"grant|ann|UpStrength|501\n", "seed line 1 is not understood"},
      {"settings|5|x\n", "seed line 1 is not understood"},                       // the settings text is fields
      {"settingsField|20|x\n", "seed line 1 is not understood"},                 // no such field
      {"settingsField|-1|x\n", "seed line 1 is not understood"},
  };
  for (const auto& c : cases) {
    // Each case gets its own server, so no record left by an earlier case can be the cause of a
    // refusal.
    servers::game::GameServer server(serverConfig());
    std::istringstream seed(c.text);
    std::string error;
    EXPECT_FALSE(servers::game::applySeed(server, seed, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
