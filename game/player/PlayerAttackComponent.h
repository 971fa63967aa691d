#pragma once

#include "combat/AttackComponent.h"

#include "engine/Ref.h"

#include <optional>
#include <string>

namespace game {

class NetworkCore;
class PlayerInteractor;

// The local player's fighter, on the object "Player" under "CharacterRoot".
class PlayerAttackComponent : public AttackComponent {
public:
    std::string nickName;
    // Fighter state that screens read and write (the fighter base will carry them).
    bool isRun = false;
    bool isJetPropelMode = false;
    // The player's country code from the server's settings reply; none before it came.
    static inline std::optional<std::string> country;
    // The room to join in the next scene instead of the default one; empty: the default.
    std::string expliciteRoomNameToGoTo;
    std::string clanWarLocation;
    std::string clanWarRoom;
    // Set by the hub when a lost connection made the player leave a vehicle.
    bool exitOnDisconnect = false;
    // The vehicle driven or ridden, none on foot.
    engine::Ref<engine::Component> vehicleController;
    engine::Ref<engine::Component> passengerVehicle;
    engine::Ref<PlayerInteractor> interactor;

    // Where the player is or visits; none when not set.
    static inline std::optional<std::string> currentBuildingId;
    static inline std::optional<std::string> currentSuiteId;

    // The hub on the player's own object.
    NetworkCore* getNetworkCore() const;
    void enableNetworkCore();
    // Any other player's fighter alive and hostile to this player.
    bool hasNetworkEnemy() const;
    // The equipment as the room sees it; only while logged in and not muted by the utility service.
    void publishEquipment();
    // Asks the hub for the queued action messages, once per run.
    void fetchActionMessages();
    // Sets an animator flag and tells the room.
    void setAnimBoolSynced(int hash, bool value);
    static inline bool actionMessagesFetched = false;

    template <class S>
    static void describe(S& s) {
        s.field("nickName", &PlayerAttackComponent::nickName);
    }
};

} // namespace game
