/*
 * Offers the local player a list of floors and moves the player to the one chosen. An interaction
 * gives the list UI a provider; the list calls it for its rows, and a click on a row leads to
 * teleportTo. Provider and rows hold engine references and look them up when called, as elevator
 * or list may be gone by then.
 */
#include "world/interaction/TeleportInteraction.h"

#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "player/PlayerAttackComponent.h"
#include "ui/MessageUI.h"

#include <l10n/Localization.h>

namespace game {

void TeleportInteraction::beInteractedBy(const std::string& action, Interactor& interactor) {
    (void)action;
    (void)interactor;
    GenericListUI* list = ZELUtil::findOrCreate<GenericListUI>();
    if (!list) return;
    list->disablePaging = true;
    list->getItems = [self = engine::Ref<TeleportInteraction>(this)](GenericListUI::ItemsCallback callback, int page,
                                                                    GenericListUI* listUI) {
        if (TeleportInteraction* t = self.get()) t->showMenu(std::move(callback), page, listUI);
    };
}

void TeleportInteraction::showMenu(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI) {
    (void)page;
    // A list that takes no input gets no rows, and its callback is not called at all.
    if (!listUI || !listUI->isInputable()) return;
    std::vector<GenericListItem*> rows;
    // The floor text carries the number where its translation has a place for it; one without gets it after.
    const bool numberInside =
        l10n::Localization::shared().lookup("floor").value_or("").find(MessageUI::PLACEHOLDER) != std::string::npos;
    // Both ends count: numOfPortals 3 gives the rows 0, 1, 2 and 3. With -1 the loop is skipped
    // and the callback gets an empty list.
    for (int n = 0; n <= numOfPortals; ++n) {
        auto* row = ZELUtil::instantiate<ButtonListItem>(ROW_TEMPLATE);
        if (!row) continue;
        row->setOwnerUI(listUI);
        const std::string number = std::to_string(n);
        // With a translation "Floor" that has no placeholder, n = 2 becomes "Floor 2".
        const std::string label = numberInside ? MessageUI::translateWithArg("floor", number)
                                               : MessageUI::translateWithArg("floor", std::nullopt) + " " + number;
        row->setLabel(label,
                      [self = engine::Ref<TeleportInteraction>(this), list = engine::Ref<GenericListUI>(listUI), n] {
                          if (TeleportInteraction* t = self.get()) t->teleportTo(n, list.get());
                      });
        rows.push_back(row);
    }
    listUI->setTitle("elevator");
    if (callback) callback(rows);
}

bool TeleportInteraction::teleportTo(int floor, GenericListUI* listUI) {
    engine::GameObject* target = engine().find(std::string(PORTAL_PREFIX) + std::to_string(floor));
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    if (!target) {
        // A floor without its landing point would drop the player at the origin.
        engine::Log::warning("elevator " + gameObject().name() + " has no landing point for floor " +
                             std::to_string(floor));
        return false;
    }
    // Tested after the landing point, so the warning is logged even when there is no player.
    if (!player) return false;
    player->setPosition(target->transform().position());
    ZELUtil::alignYawWith(target->transform(), player->getMyTransformForMoving().gameObject());
    player->resetCameraPivot();
    // Only a completed move closes the list; after a failure it stays open for another choice.
    if (listUI && !listUI->destroyed) listUI->closeAndReOpenPreviousUI();
    return true;
}

} // namespace game
