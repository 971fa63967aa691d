// The HUD's six quick slots on the player as the game makes it: locks and labels, one-tap use with each
// slot's cool-down, the refusals, an empty slot's choosing mode and the rage highlight.

#include "PlayerFixture.h"

#include "combat/RageMove.h"
#include "inventory/InventoryUI_New.h"
#include "items/ItemSerializer.h"
#include "items/SpecialItems.h"
#include "player/ItemSlotButton.h"
#include "player/MyCameraRelativeControl.h"

#include <engine/world/Media.h>

namespace {

using game::VorlikItem;

// Sets up a player with six slot buttons and a small set of item templates, then taps slots and
// watches the item count, the log, the buttons and the inventory screen. The constructor registers
// the templates and opens the input flags; SetUp then collects the buttons, which the helpers
// reach by slot number. Tests give the player items, place them in player->slots and call refresh
// or onSlotClicked. Slot numbers run from 1 to 6, while player->slots and onSlotClicked count from
// 0, so slot 4 is index 3.
class Slots : public playertest::PlayerTest {
protected:
    Slots() {
        for (int n = 1; n <= 6; ++n) item("misc/Slot Upgrade " + std::to_string(n), "SlotUpgradeItem", {});
        // A stack of 20 covers the cool-down test, which spends two sodas in each of six slots and
        // ends with 8.
        item("misc/Soda", "GroupedItem", {{"count", 20}, {"assignableToSlot", true}});
        item("misc/Stomp", "RageMove", {{"_cost", "40"}, {"_cooldownTime", "5"}});
        item("misc/Rock", "UnGroupedItem", {{"carryingWeight", 60}});
        item("misc/Probe", "UnGroupedItem", {});
        // Both flags are static and outlive a single test, so they are set here whatever ran
        // before.
        game::ZELUtil::inputable = true;
        game::NetworkCore::isConnecting = false;
        player->mySettings = engine::Ref<VorlikItem>(game::instantiateItem("Probe"));
    }
    void item(const std::string& path, const std::string& type, nlohmann::json fields) {
        // Items weigh nothing unless a test says otherwise, so Rock alone can fill the bag.
        if (!fields.contains("carryingWeight")) fields["carryingWeight"] = 0;
        // The template's name is the part after the slash: "misc/Soda" is registered under that
        // path with the name "Soda", the one give() asks for.
        eng.resources().registerTemplate(path, {{"name", path.substr(path.find('/') + 1)},
                                               {"components", {{{"type", type}, {"fields", fields}}}}});
    }
    VorlikItem& give(const std::string& name) {
        VorlikItem* it = game::instantiateItem(name);
        EXPECT_NE(it, nullptr) << name;
        EXPECT_TRUE(it->pickUp(*player)) << name;
        return *it;
    }
    engine::GameObject* button(int n) { return slotButton[n - 1].get(); }
    std::string label(int n) { return button(n)->getComponent<game::ItemSlotButton>()->label->visibleText(); }
    void refresh() { game::ZELUtil::refreshPlayerItemSlots(); }
    void wait(double seconds) {
        // Steps of 0.05 seconds; the 1e-9 keeps rounding in the sum from adding a step, so
        // wait(0.15) makes three.
        for (double t = 0; t < seconds - 1e-9; t += 0.05) eng.step(0.05);
    }
    int sodas() {
        // With no soda left the lookup may yield nothing; the cast then gives null and the count
        // is 0.
        auto* soda = dynamic_cast<game::GroupedItem*>(player->getItemByName("Soda"));
        return soda ? soda->getCount() : 0;
    }
    bool gameLine(const std::string& text) {
        for (const std::string& l : game::ZELUtil::getInstance()->hudTextHistory)
            if (l.find("[GAME]") != std::string::npos && l.find(text) != std::string::npos) return true;
        return false;
    }
    void SetUp() override {
        // Locked buttons are hidden from the start, so they are taken from the touch control.
        auto* control = player->getComponent<game::MyCameraRelativeControl>();
        ASSERT_NE(control, nullptr);
        // The name check ties each array place to its slot, so a control that returned the buttons
        // in another order would fail here and not confuse the tests.
        for (int n = 1; n <= 6; ++n) {
            slotButton[n - 1] = engine::Ref<engine::GameObject>(control->getSlotButton(n));
            ASSERT_TRUE(slotButton[n - 1]) << n;
            EXPECT_EQ(slotButton[n - 1]->name(), "Slot" + std::to_string(n) + "Button");
        }
    }
    engine::Ref<engine::GameObject> slotButton[6];
};

TEST_F(Slots, LockedSlotsHideUnlockedOnesShowTheirItemOrEmpty) {
    refresh();
    for (int n = 1; n <= 6; ++n) EXPECT_FALSE(button(n)->activeSelf()) << n;
    // Two upgrades that are not neighbours show that each one unlocks its own slot and not all
    // slots up to it.
    give("Slot Upgrade 1");
    give("Slot Upgrade 4");
    VorlikItem& soda = give("Soda");
    player->slots[3] = engine::Ref<VorlikItem>(&soda);
    refresh();
    EXPECT_TRUE(button(1)->activeSelf());
    EXPECT_EQ(label(1), "Empty");
    EXPECT_TRUE(button(4)->activeSelf());
    EXPECT_EQ(label(4), "Soda");
    for (int n : {2, 3, 5, 6}) EXPECT_FALSE(button(n)->activeSelf()) << n;
    // Slot 1 is visible but empty, so only the soda in slot 4 counts.
    EXPECT_EQ(game::ItemSlotButton::activeSlotItems().size(), 1u);

    // A slot item no longer carried is cleared at the next refresh.
    soda.drop(false, true);
    refresh();
    EXPECT_EQ(label(4), "Empty");
    EXPECT_FALSE(player->slots[3]);
    EXPECT_TRUE(game::ItemSlotButton::activeSlotItems().empty());

    // While a screen covers the world a hidden button stays hidden.
    button(1)->setActive(false);
    player->inventory();
    eng.step(0.02);
    refresh();
    EXPECT_FALSE(button(1)->activeSelf());
}

TEST_F(Slots, EachSlotCoolsDownForItsOwnTime) {
    const double cooldown[6] = {4.75, 3.75, 2.75, 4.75, 4.75, 4.75};
    give("Soda");
    for (int index = 0; index < 6; ++index) {
        SCOPED_TRACE(index);
        // No Slot Upgrade was given in this test: a slot that holds an item can be used without
        // one.
        player->slots[std::size_t(index)] = engine::Ref<VorlikItem>(player->getItemByName("Soda"));
        const int before = sodas();
        player->onSlotClicked(index);
        player->onSlotClicked(index);  // cooling down: silent
        EXPECT_EQ(sodas(), before - 1);
        // Tries just before and just after the limit: for index 1, with 3.75 seconds, the tap at
        // 3.65 is refused and the one at 3.80 uses a soda.
        wait(cooldown[index] - 0.1);
        player->onSlotClicked(index);
        EXPECT_EQ(sodas(), before - 1);
        wait(0.15);
        player->onSlotClicked(index);
        EXPECT_EQ(sodas(), before - 2);
        // Longer than the longest cool-down, so no slot's wait can reach into the next round.
        wait(5);
    }
}

TEST_F(Slots, RefusalsOfTheQuickUse) {
    // Slot 2 is unlocked but stays empty, so a tap on it would normally open the inventory; slot 1
    // holds the soda.
    give("Slot Upgrade 2");
    player->slots[0] = engine::Ref<VorlikItem>(&give("Soda"));
    struct Case {
        const char* what;
        std::function<void(bool)> set;
    };
    // Each setter turns its refusal on and off again. These cases come before the ones that speak,
    // because the log must hold no displayNGuiText line at all.
    const Case silent[] = {
        {"dead", [this](bool on) { player->isDead = on; }},
        {"input off", [](bool on) { game::ZELUtil::inputable = !on; }},
        {"connecting", [](bool on) { game::NetworkCore::isConnecting = on; }},
    };
    for (const Case& c : silent) {
        SCOPED_TRACE(c.what);
        c.set(true);
        player->onSlotClicked(0);
        c.set(false);
        EXPECT_EQ(sodas(), 20);
        EXPECT_FALSE(log.contains("displayNGuiText"));
    }
    // Prize fights: no slot, not even an empty one.
    player->isInPrizeFightMode = true;
    player->onSlotClicked(0);
    player->onSlotClicked(1);
    player->isInPrizeFightMode = false;
    EXPECT_EQ(sodas(), 20);
    EXPECT_TRUE(gameLine("cannotUseSlotsInPF"));
    EXPECT_FALSE(game::InventoryUI_New::instance);

    // A full bag.
    VorlikItem::ignoreCapacity = true;
    give("Rock");
    VorlikItem::ignoreCapacity = false;
    ASSERT_TRUE(player->isBagFull());
    player->onSlotClicked(0);
    eng.step(0.02);
    EXPECT_TRUE(log.contains("displayNGuiText: bagFullCannotUseItems"));
    EXPECT_EQ(sodas(), 20);
}

TEST_F(Slots, AnEmptyUnlockedSlotOpensTheInventoryToChooseItsItem) {
    give("Slot Upgrade 3");
    VorlikItem& soda = give("Soda");
    // The HUD button's tap reaches the player as its message.
    ASSERT_TRUE(player->gameObject().sendMessage("onSlot3Clicked"));
    for (int i = 0; i < 3; ++i) eng.step(0.02);
    // A screen made fresh by this call would not be in choosing mode, so the next check shows that
    // the tap opened it.
    game::InventoryUI_New* screen = game::ZELUtil::findOrCreate<game::InventoryUI_New>();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->inOverrideMode);
    ASSERT_TRUE(screen->onOverridedSelectItem);
    EXPECT_TRUE(log.contains("slotTutorial"));
    screen->onOverridedSelectItem(soda);
    EXPECT_EQ(player->slots[2].get(), &soda);
    // A slot without its upgrade does nothing.
    player->onSlotClicked(4);
    // Slot 5 has no upgrade. False here means that the choice ended the choosing mode and that
    // this tap did not start it again.
    EXPECT_FALSE(screen->inOverrideMode);
}

