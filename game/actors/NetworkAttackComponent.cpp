/*
 * Keeps this client's copies of other players' characters in step with what their own clients
 * report, along with the timed hostility they share with other enemies. Position reports set a
 * target and a catch-up factor, and the per-frame update slides the body there and removes a
 * character whose reports stop. Equipment strings are loaded piece by piece, or parked while the
 * character is in low detail. Hits, stuns and tackles by the local player are passed on through
 * the hub, while death waits until the remote side has announced it. Nearly every asynchronous
 * step holds a weak reference, because the character can vanish at any time.
 */
#include "actors/NetworkAttackComponent.h"

#include "actors/NACManager.h"
#include "actors/TemplateKinds.h"
#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/world/Animator.h"
#include "engine/world/Physics.h"
#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "items/VorlikItem.h"
#include "world/vehicles/Vehicle.h"
#include "world/interaction/InteractiveObject.h"
#include "world/interaction/Interactor.h"
#include "combat/NerdRageManager.h"
#include "core/QuestInitializer.h"
#include "net/GameStart.h"
#include "services/PlatformServices.h"
#include "phone/Phone.h"

#include <algorithm>
#include <random>
#include <typeinfo>

#include <glm/geometric.hpp>

namespace game {

// A fighter that is hostile already returns at once, so a second call neither extends the running
// spell nor saves 1000 as the distance to restore. The weak reference and the seconds are
// coroutine parameters, not captures, because the lambda object is gone long before the wait ends.
void EnemyAttackComponent::temporarilyBecomeHostile(float seconds) {
    if (isEnemyWithPlayer) return;
    seekDistanceBeforeSpell = seekDistance;
    isEnemyWithPlayer = true;
    seekDistance = 1000.0f;
    refreshNameTag();
    startRoutine([](engine::Ref<EnemyAttackComponent> self, float s) -> engine::Routine {
        co_await engine::seconds(s);
        EnemyAttackComponent* c = self.get();
        if (!c) co_return;
        c->isEnemyWithPlayer = false;
        c->seekDistance = c->seekDistanceBeforeSpell;
        c->refreshNameTag();
        // Flag and distance are restored first, so the renewal passes the guard at the top and
        // saves the original distance again. The call is virtual: for another player's character
        // the override runs and tells the other client anew.
        if (c->updateAggressive()) c->temporarilyBecomeHostile(HOSTILE_SECONDS);
    }(engine::Ref<EnemyAttackComponent>(this), seconds));
}

// The reach depends on what the fighter holds: 25.5 units with a throwing weapon, 7.5 with another
// weapon, 5.5 with bare hands. Without a target the answer is false, which lets a spell end.
bool EnemyAttackComponent::updateAggressive() const {
    const AttackComponent* t = getTarget();
    if (!t) return false;
    Weapon* weapon = currentWeapon.get();
    const float stop = dynamic_cast<ThrowingWeapon*>(weapon) ? 25.0f : (weapon ? 7.0f : 5.0f);
    return glm::distance(transform().position(), t->transform().position()) <= stop + 0.5f;
}

namespace {

// The local player's own hub is preferred and the scene search is the fallback. The result can
// still be null, for instance between connections, so callers test it before sending.
NetworkCore* hubOf(engine::Engine& e) {
    if (PlayerAttackComponent* player = ZELUtil::getPlayer(true))
        if (NetworkCore* hub = player->getNetworkCore()) return hub;
    return e.findObjectOfType<NetworkCore>();
}

// The null test comes first because a missing attacker would otherwise equal a missing local
// player and count as a hit by it.
bool isLocalPlayer(const AttackComponent* fighter) {
    return fighter && fighter == ZELUtil::getPlayer(true);
}

// Keeps the order names came in; the oldest goes first.
void trim(std::deque<std::string>& names, std::size_t most) {
    while (names.size() > most) names.pop_front();
}

bool listed(const std::deque<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

// ---- creation and removal

void NetworkAttackComponent::awake() {
    // Characters share landing spots: another player's body (a puppet of its reports, on the character
    // controllers' layer) never pushes or traps the local player's controller.
    const int controllers = engine().layers().nameToLayer("CharControl");
    if (controllers >= 0) engine::Physics::ignoreLayerCollision(controllers, controllers);
    detectFallHeight = true;
    runVector = walkVector * runSpeedMultiple;
    EnemyAttackComponent::awake();
    applyPeaceArea();
    interactor = engine::Ref<Interactor>(getComponent<Interactor>());
    interactiveObject = engine::Ref<InteractiveObject>(getComponent<InteractiveObject>());
    engine::LODGroup* lod = getComponent<engine::LODGroup>();
    if (!lod) lod = gameObject().getComponentInChildren<engine::LODGroup>(true);
    lodGroup = engine::Ref<engine::LODGroup>(lod);
    // Level 0 has to agree with the forceLOD flag cleared below: setLowDetail returns early when
    // the flag already matches, so a mismatch here would stay until the next real change.
    if (lod) lod->forceLOD(0);
    forceLOD = false;
}

// The state is copied from the local player, not worked out from this character's own position. It
// is a snapshot taken at creation and on each enabling; without a local player it is false.
void NetworkAttackComponent::applyPeaceArea() {
    const PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    isInPeaceArea = !QuestInitializer::ignoreFriendStatic && player && player->isInPeaceArea;
}

void NetworkAttackComponent::onEnable() {
    EnemyAttackComponent::onEnable();
    applyPeaceArea();
    if (engine::Collider* body = getBodyCollider()) body->setEnabled(true);
}

void NetworkAttackComponent::start() {
    if (engine::Animator* a = getAnimator(); a && a->hasController()) {
        animOverride = std::make_shared<engine::AnimatorOverrideController>(a->runtimeAnimatorController());
        a->setController(animOverride);
    }
    EnemyAttackComponent::start();
}

// Everything that refers to this character is released here, whichever way its object is
// destroyed: the seat waiting for it, its worn items and its entry in the manager.
void NetworkAttackComponent::onDestroy() {
    EnemyAttackComponent::onDestroy();
    // A rider who left, or whose scene went, is not seated when the car turns up later.
    MMOItemVehicle::dropRider(nickName);
    takeOffEquipment();
    // The manager is looked up only while this object's engine is still the current one; during a
    // shutdown or after a switch of engines the static instance would not belong to it.
    if (engine::Engine::currentOrNull() == &engine()) {
        if (NACManager* manager = NACManager::instance.get()) manager->removePlayer(*this);
        else if (NACManager* found = engine().findObjectOfType<NACManager>(true)) found->removePlayer(*this);
    }
}

// Only the seat claim and the object are handled here. The worn items and the manager entry follow
// in onDestroy, which also drops the rider again for removals that do not come this way.
void NetworkAttackComponent::removePlayer() {
    MMOItemVehicle::dropRider(nickName);
    engine().destroy(&gameObject());
}

// The flag stops requestMissingSettings from asking for these settings again.
void NetworkAttackComponent::setCharacterSettings(std::string settings) {
    AttackComponent::setCharacterSettings(std::move(settings));
    characterSettingsReceived = true;
}

void NetworkAttackComponent::spawnWaterSplash(const glm::vec3& point) {
    ++waterSplashes;
    AttackComponent::spawnWaterSplash(point);
}

// ---- equipment

namespace {

// Hidden in low detail: an outfit piece only stops drawing (it is part of the body), anything else goes.
void showWorn(EquipmentItem& item, bool shown) {
    if (dynamic_cast<Outfit*>(&item)) {
        for (engine::Renderer* r : item.gameObject().getComponentsInChildren<engine::Renderer>(true)) r->setEnabled(shown);
    } else {
        item.gameObject().setActive(shown);
    }
}

bool isEquipmentTemplate(std::string_view name) {
    return findItemTemplate(name, "equipment", [](const VorlikItem& i) { return dynamic_cast<const EquipmentItem*>(&i) != nullptr; },
                            nullptr) != nullptr;
}

} // namespace

// The text is parsed before anything is taken off, so a malformed record leaves the character
// dressed as it was. An empty name list also leaves the worn items alone.
void NetworkAttackComponent::loadEquipedItemsFromString(std::string_view itemNames, std::string_view attributesJson) {
    // Set ahead of every early return: an empty, parked or malformed answer counts as an answer
    // too and ends the repeated requests.
    equipmentReceived = true;
    if (itemNames.empty()) return;
    if (forceLOD) {
        // The newest string wins; it is put on at full detail.
        pendingEquipment = std::string(itemNames);
        pendingEquipmentProperties = std::string(attributesJson);
        return;
    }
    // Shared among the load callbacks, which may run after this method has returned.
    auto record = std::make_shared<ItemSerializer>();
    if (!attributesJson.empty() && !record->fromJson(attributesJson)) {
        engine::Log::warning("equipment record of " + nickName + " is malformed; ignored");
        return;
    }
    ZELUtil* util = ZELUtil::getInstance();
    // Dressing is silent for the pieces that finish inside this call. The earlier setting is put
    // back at the end, so a return added between the two must restore it as well.
    const bool soundsWereOff = ZELUtil::soundFXOff;
    ZELUtil::soundFXOff = true;
    takeOffEquipment();
    // Loads of an older string that end after this one started would dress it twice.
    const unsigned dressing = ++dressingCount;
    // The views belong to the caller, so the callbacks get owned copies that outlive this call.
    const std::string names(itemNames), properties(attributesJson);
    engine::Ref<NetworkAttackComponent> self(this);
    // The index counts every name, even empty or rejected ones, because it selects the matching
    // entry of the item record. For "Hat,Junk,Boots," with Junk refused, Hat loads entry 0 and
    // Boots entry 2. The closing comma adds no further name, since the scan then stands at the end
    // of the text.
    int index = -1;
    std::size_t from = 0;
    while (from < itemNames.size()) {
        std::size_t comma = itemNames.find(',', from);
        if (comma == std::string_view::npos) comma = itemNames.size();
        const std::string_view name = itemNames.substr(from, comma - from);
        from = comma + 1;
        ++index;
        if (!self.alive() || isDestroying() || gameObject().isDestroying()) break;
        // The names are another player's: only equipment templates are built.
        if (name.empty() || !isEquipmentTemplate(name)) continue;
        auto done = [self, index, low = forceLOD, dressing, names, properties, record](EquipmentItem* item,
                                                                                     const ZELUtil::ArgList&) {
            NetworkAttackComponent* c = self.get();
            // An item that arrives for a dying character, or for an outfit that a newer string has
            // replaced, has no owner yet and must be destroyed here, or it would be left lying in
            // the scene.
            if (!c || c->isDestroying() || c->gameObject().isDestroying() || dressing != c->dressingCount) {
                if (item) item->engine().destroy(&item->gameObject());
                return;
            }
            c->onItemLoaded(item, index, low, names, properties, record);
        };
        if (util) {
            util->loadAsync<EquipmentItem>(std::string(name), done);
        } else {
            auto* go = ZELUtil::instantiate(name);
            done(go ? go->getComponent<EquipmentItem>() : nullptr, {});
            // An object without an equipment component reached the callback as null, so nobody
            // took it over and it is destroyed here.
            if (go && !go->getComponent<EquipmentItem>()) engine().destroy(go);
        }
    }
    ZELUtil::soundFXOff = soundsWereOff;
}

void NetworkAttackComponent::onItemLoaded(EquipmentItem* item, int index, bool lowAtRequest, const std::string& names,
                                          const std::string& properties, const std::shared_ptr<ItemSerializer>& record) {
    if (!item) {
        engine::Log::error("an equipment template of " + nickName + " made no equipment item");
        return;
    }
    if (lowAtRequest) {
        pendingEquipment = names;
        pendingEquipmentProperties = properties;
        engine().destroy(&item->gameObject());
        return;
    }
    // The record's values go onto the item before it is worn, and the serial is cleared after this
    // step because loading may have filled it in.
    item->loadToItemList(index, *record);
    item->sn.reset();  // another player's serial is no claim of this client
    wearAsReported(*item);
}

void NetworkAttackComponent::wearAsReported(EquipmentItem& item) {
    // Worn as the other player's client reports it: its own level and tier rules ran there.
    item.owner = engine::Ref<AttackComponent>(this);
    itemList.emplace_back(&item);
    item.placeInBag(true);
    item.takeEquipSlot(false);
    // A piece that finds no place on the body still hangs on the character's root, so it moves
    // along and goes away with it.
    if (!item.attachToBody(*this)) item.transform().setParent(&transform(), false);
    // Loading can end after a switch to low detail, and setLowDetail hid only the pieces worn at
    // that moment.
    if (forceLOD) showWorn(item, false);
    // The bag step above ran before the piece took its slot: hair and body follow it only now.
    updateHairMesh();
    if (dynamic_cast<Outfit*>(&item)) refreshBody();
}

void NetworkAttackComponent::takeOffEquipment() {
    // Works on a copy, since dropping or removing a piece may change the list of worn items during
    // the loop.
    std::vector<engine::Ref<EquipmentItem>> worn = equippedItems;
    for (auto& ref : worn) {
        EquipmentItem* i = ref.get();
        if (!i) continue;
        // The drop step is skipped while the character itself is being destroyed; the item still
        // leaves the list and its object is destroyed.
        if (!isDestroying()) i->drop(false, true);
        removeFromItemList(*i);
        engine().destroy(&i->gameObject());
    }
    equippedItems.clear();
}

// The time is tested once at the top, so both requests can leave in the same pass. It starts at 0,
// which means nothing is asked in the first 3 seconds of fixed time. Without a hub the time is not
// touched, and the next call tries again.
void NetworkAttackComponent::requestMissingSettings() {
    const float now = engine().fixedTime();
    if (now - lastSettingsRequestTime < SETTINGS_REQUEST_SECONDS) return;
    NetworkCore* hub = hubOf(engine());
    if (!hub) return;
    if (!characterSettingsReceived) {
        hub->sendCommand(nickName, "/requestCharacterSettings");
        lastSettingsRequestTime = now;
    }
    if (!equipmentReceived) {
        hub->sendCommand(nickName, "/requestEquipmentSettings");
        lastSettingsRequestTime = now;
    }
}

void NetworkAttackComponent::setLowDetail(bool low) {
    if (low == forceLOD) return;
    if (engine::LODGroup* lod = lodGroup.get()) lod->forceLOD(low ? 1 : 0);
    for (auto& ref : equippedItems)
        if (EquipmentItem* i = ref.get()) showWorn(*i, !low);
    // Must change before the parked equipment is loaded below: with the flag still set, the loader
    // would just park the same strings again.
    forceLOD = low;
    if (low) {
        setNameTagVisible(false);
        return;
    }
    if (pendingEquipment) {
        // The parked strings are moved out and cleared before loading, so anything the loader
        // parks anew is not wiped afterwards.
        const std::string names = std::move(*pendingEquipment);
        const std::string properties = pendingEquipmentProperties.value_or(std::string());
        pendingEquipment.reset();
        pendingEquipmentProperties.reset();
        loadEquipedItemsFromString(names, properties);
    }
}

// ---- position and animation

bool NetworkAttackComponent::inControlsLockingInteraction() const {
    const Interactor* i = interactor.get();
    if (!i || !i->isInteracting()) return false;
    const Interaction* current = i->currentInteraction.get();
    // An interaction that leaves the controls enabled does not count, so the character keeps
    // following its reports during it.
    return current && current->disableControls;
}

// The distance to the report picks one of three ways: the first report or one beyond 30 units
// jumps, one above 0.1 and up to 30 starts a slide, and a smaller one ends the slide. A seat or a
// control-locking interaction suppresses all three, yet the report's time is still noted so the
// character does not count as idle.
void NetworkAttackComponent::setNetworkPosition(const glm::vec3& position, bool run) {
    engine::Transform& moving = getMyTransformForMoving();
    // Seated: the seat places it, but the player is still there.
    if (moving.parent()) {
        stampReport();
        return;
    }
    if (!inControlsLockingInteraction()) {
        const glm::vec3 here = moving.position();
        const float d = glm::distance(here, position);
        if (d > TELEPORT_DISTANCE || !hasNetworkPosition) {
            isInterpolating = false;
            moving.setPosition(position);
            hasNetworkPosition = true;
        } else if (d > MOVE_EPSILON) {
            catchUpFactor = BASE_CATCH_UP;
            isInterpolating = true;
            // A vehicle scales the rate by its speed against baseSpeed, then the lag adds a
            // little. With a lag of 12 units, a character on foot gets 2.0 x 1.1 = 2.2; in a
            // vehicle at speed 30 with the default base of 15 it gets 4.4.
            if (Vehicle* v = vehicle.get()) catchUpFactor *= v->getSpeed() / baseSpeed;
            if (d > 15) catchUpFactor *= 1.15f;
            else if (d > 10) catchUpFactor *= 1.1f;
            else if (d > 5) catchUpFactor *= 1.05f;
            networkTargetPosition = position;
            glm::vec3 look = position - here;
            glm::quat heading = glm::length(look) > 0 ? engine::math::lookRotation(look, glm::vec3(0, 1, 0))
                                                      : moving.rotation();
            // Clearing x and z keeps only the turn about the vertical axis, so the body stays
            // upright when the target lies higher or lower. The quaternion may lose unit length by
            // this; update normalises the blend.
            heading.x = 0;
            heading.z = 0;
            networkTargetRotation = heading;
            isRun = run;
            walk(run ? runVector : walkVector);
            requestMissingSettings();
        } else {
            isInterpolating = false;
        }
    }
    stampReport();
}

void NetworkAttackComponent::stampReport() {
    lastNetworkUpdateTime = engine().fixedTime();
    reported = true;  // a report at fixed time 0 counts too
}

void NetworkAttackComponent::update() {
    engine::Transform& moving = getMyTransformForMoving();
    const float dt = engine().deltaTime();
    // A zero vector stands for having no target. Seat and interaction are tested again here
    // because either can begin after the report that started the slide.
    if (isInterpolating && networkTargetPosition != glm::vec3(0.0f) && !moving.parent() && !inControlsLockingInteraction()) {
        const glm::vec3 here = moving.position();
        // Each frame closes a share of the remaining gap, so the slide slows as it nears the
        // target. At 0.02 s per frame and a factor of 2.2 that is 4.4 percent sideways, while
        // height closes 10 percent at its own fixed rate.
        const float t = dt * catchUpFactor;
        const float h = dt * HEIGHT_RATE;
        moving.setPosition({here.x + (networkTargetPosition.x - here.x) * t, here.y + (networkTargetPosition.y - here.y) * h,
                            here.z + (networkTargetPosition.z - here.z) * t});
        const glm::quat from = moving.rotation();
        glm::quat to = networkTargetRotation;
        // A quaternion and its negative are the same rotation; flipping the sign makes the blend
        // turn the short way round.
        if (glm::dot(from, to) < 0) to = -to;
        // The share is capped at 1 so a long frame cannot turn past the target. At 0.02 s it is
        // 0.08.
        glm::quat mixed = from + (to - from) * std::min(1.0f, dt * TURN_RATE);
        if (glm::length(mixed) > 0) moving.setRotation(glm::normalize(mixed));
    }
    // A character that has had no report at all is not timed out, because the stamp would then
    // mean nothing.
    if (reported && engine().fixedTime() - lastNetworkUpdateTime > IDLE_SECONDS) {
        // If the silent character is the opponent of a running duel, the result is shown while its
        // name is still at hand, before the removal.
        if (AttackComponent* opponent = NerdRageManager::opponentPlayer.get(); opponent && NerdRageManager::isUsing &&
            opponent->nickName == nickName) {
            if (NerdRageManager* duel = NerdRageManager::instance.get()) duel->showDuelResult(nickName, 0);
        }
        engine::Log::info("delete idle player: " + nickName);
        lastNetworkUpdateTime = 0;
        // Clearing the flag keeps a later update from running the idle removal a second time.
        reported = false;
        removePlayer();
        return;
    }
    updateTurnAndMove();
    if (!forceLOD) trackMotion();
    // A rider takes its facing from the seat, so any local turn left over from walking is reset to
    // identity.
    if (engine::Transform* parent = transform().parent();
        parent && parent->gameObject().tag() == "vehicleSeat" && transform().localRotation() != glm::quat(1, 0, 0, 0)) {
        transform().setLocalRotation(glm::quat(1, 0, 0, 0));
    }
}

// An attack is played where the character stands; the next report outside the dead band starts the
// slide again.
void NetworkAttackComponent::attackStateEntered(int stateHash, float time) {
    EnemyAttackComponent::attackStateEntered(stateHash, time);
    isInterpolating = false;
}

void NetworkAttackComponent::stopWalking() {
    EnemyAttackComponent::stopWalking();
    isInterpolating = false;
}

void NetworkAttackComponent::pickIdleAnim() {
    if (!inControlsLockingInteraction()) EnemyAttackComponent::pickIdleAnim();
}

// In low detail no idle is started, and an interaction that locks the controls keeps its own pose.
bool NetworkAttackComponent::startIdle() {
    if (forceLOD || inControlsLockingInteraction()) return false;
    return EnemyAttackComponent::startIdle();
}

void NetworkAttackComponent::setAnimBool(int hash, bool value) {
    // The value is kept here as well, so getAnimBool can answer without an animator. A flag that
    // was not set reads as false, and an integer as 0.
    animBools[hash] = value;
    if (auto* animator = getComponent<engine::Animator>()) animator->setBool(hash, value);
}

bool NetworkAttackComponent::getAnimBool(int hash) const {
    auto it = animBools.find(hash);
    return it != animBools.end() && it->second;
}

void NetworkAttackComponent::setAnimInt(std::string_view name, int value) {
    animInts[std::string(name)] = value;
    if (auto* animator = getComponent<engine::Animator>()) animator->setInteger(name, value);
}

int NetworkAttackComponent::getAnimInt(std::string_view name) const {
    // The map's transparent comparison finds a string_view directly, without building a string for
    // each lookup.
    auto it = animInts.find(name);
    return it != animInts.end() ? it->second : 0;
}

void NetworkSyncAnimStateBehavior::onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
    PlayerAttackComponent* p = player.get();
    if (!p) return;
    // Reads the state being blended into on layer 0, whatever layer raised the event, and sends
    // its progress along with its hash.
    const engine::AnimatorStateInfo next = animator.getNextAnimatorStateInfo(0);
    if (NetworkCore* hub = p->getNetworkCore()) hub->announceAnim(next.fullPathHash, next.normalizedTime);
}

// ---- combat

AttackComponent* NetworkAttackComponent::findOpponent() {
    const PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    // Without a local player there is no ally to ask, so characters tagged "Player" are candidates
    // too.
    const bool playersToo = !player || player->isNotAlly(*this);
    AttackComponent* best = nullptr;
    float bestDistance = 9999.0f;
    for (const char* tag : {"enemy", "Player"}) {
        if (std::string_view(tag) == "Player" && !playersToo) continue;
        for (engine::GameObject* o : engine().findAllWithTag(tag)) {
            AttackComponent* f = o->getComponent<AttackComponent>();
            if (!f || f->isDead || o == &gameObject()) continue;
            const float d = glm::distance(transform().position(), o->transform().position());
            // The strict comparison keeps the first one found on equal distances, and "enemy" is
            // searched first. Nothing at 9999 units or beyond is chosen.
            if (d < bestDistance) {
                bestDistance = d;
                best = f;
            }
        }
    }
    return best;
}

void NetworkAttackComponent::temporarilyBecomeHostile(float seconds) {
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    // Read before the base call below raises the flag; afterwards the fighter would look hostile
    // already and the other client would not be told. This way one message goes out per spell.
    const bool hostileAlready = player ? ignoresNewbieProtection(*player) : isEnemyWithPlayer;
    if (!hostileAlready) {
        if (NetworkCore* hub = hubOf(engine())) hub->sendBecomeHostile(nickName);
    }
    EnemyAttackComponent::temporarilyBecomeHostile(seconds);
}


void NetworkAttackComponent::receiveHit(AttackComponent& attacker, Weapon* weapon, bool melee) {
    // A melee contact counts only during the attacker's attack, so merely brushing against a fist
    // or blade does nothing.
    if (melee && !attacker.isAttacking()) return;
    EnemyAttackComponent::receiveHit(attacker, weapon, melee);
    isInterpolating = false;
    // Hits by other fighters still get the local reaction above, but cause no hostility and no
    // report from here.
    if (!isLocalPlayer(&attacker)) return;
    temporarilyBecomeHostile();
    // Only bare hands and the plain weapon report here; every other weapon reports its own way.
    if (!weapon || typeid(*weapon) == typeid(Weapon)) {
        if (NetworkCore* hub = hubOf(engine())) {
            hub->sendHit(nickName);
            hub->announceAttackedEnemy(nickName);
        }
    }
}

void NetworkAttackComponent::receiveRayHit(AttackComponent* attacker, const glm::vec3& point, const glm::vec3& normal,
                                           const glm::vec3& direction) {
    // Unlike a melee or weapon hit, a ray from any fighter allowed to attack this character is
    // announced, together with that attacker's networkNpcId.
    if (!attacker || !canAttack(*attacker)) return;
    EnemyAttackComponent::receiveRayHit(attacker, point, normal, direction);
    if (NetworkCore* hub = hubOf(engine())) hub->announceIShotYou(nickName, attacker->networkNpcId());
}

void NetworkAttackComponent::stun(AttackComponent* attacker) {
    EnemyAttackComponent::stun(attacker);
    if (isLocalPlayer(attacker)) temporarilyBecomeHostile();
}

bool NetworkAttackComponent::resolveTackle(AttackComponent& other) {
    // The base decides the outcome; when it says no, nothing is sent and the hostility stays as it
    // was.
    if (!EnemyAttackComponent::resolveTackle(other)) return false;
    temporarilyBecomeHostile();
    if (NetworkCore* hub = hubOf(engine())) hub->sendTackle(nickName);
    return true;
}

void NetworkAttackComponent::kill() {
    if (!remotePlayerIsDead) {
        playHurt();  // this client's own reckoning never kills another player
        return;
    }
    // A repeated death notice stops here, so the event, the reward action and the clan report are
    // not issued twice for one death.
    if (isDead) return;
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    if (player && getTarget() == player) {
        if (!GameStart::tjAction.empty()) PlatformServices::phone().offerWall().actionComplete(GameStart::tjAction);
        PlatformServices::logEvent("beatPlayer");
    }
    AttackComponent::kill();
    // Called on the base class by name because this class's own updateLife ignores every value,
    // which would leave a dead character with life.
    AttackComponent::updateLife(0);
    // Every clan member in the room sees the death; the beat-down counts once, for the clan of the player
    // this one was fighting.
    if (player && !player->clan.empty()) {
        // The hub is told of the death in either case; the name is empty when the character was
        // fighting someone other than the local player.
        if (NetworkCore* hub = hubOf(engine())) hub->reportClanKill(nickName, getTarget() == player ? hub->playerName : "");
    }
}

void NetworkAttackComponent::dieDetachItems() {
    // Names are remembered rather than objects, so a character that was removed and made again is
    // still recognised. After deaths of A and B, another death of A sheds nothing; once C dies, A
    // has fallen off the two-name list and can shed again.
    if (!listed(recentItemDrops, nickName)) {
        EnemyAttackComponent::dieDetachItems();
        recentItemDrops.push_back(nickName);
    }
    trim(recentItemDrops, RECENT_ITEM_DROPS);
}

void NetworkAttackComponent::dropLater(const char* templateName, std::function<void(engine::GameObject&)> placed) {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    // Holds the object weakly: if it is gone when the load ends, the drop is destroyed, otherwise
    // it lands where the body is by then.
    engine::Ref<engine::GameObject> at(&gameObject());
    util->loadAsync<VorlikItem>(templateName, [at, placed = std::move(placed)](VorlikItem* item, const ZELUtil::ArgList&) {
        if (!item) return;
        engine::GameObject& drop = item->gameObject();
        engine::GameObject* where = at.get();
        if (!where || where->isDestroying()) {
            drop.engine().destroy(&drop);
            return;
        }
        drop.transform().setPosition(where->transform().position());
        item->layInWorld();  // on the ground, where walking into it picks it up
        placed(drop);
        // Started after the placed callback, so the 10 seconds run from the moment the drop lies
        // in the world.
        drop.engine().destroy(&drop, DROP_LIFETIME);
    });
}

void NetworkAttackComponent::dropTags() {
    const AttackComponent* t = getTarget();
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    // Tags fall only if the beaten character was fighting someone with the same object tag as the
    // local player.
    if (!willDropTags || !t || !player || t->gameObject().tag() != player->gameObject().tag()) return;
    engine::Ref<NetworkAttackComponent> self(this);
    dropLater(NAME_TAG_TEMPLATE, [self](engine::GameObject& tag) {
        PlayerAttackComponent* p = ZELUtil::getPlayer(true);
        // While a quest is running the stack is set to three tags; otherwise it keeps the
        // template's count.
        if (auto* stack = tag.getComponent<GroupedItem>(); stack && p && p->isQuestRunning()) stack->setCount(3);
        const auto& misc = GameStart::miscServerData;
        // The size is tested before the index, so a shorter server list simply means no scrap.
        if (misc.size() > 6 && misc[6] == "1") {
            NetworkAttackComponent* c = self.get();
            if (!c) return;
            if (!listed(recentScrapDrops, c->nickName)) {
                // The name is noted before the level and luck tests in dropScrap, so a failed
                // attempt also uses up the player's turn until ten newer names push it out.
                recentScrapDrops.push_back(c->nickName);
                c->dropScrap();
            }
            trim(recentScrapDrops, RECENT_SCRAP_DROPS);
        }
    });
}

engine::Random& NetworkAttackComponent::dropDraws() {
    static engine::Random draws{std::random_device{}()};
    return draws;
}

void NetworkAttackComponent::dropScrap() {
    // The level test comes first, so a character below level 7 takes no number from the stream and
    // a seeded sequence stays in step.
    if (getLevel() < SCRAP_MIN_LEVEL || dropDraws().range(0, 5) > 2) return;
    dropLater(SCRAP_TEMPLATE, [](engine::GameObject&) {});
}

// ---- walking into another player

void PlayerTouchVolume::onTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().getComponent<PlayerInteractor>()) return;
    auto* object = gameObject().getComponentInParent<InteractiveObject>();
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    if (!object || !player || !player->isWalking) return;
    const engine::Transform& mover = player->getMyTransformForMoving();
    glm::vec3 ahead = object->transform().position() - mover.position();
    glm::vec3 facing = mover.forward();
    // Height is ignored so that a slope does not alter the test. Facing (0, 0, 1) with the other
    // player at an offset of (3, 1, 4) gives 4 and touches; at (3, 1, -4) it gives -4 and does
    // not. Standing on the same spot gives 0 and opens nothing.
    ahead.y = facing.y = 0;
    if (glm::dot(ahead, facing) <= 0) return;
    // The contact is handed to the parent's interactive object as if its own trigger had been
    // entered.
    object->onTriggerEnter(other);
}

} // namespace game
