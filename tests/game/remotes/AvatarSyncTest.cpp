// Another player's character as its own client reports it, with bob on a second client: dressing (held back
// while low detail), the settings it asks for, how it follows position reports, and when it goes.

#include "RemotesFixture.h"

#include "combat/NerdRageManager.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "core/ContentBundles.h"
#include "engine/web/AssetBundle.h"
#include "engine/web/BundleArchive.h"
#include "engine/world/Animator.h"
#include "items/ItemSerializer.h"
#include "world/vehicles/Vehicle.h"

#include <gmock/gmock.h>

#include <glm/geometric.hpp>

namespace remotestest {
namespace {

class AvatarTest : public RemotesTest {
protected:
    void SetUp() override {
        RemotesTest::SetUp();
        aliceInRoom();
        bobInRoom();
        aliceMovesTo(0, 0, 0);
    }

    // Bob's character on alice's client, placed where bob first reports.
    game::NetworkAttackComponent& bobAt(float x, float z) {
        bobMovesTo(x, 0, z);
        EXPECT_TRUE(wait([&] {
            game::NetworkAttackComponent* c = character("bob");
            return c && c->hasNetworkPosition;
        }));
        return *character("bob");
    }

    // A move bob's client broadcasts to the room, as its hub does.
    void bobReportsMove(float x, float z) {
        bobSends(gs::Object()
                     .putShort("a", NetworkCore::ACTION_MOVE)
                     .putBool("g", true)
                     .putShort("t", NetworkCore::TARGET_ROOM)
                     .putText("playerName", "bob")
                     .putBool("isRun", false)
                     .putFloatArray("pos", {x, 0, z}));
    }

    // The commands bob's client was sent privately, by text.
    int commandsToBob(const std::string& text) const {
        return int(std::count_if(bobEvents.begin(), bobEvents.end(), [&](const gs::Event& e) {
            return e.kind == gs::EventKind::PrivateMessage && e.message == text;
        }));
    }

    // An equipment value as bob's client writes it: one cap whose record says its life and serial.
    static gs::Object capWithLife(double life) {
        game::ItemSerializer record;
        record.reset();
        auto* cap = dynamic_cast<game::EquipmentItem*>(game::instantiateItem("Cap"));
        cap->setLife(life);
        cap->sn = "bob,9,Cap";
        cap->saveToItemList(0, record);
        engine::Engine::current().destroy(&cap->gameObject());
        return gs::Object().putTextArray("eq", {"Cap,", record.toJson()});
    }

