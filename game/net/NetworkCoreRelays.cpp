/*
 * Builds the messages by which this client tells others about shots, hits, animations, rage
 * effects, NPCs and its own arrival. The broadcasts start from createBroadcast, which fills in the
 * action code, target kind and own player name; the method adds its fields and passes the object
 * to send. Messages of kind TARGET_PLAYER name their receiver in "to", and the NPC ones carry a
 * point in "aoi". While logged out, a method that tests isLoggedIn drops its message instead of
 * queueing it. The field keys form a contract with the handlers that read them, so a key changed
 * here must change there too.
 */
#include "net/NetworkCore.h"

#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "player/PlayerAttackComponent.h"
#include "quests/NewQuest.h"

#include "engine/Engine.h"
#include "engine/Transform.h"

#include <string_view>
#include <vector>

namespace game {

namespace {

std::vector<float> xyz(const glm::vec3& p) { return {p.x, p.y, p.z}; }

// Splits at every bar and keeps empty parts: "a||b" gives "a", "" and "b", and an empty text gives
// one empty part, so the result is never empty. The parts are views into the caller's text and
// must not outlive it.
std::vector<std::string_view> splitBars(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) return parts;
        start = bar + 1;
    }
}

} // namespace

// The shooter is either an NPC, given by id, or the local player, given by name. The receiving
// handler looks for "npcId" first and then takes the shot from that NPC, so the key must be absent
// when the player fired.
void NetworkCore::announceIShotYou(const std::string& targetName, std::optional<std::int32_t> shooterNpcId) {
    if (!isLoggedIn) return;
    gs::Object m = createBroadcast(ACTION_I_SHOT_U, TARGET_PLAYER);
    if (shooterNpcId) {
        m.putInt("npcId", *shooterNpcId);
    } else {
        m.putText("playerName", playerName);
    }
    // A pet travels as "pet|owner|name[|...]".
    const auto parts = splitBars(targetName);
    // For "pet|Bob|Rex" the message goes to Bob with "pet" set to Rex, since the owner's client is
    // the one that can be addressed. With only two parts, as in "pet|Bob", the whole string is
    // taken as a plain player name.
    if (parts.size() >= 3 && parts[0] == "pet") {
        m.putText("pet", parts[2]).putText("to", parts[1]);
    } else {
        m.putText("to", targetName);
    }
    send(m);
}

// On the receiving client it is the sender's character, found through "playerName", that turns
// hostile for a while, not the player named in "to".
void NetworkCore::sendBecomeHostile(const std::string& to) {
    if (!isLoggedIn) return;
    send(createBroadcast(ACTION_BECOME_HOSTILE, TARGET_PLAYER).putText("to", to));
}

// Carries no damage or weapon. The receiving client checks distance, state and swing itself and
// then applies the hit with the weapon it knows the sender to hold.
void NetworkCore::sendHit(const std::string& to) {
    if (!isLoggedIn) return;
    send(createBroadcast(ACTION_HIT_PLAYER, TARGET_PLAYER).putText("to", to));
}

void NetworkCore::sendTackle(const std::string& to) {
    if (!isLoggedIn) return;
    send(createBroadcast(ACTION_TACKLE_PLAYER, TARGET_PLAYER).putText("to", to));
}

void NetworkCore::initCageFight(const std::string& to) {
    if (!isLoggedIn) return;
    cageFightChallengeTo = to;  // only this player's reply may move the player into a cage
    send(createBroadcast(ACTION_CAGE_FIGHT_INIT, TARGET_PLAYER).putText("playerName", playerName).putText("to", to));
}

void NetworkCore::announceRagePoints(const std::string& name, std::int32_t points) {
    if (!isLoggedIn) return;
    send(createBroadcast(ACTION_NERDRAGE_POINTS, TARGET_ROOM).putText("myPlayerName", name).putInt("myPoints", points));
}

void NetworkCore::sendRageHandshake(const std::string& attackerName, const std::string& targetName) {
    if (!isLoggedIn) return;
    send(createBroadcast(ACTION_NERDRAGE_HANDSHAKE, TARGET_ROOM).putText("attackerName", attackerName).putText("targetName", targetName));
}

void NetworkCore::announceRageParticle(const std::string& name) {
    if (!isLoggedIn) return;
    send(createBroadcast(ACTION_NERDRAGE_PARTICLE, TARGET_ROOM).putText("myPlayerName", name));
}

