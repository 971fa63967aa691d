#pragma once

#include "core/ZELObject.h"

#include "engine/Ref.h"
#include "engine/Schema.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Collider;
}
namespace gs {
class Object;
}

namespace game {

class PlayerAttackComponent;
class Quest;

// A scene exit: touching it takes the local player to another scene after checks of the player's state,
// level and clan rank; doors of owned buildings and suites ask the server first. Where the player left is
// remembered so that the next scene's set-up puts the player at the matching portal there.
class Portal : public ZELObject {
public:
    static constexpr const char* PORTAL_TAG = "Portal";
    // Name prefixes of duel and tournament rooms.
    static constexpr std::string_view DUEL_ROOM = "FightRink";
    static constexpr std::string_view TOURNEY_ROOM = "TournamentRink";
    // The scene name of the main hall.
    static inline const std::string MAIN_HALL = "BD_HomeBase";
    // The clan-war maps, in the order the clan-war screen lists them.
    static const std::vector<std::string> warScenes;
    // Destinations with a meaning of their own.
    static constexpr std::string_view GO_HOME_BASE = "GoHomeBase";
    static constexpr std::string_view OUT_DOOR = "OutDoor";
    static constexpr std::string_view NO_HOME = "noHome";
    static constexpr const char* LANDING_SPOT = "landingSpot";
    static constexpr const char* CHARACTER_ROOT = "CharacterRoot";
    static constexpr float DESTROY_PLAYER_SECONDS = 1.1f;

    // Whether portals work now.
    static bool portalsEnabled();
    static void setPortalsEnabled(bool on);
    // Portals stop working and work again after a few seconds (a player just arrived or rejoined, or a
    // portal refused).
    static void disableForFewSeconds();
    static constexpr float DISABLE_SECONDS = 5.0f;
    static std::string translate(std::string_view key);

    std::string levelToGoTo;
    int playerLevelRequired = 0;
    bool isClanLeaderOnly = false;
    bool isEnterBuilding = false;
    bool isExitBuilding = false;
    bool isEnterSuite = false;
    bool isExitSuite = false;
    bool isNeedMenu = true;
    bool isDefaultPortal = false;
    int portalId = 0;
    bool leadsToReuseableScene = false;
    bool isInReuseableScene = false;
    engine::Ref<Quest> prerequisite;
    bool goToQuestDestination = false;
    bool disableCollider = false;
    std::string overrideDoorSign;
    bool destroyPlayer = false;
    bool isGoingOnline = true;
    std::string buildingId;
    std::string buildingScene;
    std::string suiteId;
    std::string suiteScene;
    std::string blockScene;

    // The destination as written, with "GoHomeBase" read as the home base scene.
    std::string getLevelToGoTo() const;
    void setLevelToGoTo(std::string scene) { levelToGoTo = std::move(scene); }
    // The sign's text: the override, else the destination's translated name.
    std::string getDoorSign() const;
    bool isPrerequisiteMet(PlayerAttackComponent& player) const;
    // Checks the player and passes; refusals tell the player why.
    void tryEnter();
    // Asks the server about a building or suite door, or passes at once.
    void requestDoor(PlayerAttackComponent& player);
    void onDoorAnswer(PlayerAttackComponent& player, const gs::Object& answer);
    // The scene change itself.
    void travel(PlayerAttackComponent& player);
    void freezePlayer(PlayerAttackComponent& player);

    void awake() override;
    void onTriggerEnter(engine::Collider& other) override;

    template <class S>
    static void describe(S& s) {
        s.field("levelToGoTo", &Portal::levelToGoTo)
            .field("playerLevelRequired", &Portal::playerLevelRequired)
            .field("isClanLeaderOnly", &Portal::isClanLeaderOnly)
            .field("isEnterBuilding", &Portal::isEnterBuilding)
            .field("isExitBuilding", &Portal::isExitBuilding)
            .field("isEnterSuite", &Portal::isEnterSuite)
            .field("isExitSuite", &Portal::isExitSuite)
            .field("isNeedMenu", &Portal::isNeedMenu)
            .field("isDefaultPortal", &Portal::isDefaultPortal)
            .field("portalId", &Portal::portalId)
            .field("leadsToReuseableScene", &Portal::leadsToReuseableScene)
            .field("isInReuseableScene", &Portal::isInReuseableScene)
            .field("prerequisite", &Portal::prerequisite)
            .field("goToQuestDestination", &Portal::goToQuestDestination)
            .field("disableCollider", &Portal::disableCollider)
            .field("overrideDoorSign", &Portal::overrideDoorSign)
            .field("destroyPlayer", &Portal::destroyPlayer)
            .field("isGoingOnline", &Portal::isGoingOnline)
            .field("buildingId", &Portal::buildingId)
            .field("buildingScene", &Portal::buildingScene)
            .field("suiteId", &Portal::suiteId)
            .field("suiteScene", &Portal::suiteScene)
            .field("blockScene", &Portal::blockScene);
    }

private:
    std::string loadedSceneName() const;
};

} // namespace game
