/*
 * Shows pages of offline messages or of friends, appended to one container and capped by dropping
 * rows from the top. start() settles the container and the friends list, then loadNextPage()
 * branches on showFriends: message rows are made when the server answers, while friend rows are
 * made at once from memory and get their notification settings later. Page requests turn input off
 * until their answer, and the callbacks first check that the screen still exists. reload() starts
 * over from page 0; the view switch, a search with matches, the less row and a changed friends
 * list all lead there.
 */
#include "social/Inbox.h"

#include "core/ZELUtil.h"
#include "economy/NamedWidgets.h"
#include "economy/PhoneAlert.h"
#include "ui/ZELText.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"
#include "social/PlayerRelationshipInteraction.h"
#include "ui/MessageUI.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include <ui/Controls.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace game {

namespace {

// Pads with zeros, so 7 gives "r00007" and names sort like their numbers up to 99999.
std::string rowName(std::size_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "r%05zu", n);
    return buf;
}

std::string lower(std::string s) {
    // The unsigned char parameter matters: std::tolower has undefined behaviour for a negative
    // char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

void later(std::function<void()> f) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->invokeLater(std::move(f));
}

void blockingMessage(const std::string& key, std::optional<std::string> arg = std::nullopt,
                     ZELUtil::Callback onClose = nullptr) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage({key}, std::move(onClose), true, true, std::move(arg));
}

void confirm(const std::vector<std::string>& txts, ZELUtil::Callback yes) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->showConfirmation(txts, std::move(yes), nullptr);
}

} // namespace

// ---- rows ----------------------------------------------------------------------------------------------

void AbstractInboxRow::remove() {
    transform().detach();
    engine().destroy(&gameObject());
}

Inbox* AbstractInboxRow::findInbox() { return ZELUtil::findOrCreate<Inbox>(); }

void InboxMoreRow::onMoreClicked() {
    Inbox* inbox = findInbox();
    if (!inbox || !inbox->isInputable()) return;
    moreButtonLabel = "Wait...";
    // The screen can close before the deferred call runs, so its existence is checked again there.
    // This row needs no cleanup of its own: placePagingRows() replaces it once the page is in.
    later([inbox = engine::Ref<Inbox>(inbox)] {
        if (AbstractUI::exists(engine::Ref<AbstractUI>(inbox.get()))) inbox->loadNextPage();
    });
}

// Does not step back one page: it rebuilds the list from the first page, which also clears
// rowsTrimmed and with it this row.
void InboxLessRow::onMoreClicked() {
    Inbox* inbox = findInbox();
    if (!inbox || !inbox->isInputable()) return;
    lessButtonLabel = "Wait...";
    later([inbox = engine::Ref<Inbox>(inbox)] {
        if (AbstractUI::exists(engine::Ref<AbstractUI>(inbox.get()))) inbox->reload();
    });
}

// ---- the screen ----------------------------------------------------------------------------------------

NetworkCore* Inbox::hub() const { return player ? player->getNetworkCore() : nullptr; }

void Inbox::start() {
    player = ZELUtil::getPlayer();
    PhoneAlert::setOn(false);
    if (!rowParent)
        if (ui::ScrollRect* list = findNamedUnder<ui::ScrollRect>(gameObject(), "RowList"))
            if (engine::Transform* content = list->gameObject().transform().find("Rows"))
                rowParent = engine::Ref<engine::GameObject>(&content->gameObject());
    // addRow() uses rowParent without a check, so one must exist before the first page loads.
    if (!rowParent) rowParent = engine::Ref<engine::GameObject>(&engine().createObject("Rows", &transform()));
    // Never left null, since loadFriendList() dereferences it; without a player it points to the
    // screen's own search list.
    friendNames = player ? &player->getFriendsList() : &searchedFriends;
    if (NetworkCore::isConnecting) return closeAndReOpenPreviousUI();
    if (NetworkCore* h = hub()) h->deleteActionMessage(0, nullptr);
    loadNextPage();
}

