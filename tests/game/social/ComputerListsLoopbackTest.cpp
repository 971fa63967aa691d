// The computer's bounty, duel and tournament lists against the stand-in server, driven as a player taps
// through them.

#include "PvpScreensFixture.h"

#include "economy/ComputerUI.h"
#include "inventory/InventoryUI_New.h"
#include "social/BountyPutUI.h"
#include "social/ClanBadgeUI.h"
#include "social/PlayerInfoUI.h"
#include "social/ScoreItem.h"
#include "social/DuelInfoUI.h"
#include "social/TournamentUI.h"
#include "ui/RichTextTools.h"

namespace {

using game::ButtonListItem;
using game::ComputerUI;
using game::GenericListUI;
using game::NetworkCore;
namespace records = servers::game::records;

// Each test calls one of the computer's click handlers, lets settled() wait for the list, then
// checks both what the rows show and the last request the server received. Who is involved and
// what they own is seeded straight into the server's store through records, before a screen asks
// for it.
class ComputerLists : public socialtest::PvpScreens {
protected:
    void SetUp() override {
        PvpScreens::SetUp();
        records::giveItem(server->store(), "bob", "", "Clan Master", 1);  // what founding a clan takes
        // Rewards are resolved by template name, so Scrap must be registered for its bounties to
        // be listed. The bounty test relies on "NoSuchTemplate" having no such entry.
        engine.resources().registerTemplate(
            "misc/Scrap", {{"name", "Scrap"},
                           {"components", {{{"type", "GroupedItem"}, {"fields", {{"manualSize", {1, 1, 1}}}}},
                                           {{"type", "MeshRenderer"}},
                                           {{"type", "Rigidbody"}}}}});
        computer = &engine.createObject("ComputerUI_Lists").addComponent<ComputerUI>();
    }
    void TearDown() override {
        // Both of these are static, so they outlive the fixture. Left alone, the "0" set by the
        // economy test or the started flag of the tournament test would carry over into the next
        // test in the same process.
        game::GameStart::miscServerData.clear();
        ComputerUI::showStartedTournaments = false;
        PvpScreens::TearDown();
    }
    // The newest list once its answer is in.
    GenericListUI* settled(const std::string& title) {
        // The frames let a list opened by the last click become the top one; read at once,
        // topList() could still give the screen beneath it.
        frames();
        GenericListUI* list = topList();
        EXPECT_NE(list, nullptr);
        // EXPECT_NE only records the failure and goes on, so this return keeps the lambda below
        // from using a null list. Callers repeat the check with ASSERT_NE to end their test.
        if (!list) return nullptr;
        // Both conditions are needed because lists are reused: one that already takes input may
        // still carry the title of its previous content.
        EXPECT_TRUE(pumpUntil([&] { return list->isInputable() && textOf(list->titleLabel) == title; })) << textOf(list->titleLabel);
        frames();
        return list;
    }
    static std::string labelOf(GenericListUI* list, std::size_t i) {
        auto* row = list ? rowAt<ButtonListItem>(list, i) : nullptr;
        return row ? textOf(row->mainLabel) : "<none>";
    }
    ComputerUI* computer = nullptr;
};

TEST_F(ComputerLists, BountiesListTheirTargetsWithRewardStacksAndOpenTheBounty) {
    // The arguments run target, seller, reason, reward, serial, count, as the bounty screen at the
    // end of this test shows: target bob, seller carl, reason "took my lunch".
    records::placeBounty(server->store(), "bob", "carl", "took my lunch", "Scrap", "carl,sn1,Scrap", 5);
    records::placeBounty(server->store(), "dan", "carl", "just because", "Scrap", "carl,sn2,Scrap", 1);
    records::placeBounty(server->store(), "eve", "carl", "no such thing", "NoSuchTemplate", "carl,sn3,X", 2);

    computer->onBountyHunterClicked();
    frames();
    GenericListUI* menu = topList();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(textOf(menu->titleLabel), "Bounty Hunter");
    ASSERT_EQ(menu->rows().size(), 2u);
    EXPECT_EQ(labelOf(menu, 0), "Create Bounty");
    EXPECT_EQ(labelOf(menu, 1), "List Bounty");

    // Sort mode 2 is set first so that the 1 expected below can only come from opening the list,
    // not from a value that was there already.
    ComputerUI::listSortMode = 2;
    rowAt<ButtonListItem>(menu, 1)->onClick();
    GenericListUI* list = settled("Bounty List");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ComputerUI::listSortMode, 1);
    const gs::Object sent = server->received(NetworkCore::ACTION_GET_AUCTION_ITEMS).back();
    EXPECT_EQ(*sent.getText("type"), "bounty_");
    // The unknown reward leaves its bounty out.
    ASSERT_EQ(list->rows().size(), 2u);
    // The expected label goes through the same toRichText conversion as the row's text, so the two
    // are compared after the bracketed colour codes have been converted.
    EXPECT_EQ(labelOf(list, 0), game::RichTextTools::toRichText("[FFBF00]Target: [-][BDD2FC]bob[-]"));
    // The stack of 5 shows as "x5", while the single Scrap on the next row leaves its count label
    // empty.
    EXPECT_EQ(textOf(rowAt<ButtonListItem>(list, 0)->countLabel), "x5");
    EXPECT_EQ(labelOf(list, 1), game::RichTextTools::toRichText("[FFBF00]Target: [-][BDD2FC]dan[-]"));
    EXPECT_EQ(textOf(rowAt<ButtonListItem>(list, 1)->countLabel), "");

