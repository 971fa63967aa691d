// Elevators put the local player on a floor's landing point of the same scene; computer terminals open the
// computer screen or the crafting list. Neither is held or announced.

#include "InteractionFixture.h"

#include "economy/ComputerUI.h"
#include "ui/GenericListUI.h"
#include "ui/MessageUI.h"
#include "world/interaction/ComputerInteraction.h"
#include "world/interaction/TeleportInteraction.h"

#include <l10n/Localization.h>

#include <glm/geometric.hpp>

namespace worldtest {
namespace {

using game::ButtonListItem;
using game::GenericListUI;
using game::InteractiveObject;

// Drives elevators and computer terminals through their menus and checks what reaches the player
// and the screen. The class builds an elevator with its landing points, opens the floor list and
// reads the labels back; its tests then click rows and compare the player's position and facing.
// Elevator and landing points are separate objects, joined by nothing but the names "portal0",
// "portal1" and so on. The terminal tests use the plain interaction fixture and look for computer
// screens and lists by name. Menu choices are followed by a few stepped frames before the screens
// are looked up.
class ElevatorTest : public InteractionTest {
protected:
    // An elevator with landing points for the floors given (position, facing).
    InteractiveObject& elevator(int numOfPortals, const std::vector<std::pair<glm::vec3, glm::vec3>>& floors) {
        engine::GameObject& o = eng.createObject("Elevator_1");
        o.setTag(InteractiveObject::INTERACTIVE_OBJ);
        auto& object = o.addComponent<InteractiveObject>();
        object.menuOptions = {"Elevator"};
        object.menuOptionsInteractions = {"TeleportInteraction"};
        // This is the highest floor number, not a count: 3 lists floors 0 to 3. It is set apart
        // from the landing points given, so a test can offer a floor that has none.
        o.addComponent<game::TeleportInteraction>().numOfPortals = numOfPortals;
        for (std::size_t n = 0; n < floors.size(); ++n) {
            // The spots are created without a parent, so they stay in the scene when the elevator
            // is destroyed.
            engine::GameObject& spot = eng.createObject("portal" + std::to_string(n));
            spot.transform().setPosition(floors[n].first);
            // lookAt takes a point, not a direction, hence the sum: position {5, 1, 7} with facing
            // {1, 0, 0} looks at {6, 1, 7}.
            spot.transform().lookAt(floors[n].first + floors[n].second);
        }
        return object;
    }
    // Chooses the menu entry as the local player and finds the list by its object name. The result
    // is null when no list came up, so callers must assert on it before use.
    GenericListUI* openList(InteractiveObject& o) {
        EXPECT_TRUE(o.beInteractedByViaUI("Elevator", *me));
        frames(3);
        engine::GameObject* found = eng.find("GenericListUI");
        return found ? found->getComponent<GenericListUI>() : nullptr;
    }
    // Rows that are not buttons are skipped, so the result can be shorter than rows().
    static std::vector<std::string> labels(GenericListUI& list) {
        std::vector<std::string> out;
        for (game::GenericListItem* r : list.rows())
            if (auto* b = dynamic_cast<ButtonListItem*>(r)) out.push_back(b->mainLabel->getText());
        return out;
    }
};

TEST_F(ElevatorTest, ListsFloorsZeroToTheHighestOnOnePage) {
    // The shipped English text holds a place for the number: each row reads "Floor n", once.
    auto& texts = l10n::Localization::shared();
    // The tables are shared by the whole run; the other tests read keys as their own texts.
    struct Unload {
        l10n::Localization& t;
        // A destructor runs on each way out of the test, also when a failed ASSERT returns early,
        // so the English texts cannot leak into later tests.
        ~Unload() { t.clear(); }
    } unload{texts};
    ASSERT_TRUE(texts.loadFolder("content/l10n").empty());
    ASSERT_TRUE(texts.setLanguage("EN"));
    struct Case {
        int numOfPortals;
        std::vector<std::string> rows;
    };
    // The range includes both ends, so 0 still gives one row. With -1 there are no rows, yet the
    // list itself must open.
    const std::vector<Case> cases = {
        {0, {"Floor 0"}},
        {3, {"Floor 0", "Floor 1", "Floor 2", "Floor 3"}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numOfPortals);
        // No landing points are given: the rows come from numOfPortals alone.
        InteractiveObject& o = elevator(c.numOfPortals, {});
        GenericListUI* list = openList(o);
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->disablePaging);
        EXPECT_EQ(labels(*list), c.rows);
        EXPECT_EQ(list->titleLabel->getText(), game::MessageUI::translate("elevator"));
        // Nothing held, nothing announced.
        EXPECT_TRUE(o.actionOccupants.empty());
        EXPECT_FALSE(me->isInteracting());
        // List and elevator both go before the next case, because openList searches by name and
        // could otherwise pick up the old list.
        list->closeAndReOpenPreviousUI();
        eng.destroy(&o.gameObject());
        frames(2);
    }
}

TEST_F(ElevatorTest, ListThatTakesNoInputGetsNoRows) {
    InteractiveObject& o = elevator(2, {});
    GenericListUI* list = openList(o);
    ASSERT_NE(list, nullptr);
    list->setInputable(false);
    bool called = false;
    // showMenu is called directly on a list whose input is off. The callback is the way rows would
    // be handed over, so it must not run at all.
    o.getComponent<game::TeleportInteraction>()->showMenu([&](auto&) { called = true; }, 0, list);
    EXPECT_FALSE(called);
}

TEST_F(ElevatorTest, FloorPutsThePlayerOnItsLandingPointFacingAlongItAndCloses) {
    // Floor 1 lies below the floor height of the character; floor 2 faces -x.
    InteractiveObject& o = elevator(2, {{{0, 3, 0}, {0, 0, 1}}, {{5, 1, 7}, {1, 0, 0}}, {{-4, 9, 2}, {-1, 0, 0}}});
    struct Case {
        int row;
        glm::vec3 at, facing;
    };
    // Floor 1's point lies at height 1 and the player ends at 2.5, while x and z stay 5 and 7.
    // Floor 2's point at height 9 is high enough and is used as it is.
    const std::vector<Case> cases = {
        {2, {-4, 9, 2}, {-1, 0, 0}},
        {1, {5, 2.5f, 7}, {1, 0, 0}},
        {1, {5, 2.5f, 7}, {1, 0, 0}},  // the floor it is on already
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        GenericListUI* list = openList(o);
        ASSERT_NE(list, nullptr);
        // Floors 0 to 2 give three rows, so a row's index is its floor number. The check also
        // guards the unchecked index and cast that follow.
        ASSERT_EQ(list->rows().size(), 3u);
        static_cast<ButtonListItem*>(list->rows()[std::size_t(c.row)])->onClick();
        frames(2);
        scenetest::expectNear(playerPos(), c.at);
        const glm::vec3 forward = player->movingTransform().forward();
        // The dot product of two unit vectors is 1 when they point the same way; the tolerance
        // allows roughly 2.5 degrees.
        EXPECT_NEAR(glm::dot(forward, c.facing), 1.0f, 1e-3f);
        if (engine::GameObject* pivot = player->cameraPivot.get())
            EXPECT_NEAR(glm::dot(pivot->transform().forward(), c.facing), 1.0f, 1e-3f);
        // A list that is being destroyed may still be found by name, so that counts as closed too.
        EXPECT_TRUE(!eng.find("GenericListUI") || eng.find("GenericListUI")->isDestroying());
    }
}

TEST_F(ElevatorTest, FloorWithoutLandingPointWarnsAndLeavesThePlayer) {
    // The list offers floors 0 and 1, but only "portal0" exists.
    InteractiveObject& o = elevator(1, {{{0, 3, 0}, {0, 0, 1}}});
    // A place away from floor 0's point, so landing there by mistake would show as well.
    player->setPosition({8, 4, 8});
    GenericListUI* list = openList(o);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rows().size(), 2u);
    static_cast<ButtonListItem*>(list->rows()[1])->onClick();
    frames(2);
    scenetest::expectNear(playerPos(), {8, 4, 8});
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "has no landing point for floor 1"));
}

