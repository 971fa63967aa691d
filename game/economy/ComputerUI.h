#pragma once

#include <functional>
#include <string>

namespace game {

// The in-game computer. It holds the store or auction house it currently shows, which the auction
// requests name, and the small prompts other features open through it.
class ComputerUI {
public:
    static inline std::string storeId;
    // The number of the last human check, as decimal text.
    static inline std::string captchaCode;
    static constexpr int CAPTCHA_MIN = 1324;
    static constexpr int CAPTCHA_MAX = 9422;

    // Asks the player to type a random number; the action runs only when it is typed exactly.
    static void testCaptcha(std::function<void()> onSuccess);
};

} // namespace game
