#include "ui/GenericListUI.h"

#include "core/ZELUtil.h"
#include "ui/MessageUI.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>

namespace game {

void ButtonListItem::setLabel(std::string_view text, Action onClick) {
    action = std::move(onClick);
    ui::UILabel* l = label.get();
    if (!l) l = getComponentInChildren<ui::UILabel>(true);
    if (l) l->setText(MessageUI::translate(std::string(text)));
}

std::string ButtonListItem::labelText() const {
    const ui::UILabel* l = label.get();
    if (!l) l = getComponentInChildren<ui::UILabel>(true);
    return l ? l->text() : std::string();
}

void ButtonListItem::clicked() {
    if (!acceptsClick() || !action) return;
    action();
}

bool ButtonListItem::onMessage(std::string_view message, const engine::MessageArg&) {
    if (message != "clicked") return false;
    clicked();
    return true;
}

void GenericListUI::setColumns(int n) {
    if (!table) return;
    table->columns = n;
    if (n == 1) table->padding = {15, 40};
    table->repositionNow = true;
}

void GenericListUI::setTitle(std::string_view text) {
    if (titleLabel) titleLabel->setText(MessageUI::translate(std::string(text)));
}

void GenericListUI::setYPadding(float y) {
    // One frame later, so that it wins over the column set-up of the same frame; only the first time.
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    util->invokeLater([self = engine::Ref<GenericListUI>(this), y] {
        if (!self || self->yPaddingSet_) return;
        self->yPaddingSet_ = true;
        if (self->table) {
            self->table->padding.y = y;
            self->table->repositionNow = true;
        }
    });
}

std::vector<GenericListItem*> GenericListUI::rows() const {
    std::vector<GenericListItem*> out;
    for (const auto& r : rows_)
        if (r) out.push_back(r.get());
    return out;
}

void GenericListUI::start() {
    if (closeButton && disableCloseButton) closeButton->setActive(false);
    if (pagingButtons && disablePaging) pagingButtons->setActive(false);
    if (getItems)
        getItems([self = engine::Ref<GenericListUI>(this)](const std::vector<GenericListItem*>& rows) {
            if (self) self->showRows(rows);
        }, 0, this);
}

void GenericListUI::showRows(const std::vector<GenericListItem*>& rows) {
    engine::Transform* parent = table ? &table->transform() : &transform();
    for (GenericListItem* row : rows) {
        if (!row) continue;
        row->transform().setParent(parent);
        rows_.emplace_back(row);
    }
    if (table) table->repositionNow = true;
}

bool GenericListUI::onMessage(std::string_view message, const engine::MessageArg&) {
    if (message != "clickedClose") return false;
    if (!disableCloseButton) closeAndReOpenPreviousUI();
    return true;
}

} // namespace game