    static game::EquipmentItem* worn(game::NetworkAttackComponent& c) {
        return c.getEquippedItems().empty() ? nullptr : c.getEquippedItems()[0].get();
    }
};

TEST_F(AvatarTest, EquipmentWaitsWhileLowDetailAndTheNewestDressesAtFullDetail) {
    game::NetworkAttackComponent& c = bobAt(3, 4);
    bobSetsVariable("eq", capWithLife(30));
    ASSERT_TRUE(wait([&] { return worn(c) != nullptr; }));
    EXPECT_TRUE(c.equipmentReceived);
    EXPECT_DOUBLE_EQ(worn(c)->getLife(), 30);
    EXPECT_EQ(worn(c)->sn, std::nullopt);  // bob's serial is no claim of this client
    game::EquipmentItem* first = worn(c);

    c.setLowDetail(true);
    EXPECT_FALSE(first->gameObject().activeSelf());
    bobSetsVariable("eq", capWithLife(70));
    bobSetsVariable("eq", capWithLife(55));
    ASSERT_TRUE(wait([&] { return c.pendingEquipment && c.pendingEquipmentProperties &&
                                  c.pendingEquipmentProperties->find("55") != std::string::npos; }));
    engine.step(0);
    ASSERT_EQ(worn(c), first);  // the old cap stays, hidden
    EXPECT_DOUBLE_EQ(first->getLife(), 30);

    c.setLowDetail(false);
    ASSERT_TRUE(wait([&] { return worn(c) && worn(c) != first; }));
    EXPECT_DOUBLE_EQ(worn(c)->getLife(), 55);
    EXPECT_TRUE(worn(c)->gameObject().activeSelf());
    EXPECT_FALSE(c.pendingEquipment.has_value());
    ASSERT_EQ(c.getEquippedItems().size(), 1u);
}

// What the other player wears decides which of its body's variations shows and whether its hair does, as on
// his own client: a hoodie leaves chest and arms to the hoodie, the mascot suit takes the hair off.
TEST_F(AvatarTest, AReportedOutfitShowsTheBodyVariationAndHairItLeaves) {
    game::NetworkAttackComponent& c = bobAt(3, 4);
    auto wearing = [](const char* names) {
        game::ItemSerializer record;
        record.reset();
        return gs::Object().putTextArray("eq", {names, record.toJson()});
    };
    auto bodyMesh = [&c]() -> std::string {
        engine::SkinnedMeshRenderer* body = c.getBodyRenderer();
        return body && body->sharedMesh() ? body->sharedMesh()->name : std::string("none");
    };
    engine::Transform* hair = c.transform().find(game::AttackComponent::HAIR_PATH);
    ASSERT_NE(hair, nullptr);
    c.setHairMesh(engine::Mesh::named("HairLong"));
    ASSERT_EQ(bodyMesh(), "Body0");

    bobSetsVariable("eq", wearing("Hoodie,"));
    ASSERT_TRUE(wait([&] { return worn(c) != nullptr; }));
    EXPECT_EQ(bodyMesh(), "Body0_NoShirtSleeves");

    bobSetsVariable("eq", wearing("Mascot Suit,"));
    ASSERT_TRUE(wait([&] { return worn(c) && worn(c)->name().find("Mascot") != std::string::npos; }));
    EXPECT_FALSE(hair->gameObject().getComponent<engine::Renderer>()->enabled());

    // Taking it off brings the full body and the hair back.
    bobSetsVariable("eq", wearing("Cap,"));
    ASSERT_TRUE(wait([&] { return worn(c) && worn(c)->name().find("Cap") != std::string::npos; }));
    EXPECT_EQ(bodyMesh(), "Body0");
}

// Movement notices go out as the hub sends them, without a broadcast header: the server passes them on, so a
// character follows its player's walk past the spot where it came into view, and this player's own reach the other.
TEST_F(AvatarTest, ACharacterFollowsItsPlayersWalkAndThisPlayersMovesReachTheOther) {
    bobAt(3, 4);
    bobMovesTo(8, 0, 4);
    ASSERT_TRUE(wait([&] {
        game::NetworkAttackComponent* c = character("bob");
        return c && c->networkTargetPosition == glm::vec3(8, 0, 4);
    }));
    EXPECT_TRUE(character("bob")->isInterpolating);

    // Placed at a landing spot and standing still, alice is reported there by the heartbeat's forced move.
    playerComponent->setPosition({1, 0, 2});
    hub->sendMove(true);
    ASSERT_TRUE(wait([&] {
        return std::any_of(bobEvents.begin(), bobEvents.end(), [](const gs::Event& e) {
            const std::vector<float>* pos = e.params ? e.params->getFloatArray("pos") : nullptr;
            return e.kind == gs::EventKind::ExtensionResponse && e.params->getShort("a") == NetworkCore::ACTION_MOVE && pos &&
                   *pos == std::vector<float>{1, 2.5f, 2} && e.sender && e.sender->name() == "alice";
        });
    }));
}

TEST_F(AvatarTest, StateAndHealthApplyAndOnlyTheirOwnReportsChangeLife) {
    game::NetworkAttackComponent& c = bobAt(3, 4);
    bobSetsVariable("st", playerState(8));
    ASSERT_TRUE(wait([&] { return c.characterSettingsReceived; }));
    EXPECT_EQ(c.getLevel(), 8);
    EXPECT_FLOAT_EQ(c.getLife(), 40);
    bobSetsVariable("hlt", gs::Object().putFloatArray("healthArray", {25, 120, 10, 60}));
    ASSERT_TRUE(wait([&] { return c.getLife() == 25; }));
    // This client's own reckoning never changes it.
    c.updateLife(1);
    EXPECT_FLOAT_EQ(c.getLife(), 25);
    EXPECT_FALSE(c.wearsArmorOnHit());
}

TEST_F(AvatarTest, MissingSettingsAreAskedForOnlyWhileMovingAndAtMostEveryThreeSeconds) {
    game::NetworkAttackComponent& c = bobAt(3, 4);
    // Standing still asks for nothing.
    for (int i = 0; i < 4; ++i) {
        c.setNetworkPosition({3, 0, 4}, false);
        advance(1);
    }
    flushToServer();
    wait([&] { return false; }, 100ms);
    EXPECT_EQ(commandsToBob("/requestCharacterSettings"), 0);

    // Moving: one request now, the next only 3 s later.
    float x = 3;
    for (int i = 0; i < 8; ++i) {
        c.setNetworkPosition({x += 1, 0, 4}, false);
        advance(0.5);
    }
    // Each request is its own message: wait for both kinds to arrive.
    ASSERT_TRUE(wait([&] {
        return commandsToBob("/requestCharacterSettings") == 2 && commandsToBob("/requestEquipmentSettings") == 2;
    }));

    // Once both came, nothing more is asked.
    bobSetsVariable("st", playerState(8));
    bobSetsVariable("eq", capWithLife(40));
    ASSERT_TRUE(wait([&] { return c.characterSettingsReceived && c.equipmentReceived; }));
    for (int i = 0; i < 8; ++i) {
        c.setNetworkPosition({x += 1, 0, 4}, false);
        advance(0.5);
    }
    flushToServer();
    wait([&] { return false; }, 100ms);
    EXPECT_EQ(commandsToBob("/requestCharacterSettings"), 2);
}

TEST_F(AvatarTest, ASeatedCharacterIsKeptWhileReportsComeAndAnIdleOneLeaves) {
    game::NetworkAttackComponent& c = bobAt(3, 4);
    auto& seat = engine.createObject("seat");
    seat.transform().setPosition({10, 0, 10});
    c.transform().setParent(&seat.transform(), false);
    const glm::vec3 seated = c.transform().position();
    for (int second = 0; second < 15; ++second) {
        bobReportsMove(5 + 0.5f * float(second % 2), 5);
        ASSERT_TRUE(wait([&] { return c.lastNetworkUpdateTime == engine.fixedTime(); })) << second << " " << c.lastNetworkUpdateTime << " " << engine.fixedTime();
        advance(1);
        ASSERT_NE(character("bob"), nullptr) << second;
    }
    EXPECT_EQ(c.transform().position(), seated);  // the seat places it, not the reports
    // In a vehicle's seat it sits square whatever turned it.
    seat.setTag("vehicleSeat");
    c.transform().setLocalRotation(glm::angleAxis(0.5f, glm::vec3(0, 1, 0)));
    engine.step(0);
    EXPECT_EQ(c.transform().localRotation(), glm::quat(1, 0, 0, 0));

    // A rage duel against bob is running when he goes quiet: it ends first, bob scoring nothing.
    auto& duel = engine.createObject("NerdRageManager").addComponent<game::NerdRageManager>();
    game::NerdRageManager::isUsing = true;
    game::NerdRageManager::opponentPlayer = engine::Ref<game::AttackComponent>(&c);
    duel.setPoints(2);
    c.transform().setParent(nullptr);
    advance(10.5);
    EXPECT_EQ(character("bob"), nullptr);
    EXPECT_TRUE(log.contains("delete idle player: bob"));
    EXPECT_TRUE(duel.resultShown);
    EXPECT_EQ(duel.resultStatus, "NerdRageWon");
    game::NerdRageManager::isUsing = false;
    game::NerdRageManager::opponentPlayer.reset();
}

TEST_F(AvatarTest, TheLocalPlayersSyncedStatesAreAnnouncedOnlyWithAPlayerSet) {
    const char* animator = R"({
      "name": "Synced", "parameters": [{"name": "attack", "type": "trigger"}],
      "clips": [{"name": "Idle", "length": 1.0, "loop": true}, {"name": "Punch", "length": 0.5}],
      "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [
        {"name": "Idle", "clip": "Idle", "transitions": [{"to": "Punch", "duration": 0.1, "conditions": [{"parameter": "attack"}]}]},
        {"name": "Punch", "clip": "Punch", "behaviours": [{"type": "NetworkSyncAnimStateBehavior"}],
         "transitions": [{"to": "Idle", "exitTime": 1.0, "duration": 0.1}]}]}]})";
    game::registerActorTypes();
    std::string error;
    auto controller = engine::AnimatorController::fromJson(nlohmann::json::parse(animator), error);
    ASSERT_TRUE(controller) << error;
    auto& body = engine.createObject("aliceBody").addComponent<engine::Animator>();
    body.setController(controller);
    auto anims = [&] {
        return int(std::count_if(bobEvents.begin(), bobEvents.end(), [](const gs::Event& e) {
            return e.kind == gs::EventKind::ExtensionResponse && e.params && e.params->getShort("a") == NetworkCore::ACTION_ANIM;
        }));
    };
    auto punch = [&] {
        body.setTrigger("attack");
        for (int i = 0; i < 30; ++i) engine.step(0.05);
    };
    punch();  // no player set: nothing goes out
    flushToServer();
    wait([&] { return false; }, 150ms);
    EXPECT_EQ(anims(), 0);

    auto behaviours = body.getBehaviours<game::NetworkSyncAnimStateBehavior>();
    ASSERT_EQ(behaviours.size(), 1u);
    behaviours[0]->player = engine::Ref<game::PlayerAttackComponent>(playerComponent);
    punch();
    ASSERT_TRUE(wait([&] { return anims() == 1; }));
    for (const auto& e : bobEvents) {
        if (e.kind != gs::EventKind::ExtensionResponse || !e.params || e.params->getShort("a") != NetworkCore::ACTION_ANIM) continue;
        EXPECT_EQ(e.params->getInt("h"), engine::Animator::stringToHash("Base Layer.Punch"));
        EXPECT_EQ(*e.params->getText("playerName"), "alice");
    }
}

