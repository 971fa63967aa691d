#include "items/ItemClasses.h"

#include "combat/AttackComponent.h"
#include "core/QuestInitializer.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "items/WeaponChild.h"

#include "engine/Schema.h"
#include "engine/world/Animator.h"
#include "engine/world/Physics.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <map>
#include <typeindex>

namespace game {

namespace {
std::map<std::type_index, std::type_index>& lineage() {
    static std::map<std::type_index, std::type_index> parents;
    return parents;
}

void registerKnownLineage() {
    static const bool once = [] {
        addItemLineage<MoneyItem>();
        addItemLineage<ThrowingWeapon>();
        addItemLineage<LaunchingWeapon>();
        addItemLineage<RangedWeapon>();
        addItemLineage<Helmet>();
        addItemLineage<Outfit>();
        return true;
    }();
    (void)once;
}
} // namespace

void addItemLineage(const std::type_info& type, const std::type_info* parent) {
    if (parent) lineage().insert_or_assign(std::type_index(type), std::type_index(*parent));
}

bool itemClassDerivesFrom(const std::type_info& type, const std::type_info& base) {
    registerKnownLineage();
    std::type_index at(type);
    const std::type_index target(base);
    for (int guard = 0; guard < 64; ++guard) {
        if (at == target) return true;
        auto it = lineage().find(at);
        if (it == lineage().end()) return false;
        at = it->second;
    }
    return false;
}

// ---- picking up and copies

bool VorlikItem::pickUp(AttackComponent& fighter) {
    owner = engine::Ref<AttackComponent>(&fighter);
    // Carried items are hidden children of their owner.
    transform().setParent(&fighter.transform(), false);
    gameObject().setActive(false);
    auto& list = fighter.itemList;
    if (std::find(list.begin(), list.end(), this) == list.end()) list.emplace_back(this);
    return true;
}

void VorlikItem::drop(bool atOwner, bool force) {
    (void)force;  // no item refuses to be detached yet
    AttackComponent* fighter = owner.get();
    if (fighter) {
        std::erase_if(fighter->itemList, [this](const auto& r) { return r.get() == this; });
        std::erase_if(fighter->equippedItems, [this](const auto& r) { return static_cast<VorlikItem*>(r.get()) == this; });
        if (static_cast<VorlikItem*>(fighter->currentWeapon.get()) == this) fighter->currentWeapon.reset();
    }
    const glm::vec3 at = fighter && atOwner ? fighter->getMyTransformForMoving().position() : transform().position();
    owner.reset();
    transform().setParent(nullptr, true);
    transform().setPosition(at);
    gameObject().setActive(true);
}

VorlikItem* VorlikItem::giveCopyTo(AttackComponent& fighter) {
    engine::GameObject* copy = engine().instantiate(gameObject());
    if (!copy) return nullptr;
    copy->setName(gameObject().name());
    auto* item = copy->getComponent<VorlikItem>();
    if (!item) {
        engine().destroy(copy);
        return nullptr;
    }
    item->pickUp(fighter);
    return item;
}

// ---- equipment

void EquipmentItem::awake() {
    const double life = getLife();
    if (life == 0 || life > getMaxLife()) setLife(getMaxLife());
}

double EquipmentItem::wear(double amount) {
    double life = getLife() - getWearRate() * amount;
    if (life < 0) life = 0;
    setLife(life);
    return life;
}

bool EquipmentItem::isEquipped() const {
    AttackComponent* fighter = owner.get();
    if (!fighter) return false;
    const auto& worn = fighter->equippedItems;
    return std::find(worn.begin(), worn.end(), this) != worn.end();
}

void EquipmentItem::takeEquipSlot(bool removeOnly) {
    AttackComponent* fighter = owner.get();
    if (!fighter) return;
    if (EquipmentItem* worn = fighter->getEquippedItem(typeid(*this))) {
        std::erase(fighter->equippedItems, worn);
        if (fighter->currentWeapon.get() == worn) fighter->currentWeapon.reset();
    }
    if (removeOnly) return;
    fighter->equippedItems.emplace_back(this);
    gameObject().setActive(true);  // worn items show
    if (auto* weapon = dynamic_cast<Weapon*>(this)) fighter->currentWeapon = engine::Ref<Weapon>(weapon);
}

bool EquipmentItem::pickUp(AttackComponent& fighter) {
    if (!VorlikItem::pickUp(fighter)) return false;
    if (getLife() > 0 && !fighter.getEquippedItem(typeid(*this))) takeEquipSlot(false);
    return true;
}

VorlikItem* EquipmentItem::giveCopyTo(AttackComponent& fighter) {
    owner = engine::Ref<AttackComponent>(&fighter);
    engine::GameObject* copy = engine().instantiate(gameObject());
    if (!copy) return nullptr;
    copy->setName(gameObject().name());
    auto* item = copy->getComponent<EquipmentItem>();
    if (!item) {
        engine().destroy(copy);
        return nullptr;
    }
    takeEquipSlot(true);
    item->pickUp(fighter);
    return item;
}

float Armor::getEffectiveDefense() const {
    const double max = getMaxLife();
    return max > 0 ? float(getDefense() * getLife() / max) : 0.0f;
}

// ---- weapons

bool Weapon::placeInBag(bool force) {
    // The fighters have no busy states yet that would refuse an unforced change.
    (void)force;
    AttackComponent* holder = getComponentInParent<AttackComponent>();
    if (!holder || holder->currentWeapon != this) return false;
    holder->currentWeapon.reset();
    // Carried items are hidden children of their owner.
    gameObject().setActive(false);
    return true;
}

int Weapon::overrideThrowAnim() const { return engine::animatorHash(overrideThrowAnimName); }

void Weapon::throwAt(const glm::vec3& point) {
    auto* body = getComponent<engine::Rigidbody>();
    if (body) body->setKinematic(false);
    const bool quiet = ZELUtil::doNotAnnounceEquipment;
    ZELUtil::doNotAnnounceEquipment = true;
    drop(false, true);
    ZELUtil::doNotAnnounceEquipment = quiet;
    if (!body) return;
    const glm::vec3 torque = overrideThrowTorqueRotation != glm::vec3(0.0f) ? overrideThrowTorqueRotation : glm::vec3(0, 0, 1);
    body->addRelativeTorque(torque * throwTorqueMultiplier, engine::ForceMode::Impulse);
    glm::vec3 dir = point - transform().position();
    if (glm::length(dir) > 1e-6f) dir = glm::normalize(dir);
    body->addForce(dir * throwForceMultiplier, engine::ForceMode::Impulse);
}

void Weapon::attack() {
    if (AttackComponent* holder = owner.get()) holder->attack();
}

Weapon* Weapon::launchAt(const glm::vec3& point) {
    throwAt(point + glm::vec3(0.0f, 3.0f, 0.0f));
    return this;
}

bool RangedWeapon::mayBeUsedHere() {
    QuestInitializer* setup = QuestInitializer::instance.get();
    return !setup || setup->isRWZone != QuestInitializer::NO_RANGED_WEAPONS;
}

void registerItemTypes() {
    static const bool once = [] {
        engine::ComponentTypes::add<VorlikItem>("VorlikItem");
        engine::ComponentTypes::add<GroupedItem>("GroupedItem");
        engine::ComponentTypes::add<MoneyItem>("MoneyItem");
        engine::ComponentTypes::add<EquipmentItem>("EquipmentItem");
        engine::ComponentTypes::add<Weapon>("Weapon");
        engine::ComponentTypes::add<RangedWeapon>("RangedWeapon");
        engine::ComponentTypes::add<ThrowingWeapon>("ThrowingWeapon");
        engine::ComponentTypes::add<LaunchingWeapon>("LaunchingWeapon");
        engine::ComponentTypes::add<Armor>("Armor");
        engine::ComponentTypes::add<Helmet>("Helmet");
        engine::ComponentTypes::add<Outfit>("Outfit");
        engine::ComponentTypes::add<WeaponChild>("WeaponChild");
        return true;
    }();
    (void)once;
}

} // namespace game
