#pragma once

#include "ui/GenericListUI.h"

#include <string>
#include <string_view>

namespace ui {
class InputField;
}

namespace game {

// A list row that only shows a text (template "LabelListItem"); the text is on the row object itself.
class LabelListItem : public GenericListItem {
public:
    static constexpr std::string_view TEMPLATE = "LabelListItem";
    engine::Ref<ZELText> label;
    std::function<void()> onClickEvent;   // kept as data only
    ui::Vec2 cellSize{0, 0};

    // Shows the translated text and returns it.
    std::string setText(std::string_view text);

    void awake() override;
    static void describe(engine::Schema<LabelListItem>& s) {
        describeRow(s);
        s.field("cellSize", &LabelListItem::cellSize);
    }
};

// A form row: an input with a preview of what was typed. Masked, the preview shows one "*" a character and
// the typed text never reaches a label.
class InputAndPreviewListItem : public GenericListItem {
public:
    static constexpr std::string_view TEMPLATE = "InputAndPreviewListItem";
    engine::Ref<ui::InputField> input;
    engine::Ref<ZELText> previewLabel;
    std::function<void()> onClickEvent;   // kept as data only
    ui::Vec2 cellSize{0, 0};
    bool masked = false;

    std::string getInputText() const;
    void setCharacterLimit(int limit);
    void setMasked(bool on);

    void awake() override;
    void update() override;
    static void describe(engine::Schema<InputAndPreviewListItem>& s) {
        describeRow(s);
        s.field("cellSize", &InputAndPreviewListItem::cellSize).field("masked", &InputAndPreviewListItem::masked);
    }
};

} // namespace game
