// The inbox rows' template widgets: labels, buttons and check boxes found by name, and the template calls
// of their buttons.

#include "social/Inbox.h"

#include "economy/NamedWidgets.h"
#include "ui/ZELText.h"

#include <engine/GameObject.h>
#include <ui/Controls.h>

namespace game {

// A template without the named label is accepted: the call then does nothing.
void AbstractInboxRow::showText(std::string_view widget, const std::string& text, bool literal) {
    ZELText* label = findNamedUnder<ZELText>(gameObject(), widget);
    if (!label) return;
    // Server texts (names, subjects) show as they are; the row's own words go through the lookup.
    if (literal) label->setLiteralText(text);
    else label->setText(text);
}

void AbstractInboxRow::showButtonText(std::string_view button, const std::string& text) {
    ui::Button* b = findNamedUnder<ui::Button>(gameObject(), button);
    if (ZELText* label = b ? b->gameObject().getComponentInChildren<ZELText>(true) : nullptr) label->setText(text);
}

// Only direct children are compared, so a widget nested deeper keeps its state. Each child with
// the name is switched, not just the first.
void AbstractInboxRow::showWidget(std::string_view widget, bool shown) {
    for (engine::Transform* child : gameObject().transform().children())
        if (child->gameObject().name() == widget) child->gameObject().setActive(shown);
}

bool InboxMoreRow::onMessage(std::string_view message, const engine::MessageArg&) {
    if (message != "onMoreClicked") return false;
    onMoreClicked();
    // The label is copied to the button after the handler, so a text the handler has put in
    // moreButtonLabel shows at once.
    showButtonText("MoreButton", moreButtonLabel);
    return true;
}

// Answers to the same message name as InboxMoreRow; the two rows differ in the button and the
// label they refresh.
bool InboxLessRow::onMessage(std::string_view message, const engine::MessageArg&) {
    if (message != "onMoreClicked") return false;
    onMoreClicked();
    showButtonText("LessButton", lessButtonLabel);
    return true;
}

bool InboxFriendRow::onMessage(std::string_view message, const engine::MessageArg&) {
    // Copies the box's state into the row's field before the handler runs, because the handlers
    // read the field and not the widget. A box that is ticked sets loginNotificationCheckbox to
    // true, from which the handler makes loginNotification 1. Without the box the field keeps its
    // value.
    const auto boxState = [&](std::string_view name, bool& into) {
        if (ui::Toggle* box = findNamedUnder<ui::Toggle>(gameObject(), name)) into = box->isOn();
    };
    if (message == "OnLoginNotificationChecked") {
        boxState("LoginNotificationCheckbox", loginNotificationCheckbox);
        OnLoginNotificationChecked();
    } else if (message == "OnMessageNotificationChecked") {
        boxState("MessageNotificationCheckbox", messageNotificationCheckbox);
        OnMessageNotificationChecked();
    } else if (message == "onDeleteClicked") {
        onDeleteClicked();
    } else if (message == "onInfoClicked") {
        onInfoClicked();
    } else if (message == "onActionClicked") {
        onActionClicked();
    } else {
        return false;
    }
    return true;
}

// The field keeps the text even when the template has no such button.
void InboxRow::setActionLabel(const std::string& text) {
    actionLabel = text;
    showButtonText("ActionButton", text);
}

void InboxRow::setDeleteLabel(const std::string& text) {
    deleteLabel = text;
    showButtonText("DeleteButton", text);
}

// Returning false tells the caller that the message was not one of this row's three clicks.
bool InboxRow::onMessage(std::string_view message, const engine::MessageArg&) {
    if (message == "onActionClicked") onActionClicked();
    else if (message == "onDeleteClicked") onDeleteClicked();
    else if (message == "onInfoClicked") onInfoClicked();
    else return false;
    return true;
}

} // namespace game
