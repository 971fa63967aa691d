// The elevator, the fun wheel and the computer terminal as the shopping mall's scene places them.

#include "InteractionFixture.h"

#include "gameserver_server/FeatureHandlers.h"
#include "ui/GenericListUI.h"
#include "ui/MessageUI.h"
#include "world/interaction/FunWheelInteraction.h"

#include <algorithm>

namespace worldtest {
namespace {

using game::FunWheelInteraction;
using game::FunWheelSlot;

// Gives the first match in the engine's own search order, so a prefix has to be unique in the
// scene to name one particular object. Without a match it gives null, which the callers assert on
// before they use the result.
game::InteractiveObject* objectNamed(engine::Engine& eng, std::string_view prefix) {
    for (game::InteractiveObject* o : eng.findObjectsOfType<game::InteractiveObject>())
        if (o->gameObject().name().starts_with(prefix)) return o;
    return nullptr;
}

TEST_F(InteractionTest, HomeBaseElevatorReachesEveryFloor) {
    enter("BD_Infirmary");
    game::InteractiveObject* elevator = objectNamed(eng, "Elevator");
    ASSERT_NE(elevator, nullptr);
    // Each ride starts where the one before ended, and no floor comes twice in a row. A click that
    // moved nobody would leave the player at the previous portal and fail the position check.
    for (int floor : {3, 2, 0, 1}) {
        SCOPED_TRACE(floor);
        ASSERT_TRUE(elevator->beInteractedByViaUI("Elevator", *me));
        frames(3);
        engine::GameObject* listObject = eng.find("GenericListUI");
        ASSERT_NE(listObject, nullptr);
        auto rows = listObject->getComponent<game::GenericListUI>()->rows();
        ASSERT_EQ(rows.size(), 4u);
        // The row index is the floor number: the row at index 3 has to lead to "portal3", the one
        // at index 0 to "portal0".
        static_cast<game::ButtonListItem*>(rows[std::size_t(floor)])->onClick();
        frames(2);
        scenetest::expectNear(playerPos(), eng.find("portal" + std::to_string(floor))->transform().position());
    }
}

TEST_F(InteractionTest, HomeBaseWheelCarriesEveryServerPrizeAndSettlesUnderPhysics) {
    enter("BD_Infirmary");
    game::InteractiveObject* object = objectNamed(eng, "FunWheel");
    ASSERT_NE(object, nullptr);
    auto& wheel = *object->getComponent<FunWheelInteraction>();
    std::vector<std::string> carried;
    for (FunWheelSlot* s : object->getComponentsInChildren<FunWheelSlot>(true)) carried.push_back(s->prizeName);
    for (const std::string& prize : servers::game::records::wheelPrizes()) {
        SCOPED_TRACE(prize);
        EXPECT_NE(std::find(carried.begin(), carried.end(), prize), carried.end());
    }
    // A lost spin needs a slot to stop at too, and the second spin below asks for exactly this
    // one.
    EXPECT_NE(std::find(carried.begin(), carried.end(), "NONE"), carried.end());

    // The server's answer; the engine's physics and the pointer's trigger do the rest.
    for (const std::string& prize : {std::string("Apple"), std::string("NONE")}) {
        SCOPED_TRACE(prize);
        gs::Object answer;
        answer.putText("prize", prize);
        wheel.onSpinAnswer(false, &answer);
        ASSERT_TRUE(wheel.isSpinning);
        // The cap is 12000 steps of 0.02 s, or 240 simulated seconds, so a wheel that does not
        // settle fails the next check instead of hanging the test.
        for (int i = 0; i < 200 * 60 && wheel.isSpinning; ++i) eng.step(0.02);
        EXPECT_FALSE(wheel.isSpinning);
        // It came to rest with a slot carrying the prize at the pointer.
        ASSERT_NE(wheel.theSlot.get(), nullptr);
        EXPECT_EQ(wheel.theSlot->prizeName, prize);
        // A win puts the item's shown name, "An apple", into its text, while the lost spin has a
        // text of its own without an argument. The count of 1 also catches a result announced
        // twice.
        EXPECT_EQ(gameMessages(game::MessageUI::translateWithArg(prize == "NONE" ? "youWonWheelNothing" : "youWonWheel",
                                                                 prize == "NONE" ? std::nullopt
                                                                                 : std::optional<std::string_view>("An apple"))),
                  1);
    }
}

} // namespace
} // namespace worldtest
