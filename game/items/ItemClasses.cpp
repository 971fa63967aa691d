/*
 * Carries items through pickup, use, wear, repair, upgrade, dropping and saving. Stacks merge by
 * name into the holder's list, while single items and equipment keep an entry each. Equipping runs
 * from level and tier checks through making room and attaching to a bone to taking the slot, and
 * weapons tie that slot to the fighter's currentWeapon. These steps work on owner, so it must be
 * set before them. Upgrades are requested from the server through PendingUpgrade. Saving and
 * loading call the base class first and key each value by list index.
 */
#include "inventory/UpgradeItems.h"
#include "inventory/UpgradeMovesItem.h"
#include "items/ItemClasses.h"
#include "items/JetPack.h"
#include "items/Pets.h"
#include "items/Chips.h"
#include "ui/MySettings.h"

#include "combat/AttackComponent.h"
#include "core/QuestInitializer.h"
#include "core/ZELUtil.h"
#include "items/ItemSerializer.h"
#include "items/SpecialItems.h"
#include "inventory/InventoryUI_New.h"
#include "inventory/PendingUpgrade.h"
#include "items/WeaponChild.h"
#include "items/WeaponGrants.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "ui/AbstractUI.h"
#include "ui/MessageUI.h"
#include "world/interaction/Interactor.h"
#include "world/vehicles/Vehicle.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Schema.h"
#include "engine/world/Animator.h"
#include "engine/world/Physics.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace game {

namespace {

std::string key(int index, std::string_view field) { return ItemSerializer::itemKey(index, field); }

// A blocking, pausing message box with the item's name in the placeholder.
void tellAbout(const VorlikItem& item, const std::string& text) {
    if (ZELUtil* util = ZELUtil::getInstance())
        util->showMessage(std::vector<std::string>{text}, nullptr, true, true, item.name());
}

// Depth-first search in which the first match wins. The root itself is not tested, and a child
// being destroyed is skipped with everything below it.
engine::GameObject* findBodyPart(const engine::Transform& root, std::string_view tag, std::string_view bone) {
    for (engine::Transform* child : root.children()) {
        engine::GameObject& o = child->gameObject();
        if (o.isDestroying()) continue;
        // The shared body tags only its striking limbs; its other bones (head, chest, shoulders, legs) are
        // untagged, and tagging them would make them limbs that hit.
        if (o.name() == bone && (o.compareTag(tag) || o.compareTag("Untagged"))) return &o;
        if (engine::GameObject* found = findBodyPart(*child, tag, bone)) return found;
    }
    return nullptr;
}

} // namespace

// ---- stacks and single items

void GroupedItem::describe(engine::Schema<GroupedItem>& s) {
    s.inherit<VorlikItem>()
        .field("storeIncrement", &GroupedItem::storeIncrement)
        .field("sellAtTopCount", &GroupedItem::sellAtTopCount)
        .field("count", &GroupedItem::count_);
}

// The base pickup decides first; after that the stack is merged, discarded or listed. Picking up 3
// with 5 held leaves one entry of 8, which also takes the new stack's price. A held 2 plus a
// picked-up -2 makes 0, so both objects go.
bool GroupedItem::pickUp(AttackComponent& fighter) {
    if (!VorlikItem::pickUp(fighter)) return false;
    GroupedItem* held = nullptr;
    for (const auto& ref : fighter.itemList) {
        VorlikItem* item = ref.get();
        if (item && item != this && item->name() == name()) {
            held = dynamic_cast<GroupedItem*>(item);
            break;
        }
    }
    if (held) {
        held->setPrice(getPrice());
        held->setCount(held->getCount() + getCount());
        if (held->getCount() < 1) {
            fighter.removeFromItemList(*held);
            engine().destroy(&held->gameObject());
        }
        fighter.removeFromItemList(*this);
        engine().destroy(&gameObject());
        return true;
    }
    // An empty stack with nothing to merge into is removed instead of listed, yet the pickup still
    // counts as done.
    if (getCount() < 1) {
        fighter.removeFromItemList(*this);
        engine().destroy(&gameObject());
    } else if (!fighter.holdsItem(*this)) {
        fighter.itemList.emplace_back(this);
    }
    return true;
}

// The last unit takes the stack out of the user's list and has its object destroyed, and the base
// use still runs after that. Without a user only the count drops, with no removal even at zero.
bool GroupedItem::useItem(AttackComponent* user) {
    if (user) countUse();
    setCount(getCount() - 1);
    if (user) {
        if (getCount() < 1) {
            user->removeFromItemList(*this);
            engine().destroy(&gameObject());
        }
        VorlikItem::useItem(user);
    }
    return true;
}

