// Unsolicited server messages: each code's handler reads its fields and hands the effect to its owner.

#include "net/NetworkCore.h"
#include "net/PeerValues.h"

#include "actors/NPCAttackComponent.h"
#include "actors/NPCPool.h"
#include "actors/NetworkAttackComponent.h"
#include "actors/NetworkedNPC.h"
#include "combat/AttackComponent.h"
#include "combat/NerdRageManager.h"
#include "combat/RageParticles.h"
#include "core/QuestInitializer.h"
#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/world/Media.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <optional>
#include <string>
#include <vector>

namespace game {

namespace {

// A missing field becomes the fallback, empty by default, so handlers can compare names without
// testing for null.
std::string textOr(const gs::Object& m, std::string_view key, std::string fallback = {}) {
    const auto t = m.getText(key);
    return t ? std::string(*t) : fallback;
}

// The name a fighter goes by in the room.
std::string fighterName(const AttackComponent& f) {
    // Players are known by nickname, remote or local; any other fighter, such as an NPC, goes by
    // the name of its game object.
    if (auto* remote = dynamic_cast<const NetworkAttackComponent*>(&f)) return remote->nickName;
    if (auto* local = dynamic_cast<const PlayerAttackComponent*>(&f)) return local->nickName;
    return f.gameObject().name();
}

std::optional<glm::vec3> point(const gs::Object& m, std::string_view key) { return peer::point(m, key); }

// Returns nothing on purpose of use as "return dropMalformed(...)", which lets a row log and leave
// in one statement.
void dropMalformed(std::int16_t code) { engine::Log::warningf("malformed npc message {} dropped", code); }

} // namespace

// The NPC rows the pool answers; without a pool (before the start screen made it) they do nothing.
// Records are taken whole: one that lacks a field it needs is dropped with a warning.
void NetworkCore::installNpcPoolRows() {
    NetworkCore* self = this;
    setMessageHandler(ACTION_ANNOUNCE_AI_DIE, [self](const gs::Object& m) {
        const auto id = m.getInt("id");
        if (!self->isOthersNpcBroadcast(m) || !id) return;
        NPCPool* pool = NPCPool::get();
        NetworkedNPC* sync = pool ? pool->getNetworkedNPC(*id) : nullptr;
        NPCAttackComponent* npc = sync ? sync->comp.get() : nullptr;
        if (!npc) return;
        // The killer is optional. It is made the target before the kill, so it is already in place
        // when the death is handled.
        if (const std::string* killer = m.getText("killer")) npc->setTarget(self->characterOf(*killer, false));
        npc->killFromServer();
    });
    // The server's answer on who runs an NPC. A refusal sends the local copy back to the pool; a
    // grant makes the NPC this client's own, spawning it first if it is not here.
    setMessageHandler(ACTION_REQ_AI, [](const gs::Object& m) {
        const auto id = m.getInt("id");
        const auto good = m.getBool("good");
        NPCPool* pool = NPCPool::get();
        // Checked before the pool, so a broken record is reported even while there is no pool.
        if (!id || !good) return dropMalformed(ACTION_REQ_AI);
        if (!pool) return;
        NetworkedNPC* sync = pool->getNetworkedNPC(*id);
        if (!*good) {
            if (NPCAttackComponent* npc = sync ? sync->comp.get() : nullptr) pool->returnToPool(*npc);
            return;
        }
        // Type, position and level matter only for an NPC that has to be spawned. One already
        // present keeps its place, and a record without these fields is still good for it.
        if (!sync) {
            const std::string* objN = m.getText("objN");
            const auto pos = point(m, "pos");
            const auto lvl = m.getInt("lvl");
            if (!objN || !pos || !lvl) return dropMalformed(ACTION_REQ_AI);
            NPCAttackComponent* npc = pool->spawnNPC(*objN, *id, *lvl, m.getBool("isQuestDrop").value_or(false), 0);
            sync = npc ? npc->networkSync.get() : nullptr;
            if (!sync) return;
            sync->transform().setPosition(*pos);
        }
        if (!sync->isMine()) sync->setMine(true);
    });
    setMessageHandler(ACTION_CHECK_NPC_OUT_OF_RANGE, [](const gs::Object& m) {
        const auto id = m.getInt("id");
        NPCPool* pool = NPCPool::get();
        NetworkedNPC* sync = pool && id ? pool->getNetworkedNPC(*id) : nullptr;
        NPCAttackComponent* npc = sync ? sync->comp.get() : nullptr;
        if (!npc) return;
        // Called before the return to the pool, while sync still belongs to an NPC in play.
        sync->requestAI();
        pool->returnToPool(*npc);
    });
    setMessageHandler(ACTION_ANNOUNCE_NPC_REINFORCEMENT, [](const gs::Object& m) {
        const auto npcType = m.getInt("npcType");
        const auto targetNpcId = m.getInt("targetNpcId");
        const std::string* targetName = m.getText("targetName");
        const auto aoi = point(m, "aoi");
        // All four fields are needed before the first NPC is asked, so a partial record never
        // reaches some of them.
        if (!npcType || !targetNpcId || !targetName || !aoi) return dropMalformed(ACTION_ANNOUNCE_NPC_REINFORCEMENT);
        NPCPool* pool = NPCPool::get();
        if (!pool) return;
        for (NetworkedNPC* sync : pool->getNetworkedNPCs()) {
            NPCAttackComponent* npc = sync->comp.get();
            // The call reaches every client that gets the message, and each lets only the NPCs it
            // runs answer; otherwise one NPC would be steered from two places.
            if (npc && sync->isMine()) npc->answerReinforcementCall(*npcType, *aoi, *targetName, *targetNpcId);
        }
    });
    // Keeps a local copy in step with an NPC that another client runs: spawns it on first sight,
    // then applies position and rotation from each announcement.
    setMessageHandler(ACTION_ANNOUNCE_NETWORKED_NPC, [self](const gs::Object& m) {
        if (!self->isOthersNpcBroadcast(m)) return;
        const auto id = m.getInt("id");
        const std::string* objN = m.getText("objN");
        const auto aoi = point(m, "aoi");
        const auto rot = peer::rotation(m.getFloatArray("rot"));
        if (!id || !objN || !aoi || !rot) return dropMalformed(ACTION_ANNOUNCE_NETWORKED_NPC);
        NPCPool* pool = NPCPool::get();
        if (!pool) return;
        NetworkedNPC* sync = pool->getNetworkedNPC(*id);
        if (!sync) {
            // Only a spawn needs the level, so an announcement for a known NPC may leave it out.
            const auto lvl = m.getInt("lvl");
            if (!lvl) return dropMalformed(ACTION_ANNOUNCE_NETWORKED_NPC);
            NPCAttackComponent* npc = pool->spawnNPC(*objN, *id, *lvl, m.getBool("isQuestDrop").value_or(false), 0.2f);
            sync = npc ? npc->networkSync.get() : nullptr;
            if (!sync) return;  // refused: the next announcement tries again
        }
        // An announcement from elsewhere means another client runs this NPC, so a local claim to
        // it is given up before its state is applied.
        if (sync->isMine()) sync->setMine(false);
        NPCAttackComponent* npc = sync->comp.get();
        // Without the field the fighting state stays as it was; absence does not mean false.
        if (const auto fgt = m.getBool("fgt"); fgt && npc) npc->setFighting(*fgt);
        sync->setNetworkState(*aoi, *rot);
    });
}

// Lets one effect through per two seconds, and a true answer takes the slot, so call it only when
// about to show one. After an effect at 10.0, a call at 11.5 is refused and one at 12.0 passes. A
// refusal leaves the time alone, so frequent calls cannot push the next effect back. Zero means
// none was shown yet.
bool NetworkCore::canShowRageParticle() {
    const float now = engine::Engine::current().time();
    if (lastRageParticleTime != 0 && now - lastRageParticleTime < 2.0f) return false;
    lastRageParticleTime = now;
    return true;
}

void NetworkCore::showRageParticle(std::string_view name) {
    if (!canShowRageParticle()) return;
    PlayerAttackComponent* me = playerOrNull();
    // The template comes from the local player even when the effect is for somebody else.
    if (!me || me->nerdRageParticlePrefab.empty()) return;
    engine::GameObject* effect = ZELUtil::instantiate(me->nerdRageParticlePrefab);
    if (!effect) {
        engine::Log::warning("rage particle template missing: " + me->nerdRageParticlePrefab);
        return;
    }
    glm::vec3 at(0.0f);
    // The local player is matched by nickname; another one is found through a game object bearing
    // that name.
    if (name == me->nickName) {
        at = me->movingTransform().position();
    } else if (engine::GameObject* other = engine::Engine::current().find(name)) {
        at = other->transform().position();
    } else {
        engine::Log::error("Player not found !");
    }
    effect->transform().setPosition(at);
    // A system that already plays by itself is not started a second time.
    if (auto* particles = effect->getComponent<engine::ParticleSystem>(); particles && !particles->isPlaying())
        particles->play(true);
    engine::Engine::current().destroy(effect, 2.0);
}

void NetworkCore::sendRageAcceptStatus(std::string_view attackerName, std::string_view targetName, bool accepted) {
    // While logged out the answer is dropped, not kept for later.
    if (!isLoggedIn) return;
    gs::Object m = createBroadcast(ACTION_NERDRAGE_ACCEPT_STATUS, TARGET_ROOM);
    m.putText("attackerName", std::string(attackerName)).putText("targetName", std::string(targetName)).putBool("accepted", accepted);
    send(m);
}

// Runs for each new client, from registerHandlers. The rows fall into two groups: those using the
// character helper act for the player named in the message, and the others check for themselves
// whom the message concerns.
void NetworkCore::installServerMessageHandlers() {
    // The sender's character, none when the registry is missing or refuses the name.
    // A relayed message acts only for the sender the server attests, never for another name in its body.
    auto character = [this](const gs::Object& m) -> AttackComponent* {
        const std::string* name = m.getText("playerName");
        if (!name) return nullptr;
        // With no attested sender, as for a message from the server itself, the name in the body
        // is taken as it stands.
        if (const std::string* attested = relaySender(); attested && *attested != *name) return nullptr;
        return characterOf(*name, true);
    };

    // Without an explicit destination the default join follows at once. With one, the player is
    // asked whether to try that room again.
    setMessageHandler(ACTION_JOIN_ROOM, [this](const gs::Object&) {
        PlayerAttackComponent* p = playerOrNull();
        if (!p || p->expliciteRoomNameToGoTo.empty()) {
            joinDefaultRoom();
            return;
        }
        // The confirmation may be answered after the hub or the player is gone, so both answers
        // hold references that are tested when they run.
        engine::Ref<NetworkCore> self(this);
        engine::Ref<PlayerAttackComponent> who(p);
        // Retrying keeps the explicit room name and giving up clears it first; both then go
        // through the same join.
        auto retry = [self] { if (self) self->joinDefaultRoom(); };
        auto giveUp = [self, who] {
            if (who) who->expliciteRoomNameToGoTo.clear();
            if (self) self->joinDefaultRoom();
        };
        if (ZELUtil* util = ZELUtil::instance.get()) util->showConfirmation("roomFullRetryConfirmation", retry, giveUp);
        else giveUp();
    });
    installRemotePlayerRows();
    setMessageHandler(ACTION_ADD_LIFE, [this](const gs::Object& m) {
        PlayerAttackComponent* p = playerOrNull();
        const auto add = m.getFloat("i");
        // The field is a difference, not a new total: a life of 40 with i = 15 calls
        // updateLife(55).
        if (p && add) p->updateLife(p->getLife() + *add);
    });
    // The winner only leaves the contest; the loser also takes the hit. The loser's flag is
    // cleared before the winner is looked up, so the contest ends even if that character cannot be
    // found.
    setMessageHandler(ACTION_END_STAT_PUMP, [this](const gs::Object& m) {
        const std::string winner = textOr(m, "winner"), loser = textOr(m, "loser");
        if (winner == playerName) statPumpActive = false;
        if (loser == playerName) {
            statPumpActive = false;
            if (AttackComponent* w = characterOf(winner, true)) {
                const float damage = m.getFloat("damage").value_or(0);
                // A missing, zero or negative damage becomes 1, so losing always costs something;
                // 12 stays 12.
                const float value = damage <= 0 ? 1.0f : damage;
                // The function passed in ignores its argument and returns the same value, so the
                // number from the message is what it yields.
                takeStatPumpHit(*w, value, [value](float) { return value; });
            }
        }
    });
    setMessageHandler(ACTION_START_STAT_PUMP, [this](const gs::Object& m) {
        const std::string initiator = textOr(m, "initiator"), target = textOr(m, "target");
        // Only the two contestants go on; for everyone else in the room the message has no effect.
        if (initiator != playerName && target != playerName) return;
        statPumpActive = true;
        swipeMatch(initiator, target);
    });
    setMessageHandler(ACTION_ANIMATE_STAT_PUMP, [character](const gs::Object& m) {
        if (AttackComponent* c = character(m)) c->showNerdRageEffects();
    });
    setMessageHandler(ACTION_INIT_STAT_PUMP, [this, character](const gs::Object& m) {
        AttackComponent* c = character(m);
        PlayerAttackComponent* p = playerOrNull();
        // Opens only for the player who is challenged, and only if that player may attack the
        // challenger.
        if (!c || !p || textOr(m, "target") != playerName || !p->canAttack(*c)) return;
        openStatPumpChallenge(*c, textOr(m, "playerName"));
    });
    // The lookup is all that happens here, and its result is not used.
    setMessageHandler(ACTION_PLAYER_PRESENT, [character](const gs::Object& m) { character(m); });
    setMessageHandler(ACTION_PLAYER_PRESENT_HS, [character](const gs::Object& m) { character(m); });
    installNpcPoolRows();
    installAiMiscRows();
    // Another player changed the home's furniture: the scene's set-up reloads the layout.
    setMessageHandler(ACTION_UPDATE_FURNITURE, [character](const gs::Object& m) {
        // The character serves only as a check on the sender; the layout data is read from the
        // message by the set-up object.
        if (!character(m)) return;
        QuestInitializer* setup = QuestInitializer::instance.get();
        if (!setup) setup = ZELUtil::findOrCreate<QuestInitializer>();
        if (setup) setup->onServerData(m);
    });
    setMessageHandler(ACTION_ACTION_MESSAGES_WAITING, [this](const gs::Object&) {
        if (PlayerAttackComponent* p = playerOrNull()) p->fetchActionMessages();
        requestQueuedActionData();
    });
    setMessageHandler(ACTION_CAGE_FIGHT_INIT, [this, character](const gs::Object& m) {
        AttackComponent* c = character(m);
        PlayerAttackComponent* p = playerOrNull();
        if (c && p && p->canAttack(*c)) replyCageFight(textOr(m, "playerName"));
    });
    // Moves the player into the cage: only as the answer of the challenge this client sent to that player.
    setMessageHandler(ACTION_CAGE_FIGHT_REPLY, [this, character](const gs::Object& m) {
        AttackComponent* c = character(m);
        const std::string sender = textOr(m, "playerName");
        const std::vector<float>* point = m.getFloatArray("p");
        if (!c || !point || point->size() < 3 || !cageFightChallengeTo || *cageFightChallengeTo != sender) return;
        // The cage stands where the challenged player is: a point over 16 units from that character is refused.
        const glm::vec3 at{(*point)[0], (*point)[1], (*point)[2]};
        // Written as a negated "within range" because a coordinate that is not a number makes the
        // comparison false and is thus refused; a plain "> 16" would let it through.
        if (!(glm::distance(at, c->transform().position()) <= 16.0f)) return;
        // Cleared before the move, so a second reply to the same challenge finds nothing
        // outstanding and is ignored.
        cageFightChallengeTo.reset();
        placeInCage(*c, at);
    });
    // The code is accepted without any effect.
    setMessageHandler(ACTION_INVITE_TO_EXISTING_VOICE_CHAT, [](const gs::Object&) {});
    // A heal counts once per heal effect, and only from the attested sender whose avatar holds that effect.
    setMessageHandler(ACTION_HEAL, [this](const gs::Object& m) {
        PlayerAttackComponent* p = playerOrNull();
        // Here playerName is the player to be healed, not the sender, so the character helper does
        // not fit and the sender is taken from relaySender() alone.
        if (!p || textOr(m, "playerName") != p->nickName) return;
        const std::string* sender = relaySender();
        // Without an attested sender, or with oneself as sender, there is no healer and the
        // message is ignored.
        AttackComponent* healer = sender && *sender != p->nickName ? characterOf(*sender, false) : nullptr;
        engine::Component* effect = healer && healer->rageEffect == 10 ? healer->currRageEffectParticles.get() : nullptr;
        if (!effect) return;
        // Entries whose effect is gone are removed first, which keeps the list as short as the
        // number of effects still alive.
        std::erase_if(healsTaken, [](const engine::Ref<engine::Component>& r) { return !r; });
        for (const auto& r : healsTaken)
            if (r.get() == effect) return;
        // Recorded before healing: a second message during the same effect finds it in the list
        // and heals nothing, while a new effect counts again.
        healsTaken.emplace_back(effect);
        p->healPartly();
    });
    setMessageHandler(ACTION_NERDRAGE_PARTICLE, [this](const gs::Object& m) { showRageParticle(textOr(m, "myPlayerName")); });
    setMessageHandler(ACTION_NERDRAGE_HANDSHAKE, [this](const gs::Object& m) {
        PlayerAttackComponent* p = playerOrNull();
        const std::string attacker = textOr(m, "attackerName"), target = textOr(m, "targetName");
        if (!p || target != p->nickName) return;
        // Only the attacker may open the handshake in their own name, so an attested sender has to
        // match attackerName.
        if (const std::string* sender = relaySender(); sender && *sender != attacker) return;
        const AttackComponent* opponent = p->getTarget();
        // Accepted only if this player is already targeting the attacker. No target, or a
        // different one, answers with a refusal, which is sent as well.
        const bool accepted = opponent && fighterName(*opponent) == attacker;
        sendRageAcceptStatus(attacker, target, accepted);
        // The room does not hand a sender its own broadcast: the answer counts here at once.
        if (p == ZELUtil::getPlayer(true)) NerdRageManager::onAcceptStatus(attacker, target, accepted);
    });
    // Only the duel's target (or the server itself) answers a handshake.
    setMessageHandler(ACTION_NERDRAGE_ACCEPT_STATUS, [this](const gs::Object& m) {
        PlayerAttackComponent* p = playerOrNull();
        const std::string attacker = textOr(m, "attackerName"), target = textOr(m, "targetName");
        // Both duellists take in the answer, the target as well as the attacker; others in the
        // room ignore it.
        if (!p || (target != p->nickName && attacker != p->nickName)) return;
        if (const std::string* sender = relaySender(); sender && *sender != target) return;
        // A missing field counts as a refusal.
        NerdRageManager::onAcceptStatus(attacker, target, m.getBool("accepted").value_or(false));
    });
}

} // namespace game
