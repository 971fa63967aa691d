#pragma once
// The inbox: offline messages and the friends list, paged into a window of rows, and the rows themselves.

#include "net/NetworkSocial.h"
#include "ui/AbstractUI.h"
#include "ui/GenericListUI.h"

#include <engine/Ref.h>

#include <cstdint>
#include <string>
#include <vector>

namespace game {

class Inbox;
class PlayerAttackComponent;

// Every row of the inbox.
class AbstractInboxRow : public ZELObject {
public:
    bool destroyed = false;
    // Leaves the container at once (so it no longer counts among its children), then goes.
    void remove();
    void onDestroy() override { destroyed = true; }
protected:
    Inbox* findInbox();
    // The template's widgets, found by name under the row; rows made without a template have none.
    void showText(std::string_view widget, const std::string& text, bool literal = false);
    void showButtonText(std::string_view button, const std::string& text);
    void showWidget(std::string_view widget, bool shown);
};

class InboxMoreRow : public AbstractInboxRow {
public:
    std::string moreButtonLabel;
    void onMoreClicked();
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<InboxMoreRow>& s) { s.field("moreButtonLabel", &InboxMoreRow::moreButtonLabel); }
};

class InboxLessRow : public AbstractInboxRow {
public:
    std::string lessButtonLabel;
    void onMoreClicked();
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<InboxLessRow>& s) { s.field("lessButtonLabel", &InboxLessRow::lessButtonLabel); }
};

class InboxFriendRow : public AbstractInboxRow {
public:
    std::string friendLabel;
    bool loginNotificationCheckbox = false, messageNotificationCheckbox = false;
    std::string deleteLabel;
    std::string friendName;
    std::int32_t loginNotification = 0, messageNotification = 0;
    bool isReady = false;

    void onEnable() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    void setLoginNotification(std::int32_t value);
    void setMessageNotification(std::int32_t value);
    // The check boxes' change handlers (the box already shows its new state).
    void OnLoginNotificationChecked();
    void OnMessageNotificationChecked();
    void setFriendPreference();
    void onDeleteClicked();
    void deleteFriend();
    // The friend's profile.
    void onInfoClicked();
    // The friend actions list over the inbox, and its rows (the same for every page).
    void onActionClicked();
    void getItems(GenericListUI::ItemsCallback callback, int page, GenericListUI* list);
    void openComposer();
    // Invites the friend to where the player stands; nothing is sent from a war or a room of another scene.
    void inviteToHouse(const std::string& name);
    engine::Ref<GenericListUI> actionsList;
    static void describe(engine::Schema<InboxFriendRow>& s) { s.field("deleteLabel", &InboxFriendRow::deleteLabel); }

private:
    // "Invite to location" is offered: not in a war, and in the home base or the own home.
    bool mayInviteHere();
};

class InboxRow : public AbstractInboxRow {
public:
    static constexpr const char* newMarker = "[CAFF7A]*NEW*[-] ";
    // What the labels and buttons show.
    std::string dateLabel, fromLabel, subjectLabel, actionLabel, deleteLabel;
    bool deleteButtonShown = true;

    std::string id, fromId, subject, date, variable;
    std::int32_t type = 0;
    std::int32_t hasBeenRead = 0;
    std::string msgBody;

    void onEnable() override;
    void refresh();
    void setSubject(const std::string& text);
    void setActionLabel(const std::string& text);
    void setDeleteLabel(const std::string& text);
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    void onActionClicked();
    void onDeleteClicked();
    // The sender's profile.
    void onInfoClicked();
    void deleteMessage(bool addFriend, std::function<void()> onDone = {});
    // Opens the composer with the letter as the reply's quote; counts the openings until the composer lands.
    void openReply();
    static inline int repliesOpened = 0;
    static void describe(engine::Schema<InboxRow>& s) {
        s.field("actionLabel", &InboxRow::actionLabel).field("deleteLabel", &InboxRow::deleteLabel);
    }

private:
    PlayerAttackComponent* player();
    bool busyForTravel();
};

class Inbox : public AbstractUI {
public:
    std::string friendsSearchInput;
    bool searchControlsShown = false;
    std::string friendsButtonLabel = "Friends";
    engine::Ref<engine::GameObject> rowParent;
    PlayerAttackComponent* player = nullptr;
    std::int32_t showFriends = 0;
    std::int32_t pageNumber = 0;
    std::size_t friendIndex = 0;
    std::size_t friendsPageSize = 10;
    std::size_t maxRows = 25;
    std::int32_t messageRowCount = 0;
    bool rowsTrimmed = false;
    // The player's own list until a search puts a filtered copy here.
    std::vector<std::string>* friendNames = nullptr;
    std::vector<std::string> searchedFriends;
    std::vector<std::string> listedFriends;  // the player's friends when the rows were last built
    engine::Ref<InboxRow> lastMessageRow;
    engine::Ref<InboxFriendRow> lastFriendRow;
    engine::Ref<InboxMoreRow> moreRow;
    engine::Ref<InboxLessRow> lessRow;

    void start() override;
    void onEnable() override;
    // A friend added or removed while the friends view is open (an accepted request the queue brought) shows.
    void update() override;
    void onCancelClicked();
    void onFriendsClicked();
    void onFriendsSearchClicked();
    void loadNextPage();
    void reload();
    void requestMessages();
    void onMessagesReceived(bool timedOut, const gs::Object& answer);
    void loadFriendList();
    void showSearchControls();
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    // The rows in screen order.
    std::vector<engine::GameObject*> rows() const;
    NetworkCore* hub() const;

    static void describe(engine::Schema<Inbox>& s) { describeScreen(s); }

private:
    void setFriendsButtonLabel(const std::string& text);
    template <class Row>
    Row* addRow(const std::string& name, bool first = false);
    template <class Row>
    void trimTop();
    void placePagingRows(bool more);
};

} // namespace game