std::string GroupedItem::getStatsText() const {
    return VorlikItem::getStatsText() + " " + MessageUI::translate("Count") + ": " + std::to_string(getCount()) + "  ";
}

void GroupedItem::saveToItemList(int index, ItemSerializer& record) {
    VorlikItem::saveToItemList(index, record);
    record.addLong(key(index, "count"), getCount());
}

void GroupedItem::loadToItemList(int index, const ItemSerializer& record) {
    VorlikItem::loadToItemList(index, record);
    setCount(record.getInt(key(index, "count")));
}

// No merging by name: two equal items give two entries. The holdsItem test only keeps the same
// object from being listed twice.
bool UnGroupedItem::pickUp(AttackComponent& fighter) {
    const bool taken = VorlikItem::pickUp(fighter);
    if (taken && !fighter.holdsItem(*this)) fighter.itemList.emplace_back(this);
    return taken;
}

bool EquipmentMod::pickUp(AttackComponent& fighter) {
    const bool taken = VorlikItem::pickUp(fighter);
    if (taken && !fighter.holdsItem(*this)) fighter.itemList.emplace_back(this);
    return taken;
}

// ---- equipment

void EquipmentItem::describe(engine::Schema<EquipmentItem>& s) {
    s.inherit<UnGroupedItem>()
        .field("modLimit", &EquipmentItem::modLimit)
        .field("maxLife", &EquipmentItem::maxLife_)
        .field("life", &EquipmentItem::life_);
}

// Life 0 or life above the maximum starts at the maximum: with a maximum of 100, both 0 and 150
// become 100, while 40 stays 40.
void EquipmentItem::awake() {
    UnGroupedItem::awake();
    if (getLife() == 0 || getLife() > getMaxLife()) setLife(getMaxLife());
}

bool EquipmentItem::isEquipped() const {
    const AttackComponent* holder = owner.get();
    return holder && holder->wears(*this);
}

// The cap is 30 per level of the holder, not of the item: at level 5 it is 150, so a maximum life
// of 140 can still grow.
bool EquipmentItem::isAtLevelMaxLife() const {
    const AttackComponent* holder = owner.get();
    return holder && getMaxLife() >= 30.0 * holder->getLevel();
}

// Publishes only in network mode and for a fighter tagged Player that is a PlayerAttackComponent;
// other calls do nothing, so callers need no check of their own.
void EquipmentItem::announceEquipment(AttackComponent* fighter) {
    if (!NetworkCore::isNetworkMode || !fighter || !fighter->gameObject().compareTag("Player")) return;
    if (auto* player = dynamic_cast<PlayerAttackComponent*>(fighter)) player->publishEquipment();
}

EquipmentItem* EquipmentItem::findEquippedOfKind() const {
    const AttackComponent* holder = owner.get();
    return holder ? holder->getEquippedItem(*this) : nullptr;
}

// Edits the worn list only; nothing is moved to the bag. When equipping, makeRoomToEquip must have
// bagged the old piece before, or it would just lose its entry here.
void EquipmentItem::takeEquipSlot(bool removeOnly) {
    AttackComponent* holder = owner.get();
    if (!holder) return;
    if (EquipmentItem* worn = findEquippedOfKind()) holder->removeFromEquipped(*worn);
    if (!removeOnly) holder->equippedItems.emplace_back(this);
}

// Only asks, where makeRoomToEquip acts. pickUp relies on it so that a found item never pushes out
// something already worn.
bool EquipmentItem::conflictsWithWorn(AttackComponent& fighter) const {
    if (findEquippedOfKind()) return true;
    for (Outfit* outfit : fighter.getEquippedItemsOfType<Outfit>())
        if (outfit != this && outfit->conflictsWith(*this)) return true;
    return false;
}

// Bags the piece of the same kind and every outfit that conflicts. The bagging is not forced, so
// one refusal stops the equip.
bool EquipmentItem::makeRoomToEquip(AttackComponent& fighter) {
    if (EquipmentItem* worn = findEquippedOfKind(); worn && worn != this && !worn->placeInBag(false)) return false;
    for (Outfit* outfit : fighter.getEquippedItemsOfType<Outfit>())
        if (outfit != this && outfit->conflictsWith(*this) && !outfit->placeInBag(false)) return false;
    return true;
}

std::string EquipmentItem::getEquippedTag() const { return gameObject().tag(); }

int EquipmentItem::getEquippedLayer() const {
    const AttackComponent* holder = owner.get();
    return holder ? holder->gameObject().layer() : gameObject().layer();
}

