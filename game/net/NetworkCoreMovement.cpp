/*
 * Reports the local player's walk target to the server. sendMove builds and throttles the message,
 * and positionHeartbeat, once a second while logged in, counts up to a forced one, so a player who
 * triggers no other sends is still reported.
 */
#include "net/NetworkCore.h"

#include "engine/Engine.h"
#include "player/PlayerAttackComponent.h"

namespace game {

void NetworkCore::sendMove(bool force) {
    if (!isLoggedIn) return;
    const float now = engine().time();
    if (!force && !(lastMoveTime < now - MOVE_INTERVAL_SECONDS)) return;
    const PlayerAttackComponent* p = playerOrNull();
    if (!p) return;

    gs::Object message;
    message.putShort("a", ACTION_MOVE).putBool("isRun", p->isRun);
    if (p->isJetPropelMode) message.putBool("jet", true);
    message.putFloatArray("pos", {p->remoteWalkTarket.x, p->remoteWalkTarket.y, p->remoteWalkTarket.z})
        .putText("playerName", playerName);
    send(message, true);
    // Stamped only after a send, so calls that returned early do not delay the next move.
    lastMoveTime = now;
}

engine::Routine NetworkCore::positionHeartbeat() {
    int ticks = 0;
    for (;;) {
        co_await engine::seconds(1);
        if (!isLoggedIn) co_return;
        if (++ticks >= HEARTBEAT_FORCED_TICKS) {
            sendMove(true);
            ticks = 0;
        }
    }
}

} // namespace game