void Inbox::onEnable() {
    AbstractUI::onEnable();
    later([self = engine::Ref<Inbox>(this)] {
        if (self && !self->destroyed) self->showSearchControls();
    });
}

std::vector<engine::GameObject*> Inbox::rows() const {
    std::vector<engine::GameObject*> out;
    if (!rowParent) return out;
    for (engine::Transform* t : rowParent->transform().children()) out.push_back(&t->gameObject());
    return out;
}

// Builds the row from the template named after its class, or on a bare object if there is none. It
// goes to the end of the container unless first is set.
template <class Row>
Row* Inbox::addRow(const std::string& name, bool first) {
    Row* row = ZELUtil::instantiate<Row>(simpleClassName<Row>());
    if (!row) {
        engine::GameObject& o = engine().createObject(name);
        row = &o.addComponent<Row>();
    }
    row->gameObject().setName(name);
    row->transform().setParent(&rowParent->transform(), false);
    if (first) row->transform().setAsFirstSibling();
    return row;
}

// Drops the top row of that kind once the window holds more than maxRows of them.
template <class Row>
void Inbox::trimTop() {
    std::size_t count = 0;
    for (engine::GameObject* o : rows())
        if (o->getComponent<Row>()) ++count;
    if (count <= maxRows) return;
    rowsTrimmed = true;
    // The less row sits at the front and would hide the oldest data row from the check below.
    // placePagingRows() puts it back, because rowsTrimmed is now set.
    if (lessRow) lessRow->remove();
    lessRow.reset();
    std::vector<engine::GameObject*> now = rows();
    if (!now.empty())
        if (Row* top = now.front()->getComponent<Row>()) top->remove();
}

// Runs after a page's rows are added. The more row is made anew each time, since the old one would
// now stand above the new rows.
void Inbox::placePagingRows(bool more) {
    if (rowsTrimmed) {
        if (lessRow) lessRow->remove();
        lessRow = engine::Ref<InboxLessRow>(addRow<InboxLessRow>("less", true));
    }
    if (moreRow) moreRow->remove();
    moreRow.reset();
    if (more) moreRow = engine::Ref<InboxMoreRow>(addRow<InboxMoreRow>("more"));
}

void Inbox::loadNextPage() {
    if (NetworkCore::isConnecting) return closeAndReOpenPreviousUI();
    showSearchControls();
    if (showFriends == 1)
        loadFriendList();
    else
        requestMessages();
    // Raised after the request has taken the current value, so the first load asks for page 0 and
    // the next for page 1. The friends view pages by friendIndex instead.
    ++pageNumber;
}

void Inbox::requestMessages() {
    if (NetworkCore::isConnecting) return;
    NetworkCore* h = hub();
    if (!h) return;
    setInputable(false);
    h->getOfflineMessages(pageNumber, [self = engine::Ref<Inbox>(this)](bool timedOut, const gs::Object* answer) {
        if (!self || self->destroyed) {
            engine::Log::warning("stale getOfflineMessages call");
            return;
        }
        // A missing answer becomes an empty object, so input still comes back on and no rows are
        // added.
        self->onMessagesReceived(timedOut, answer ? *answer : gs::Object());
    });
}

void Inbox::onMessagesReceived(bool, const gs::Object& answer) {
    setInputable(true);
    std::size_t added = 0;
    for (std::size_t i = 0;; ++i) {
        const auto* entries = answer.getTextArray(std::to_string(i));
        if (!entries) break;
        // Counted before the record is read, so an unreadable entry in a full page does not hide
        // the more row.
        ++added;
        std::optional<InboxRecord> rec = NetworkSocial::readInboxRecord(*entries);
        if (!rec) continue;
        InboxRow* row = addRow<InboxRow>(rowName(static_cast<std::size_t>(messageRowCount)));
        row->id = rec->id;
        row->fromId = rec->fromId;
        row->subject = rec->subject;
        row->date = rec->date;
        row->type = rec->type;
        row->hasBeenRead = rec->hasBeenRead ? 1 : 0;
        row->variable = rec->variable;
        lastMessageRow = engine::Ref<InboxRow>(row);
        ++messageRowCount;
        trimTop<InboxRow>();
    }
    // A full page is taken to mean that more may follow. If the messages end exactly there, the
    // next page comes back empty and the more row goes.
    placePagingRows(added >= NetworkSocial::INBOX_PAGE_SIZE);
}

