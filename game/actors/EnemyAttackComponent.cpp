// The non-local fighter base: its behaviour trees, its creation steps, and the death and drops of a fighter
// this client does not steer.

#include "actors/NetworkAttackComponent.h"
#include "actors/NetworkedAI.h"
#include "engine/world/Media.h"

#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "ui/MessageUI.h"
#include "ui/PlayerNameLabel.h"

#include "behaviour/Tree.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/world/Physics.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace game {

namespace {
// The switch of each fighter waiting in `things`, if any, and the tree it goes to.
struct PendingSwitch {
    std::weak_ptr<void> token;
    const bt::TreeAsset* asset = nullptr;
};
std::unordered_map<std::uint64_t, PendingSwitch>& pendingSwitches() {
    static std::unordered_map<std::uint64_t, PendingSwitch> pending;
    return pending;
}
std::size_t pendingSweepAt = 64;

// Freeze every rotation and the X and Z position: the body may only sink.
constexpr int SINK_ONLY_CONSTRAINTS = 122;
constexpr const char* HEAD_BONE = "model/Armature/mainBone/Bone_001/Bone_002/Bone_003";
} // namespace

void EnemyAttackComponent::awake() {
    if (attackBehavior) {
        // Each fighter owns copies of its template's trees, under the names of the originals.
        const std::string neutralName = neutralBehavior ? neutralBehavior->name() : std::string();
        const std::string attackName = attackBehavior->name();
        const std::string fleeName = fleeBehavior ? fleeBehavior->name() : std::string();
        attackBehavior = attackBehavior->clone();
        attackBehavior->setName(attackName);
        if (fleeBehavior) {
            fleeBehavior = fleeBehavior->clone();
            fleeBehavior->setName(fleeName);
        }
        if (neutralBehavior) {
            neutralBehavior = neutralBehavior->clone();
            neutralBehavior->setName(neutralName);
        }
    }
    initNickName();
    originallyIsnemyWithPlayer = isEnemyWithPlayer;
    if (aggressiveWeaponAnims.empty()) aggressiveWeaponAnims.push_back(8);
    else aggressiveWeaponAnims[0] = 8;
    addHeadCollider();
    givesItemWhenDie = true;
    opponentLimbTag = PLAYER_LIMB;
    myLimbTag = ENEMY_LIMB;
    navAgent = engine::Ref<engine::NavMeshAgent>(getComponent<engine::NavMeshAgent>());
    AttackComponent::awake();
    engine::Ref<EnemyAttackComponent> self(this);
    onDead = [self, before = std::move(onDead)] {
        if (before) before();
        if (EnemyAttackComponent* c = self.get()) c->afterDeath();
    };
    PlayerNameLabel* label = gameObject().getComponentInChildren<PlayerNameLabel>(true);
    nameTagObject = engine::Ref<engine::GameObject>(label ? &label->gameObject() : nullptr);
}

void EnemyAttackComponent::refreshNameTag() {
    engine::GameObject* tag = nameTagObject.get();
    if (PlayerNameLabel* label = tag ? tag->getComponent<PlayerNameLabel>() : nullptr) label->refreshLabel();
}

void EnemyAttackComponent::showNameTag() {
    engine::GameObject* tag = nameTagObject.get();
    if (!tag) return;
    tag->setActive(true);
    if (PlayerNameLabel* label = tag->getComponent<PlayerNameLabel>()) label->setHighlighted(true);
}

void EnemyAttackComponent::setNameTagVisible(bool visible) {
    engine::GameObject* tag = nameTagObject.get();
    if (!tag) return;
    tag->setActive(visible);
    refreshNameTag();
}

void EnemyAttackComponent::setShadowVisible(bool visible) {
    shadowVisible = visible;
    if (auto* shadow = getComponentInChildren<engine::Projector>(true)) shadow->setEnabled(visible);
}

void EnemyAttackComponent::initNickName() {
    const int n = engine().random().range(1, 46);
    nickName = MessageUI::translateWithArg("nickName_" + std::to_string(n), std::nullopt);
}

void EnemyAttackComponent::addHeadCollider() {
    engine::Transform* head = transform().find(HEAD_BONE);
    if (!head) return;
    auto& sphere = head->gameObject().addComponent<engine::SphereCollider>();
    sphere.isTrigger = true;
    sphere.center = {-2.45609f, sphere.center.y, 0.9899996f};
    if (!head->gameObject().getComponent<engine::Rigidbody>()) {
        auto& body = head->gameObject().addComponent<engine::Rigidbody>();
        body.setUseGravity(false);
        body.setKinematic(true);
    }
}

void EnemyAttackComponent::afterDeath() {
    ZELUtil::resetTimeScale();
    if (engine::NavMeshAgent* agent = navAgent.get()) agent->setEnabled(false);
}

void EnemyAttackComponent::die() {
    if (isDead) return;
    onBeforeDie();
    AttackComponent::die();
    // A beaten fighter fights no more: the tree this client drives it by stops. (A pooled NPC's report of its
    // death stops it too; an AI enemy, a quest's foe, has no such report and would go on swinging.)
    stopBehaviorTree();
    if (auto* body = getComponent<engine::Rigidbody>()) {
        body->setConstraints(0);
        body->setConstraints(SINK_ONLY_CONSTRAINTS);
    }
    if (!NetworkCore::isNetworkMode && engine().random().range(1, 11) == 1) engine().setTimeScale(0.2);
}

void EnemyAttackComponent::dieDetachItems() {
    // The bag holds the worn items too: each is ruined once (only equipment can be).
    for (const auto& ref : itemList)
        if (VorlikItem* item = ref.get()) item->ruin();
    AttackComponent::dieDetachItems();
}