// The player's start hands itself to every synced state of its own animator, no one sets it by hand: a
// synced state it enters reaches bob.
TEST_F(RemotesTest, ThePlayersStartRegistersItWithItsSyncedStatesWhichReachTheRoom) {
    game::registerActorTypes();
    std::string error;
    auto controller = engine::AnimatorController::fromJson(nlohmann::json::parse(R"({
      "name": "Synced", "parameters": [{"name": "attack", "type": "trigger"}, {"name": "kick", "type": "trigger"}],
      "clips": [{"name": "Idle", "length": 1.0, "loop": true}, {"name": "Punch", "length": 0.5},
                {"name": "Kick", "length": 0.5}],
      "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [
        {"name": "Idle", "clip": "Idle", "transitions": [
          {"to": "Punch", "duration": 0.1, "conditions": [{"parameter": "attack"}]},
          {"to": "Kick", "duration": 0.1, "conditions": [{"parameter": "kick"}]}]},
        {"name": "Punch", "clip": "Punch", "behaviours": [{"type": "NetworkSyncAnimStateBehavior"}],
         "transitions": [{"to": "Idle", "exitTime": 1.0, "duration": 0.1}]},
        {"name": "Kick", "clip": "Kick", "behaviours": [{"type": "NetworkSyncAnimStateBehavior"}],
         "transitions": [{"to": "Idle", "exitTime": 1.0, "duration": 0.1}]}]}]})"), error);
    ASSERT_TRUE(controller) << error;
    makeHub([&](game::PlayerAttackComponent& p) {
        p.nickName = "alice";
        p.gameObject().addComponent<engine::Animator>().setController(controller);
    });
    ASSERT_TRUE(wait([&] { return inRoom(); }));
    bobInRoom();
    engine::Animator* body = playerComponent->getAnimator();
    ASSERT_NE(body, nullptr);
    const auto syncs = body->getBehaviours<game::NetworkSyncAnimStateBehavior>();
    ASSERT_EQ(syncs.size(), 2u);
    for (const auto& sync : syncs) EXPECT_EQ(sync->player.get(), playerComponent);
    std::vector<int> hashes;
    auto anims = [&] {
        hashes.clear();
        for (const auto& e : bobEvents)
            if (e.kind == gs::EventKind::ExtensionResponse && e.params && e.params->getShort("a") == NetworkCore::ACTION_ANIM)
                hashes.push_back(e.params->getInt("h").value_or(0));
        return hashes.size();
    };
    body->setTrigger("attack");
    ASSERT_TRUE(wait([&] { return anims() == 1; }));
    EXPECT_EQ(hashes[0], engine::Animator::stringToHash("Base Layer.Punch"));
}

