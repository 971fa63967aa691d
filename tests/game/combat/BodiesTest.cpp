// The shipped fighters: the local player, other players and the NPCs are built from their templates, carry
// one skeleton with its limbs on their side, and fight through those limbs with the shipped animator.

#include "CombatFixture.h"

#include "actors/NPCAttackComponent.h"
#include "actors/NPCPool.h"
#include "actors/NetworkedAI.h"
#include "actors/NetworkedNPC.h"
#include "actors/ZombieAttackComponent.h"
#include "actors/TemplateKinds.h"
#include "actors/ZELMMOItem.h"
#include "world/interaction/InteractionUI.h"
#include "world/interaction/Interactor.h"
#include "combat/AiWeapon.h"
#include "combat/HitReceivers.h"
#include "combat/MobileBloom.h"
#include "items/ItemSerializer.h"
#include "items/SpecialItems.h"
#include "player/CameraRig.h"
#include "player/MyCameraRelativeControl.h"
#include "player/MyJoystick.h"

#include "engine/world/Input.h"
#include "ui/PlayerNameLabel.h"

#include "engine/Math.h"

#include <fstream>
#include <functional>
#include <optional>
#include "engine/world/AnimatorController.h"

namespace combattest {
namespace {

using game::AttackComponent;

// Keeps every send, reliable or not.
class KeepingHub : public RecordingHub {
public:
    bool send(const gs::Object& params, bool) override { return RecordingHub::send(params); }
};

class BodiesTest : public CombatTest {
public:
    BodiesTest() {
        game::registerActorTypes();
        engine::AnimatorController::contentFolder() = std::string(MARROWBY_SOURCE_DIR) + "/content/animators";
        engine::AnimatorController::clearCache();
        game::ZELUtil::inputable = true;
        pool = game::ZELUtil::findOrCreate<game::NPCPool>();
        // A floor everyone stands on.
        engine::GameObject& floor = eng.createObject("Floor");
        floor.transform().setPosition({0, -0.5f, 0});
        floor.addComponent<engine::BoxCollider>().size = {200, 1, 200};
    }
    ~BodiesTest() override {
        engine::AnimatorController::clearCache();
        engine::AnimatorController::contentFolder() = "content/animators";
    }

    // The shipped local player with its camera rig, standing on the floor at x/z; a recording hub stands in
    // for the template's.
    game::PlayerAttackComponent& shippedPlayer(glm::vec3 at = glm::vec3(0)) {
        engine::GameObject* root = eng.instantiate("misc/CharacterRoot");
        EXPECT_NE(root, nullptr);
        auto* p = root->getComponentInChildren<game::PlayerAttackComponent>(true);
        EXPECT_NE(p, nullptr);
        game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(p);
        p->standOn(at);
        p->isCanAttack = true;
        p->nickName = "alice";
        if (auto* old = p->getComponent<game::NetworkCore>()) {
            eng.destroy(old);
            eng.step(0);
        }
        hub = &p->gameObject().addComponent<KeepingHub>();
        hub->playerName = "alice";
        return *p;
    }

    // An NPC of the spawn list, as the pool hands it out.
    game::NPCAttackComponent& npc(const char* name, glm::vec3 at) {
        game::NPCAttackComponent* n = pool->spawnNPC(name, nextNpcId++, 3, false);
        EXPECT_NE(n, nullptr);
        n->transform().setPosition(at);
        n->stopBehaviorTree();
        return *n;
    }

    template <class F>
    F& shipped(const std::string& path, glm::vec3 at) {
        engine::GameObject* o = eng.instantiate(path);
        EXPECT_NE(o, nullptr);
        o->transform().setPosition(at);
        auto* f = o->getComponent<F>();
        EXPECT_NE(f, nullptr);
        return *f;
    }

    void run(double seconds) { eng.runFor(seconds, 1.0 / 60.0); }
    // The player free to walk, settled on the floor, its stick pushed up walking along +z; its stick.
    game::MyJoystick* readyToWalk(game::PlayerAttackComponent& player) {
        auto* control = player.getComponent<game::MyCameraRelativeControl>();
        if (!control) return nullptr;
        game::PlayerAttackComponent::allowMoving = true;
        control->cameraTransform.reset();
        run(3.0);
        return control->moveJoystick.get();
    }
    // A thumb on the HUD's stick, pushed up (or down, with a negative `up`) for that long, then lifted.
    void walkWith(game::MyJoystick& stick, float up, double seconds) {
        const glm::vec2 at = stick.restRect.center();
        engine::Input::touchDown(0, at);
        run(0.02);
        engine::Input::touchMove(0, at + glm::vec2(0, 60 * up));
        run(seconds);
        engine::Input::touchUp(0);
        run(0.1);
    }

    void tap(game::PlayerAttackComponent& p, char button) {
        switch (button) {
        case 'A': p.onAPressed(); run(0.05); p.onAReleased(); break;
        case 'B': p.onBPressed(); run(0.05); p.onBReleased(); break;
        case 'C': p.onCPressed(); run(0.05); p.onCReleased(); break;
        default: break;
        }
    }

