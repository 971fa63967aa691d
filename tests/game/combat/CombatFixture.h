/*
 * Builds a small world in which one fighter can hit another and a test can measure the cost. The
 * constructor clears the game's class-wide state, loads an empty scene and parses the animator
 * controller that animated fighters share. Tests then create fighters, weapons and armour as
 * separate objects, tied together by owner, current weapon and equipped item references. Because
 * the game's static values outlive an engine, they are reset both before and after a test.
 */
#pragma once
// Fighters in one engine with the utility service of the built-in templates, an animator whose states
// carry the combo tags and hurt states, and helpers for weapons, armour and limbs.

#include "actors/NetworkAttackComponent.h"
#include "combat/AttackComponent.h"
#include "core/QuestInitializer.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/world/Animator.h"
#include "engine/world/Media.h"
#include "engine/world/Physics.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace combattest {

// Tests name these states as plain strings through enter and playing, so a renamed state must be
// changed there too. Malformed text makes json::parse throw inside the CombatTest constructor.
inline const char* FIGHTER_CONTROLLER = R"({
  "name": "Fighter",
  "parameters": [{"name": "rageMode", "type": "bool"}, {"name": "COMBO_OVER", "type": "bool"},
                 {"name": "speed", "type": "float"}, {"name": "speedV", "type": "float"},
                 {"name": "Idle", "type": "int"}],
  "clips": [{"name": "Idle", "length": 2.0, "loop": true}, {"name": "Short", "length": 1.0}],
  "layers": [{
    "name": "Base Layer", "defaultState": "Idle",
    "states": [{"name": "Idle", "clip": "Idle"},
               {"name": "Attack1", "clip": "Short", "tag": "Attack1"}, {"name": "Attack2", "clip": "Short", "tag": "Attack2"},
               {"name": "Attack3", "clip": "Short", "tag": "Attack3"}, {"name": "Attack4", "clip": "Short", "tag": "Attack4"},
               {"name": "Attack5", "clip": "Short", "tag": "Attack5"}, {"name": "Jump", "clip": "Short", "tag": "Jumping"},
               {"name": "Hurt1", "clip": "Short"}, {"name": "Hurt2", "clip": "Short"}, {"name": "Hurt3", "clip": "Short"},
               {"name": "Hurt4", "clip": "Short"}, {"name": "Hurt5", "clip": "Short"}, {"name": "Hurt6", "clip": "Short"},
               {"name": "Hurt14", "clip": "Short"}, {"name": "Hurt15", "clip": "Short"}, {"name": "Hurt16", "clip": "Short"},
               {"name": "Hurt999", "clip": "Short"}, {"name": "CounterAttack1", "clip": "Short"}]
  }]
})";

// A hub that keeps what it would send.
class RecordingHub : public game::NetworkCore {
public:
    std::vector<gs::Object> sent;
    // Stores a copy and reports success, so the caller carries on as if the message had gone out.
    bool send(const gs::Object& params) override {
        sent.push_back(params);
        return true;
    }
};

// Whether the animator is in the state or passing into it.
inline bool playing(const engine::Animator& a, std::string_view state) {
    // During a crossfade the current state is still the one being left, so the state being entered
    // has to be asked for separately.
    return a.getCurrentAnimatorStateInfo(0).isName(state) ||
           (a.isInTransition(0) && a.getNextAnimatorStateInfo(0).isName(state));
}

// GoogleTest builds a new object of this class for each test, so the constructor and destructor
// bracket one test and the engine is never shared between two.
class CombatTest : public ::testing::Test {
public:
    CombatTest() {
        // Must come first: the reset turns off the two initializer flags that are switched on
        // below.
        resetStatics();
        game::ZELUtil::registerTypes();
        game::registerItemTypes();
        game::QuestInitializer::invincibleCountDownOver = true;
        game::QuestInitializer::isDoneInitForBlendVarSake = true;
        eng.scenes().registerScene("Arena", [](engine::Scene&) {});
        eng.scenes().loadScene("Arena");
        eng.step(0.02);
        util = game::ZELUtil::getInstance();
        std::string error;
        controller = engine::AnimatorController::fromJson(nlohmann::json::parse(FIGHTER_CONTROLLER), error);
        // A fatal ASSERT cannot be used in a constructor, so a bad controller is reported here and
        // the test body still runs.
        EXPECT_TRUE(controller) << error;
        // A fixed seed makes draws from the engine's generator repeat from run to run.
        eng.random().setSeed(7);
    }
    // The body runs before the members are destroyed, so the engine still exists during this
    // reset.
    ~CombatTest() override { resetStatics(); }

