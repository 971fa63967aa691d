#pragma once
// The two-page question both inventory screens ask before an item is dropped.

#include "core/ZELUtil.h"

#include <engine/Ref.h>

#include <string>
#include <vector>

namespace game {

// Yes calls screen.dropConfirmed(), only while the screen still stands.
template <class Screen>
void askToDrop(Screen& screen) {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    util->showConfirmation(std::vector<std::string>{"dropItemConfirm", "dropItemConfirm2"},
                           [self = engine::Ref<Screen>(&screen)] {
                               if (self && !self->destroyed) self->dropConfirmed();
                           },
                           nullptr)
        .setTitle("Warning!!")
        .setBlocking(true);
}

} // namespace game
