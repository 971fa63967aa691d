/*
 * Turns the use of an inventory item into a list of settings: music, sound, party, password and
 * graphics. A list gets its rows from a getItems function set right after it is created, and each
 * row carries the handler for its press. Handlers run long after they are made, so they hold
 * engine::Ref values to the item, row or list and test them first. Music and sound act at once and
 * relabel their row, while party and graphics changes ask for confirmation. Party and password
 * changes go out through the player's NetworkCore.
 */
#include "ui/MySettings.h"

#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"
#include "ui/GenericListUI.h"
#include "ui/LabelListItem.h"
#include "ui/MessageUI.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/world/Media.h"
#include "ui/Controls.h"

namespace game {

namespace {

// For " ab c\n" the first kept index is 1 and the last is 4, which gives the four characters "ab
// c". Inner blanks stay, and a text of nothing but blanks gives an empty string.
std::string trimmedBlanks(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

ButtonListItem* buttonRow(const char* templateName, GenericListUI* list) {
    auto* row = ZELUtil::instantiate<ButtonListItem>(templateName);
    // The owner is set here for every button row. A missing template gives null, and callers then
    // leave out that row and go on with the rest.
    if (row) row->setOwnerUI(list);
    return row;
}

// Takes a null player, so callers need to test only the result.
NetworkCore* hubOf(PlayerAttackComponent* player) { return player ? player->getNetworkCore() : nullptr; }

} // namespace

bool MySettings::pickUp(AttackComponent& fighter) {
    auto* player = dynamic_cast<PlayerAttackComponent*>(&fighter);
    if (!player) return false;
    // Set ahead of the base pick-up to this object, then moved to the held stack below when the
    // two were merged. The name is copied beforehand because the lookup of that stack needs it.
    player->mySettings = engine::Ref<VorlikItem>(this);
    const std::string kind = name();
    const bool taken = GroupedItem::pickUp(fighter);
    // A merged pick-up leaves this object to go; the player keeps the stack it joined.
    if (taken && !player->holdsItem(*this))
        if (auto* held = dynamic_cast<MySettings*>(player->getItemByName(kind))) player->mySettings = engine::Ref<VorlikItem>(held);
    return taken;
}

GenericListUI* MySettings::openList() {
    auto* list = ZELUtil::instantiate<GenericListUI>("GenericListUI");
    if (!list) {
        engine::Log::warning("GenericListUI is missing");
        return nullptr;
    }
    // Remembers the list opened last; manageParty opens its list through here too and so replaces
    // the reference.
    settingsListUI = engine::Ref<GenericListUI>(list);
    // Both users of this list ignore the page number and hand over all rows in one call.
    list->disablePaging = true;
    return list;
}

bool MySettings::onInventoryUse(AttackComponent& user) {
    (void)user;
    GenericListUI* list = openList();
    // The result is true whether or not the list could be opened.
    if (!list) return true;
    engine::Ref<MySettings> self(this);
    list->getItems = [self](GenericListUI::ItemsCallback callback, int page, GenericListUI* l) {
        if (MySettings* s = self.get()) s->getItems(callback, page, l);
    };
    return true;
}

void MySettings::getItems(const std::function<void(const std::vector<GenericListItem*>&)>& callback, int page,
                          GenericListUI* list) {
    (void)page;
    // While the list takes no input, nothing is built and the callback is not called.
    if (!list || !list->isInputable()) return;
    engine::Ref<MySettings> self(this);
    const engine::Ref<GenericListUI> listRef(list);
    std::vector<GenericListItem*> rows;
    if (ButtonListItem* music = buttonRow("ButtonListItem", list)) {
        setMusicButton(*music);
        rows.push_back(music);
    }
    if (ButtonListItem* sound = buttonRow("ButtonListItem", list)) {
        setSoundButton(*sound);
        rows.push_back(sound);
    }
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    // The party row appears only with a known, non-empty leader name. The leader gets the member
    // list, anybody else the way out.
    if (player && player->partLeader && !player->partLeader->empty()) {
        if (ButtonListItem* party = buttonRow("ButtonListItem", list)) {
            if (*player->partLeader == player->nickName) {
                party->setLabel("Manage Party", [self] {
                    if (MySettings* s = self.get()) s->manageParty();
                });
            } else {
                party->setLabel("Leave Party", [self] {
                    if (MySettings* s = self.get()) s->leaveParty();
                });
            }
            rows.push_back(party);
        }
    }
    if (ButtonListItem* password = buttonRow("ButtonListItem", list)) {
        password->setLabel("Change Password", [self] {
            if (MySettings* s = self.get()) s->changePassword();
        });
        rows.push_back(password);
    }
    if (ButtonListItem* graphics = buttonRow("ButtonListItem", list)) {
        graphics->setLabel("Change GFX Settings", [self] {
            if (MySettings* s = self.get()) s->changeGraphics();
        });
        rows.push_back(graphics);
    }
    list->setXSpacing(80);
    list->setYPadding(40);
    list->setTitle("My Settings");
    // Called even when templates were missing, with whatever rows could be made.
    if (callback) callback(rows);
}

void MySettings::setMusicButton(ButtonListItem& row) {
    ZELUtil* util = ZELUtil::getInstance();
    engine::AudioSource* music = util ? util->getMusicSource() : nullptr;
    // The label tells the present state and not what a press will do. Without a music source the
    // row reads "Music On".
    const bool off = music && music->volume == 0;
    engine::Ref<MySettings> self(this);
    engine::Ref<ButtonListItem> rowRef(&row);
    row.setLabel(off ? "Music Off" : "Music On", [self, rowRef] {
        MySettings* s = self.get();
        ButtonListItem* r = rowRef.get();
        if (s && r) s->toggleMusic(*r);
    });
}

void MySettings::toggleMusic(ButtonListItem& row) {
    ZELUtil* util = ZELUtil::getInstance();
    engine::AudioSource* music = util ? util->getMusicSource() : nullptr;
    // Switches between silence and full volume: 0.4 becomes 0 and then 1, as the earlier level is
    // not remembered.
    if (music) music->volume = music->volume == 0 ? 1.0f : 0.0f;
    setMusicButton(row);
    // Has to follow the flip, because the flag mirrors the new volume. Without a music source it
    // is false.
    if (util) util->forceMusicOff = music && music->volume == 0;
}

void MySettings::setSoundButton(ButtonListItem& row) {
    // This is the volume of the listener, separate from that of the music source, so the music row
    // can read "Music On" while all sound is off.
    const bool off = engine::AudioListener::volume() == 0;
    engine::Ref<MySettings> self(this);
    engine::Ref<ButtonListItem> rowRef(&row);
    row.setLabel(off ? "All Sound Off" : "All Sound On", [self, rowRef] {
        MySettings* s = self.get();
        ButtonListItem* r = rowRef.get();
        if (s && r) s->toggleSound(*r);
    });
}

void MySettings::toggleSound(ButtonListItem& row) {
    engine::AudioListener::setVolume(engine::AudioListener::volume() == 0 ? 1.0f : 0.0f);
    setSoundButton(row);
}

void MySettings::changeGraphics() {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    // Copied into a local so that the decline handler closes the list that was current when the
    // question was asked, even if the member has changed since.
    const engine::Ref<GenericListUI> list = settingsListUI;
    util->showConfirmation(
        "changeGFXPrompt",
        [] {
            ZELUtil::clearSavedQuality();
            // Quitting is the callback of the message, so the program ends after the player has
            // confirmed it and not with the first answer.
            if (ZELUtil* u = ZELUtil::getInstance())
                u->showMessage("doneGFXPrompt", [] { engine::Engine::current().quit(); }, true, false);
        },
        [list] {
            if (GenericListUI* l = list.get()) l->closeAndReOpenPreviousUI();
        });
}

void MySettings::manageParty() {
    GenericListUI* list = openList();
    if (!list) return;
    engine::Ref<MySettings> self(this);
    list->getItems = [self](GenericListUI::ItemsCallback callback, int page, GenericListUI* l) {
        if (MySettings* s = self.get()) s->getPartyMembers(callback, page, l);
    };
}

void MySettings::getPartyMembers(const std::function<void(const std::vector<GenericListItem*>&)>& callback, int page,
                                 GenericListUI* list) {
    (void)page;
    if (!list || !list->isInputable()) return;
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    // An absent member list means no party and gives the title "partyOver" without rows. A list
    // that is present but empty still counts as a party.
    const bool inParty = player && player->partyMembers.has_value();
    std::vector<GenericListItem*> rows;
    const engine::Ref<GenericListUI> listRef(list);
    if (inParty) {
        for (const std::string& member : *player->partyMembers) {
            ButtonListItem* row = buttonRow("ButtonListItem2", list);
            if (!row) continue;
            // Names are the players' own: shown as written, their markup made plain text.
            const std::string label =
                "[DF013A]" + MessageUI::translate("Remove") + "[-] - " + ZELUtil::neutralizeMarkup(member);
            // The handlers keep their own copy of the plain name. The label is altered for display
            // and could not be sent, and partyMembers may have changed by the time the question is
            // answered.
            row->setLabel(label, [member, listRef] {
                ZELUtil* util = ZELUtil::getInstance();
                if (!util) return;
                util->showConfirmation(
                    "areyousure",
                    [member, listRef] {
                        // Player and hub are looked up again at this moment, as both may have
                        // changed while the question was open.
                        if (NetworkCore* hub = hubOf(ZELUtil::getPlayer(true))) hub->removePartyMember(member);
                        if (ZELUtil* u = ZELUtil::getInstance())
                            u->invokeLater([listRef] {
                                if (GenericListUI* l = listRef.get()) l->loadFirstPage();
                            }, PARTY_RELOAD_SECONDS);
                    },
                    nullptr);
            });
            rows.push_back(row);
        }
    }
    list->setYPadding(40);
    list->setTitle(inParty ? "Manage Party" : "partyOver");
    if (callback) callback(rows);
}

void MySettings::leaveParty() {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    util->showConfirmation(
        "areyousure",
        [] {
            PlayerAttackComponent* player = ZELUtil::getPlayer(true);
            // Leaving is the same request the leader uses for removal, made with the player's own
            // name. A hub can only come from a player, so the name is read only when there is one.
            if (NetworkCore* hub = hubOf(player)) hub->removePartyMember(player->nickName);
            AbstractUI::backToInteractionUI();
        },
        nullptr);
}

void MySettings::changePassword() {
    auto* form = ZELUtil::instantiate<GenericListUI>("GenericListUI");
    if (!form) {
        engine::Log::warning("GenericListUI is missing");
        return;
    }
    // The row is created inside getItems, but the Save handler is made separately. Both share this
    // cell: it is empty until the row exists, in which case Save does nothing, and rebuilding the
    // rows puts the new one in.
    auto input = std::make_shared<engine::Ref<InputAndPreviewListItem>>();
    form->getItems = [input](GenericListUI::ItemsCallback callback, int, GenericListUI* list) {
        std::vector<GenericListItem*> rows;
        if (auto* label = ZELUtil::instantiate<LabelListItem>(LabelListItem::TEMPLATE)) {
            label->setText(MessageUI::translateWithArg("choosePassword", std::nullopt));
            label->gameObject().setName("0");
            label->setOwnerUI(list);
            rows.push_back(label);
        }
        if (auto* row = ZELUtil::instantiate<InputAndPreviewListItem>(InputAndPreviewListItem::TEMPLATE)) {
            row->setOwnerUI(list);
            row->setCharacterLimit(PASSWORD_LIMIT);
            // A password is typed masked: the preview shows stars, never the text.
            row->setMasked(true);
            *input = engine::Ref<InputAndPreviewListItem>(row);
            rows.push_back(row);
        }
        if (callback) callback(rows);
    };
    form->disablePaging = true;
    form->setTitle("Change Password");
    const engine::Ref<GenericListUI> formRef(form);
    form->setActionButton("Save", [formRef, input] {
        GenericListUI* f = formRef.get();
        InputAndPreviewListItem* row = input->get();
        if (!f || !row) return;
        std::string password = trimmedBlanks(row->getInputText());
        // The typed text leaves the form as soon as it is taken.
        if (ui::InputField* field = row->input.get()) field->setText({});
        ZELUtil* util = ZELUtil::getInstance();
        // The field has been emptied by now, so after any refusal below the player types the
        // password again.
        if (!ZELUtil::isAllowedText(password)) {
            if (util) util->showMessage("alphaNumOnly", true);
            return;
        }
        NetworkCore* hub = hubOf(ZELUtil::getPlayer(true));
        if (!hub) {
            if (util) util->showMessage("choosePassword", true);
            return;
        }
        // Input is switched off before the request goes out. In the other order an answer
        // delivered at once would switch it on, only for this line to turn it off for good.
        f->setInputable(false);
        hub->changePassword(std::move(password), [formRef](bool timedOut, const gs::Object* answer) {
            // The form may have been closed while the answer was on its way; then there is nothing
            // left to update.
            GenericListUI* form = formRef.get();
            if (!form) return;
            // Comes before the result is examined, so a failed attempt leaves a usable form. It
            // also has to precede the close, which the base refuses while input is off.
            form->setInputable(true);
            // A timeout, no answer, a missing "status" and a false one all count as refusal; only
            // an explicit true is taken as success.
            const bool accepted = !timedOut && answer && answer->getBool("status").value_or(false);
            if (!accepted) {
                if (ZELUtil* u = ZELUtil::getInstance()) u->showMessage("choosePassword", true);
                return;
            }
            form->closeAndReOpenPreviousUI();
            // Reached only after an accepted change, so failed attempts are not logged as events.
            PlatformServices::logEvent("changePassword");
        });
    });
}

} // namespace game
