// The referrer question a new player answers, on the stand-in server: an unknown name keeps it open, a known
// one becomes the referrer and gets a friend request, blanks skip it. Also the equipment another client sees.

#include "TwoPlayersFixture.h"

#include "player/PlayerAttackComponent.h"
#include "ui/GenericListUI.h"
#include "ui/LabelListItem.h"
#include "ui/MessageUI.h"
#include "items/ItemSerializer.h"

#include "gameserver_server/FeatureHandlers.h"

#include <ui/Controls.h>

#include <gmock/gmock.h>

namespace {

using game::GenericListUI;
using game::InputAndPreviewListItem;
using game::NetworkCore;
using game::PlayerAttackComponent;
using testsupport::CallbackLog;

class Referrer : public socialtest::TwoPlayers {
protected:
    GenericListUI* ask() {
        player->askForReferrer([this] { ++done; });
        pump(3);
        auto* list = engine.findObjectsOfType<GenericListUI>().empty() ? nullptr : engine.findObjectsOfType<GenericListUI>()[0];
        return list;
    }
    void pump(int frames) {
        for (int i = 0; i < frames; ++i) engine.step(0.02);
    }
    void answer(GenericListUI& list, const std::string& name) {
        auto rows = engine.findObjectsOfType<InputAndPreviewListItem>();
        ASSERT_EQ(rows.size(), 1u);
        rows[0]->input->setText(name);
        list.onActionClicked();
    }
    bool listOpen() {
        for (GenericListUI* l : engine.findObjectsOfType<GenericListUI>())
            if (!l->destroyed && !l->closed) return true;
        return false;
    }
    int done = 0;
};

TEST_F(Referrer, AnUnknownNameKeepsTheQuestionOpenAndAKnownOneSendsAFriendRequest) {
    GenericListUI* list = ask();
    ASSERT_NE(list, nullptr);
    answer(*list, "  noSuchPlayer ");
    EXPECT_FALSE(list->isInputable());
    // The server knows no such player: a blocking "noSuchPlayer" over the question, which stays open.
    game::MessageUI* box = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (game::MessageUI* m : engine.findObjectsOfType<game::MessageUI>())
            if (m->messages == std::vector<std::string>{"noSuchPlayer"}) box = m;
        return box != nullptr;
    }));
    for (int i = 0; i < 60; ++i) engine.step(0.02);   // the box takes its OK after a second
    box->clickedOK();
    ASSERT_TRUE(pumpUntil([&] { return list->isInputable(); }));
    EXPECT_TRUE(listOpen());
    EXPECT_EQ(done, 0);
    EXPECT_EQ(player->referrer, "");

    answer(*list, " bob ");
    ASSERT_TRUE(pumpUntil([&] { return done == 1; }));
    EXPECT_EQ(player->referrer, "bob");
    pump(3);
    EXPECT_FALSE(listOpen());
    // The request waits on the server: bob can accept it.
    CallbackLog accepted;
    bob->sendFriendRequestAccepted("alice", accepted.callback());
    ASSERT_TRUE(pumpUntil([&] { return !accepted.calls.empty(); }));
    ASSERT_NE(accepted.calls[0].answer, std::nullopt);
    EXPECT_EQ(accepted.calls[0].answer->getBool("status"), true);
}

TEST_F(Referrer, BlanksOrTheCloseButtonSkipTheQuestion) {
    GenericListUI* list = ask();
    ASSERT_NE(list, nullptr);
    answer(*list, "   ");
    pump(3);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(listOpen());
    EXPECT_EQ(player->referrer, "");

    list = ask();
    ASSERT_NE(list, nullptr);
    list->onCloseClicked();
    pump(3);
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(listOpen());
}

TEST_F(Referrer, TheEquipmentIsSeenByAnotherClient) {
    player->publishEquipment();
    const gs::Value* eq = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        gs::RoomPtr room = bob->client ? bob->client->lastJoinedRoom() : nullptr;
        gs::UserPtr other = room ? room->userByName("alice") : nullptr;
        eq = other ? other->getVariable("eq") : nullptr;
        return eq != nullptr;
    }));
    const gs::Object* record = eq->as<gs::Object>();
    ASSERT_NE(record, nullptr);
    const auto* texts = record->getTextArray("eq");
    ASSERT_NE(texts, nullptr);
    ASSERT_EQ(texts->size(), 2u);
    EXPECT_EQ((*texts)[0], "");   // nothing worn: no names, and an empty record
    game::ItemSerializer parsed;
    EXPECT_TRUE(parsed.fromJson((*texts)[1]));
}

} // namespace