// Equipment that comes out of a content bundle loads over a few frames.
class SlowEquipmentTest : public AvatarTest {
protected:
    void SetUp() override {
        AvatarTest::SetUp();
        engine::BundleWriter writer("mainbundle");
        const std::string boot = R"({"name": "Boot", "components": [{"type": "Armor"}]})";
        writer.add({"Boot", engine::BundleAssetKind::Template, "templates/Boot.json", {boot.begin(), boot.end()}});
        auto archive = engine::BundleArchive::parse(writer.write(true));
        bundle = engine::AssetBundle::create(std::move(*archive), 1, queue);
        game::LoadedBundles::set("mainbundle", std::make_shared<game::BundleTemplates>(bundle));
        engine.addFrameHook(engine::FramePhase::BeforeUpdate, [this] { if (loading) queue->run(); });
    }
    void TearDown() override {
        game::LoadedBundles::clear();
        AvatarTest::TearDown();
    }
    int boots() {
        int n = 0;
        engine.forEachObject([&](engine::GameObject& o) { n += o.name() == "Boot" && !o.isDestroying(); }, true);
        return n;
    }
    std::shared_ptr<engine::BundleWorkQueue> queue = std::make_shared<engine::BundleWorkQueue>();
    std::shared_ptr<engine::AssetBundle> bundle;
    bool loading = false;  // the bundle's loads are held back until a test lets them run
};

