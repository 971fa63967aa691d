#pragma once

#include "ui/AbstractUI.h"
#include "world/interaction/InteractiveObject.h"

#include <engine/Ref.h>
#include <engine/Schema.h>

#include <string>

namespace ui {
class InputField;
class Text;
} // namespace ui

namespace game {

class VorlikItem;

// Sells one of the player's own items straight back to the game for its share of the price: the player picks
// the item in the inventory, chooses how many of a stack, confirms, and the server takes the sale.
class QuickSellUI : public AbstractUI {
public:
    static constexpr const char* SALE_TEXT_KEY = "quickSellAmountTxt";
    static constexpr const char* CONFIRM_TEXT =
        "Are you sure you want to sell this? You cannot get this item back once sold!";
    static constexpr const char* BAD_COUNT_TEXT = "Please enter valid number of item count.";

    engine::Ref<ui::Text> sellingInfoText;
    engine::Ref<ui::InputField> countInput;
    engine::Ref<VorlikItem> item;  // the player's item itself
    int count = 1;

    // Starts the pick: the inventory in pick mode, after the how-to message.
    static void Sell();
    // The message that turns a picked item away from the sale screen; none when it may go on.
    static const char* refusalOf(const VorlikItem& picked);

    void setItem(VorlikItem& picked);
    // The item's share of its first set price (name tags, then VIP tokens, then money) times `count`.
    std::string getSalePriceText(const VorlikItem& forItem) const;
    void OnUpdateCountInput();
    void OnClickSell();

    void awake() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;

    static void describe(engine::Schema<QuickSellUI>& s) {
        describeScreen(s);
        s.field("sellingInfoText", &QuickSellUI::sellingInfoText).field("countInput", &QuickSellUI::countInput);
    }

private:
    void bindWidgets();
    void showSaleText();
    void confirmed();
};

// The dealer in the world: its "Sell" starts the quick sale.
class QuickSellNPCInteraction : public Interaction {
public:
    static constexpr std::string_view SELL = "Sell";

    void beInteractedBy(const std::string& action, Interactor& interactor) override;

    static void describe(engine::Schema<QuickSellNPCInteraction>& s) { describeInteraction(s); }
};

} // namespace game
