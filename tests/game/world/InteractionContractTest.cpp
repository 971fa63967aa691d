// Who holds an action of an interactive object, how a choice, a replay, a touch and a destruction reach
// it, and the menu that the local player chooses from.

#include "InteractionFixture.h"

#include "social/PlayerRelationshipInteraction.h"
#include "ui/AbstractUI.h"

#include <functional>

namespace worldtest {
namespace {

using game::InteractiveObject;

// The cases share one scene, so each has benches and remote players with names of its own. The
// loop below empties the log before each case and gets the player up after it, which keeps what
// one case holds or logs out of the next.
TEST_F(InteractionTest, ContractCasesOfHoldingAnAction) {
    struct Case {
        std::string name;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"a held action chosen from the menu is refused as busy and runs nothing",
         [&] {
             InteractiveObject& b = bench("BusyBench", {"Sit1"});
             game::Interactor& bob = remote("bob");
             b.beInteractedByViaNetwork("Sit1", bob);
             // The choice from the menu asks whether the action is free and gives way to the
             // holder. The replay in the next case does not ask: it has already happened
             // elsewhere, so the local player yields.
             EXPECT_FALSE(b.beInteractedByViaUI("Sit1", *me));
             EXPECT_TRUE(log.contains("displayNGuiText: interactionBusy"));
             EXPECT_FALSE(me->isInteracting());
             EXPECT_EQ(b.occupantOf("Sit1"), &bob);
         }},
        {"a replay onto a seat the player holds makes the player get up and seats the newcomer",
         [&] {
             InteractiveObject& b = bench("HeldBench", {"Sit1"});
             const glm::vec3 stood = playerPos();
             ASSERT_TRUE(b.beInteractedByViaUI("Sit1", *me));
             EXPECT_EQ(b.occupantOf("Sit1"), me);
             game::Interactor& bob = remote("bob2");
             b.beInteractedByViaNetwork("Sit1", bob);
             EXPECT_FALSE(me->isInteracting());
             // Getting up puts the player back where they stood before sitting down, raised by 1.
             scenetest::expectNear(playerPos(), stood + glm::vec3(0, 1, 0));
             EXPECT_EQ(b.occupantOf("Sit1"), &bob);
             EXPECT_EQ(bob.getCurrentAction(), std::optional<std::string>("Sit1"));
             // One callback and one listener are left, both for the newcomer. Two would mean that
             // the player's own were not taken off, and a later release or destruction would reach
             // someone who no longer holds the seat.
             EXPECT_EQ(b.releaseCallbacks.size(), 1u);
             EXPECT_EQ(b.destroyListenerCount(), 1u);
         }},
        {"destroying the object makes both holders get up; a destroyed holder frees its seat without",
         [&] {
             // Walking seats: a character snapped under a seat would go with the destroyed object.
             InteractiveObject& b = bench("DoomedBench", {"Sit1", "Sit2"}, {}, false);
             game::Interactor& bob = remote("bob3");
             game::Interactor& eve = remote("eve3");
             b.beInteractedByViaNetwork("Sit1", bob);
             b.beInteractedByViaNetwork("Sit2", eve);
             EXPECT_GE(fighterOf(bob).getAnimInt("Sit"), 1);
             // Emptied here because the count at the end covers only what follows.
             log.clear();
             eng.destroy(&eve.gameObject());
             eng.step();
             EXPECT_EQ(b.occupantOf("Sit2"), nullptr);
             EXPECT_FALSE(log.contains("resumeInteractor: DoomedBench Sit2"));
             // The freed seat is taken again, so two holders are there when the bench goes. That
             // gives the two lines counted below, for bob and eve4, with none for the destroyed
             // eve.
             b.beInteractedByViaNetwork("Sit2", remote("eve4"));
             eng.destroy(&b.gameObject());
             eng.step();
             EXPECT_FALSE(bob.isInteracting());
             EXPECT_EQ(fighterOf(bob).getAnimInt("Sit"), 0);
             EXPECT_EQ(logCount("resumeInteractor: DoomedBench"), 2);
         }},
        {"an action past the list of kinds, or of a kind the object lacks, has no interaction",
         [&] {
             // An action finds its kind by its index. Sit1 has SitInteraction; Look has
             // PortalThing, which the bench has no component for; Sit2 is at index 2 of a list
             // with two entries.
             InteractiveObject& b = bench("OddBench", {"Sit1", "Look", "Sit2"}, {"SitInteraction", "PortalThing"});
             EXPECT_NE(b.getInteraction("Sit1"), nullptr);
             EXPECT_EQ(b.getInteraction("Look"), nullptr);
             EXPECT_EQ(b.getInteraction("Sit2"), nullptr);
             EXPECT_EQ(b.getInteraction("Nope"), nullptr);
             log.clear();
             // An action without an interaction only warns. The player must not be left holding
             // something that could not be exited.
             b.beInteractedBy("Sit2", *me);
             EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "interaction not found in list"));
             EXPECT_FALSE(me->isInteracting());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        c.run();
        if (me->isInteracting()) me->exitInteractionMode();
        frames(2);
    }
}

TEST_F(InteractionTest, ContactOpensTheMenuOnlyForThePlayerAndAutomaticActionsRunUnchecked) {
    InteractiveObject& b = bench("Bench", {"Sit1", "Sit2"});
    // Someone else's collider: nothing.
    engine::GameObject& stranger = eng.createObject("Stranger");
    // The trigger is called directly, with a collider that does not belong to the player. The menu
    // is not even created for it.
    b.onTriggerEnter(stranger.addComponent<engine::SphereCollider>());
    EXPECT_EQ(me->interactiveObjectUI.get(), nullptr);

    touch(b);
    frames(1);
    ASSERT_NE(menu(), nullptr);
    EXPECT_TRUE(menu()->isMenuShown());
    EXPECT_EQ(shownOptions(), (std::vector<std::string>{"Sit1", "Sit2"}));
    EXPECT_TRUE(b.hasMenuHider());
    // A second object touched meanwhile does not replace the menu.
    InteractiveObject& other = bench("Other", {"Sleep"});
    touch(other);
    frames(1);
    EXPECT_EQ(menu()->interactiveObject.get(), &b);
    // Closing takes the hider off the first bench again and leaves the menu free for the next
    // object.
    menu()->setMenuVisible(false, true);
    EXPECT_FALSE(b.hasMenuHider());

    // A blank automatic action opens the menu like none.
    other.autoInteract = "  \t";
    touch(other);
    frames(1);
    EXPECT_EQ(shownOptions(), std::vector<std::string>{"Sleep"});
    menu()->setMenuVisible(false, true);

    // A trimmed automatic action runs at once, held or not, and is not announced.
    game::Interactor& bob = remote("bob");
    // Bob holds the seat first. A choice from the menu would be refused as busy here, but the
    // automatic action takes the seat over and bob has to get up.
    b.beInteractedByViaNetwork("Sit2", bob);
    b.autoInteract = " Sit2 ";
    touch(b);
    EXPECT_FALSE(menu()->isMenuShown());
    EXPECT_EQ(b.occupantOf("Sit2"), me);
    EXPECT_FALSE(bob.isInteracting());
    EXPECT_FALSE(log.contains("beInteractedByViaUI"));
}

TEST_F(InteractionTest, MenuRefusesSilentlyAndClosesByDistanceDestroyAndChoice) {
    game::NetworkCore::isLoggedIn = true;
    // The empty action in the middle is there to be chosen further down. The bench stands 2 units
    // from the origin, which is the distance the later check builds on.
    InteractiveObject& b = bench("Bench", {"Sit1", "", "Sit2"}, {}, true, false, {2, 2.5f, 0});
    // Refusals of the opening.
    struct Refusal {
        std::string name;
        std::function<void()> arrange, undo;
    };
    engine::GameObject* screen = nullptr;
    // Each entry sets up one obstacle, touches the bench and takes the obstacle away again. The
    // checks after the undo make sure that the next refusal has one cause only.
    const std::vector<Refusal> refusals = {
        {"input off", [] { game::ZELUtil::inputable = false; }, [] { game::ZELUtil::inputable = true; }},
        {"another screen open",
         [&] {
             screen = &eng.createObject("Store");
             screen->addComponent<game::MiscUI>();
         },
         [&] {
             screen->getComponent<game::MiscUI>()->closeAndReOpenPreviousUI();
             frames(2);
         }},
        {"an action held", [&] { b.beInteractedByViaUI("Sit2", *me); }, [&] { me->exitInteractionMode(); }},
    };
    ASSERT_NE(menu(), nullptr);
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        r.arrange();
        touch(b);
        EXPECT_FALSE(menu()->isMenuShown());
        r.undo();
        frames(1);
        EXPECT_TRUE(game::ZELUtil::isNoScreenOpen());
        EXPECT_TRUE(menu()->isInputable());
    }
    // The refusals are silent: nothing about the bench is logged as a warning.
    EXPECT_FALSE(log.contains(engine::LogLevel::Warning, "Bench"));

