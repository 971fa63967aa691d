#pragma once

#include "ui/AbstractUI.h"

#include "engine/Ref.h"

#include <functional>
#include <string_view>

namespace game {

class InteractiveObject;
class Interactor;

// The interaction menu screen. While it is the current screen no other screen counts as open, and
// `AbstractUI::backToInteractionUI` returns the player to it.
class InteractionUI : public AbstractUI {
public:
    // The object whose actions the menu offers, and who acts.
    engine::Ref<InteractiveObject> interactiveObject;
    engine::Ref<Interactor> interactor;
    // Run once when the menu is next turned off (none when unset).
    std::function<void()> onMenuOffEvent;

    // The menu now offers that object's actions; the object hides the menu should it be destroyed.
    void setInteractiveObject(InteractiveObject* object);
    // When input is allowed, the menu is active, the game is online and an interactor is set: turns the
    // menu off and performs the action of that label on the menu's object. False when nothing was done.
    bool onSelectionChange(std::string_view label);
    // Hides the menu's parts and runs the menu-off event; the screen itself stays, ready for the next object.
    void turnOff();
    void turnOn();
    bool isMenuOn() const { return menuOn; }

    static void describe(engine::Schema<InteractionUI>& s) { describeScreen(s); }

private:
    void showParts(bool on);
    bool menuOn = true;
};

} // namespace game
