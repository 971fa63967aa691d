#include "social/MessageLogUI.h"

#include "core/ZELUtil.h"

namespace game {

void MessageLogUI::showLog(const std::vector<std::string>& lines, bool forceScroll) {
    const bool scroll = forceScroll || isAtBottom();
    shownText.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) shownText += '\n';
        shownText += lines[i];
    }
    if (!scroll) return;
    if (ZELUtil* util = ZELUtil::getInstance())
        util->invokeLater([self = engine::Ref<MessageLogUI>(this)] {
            if (self) self->scrollValue = 0;
        });
}

} // namespace game
