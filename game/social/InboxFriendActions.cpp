// A friend row's profile button, its actions list (a message, an invitation to where the player stands) and
// the invitation itself.

#include "social/Inbox.h"

#include "core/InfirmaryInitializer.h"
#include "core/QuestInitializer.h"
#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "social/Composer.h"
#include "social/PlayerInfoUI.h"
#include "ui/GenericListUI.h"
#include "world/Portal.h"
#include "world/housing/OwnedHomeQuestInitializer.h"
#include "world/housing/RealEstateItem.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

#include <glm/geometric.hpp>

namespace game {

namespace {

// An empty name stands for no engine or no active scene, and inviteToHouse refuses it for outdoor
// and indoor rooms alike.
std::string loadedSceneName() {
    engine::Engine* e = engine::Engine::currentOrNull();
    const engine::Scene* scene = e ? e->scenes().activeScene() : nullptr;
    return scene ? scene->name() : std::string();
}

// The hub's record of its last join wins over the room it is in now. Without a hub or a room the
// result is empty. Both mayInviteHere and inviteToHouse read the room through here, so the button
// and the invitation judge the same name.
std::string lastRoomName(PlayerAttackComponent& p) {
    NetworkCore* hub = p.getNetworkCore();
    if (!hub) return {};
    if (hub->getLastJoinedRoom()) return hub->getLastJoinedRoom()->name;
    // Joined without the hub's own join step: the room it is in is the last one joined.
    return hub->currentRoom ? hub->currentRoom->name() : std::string();
}

// The cast gives null both when there is no quest initializer and when it is of another kind, so
// either case counts as not being at home.
bool inOwnHome(PlayerAttackComponent&) {
    auto* home = dynamic_cast<OwnedHomeQuestInitializer*>(QuestInitializer::instance.get());
    return home && home->canChangeHome();
}

// The id of the nearest portal within reach, -1 without one.
std::int32_t nearestPortalId(const glm::vec3& from) {
    engine::Engine* e = engine::Engine::currentOrNull();
    if (!e) return -1;
    std::int32_t id = -1;
    // The starting value is also the reach: a portal at 9999 or farther is never taken.
    float best = 9999;
    for (engine::GameObject* o : e->findAllWithTag(Portal::PORTAL_TAG)) {
        const float d = glm::distance(o->transform().position(), from);
        // The best distance moves only once a Portal component is found, so a tagged object
        // without one cannot hide a portal behind it. With such an object at 3 and a portal at 8,
        // the id is that of the portal at 8. On equal distances the first one found stays.
        if (d >= best) continue;
        if (Portal* portal = o->getComponent<Portal>()) {
            best = d;
            id = portal->portalId;
        }
    }
    return id;
}

void blockingMessage(const std::string& key) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage({key}, nullptr, true, true, std::nullopt);
}

} // namespace

void InboxFriendRow::onInfoClicked() {
    Inbox* inbox = findInbox();
    if (!inbox || !inbox->isInputable()) return;
    if (PlayerInfoUI* info = ZELUtil::findOrCreate<PlayerInfoUI>()) info->setPlayerName(friendName);
}

// Only the recipient is given here, with no subject and no body, unlike InboxRow::openReply, which
// hands over both.
void InboxFriendRow::openComposer() {
    if (Composer* composer = ZELUtil::findOrCreate<Composer>()) composer->setRecipient(friendName, std::nullopt, std::nullopt, true);
}

void InboxFriendRow::onActionClicked() {
    Inbox* inbox = findInbox();
    if (!inbox || !inbox->isInputable()) return;
    auto* list = ZELUtil::instantiate<GenericListUI>("GenericListUI");
    if (!list) {
        engine::Log::warning("GenericListUI is missing");
        return;
    }
    actionsList = engine::Ref<GenericListUI>(list);
    // The list keeps this function and may call it after the friend row is gone, so it holds a Ref
    // and tests it instead of using a bare pointer.
    list->getItems = [self = engine::Ref<InboxFriendRow>(this)](GenericListUI::ItemsCallback rows, int page,
                                                               GenericListUI* l) {
        if (self && !self->destroyed) self->getItems(std::move(rows), page, l);
    };
}

// Decides only whether the invite button is listed. The player can move between the listing and
// the click, so inviteToHouse examines the place again.
bool InboxFriendRow::mayInviteHere() {
    PlayerAttackComponent* p = ZELUtil::getPlayer();
    if (!p || p->isInClanWar) return false;
    return InfirmaryInitializer::isHomeBaseScene(lastRoomName(*p)) || inOwnHome(*p);
}

