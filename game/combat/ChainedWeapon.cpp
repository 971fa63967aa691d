/*
 * Keeps a weapon and its physically simulated links together. While the weapon is in use its links
 * hang free as unparented objects, and they are parented to it again before it is bagged, attached
 * or dropped, because a free link would not move with it. After a detachment the weapon is
 * replaced by a fresh copy: detachFrom defers the rebuild, which makes the copy, removes this
 * object and hands the copy to the owner.
 */
#include "combat/ChainedWeapon.h"

#include "combat/AttackComponent.h"
#include "core/ZELUtil.h"
#include "items/ItemSerializer.h"
#include "items/WeaponChild.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/world/Physics.h"

namespace game {

void ChainedWeapon::awake() {
    Weapon::awake();
    myTransform = engine::Ref<engine::GameObject>(&gameObject());
    for (engine::Transform* child : transform().children()) {
        // Gathered once, while the links are still children; later a freed link can be found
        // through this list alone.
        links.emplace_back(&child->gameObject());
        if (auto* part = child->gameObject().getComponent<WeaponChild>()) part->setWeapon(this);
    }
}

void ChainedWeapon::setLinksParented(bool parented, engine::Transform* root) {
    for (const auto& ref : links) {
        engine::GameObject* link = ref.get();
        if (!link) continue;
        auto* body = link->getComponent<engine::Rigidbody>();
        if (parented) {
            link->transform().setParent(root, true);
            if (body) body->setDrag(0);
            engine::Log::info("parenting: " + link->name() + " " + (root ? root->gameObject().name() : std::string("null")));
        } else {
            link->transform().setParent(nullptr, true);
            if (body) body->setDrag(FREE_DRAG);
            engine::Log::info("unparenting: " + link->name() + " null");
        }
    }
}

bool ChainedWeapon::useItem(AttackComponent* user) {
    const bool used = Weapon::useItem(user);
    if (used) {
        setLinksParented(false, &transform());
        for (const auto& ref : links)
            if (engine::GameObject* link = ref.get())
                if (auto* body = link->getComponent<engine::Rigidbody>()) body->setKinematic(false);
    }
    return used;
}

bool ChainedWeapon::placeInBag(bool force) {
    // Links are gathered before the base class moves the weapon, and if it refuses they are freed
    // again, since the weapon then stays in use.
    setLinksParented(true, &transform());
    const bool bagged = Weapon::placeInBag(force);
    if (!bagged) setLinksParented(false, &transform());
    return bagged;
}

void ChainedWeapon::attachTo(engine::Transform& t) {
    setLinksParented(true, &transform());
    Weapon::attachTo(t);
}

void ChainedWeapon::drop(bool atOwner, bool force) {
    setLinksParented(true, &transform());
    Weapon::drop(atOwner, force);
}

void ChainedWeapon::detachFrom(engine::Transform& t) {
    // Read first, because detaching can change it. The rebuild waits until later and goes through
    // a reference, as the weapon may be gone by then.
    const bool wasEquipped = isEquipped();
    Weapon::detachFrom(t);
    if (ZELUtil* util = ZELUtil::getInstance()) {
        util->invokeLater([self = engine::Ref<ChainedWeapon>(this), wasEquipped] {
            if (ChainedWeapon* weapon = self.get()) wasEquipped ? weapon->rebuildEquipped() : weapon->rebuildBagged();
        });
    }
}

void ChainedWeapon::setKinematic(bool on) {
    Weapon::setKinematic(on);
    for (const auto& ref : links)
        if (engine::GameObject* link = ref.get())
            if (auto* body = link->getComponent<engine::Rigidbody>()) body->setKinematic(on);
}

void ChainedWeapon::setColliderEnabled(bool on) {
    Weapon::setColliderEnabled(on);
    for (const auto& ref : links)
        if (engine::GameObject* link = ref.get())
            if (auto* collider = link->getComponent<engine::Collider>()) collider->setEnabled(on);
}

void ChainedWeapon::setTagAndLayer(std::string_view tag, std::string_view layer) {
    Weapon::setTagAndLayer(tag, layer);
    // Only the links gathered now: free links are no children and keep theirs.
    const int number = engine().layers().nameToLayer(layer);
    for (engine::Transform* child : transform().children()) {
        engine::GameObject& o = child->gameObject();
        if (!tag.empty()) o.setTag(tag);
        if (number >= 0) o.setLayer(number);
    }
}

glm::vec3 ChainedWeapon::getSize() const { return Weapon::getSize() * SIZE_FACTOR; }

ChainedWeapon* ChainedWeapon::makeCopy() {
    // State travels through entry 0 of a temporary record; life, damage and owner are then copied
    // by hand.
    ItemSerializer record;
    record.reset();
    saveToItemList(0, record);
    auto* copy = ZELUtil::instantiate<ChainedWeapon>(name());
    if (!copy) return nullptr;
    copy->loadToItemList(0, record);
    copy->setLife(getLife());
    copy->setMaxLife(getMaxLife());
    copy->owner = owner;
    copy->setDamage(getDamage());
    return copy;
}

void ChainedWeapon::rebuild(bool bagged) {
    AttackComponent* holder = owner.get();
    // Both flags are shared by the whole program, so the two branches must reach the lines that
    // clear them; an early return would leave sounds off and capacity unchecked.
    VorlikItem::ignoreCapacity = true;
    ZELUtil::soundFXOff = true;
    ChainedWeapon* copy = makeCopy();
    if (!copy) {
        engine::Log::warning("no template to rebuild the chained weapon " + name());
    } else {
        drop(false, false);
        // One that may not be detached goes all the same: its owner must not end up holding both.
        if (holder && holder->holdsItem(*this)) drop(false, true);
        // The old object is dropped and switched off before the copy is picked up, so the two are
        // not active in the owner's hands together.
        ZELUtil::setActive(&gameObject(), false);
        if (holder) copy->pickUp(*holder);
        if (bagged && copy->isEquipped()) copy->placeInBag(true);
        engine().destroy(&gameObject(), OLD_COPY_SECONDS);
    }
    ZELUtil::soundFXOff = false;
    VorlikItem::ignoreCapacity = false;
}

} // namespace game
