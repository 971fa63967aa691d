#include "ui/LabelListItem.h"

#include "ui/MessageUI.h"

#include <engine/Schema.h>

namespace game {

LabelListItem& LabelListItem::setText(std::string_view value) {
    ui::UILabel* l = label.get();
    if (!l) l = getComponentInChildren<ui::UILabel>(true);
    if (l) l->setText(MessageUI::translate(std::string(value)));
    return *this;
}

std::string LabelListItem::text() const {
    const ui::UILabel* l = label.get();
    if (!l) l = getComponentInChildren<ui::UILabel>(true);
    return l ? l->text() : std::string();
}

void registerLabelListItem() {
    static const bool once = [] {
        registerUiTypes();
        engine::ComponentTypes::add<LabelListItem>("LabelListItem");
        return true;
    }();
    (void)once;
}

} // namespace game
