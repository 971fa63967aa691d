// A seat shared by two players on the stand-in server: what one does, the other sees and is refused.

#include "RemotesFixture.h"

#include "core/ZELUtil.h"
#include "world/interaction/InteractiveObject.h"
#include "world/interaction/Interactor.h"
#include "world/interaction/SitInteraction.h"

namespace remotestest {
namespace {

class InteractionRoomTest : public RemotesTest {
protected:
    game::InteractiveObject& makeBench() {
        game::registerInteractionTypes();
        auto& o = engine.createObject("Bench_1");
        auto& object = o.addComponent<game::InteractiveObject>();
        object.menuOptions = {"Sit"};
        object.menuOptionsInteractions = {"SitInteraction"};
        o.addComponent<game::SitInteraction>().immediateSnap = true;
        engine.createObject("Sit", &o.transform());
        return object;
    }
    std::optional<std::string> aliceItrAtBob(std::string_view key) const {
        const gs::Object* itr = aliceVariableAtBob("itr");
        const std::string* text = itr ? itr->getText(key) : nullptr;
        return text ? std::optional<std::string>(*text) : std::nullopt;
    }
    std::optional<std::string> aliceItrAtServer() const {
        const std::optional<gs::Object> vars = server->userVariables("alice");
        const gs::Object* itr = vars ? vars->getObject("itr") : nullptr;
        const std::string* action = itr ? itr->getText("action") : nullptr;
        return action ? std::optional<std::string>(*action) : std::nullopt;
    }
};

TEST_F(InteractionRoomTest, SeatIsSeenRefusedReleasedAndEndedByALostConnection) {
    game::InteractiveObject& bench = makeBench();
    // The world scene's set-up lets input in; popups wait otherwise.
    game::ZELUtil::inputable = true;
    makeHub([](game::PlayerAttackComponent& p) {
        p.nickName = "alice";
        p.gameObject().addComponent<game::PlayerInteractor>();
    });
    ASSERT_TRUE(wait([&] { return inRoom(); }));
    game::PlayerInteractor* me = playerComponent->interactor.get();
    ASSERT_NE(me, nullptr);
    bobInRoom();
    aliceMovesTo(0, 0, 0);
    bobMovesTo(1, 0, 1);
    ASSERT_TRUE(wait([&] { return character("bob") != nullptr; }));
    game::Interactor* bobOnAlice = character("bob")->getComponent<game::Interactor>();
    ASSERT_NE(bobOnAlice, nullptr);

    // Alice sits down: bob sees which seat of which object; she gets up: bob sees her leave.
    ASSERT_TRUE(bench.beInteractedByViaUI("Sit", *me));
    ASSERT_TRUE(wait([&] { return aliceItrAtBob("action") == std::optional<std::string>("Sit"); }));
    EXPECT_EQ(aliceItrAtBob("objectId"), std::optional<std::string>("Bench_1"));
    me->exitInteractionMode();
    ASSERT_TRUE(wait([&] { return aliceItrAtBob("action") == std::optional<std::string>("exitAction"); }));
    EXPECT_EQ(aliceItrAtBob("objectId"), std::nullopt);

    // Bob sits down: alice's screen seats his character, and her own choice of the seat is refused.
    bobSetsVariable("itr", gs::Object().putText("objectId", "Bench_1").putText("action", "Sit"));
    ASSERT_TRUE(wait([&] { return bench.occupantOf("Sit") == bobOnAlice; }));
    EXPECT_FALSE(bench.beInteractedByViaUI("Sit", *me));
    EXPECT_TRUE(log.contains("displayNGuiText: interactionBusy"));
    EXPECT_FALSE(me->isInteracting());
    bobSetsVariable("itr", gs::Object().putText("action", "exitAction"));
    ASSERT_TRUE(wait([&] { return bench.occupantOf("Sit") == nullptr; }));

    // Alice seated when her connection drops: the lost connection ends the seat, so the new session hears of
    // none and the bench is free.
    ASSERT_TRUE(bench.beInteractedByViaUI("Sit", *me));
    ASSERT_TRUE(wait([&] { return aliceItrAtServer() == std::optional<std::string>("Sit"); }));
    server->dropConnection("alice");
    ASSERT_TRUE(wait([&] { return !inRoom(); }));
    EXPECT_FALSE(me->isInteracting());
    EXPECT_EQ(bench.occupantOf("Sit"), nullptr);
    ASSERT_TRUE(wait([&] { return aliceItrAtServer() == std::nullopt; }));
    advance(1.0);
    ASSERT_TRUE(wait([&] { return inRoom(); }));
    flushToServer();
    EXPECT_EQ(aliceItrAtServer(), std::nullopt);
}

} // namespace
} // namespace remotestest
