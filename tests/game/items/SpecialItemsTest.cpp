// The special-purpose, currency and loot items: slot unlocks and the inventory's choosing mode, prize
// fighting, the zombie drool, pet training factors, the level reset, money and the name-tag purchase limits.

#include "ItemFixture.h"

#include "combat/RageMove.h"
#include "inventory/InventoryUI_New.h"
#include "items/SpecialItems.h"
#include "net/UnAuthedNetwork.h"
#include "quests/QuestMakerUI.h"
#include "social/ClanMasterUI.h"
#include "ui/ConfirmationUI.h"

#include <cmath>

namespace {

using game::VorlikItem;

// Registers the templates for the special items under misc/, which the tests then make by the name
// after the slash. Tests get an item through give, which also has the player pick it up, or
// through make, which only creates it. The player in me is also the cached player, so code that
// asks ZELUtil for the player meets the same one.
class SpecialItems : public itemtest::ItemTest {
protected:
    SpecialItems() {
        for (int n = 1; n <= 3; ++n) item("misc/Slot Upgrade " + std::to_string(n), "SlotUpgradeItem", {{"carryingWeight", 0}});
        item("misc/Slot Upgrade 6", "SlotUpgradeItem", {{"carryingWeight", 0}, {"isRageSlot", true}});
        // No digit at the end: this one stands for a name that no slot number can be read from.
        item("misc/Slot Upgrade X", "SlotUpgradeItem", {{"carryingWeight", 0}});
        item("misc/Stomp", "RageMove", {{"carryingWeight", 0}, {"_cost", "40"}, {"_cooldownTime", "5"}});
        // Marked assignable, so an ordinary slot takes it, yet it is no RageMove, so the rage slot
        // must still turn it down.
        item("misc/Soda", "GroupedItem", {{"carryingWeight", 0}, {"assignableToSlot", true}});
        // Two in the stack, so that spending one leaves an item whose count can still be read.
        item("misc/Prize Belt", "PrizeFighter", {{"carryingWeight", 0}, {"count", 2}});
        item("misc/Drool", "ZombieDrool", {{"carryingWeight", 0}, {"count", 2}, {"effectiveTimeInSeconds", 20}});
        item("misc/Quest Pen", "QuestMaker", {{"carryingWeight", 0}, {"count", 2}});
        item("misc/Reset", "ResetLevel", {});
        item("misc/Tags", "NameTag", {{"carryingWeight", 0}});
        item("misc/Tokens", "VipToken", {{"carryingWeight", 0}});
        item("misc/Cash", "MoneyItem", {{"carryingWeight", 0}});
        item("misc/Clan Scroll", "ClanMaster", {{"carryingWeight", 0}});
        item("misc/Loot Bag", "LootItem", {{"carryingWeight", 0}, {"count", 40}});
        item("misc/Looter", "Looter", {{"carryingWeight", 0}, {"count", 15}});
        item("misc/Scrap", "ScrapItem", {{"carryingWeight", 0}, {"count", 4}});
        item("misc/No Jerk", "NoJerk", {{"carryingWeight", 0}});
        item("misc/Kit", "TrainingKit", {{"carryingWeight", 0}, {"count", 2}});
        me = &player();
        game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(me);
        // The login time is static and one test moves it far ahead, so it is put back to zero both
        // here and in the destructor.
        game::UnAuthedNetwork::lastLoginTime = 0;
    }
    ~SpecialItems() override { game::UnAuthedNetwork::lastLoginTime = 0; }

    // Makes the item and has the player pick it up. A refused pick-up is recorded as a failure
    // under the item's name, but the item is still returned and the test goes on. Pass the class
    // as T where the test needs more than VorlikItem offers.
    template <class T = VorlikItem>
    T& give(const std::string& name) {
        T& it = make<T>(name);
        EXPECT_TRUE(it.pickUp(*me)) << name;
        return it;
    }
    // Looks for the text in everything logged so far, so a test that expects the same text again
    // must clear the log first.
    bool shown(const std::string& text) const { return log.contains("displayNGuiText: " + text); }
    // Opens the inventory and runs two frames before reading the screen's shared instance. The
    // result can be null, so callers assert on it before using it.
    game::InventoryUI_New* openInventory() {
        me->inventory();
        eng.step(1.0 / 60);
        eng.step(1.0 / 60);
        return game::InventoryUI_New::instance.get();
    }

