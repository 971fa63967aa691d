// Script conditions for fights, read from the fighters as the client keeps them:
//   npc:<Name>                  an NPC of that name is in play, alive
//   npc:<Name><op><life>        an NPC of that name in play has that life ("npc:Thug<=0": one lies beaten)
//   npc:<Name>:<sub-state>      an NPC of that name in play is idle, attacking, blocking, hurt, ... (as state:)
//   state:<sub-state>           the local player is idle, attacking, blocking, rolling, countering, hurt or dead
//   playing:[<user>:]<State>    the local player's (or that other player's) animator plays or enters the state
//   other:<user><op><life>      that other player's life as this client sees it
//   other:<user>:<sub-state>    that other player's character is idle, attacking, ... or dead (as state:)
//   look:[<user>:]<name>        the local player's (or that other player's) body, hair or glasses wear the
//                               mesh or material of that name, or it walks with the clip of that name
//   preview:<name>              the avatar room's preview character wears or walks with it (as look:)
//   heard:<clip>                a sound whose clip name begins with that text sounds now, on any source
//   label:<name>:<text>         the name tag over the character of that name is shown and reads the text
//                               (colour codes left out)
//   bloom                       the world camera's bloom is on and worked the last frame's image
//   hunts:<Name>[<op><units>]   an NPC of that name in play runs its attack tree after the local player (and
//                               stands that far from him: "hunts:Thug<2" caught up with him)
//   ahead:<Name><op><degrees>   seen from the local player, the nearest NPC of that name in play (without
//                               one, the character of the other player of that user name) lies that many
//                               degrees off the view's forward direction ("ahead:Thug<10": a push of the
//                               stick straight up runs at it)
//   npcPlays:<Name>:<State>     the animator of an NPC of that name in play plays or enters the state
//   npcNextSwing:<Name><op><s>  an NPC of that name in play, hunting the local player, rests between two blows
//                               and swings again within that many seconds: its attack tree has ended a round
//                               (the pause after a blow is over) and begins the next, where it strikes when in
//                               reach, at the trees' next tick, and an attack it still plays (which holds back
//                               a new swing of the same move) has ended by then
//   tackle<op><level>           the local player's tackle level ("tackle>=1": it may tackle); "tackling":
//                               it runs in tackle mode now; "running": it runs (D held, energy left)
//   npcHurt:<Name>              an NPC of that name in play has lost life (below its maximum), as this
//                               client keeps it
//   aiStanding<op><n>           how many AI enemies (such as the cellar's zombies) stand here, alive
//   zombie                      the local player wears the zombie look: the zombie effect runs
#include "DemoPlay.h"

#include "engine/Engine.h"

#ifdef MARROWBY_WITH_GAME
#include "actors/NACManager.h"
#include "actors/NetworkedAI.h"
#include "actors/NPCAttackComponent.h"
#include "actors/NPCPool.h"
#include "actors/NetworkedNPC.h"
#include "actors/NetworkAttackComponent.h"
#include "core/ZELUtil.h"
#include "player/CharacterRoom.h"
#include "player/PlayerAttackComponent.h"
#include "combat/MobileBloom.h"
#include "ui/PlayerNameLabel.h"

#include "behaviour/Tree.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/world/Animator.h"
#include "engine/world/Camera.h"
#include "engine/world/Media.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>
#endif

