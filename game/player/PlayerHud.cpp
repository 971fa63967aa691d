// The local player's HUD bars, its target panel and the fighter rules only the local player has.

#include "player/PlayerAttackComponent.h"

#include "combat/BreakableProp.h"

#include "actors/NPCAttackComponent.h"
#include "actors/NetworkAttackComponent.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "items/VorlikItem.h"
#include "net/NetworkCore.h"
#include "ui/RichTextTools.h"
#include "ui/ZELText.h"
#include "world/interaction/InteractiveObject.h"
#include "world/interaction/Interactor.h"

#include "engine/Engine.h"
#include "engine/world/Animator.h"
#include "ui/Controls.h"
#include "ui/Graphics.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace game {

namespace {

const int HAND_ATK_HASH = engine::animatorHash("handAtk");
const int WEAPON_ATK_HASH = engine::animatorHash("weaponAtk");

// The slider takes a fraction of the maximum: life 30 of 120 sets 0.25. A maximum of zero or less
// gives an empty bar instead of a division by zero.
void setBar(const engine::Ref<ui::Slider>& bar, float value, float max) {
    if (ui::Slider* s = bar.get()) s->setValue(max > 0 ? value / max : 0.0f);
}

void setShown(engine::Component* part, bool on) {
    if (part) part->gameObject().setActive(on);
}

// Another player's name is shown as typed: no colour codes, tags or localisation keys of its own.
std::string literalName(std::string_view name) {
    std::string out;
    // Leaves room for two inserted characters of three bytes each; a name with more '<' makes the
    // string grow.
    out.reserve(name.size() + 8);
    for (char c : name) {
        out += c;
        if (c == '<') out += "\xE2\x80\x8B";  // a zero-width space keeps '<' from opening a tag
    }
    return out;
}

} // namespace

void PlayerAttackComponent::refreshHealthBar() { setBar(healthBar, getLife(), getMaxLife()); }
void PlayerAttackComponent::refreshEnergyBar() { setBar(energyBar, getEnergy(), getMaxEnergy()); }
void PlayerAttackComponent::refreshRageBar() { setBar(rageBar, getRage(), 100.0f); }

void PlayerAttackComponent::refreshLunchMoneyLabel() {
    if (ZELText* label = lunchMoneyLabel.get()) label->setText("$" + std::to_string(getLunchMoney()));
}

// Without a target the bar keeps its last value; setTarget hides the panel in that case.
void PlayerAttackComponent::refreshEnemyHealthBar() {
    if (AttackComponent* t = getTarget()) setBar(enemyHealthBar, t->getLife(), t->getMaxLife());
}

void PlayerAttackComponent::refreshEnemyEnergyBar() {
    if (AttackComponent* t = getTarget()) setBar(enemyEnergyBar, t->getEnergy(), t->getMaxEnergy());
}

void PlayerAttackComponent::setEnemyPanelVisible(bool on) {
    setShown(enemyNameLabel.get(), on);
    setShown(enemyEnergyBar.get(), on);
    setShown(enemyHealthBar.get(), on);
}

void PlayerAttackComponent::setTarget(AttackComponent* fighter) {
    AttackComponent* current = getTarget();
    // Choosing the current target again, or clearing when there is none, leaves the hooks and the
    // panel as they are.
    if (fighter == current) return;
    if (current) {
        // The old target gets back the death handler saved when it was chosen, otherwise its death
        // would still report to this player. The health and energy slots are just emptied, as
        // nothing was saved from them.
        current->onDead = std::move(targetOwnOnDead);
        targetOwnOnDead = nullptr;
        current->onEnergyChanged = nullptr;
        current->onHealthChanged = nullptr;
    }
    // A dead fighter counts as no target: the panel closes and no hook is placed on it.
    if (!fighter || fighter->isDead) {
        AttackComponent::setTarget(nullptr);
        setEnemyPanelVisible(false);
        return;
    }
    AttackComponent::setTarget(fighter);
    std::string level;
    if (auto* npc = dynamic_cast<NPCAttackComponent*>(fighter)) {
        // The displayed level is drawn once and kept on the NPC, so choosing it again shows the
        // same number.
        if (!npc->levelString) {
            const int real = npc->getLevel();
            int shown = std::max(1, real + engine().random().range(-3, 4));
            // A result equal to the real level is pushed above it. With a real level of 5, a draw
            // of -2 shows 3, while a draw of 0 is replaced by at least 6. At a real level of 1, a
            // draw of -3 is raised to 1 by the floor and so is replaced too.
            if (shown == real) shown = real + engine().random().range(1, 3);
            npc->levelString = std::to_string(shown);
        }
        level = *npc->levelString;
    } else {
        level = std::to_string(fighter->getLevel());
    }
    // Only the level prefix goes through the rich text conversion. The qualified call runs the
    // base class's setText, so no override in ZELText gets to process the name.
    if (ZELText* label = enemyNameLabel.get())
        label->ui::Text::setText(RichTextTools::toRichText("[FFEE09](" + level + ")[-] ") + literalName(fighter->nickName));
    setEnemyPanelVisible(true);
    engine::Ref<PlayerAttackComponent> self(this);
    // The target keeps its own death handling; the panel's hook runs after it until the target changes.
    targetOwnOnDead = fighter->onDead;
    // The closure owns one copy of the fighter's handler; the copy in targetOwnOnDead is the one
    // put back later. The hooks sit on the fighter and may outlast this player, so each checks
    // self before using it.
    fighter->onDead = [own = targetOwnOnDead, self] {
        if (own) own();
        if (PlayerAttackComponent* p = self.get(); p && p->onTargetDead) p->onTargetDead();
    };
    fighter->onHealthChanged = [self] {
        if (PlayerAttackComponent* p = self.get()) p->refreshEnemyHealthBar();
    };
    fighter->onEnergyChanged = [self] {
        if (PlayerAttackComponent* p = self.get()) p->refreshEnemyEnergyBar();
    };
    // The hooks only report later changes, so both bars are filled once here.
    refreshEnemyHealthBar();
    refreshEnemyEnergyBar();
}

