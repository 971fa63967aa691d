// The tournament screens against the stand-in server: alice creates or joins, bob hosts or joins from his
// own client, and the participants list follows what the server keeps.

#include "PvpScreensFixture.h"

#include "social/TournamentUI.h"

#include <ui/Toolkit.h>

namespace {

using game::NetworkCore;
using game::TournamentInfoUI;
using game::TournamentUI;
namespace records = servers::game::records;

// Adds to the two-player fixture a known purse for each and helpers that fill in the create screen
// and read titles and rows off the lists.
class TournamentScreens : public socialtest::PvpScreens {
protected:
    void SetUp() override {
        PvpScreens::SetUp();
        // The participants list the game shows is class state; an earlier test's list must not be this one's.
        TournamentUI::viewOnly = false;
        // With these cleared, a screen's title and rows must come from what this test's server
        // sends.
        TournamentUI::tournamentName.clear();
        TournamentUI::loadingShown = false;
        TournamentUI::lastParticipants.clear();
        TournamentUI::maxPlayers = 0;
        // The waiting list does not ping the server outside a peace area, so most tests need this
        // set.
        player->isInPeaceArea = true;
        // These are the server's records. What the client believes alice has is set apart from
        // them, through setLunchMoney.
        records::setMoney(server->store(), "alice", "$", 100);
        records::setMoney(server->store(), "bob", "$", 100);
        records::setMoney(server->store(), "bob", "VIPs", 100);
        records::setMoney(server->store(), "alice", "VIPs", 100);
    }
    // A handle: the screen closes itself once the server takes the tournament.
    engine::Ref<TournamentUI> createScreen() {
        engine::Ref<TournamentUI> screen = game::ZELUtil::findOrCreate<TournamentUI>();
        EXPECT_NE(screen, nullptr);
        frames();
        // The screen is handed over once it accepts input, as a player would find it.
        EXPECT_TRUE(pumpUntil([&] { return screen->isInputable(); }));
        return screen;
    }
    // Takes the numbers as text, the way they are typed, so that "x" or a number too large can be
    // entered too.
    static void fill(TournamentUI& s, const char* players, const char* lo, const char* hi, const char* fee,
                     int currency) {
        s.maxPlayersValue->setText(players);
        s.minLevelValue->setText(lo);
        s.maxLevelValue->setText(hi);
        s.feeValue->setText(fee);
        s.currencyPopup->setValue(currency);
    }
    std::string title() {
        game::GenericListUI* list = topList();
        return list && list->titleLabel ? list->titleLabel->text() : "<none>";
    }
    std::vector<std::string> rowNames(game::GenericListUI* list) {
        std::vector<std::string> names;
        // Rows of another kind are skipped, so the result can be shorter than the list; a button
        // without a label still counts, as an empty name.
        for (game::GenericListItem* r : list->rows())
            if (auto* b = dynamic_cast<game::ButtonListItem*>(r)) names.push_back(b->mainLabel ? b->mainLabel->text() : "");
        return names;
    }
    // Creates an open tournament for levels 1 to 9 directly through a hub, without the screen.
    // False covers a refusal, a missing answer and an answer without a status.
    bool hostTournament(NetworkCore& hub, std::int32_t players, std::int32_t fee, const std::string& currency) {
        testsupport::CallbackLog made;
        hub.createTournament(players, fee, currency, false, 1, 9, false, made.callback());
        pumpUntil([&] { return !made.calls.empty(); });
        return !made.calls.empty() && made.calls[0].answer && made.calls[0].answer->getBool("status").value_or(false);
    }
    static std::string waiting(int n, int max) {
        // No space before the bracket, unlike the "Participants" title, which has one.
        return game::MessageUI::translate("waitForPlayers") + "(" + std::to_string(n) + "/" + std::to_string(max) + ")";
    }
};

TEST_F(TournamentScreens, TheCreateScreenChecksBeforeItAsks) {
    // 20 lies between the fees tried below: 10 is affordable, 30 leads to the question about
    // asking for more.
    player->setLunchMoney(20);
    engine::Ref<TournamentUI> s = createScreen();
    // Currency entries: 0 "Select Currency", 1 "Lunch Money", 2 "Name Tag", 3 "VIP Token".
    fill(*s, "8", "1", "9", "50", 3);
    frames();
    // The prize is players times fee: 8 times 50.
    EXPECT_EQ(textOf(s->prizeValue), "400 VIP Token");
    fill(*s, "8", "1", "9", "60", 0);
    frames();
    // 8 times 60 would be 480, but without a currency the text is not recalculated.
    EXPECT_EQ(textOf(s->prizeValue), "400 VIP Token") << "kept while nothing is chosen";

    struct Case {
        const char *players, *lo, *hi, *fee;
        int currency;
        const char* message;   // a message box, or
        const char* question;  // the question asked instead
    };
    // Two rows test size. 99999999999 is beyond a 32-bit integer as it stands; 2000000000 still
    // fits, but 64 times that, 128000000000, does not. The VIP row gets its question although the
    // server records 100 VIPs for alice, so the screen does not go by that record.
    const std::vector<Case> cases = {
        {"8", "x", "9", "10", 1, "pleaseFill|", ""},
        {"8", "5", "2", "10", 1, "pleaseFill|", ""},             // min above max
        {"1", "1", "9", "10", 1, "pleaseFill|", ""},             // a fight needs two
        {"8", "0", "9", "10", 1, "pleaseFill|", ""},
        {"8", "1", "9", "-1", 1, "pleaseFill|", ""},
        {"8", "1", "9", "99999999999", 1, "pleaseFill|", ""},    // does not fit
        {"64", "1", "9", "2000000000", 1, "pleaseFill|", ""},    // the prize would not fit
        {"8", "1", "9", "10", 0, "pleaseSelectCurrency|", ""},
        {"8", "1", "9", "10", 2, "tagsRequiredForPurchase|", ""},
        {"8", "1", "9", "30", 1, "", "askMomForSome|"},
        {"8", "1", "9", "10", 3, "", "You don't have enough VIP Tokens!  Get more VIP Tokens?|"},
    };
    for (const Case& c : cases) {
        fill(*s, c.players, c.lo, c.hi, c.fee, c.currency);
        s->onStartClicked();
        // Each key ends in a bar, so an exact match also shows that one box and no second one came
        // up.
        EXPECT_EQ(shownMessages(), c.message) << c.players << " " << c.lo << " " << c.hi << " " << c.fee;
        EXPECT_EQ(questions(), c.question) << c.fee;
        closeMessages();
        frames(3);
        // The cases share one screen, so input is switched on again for the next.
        s->setInputable(true);
    }
    // Even the rows that end in a question send nothing to the server.
    EXPECT_EQ(received(NetworkCore::ACTION_CREATE_TOURNAMENT), 0u);
}

TEST_F(TournamentScreens, AHostCreatesWaitsForAJoinerAndTheMatchStarts) {
    // Purse and wallet agree: a save would take the wallet down to a smaller purse.
    player->setLunchMoney(50);
    records::setMoney(server->store(), "alice", "$", 50);
    engine::Ref<TournamentUI> s = createScreen();
    fill(*s, "2", "1", "9", "10", 1);
    s->inviteOnlyCheckbox->setIsOn(true);
    s->onStartClicked();
    EXPECT_EQ(questions(), "confirmStartTournament|");
    auto boxes = engine.findObjectsOfType<game::ConfirmationUI>();
    ASSERT_EQ(boxes.size(), 1u);
    engine::Transform* heading = boxes[0]->gameObject().transform().find(game::MessageUI::TITLE_PATH);
    ASSERT_NE(heading, nullptr);
    ASSERT_NE(heading->gameObject().getComponent<ui::UILabel>(), nullptr);
    EXPECT_EQ(heading->gameObject().getComponent<ui::UILabel>()->text(), "Tournament");
    answer(true);
    // The host takes a place at once, hence 1 of 2.
    ASSERT_TRUE(pumpUntil([&] { return title() == waiting(1, 2); }));
    const auto sent = server->received(NetworkCore::ACTION_CREATE_TOURNAMENT);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*sent[0].getText("currency"), "Lunch Money");
    EXPECT_EQ(sent[0].getBool("isPrivate"), true);
    // The host pays the fee as well: 50 less 10.
    EXPECT_EQ(records::money(server->store(), "alice", "$"), 40);
    engine::Ref<game::GenericListUI> list = topList();
    ASSERT_TRUE(list);
    // The handle has gone null: the create screen closed itself and the waiting list took its
    // place.
    EXPECT_FALSE(s);
    EXPECT_EQ(rowNames(list.get()), std::vector<std::string>{"alice"});
    EXPECT_TRUE(bool(list->actionCallback)) << "the host invites";

