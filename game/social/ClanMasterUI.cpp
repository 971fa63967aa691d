// The clan screen: founding, the clan's texts and numbers, deleting it, the shout-out and the member list.

#include "social/ClanMasterUI.h"

#include "core/InfirmaryInitializer.h"
#include "core/QuestInitializer.h"
#include "core/TextUnits.h"
#include "core/ZELUtil.h"
#include "economy/NamedWidgets.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "social/ClanBadge.h"
#include "social/ClanMemberItem.h"
#include "social/Composer.h"
#include "ui/ZELText.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Scene.h>
#include <ui/Controls.h>

namespace game {

namespace {

constexpr const char* SPACES = " \t\r\n\v\f";

// White space only gives an empty text, so blanks around a name or description do not count
// towards the minimum lengths.
std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(SPACES);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(SPACES);
    return std::string(text.substr(first, last - first + 1));
}

// Characters as the player counts them, not bytes.
std::size_t length(std::string_view text) { return toCodePoints(text).size(); }

void show(const engine::Ref<engine::GameObject>& object, bool on) {
    if (engine::GameObject* o = object.get()) o->setActive(on);
}
void enable(const engine::Ref<ui::InputField>& field, bool on) {
    if (ui::InputField* f = field.get()) f->interactable = on;
}
std::string textOf(const engine::Ref<ui::InputField>& field) {
    const ui::InputField* f = field.get();
    return f ? f->text() : std::string();
}
// Texts of players and of the server are shown as written, never as keys or markup.
void setLiteral(const engine::Ref<ZELText>& label, const std::string& text) {
    if (ZELText* t = label.get()) t->setLiteralText(ZELUtil::neutralizeMarkup(text, true));
}

void blockingMessage(const std::string& key) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage(key, true);
}

NetworkCore* playerHub() {
    PlayerAttackComponent* p = ZELUtil::getPlayer(true);
    return p ? p->getNetworkCore() : nullptr;
}

// Without an active scene the result is nullopt, which closeScreen() hands on to save() as it is.
std::optional<std::string> activeSceneName(engine::Engine& e) {
    const engine::Scene* scene = e.scenes().activeScene();
    return scene ? std::optional<std::string>(scene->name()) : std::nullopt;
}

// Returns the object that carries the button, so show() can hide it as a whole. A button that is
// not found gives an empty Ref, which show() passes over.
engine::Ref<engine::GameObject> buttonObject(engine::GameObject& root, std::string_view name) {
    ui::Button* b = findNamedUnder<ui::Button>(root, name);
    return engine::Ref<engine::GameObject>(b ? &b->gameObject() : nullptr);
}

// The badge is dropped from the player before its object is destroyed. A player who carries none
// is left alone.
void dropBadge(PlayerAttackComponent& player) {
    if (ClanBadge* badge = player.getItemOfType<ClanBadge>()) {
        badge->drop(false, true);
        player.engine().destroy(&badge->gameObject());
    }
}

} // namespace

// No answer, an answer without "status" and a false one all count as a refusal.
bool ClanMasterUI::answerStatus(const gs::Object* answer) { return answer && answer->getBool("status").value_or(false); }

// Searches only under this screen's own object, so widgets of the same name on another clan screen
// are not picked up. It has to run before the Refs are used.
void ClanMasterUI::bindWidgets() {
    engine::GameObject& root = gameObject();
    descriptionInput = findNamedUnder<ui::InputField>(root, "ClanDescInput");
    nameInput = findNamedUnder<ui::InputField>(root, "ClanNameInput");
    previewLabel = findNamedUnder<ZELText>(root, "AboutPreview");
    membersButton = buttonObject(root, "MembersButton");
    deleteButton = buttonObject(root, "DeleteClanButton");
    saveButton = buttonObject(root, SAVE_BUTTON);
    beatdownsLabel = findNamedUnder<ZELText>(root, "ClanBeatdownsLabel");
    winsLabel = findNamedUnder<ZELText>(root, "ClanWinsLabel");
    ownerLabel = findNamedUnder<ZELText>(root, "ClanOwnerLabel");
    shoutOutButton = buttonObject(root, "ClanShoutOutButton");
}

