/*
 * Fills one row of the member list and sends the leader's changes to the server. The setters store
 * the name and marks and write them into labels, which bind looks up once; start then takes the
 * editing buttons away from viewers who may not use them. Each server call switches off input on
 * the whole list, puts a wait text in the clicked label and undoes both when the answer comes.
 * Answers arrive later, so callbacks hold engine::Ref handles and test them before touching the
 * row or the list.
 */
#include "social/ClanMemberItem.h"

#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "social/ClanMasterUI.h"
#include "social/PlayerInfoUI.h"
#include "ui/MessageUI.h"
#include "ui/ZELText.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Transform.h>
#include <ui/Controls.h>

namespace game {

namespace {

// Gives null both when the path leads nowhere and when the object there has no ZELText, so a
// changed row template leaves a label unset instead of crashing.
ZELText* labelAt(engine::GameObject& root, std::string_view path) {
    engine::Transform* t = root.transform().find(path);
    return t ? t->gameObject().getComponent<ZELText>() : nullptr;
}

// The button is the label's parent.
engine::GameObject* buttonOf(const engine::Ref<ZELText>& label) {
    ZELText* l = label.get();
    engine::Transform* parent = l ? l->transform().parent() : nullptr;
    return parent ? &parent->gameObject() : nullptr;
}

void setText(const engine::Ref<ZELText>& label, const std::string& text) {
    if (ZELText* l = label.get()) l->setText(text);
}
std::string textOf(const engine::Ref<ZELText>& label) {
    const ZELText* l = label.get();
    return l ? l->text() : std::string();
}

void blockingMessage(const std::string& key) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage(key, true);
}

} // namespace

void ClanMemberItem::bind() {
    // The setters call bind as well as awake, so a row can be filled before awake has run. The
    // flag is set before the lookups, which means a label that was not found is not searched for
    // again.
    if (bound) return;
    bound = true;
    engine::GameObject& root = gameObject();
    adminLabel = labelAt(root, ADMIN_LABEL);
    deleteLabel = labelAt(root, DELETE_LABEL);
    nameLabel = labelAt(root, NAME_LABEL);
    coLeaderLabel = labelAt(root, CO_LEADER_LABEL);
}

void ClanMemberItem::awake() {
    GenericListItem::awake();
    bind();
}

void ClanMemberItem::setMemberName(const std::string& name) {
    bind();
    memberName = name;
    // A player's name, shown as written.
    if (ZELText* l = nameLabel.get()) l->setLiteralText(ZELUtil::neutralizeMarkup(name));
}

std::string ClanMemberItem::toString() const { return memberName; }

// Keeps the flag and its label in step. toggle works out the next request from the flag, not from
// the text shown.
void ClanMemberItem::setAdmin(bool admin) {
    bind();
    isAdmin = admin;
    setText(adminLabel, admin ? "Admin" : "Member");
}

void ClanMemberItem::setCoLeader(bool coLeader) {
    bind();
    isCoLeader = coLeader;
    setText(coLeaderLabel, coLeader ? "CoLead" : "NonLead");
}

void ClanMemberItem::start() {
    const PlayerAttackComponent* me = ZELUtil::getPlayer(true);
    // Editing stays open when the viewer leads this very clan and the row shows somebody else, so
    // leaders cannot demote or remove themselves here. Both memberName and clan must be set before
    // start runs, as the comparison is not repeated later for the buttons.
    if (me && me->isClanLeader && me->nickName != memberName && clan == me->clan) return;
    // The two mark buttons are disabled but stay visible, since their labels also tell other
    // viewers the member's rank. The delete button carries no such information and is hidden.
    for (const engine::Ref<ZELText>* label : {&adminLabel, &coLeaderLabel})
        if (engine::GameObject* b = buttonOf(*label))
            if (auto* button = b->getComponent<ui::Button>()) button->interactable = false;
    if (engine::GameObject* b = buttonOf(deleteLabel)) b->setActive(false);
}

GenericListUI* ClanMemberItem::list() const { return dynamic_cast<GenericListUI*>(ownerUI.get()); }

void ClanMemberItem::onToggleAdminClicked() { toggle(true); }
void ClanMemberItem::onToggleCoLeaderClicked() { toggle(false); }

