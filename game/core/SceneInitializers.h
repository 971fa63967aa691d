#pragma once
// Set-ups of scenes that replace single steps of the base: the duel rink, the tournament ring and the
// avatar room.

#include "core/QuestInitializer.h"

#include <optional>
#include <string>
#include <string_view>

namespace gs {
class Object;
}

namespace game {

// The duel rink: the two fighters show up to the server and keep the duel alive; spectators only watch.
class DuelInitializer : public QuestInitializer {
public:
    static constexpr float ANSWER_DELAY_SECONDS = 1.0f;
    static constexpr float KEEP_ALIVE_SECONDS = 5.0f;
    enum class Role { FighterA, FighterB, Spectator };

    bool keepAliveStopped = false;

    // The server names the rink's room "FightRink_" + fighter A + "_" + fighter B.
    static Role roleIn(std::string_view roomName, std::string_view nickName);

    void onLoginReady() override;
    void onDestroy() override;
    void showUp();
    // Acted on a second after it came: 0 asks again, 1 keeps the duel alive, -1 sends the player home.
    void onShowUpAnswer(const gs::Object& answer);
    void scheduleKeepAlive();
    void sendKeepAlive();
};

// The tournament ring: everybody waits in peace until the match starts; participants are then moved
// between the ring's spots as the server says.
class TournamentInitializer : public QuestInitializer {
public:
    static constexpr float POLL_SECONDS = 2.0f;

    int waitCount = 30;
    bool matchStarted = false;
    std::optional<std::string> lastSpot;

    void start() override;
    void onLoginReady() override;
    void waitForMatch();
    void pollMatchStart();
    void onMatchStartAnswer(const gs::Object& answer);
    void checkParticipant();
    void onParticipantAnswer(const gs::Object& answer);
    void scheduleRingCheck();
    void checkRing();
    void onRingAnswer(const gs::Object& answer);
    void moveToSpot(const std::string& spotName);
};

// The avatar room: online without waiting for a login and without placing the player.
class CharacterRoomInitializer : public QuestInitializer {
public:
    void startNetwork() override;
    void placePlayer() override;
};

// Leaves the server connection and travels, through the loader scene, to the scene to go online in.
void travelOnline(PlayerAttackComponent* player, const std::string& scene);

} // namespace game
