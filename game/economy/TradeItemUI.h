#pragma once

#include "ui/AbstractUI.h"

#include <engine/Ref.h>
#include <engine/Schema.h>

#include <string>

namespace ui {
class InputField;
class Text;
} // namespace ui

namespace game {

class VorlikItem;

// Puts one of the player's items, or part of a stack, into the trade; the server shows it on a later refresh.
class TradeSellUI : public AbstractUI {
public:
    engine::Ref<ui::Text> itemLabel;
    engine::Ref<ui::InputField> countInput;
    engine::Ref<ui::Text> statsLabel;
    engine::Ref<VorlikItem> item;        // the display copy, a child of the screen
    engine::Ref<VorlikItem> sourceItem;  // the player's own item

    void setItem(VorlikItem& picked);
    void onSellClicked();

    void start() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<TradeSellUI>& s) { describeScreen(s); }
};

// One item of the trade and its owner; the owner may take it back out.
class TradeViewUI : public AbstractUI {
public:
    engine::Ref<ui::Text> itemLabel;
    engine::Ref<ui::Text> statsLabel;
    engine::Ref<ui::Text> sellerLabel;
    engine::Ref<VorlikItem> item;  // the trade row's display copy
    std::string seller;

    void setItem(VorlikItem& shown, const std::string& owner);
    void onInfoClicked();
    void onBuyClicked();

    void start() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<TradeViewUI>& s) { describeScreen(s); }
};

void registerTradeTypes();

} // namespace game
