#pragma once

#include "ui/AbstractUI.h"

#include <ui/Toolkit.h>
#include <ui/ToolkitControls.h>

#include <engine/Ref.h>
#include <engine/Schema.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class GenericListUI;

// The base of list rows; a row ignores clicks while its owner screen takes no input.
class GenericListItem : public ZELObject {
public:
    engine::Ref<AbstractUI> ownerUI;
    void setOwnerUI(AbstractUI* screen) { ownerUI = screen; }
    bool acceptsClick() const { return !ownerUI || ownerUI->isInputable(); }
    static void describe(engine::Schema<GenericListItem>& s) { (void)s; }
};

// A row that is one button (template "ButtonListItem2"): its template's button sends "clicked".
class ButtonListItem : public GenericListItem {
public:
    using Action = std::function<void()>;
    engine::Ref<ui::UILabel> label;
    Action action;

    void setLabel(std::string_view text, Action onClick);
    std::string labelText() const;
    void clicked();
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<ButtonListItem>& s) { s.field("label", &ButtonListItem::label); }
};

// The paged list screen (template "GenericListUI"): its rows come from the item provider when it starts.
class GenericListUI : public AbstractUI {
public:
    using ItemsCallback = std::function<void(const std::vector<GenericListItem*>& rows)>;
    using ItemProvider = std::function<void(ItemsCallback rows, int lastIndex, GenericListUI* screen)>;

    bool disablePaging = false;
    bool disableCloseButton = false;
    ItemProvider getItems;
    // What the opener hands to the item provider (the shop's category).
    std::string optionalParameter;

    engine::Ref<ui::UILabel> titleLabel;
    engine::Ref<engine::GameObject> closeButton;
    engine::Ref<engine::GameObject> pagingButtons;
    engine::Ref<ui::UITable> table;

    void setColumns(int n);
    void setTitle(std::string_view text);
    void setYPadding(float y);
    std::vector<GenericListItem*> rows() const;

    void start() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    // Also the fields of every list screen built on this one.
    template <class T>
    static void describe(engine::Schema<T>& s) {
        describeScreen(s);
        s.field("disablePaging", &GenericListUI::disablePaging)
            .field("disableCloseButton", &GenericListUI::disableCloseButton)
            .field("titleLabel", &GenericListUI::titleLabel)
            .field("closeButton", &GenericListUI::closeButton)
            .field("pagingButtons", &GenericListUI::pagingButtons)
            .field("table", &GenericListUI::table);
    }

private:
    void showRows(const std::vector<GenericListItem*>& rows);
    std::vector<engine::Ref<GenericListItem>> rows_;
    bool yPaddingSet_ = false;
};

} // namespace game
