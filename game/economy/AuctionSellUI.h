#pragma once

#include "ui/AbstractUI.h"

#include <engine/Ref.h>
#include <engine/Schema.h>

#include <string>

namespace ui {
class Dropdown;
class InputField;
class Text;
} // namespace ui

namespace game {

class VorlikItem;

// Puts one of the player's items up for auction: price, currency and, for a stack, a count; the price after
// tax is shown as the player types, and the server takes the listing.
class AuctionSellUI : public AbstractUI {
public:
    static constexpr const char* NO_CURRENCY_PREFIX = "Select";

    engine::Ref<ui::InputField> priceInput;
    engine::Ref<ui::Text> itemLabel;
    engine::Ref<ui::Text> taxLabel;
    engine::Ref<ui::InputField> countInput;
    engine::Ref<ui::Text> statsLabel;
    engine::Ref<ui::Dropdown> currencyList;
    engine::Ref<VorlikItem> item;        // the display copy, a child of the screen
    engine::Ref<VorlikItem> sourceItem;  // the player's own item

    void setItem(VorlikItem& picked);
    // The price times 1.1 in single precision, cut toward zero; 0 when the price is no whole number.
    int getPriceAfterTax() const;
    void onSellClicked();

    void start() override;
    void update() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;

    static void describe(engine::Schema<AuctionSellUI>& s) { describeScreen(s); }

private:
    std::string chosenCurrency() const;
    void bindWidgets();
    void send(int price, int priceAfterTax, int count);
};

} // namespace game