TEST_F(InteractionTest, ComputerTerminalOpensTheComputerOrTheCraftingList) {
    game::ComputerUI::craftCategory = {"Weapons", "Armor"};
    engine::GameObject& o = eng.createObject("Computer_1");
    o.setTag(InteractiveObject::INTERACTIVE_OBJ);
    auto& terminal = o.addComponent<InteractiveObject>();
    terminal.menuOptions = {"Login", "Craft", "Dance"};
    // All three options lead to the same interaction, which has to tell them apart by label.
    // "Dance" is one it has no screen for.
    terminal.menuOptionsInteractions = {"ComputerInteraction", "ComputerInteraction", "ComputerInteraction"};
    o.addComponent<game::ComputerInteraction>();
    // Counts by object name as well as by type, so a ComputerUI on an object with another name is
    // not taken for a screen. Screens being destroyed are left out.
    auto count = [&](std::string_view name) {
        int n = 0;
        for (game::ComputerUI* c : eng.findObjectsOfType<game::ComputerUI>(true))
            n += c->gameObject().name() == name && !c->gameObject().isDestroying();
        return n;
    };

    // The choice is accepted even though the label opens nothing.
    EXPECT_TRUE(terminal.beInteractedByViaUI("Dance", *me));
    frames(2);
    EXPECT_EQ(count("ComputerUI"), 0);
    EXPECT_EQ(eng.find("GenericListUI"), nullptr);

    // "Login" twice: one screen. Another player at the same terminal does not hold it either.
    EXPECT_TRUE(terminal.beInteractedByViaUI("Login", *me));
    frames(2);
    EXPECT_TRUE(terminal.beInteractedByViaUI("Login", *me));
    frames(2);
    EXPECT_EQ(count("ComputerUI"), 1);
    EXPECT_TRUE(terminal.actionOccupants.empty());
    EXPECT_EQ(eng.find("GenericListUI"), nullptr);

    // "Craft": the categories straight away, without a second computer screen.
    EXPECT_TRUE(terminal.beInteractedByViaUI("Craft", *me));
    frames(3);
    EXPECT_EQ(count("ComputerUI"), 1);
    engine::GameObject* listObject = eng.find("GenericListUI");
    ASSERT_NE(listObject, nullptr);
    auto& list = *listObject->getComponent<GenericListUI>();
    std::vector<std::string> rows;
    for (game::GenericListItem* r : list.rows())
        if (auto* b = dynamic_cast<ButtonListItem*>(r)) rows.push_back(b->mainLabel->getText());
    EXPECT_EQ(rows, (std::vector<std::string>{"Weapons", "Armor"}));
    EXPECT_EQ(list.titleLabel->getText(), game::MessageUI::translate(game::ComputerUI::CRAFT_TITLE));
    EXPECT_FALSE(me->isInteracting());
    // The page state of the crafting list goes with it.
    list.closeAndReOpenPreviousUI();
    frames(2);
    engine::GameObject* holder = eng.find("ComputerUI_Craft");
    EXPECT_TRUE(!holder || holder->isDestroying());
    // Closing the crafting list must leave the login screen from before standing.
    EXPECT_EQ(count("ComputerUI"), 1);
    // The categories are static and outlive the test, so they are emptied for the tests that
    // follow.
    game::ComputerUI::craftCategory.clear();
}

