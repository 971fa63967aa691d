/*
 * Turns the clan screen into a view for reading, where the delete button leaves the clan and a
 * click on the leader opens a profile. Loading and filling in the texts stay with ClanMasterUI,
 * whose start() and onClanInfo() call refreshButtons() and so reach the override here. The owner
 * is known only once the server has answered; until then the members button is the only one of the
 * four that shows.
 */
#include "social/ClanBadgeUI.h"

#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"
#include "social/ClanBadge.h"
#include "social/PlayerInfoUI.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <ui/Controls.h>

namespace game {

namespace {

void show(const engine::Ref<engine::GameObject>& object, bool on) {
    if (engine::GameObject* o = object.get()) o->setActive(on);
}

} // namespace

void ClanBadgeUI::start() {
    // The base goes first because it binds descriptionInput; before that the Ref is empty and the
    // field would stay editable.
    ClanMasterUI::start();
    if (ui::InputField* f = descriptionInput.get()) f->interactable = false;
}

void ClanBadgeUI::refreshButtons() {
    show(deleteButton, false);
    show(shoutOutButton, false);
    show(saveButton, false);
    show(membersButton, true);
    const PlayerAttackComponent* me = ZELUtil::getPlayer(true);
    if (!owner || !me || me->nickName == *owner) return;
    if (clan == me->clan) {
        show(deleteButton, true);
        show(shoutOutButton, true);
    }
}

void ClanBadgeUI::onQuitClanClicked() {
    if (!isInputable()) return;
    PlayerAttackComponent* me = ZELUtil::getPlayer(true);
    if (!me) return;
    // An owner is not asked to quit: a badge still carried is removed and the screen closes, while
    // the clan stays as it is.
    if (owner && me->nickName == *owner) {
        if (ClanBadge* badge = me->getItemOfType<ClanBadge>()) {
            badge->drop(false, true);
            engine().destroy(&badge->gameObject());
        }
        closeScreen();
        return;
    }
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    util->showConfirmation(std::string("sureToQuitClan"), [self = engine::Ref<ClanBadgeUI>(this)] {
            PlayerAttackComponent* p = ZELUtil::getPlayer(true);
            if (!p) return;
            p->quitClan([self] {
                if (ClanBadgeUI* view = self.get(); view && !view->destroyed) view->closeScreen();
            });
        }, nullptr).setBlocking(true);
}

void ClanBadgeUI::onClanLeadInfoClicked() {
    if (!isInputable() || !owner) return;
    if (auto* profile = dynamic_cast<PlayerInfoUI*>(previousUI.get()); profile && !profile->destroyed) {
        profile->activate();
        profile->closeAndReOpenPreviousUI();
    }
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    // Runs after the old profile was told to close. The name is copied because this screen may be
    // gone by then.
    util->invokeLater([name = *owner] {
        if (PlayerInfoUI* info = ZELUtil::findOrCreate<PlayerInfoUI>()) info->setPlayerName(name);
    });
}

// These names are caught before the base sees them; a save click in particular ends here, so this
// view cannot save a clan.
bool ClanBadgeUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    // The delete button of the clan screen leaves the clan here.
    if (message == "onDeleteClanClicked" || message == "onQuitClanClicked") onQuitClanClicked();
    else if (message == "onClanLeadInfoClicked") onClanLeadInfoClicked();
    else if (message == "onSaveClicked") return true;
    else return ClanMasterUI::onMessage(message, arg);
    return true;
}

} // namespace game
