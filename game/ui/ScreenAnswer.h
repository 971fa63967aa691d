#pragma once

#include "net/NetworkCore.h"

#include <engine/Ref.h>

namespace game {

// The answer to a request a screen made with its input off: it goes to `onAnswer` while the screen lives;
// no answer gives the screen its input back.
template <class Screen>
ResponseCallback answerToScreen(Screen& screen, void (Screen::*onAnswer)(const gs::Object&)) {
    return [self = engine::Ref<Screen>(&screen), onAnswer](bool, const gs::Object* answer) {
        Screen* s = self.get();
        if (!s || s->destroyed) return;
        if (answer) (s->*onAnswer)(*answer);
        else s->setInputable(true);
    };
}

} // namespace game
