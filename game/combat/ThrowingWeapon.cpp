// Thrown weapons: stacks that split one flying copy off per launch.

#include "combat/AttackComponent.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "ui/MessageUI.h"

#include "engine/Engine.h"
#include "engine/world/Media.h"
#include "engine/world/Physics.h"

namespace game {

namespace {
std::string key(int index, std::string_view suffix) { return ItemSerializer::itemKey(index, suffix); }
} // namespace

ThrowingWeapon::ThrowingWeapon() {
    isThrowable = true;
    throwForceMultiplier = 50;
    throwTorqueMultiplier = 500;
    setDamage(1);
    setMaxDamage(1);
    setClash(0);
}

void ThrowingWeapon::describe(engine::Schema<ThrowingWeapon>& s) {
    s.inherit<Weapon>()
        .field("count", &ThrowingWeapon::count_)
        .field("launcherModifyTorque", &ThrowingWeapon::launcherModifyTorque)
        .field("particlesWhenExecuted", &ThrowingWeapon::particlesWhenExecuted)
        .field("destroyAfterThrown", &ThrowingWeapon::destroyAfterThrown);
}

void ThrowingWeapon::awake() {
    Weapon::awake();
    if (auto* collider = getComponent<engine::Collider>()) collider->isTrigger = true;
}

void ThrowingWeapon::attack() {
    AttackComponent* holder = owner.get();
    // A throw already under way blocks another, so repeated attacks don't queue up throws.
    if (!holder || holder->isThrowPending()) return;
    const AttackComponent* target = holder->getTarget();
    // With no target the aim is 10 units straight ahead: a holder at (0, 0, 0) facing +z throws at
    // (0, 0, 10).
    const glm::vec3 aim = target ? target->transform().position()
                                 : holder->transform().position() + 10.0f * holder->transform().forward();
    holder->throwAt(aim);
}

// Returns the piece that flies, or null for an empty stack. From a count of 3, the stack stays in
// hand with 2 and a copy flies; from a count of 1, it drops to 0 and this object itself is thrown.
Weapon* ThrowingWeapon::launchAt(const glm::vec3& point) {
    // An emptied stack has nothing left to throw (it would otherwise fly itself at a negative count).
    if (getCount() < 1) return nullptr;
    countUse();
    setCount(getCount() - 1);
    ThrowingWeapon* projectile = this;
    if (getCount() >= 1) {
        engine::GameObject* copy = engine().instantiate(gameObject(), transform().position(), transform().rotation(),
                                                        transform().parent());
        if (auto* piece = copy ? copy->getComponent<ThrowingWeapon>() : nullptr) {
            // The copy needs the owner for its own impact check, which ignores whatever belongs to
            // the thrower.
            piece->owner = owner;
            piece->assignedTag = assignedTag;
            projectile = piece;
        }
    }
    // A launcher in the holder's hand adjusts the piece before the throw, so its changes already
    // count when the piece takes off.
    if (AttackComponent* holder = owner.get())
        if (auto* launcher = dynamic_cast<LaunchingWeapon*>(holder->currentWeapon.get())) launcher->modifyProjectile(*projectile);
    // Aims 3 units above the given point, so (0, 0, 10) becomes (0, 3, 10).
    projectile->throwAt(point + glm::vec3(0.0f, 3.0f, 0.0f));
    return projectile;
}

void ThrowingWeapon::throwAt(const glm::vec3& point) {
    sn.reset();
    // The removal is timed from the throw, not from a hit, so a piece that touches nothing goes
    // away as well.
    engine().destroy(&gameObject(), destroyAfterThrown);
    // From here on pickUp refuses this piece.
    wasThrown = true;
    Weapon::throwAt(point);
    setTagAndLayer({}, "projectile");
    // Set after the base throw so that this value is the one that holds in flight; impacts are
    // handled in onTriggerEnter.
    if (auto* collider = getComponent<engine::Collider>()) collider->isTrigger = true;
}

void ThrowingWeapon::onTriggerEnter(engine::Collider& other) { playImpact(other); }

// Plays the impact effects once per piece. Touching anything under the holder's own root is
// ignored and doesn't use up that one time, so a piece leaving the hand can still play its effects
// on the first foreign collider.
void ThrowingWeapon::playImpact(engine::Collider& other) {
    if (impactPlayed) return;
    const AttackComponent* holder = owner.get();
    if (holder && &other.transform().root() == &holder->transform().root()) return;
    for (const std::string& name : particlesWhenExecuted) {
        engine::GameObject* effect = ZELUtil::instantiate(name);
        if (!effect) continue;
        effect->transform().setPosition(transform().position());
        const auto* particles = effect->getComponent<engine::ParticleSystem>();
        // Each effect lives as long as its particle system's duration; one without a particle
        // system gets a delay of 0.
        engine().destroy(effect, particles ? particles->main.duration : 0.0);
    }
    impactPlayed = true;
}

bool ThrowingWeapon::pickUp(AttackComponent& fighter) { return !wasThrown && Weapon::pickUp(fighter); }

std::string ThrowingWeapon::getStatsText() const {
    return Weapon::getStatsText() + "   " + MessageUI::translate("Quantity") + ": " + std::to_string(getCount()) + "   ";
}

void ThrowingWeapon::saveToItemList(int index, ItemSerializer& record) {
    Weapon::saveToItemList(index, record);
    // Stored under the same index and suffix that loadToItemList reads, so the two must change
    // together.
    record.addLong(key(index, "count"), getCount());
}

void ThrowingWeapon::loadToItemList(int index, const ItemSerializer& record) {
    Weapon::loadToItemList(index, record);
    setCount(record.getInt(key(index, "count")));
}

} // namespace game
