#pragma once

#include "core/ZELObject.h"

namespace game {

// Short step chains on the bag, the inventory's options, an upgrade slot and the map; each step starts the next.
class TutorialManager : public ZELObject {
public:
    static constexpr int FONT_SIZE = 25;

    static void StartInventoryButtontutorial();
    static void StartInventoryHeaderTutorial();
    static void showManageItemsStep();
    static void StartSlotUpgradeTutorial();
    static void StartMapsTutorial();
    static void StartNonGraphicTutorial();
};

} // namespace game
