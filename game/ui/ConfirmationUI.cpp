/*
 * Adds a No answer to the message box: show hands the yes callback to the base and keeps the other
 * here, and clickedNo closes the box before queuing that callback through invokeLater.
 */
#include "ui/ConfirmationUI.h"

#include "core/ZELUtil.h"

namespace game {

void ConfirmationUI::show(const std::vector<std::string>& txts, Callback onYes, Callback onNoAnswer) {
    addMessages(txts, std::move(onYes), true, std::nullopt);
    onNo = std::move(onNoAnswer);
}

void ConfirmationUI::clickedNo() {
    if (closed) return;
    close();
    if (onNo)
        if (ZELUtil* util = ZELUtil::getInstance()) util->invokeLater(onNo);
}

bool ConfirmationUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "clickedNo") {
        clickedNo();
        return true;
    }
    return MessageUI::onMessage(message, arg);
}

} // namespace game
