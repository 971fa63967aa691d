/*
 * Takes the client from login to being active in a room. A successful login leads to the UDP
 * set-up, or straight to the join when UDP is disabled; the join request carries a room name
 * worked out from scene, map, clan war and quest. The server's answer arrives as an event, and
 * onRoomJoined() then announces the player and starts the running tasks. The flags disableUDP,
 * isLoggedIn, isConnecting and droppedDuringFight carry state between these steps, so the order in
 * which they are set matters. A failed login goes back to the main menu.
 */
#include "net/NetworkCore.h"

#include "core/LevelLoader.h"
#include "core/QuestInitializer.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "net/GameStart.h"
#include "player/PlayerAttackComponent.h"
#include "quests/NewQuest.h"
#include "services/PlatformServices.h"
#include "world/interaction/Interactor.h"
#include "world/Portal.h"

#include <charconv>

namespace game {

namespace {

// Accepts a bound only when the whole text is one number: "12" gives 12, while "12a", " 12", an
// empty text and a number too large for long long give nothing. std::from_chars skips no blanks
// and stops at the first foreign character, hence the comparison of ptr with end.
std::optional<long long> parseBound(std::string_view text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

} // namespace

void NetworkCore::login() {
    if (!client) return;
    gs::Object params;
    const auto& tokens = clientTokens();
    auto it = tokens.find("z");
    // A missing token still sends the field, with empty bytes.
    params.putBytes("req", it != tokens.end() ? it->second : gs::Bytes{});
    if (!GameStart::loggedInEmail.empty()) params.putText("pw", GameStart::loggedInEmail);
    client->login(playerName, "", ZONE, std::move(params));
}

void NetworkCore::onLogin(const gs::Event& event) {
    const std::string name = event.user ? event.user->name() : std::string();
    engine::Log::info("Login successful");
    engine::Log::info("Username is: " + name);
    engine::Log::info("logged in: " + name);
    // The room is joined only once the transport is settled: at once without UDP, otherwise from
    // onUdpInit().
    if (disableUDP) {
        joinDefaultRoom();
    } else if (client) {
        client->initUdp();
    }
}

void NetworkCore::onUdpInit(const gs::Event& event) {
    if (event.success) {
        engine::Log::info("UDP ready...");
        joinDefaultRoom();
        return;
    }
    engine::Log::error("UDP failed");
    // Must be set before the retry: the next onLogin() then skips the UDP set-up and joins over
    // the remaining transport instead of failing here again.
    disableUDP = true;
    retryConnection();
}

void NetworkCore::onLoginError(const gs::Event& event) {
    engine::Log::warning("Login failed: " + event.errorMessage);
    // Falls through from the hook to the level loader and then to the engine's own scene loading;
    // the first one present is used, and only when none is left is the error logged.
    if (loadLevel) {
        loadLevel("MainMenu");
    } else if (LevelLoader* loader = ZELUtil::findOrCreate<LevelLoader>()) {
        loader->loadLevel("MainMenu");
    } else if (engine().scenes().canLoad("MainMenu")) {
        engine().scenes().loadScene("MainMenu");
    } else {
        engine::Log::error("no scene MainMenu to go back to");
    }
}

namespace {
// The hook when set, else the set-up of the scene.
bool sceneIsUniqueBuilding() {
    if (NetworkCore::isUniqueBuilding) return NetworkCore::isUniqueBuilding();
    QuestInitializer* setup = QuestInitializer::instance.get();
    return setup && setup->isUniqueBuilding;
}
} // namespace

// The first matching rule wins: character room, clan war, explicit room, then a name built from
// the online map. Players meet only if their clients build the same name, so a changed suffix
// splits them into different rooms. For example, map "ST_A" with suite id "7" gives "ST_A_7", and
// during a quest at its location, with nickname "Bo", "ST_A_7_Bo".
std::string NetworkCore::defaultRoomName() {
    const std::string scene = currentSceneName();
    PlayerAttackComponent* p = playerOrNull();
    if (scene == "CharacterRoom") return "CharacterRoom_" + getUserName();
    // A dead player does not match here and gets a room by the rules below.
    if (p && !p->clanWarLocation.empty() && scene == p->clanWarLocation && p->isInClanWar && !p->isDead)
        return "ClanWar_" + p->clanWarRoom;
    if (p && !p->expliciteRoomNameToGoTo.empty() && p->expliciteRoomNameToGoTo.starts_with(scene))
        return p->expliciteRoomNameToGoTo;

    const std::string& map = GameStart::onlineMap;
    std::string suffix;
    if (map.starts_with("ST_")) {
        suffix = "_" + PlayerAttackComponent::currentSuiteId.value_or("");
    } else if (map.starts_with("BD_") && !sceneIsUniqueBuilding()) {
        suffix = "_" + PlayerAttackComponent::currentBuildingId.value_or("");
    } else if (map.starts_with("Suite0")) {
        suffix = "_" + getUserName();
    } else if (map == Portal::MAIN_HALL) {
        suffix = getMainhallDimensionBasedOnLevel();
    }

    std::string questSuffix;
    if (NewQuest* quest = NewQuest::findActiveQuest(); quest && quest->isInQuestLocation() && p)
        questSuffix = "_" + p->nickName;

    // Whatever follows "OutDoor" in the map name is cut off, so "OutDoor2" and "OutDoor3" share
    // the room "OutDoor"; only a quest separates a player from it.
    if (map.starts_with("OutDoor")) return "OutDoor" + questSuffix;
    return map + suffix + questSuffix;
}

void NetworkCore::joinDefaultRoom() {
    PlatformServices::logEvent("joinRm_" + currentSceneName());
    joinRoom(defaultRoomName());
}

void NetworkCore::joinRoom(const std::string& roomName) {
    if (isLoggedIn) return;  // only from outside a room
    // The characters of the previous room go before the request is sent, so they cannot mix with
    // those of the new one.
    removeAllPlayers();
    gs::Object params;
    params.putShort("a", ACTION_JOIN_ROOM)
        .putText("rn", roomName)
        .putText("ext", "MainExtension")
        .putText("pi", getExtensionName() + "4")
        .putInt("cp", 0);
    if (PlayerAttackComponent* p = playerOrNull(); p && !p->expliciteRoomNameToGoTo.empty())
        params.putBool("expl", true);
    send(params, true);
}

void NetworkCore::onRoomJoin(const gs::Event& event) {
    if (!event.room) return;
    // Both room records are filled before onRoomJoined(), whose announcements already belong to
    // the new room. lastJoinedRoom is a copy of id and name, and so does not depend on the room
    // object.
    currentRoom = event.room;
    lastJoinedRoom = RoomCopy{event.room->id(), event.room->name()};
    engine::Log::info("Room joined successfully: " + event.room->name());
    onRoomJoined();
}

void NetworkCore::onRoomJoinError(const gs::Event& event) {
    engine::Log::info("Room joined error: " + event.errorMessage);
}

void NetworkCore::onRoomJoined() {
    PlatformServices::setTrackingHub(this);
    // Set before the announcements, because methods that test this flag, such as
    // sendPrivateMessage(), do nothing while it is false.
    isLoggedIn = true;

    PlayerAttackComponent* p = playerOrNull();
    announceArrival();
    publishPlayerState();
    if (p) p->publishEquipment();
    if (PlayerInteractor* interactor = p ? p->interactor.get() : nullptr) interactor->announceInteraction();
    startRoutine(positionHeartbeat());

    if (droppedDuringFight) {
        // Cleared first, so that one drop is punished once. The return below skips the rest of the
        // arrival, including the connected message and onLoginSucceed, and leaves isConnecting as
        // it is.
        droppedDuringFight = false;
        const int penalty = engine().random().range(100, 500);
        showGameMessage("disconnectDuringFight", std::to_string(penalty));
        if (p) {
            p->addLunchMoney(-penalty);
            if (!p->isInPeaceArea) p->kill();
        }
        return;
    }

    if (p) p->fetchActionMessages();
    requestQueuedActionData();
    startVehicleAvailabilityCheck();
    if (p && p->isSwimming) p->setAnimBoolSynced(AttackComponent::SwimHash, true);
    if (isConnecting) {
        showGameMessage("connected");
        isConnecting = false;
        onLoginSucceed.emit();
        ZELUtil* util = ZELUtil::getInstance();
        if (util) {
            // The hub is held by reference object and tested when the call runs, since it may be
            // gone a second later.
            util->invokeLater([hub = engine::Ref<NetworkCore>(this)] {
                if (NetworkCore* h = hub.get()) h->checkPlayerStateLater();
            }, 1.0f);
        }
    }
    Portal::disableForFewSeconds();
}

// Picks the hall by the player's beat-downs from a table whose keys are ranges with both ends
// included. With {"0-99": "a", "100-499": 2} and 120 beat-downs, the first range is passed over
// and the second gives "_2". Without a player the count is 0; without a table or a matching range
// the result is empty and all share the plain hall.
std::string NetworkCore::getMainhallDimensionBasedOnLevel() const {
    const PlayerAttackComponent* p = playerOrNull();
    const long long beatDowns = p ? p->getBeatDowns() : 0;
    const nlohmann::json* table = RemoteContent::getConfigTable("mainHallDims");
    if (!table || !table->is_object()) return "";
    for (const auto& [key, value] : table->items()) {
        // The split is at the first dash, so a key with a negative lower bound has an empty left
        // part and is skipped, as is an open range like "500-".
        const std::size_t dash = key.find('-');
        if (dash == std::string::npos) continue;
        const auto lower = parseBound(std::string_view(key).substr(0, dash));
        const auto upper = parseBound(std::string_view(key).substr(dash + 1));
        if (!lower || !upper || beatDowns < *lower || beatDowns > *upper) continue;
        if (value.is_string()) return "_" + value.get<std::string>();
        if (value.is_number()) return "_" + value.dump();
    }
    return "";
}

} // namespace game