namespace client {

#ifdef MARROWBY_WITH_GAME
namespace {

game::NetworkAttackComponent* otherPlayer(const std::string& user) {
    game::NACManager* registry = game::NACManager::instance.get();
    game::NetworkAttackComponent* other = registry ? registry->findPlayer(user) : nullptr;
    return other && other->gameObject().activeInHierarchy() ? other : nullptr;
}

// The fighter shows that mesh on its body, hair or glasses, that material on one of them (a hair colour), or
// walks with the clip of that name.
bool wearsLook(game::AttackComponent& who, const std::string& name) {
    auto shown = [&name](const engine::Renderer& r) {
        if (!r.enabled() || !r.gameObject().activeInHierarchy()) return false;
        for (const std::shared_ptr<engine::Material>& m : r.sharedMaterials())
            if (m && m->name == name) return true;
        return false;
    };
    for (engine::SkinnedMeshRenderer* r : who.getComponentsInChildren<engine::SkinnedMeshRenderer>())
        if ((r->sharedMesh() && r->sharedMesh()->name == name) || shown(*r)) return true;
    for (engine::MeshFilter* f : who.getComponentsInChildren<engine::MeshFilter>())
        if (f->sharedMesh() && f->sharedMesh()->name == name && f->gameObject().activeInHierarchy()) return true;
    for (engine::MeshRenderer* r : who.getComponentsInChildren<engine::MeshRenderer>())
        if (shown(*r)) return true;
    return who.walkAnim && who.walkAnim->name == name;
}

bool plays(const engine::Animator& a, const std::string& state) {
    return a.getCurrentAnimatorStateInfo(0).isName(state) || (a.isInTransition(0) && a.getNextAnimatorStateInfo(0).isName(state));
}

bool inSubState(const game::AttackComponent& f, const std::string& name) {
    if (name == "attacking") return f.isAttacking();
    if (name == "blocking") return f.isBlocking();
    if (name == "rolling") return f.isRolling();
    if (name == "countering") return f.isCountering();
    if (name == "hurt") return f.currentSubState == game::AttackComponent::HURT_SUBSTATE;
    if (name == "idle") return f.currentSubState == game::AttackComponent::IDLE_SUBSTATE && !f.isDead;
    if (name == "dead") return f.isDead;
    return false;
}

} // namespace
#endif

void addFightChecks(engine::Engine& engine, Conditions& conditions, Actions& actions) {
    (void)engine;
    (void)actions;
#ifdef MARROWBY_WITH_GAME
    conditions["npc"] = [](const std::string& text) {
        game::NPCPool* pool = game::NPCPool::get();
        if (!pool || text.empty()) return false;
        const std::size_t colon = text.find(':');
        const std::string subState = colon == std::string::npos ? std::string() : text.substr(colon + 1);
        const auto c = colon == std::string::npos ? comparison(text) : std::nullopt;
        const std::string name = c ? c->name : text.substr(0, colon);
        for (game::NetworkedNPC* sync : pool->getNetworkedNPCs()) {
            game::NPCAttackComponent* npc = sync->comp.get();
            if (!npc || !npc->gameObject().activeInHierarchy() || npc->gameObject().name() != name) continue;
            if (!subState.empty() ? inSubState(*npc, subState) : c ? c->holds(npc->getLife()) : !npc->isDead) return true;
        }
        return false;
    };
    conditions["npcHurt"] = [](const std::string& name) {
        game::NPCPool* pool = game::NPCPool::get();
        if (!pool) return false;
        for (game::NetworkedNPC* sync : pool->getNetworkedNPCs()) {
            game::NPCAttackComponent* npc = sync->comp.get();
            if (npc && npc->gameObject().activeInHierarchy() && npc->gameObject().name() == name &&
                npc->getLife() < npc->getMaxLife())
                return true;
        }
        return false;
    };
    conditions["aiStanding"] = [&engine](const std::string& text) {
        const auto c = comparison(text);
        if (!c || !c->name.empty()) return false;
        int standing = 0;
        for (game::NetworkedAI* ai : engine.findObjectsOfType<game::NetworkedAI>()) {
            const game::EnemyAttackComponent* f = ai->puppet.get();
            standing += f && !f->isDead;
        }
        return c->holds(standing);
    };
    conditions["zombie"] = [](const std::string&) {
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        return p && p->isZombiefied && p->attackPrefix == "Z";
    };
    conditions["state"] = [](const std::string& name) {
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        return p && inSubState(*p, name);
    };
    conditions["playing"] = [](const std::string& text) {
        const std::size_t colon = text.find(':');
        game::AttackComponent* f = colon == std::string::npos
                                       ? static_cast<game::AttackComponent*>(game::ZELUtil::getPlayer(true))
                                       : otherPlayer(text.substr(0, colon));
        const engine::Animator* a = f ? f->getAnimator() : nullptr;
        return a && plays(*a, colon == std::string::npos ? text : text.substr(colon + 1));
    };
    conditions["other"] = [](const std::string& text) {
        if (const std::size_t colon = text.find(':'); colon != std::string::npos) {
            game::NetworkAttackComponent* other = otherPlayer(text.substr(0, colon));
            return other && inSubState(*other, text.substr(colon + 1));
        }
        const auto c = comparison(text);
        game::NetworkAttackComponent* other = c ? otherPlayer(c->name) : nullptr;
        return other && c->holds(other->getLife());
    };
    conditions["look"] = [](const std::string& text) {
        const std::size_t colon = text.find(':');
        game::AttackComponent* who = colon == std::string::npos
                                         ? static_cast<game::AttackComponent*>(game::ZELUtil::getPlayer(true))
                                         : otherPlayer(text.substr(0, colon));
        return who && wearsLook(*who, colon == std::string::npos ? text : text.substr(colon + 1));
    };
    conditions["preview"] = [&engine](const std::string& name) {
        for (game::CharacterRoom* room : engine.findObjectsOfType<game::CharacterRoom>())
            if (game::AttackComponent* model = room->theModel.get(); model && !room->pages.empty() && wearsLook(*model, name))
                return true;
        return false;
    };
    conditions["heard"] = [&engine](const std::string& clip) {
        if (clip.empty()) return false;
        auto named = [&clip](const std::shared_ptr<const engine::AudioClip>& c) { return c && c->name.starts_with(clip); };
        for (engine::AudioSource* s : engine.findObjectsOfType<engine::AudioSource>()) {
            if (s->isPlaying() && named(s->clip)) return true;
            for (const engine::AudioSource::OneShot& shot : s->oneShots())
                if (named(shot.clip)) return true;
        }
        return false;
    };
    conditions["label"] = [&engine](const std::string& text) {
        const std::size_t colon = text.find(':');
        if (colon == std::string::npos) return false;
        const std::string name = text.substr(0, colon), shown = text.substr(colon + 1);
        for (game::PlayerNameLabel* tag : engine.findObjectsOfType<game::PlayerNameLabel>()) {
            const game::EnemyAttackComponent* who = tag->thePlayer.get();
            const ui::UILabel* label = tag->nameLabel.get();
            if (!who || !label || !label->gameObject().activeInHierarchy()) continue;
            if (who->gameObject().name() == name && label->visibleText().find(shown) != std::string::npos) return true;
        }
        return false;
    };
    conditions["hunts"] = [](const std::string& text) {
        game::NPCPool* pool = game::NPCPool::get();
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        if (!pool || !p || text.empty()) return false;
        const auto c = comparison(text);
        const std::string name = c ? c->name : text;
        for (game::NetworkedNPC* sync : pool->getNetworkedNPCs()) {
            game::NPCAttackComponent* npc = sync->comp.get();
            if (!npc || npc->isDead || !npc->gameObject().activeInHierarchy() || npc->gameObject().name() != name) continue;
            const bt::Tree* tree = npc->getTree();
            if (!tree || tree->asset() != npc->attackBehavior || npc->getTarget() != p) continue;
            const glm::vec3 apart = npc->getMyTransformForMoving().position() - p->getMyTransformForMoving().position();
            if (!c || c->holds(glm::length(glm::vec2(apart.x, apart.z)))) return true;
        }
        return false;
    };
    conditions["ahead"] = [](const std::string& text) {
        game::NPCPool* pool = game::NPCPool::get();
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        engine::Camera* camera = engine::Camera::main();
        const auto c = comparison(text);
        if (!pool || !p || !camera || !c || c->name.empty()) return false;
        const glm::vec3 from = p->getMyTransformForMoving().position();
        const glm::vec3 view = camera->transform().forward();
        float nearest = -1, off = 0;
        std::vector<game::AttackComponent*> named;
        for (game::NetworkedNPC* sync : pool->getNetworkedNPCs()) {
            game::NPCAttackComponent* npc = sync->comp.get();
            if (npc && !npc->isDead && npc->gameObject().activeInHierarchy() && npc->gameObject().name() == c->name)
                named.push_back(npc);
        }
        if (named.empty())
            if (game::NetworkAttackComponent* other = otherPlayer(c->name)) named.push_back(other);
        for (game::AttackComponent* npc : named) {
            const glm::vec3 apart = npc->getMyTransformForMoving().position() - from;
            const glm::vec2 to(apart.x, apart.z), forward(view.x, view.z);
            const float distance = glm::length(to);
            if (distance < 1e-3f || glm::length(forward) < 1e-3f || (nearest >= 0 && distance >= nearest)) continue;
            nearest = distance;
            const float cosine = glm::dot(to / distance, glm::normalize(forward));
            off = glm::degrees(std::acos(std::clamp(cosine, -1.0f, 1.0f)));
        }
        return nearest >= 0 && c->holds(off);
    };
    conditions["tackle"] = [](const std::string& text) {
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        const auto c = comparison(text);
        return p && c && c->name.empty() && c->holds(float(p->getTackleAttackLevel()));
    };
    conditions["running"] = [](const std::string&) {
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        return p && p->isRun;
    };
    conditions["tackling"] = [](const std::string&) {
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        return p && p->isTackleMode;
    };
    conditions["npcPlays"] = [](const std::string& text) {
        game::NPCPool* pool = game::NPCPool::get();
        const std::size_t colon = text.find(':');
        if (!pool || colon == std::string::npos) return false;
        const std::string name = text.substr(0, colon), state = text.substr(colon + 1);
        for (game::NetworkedNPC* sync : pool->getNetworkedNPCs()) {
            game::NPCAttackComponent* npc = sync->comp.get();
            const engine::Animator* a = npc ? npc->getAnimator() : nullptr;
            if (a && npc->gameObject().activeInHierarchy() && npc->gameObject().name() == name && plays(*a, state)) return true;
        }
        return false;
    };
    conditions["npcNextSwing"] = [&engine](const std::string& text) {
        game::NPCPool* pool = game::NPCPool::get();
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        bt::TreeSystem* trees = bt::TreeSystem::find(engine);
        const auto c = comparison(text);
        if (!pool || !p || !trees || !c) return false;
        for (game::NetworkedNPC* sync : pool->getNetworkedNPCs()) {
            game::NPCAttackComponent* npc = sync->comp.get();
            if (!npc || npc->isDead || !npc->gameObject().activeInHierarchy() || npc->gameObject().name() != c->name) continue;
            const bt::Tree* tree = npc->getTree();
            if (!tree || tree->asset() != npc->attackBehavior || npc->getTarget() != p || tree->status() != bt::Status::Success)
                continue;
            float due = float(trees->nextTickTime() - engine.timeAsDouble());
            if (const engine::Animator* a = npc->getAnimator(); a && npc->isAttacking()) {
                const engine::AnimatorStateInfo playing = a->getCurrentAnimatorStateInfo(0);
                if (!playing.loop && playing.speed > 0)
                    due = std::max(due, (1.0f - playing.normalizedTime) * playing.length / playing.speed);
            }
            if (c->holds(due)) return true;
        }
        return false;
    };
    conditions["bloom"] = [](const std::string&) {
        for (engine::Camera* camera : engine::Camera::allCameras()) {
            if (camera->gameObject().name() != "PlayerCamera") continue;
            game::MobileBloom* bloom = camera->getComponent<game::MobileBloom>();
            if (!bloom || !bloom->isActiveAndEnabled() || camera->renderCount() == 0) return false;
            // The last combining pass is the glow laid over a camera-sized image.
            const auto& blits = engine::Graphics::blits();
            for (auto b = blits.rbegin(); b != blits.rend(); ++b)
                if (b->shader == bloom->shaderName && b->pass == 2)
                    return b->destination && b->destination->width == camera->pixelWidth() &&
                           b->destination->height == camera->pixelHeight();
            return false;
        }
        return false;
    };
#else
    (void)conditions;
#endif
}

} // namespace client
