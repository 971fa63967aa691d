// The duel screen against the stand-in server: a duel between bob and carl that alice looks at, bets on
// and watches.

#include "PvpScreensFixture.h"

#include "player/CharacterSettingsModel.h"
#include "social/DuelInfoUI.h"

namespace {

using game::DuelInfoUI;
using game::NetworkCore;
namespace records = servers::game::records;

class DuelScreen : public socialtest::PvpScreens {
protected:
    void SetUp() override {
        PvpScreens::SetUp();
        // Bob's saved state names a Cap, so its template has to exist before a preview dresses
        // him.
        engine.resources().registerTemplate("armor/Cap", {{"name", "Cap"}, {"components", {{{"type", "Helmet"}}}}});
        records::setMoney(server->store(), "alice", "VIPs", 1000);
        saveState("bob", {{"bio", "hi"}, {"level", 7}, {"characterSettings", ""}, {"savedItemList", "Cap,"},
                          {"savedEquippedList", "0,"}});
        saveState("carl", {{"bio", "yo"}, {"level", 4}});
        carl = &third("carl");
        bob->sendDuelRequest("carl");
        // The fighters send from separate clients, so bob's challenge must have reached the server
        // before carl accepts it.
        flushToServer();
        // The fighters' clients stop listening: the server's call into the rink is not alice's to follow.
        bob->client->removeAllEventListeners();
        carl->client->removeAllEventListeners();
        carl->acceptDuelRequest("bob", nullptr);
        std::vector<std::array<std::string, 3>> sessions;
        // The session may not be listed at once, so each round asks again with a fresh log and
        // waits for that answer until a list comes back non-empty.
        ASSERT_TRUE(pumpUntil([&] {
            testsupport::CallbackLog list;
            alice->getDuelSessionList(list.callback());
            pumpUntil([&] { return !list.calls.empty(); });
            if (!list.calls.empty() && list.calls[0].answer) sessions = NetworkCore::readDuelSessions(*list.calls[0].answer);
            return !sessions.empty();
        }));
        ASSERT_EQ(sessions.size(), 1u);
        sessionId = sessions[0][0];
    }
    // A handle: watching a duel closes the screen.
    engine::Ref<DuelInfoUI> open(const std::string& a, const std::string& b, const std::string& id) {
        engine::Ref<DuelInfoUI> duel = game::ZELUtil::findOrCreate<DuelInfoUI>();
        EXPECT_NE(duel, nullptr);
        duel->setDuel(a, b, id, nullptr);
        frames(2);
        // ASSERT macros work only in functions returning void, so a timeout here marks the test
        // failed but still returns the screen.
        EXPECT_TRUE(pumpUntil([&] { return duel->isInputable() && textOf(duel->betsB) != "<none>" && !textOf(duel->betsB).empty(); }));
        return duel;
    }
    // Returns null when no list is open. The amount field is the second row, hence the wait for
    // two rows before taking index 1.
    game::InputAndPreviewListItem* bettingInput() {
        game::GenericListUI* list = topList();
        if (!list) return nullptr;
        pumpUntil([&] { return list->rows().size() == 2; });
        return rowAt<game::InputAndPreviewListItem>(list, 1);
    }
    NetworkCore* carl = nullptr;
    std::string sessionId;
};

TEST_F(DuelScreen, ShowsBothFightersAndTheServersBetsThenCountsAValidBet) {
    engine::Ref<DuelInfoUI> duel = open("bob", "carl", sessionId);
    EXPECT_EQ(textOf(duel->nameA), "bob");
    EXPECT_EQ(textOf(duel->levelA), "7");
    EXPECT_EQ(textOf(duel->levelB), "4");
    EXPECT_EQ(textOf(duel->betsA), "0 VIP Tokens");
    EXPECT_EQ(textOf(duel->betsB), "0 VIP Tokens");
    for (game::CharacterSettingsModel* preview : {duel->previewA.get(), duel->previewB.get()}) {
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(preview->gameObject().activeSelf());
        EXPECT_EQ(preview->gameObject().layer(), engine.layers().nameToLayer("ui"));
    }
    // Bob's saved state has one equipped entry, so exactly one item must arrive on side A.
    ASSERT_EQ(duel->previewA->equippedItems.size(), 1u);

    duel->onBetClicked2();
    game::InputAndPreviewListItem* input = bettingInput();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(topList()->titleLabel->text(), game::MessageUI::translate("bettingLabel"));
    struct Case {
        const char* typed;
        bool refused;
    };
    // "99" and "ten" bring the minimum message, while blank input is ignored silently. Boxes are
    // closed each round so that one case's message cannot count for the next.
    for (const Case& c : {Case{"99", true}, Case{"ten", true}, Case{"   ", false}, Case{"", false}}) {
        input->input->setText(c.typed);
        topList()->onActionClicked();
        EXPECT_EQ(shownMessages(), c.refused ? "duelBettingMinAmount|" : "") << c.typed;
        closeMessages();
        EXPECT_NE(topList(), nullptr) << "the dialogue stays";
    }
    EXPECT_EQ(received(NetworkCore::ACTION_PLACE_DUEL_BET), 0u);

    // The spaces are trimmed: 250 reaches the server, and alice's 1000 falls to 750.
    input->input->setText(" 250 ");
    topList()->onActionClicked();
    EXPECT_TRUE(pumpUntil([&] { return textOf(duel->betsB) == "250 VIP Tokens"; }));
    EXPECT_EQ(current(), duel.get());
    const auto bets = server->received(NetworkCore::ACTION_PLACE_DUEL_BET);
    ASSERT_EQ(bets.size(), 1u);
    EXPECT_EQ(*bets[0].getText("bettingOn"), "carl");
    EXPECT_EQ(bets[0].getInt("amount"), 250);
    EXPECT_EQ(records::money(server->store(), "alice", "VIPs"), 750);
}

// Carl exists with level 4, yet his side stays empty too: a missing first fighter ends the loading
// before side B.
TEST_F(DuelScreen, AGoneAccountStopsAtSideA) {
    engine::Ref<DuelInfoUI> duel = open("nobody", "carl", sessionId);
    EXPECT_EQ(textOf(duel->nameA), "nobody (Deleted)");
    EXPECT_FALSE(duel->previewA->gameObject().activeSelf());
    EXPECT_FALSE(duel->previewB->gameObject().activeSelf());
    EXPECT_EQ(textOf(duel->levelB), "");
}

TEST_F(DuelScreen, WatchingTravelsIntoTheRinksRoomAndAnOverDuelOnlySays) {
    engine::Ref<DuelInfoUI> over = open("bob", "carl", "no-such-duel");
    over->onWatchClicked();
    EXPECT_TRUE(pumpUntil([&] { return !shownMessages().empty(); }));
    EXPECT_EQ(shownMessages(), "duelOver|");
    EXPECT_FALSE(player->pendingTravel().has_value());
    closeMessages();
    over->setInputable(true);
    // The first screen is closed before open() runs again, so that findOrCreate does not find the
    // one set to the ended duel.
    over->closeAndReOpenPreviousUI();
    frames();

    engine::Ref<DuelInfoUI> duel = open("bob", "carl", sessionId);
    duel->onWatchClicked();
    EXPECT_TRUE(pumpUntil([&] { return player->pendingTravel().has_value(); }));
    EXPECT_EQ(*player->pendingTravel(), "FightRink");
    EXPECT_EQ(game::GameStart::onlineMap, "FightRink");
    EXPECT_EQ(player->expliciteRoomNameToGoTo, "FightRink_bob_carl");
    frames();
    // The handle turns false once the screen's object is gone, which takes the frames run just
    // before.
    EXPECT_FALSE(duel);
}

TEST(DuelRoomNames, OnlyPlainNames) {
    for (const char* ok : {"FightRink_bob_carl", "FightRink_Mr. T_x-1"}) EXPECT_TRUE(DuelInfoUI::isPlainRoomName(ok)) << ok;
    for (const char* bad : {"", "../etc", "a/b", "[FF0000]x", "a\nb"}) EXPECT_FALSE(DuelInfoUI::isPlainRoomName(bad)) << bad;
    // Every character here is allowed, so only the length of 101 can cause the refusal.
    EXPECT_FALSE(DuelInfoUI::isPlainRoomName(std::string(101, 'a')));
}

} // namespace
