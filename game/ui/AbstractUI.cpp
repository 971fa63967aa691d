#include "ui/AbstractUI.h"

#include "core/ZELUtil.h"
#include "items/VorlikItem.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "ui/SmallComponents.h"
#include "world/interaction/InteractionUI.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>
#include <engine/world/Camera.h>
#include <engine/world/Media.h>
#include <ui/Toolkit.h>

namespace game {

void AbstractUI::setInputable(bool value) {
    isInputable_ = value;
    // Only a live service runs the step: a screen disabled while the engine shuts down must not bring a
    // new service into being.
    ZELUtil* util = ZELUtil::instance.get();
    if (!util) return;
    util->invokeLater([self = engine::Ref<AbstractUI>(this), value] {
        if (!exists(self)) return;
        for (ui::UICamera* cam : componentsUnder<ui::UICamera>(self->gameObject()))
            cam->setEnabled(value);
    });
}

void AbstractUI::awake() {
    ZELUtil* util = ZELUtil::getInstance();
    AbstractUI* current = util ? util->getCurrentActiveUI() : nullptr;
    if (current && current != this) {
        current->childUI = this;
        setPreviousUI(current);
    }
    playOpenSound();
    if (util) util->setCurrentActiveUI(this);
    for (engine::Camera* cam : componentsUnder<engine::Camera>(gameObject())) cam->useOcclusionCulling = false;
}

void AbstractUI::setPreviousUI(AbstractUI* prev) {
    if (!prev || prev->destroyed) return;
    previousUI = prev;
    prev->setInputable(false);
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    util->invokeLater([self = engine::Ref<AbstractUI>(this), covered = engine::Ref<AbstractUI>(prev)] {
        if (!exists(covered)) return;
        // A cover closed in the frame it opened has already brought the covered screen back; hiding it
        // now would leave the current screen invisible.
        if (!exists(self) || self->closed) return;
        if (self->hidePreviousUI) ZELUtil::setActive(&covered->gameObject(), false);
        if (self->isDisablePrevious3DObjects && exists(covered)) toggle3dObjects(covered.get(), false);
    });
}

void AbstractUI::onEnable() { onShown(); }

void AbstractUI::onShown() {
    activate();
    if (!doNotTranslate) UITranslate::translateScreen(gameObject());
}

void AbstractUI::activate() {
    ZELUtil::setPlayerControlsEnabled(getControlsEnabled());
    ZELUtil::showPlayerMenuButtons(getHudButtonsEnabled());
    if (actionButtonsForceOff) ZELUtil::showPlayerAttackButtons(false);
    setInputable(true);
    if (ZELUtil* util = ZELUtil::getInstance()) util->setCurrentActiveUI(this);
    toggle3dObjects(this, true);
}

void AbstractUI::onDisable() { setInputable(false); }

void AbstractUI::onDestroy() {
    MenuCanvasScript::setHidden(false);
    playCloseSound();
    destroyed = true;
}

void AbstractUI::closeAndReOpenPreviousUI() {
    const PlayerAttackComponent* player =
        (NetworkCore::isConnecting || !NetworkCore::isNetworkMode) ? nullptr : ZELUtil::getPlayer();
    const bool lenient = NetworkCore::isConnecting || !NetworkCore::isNetworkMode || (player && player->isDead);
    if (lenient) {
        if (destroyed || closed) return;
        engine::Log::info(CLOSE_UNGATED_LOG);
    } else if (!isInputable_ || destroyed || closed) {
        return;
    }

    closeWithChildren();

    if (exists(previousUI)) {
        AbstractUI* prev = previousUI.get();
        // A covered screen that stayed active gets no enable step, so it is made current here; that is
        // also the case when this screen closes before the deferred hiding ran.
        if (!hidePreviousUI || prev->gameObject().activeSelf()) prev->activate();
        ZELUtil::setActive(&prev->gameObject(), true);
    } else {
        ZELUtil::setPlayerControlsEnabled(true);
        ZELUtil::showPlayerMenuButtons(true);
        if (ZELUtil* util = ZELUtil::getInstance()) util->setCurrentActiveUI(nullptr);
    }
    ZELUtil::setRotateSensorActive(true);
}

void AbstractUI::closeWithChildren() {
    if (exists(childUI) && childUI.get() != this) childUI->closeWithChildren();
    closed = true;
    engine().destroy(&gameObject());
}

void AbstractUI::toggle3dObjects(AbstractUI* screen, bool enable) {
    if (!screen) return;
    for (VorlikItem* item : componentsUnder<VorlikItem>(screen->gameObject())) {
        for (engine::MeshRenderer* r : componentsUnder<engine::MeshRenderer>(item->gameObject())) r->setEnabled(enable);
        for (engine::SkinnedMeshRenderer* r : componentsUnder<engine::SkinnedMeshRenderer>(item->gameObject()))
            r->setEnabled(enable);
    }
}

// Screens sound at pitch 1 whatever the game's time scale.
void AbstractUI::playOpenSound() {
    if (!openSound.empty()) ZELUtil::playSound(engine::AudioClip::named(openSound), true);
}

void AbstractUI::playCloseSound() {
    if (!closeSound.empty()) ZELUtil::playSound(engine::AudioClip::named(closeSound), true);
}

void AbstractUI::backToInteractionUI() {
    ZELUtil* util = ZELUtil::getInstance();
    AbstractUI* screen = util ? util->getCurrentActiveUI() : nullptr;
    // A link to a destroyed screen is passed over through that screen's own link, while it can still be
    // read; the handle guards against a cycle as well.
    int guard = 0;
    while (screen && !engine::isExactly<InteractionUI>(screen) && guard++ < 1000) {
        screen = screen->previousUI.get();
    }
    if (!screen || !engine::isExactly<InteractionUI>(screen) || screen->destroyed) return;
    if (!exists(screen->childUI)) return;
    AbstractUI* child = screen->childUI.get();
    child->setInputable(true);
    child->closeAndReOpenPreviousUI();
}

} // namespace game
