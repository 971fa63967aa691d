#pragma once

#include "world/interaction/InteractiveObject.h"

#include "ui/GenericListUI.h"

#include <string_view>

namespace game {

// An elevator: a list of floors 0 to `numOfPortals`; a floor puts the local player at the scene object
// "portal" + its number, in the same scene. Nothing is sent or held: movement updates tell the others.
class TeleportInteraction : public Interaction {
public:
    static constexpr std::string_view PORTAL_PREFIX = "portal";
    static constexpr const char* ROW_TEMPLATE = "ButtonListItem";

    // The highest floor; negative: no floors.
    int numOfPortals = 0;

    void beInteractedBy(const std::string& action, Interactor& interactor) override;
    bool isNetworked() const override { return false; }
    // The floor list's provider.
    void showMenu(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI);
    // Puts the local player at floor n's landing point; false (with a warning) when the floor has none.
    bool teleportTo(int floor, GenericListUI* listUI);

    static void describe(engine::Schema<TeleportInteraction>& s) {
        describeInteraction(s);
        s.field("numOfPortals", &TeleportInteraction::numOfPortals);
    }
};

} // namespace game
