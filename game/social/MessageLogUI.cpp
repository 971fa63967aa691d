/*
 * Shows the chat history and sends what the player types. A button press arrives in onMessage,
 * which copies the input field into messageIF before Say or Yell reads it. Both clear messageIF
 * once they accept a line, log it, redraw from ZELUtil's hudTextHistory and then send through the
 * player's hub. Say also carries out "/send" lines, while Yell sends them as ordinary text.
 */
#include "social/MessageLogUI.h"

#include "core/Trimmed.h"
#include "core/ZELUtil.h"
#include "economy/NamedWidgets.h"
#include "ui/ZELText.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "social/Inbox.h"
#include "world/interaction/Interactor.h"

#include "engine/world/Input.h"

namespace game {

namespace {

NetworkCore* playerHub() {
    PlayerAttackComponent* p = ZELUtil::getPlayer();
    return p ? p->getNetworkCore() : nullptr;
}

} // namespace

void MessageLogUI::awake() {
    AbstractUI::awake();
    engine::GameObject& root = gameObject();
    messageLogTextHolder = findNamedUnder<ZELText>(root, "MessageLogText");
    scrollBar = findNamedUnder<ui::Scrollbar>(root, "MessageLogScrollbar");
    messageInput = findNamedUnder<ui::InputField>(root, "MessageInput");
    scrollToEnd();
}

// Both the field and the bar are set, so isAtBottom gives the same result for a template without a
// scroll bar.
void MessageLogUI::scrollToEnd() {
    scrollValue = 0;
    if (ui::Scrollbar* bar = scrollBar.get()) bar->setValue(0);
}

bool MessageLogUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "Say" || message == "Yell") {
        if (ui::InputField* field = messageInput.get()) messageIF = field->text();
        if (message == "Say") Say();
        else Yell();
        // An emptied messageIF is the sign that the line was accepted, and only then is the field
        // cleared. A line of blanks is refused by Say and stays in the field.
        if (ui::InputField* field = messageInput.get(); field && messageIF.empty()) field->setText("");
    } else if (message == "OnInboxClicked") {
        OnInboxClicked();
    } else if (message == "Close") {
        Close();
    } else {
        return AbstractUI::onMessage(message, arg);
    }
    return true;
}

void MessageLogUI::update() {
    if (engine::Input::getKeyDown(engine::KeyCode::Escape)) closeAndReOpenPreviousUI();
}

bool MessageLogUI::getControlsEnabled() {
    PlayerAttackComponent* p = ZELUtil::getPlayer(true);
    // An interaction under way switches the controls off whatever controlsEnabled says.
    if (p && p->interactor && p->interactor->isInteracting()) return false;
    return controlsEnabled;
}

void MessageLogUI::showLog(const std::vector<std::string>& lines, bool forceScroll) {
    // The position is read before the text changes, because new text can move the bar. A player
    // who has scrolled up to read is thus left there unless forceScroll is set.
    const bool scroll = forceScroll || isAtBottom();
    shownText.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) shownText += '\n';
        // Dropping the breaks inside an entry keeps each history entry to one line of the log, so
        // another player's text cannot pass itself off as several entries.
        for (char c : lines[i])
            if (c != '\n' && c != '\r') shownText += c;
    }
    // The history holds other players' lines: shown as typed, never as markup or keys.
    if (ZELText* label = messageLogTextHolder.get()) label->setLiteralText(ZELUtil::neutralizeMarkup(shownText, true));
    if (!scroll) return;
    if (ZELUtil* util = ZELUtil::getInstance())
        util->invokeLater([self = engine::Ref<MessageLogUI>(this)] {
            if (self && !self->destroyed) self->scrollToEnd();
        });
}

std::string MessageLogUI::cleanChat(std::string_view text) {
    std::string s(text);
    // Brackets become spaces before the trimming, so those at the ends vanish: "[b]hi" turns into
    // "b hi".
    for (char& c : s)
        if (c == '[' || c == ']') c = ' ';
    return trimmed(s);
}

std::optional<ChatCommand> MessageLogUI::parseChatCommand(std::string_view line) {
    if (!line.starts_with("/send")) return std::nullopt;
    const auto first = line.find('"');
    const auto last = line.rfind('"');
    // A single quote gives the same position twice and is refused, as is a line with nothing after
    // its last quote.
    if (first == std::string_view::npos || last == first || last + 1 >= line.size()) return std::nullopt;
    ChatCommand c;
    c.isItem = line.starts_with("/sendItemz");
    // In /send "Rook" hello the quotes stand at 6 and 11, so the recipient is the 4 characters
    // from 7 and the text starts at 13. The character right after the closing quote is skipped
    // without being looked at.
    c.recipient = std::string(line.substr(first + 1, last - first - 1));
    c.text = cleanChat(last + 2 <= line.size() ? line.substr(last + 2) : std::string_view());
    // A private line that is itself a command would run as one at the recipient's end.
    if (!c.isItem && c.text.starts_with("/")) return std::nullopt;
    return c;
}

void MessageLogUI::Say() {
    // The copy is needed because messageIF is cleared before the text is logged and sent. The log
    // gets the line as typed; brackets are blanked only on sending.
    const std::string text = messageIF;
    if (trimmed(text).empty()) return;
    messageIF.clear();
    ZELUtil* util = ZELUtil::getInstance();
    if (util) {
        util->logChat("ME", text);
        showLog(util->hudTextHistory, true);
    }
    NetworkCore* hub = playerHub();
    if (!hub) return;
    if (!text.starts_with("/send")) return hub->sendChatToNearby(cleanChat(text), true);
    const std::optional<ChatCommand> c = parseChatCommand(text);
    // A "/send" line that does not parse is dropped here rather than spoken aloud, so a mistyped
    // private line does not reach the players nearby. It is already in the player's own log.
    if (!c) return;
    if (!c->isItem) return hub->sendCommand(c->recipient, c->text);
    hub->sendItem(c->recipient, c->text, [](bool, const gs::Object* answer) {
        // Only an "err" field brings up the message; a missing answer stays silent.
        if (answer && answer->contains("err"))
            if (ZELUtil* u = ZELUtil::getInstance()) u->showMessage("Error...", false);
    });
}

void MessageLogUI::Yell() {
    // Cleaning comes before the empty test, so a line such as "[]" counts as empty and is not
    // sent.
    const std::string text = cleanChat(messageIF);
    if (text.empty()) return;
    messageIF.clear();
    if (ZELUtil* util = ZELUtil::getInstance()) {
        util->logChat("ME", text);
        showLog(util->hudTextHistory, true);
    }
    if (NetworkCore* hub = playerHub()) hub->sendChatToNearby(text, false);
}

void MessageLogUI::OnInboxClicked() {
    if (!ZELUtil::inputable || NetworkCore::isConnecting) return;
    // Called for its effect of bringing up the inbox; the returned pointer is not needed.
    ZELUtil::findOrCreate<Inbox>();
}

} // namespace game