void EnemyAttackComponent::dropRandomItem() {
    if (!NetworkCore::isNetworkMode) return;
    AttackComponent::dropRandomItem();
    dropTags();
}

void EnemyAttackComponent::dropTags() {
    const AttackComponent* t = getTarget();
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    if (!t || !player || t->gameObject().tag() != player->gameObject().tag()) return;
    if (engine().random().range(0, 4) != 1 || !player->isQuestRunning()) return;
    engine::GameObject* tags = ZELUtil::instantiate("Name Tag");
    if (!tags) return;
    tags->transform().setPosition(transform().position());
    if (auto* stack = tags->getComponent<GroupedItem>()) {
        stack->setCount(1);
        stack->layInWorld();
    }
}

NetworkedAI& EnemyAttackComponent::addNetworkedAI() {
    if (NetworkedAI* ai = networkedAI.get()) return *ai;
    NetworkedAI& ai = gameObject().addComponent<NetworkedAI>();
    networkedAI = engine::Ref<NetworkedAI>(&ai);
    return ai;
}

void EnemyAttackComponent::stun(AttackComponent* attacker) {
    AttackComponent::stun(attacker);
    if (NetworkedAI* ai = networkedAI.get()) ai->onHitReceived();
}

bool EnemyAttackComponent::resolveTackle(AttackComponent& other) {
    const bool tackled = AttackComponent::resolveTackle(other);
    if (tackled) {
        if (NetworkedAI* ai = networkedAI.get()) ai->onHitReceived();
    }
    return tackled;
}

void EnemyAttackComponent::receiveHit(AttackComponent& attacker, Weapon* weapon, bool melee) {
    AttackComponent::receiveHit(attacker, weapon, melee);
    if (fightNoiseWhenHurt) playFightSound();
}

// ---- behaviour trees

void EnemyAttackComponent::startBehaviorTree() {
    if (tree) return;
    auto& added = gameObject().addComponent<bt::Tree>();
    tree = engine::Ref<bt::Tree>(added);
    added.setAsset(myBehavior ? myBehavior : neutralBehavior);
    applyBehaviorVariables({}, nullptr);
}

void EnemyAttackComponent::attackTarget() {
    static const char* const ATTACKS[] = {"Attack1", "Attack2", "Attack3"};
    if (engine::Animator* a = getAnimator()) a->setTrigger(ATTACKS[engine().random().range(0, 3)]);
    autoFaceTarget();
}

void EnemyAttackComponent::stopBehaviorTree() {
    bt::Tree* t = tree.get();
    tree.reset();
    if (!t) return;
    // Stopped now (its running tasks end); the component goes at the end of the frame.
    t->setEnabled(false);
    engine().destroy(t);
}

void EnemyAttackComponent::applyBehaviorVariables(std::string_view variableName, engine::GameObject* value) {
    bt::Tree* t = tree.get();
    if (!t) return;
    bt::Blackboard& vars = t->variables();
    if (vars.find("Myself")) vars.set("Myself", &gameObject());
    if (vars.find("MyModel")) vars.set("MyModel", &getModelTransform().gameObject());
    if (value && !variableName.empty() && vars.find(variableName)) vars.set(variableName, value);
    if (t->asset() && t->asset() == attackBehavior) {
        if (std::optional<float> chance = behaviorRageChance(); chance && vars.find("rageChance")) vars.set("rageChance", *chance);
    }
}

void EnemyAttackComponent::changeBehavior(std::shared_ptr<bt::TreeAsset> asset, std::string variableName,
                                          engine::GameObject* value) {
    bt::Tree* t = tree.get();
    if (!t || t->asset() == asset) return;
    // Asking for the tree a queued switch of this fighter already goes to queues nothing: it would be
    // dropped when it ran, and a fighter asking every frame (an idle NPC for its flee tree) would add a
    // switch a frame to a queue that runs one every SWITCH_INTERVAL. The token dies with the queued call,
    // also when the queue is cleared.
    auto& pending = pendingSwitches();
    const std::uint64_t key = (std::uint64_t(id().index) << 32) | id().generation;
    if (auto it = pending.find(key); it != pending.end() && !it->second.token.expired() && it->second.asset == asset.get())
        return;
    auto token = std::make_shared<bool>(true);
    if (pending.size() >= pendingSweepAt) {
        std::erase_if(pending, [](const auto& entry) { return entry.second.token.expired(); });
        pendingSweepAt = std::max<std::size_t>(64, pending.size() * 2);
    }
    pending[key] = {token, asset.get()};
    things.push_back([self = engine::Ref<EnemyAttackComponent>(this), asset = std::move(asset),
                      name = std::move(variableName), v = engine::Ref<engine::GameObject>(value), token] {
        EnemyAttackComponent* c = self.get();
        bt::Tree* running = c ? c->tree.get() : nullptr;
        // A switch asked twice before it ran would start the same tree over again.
        if (!running || c->isDead || running->asset() == asset) return;
        running->setAsset(asset);
        c->applyBehaviorVariables(name, v.get());
        running->setEnabled(true);
    });
}

void EnemyAttackComponent::runPendingBehaviorSwitch(float now) {
    if (things.empty()) return;
    // A new run starts its game clock again.
    if (now < lastSwitchTime) lastSwitchTime = -1.0f;
    if (lastSwitchTime >= 0 && now - lastSwitchTime < SWITCH_INTERVAL - 1e-5f) return;
    lastSwitchTime = now;
    std::function<void()> next = std::move(things.front());
    things.erase(things.begin());
    next();
}

} // namespace game