// The target is a player name or an NPC id, and with neither nothing is sent. If both are given
// the id wins. Both kinds share the text field "targetPlayerName", so NPC 42 travels as "42" and
// receivers need "targetIsNPC" to tell it from a player called 42.
void NetworkCore::announceRageEffect(const std::string& sourceName, const std::optional<std::string>& targetName,
                                     std::optional<std::int32_t> targetNpcId, std::int32_t effect,
                                     const std::string& particles, float time, float multiplier) {
    if (!isLoggedIn || (!targetName && !targetNpcId)) return;
    const bool targetIsNpc = targetNpcId.has_value();
    gs::Object m = createBroadcast(ACTION_ANNOUNCE_RAGE_EFFECT, TARGET_ROOM);
    m.putBool("targetIsNPC", targetIsNpc)
        .putText("particles", particles)
        .putInt("rageEffect", effect)
        .putFloat("effectTime", time)
        .putFloat("effectMultiplier", multiplier)
        .putText("fromPlayerName", sourceName)
        .putText("targetPlayerName", targetIsNpc ? std::to_string(*targetNpcId) : *targetName);
    send(m);
}

void NetworkCore::announceStatPumpAnimation() {
    send(createBroadcast(ACTION_ANIMATE_STAT_PUMP, TARGET_ROOM).putText("playerName", playerName));
}

void NetworkCore::announceBecomeZombie(float seconds) {
    if (!isLoggedIn) return;
    send(createBroadcast(ACTION_BECOME_ZOMBIE, TARGET_ROOM).putFloat("seconds", seconds));
}

void NetworkCore::announceHeal(const std::string& name) {
    if (!isLoggedIn) return;
    send(createBroadcast(ACTION_HEAL, TARGET_ROOM).putText("playerName", name));
}

// The receiving handler resolves enemyName to a scene object, a pet's "pet|owner|object" name or
// its own player, so any of these forms may be passed.
void NetworkCore::announceEnemy(const std::string& name, const std::string& enemyName) {
    if (!isLoggedIn) return;
    send(createBroadcast(ACTION_ANNOUNCE_ENEMY, TARGET_ROOM).putText("playerName", name).putText("enemyName", enemyName));
}

void NetworkCore::announceTarget(const glm::vec3& point) {
    if (!isLoggedIn) return;
    send(createBroadcast(ACTION_ANNOUNCE_TARGET, TARGET_ROOM).putFloatArray("target", xyz(point)));
}

void NetworkCore::announceLookAt(const glm::vec3& point) {
    if (!isLoggedIn) return;
    send(createBroadcast(ACTION_ANNOUNCE_LOOK_AT, TARGET_ROOM).putText("playerName", playerName).putFloatArray("l", xyz(point)));
}

// Receivers turn the shooter's character towards the point and show a short-lived contact effect
// there.
void NetworkCore::announceBulletHitPoint(const glm::vec3& point) {
    if (!isLoggedIn) return;
    send(createBroadcast(ACTION_ANNOUNCE_BULLET_HIT_POINT, TARGET_ROOM)
             .putText("playerName", playerName)
             .putFloatArray("l", xyz(point)));
}

void NetworkCore::announceAnimState(int stateHash, float normalizedTime) {
    announceAnimStateOf(stateHash, normalizedTime, playerName);
}

// The receiving handler accepts "r" only from 0 to 1 and ignores the message otherwise, so the
// time must be the fraction within one pass of the state, not a running count of loops.
void NetworkCore::announceAnimStateOf(int stateHash, float normalizedTime, const std::string& name) {
    if (!isLoggedIn) return;
    send(createBroadcast(ACTION_ANIM_STATE, TARGET_ROOM).putText("playerName", name).putInt("h", stateHash).putFloat("r", normalizedTime));
}

// Here "r" holds a bool, while the other two animation messages use the same key for a float.
void NetworkCore::announceAnimBool(int hash, bool value) {
    if (!isLoggedIn) return;
    send(createBroadcast(ACTION_ANIM_BOOL, TARGET_ROOM).putText("playerName", playerName).putInt("h", hash).putBool("r", value));
}

void NetworkCore::announceAnim(int hash, float value) {
    if (!isLoggedIn) return;
    send(createBroadcast(ACTION_ANIM, TARGET_ROOM).putText("playerName", playerName).putInt("h", hash).putFloat("r", value));
}

// Sends the current health and its maximum rather than a change, so a lost datagram is made good
// by the next message; that is why UDP is allowed here. The attacker is given either by name in
// "atk1" or, without a name, by NPC id in "atk2", never both.
void NetworkCore::announceAiHealth(std::int32_t id, float health, float maxHealth, const glm::vec3& point,
                                   const std::optional<std::string>& attackerName, std::int32_t attackerNpcId) {
    if (!isLoggedIn) return;
    gs::Object m = createBroadcast(ACTION_ANNOUNCE_AI_HEALTH, TARGET_NPC_AREA);
    m.putFloatArray("aoi", xyz(point)).putInt("id", id).putFloat("health", health).putFloat("maxHealth", maxHealth);
    if (attackerName) {
        m.putText("atk1", *attackerName);
    } else {
        m.putInt("atk2", attackerNpcId);
    }
    send(m, true);
}