// The clan name decides the mode and so must be set before this runs. Empty means founding: the
// fields stay open and nothing is asked of the server. Otherwise the clan is loaded, with the
// screen locked until the answer is in.
void ClanMasterUI::start() {
    bindWidgets();
    if (ui::InputField* f = nameInput.get()) f->setText(clan);
    if (!clan.empty()) {
        setInputable(false);
        if (ZELText* t = previewLabel.get()) t->setText("Loading...");
        if (NetworkCore* hub = playerHub()) {
            hub->getClan(clan, [self = engine::Ref<ClanMasterUI>(this)](bool, const gs::Object* answer) {
                ClanMasterUI* screen = self.get();
                // The answer can come after the screen was closed; it is then dropped without
                // touching a widget.
                if (!screen || screen->destroyed) return;
                screen->setInputable(true);
                if (answer) screen->onClanInfo(*answer);
            });
        }
    }
    // Until the server's answer has set the owner, this leaves the members, delete and shout-out
    // buttons hidden. onClanInfo() calls it again once the owner is known.
    refreshButtons();
}

// The label of this screen's own save button: another clan screen may hold one of the same name.
void ClanMasterUI::setSaveLabel(const std::string& text) {
    engine::GameObject* button = saveButton.get();
    if (ZELText* label = button ? button->getComponentInChildren<ZELText>(true) : nullptr) label->setText(text);
}

// Hides the three buttons first and then shows those that fit the current state, so it can be
// called after each change. The leader of "Wolves" gets all three on the screen of "Wolves"; on
// that of "Bears" only the member list, with the description fixed. Inputs are only switched off
// here, not on again.
void ClanMasterUI::refreshButtons() {
    show(membersButton, false);
    show(deleteButton, false);
    show(shoutOutButton, false);
    const PlayerAttackComponent* me = ZELUtil::getPlayer(true);
    const bool leader = me && me->isClanLeader;
    if (!clan.empty()) {
        if (!leader) show(saveButton, false);
        enable(nameInput, false);
    }
    if (!owner || clan.empty()) return;
    show(membersButton, true);
    if (leader && me && clan == me->clan) {
        show(deleteButton, true);
        show(shoutOutButton, true);
    } else {
        enable(descriptionInput, false);
    }
}

void ClanMasterUI::update() {
    const std::string preview = trim(textOf(descriptionInput));
    // A blank field leaves the label alone, so "Loading..." stays until there is a text to
    // preview.
    if (!preview.empty()) setLiteral(previewLabel, preview);
}

void ClanMasterUI::onClanInfo(const gs::Object& answer) {
    // A description in the answer is the sign that the clan exists; an answer without one is
    // treated as a deleted clan below.
    if (const std::string* description = answer.getText("description")) {
        if (ui::InputField* f = descriptionInput.get()) f->setText(*description);
        if (ZELText* t = beatdownsLabel.get()) t->setText(std::to_string(answer.getInt("beatdowns").value_or(0)));
        if (ZELText* t = winsLabel.get()) t->setText(std::to_string(answer.getInt("wins").value_or(0)));
        const std::string* leader = answer.getText("owner");
        // An empty owner is not the same as none: it tells refreshButtons() that the answer has
        // come, so the member list is offered even if the server named nobody.
        owner = leader ? *leader : std::string();
        setLiteral(ownerLabel, *owner);
        refreshButtons();
        return;
    }
    PlayerAttackComponent* me = ZELUtil::getPlayer(true);
    // If the vanished clan is the player's own, the membership has to go too. For a foreign clan
    // only the text changes.
    if (me && !clan.empty() && clan == me->clan) return onOwnClanGone();
    if (ui::InputField* f = descriptionInput.get()) f->setText(DELETED_TEXT);
}

void ClanMasterUI::onOwnClanGone() {
    PlayerAttackComponent* me = ZELUtil::getPlayer(true);
    if (!me) return;
    // The badge is removed only when quitClan() reports back. That step does not depend on the
    // screen, so it also happens if the screen was closed in the meantime.
    me->quitClan([self = engine::Ref<ClanMasterUI>(this)] {
        if (PlayerAttackComponent* p = ZELUtil::getPlayer(true)) dropBadge(*p);
        if (ClanMasterUI* screen = self.get(); screen && !screen->destroyed) screen->closeScreen();
    });
}

