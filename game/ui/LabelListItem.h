#pragma once

#include "ui/GenericListUI.h"

#include <string_view>

namespace game {

// A list row that only shows a text (template "LabelListItem").
class LabelListItem : public GenericListItem {
public:
    static constexpr std::string_view TEMPLATE = "LabelListItem";
    engine::Ref<ui::UILabel> label;

    // Shows the translated text; returns the row.
    LabelListItem& setText(std::string_view text);
    std::string text() const;
    static void describe(engine::Schema<LabelListItem>& s) { s.field("label", &LabelListItem::label); }
};

// Registers the row's component type (safe to call more than once).
void registerLabelListItem();

} // namespace game
