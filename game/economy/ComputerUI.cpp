// The computer screen and the pages it opens.

#include "economy/ComputerUI.h"

#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "net/GameStart.h"

namespace game {

bool ComputerUI::isEconomyOff() {
    return !GameStart::miscServerData.empty() && GameStart::miscServerData.front() == "0";
}

void ComputerUI::onCraftClicked() {
    if (isEconomyOff()) return;
    auto* list = ZELUtil::instantiate<GenericListUI>();
    if (!list) return;
    // A holder that is never shown lives as long as the list it opened.
    if (!gameObject().activeSelf()) transform().setParent(&list->transform(), false);
    list->disablePaging = true;
    list->getItems = [self = engine::Ref<ComputerUI>(this)](GenericListUI::ItemsCallback callback, int page,
                                                           GenericListUI* listUI) {
        if (ComputerUI* c = self.get()) c->getCraftButtons(std::move(callback), page, listUI);
    };
}

void ComputerUI::getCraftButtons(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI) {
    (void)page;
    if (!listUI || !listUI->isInputable()) return;
    std::vector<GenericListItem*> rows;
    for (const std::string& category : craftCategory) {
        auto* row = ZELUtil::instantiate<ButtonListItem>("ButtonListItem");
        if (!row) continue;
        row->setOwnerUI(listUI);
        row->setLabel(category, [self = engine::Ref<ComputerUI>(this), category] {
            if (ComputerUI* c = self.get()) {
                c->selectedCraftCategory = category;
                c->onCraftCategoryClicked();
            }
        });
        rows.push_back(row);
    }
    listUI->setTitle(CRAFT_TITLE);
    if (callback) callback(rows);
}

} // namespace game