// False means no matching bone was found, and the item's tag, layer and position are then
// unchanged.
bool EquipmentItem::attachToBody(AttackComponent& fighter) {
    const std::string limbTag = owner ? owner->myLimbTag : fighter.myLimbTag;
    const std::string bone = getBoneName();
    // The fighter's own hierarchy, also parts not active yet: a fighter puts on its starting equipment
    // while it wakes, before its children do.
    engine::GameObject* part = findBodyPart(fighter.transform(), limbTag, bone);
    if (!part) {
        engine::Log::warning(fighter.name() + " (" + simpleClassName(typeid(fighter)) + ") with limb tag: " + limbTag +
                             " has no body part: " + bone);
        return false;
    }
    setTagAndLayer(getEquippedTag(), engine().layers().layerToName(getEquippedLayer()));
    transform().setPosition(part->transform().position());
    transform().setRotation(part->transform().rotation());
    // Needs position and rotation set first: the weapon's offset runs along its own right axis.
    applyAttachOffset(*part);
    transform().setParent(&part->transform(), true);
    return true;
}

// Level and tier are compared with the owner's, not those of the passed user; equal values pass.
// An item above either one is ruined by the attempt.
bool EquipmentItem::useItem(AttackComponent* user) {
    if (getLife() == 0) return false;
    AttackComponent* holder = owner.get();
    if (!holder) return false;
    if (holder->getTier() >= getTier() && holder->getEquipmentLevel() >= getLevel()) {
        // The slot is taken only after the item hangs on the body, so a missing bone cannot leave
        // an unattached item listed as worn.
        if (!makeRoomToEquip(*holder) || !attachToBody(*holder)) return false;
        takeEquipSlot(false);
        VorlikItem::useItem(user);
        setColliderEnabled(false);
        announceEquipment(user);
        return true;
    }
    ruin();
    return false;
}

// A claimed item returns true with nothing added or worn here.
bool EquipmentItem::pickUp(AttackComponent& fighter) {
    if (claimFromServer(fighter)) return true;
    if (!UnGroupedItem::pickUp(fighter)) return false;
    // The result is ignored: an item that cannot be put on still counts as picked up.
    if (!conflictsWithWorn(fighter)) useItem(&fighter);
    return true;
}

// Works as a toggle: a worn item goes to the bag, another one is put on. Under rage effect 8 a
// weapon can be neither drawn nor put away while the target is nearer than 50; at exactly 50 it
// can.
bool EquipmentItem::onInventoryUse(AttackComponent& user) {
    AttackComponent* holder = owner.get();
    if (!holder) return false;
    if (holder->rageEffect == 8 && dynamic_cast<Weapon*>(this)) {
        if (AttackComponent* target = holder->getTarget();
            target && glm::distance(holder->transform().position(), target->transform().position()) < 50.0f)
            return false;
    }
    // Ruining sets life to 0, so the useItem below refuses the item and the player is told to fix
    // or sell it.
    if (holder->getEquipmentLevel() < getLevel()) ruin();
    if (holder->getTier() < getTier()) ruin();
    if (!isEquipped()) {
        if (useItem(&user)) return true;
        if (getLife() <= 0) tellAbout(*this, isFixable() ? "fixFirst" : "sellBroken");
        return false;
    }
    if (placeInBag(false)) {
        announceEquipment(&user);
        return true;
    }
    return false;
}

// Without force, an item that can't be detached stays put. The slot is released and the change
// announced only after the base drop, and only if the holder still wears the item.
void EquipmentItem::drop(bool atOwner, bool force) {
    if (!force && !canBeDetached) return;
    AttackComponent* holder = owner.get();
    // A worn item falls where it was worn.
    if (holder && isEquipped()) atOwner = false;
    UnGroupedItem::drop(atOwner, force);
    if (holder && holder->wears(*this)) {
        takeEquipSlot(true);
        announceEquipment(holder);
    }
}

// The slot is cleared only once the base has accepted the move, so a refused item stays worn.
bool EquipmentItem::placeInBag(bool force) {
    if (!UnGroupedItem::placeInBag(force)) return false;
    if (isEquipped()) takeEquipSlot(true);
    return true;
}

// Owner is pointed at the receiving fighter first, so that takeEquipSlot works on that fighter's
// worn list and not on the previous holder's.
void EquipmentItem::giveCopyTo(AttackComponent& fighter) {
    owner = engine::Ref<AttackComponent>(&fighter);
    engine::GameObject* copy = engine().instantiate(gameObject());
    if (!copy) return;
    copy->setName(name());
    takeEquipSlot(true);
    if (auto* item = copy->getComponent<VorlikItem>()) {
        // The copy is this instance's state, serial included: it is no world loot to claim.
        item->resourceName = resourceName;
        item->sn = sn;
        item->serialHash = serialHash;
        item->pickUp(fighter);
    }
}

