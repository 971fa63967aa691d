#pragma once

#include "economy/AbstractInventoryUI.h"

#include <functional>
#include <string>
#include <vector>

namespace game {

// The plain inventory list: one row per item of the player, the item's details, and Use, Fix, Upgrade and
// Drop. No grid, folders, selection or saved order.
class InventoryUI : public AbstractInventoryUI {
public:
    using InventoryListOverride = std::function<std::vector<engine::Ref<VorlikItem>>()>;
    static constexpr const char* OBJECT_NAME = "InventoryUI";

    engine::Ref<engine::GameObject> fixButton;
    engine::Ref<engine::GameObject> upgradeButton;
    InventoryListOverride overrideInventoryList;
    std::function<void()> tutorialInventoryTrigger;

    void awake() override;
    std::string priceText(const VorlikItem& item) override;
    std::optional<std::string> countText(const VorlikItem& item) override;
    void bindRowButton(ui::UIButtonMessage& button, engine::GameObject& preview, engine::GameObject& listed) override;
    std::string rowClickFunctionName() override { return "onInventorySelect"; }
    std::vector<VorlikItem*> getItems() override;
    void onItemClicked(VorlikItem* item) override;   // the use
    void showItemDetails() override;
    void close() override;

    void fix();
    void upgrade();
    void drop();
    void dropConfirmed();

    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<InventoryUI>& s) { describeInventoryScreen(s); }
};

} // namespace game