    // Choices that do nothing: offline (the list stays), the empty action.
    player->setPosition({0, 2.5f, 0});
    // Opened with the player at x = 0 and the bench at x = 2, so the distance noted at the opening
    // is 2.
    touch(b);
    frames(1);
    game::NetworkCore::isLoggedIn = false;
    EXPECT_FALSE(menu()->onSelectionChange("Sit1"));
    EXPECT_TRUE(menu()->isMenuShown());
    game::NetworkCore::isLoggedIn = true;
    EXPECT_FALSE(menu()->onSelectionChange(""));
    EXPECT_TRUE(menu()->isMenuShown());

    // Opened 2 units away: 3 units further is not yet past; a little more is, at the next 0.1 s check.
    player->setPosition({-3.0f, 2.5f, 0});
    eng.runFor(0.3);
    EXPECT_TRUE(menu()->isMenuShown());
    player->setPosition({-3.2f, 2.5f, 0});
    eng.runFor(0.15);
    EXPECT_FALSE(menu()->isMenuShown());
    EXPECT_FALSE(b.hasMenuHider());
    player->setPosition({0, 2.5f, 0});

    // Destroying the object hides the menu open on it.
    touch(b);
    frames(1);
    eng.destroy(&b.gameObject());
    frames(1);
    EXPECT_FALSE(menu()->isMenuShown());

