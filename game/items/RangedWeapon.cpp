/*
 * Handles guns and their clips: equipping, shooting, choosing ammunition and saving. A player's
 * attack() passes the zone, clip and fire-rate checks, spends a round, scatters the point under
 * the crosshair and hands it to fire(), which casts a ray, passes the hit to the fighter it meets
 * and informs the network hub. For other holders attack() shows the effects without casting a ray.
 * The weapon refers to its clip through loadedAmmo, which the ammunition menu sets and the save
 * record keeps as the clip's serial.
 */
#include "items/ItemClasses.h"

#include "combat/AttackComponent.h"
#include "combat/HitReceivers.h"
#include "core/AudioClipJson.h"
#include "core/QuestInitializer.h"
#include "core/ZELUtil.h"
#include "inventory/InventoryUI_New.h"
#include "items/ItemSerializer.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "items/WeaponMenus.h"
#include "ui/GenericListUI.h"
#include "ui/MessageUI.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/world/Camera.h"
#include "engine/world/Media.h"
#include "engine/world/Physics.h"

#include <ui/Canvas.h>

#include <glm/geometric.hpp>

#include <cstdio>
#include <typeinfo>

namespace game {

namespace {

std::string key(int index, std::string_view field) { return ItemSerializer::itemKey(index, field); }

// An exact half goes to the even number in the usual rounding mode, so 2.5 gives "2" and 3.5 gives
// "4".
std::string fixed0(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", value);
    return buf;
}

// The struck fighter: on the object or below it, else the owner of a body part's receiver, else the fighter
// whose limb (a hand, a foot) the shot struck.
AttackComponent* fighterOn(engine::GameObject& struck) {
    if (auto* fighter = struck.getComponentInChildren<AttackComponent>(true)) return fighter;
    // A receiver ends the search even if it has no owner; the limb tags are not tried then.
    if (auto* receiver = struck.getComponentInChildren<HurtReceiver>(true)) return receiver->getOwner();
    if (struck.compareTag(AttackComponent::PLAYER_LIMB) || struck.compareTag(AttackComponent::ENEMY_LIMB))
        return struck.getComponentInParent<AttackComponent>(true);
    return nullptr;
}

NetworkCore* hubOf(AttackComponent* fighter) {
    // The cast gives null for a null fighter as well as for one that is no player; both then
    // report through the cached player's hub.
    auto* player = dynamic_cast<PlayerAttackComponent*>(fighter);
    if (!player) player = ZELUtil::getPlayer(true);
    return player ? player->getNetworkCore() : nullptr;
}

// What the crosshair covers: a crosshair in the world is that point; the HUD's (a screen element) covers the
// world point on the camera's ray through its centre; without one, the middle of the view.
glm::vec3 crosshairPoint(const PlayerAttackComponent& player, const engine::Camera* camera, const engine::Transform& eye) {
    const engine::GameObject* mark = player.crosshair.get();
    if (!mark) return eye.position() + eye.forward() * RangedWeapon::AIM_DISTANCE;
    if (const auto* rect = mark->getComponent<ui::RectTransform>(); rect && camera) {
        const ui::Vec2 centre = rect->screenRect().center();
        return camera->screenPointToRay({centre.x, centre.y, 0}).getPoint(RangedWeapon::AIM_DISTANCE);
    }
    return mark->transform().position();
}

} // namespace

RangedWeapon::RangedWeapon() = default;

bool RangedWeapon::mayBeUsedHere() {
    // Without a QuestInitializer there is no zone rule, and the weapon is allowed.
    QuestInitializer* setup = QuestInitializer::instance.get();
    return !setup || setup->isRWZone != QuestInitializer::NO_RANGED_WEAPONS;
}

void RangedWeapon::describe(engine::Schema<RangedWeapon>& s) {
    s.inherit<Weapon>()
        .field("range", &RangedWeapon::range_)
        .field("fireRate", &RangedWeapon::fireRate_)
        .field("accuracy", &RangedWeapon::accuracy_)
        .field("fireSound", &RangedWeapon::fireSound);
}

void RangedWeapon::setLoadedAmmo(AmmoClip* clip) { loadedAmmo = engine::Ref<AmmoClip>(clip); }

void RangedWeapon::awake() {
    Weapon::awake();
    muzzleParticles = engine::Ref<engine::ParticleSystem>(gameObject().getComponentInChildren<engine::ParticleSystem>(true));
}

bool RangedWeapon::useItem(AttackComponent* user) {
    // Tested before the base use, so that a forbidden zone leaves the base use undone.
    if (!mayBeUsedHere()) return false;
    if (!Weapon::useItem(user)) return false;
    // typeid matches the exact class, so a fighter of a derived class gets no crosshair mode here,
    // unlike the dynamic_cast in attack().
    if (user && typeid(*user) == typeid(PlayerAttackComponent) && !ignoreCrosshair) {
        if (ZELUtil* util = ZELUtil::getInstance()) {
            util->invokeLater(
                [player = engine::Ref<AttackComponent>(user)] {
                    if (auto* p = dynamic_cast<PlayerAttackComponent*>(player.get())) p->setCrosshairMode(true);
                },
                1.0f);
        }
    }
    return true;
}

bool RangedWeapon::placeInBag(bool force) {
    // Taken before the base call, which may clear the owner; the crosshair goes off only once
    // bagging has succeeded.
    AttackComponent* holder = owner.get();
    if (!Weapon::placeInBag(force)) return false;
    if (holder && typeid(*holder) == typeid(PlayerAttackComponent)) static_cast<PlayerAttackComponent*>(holder)->setCrosshairMode(false);
    return true;
}

void RangedWeapon::playShotEffects() {
    if (AttackComponent* holder = owner.get()) holder->playFireGun();
    ZELUtil::playSound(fireSound, true, getComponent<engine::AudioSource>());
}

void RangedWeapon::attack() {
    if (!mayBeUsedHere()) {
        placeInBag(true);
        return;
    }
    AttackComponent* holder = owner.get();
    const float now = engine().fixedTime();
    // A null holder takes the else branch too, since the cast of null is null.
    if (auto* player = dynamic_cast<PlayerAttackComponent*>(holder)) {
        AmmoClip* clip = loadedAmmo.get();
        if (!clip) {
            if (ZELUtil* util = ZELUtil::getInstance()) util->logGameMessage("noAmmoLoaded");
            return;
        }
        // A rate of 4 allows one shot per 0.25 s: after a shot at 10.0, a try at 10.2 is refused
        // (10.0 > 9.95) and one at 10.25 goes through. A rate of 0 makes the interval infinite and
        // blocks the shot. The test stands before useRound(), so a refused try costs no
        // ammunition.
        if (lastShotTime > now - 1.0f / getFireRate()) return;
        // The last round still goes out; the emptied clip is gone.
        if (!clip->useRound()) loadedAmmo.reset();
        engine::Camera* camera = player->playerCamera.get();
        const engine::Transform& eye = camera ? camera->transform() : player->transform();
        const glm::vec3 origin = eye.position();
        glm::vec3 target = crosshairPoint(*player, camera, eye);
        // Accuracy 0.75 gives a spread of 0.25, so each axis moves by a random amount between
        // -0.25 and 0.25 times SPREAD; accuracy 1 moves nothing. The shift is applied at the
        // target point, so the nearer that point, the wider the angle it makes.
        const float spread = 1.0f - getAccuracy();
        engine::Random& random = engine().random();
        for (int axis = 0; axis < 3; ++axis) target[axis] += random.range(-spread, spread) * SPREAD;
        playShotEffects();
        fire(origin, target);
        if (NetworkCore* hub = player->getNetworkCore()) hub->announceAnimState(0, 0);
    } else {
        playShotEffects();
    }
    if (engine::ParticleSystem* muzzle = muzzleParticles.get()) muzzle->emit(5);
    lastShotTime = now;
}

void RangedWeapon::fire(const glm::vec3& origin, const glm::vec3& target) {
    const glm::vec3 delta = target - origin;
    // Normalising a zero vector would divide by zero, so a shot at its own origin is dropped; the
    // round is already spent by then.
    if (glm::length(delta) <= 0) return;
    const glm::vec3 direction = glm::normalize(delta);
    const glm::vec3 aim = origin + direction * AIM_DISTANCE;
    AttackComponent* shooter = owner.get();
    if (shooter) shooter->faceTowards(aim, 10);
    NetworkCore* hub = hubOf(shooter);
    // The ray reaches half the range: a range of 80 hits up to 40 units away.
    if (auto hit = engine::Physics::raycast(origin, direction, getRange() * 0.5f, SHOT_MASK)) {
        engine::GameObject* struck = hit->gameObject();
        AttackComponent* victim = struck ? fighterOn(*struck) : nullptr;
        // Scenery and the shooter's own body count alike: the hit point is announced and no one is
        // hurt. After a hit on another fighter, and after a miss, the look-at message goes out
        // instead.
        if (!victim || victim == shooter) {
            if (hub) hub->announceBulletHitPoint(hit->point);
            return;
        }
        victim->receiveRayHit(shooter, shooter ? shooter->transform().position() : origin, direction,
                              victim->transform().position());
    }
    if (hub) hub->announceLookAt(aim);
}

// Opens the options menu and returns false. The first callback gives the loaded clip's name, or
// nothing when the weapon is unloaded or gone; the second leads on to the clip list.
bool RangedWeapon::onInventoryUse(AttackComponent& user) {
    const engine::Ref<RangedWeapon> self(this);
    weaponmenus::openOptions(
        *this, user,
        [self]() -> std::optional<std::string> {
            AmmoClip* clip = self ? self->loadedAmmo.get() : nullptr;
            return clip ? std::optional<std::string>(clip->name()) : std::nullopt;
        },
        [self] {
            if (RangedWeapon* w = self.get()) w->openAmmoMenu();
        });
    return false;
}

void RangedWeapon::openAmmoMenu() {
    const engine::Ref<RangedWeapon> self(this);
    weaponmenus::openList([self](const weaponmenus::Rows& onGotRows, GenericListUI* shown) {
        // A weapon that is gone still answers, with no rows, so the list is not left waiting for
        // them.
        if (RangedWeapon* weapon = self.get()) weapon->showAmmoMenu(onGotRows, shown);
        else onGotRows({});
    });
}

void RangedWeapon::showAmmoMenu(const std::function<void(const std::vector<GenericListItem*>&)>& onGotItems,
                                GenericListUI* list) {
    std::vector<VorlikItem*> clips;
    if (AttackComponent* holder = owner.get())
        for (AmmoClip* clip : holder->getItemsOfType<AmmoClip>()) clips.push_back(clip);
    const engine::Ref<RangedWeapon> self(this);
    weaponmenus::ammoRows(
        list, clips,
        [self](VorlikItem& chosen) {
            // An item that is not a clip casts to null and would leave the weapon unloaded.
            if (RangedWeapon* w = self.get()) w->setLoadedAmmo(dynamic_cast<AmmoClip*>(&chosen));
        },
        onGotItems);
}

std::string RangedWeapon::getStatsText() const {
    return Weapon::getStatsText() + " " + MessageUI::translate("GunRange") + ": " + fixed0(getRange()) + " " +
           MessageUI::translate("GunAccuracy") + ": " + fixed0(getAccuracy() * 100.0) + "%" + " " +
           MessageUI::translate("GunROF") + ": " + fixed0(getFireRate()) + "/s";
}

void RangedWeapon::saveToItemList(int index, ItemSerializer& record) {
    Weapon::saveToItemList(index, record);
    record.addFloat(key(index, "range"), getRange());
    record.addFloat(key(index, "fireRate"), getFireRate());
    record.addFloat(key(index, "accuracy"), getAccuracy());
    // The clip's serial is the link back to it. A clip without one is stored as empty text and so
    // loads as no clip.
    if (AmmoClip* clip = loadedAmmo.get()) record.addString(key(index, "ammo"), clip->sn.value_or(""));
}

void RangedWeapon::loadToItemList(int index, const ItemSerializer& record) {
    Weapon::loadToItemList(index, record);
    setRange(record.getFloat(key(index, "range")));
    setFireRate(record.getFloat(key(index, "fireRate")));
    setAccuracy(record.getFloat(key(index, "accuracy")));
    const std::string clipSerial = record.getString(key(index, "ammo"));
    // Saved unloaded: stays unloaded (a clip without a serial is no match for the missing key).
    ZELUtil* util = ZELUtil::getInstance();
    if (clipSerial.empty() || !util) return;
    // The clips come back with the same load; take ours once they all exist.
    util->invokeLater([self = engine::Ref<RangedWeapon>(this), clipSerial] {
        RangedWeapon* weapon = self.get();
        AttackComponent* holder = weapon ? weapon->owner.get() : nullptr;
        if (!holder) return;
        for (AmmoClip* clip : holder->getItemsOfType<AmmoClip>())
            if (clip->sn && *clip->sn == clipSerial) weapon->setLoadedAmmo(clip);
    });
}

// ---- clips

void AmmoClip::describe(engine::Schema<AmmoClip>& s) { s.inherit<UnGroupedItem>().field("count", &AmmoClip::count_); }

// Takes one round and tells whether the clip lives on. With 2 rounds it drops to 1 and returns
// true; with 1 it drops to 0, leaves the owner's list, is destroyed and returns false, after which
// the caller must not use the clip.
bool AmmoClip::useRound() {
    setCount(getCount() - 1);
    if (getCount() > 0) return true;
    if (AttackComponent* holder = owner.get()) holder->removeFromItemList(*this);
    engine().destroy(&gameObject());
    return false;
}

std::string AmmoClip::getStatsText() const {
    return UnGroupedItem::getStatsText() + "   " + MessageUI::translate("Quantity") + ": " + std::to_string(getCount()) + "   ";
}

void AmmoClip::saveToItemList(int index, ItemSerializer& record) {
    UnGroupedItem::saveToItemList(index, record);
    record.setInt(key(index, "count"), getCount());
}

void AmmoClip::loadToItemList(int index, const ItemSerializer& record) {
    UnGroupedItem::loadToItemList(index, record);
    setCount(record.getInt(key(index, "count")));
}

} // namespace game