// Goes without UDP, unlike the health updates, because no later message would repeat a lost death.
// The "killer" key is left out when there is no killer name.
void NetworkCore::announceAiDie(std::int32_t id, const glm::vec3& point, const std::optional<std::string>& killer) {
    if (!isLoggedIn) return;
    gs::Object m = createBroadcast(ACTION_ANNOUNCE_AI_DIE, TARGET_NPC_AREA);
    m.putFloatArray("aoi", xyz(point)).putInt("id", id);
    if (killer) m.putText("killer", *killer);
    send(m);
}

// Reuses one member message, built on the first call when it is still empty. Each field that
// varies must be written on every call, or the values of the previous NPC would go out again.
void NetworkCore::announceNpcAnim(std::int32_t id, int stateHash, const glm::vec3& point) {
    if (!isLoggedIn) return;
    gs::Object& m = npcAnimAnnouncement;
    if (m.empty()) m = createBroadcast(ACTION_ANIM_NPC, TARGET_NPC_AREA);
    m.setText("playerName", playerName).setFloatArray("aoi", {point.x, point.y, point.z}).putInt("id", id).putInt("h", stateHash);
    send(m);
}

void NetworkCore::announceNpcReinforcement(const glm::vec3& point, std::int32_t npcType, const std::string& targetName,
                                           std::int32_t targetNpcId) {
    if (!isLoggedIn) return;
    send(createBroadcast(ACTION_ANNOUNCE_NPC_REINFORCEMENT, TARGET_NPC_AREA)
             .putFloatArray("aoi", xyz(point))
             .putInt("npcType", npcType)
             .putInt("targetNpcId", targetNpcId)
             .putText("targetName", targetName));
}

void NetworkCore::announceNetworkedNpc(const std::string& objectName, std::int32_t id, std::int32_t level,
                                       const glm::vec3& position, const glm::quat& rotation, bool fighting,
                                       bool questDrop) {
    if (!isLoggedIn) return;
    // Every NPC this client drives says where it stands every few seconds: one kept message, rewritten.
    gs::Object& m = npcAnnouncement;
    if (m.empty()) m = createBroadcast(ACTION_ANNOUNCE_NETWORKED_NPC, TARGET_NPC_SPAWN);
    // The name is written again as well, since the kept message may have been created under an
    // earlier playerName.
    m.setText("playerName", playerName)
        .putInt("id", id)
        .putInt("lvl", level)
        .setText("objN", objectName)
        .setFloatArray("aoi", {position.x, position.y, position.z})
        .setFloatArray("rot", {rotation.x, rotation.y, rotation.z, rotation.w})
        .putBool("fgt", fighting)
        .putBool("isQuestDrop", questDrop);
    send(m, true);
}

// Uses the player's position when a player transform is set, otherwise that of the object this
// component sits on.
void NetworkCore::announceArrival() {
    const glm::vec3 p = playerTransform ? playerTransform->position() : transform().position();
    announceArrival(p.x, p.y, p.z);
}

// Gives the clan to announce, or nothing unless the player has a clan, at least minTags name tags
// and ten times minTags in lunch money. With minTags at 5, that would be 5 tags and 50 money.
// Nothing is spent here.
std::optional<std::string> NetworkCore::arrivalClan() const {
    const PlayerAttackComponent* p = playerOrNull();
    if (!p || p->clan.empty()) return std::nullopt;
    const NameTag* tags = p->getItemOfType<NameTag>();
    if (!tags || tags->getCount() < ZELUtil::minTags) return std::nullopt;
    // Both sides are widened to 64 bits before the multiplication, so a large minTags cannot
    // overflow.
    if (std::int64_t(p->getLunchMoney()) < 10 * std::int64_t(ZELUtil::minTags)) return std::nullopt;
    return p->clan;
}

// Built by hand instead of by createBroadcast, so it has neither the "g" flag nor a "t" target
// kind.
void NetworkCore::announceArrival(float x, float y, float z) {
    if (!isLoggedIn) return;
    gs::Object m;
    m.putShort("a", ACTION_ANNOUNCE_ARRIVAL).putText("playerName", playerName);
    if (std::optional<std::string> clan = arrivalClan()) {
        m.putText("clan2", *clan);
        const PlayerAttackComponent* p = playerOrNull();
        // The rejoin is asked for only along with a clan, outside a clan war and without an active
        // quest. The flag then keeps later arrivals from asking again for as long as it stays set.
        if (!clanRejoinRequested && p && !p->isInClanWar && !NewQuest::hasActiveQuest()) {
            m.putBool("reqRejoin", true);
            clanRejoinRequested = true;
        }
    }
    // The position is stored twice, under "p" and under the player's own name. For Bob at 1, 2, 3
    // both "p" and "Bob" hold [1, 2, 3], and "playerNames" lists Bob, the key of the second copy.
    m.putFloatArray("p", {x, y, z}).putBool("isRun", false).putFloatArray(playerName, {x, y, z});
    m.putTextArray("playerNames", {playerName});
    send(m);
}

} // namespace game
