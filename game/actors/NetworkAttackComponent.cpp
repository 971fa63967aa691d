#include "actors/NetworkAttackComponent.h"

#include "actors/NACManager.h"
#include "actors/TemplateKinds.h"
#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/world/Animator.h"
#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "items/VorlikItem.h"
#include "world/vehicles/Vehicle.h"

#include <glm/geometric.hpp>

namespace game {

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
        if (c->updateAggressive()) c->temporarilyBecomeHostile(HOSTILE_SECONDS);
    }(engine::Ref<EnemyAttackComponent>(this), seconds));
}

bool EnemyAttackComponent::updateAggressive() const {
    const AttackComponent* t = getTarget();
    if (!t) return false;
    Weapon* weapon = currentWeapon.get();
    const float stop = dynamic_cast<ThrowingWeapon*>(weapon) ? 25.0f : (weapon ? 7.0f : 5.0f);
    return glm::distance(transform().position(), t->transform().position()) <= stop + 0.5f;
}

AttackComponent* NetworkAttackComponent::findOpponent() {
    AttackComponent* best = nullptr;
    float bestDistance = 9999.0f;
    for (const char* tag : {"enemy", "Player"}) {
        for (engine::GameObject* o : engine().findAllWithTag(tag)) {
            AttackComponent* f = o->getComponent<AttackComponent>();
            if (!f || f->isDead || o == &gameObject()) continue;
            const float d = glm::distance(transform().position(), o->transform().position());
            if (d < bestDistance) {
                bestDistance = d;
                best = f;
            }
        }
    }
    return best;
}

void NetworkAttackComponent::temporarilyBecomeHostile(float seconds) {
    if (!isEnemyWithPlayer) {
        PlayerAttackComponent* player = ZELUtil::getPlayer(true);
        NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
        if (!hub) hub = engine().findObjectOfType<NetworkCore>();
        if (hub) hub->sendBecomeHostile(nickName);
    }
    EnemyAttackComponent::temporarilyBecomeHostile(seconds);
}

void NetworkAttackComponent::kill() {
    if (!remotePlayerIsDead) return;  // this client's own reckoning never kills another player
    AttackComponent::kill();
}

void NetworkAttackComponent::setCharacterSettings(std::string settings) {
    AttackComponent::setCharacterSettings(std::move(settings));
    characterSettingsReceived = true;
}

void NetworkAttackComponent::spawnWaterSplash(const glm::vec3& point) {
    ++waterSplashes;
    AttackComponent::spawnWaterSplash(point);
}

void NetworkAttackComponent::loadEquipedItemsFromString(std::string_view itemNames, std::string_view attributesJson) {
    ItemSerializer record;
    if (!attributesJson.empty() && !record.fromJson(attributesJson)) {
        engine::Log::warning("equipment record of " + nickName + " is malformed; ignored");
        return;
    }
    takeOffEquipment();
    int index = -1;
    std::size_t start = 0;
    while (start <= itemNames.size()) {
        std::size_t comma = itemNames.find(',', start);
        if (comma == std::string_view::npos) comma = itemNames.size();
        std::string_view name = itemNames.substr(start, comma - start);
        start = comma + 1;
        ++index;
        if (name.empty()) continue;
        VorlikItem* made = instantiateItem(name, "equipment", [](const VorlikItem& i) {
            return dynamic_cast<const EquipmentItem*>(&i) != nullptr;
        });
        auto* item = dynamic_cast<EquipmentItem*>(made);
        if (!item) continue;
        item->loadToItemList(index, record);
        wearAsReported(*item);
    }
}

void NetworkAttackComponent::wearAsReported(EquipmentItem& item) {
    // Worn as the other player's client reports it: its own level and tier rules ran there.
    item.owner = engine::Ref<AttackComponent>(this);
    itemList.emplace_back(&item);
    item.placeInBag(true);
    item.takeEquipSlot(false);
    if (!item.attachToBody(*this)) item.transform().setParent(&transform(), false);
}

void NetworkAttackComponent::takeOffEquipment() {
    for (auto& ref : equippedItems) {
        if (EquipmentItem* i = ref.get()) {
            removeFromItemList(*i);
            engine().destroy(&i->gameObject());
        }
    }
    equippedItems.clear();
}

void NetworkAttackComponent::setNetworkPosition(const glm::vec3& position, bool run) {
    if (transform().parent()) return;  // seated
    lastPositionTime = engine().time();
    running = run;
    const glm::vec3 here = transform().position();
    if (!positioned || glm::distance(here, position) > TELEPORT_DISTANCE) {
        positioned = true;
        transform().setPosition(position);
        moveTarget.reset();
        return;
    }
    if (glm::distance(here, position) > MOVE_EPSILON) moveTarget = position;
}

void NetworkAttackComponent::removePlayer() {
    // A rider who left is not seated when the car turns up later.
    MMOItemVehicle::dropRider(nickName);
    engine().destroy(&gameObject());
}

void NetworkAttackComponent::setAnimBool(int hash, bool value) {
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
    auto it = animInts.find(name);
    return it != animInts.end() ? it->second : 0;
}

void NetworkAttackComponent::awake() {
    EnemyAttackComponent::awake();
    lastPositionTime = engine().time();
}

void NetworkAttackComponent::start() {
    if (engine::Animator* a = getAnimator(); a && a->hasController()) {
        animOverride = std::make_shared<engine::AnimatorOverrideController>(a->runtimeAnimatorController());
        a->setController(animOverride);
    }
    EnemyAttackComponent::start();
}

void NetworkAttackComponent::update() {
    if (engine().time() - lastPositionTime > IDLE_SECONDS && !transform().parent()) {
        engine::Log::info("delete idle player: " + nickName);
        lastPositionTime = engine().time();
        removePlayer();
        return;
    }
    updateTurn();
    if (!moveTarget) return;
    const glm::vec3 here = transform().position();
    const glm::vec3 to = *moveTarget - here;
    const float distance = glm::length(to);
    const float step = (running ? runSpeed : walkSpeed) * engine().deltaTime();
    if (distance <= step) {
        transform().setPosition(*moveTarget);
        moveTarget.reset();
    } else {
        transform().setPosition(here + to / distance * step);
    }
}

void NetworkAttackComponent::onDestroy() {
    EnemyAttackComponent::onDestroy();
    takeOffEquipment();
    if (engine::Engine::currentOrNull() == &engine()) {
        if (NACManager* manager = engine().findObjectOfType<NACManager>(true)) manager->forget(*this);
    }
}

} // namespace game