    rowAt<ButtonListItem>(list, 0)->onClick();
    frames();
    auto screens = engine.findObjectsOfType<game::BountyGetUI>();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0]->target, "bob");
    EXPECT_EQ(screens[0]->seller, "carl");
    EXPECT_EQ(screens[0]->reason, "took my lunch");
}

// The pick is driven by calling the inventory's callback directly with one Scrap item, first with
// its auction flag off, then with both flags on. As the item stays the same, the flags account for
// the different outcome.
TEST_F(ComputerLists, TheBountyPickTakesOnlyItemsThatMayBeAuctionedAndSold) {
    computer->onCreateBountyClicked();
    EXPECT_EQ(shownMessages(), "bountyTut|");
    closeMessages();
    auto inventories = engine.findObjectsOfType<game::InventoryUI_New>();
    ASSERT_EQ(inventories.size(), 1u);
    // A Ref turns false once its object is gone, which a raw pointer could not show. The check
    // after the accepted pick depends on that.
    const engine::Ref<game::InventoryUI_New> inventory = inventories[0];  // it closes once an item is picked
    ASSERT_TRUE(bool(inventory->onOverridedSelectItem));
    auto* kept = game::ZELUtil::instantiate<game::VorlikItem>("Scrap");
    ASSERT_NE(kept, nullptr);
    kept->isAuctionable = false;
    inventory->onOverridedSelectItem(*kept);
    EXPECT_EQ(shownMessages(), "cannotChooseItem|");
    closeMessages();
    EXPECT_TRUE(bool(inventory->onOverridedSelectItem));  // still picking
    EXPECT_TRUE(engine.findObjectsOfType<game::BountyPutUI>().empty());

    kept->isAuctionable = true;
    kept->canBeSold = true;
    inventory->onOverridedSelectItem(*kept);
    frames();
    // This holds whether the inventory has gone or has merely dropped its callback. The Ref is
    // tested first so that the member is not read through a dead handle.
    EXPECT_FALSE(inventory && inventory->onOverridedSelectItem);
    EXPECT_EQ(engine.findObjectsOfType<game::BountyPutUI>().size(), 1u);
}

TEST_F(ComputerLists, WithTheEconomyOffBountiesStayShutWhileDuelsAndTournamentsOpen) {
    // This setting is what turns the economy off here. Bounties must then open no list and show no
    // message, while the duel and tournament handlers still open theirs.
    game::GameStart::miscServerData = {"0"};
    // Comparing the count before and after shows that no list was added, whatever was open to
    // begin with.
    const std::size_t before = engine.findObjectsOfType<GenericListUI>().size();
    computer->onCreateBountyClicked();
    computer->onGetBountyListClicked();
    frames();
    EXPECT_EQ(engine.findObjectsOfType<GenericListUI>().size(), before);
    EXPECT_EQ(shownMessages(), "");

    computer->setInputable(true);
    computer->onGetDuelListClicked();
    // No duel is running and no tournament exists, so the lists settle on the no-match title
    // instead of their usual one.
    EXPECT_NE(settled(ComputerUI::NO_MATCH_TITLE), nullptr);
    computer->onSpectateTournamentListClicked();
    EXPECT_NE(settled(ComputerUI::NO_MATCH_TITLE), nullptr);
}