    // Private: bob gets in once invited (through the host's own find-player prompt).
    list->onActionClicked();
    game::GenericListUI* prompt = topList();
    ASSERT_NE(prompt, list);
    // The prompt has two rows, and the name goes into the second.
    ASSERT_TRUE(pumpUntil([&] { return prompt->rows().size() == 2; }));
    rowAt<game::InputAndPreviewListItem>(prompt, 1)->input->setText("bob");
    prompt->onActionClicked();
    // The prompt closes itself and uncovers the waiting list.
    ASSERT_TRUE(pumpUntil([&] { return topList() == list; }));
    // Leaving the waiting list is asked first.
    list->onCloseClicked();
    EXPECT_EQ(questions(), "quitTournamentUI|");
    answer(false);
    EXPECT_TRUE(list);

    // The invitation travels on alice's connection and the join on bob's, so it has to reach the
    // server first.
    flushToServer();
    testsupport::CallbackLog joined;
    bob->joinTournament("alice", joined.callback());
    ASSERT_TRUE(pumpUntil([&] { return !joined.calls.empty(); }));
    EXPECT_EQ(joined.calls[0].answer->getBool("status"), true);
    // Full, the match starts: the host goes to the ring.
    ASSERT_TRUE(pumpUntil([&] { return player->pendingTravel() == std::optional<std::string>("TournamentRink"); }));
    // The hub's flags are the process's: bob's own connection still stands.
    NetworkCore::isLoggedIn = NetworkCore::isNetworkMode = true;
    testsupport::CallbackLog started;
    // bob asks after the match has already started and is still told so.
    bob->waitForTournamentMatchToStart(started.callback());
    ASSERT_TRUE(pumpUntil([&] { return !started.calls.empty(); }));
    EXPECT_EQ(started.calls[0].answer->getBool("status"), true);
}

