// The computer's two small prompts: a list screen with an explanation row, an input row and one button.

#include "economy/ComputerUI.h"

#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "ui/GenericListUI.h"
#include "ui/LabelListItem.h"
#include "ui/MessageUI.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace game {

namespace {
// Empty text counts as blank, because all_of is true for an empty range. The unsigned char
// parameter matters: isspace is undefined for negative values, which a plain char can hold.
bool isBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// Searches from both ends and keeps inner spaces. For "  Bob " first is at index 2 and last.base()
// at index 5, giving "Bob". For text of spaces alone first is the end and last.base() the
// beginning, so the comparison fails and "" is returned; empty text ends the same way.
std::string trimmed(const std::string& text) {
    const auto first = std::find_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) == 0; });
    const auto last = std::find_if(text.rbegin(), text.rend(), [](unsigned char c) { return std::isspace(c) == 0; });
    return first < last.base() ? std::string(first, last.base()) : std::string();
}

// The explanation row and a new input row, which `input` keeps for the button.
void promptRows(GenericListUI::ItemsCallback& rows, GenericListUI* list, const std::string& text,
                const std::shared_ptr<engine::Ref<InputAndPreviewListItem>>& input) {
    std::vector<GenericListItem*> out;
    if (auto* label = ZELUtil::instantiate<LabelListItem>(LabelListItem::TEMPLATE)) {
        label->setText(text);
        label->gameObject().setName("0");
        label->setOwnerUI(list);
        out.push_back(label);
    }
    // If this row cannot be made, the holder keeps what it had. On a new prompt that is an empty
    // Ref, which the button reads as empty input.
    if (auto* row = ZELUtil::instantiate<InputAndPreviewListItem>(InputAndPreviewListItem::TEMPLATE)) {
        row->setOwnerUI(list);
        *input = row;
        out.push_back(row);
    }
    if (rows) rows(out);
}
} // namespace

// The lambdas use captchaCode without capturing an object, so it is a static member, and the Done
// button compares with the value it has at the tap.
void ComputerUI::testCaptcha(std::function<void()> onSuccess) {
    captchaCode = std::to_string(engine::Engine::current().random().range(CAPTCHA_MIN, CAPTCHA_MAX + 1));
    auto* screen = ZELUtil::instantiate<GenericListUI>("GenericListUI");
    if (!screen) {
        engine::Log::warning("GenericListUI is missing");
        return;
    }
    screen->disablePaging = true;
    screen->setTitle(MessageUI::translateWithArg("humanVerify2", std::nullopt));
    // The input row does not exist until the list asks for its rows, yet the button needs it
    // later. Both closures therefore share this holder: one fills it, the other reads it.
    auto input = std::make_shared<engine::Ref<InputAndPreviewListItem>>();
    screen->getItems = [input](GenericListUI::ItemsCallback rows, int, GenericListUI* list) {
        promptRows(rows, list, MessageUI::translateWithArg("humanVerify1", "[FE9A2E]" + captchaCode + "[-]"), input);
    };
    const engine::Ref<GenericListUI> self(screen);
    screen->setActionButton("Done", [self, input, onSuccess = std::move(onSuccess)] {
        GenericListUI* list = self.get();
        if (!list) return;
        InputAndPreviewListItem* row = input->get();
        // The text is copied before the list closes, since the row belongs to that list.
        const std::string typed = row ? row->getInputText() : std::string();
        // The comparison is on text and nothing is trimmed here, so "57 " does not match "57".
        const bool passed = !isBlank(typed) && typed == captchaCode;
        // The prompt is closed first, so whatever onSuccess opens does not have the prompt on top
        // of it.
        list->closeAndReOpenPreviousUI();
        // A wrong number ends the flow without a word.
        if (passed && onSuccess) onSuccess();
    });
}

void ComputerUI::showFindPlayerUI(std::function<void(const std::string&)> onFound, std::function<void()> onNotFound) {
    auto* screen = ZELUtil::instantiate<GenericListUI>("GenericListUI");
    if (!screen) {
        engine::Log::warning("GenericListUI is missing");
        return;
    }
    screen->disablePaging = true;
    screen->setTitle(MessageUI::translateWithArg("findPlayerLabel", std::nullopt));
    auto input = std::make_shared<engine::Ref<InputAndPreviewListItem>>();
    screen->getItems = [input](GenericListUI::ItemsCallback rows, int, GenericListUI* list) {
        promptRows(rows, list, MessageUI::translateWithArg("findPlayerInstructions", std::nullopt), input);
    };
    const engine::Ref<GenericListUI> self(screen);
    screen->setActionButton("Submit", [self, input, onFound = std::move(onFound), onNotFound = std::move(onNotFound)] {
        GenericListUI* list = self.get();
        if (!list) return;
        InputAndPreviewListItem* row = input->get();
        const std::string name = trimmed(row ? row->getInputText() : std::string());
        // Submitting nothing, or spaces alone, cancels the search: the prompt closes and neither
        // callback runs.
        if (name.empty()) {
            list->closeAndReOpenPreviousUI();
            return;
        }
        PlayerAttackComponent* player = ZELUtil::getPlayer();
        NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
        // The prompt stays open with its input still on, so the player can submit again once there
        // is a connection.
        if (!hub) {
            engine::Log::warning("find player without a connection");
            return;
        }
        // Switched off only after the connection is known to exist, because the answer below is
        // what switches it on again.
        list->setInputable(false);
        hub->checkUserNameCaseInsensitive(name, [self, onFound, onNotFound](bool timedOut, const gs::Object* answer) {
            // The prompt may have been closed during the request. The callbacks still run in that
            // case; only the calls on the prompt are skipped.
            GenericListUI* prompt = self.get();
            if (prompt) prompt->setInputable(true);
            // A timeout says nothing about the player, so neither callback runs and the prompt
            // remains for another try.
            if (timedOut || !answer) return;
            // A missing "exist" is read as false. The prompt is left open here, so another name
            // can be tried after onNotFound.
            if (!answer->getBool("exist").value_or(false)) {
                if (onNotFound) onNotFound();
                return;
            }
            // The lookup ignores case, so the answer's spelling is passed on rather than the typed
            // one: "bob" may come back as "Bob".
            const std::string* actual = answer->getText("actualName");
            if (!actual || actual->empty()) {
                engine::Log::warning("found player without a name");
                if (onNotFound) onNotFound();
                return;
            }
            if (onFound) onFound(*actual);
            if (prompt) prompt->closeAndReOpenPreviousUI();
        });
    });
}

} // namespace game
