#include "world/interaction/ComputerInteraction.h"

#include "core/ZELUtil.h"
#include "economy/ComputerUI.h"
#include "engine/Engine.h"

namespace game {

void ComputerInteraction::beInteractedBy(const std::string& action, Interactor& interactor) {
    (void)interactor;
    if (action == LOGIN) {
        ZELUtil::findOrCreate<ComputerUI>();
    } else if (action == CRAFT) {
        // Page state only: the holder is never shown and goes with the list it opens.
        engine::GameObject& holder = engine().createObject("ComputerUI_Craft");
        holder.setActive(false);
        holder.addComponent<ComputerUI>().onCraftClicked();
    }
}

} // namespace game
