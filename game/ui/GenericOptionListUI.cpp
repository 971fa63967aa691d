/*
 * Runs a popup menu from wake-up to close. awake finds the header, close button and button body by
 * path, start clears the body and passes it to the provider, and a close click goes either to the
 * opener's override or through the standard close. The provider and disableCloseButton are read
 * just once, in start, so an opener must set them before that step. A child that isn't found
 * leaves its ref empty, and the code that uses the ref checks for this.
 */
#include "ui/GenericOptionListUI.h"

#include "core/ZELUtil.h"
#include "ui/MessageUI.h"
#include "ui/RichTextTools.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>

namespace game {

void GenericOptionListUI::awake() {
    AbstractUI::awake();
    engine::Transform& t = transform();
    if (engine::Transform* h = t.find(HEADER_PATH)) headerText = h->gameObject().getComponent<ZELText>();
    if (engine::Transform* c = t.find(CLOSE_PATH)) closeButton = c->gameObject().getComponent<ui::Button>();
    if (engine::Transform* b = t.find(BODY_PATH)) buttonBody = &b->gameObject();
}

void GenericOptionListUI::start() {
    if (ui::Button* c = closeButton.get(); c && disableCloseButton) c->gameObject().setActive(false);
    ZELUtil::setPlayerControlsEnabled(false);
    engine::GameObject* body = buttonBody.get();
    if (!body) {
        engine::Log::warning("option list without its button body");
        return;
    }
    // Has to come before the provider call, or the new buttons would go along with the old
    // children.
    engine().destroyChildren(*body);
    if (getItems) getItems(body->transform());
}

void GenericOptionListUI::setTitle(std::string_view text) {
    if (ZELText* h = headerText.get()) h->setText(MessageUI::translate(std::string(text)));
}

void GenericOptionListUI::onCloseClicked() {
    // The override replaces the whole close: the screen stays open and onCloseClickedEvent stays
    // silent unless the override itself calls closeAndReOpenPreviousUI.
    if (onOverrideCloseClickedEvent) {
        onOverrideCloseClickedEvent();
        return;
    }
    closeAndReOpenPreviousUI();
}

void GenericOptionListUI::closeAndReOpenPreviousUI() {
    AbstractUI::closeAndReOpenPreviousUI();
    if (onCloseClickedEvent) onCloseClickedEvent();
}

bool GenericOptionListUI::onMessage(std::string_view message, const engine::MessageArg&) {
    if (message != "onCloseClicked") return false;
    onCloseClicked();
    return true;
}

void GenericOptionListButton::awake() { button = getComponent<ui::Button>(); }

void GenericOptionListButton::attachTo(engine::Transform& parent) {
    RichTextTools::attachAtOrigin(transform(), parent);
    transform().setLocalScale({1, 1, 1});
}

void GenericOptionListButton::setLabel(std::string_view text, std::function<void()> action) {
    ui::Button* b = button.get();
    // Without a button neither the action nor the text is set, so this has to run after awake has
    // filled the ref.
    if (!b) return;
    if (action) b->onClick().addListener(std::move(action));
    if (auto* label = b->gameObject().getComponentInChildren<ZELText>(true)) label->setText(MessageUI::translate(std::string(text)));
}

} // namespace game
