#pragma once

#include "items/ItemClasses.h"
#include "ui/AbstractUI.h"

#include <engine/Ref.h>
#include <engine/Schema.h>

#include <string>

namespace ui {
class InputField;
class Text;
} // namespace ui

namespace game {

// A present box: used, it asks the server whether it is still empty and then lets the player pick what to wrap.
class PresentBox : public UnGroupedItem {
public:
    MARROWBY_ITEM_KIND(PresentBox)
    bool onInventoryUse(AttackComponent& user) override;
    std::string getStatusText() const override { return {}; }
    // The pick test: currency stacks, or items that may go to auction, be sold and repaired, and are no box
    // of this kind.
    bool canWrap(const VorlikItem& item) const;
    static void describe(engine::Schema<PresentBox>& s) { s.inherit<UnGroupedItem>(); }
};

// A wrapped present: used, the server opens it.
class PresentGift : public UnGroupedItem {
public:
    MARROWBY_ITEM_KIND(PresentGift)
    bool onInventoryUse(AttackComponent& user) override;
    std::string getStatusText() const override { return {}; }
    static void describe(engine::Schema<PresentGift>& s) { s.inherit<UnGroupedItem>(); }
};

// Wraps the picked item, or part of a stack, into the box.
class PresentUI : public AbstractUI {
public:
    engine::Ref<ui::Text> itemLabel;
    engine::Ref<ui::InputField> countInput;
    engine::Ref<ui::Text> statsLabel;
    engine::Ref<VorlikItem> item;        // the display copy, a child of the screen
    engine::Ref<VorlikItem> sourceItem;  // the player's picked item
    std::string presentSerial;
    std::string presentHash;

    void setItem(const std::string& serial, const std::string& hash, VorlikItem& picked);
    void onSellClicked();

    void start() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<PresentUI>& s) { describeScreen(s); }
};

void registerPresentTypes();

} // namespace game