TEST_F(TournamentScreens, AnotherJoinsFromTheDetailsAndTheListsCountThem) {
    ASSERT_TRUE(hostTournament(*bob, 3, 5, "VIP Token"));
    auto* details = game::ZELUtil::findOrCreate<TournamentInfoUI>();
    details->setTournament("bob");
    ASSERT_TRUE(pumpUntil([&] { return textOf(details->feeValue) == "5 VIP Token"; }));
    // 3 players at 5 each.
    EXPECT_EQ(textOf(details->prizeValue), "15 VIP Token");
    EXPECT_EQ(textOf(details->maxPlayersValue), "3");
    EXPECT_EQ(textOf(details->inviteOnlyValue), "No");
    details->onStartClicked();
    game::GenericListUI* options = topList();
    ASSERT_TRUE(pumpUntil([&] { return options->rows().size() == 2; }));
    EXPECT_EQ(rowNames(options), (std::vector<std::string>{"Show Participants", "Join Tournament"}));

    rowAt<game::ButtonListItem>(options, 0)->onClick();
    game::GenericListUI* viewed = topList();
    // Looking at the list does not join: bob is still the one participant of three.
    ASSERT_TRUE(pumpUntil([&] { return title() == game::MessageUI::translate("Participants") + " (1/3)"; }));
    EXPECT_FALSE(bool(viewed->actionCallback)) << "only the host invites";
    // Returns to the options list, whose second row is clicked next.
    viewed->closeAndReOpenPreviousUI();
    frames();

    rowAt<game::ButtonListItem>(options, 1)->onClick();
    ASSERT_TRUE(pumpUntil([&] { return title() == waiting(2, 3); }));
    // Joining from the screen charges the fee at the server: 100 less 5.
    EXPECT_EQ(records::money(server->store(), "alice", "VIPs"), 95);
    // Participants come in the order they joined, host first.
    EXPECT_EQ(rowNames(topList()), (std::vector<std::string>{"bob", "alice"}));
}