// Gives the message key of the first broken rule, or nullopt if the texts pass. It expects trimmed
// texts. The order picks the message: a name that is both too short and a swear word is reported
// as "badClanName".
std::optional<std::string> ClanMasterUI::checkTexts(const std::string& name, const std::string& description) {
    if (length(name) < MIN_NAME_LENGTH) return "badClanName";
    if (!ZELUtil::isAllowedText(name)) return "alphaNumOnly";
    if (length(description) < MIN_DESCRIPTION_LENGTH) return "badClanDesc";
    if (!ZELUtil::isAllowedText(description)) return "alphaNumOnly";
    if (ZELUtil::containsBadWords(description) || ZELUtil::containsBadWords(name)) return "noSwearing";
    return std::nullopt;
}

void ClanMasterUI::onSaveClicked() {
    if (!isInputable()) return;
    const std::string name = trim(textOf(nameInput));
    const std::string description = trim(textOf(descriptionInput));
    if (auto refusal = checkTexts(name, description)) return blockingMessage(*refusal);
    NetworkCore* hub = playerHub();
    if (!hub) return;
    setInputable(false);
    setSaveLabel("Saving...");
    // The name travels with the request, so onSaved() takes over exactly what was sent and does
    // not read the field again.
    hub->saveClan(name, description, [self = engine::Ref<ClanMasterUI>(this), name](bool, const gs::Object* answer) {
        ClanMasterUI* screen = self.get();
        if (!screen || screen->destroyed) return;
        screen->onSaved(name, answer);
    });
}

void ClanMasterUI::onSaved(const std::string& name, const gs::Object* answer) {
    setInputable(true);
    setSaveLabel("Save");
    // Zero and above mean saved, and so does an answer without "res". No answer at all also reads
    // as 0, which is why the second check below tests the pointer too.
    const std::int32_t res = answer ? answer->getInt("res").value_or(0) : 0;
    if (res == -1) return blockingMessage("clanNameUsed");
    // Any other refusal of the server (no right, texts too long) is not a saved clan.
    if (!answer || res < 0) return blockingMessage("somethingWrong");
    blockingMessage("done");
    PlayerAttackComponent* me = ZELUtil::getPlayer(true);
    if (!me) return;
    // Screen and player are both updated before refreshButtons(), which compares the two clan
    // names and reads isClanLeader; earlier, the new leader would not get the delete and shout-out
    // buttons. Publishing comes last so that it carries the finished state.
    clan = name;
    owner = me->nickName;
    me->clan = name;
    me->isClanAdmin = true;
    me->isClanLeader = true;
    setLiteral(ownerLabel, *owner);
    refreshButtons();
    if (NetworkCore* hub = me->getNetworkCore()) hub->publishPlayerState();
}

void ClanMasterUI::onDeleteClanClicked() {
    if (!isInputable()) return;
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    util->showConfirmation(std::string("sureToDeleteClan"), [self = engine::Ref<ClanMasterUI>(this)] {
            ClanMasterUI* screen = self.get();
            PlayerAttackComponent* me = ZELUtil::getPlayer(true);
            NetworkCore* hub = playerHub();
            // Screen, player and hub are looked up when the player confirms, not when the question
            // is opened, since each may be gone by then.
            if (!screen || screen->destroyed || !me || !hub) return;
            screen->setInputable(false);
            hub->deleteClan(me->clan, [self](bool, const gs::Object* answer) {
                ClanMasterUI* s = self.get();
                if (!s || s->destroyed) return;
                s->setInputable(true);
                // Only the server's word removes the clan here.
                if (!answerStatus(answer)) return blockingMessage("somethingWrong");
                // The clan is cleared before the screen closes because closeScreen() may save the
                // player; in the other order the save would still hold the deleted clan.
                if (PlayerAttackComponent* p = ZELUtil::getPlayer(true)) p->clearClan();
                s->closeScreen();
                const auto* setup = ZELUtil::findOrCreate<QuestInitializer>();
                // A player who deletes the clan while in a war room is sent to the home base;
                // elsewhere the player stays put.
                if (setup && setup->isWarRoom) {
                    if (PlayerAttackComponent* p = ZELUtil::getPlayer(true))
                        p->gotoLevel(true, InfirmaryInitializer::HOME_BASE_SCENE);
                }
            });
        }, nullptr).setBlocking(true);
}