// The page number is ignored, so the same rows come back for whichever page is asked. A list that
// takes no input gets no callback at all.
void InboxFriendRow::getItems(GenericListUI::ItemsCallback callback, int, GenericListUI* list) {
    if (!list || !list->isInputable()) return;
    std::vector<GenericListItem*> rows;
    const engine::Ref<GenericListUI> listRef(list);
    const engine::Ref<InboxFriendRow> self(this);
    // The helper captures by reference and is used only within this call; the click handler it
    // builds outlives the call and therefore captures copies.
    const auto button = [&](const char* label, std::function<void(InboxFriendRow&)> act) {
        auto* row = ZELUtil::instantiate<ButtonListItem>("ButtonListItem");
        if (!row) return;
        row->setOwnerUI(list);
        row->setLabel(label, [listRef, self, act] {
            // The list closes before the action runs, so a screen opened by the action comes after
            // the switch back to the previous one. List and row are tested apart, as either may be
            // gone by the time of the click.
            if (GenericListUI* l = listRef.get()) l->closeAndReOpenPreviousUI();
            if (self && !self->destroyed) act(*self);
        });
        rows.push_back(row);
    };
    button("Compose message", [](InboxFriendRow& row) { row.openComposer(); });
    if (mayInviteHere()) button("Invite to location", [](InboxFriendRow& row) { row.inviteToHouse(row.friendName); });
    list->setTitle("Friend Actions");
    callback(rows);
}

// Sends the player's present place to a friend. Each check before the request returns without a
// message; texts appear only for the server's answer.
void InboxFriendRow::inviteToHouse(const std::string& name) {
    PlayerAttackComponent* p = ZELUtil::getPlayer();
    NetworkCore* hub = p ? p->getNetworkCore() : nullptr;
    if (!p || !hub) return;
    const std::string room = lastRoomName(*p);
    QuestInitializer* setup = QuestInitializer::instance.get();
    if (room.starts_with("ClanWar_") || (setup && setup->isWarRoom)) return;
    const std::string scene = loadedSceneName();
    // The room must belong to the scene the player stands in.
    const bool outdoorRoom = room.starts_with("OutDoor");
    // An indoor room name must begin with the scene's name: scene "Loft" goes with room "Loft_12"
    // but not with "Villa_3". The empty scene needs its own test because every string starts with
    // an empty one. Outdoor rooms and scenes need to share only the "OutDoor" prefix.
    if (outdoorRoom ? !scene.starts_with("OutDoor") : (scene.empty() || !room.starts_with(scene))) return;
    const glm::vec3 at = p->getMyTransformForMoving().position();
    std::string id, targetScene;
    std::int32_t portalId = -1;
    // In a suite or a home base the room name itself is the id, and the portal id stays -1.
    if (RealEstateItem::isSuiteScene(scene) || InfirmaryInitializer::isHomeBaseScene(scene)) {
        id = room;
        targetScene = scene;
    } else {
        // Elsewhere the narrowest known place wins: suite, then building, then block. A pair
        // counts only when both its id and its scene are set, so a suite id without a scene falls
        // through to the building.
        if (PlayerAttackComponent::currentSuiteId && PlayerAttackComponent::currentSuiteScene) {
            id = *PlayerAttackComponent::currentSuiteId;
            targetScene = *PlayerAttackComponent::currentSuiteScene;
        } else if (PlayerAttackComponent::currentBuildingId && PlayerAttackComponent::currentBuildingScene) {
            id = *PlayerAttackComponent::currentBuildingId;
            targetScene = *PlayerAttackComponent::currentBuildingScene;
        } else {
            id = PlayerAttackComponent::currentBlockScene.value_or("");
            targetScene = ZELUtil::getOutdoorSceneName();
        }
        portalId = nearestPortalId(at);
    }
    // The outcome is read from the answer's "error" field, not from the flag. No field means the
    // invitation went out, 1 and 2 have their own texts, and another number or a missing answer
    // shows nothing.
    hub->sendHouseInvite(name, id, targetScene, portalId, {at.x, at.y, at.z}, [](bool, const gs::Object* answer) {
        if (!answer) return;
        const auto error = answer->getInt("error");
        if (!error) return blockingMessage("userInvitedToHouse");
        if (*error == 1) return blockingMessage("userOffline");
        if (*error == 2) return blockingMessage("userversionTooLow");
    });
}

} // namespace game
