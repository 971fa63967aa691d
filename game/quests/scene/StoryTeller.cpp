/*
 * Hands out a list of texts in slices and loads the next level at the end. nextIndex moves when a
 * box opens, shownCount when its callback runs, and checkStoryDone compares the second with the
 * list size, so travel waits for the reader.
 */
#include "quests/scene/StoryTeller.h"

#include "core/LevelLoader.h"
#include "core/ZELUtil.h"

#include <engine/Ref.h>

#include <algorithm>

namespace game {

void StoryTeller::showNext(int count) {
    // A portion past the end of the list holds what is left; an empty one shows nothing.
    const int total = static_cast<int>(storyTexts.size());
    const int from = std::clamp(nextIndex, 0, total);
    // With five texts, nextIndex 3 and count 4, the end 7 is cut to 5 and texts 3 and 4 are shown.
    const int to = std::clamp(from + std::max(count, 0), from, total);
    nextIndex = to;
    if (to == from) return;
    displayDialog(std::vector<std::string>(storyTexts.begin() + from, storyTexts.begin() + to));
}

PopupRef StoryTeller::displayDialog(const std::vector<std::string>& texts) {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return {};
    engine::Ref<StoryTeller> self(this);
    const int portion = static_cast<int>(texts.size());
    PopupRef handle = util->showMessage(
        texts,
        [self, portion] {
            if (StoryTeller* t = self.get()) {
                t->shownCount += portion;
                t->checkStoryDone();
            }
        },
        false, pause, std::nullopt);
    handle.setTitle(std::string(TITLE));
    return handle;
}

void StoryTeller::checkStoryDone() {
    if (shownCount != static_cast<int>(storyTexts.size())) return;
    if (LevelLoader* loader = ZELUtil::findOrCreate<LevelLoader>()) loader->loadLevel(levelToGoTo);
}

} // namespace game
