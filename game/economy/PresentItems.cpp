// Present boxes, wrapped presents and the wrap screen; the server keeps what a present holds.

#include "economy/PresentItems.h"

#include "core/ZELUtil.h"
#include "economy/NamedWidgets.h"
#include "economy/PickedItemCopy.h"
#include "inventory/InventoryUI_New.h"
#include "items/ItemSerializer.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

#include <engine/Schema.h>
#include <engine/Log.h>
#include <ui/Controls.h>
#include <ui/Graphics.h>

namespace game {

namespace {

NetworkCore* hub() {
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    return player ? player->getNetworkCore() : nullptr;
}

void startPick(const std::string& serial, const std::string& hash, const std::string& boxName) {
    auto* inventory = ZELUtil::findOrCreate<InventoryUI_New>();
    if (!inventory) return;
    const engine::Ref<InventoryUI_New> picker(inventory);
    inventory->onOverridedSelectItem = [picker, serial, hash, boxName](VorlikItem& picked) {
        const std::string& name = picked.gameObject().name();
        const auto* equipment = dynamic_cast<const EquipmentItem*>(&picked);
        const bool wrappable = name == "VIP Token" || name == "Name Tag" ||
                               (picked.isAuctionable && picked.canBeSold && (!equipment || equipment->isFixable()) &&
                                name != boxName);
        if (!wrappable) return tellBlocking("cannotChooseItem");  // still picking
        const engine::Ref<VorlikItem> chosen(&picked);
        // The override is this closure: it is held here, not destroyed, while it still runs.
        InventoryUI_New::SelectItemOverride keep;
        if (InventoryUI_New* inv = picker.get()) {
            keep = std::move(inv->onOverridedSelectItem);
            inv->onOverridedSelectItem = nullptr;
            inv->closeAndReOpenPreviousUI();
        }
        VorlikItem* live = chosen.get();
        if (!live) return;
        if (auto* screen = ZELUtil::findOrCreate<PresentUI>()) screen->setItem(serial, hash, *live);
    };
}

} // namespace

bool PresentBox::canWrap(const VorlikItem& item) const {
    const std::string& name = item.gameObject().name();
    if (name == "VIP Token" || name == "Name Tag") return true;
    const auto* equipment = dynamic_cast<const EquipmentItem*>(&item);
    return item.isAuctionable && item.canBeSold && (!equipment || equipment->isFixable()) &&
           name != gameObject().name();
}

bool PresentBox::onInventoryUse(AttackComponent& user) {
    (void)user;
    NetworkCore* net = hub();
    if (!net) return true;
    const std::string serial = sn.value_or("");
    net->usePresent(serial, serialHash,
                    [serial, hash = serialHash, boxName = gameObject().name()](bool timedOut, const gs::Object* answer) {
                        if (timedOut || !answer) return;
                        AbstractUI::backToInteractionUI();
                        if (!answer->getBool("isEmpty").value_or(false)) return;
                        ZELUtil* util = ZELUtil::getInstance();
                        if (!util) return;
                        util->showMessage(std::string("choosePresent"),
                                          [serial, hash, boxName] { startPick(serial, hash, boxName); }, true, false);
                    });
    return true;
}

bool PresentGift::onInventoryUse(AttackComponent& user) {
    (void)user;
    if (NetworkCore* net = hub()) net->openPresent(sn.value_or(""));
    AbstractUI::backToInteractionUI();
    return true;
}

void PresentUI::setItem(const std::string& serial, const std::string& hash, VorlikItem& picked) {
    presentSerial = serial;
    presentHash = hash;
    sourceItem = &picked;
    item = copyPickedItem(*this, picked);
}

void PresentUI::start() {
    bindPickedItemScreen(*this, itemLabel, countInput, statsLabel, item.get(), "wrap screen without an item");
}

void PresentUI::onSellClicked() {
    VorlikItem* shown = item.get();
    const std::optional<int> count = countToPut(*this, sourceItem.get(), shown, countInput.get(), CountRules{});
    if (!count) return;
    if (NetworkCore* net = hub()) net->wrapPresent(presentSerial, presentHash, shown->sn.value_or(""), *count);
    closeAndReOpenPreviousUI();
}

bool PresentUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "onSellClicked") onSellClicked();
    else if (message == "onCloseClicked") closeAndReOpenPreviousUI();
    else return AbstractUI::onMessage(message, arg);
    return true;
}

void registerPresentTypes() {
    static const bool once = [] {
        registerItemType<PresentBox>("PresentBox");
        registerItemType<PresentGift>("PresentGift");
        engine::ComponentTypes::add<PresentUI>("PresentUI");
        return true;
    }();
    (void)once;
}

} // namespace game
