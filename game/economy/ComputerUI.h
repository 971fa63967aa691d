#pragma once

#include "ui/AbstractUI.h"
#include "ui/GenericListUI.h"

#include <engine/Schema.h>

#include <functional>
#include <string>
#include <vector>

namespace game {

// The in-game computer screen. It also holds, for the whole run, the store or auction house it currently
// shows, which the auction requests name, and the small prompts other features open through it. An object
// that is never shown is valid: it only keeps the state of the pages it opened.
class ComputerUI : public AbstractUI {
public:
    static constexpr const char* CRAFT_TITLE = "Craft Items";

    static inline std::string storeId;
    // The store above is a fixed dealer's rather than the player market.
    static inline bool isStaticStore = false;
    // The number of the last human check, as decimal text.
    static inline std::string captchaCode;
    static constexpr int CAPTCHA_MIN = 1324;
    static constexpr int CAPTCHA_MAX = 9422;
    // The crafting categories the server settings name.
    static inline std::vector<std::string> craftCategory;

    std::string selectedCraftCategory;

    // Asks the player to type a random number; the action runs only when it is typed exactly.
    static void testCaptcha(std::function<void()> onSuccess);

    // The crafting categories, on a new list screen.
    void onCraftClicked();
    void getCraftButtons(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI);
    void onCraftCategoryClicked() {}

    // While the server settings' first entry is "0" the market and crafting stay shut.
    static bool isEconomyOff();

    static void describe(engine::Schema<ComputerUI>& s) { describeScreen(s); }
};

} // namespace game