std::string EquipmentItem::getStatsText() const {
    return VorlikItem::getStatsText() + MessageUI::translate("Condition") + ": " +
           std::to_string(static_cast<long long>(getLife())) + "/" +
           std::to_string(static_cast<long long>(getMaxLife())) + "   ";
}

std::string EquipmentItem::getStatusText() const {
    return std::to_string(static_cast<long long>(getLife())) + "/" + std::to_string(static_cast<long long>(getMaxLife()));
}

// Takes life off and returns what is left. With a wear rate of 0.5, an amount of 10 turns 20 into
// 15, and 3 into -2, which is raised to 0. Only at exactly 0 does the second half run and decide
// where the broken item goes.
double EquipmentItem::wear(double amount) {
    setLife(getLife() - getWearRate() * amount);
    if (AttackComponent* holder = owner.get()) {
        // An item above its holder's level or tier also loses its fixable state, which sends it
        // down the unfixable branch below, past the unbreakable exception.
        if (holder->getEquipmentLevel() < getLevel()) {
            setFixable(false);
            ruin();
        }
        if (holder->getTier() < getTier()) {
            setFixable(false);
            ruin();
        }
    }
    if (getLife() < 0) setLife(0);
    if (getLife() != 0) return getLife();

    // Holder and worn state are noted before bagging or dropping, since those steps change them
    // and the message at the end still needs the holder.
    AttackComponent* holder = owner.get();
    const bool worn = isEquipped();
    std::string messageKey;
    if (isFixable()) {
        if (!worn) return getLife();
        // An unbreakable item stops at 1 life and stays worn, so no message is shown and nothing
        // is announced.
        if (isUnbreakable()) {
            setLife(1);
            return 1;
        }
        placeInBag(true);
        messageKey = "placedInBag";
    } else {
        if (worn) {
            // The match is on the exact class name, so a derived class does not count. Such a
            // fighter bags the item with up to 14 list entries; from 15 on it stays worn at zero
            // life. Other holders drop it.
            if (holder && simpleClassName(typeid(*holder)) == "NetworkAttackComponent") {
                if (holder->itemList.size() <= 14) placeInBag(true);
            } else {
                drop(false, false);
            }
        }
        messageKey = "sellBroken";
    }
    if (dynamic_cast<PlayerAttackComponent*>(holder)) {
        if (ZELUtil* util = ZELUtil::getInstance()) util->logGameMessage(messageKey, std::string_view(name()));
        announceEquipment(holder);
    }
    return getLife();
}

// Spends one fixer per call. True means a fixer was used, not that the item is full, which is why
// quickFix compares life itself.
bool EquipmentItem::repair() {
    if (!isFixable()) {
        tellAbout(*this, "sellBroken");
        return false;
    }
    AttackComponent* holder = owner.get();
    ItemFixer* fixer = holder ? holder->getItemOfType<ItemFixer>() : nullptr;
    if (!fixer) return false;
    // Uses fixValue before the fixer is spent, because using the last one has its object
    // destroyed. Life 90 plus 40 with a maximum of 100 ends at 100.
    setLife(std::min(getLife() + double(fixer->fixValue), getMaxLife()));
    fixer->useItem(holder);
    return true;
}

bool EquipmentItem::canRepair() const {
    const AttackComponent* holder = owner.get();
    return holder && holder->getItemOfType<ItemFixer>() && getLife() < getMaxLife();
}

// Repair goes first: a damaged item with a fixer at hand is not offered for upgrade. Without a
// fixer it can be, and upgrade then answers that it must be fixed.
bool EquipmentItem::canUpgrade() const {
    const AttackComponent* holder = owner.get();
    return !canRepair() && holder && holder->getItemOfType<ItemUpgrader>();
}

