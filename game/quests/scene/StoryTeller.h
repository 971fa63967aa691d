#pragma once

#include "core/ZELObject.h"
#include "engine/Schema.h"
#include "ui/PopupHandle.h"

#include <string>
#include <vector>

namespace game {

// Tells a story in portions, each in one box titled "Story"; once every text was shown and closed the
// player travels on.
class StoryTeller : public ZELObject {
public:
    static constexpr const char* TITLE = "Story";

    std::vector<std::string> storyTexts;
    std::string levelToGoTo;
    bool pause = false;

    std::int32_t nextIndex = 0;
    std::int32_t shownCount = 0;

    void showNext(int count);
    PopupRef displayDialog(const std::vector<std::string>& texts);
    virtual void checkStoryDone();

    static void describe(engine::Schema<StoryTeller>& s) {
        s.field("storyTexts", &StoryTeller::storyTexts)
            .field("levelToGoTo", &StoryTeller::levelToGoTo)
            .field("pause", &StoryTeller::pause);
    }
};

} // namespace game
