// The static player, object and geometry operations of the utility service.
#include "StartupFixture.h"

#include "combat/NerdRageManager.h"
#include "player/MyCameraRelativeControl.h"
#include "player/PlayerAttackComponent.h"

#include <engine/world/Physics.h>
#include <ui/Toolkit.h>

#include <glm/gtc/quaternion.hpp>

#include <optional>

namespace startuptest {
namespace {

// Adds a player with controls and a joystick object to the empty scene. The engine owns both
// objects; control and stick are plain pointers that must not be used once it is gone.
class PlayerOpsTest : public StartupTest {
protected:
    PlayerOpsTest() {
        auto& player = eng.createObject("Player");
        control = &player.addComponent<game::MyCameraRelativeControl>();
        stick = &eng.createObject("LeftJoystick");
    }
    // isUsing is a static member, so a test that ended in the middle of the duel would otherwise
    // leave it on for the tests after it.
    ~PlayerOpsTest() override { game::NerdRageManager::isUsing = false; }
    game::MyCameraRelativeControl* control = nullptr;
    engine::GameObject* stick = nullptr;
};

TEST_F(PlayerOpsTest, NoScreenGivesTheControlsBackDuringTheRageDuel) {
    // The controls are switched off before the duel begins, because only then does a refused
    // request to switch them on show up as a value that stays false.
    game::ZELUtil::setPlayerControlsEnabled(false);
    EXPECT_FALSE(control->controlsEnabled);
    EXPECT_FALSE(stick->activeSelf());

    game::NerdRageManager::isUsing = true;
    game::ZELUtil::setPlayerControlsEnabled(true);
    game::ZELUtil::showPlayerMenuButtons(false);
    game::ZELUtil::showPlayerMenuButtons(true);
    EXPECT_FALSE(control->controlsEnabled);
    EXPECT_FALSE(stick->activeSelf());
    EXPECT_FALSE(control->menuButtonsShown);

    game::NerdRageManager::isUsing = false;
    game::ZELUtil::setPlayerControlsEnabled(true);
    game::ZELUtil::showPlayerMenuButtons(true);
    EXPECT_TRUE(control->controlsEnabled);
    EXPECT_TRUE(stick->activeSelf());   // the cached stick is shown again although it was inactive
    EXPECT_TRUE(control->menuButtonsShown);
    // One refresh over the whole test: the requests refused during the duel and the accepted ones
    // after it add up to a single refresh of the item slots.
    EXPECT_EQ(control->itemSlotRefreshes, 1);
}

TEST_F(PlayerOpsTest, DistanceAndMovementTests) {
    // The points are exactly 5 apart (9 + 16 = 25), and a distance equal to the limit does not
    // count as within it. The next check raises the limit slightly and passes.
    EXPECT_FALSE(game::ZELUtil::isWithinDistance({0, 0, 0}, {3, 4, 0}, 5));
    EXPECT_TRUE(game::ZELUtil::isWithinDistance({0, 0, 0}, {3, 4, 0}, 5.001f));
    EXPECT_TRUE(game::ZELUtil::isWithinDistance({1, 1, 1}, {1, 1, 1}, 0.1f));

    auto& falling = eng.createObject("Falling");
    falling.addComponent<engine::Rigidbody>().setVelocity({0, -2, 0});
    auto& resting = eng.createObject("Resting");
    resting.addComponent<engine::Rigidbody>().setVelocity({0, 0, 0});
    auto& slow = eng.createObject("Slow");
    slow.addComponent<engine::Rigidbody>().setVelocity({0.5f, 0, -0.5f});   // sum exactly 1: not moving
    auto& plain = eng.createObject("Plain");
    // A velocity of -2 on one axis counts as moving, so the parts are summed without their signs
    // and compared with 1. An object without a Rigidbody and a null pointer both count as not
    // moving.
    EXPECT_TRUE(game::ZELUtil::isMoving(&falling));
    EXPECT_FALSE(game::ZELUtil::isMoving(&resting));
    EXPECT_FALSE(game::ZELUtil::isMoving(&slow));
    EXPECT_FALSE(game::ZELUtil::isMoving(&plain));
    EXPECT_FALSE(game::ZELUtil::isMoving(nullptr));
}

TEST_F(PlayerOpsTest, UiUnitsAreComputedInDoublePrecision) {
    // 720 / 1440 * (2960 * 0.65): in single precision the product lands just below 1924.
    EXPECT_EQ(game::ZELUtil::toUiUnits(720, 2960, 1440, 0.65), 962);
    engine::Screen::setResolution(2960, 1440, true);
    auto& rootObject = eng.createObject("Root");
    auto& root = rootObject.addComponent<ui::UIRoot>();
    root.manualHeight = 720;
    auto& child = eng.createObject("Child", &rootObject.transform());
    // The root supplies the 720 from its manualHeight and the screen supplies 2960 and 1440, so
    // the result equals the explicit call. The child has no root of its own, and the one above it
    // is used.
    EXPECT_EQ(game::ZELUtil::toUiUnits(root, 0.65), 962);
    EXPECT_EQ(game::ZELUtil::toUiUnits(child.transform(), 0.65), 962);
    // With no root given, 447 stands where manualHeight stood. In whole numbers 447 * 2960 / 1440
    // is 918, and half of that is 459.
    EXPECT_EQ(game::ZELUtil::toUiUnits(0.5), 447 * 2960 / 1440 / 2);
}

TEST_F(PlayerOpsTest, LayersAndLabelsOnObjectTrees) {
    const int layer = eng.layers().nameToLayer("UI");
    ASSERT_GE(layer, 0);
    auto& parent = eng.createObject("Preview");
    auto& first = eng.createObject("First", &parent.transform());
    auto& grandChild = eng.createObject("GrandChild", &first.transform());
    // First is the first child, and the skip covers its whole subtree: GrandChild keeps layer 0 as
    // well, while the parent itself is changed.
    game::ZELUtil::setLayerRecursivelySkippingFirstChild(parent.transform(), "UI");
    EXPECT_EQ(parent.layer(), layer);
    EXPECT_EQ(first.layer(), 0);
    EXPECT_EQ(grandChild.layer(), 0);
    game::ZELUtil::setLayerRecursively(parent.transform(), "UI");
    EXPECT_EQ(grandChild.layer(), layer);

    auto& label = eng.createObject("Label", &grandChild.transform()).addComponent<ui::UILabel>();
    // The name is that of the top object, and the label is found three levels below it.
    game::ZELUtil::setLabelText("Preview", "Hello");
    EXPECT_EQ(label.text(), "Hello");

    // GrandChild is made inactive before the sound object is placed under it, so the next call has
    // to walk through an inactive object to reach the audio source and the label.
    grandChild.setActive(false);
    auto& audio = eng.createObject("Sound", &grandChild.transform()).addComponent<engine::AudioSource>();
    game::ZELUtil::setBehavioursEnabledRecursively(parent.transform(), false);
    EXPECT_FALSE(audio.enabled());   // under an inactive object too
    EXPECT_FALSE(label.enabled());
}

TEST_F(PlayerOpsTest, AlignYawKeepsOnlyTheTurnAboutTheVerticalAxis) {
    auto& guide = eng.createObject("Guide");
    guide.transform().setPosition({5, 0, 0});
    // The right-hand factor applies first: a tilt of 30 degrees about x, then a turn of 90 degrees
    // about y. This rotation has x and z parts of about 0.18 and -0.18, so the zeros checked below
    // show that the tilt was dropped and not merely absent.
    guide.transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)) *
                                  glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0)));
    auto& fighter = eng.createObject("Fighter");
    fighter.transform().setPosition({5, 3, 0});
    game::ZELUtil::alignYawWith(guide.transform(), fighter);
    const glm::quat q = fighter.transform().rotation();
    EXPECT_FLOAT_EQ(q.x, 0);
    EXPECT_FLOAT_EQ(q.z, 0);
    EXPECT_NE(q.y, 0);

    eng.setTimeScale(0.3);
    game::ZELUtil::resetTimeScale();
    EXPECT_FLOAT_EQ(eng.timeScale(), 1);
}

