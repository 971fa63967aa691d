// Turning and carrying furniture between a home's owner and a visitor through the stand-in server: the
// owner's turns go round the owner and reach the visitor as a layout; a visitor's screen changes a piece
// only when the owner's layout arrives.

#include "RemotesFixture.h"

#include "core/InfirmaryInitializer.h"
#include "core/ZELUtil.h"
#include "world/housing/FurnitureItem.h"
#include "world/housing/OwnedHomeQuestInitializer.h"
#include "world/housing/RealEstateItem.h"
#include "world/interaction/BusInteraction.h"
#include "world/interaction/Interactor.h"

#include <glm/gtc/quaternion.hpp>

namespace {

using game::FurnitureItem;
using game::NetworkCore;
using game::OwnedHomeQuestInitializer;

class ArrangingRoom : public remotestest::RemotesTest {
protected:
    void SetUp() override {
        RemotesTest::SetUp();
        game::ZELUtil::registerTypes();
        game::InfirmaryInitializer::HOME_BASE_SCENE = "BD_Infirmary";
        game::GameStart::onlineMap = "Suite01";
        ASSERT_TRUE(engine.scenes().loadScene("Suite01"));
        engine.step(0);
    }
    void TearDown() override {
        game::InfirmaryInitializer::HOME_BASE_SCENE.clear();
        RemotesTest::TearDown();
    }

    void aliceIn(const std::string& room, bool owner) {
        makeHub([room](game::PlayerAttackComponent& p) {
            p.nickName = "alice";
            p.expliciteRoomNameToGoTo = room;
            if (!p.getComponent<game::PlayerInteractor>()) p.gameObject().addComponent<game::PlayerInteractor>();
        });
        if (owner) {
            auto& item = engine.createObject("Suite").addComponent<game::RealEstateItem>();
            item.scene = "Suite01";
            item.isIdless = true;
            playerComponent->itemList.emplace_back(&item);
        }
        ASSERT_TRUE(wait([&] { return inRoom(); }));
        auto& setupObject = engine.createObject("QuestInitializer");
        setupObject.setActive(false);
        home = &setupObject.addComponent<OwnedHomeQuestInitializer>();
        setupObject.setActive(true);
        game::QuestInitializer::instance = home;
        engine.step(0);
        me = playerComponent->interactor.get();
        ASSERT_NE(me, nullptr);
    }
    // The owned piece of that template standing now (a layout write replaces the pieces at the end of
    // its frame).
    game::InteractiveObject* piece(std::string_view kind = "Chair") const {
        for (auto* f : engine.findObjectsOfType<FurnitureItem>())
            if (f->owned && !f->gameObject().isDestroying() && f->name().starts_with(kind))
                return f->getComponent<game::InteractiveObject>();
        return nullptr;
    }
    std::optional<std::string> layoutAtBob() const {
        std::optional<std::string> last;
        for (const gs::Event& e : bobEvents)
            if (e.kind == gs::EventKind::ExtensionResponse && e.params &&
                e.params->getShort("a") == NetworkCore::ACTION_UPDATE_FURNITURE)
                last = NetworkCore::bytesToString(*e.params->getBytes("furnituresString"));
        return last;
    }

    OwnedHomeQuestInitializer* home = nullptr;
    game::PlayerInteractor* me = nullptr;
};

TEST_F(ArrangingRoom, TheOwnersTurnsGoRoundTheOwnerAndReachTheVisitor) {
    aliceIn("Suite01_alice", true);
    bobInRoom("Suite01_alice");
    ASSERT_TRUE(home->canChangeHome());
    playerComponent->movingTransform().setPosition({1, 2.5f, 0});
    engine.step(0);
    const glm::vec3 pivot = me->transform().position();
    const glm::vec3 start = pivot + glm::vec3(2, 0, 0);
    ASSERT_TRUE(home->loadLayout("Lamp," + game::layout::floatText(start.x) + "," +
                                 game::layout::floatText(start.y) + ",0,0,0,0,1"));
    engine.step(0);
    struct Case {
        const char* action;
        int turns;
        glm::vec3 offset;   // from the owner, after the turns
    };
    const Case cases[] = {{"Rotate(90)", 1, {0, 0, -2}}, {"Rotate(90)", 1, {-2, 0, 0}}, {"Rotate(90)", 2, {2, 0, 0}},
                          {"Rotate(fine)", 8, {-2, 0, 0}}, {"Rotate(fine)", 8, {2, 0, 0}}};
    int turnsSoFar = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " x" + std::to_string(c.turns));
        for (int i = 0; i < c.turns; ++i) {
            ASSERT_NE(piece("Lamp"), nullptr);
            EXPECT_TRUE(piece("Lamp")->beInteractedByViaUI(c.action, *me));
            engine.step(0);
        }
        turnsSoFar += c.turns;
        game::InteractiveObject* now = piece("Lamp");
        ASSERT_NE(now, nullptr);
        const glm::vec3 at = now->transform().position();
        EXPECT_NEAR(at.x, pivot.x + c.offset.x, 1e-3f);
        EXPECT_NEAR(at.z, pivot.z + c.offset.z, 1e-3f);
        // The piece turned with its position: facing away from the owner as it did at the start.
        const glm::vec3 facing = now->transform().right();
        EXPECT_NEAR(glm::dot(facing, glm::normalize(c.offset)), 1.0f, 1e-3f);
        EXPECT_EQ(home->layoutText, game::layout::write(home->currentPieces()));
    }
    // Every turn was saved and sent; the visitor holds the last one.
    ASSERT_TRUE(wait([&] { return layoutAtBob() == home->layoutText; }));
    EXPECT_EQ(turnsSoFar, 20);
}