void PlayerAttackComponent::addRage(float amount) {
    // The effect keeps rage from being gained near a target; a move's cost is spent all the same.
    if (rageEffect == 12 && amount > 0)
        if (AttackComponent* opponent = getTarget();
            opponent && glm::distance(getMyTransformForMoving().position(), opponent->getMyTransformForMoving().position()) < 50.0f)
            return;
    // Gains stop at 100: 95 plus 10 gives 100. A cost arrives as a negative amount and is not
    // bounded from below here.
    setRage(std::min(getRage() + amount, 100.0f));
    refreshRageBar();
    refreshRageSlots();
}

float PlayerAttackComponent::getConfiguredStunTime() {
    // Zero marks the value as not read yet. A configured 0 therefore becomes 1, which also keeps
    // later calls from reading the configuration again.
    if (stunTimeCache == 0) {
        stunTimeCache = RemoteContent::getConfigFloat("stunTime");
        if (stunTimeCache == 0) stunTimeCache = 1;
    }
    return stunTimeCache;
}

// The level goes to this class's own field, to the base class and to the animator, so a change
// must come through here to keep the three in step.
void PlayerAttackComponent::setHandAttackLevel(int level) {
    handAttackLevel.set(level);
    AttackComponent::setHandAttackLevel(level);
    if (engine::Animator* a = getAnimator()) a->setInteger(HAND_ATK_HASH, level);
}
int PlayerAttackComponent::getHandAttackLevel() const { return handAttackLevel.get(); }

void PlayerAttackComponent::setWeaponAttackLevel(int level) {
    weaponAttackLevel.set(level);
    if (engine::Animator* a = getAnimator()) a->setInteger(WEAPON_ATK_HASH, level);
}
int PlayerAttackComponent::getWeaponAttackLevel() const { return weaponAttackLevel.get(); }

// Uses the mySettings item as a scale: it is given the extra weight, asked whether this player can
// carry it, then emptied. Without that item nothing counts as too heavy.
bool PlayerAttackComponent::isOverCapacity(float extraWeight) {
    VorlikItem* probe = mySettings.get();
    if (!probe) return false;
    probe->carryingWeight = extraWeight;
    const bool refused = !probe->canBeCarriedBy(*this);
    // The item outlives this call, so a weight left on it would still be there for its next user.
    probe->carryingWeight = 0;
    return refused;
}

// The cast is needed because the check writes to the probe item and passes this player on as
// non-const; the probe's weight is back at 0 on return.
bool PlayerAttackComponent::exceedsCapacityWith(int weight) const {
    return const_cast<PlayerAttackComponent*>(this)->isOverCapacity(static_cast<float>(weight));
}

void PlayerAttackComponent::addLunchMoney(std::int32_t amount) {
    AttackComponent::addLunchMoney(amount);
    refreshLunchMoneyLabel();
}

void PlayerAttackComponent::applyZombieLook() {
    AttackComponent::applyZombieLook();
    if (ZELUtil* util = ZELUtil::instance.get()) util->playActionMusic();
}

void PlayerAttackComponent::becomeZombie(float seconds) {
    AttackComponent::becomeZombie(seconds);
    if (NetworkCore* hub = getNetworkCore(); hub && NetworkCore::isLoggedIn) hub->announceBecomeZombie(seconds);
}