TEST_F(Slots, ARageMoveIsHighlightedWhileAffordableAndCooledDown) {
    give("Slot Upgrade 4");
    auto& stomp = dynamic_cast<game::RageMove&>(give("Stomp"));
    player->slots[3] = engine::Ref<VorlikItem>(&stomp);
    refresh();
    auto* slot = button(4)->getComponent<game::ItemSlotButton>();
    engine::ParticleSystem* border = slot->borderParticles.get();
    ASSERT_NE(border, nullptr);
    player->setRage(0);
    // One short of the cost of 40, so the next single point tips the border on.
    player->addRage(39);
    EXPECT_FALSE(border->gameObject().activeSelf());
    player->addRage(1);
    EXPECT_TRUE(border->gameObject().activeSelf());
    EXPECT_TRUE(border->isPlaying());
    // Rage reaches 100 and the move leaves 60, still enough for another use, so the border goes
    // out because of the cool-down alone.
    player->addRage(60);
    stomp.onInventoryUse(*player);  // spends 40 and cools down
    EXPECT_FLOAT_EQ(player->getRage(), 60);
    EXPECT_FALSE(border->gameObject().activeSelf());
    wait(5.05);  // affordable again once cooled down: the move refreshes the slots itself
    EXPECT_TRUE(border->gameObject().activeSelf());
    player->setRage(10);
    // The addRage calls above updated the border by themselves; after setRage the refresh is
    // called by hand, and 10 is below the cost.
    player->refreshRageSlots();
    EXPECT_FALSE(border->gameObject().activeSelf());
    EXPECT_TRUE(border->isPaused());
}

TEST_F(Slots, AButtonWithoutANumberMeansNoSlot) {
    auto& odd = eng.createObject("SlotXButton").addComponent<game::ItemSlotButton>();
    EXPECT_EQ(odd.getSlotNumber(), 0);
    EXPECT_TRUE(log.contains("no slot number in the button name: SlotXButton"));
    // With an upgrade in the bag, the button stays hidden for its missing number and not for want
    // of any unlocked slot.
    give("Slot Upgrade 1");
    odd.refresh();  // no slot: hidden, nothing touched
    EXPECT_FALSE(odd.gameObject().activeSelf());
    EXPECT_EQ(button(3)->getComponent<game::ItemSlotButton>()->getSlotNumber(), 3);
}

} // namespace
