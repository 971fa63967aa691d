// The two chips: the own profile, and the character wipe behind three blocking warnings.

#include "ItemFixture.h"

#include "items/Chips.h"
#include "social/PlayerInfoUI.h"
#include "ui/ConfirmationUI.h"

#include "engine/GameObject.h"
#include "ui/UiDump.h"

namespace itemtest {
namespace {

// Drives the two chips through onInventoryUse and answers the wipe's warnings as a user would. The
// wipe is a chain: using the chip returns at once, a warning opens a frame later, a yes leads to
// the next one and a no ends it. answer handles one link, so the number of calls decides how far
// the chain gets. me is shared by the helpers and is also the cached player, so both point at the
// character being wiped.
class ChipsTest : public ItemTest {
protected:
    ChipsTest() {
        VorlikItem::ignoreCapacity = true;
        item("misc/Profile Chip", "MyUSBChip", {{"count", 3}});
        item("misc/Wipe Chip", "KillMyUSBChip", {});
        // canBeDetached false is what lets this item survive the wipe.
        item("misc/Badge", "UnGroupedItem", {{"canBeDetached", false}});
        me = &player();
        me->nickName = "alice";
        game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(me);
    }

    game::ConfirmationUI* question() {
        // With several boxes found the last one counts; null means none is open.
        auto boxes = eng.findObjectsOfType<game::ConfirmationUI>();
        return boxes.empty() ? nullptr : boxes.back();
    }
    // Answers the open warning; false when none is open.
    bool answer(bool yes) {
        eng.step(0.02);
        game::ConfirmationUI* q = question();
        if (!q) return false;
        EXPECT_NE(ui::dumpUi(q->gameObject()).find("WARNING"), std::string::npos);
        EXPECT_TRUE(q->blockingBackground && q->blockingBackground->enabled());
        eng.runFor(1.1, 0.05);  // yes is ignored for the first second
        if (yes) q->clickedOK();
        else q->clickedNo();
        // Two frames pass, so the answered box is gone before the caller looks for another.
        eng.step(0.02);
        eng.step(0.02);
        return true;
    }
    void strongCharacter() {
        me->setLevel(12);
        me->setBeatDowns(40);
        me->setTackleAttackLevel(2);
        me->setMaxLife(300);
        me->setMaxEnergy(250);
        me->setStrength(9);
    }
    game::KillMyUSBChip& carryWipeChipAndMore() {
        auto& chip = make<game::KillMyUSBChip>("Wipe Chip");
        EXPECT_TRUE(chip.pickUp(*me));
        for (const char* name : {"Brick", "Feather", "Arrow", "Badge"}) EXPECT_TRUE(make(name).pickUp(*me));
        return chip;
    }

    game::PlayerAttackComponent* me = nullptr;
};

TEST_F(ChipsTest, TheProfileChipShowsTheUsersOwnProfileAndKeepsTheStack) {
    auto& chip = make<game::MyUSBChip>("Profile Chip");
    ASSERT_TRUE(chip.pickUp(*me));
    EXPECT_TRUE(chip.onInventoryUse(*me));
    engine::GameObject* screen = eng.find("PlayerInfoUI");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getComponent<game::PlayerInfoUI>()->playerName, "alice");
    EXPECT_EQ(chip.getCount(), 3);
}

TEST_F(ChipsTest, DecliningAnyWarningChangesNothing) {
    for (int declineAt = 0; declineAt < 3; ++declineAt) {
        SCOPED_TRACE(declineAt);
        strongCharacter();
        // The items are handed out in the first round only. Declining keeps them, so later rounds
        // find the same chip in the list.
        game::KillMyUSBChip& chip = declineAt == 0 ? carryWipeChipAndMore() : *me->getItemOfType<game::KillMyUSBChip>();
        EXPECT_EQ(chip.getStatusText(), "DANGER!!!");
        const std::size_t carried = me->itemList.size();
        // False although the chain has started: the outcome depends on the answers still to come.
        EXPECT_FALSE(chip.onInventoryUse(*me));
        EXPECT_EQ(question(), nullptr);  // a frame later
        // With declineAt 2 this says yes twice, and the no below meets the third warning.
        for (int i = 0; i < declineAt; ++i) ASSERT_TRUE(answer(true));
        ASSERT_TRUE(answer(false));
        EXPECT_EQ(question(), nullptr);
        EXPECT_EQ(me->itemList.size(), carried);
        EXPECT_EQ(me->getLevel(), 12);
        EXPECT_FLOAT_EQ(me->getMaxLife(), 300);
    }
}

TEST_F(ChipsTest, TheWipeResetsTheCharacterAndKeepsOnlyWhatCannotBeDetached) {
    strongCharacter();
    game::KillMyUSBChip& chip = carryWipeChipAndMore();
    EXPECT_FALSE(chip.onInventoryUse(*me));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(answer(true));
    EXPECT_EQ(me->getLevel(), 1);
    EXPECT_EQ(me->getBeatDowns(), 0);
    EXPECT_EQ(me->getTackleAttackLevel(), 0);
    EXPECT_FLOAT_EQ(me->getMaxLife(), 50);
    EXPECT_FLOAT_EQ(me->getMaxEnergy(), 50);
    EXPECT_FLOAT_EQ(me->getStrength(), 1);
    // Five items went in, the chip and four others; one is left.
    ASSERT_EQ(me->itemList.size(), 1u);
    EXPECT_EQ(me->itemList[0]->name(), "Badge");
    // The objects are searched for after a frame, once their destruction has taken effect.
    eng.step(0.02);
    EXPECT_TRUE(eng.findObjectsOfType<game::KillMyUSBChip>().empty());  // the chip went with the rest
}

} // namespace
} // namespace itemtest
