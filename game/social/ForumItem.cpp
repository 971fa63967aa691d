/*
 * Fills one row of a forum list and passes its clicks on. awake() finds the labels by path, so it
 * must have run, with isForumPostItem already set, before setRow() can put text into them. Clicks
 * arrive by name in onMessage() and go to the two handlers held by the row; start() looks at the
 * first of them, so that one has to be set by then.
 */
#include "social/ForumItem.h"

#include "ui/MessageUI.h"

#include <engine/GameObject.h>
#include <engine/Transform.h>
#include <ui/Controls.h>

namespace game {

namespace {

// Null when the path or its Text is missing. The code that sets texts then skips that label, so a
// layout may leave some out.
ui::Text* labelAt(engine::GameObject& root, std::string_view path) {
    engine::Transform* t = root.transform().find(path);
    return t ? t->gameObject().getComponent<ui::Text>() : nullptr;
}

// Server texts are shown as they are: plain labels, no key lookup, no markup conversion.
void showLiteral(const engine::Ref<ui::Text>& label, const std::string& text) {
    if (ui::Text* l = label.get()) l->setText(text);
}

} // namespace

// Only an exact match is coloured; a name that merely contains GAME_MASTER comes back unchanged.
std::string ForumItem::nameForm(const std::string& name) {
    if (name != GAME_MASTER) return name;
    return std::string("<color=#00FF00>") + GAME_MASTER + "</color><color=#FF0000>(GM)</color>";
}

void ForumItem::awake() {
    engine::GameObject& root = gameObject();
    // The post layout has its two holders under UpperSection but its content label directly under
    // the root, hence the separate path for contentLabel.
    const char* upper = isForumPostItem ? "UpperSection/" : "";
    itemLabel = labelAt(root, std::string(upper) + "leftHolder/ForumItemLabel");
    contentLabel = labelAt(root, isForumPostItem ? "ForumContentLabel" : "leftHolder/ForumContentLabel");
    authorLabel = labelAt(root, std::string(upper) + "rightHolder/ForumAuthorLabel");
    postCountLabel = labelAt(root, std::string(upper) + "rightHolder/ForumPostCountLabel");
    dateLabel = labelAt(root, std::string(upper) + "rightHolder/ForumDateLabel");
}

void ForumItem::setRow(std::string rowId, const std::string& item, const std::string& content, const std::string& date,
                       const std::string& author, const std::string& postCount, std::int64_t created,
                       std::int32_t rowRange) {
    id = std::move(rowId);
    creationDate = created;
    range = std::to_string(rowRange);
    // isHeader has to be set before this call. A header's titles go through translate() and skip
    // nameForm().
    if (isHeader) {
        // Column titles are the page's own words.
        const auto put = [](const engine::Ref<ui::Text>& label, const std::string& text) {
            if (ui::Text* l = label.get()) {
                l->setText(MessageUI::translate(text));
            }
        };
        put(authorLabel, author);
        put(itemLabel, item);
        put(postCountLabel, postCount);
        put(dateLabel, date);
        put(contentLabel, content);
        for (const auto* label : {&itemLabel, &postCountLabel, &authorLabel})
            if (ui::Text* l = label->get()) l->color = ui::Color::white();
        return;
    }
    showLiteral(authorLabel, nameForm(author));
    showLiteral(itemLabel, nameForm(item));
    showLiteral(postCountLabel, postCount);
    showLiteral(dateLabel, date);
    showLiteral(contentLabel, content);
}

void ForumItem::start() {
    // Without onClickEvent the buttons under the row are hidden; onClickEvent2 alone does not keep
    // them.
    if (onClickEvent) return;
    for (ui::Button* button : gameObject().getComponentsInChildren<ui::Button>(true))
        button->gameObject().setActive(false);
}

void ForumItem::onClick() {
    if (onClickEvent && acceptsClick()) onClickEvent();
}

void ForumItem::onClick2() {
    if (onClickEvent2 && acceptsClick()) onClickEvent2();
}

bool ForumItem::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "onClick") onClick();
    else if (message == "onClick2") onClick2();
    else return GenericListItem::onMessage(message, arg);
    return true;
}

} // namespace game