// The tests run in order: fixable, full life, room left to upgrade, then maximum life below the
// level cap. True means only that doUpgrade was called, not that a value has risen.
bool EquipmentItem::upgrade() {
    VorlikItem::upgrade();
    AttackComponent* holder = owner.get();
    if (!isFixable()) {
        tellAbout(*this, "sellUnfixable");
    } else if (getLife() < getMaxLife()) {
        tellAbout(*this, "fixBeforeUpgrade");
    } else if (!isFullyUpgraded()) {
        ItemUpgrader* upgrader = holder ? holder->getItemOfType<ItemUpgrader>() : nullptr;
        if (!upgrader) return false;
        doUpgrade(*upgrader);
        return true;
    } else if (!isAtLevelMaxLife()) {
        // A fully upgraded item can still gain maximum life up to the level cap, but only after
        // the player confirms. The Ref covers an item that is gone by then.
        if (ZELUtil* util = ZELUtil::getInstance()) {
            PopupRef handle = util->showConfirmation(
                MessageUI::translateWithArg("itemHasReachedMaxUpgrade1", std::string_view(name())),
                [self = engine::Ref<EquipmentItem>(this)] {
                    if (EquipmentItem* item = self.get()) item->requestServerUpgrade();
                },
                nullptr);
            if (IPopupHandle* h = handle.get()) h->setBlocking(true);
        }
    } else {
        tellAbout(*this, "itemHasReachedMaxUpgrade");
    }
    return false;
}

void EquipmentItem::requestServerUpgrade() {
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
    if (!hub) return;
    // The serial is copied and the hub held as a Ref, so the request does not depend on this item
    // still existing. If the hub is gone, answered is still called, so the pending upgrade hears
    // back.
    PendingUpgrade::blockingCurrentScreen(*player, [via = engine::Ref<NetworkCore>(hub), serial = sn.value_or("")](ResponseCallback answered) {
        if (NetworkCore* h = via.get()) h->upEquipmentMaxLife(serial, std::move(answered));
        else answered(true, nullptr);
    });
}

// Cuts the price to a tenth, at most 100, and life to 0: 640 becomes 64, 5000 becomes 100. Every
// call divides again, so a second one turns that 100 into 10.
void EquipmentItem::ruin() {
    int price = getPrice() / 10;
    if (price > 100) price = 100;
    setPrice(price);
    setLife(0);
}

void EquipmentItem::saveToItemList(int index, ItemSerializer& record) {
    UnGroupedItem::saveToItemList(index, record);
    record.addFloat(key(index, "maxLife"), getMaxLife());
    record.addFloat(key(index, "life"), getLife());
    record.setInt(key(index, "isFixable"), isFixable() ? 1 : 0);
}

// Values come straight from the record without the correction made in awake, so an item saved
// broken loads broken. Only a stored 1 makes it fixable.
void EquipmentItem::loadToItemList(int index, const ItemSerializer& record) {
    UnGroupedItem::loadToItemList(index, record);
    setMaxLife(record.getDouble(key(index, "maxLife")));
    setLife(record.getDouble(key(index, "life")));
    setFixable(record.getInt(key(index, "isFixable")) == 1);
}

// ---- weapons

void Weapon::describe(engine::Schema<Weapon>& s) {
    s.inherit<EquipmentItem>()
        .field("damage", &Weapon::damage_)
        .field("maxDamage", &Weapon::maxDamage_)
        .field("clash", &Weapon::clash_)
        .field("maxClash", &Weapon::maxClash_)
        .field("useCalculatedValues", &Weapon::useCalculatedValues)
        .field("isThrowable", &Weapon::isThrowable)
        .field("overrideThrowAnim", &Weapon::overrideThrowAnimName)
        .field("throwForceMultiplier", &Weapon::throwForceMultiplier)
        .field("throwTorqueMultiplier", &Weapon::throwTorqueMultiplier);
}

void Weapon::awake() {
    // Instead of the item's own creation steps: a weapon's world tag and condition are the template's or the
    // saved record's, never the object's tag or a condition raised to the maximum.
    weaponCollider = engine::Ref<engine::Collider>(getComponent<engine::Collider>());
    if (engine::Collider* own = weaponCollider.get()) own->isTrigger = true;
}

bool Weapon::isOwnerInteracting() const {
    const AttackComponent* holder = owner.get();
    const Interactor* interactor = holder ? holder->getComponent<Interactor>() : nullptr;
    return interactor && interactor->isInteracting();
}

// Walking by a zero vector makes the holder stand; it is skipped during an interaction so as not
// to disturb that.
void Weapon::standingStep() const {
    if (AttackComponent* holder = owner.get(); holder && !isOwnerInteracting()) holder->walk(glm::vec3(0.0f));
}

void Weapon::setCollidersEnabled(bool on) {
    for (engine::Collider* collider : gameObject().getComponentsInChildren<engine::Collider>(true)) collider->setEnabled(on);
}