TEST_F(TournamentScreens, GoneTournamentsCloseTheirScreens) {
    engine::Ref<TournamentInfoUI> details = game::ZELUtil::findOrCreate<TournamentInfoUI>();
    details->setTournament("nobody");
    EXPECT_TRUE(pumpUntil([&] { return !details; }));

    // The second argument opens the list for viewing; with false it is the waiting list, with its
    // other title.
    engine::Ref<game::GenericListUI> list = TournamentUI::showParticipantList("nobody", true);
    ASSERT_TRUE(list);
    EXPECT_TRUE(pumpUntil([&] { return !list; }));
}

TEST_F(TournamentScreens, AWaitingListOutsideAPeaceAreaSendsNothingAndTakesInput) {
    ASSERT_TRUE(hostTournament(*alice, 2, 1, "Lunch Money"));
    player->isInPeaceArea = false;
    // Counted before the list opens, so a ping sent on opening would show too.
    const std::size_t pings = received(NetworkCore::ACTION_PING_WAITING_SCREEN);
    game::GenericListUI* list = TournamentUI::showParticipantList("alice", false);
    frames(5);
    EXPECT_TRUE(list->isInputable());
    EXPECT_EQ(received(NetworkCore::ACTION_PING_WAITING_SCREEN), pings);
    // Back in peace the next refresh asks again.
    player->isInPeaceArea = true;
    // Either maximum will do: SetUp left maxPlayers at 0, and the tournament was made without the
    // create screen, so the title may be drawn before the real 2 is known.
    ASSERT_TRUE(pumpUntil([&] { return title() == waiting(1, 2) || title() == waiting(1, 0); }));
    EXPECT_GT(received(NetworkCore::ACTION_PING_WAITING_SCREEN), pings);
}

TEST_F(TournamentScreens, RowsAreRebuiltOnlyForAChangedListOnTop) {
    game::GenericListUI* list = TournamentUI::showParticipantList("nobody", true);
    ASSERT_NE(list, nullptr);
    // Without its own source the list neither refreshes nor closes over the unknown name, so
    // handlePlayerList alone changes it.
    list->getItems = nullptr;  // driven by hand here
    frames();
    TournamentUI::maxPlayers = 4;
    int built = 0;
    // Counts the rebuilds and still shows the rows, so that both the number and the result can be
    // checked.
    auto rows = [&](const std::vector<game::GenericListItem*>& r) {
        ++built;
        list->showItems(r);
    };
    const std::vector<std::string> ab{"amy", "ben"}, ba{"ben", "amy"};
    TournamentUI::handlePlayerList(ab, rows, list);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(title(), game::MessageUI::translate("Participants") + " (2/4)");
    TournamentUI::handlePlayerList(ab, rows, list);
    EXPECT_EQ(built, 1) << "the same names in the same order";
    // The same two names swapped count as a change: order is part of the comparison.
    TournamentUI::handlePlayerList(ba, rows, list);
    EXPECT_EQ(built, 2);
    frames();
    EXPECT_EQ(rowNames(list), ba);
    // An empty list changes the title but does not call the row builder.
    TournamentUI::handlePlayerList({}, rows, list);
    EXPECT_EQ(built, 2);
    EXPECT_EQ(title(), game::MessageUI::translate("Waiting..."));
    EXPECT_EQ(rowNames(list), ba) << "the earlier rows stay";

    // Covered by another screen: neither rebuilt nor remembered.
    auto* cover = game::ZELUtil::instantiate<game::GenericListUI>("GenericListUI");
    // The cover asks for nothing and stays empty; it is there to be the top screen.
    cover->getItems = [](game::GenericListUI::ItemsCallback, int, game::GenericListUI*) {};
    frames();
    ASSERT_EQ(current(), cover);
    TournamentUI::handlePlayerList(ab, rows, list);
    EXPECT_EQ(built, 2);
    // The empty list above had already cleared what was remembered, and the covered call did not
    // store amy and ben in its place.
    EXPECT_TRUE(TournamentUI::lastParticipants.empty());
}

} // namespace