TEST_F(InteractionTest, TheComputerTakesItsButtonsOnceItsFirstMomentsArePast) {
    engine::GameObject& o = eng.createObject("Computer_2");
    o.setTag(InteractiveObject::INTERACTIVE_OBJ);
    auto& terminal = o.addComponent<InteractiveObject>();
    terminal.menuOptions = {"Login"};
    terminal.menuOptionsInteractions = {"ComputerInteraction"};
    o.addComponent<game::ComputerInteraction>();
    EXPECT_TRUE(terminal.beInteractedByViaUI("Login", *me));
    frames(2);
    auto* computer = eng.findObjectOfType<game::ComputerUI>();
    ASSERT_NE(computer, nullptr);
    EXPECT_FALSE(computer->isInputable());
    // The message reaches the handler even while the screen takes no input, so the handler itself
    // has to ignore it.
    computer->gameObject().sendMessage("onShopClicked");
    frames(2);
    EXPECT_EQ(eng.find("GenericListUI"), nullptr);
    for (int i = 0; i < 50; ++i) frames(1);
    ASSERT_TRUE(computer->isInputable());
    // The same message as before now opens the menu, which shows that the input state alone made
    // the difference.
    computer->gameObject().sendMessage("onShopClicked");
    frames(3);
    engine::GameObject* menu = eng.find("GenericListUI");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getComponent<GenericListUI>()->titleLabel->getText(), game::MessageUI::translate("Market Place"));
}


} // namespace
} // namespace worldtest
