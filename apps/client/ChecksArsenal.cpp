// Script conditions and actions for what a player throws, fires and drops at other fighters:
//   stack:<Item><op><count>     the count of the first carried stack of that name (thrown weapons, shells, bombs;
//                               0 once none is carried)
//   target:<Name>               the local player's current opponent is an NPC of that name
//   shown:<Name>                the view shows the body of a live NPC of that name, or of the other player of
//                               that user name, within a throw's reach (10), uncovered
//   cage:<user>                 a fight cage stands, and the local player and that other player (as this
//                               client shows it) both stand in it
//   drained:<Name>              a live NPC of that name in play is down to its drain cap, the share of its
//                               maximum life no bomb takes (drawn for each NPC)
//   lost:<Name>                 an NPC of that name that "noteNpcLife" noted has less life now (or lies beaten)
//   filledSlots<op><count>      how many of the player's six quick slots hold an item
//   slot:<N>:<Item>             the quick slot N (1 to 6) holds that item (object or shown name), or nothing for
//                               "Empty"
//   slotLit:<N>                 the quick slot N's button shows its highlight (the border around a usable rage
//                               move)
//   slotCooling:<N>             the quick slot N holds a rage move that is cooling down from its last use
//   ragePoints<op><value>       the local player's rage (0 to 100)
//   rageMode[<user>]<op><value> the local player's rage mode (the running rage move's number, 0 without one),
//                               or the one that other player's character holds as this client shows it (the
//                               mode its player last published)
//   rageEffect:[<user>:]<Name>  the local player (or that other player's character) holds a rage effect whose
//                               effect object over it is of that template, its particles showing in the
//                               effect's colour
//   stunned[:<user>]            the local player (or that other player's character) is stunned
//   wears:<user>:<Item>         that other player's character, as this client shows it, wears the item
//   clash:<Item><op><value>     the clash of the first carried weapon of that name
//   pieceDefence:<Item><op><v>  the defence of the first carried armour piece of that name, in per cent
//   launchBoost:<Item><op><v>   the damage multiplier of the first carried launcher of that name
//   maxCondition:<Item><op><v>  the maximum condition of the first carried equipment item of that name
//   throwing                    the local player's throw is under way (from the tap to a second after the
//                               release), so a new tap would throw nothing
// and the actions
//   noteNpcLife <Name>          notes the life of every live NPC of that name in play
//   tapFighter <Name>           the player's finger taps the nearest live NPC (or the other player) of that name
//                               the view shows, on its body (the tap a player aims a throw or a launcher with)
#include "DemoPlay.h"

#include "engine/Engine.h"

#ifdef MARROWBY_WITH_GAME
#include "actors/NACManager.h"
#include "actors/NPCAttackComponent.h"
#include "actors/NetworkAttackComponent.h"
#include "actors/NPCPool.h"
#include "actors/NetworkedNPC.h"
#include "combat/FightCage.h"
#include "combat/RageMove.h"
#include "combat/RageParticles.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "player/ItemSlotButton.h"
#include "player/PlayerAttackComponent.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/world/Camera.h"
#include "engine/world/Input.h"
#include "engine/world/Media.h"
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

// The live fighters of that name in play: NPCs of that name, or the other player of that user name.
std::vector<game::AttackComponent*> fightersNamed(const std::string& name) {
    std::vector<game::AttackComponent*> found;
    if (game::NPCPool* pool = game::NPCPool::get())
        for (game::NetworkedNPC* sync : pool->getNetworkedNPCs()) {
            game::NPCAttackComponent* npc = sync->comp.get();
            if (npc && npc->gameObject().activeInHierarchy() && npc->gameObject().name() == name && !npc->isDead)
                found.push_back(npc);
        }
    game::NACManager* registry = game::NACManager::instance.get();
    if (game::NetworkAttackComponent* other = registry ? registry->findPlayer(name) : nullptr;
        other && other->gameObject().activeInHierarchy() && !other->isDead)
        found.push_back(other);
    return found;
}

