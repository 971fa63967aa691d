/*
 * Steps through a list of names by button clicks. A click arrives as a message, step works out the
 * neighbouring index, and select writes the entry to the label and tells the event target. No
 * index is stored: the label's text is the current selection and is looked up again each time, so
 * entries need distinct names to be told apart.
 */
#include "player/ChainedListUI.h"

#include "core/ZELUtil.h"

#include "engine/GameObject.h"
#include "ui/Toolkit.h"
#include "ui/ToolkitControls.h"

namespace game {

namespace {
// getEntries returns a reference, so the empty case needs a vector that outlives the call.
const std::vector<std::string> noEntries;
}

void ChainedListUI::awake() {
    if (!label) label = getComponentInChildren<ui::UILabel>(true);
    const std::vector<ui::UIButton*> buttons = getComponentsInChildren<ui::UIButton>(true);
    if (!leftButton && !buttons.empty()) leftButton = buttons[0];
    if (!rightButton && buttons.size() > 1) rightButton = buttons[1];
    auto bind = [this](ui::UIButton* button, const char* function) {
        if (!button) return;
        engine::GameObject& o = button->gameObject();
        // An existing message component is reused and its settings overwritten, so one click does
        // not gain a second sender here.
        auto* message = o.getComponent<ui::UIButtonMessage>();
        if (!message) message = &o.addComponent<ui::UIButtonMessage>();
        message->target = engine::Ref<engine::GameObject>(&gameObject());
        message->functionName = function;
        message->trigger = ui::MessageTrigger::OnClick;
    };
    bind(leftButton, "selectLeft");
    bind(rightButton, "selectRight");
}

void ChainedListUI::start() {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) {
        applyDefaultSelection();
        return;
    }
    // The list may be destroyed before the delayed call runs, so the call holds a Ref and checks
    // it instead of using this.
    engine::Ref<ChainedListUI> self(this);
    util->invokeLater([self] { if (ChainedListUI* list = self.get()) list->applyDefaultSelection(); });
}

bool ChainedListUI::onMessage(std::string_view message, const engine::MessageArg&) {
    if (message == "selectLeft") selectLeft();
    else if (message == "selectRight") selectRight();
    else return false;
    return true;
}

const std::vector<std::string>& ChainedListUI::getEntries() const {
    const ChainedList* list = chainedList.get();
    return list ? list->array : noEntries;
}

int ChainedListUI::indexOfName(const std::string& name) const {
    const auto& entries = getEntries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == name) return int(i);
    return -1;
}

int ChainedListUI::getSelectedIndex() const {
    const int i = label ? indexOfName(label->text()) : -1;
    return i < 0 ? 0 : i;
}

std::string ChainedListUI::getSelected() const {
    const auto& entries = getEntries();
    return entries.empty() ? std::string() : entries[std::size_t(getSelectedIndex())];
}

void ChainedListUI::select(int index) {
    const auto& entries = getEntries();
    // Indexes come from settings texts: one outside the list selects nothing.
    if (index < 0 || std::size_t(index) >= entries.size()) return;
    // Set only for an index within the list, so a rejected early selection still leaves room for
    // the default.
    selectionMade = true;
    if (label) label->setText(entries[std::size_t(index)]);
    if (engine::GameObject* target = eventTarget.get()) target->sendMessage(method, index);
}

int ChainedListUI::step(bool right) {
    const int count = int(getEntries().size());
    if (count == 0) return 0;
    int i = getSelectedIndex();
    // With 3 entries, right from 2 gives 0 and left from 0 gives 2. A label matching no entry
    // counts as 0, so right then selects 1.
    i = right ? (i + 1 >= count ? 0 : i + 1) : (i - 1 < 0 ? count - 1 : i - 1);
    select(i);
    return i;
}

void ChainedListUI::applyDefaultSelection() {
    if (!selectionMade) select(defaultSelection);
}

} // namespace game