// The base equip switches the item's collider off, so a weapon turns its own and its children's
// back on afterwards. The reverse order would leave the collider off.
bool Weapon::useItem(AttackComponent* user) {
    const bool equipped = EquipmentItem::useItem(user);
    standingStep();
    if (equipped) setCollidersEnabled(true);
    return equipped;
}

void Weapon::drop(bool atOwner, bool force) {
    standingStep();
    EquipmentItem::drop(atOwner, force);
}

bool Weapon::placeInBag(bool force) {
    // The hand that holds the weapon: its owner's, or the fighter it hangs under.
    AttackComponent* holder = owner.get();
    // Looked up before the base call, which may change what the weapon hangs under.
    if (!holder) holder = getComponentInParent<AttackComponent>(true);
    if (!EquipmentItem::placeInBag(force)) return false;
    // Covers a weapon that is the current one without being listed as worn, in which case the base
    // clears no slot.
    if (holder && holder->currentWeapon.get() == this) holder->currentWeapon.reset();
    standingStep();
    setCollidersEnabled(false);
    return true;
}

int Weapon::overrideThrowAnim() const { return engine::animatorHash(overrideThrowAnimName); }

// The drop is forced, so even a weapon that can't be detached is thrown. The body must stop being
// kinematic first, or the impulses below would not move it.
void Weapon::throwAt(const glm::vec3& point) {
    auto* body = getComponent<engine::Rigidbody>();
    if (body) body->setKinematic(false);
    // The flag is shared, so its earlier value is put back instead of false; a caller that had
    // already set it keeps it set.
    const bool quiet = ZELUtil::doNotAnnounceEquipment;
    ZELUtil::doNotAnnounceEquipment = true;
    // The drop puts an item down beside its owner (two along the world's z, tossed up); a throw leaves from the
    // hand that lets go, at rest until the throw's own push, or where it flies would hang on the compass.
    const glm::vec3 released = transform().position();
    drop(false, true);
    ZELUtil::doNotAnnounceEquipment = quiet;
    transform().setPosition(released);
    if (body) {
        body->setVelocity(glm::vec3(0.0f));
        // An override of all zeros counts as not set and gives a spin around the z axis.
        const glm::vec3 torque = overrideThrowTorqueRotation != glm::vec3(0.0f) ? overrideThrowTorqueRotation : glm::vec3(0, 0, 1);
        body->addRelativeTorque(torque * throwTorqueMultiplier, engine::ForceMode::Impulse);
        glm::vec3 dir = point - transform().position();
        // Normalizing makes the push depend on the multiplier and not on the distance. A target at
        // the release point has no direction, and normalizing it would divide by zero.
        if (glm::length(dir) > 1e-6f) dir = glm::normalize(dir);
        body->addForce(dir * throwForceMultiplier, engine::ForceMode::Impulse);
    }
    playDetachSound();
}

void Weapon::attack() {
    if (AttackComponent* holder = owner.get()) holder->attack();
}

// Aims 3 units above the point, so a target at height 1 is thrown at as if at 4. The weapon itself
// is what flies, hence the returned this.
Weapon* Weapon::launchAt(const glm::vec3& point) {
    throwAt(point + glm::vec3(0.0f, 3.0f, 0.0f));
    return this;
}

// Keeps the worn list, currentWeapon and the animator flag in step. The base must run first: it
// finds the old weapon through currentWeapon, and with that already replaced the old one would
// stay in the worn list.
void Weapon::takeEquipSlot(bool removeOnly) {
    EquipmentItem::takeEquipSlot(removeOnly);
    if (AttackComponent* holder = owner.get()) {
        if (removeOnly) {
            if (holder->currentWeapon.get() == this) holder->currentWeapon.reset();
        } else {
            holder->currentWeapon = engine::Ref<Weapon>(this);
        }
        if (engine::Animator* a = holder->getAnimator()) a->setBool(USING_WEAPON_HASH, !removeOnly);
    }
}

const int Weapon::USING_WEAPON_HASH = engine::animatorHash("usingWeapon");

// Any held weapon counts as the same kind, so a fighter has one weapon slot whatever the weapon's
// class.
EquipmentItem* Weapon::findEquippedOfKind() const {
    const AttackComponent* holder = owner.get();
    return holder ? holder->currentWeapon.get() : nullptr;
}

// A held weapon carries its holder's limb tag, the tag that marks the striking limbs.
std::string Weapon::getEquippedTag() const {
    const AttackComponent* holder = owner.get();
    return holder ? holder->myLimbTag : EquipmentItem::getEquippedTag();
}