TEST_F(SlowEquipmentTest, LoadsThatEndLateNeitherDressTwiceNorOutliveTheCharacter) {
    game::NetworkAttackComponent* c = hub->createOtherPlayer("carol");
    ASSERT_NE(c, nullptr);
    engine.step(0);
    c->loadEquipedItemsFromString("Boot,", "{}");
    c->loadEquipedItemsFromString("Boot,", "{}");  // a newer string before the first load ended
    loading = true;
    ASSERT_TRUE(engine.runUntil([&] { return !c->getEquippedItems().empty(); }, 1.0));
    for (int i = 0; i < 5; ++i) engine.step(0.02);
    EXPECT_EQ(c->getEquippedItems().size(), 1u);
    EXPECT_EQ(boots(), 1);

    // A load still running when the character goes leaves nothing behind.
    loading = false;
    c->loadEquipedItemsFromString("Boot,", "{}");
    engine.destroy(&c->gameObject());
    engine.step(0);
    loading = true;
    for (int i = 0; i < 10; ++i) engine.step(0.02);
    EXPECT_EQ(boots(), 0);

    // A load asked while low detail waits: the strings are kept for full detail instead.
    game::NetworkAttackComponent* d = hub->createOtherPlayer("dave");
    engine.step(0);
    loading = false;
    d->loadEquipedItemsFromString("Boot,", "{}");
    d->setLowDetail(true);  // the load started at full detail and ends at low: it dresses, hidden
    loading = true;
    ASSERT_TRUE(engine.runUntil([&] { return !d->getEquippedItems().empty(); }, 1.0));
    EXPECT_FALSE(d->getEquippedItems()[0]->gameObject().activeSelf());
}

// ---- motion by distance and vehicle speed

class MotionTest : public RemotesTest {
protected:
    void SetUp() override {
        RemotesTest::SetUp();
        aliceInRoom();
        game::registerActorTypes();
    }
};

