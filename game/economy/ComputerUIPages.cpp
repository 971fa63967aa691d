/*
 * Runs the loading cycle of the computer's list screens and lets the player pick one inventory
 * item. A page load starts in beginListPage, which switches the list's input off, and ends in the
 * callback made by pageAnswer, which switches it on again before the rows are filled. The input
 * flag thus acts as the lock that keeps two loads of one list apart. The stored callbacks hold
 * screens and items through engine::Ref and test them on use, because these can be gone by the
 * time an answer or a tap arrives.
 */
#include "economy/ComputerUIPages.h"

#include "core/ZELUtil.h"
#include "economy/ComputerUI.h"
#include "economy/PickedItemCopy.h"
#include "inventory/InventoryUI_New.h"
#include "items/ItemClasses.h"
#include "player/PlayerAttackComponent.h"
#include "ui/GenericListUI.h"

#include <engine/Log.h>

namespace game {

NetworkCore* computerHub() {
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    return player ? player->getNetworkCore() : nullptr;
}

NetworkCore* beginListPage(GenericListUI* listUI, const char* what) {
    if (!listUI || !listUI->isInputable()) return nullptr;
    listUI->setTitle(ComputerUI::LOADING_TITLE);
    // From here the list is locked, so a caller that gets a connection must send a request whose
    // callback comes from pageAnswer.
    listUI->setInputable(false);
    NetworkCore* network = computerHub();
    if (!network) {
        engine::Log::warning(std::string(what) + " without a connection");
        // No request will follow, hence no answer to unlock the list.
        listUI->setInputable(true);
    }
    return network;
}

ResponseCallback pageAnswer(GenericListUI& list, std::function<void(GenericListUI&, const gs::Object&)> fill) {
    return [ref = engine::Ref<GenericListUI>(&list), fill = std::move(fill)](bool timedOut, const gs::Object* answer) {
        GenericListUI* l = ref.get();
        if (!l) return;
        // Done before the timeout test, so that a failed request unlocks the list as well and it
        // can be loaded again.
        l->setInputable(true);
        if (timedOut || !answer) return;
        fill(*l, *answer);
    };
}

void keepComputerWith(ComputerUI& computer, GenericListUI& list) {
    if (!computer.gameObject().activeSelf()) computer.transform().setParent(&list.transform(), false);
}

std::string textEntryOr(const gs::Object& answer, std::string_view key, std::size_t i) {
    const std::string* value = textEntry(answer, key, i);
    return value ? *value : std::string();
}

void servePages(ComputerUI& computer, GenericListUI& list,
                void (ComputerUI::*page)(GenericListUI::ItemsCallback, int, GenericListUI*)) {
    list.getItems = [self = engine::Ref<ComputerUI>(&computer), page](GenericListUI::ItemsCallback callback, int number,
                                                                     GenericListUI* listUI) {
        if (ComputerUI* c = self.get()) (c->*page)(std::move(callback), number, listUI);
    };
}

InventoryUI_New* pickInventoryItem(std::function<const char*(const VorlikItem&)> refusal,
                                   std::function<void(VorlikItem&)> chosen, const char* tutorial) {
    auto* inventory = ZELUtil::findOrCreate<InventoryUI_New>();
    if (!inventory) return nullptr;
    const engine::Ref<InventoryUI_New> picker(inventory);
    inventory->onOverridedSelectItem = [picker, refusal = std::move(refusal), chosen = std::move(chosen)](VorlikItem& item) {
        if (const char* why = refusal(item)) {
            if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage(std::string(why), true);
            return;
        }
        // Closing the inventory below may take the item with it, so it is held by a Ref and looked
        // up again before it is handed on.
        const engine::Ref<VorlikItem> picked(&item);
        const auto then = chosen;
        // The override is this closure: it is held here, not destroyed, while it still runs.
        InventoryUI_New::SelectItemOverride keep;
        if (InventoryUI_New* inv = picker.get()) {
            // Once the function is moved out, the code below relies on locals only. A moved-from
            // function is not guaranteed to be empty, so the null assignment is what disarms the
            // inventory, and it happens before closing.
            keep = std::move(inv->onOverridedSelectItem);
            inv->onOverridedSelectItem = nullptr;
            inv->closeAndReOpenPreviousUI();
        }
        VorlikItem* live = picked.get();
        if (!live) return;
        then(*live);
    };
    if (ZELUtil* util = ZELUtil::getInstance(); util && tutorial) util->showMessage(std::string(tutorial), true);
    return inventory;
}

} // namespace game
