// Every component and item type the client registers for templates is met by a player of the shipped
// client: a shipped template or scene uses it, or shipped code adds it at run time. The types neither does
// yet are listed, one a line, in unused-types.txt, a list that only shrinks; a new type on neither list fails.

#include "actors/ZELMMOItem.h"
#include "combat/Bombs.h"
#include "combat/CombatTypes.h"
#include "combat/NerdRageManager.h"
#include "combat/RageParticles.h"
#include "core/NewsFeed.h"
#include "core/SceneController.h"
#include "core/StartupScenes.h"
#include "cutscenes/CutsceneTracks.h"
#include "economy/PresentItems.h"
#include "economy/ShopKeeper.h"
#include "economy/StorageInteraction.h"
#include "economy/TradeItemUI.h"
#include "inventory/ItemMods.h"
#include "inventory/UpgradeItems.h"
#include "inventory/UpgradeMovesItem.h"
#include "items/Chips.h"
#include "items/ItemClasses.h"
#include "items/Pets.h"
#include "items/SpecialItems.h"
#include "items/WeaponGrants.h"
#include "net/AccountForms.h"
#include "net/StartScreenButtons.h"
#include "player/CameraRig.h"
#include "quests/goals/GoalScreens.h"
#include "quests/scene/QuestGiver.h"
#include "quests/server/NewQuestGiver.h"
#include "services/AdvertComponents.h"
#include "social/SocialTypes.h"
#include "ui/AbstractUI.h"
#include "ui/Map.h"
#include "world/housing/FurnitureItem.h"
#include "world/housing/HousingStoreUI.h"
#include "world/interaction/BusInteraction.h"
#include "world/interaction/InteractiveObject.h"
#include "core/ZELUtil.h"

#include <engine/Engine.h>
#include <engine/Schema.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>

namespace {

constexpr const char* KNOWN_GAPS = "tests/game/content/unused-types.txt";

// Types shipped code adds at run time, and the file that adds them (it must name the type).
const std::map<std::string, std::string> ADDED_AT_RUN_TIME = {
    {"NACManager", "game/actors/NACManager.cpp"},          // the registry of other players, on first use
    {"NetworkedAI", "game/actors/EnemyAttackComponent.cpp"},  // an NPC driven over the network
    {"NewQuest", "game/quests/server/NewQuestGiver.cpp"},   // a giver's quest from the server's document
    {"PortalInteraction", "game/world/Portal.cpp"},        // a portal's menu, on its first touch
    {"StoreUI", "game/economy/StoreLoader.h"},             // the store screen's class, by name
    {"UpgradeStoreUI", "game/economy/StoreLoader.h"},      // the moves store's screen class, by name
};

void collectTypes(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        if (auto t = j.find("type"); t != j.end() && t->is_string()) out.insert(t->get<std::string>());
        for (const auto& [key, value] : j.items()) collectTypes(value, out);
    } else if (j.is_array()) {
        for (const auto& value : j) collectTypes(value, out);
    }
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ContentCoverage, EveryRegisteredTypeIsShippedOrAddedAtRunTimeOrAKnownGap) {
    engine::Engine eng;
    // Every registration shipped code makes, also those it makes only when first needed.
    game::ZELUtil::registerTypes();
    game::registerActorTypes();
    game::registerBombTypes();
    game::registerCombatTypes();
    game::registerNerdRageTypes();
    game::registerRageTypes();
    game::registerRemoteContentTypes();
    game::registerSceneTypes();
    game::registerStartupTypes();
    game::registerCutsceneTypes();
    game::registerPresentTypes();
    game::registerShopTypes();
    game::registerStorageTypes();
    game::registerTradeTypes();
    game::registerItemModTypes();
    game::registerUpgradeItemTypes();
    game::registerMoveUpgradeTypes();
    game::registerChipTypes();
    game::registerItemTypes();
    game::registerArmourTypes();
    game::registerPetTypes();
    game::registerSpecialItemTypes();
    game::registerWeaponGrantTypes();
    game::forms::registerTypes();
    game::registerStartScreenTypes();
    game::registerCameraTypes();
    game::registerGoalTypes();
    game::registerSceneQuestTypes();
    game::registerServerQuestTypes();
    game::registerServicesTypes();
    game::registerSocialTypes();
    game::registerUiTypes();
    game::registerMapTypes();
    game::registerFurnitureTypes();
    game::registerHousingStoreTypes();
    game::registerBusTypes();
    game::registerInteractionTypes();

    std::set<std::string> used;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("content")) {
        if (entry.path().extension() != ".json") continue;
        const auto doc = nlohmann::json::parse(readAll(entry.path().string()), nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << entry.path() << " is not JSON";
        collectTypes(doc, used);
        ++files;
    }
    ASSERT_GT(files, 50) << "the shipped content was not found";

    std::set<std::string> gaps;
    {
        std::ifstream in(KNOWN_GAPS);
        ASSERT_TRUE(in) << KNOWN_GAPS;
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#') EXPECT_TRUE(gaps.insert(line).second) << line << " is listed twice";
    }
    for (const auto& [type, place] : ADDED_AT_RUN_TIME)
        EXPECT_NE(readAll(place).find(type), std::string::npos) << place << " does not add " << type;

    std::vector<std::string> unmet, closed;
    const std::vector<std::string> registered = engine::ComponentTypes::names();
    ASSERT_GT(registered.size(), 100u);
    for (const std::string& type : registered) {
        const bool met = used.contains(type) || ADDED_AT_RUN_TIME.contains(type);
        if (!met && !gaps.contains(type)) unmet.push_back(type);
        if (met && gaps.contains(type)) closed.push_back(type);
    }
    for (const std::string& gap : gaps)
        EXPECT_TRUE(engine::ComponentTypes::find(gap)) << KNOWN_GAPS << " lists " << gap << ", which is not registered";
    std::string lines;
    for (const std::string& type : unmet) lines += "\n  " + type;
    EXPECT_TRUE(unmet.empty()) << "registered types no shipped template or scene uses and no shipped code adds:"
                               << lines;
    // A gap another change closed: its line can go (not a failure, so that the change closing it stays green).
    for (const std::string& type : closed) std::cout << "now met, to be taken off " << KNOWN_GAPS << ": " << type << "\n";
}

} // namespace