// Bob and carl fight the duel, and the list is read from alice's side, so she sees a session she
// takes no part in.
TEST_F(ComputerLists, RunningDuelsOpenTheDuelScreen) {
    game::NetworkCore& carl = third("carl");
    bob->sendDuelRequest("carl");
    // Bob and carl talk to the server over separate clients. Without the flush carl's acceptance
    // could arrive before the request it answers.
    flushToServer();
    bob->client->removeAllEventListeners();
    carl.client->removeAllEventListeners();
    carl.acceptDuelRequest("bob", nullptr);

    // The acceptance is sent without a callback, so the test asks for the session list again and
    // again until it has an entry. The inner wait also keeps each round's log alive until its
    // answer is in.
    ASSERT_TRUE(pumpUntil([&] {
        testsupport::CallbackLog sessions;
        alice->getDuelSessionList(sessions.callback());
        pumpUntil([&] { return !sessions.calls.empty(); });
        return !sessions.calls.empty() && sessions.calls[0].answer &&
               !NetworkCore::readDuelSessions(*sessions.calls[0].answer).empty();
    }));

    computer->setInputable(true);
    computer->onGetDuelListClicked();
    GenericListUI* list = settled("Duel Matches");
    ASSERT_NE(list, nullptr);
    // A second click while the list is open must find that list and not open another above it.
    computer->onGetDuelListClicked();
    frames();
    EXPECT_EQ(engine.findObjectsOfType<GenericListUI>().size(), 1u);  // found again, not stacked
    ASSERT_EQ(list->rows().size(), 1u);
    EXPECT_EQ(labelOf(list, 0), game::RichTextTools::toRichText("bob [BDD2FC]vs[-] carl"));
    rowAt<ButtonListItem>(list, 0)->onClick();
    frames();
    auto screens = engine.findObjectsOfType<game::DuelInfoUI>();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0]->playerA, "bob");
    EXPECT_EQ(screens[0]->playerB, "carl");
}

TEST_F(ComputerLists, JoinableAndStartedTournamentsAskTheirKindAndOfferCreate) {
    records::setMoney(server->store(), "bob", "VIPs", 100);
    records::setMoney(server->store(), "carl", "VIPs", 100);
    records::setMoney(server->store(), "dan", "VIPs", 100);
    game::NetworkCore& carl = third("carl");
    game::NetworkCore& dan = third("dan");
    // Bob's tournament gets no second player and stays joinable, while carl's is filled below.
    // That leaves exactly one of each kind for the two lists to tell apart.
    for (game::NetworkCore* host : {bob, &carl}) {
        testsupport::CallbackLog made;
        host->createTournament(2, 5, "VIP Token", false, 1, 9, false, made.callback());
        ASSERT_TRUE(pumpUntil([&] { return !made.calls.empty(); }));
        ASSERT_TRUE(made.calls[0].answer && made.calls[0].answer->getBool("status").value_or(false));
    }
    // dan fills carl's: it starts.
    testsupport::CallbackLog joined;
    // One join besides the host is enough to fill a tournament created with 2 as its first
    // argument.
    dan.joinTournament("carl", joined.callback());
    ASSERT_TRUE(pumpUntil([&] { return !joined.calls.empty(); }));
    ASSERT_TRUE(joined.calls[0].answer && joined.calls[0].answer->getBool("status").value_or(false));

    computer->onJoinableTournamentListClicked();
    GenericListUI* list = settled("Tournaments");
    ASSERT_NE(list, nullptr);
    // The started flag in the request separates the two kinds: false asks for joinable
    // tournaments, and the spectate list further down sends true.
    EXPECT_EQ(server->received(142).back().getBool("started"), false);
    ASSERT_EQ(list->rows().size(), 1u);
    EXPECT_EQ(labelOf(list, 0), "bob");
    rowAt<ButtonListItem>(list, 0)->onClick();
    frames();
    auto details = engine.findObjectsOfType<game::TournamentInfoUI>();
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0]->tournamentName, "bob");

    // Closing the details brings back the same list object, so the rest of the test can go on
    // using the pointer.
    details[0]->closeAndReOpenPreviousUI();
    frames();
    ASSERT_EQ(topList(), list);
    computer->onSpectateTournamentListClicked();
    list->loadFirstPage();
    // The list already took input with bob's row in it, so only the change of the first label to
    // "carl" proves that the new answer has arrived.
    ASSERT_TRUE(pumpUntil([&] { return list->isInputable() && labelOf(list, 0) == "carl"; })) << labelOf(list, 0) << textOf(list->titleLabel);
    EXPECT_EQ(server->received(142).back().getBool("started"), true);
    EXPECT_EQ(list->rows().size(), 1u);
    list->onActionClicked();
    frames();
    EXPECT_EQ(engine.findObjectsOfType<game::TournamentUI>().size(), 1u);
}

