/*
 * Holds the current overlay and toggles its message panel, doing nothing without either.
 */
#include "quests/Tutorial.h"

#include <engine/GameObject.h>

namespace game {

engine::Ref<Tutorial> Tutorial::current;

void Tutorial::setMessageHidden(bool hidden) {
    if (current && current->messagePanel) current->messagePanel->setActive(!hidden);
}

} // namespace game
