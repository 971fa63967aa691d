// Launchers: fire one piece of the loaded thrown-weapon stack per launch.

#include "actors/NetworkAttackComponent.h"
#include "combat/AttackComponent.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "inventory/PendingUpgrade.h"
#include "items/ItemSerializer.h"
#include "items/WeaponMenus.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "ui/MessageUI.h"

#include "engine/Engine.h"
#include "engine/world/Media.h"
#include "engine/world/Physics.h"

#include <cstdio>

namespace game {

namespace {
// Saving and loading both build their keys here, so the two sides cannot drift apart.
std::string key(int index, std::string_view suffix) { return ItemSerializer::itemKey(index, suffix); }

// Two decimals whatever the value: 1.5 becomes "1.50".
std::string fixed2(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(value));
    return text;
}
} // namespace

LaunchingWeapon::LaunchingWeapon() { overrideThrowAnimName = "Fire Launcher"; }

void LaunchingWeapon::describe(engine::Schema<LaunchingWeapon>& s) {
    s.inherit<Weapon>()
        .field("damageMultiplier", &LaunchingWeapon::damageMultiplier_)
        .field("maxDamageMultiplier", &LaunchingWeapon::maxDamageMultiplier_)
        .field("launchSound", &LaunchingWeapon::launchSound);
}

// The first direct child named "nozzle" becomes the launch point; deeper descendants are not
// searched. Without one the reference stays empty and launchAt leaves the stack where it is.
void LaunchingWeapon::awake() {
    Weapon::awake();
    if (auto* collider = getComponent<engine::Collider>()) collider->isTrigger = true;
    for (engine::Transform* child : transform().children())
        if (child->gameObject().name() == "nozzle") {
            nozzle = engine::Ref<engine::GameObject>(&child->gameObject());
            break;
        }
}

// Capped at the current maximum, with no lower bound: with a maximum of 2.0, a value of 2.5 is
// stored as 2.0. The maximum must therefore be set first.
void LaunchingWeapon::setDamageMultiplier(float value) {
    damageMultiplier_.set(value > getMaxDamageMultiplier() ? getMaxDamageMultiplier() : value);
}

// Brings the stack reference in line with the ammo name. No name at all leaves the reference
// untouched, an empty name clears it, and a stack already bearing the name is kept, which makes
// repeated calls cheap.
void LaunchingWeapon::refreshAmmo() {
    if (!ammoName) return;
    if (ThrowingWeapon* held = ammo.get(); held && held->name() == *ammoName) return;
    ammo.reset();
    AttackComponent* holder = owner.get();
    if (!holder || ammoName->empty()) return;
    // For a networked fighter the stack is built from its template instead of being looked up
    // among the holder's items.
    if (dynamic_cast<NetworkAttackComponent*>(holder)) {
        // The name comes from another client: only a thrown-weapon template may be built from it.
        engine::GameObject* made = ZELUtil::instantiate(*ammoName);
        auto* stack = made ? made->getComponent<ThrowingWeapon>() : nullptr;
        if (!stack) {
            if (made) engine().destroy(made);
            return;
        }
        ammo = engine::Ref<ThrowingWeapon>(stack);
        // The flag is static and so shared by all items. It is raised for this one pickup and
        // lowered straight after, or later pickups would run under it too.
        VorlikItem::ignoreCapacity = true;
        stack->pickUp(*holder);
        VorlikItem::ignoreCapacity = false;
        return;
    }
    // Stays empty when the holder has no such item or it is not a thrown weapon. The name is kept,
    // so the next call looks again.
    ammo = engine::Ref<ThrowingWeapon>(dynamic_cast<ThrowingWeapon*>(holder->getItemByName(*ammoName)));
}

// Not a plain query: the refresh may create a stack and have a networked holder pick it up.
bool LaunchingWeapon::isLoaded() {
    refreshAmmo();
    return ammo.get() != nullptr;
}

// Reference and name are set together, so the next refresh finds them matching and keeps this very
// stack. The announcement comes last, once both describe the new load.
void LaunchingWeapon::loadAmmo(ThrowingWeapon& stack) {
    ammo = engine::Ref<ThrowingWeapon>(&stack);
    ammoName = stack.name();
    EquipmentItem::announceEquipment(owner.get());
}

// Force is always scaled, torque only when the projectile allows it. Damage is scaled but held to
// the projectile's own maximum: 40 * 1.5 = 60 becomes 50 if that maximum is 50.
void LaunchingWeapon::modifyProjectile(ThrowingWeapon& projectile) const {
    projectile.throwForceMultiplier *= throwForceMultiplier;
    if (projectile.launcherModifyTorque) projectile.throwTorqueMultiplier *= throwTorqueMultiplier;
    const float damage = projectile.getDamage() * getDamageMultiplier();
    projectile.setDamage(damage > projectile.getMaxDamage() ? projectile.getMaxDamage() : damage);
}