void ClanMasterUI::onShoutOutClicked() {
    if (Composer* composer = ZELUtil::findOrCreate<Composer>()) {
        // Nothing is sent from here: the Composer opens with the clan's name as recipient, and the
        // flag set next marks its message as one to the clan.
        composer->setRecipient(clan, std::nullopt, std::nullopt, true);
        composer->isClanMsg = true;
    }
}

void ClanMasterUI::onCloseClicked() {
    // The lock holds back the player's click only. Code that has finished its work calls
    // closeScreen() directly.
    if (!isInputable()) return;
    closeScreen();
}

void ClanMasterUI::closeScreen() {
    ZELUtil::setPlayerControlsEnabled(true);
    playCloseSound();
    // Read before the close, while the object is surely still there. Screens with another object
    // name, such as ClanBadgeUI, close without saving.
    const bool saveOnClose = gameObject().name() == "ClanMasterUI";
    closeAndReOpenPreviousUI();
    PlayerAttackComponent* me = ZELUtil::getPlayer(true);
    // Only the clan's owner is saved here; an owner not yet known, as when founding was broken
    // off, skips it.
    if (saveOnClose && me && owner && *owner == me->nickName) me->save(activeSceneName(engine()), nullptr);
}

// ---- member list

void ClanMasterUI::onMembersClicked() {
    if (!isInputable()) return;
    auto* list = ZELUtil::findOrCreate<GenericListUI>("GenericListUI");
    if (!list) return;
    // The list fetches its pages through this hook. It holds a Ref to this screen, so a page asked
    // for after the screen is gone does nothing.
    list->getItems = [self = engine::Ref<ClanMasterUI>(this)](GenericListUI::ItemsCallback callback, int page,
                                                             GenericListUI* listUI) {
        if (ClanMasterUI* screen = self.get()) screen->getItems(std::move(callback), page, listUI);
    };
}

void ClanMasterUI::getItems(GenericListUI::ItemsCallback callback, int page, GenericListUI* list) {
    // A locked list is still waiting for an earlier page, so a second request is not started.
    if (!list || !list->isInputable() || clan.empty()) return;
    NetworkCore* hub = playerHub();
    if (!hub) return;
    list->setTitle("Loading...");
    list->setInputable(false);
    // The clan name is copied and the list held by Ref, so the answer can be handled even when
    // this screen no longer exists.
    hub->getClanMembers(clan, page, [listRef = engine::Ref<GenericListUI>(list), clanName = clan,
                                     callback = std::move(callback)](bool, const gs::Object* answer) {
        GenericListUI* l = listRef.get();
        if (!l) return;
        l->setInputable(true);
        const auto* members = answer ? answer->getTextArray("members") : nullptr;
        const auto* admins = answer ? answer->getBoolArray("membersAdmin") : nullptr;
        const auto* coLeaders = answer ? answer->getBoolArray("membersCoLeader") : nullptr;
        std::vector<GenericListItem*> rows;
        // Without an answer or a "members" array the loop does not run, yet the callback still
        // gets its empty row list and the title leaves "Loading...".
        for (std::size_t i = 0; members && i < members->size(); ++i) {
            auto* row = ZELUtil::instantiate<ClanMemberItem>("ClanMemberItem");
            if (!row) continue;
            row->clan = clanName;
            row->setMemberName((*members)[i]);
            // The three arrays belong together by index, and a short or missing flag array counts
            // as false: with three members and two admin flags, the third member is shown as no
            // admin.
            row->setAdmin(admins && i < admins->size() && (*admins)[i]);
            row->setCoLeader(coLeaders && i < coLeaders->size() && (*coLeaders)[i]);
            row->setOwnerUI(l);
            rows.push_back(row);
        }
        l->setTitle("Clan Members");
        callback(rows);
    });
}

// ClanBadgeUI passes on what it does not handle itself, so members, shout-out and close clicks
// from that view also arrive here.
bool ClanMasterUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "onSaveClicked") onSaveClicked();
    else if (message == "onMembersClicked") onMembersClicked();
    else if (message == "onShoutOutClicked") onShoutOutClicked();
    else if (message == "onDeleteClanClicked") onDeleteClanClicked();
    else if (message == "onCloseClicked") onCloseClicked();
    else return AbstractUI::onMessage(message, arg);
    return true;
}

} // namespace game