    game::PlayerAttackComponent* me = nullptr;
};

// The slot is unlocked by the pick-up itself; no use of the item is needed.
TEST_F(SpecialItems, ASlotUpgradeUnlocksTheSlotItsNameNumbers) {
    struct Case {
        const char* name;
        int slot;  // 0: unreadable
    };
    for (const Case& c : {Case{"Slot Upgrade 3", 3}, Case{"Slot Upgrade 6", 6}, Case{"Slot Upgrade X", 0}}) {
        SCOPED_TRACE(c.name);
        auto& upgrade = give<game::SlotUpgradeItem>(c.name);
        EXPECT_EQ(upgrade.getSlotNumber(), c.slot);
        // The message contains the item's name, so the log need not be cleared between the cases.
        EXPECT_EQ(log.contains(std::string("no slot number in the slot upgrade name: ") + c.name), c.slot == 0);
    }
    // The upgrade with the unreadable name must not have opened any slot either.
    EXPECT_FALSE(me->slot1 || me->slot2 || me->slot4 || me->slot5);
    EXPECT_TRUE(me->slot3 && me->slot6);

    auto& three = *dynamic_cast<game::SlotUpgradeItem*>(me->getItemByName("Slot Upgrade 3"));
    EXPECT_EQ(three.getStatusText(), "Empty");
    // Slots count from zero here: slot 3 is slots[2]. The status text follows what lies in the
    // slot, so the same upgrade changes from "Empty" to "Soda" without being touched.
    me->slots[2] = engine::Ref<VorlikItem>(&give("Soda"));
    EXPECT_EQ(three.getStatusText(), "Soda");
}

// Choosing mode is a flag and a callback on the shared inventory screen. The test calls the
// callback itself, in place of the player picking an item.
TEST_F(SpecialItems, ARageSlotRefusesAWeaponStaysChoosingAndTakesARageMove) {
    auto& rage = give<game::SlotUpgradeItem>("Slot Upgrade 6");
    auto& bat = give("Bat");
    auto& soda = give("Soda");
    auto& stomp = give("Stomp");
    game::InventoryUI_New* screen = openInventory();
    ASSERT_NE(screen, nullptr);
    rage.useItem(me);
    ASSERT_TRUE(screen->inOverrideMode);
    ASSERT_TRUE(screen->onOverridedSelectItem);
    eng.step(1.0 / 60);
    eng.step(1.0 / 60);
    EXPECT_TRUE(log.contains("rageSlotTutorial"));

    // The bat fails as a weapon, and the soda shows that being assignable to an ordinary slot is
    // not enough for the rage slot.
    for (VorlikItem* refused : {&bat, &soda}) {
        closeBoxes();
        // Without this the second refusal would pass on the first one's message.
        log.clear();
        screen->onOverridedSelectItem(*refused);
        eng.step(1.0 / 60);
        EXPECT_TRUE(shown("cannotAssignToRageSlot"));
        // A refusal leaves the mode on, so the player can pick again without using the upgrade
        // anew.
        EXPECT_TRUE(screen->inOverrideMode);
        EXPECT_FALSE(me->slots[5]);
    }
    closeBoxes();
    screen->onOverridedSelectItem(stomp);
    eng.step(1.0 / 60);
    // Slot 6 is slots[5]. Acceptance also ends the mode and drops the callback, so later picks are
    // no longer caught by this upgrade.
    EXPECT_EQ(me->slots[5].get(), &stomp);
    EXPECT_FALSE(screen->inOverrideMode);
    EXPECT_FALSE(screen->onOverridedSelectItem);
    EXPECT_TRUE(shown("slotSelected"));
}

// The counterpart of the rage slot: here isRageSlot is not set, and the soda refused there is
// accepted.
TEST_F(SpecialItems, AnOrdinarySlotTakesOnlyItemsAssignableToSlots) {
    auto& one = give<game::SlotUpgradeItem>("Slot Upgrade 1");
    auto& bat = give("Bat");
    auto& soda = give("Soda");
    game::InventoryUI_New* screen = openInventory();
    ASSERT_NE(screen, nullptr);
    one.useItem(me);
    eng.step(1.0 / 60);
    eng.step(1.0 / 60);
    EXPECT_TRUE(log.contains("slotTutorial"));
    closeBoxes();
    screen->onOverridedSelectItem(bat);
    eng.step(1.0 / 60);
    EXPECT_TRUE(shown("cannotAssignToSlot"));
    EXPECT_TRUE(screen->inOverrideMode);
    closeBoxes();
    screen->onOverridedSelectItem(soda);
    // Checked without a frame in between: the slot is filled and the mode ended within the
    // callback.
    EXPECT_EQ(me->slots[0].get(), &soda);
    EXPECT_FALSE(screen->inOverrideMode);
}

// Goes through three runs in turn: refused because a prize fight is on, answered with no, and
// answered with yes. The call returns false in all three, even when it leads to a yes, because the
// belt is spent later, once the question has been confirmed.
TEST_F(SpecialItems, APrizeFighterIsMadeOnYesOnlyAndOnlyOnce) {
    auto& belt = give<game::PrizeFighter>("Prize Belt");
    auto& other = fighter("Rival");
    me->setTarget(&other);

    me->isInPrizeFightMode = true;
    EXPECT_FALSE(belt.onInventoryUse(*me));
    EXPECT_TRUE(shown("alreadyInPrizeFightMode"));
    // The refusal comes before anything is spent.
    EXPECT_EQ(belt.getCount(), 2);
    me->isInPrizeFightMode = false;
    closeBoxes();

    // No: nothing changes.
    EXPECT_FALSE(belt.onInventoryUse(*me));
    eng.step(1.0 / 60);
    auto boxes = eng.findObjectsOfType<game::ConfirmationUI>();
    ASSERT_EQ(boxes.size(), 1u);
    boxes[0]->clickedNo();
    // A few more frames, so that an effect that came late after the no would still be noticed.
    for (int i = 0; i < 3; ++i) eng.step(1.0 / 60);
    EXPECT_FALSE(me->isPrizeFighter);
    EXPECT_EQ(belt.getCount(), 2);
    closeBoxes();

    // Yes (after each of the three texts): a prize fighter, one belt spent, no target.
    EXPECT_FALSE(belt.onInventoryUse(*me));
    eng.step(1.0 / 60);
    // A Ref turns null once its object is destroyed, so the loop below can keep asking for the box
    // after it has closed.
    engine::Ref<game::ConfirmationUI> question(eng.findObjectsOfType<game::ConfirmationUI>().at(0));
    // Presses OK on every frame while the box exists. The bound of 600 frames at 1/30 s is 20 s of
    // game time, so a fighter who is never made fails the checks below instead of hanging the
    // test.
    for (int i = 0; i < 600 && !me->isPrizeFighter; ++i) {
        if (game::ConfirmationUI* q = question.get()) q->clickedOK();
        eng.step(1.0 / 30);
    }
    EXPECT_TRUE(me->isPrizeFighter);
    EXPECT_EQ(belt.getCount(), 1);
    // Rival was the target at the start; becoming a prize fighter clears it.
    EXPECT_EQ(me->getTarget(), nullptr);
}

TEST_F(SpecialItems, ZombieDroolFillsEnergyAndASecondUseExtendsTheZombieTime) {
    auto& drool = give<game::ZombieDrool>("Drool");
    me->setMaxEnergy(80);
    me->setEnergy(10);
    EXPECT_TRUE(drool.useItem(me));
    // Energy goes from 10 to the maximum of 80, whatever it was before.
    EXPECT_FLOAT_EQ(me->getEnergy(), 80);
    EXPECT_TRUE(me->isZombiefied);
    EXPECT_TRUE(log.contains("zombie effect activated for 20s"));
    EXPECT_EQ(drool.getCount(), 1);
    // The player is still a zombie, so this use takes the extending branch, again with the
    // template's 20 seconds.
    drool.useItem(me);
    EXPECT_TRUE(log.contains("already zombie, extend: 20"));
}

// Both items open a screen found by its object's name, and the false returned from the bag goes
// with an item that has not been spent.
TEST_F(SpecialItems, QuestMakersAndClanMastersOpenTheirScreens) {
    // Used from the bag, the quest maker opens its screen and keeps the stack: the bag stays as it was.
    auto& pen = give<game::QuestMaker>("Quest Pen");
    EXPECT_FALSE(pen.onInventoryUse(*me));
    auto* maker = eng.find("QuestMakerUI") ? eng.find("QuestMakerUI")->getComponent<game::QuestMakerUI>() : nullptr;
    ASSERT_NE(maker, nullptr);
    // The screen remembers which item opened it, and that is the stack it takes from on saving.
    EXPECT_EQ(maker->makerItem.get(), &pen);
    EXPECT_EQ(pen.getCount(), 2);
    // Only saving spends a pen: the stack goes from 2 to 1 and the player's quest count from 0 to
    // 1.
    maker->onQuestSaved();
    EXPECT_EQ(pen.getCount(), 1);
    EXPECT_EQ(me->questsCreated, 1);

    auto& master = give<game::ClanMaster>("Clan Scroll");
    me->clan = "Owls";
    me->isInClanWar = true;
    EXPECT_TRUE(master.useItem(me));  // nothing in a war, still a success
    EXPECT_EQ(eng.find("ClanMasterUI"), nullptr);
    me->isInClanWar = false;
    EXPECT_FALSE(master.onInventoryUse(*me));
    auto* clans = eng.find("ClanMasterUI") ? eng.find("ClanMasterUI")->getComponent<game::ClanMasterUI>() : nullptr;
    ASSERT_NE(clans, nullptr);
    // The screen shows the clan of the player who used the item.
    EXPECT_EQ(clans->clan, "Owls");
    EXPECT_EQ(master.getStatusText(), "");
}

TEST_F(SpecialItems, ResettingTheLevelShowsItsTextAndLeavesNoItem) {
    me->setLevel(30);
    me->setMaxLife(900);
    me->setMaxEnergy(300);
    me->setStrength(40);
    auto& reset = make<game::ResetLevel>("Reset");
    // The reset item does not survive the pick-up, so after the next frame only this Ref may be
    // asked about it, not the plain reference.
    engine::Ref<game::ResetLevel> ref(&reset);
    EXPECT_TRUE(reset.pickUp(*me));
    // The new values are in place as soon as pickUp returns; the item's removal and the text are
    // checked a frame later.
    EXPECT_EQ(me->getLevel(), 1);
    EXPECT_FLOAT_EQ(me->getMaxLife(), 50);
    EXPECT_FLOAT_EQ(me->getMaxEnergy(), 50);
    EXPECT_FLOAT_EQ(me->getStrength(), 1);
    eng.step(1.0 / 60);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(me->itemList.empty());
    EXPECT_TRUE(shown("Due to the change of rules in the BETA, we must reset all player Tags and Level.  This is for "
                      "the good of the future of this game as Tags and level can no longer be bought or earned via "
                      "ATM.  Tags and Level must be earned with fighting"));
}

TEST_F(SpecialItems, MoneyDrawsItsAmountAndBecomesTheFightersMoney) {
    // A sorted set, so its first and last entries are the smallest and largest amounts drawn. The
    // range has 34 values, 2 to 35; if all are equally likely, 300 draws miss a given end about
    // once in 8,000 runs.
    std::set<int> counts;
    for (int i = 0; i < 300; ++i) {
        auto& cash = make<game::MoneyItem>("Cash");
        counts.insert(cash.getCount());
        // Destroyed at once, as no frame runs in this loop to clear away objects marked for later.
        eng.destroyImmediate(&cash.gameObject());
    }
    EXPECT_EQ(*counts.begin(), 2);
    EXPECT_EQ(*counts.rbegin(), 35);

    // Picked up offline (nobody to claim it from): the amount is the fighter's, the object is gone.
    me->setLunchMoney(10);
    auto& cash = make<game::MoneyItem>("Cash");
    // Replaces the random amount by a known one: 10 + 7 = 17.
    cash.setCount(7);
    engine::Ref<game::MoneyItem> ref(&cash);
    EXPECT_TRUE(cash.pickUp(*me));
    EXPECT_EQ(me->getLunchMoney(), 17);
    // Asked before the next frame, while the object still exists. The pick-up succeeds although
    // the item never stays in the bag.
    EXPECT_FALSE(me->holdsItem(cash));
    eng.step(1.0 / 60);
    EXPECT_FALSE(ref);
}

TEST_F(SpecialItems, NameTagPurchaseLimitsAndTheLootNameOfThree) {
    auto& tags = make<game::NameTag>("Tags");
    // Times are in milliseconds, so an hour is 3,600 × 1,000.
    constexpr std::int64_t HOUR = 3'600'000;
    struct Case {
        int quantity;
        std::int64_t sinceLast;  // ms between the last purchase and the login
        const char* refusal;     // none: allowed
    };
    // Both quantity bounds are inclusive: 50 and 150 pass, 49 and 151 do not. Exactly 24 hours is
    // enough, 23 is not. The quantity cases lie 48 hours after the last purchase, so the time
    // limit cannot be what refuses them.
    const Case cases[] = {
        {49, 48 * HOUR, "nameTagPurchaseMinCount"}, {50, 48 * HOUR, nullptr}, {150, 48 * HOUR, nullptr},
        {151, 48 * HOUR, "nameTagPurchaseCountLimit"}, {100, 23 * HOUR, "nameTagPurchaseTimeLimit"},
        {100, 24 * HOUR, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        log.clear();
        closeBoxes();
        me->lastNameTagPurchaseTime = 1'000 * HOUR;
        // The login time plays the part of the present: with 23 hours added it stands at hour
        // 1,023, against a purchase at hour 1,000.
        game::UnAuthedNetwork::lastLoginTime = 1'000 * HOUR + c.sinceLast;
        tags.setCount(c.quantity);
        EXPECT_EQ(tags.checkPurchaseLimit(*me), c.refusal == nullptr);
        if (c.refusal) EXPECT_TRUE(shown(c.refusal));
        // The check records nothing: only the purchase the server took does.
        EXPECT_EQ(me->lastNameTagPurchaseTime, 1'000 * HOUR);
    }
    // The last case left the login time at hour 1,024, and that becomes the purchase time.
    tags.onPurchaseSucceeded(*me);
    EXPECT_EQ(me->lastNameTagPurchaseTime, game::UnAuthedNetwork::lastLoginTime);

    // Only a stack of exactly three gets the count added to its loot name; two and four keep the
    // plain name.
    for (auto [count, loot] : {std::pair{3, "Tags|3"}, std::pair{2, "Tags"}, std::pair{4, "Tags"}}) {
        tags.setCount(count);
        EXPECT_EQ(tags.getLootName(), loot);
    }

    auto& tokens = make<game::VipToken>("Tokens");
    // Tokens share the lower bound of 50.
    tokens.setCount(49);
    EXPECT_FALSE(tokens.checkPurchaseLimit(*me));
    tokens.setCount(50);
    EXPECT_TRUE(tokens.checkPurchaseLimit(*me));
}

TEST_F(SpecialItems, ItemsWhoseUseOnlyExplains) {
    struct Case {
        const char* item;
        const char* status;  // none: not checked
        const char* message;
    };
    // The status texts come from the template counts: 40 becomes "$40", 15 becomes "15%" and 4
    // stays "4". The No Jerk face has nothing to do with a count.
    const Case cases[] = {
        {"Loot Bag", "$40", "lootTut"},   {"Looter", "15%", "Looter_desc"},
        {"Scrap", "4", "craftingInstructions"}, {"No Jerk", ":)", "youHaveNoJerks"},
        {"Tokens", nullptr, "youAreAVIP"},  {"Kit", "2", "howToUpgradePet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        closeBoxes();
        log.clear();
        VorlikItem& it = give(c.item);
        if (c.status) EXPECT_EQ(it.getStatusText(), c.status);
        // Read for every item, so the check that nothing was used up also covers the tokens, whose
        // status has no expected text.
        const std::string before = it.getStatusText();
        it.onInventoryUse(*me);
        eng.step(1.0 / 60);
        EXPECT_TRUE(shown(c.message));
        EXPECT_EQ(it.getStatusText(), before);  // nothing used up
    }
    auto& bag = make<game::LootItem>("Loot Bag");
    EXPECT_FALSE(bag.allowsStoreQuantity());
    // An empty text, not a missing one: the optional holds a value, which differs from nullopt.
    EXPECT_EQ(bag.getStoreQuantityText(), std::optional<std::string>(""));
}

} // namespace