// ---- fight statistics and clan scores

std::string columns(GenericListUI* list) {
    // Score rows are joined as "name,second,third;" with the header row included, so one string
    // checks headings, order and values together. Rows of another type are skipped.
    std::string out;
    for (game::GenericListItem* r : list->rows())
        if (auto* row = dynamic_cast<game::ScoreItem*>(r))
            out += row->nameLabel->text() + "," + row->secondLabel->text() + "," + row->thirdLabel->text() + ";";
    return out;
}

TEST_F(ComputerLists, FightStatisticsAskByKindKeyAndOrderAndHeadTheirColumns) {
    // The first name is the winner. Bob beats carl twice and loses once, which gives "bob,2,1" and
    // "carl,1,2". The duel_ fight must stay out of the regular list, or carl would show 2 wins and
    // dan a row of his own.
    records::addFight(server->store(), "bob", "carl", "", 1000);
    records::addFight(server->store(), "bob", "carl", "", 2000);
    records::addFight(server->store(), "carl", "bob", "", 3000);
    records::addFight(server->store(), "carl", "dan", "duel_", 4000);

    computer->onKillStatsClicked();
    GenericListUI* menu = settled("Fight Stats");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->rows().size(), 6u);
    EXPECT_EQ(labelOf(menu, 5), "Find Player");

    rowAt<ButtonListItem>(menu, 0)->onClick();  // regular fights
    GenericListUI* list = settled("Fight Stats(Most Count)");
    ASSERT_NE(list, nullptr);
    gs::Object sent = server->received(NetworkCore::ACTION_GET_AUCTION_ITEMS).back();
    EXPECT_EQ(*sent.getText("type"), "killcount_");
    EXPECT_EQ(*sent.getText("sortBy"), "price");
    EXPECT_EQ(sent.getBool("flip"), true);
    // Regular fights send an empty prefix, which is not the same as leaving the key out; the null
    // check comes first because the next line dereferences it.
    ASSERT_NE(sent.getText("typePrefix"), nullptr);
    EXPECT_EQ(*sent.getText("typePrefix"), "");
    EXPECT_EQ(columns(list), "Player,Wins,Loss;bob,2,1;carl,1,2;");

    // Options: "Biggest Losers" swaps the header, applied a frame later.
    list->onActionClicked();
    GenericListUI* options = settled("Fight Stats");
    ASSERT_NE(options, nullptr);
    ASSERT_EQ(options->rows().size(), 4u);
    rowAt<ButtonListItem>(options, 1)->onClick();
    // rfind with position 0 matches only at the start of the string, so this waits for the swapped
    // header whatever the rows hold.
    ASSERT_TRUE(pumpUntil([&] { return columns(list).rfind("Player,Loss,Wins;", 0) == 0; })) << columns(list);
    EXPECT_EQ(*server->received(NetworkCore::ACTION_GET_AUCTION_ITEMS).back().getText("type"), "diecount_");

    // The kind is kept on the computer; a duel list by time.
    computer->showKillStats("duel_");
    list = settled("Duel Fights(Most Count)");
    list->onActionClicked();
    options = settled("Duel Fights");
    rowAt<ButtonListItem>(options, 3)->onClick();  // sort by time
    ASSERT_TRUE(pumpUntil([&] { return textOf(list->titleLabel) == "Duel Fights(Most Recent)"; }));
    sent = server->received(NetworkCore::ACTION_GET_AUCTION_ITEMS).back();
    // Choosing losers earlier still applies: changing the kind to duels and the order to time left
    // the type at diecount_.
    EXPECT_EQ(*sent.getText("type"), "diecount_");
    EXPECT_EQ(*sent.getText("sortBy"), "date");
    // Sorting by date leaves flip out of the request altogether, while the count order sent it as
    // true.
    EXPECT_EQ(sent.getBool("flip"), std::nullopt);
    EXPECT_EQ(*sent.getText("typePrefix"), "duel_");
    // Carl beating dan is the only duel, so the losers' list holds just dan, with one loss and no
    // wins.
    EXPECT_EQ(columns(list), "Player,Loss,Wins;dan,1,0;");
}

