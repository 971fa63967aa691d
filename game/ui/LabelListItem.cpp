/*
 * Fills two kinds of text row: one shows a translated label, the other copies what is typed into a
 * preview at each update. Both find their widgets in awake, and the other methods skip a widget
 * whose ref is empty.
 */
#include "ui/LabelListItem.h"

#include "ui/MessageUI.h"
#include "ui/ZELText.h"

#include <engine/GameObject.h>
#include <ui/Controls.h>

namespace game {

namespace {

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    // Text of blanks alone ends here, since substr would throw on npos.
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

} // namespace

void LabelListItem::awake() { label = getComponent<ZELText>(); }

std::string LabelListItem::setText(std::string_view value) {
    // The translation is returned even if there is no label to show it.
    std::string translated = MessageUI::translate(std::string(value));
    if (ZELText* l = label.get()) l->setText(translated);
    return translated;
}

void InputAndPreviewListItem::awake() {
    engine::Transform* in = transform().find("InputAndPreviewInput");
    engine::Transform* preview = transform().find("InputAndPreviewLabel");
    input = in ? in->gameObject().getComponent<ui::InputField>() : nullptr;
    previewLabel = preview ? preview->gameObject().getComponent<ZELText>() : nullptr;
    // Applies the flag again because a setMasked call made before awake had no input field to
    // switch to password entry.
    setMasked(masked);
}

void InputAndPreviewListItem::setMasked(bool on) {
    masked = on;
    if (ui::InputField* f = input.get(); f && on) f->contentType = ui::InputField::ContentType::Password;
}

void InputAndPreviewListItem::update() {
    ui::InputField* f = input.get();
    ZELText* preview = previewLabel.get();
    if (!f || !preview) return;
    const std::string typed = trimmed(f->text());
    if (typed.empty()) return;
    // A masked text is never looked up or converted: only its length is shown.
    if (masked) preview->ui::Text::setText(std::string(typed.size(), '*'));
    else preview->setText(typed);
}

// Returns the text as typed, with the outer blanks that the preview drops.
std::string InputAndPreviewListItem::getInputText() const {
    const ui::InputField* f = input.get();
    return f ? f->text() : std::string();
}

void InputAndPreviewListItem::setCharacterLimit(int limit) {
    if (ui::InputField* f = input.get()) f->characterLimit = limit;
}

} // namespace game
