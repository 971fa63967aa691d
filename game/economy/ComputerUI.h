#pragma once

#include <string>

namespace game {

// The in-game computer. It holds the store or auction house it currently shows, which the auction
// requests name.
class ComputerUI {
public:
    static inline std::string storeId;
};

} // namespace game
