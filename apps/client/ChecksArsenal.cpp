// Script conditions and actions for what a player throws, fires and drops at other fighters:
//   stack:<Item><op><count>     the count of the first carried stack of that name (thrown weapons, shells, bombs;
//                               0 once none is carried)
//   target:<Name>               the local player's current opponent is an NPC of that name
//   shown:<Name>                the view shows the body of a live NPC of that name within a throw's reach
//                               (10), uncovered
//   drained:<Name>              a live NPC of that name in play is down to its drain cap, the share of its
//                               maximum life no bomb takes (drawn for each NPC)
//   lost:<Name>                 an NPC of that name that "noteNpcLife" noted has less life now (or lies beaten)
// and the actions
//   noteNpcLife <Name>          notes the life of every live NPC of that name in play
//   tapFighter <Name>           the player's finger taps the nearest live NPC of that name the view shows, on its
//                               body (the tap a player aims a throw or a launcher with)
#include "DemoPlay.h"

#include "engine/Engine.h"

#ifdef MARROWBY_WITH_GAME
#include "actors/NPCAttackComponent.h"
#include "actors/NPCPool.h"
#include "actors/NetworkedNPC.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "player/PlayerAttackComponent.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/world/Camera.h"
#include "engine/world/Input.h"
#include "engine/world/Physics.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <cmath>
#endif

namespace client {

#ifdef MARROWBY_WITH_GAME
namespace {

// The finger the tap uses: none of the script's own fingers, so a held stick or button stays held.
constexpr int TAP_FINGER_ID = 7;
// How far off a fighter may be for a tap on it to aim a throw (a star lands within about 5).
constexpr float THROW_REACH = 10.0f;

// Where the view shows the body of the nearest NPC of that name in play that the view shows at all: the first
// of a few points from the chest up and to the sides that nothing (the player's own body included) covers.
std::optional<glm::vec3> shownBody(const std::string& name, float* distanceOut = nullptr) {
    game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
    engine::Camera* camera = engine::Camera::main();
    game::NPCPool* pool = game::NPCPool::get();
    if (!p || !camera || !pool) return std::nullopt;
    const glm::vec3 from = p->getMyTransformForMoving().position();
    std::optional<glm::vec3> best;
    float bestDistance = 0;
    for (game::NetworkedNPC* sync : pool->getNetworkedNPCs()) {
        game::NPCAttackComponent* npc = sync->comp.get();
        if (!npc || !npc->gameObject().activeInHierarchy() || npc->gameObject().name() != name || npc->isDead) continue;
        const glm::vec3 at = npc->transform().position();
        const float distance = std::hypot(at.x - from.x, at.z - from.z);
        if (distance > THROW_REACH || (best && distance >= bestDistance)) continue;
        std::optional<glm::vec3> seen;
        for (const float up : {1.0f, 1.5f, 1.9f, 0.5f})
            for (const float side : {0.0f, 0.3f, -0.3f, 0.5f, -0.5f}) {
                const glm::vec3 screen = camera->worldToScreenPoint(at + glm::vec3(0.0f, up, 0.0f) + side * camera->transform().right());
                if (seen || screen.z <= 0) continue;
                const std::optional<engine::RaycastHit> hit = engine::Physics::raycast(camera->screenPointToRay(screen));
                if (hit && hit->gameObject() && hit->gameObject()->getComponent<game::AttackComponent>() == npc) seen = screen;
            }
        if (seen) best = seen, bestDistance = distance;
    }
    if (distanceOut) *distanceOut = bestDistance;
    return best;
}

int stackCount(const game::VorlikItem* item) {
    if (const auto* thrown = dynamic_cast<const game::ThrowingWeapon*>(item)) return thrown->getCount();
    if (const auto* grouped = dynamic_cast<const game::GroupedItem*>(item)) return grouped->getCount();
    return 1;
}

} // namespace
#endif

void addArsenalChecks(engine::Engine& engine, Conditions& conditions, Actions& actions) {
    (void)engine;
#ifdef MARROWBY_WITH_GAME
    conditions["stack"] = [](const std::string& text) {
        const auto c = comparison(text);
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        if (!c || c->name.empty() || !p) return false;
        for (const auto& ref : p->itemList)
            if (const game::VorlikItem* item = ref.get(); item && (item->name() == c->name || item->getDisplayName() == c->name))
                return c->holds(stackCount(item));
        return c->holds(0);
    };
    conditions["target"] = [](const std::string& name) {
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        const game::AttackComponent* target = p ? p->getTarget() : nullptr;
        return target && target->gameObject().name() == name;
    };
    conditions["drained"] = [](const std::string& name) {
        game::NPCPool* pool = game::NPCPool::get();
        if (!pool) return false;
        for (game::NetworkedNPC* sync : pool->getNetworkedNPCs()) {
            const game::NPCAttackComponent* npc = sync->comp.get();
            if (!npc || !npc->gameObject().activeInHierarchy() || npc->gameObject().name() != name || npc->isDead) continue;
            if (std::fabs(npc->getLife() - npc->getMaxLife() * npc->getDrainCap()) < 0.01f) return true;
        }
        return false;
    };
    // Lives "noteNpcLife" noted, by NPC; one that went back to the pool was beaten.
    auto lives = std::make_shared<std::vector<std::pair<engine::Ref<game::NPCAttackComponent>, float>>>();
    actions["noteNpcLife"] = [lives](const std::string& name) {
        game::NPCPool* pool = game::NPCPool::get();
        if (!pool) return false;
        lives->clear();
        for (game::NetworkedNPC* sync : pool->getNetworkedNPCs()) {
            game::NPCAttackComponent* npc = sync->comp.get();
            if (!npc || !npc->gameObject().activeInHierarchy() || npc->gameObject().name() != name || npc->isDead) continue;
            lives->emplace_back(engine::Ref<game::NPCAttackComponent>(npc), npc->getLife());
        }
        return !lives->empty();
    };
    conditions["lost"] = [lives](const std::string& name) {
        for (const auto& [ref, life] : *lives) {
            const game::NPCAttackComponent* npc = ref.get();
            if (npc && npc->gameObject().name() == name &&
                (npc->isDead || !npc->gameObject().activeInHierarchy() || npc->getLife() < life - 1e-4f))
                return true;
        }
        return false;
    };
    conditions["shown"] = [](const std::string& name) { return shownBody(name).has_value(); };
    actions["tapFighter"] = [](const std::string& name) {
        float distance = 0;
        const std::optional<glm::vec3> screen = shownBody(name, &distance);
        if (!screen) return false;
        engine::Log::info("tap on " + name + " at (" + std::to_string(int(std::lround(screen->x))) + ", " +
                          std::to_string(int(std::lround(screen->y))) + "), " + std::to_string(distance) + " away");
        engine::Input::touchDown(TAP_FINGER_ID, {screen->x, screen->y});
        engine::Input::touchUp(TAP_FINGER_ID);
        return true;
    };
#else
    (void)conditions;
    (void)actions;
#endif
}

} // namespace client