// Returns what the stack launched, or null when nothing is loaded.
Weapon* LaunchingWeapon::launchAt(const glm::vec3& point) {
    refreshAmmo();
    ThrowingWeapon* stack = ammo.get();
    if (!stack) {
        AttackComponent* holder = owner.get();
        // Only the local player is told about the missing ammo; for other holders the launch just
        // fails.
        if (holder && holder == ZELUtil::getPlayer(true))
            if (ZELUtil* util = ZELUtil::getInstance()) util->logGameMessage("noAmmoLoaded");
        return nullptr;
    }
    // The stack takes the nozzle's position and rotation before it launches, not after.
    if (engine::GameObject* from = nozzle.get()) {
        stack->transform().setPosition(from->transform().position());
        stack->transform().setRotation(from->transform().rotation());
    }
    Weapon* projectile = stack->launchAt(point);
    // The count is read after the launch. Once the stack is used up, name and reference are both
    // dropped, so no refresh looks for it again and a save writes no ammo entry.
    if (stack->getCount() < 1) {
        ammo.reset();
        ammoName.reset();
    } else {
        ZELUtil::playSound(launchSound, true, stack->getComponent<engine::AudioSource>());
    }
    return projectile;
}

// Both callbacks hold a checked reference, since the menu can outlast the weapon. The first
// reports the loaded stack's name, or none; the second opens the ammo list.
bool LaunchingWeapon::onInventoryUse(AttackComponent& user) {
    const engine::Ref<LaunchingWeapon> self(this);
    weaponmenus::openOptions(
        *this, user,
        [self]() -> std::optional<std::string> {
            ThrowingWeapon* stack = self ? self->ammo.get() : nullptr;
            return stack ? std::optional<std::string>(stack->name()) : std::nullopt;
        },
        [self] {
            if (LaunchingWeapon* w = self.get()) w->openAmmoMenu();
        });
    return false;
}

// If the weapon is gone when the rows are requested, an empty list is still delivered, so the
// requester gets its answer.
void LaunchingWeapon::openAmmoMenu() {
    const engine::Ref<LaunchingWeapon> self(this);
    weaponmenus::openList([self](const weaponmenus::Rows& onGotRows, GenericListUI* shown) {
        if (LaunchingWeapon* weapon = self.get()) weapon->showAmmoMenu(onGotRows, shown);
        else onGotRows({});
    });
}

// Offers the holder's thrown-weapon stacks, or no stacks without a holder. Rows carry general
// items, so the choice is cast back before loadAmmo receives it.
void LaunchingWeapon::showAmmoMenu(const std::function<void(const std::vector<GenericListItem*>&)>& onGotItems,
                                   GenericListUI* list) {
    std::vector<VorlikItem*> stacks;
    if (AttackComponent* holder = owner.get())
        for (ThrowingWeapon* stack : holder->getItemsOfType<ThrowingWeapon>()) stacks.push_back(stack);
    const engine::Ref<LaunchingWeapon> self(this);
    weaponmenus::ammoRows(
        list, stacks,
        [self](VorlikItem& chosen) {
            LaunchingWeapon* w = self.get();
            if (auto* stack = dynamic_cast<ThrowingWeapon*>(&chosen); w && stack) w->loadAmmo(*stack);
        },
        onGotItems);
}

// Both the ammo multiplier and the base weapon's own upgrades must be at their limit.
bool LaunchingWeapon::isFullyUpgraded() const {
    return getDamageMultiplier() >= getMaxDamageMultiplier() && Weapon::isFullyUpgraded();
}

// Changes nothing on the weapon itself: it sends a request through the player's network core, and
// does nothing without one.
void LaunchingWeapon::doUpgrade(VorlikItem& upgrader) {
    (void)upgrader;
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
    if (!hub) return;
    // The serial is copied now, so the request does not depend on the weapon still existing when
    // it runs. If the network core has gone by then, the callback is still answered at once.
    PendingUpgrade::blockingCurrentScreen(*player, [via = engine::Ref<NetworkCore>(hub), serial = sn.value_or("")](ResponseCallback answered) {
        if (NetworkCore* h = via.get()) h->upLauncherDamage(serial, std::move(answered));
        else answered(true, nullptr);
    });
}

// With multipliers 1.5 and 3 the added part ends in "1.50X(3.00X max)".
std::string LaunchingWeapon::getStatsText() const {
    return Weapon::getStatsText() + "  " + MessageUI::translate("ammoDmg") + ": " + fixed2(getDamageMultiplier()) + "X(" +
           fixed2(getMaxDamageMultiplier()) + "X max)";
}

void LaunchingWeapon::saveToItemList(int index, ItemSerializer& record) {
    Weapon::saveToItemList(index, record);
    record.addFloat(key(index, "damageMultiplier"), getDamageMultiplier());
    record.addFloat(key(index, "maxDamageMultiplier"), getMaxDamageMultiplier());
    // Written only when a name is set; a missing entry is read back as nothing loaded.
    if (ammoName) record.addString(key(index, "ammo"), *ammoName);
}

void LaunchingWeapon::loadToItemList(int index, const ItemSerializer& record) {
    Weapon::loadToItemList(index, record);
    // An older record without the multipliers keeps the template's rather than zeroing every launch.
    if (record.contains(key(index, "maxDamageMultiplier")))
        setMaxDamageMultiplier(record.getFloat(key(index, "maxDamageMultiplier")));
    // Must follow the maximum, because the setter caps against it. With a template maximum of 1.5
    // and a record of 2.0 out of 3.0, the reverse order would store 1.5.
    if (record.contains(key(index, "damageMultiplier"))) setDamageMultiplier(record.getFloat(key(index, "damageMultiplier")));
    // A missing entry gives an empty name, not an unset one, so the next refresh drops a stack
    // still held from before. Only the name is restored here; the stack is found on that refresh.
    ammoName = record.contains(key(index, "ammo")) ? record.getString(key(index, "ammo")) : std::string();
}

} // namespace game
