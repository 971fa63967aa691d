// Rows from other players' clients that act on their characters here, or on the local player they fight.

#include "net/NetworkCore.h"
#include "net/PeerValues.h"

#include "actors/NPCAttackComponent.h"
#include "actors/NPCPool.h"
#include "actors/NetworkAttackComponent.h"
#include "actors/NetworkedNPC.h"
#include "combat/AttackComponent.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <optional>
#include <string>
#include <vector>

namespace game {

namespace {

// Other players farther away than this cannot hit or tackle the local player.
constexpr float REACH = 16.0f;

std::optional<glm::vec3> vec3Of(const gs::Object& m, std::string_view key) { return peer::point(m, key); }

float distanceBetween(const AttackComponent& a, const AttackComponent& b) {
    return glm::distance(a.transform().position(), b.transform().position());
}

// The fighter of the object the name stands for: the scene object of that name; failing that, a pet's
// "pet|owner|object" name gives its object, and the own name the local player.
AttackComponent* enemyNamed(const std::string& name, const std::string& ownName, PlayerAttackComponent* local) {
    engine::Engine& engine = engine::Engine::current();
    engine::GameObject* object = engine.find(name);
    if (!object && name.starts_with("pet|")) {
        const std::size_t second = name.find('|', 4);
        if (second != std::string::npos) {
            const std::size_t third = name.find('|', second + 1);
            object = engine.find(name.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1));
        }
    }
    if (!object && name == ownName && local) object = &local->gameObject();
    return object ? object->getComponent<AttackComponent>() : nullptr;
}

// A shot lands when the target may fight the shooter and stands within the range of its ranged weapon.
void takeShot(AttackComponent& target, AttackComponent& shooter) {
    auto* gun = dynamic_cast<RangedWeapon*>(shooter.currentWeapon.get());
    if (gun && target.canAttack(shooter) && distanceBetween(target, shooter) < gun->getRange()) {
        target.receiveHit(shooter, gun, false);
    }
}

} // namespace