void PlayerAttackComponent::addBeatDown() {
    // Breaking a prop is no beat-down.
    if (!getTarget() || dynamic_cast<BreakableProp*>(getTarget())) return;
    AttackComponent::addBeatDown();
    if (NetworkCore* hub = getNetworkCore()) hub->publishPlayerState(*this);
}

// True just for an EnemyAttackComponent whose isEnemyWithPlayer flag is set; any other kind of
// fighter fails the cast and gets false.
bool PlayerAttackComponent::ignoresNewbieProtection(const AttackComponent& other) const {
    const auto* enemy = dynamic_cast<const EnemyAttackComponent*>(&other);
    return enemy && enemy->isEnemyWithPlayer;
}

// The bar and the warning image read getEnergy after the base call, so they show what was stored,
// not the value passed in. The image is on at exactly 14 and below.
void PlayerAttackComponent::updateEnergy(float value) {
    AttackComponent::updateEnergy(value);
    refreshEnergyBar();
    if (ui::Image* low = lowEnergyImage.get()) low->setEnabled(getEnergy() <= 14.0f);
}

void PlayerAttackComponent::updateLife(float value) {
    AttackComponent::updateLife(value);
    refreshHealthBar();
    // Published after the base update, so the room is sent the new life value.
    if (NetworkCore* hub = getNetworkCore(); hub && NetworkCore::isLoggedIn) hub->publishHealth(*this);
}

void PlayerAttackComponent::receiveRayHit(AttackComponent* attacker, const glm::vec3& point, const glm::vec3& normal,
                                          const glm::vec3& direction) {
    // The test asks whether this player may attack the shooter, not the reverse. A hit without an
    // attacker is let through.
    if (attacker && !canAttack(*attacker)) return;
    AttackComponent::receiveRayHit(attacker, point, normal, direction);
}

void PlayerAttackComponent::walk(const glm::vec3& direction) {
    // Walking breaks off an interaction only if it disables the controls; others continue while
    // the player moves.
    if (PlayerInteractor* who = interactor.get(); who && who->isInteracting())
        if (Interaction* action = who->getCurrentInteraction(); action && action->disableControls) who->exitInteractionMode();
    if (engine::GameObject* sensor = rotateSensor.get(); sensor && !sensor->activeSelf()) sensor->setActive(true);
    // Walking ends a camera drag at most once a second. After a reset the ready flag stays off
    // until the delayed call sets it again, so a drag begun 0.4 seconds later is left alone for
    // the remaining 0.6.
    if (cameraDragResetReady && isDraggingCamera) {
        isDraggingCamera = false;
        cameraDragResetReady = false;
        engine::Ref<PlayerAttackComponent> self(this);
        later([self] {
            if (PlayerAttackComponent* p = self.get()) p->cameraDragResetReady = true;
        }, 1.0f);
    }
    AttackComponent::walk(direction);
}

void PlayerAttackComponent::stun(AttackComponent* attacker) {
    AttackComponent::stun(attacker, getConfiguredStunTime());
    // A null attacker, or one of another class, fails the cast and provokes nobody.
    if (auto* enemy = dynamic_cast<EnemyAttackComponent*>(attacker)) enemy->temporarilyBecomeHostile();
}

AttackComponent* PlayerAttackComponent::findOpponent() {
    AttackComponent* best = nullptr;
    // Also the search range: a fighter 9999 units away or farther is not found, and the result is
    // then null.
    float bestDistance = 9999.0f;
    const glm::vec3 here = getMyTransformForMoving().position();
    for (engine::GameObject* o : engine().findAllWithTag(ENEMY_TAG)) {
        auto* other = o->getComponent<AttackComponent>();
        if (!other || other->isDead || !isNotAlly(*other)) continue;
        const float d = glm::distance(here, other->getMyTransformForMoving().position());
        // The strict comparison keeps the first of two equally near fighters.
        if (d < bestDistance) {
            bestDistance = d;
            best = other;
        }
    }
    return best;
}

bool PlayerAttackComponent::resolveTackle(AttackComponent& other) {
    const bool tackled = AttackComponent::resolveTackle(other);
    // The enemy's anger and the end of the interaction follow only from a tackle the base class
    // reports as successful.
    if (tackled) {
        if (auto* enemy = dynamic_cast<EnemyAttackComponent*>(&other)) enemy->temporarilyBecomeHostile();
        if (PlayerInteractor* who = interactor.get(); who && who->isInteracting()) who->exitInteractionMode();
    }
    return tackled;
}

} // namespace game