// Where the view shows the body of the nearest such fighter within a throw's reach: the first of a few points
// about its middle, up and to the sides, that nothing (the player's own body included) covers.
std::optional<glm::vec3> shownBody(const std::string& name, float* distanceOut = nullptr) {
    game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
    engine::Camera* camera = engine::Camera::main();
    if (!p || !camera) return std::nullopt;
    const glm::vec3 from = p->getMyTransformForMoving().position();
    std::optional<glm::vec3> best;
    float bestDistance = 0;
    for (game::AttackComponent* fighter : fightersNamed(name)) {
        const glm::vec3 at = fighter->transform().position();
        const float distance = std::hypot(at.x - from.x, at.z - from.z);
        if (distance > THROW_REACH || (best && distance >= bestDistance)) continue;
        // From its chest, or about the middle of its body collider (another player's body may float over its
        // feet, its limbs in the way).
        const engine::Collider* body = fighter->getBodyCollider();
        std::vector<glm::vec3> middles{at + glm::vec3(0.0f, 1.0f, 0.0f)};
        if (body && body->enabled()) middles.push_back(body->bounds().center());
        std::optional<glm::vec3> seen;
        for (const glm::vec3& middle : middles)
        for (const float up : {0.0f, 0.5f, 0.9f, -0.5f})
            for (const float side : {0.0f, 0.3f, -0.3f, 0.5f, -0.5f}) {
                const glm::vec3 screen = camera->worldToScreenPoint(middle + glm::vec3(0.0f, up, 0.0f) + side * camera->transform().right());
                if (seen || screen.z <= 0) continue;
                const std::optional<engine::RaycastHit> hit = engine::Physics::raycast(camera->screenPointToRay(screen));
                if (hit && hit->gameObject() && hit->gameObject()->getComponent<game::AttackComponent>() == fighter) seen = screen;
            }
        if (seen) best = seen, bestDistance = distance;
    }
    if (distanceOut) *distanceOut = bestDistance;
    return best;
}

// The first carried item of that name (object or shown name) as the class T, when it is one.
template <class T>
T* carried(const std::string& name) {
    game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
    if (!p) return nullptr;
    for (const auto& ref : p->itemList)
        if (game::VorlikItem* item = ref.get(); item && (item->name() == name || item->getDisplayName() == name))
            return dynamic_cast<T*>(item);
    return nullptr;
}

// A condition "<Item><op><value>" on a figure of the first carried item of that name and class.
template <class T, class F>
std::function<bool(const std::string&)> itemFigure(F figure) {
    return [figure](const std::string& text) {
        const auto c = comparison(text);
        T* item = c && !c->name.empty() ? carried<T>(c->name) : nullptr;
        return item && c->holds(figure(*item));
    };
}

int stackCount(const game::VorlikItem* item) {
    if (const auto* thrown = dynamic_cast<const game::ThrowingWeapon*>(item)) return thrown->getCount();
    if (const auto* grouped = dynamic_cast<const game::GroupedItem*>(item)) return grouped->getCount();
    return 1;
}

} // namespace
#endif

