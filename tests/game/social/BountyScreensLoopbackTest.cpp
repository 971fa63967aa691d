// Placing a bounty and going after one against the stand-in server, which keeps alice's items and bob's
// whereabouts.

#include "PvpScreensFixture.h"

#include "social/BountyPutUI.h"
#include "ui/RichTextTools.h"

namespace {

using game::BountyGetUI;
using game::BountyPutUI;
using game::NetworkCore;
namespace records = servers::game::records;

// Drives the two bounty screens the way a player would, by typing, submitting and confirming, and
// then compares the messages shown with what the server received. BountyScreens seeds the server's
// store and offers helpers that open the placing screen, fill it and submit it; BountyDetails adds
// the screen that shows one bounty. The item string SN is used on both sides, in the server's
// store and on the client's item, and the tests expect it back as itemId in the request. Answers
// arrive over a connection, so the tests pump frames until a message, a position or a pending
// travel appears.
constexpr const char* SN = "alice,sn1,Scrap";

class BountyScreens : public socialtest::PvpScreens {
protected:
    void SetUp() override {
        PvpScreens::SetUp();
        // Both templates must be registered before item() can instantiate them by name. Scrap is a
        // GroupedItem, so it carries a count; Bat is a plain Weapon, so its reward is always one.
        engine.resources().registerTemplate(
            "misc/Scrap", {{"name", "Scrap"},
                           {"components", {{{"type", "GroupedItem"}, {"fields", {{"manualSize", {1, 1, 1}}}}},
                                           {{"type", "MeshRenderer"}},
                                           {{"type", "Rigidbody"}}}}});
        engine.resources().registerTemplate(
            "weapons/Bat", {{"name", "Bat"},
                            {"components", {{{"type", "Weapon"}, {"fields", {{"manualSize", {1, 1, 1}}}}},
                                            {{"type", "MeshRenderer"}},
                                            {{"type", "Rigidbody"}}}}});
        records::giveItem(server->store(), "alice", SN, "Scrap", 3);
        servers::game::records::addAccount(server->store(), "dan");  // known, never online
    }
    // Builds the client's side of an item; the server's record is seeded separately through
    // giveItem. The count is applied only to a GroupedItem and is ignored for a Bat.
    game::VorlikItem* item(const char* name, int count, const char* sn) {
        auto* it = game::ZELUtil::instantiate<game::VorlikItem>(name);
        EXPECT_NE(it, nullptr);
        if (!it) return nullptr;
        it->sn = sn;
        if (auto* stack = dynamic_cast<game::GroupedItem*>(it)) stack->setCount(count);
        return it;
    }
    // Screens are held by handles: a screen that closes itself is gone after the frame.
    engine::Ref<BountyPutUI> placing(game::VorlikItem& reward) {
        engine::Ref<BountyPutUI> screen = game::ZELUtil::findOrCreate<BountyPutUI>();
        EXPECT_NE(screen, nullptr);
        screen->setItem(reward);
        frames();
        EXPECT_TRUE(pumpUntil([&] { return screen->isInputable(); }));
        return screen;
    }
    void type(BountyPutUI& s, const std::string& count, const std::string& target, const std::string& reason) {
        s.countInput->setText(count);
        s.targetInput->setText(target);
        s.reasonInput->setText(reason);
    }
    // Submits and, when asked, confirms; the first message or question shown.
    std::string submit(const engine::Ref<BountyPutUI>& s) {
        s->onSubmitClicked();
        std::string asked = questions();
        if (!asked.empty()) {
            answer(true);
            pumpUntil([&] { return !shownMessages().empty(); });
        }
        std::string told = shownMessages();
        closeMessages();
        frames();
        // A successful placing closes the screen during the frames above, so the handle has to be
        // tested. A screen that stayed is made to take input again for the next case.
        if (s) s->setInputable(true);
        return told;
    }
    // bob's client tells the server where he is.
    void bobIsInTheRoom() {
        bob->client->removeAllEventListeners();
        bob->send(testsupport::request(9999), false);
        flushToServer();
    }
};

TEST_F(BountyScreens, LocalChecksInOrderThenTheServersStatuses) {
    game::VorlikItem* scrap = item("Scrap", 3, SN);
    engine::Ref<BountyPutUI> s = placing(*scrap);
    EXPECT_EQ(s->countInput->text(), "0");
    EXPECT_TRUE(s->countInput->interactable);

    s->reasonInput->setText("he hit me");
    frames(2);
    // The preview puts the typed reason in colour above the item's own info text, and it follows
    // the input field after a couple of frames without a submit.
    EXPECT_EQ(textOf(s->statsValue),
              game::RichTextTools::toRichText("[F5A9BC]he hit me[-]\n\n" + s->displayItem->getInfoText()));

    // shown holds the expected messages, each followed by "|"; an empty string means that nothing
    // may appear.
    struct Case {
        std::string count, target, reason, shown;
    };
    // Each row spoils one field and leaves the others valid. " four " is six characters long but
    // four once trimmed, and is refused, while the five letters of "fives" get as far as the
    // server below. A reason of 501 characters gets the same key as one that is too short. The
    // count of 5 exceeds the stack of 3.
    const std::vector<Case> local = {
        {"x", "bob", "valid reason", ""},                     // no whole number: nothing at all
        {"1", "  ", "valid reason", "noSuchPlayerEasy|"},
        {"1", "bob", " four ", "reasonTooShort|"},
        {"1", "bob", std::string(501, 'a'), "reasonTooShort|"},
        {"1", "bob", "mean [guy]", "alphaNumOnly|"},
        {"1", "bob", "caf\xc3\xa9 fight", "alphaNumOnly|"},
        {"1", "bob", "a real bastard", "noSwearing|"},
        {"5", "bob", "valid reason", "youDontHaveThatManyToStore|"},
        {"0", "bob", "valid reason", "enterCount|"},
    };
    for (const Case& c : local) {
        type(*s, c.count, c.target, c.reason);
        EXPECT_EQ(submit(s), c.shown) << c.count << "/" << c.target << "/" << c.reason.substr(0, 20);
    }
    // None of the nine rows above may have reached the server.
    EXPECT_EQ(received(NetworkCore::ACTION_CREATE_BOUNTY), 0u);

    // These rows pass the screen's own checks, so the key shown comes from the server's answer.
    // "nobody" has no account, while dan has one from SetUp but is not online. The successful row
    // has to stay last, because it closes the screen that the loop is using.
    const std::vector<Case> byServer = {
        {"1", "alice", "fives", "somethingWrong|"},   // oneself
        {"1", "nobody", "fives", "noSuchPlayerEasy|"},
        {"1", "dan", "fives", "userOffline|"},
        {"2", "bob", "valid reason", "bountyCreated|"},
    };
    for (const Case& c : byServer) {
        type(*s, c.count, c.target, c.reason);
        EXPECT_EQ(submit(s), c.shown) << c.target;
        if (c.shown != "bountyCreated|") EXPECT_TRUE(s);
    }
    // Refusals leave the screen open for another try; the accepted bounty has closed it.
    EXPECT_FALSE(s);
    const auto sent = server->received(NetworkCore::ACTION_CREATE_BOUNTY);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(*sent.back().getText("itemId"), SN);
    EXPECT_EQ(sent.back().getInt("count"), 2);

    // The same target again, and more than the server says she has left.
    s = placing(*scrap);
    type(*s, "1", "bob", "valid reason");
    EXPECT_EQ(submit(s), "bountyExists|");
    records::giveItem(server->store(), "alice", SN, "Scrap", 1);
    // dan is the target because bob would give "bountyExists" again. He is still offline, yet the
    // answer is about the amount, so the server looks at the count before it looks at who is
    // online.
    type(*s, "2", "dan", "valid reason");
    EXPECT_EQ(submit(s), "valueTooLow|");
}

// For a reward that is not a stack the count field starts at 1 and is locked, where the Scrap
// screen starts at 0 and can be edited.
TEST_F(BountyScreens, ASingleRewardAlwaysCountsOne) {
    records::giveItem(server->store(), "alice", "alice,sn2,Bat", "Bat", 1);
    game::VorlikItem* bat = item("Bat", 1, "alice,sn2,Bat");
    engine::Ref<BountyPutUI> s = placing(*bat);
    EXPECT_EQ(s->countInput->text(), "1");
    EXPECT_FALSE(s->countInput->interactable);
    type(*s, "1", "bob", "valid reason");
    EXPECT_EQ(submit(s), "bountyCreated|");
    EXPECT_EQ(server->received(NetworkCore::ACTION_CREATE_BOUNTY).back().getInt("count"), 1);
}

// Opens the bounty screen directly with given texts instead of picking a bounty from the server.
// The shown item stays in reward, so a test can compare the labels with that very item.
class BountyDetails : public BountyScreens {
protected:
    engine::Ref<BountyGetUI> details(int count) {
        reward = item("Scrap", count, SN);
        engine::Ref<BountyGetUI> screen = game::ZELUtil::findOrCreate<BountyGetUI>();
        screen->setBounty(reward, "bob", "stole my lunch", "carl", nullptr);
        frames();
        return screen;
    }
    game::VorlikItem* reward = nullptr;
};

TEST_F(BountyDetails, ShowsTheRewardAndGoesWhereTheTargetIs) {
    engine::Ref<BountyGetUI> one = details(1);
    // A single item is shown by its name alone; the count goes in front only for more, as in "7 "
    // plus the name further down.
    EXPECT_EQ(textOf(one->itemValue), reward->getDisplayName());
    EXPECT_EQ(textOf(one->targetValue), "bob");
    EXPECT_EQ(textOf(one->sellerValue), "carl");
    EXPECT_EQ(textOf(one->statsValue),
              game::RichTextTools::toRichText("[F5A9BC]" + game::MessageUI::translate("bountyReason") +
                                              ": stole my lunch[-]\n\n" + reward->getInfoText()));
    one->setInputable(true);
    // The first screen is closed before details() runs again, because findOrCreate could otherwise
    // hand the same one back.
    one->closeAndReOpenPreviousUI();
    frames();

    engine::Ref<BountyGetUI> seven = details(7);
    EXPECT_EQ(textOf(seven->itemValue), "7 " + reward->getDisplayName());

    // No bounty on bob yet: the server's key is shown.
    seven->onSubmitClicked();
    ASSERT_TRUE(pumpUntil([&] { return !shownMessages().empty(); }));
    EXPECT_EQ(shownMessages(), "bountyGone|");
    closeMessages();

    // The server needs the Scrap on record before the placing screen can offer it as a reward.
    // With this bounty in place, going after bob can succeed.
    records::giveItem(server->store(), "alice", SN, "Scrap", 3);
    engine::Ref<BountyPutUI> put = placing(*item("Scrap", 3, SN));
    type(*put, "1", "bob", "valid reason");
    ASSERT_EQ(submit(put), "bountyCreated|");

    bobIsInTheRoom();
    {
        testsupport::CallbackLog where;
        alice->gotoBounty("bob", where.callback());
        ASSERT_TRUE(pumpUntil([&] { return !where.calls.empty(); }));
        // The answer leaves "pos" out until the server has a position for the target, so a client
        // must cope without it.
        EXPECT_FALSE(where.calls[0].answer->contains("pos")) << "bob has not moved yet";
        bob->send(testsupport::request(1).putFloatArray("pos", {3, 4, 5}), false);
        // Bob's move comes on a connection of its own: alice's round trip does not wait for it.
        ASSERT_TRUE(pumpUntil([&] {
            const auto at = server->userPosition("bob");
            return at && (*at)[0] == 3 && (*at)[1] == 4 && (*at)[2] == 5;
        }));
        where.calls.clear();
        // The log was emptied first, so the wait cannot end on the earlier answer and calls[0] is
        // the new one.
        alice->gotoBounty("bob", where.callback());
        ASSERT_TRUE(pumpUntil([&] { return !where.calls.empty(); }));
        const std::vector<float>* pos = where.calls[0].answer->getFloatArray("pos");
        ASSERT_NE(pos, nullptr);
        EXPECT_EQ(*pos, (std::vector<float>{3, 4, 5}));
    }
    seven->setInputable(true);
    // Busy in a fight: the answer comes, and the player stays.
    player->isInClanWar = true;
    seven->onSubmitClicked();
    ASSERT_TRUE(pumpUntil([&] { return !shownMessages().empty(); }));
    EXPECT_EQ(shownMessages(), "cannotLeaveFight|");
    // The fight is checked on the client after the answer has come: the message appears and no
    // travel is queued.
    EXPECT_FALSE(player->pendingTravel().has_value());
    closeMessages();
    player->isInClanWar = false;

    seven->setInputable(true);
    seven->onSubmitClicked();
    // With the flag cleared, the same click queues the travel, and the screen closes itself within
    // the next frames.
    ASSERT_TRUE(pumpUntil([&] { return player->pendingTravel().has_value(); }));
    EXPECT_EQ(*player->pendingTravel(), "BD_HomeBase");
    EXPECT_EQ(player->expliciteRoomNameToGoTo, "BD_HomeBase");
    frames();
    EXPECT_FALSE(seven);
}

TEST_F(BountyDetails, ThePlaceInTheAnswerIsCheckedBeforeTravel) {
    engine::Ref<BountyGetUI> screen = details(1);
    // Builds a successful answer by hand, so that onGotoAnswered can be called directly with
    // places of the test's choosing and no request is sent.
    auto go = [](const char* map, const char* dim) {
        gs::Object a;
        a.putShort("a", 102).putText("status", "1").putText("map", map).putText("dim", dim);
        return a;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In turn: a path in the scene name, an unknown scene, a slash in the room, an empty room, a
    // position with a number that is not finite, one with two numbers instead of three, and one
    // sent as text. A malformed position refuses the whole trip; it is not treated as absent.
    const std::vector<gs::Object> refused = {
        go("../Secret", "room"), go("NoSuchScene", "room"), go("BD_Gym", "a/b"), go("BD_Gym", ""),
        go("OutDoor", "block").putFloatArray("pos", {1, nan, 3}), go("OutDoor", "block").putFloatArray("pos", {1, 2}),
        go("OutDoor", "block").putText("pos", "1,2,3")};
    for (const gs::Object& a : refused) {
        screen->onGotoAnswered(a);
        EXPECT_EQ(shownMessages(), "somethingWrong|");
        // Closing the box makes sure the next answer is judged by its own message.
        closeMessages();
        EXPECT_FALSE(player->pendingTravel().has_value());
    }
    screen->setInputable(true);
    // The well-formed counterpart of the rows above: three finite numbers and a plain room name
    // set the arrival point and the room.
    screen->onGotoAnswered(go("OutDoor", "block7").putFloatArray("pos", {4, 5, 6}));
    ASSERT_TRUE(player->pendingTravel().has_value());
    EXPECT_EQ(game::PlayerAttackComponent::invitedToPos, glm::vec3(4, 5, 6));
    EXPECT_EQ(player->expliciteRoomNameToGoTo, "block7");
}

} // namespace
