#pragma once

#include <string>

namespace game {

// The start screen's class-wide values that the whole client reads. The screen itself signs the player in
// and fills them.
class GameStart {
public:
    GameStart() = delete;

    // Master switch of networking.
    static inline bool enableNetworking = true;
    // The map the player is in, the one whose room the world hub joins.
    static inline std::string onlineMap;
    // The signed-in account.
    static inline std::string loggedInUserName;
    static inline std::string loggedInEmail;
};

} // namespace game
