/*
 * Fills and runs one three-column list row: awake() finds the labels by path, setRow() writes
 * translated texts into them, and a click reaches onClickEvent once acceptsClick() lets it
 * through.
 */
#include "social/ScoreItem.h"

#include "core/ZELUtil.h"
#include "ui/MessageUI.h"

#include <ui/Controls.h>

namespace game {

namespace {
ZELText* textAt(engine::GameObject& root, const char* path) {
    engine::Transform* t = root.transform().find(path);
    return t ? t->gameObject().getComponent<ZELText>() : nullptr;
}
constexpr ui::Color HEADER_TEXT{1.0f, 1.0f, 1.0f, 1.0f};
} // namespace

void ScoreItem::awake() {
    engine::GameObject& o = gameObject();
    nameLabel = textAt(o, NAME_LABEL);
    secondLabel = textAt(o, SECOND_LABEL);
    thirdLabel = textAt(o, THIRD_LABEL);
}

void ScoreItem::start() {
    // The action has to be set before start() runs: a row without one has its first button hidden
    // here, and nothing in this class shows it again.
    if (onClickEvent) return;
    auto buttons = gameObject().getComponentsInChildren<ui::Button>(true);
    if (!buttons.empty()) ZELUtil::setActive(&buttons.front()->gameObject(), false);
}

void ScoreItem::setRow(std::string_view key, std::string_view name, std::string_view second, std::string_view third) {
    rowName = std::string(name);
    rowKey = std::string(key);
    const auto fill = [&](const engine::Ref<ZELText>& label, std::string_view text) {
        ZELText* l = label.get();
        if (!l) return;
        l->setText(MessageUI::translate(std::string(text)));
        // isHeader must be set before setRow() is called, or the titles keep their normal colour.
        if (isHeader) l->color = HEADER_TEXT;
    };
    fill(nameLabel, name);
    fill(secondLabel, second);
    fill(thirdLabel, third);
}

void ScoreItem::onClick() {
    if (!acceptsClick()) return;
    if (onClickEvent) onClickEvent();
}

bool ScoreItem::onMessage(std::string_view message, const engine::MessageArg&) {
    if (message != "onClick") return false;
    onClick();
    return true;
}

} // namespace game