    static void resetStatics() {
        game::ZELUtil::resetRun();
        game::RemoteContent::config = nlohmann::json::object();
        game::QuestInitializer::invincibleCountDownOver = false;
        game::QuestInitializer::ignoreFriendStatic = false;
        game::QuestInitializer::isDoneInitForBlendVarSake = false;
        // Zero is below 1, which makes the level cap getters read the configuration again in the
        // next test.
        game::AttackComponent::maxLevelCap = 0;
        game::AttackComponent::maxLevelGap = 0;
        game::AttackComponent::defaultWeaponDamagePerLevel = 0;
        game::AttackComponent::lastRageGainTime = 0;
        game::PlayerAttackComponent::isPvP = false;
        // Class-wide flags a test may switch: each test starts from the game's own start values.
        game::PlayerAttackComponent::allowMoving = true;
        game::QuestInitializer::isDoneInitForFallDamageSake = false;
        game::NetworkCore::isLoggedIn = false;
        game::GameStart::enableNetworking = true;
    }

    // A fighter with a trigger capsule body and the test animator, standing at the point.
    template <class F = game::AttackComponent>
    F& fighter(const std::string& name, glm::vec3 at = glm::vec3(0), std::uint8_t side = 0, bool animated = true) {
        engine::GameObject& o = eng.createObject(name);
        o.transform().setPosition(at);
        auto& body = o.addComponent<engine::CapsuleCollider>();
        body.isTrigger = true;
        // Raises the capsule by one, so the fighter's position is at its foot and contacts are
        // aimed at a height of about 1.
        body.center = {0, 1, 0};
        // Without an animator, enter must not be used on this fighter, as it dereferences the
        // animator unchecked.
        if (animated) o.addComponent<engine::Animator>().setController(controller);
        F& f = o.addComponent<F>();
        f.enemyType = side;
        return f;
    }

    // The local player: the utility service's cached player.
    game::PlayerAttackComponent& localPlayer(glm::vec3 at = glm::vec3(0)) {
        auto& p = fighter<game::PlayerAttackComponent>("Player", at);
        game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(&p);
        return p;
    }

    // Arms the holder in both directions: the weapon knows its owner, and the holder has it as
    // current weapon and as equipped item. A second call replaces the current weapon but leaves
    // the first among the equipped items.
    template <class W = game::Weapon>
    W& weapon(game::AttackComponent& holder, float damage) {
        engine::GameObject& o = eng.createObject("weapon");
        W& w = o.addComponent<W>();
        w.setMaxDamage(damage);
        w.setDamage(damage);
        w.setLife(w.getMaxLife());  // a weapon's condition is its template's; this one has none
        w.owner = engine::Ref<game::AttackComponent>(&holder);
        holder.currentWeapon = engine::Ref<game::Weapon>(&w);
        holder.equippedItems.emplace_back(&w);
        return w;
    }

    // Adds to what is already worn, so repeated calls stack pieces. Life stays at a new piece's
    // own value.
    game::Armor& armor(game::AttackComponent& wearer, float defense) {
        auto& a = eng.createObject("armor").addComponent<game::Armor>();
        a.setDefense(defense);
        a.owner = engine::Ref<game::AttackComponent>(&wearer);
        wearer.equippedItems.emplace_back(&a);
        return a;
    }

    // Puts the fighter's animator into the state at once.
    static void enter(game::AttackComponent& f, std::string_view state) {
        f.getAnimator()->play(state);
        // Advances this animator alone, so the state takes hold without a step of the whole
        // engine.
        f.getAnimator()->advance(0.01f);
    }

    static void setConfig(const std::string& key, const nlohmann::json& value) {
        // The configuration can be empty, and it must hold an object before a key is written. Set
        // level caps before they are first read, since a value of 1 or more is kept.
        if (!game::RemoteContent::config) game::RemoteContent::config = nlohmann::json::object();
        (*game::RemoteContent::config)[key] = value;
    }
    static void clearConfig(const std::string& key) {
        if (game::RemoteContent::config) game::RemoteContent::config->erase(key);
    }

    int hudLinesWith(std::string_view text) const {
        int n = 0;
        // Adds one per matching line, however often the text occurs in it.
        for (const std::string& line : util->hudTextHistory) n += line.find(text) != std::string::npos;
        return n;
    }

    // Declared first and so destroyed last, after the log capture and this fixture's hold on the
    // controller.
    engine::Engine eng;
    engine::LogCapture log;
    game::ZELUtil* util = nullptr;
    std::shared_ptr<engine::AnimatorController> controller;
};

} // namespace combattest
