#pragma once

namespace game {

// The rage duel (the swipe mini-game); while it runs, screens cannot give the controls back.
class NerdRageManager {
public:
    static inline bool isUsing = false;
};

} // namespace game
