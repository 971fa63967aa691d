// Fights between two players started in the world: the stat pump (a loop of swipe panels until the server
// names winner and loser), the rage-duel acceptance, the prize-fight challenge and the fight cage. Every
// message here is one-way.

#include "net/NetworkCore.h"

#include "actors/NetworkAttackComponent.h"
#include "combat/AttackComponent.h"
#include "combat/FightCage.h"
#include "core/ZELUtil.h"
#include "inventory/InitStatsPumpUI.h"
#include "items/ItemClasses.h"
#include "net/GameStart.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"
#include "engine/Schema.h"

#include <random>

namespace game {

namespace {

// The same name opens the screen and tells swipeMatch whether the previous one is still there, so
// both uses must stay in step.
constexpr std::string_view STAT_PUMP_SCREEN = "InitStatsPumpUI";

// The static initialiser runs on the first call and later calls do nothing, so each opener can
// call this without asking whether it has been done.
void registerFightTypes() {
    static const bool once = [] {
        engine::ComponentTypes::add<InitStatsPumpUI>("InitStatsPumpUI");
        engine::ComponentTypes::add<FightCage>("FightCage");
        return true;
    }();
    (void)once;
}

// The panel's component of a screen found or made by name; none when its template is missing.
InitStatsPumpUI* openStatPumpScreen() {
    registerFightTypes();
    engine::GameObject* screen = ZELUtil::findOrCreateObject(STAT_PUMP_SCREEN);
    if (!screen) return nullptr;
    // A screen without a child called "Panel" gives null, just like a missing screen, so callers
    // have one case to test.
    engine::Transform* panel = screen->transform().find("Panel");
    return panel ? panel->gameObject().getComponent<InitStatsPumpUI>() : nullptr;
}

FightCage* findOrCreateCage() {
    registerFightTypes();
    return ZELUtil::findOrCreate<FightCage>(FightCage::OBJECT_NAME);
}

// The upper bound is excluded: low 2 and high 5 give 2, 3 or 4. An empty or reversed range returns
// low, because the distribution requires its lower bound not to exceed its upper one. A
// statPumpFactor hook, when set, replaces the draw entirely.
int drawFactor(int low, int high) {
    if (NetworkCore::statPumpFactor) return NetworkCore::statPumpFactor(low, high);
    if (high <= low) return low;
    static std::mt19937 random{std::random_device{}()};
    return std::uniform_int_distribution<int>(low, high - 1)(random);
}

// The parameters are taken by value because the coroutine frame outlives the caller. The hub is
// tested after the wait, which is what allows the callers' lambdas to capture a bare this.
engine::Routine callLater(engine::Ref<NetworkCore> hub, double seconds, std::function<void()> call) {
    co_await engine::seconds(seconds);
    if (hub) call();
}

} // namespace

void NetworkCore::startStatPump(const std::string& initiator) {
    gs::Object m;
    m.putShort("a", ACTION_START_STAT_PUMP).putText("initiator", initiator);
    send(m);
}

// Tells the challenger how the first swipe went; the answer is addressed through the "to" field.
void NetworkCore::answerStatPumpInit(const std::string& otherPlayer, bool succeeded) {
    gs::Object m = createBroadcast(ACTION_INIT_STAT_PUMP, TARGET_PLAYER);
    m.putText("playerName", playerName).putText("to", otherPlayer).putBool("swipeSuceed", succeeded);
    send(m);
}

// The sent speed is the player's strength times the swipe value. Strength 2 and value -0.5 give
// -1, so the sign tells a failed swipe from a good one. Without a local player the factor is 1.
void NetworkCore::swipeStatPump(const std::string& initiator, const std::string& target, float value) {
    PlayerAttackComponent* p = playerOrNull();
    gs::Object m;
    m.putShort("a", ACTION_SWIPE_STAT_PUMP)
        .putText("initiator", initiator)
        .putText("target", target)
        .putFloat("speed", (p ? p->getStrength() : 1.0f) * value);
    send(m);
}

// One turn of the swipe loop. Each outcome handler sends its swipe and calls this again, so the
// loop runs until statPumpActive is cleared.
void NetworkCore::swipeMatch(const std::string& initiator, const std::string& target) {
    // Also tested when a delayed retry arrives, so a fight that ended during the wait opens no
    // further panel.
    if (!statPumpActive) return;
    if (engine().find(STAT_PUMP_SCREEN)) {
        // The previous panel is still up: its hook sent the last swipe and the panel goes this frame.
        startRoutine(callLater(engine::Ref<NetworkCore>(this), SWIPE_RETRY_SECONDS,
                               [this, initiator, target] { swipeMatch(initiator, target); }));
        return;
    }
    InitStatsPumpUI* screen = openStatPumpScreen();
    if (!screen) return;
    engine::Ref<NetworkCore> self(this);
    screen->onFail = [self, initiator, target](float value) {
        if (!self) return;
        // Each of the two clients runs this, so the opponent is whichever name is not the local
        // player's.
        const std::string& opponent = self->playerName == initiator ? target : initiator;
        AttackComponent* other = self->characterOf(opponent, false);
        // The hit needs both fighters present; the swipe below is sent either way, so the loop
        // goes on.
        if (PlayerAttackComponent* p = self->playerOrNull(); p && other) p->receiveHit(*other, other->hitWeapon(), false);
        self->swipeStatPump(initiator, target, -value);
        self->swipeMatch(initiator, target);
    };
    screen->onSuccess = [self, initiator, target](float value) {
        if (!self) return;
        if (PlayerAttackComponent* p = self->playerOrNull()) p->playNerdRage();
        self->swipeStatPump(initiator, target, value);
        self->swipeMatch(initiator, target);
    };
}

// Opens the first swipe of a challenge. Success answers the challenger and then asks the server to
// start the pump; failure costs a strengthened hit and answers with false.
void NetworkCore::openStatPumpChallenge(AttackComponent& challenger, const std::string& challengerName) {
    InitStatsPumpUI* screen = openStatPumpScreen();
    if (!screen) return;
    engine::Ref<NetworkCore> self(this);
    engine::Ref<AttackComponent> who(&challenger);
    screen->onFail = [self, who, challengerName](float) {
        if (!self) return;
        if (who) {
            // Drawn once and used for strength and weapon alike. With factor 3, strength 10 hits
            // as 30 and a weapon damage of 4 counts as 12.
            const int factor = drawFactor(GameStart::statsPumpDamXLow, GameStart::statsPumpDamXHi);
            self->takeStatPumpHit(*who, who->getStrength() * static_cast<float>(factor),
                                  [factor](float v) { return v * static_cast<float>(factor); });
        }
        // Outside the test for the challenger's character, so the answer goes out even when that
        // character has left.
        self->answerStatPumpInit(challengerName, false);
    };
    screen->onSuccess = [self, challengerName](float) {
        if (!self) return;
        if (PlayerAttackComponent* p = self->playerOrNull()) p->playNerdRage();
        self->answerStatPumpInit(challengerName, true);
        self->startStatPump(challengerName);
    };
}

// Raises the attacker's level, strength and weapon values for the length of one hit and then puts
// the earlier ones back. It lets receiveHit run unchanged with temporary numbers.
void NetworkCore::takeStatPumpHit(AttackComponent& attacker, float strength, const std::function<float(float)>& weaponValue) {
    PlayerAttackComponent* p = playerOrNull();
    if (!p) return;
    const int level = attacker.currentAttackLevel;
    // The stored strength is what gets written back later, so it is read before setStrength
    // replaces it.
    const float stored = attacker.storedStrength();
    Weapon* weapon = attacker.hitWeapon();
    const float damage = weapon ? weapon->getDamage() : 0, maxDamage = weapon ? weapon->getMaxDamage() : 0;
    attacker.currentAttackLevel = 5;
    attacker.setStrength(strength);
    if (weapon) {
        weapon->setMaxDamage(weaponValue(maxDamage));
        weapon->setDamage(weaponValue(damage));
    }
    // Taken before the hit, because the raw weapon pointer may no longer be valid afterwards.
    engine::Ref<Weapon> weaponRef(weapon);
    p->receiveHit(attacker, weapon, false);
    // The hit may have ended either fighter; only what still exists gets its values back.
    attacker.currentAttackLevel = level;
    attacker.setStrength(stored);
    if (Weapon* w = weaponRef.get()) {
        w->setMaxDamage(maxDamage);
        w->setDamage(damage);
    }
}

void NetworkCore::startPrizeFightWith(const std::string& op) {
    // Remembers who was challenged; the message itself carries only the name and no answer is tied
    // to it here.
    prizeFightChallengeTo = op;
    gs::Object m;
    m.putShort("a", ACTION_PRIZE_FIGHT_CHALLENGE).putText("op", op);
    send(m);
}

void NetworkCore::replyCageFight(const std::string& challenger) {
    if (!isLoggedIn) return;
    PlayerAttackComponent* p = playerOrNull();
    // Falls back to this object's own position when there is no local player, so the reply still
    // carries a point.
    const glm::vec3 point = p ? p->movingTransform().position() : transform().position();
    if (FightCage* cage = findOrCreateCage()) cage->transform().setPosition(point);
    gs::Object m = createBroadcast(ACTION_CAGE_FIGHT_REPLY, TARGET_PLAYER);
    m.putText("playerName", playerName).putText("to", challenger).putFloatArray("p", {point.x, point.y, point.z});
    // The challenger walks into the cage on this client a second later, when its character is still here.
    startRoutine(callLater(engine::Ref<NetworkCore>(this), CAGE_PULL_SECONDS, [this, challenger, point] {
        // The character is looked up by name after the wait rather than held, so one that left in
        // the meantime is simply not moved.
        if (AttackComponent* c = characterOf(challenger, false)) c->transform().setPosition(point);
    }));
    send(m);
}

// Binds the cage to both fighters but moves only the local player; the opponent's position is not
// changed here.
void NetworkCore::placeInCage(AttackComponent& opponent, const glm::vec3& point) {
    PlayerAttackComponent* p = playerOrNull();
    FightCage* cage = findOrCreateCage();
    if (cage) {
        // Without a local player the owner is an empty reference.
        cage->owner = engine::Ref<AttackComponent>(p);
        cage->targetPlayer = engine::Ref<AttackComponent>(&opponent);
        cage->transform().setPosition(point);
    }
    if (p) p->movingTransform().setPosition(point);
}

} // namespace game