void addArsenalChecks(engine::Engine& engine, Conditions& conditions, Actions& actions) {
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
    conditions["clash"] = itemFigure<game::Weapon>([](const game::Weapon& w) -> double { return w.getClash(); });
    conditions["pieceDefence"] =
        itemFigure<game::Armor>([](const game::Armor& a) -> double { return a.getDefense() * 100.0; });
    conditions["launchBoost"] = itemFigure<game::LaunchingWeapon>(
        [](const game::LaunchingWeapon& l) -> double { return l.getDamageMultiplier(); });
    conditions["maxCondition"] =
        itemFigure<game::EquipmentItem>([](const game::EquipmentItem& e) -> double { return e.getMaxLife(); });
    conditions["slotLit"] = [&engine](const std::string& text) {
        for (game::ItemSlotButton* button : engine.findObjectsOfType<game::ItemSlotButton>()) {
            if (std::to_string(button->getSlotNumber()) != text) continue;
            const engine::ParticleSystem* border = button->borderParticles.get();
            return border && border->gameObject().activeInHierarchy() && border->isPlaying();
        }
        return false;
    };
    conditions["slotCooling"] = [](const std::string& text) {
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        if (!p || text.size() != 1 || text[0] < '1' || text[0] > '6') return false;
        const auto* move = dynamic_cast<const game::RageMove*>(p->slots[std::size_t(text[0] - '1')].get());
        return move && !move->isCooledDown();
    };
    conditions["ragePoints"] = playerFigure([](const game::PlayerAttackComponent& p) -> double { return p.getRage(); });
    auto fighterNamed = [](const std::string& user) -> game::AttackComponent* {
        if (user.empty()) return game::ZELUtil::getPlayer(true);
        game::NACManager* registry = game::NACManager::instance.get();
        return registry ? registry->findPlayer(user) : nullptr;
    };
    conditions["rageMode"] = [fighterNamed](const std::string& text) {
        const auto c = comparison(text);
        const game::AttackComponent* who = c ? fighterNamed(c->name) : nullptr;
        return who && c->holds(who->rageMode);
    };
    conditions["rageEffect"] = [fighterNamed](const std::string& text) {
        const std::size_t colon = text.find(':');
        const game::AttackComponent* who = fighterNamed(colon == std::string::npos ? std::string() : text.substr(0, colon));
        const game::RageEffectParticles* effect = who ? who->currRageEffectParticles.get() : nullptr;
        const std::string name = colon == std::string::npos ? text : text.substr(colon + 1);
        if (!effect || who->rageEffect == 0 || effect->owner.get() != who || !effect->gameObject().activeInHierarchy() ||
            effect->gameObject().name() != name)
            return false;
        // Its particles show, in the effect's colour.
        const auto* particles = effect->getComponent<engine::ParticleSystem>();
        return particles && particles->isPlaying() && particles->main.startColor == effect->particlesColor;
    };
    conditions["stunned"] = [fighterNamed](const std::string& user) {
        const game::AttackComponent* who = fighterNamed(user);
        return who && who->isStunned();
    };
    conditions["filledSlots"] = playerFigure([](const game::PlayerAttackComponent& p) -> double {
        int filled = 0;
        for (const auto& slot : p.slots) filled += bool(slot);
        return filled;
    });
    conditions["slot"] = [](const std::string& text) {
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        const std::size_t colon = text.find(':');
        if (!p || colon != 1 || text[0] < '1' || text[0] > '6') return false;
        const std::string name = text.substr(2);
        const game::VorlikItem* item = p->slots[std::size_t(text[0] - '1')].get();
        if (!item) return name == "Empty";
        return item->name() == name || item->getDisplayName() == name;
    };
    conditions["wears"] = [](const std::string& text) {
        const std::size_t colon = text.find(':');
        game::NACManager* registry = game::NACManager::instance.get();
        game::NetworkAttackComponent* other =
            registry && colon != std::string::npos ? registry->findPlayer(text.substr(0, colon)) : nullptr;
        if (!other) return false;
        const std::string name = text.substr(colon + 1);
        for (const auto& ref : other->equippedItems)
            if (const game::EquipmentItem* item = ref.get(); item && (item->name() == name || item->getDisplayName() == name))
                return true;
        return false;
    };
    conditions["throwing"] = [](const std::string&) {
        const game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        return p && p->isThrowPending();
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
    conditions["cage"] = [&engine](const std::string& user) {
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        game::NACManager* registry = game::NACManager::instance.get();
        game::NetworkAttackComponent* other = registry ? registry->findPlayer(user) : nullptr;
        if (!p || !other) return false;
        auto inside = [](const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z) < 2.0f; };
        for (game::FightCage* cage : engine.findObjectsOfType<game::FightCage>()) {
            const glm::vec3 at = cage->transform().position();
            if (cage->gameObject().name() == "fightCage" && inside(p->getMyTransformForMoving().position(), at) &&
                inside(other->getMyTransformForMoving().position(), at))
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
    (void)engine;
    (void)conditions;
    (void)actions;
#endif
}

} // namespace client