void NetworkCore::installRemotePlayerRows() {
    // The sender's character, as the other rows take it: only the sender the server attests.
    auto character = [this](const gs::Object& m) -> AttackComponent* {
        const std::string* name = m.getText("playerName");
        if (!name) return nullptr;
        if (const std::string* attested = relaySender(); attested && *attested != *name) return nullptr;
        return characterOf(*name, true);
    };
    auto remote = [character](const gs::Object& m) { return dynamic_cast<NetworkAttackComponent*>(character(m)); };

    setMessageHandler(ACTION_MOVE, [character](const gs::Object& m) {
        AttackComponent* c = character(m);
        const auto pos = vec3Of(m, "pos");
        if (!c || !pos) return;
        if (auto* r = dynamic_cast<NetworkAttackComponent*>(c)) r->setNetworkPosition(*pos, m.getBool("isRun").value_or(false));
        c->setJetPackThrust(m.contains("jet"));
    });
    setMessageHandler(ACTION_ANIM_STATE, [character](const gs::Object& m) {
        AttackComponent* c = character(m);
        const auto h = m.getInt("h");
        const auto r = m.contains("r") ? peer::within(m, "r", 0.0f, 1.0f) : std::optional<float>(0.0f);
        if (c && h && r) c->attackStateEntered(*h, *r);
    });
    setMessageHandler(ACTION_ANIM_BOOL, [remote](const gs::Object& m) {
        NetworkAttackComponent* r = remote(m);
        const auto h = m.getInt("h");
        const auto value = m.getBool("r");
        if (r && h && value) r->setAnimBool(*h, *value);
    });
    setMessageHandler(ACTION_ANIM, [character](const gs::Object& m) {
        AttackComponent* c = character(m);
        const auto h = m.getInt("h");
        // A normalised time: a NaN, infinite, negative or past-the-end one is no animation this client plays.
        const auto r = m.contains("r") ? peer::within(m, "r", 0.0f, 1.0f) : std::optional<float>(0.0f);
        if (!c || !h || !r) return;
        if (auto* e = dynamic_cast<EnemyAttackComponent*>(c); e && e->forceLOD) return;
        c->playAttackAnim(*h, *r);
    });
    setMessageHandler(ACTION_BECOME_HOSTILE, [character](const gs::Object& m) {
        if (auto* e = dynamic_cast<EnemyAttackComponent*>(character(m))) e->temporarilyBecomeHostile();
    });
    setMessageHandler(ACTION_HIT_PLAYER, [this, character](const gs::Object& m) {
        AttackComponent* c = character(m);
        PlayerAttackComponent* p = playerOrNull();
        if (!c || !p) return;
        // A swing may have landed here already, through the touch of its limbs on the player's body.
        const bool swing = c->isAttacking();
        if (distanceBetween(*p, *c) < REACH && !p->isDeadOrHurt() && !c->isDeadOrHurt() && (swing || c->isDriving) &&
            p->canAttack(*c) && !(swing && c->hasHitThisSwing(*p))) {
            if (swing) c->countSwingHit(*p);
            p->receiveHit(*c, c->currentWeapon.get(), true);
        }
        publishHealth(*p);
    });
    setMessageHandler(ACTION_TACKLE_PLAYER, [this, character](const gs::Object& m) {
        AttackComponent* c = character(m);
        PlayerAttackComponent* p = playerOrNull();
        if (c && p && distanceBetween(*p, *c) < REACH && p->canAttack(*c)) p->resolveTackle(*c);
    });
    setMessageHandler(ACTION_COUNTER_ATTACK, [character](const gs::Object& m) {
        if (AttackComponent* c = character(m)) c->counterAttack();
    });
    setMessageHandler(ACTION_BECOME_ZOMBIE, [character](const gs::Object& m) {
        AttackComponent* c = character(m);
        const auto seconds = m.getFloat("seconds");
        if (c && seconds) c->becomeZombie(*seconds);
    });
    setMessageHandler(ACTION_STOP_JET, [character](const gs::Object& m) {
        if (AttackComponent* c = character(m)) c->setJetPackThrust(false);
    });
    setMessageHandler(ACTION_ANNOUNCE_TARGET, [character](const gs::Object& m) {
        AttackComponent* c = character(m);
        const auto target = vec3Of(m, "target");
        if (c && target) c->throwAt(*target);
    });
    setMessageHandler(ACTION_PLAYER_DIED, [character](const gs::Object& m) {
        AttackComponent* c = character(m);
        if (!c) return;
        if (auto* r = dynamic_cast<NetworkAttackComponent*>(c)) r->remotePlayerIsDead = true;
        c->kill();
    });
    setMessageHandler(ACTION_ANNOUNCE_ENEMY, [this, character](const gs::Object& m) {
        AttackComponent* c = character(m);
        const std::string* enemyName = m.getText("enemyName");
        if (!c || !enemyName) return;
        if (AttackComponent* enemy = enemyNamed(*enemyName, playerName, playerOrNull())) c->setTarget(enemy);
    });
    setMessageHandler(ACTION_I_SHOT_U, [this, character](const gs::Object& m) {
        PlayerAttackComponent* p = playerOrNull();
        if (const auto npcId = m.getInt("npcId")) {
            NPCPool* pool = NPCPool::get();
            NetworkedNPC* sync = pool ? pool->getNetworkedNPC(*npcId) : nullptr;
            if (NPCAttackComponent* npc = sync ? sync->comp.get() : nullptr; npc && p) takeShot(*p, *npc);
            return;
        }
        AttackComponent* shooter = character(m);
        if (!shooter) return;
        if (!shooter->currentWeapon) {
            // This client does not know what the shooter holds yet.
            sendCommand(*m.getText("playerName"), "/requestEquipmentSettings");
            return;
        }
        // A shot at a pet names it; this client has no pets to take it.
        if (!m.contains("pet") && p) takeShot(*p, *shooter);
    });
    setMessageHandler(ACTION_ANNOUNCE_LOOK_AT, [character](const gs::Object& m) {
        AttackComponent* c = character(m);
        const auto l = vec3Of(m, "l");
        if (c && l) c->faceTowards(*l);
    });
    setMessageHandler(ACTION_ANNOUNCE_BULLET_HIT_POINT, [character](const gs::Object& m) {
        const auto l = vec3Of(m, "l");
        if (!l) return;
        if (AttackComponent* c = character(m)) c->faceTowards(*l);
        ZELUtil* util = ZELUtil::instance.get();
        engine::GameObject* effect = util ? util->bulletContactPoint.get() : nullptr;
        if (!effect) return;
        engine::Engine& engine = engine::Engine::current();
        if (engine::GameObject* copy = engine.instantiate(*effect, *l, glm::quat(1, 0, 0, 0))) {
            copy->setActive(true);  // the template itself is held inactive
            engine.destroy(copy, 1.0);
        }
    });
    // Never creates a character: one that is not here has nothing to remove.
    setMessageHandler(ACTION_REMOVE_PLAYER, [this](const gs::Object& m) {
        const std::string* name = m.getText("playerName");
        if (!name || !engine::Engine::current().find(*name)) return;
        if (const std::string* attested = relaySender(); attested && *attested != *name) return;
        if (auto* r = dynamic_cast<NetworkAttackComponent*>(characterOf(*name, false))) r->removePlayer();
    });
}

} // namespace game
