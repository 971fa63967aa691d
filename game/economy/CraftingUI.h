#pragma once

#include "ui/AbstractUI.h"
#include "ui/GenericListUI.h"

#include <engine/Ref.h>
#include <engine/Schema.h>

#include <string>

namespace gs {
class Object;
} // namespace gs
namespace ui {
class Text;
} // namespace ui

namespace game {

class VorlikItem;

// A recipe's materials for an item of `itemLevel` made at `playerLevel`: only a level above the item's scales
// the counts (by the ratio times `upscaleMult`); each count is cut to a whole number, at least 1. Entries are
// "name=count", joined by "," in and by ", " out.
std::string scaledRecipe(const std::string& recipe, int itemLevel, int playerLevel, float upscaleMult);

// The crafting screen of one recipe: the item it makes, its statistics and materials, the option of making
// it at the player's level, the client's checks and the craft request. The server decides what is made.
class CraftingUI : public AbstractUI {
public:
    static constexpr const char* OPTIONS_TEMPLATE = "GenericListUI";
    static constexpr const char* OPTION_ROW_TEMPLATE = "ButtonListItem";
    static constexpr const char* SCALED_COLOUR = "[35FF1A]";

    engine::Ref<ui::Text> itemLabel;
    engine::Ref<ui::Text> statsLabel;
    engine::Ref<ui::Text> recipeLabel;
    engine::Ref<VorlikItem> item;
    std::string recipe;
    int count = 0;
    bool craftForMyLevel = false;
    bool isScalable = false;
    bool disAllowDownScale = false;

    void setRecipe(VorlikItem& made, std::string recipeText, int shownCount, bool noDownScale);
    void onBuyClicked();
    void refreshLabels();
    // The client's checks, then the confirmation.
    void craft();
    void craft(const std::string& itemName, VorlikItem* scaledItem);
    void onCraftConfirmed();
    void onCraftAnswer(bool timedOut, const gs::Object* answer);
    void getCraftOptions(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI);

    // Armour of any kind, or exactly a plain or launching weapon.
    static bool scalableKind(const VorlikItem& made);

    void start() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<CraftingUI>& s) { describeScreen(s); }
};

} // namespace game