TEST_F(MotionTest, ReportsTeleportOrSlideWithAFactorByDistanceAndVehicleSpeed) {
    struct Case {
        const char* name;
        float distance;
        float vehicleSpeed;  // 0: on foot
        bool teleports;
        bool slides;
        float factor;
    };
    const std::vector<Case> cases = {
        {"beyond 30", 31, 0, true, false, 0},    {"29", 29, 0, false, true, 2.3f},
        {"12", 12, 0, false, true, 2.2f},        {"7", 7, 0, false, true, 2.1f},
        {"3", 3, 0, false, true, 2.0f},          {"dead band", 0.05f, 0, false, false, 0},
        {"vehicle at 30, 12 behind", 12, 30, false, true, 4.4f},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        game::NetworkAttackComponent* c = hub->createOtherPlayer("p" + std::to_string(++n));
        ASSERT_NE(c, nullptr);
        engine.step(0);
        if (k.vehicleSpeed > 0) {
            auto& car = engine.createObject("car" + std::to_string(n)).addComponent<game::Vehicle>();
            car.setSpeed(k.vehicleSpeed);
            c->vehicle = &car;
        }
        c->setNetworkPosition({0, 0, 0}, false);  // the first report places it whatever the distance
        EXPECT_EQ(c->transform().position(), glm::vec3(0));
        c->setNetworkPosition({k.distance, 0, 0}, true);
        if (k.teleports) {
            EXPECT_EQ(c->transform().position(), glm::vec3(k.distance, 0, 0));
            EXPECT_FALSE(c->isInterpolating);
            continue;
        }
        EXPECT_EQ(c->isInterpolating, k.slides);
        EXPECT_EQ(c->transform().position(), glm::vec3(0));
        if (k.slides) EXPECT_NEAR(c->catchUpFactor, k.factor, 1e-4f);
        if (k.slides && k.vehicleSpeed == 0) EXPECT_TRUE(c->isRunning());
    }
}

TEST_F(MotionTest, EachFrameMovesAcrossByTheFactorUpByFiveAndTurnsAboutTheVerticalOnly) {
    game::NetworkAttackComponent* c = hub->createOtherPlayer("p");
    ASSERT_NE(c, nullptr);
    engine.step(0);
    c->setNetworkPosition({0, 0, 0}, false);
    c->setNetworkPosition({0, 2, 4}, false);
    EXPECT_FLOAT_EQ(c->networkTargetRotation.x, 0);
    EXPECT_FLOAT_EQ(c->networkTargetRotation.z, 0);
    engine.step(0.1);
    const glm::vec3 p = c->transform().position();
    EXPECT_NEAR(p.z, 4 * 0.1f * 2.0f, 1e-4f);  // factor 2 on x and z
    EXPECT_NEAR(p.y, 2 * 0.1f * 5.0f, 1e-4f);  // rate 5 on the height
    const glm::quat r = c->transform().rotation();
    EXPECT_NEAR(r.x, 0, 1e-4f);
    EXPECT_NEAR(r.z, 0, 1e-4f);

    // An attack state stops the slide where it is.
    c->attackStateEntered(game::AttackComponent::ANIM_ATTACK1_HASH, 0);
    EXPECT_FALSE(c->isInterpolating);
    engine.step(0.1);
    EXPECT_EQ(c->transform().position(), p);
    // A report within the dead band stops it too.
    c->setNetworkPosition({0, 2, 4}, false);
    ASSERT_TRUE(c->isInterpolating);
    c->setNetworkPosition(c->transform().position() + glm::vec3(0.05f, 0, 0), false);
    EXPECT_FALSE(c->isInterpolating);

    // It turns to face where it goes, level however high the target is.
    game::NetworkAttackComponent* d = hub->createOtherPlayer("q");
    engine.step(0);
    d->setNetworkPosition({0, 0, 0}, false);
    d->setNetworkPosition({-8, 3, 0}, false);
    for (int i = 0; i < 20; ++i) engine.step(0.1);
    EXPECT_NEAR(d->transform().forward().x, -1, 1e-3f);
    EXPECT_NEAR(d->transform().forward().y, 0, 1e-3f);
}

} // namespace
} // namespace remotestest
