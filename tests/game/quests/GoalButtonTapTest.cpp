// The goal button under the player as the game makes it: a tap from a player standing in the world counts.

#include "../player/PlayerFixture.h"

#include "player/MyCameraRelativeControl.h"
#include "quests/GoalButton.h"

namespace {

class GoalButtonTapTest : public playertest::PlayerTest {};

TEST_F(GoalButtonTapTest, AStandingPlayerMadeFromTheTemplateMayTapIt) {
    game::PlayerAttackComponent::allowMoving = true;
    auto& o = eng.createObject("GoalButton");
    eng.createObject("Button").transform().setParent(&o.transform(), false);
    auto* button = &o.addComponent<game::GoalButton>();
    eng.runFor(1.0);  // standing still for a while
    ASSERT_NE(player->myController.get(), nullptr);

    int runs = 0;
    button->action = [&runs] { ++runs; };
    game::ZELUtil::inputable = true;
    button->onMessage("onClick", {});
    EXPECT_EQ(runs, 1) << "the player stands where the control keeps it";
    game::GoalButton::isShown = false;
}

} // namespace
