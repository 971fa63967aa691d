#pragma once

#include "ui/AbstractUI.h"

#include "engine/Ref.h"

#include <functional>
#include <string>
#include <string_view>

namespace game {

class InteractiveObject;
class PlayerInteractor;
class ZEL_DropDown;

// The interaction menu: the touched object's actions in a drop-down, an exit button while an action is
// held, and one extra option. It is no screen of the chain: while it is the current screen no other
// screen counts as open, and `AbstractUI::backToInteractionUI` returns the player to it.
class InteractionUI : public AbstractUI {
public:
    engine::Ref<ZEL_DropDown> dropDown;
    engine::Ref<engine::GameObject> exitButton;
    engine::Ref<InteractiveObject> interactiveObject;
    engine::Ref<PlayerInteractor> interactor;
    // Run when the list is next hidden (none when unset).
    std::function<void()> onMenuOffEvent;
    engine::Ref<engine::GameObject> extraOptionButtonObject;
    std::function<void()> extraOptionAction;

    // Refused unless forced or the menu takes input and no other screen is open.
    void setMenuVisible(bool show, bool force);
    void setTarget(PlayerInteractor* who, InteractiveObject* object);
    bool isMenuShown() const;
    void setExitButtonVisible(bool on);
    void showExtraOption(const std::string& label, std::function<void()> action);
    void hideExtraOption();
    void OnDropDownValueChange(int index);
    // Runs the chosen action; false when refused (input off, offline, busy, no interactor, "").
    bool onSelectionChange(std::string_view action);
    void OnExtraOptionButtonClicked();
    void onExitClicked();

    bool getControlsEnabled() override;
    // Unlike other screens the menu neither becomes the current screen nor covers one at its creation.
    void awake() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;

    static void describe(engine::Schema<InteractionUI>& s) {
        describeScreen(s);
        s.field("extraOptionButtonObject", &InteractionUI::extraOptionButtonObject);
    }
};

} // namespace game
