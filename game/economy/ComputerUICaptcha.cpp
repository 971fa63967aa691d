// The human check: a list screen with the number to type and an input row.

#include "economy/ComputerUI.h"

#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "ui/GenericListUI.h"
#include "ui/LabelListItem.h"
#include "ui/MessageUI.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace game {

namespace {
// Asks the player to type a random number shown on a list screen and runs an action if the text
// matches. The number is kept in the run-wide captchaCode, which both the label and the final
// comparison read, so starting another check replaces it. Empty or all-space input counts as blank
// and fails.
bool isBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}
} // namespace

void ComputerUI::testCaptcha(std::function<void()> onSuccess) {
    captchaCode = std::to_string(engine::Engine::current().random().range(CAPTCHA_MIN, CAPTCHA_MAX + 1));
    auto* screen = ZELUtil::instantiate<GenericListUI>("GenericListUI");
    if (!screen) {
        engine::Log::warning("GenericListUI is missing");
        return;
    }
    screen->disablePaging = true;
    screen->setTitle(MessageUI::translateWithArg("humanVerify2", std::nullopt));
    // The row is created later, when the list asks for its items, yet the Done action must read
    // it. Both closures share this holder.
    auto input = std::make_shared<engine::Ref<InputAndPreviewListItem>>();
    screen->getItems = [input](GenericListUI::ItemsCallback rows, int, GenericListUI* list) {
        std::vector<GenericListItem*> out;
        if (auto* label = ZELUtil::instantiate<LabelListItem>(LabelListItem::TEMPLATE)) {
            label->setText(MessageUI::translateWithArg("humanVerify1", "[FE9A2E]" + captchaCode + "[-]"));
            label->gameObject().setName("0");
            label->setOwnerUI(list);
            out.push_back(label);
        }
        if (auto* row = ZELUtil::instantiate<InputAndPreviewListItem>(InputAndPreviewListItem::TEMPLATE)) {
            row->setOwnerUI(list);
            *input = row;
            out.push_back(row);
        }
        if (rows) rows(out);
    };
    const engine::Ref<GenericListUI> self(screen);
    screen->setActionButton("Done", [self, input, onSuccess = std::move(onSuccess)] {
        GenericListUI* list = self.get();
        if (!list) return;
        InputAndPreviewListItem* row = input->get();
        const std::string typed = row ? row->getInputText() : std::string();
        // The comparison is on exact text: for "4821", an entry of " 4821" with a leading space
        // fails.
        const bool passed = !isBlank(typed) && typed == captchaCode;
        // The list closes on either result, and before onSuccess runs, so a screen opened by the
        // action comes after the closing.
        list->closeAndReOpenPreviousUI();
        // A wrong number ends the flow without a word.
        if (passed && onSuccess) onSuccess();
    });
}

} // namespace game
