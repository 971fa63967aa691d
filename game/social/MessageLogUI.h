#pragma once

#include "ui/AbstractUI.h"

#include <engine/Ref.h>
#include <ui/Controls.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class ZELText;

// A "/send" line read into its recipient and text.
struct ChatCommand {
    bool isItem = false;  // "/sendItemz": an item request
    std::string recipient;
    std::string text;
};

// The chat and message log screen (object "MessageLog" while it is open): the history of the HUD lines,
// "say" and "yell", the chat commands, and the way to the inbox.
class MessageLogUI : public AbstractUI {
public:
    static constexpr const char* OBJECT_NAME = "MessageLog";

    // The log's scroll bar: 0 at the end of the log.
    float scrollValue = 0;
    std::string shownText;
    // The input field's text.
    std::string messageIF;
    // The template's widgets, when it has them: the log label, its scroll bar and the input.
    engine::Ref<ZELText> messageLogTextHolder;
    engine::Ref<ui::Scrollbar> scrollBar;
    engine::Ref<ui::InputField> messageInput;

    bool isAtBottom() const { return (scrollBar ? scrollBar->value() : scrollValue) < 0.001f; }
    // Shows the lines (each without its line breaks) joined by line feeds; scrolls to the end one frame
    // later when asked or already there.
    void showLog(const std::vector<std::string>& lines, bool forceScroll);
    void scrollToEnd();
    void Say();
    void Yell();
    void OnInboxClicked();
    void Close() { closeAndReOpenPreviousUI(); }
    bool getControlsEnabled() override;

    void awake() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    void update() override;

    // Every "[" and "]" blanked, then trimmed.
    static std::string cleanChat(std::string_view text);
    // A line that starts with "/send"; none when it has fewer than two double quotes, ends at its closing
    // quote, or its text is itself a command.
    static std::optional<ChatCommand> parseChatCommand(std::string_view line);

    static void describe(engine::Schema<MessageLogUI>& s) { describeScreen(s); }
};

} // namespace game
