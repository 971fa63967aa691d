// AI enemies, NPC health and animation, rage effects, the duel result, voice chat, trade and tracking: the
// unsolicited rows whose owners live outside the hub.

#include "net/NetworkCore.h"
#include "net/PeerValues.h"

#include "actors/NPCAttackComponent.h"
#include "actors/NPCPool.h"
#include "actors/NetworkAttackComponent.h"
#include "actors/NetworkedAI.h"
#include "actors/NetworkedNPC.h"
#include "combat/AttackComponent.h"
#include "combat/NerdRageManager.h"
#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"
#include "quests/GoalButton.h"
#include "services/PlatformServices.h"
#include "ui/AbstractUI.h"
#include "economy/TradeUI.h"

#include "engine/Engine.h"
#include "engine/Log.h"

#include <glm/vec3.hpp>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

namespace game {

namespace {

// Registers the hub's handlers for incoming messages about AI enemies, pooled NPCs, rage effects,
// duel points, voice chat, travel, trade and tracking. A handler reads the fields it needs,
// resolves ids or names to live objects through the small lookup helpers, and then acts on what it
// found. Several handlers log and drop a row that lacks a required field, while a row whose object
// is simply not present here ends quietly. For AI and NPC rows the outcome also depends on which
// client drives the character, so that remote values do not override local control.
std::string textOr(const gs::Object& m, std::string_view key, std::string fallback = {}) {
    const auto t = m.getText(key);
    return t ? std::string(*t) : fallback;
}

std::optional<glm::vec3> point(const gs::Object& m, std::string_view key) { return peer::point(m, key); }

// The name a fighter goes by in the room.
std::string fighterName(const AttackComponent& f) {
    // The order of the casts does not matter for the result, but both player kinds carry a
    // nickName, while anything else, such as an NPC, falls back to its game object's name.
    if (auto* remote = dynamic_cast<const NetworkAttackComponent*>(&f)) return remote->nickName;
    if (auto* local = dynamic_cast<const PlayerAttackComponent*>(&f)) return local->nickName;
    return f.gameObject().name();
}

// Null when there is no pool, when the pool has no entry for the id, or when the entry's attack
// component is unset, so callers must check the result.
NPCAttackComponent* pooledNpc(std::int32_t id) {
    NPCPool* pool = NPCPool::get();
    NetworkedNPC* sync = pool ? pool->getNetworkedNPC(id) : nullptr;
    return sync ? sync->comp.get() : nullptr;
}

// An id sent as decimal text; none for anything else.
std::optional<std::int32_t> wholeNumber(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be consumed: "17" gives 17, while "17b", " 17", an empty text or a
    // number too large for 32 bits gives none.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// More life than any NPC of the game has.
constexpr float MAX_NPC_LIFE = 1.0e6f;

// Returns void so that a handler can log and leave in one statement, as in "return
// dropMalformed(code)".
void dropMalformed(std::int16_t code) { engine::Log::warningf("malformed message {} dropped", code); }

} // namespace

// The helper lambdas below are locals, so the handlers capture them by value; a reference would
// dangle once this method returns.
void NetworkCore::installAiMiscRows() {
    // The local player for its own name, else that player's character.
    auto playerOrCharacter = [this](const std::string& name) -> AttackComponent* {
        // The own name is compared first, so characterOf is asked only about other names or when
        // there is no local player.
        PlayerAttackComponent* p = playerOrNull();
        if (p && name == p->nickName) return p;
        return characterOf(name, true);
    };
    auto ai = [](const gs::Object& m) -> NetworkedAI* {
        // Both texts are needed before findOrCreate is called, so a row lacking either one cannot
        // create an enemy; the caller gets null and skips the row.
        const std::string* id = m.getText("id");
        const std::string* aiName = m.getText("aiName");
        return id && aiName ? NetworkedAI::findOrCreate(*id, *aiName) : nullptr;
    };

    setMessageHandler(ACTION_ANNOUNCE_AI_HURT_ANIM, [ai](const gs::Object& m) {
        if (NetworkedAI* found = ai(m)) found->playHurtAnim();
    });
    setMessageHandler(ACTION_REQ_NEW_AI_TARGET, [ai](const gs::Object& m) {
        if (NetworkedAI* found = ai(m)) found->setNewTarget(textOr(m, "target"));
    });
    // NPC rows from other clients; the own echo is never applied.
    setMessageHandler(ACTION_ANNOUNCE_AI_HEALTH, [this](const gs::Object& m) {
        if (!isOthersNpcBroadcast(m)) return;
        const auto id = m.getInt("id");
        // The maximum is read first because it is the upper bound for the health check. Without an
        // accepted maximum, health stays empty too and the row is dropped.
        const auto maxHealth = peer::within(m, "maxHealth", 1e-3f, MAX_NPC_LIFE);
        const auto health = maxHealth ? peer::within(m, "health", 0.0f, *maxHealth) : std::nullopt;
        if (!id || !health || !maxHealth) return dropMalformed(ACTION_ANNOUNCE_AI_HEALTH);
        NPCAttackComponent* npc = pooledNpc(*id);
        if (!npc) return;
        // An NPC without a sync object counts as driven elsewhere and takes both values as sent.
        // For an own NPC with life 40 of 100, a row saying 60 changes nothing, and a row saying 25
        // sets the life to 25.
        const bool mine = npc->networkSync && npc->networkSync->isMine();
        if (!mine) {
            npc->setMaxLife(*maxHealth);
            npc->setLife(*health);
            return;
        }
        // This client drives the NPC: another client's hit can only take life away, never give it back.
        if (*health < npc->getLife()) npc->setLife(std::min(*health, npc->getMaxLife()));
        // Reached only on the client that drives the NPC. A name in atk1 wins over a pool id in
        // atk2, and an attacker that cannot be resolved leaves the current target alone. The
        // target is set even when the health in the row did not lower the life.
        AttackComponent* attacker = nullptr;
        if (const std::string* atk1 = m.getText("atk1")) {
            attacker = characterOf(*atk1, false);
        } else if (const auto atk2 = m.getInt("atk2")) {
            attacker = pooledNpc(*atk2);
        }
        if (attacker) npc->setTarget(attacker);
    });
    setMessageHandler(ACTION_ANIM_NPC, [this](const gs::Object& m) {
        if (!isOthersNpcBroadcast(m)) return;
        const auto id = m.getInt("id");
        const auto h = m.getInt("h");
        if (!id || !h) return dropMalformed(ACTION_ANIM_NPC);
        if (NPCAttackComponent* npc = pooledNpc(*id); npc && npc->networkSync) npc->networkSync->playAnimState(*h);
    });
    setMessageHandler(ACTION_ANNOUNCE_AI_STATS, [this, ai](const gs::Object& m) {
        const std::string* sender = m.getText("sender");
        const auto pos = point(m, "pos");
        const auto health = m.getFloat("health");
        const auto maxHealth = m.getFloat("maxHealth");
        const auto strength = m.getFloat("strength");
        if (!sender || !pos || !health || !maxHealth || !strength) return dropMalformed(ACTION_ANNOUNCE_AI_STATS);
        NetworkedAI* found = ai(m);
        if (!found) return;
        // The controller is recorded before the branch below, so it is updated whether this client
        // or another one drives the enemy.
        found->setController(*sender);
        EnemyAttackComponent* fighter = found->puppet.get();
        // The sender is the driver. When that is this client, its behavior tree runs and the
        // method leaves before applyStats, so the client's own echoed stats do not overwrite the
        // live enemy.
        if (*sender == playerName) {
            if (fighter) fighter->startBehaviorTree();
            return;
        }
        // Another client decides for this enemy now; a local tree left running would work against
        // the stats applied next.
        if (fighter) fighter->stopBehaviorTree();
        // Only dest and the attack levels are optional here: a missing destination becomes the
        // zero vector and a missing level 0.
        found->applyStats(*pos, *health, *maxHealth, point(m, "dest").value_or(glm::vec3{0.0f}),
                          m.getInt("atk1lvl").value_or(0), m.getInt("atk2lvl").value_or(0),
                          m.getInt("atk3lvl").value_or(0), *strength);
    });

    setMessageHandler(ACTION_REQ_VOICE_CHAT, [this](const gs::Object& m) {
        const std::string sender = textOr(m, "playerName");
        if (ignores(sender)) return;
        // Without a friend check installed, no request gets through, just as for a sender who is
        // not a friend.
        if (!isFriendPlayer || !isFriendPlayer(sender)) return;
        std::vector<std::string> texts{"Voice Chat Request From " + sender};
        auto onYes = [] { PlatformServices::requestPermission("android.permission.RECORD_AUDIO"); };
        // An installed sink takes the question in place of the standard dialog. The texts are
        // moved only in this branch, so the other one still has them whole. The microphone
        // permission is requested from onYes, not before the player agrees.
        if (confirmationSink) {
            confirmationSink(std::move(texts), onYes);
        } else if (ZELUtil* util = ZELUtil::instance.get()) {
            util->showConfirmation(texts, onYes, nullptr);
        }
    });
    setMessageHandler(ACTION_GOTO_LOCATION, [this](const gs::Object& m) {
        const std::string* map = m.getText("map");
        if (!map) return dropMalformed(ACTION_GOTO_LOCATION);
        // Runs as soon as the message arrives, even when the travel itself is delayed.
        if (m.getBool("closeUI").value_or(false)) AbstractUI::backToInteractionUI();
        // The travel may run much later, so it checks the hub through this Ref and looks the
        // player up again instead of keeping a pointer from now.
        engine::Ref<NetworkCore> self(this);
        auto travel = [self, map = *map, dim = textOr(m, "dim")] {
            PlayerAttackComponent* p = self ? self->playerOrNull() : nullptr;
            if (!p) return;
            // Set before gotoLevel is called. A message without dim writes an empty text, which
            // also replaces a room name left from an earlier trip.
            p->expliciteRoomNameToGoTo = dim;
            p->gotoLevel(true, map);
        };
        const int delay = m.getInt("delay").value_or(0);
        // A missing, zero or negative delay travels at once, without the check of the current
        // scene that the delayed path makes.
        if (delay < 1) {
            travel();
            return;
        }
        // Late: only when the player has not got there meanwhile.
        startRoutine(ZELUtil::invokeLaterRoutine(
            [travel, map = *map] {
                if (currentSceneName() != map) travel();
            },
            static_cast<float>(delay)));
    });
    setMessageHandler(ACTION_TRADE_ACCEPT, [this](const gs::Object& m) {
        PlayerAttackComponent* p = playerOrNull();
        // A trade needs a local player who stands in a peace area; otherwise it is left through
        // tradeExit and no screen opens.
        if (!p || !p->isInPeaceArea) {
            tradeExit();
            return;
        }
        // The accepting side also opens the screen from its request's answer: a screen already open on this
        // partner is that trade's, and closing the screens above the menu would close it under the player.
        const std::string partner = textOr(m, "with");
        // A destroyed or closing screen does not count, so a new trade with the same partner can
        // still open while the old screen goes away.
        for (TradeUI* open : engine::Engine::current().findObjectsOfType<TradeUI>())
            if (!open->destroyed && !open->isClosing && open->partner == partner) return;
        AbstractUI::backToInteractionUI();
        // A frame later, once the screens above the interaction menu are closed.
        startRoutine(ZELUtil::invokeLaterRoutine(
            [with = textOr(m, "with")] {
                TradeUI* screen = ZELUtil::findOrCreate<TradeUI>();
                if (!screen) return;
                screen->setPartner(with);
                screen->disablePaging = true;
                // Answers the list's request with no rows instead of leaving its callback
                // uncalled.
                screen->getItems = [](GenericListUI::ItemsCallback rows, int, GenericListUI*) { rows({}); };
            },
            0.0f));
    });
    setMessageHandler(ACTION_ANNOUNCE_RAGE_EFFECT, [this, playerOrCharacter](const gs::Object& m) {
        const auto effect = m.getInt("rageEffect");
        if (!effect) return dropMalformed(ACTION_ANNOUNCE_RAGE_EFFECT);
        const std::string* from = m.getText("fromPlayerName");
        // A relayed effect comes only from the player the server attests.
        if (const std::string* attested = relaySender(); from && attested && *attested != *from) return;
        AttackComponent* source = from ? playerOrCharacter(*from) : nullptr;
        AttackComponent* target = nullptr;
        if (const std::string* to = m.getText("targetPlayerName")) {
            if (m.getBool("targetIsNPC").value_or(false)) {
                // For an NPC the name field carries its pool id as text; a text that is not a
                // whole number leaves the target empty and the row ends below.
                if (const auto id = wholeNumber(*to)) target = pooledNpc(*id);
            } else {
                target = playerOrCharacter(*to);
            }
        }
        if (!target) return;
        bool applies = false;
        // Effect 15 lands only on a target that is itself targeting the source. The two are
        // compared by room name, not by pointer.
        if (*effect == 15) {
            const AttackComponent* opponent = target->getTarget();
            applies = source && opponent && fighterName(*opponent) == fighterName(*source);
        } else {
            // Effect 10 needs no source. The others land on the source itself or on a target the
            // source can attack, so without a source none of them applies.
            applies = *effect == 10 || target == source || (source && source->canAttack(*target));
        }
        if (!applies) return;
        // The source can be null here, but only for effect 10, since the other paths above require
        // one.
        target->applyRageEffect(source, *target, *effect, textOr(m, "particles"), m.getFloat("effectTime").value_or(0),
                                m.getFloat("effectMultiplier").value_or(0), m.getBool("targetIsNPC").value_or(false));
    });
    setMessageHandler(ACTION_ANNOUNCE_RAGE_ACTION, [playerOrCharacter](const gs::Object& m) {
        const auto effect = m.getInt("rageEffect");
        if (!effect) return dropMalformed(ACTION_ANNOUNCE_RAGE_ACTION);
        const bool targetIsNPC = m.getBool("targetIsNPC").value_or(false);
        // The field that names the fighter depends on the target: with an NPC target the effect
        // goes to the player in playerName, otherwise to the one in targetPlayerName.
        const std::string* name = m.getText(targetIsNPC ? "playerName" : "targetPlayerName");
        AttackComponent* fighter = name ? playerOrCharacter(*name) : nullptr;
        if (!fighter) return;
        fighter->applyRageEffectLocal(*effect, m.getFloat("effectTime").value_or(0), m.getFloat("effectMultiplier").value_or(0),
                                      targetIsNPC);
    });
    // Points count only as the attested sender's own.
    setMessageHandler(ACTION_NERDRAGE_POINTS, [this](const gs::Object& m) {
        const std::string* name = m.getText("myPlayerName");
        const auto points = m.getInt("myPoints");
        if (!name || !points) return dropMalformed(ACTION_NERDRAGE_POINTS);
        // A row without an attested sender is dropped as well, not only one whose names differ.
        if (const std::string* sender = relaySender(); !sender || *sender != *name) return;
        if (NerdRageManager* manager = NerdRageManager::instance.get()) manager->showDuelResult(*name, *points);
    });
    setMessageHandler(ACTION_TRACK, [this](const gs::Object& m) {
        const std::string msg = textOr(m, "msg");
        PlatformServices::logEvent(msg, false);
        // Hiding the button and playing the effect are independent, so a missing button does not
        // cost the player the effect.
        if (msg == "GoalComplete") {
            if (GoalButton* button = GoalButton::goalButton.get()) button->setVisible(false, false);
            if (PlayerAttackComponent* p = playerOrNull()) p->playRewardEffect();
        }
    });
}

} // namespace game