    // A choice by index runs that action once; a second click of the emptied list does nothing.
    InteractiveObject& c = bench("Chair", {"Sit1", "Sit2"});
    touch(c);
    frames(1);
    // Index 1 is the second action, Sit2. The choice hides the list and shows the exit button in
    // its place.
    menu()->OnDropDownValueChange(1);
    EXPECT_FALSE(menu()->isMenuShown());
    EXPECT_EQ(c.occupantOf("Sit2"), me);
    EXPECT_TRUE(menu()->exitButton->activeSelf());
    // The click handler goes with the list, so a second click has nothing left to run.
    EXPECT_FALSE(menu()->dropDown->OnClickItem);
    // While held no choice runs.
    EXPECT_FALSE(menu()->onSelectionChange("Sit1"));
    EXPECT_EQ(logCount("beInteractedByViaUI: Chair Sit2 by Player"), 1);
}

TEST_F(InteractionTest, ControlsGoOffWhileHeldAndComeBackHalfASecondAfterTheExit) {
    game::NetworkCore::isLoggedIn = true;
    eng.createObject("LeftJoystick");
    struct Case {
        bool disableControls, movementOnly;
    };
    // The two flags are separate: the first case switches off all controls but leaves the walking
    // flag alone, the second only walking, the third nothing. Each case has a bench with its own
    // name, since the earlier ones are still in the scene.
    for (const Case& c : {Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(std::to_string(c.disableControls) + std::to_string(c.movementOnly));
        InteractiveObject& b = bench("Bench" + std::to_string(c.disableControls) + std::to_string(c.movementOnly), {"Sit"});
        seatOf(b).disableControls = c.disableControls;
        seatOf(b).disableMovementOnly = c.movementOnly;
        touch(b);
        frames(1);
        ASSERT_TRUE(menu()->onSelectionChange("Sit"));
        EXPECT_EQ(control->controlsEnabled, !c.disableControls);
        EXPECT_EQ(control->walkControlEnabled, !c.movementOnly);
        EXPECT_EQ(menu()->getControlsEnabled(), !c.disableControls);
        menu()->onExitClicked();
        EXPECT_FALSE(me->isInteracting());
        EXPECT_FALSE(menu()->exitButton->activeSelf());
        // The two waits lie on either side of the half second: after 0.4 s the controls are as
        // they were while seated, after 0.6 s in all they are back on.
        eng.runFor(0.4);
        EXPECT_EQ(control->controlsEnabled, !c.disableControls);
        EXPECT_EQ(control->walkControlEnabled, !c.movementOnly);
        eng.runFor(0.2);
        EXPECT_TRUE(control->controlsEnabled);
        EXPECT_TRUE(control->walkControlEnabled);
    }
}

TEST_F(InteractionTest, HealOptionOnAnotherPlayerWhileTheExtraOptionIsOn) {
    game::Interactor& bob = remote("bob");
    auto& character = bob.gameObject().addComponent<game::CharacterInteraction>();
    bob.gameObject().addComponent<game::PlayerRelationshipInteraction>();
    engine::GameObject* extra = nullptr;

    touch(character);
    frames(1);
    // The button's object exists even while the option is off, and only its active state tells
    // whether it is offered. That is why null and inactive are checked separately.
    extra = menu()->extraOptionButtonObject.get();
    ASSERT_NE(extra, nullptr);
    EXPECT_FALSE(extra->activeSelf());
    menu()->setMenuVisible(false, true);

    // Switched on while the menu is closed, then the same player is touched again to open it anew.
    player->setExtraOptionEnabled(true);
    touch(character);
    frames(1);
    EXPECT_TRUE(extra->activeSelf());
    EXPECT_EQ(extra->transform().find("Label")->gameObject().getComponent<game::ZELText>()->getText(), "Heal bob");
    // One click uses the option up: the player's flag goes off and the button disappears with it.
    menu()->OnExtraOptionButtonClicked();
    EXPECT_FALSE(player->isExtraOptionEnabled());
    EXPECT_FALSE(extra->activeSelf());
}

} // namespace
} // namespace worldtest
