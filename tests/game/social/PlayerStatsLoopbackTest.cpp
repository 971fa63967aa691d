// The fight statistics screen against the stand-in server, which keeps bob's counts, and the score rows the
// statistics lists are built from.

#include "PvpScreensFixture.h"

#include "player/CharacterSettingsModel.h"
#include "social/PlayerStatsUI.h"
#include "economy/ComputerUI.h"
#include "ui/GenericListUI.h"
#include "social/ScoreItem.h"
#include "ui/MessageUI.h"

#include <engine/Transform.h>
#include <ui/SimInput.h>

namespace {

using game::PlayerStatsUI;
using game::ScoreItem;
namespace records = servers::game::records;

// Drives the statistics screen and its score rows through the running engine, comparing what their
// labels show with values planted beforehand. Tests that need particular counts write them to the
// server's store first, then call open(), which names the player and pumps until the screen takes
// input. From there they read labels by position, send the screen messages or click its button,
// and check the resulting objects or the requests the server received. The score row test needs no
// screen and builds its rows straight from the templates.
class PlayerStats : public socialtest::PvpScreens {
protected:
    // Uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
    // Callers therefore have to check for null themselves. If the wait runs out, the failure is
    // recorded but the screen is still returned.
    PlayerStatsUI* open(const std::string& name) {
        auto* screen = game::ZELUtil::findOrCreate<PlayerStatsUI>();
        EXPECT_NE(screen, nullptr);
        if (!screen) return nullptr;
        screen->setPlayerName(name);
        frames();
        EXPECT_TRUE(pumpUntil([&] { return screen->isInputable(); }));
        frames();
        return screen;
    }
    static std::string shown(PlayerStatsUI& s, std::size_t i) { return textOf(s.valueLabels[i]); }
};

TEST_F(PlayerStats, EachCountGoesToItsLabelAndOnlyRealRanksShow) {
    const std::int64_t big = 5'000'000'123;  // beyond 32 bits
    // Must come before open(), which fetches what the store holds at that moment. The list has
    // fifteen values, with 0 at position 7 and -1 at position 11 as the ranks that must not show.
    records::setKillDieCounts(server->store(), "bob", {big, 2, 3, 4, 5, 6, 7, 0, 9, 10, 11, -1, 13, 14, 1});
    PlayerStatsUI* s = open("bob");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(textOf(s->nameLabel), "bob");
    // Rank positions gain a "#" and plain counts don't: the 7 at position 6 reads "#7", while the
    // 13 at position 12 reads "13". Positions 7 and 11 are left out and checked separately below.
    const std::vector<std::pair<std::size_t, std::string>> expected = {
        {0, "5000000123"}, {1, "2"}, {2, "3"}, {3, "4"}, {4, "5"}, {5, "6"}, {6, "#7"}, {8, "#9"},
        {9, "10"}, {10, "11"}, {12, "13"}, {13, "14"}, {14, "#1"}};
    for (const auto& [i, text] : expected) EXPECT_EQ(shown(*s, i), text) << PlayerStatsUI::VALUE_LABELS[i];
    EXPECT_TRUE(s->regularRank->activeSelf());
    EXPECT_TRUE(s->bountyRank->activeSelf());
    EXPECT_TRUE(s->tournamentRank->activeSelf());
    // Zero and negative ranks hide their object and leave the label as it was.
    EXPECT_FALSE(s->prizeFightRank->activeSelf());
    EXPECT_FALSE(s->duelRank->activeSelf());
    EXPECT_EQ(shown(*s, 7), "");
    EXPECT_EQ(shown(*s, 11), "");

    ASSERT_NE(s->preview, nullptr);
    EXPECT_TRUE(s->preview->gameObject().activeSelf());
    // The preview's own object stays off the preview layer; its direct children must be on it.
    EXPECT_NE(s->preview->gameObject().layer(), PlayerStatsUI::PREVIEW_LAYER);
    for (engine::Transform* child : s->preview->transform().children())
        EXPECT_EQ(child->gameObject().layer(), PlayerStatsUI::PREVIEW_LAYER) << child->gameObject().name();
}

TEST_F(PlayerStats, EachMoreButtonAsksForThatPlayersOpponentsOfItsKind) {
    PlayerStatsUI* s = open("bob");
    ASSERT_NE(s, nullptr);
    const std::vector<std::pair<const char*, const char*>> buttons = {
        {"onMoreClicked", ""}, {"onMoreClickedPrize", "prize_"}, {"onMoreClickedBounty", "bounty_"},
        {"onMoreClickedDuel", "duel_"}, {"onMoreClickedTourn", "trnmt_"}};
    for (const auto& [message, prefix] : buttons) {
        // Requests pile up on the server over the rounds, so the wait compares with the count
        // before the press. Otherwise an earlier round's request would satisfy it at once.
        const std::size_t before = server->received(game::NetworkCore::ACTION_GET_AUCTION_ITEMS).size();
        s->setInputable(true);
        frames();
        EXPECT_TRUE(s->onMessage(message, {}));
        ASSERT_TRUE(pumpUntil([&] {
            return server->received(game::NetworkCore::ACTION_GET_AUCTION_ITEMS).size() > before;
        })) << message;
        const gs::Object sent = server->received(game::NetworkCore::ACTION_GET_AUCTION_ITEMS).back();
        // The type is the same for all five buttons, so the prefix alone tells the kinds apart.
        EXPECT_EQ(*sent.getText("type"), "killedby_bob");
        ASSERT_NE(sent.getText("typePrefix"), nullptr);
        EXPECT_EQ(*sent.getText("typePrefix"), prefix);
        game::GenericListUI* list = topList();
        ASSERT_NE(list, nullptr);
        // Closing the list returns to the statistics, so the next round starts from the same
        // place.
        list->closeAndReOpenPreviousUI();
        frames();
    }
    for (auto* computer : engine.findObjectsOfType<game::ComputerUI>(true))
        EXPECT_FALSE(computer->gameObject().activeSelf());
}

// The shipped screen's Close button takes the player back to where the statistics were opened from.
TEST_F(PlayerStats, TheCloseButtonClosesTheScreen) {
    PlayerStatsUI* s = open("bob");
    ASSERT_NE(s, nullptr);
    engine::Transform* close = s->transform().find("Panel/CloseButton");
    ASSERT_NE(close, nullptr);
    // Clicking through simulated input also tests that the button is wired to the screen, which
    // calling a handler directly would not.
    EXPECT_TRUE(ui::SimInput(engine).click(close->gameObject()));
    frames();
    EXPECT_TRUE(engine.findObjectsOfType<PlayerStatsUI>().empty());
}

TEST_F(PlayerStats, CountsOfAnotherSizeAreRefusedWhole) {
    // Fourteen values, one short of the full set. Had they been applied in part, position 0 would
    // read "1" instead of "0".
    records::setKillDieCounts(server->store(), "bob", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
    PlayerStatsUI* s = open("bob");
    ASSERT_NE(s, nullptr);
    for (std::size_t i = 0; i < PlayerStatsUI::COUNT_VALUES; ++i) {
        // These five positions are the ranks, which stay blank here while plain counts read "0".
        const bool isRank = i == 6 || i == 7 || i == 8 || i == 11 || i == 14;
        EXPECT_EQ(shown(*s, i), isRank ? "" : "0") << PlayerStatsUI::VALUE_LABELS[i];
    }
    // Still active, unlike a rank that arrives as zero and hides its object.
    EXPECT_TRUE(s->regularRank->activeSelf());
}

TEST_F(PlayerStats, ScoreRowsTranslateTheirColumnsAndShowAButtonOnlyWithAnAction) {
    for (const char* templateName : {ScoreItem::TEMPLATE, ScoreItem::TEMPLATE2}) {
        auto* header = game::ZELUtil::instantiate<ScoreItem>(templateName);
        auto* plain = game::ZELUtil::instantiate<ScoreItem>(templateName);
        auto* clickable = game::ZELUtil::instantiate<ScoreItem>(templateName);
        ASSERT_TRUE(header && plain && clickable) << templateName;
        header->isHeader = true;
        header->setRow("", "Player", "Wins", "Count");
        plain->setRow("killcount_bob", "bob", "12", "3");
        int clicks = 0;
        // The action is attached before setRow and the frames that follow, so it is in place when
        // the button's visibility is checked.
        clickable->onClickEvent = [&] { ++clicks; };
        clickable->setRow("carl", "carl", "1", "2");
        frames();

        // Compared with the translator's own output, so the check holds in whichever language is
        // active.
        EXPECT_EQ(textOf(header->nameLabel), game::MessageUI::translate("Player"));
        EXPECT_EQ(textOf(header->secondLabel), game::MessageUI::translate("Wins"));
        EXPECT_EQ(textOf(header->thirdLabel), game::MessageUI::translate("Count"));
        for (const auto& label : {header->nameLabel, header->secondLabel, header->thirdLabel})
            EXPECT_EQ(label->color, (ui::Color{1, 1, 1, 1}));
        EXPECT_EQ(plain->toString(), "killcount_bob");
        EXPECT_EQ(plain->rowName, "bob");
        EXPECT_EQ(textOf(plain->secondLabel), "12");
        EXPECT_EQ(textOf(plain->thirdLabel), "3");

        // Passing true also finds buttons on inactive objects, so a hidden button is judged by its
        // own flag. A row with no button counts as not showing one.
        auto buttonOn = [](ScoreItem* row) {
            auto buttons = row->gameObject().getComponentsInChildren<ui::Button>(true);
            return !buttons.empty() && buttons.front()->gameObject().activeSelf();
        };
        EXPECT_FALSE(buttonOn(plain));
        EXPECT_TRUE(buttonOn(clickable));
        clickable->onClick();
        // Clicking a row without an action must leave the counter at the 1 from the clickable row.
        plain->onClick();
        EXPECT_EQ(clicks, 1);
    }
}

} // namespace