// Looks for a layer named like the limb tag; a negative index means there is none, and the
// holder's own layer is used.
int Weapon::getEquippedLayer() const {
    const AttackComponent* holder = owner.get();
    if (!holder) return EquipmentItem::getEquippedLayer();
    const int layer = engine().layers().nameToLayer(holder->myLimbTag);
    return layer >= 0 ? layer : EquipmentItem::getEquippedLayer();
}

void Weapon::applyAttachOffset(engine::GameObject& bodyPart) {
    EquipmentItem::applyAttachOffset(bodyPart);
    engine::Transform& t = transform();
    t.setPosition(t.position() - t.right() * 0.35f);
}

// Both texts must be numbers, as std::stof throws otherwise, and the denominator must not be zero.
// Level 10 with "3" and "4" gives 7.5. The trip through numberText makes the value equal to what
// the text shows.
float Weapon::scaledByLevel(std::string_view numerator, std::string_view denominator) const {
    const float factor = std::stof(std::string(numerator)) / std::stof(std::string(denominator));
    return std::stof(numberText(float(getLevel()) * factor));
}

namespace {

std::string fixed(double value, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, value);
    return buf;
}

} // namespace

// Damage is shown when above 0, but clash depends on its maximum: clash 0 with a maximum of 5
// still prints 0.00(5.00 max).
std::string Weapon::getStatsText() const {
    std::string text = EquipmentItem::getStatsText();
    if (getDamage() > 0)
        text += MessageUI::translate("Damage") + ": " + fixed(getDamage(), 2) + "(" + fixed(getMaxDamage(), 2) + " max) ";
    if (getMaxClash() > 0)
        text += MessageUI::translate("Clash") + ": " + fixed(getClash(), 2) + "(" + fixed(getMaxClash(), 2) + " max)";
    text += "\n" + MessageUI::translate("Throwable") + ": " + MessageUI::translate(isThrowable ? "Yes" : "No");
    return text;
}

// Asks the server for one step. Damage 18 of 20 raises damage; 20 of 20 with clash 3 of 5 raises
// clash; with both at their maximum the request is for damage again.
void Weapon::doUpgrade(VorlikItem& upgrader) {
    (void)upgrader;
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
    if (!hub) return;
    // Clash once the damage is at its maximum, else damage.
    const bool clash = getDamage() >= getMaxDamage() && getClash() < getMaxClash();
    PendingUpgrade::blockingCurrentScreen(*player, [via = engine::Ref<NetworkCore>(hub), serial = sn.value_or(""), clash](ResponseCallback answered) {
        NetworkCore* h = via.get();
        if (!h) return answered(true, nullptr);
        if (clash) h->upWeaponClash(serial, std::move(answered));
        else h->upWeaponDamage(serial, std::move(answered));
    });
}

void Weapon::saveToItemList(int index, ItemSerializer& record) {
    EquipmentItem::saveToItemList(index, record);
    record.addFloat(key(index, "damage"), getDamage());
    record.addFloat(key(index, "clash"), getClash());
    record.addFloat(key(index, "maxDamage"), getMaxDamage());
}

void Weapon::loadToItemList(int index, const ItemSerializer& record) {
    EquipmentItem::loadToItemList(index, record);
    // A record without a positive maximum falls back to the damage the weapon had before loading,
    // so this must come before setDamage. Saved maximum 0, current damage 12 and saved damage 9
    // give a maximum of 12, then damage 9.
    const float saved = record.getFloat(key(index, "maxDamage"));
    setMaxDamage(saved > 0 ? saved : getDamage());
    setDamage(record.getFloat(key(index, "damage")));
    setClash(record.getFloat(key(index, "clash")));
}

// ---- items with one saved amount