void ClanMemberItem::toggle(bool adminButton) {
    GenericListUI* l = list();
    const PlayerAttackComponent* me = ZELUtil::getPlayer(true);
    if (!l || !l->isInputable() || !me || !me->isClanLeader) return;
    NetworkCore* hub = const_cast<PlayerAttackComponent*>(me)->getNetworkCore();
    if (!hub) return;
    engine::Ref<ZELText>& label = adminButton ? adminLabel : coLeaderLabel;
    // Input goes off for the list, not just this row, so no second change can start from any row
    // while this one is pending.
    l->setInputable(false);
    const std::string before = textOf(label);
    setText(label, WAIT_TEXT);
    // The request carries both marks, so the one not clicked is sent with its present value. For a
    // member with isAdmin false and isCoLeader true, the admin button sends true and true, the
    // co-leader button false and false.
    const bool admin = adminButton ? !isAdmin : isAdmin;
    const bool coLeader = adminButton ? isCoLeader : !isCoLeader;
    hub->setClanMember(memberName, me->clan, admin, coLeader,
                       [self = engine::Ref<ClanMemberItem>(this), listRef = engine::Ref<GenericListUI>(l),
                        adminButton, before](bool, const gs::Object* answer) {
                           // The list is released before the row is tested; otherwise a row that
                           // vanished during the wait would leave the list blocked.
                           if (GenericListUI* shown = listRef.get()) shown->setInputable(true);
                           ClanMemberItem* row = self.get();
                           if (!row) return;
                           // The old text comes back first, which is all a failure needs. On
                           // success setAdmin or setCoLeader overwrites it with the new mark.
                           setText(adminButton ? row->adminLabel : row->coLeaderLabel, before);
                           if (!ClanMasterUI::answerStatus(answer)) return blockingMessage("somethingWrong");
                           if (adminButton) {
                               row->setAdmin(!row->isAdmin);
                               blockingMessage(row->isAdmin ? "nowIsClanAdmin" : "nowIsNotClanAdmin");
                           } else {
                               row->setCoLeader(!row->isCoLeader);
                               blockingMessage(row->isCoLeader ? "nowIsCoLeader" : "nowIsNotCoLeader");
                           }
                       });
}

void ClanMemberItem::onDeleteMemberClicked() {
    GenericListUI* l = list();
    const PlayerAttackComponent* me = ZELUtil::getPlayer(true);
    // Compared with toggle, this also requires the row's clan to be the leader's own before the
    // question is put.
    if (!l || !l->isInputable() || !me || !me->isClanLeader || clan != me->clan) return;
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    const std::string question = MessageUI::translateWithArg("sureToDeleteClanMember", memberName);
    util->showConfirmation(std::vector<std::string>{question}, [self = engine::Ref<ClanMemberItem>(this)] {
            // This runs when the question is answered, possibly much later, so row, list, player
            // and hub are all fetched again rather than captured as raw pointers.
            ClanMemberItem* row = self.get();
            GenericListUI* shown = row ? row->list() : nullptr;
            PlayerAttackComponent* p = ZELUtil::getPlayer(true);
            NetworkCore* hub = p ? p->getNetworkCore() : nullptr;
            if (!row || !shown || !hub) return;
            shown->setInputable(false);
            const std::string before = textOf(row->deleteLabel);
            setText(row->deleteLabel, WAIT_TEXT);
            hub->deleteClanMember(row->memberName, p->clan,
                                  [self, listRef = engine::Ref<GenericListUI>(shown), before](bool, const gs::Object* answer) {
                                      ClanMemberItem* r = self.get();
                                      if (GenericListUI* l2 = listRef.get()) l2->setInputable(true);
                                      if (!r) return;
                                      if (!ClanMasterUI::answerStatus(answer)) {
                                          // Only the failure path restores the label, because on
                                          // success the whole row goes away.
                                          setText(r->deleteLabel, before);
                                          return blockingMessage("somethingWrong");
                                      }
                                      r->transform().detach();
                                      r->engine().destroy(&r->gameObject());
                                  });
        }, nullptr).setBlocking(true);
}

void ClanMemberItem::onMemberInfoClicked() {
    GenericListUI* l = list();
    if (!l || !l->isInputable()) return;
    AbstractUI* clanScreen = l->previousUI.get();
    AbstractUI* below = clanScreen && AbstractUI::exists(clanScreen->previousUI) ? clanScreen->previousUI.get() : nullptr;
    // If the clan screen was opened from a profile, that profile is activated and closed first, so
    // the member's profile does not open on top of an older one.
    if (auto* profile = dynamic_cast<PlayerInfoUI*>(below)) {
        profile->activate();
        profile->closeAndReOpenPreviousUI();
    }
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    // Opening is put off until the closing above is done. The name is captured by value because
    // this row may no longer exist by then.
    util->invokeLater([name = memberName] {
        if (PlayerInfoUI* info = ZELUtil::findOrCreate<PlayerInfoUI>()) info->setPlayerName(name);
    });
}

// Button clicks arrive as message names. A name not listed here goes on to the base class, whose
// result is returned.
bool ClanMemberItem::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "onToggleAdminClicked") onToggleAdminClicked();
    else if (message == "onToggleCoLeaderClicked") onToggleCoLeaderClicked();
    else if (message == "onDeleteMemberClicked") onDeleteMemberClicked();
    else if (message == "onMemberInfoClicked") onMemberInfoClicked();
    else return GenericListItem::onMessage(message, arg);
    return true;
}

} // namespace game
