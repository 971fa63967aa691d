/*
 * Links the player with the actions of the touched object. Showing the menu empties the drop-down,
 * `setTarget` then fills it and arms the click handler, and a click is turned from an index into
 * an action name. The menu is hidden before that name goes to the object. Object, interactor and
 * controls are held by references that are tested at each use, since they can vanish while the
 * menu lives on.
 */
#include "world/interaction/InteractionUI.h"

#include "world/interaction/InteractiveObject.h"
#include "world/interaction/Interactor.h"

#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "ui/SmallComponents.h"
#include "ui/ZELText.h"

#include <ui/Controls.h>

namespace game {

void InteractionUI::awake() {
    // Found now rather than at start: an object may open the menu in the frame that made it.
    dropDown = engine::Ref<ZEL_DropDown>(getComponentInChildren<ZEL_DropDown>(true));
    if (ZEL_DropDown* d = dropDown.get()) d->gameObject().setActive(false);
    // The link is made in both directions. Without a player the interactor stays empty, and
    // choices are refused until `setTarget` supplies one.
    if (PlayerAttackComponent* player = ZELUtil::getPlayer(true)) {
        if (PlayerInteractor* who = player->interactor.get()) {
            who->interactiveObjectUI = engine::Ref<InteractionUI>(this);
            interactor = engine::Ref<PlayerInteractor>(who);
        }
    }
    if (auto* button = getComponentInChildren<ui::Button>(true)) {
        exitButton = engine::Ref<engine::GameObject>(&button->gameObject());
        button->gameObject().setActive(false);
    }
    if (engine::GameObject* extra = extraOptionButtonObject.get()) extra->setActive(false);
}

bool InteractionUI::isMenuShown() const {
    ZEL_DropDown* d = dropDown.get();
    return d && d->gameObject().activeSelf();
}

void InteractionUI::setMenuVisible(bool show, bool force) {
    // A refused call changes nothing, even when hiding: the list stays up and the menu-off handler
    // does not run. Callers that must get the menu away pass `force`.
    if (!force && !(isInputable() && ZELUtil::isNoScreenOpen())) return;
    if (!show) hideExtraOption();
    if (ZEL_DropDown* d = dropDown.get()) {
        // Emptied on showing as well as hiding, so entries of an earlier object never mix with the
        // new ones; the target has to be set after this.
        d->clearOptions();
        d->gameObject().setActive(show);
        if (show) d->setOpen(true);
    }
    // The handler may clear or replace itself while it runs.
    if (!show)
        if (auto handler = onMenuOffEvent) handler();
}

void InteractionUI::setTarget(PlayerInteractor* who, InteractiveObject* object) {
    interactor = engine::Ref<PlayerInteractor>(who);
    interactiveObject = engine::Ref<InteractiveObject>(object);
    ZEL_DropDown* d = dropDown.get();
    if (!d) return;
    d->AddOptions(object ? object->getActions() : std::vector<std::string>{});
    d->OnClickItem = [self = engine::Ref<InteractionUI>(this)](int index) {
        if (InteractionUI* menu = self.get()) menu->OnDropDownValueChange(index);
    };
}

void InteractionUI::setExitButtonVisible(bool on) {
    if (engine::GameObject* button = exitButton.get()) button->setActive(on);
}

void InteractionUI::showExtraOption(const std::string& label, std::function<void()> action) {
    engine::GameObject* extra = extraOptionButtonObject.get();
    if (!extra) return;
    extra->setActive(true);
    if (engine::Transform* child = extra->transform().find("Label"))
        if (auto* text = child->gameObject().getComponent<ZELText>()) text->setText(label);
    // Stored even when the button has no "Label" child; such a button just keeps its old text.
    extraOptionAction = std::move(action);
}

void InteractionUI::hideExtraOption() {
    if (engine::GameObject* extra = extraOptionButtonObject.get()) extra->setActive(false);
}

void InteractionUI::OnDropDownValueChange(int index) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->playTapSound();
    InteractiveObject* object = interactiveObject.get();
    if (object && index >= 0) {
        // The actions are fetched afresh, so the index is checked against the present length:
        // index 3 is ignored if only 3 entries are left.
        const std::vector<std::string> actions = object->getActions();
        if (std::size_t(index) < actions.size()) onSelectionChange(actions[std::size_t(index)]);
    }
    // A further click before the next opening does nothing.
    if (ZEL_DropDown* d = dropDown.get()) d->OnClickItem = nullptr;
}

bool InteractionUI::onSelectionChange(std::string_view action) {
    PlayerInteractor* who = interactor.get();
    if (!ZELUtil::inputable || !isInputable() || !ZELUtil::isNoScreenOpen() || !NetworkCore::isLoggedIn || !who ||
        action.empty() || who->isInteracting())
        return false;
    playOpenSound();
    // Hidden before the action runs, because the action may open a screen, and an unforced hide
    // would then be refused.
    setMenuVisible(false, false);
    InteractiveObject* object = interactiveObject.get();
    // Tested after the menu-off handler has run, so an object destroyed by then receives no
    // action.
    if (!object || object->destroyed) return false;
    return object->beInteractedByViaUI(std::string(action), *who);
}

void InteractionUI::OnExtraOptionButtonClicked() {
    if (ZELUtil* util = ZELUtil::getInstance()) util->playTapSound();
    // Called through a copy, since the action may set a new extra option while it runs.
    if (auto action = extraOptionAction) action();
}

void InteractionUI::onExitClicked() {
    if (ZELUtil* util = ZELUtil::getInstance()) util->playTapSound();
    PlayerInteractor* who = interactor.get();
    if (!who || !who->isInteracting()) return;
    who->exitInteractionMode();
    playCloseSound();
}

bool InteractionUI::getControlsEnabled() {
    PlayerInteractor* who = interactor.get();
    // A held interaction decides about the controls; the menu's own flag counts only when there is
    // none.
    if (Interaction* held = who && who->isInteracting() ? who->getCurrentInteraction() : nullptr)
        return !held->disableControls;
    return controlsEnabled;
}

bool InteractionUI::onMessage(std::string_view message, const engine::MessageArg&) {
    if (message == "onExitClicked") {
        onExitClicked();
        return true;
    }
    if (message == "OnExtraOptionButtonClicked") {
        OnExtraOptionButtonClicked();
        return true;
    }
    return false;
}

} // namespace game
