/*
 * Enters the portal directly unless an active quest reports being in its location; then entry
 * waits for a confirmation.
 */
#include "world/interaction/PortalInteraction.h"

#include "core/ZELUtil.h"
#include "quests/NewQuest.h"
#include "world/Portal.h"

namespace game {

void PortalInteraction::beInteractedBy(const std::string& action, Interactor& interactor) {
    (void)action;
    (void)interactor;
    if (!portal) return;
    NewQuest* quest = NewQuest::findActiveQuest();
    if (!quest || !quest->isInQuestLocation()) {
        portal->tryEnter();
        return;
    }
    if (ZELUtil* util = ZELUtil::getInstance()) {
        // The portal is looked up again when the callback runs, as it may be gone by then.
        util->showConfirmation("exitQuestWarn", [target = portal] {
            if (Portal* p = target.get()) p->tryEnter();
        }, {});
    }
}

} // namespace game