#define MARROWBY_ONE_FLOAT(Class, Base, Field)                                              \
    void Class::describe(engine::Schema<Class>& s) { s.inherit<Base>().field(#Field, &Class::Field); } \
    void Class::saveToItemList(int index, ItemSerializer& record) {                          \
        Base::saveToItemList(index, record);                                                 \
        record.addFloat(key(index, #Field), Field);                                          \
    }                                                                                        \
    void Class::loadToItemList(int index, const ItemSerializer& record) {                    \
        Base::loadToItemList(index, record);                                                 \
        Field = record.getFloat(key(index, #Field));                                         \
    }

// The member's name becomes both the schema name and the record key, so renaming fixValue would
// also change the saved format.
MARROWBY_ONE_FLOAT(ItemFixer, GroupedItem, fixValue)
#undef MARROWBY_ONE_FLOAT

bool ItemFixer::onInventoryUse(AttackComponent& user) {
    (void)user;
    // A fixer is spent through EquipmentItem::repair, not by using it in the inventory, so this
    // only explains and leaves the count alone.
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage("howToFix", true);
    return false;
}

// The amount is for a single fixer and is not multiplied by the count.
std::string ItemFixer::getStatsText() const {
    return GroupedItem::getStatsText() + "Restoration: " + numberText(fixValue) + "   ";
}

// The schema name has a leading underscore, while the saved record uses "upgradeValue" without it;
// the two are separate keys.
void ItemUpgrader::describe(engine::Schema<ItemUpgrader>& s) {
    s.inherit<GroupedItem>().field("_upgradeValue", &ItemUpgrader::_upgradeValue).field("targetSn", &ItemUpgrader::targetSn);
}

bool ItemUpgrader::onInventoryUse(AttackComponent& user) {
    (void)user;
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage("howToUpgrade", true);
    return false;
}

std::string ItemUpgrader::getStatsText() const {
    // The stored amount, so the line says what the item holds.
    return GroupedItem::getStatsText() + "Upgrade: " + numberText(getUpgradeValue()) + " units   ";
}

void ItemUpgrader::saveToItemList(int index, ItemSerializer& record) {
    GroupedItem::saveToItemList(index, record);
    record.addFloat(key(index, "upgradeValue"), getUpgradeValue());
    record.addString(key(index, "targetSn"), targetSn);
}

void ItemUpgrader::loadToItemList(int index, const ItemSerializer& record) {
    GroupedItem::loadToItemList(index, record);
    setUpgradeValue(record.getFloat(key(index, "upgradeValue")));
    targetSn = record.getString(key(index, "targetSn"));
}

void VehicleKey::describe(engine::Schema<VehicleKey>& s) { s.inherit<UnGroupedItem>().field("vehicleSN", &VehicleKey::vehicleSN); }

// The record key is "vehicleKey" although the field is vehicleSN; saving and loading must keep
// using the same one, or stored keys lose their vehicle.
void VehicleKey::saveToItemList(int index, ItemSerializer& record) {
    UnGroupedItem::saveToItemList(index, record);
    record.addString(key(index, "vehicleKey"), vehicleSN);
}

void VehicleKey::loadToItemList(int index, const ItemSerializer& record) {
    UnGroupedItem::loadToItemList(index, record);
    vehicleSN = record.getString(key(index, "vehicleKey"));
}

// A static inside the function is created on first use, so the set is ready even for a caller that
// runs during static initialisation.
std::set<std::type_index>& itemTypeIndex() {
    static std::set<std::type_index> types;
    return types;
}

// The static's initialiser runs the registrations on the first call only; later calls do nothing,
// and C++ makes concurrent first calls wait for it.
void registerItemTypes() {
    static const bool once = [] {
        registerItemType<VorlikItem>("VorlikItem");
        registerItemType<GroupedItem>("GroupedItem");
        registerItemType<UnGroupedItem>("UnGroupedItem");
        registerItemType<MoneyItem>("MoneyItem");
        registerItemType<VipToken>("VipToken");
        registerItemType<NameTag>("NameTag");
        registerItemType<EquipmentItem>("EquipmentItem");
        registerItemType<Weapon>("Weapon");
        registerItemType<ThrowingWeapon>("ThrowingWeapon");
        registerItemType<LaunchingWeapon>("LaunchingWeapon");
        registerItemType<RangedWeapon>("RangedWeapon");
        registerItemType<AmmoClip>("AmmoClip");
        registerItemType<Armor>("Armor");
        registerItemType<Helmet>("Helmet");
        registerItemType<Outfit>("Outfit");
        registerItemType<BackPack>("BackPack");
        registerItemType<JetPack>("JetPack");
        registerArmourTypes();
        registerWeaponGrantTypes();
        registerItemType<ItemFixer>("ItemFixer");
        registerItemType<ItemUpgrader>("ItemUpgrader");
        registerUpgradeItemTypes();
        registerItemType<HealthItem>("HealthItem");
        registerItemType<EnergyItem>("EnergyItem");
        registerItemType<QuickFixItem>("QuickFixItem");
        registerItemType<PetItem>("PetItem");
        registerItemType<PetFood>("PetFood");
        registerPetTypes();
        registerChipTypes();
        registerItemType<MySettings>("MySettings");
        registerItemType<VehicleKey>("VehicleKey");
        registerSpecialItemTypes();
        // Registered as a plain component type and not through registerItemType like the items
        // above.
        engine::ComponentTypes::add<WeaponChild>("WeaponChild");
        registerMoveUpgradeTypes();
        return true;
    }();
    (void)once;
}

} // namespace game
