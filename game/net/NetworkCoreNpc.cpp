// Non-player characters, spawn data, loot and combat notices. The server's replies come back through the
// unsolicited handlers; nothing here waits for them.

#include "net/NetworkCore.h"
#include "net/RequestObject.h"

#include "actors/NetworkAttackComponent.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "net/GameStart.h"
#include "player/PlayerAttackComponent.h"
#include "world/Portal.h"

namespace game {

namespace {

// Usable without a running engine or an active scene; both cases give an empty name instead of a
// failure.
std::string activeSceneName() {
    engine::Engine* e = engine::Engine::currentOrNull();
    const engine::Scene* scene = e ? e->scenes().activeScene() : nullptr;
    return scene ? scene->name() : std::string();
}

} // namespace

void NetworkFeatures::requestAi(std::int32_t id, std::string objN, std::int32_t lvl, float x, float y, float z,
                                bool isQuestDrop) {
    gs::Object o = withCode(NetworkCore::ACTION_REQ_AI);
    o.putInt("id", id).putInt("lvl", lvl).putText("objN", objN).putFloatArray("pos", {x, y, z}).putBool("isQuestDrop", isQuestDrop);
    notify(o, Transport::Udp, true);
}

void NetworkFeatures::requestNewAiTarget(std::string id, std::string aiName) {
    gs::Object o = withCode(NetworkCore::ACTION_REQ_NEW_AI_TARGET);
    o.putText("id", id).putText("aiName", aiName);
    notify(o, Transport::Tcp, true);
}

void NetworkFeatures::announceAiHurtAnim(std::string id, std::string aiName) {
    gs::Object o = withCode(NetworkCore::ACTION_ANNOUNCE_AI_HURT_ANIM);
    o.putText("id", id).putText("aiName", aiName);
    notify(o, Transport::Udp, true);
}

// The server learns of hits from the controller's own messages; nothing is sent.
void NetworkFeatures::announceAiHit(std::string, std::string, float) {}
void NetworkFeatures::announceDamage(std::string, std::string, float, float) {}

void NetworkFeatures::checkNpcOutOfRange(std::int32_t id, float x, float y, float z) {
    // The message object is a member reused from call to call, hence the reference: with a copy
    // the member would stay empty and the action code would be put in again every time. After the
    // first call only the id and the position are replaced.
    gs::Object& o = npcRangeCheck;
    if (o.empty()) o = withCode(NetworkCore::ACTION_CHECK_NPC_OUT_OF_RANGE);
    o.putInt("id", id).setFloatArray("pos", {x, y, z});
    notify(o, Transport::Udp, true);
}

// Hands the request to requestWithResend and, when that gives back the object it sent, sends the
// same object once more through the hub. The resend hook calls this whole method again rather than
// only the tracked part.
void NetworkFeatures::fetchSpawnData(std::string id, ResponseCallback callback) {
    TrackedCall call;
    call.build = [id]() -> std::optional<gs::Object> {
        gs::Object o = withCode(NetworkCore::ACTION_FETCH_SPAWN_DATA);
        o.putText("id", id);
        // The sector is chosen when the message is built, not when the fetch was asked for. A
        // current block scene wins; without one the main hall gives a fixed name, and elsewhere
        // the id doubles as the sector, so id "Cave" is sent with sector "Cave".
        if (PlayerAttackComponent::currentBlockScene) {
            o.putText("sector", *PlayerAttackComponent::currentBlockScene);
        } else if (GameStart::onlineMap == Portal::MAIN_HALL) {
            o.putText("sector", "dummySceneName");
        } else {
            o.putText("sector", id);
        }
        return o;
    };
    call.callback = callback;
    call.onlyLoggedIn = true;
    // Both sends happen again on every repetition.
    call.resend = [this, id, callback] { fetchSpawnData(id, callback); };
    // A second plain send of the same object; its answer finds no pending entry and is dropped.
    if (std::optional<gs::Object> sent = requestWithResend(std::move(call))) hub().send(*sent, true);
}

void NetworkFeatures::setNpcLoot(std::string npc, float x, float y, float z, std::string killer, std::int32_t npcLvl,
                                 bool isQuestDrop) {
    if (!NetworkCore::isLoggedIn) return;
    gs::Object o = withCode(NetworkCore::ACTION_SET_NPC_LOOT);
    // The height goes out two units above the one given, so y = 5 is sent as 7. Without a current
    // block scene the sector is the active scene's name, not the main hall name or id that
    // fetchSpawnData falls back to.
    o.putText("npc", npc)
        .putText("killer", killer)
        .putInt("npcLvl", npcLvl)
        .putBool("isQuestDrop", isQuestDrop)
        .putFloatArray("pos", {x, y + 2.0f, z})
        .putText("sector", PlayerAttackComponent::currentBlockScene.value_or(activeSceneName()));
    notify(o, Transport::Udp, true);
}

void NetworkFeatures::pickupLoot(std::string lootName) {
    gs::Object o = withCode(NetworkCore::ACTION_PICKUP_LOOT);
    o.putText("l", lootName);
    notify(o, Transport::Tcp, false);
}

void NetworkFeatures::getPvpLoot(std::int32_t id) {
    gs::Object o = withCode(NetworkCore::ACTION_GET_PVP_LOOT);
    o.putInt("id", id);
    notify(o, Transport::Tcp, false);
}

void NetworkFeatures::announceAttackedEnemy(std::string target) {
    engine::Engine* e = engine::Engine::currentOrNull();
    const float now = e ? e->time() : 0.0f;
    // At most one notice per 0.3 seconds, counted over all targets together: after a notice at
    // 10.0, a call at 10.2 is dropped even for another enemy, while one at 10.4 passes because
    // 10.0 is less than 10.1.
    if (!(lastAttackedEnemyTime < now - 0.3f)) return;
    lastAttackedEnemyTime = now;
    gs::Object o = withCode(NetworkCore::ACTION_ATTACKED_ENEMY);
    o.putText("tg", target);
    notify(o, Transport::Tcp, false);
}

void NetworkFeatures::announceDeath(std::string playerName) {
    if (!NetworkCore::isLoggedIn) return;
    gs::Object o = withCode(NetworkCore::ACTION_PLAYER_DIED);
    o.putText("playerName", playerName);
    // Only the local player's own death names another player as the killer, never its pet's.
    if (playerName == hub().playerName) {
        // The killer is taken from whatever the player is targeting at this moment. Without a
        // player or a target, or when the target is not a network player, the cast yields null and
        // the notice goes out without "by".
        const PlayerAttackComponent* player = hub().player.get();
        const auto* killer = player ? dynamic_cast<const NetworkAttackComponent*>(player->getTarget()) : nullptr;
        if (killer) o.putText("by", killer->nickName);
    }
    notify(o, Transport::Tcp, true);
}

void NetworkFeatures::announceOwnDeath() { announceDeath(hub().playerName); }

} // namespace game
