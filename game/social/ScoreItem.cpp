#include "social/ScoreItem.h"

#include "ui/MessageUI.h"

#include <ui/Toolkit.h>

namespace game {

namespace {
ZELText* textAt(engine::GameObject& root, const char* path) {
    engine::Transform* t = root.transform().find(path);
    return t ? t->gameObject().getComponent<ZELText>() : nullptr;
}
constexpr ui::Color HEADER_TEXT{1.0f, 0.85f, 0.3f, 1.0f};
constexpr ui::Color HEADER_BACKGROUND{0.12f, 0.2f, 0.32f, 1.0f};
} // namespace

void ScoreItem::awake() {
    engine::GameObject& o = gameObject();
    nameLabel = textAt(o, NAME_LABEL);
    value2Label = textAt(o, VALUE2_LABEL);
    value1Label = textAt(o, VALUE1_LABEL);
}

void ScoreItem::setRow(std::string_view rowKey, std::string_view name, std::string_view value2, std::string_view value1) {
    key = std::string(rowKey);
    const auto fill = [&](const engine::Ref<ZELText>& label, std::string_view text) {
        ZELText* l = label.get();
        if (!l) return;
        l->setText(MessageUI::translate(std::string(text)));
        if (isHeader) l->color = HEADER_TEXT;
    };
    fill(nameLabel, name);
    fill(value2Label, value2);
    fill(value1Label, value1);
    if (isHeader) {
        if (engine::Transform* bg = gameObject().transform().find("Background"))
            if (auto* image = bg->gameObject().getComponent<ui::Image>()) image->color = HEADER_BACKGROUND;
    }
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