void Inbox::loadFriendList() {
    setInputable(false);
    std::vector<engine::Ref<InboxFriendRow>> made;
    std::vector<std::string> names;
    const std::vector<std::string>& list = *friendNames;
    // With 23 friends and a page size of 10, the pages cover 0 to 9, 10 to 19 and 20 to 22; end is
    // then 23 and no more row is offered.
    const std::size_t end = std::min(list.size(), friendIndex + friendsPageSize);
    for (std::size_t i = friendIndex; i < end; ++i) {
        InboxFriendRow* row = addRow<InboxFriendRow>(rowName(i));
        row->friendName = list[i];
        made.emplace_back(row);
        names.push_back(list[i]);
        lastFriendRow = engine::Ref<InboxFriendRow>(row);
        trimTop<InboxFriendRow>();
    }
    // If the list has shrunk below friendIndex, end is the smaller value, and the index must not
    // move back.
    friendIndex = std::max(friendIndex, end);
    NetworkCore* h = hub();
    // No request goes out on this path, so no callback would turn input on again.
    if (!lastFriendRow || !h) {
        setInputable(true);
        return;
    }
    h->getFriendPreference(names, [self = engine::Ref<Inbox>(this), made](bool, const gs::Object* answer) {
        if (!self || self->destroyed) {
            engine::Log::warning("stale getFriendPreference call");
            return;
        }
        for (std::size_t k = 0; k < made.size(); ++k) {
            // The answer is indexed by position in names, which matches made, so a row that has
            // gone is skipped without shifting k.
            if (!made[k]) continue;
            if (answer)
                if (auto pref = NetworkSocial::friendPreference(*answer, k)) {
                    made[k]->setLoginNotification(pref->first);
                    made[k]->setMessageNotification(pref->second);
                }
            // Set even when no preference came, so the row does not stay unready after a failed
            // request.
            made[k]->isReady = true;
        }
        self->setInputable(true);
    });
    placePagingRows(friendIndex < friendNames->size());
}

void Inbox::update() {
    // Only the player's own list is watched, not a search result, and a change waits until input
    // is back on.
    if (showFriends != 1 || !player || friendNames != &player->getFriendsList() || !isInputable()) return;
    if (player->getFriendsList() != listedFriends) reload();
}

void Inbox::reload() {
    pageNumber = 0;
    // update() compares against this copy; without refreshing it here, one change would cause a
    // reload again and again.
    if (player) listedFriends = player->getFriendsList();
    // rows() returns a separate vector, so detaching children does not disturb the loop.
    for (engine::GameObject* o : rows()) {
        o->transform().detach();
        engine().destroy(o);
    }
    messageRowCount = 0;
    friendIndex = 0;
    rowsTrimmed = false;
    lastMessageRow.reset();
    lastFriendRow.reset();
    // The loop above has already destroyed the paging rows; cleared references keep
    // placePagingRows() from removing them a second time.
    moreRow.reset();
    lessRow.reset();
    loadNextPage();
}

void Inbox::setFriendsButtonLabel(const std::string& text) {
    friendsButtonLabel = text;
    ui::Button* b = findNamedUnder<ui::Button>(gameObject(), "FriendsButton");
    if (ZELText* label = b ? b->gameObject().getComponentInChildren<ZELText>(true) : nullptr) label->setText(text);
}

