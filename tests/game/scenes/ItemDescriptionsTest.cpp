// Every item the game ships has an English description: the bag's and the stores' detail panels show it,
// and an item without one shows an empty line.

#include "SceneFixture.h"

#include "items/ItemSerializer.h"
#include "items/VorlikItem.h"
#include "ui/MessageUI.h"

#include <engine/GameObject.h>
#include <l10n/Localization.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class ItemDescriptions : public scenetest::SceneTest {};

TEST_F(ItemDescriptions, EveryShippedItemHasAnEnglishDescription) {
    ASSERT_TRUE(l10n::Localization::shared().loadFolder("content/l10n").empty());
    std::vector<std::string> missing;
    int items = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("content/resources")) {
        if (entry.path().extension() != ".json") continue;
        game::VorlikItem* item = game::instantiateItem(entry.path().stem().string());
        if (!item) continue;
        ++items;
        const auto text = l10n::Localization::shared().lookup(item->resourceName + game::VorlikItem::DESCRIPTION_KEY_SUFFIX);
        if (!text || text->empty() || text->find(game::MessageUI::MISSING_MARK) != std::string::npos)
            missing.push_back(item->resourceName);
        eng.destroyImmediate(&item->gameObject());
    }
    EXPECT_GE(items, 20) << "the item templates were not found";
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

} // namespace