// The fields the comparisons read, as items carry them.
struct SortedItem {
    int price = 0;
    int storeOrder = 0;
    std::string objectName;
    // Left empty for an item without a serial, which the comparison treats differently from one
    // that has a text.
    std::optional<std::string> sn;
    int getPrice() const { return price; }
    const std::string& name() const { return objectName; }
};

// The keys are tried in turn, and a later one counts only when those before it are equal. In the
// second case 9 against 7 decides, although Apple comes before Zebra.
TEST(ItemSorting, PriceOrStoreOrderThenNameThenSerial) {
    struct Case {
        SortedItem a, b;
        int byPrice;
    };
    const Case cases[] = {
        {{5, 0, "Apple", "1"}, {7, 0, "Apple", "1"}, -1},
        {{9, 0, "Apple", {}}, {7, 0, "Zebra", {}}, 1},
        {{7, 0, "Apple", "9"}, {7, 0, "Bat", "1"}, -1},
        {{7, 0, "Bat", "2"}, {7, 0, "Bat", "10"}, 1},        // serials compare as texts
        {{7, 0, "Bat", {}}, {7, 0, "Bat", "1"}, 0},          // one without a serial: equal
        {{7, 0, "Bat", "3"}, {7, 0, "Bat", "3"}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::ZELUtil::compareByPrice(c.a, c.b), c.byPrice) << c.a.objectName << " " << c.b.objectName;
        // Swapping the two items must flip the sign and leave 0 as it is; a sort relies on that.
        EXPECT_EQ(game::ZELUtil::compareByPrice(c.b, c.a), -c.byPrice);
    }
    // The two orders disagree on this pair: store order 1 comes before 2, while price 100 comes
    // after 1. The names would put late first, so they play no part in the first result.
    const SortedItem early{100, 1, "Zebra", {}}, late{1, 2, "Apple", {}};
    EXPECT_EQ(game::ZELUtil::compareByStoreOrder(early, late), -1);
    EXPECT_EQ(game::ZELUtil::compareByPrice(early, late), 1);
}

// Uses the plain fixture, whose scene has no Player object. The first call has to cope with that,
// and getPlayer() still returns a player, which the later calls then act on.
TEST_F(StartupTest, RotateSensorOfTheCachedPlayerOnly) {
    game::ZELUtil::setRotateSensorActive(false);   // no cached player: nothing happens
    game::PlayerAttackComponent* player = game::ZELUtil::getPlayer();
    ASSERT_NE(player, nullptr);
    auto& sensor = eng.createObject("RotateSensor", &player->transform());
    player->rotateSensor = &sensor;
    game::ZELUtil::setRotateSensorActive(false);
    EXPECT_FALSE(sensor.activeSelf());
    game::ZELUtil::setRotateSensorActive(true);
    EXPECT_TRUE(sensor.activeSelf());
}

} // namespace
} // namespace startuptest