    std::vector<gs::Object> sentOf(std::int16_t code) const {
        std::vector<gs::Object> out;
        for (const auto& o : hub->sent)
            if (o.getShort("a") == code) out.push_back(o);
        return out;
    }

    RecordingHub* hub = nullptr;
    game::NPCPool* pool = nullptr;
    int nextNpcId = 100;
};

bool hasPart(const engine::Transform& t, std::string_view name) {
    if (t.gameObject().name() == name) return true;
    for (const engine::Transform* child : t.children())
        if (hasPart(*child, name)) return true;
    return false;
}

TEST_F(BodiesTest, EveryShippedFighterHasTheSkeletonTheItemsLookUpAndLimbsOnItsSide) {
    game::PlayerAttackComponent& player = shippedPlayer();
    auto& other = shipped<game::NetworkAttackComponent>("npc/networkPlayer", {10, 2.5f, 0});
    auto& thug = npc("Thug", {-10, 0, 0});
    auto& zombie = shipped<game::EnemyAttackComponent>("npc/Zombie", {-20, 0, 0});
    const std::vector<std::string> bones = {AttackComponent::BODY_PATH, AttackComponent::HAIR_PATH, AttackComponent::GLASSES_PATH};
    const std::vector<std::string> named = {"rightHand", "Bone_001", "Bone_003", "Bone_001_L_001", "Bone_001_R_001",
                                            "Bone_001_L_002", "Bone_001_R_002", "Bone_001_L_003", "Bone_L", "Bone_R",
                                            "Bone_L_001", "Bone_R_001", "Bone_L_002", "Bone_R_002"};
    struct Case {
        AttackComponent* fighter;
        const char* limbTag;
    };
    for (const Case& c : {Case{&player, "playerLimb"}, Case{&other, "enemyLimb"}, Case{&thug, "enemyLimb"},
                          Case{&zombie, "enemyLimb"}}) {
        SCOPED_TRACE(c.fighter->gameObject().name());
        for (const std::string& path : bones) EXPECT_NE(c.fighter->transform().find(path), nullptr) << path;
        for (const std::string& bone : named) EXPECT_TRUE(hasPart(c.fighter->transform(), bone)) << bone;
        EXPECT_NE(c.fighter->getBodyRenderer(), nullptr);
        ASSERT_NE(c.fighter->getAnimator(), nullptr);
        EXPECT_EQ(c.fighter->getAnimator()->runtimeAnimatorController()->graph().controllerName,
                  dynamic_cast<game::PlayerAttackComponent*>(c.fighter) || dynamic_cast<game::NetworkAttackComponent*>(c.fighter)
                      ? "Fighter"
                      : "NPCFighter");
        // Its controller holds every hurt state a hit, a knock-down, a countered blow or a tackle cross-fades to.
        for (const char* hurt : {"Hurt1", "Hurt2", "Hurt3", "Hurt4", "Hurt5", "Hurt6", "Hurt14", "Hurt15", "Hurt16", "Hurt999"}) {
            c.fighter->playHurtState(hurt);
            EXPECT_TRUE(c.fighter->getAnimator()->getNextAnimatorStateInfo(0).isName(hurt)) << hurt;
        }
        EXPECT_NE(c.fighter->getBodyCollider(), nullptr);
        ASSERT_EQ(c.fighter->limbColliders.size(), 4u);
        for (const auto& limb : c.fighter->limbColliders) {
            EXPECT_TRUE(limb->gameObject().compareTag(c.limbTag));
            EXPECT_EQ(eng.layers().layerToName(limb->gameObject().layer()), c.limbTag);
            EXPECT_TRUE(limb->isTrigger);
        }
    }
    // The local player's body is the capsule on its model; the controller that carries it passes on, through
    // the receiver, its touches of what stands still.
    auto* receiver = player.transform().parent()->gameObject().getComponent<game::HurtReceiver>();
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(receiver->getOwner(), &player);
    ASSERT_NE(player.getBodyCollider(), nullptr);
    EXPECT_EQ(&player.getBodyCollider()->gameObject(), &player.gameObject());
    // Other players and NPCs carry their name labels.
    EXPECT_NE(other.getComponentInChildren<game::PlayerNameLabel>(true), nullptr);
    EXPECT_NE(thug.getComponentInChildren<game::PlayerNameLabel>(true), nullptr);
}

TEST_F(BodiesTest, TheButtonsPlayAPunchAComboARollABlockAndTheirSubStatesAndThePunchIsBroadcast) {
    game::NetworkCore::isLoggedIn = true;
    game::PlayerAttackComponent& player = shippedPlayer();
    run(0.5);
    engine::Animator& a = *player.getAnimator();
    tap(player, 'A');
    run(0.05);
    EXPECT_TRUE(playing(a, "Attack1"));
    EXPECT_TRUE(player.isAttacking());
    ASSERT_EQ(sentOf(game::NetworkCore::ACTION_ANIM_STATE).size(), 1u);
    EXPECT_EQ(*sentOf(game::NetworkCore::ACTION_ANIM_STATE)[0].getInt("h"), engine::animatorHash("Base Layer.Attacks.Attack1"));
    tap(player, 'A');  // the combo's second blow
    run(0.05);
    EXPECT_TRUE(playing(a, "Attack2"));
    run(2.0);
    EXPECT_EQ(player.currentSubState, AttackComponent::IDLE_SUBSTATE);
    player.onCPressed();  // held below the third attack level: a roll
    run(0.1);
    EXPECT_TRUE(player.isRolling());
    player.onCReleased();
    run(2.0);

    player.onBPressed();
    run(0.2);
    EXPECT_TRUE(player.isBlocking());
    run(1.5);
    EXPECT_TRUE(player.isBlocking());  // held past the block's clip
    player.onBReleased();
    run(0.3);
    EXPECT_FALSE(player.isBlocking());
    run(1.0);
    // A tap let go before the animator saw the button held still raises the guard, for one clip.
    player.onBPressed();
    player.onBReleased();
    run(0.2);
    EXPECT_TRUE(player.isBlocking());
    run(0.8);
    EXPECT_FALSE(player.isBlocking());
    // Below the third attack level such a tap of C neither rolls nor kicks; at the third it kicks.
    player.onCPressed();
    player.onCReleased();
    run(0.2);
    EXPECT_EQ(player.currentSubState, AttackComponent::IDLE_SUBSTATE);
    run(1.0);
    player.setHandAttackLevel(3);
    player.onCPressed();
    player.onCReleased();
    run(0.2);
    EXPECT_TRUE(playing(a, "Attack3"));
}

TEST_F(BodiesTest, APunchLandsOnAThugInReachThroughTheFistAndOncePerSwing) {
    game::PlayerAttackComponent& player = shippedPlayer();
    player.setLevel(5);
    auto& thug = npc("Thug", {0, 0, 1.6f});
    auto& far = npc("Thug", {0, 0, 8.0f});
    run(0.5);
    const float full = thug.getLife();
    ASSERT_GT(full, 0);
    tap(player, 'A');
    run(0.6);
    EXPECT_LT(thug.getLife(), full);
    const float afterOne = thug.getLife();
    EXPECT_EQ(far.getLife(), far.getMaxLife());
    // Four limbs touched it, one hit counted; standing still a while lands nothing more.
    run(1.0);
    EXPECT_EQ(thug.getLife(), afterOne);
    tap(player, 'A');
    run(0.6);
    EXPECT_LT(thug.getLife(), afterOne);
}

// Close up, the blade rests inside the thug's body between swings: each swing lands once all the same.
TEST_F(BodiesTest, ASwordAlreadyInsideAThugLandsEachSwingOnce) {
    game::PlayerAttackComponent& player = shippedPlayer();
    player.setLevel(5);
    auto* sword = dynamic_cast<game::Weapon*>(game::instantiateItem("NOOB Sword"));
    ASSERT_NE(sword, nullptr);
    sword->sn = "p,1,NOOB Sword";
    ASSERT_TRUE(sword->pickUp(player));
    ASSERT_EQ(player.currentWeapon.get(), sword);
    auto& thug = npc("Thug", {0, 0, 1.0f});
    run(0.5);
    float before = thug.getLife();
    for (int swing = 0; swing < 3; ++swing) {
        SCOPED_TRACE(swing);
        tap(player, 'A');
        run(0.9);
        EXPECT_LT(thug.getLife(), before);
        before = thug.getLife();
        run(1.0);
        EXPECT_EQ(thug.getLife(), before);  // standing still between swings lands nothing
    }
}

TEST_F(BodiesTest, AThugThatAttacksHitsThePlayerThroughItsLimbs) {
    game::PlayerAttackComponent& player = shippedPlayer();
    auto& thug = npc("Thug", {0, 0, 1.6f});
    run(0.5);
    thug.transform().setRotation(engine::math::lookRotation(glm::vec3(0, 0, -1), glm::vec3(0, 1, 0)));
    const float full = player.getLife();
    thug.setTarget(&player);
    thug.attackTarget();
    run(0.6);
    EXPECT_LT(player.getLife(), full);
}

// NPCs fight each other with the same limbs: neither has a character controller, each carries its own parts,
// and a thug's blow reaches the bully's body while its own limbs, all in touch with its body, never hurt it.
TEST_F(BodiesTest, AThugThatAttacksABullyHitsItThroughItsLimbs) {
    auto& thug = npc("Thug", {0, 0, 0});
    auto& bully = npc("Bully", {0, 0, 1.6f});
    run(0.5);
    thug.transform().setRotation(engine::math::lookRotation(glm::vec3(0, 0, 1), glm::vec3(0, 1, 0)));
    const float full = bully.getLife();
    ASSERT_GT(full, 0);
    thug.setTarget(&bully);
    thug.attackTarget();
    run(0.6);
    EXPECT_LT(bully.getLife(), full);
    EXPECT_EQ(thug.getLife(), thug.getMaxLife());
}

// The attack tree starts a swing once its target is within the tree's distance (centre to centre): from just
// inside it, each of the three swings of every spawn-list fighter (and a zombie's) reaches a standing
// player's body; half a step further it swings at air.
TEST_F(BodiesTest, FromWhereTheAttackTreeSwingsEverySwingReachesTheBody) {
    std::ifstream file(std::string(MARROWBY_SOURCE_DIR) + "/content/resources/trees/NpcAttack.json");
    ASSERT_TRUE(file);
    std::optional<float> start;
    std::function<void(const nlohmann::json&)> find = [&](const nlohmann::json& node) {
        if (node.is_object() && node.value("type", "") == "WithinDistance") start = node["fields"]["distance"].get<float>();
        if (node.is_object() || node.is_array())
            for (const auto& child : node) find(child);
    };
    find(nlohmann::json::parse(file));
    ASSERT_TRUE(start);
    for (const char* name : {"Thug", "Bully", "Brawler"}) {
        for (const char* swing : {"Attack1", "Attack2", "Attack3"}) {
            for (const float away : {*start - 0.02f, *start + 0.5f}) {
                SCOPED_TRACE(std::string(name) + " " + swing + " from " + std::to_string(away));
                game::PlayerAttackComponent& player = shippedPlayer();
                game::NPCAttackComponent& fighter = npc(name, {0, 0, away});
                run(0.5);
                fighter.transform().setRotation(engine::math::lookRotation(glm::vec3(0, 0, -1), glm::vec3(0, 1, 0)));
                fighter.setTarget(&player);
                const float full = player.getLife();
                fighter.getAnimator()->setTrigger(swing);
                run(1.2);
                EXPECT_EQ(player.getLife() < full, away < *start);
                eng.destroy(&player.transform().root().gameObject());
                pool->returnToPool(fighter);
                run(0.1);
            }
        }
    }
    // The cellar's zombies run the same tree: one driven here lands its blows from just inside it too, where
    // the tree never walks it closer.
    setConfig("concAttackers", nlohmann::json{{"default", 2}});
    game::PlayerAttackComponent& player = shippedPlayer();
    auto& zombie = shipped<game::ZombieAttackComponent>("npc/Zombie", {0, 0, *start - 0.02f});
    game::NetworkedAI* ai = game::NetworkedAI::addNetworkedAI({}, zombie);
    ASSERT_NE(ai, nullptr);
    ai->setController("alice");
    const float full = player.getLife();
    eng.runUntil([&] { return player.getLife() < full; }, 5.0, 1.0 / 60.0);
    EXPECT_LT(player.getLife(), full);
    EXPECT_GT(glm::length(zombie.transform().position() - player.transform().position()), *start - 0.1f);
}

// A brawler minding its own business goes for the player who comes near, walks up, lands its blows through
// its limbs and keeps its guard up after each; the player's hits on its guard hurt it less.
TEST_F(BodiesTest, ABrawlerGoesForAPlayerNearbyHitsThroughItsLimbsAndGuardsAfterItsBlows) {
    game::RemoteContent::config = nlohmann::json::parse(R"({"concAttackers": {"default": 2}})");
    game::PlayerAttackComponent& player = shippedPlayer();
    game::NPCAttackComponent* thug = pool->spawnNPC("Brawler", nextNpcId++, 3, false);
    ASSERT_NE(thug, nullptr);
    thug->transform().setPosition({5, 0, 0});
    thug->networkSync->setMine(true);
    game::NPCAttackComponent* far = pool->spawnNPC("Brawler", nextNpcId++, 3, false);
    ASSERT_NE(far, nullptr);
    far->transform().setPosition({0, 0, 60});
    far->networkSync->setMine(true);
    const float full = player.getLife();
    bool guarded = false;
    eng.runUntil([&] {
        guarded = guarded || thug->isBlocking();
        return player.getLife() < full && guarded;
    }, 20.0, 1.0 / 60.0);
    EXPECT_LT(player.getLife(), full);
    EXPECT_TRUE(guarded);
    EXPECT_LT(glm::length(thug->transform().position() - player.transform().position()), 3.0f);
    EXPECT_EQ(thug->getTarget(), &player);
    ASSERT_NE(far->getTree(), nullptr);
    EXPECT_EQ(far->getTree()->asset(), far->neutralBehavior);  // too far to notice
    // A punch on the guard takes a quarter of what it takes at ease.
    thug->stopBehaviorTree();
    eng.runUntil([&] { return thug->isBlocking(); }, 5.0, 1.0 / 60.0);
    ASSERT_TRUE(thug->isBlocking());
    const float before = thug->getLife();
    thug->receiveHit(player, nullptr, true);
    const float blocked = before - thug->getLife();
    eng.runUntil([&] { return !thug->isBlocking() && !thug->isDeadOrHurt(); }, 5.0, 1.0 / 60.0);
    const float open = thug->getLife();
    thug->receiveHit(player, nullptr, true);
    EXPECT_NEAR(blocked * 4, (open - thug->getLife()) / 1.025f, 0.01f);
}
// Off a roof the body falls fast, the animator passes through the fall states, and a landing after more than
// a second of falling costs a share of the maximum life and knocks the player down; a short drop costs nothing.
TEST_F(BodiesTest, AFallFromARoofCostsLifeAndAShortDropNothing) {
    game::PlayerAttackComponent& player = shippedPlayer();
    game::PlayerAttackComponent::allowMoving = true;
    game::QuestInitializer::isDoneInitForFallDamageSake = true;
    run(1.0);
    const float full = player.getLife();
    player.setPosition({30, 4.5f, 0});  // a two-unit drop
    run(2.0);
    EXPECT_EQ(player.getLife(), full);
    player.setPosition({-30, 42.5f, 0});
    bool knockedDown = false;
    eng.runUntil([&] {
        knockedDown = knockedDown || playing(*player.getAnimator(), "Hurt14");
        return player.getLife() < full && knockedDown;
    }, 5.0, 1.0 / 60.0);
    // Forty units take about a second and a half at the fall's top speed: some 20 % of the maximum life.
    EXPECT_GT(full - player.getLife(), 0.1f * player.getMaxLife());
    EXPECT_LT(full - player.getLife(), 0.4f * player.getMaxLife());
    EXPECT_TRUE(knockedDown);
    game::PlayerAttackComponent::allowMoving = false;
    game::QuestInitializer::isDoneInitForFallDamageSake = false;
}

// A zombie is an AI enemy under one network control, its NetworkedAI: on the client that drives it, the
// attack tree's attack step swings its body at the player, until the player falls.
TEST_F(BodiesTest, AZombieDrivenHereHurtsAndKillsThePlayerWithItsBody) {
    setConfig("concAttackers", nlohmann::json{{"default", 2}});
    setConfig("concAttackersTimer", 10);
    game::PlayerAttackComponent& player = shippedPlayer();
    auto& zombie = shipped<game::ZombieAttackComponent>("npc/Zombie", {0, 0, 1.6f});
    game::NetworkedAI* ai = game::NetworkedAI::addNetworkedAI({}, zombie);
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(zombie.getComponent<game::NetworkedNPC>(), nullptr) << "one network control on the body";
    ai->setController("alice");
    const float full = player.getLife();
    ASSERT_GT(full, 0);
    for (int i = 0; i < 40 && player.getLife() == full; ++i) run(0.25);
    // A zombie is no player: its blow costs at least its strength, without the armour share of a fight
    // between players, and it never fights its own kind.
    EXPECT_FALSE(game::PlayerAttackComponent::isPvP);
    EXPECT_LE(player.getLife(), full - zombie.getStrength());
    EXPECT_EQ(zombie.getTarget(), &player);
    auto& second = shipped<game::ZombieAttackComponent>("npc/Zombie", {1.6f, 0, 0});
    EXPECT_FALSE(zombie.canAttack(second));
    EXPECT_FALSE(second.canAttack(zombie));
    EXPECT_TRUE(player.canAttack(zombie));
    eng.destroy(&second.gameObject());
    for (int i = 0; i < 600 && !player.isDead; ++i) run(0.25);
    EXPECT_TRUE(player.isDead);
    eng.destroy(&zombie.gameObject());

    // Driven by another client, the puppet here swings at nobody.
    game::PlayerAttackComponent& other = shippedPlayer({10, 0, 0});
    auto& puppet = shipped<game::ZombieAttackComponent>("npc/Zombie", {10, 0, 1.6f});
    game::NetworkedAI::addNetworkedAI({}, puppet)->setController("bob");
    const float before = other.getLife();
    run(5);
    EXPECT_EQ(other.getLife(), before);
    EXPECT_FALSE(puppet.hasBehaviorTree());
}

// Beaten, a zombie driven here fights no more: its attack tree stops, and the player it was hitting loses
// nothing from then on while its body lies there.
TEST_F(BodiesTest, ABeatenZombieDrivenHereSwingsNoMore) {
    setConfig("concAttackers", nlohmann::json{{"default", 2}});
    setConfig("concAttackersTimer", 10);
    game::PlayerAttackComponent& player = shippedPlayer();
    auto& zombie = shipped<game::ZombieAttackComponent>("npc/Zombie", {0, 0, 1.6f});
    game::NetworkedAI::addNetworkedAI({}, zombie)->setController("alice");
    const float full = player.getLife();
    for (int i = 0; i < 40 && player.getLife() == full; ++i) run(0.25);
    ASSERT_LT(player.getLife(), full) << "it fights";
    engine::Ref<game::ZombieAttackComponent> body(&zombie);
    zombie.kill();
    EXPECT_FALSE(zombie.hasBehaviorTree());
    const float left = player.getLife();
    bool swung = false;
    for (int i = 0; i < 12 && body; ++i) {
        run(0.25);
        swung = swung || (body && body->isAttacking());
    }
    EXPECT_TRUE(body) << "the body lay there all along";
    EXPECT_FALSE(swung);
    EXPECT_EQ(player.getLife(), left);
}

// Played offline no server names a driver: an AI enemy nobody drives, or one whose driver was another
// client, is driven here from its next driver step and goes for the player.
TEST_F(BodiesTest, OfflineTheLocalClientDrivesTheAiEnemies) {
    setConfig("concAttackers", nlohmann::json{{"default", 2}});
    setConfig("concAttackersTimer", 10);
    game::PlayerAttackComponent& player = shippedPlayer();
    auto& zombie = shipped<game::ZombieAttackComponent>("npc/Zombie", {0, 0, 1.6f});
    auto& other = shipped<game::ZombieAttackComponent>("npc/Zombie", {1.6f, 0, 0});
    game::NetworkedAI::addNetworkedAI({}, zombie);
    game::NetworkedAI::addNetworkedAI({}, other)->setController("bob");
    run(2.0);
    EXPECT_FALSE(zombie.hasBehaviorTree()) << "online, nobody named drives it here";
    EXPECT_FALSE(other.hasBehaviorTree());

    game::GameStart::enableNetworking = false;
    run(2.0);
    EXPECT_TRUE(zombie.hasBehaviorTree());
    EXPECT_TRUE(other.hasBehaviorTree());
    const float full = player.getLife();
    for (int i = 0; i < 40 && player.getLife() == full; ++i) run(0.25);
    EXPECT_LT(player.getLife(), full);
}


// Another player's body passes through the local player's; walking into him touches him all the same and
// opens his menu. Only a walk towards him does: two players put on one spot, or a walk away, open nothing.
TEST_F(BodiesTest, WalkingIntoAnotherPlayerOpensHisMenuButStandingTogetherDoesNot) {
    game::NetworkCore::isLoggedIn = true;
    game::PlayerAttackComponent& player = shippedPlayer();
    game::MyJoystick* stick = readyToWalk(player);
    ASSERT_NE(stick, nullptr);
    game::InteractionUI* menu = player.interactor->getInteractiveObjectUI();
    ASSERT_NE(menu, nullptr);
    auto walk = [&](float up, double seconds) { walkWith(*stick, up, seconds); };
    // Put down where the player stands: nothing opens.
    auto& together = shipped<game::NetworkAttackComponent>("npc/networkPlayer", player.getMyTransformForMoving().position());
    run(0.5);
    EXPECT_FALSE(menu->isMenuShown());
    // Walking away from him opens nothing either.
    walk(-1, 0.3);
    EXPECT_FALSE(menu->isMenuShown());
    eng.destroyImmediate(&together.gameObject());
    run(0.1);
    // One a few steps ahead, walked into: his menu.
    const glm::vec3 from = player.getMyTransformForMoving().position();
    shipped<game::NetworkAttackComponent>("npc/networkPlayer", from + glm::vec3(0, 0, 2.5f));
    run(0.2);
    walk(1, 0.3);
    EXPECT_TRUE(menu->isMenuShown());
    game::PlayerAttackComponent::allowMoving = false;
    engine::Input::reset();
}

// A player with a tackle level who has run for over a second knocks down the NPC his body runs into and
// reels from the blow himself; a walk, or a run without the tackle level, only bumps into it. Another
// player's character run into goes down too, and his client hears of it.
TEST_F(BodiesTest, ARunningTacklerKnocksDownTheBrawlerHeRunsInto) {
    game::PlayerAttackComponent& player = shippedPlayer();
    game::MyJoystick* stick = readyToWalk(player);
    ASSERT_NE(stick, nullptr);
    struct Case { int tackleLevel; bool run; bool knocksDown; };
    const Case cases[] = {{1, true, true}, {1, false, false}, {0, true, false}};
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tackle level " << c.tackleLevel << (c.run ? ", running" : ", walking"));
        x += 10;  // a lane of its own
        player.standOn({x, 0, 0});
        player.setEnergy(player.getMaxEnergy());
        player.setTackleAttackLevel(c.tackleLevel);
        player.getAnimator()->play("Idle");
        run(0.5);
        game::NPCAttackComponent& brawler = npc("Brawler", {x, 0, 20});  // well over a second's run away
        brawler.getAnimator()->play("Idle");
        if (c.run) player.onDPressed();
        const glm::vec2 at = stick->restRect.center();
        engine::Input::touchDown(0, at);
        run(0.02);
        engine::Input::touchMove(0, at + glm::vec2(0, 60));
        auto apart = [&] {
            const glm::vec3 d = brawler.transform().position() - player.getMyTransformForMoving().position();
            return glm::length(glm::vec2(d.x, d.z));
        };
        bool knockedDown = false, reeled = false;
        int framesAtTheBrawler = 0;
        eng.runUntil([&] {
            knockedDown = knockedDown || playing(*brawler.getAnimator(), "Hurt14");
            reeled = reeled || playing(*player.getAnimator(), "Hurt6");
            if (apart() < 1.5f) ++framesAtTheBrawler;
            return (knockedDown && reeled) || framesAtTheBrawler > 30;
        }, 10.0, 1.0 / 60.0);
        engine::Input::touchUp(0);
        player.onDReleased();
        // Every case got as far as the brawler's body: the controller stops at its capsule.
        EXPECT_LT(apart(), 1.5f);
        EXPECT_EQ(knockedDown, c.knocksDown);
        EXPECT_EQ(reeled, c.knocksDown);
        EXPECT_FLOAT_EQ(brawler.getLife(), brawler.getMaxLife()) << "a tackle knocks down and costs no life";
        eng.destroy(&brawler.gameObject());
        run(0.1);
    }