TEST_F(ComputerLists, APlayersOpponentsAreListedOnOneReusedListAndAKindNeverSetIsNotSent) {
    records::addFight(server->store(), "bob", "carl", "", 1000);
    records::addFight(server->store(), "dan", "bob", "", 2000);
    // A second computer is used because no fight kind was ever chosen on it. Its request must then
    // have no typePrefix key at all, unlike the empty one sent for regular fights.
    auto& plain = engine.createObject("ComputerUI_Plain").addComponent<ComputerUI>();
    plain.onIndiKillStatsClicked("bob");
    GenericListUI* list = settled("bob Fights");
    ASSERT_NE(list, nullptr);
    gs::Object sent = server->received(NetworkCore::ACTION_GET_AUCTION_ITEMS).back();
    EXPECT_EQ(*sent.getText("type"), "killedby_bob");
    EXPECT_EQ(sent.getText("typePrefix"), nullptr);
    // The time text is read back from the row itself, so only the loser and the count are really
    // checked here. Row 0 is the header and row 1 the first opponent.
    EXPECT_EQ(columns(list), "Loser,Count,Time;carl,1," + rowAt<game::ScoreItem>(list, 1)->thirdLabel->text() + ";");

    list->onActionClicked();
    GenericListUI* options = settled("bob Fights");
    rowAt<ButtonListItem>(options, 1)->onClick();  // losses
    // Dan won the fight stamped 2000, so bob's losses name dan as the winner, with a count of 1.
    ASSERT_TRUE(pumpUntil([&] { return columns(list).rfind("Winner,Count,Time;dan,1,", 0) == 0; })) << columns(list);

    plain.onIndiKillStatsClicked("carl");
    frames();
    // Asking about another player keeps the list object and changes only its title and the name in
    // the request's key.
    EXPECT_EQ(plain.indiKillStatListUI.get(), list);
    ASSERT_TRUE(pumpUntil([&] { return textOf(list->titleLabel) == "carl Fights"; }));
    EXPECT_EQ(*server->received(NetworkCore::ACTION_GET_AUCTION_ITEMS).back().getText("type"), "killedby_carl");
}

TEST_F(ComputerLists, ClanScoresHeadTheirColumnsAndOpenTheClan) {
    computer->setInputable(true);
    computer->onClanScoresClicked();
    GenericListUI* list = settled("Clan Scores");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->rows().empty());  // no clans, no header

    testsupport::CallbackLog made;
    bob->saveClan("Jets", "we fly", made.callback());
    ASSERT_TRUE(pumpUntil([&] { return !made.calls.empty(); }));
    // The open list is reloaded by hand to pick up the new clan. It then has two rows, because the
    // header appears together with the first clan.
    list->loadFirstPage();
    ASSERT_TRUE(pumpUntil([&] { return list->isInputable() && list->rows().size() == 2; }));
    EXPECT_EQ(columns(list), "Clan,Beat Downs,Wins;Jets,0,0;");
    rowAt<game::ScoreItem>(list, 1)->onClick();
    frames();
    auto badges = engine.findObjectsOfType<game::ClanBadgeUI>();
    ASSERT_EQ(badges.size(), 1u);
    EXPECT_EQ(badges[0]->clan, "Jets");
}

} // namespace