void Inbox::onFriendsClicked() {
    if (!isInputable() || NetworkCore::isConnecting) return;
    setFriendsButtonLabel("Wait...");
    later([self = engine::Ref<Inbox>(this)] {
        if (!self || self->destroyed) return;
        self->showFriends = self->showFriends == 1 ? 0 : 1;
        // The label names the view a click leads to, not the one on screen.
        self->setFriendsButtonLabel(self->showFriends == 1 ? "Inbox" : "Friends");
        self->reload();
    });
}

void Inbox::onFriendsSearchClicked() {
    if (!isInputable()) return;
    const std::string s = trim(friendsSearchInput);
    // Matches any part of a name regardless of case: "AN" finds "Dana". An empty search matches
    // every name, so it lists all friends again.
    const std::string needle = lower(s);
    searchedFriends.clear();
    if (player)
        for (const std::string& name : player->getFriendsList())
            if (lower(name).find(needle) != std::string::npos) searchedFriends.push_back(name);
    friendNames = &searchedFriends;
    // Only a non-empty search without a match goes on, to offer a friend request to that name.
    if (!searchedFriends.empty() || s.empty()) return reload();
    auto& sent = PlayerRelationshipInteraction::sentFriendRequestsTo;
    if (std::find(sent.begin(), sent.end(), s) != sent.end()) return blockingMessage("friendRequestAlreadySent");
    // Three steps follow, each started by the one before: the player agrees, the server confirms
    // the name, and the request is sent. Input is off during both server calls. hub() is asked
    // again before the second call, so no hub pointer is kept across the wait.
    confirm({MessageUI::translateWithArg("wannaAddAsFriend", s)}, [self = engine::Ref<Inbox>(this), s] {
        NetworkCore* h = self ? self->hub() : nullptr;
        if (!h) return;
        self->setInputable(false);
        h->checkUserNameCaseInsensitive(s, [self, s](bool, const gs::Object* answer) {
            if (!self || self->destroyed) return;
            self->setInputable(true);
            // No answer is treated like an unknown name: the player is offered an invitation
            // instead.
            if (!answer || !answer->getBool("exist").value_or(false)) {
                confirm({"noSuchPlayerInvite"}, [] { PlatformServices::inviteFriends(MessageUI::translate("inviteFriends")); });
                return;
            }
            NetworkCore* h2 = self->hub();
            if (!h2) return;
            self->setInputable(false);
            h2->sendFriendRequest(s, [self, s](bool, const gs::Object* answer) {
                if (!self || self->destroyed) return;
                self->setInputable(true);
                if (!PlayerRelationshipInteraction::isRequestAccepted(answer)) return blockingMessage("somethingWentWrong");
                blockingMessage("friendRequestSent", s);
                // Noted only after the server accepted, so a failed request can be tried again.
                PlayerRelationshipInteraction::sentFriendRequestsTo.push_back(s);
            });
        });
    });
}

void Inbox::showSearchControls() {
    searchControlsShown = showFriends == 1;
    for (const char* name : {"FriendsSearchInput", "FriendsSearchButton"})
        if (engine::Transform* t = transform().find(std::string("Panel/") + name)) t->gameObject().setActive(searchControlsShown);
}

bool Inbox::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "onCancelClicked") {
        onCancelClicked();
    } else if (message == "onFriendsClicked") {
        onFriendsClicked();
    } else if (message == "onFriendsSearchClicked") {
        // The search reads friendsSearchInput, so the field's text has to be copied first. Without
        // the widget, the earlier value is used.
        if (ui::InputField* field = findNamedUnder<ui::InputField>(gameObject(), "FriendsSearchInput"))
            friendsSearchInput = field->text();
        onFriendsSearchClicked();
    } else {
        return AbstractUI::onMessage(message, arg);
    }
    return true;
}

void Inbox::onCancelClicked() {
    // Closing is refused only in network mode, once connected, while input is off, as during a
    // page request.
    if (NetworkCore::isConnecting || !NetworkCore::isNetworkMode || isInputable()) closeAndReOpenPreviousUI();
}

} // namespace game
