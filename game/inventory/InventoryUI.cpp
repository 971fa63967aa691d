/*
 * Lists the player's items in rows and runs use, repair, upgrade and drop on them. The shared
 * screen behaviour comes from AbstractInventoryUI; the overrides here supply the items, the row
 * texts and the click target. Button messages arrive in onMessage and act on selectedItem. An
 * action that succeeds hides the details and refreshes the list, while a refused one leaves the
 * screen as it was.
 */
#include "inventory/InventoryUI.h"

#include "inventory/DropQuestion.h"

#include "core/ZELDevConfig.h"
#include "core/ZELUtil.h"
#include "net/GameStart.h"
#include "player/PlayerAttackComponent.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <ui/ToolkitControls.h>

namespace game {

void InventoryUI::awake() {
    fixButton = findUnder("InventoryUIFixButton");
    upgradeButton = findUnder("InventoryUIUpgradeButton");
    AbstractInventoryUI::awake();
    // The filtering runs later, when the screen may already be gone, so the callback holds a Ref
    // and also checks destroyed.
    if (ZELUtil* util = ZELUtil::getInstance())
        util->invokeLater([self = engine::Ref<InventoryUI>(this)] {
            if (self && !self->destroyed) self->filterWeapons();
        });
    // The alternative store build without an account has no way to earn.
    if (auto config = ZELUtil::getDevConfig(); config && config->isAmazonVersion && GameStart::isSkipRegistration)
        if (engine::GameObject* earn = findUnder("EarnButton")) engine().destroy(earn);
}

std::string InventoryUI::priceText(const VorlikItem& item) { return item.getStatusText(); }

std::optional<std::string> InventoryUI::countText(const VorlikItem& item) {
    if (const auto* equipment = dynamic_cast<const EquipmentItem*>(&item); equipment && equipment->isEquipped())
        return std::string("Equipped");
    return std::nullopt;
}

void InventoryUI::bindRowButton(ui::UIButtonMessage& button, engine::GameObject&, engine::GameObject& listed) {
    button.target = &listed;
}

// An override list replaces the player's own items entirely. Empty references are dropped, so
// callers get no null pointers; with neither an override nor a player the list is empty.
std::vector<VorlikItem*> InventoryUI::getItems() {
    std::vector<VorlikItem*> out;
    if (overrideInventoryList) {
        for (const auto& ref : overrideInventoryList())
            if (VorlikItem* item = ref.get()) out.push_back(item);
    } else if (PlayerAttackComponent* p = player.get()) {
        for (const auto& ref : p->itemList)
            if (VorlikItem* item = ref.get()) out.push_back(item);
    }
    return out;
}

void InventoryUI::onItemClicked(VorlikItem* item) {
    PlayerAttackComponent* p = player.get();
    // onInventoryUse comes last in the test, so it runs only once input, item and player are all
    // there.
    if (!isInputable() || !item || !p || !item->onInventoryUse(*p)) return;
    hideItemDetails();
    refreshItemList(false);
}

void InventoryUI::showItemDetails() {
    AbstractInventoryUI::showItemDetails();
    VorlikItem* item = selectedItem.get();
    if (!item) return;
    if (engine::GameObject* use = findUnder("InventoryUIUseButton"))
        if (engine::Transform* label = use->transform().find("Label"))
            if (auto* text = label->gameObject().getComponent<ui::UILabel>()) text->setText(item->getUseLabel());
    if (engine::GameObject* b = upgradeButton.get()) ZELUtil::setBehavioursEnabledRecursively(b->transform(), item->canUpgrade());
    if (engine::GameObject* b = fixButton.get()) ZELUtil::setBehavioursEnabledRecursively(b->transform(), item->canRepair());
}

void InventoryUI::close() {
    // Copied before the base class closes the screen, and run later, so the trigger does not
    // depend on this object any more.
    std::function<void()> trigger = tutorialInventoryTrigger;
    AbstractInventoryUI::close();
    if (trigger)
        if (ZELUtil* util = ZELUtil::getInstance()) util->invokeLater(std::move(trigger));
}

void InventoryUI::fix() {
    if (!isInputable()) return;
    VorlikItem* item = selectedItem.get();
    if (!item || !item->repair()) return;
    hideItemDetails();
    refreshItemList(false);
}

void InventoryUI::upgrade() {
    if (!isInputable()) return;
    VorlikItem* item = selectedItem.get();
    if (!item || !item->upgrade()) return;
    hideItemDetails();
    refreshItemList(false);
}

void InventoryUI::drop() {
    if (!isInputable()) return;
    VorlikItem* item = selectedItem.get();
    if (!item || !item->canBeDetached) return;
    // Nothing is dropped yet; the drop itself is in dropConfirmed.
    askToDrop(*this);
}

void InventoryUI::dropConfirmed() {
    // Read again instead of being passed in, because the selection may have gone empty since the
    // question was asked.
    VorlikItem* item = selectedItem.get();
    if (!item) return;
    item->drop(true, false);
    hideItemDetails();
    refreshItemList(false);
    selectedItem.reset();
    // Destroyed last, since item is a raw pointer that the steps above still use.
    engine().destroy(&item->gameObject());
}

bool InventoryUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "fix") fix();
    else if (message == "upgrade") upgrade();
    else if (message == "drop") drop();
    else return AbstractInventoryUI::onMessage(message, arg);
    return true;
}

} // namespace game