    // Another player run into: his character goes down here, and his own client is told of the tackle.
    game::NetworkCore::isLoggedIn = true;
    player.standOn({50, 0, 0});
    player.setEnergy(player.getMaxEnergy());
    player.setTackleAttackLevel(1);
    run(0.5);
    auto& bob = shipped<game::NetworkAttackComponent>("npc/networkPlayer", {50, 2.5f, 20});
    bob.nickName = "bob";
    bob.getAnimator()->play("Idle");
    player.onDPressed();
    const glm::vec2 at = stick->restRect.center();
    engine::Input::touchDown(0, at);
    run(0.02);
    engine::Input::touchMove(0, at + glm::vec2(0, 60));
    bool down = false;
    eng.runUntil([&] { return down = down || playing(*bob.getAnimator(), "Hurt14"); }, 10.0, 1.0 / 60.0);
    engine::Input::touchUp(0);
    player.onDReleased();
    EXPECT_TRUE(down);
    const std::vector<gs::Object> tackles = sentOf(game::NetworkCore::ACTION_TACKLE_PLAYER);
    ASSERT_EQ(tackles.size(), 1u);
    const std::string* to = tackles[0].getText("to");
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(*to, "bob");
    game::PlayerAttackComponent::allowMoving = false;
    engine::Input::reset();
}

// The fighters' body contacts meet only the other side's: no ray of a shot, a fall, a tap or the camera's
// zoom stops on them, so shots strike the bodies they struck before and the player lands on the ground.
TEST_F(BodiesTest, BodyContactsMeetOnlyTheOtherSidesAndNoRayStopsOnThem) {
    game::PlayerAttackComponent& player = shippedPlayer();
    run(0.5);
    game::NPCAttackComponent& brawler = npc("Brawler", {0, 0, 4});
    auto& other = shipped<game::NetworkAttackComponent>("npc/networkPlayer", {-4, 2.5f, 0});
    run(0.5);
    const engine::Layers& layers = eng.layers();
    const int playerBody = layers.nameToLayer(AttackComponent::PLAYER_BODY);
    const int enemyBody = layers.nameToLayer(AttackComponent::ENEMY_BODY);
    ASSERT_GE(playerBody, 0);
    ASSERT_GE(enemyBody, 0);
    for (AttackComponent* f : std::initializer_list<AttackComponent*>{&player, &brawler, &other}) {
        engine::Transform* contact = f->transform().find("BodyContact");
        ASSERT_NE(contact, nullptr) << f->gameObject().name();
        EXPECT_EQ(contact->gameObject().layer(), f == &player ? playerBody : enemyBody);
    }
    for (int layer = 0; layer < 32; ++layer) {
        EXPECT_EQ(engine::Physics::getIgnoreLayerCollision(playerBody, layer), layer != enemyBody) << layer;
        EXPECT_EQ(engine::Physics::getIgnoreLayerCollision(enemyBody, layer), layer != playerBody) << layer;
    }

    // Each ray strikes what it struck before the body contacts were there: a fighter's own collider or one
    // of its limbs, or the ground.
    const glm::vec3 head = player.getMyTransformForMoving().position();
    engine::GameObject* floor = eng.find("Floor");
    struct Ray { const char* what; glm::vec3 from, to; int mask; engine::Object* struck; };
    const Ray rays[] = {
        {"an NPC's shot at the player", {0, 1.2f, 2}, {0, 1.2f, -5}, game::AiWeapon::SHOT_MASK, &player},
        {"the player's shot at the brawler", {0, 1.2f, 1.5f}, {0, 1.2f, 9}, game::RangedWeapon::SHOT_MASK, &brawler},
        {"a tap on the brawler", {0, 1.2f, 1.5f}, {0, 1.2f, 9}, engine::Physics::DEFAULT_RAYCAST_LAYERS, &brawler},
        {"a tap on the other player", {0, 1.2f, 0}, {-9, 1.2f, 0}, engine::Physics::DEFAULT_RAYCAST_LAYERS, &other},
        {"the player's fall ray", head, head - glm::vec3(0, 5, 0), (1 << 0) | (1 << 25), floor},
        {"the camera's zoom", head, head + glm::vec3(0, 6, -10), game::ZoomCamera::ZOOM_MASK, nullptr},
    };
    for (const Ray& r : rays) {
        const auto hit = engine::Physics::linecast(r.from, r.to, r.mask);
        engine::GameObject* struck = hit ? hit->gameObject() : nullptr;
        engine::Object* found = struck;
        if (struck && struck != floor) {
            EXPECT_NE(struck->name(), "BodyContact") << r.what;
            found = struck->getComponentInParent<AttackComponent>();
        }
        EXPECT_EQ(found, r.struck) << r.what << ": " << (struck ? struck->name() : "nothing");
    }
}

// Walking with the stick: the controller's contacts reach the fighter, so loot, a crate (a trigger) and an
// item dropped from the bag are taken by walking into them.
TEST_F(BodiesTest, WalkingIntoLootACrateOrADroppedItemPicksItUp) {
    game::NetworkCore::isLoggedIn = true;
    game::PlayerAttackComponent& player = shippedPlayer();
    game::MyJoystick* stick = readyToWalk(player);
    ASSERT_NE(stick, nullptr);
    auto lay = [&](const char* name, glm::vec3 at) {
        engine::GameObject* o = game::ZELUtil::instantiate(name);
        EXPECT_NE(o, nullptr);
        o->transform().setPosition(at);
        auto* item = o->getComponent<game::VorlikItem>();
        if (item) item->layInWorld();
        return engine::Ref<game::VorlikItem>(item);
    };
    auto money = lay("MoneyItem", {0, 3, 3});
    auto crate = lay("PvP Loot Crate", {0, 0, 6});
    ASSERT_TRUE(money && crate);
    EXPECT_LT(money->transform().position().y, 1.0f);  // fell on the floor it was dropped over
    auto walk = [&](float up, double seconds) { walkWith(*stick, up, seconds); };
    walk(1, 1.0);
    EXPECT_FALSE(money);  // claimed from the server and gone
    ASSERT_EQ(sentOf(game::NetworkCore::ACTION_PICKUP_LOOT).size(), 1u);
    walk(1, 1.0);
    EXPECT_FALSE(crate);
    EXPECT_EQ(sentOf(game::NetworkCore::ACTION_GET_PVP_LOOT).size(), 1u);

    // An apple from the bag, dropped two steps ahead, is walked into and back in the bag: no claim.
    engine::GameObject* apple = game::ZELUtil::instantiate("Apple");
    ASSERT_NE(apple, nullptr);
    auto* item = apple->getComponent<game::VorlikItem>();
    item->sn = "DemoWalker,3,Apple";  // bought: the server's serial
    ASSERT_TRUE(item->pickUp(player));
    ASSERT_TRUE(player.holdsItem(*item));
    item->drop(true, false);
    EXPECT_FALSE(player.holdsItem(*item));
    walk(1, 1.0);
    EXPECT_TRUE(player.holdsItem(*item));
    EXPECT_EQ(sentOf(game::NetworkCore::ACTION_PICKUP_LOOT).size(), 1u);
    game::PlayerAttackComponent::allowMoving = false;
    engine::Input::reset();
}

// The clips' events and the states' actions reach the shipped player: the punch swooshes through the
// attack clip's event (and pays its energy), the roll sounds through its state's action, and the world
// camera's bloom draws with its own shader.
TEST_F(BodiesTest, ThePunchClipSwooshesTheRollSoundsAndTheCameraBloomHasItsShader) {
    game::NetworkCore::isLoggedIn = true;
    game::PlayerAttackComponent& player = shippedPlayer();
    run(0.5);
    engine::AudioSource* voice = player.getAudioSource();
    ASSERT_NE(voice, nullptr);
    auto heard = [voice](std::string_view prefix) {
        for (const auto& shot : voice->oneShots())
            if (shot.clip && shot.clip->name.starts_with(prefix)) return true;
        return false;
    };
    player.setEnergy(40);
    tap(player, 'A');
    run(0.3);
    EXPECT_TRUE(heard("Swoosh"));
    // The blow's 2.5 and the swoosh's 2.5, less what came back meanwhile (5 a second).
    EXPECT_LT(player.getEnergy(), 40 - 5 + 0.35f * 5 + 0.01f);
    run(2.0);
    player.onCPressed();
    run(0.1);
    ASSERT_TRUE(player.isRolling());
    EXPECT_TRUE(heard("Roll"));
    player.onCReleased();

    auto* camera = player.transform().root().gameObject().getComponentInChildren<engine::Camera>(true);
    ASSERT_NE(camera, nullptr);
    auto* bloom = camera->getComponent<game::MobileBloom>();
    ASSERT_NE(bloom, nullptr);
    ASSERT_TRUE(bloom->material && bloom->material->shader);
    EXPECT_EQ(bloom->material->shader->name, "MobileBloom");
}

} // namespace
} // namespace combattest
