#pragma once

#include "core/ZELObject.h"

#include <string>
#include <string_view>

namespace game {

// A scene exit with its target scene and landing spot.
class Portal : public ZELObject {
public:
    static constexpr const char* PORTAL_TAG = "Portal";
    // The scene name of the main hall.
    static inline std::string MAIN_HALL = "MainHall";
    // Name prefixes of duel and tournament rooms.
    static constexpr std::string_view DUEL_ROOM = "FightRink";
    static constexpr std::string_view TOURNEY_ROOM = "TournamentRink";

    // Whether portals work now.
    static bool portalsEnabled();
    static void setPortalsEnabled(bool on);
    // Portals stop working and work again after a few seconds (a player just arrived or rejoined).
    static void disableForFewSeconds();
    static constexpr float DISABLE_SECONDS = 5.0f;

    // Where the portal leads and which door it is.
    std::string levelToGoTo;
    std::string buildingId;
    std::string suiteId;
    int portalId = 0;
    bool isDefaultPortal = false;
    const std::string& getLevelToGoTo() const { return levelToGoTo; }

    template <class S>
    static void describe(S& s) {
        s.field("levelToGoTo", &Portal::levelToGoTo)
            .field("buildingId", &Portal::buildingId)
            .field("suiteId", &Portal::suiteId)
            .field("portalId", &Portal::portalId)
            .field("isDefaultPortal", &Portal::isDefaultPortal);
    }
};

} // namespace game