TEST_F(ArrangingRoom, AVisitorsScreenChangesOnlyWithTheOwnersLayout) {
    aliceIn("Suite01_bob", false);
    bobInRoom("Suite01_bob");
    aliceMovesTo(0, 0, 0);
    bobMovesTo(1, 0, 1);
    ASSERT_TRUE(wait([&] { return character("bob") != nullptr; }));
    game::Interactor* bobHere = character("bob")->getComponent<game::Interactor>();
    ASSERT_NE(bobHere, nullptr);
    ASSERT_FALSE(home->canChangeHome());
    ASSERT_TRUE(home->loadLayout("Chair,3,0,0,0,0,0,1"));
    engine.step(0);
    game::InteractiveObject* chair = piece();
    ASSERT_NE(chair, nullptr);
    const std::string name = chair->name();
    home->layoutText = "as received";

    // The owner turns the piece: the replay here changes nothing.
    bobSetsVariable("itr", gs::Object().putText("objectId", name).putText("action", "Rotate(90)"));
    ASSERT_TRUE(wait([&] { return log.contains("beInteractedByViaNetwork: " + name + " Rotate(90)"); }));
    engine.step(0);
    EXPECT_NEAR(chair->transform().position().x, 3.0f, 1e-4f);
    EXPECT_NEAR(chair->transform().position().z, 0.0f, 1e-4f);
    EXPECT_EQ(home->layoutText, "as received");

    // The owner carries it: it follows his character here, and his put-down writes nothing here.
    bobSetsVariable("itr", gs::Object().putText("objectId", name).putText("action", "Move"));
    ASSERT_TRUE(wait([&] { return chair->transform().parent() == &bobHere->transform(); }));
    bobSetsVariable("itr", gs::Object().putText("action", "exitAction"));
    ASSERT_TRUE(wait([&] { return chair->transform().parent() == nullptr; }));
    EXPECT_EQ(home->layoutText, "as received");

    // Only the owner's layout moves it.
    bob->sendExtensionRequest("z", gs::Object()
                                       .putShort("a", NetworkCore::ACTION_UPDATE_FURNITURE)
                                       .putBytes("furnituresString", NetworkCore::stringToBytes("Chair,3,0,-3,0,0.7071068,0,0.7071068")));
    ASSERT_TRUE(wait([&] { return home->layoutText == "Chair,3,0,-3,0,0.7071068,0,0.7071068"; }));
    engine.step(0);
    ASSERT_NE(piece(), nullptr);
    EXPECT_NEAR(piece()->transform().position().z, -3.0f, 1e-4f);
}

// A bus ride home from a room: the client leaves the room and the server, and sets out for the home's scene
// to go online there.
TEST_F(ArrangingRoom, ABusRideHomeLeavesTheServerAndTravels) {
    aliceIn("Suite01_alice", false);
    auto& house = engine.createObject("Dorm").addComponent<game::RealEstateItem>();
    house.scene = "ST_13a";
    playerComponent->itemList.emplace_back(&house);
    auto& stopObject = engine.createObject("BusStop");
    auto& stop = stopObject.addComponent<game::BusInteractiveObject>();
    stopObject.addComponent<game::BusInteraction>();
    game::GameStart::enableNetworking = true;
    ASSERT_EQ(stop.getActions(), (std::vector<std::string>{"Dorm", "Shop For House", "Cancel"}));
    stop.beInteractedBy("Dorm", *me);
    EXPECT_FALSE(NetworkCore::isLoggedIn);
    EXPECT_EQ(hub->client, nullptr);
    EXPECT_TRUE(game::GameStart::enableNetworking);
    EXPECT_EQ(game::GameStart::onlineMap, "ST_13a");
    EXPECT_EQ(playerComponent->pendingTravel().value_or(""), "ST_13a");
    ASSERT_TRUE(wait([&] { return server->userVariables("alice") == std::nullopt; }));
}

// A visitor's client that announces a carry or a turn of the owner's furniture anyway: the owner's screen
// leaves the piece where it stands, so the owner's next save cannot write the visitor's change.
TEST_F(ArrangingRoom, AVisitorsCarryOrTurnIsRefusedInTheOwnersHome) {
    aliceIn("Suite01_alice", true);
    bobInRoom("Suite01_alice");
    aliceMovesTo(0, 0, 0);
    bobMovesTo(4, 0, 4);
    ASSERT_TRUE(wait([&] { return character("bob") != nullptr; }));
    ASSERT_TRUE(home->canChangeHome());
    ASSERT_TRUE(home->loadLayout("Lamp,3,0,0,0,0,0,1"));
    engine.step(0);
    game::InteractiveObject* lamp = piece("Lamp");
    ASSERT_NE(lamp, nullptr);
    const std::string name = lamp->name();
    for (const char* action : {"Move", "Rotate(90)"}) {
        SCOPED_TRACE(action);
        bobSetsVariable("itr", gs::Object().putText("objectId", name).putText("action", action));
        ASSERT_TRUE(wait([&] { return log.contains(std::string("beInteractedByViaNetwork: ") + name + " " + action); }));
        engine.step(0);
        EXPECT_EQ(lamp->transform().parent(), nullptr);
        EXPECT_NEAR(lamp->transform().position().x, 3.0f, 1e-4f);
        EXPECT_NEAR(lamp->transform().position().z, 0.0f, 1e-4f);
        EXPECT_EQ(lamp->occupantOf("Move"), nullptr);
    }
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, std::string("furniture carried by another player in the own home refused")));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, std::string("furniture turn by another player in the own home refused")));
    // The owner still carries it.
    lamp->beInteractedBy("Move", *me);
    EXPECT_EQ(lamp->transform().parent(), &me->transform());
    me->exitInteractionMode();
}

} // namespace
