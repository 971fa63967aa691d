#pragma once

#include "ui/AbstractUI.h"

#include <string>
#include <vector>

namespace game {

// The chat and message log screen (object "MessageLog" while it is open): what the message log of the
// utility service reads and refreshes. Chat input, filters and the log's widgets come with the social
// screens.
class MessageLogUI : public AbstractUI {
public:
    static constexpr const char* OBJECT_NAME = "MessageLog";

    // The log's scroll bar: 0 at the end of the log.
    float scrollValue = 0;
    std::string shownText;

    bool isAtBottom() const { return scrollValue < 0.001f; }
    // Shows the lines joined by line feeds; scrolls to the end one frame later when asked or already there.
    void showLog(const std::vector<std::string>& lines, bool forceScroll);
    static void describe(engine::Schema<MessageLogUI>& s) { describeScreen(s); }
};

} // namespace game
