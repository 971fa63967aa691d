#pragma once

#include "ui/MessageUI.h"

namespace game {

// The yes/no box (template and object "ConfirmationUI"). Yes is the message box's OK (ignored for the
// first second); the No button of the template sends "clickedNo".
class ConfirmationUI : public MessageUI {
public:
    Callback onNo;

    void show(const std::vector<std::string>& txts, Callback onYes, Callback onNo);
    void clickedNo();
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<ConfirmationUI>& s) { describeScreen(s); }
};

} // namespace game
