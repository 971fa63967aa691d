#pragma once

#include "world/interaction/InteractiveObject.h"

#include <string_view>

namespace game {

// A computer terminal: "Login" shows the computer, "Craft" the crafting list straight away. Never held,
// never announced: any number of players use one terminal at once.
class ComputerInteraction : public Interaction {
public:
    static constexpr std::string_view LOGIN = "Login";
    static constexpr std::string_view CRAFT = "Craft";

    void beInteractedBy(const std::string& action, Interactor& interactor) override;
    bool isNetworked() const override { return false; }

    static void describe(engine::Schema<ComputerInteraction>& s) { describeInteraction(s); }
};

} // namespace game
