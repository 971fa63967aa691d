/*
 * Keeps the characters of other players in step with the users the server reports nearby.
 * Proximity updates create or place a character for each added user and remove those of users who
 * left; creation goes through getOrCreateRemotePlayer, which applies the hiding, ignore and room
 * checks before createOtherPlayer builds the object. The manager's player list and the
 * otherPlayersHidden flag are the state these steps share. Private commands carry the pings to
 * single players, and the last two methods decide whose relayed messages count.
 */
#include "net/NetworkCore.h"

#include "player/PlayerAttackComponent.h"

#include "actors/NACManager.h"
#include "actors/NPCPool.h"
#include "actors/NetworkAttackComponent.h"
#include "actors/ZELMMOItem.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "world/vehicles/Vehicle.h"

namespace game {

namespace {

// Falls back to a routine on the hub when the utility object does not exist, so the step is still
// scheduled.
void later(NetworkCore& hub, std::function<void()> step, float delay) {
    if (ZELUtil* util = ZELUtil::getInstance()) {
        util->invokeLater(std::move(step), delay);
    } else {
        hub.startRoutine(ZELUtil::invokeLaterRoutine(std::move(step), delay));
    }
}

} // namespace

NetworkAttackComponent* NetworkCore::getOrCreateRemotePlayer(const std::string& name, bool applyVariables) {
    if (otherPlayersHidden || name.empty() || name == playerName) return nullptr;
    if (ignores(name)) return nullptr;
    if (NACManager* manager = NACManager::get()) {
        // A known character is returned before the client and room are looked at, and its
        // variables are not applied again.
        if (NetworkAttackComponent* known = manager->findPlayer(name)) return known;
    }
    if (!client || !lastJoinedRoom) return nullptr;
    gs::RoomPtr room = client->lastJoinedRoom();
    // While rooms are changing, the client and the hub can disagree on the current room. No
    // character is made then, since the user might belong to the other one.
    if (!room || room->id() != lastJoinedRoom->id) return nullptr;
    gs::UserPtr user = room->userByName(name);
    if (!user) return nullptr;
    NetworkAttackComponent* character = createOtherPlayer(name);
    if (character && applyVariables) applyUserVariables(*user);
    return character;
}

// Does not look for an existing character or check hiding and ignoring; getOrCreateRemotePlayer
// does that first, and calling this directly can make a second character for the same name.
NetworkAttackComponent* NetworkCore::createOtherPlayer(const std::string& name) {
    if (name == playerName) return nullptr;
    registerActorTypes();
    engine::GameObject* object = ZELUtil::instantiate(NETWORK_PLAYER_TEMPLATE);
    NetworkAttackComponent* character = object ? object->getComponent<NetworkAttackComponent>() : nullptr;
    if (!character) {
        engine::Log::error("the template networkPlayer makes no remote player");
        if (object) engine().destroy(object);
        return nullptr;
    }
    // The object must bear the user's name, because onProximityListUpdate finds departing players
    // by it.
    object->setName(name);
    character->nickName = name;
    if (NACManager* manager = NACManager::get()) manager->addPlayer(*character);
    later(*this, [hub = engine::Ref<NetworkCore>(this), who = engine::Ref<NetworkAttackComponent>(character), name] {
        NetworkCore* h = hub.get();
        NetworkAttackComponent* c = who.get();
        // Both the hub and the character can be gone by the time the delay ends, so they are held
        // as Refs and looked up again here.
        if (!h || !c || c->gameObject().isDestroying()) return;
        h->pingPlayer(*c);
        const PlayerAttackComponent* p = h->playerOrNull();
        // During a clan war the friend ping is left out; the ordinary ping above still goes.
        const bool inWar = p && p->isInClanWar;
        if (!inWar && isFriendPlayer && isFriendPlayer(name)) h->sendCommand(name, "/frndPing");
    }, REMOTE_PING_DELAY_SECONDS);
    return character;
}

void NetworkCore::onProximityListUpdate(const gs::Event& event) {
    for (const gs::UserPtr& user : event.addedUsers) {
        if (!user) continue;
        NetworkAttackComponent* c = getOrCreateRemotePlayer(user->name(), true);
        if (c && user->aoiEntryPoint()) {
            const gs::Vec3& p = *user->aoiEntryPoint();
            c->setNetworkPosition({p.x, p.y, p.z}, false);
        }
    }
    for (const gs::UserPtr& user : event.removedUsers) {
        if (!user) continue;
        engine::GameObject* object = engine().find(user->name());
        // Checking for the component keeps an object that merely shares the user's name from being
        // removed.
        if (auto* c = object ? object->getComponent<NetworkAttackComponent>() : nullptr) c->removePlayer();
    }
    addMmoItems(event.addedItems);
    removeMmoItems(event.removedItems);
}

void NetworkCore::removeAllPlayers() {
    // A room change started in this frame may still use the characters: they go next frame.
    later(*this, [] {
        engine::Engine* e = engine::Engine::currentOrNull();
        if (!e) return;
        for (NetworkAttackComponent* c : e->findObjectsOfType<NetworkAttackComponent>(true)) c->removePlayer();
        if (NPCPool* pool = NPCPool::get()) pool->returnAll();
        engine::Log::info("removed all network players...");
        for (MMOItemVehicle* v : e->findObjectsOfType<MMOItemVehicle>(true)) e->destroy(&v->gameObject());
    }, 0);
}

void NetworkCore::hideOtherPlayers() {
    // Set before the removal, so getOrCreateRemotePlayer already refuses new characters.
    otherPlayersHidden = true;
    if (NACManager* manager = NACManager::get()) {
        for (NetworkAttackComponent* c : manager->getPlayers()) c->removePlayer();
    }
}

// Brings nobody back by itself: characters reappear as later calls to getOrCreateRemotePlayer
// succeed.
void NetworkCore::showOtherPlayers() { otherPlayersHidden = false; }

void NetworkCore::pingPlayer(NetworkAttackComponent& remotePlayer) {
    remotePlayer.startPingTime = engine().fixedTime();
    sendCommand(remotePlayer.nickName, "/zelPing");
}

void NetworkCore::sendCommand(const std::string& recipientName, const std::string& text) {
    if (!isLoggedIn || !client) return;
    gs::UserPtr user = client->userManager().userByName(recipientName);
    if (!user) return;
    client->sendPrivateMessage(text, user->id());
}

std::optional<std::string> NetworkCore::attestedSender(const gs::Object& message) const {
    if (!currentRelaySender) return std::nullopt;
    // A message that names no player is credited to the relay's sender; one that names somebody
    // else yields none.
    if (const std::string* named = message.getText("playerName"); named && *named != *currentRelaySender) {
        engine::Log::info("relay naming another sender than " + *currentRelaySender + "; dropped");
        return std::nullopt;
    }
    return currentRelaySender;
}

// For a relayed message the attested sender decides: with the local player "A", a relay from "B"
// counts, but not if it names "C". Outside a relay the named player is compared directly, and a
// message naming nobody counts as another's.
bool NetworkCore::isOthersNpcBroadcast(const gs::Object& message) const {
    if (currentRelaySender) {
        const std::optional<std::string> sender = attestedSender(message);
        return sender && *sender != playerName;
    }
    const std::string* named = message.getText("playerName");
    return !named || *named != playerName;
}

} // namespace game
