// The computer's recipe pages: one category's recipes, newest first or in the server's index order.

#include "economy/ComputerUI.h"
#include "economy/ComputerUIPages.h"

#include "core/ZELUtil.h"
#include "economy/CraftingUI.h"
#include "economy/PickedItemCopy.h"
#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

#include <engine/Log.h>

namespace game {

namespace {

// Lists the recipes of the selected category and opens the crafting screen for the one tapped. The
// category handler resets the sort mode, and getCraftList then sends the category and mode through
// the same request as the market. Each entry of the answer becomes a row with an item copy that
// shows the product. Input on the list is off while a request runs, and the answer turns it on
// again.
constexpr const char* RECIPE_ROW_TEMPLATE = "ButtonListItem4";

// Gives null for a missing array as well as for an index past its end, so callers need one test
// for both.
template <class T>
const T* at(const std::vector<T>* values, std::size_t i) {
    return values && i < values->size() ? &(*values)[i] : nullptr;
}

// One recipe row from entry i of the answer; none when the entry is incomplete or names no item template.
ButtonListItem* recipeRow(const gs::Object& answer, std::size_t i, GenericListUI& list) {
    // Recipes travel in the auction answer's fields: "sellers" holds the product's saved record,
    // "datas" the recipe and "dates" a mark that is compared with "1".
    const std::string* name = at(answer.getTextArray("names"), i);
    const std::string* saved = at(answer.getTextArray("sellers"), i);
    const std::string* recipe = at(answer.getTextArray("datas"), i);
    const std::string* mark = at(answer.getTextArray("dates"), i);
    const std::int32_t* shown = at(answer.getIntArray("invCount"), i);
    if (!name || !saved || !recipe || !mark || !shown) {
        engine::Log::warning("recipe row " + std::to_string(i) + " is incomplete");
        return nullptr;
    }
    const bool noDownScale = *mark == "1";
    VorlikItem* copy = nullptr;
    ButtonListItem* row = savedItemRow(RECIPE_ROW_TEMPLATE, *name, "", list, copy, "recipe item");
    if (!row) return nullptr;
    // The server names only the product's level and tier: the rest is the template's, and what a recipe
    // makes is new (full condition at that level).
    if (!saved->empty() && !ItemSerializer::applyRecord(*copy, *saved))
        engine::Log::warning("unreadable record of the recipe item " + *name);
    copy->resetToNew();
    std::string prefix, count;
    // A count of 3 gives the prefix "3 " and the count text "x3". Zero or less leaves both empty.
    if (*shown >= 1) {
        prefix = std::to_string(*shown) + " ";
        count = "x" + std::to_string(*shown);
    }
    row->setLabel("[BDD2FC]" + prefix + copy->getDisplayName() + "[-]",
                  [item = engine::Ref<VorlikItem>(copy), recipe = *recipe, n = *shown, noDownScale] {
                      VorlikItem* shownItem = item.get();
                      if (!shownItem) return;
                      if (auto* screen = ZELUtil::findOrCreate<CraftingUI>())
                          screen->setRecipe(*shownItem, recipe, n, noDownScale);
                  });
    row->setCount(count);
    return row;
}

} // namespace

void ComputerUI::onCraftCategoryClicked() {
    if (isEconomyOff()) return;
    // Set before the button is made and the mode is sent, since the mode may still be 2 from the
    // market.
    listSortMode = 1;
    auto* list = ZELUtil::instantiate<GenericListUI>();
    if (!list) return;
    servePages(*this, *list, &ComputerUI::getCraftList);
    initCraftSortButton(list);
}

void ComputerUI::initCraftSortButton(GenericListUI* listUI) {
    if (!listUI) return;
    const engine::Ref<GenericListUI> self(listUI);
    listUI->setActionButton(listSortMode == 1 ? "Sort Name" : "Newest", [self] {
        GenericListUI* list = self.get();
        if (!list || !list->isInputable()) return;
        // Switches between 1, newest first, and 3, the recipe index. The price order 2 is not
        // offered here.
        listSortMode = listSortMode == 1 ? 3 : 1;
        initCraftSortButton(list);
        list->loadFirstPage();
        // Input goes off only after the reload is started, because getCraftList refuses a list
        // that takes no input.
        list->setInputable(false);
    });
}

void ComputerUI::getCraftList(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI) {
    if (!listUI || !listUI->isInputable() || isEconomyOff()) return;
    listUI->setTitle(LOADING_TITLE);
    listUI->setInputable(false);
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    NetworkCore* network = player ? player->getNetworkCore() : nullptr;
    if (!network) {
        engine::Log::warning("recipe list without a connection");
        // No request was sent, so no answer will restore input, and it has to be done here.
        listUI->setInputable(true);
        return;
    }
    network->getAuctionItems(
        selectedCraftCategory, std::string(), listSortMode, page,
        [self = engine::Ref<GenericListUI>(listUI), callback](bool timedOut, const gs::Object* answer) {
            GenericListUI* list = self.get();
            if (!list) return;
            // Comes before the timeout test, so that a failed request does not leave the list
            // locked.
            list->setInputable(true);
            if (timedOut || !answer) return;
            const std::vector<std::string>* types = answer->getTextArray("types");
            std::vector<GenericListItem*> rows;
            for (std::size_t i = 0; types && i < types->size(); ++i)
                if (ButtonListItem* row = recipeRow(*answer, i, *list)) rows.push_back(row);
            list->setTitle(listSortMode == 1 ? "Newest Recipes" : "Receipe Index");
            if (callback) callback(rows);
        });
}

} // namespace game
