// The members that do more than one request, the goal chain, and the server's checks of what clients claim.

#include "FeatureFixture.h"

#include "quests/GoalButton.h"
#include "quests/goals/GoalScreens.h"
#include "ui/ConfirmationUI.h"
#include "ui/ZELText.h"

namespace features_test {
namespace {

using servers::game::Script;
namespace records = servers::game::records;

// Checks request members with behaviour of their own, the goal screens, and the server's refusal
// to believe what a client claims. Tests call the hub or send raw messages, let the loopback
// server answer from seeded records or a script, then compare what the server received with what
// the callbacks heard. Two fixtures divide the work: one seeds money, prices and items, the other
// adds a goal button and looks up goal screens. Waiting for the callback and then flushing matters
// wherever a test claims that nothing more arrived.
class QuirksTest : public FeatureFixture {
protected:
    // The numbers carry the purchase tests: 100 in money against 30 an apple allows three apples,
    // but not two purchases of two. Bob's hat gives alice a serial she may not sell.
    void seed(servers::game::Store& store) override {
        records::setMoney(store, "alice", "$", 100);
        records::setStoreArticle(store, "Apple", "$", 30);
        records::giveItem(store, "alice", "", "Lamp", 1);  // held without a serial yet
        records::giveItem(store, "bob", "bob,srv1,Hat", "Hat", 1);
    }
};

// One call produces two identical messages, yet the caller hears a single answer. The second call
// is refused as a whole, so the total received stays at two and not four.
TEST_F(QuirksTest, SpawnDataGoesOutTwiceAndTheCallbackRunsOnce) {
    NetworkCore& h = connect();
    CallbackLog cb, refused;
    h.fetchSpawnData("area1", cb.callback());
    h.fetchSpawnData("area1", refused.callback());  // already pending: neither send goes out
    auto sent = waitReceived(NetworkCore::ACTION_FETCH_SPAWN_DATA, 2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].dump(), sent[1].dump());
    EXPECT_EQ(*sent[0].getText("sector"), "area1");  // not online in the main hall, no block
    ASSERT_TRUE(pumpUntil([&] { return !cb.calls.empty(); }));
    // Lets the answer to the second copy arrive too, so a callback that ran twice would be seen in
    // the count below.
    flush();
    ASSERT_EQ(cb.calls.size(), 1u);
    EXPECT_TRUE(cb.calls[0].answer->getTextArray("list"));
    EXPECT_EQ(received(NetworkCore::ACTION_FETCH_SPAWN_DATA).size(), 2u);
    EXPECT_TRUE(refused.calls.empty());  // spawn data changes nothing: a refusal is not told
}

TEST_F(QuirksTest, AttackAnnouncementsAreLimitedToOnePerThreeTenthsOfASecond) {
    NetworkCore& h = connect();
    advanceGameTime(1.0);
    h.announceAttackedEnemy("bob");
    engine.runFor(0.1, 0.05);
    h.announceAttackedEnemy("bob");
    engine.runFor(0.1, 0.05);
    h.announceAttackedEnemy("bob");
    flush();
    EXPECT_EQ(received(NetworkCore::ACTION_ATTACKED_ENEMY).size(), 1u);
    engine.runFor(0.25, 0.05);
    h.announceAttackedEnemy("bob");
    flush();
    EXPECT_EQ(received(NetworkCore::ACTION_ATTACKED_ENEMY).size(), 2u);
}

TEST_F(QuirksTest, CloneForUserLevelSendsEvenWhilePendingAndNothingWhileLoggedOut) {
    NetworkCore& h = connect();
    // The answer is held back 200 ms so that the first request is still pending when the second is
    // made.
    server->script(NetworkCore::ACTION_SET_ITEM_LEVEL,
                   Script{Script::Mode::Late, {gs::Object().putBool("status", true)}, 200ms});
    auto& outfit = makeItem<game::Outfit>("Tuxedo");
    CallbackLog first, second;
    h.cloneItemForUserLevel(&outfit, first.callback());
    h.cloneItemForUserLevel(&outfit, second.callback());
    waitReceived(NetworkCore::ACTION_SET_ITEM_LEVEL, 2);
    ASSERT_TRUE(pumpUntil([&] { return !first.calls.empty(); }));
    flush();
    EXPECT_EQ(first.calls.size(), 1u);
    // Unlike a second purchase, the second clone request does reach the server, but its caller is
    // not told anything: the one answer goes to the first callback.
    EXPECT_TRUE(second.calls.empty());

    // Being logged out is the one case here that stops this request. It must not be left pending
    // either, or it would go out later.
    NetworkCore::isLoggedIn = false;
    h.cloneItemForUserLevel(&outfit, first.callback());
    EXPECT_FALSE(h.hasPendingRequest(NetworkCore::ACTION_SET_ITEM_LEVEL));
}

TEST_F(QuirksTest, SaleOfAnItemWithBlankSerialSavesAMadeSerialFirstAndTheServerBindsIt) {
    NetworkCore& h = connect();
    auto& player = h.gameObject().addComponent<game::PlayerAttackComponent>();
    game::ZELUtil::cachedPlayer = &player;
    // Three blanks count as no serial. The sale makes one from the player's name, a random version
    // 4 UUID and the item's name, and the server ties it to the lamp that alice was seeded with
    // under an empty serial.
    auto& lamp = makeItem<game::VorlikItem>("Lamp", std::string("   "));
    CallbackLog cb;
    h.sellToStore(&lamp, 1, cb.callback());
    // Checked before any pumping: the serial is on the item as soon as the call returns, not when
    // the server answers.
    ASSERT_TRUE(lamp.sn);
    EXPECT_THAT(*lamp.sn, ::testing::MatchesRegex("alice,[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12},Lamp"));
    ASSERT_TRUE(pumpUntil([&] { return !cb.calls.empty(); }));
    EXPECT_FALSE(received(NetworkCore::ACTION_SAVE_STATE).empty());  // saved before the sale went out
    auto sale = received(NetworkCore::ACTION_SELL_TO_STORE);
    ASSERT_EQ(sale.size(), 1u);
    // The sale must name the serial that was just made; otherwise the server could not match the
    // sale to the item it has bound.
    EXPECT_EQ(*sale[0].getText("itemId"), *lamp.sn);
    EXPECT_EQ(cb.calls[0].answer->getBool("status"), true);

    // A serial that is someone else's is refused, and the caller hears it.
    auto& hat = makeItem<game::VorlikItem>("Hat", std::string("bob,srv1,Hat"));
    CallbackLog refused;
    // The first sale has been answered by now, so this one is not turned away as a second request
    // under a pending code.
    h.sellToStore(&hat, 1, refused.callback());
    ASSERT_TRUE(pumpUntil([&] { return !refused.calls.empty(); }));
    EXPECT_EQ(refused.calls[0].answer->getBool("status"), false);
    EXPECT_EQ(*refused.calls[0].answer->getText("err"), "notOwner");
}

// Raw sends go past the client's own pending check, which lets the same request id reach the
// server twice. Both answers must be equal and show 2 x 30 = 60 paid. Charging twice would need
// 120 of the 100 seeded, so the second answer would have been a refusal.
TEST_F(QuirksTest, ServerAppliesARepeatedRequestIdOnceAndChargesItsOwnPrice) {
    NetworkCore& h = connect();
    std::vector<gs::Object> answers;
    // Collects answers in order of arrival; the indexes below rely on that order matching the
    // order of the sends.
    h.setMessageHandler(NetworkCore::ACTION_BUY_FROM_STORE, [&](const gs::Object& m) { answers.push_back(m); });
    gs::Object buy;
    buy.putShort("a", NetworkCore::ACTION_BUY_FROM_STORE).putText("itemId", "Apple").putInt("count", 2).putLong("rq", 4242);
    ASSERT_TRUE(h.send(buy));
    ASSERT_TRUE(h.send(buy));
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers[0].dump(), answers[1].dump());
    EXPECT_EQ(answers[0].getInt("paid"), 60);
    // 100 - 60 left: a second purchase of two is refused, a new one of one is not.
    buy.putLong("rq", 4243);
    // A new id makes this a purchase of its own: 60 is needed and 40 is left, so it is refused.
    // The one apple after it costs 30 and fits.
    ASSERT_TRUE(h.send(buy));
    buy.putInt("count", 1).putLong("rq", 4244);
    ASSERT_TRUE(h.send(buy));
    ASSERT_TRUE(pumpUntil([&] { return answers.size() == 4; }));
    EXPECT_EQ(*answers[2].getText("err"), "notEnoughMoney");
    EXPECT_EQ(answers[3].getBool("status"), true);
}

TEST_F(QuirksTest, ASecondStateChangingRequestWhileOneIsPendingIsToldItHasNoAnswer) {
    NetworkCore& h = connect();
    CallbackLog first, second;
    h.buyFromStore("Apple", 1, first.callback());
    // A different count from the first call, so the paid amount shows which of the two was carried
    // out: 30 for one apple, where two would be 60.
    h.buyFromStore("Apple", 2, second.callback());  // 75 still pending: not sent
    // Told at once, so a screen blocked for it takes input again; the first goes on to its answer.
    ASSERT_EQ(second.calls.size(), 1u);
    EXPECT_TRUE(second.calls[0].timedOut);
    EXPECT_FALSE(second.calls[0].answer);
    ASSERT_TRUE(pumpUntil([&] { return !first.calls.empty(); }));
    // Gives a late extra answer the chance to reach the second callback, whose count must still be
    // one at the end.
    flush();
    EXPECT_EQ(first.calls[0].answer->getInt("paid"), 30);
    EXPECT_EQ(received(NetworkCore::ACTION_BUY_FROM_STORE).size(), 1u);
    EXPECT_EQ(second.calls.size(), 1u);
}

TEST_F(QuirksTest, ServerGrantsRewardsAndRightsFromItsOwnRecords) {
    NetworkCore& h = connect();
    std::vector<gs::Object> rewards, lists;
    h.setMessageHandler(NetworkCore::ACTION_PICKUP_REWARD, [&](const gs::Object& m) { rewards.push_back(m); });
    h.setMessageHandler(NetworkCore::ACTION_GET_UNAPPROVED_QUESTS, [&](const gs::Object& m) { lists.push_back(m); });
    // Builds a claim by hand with name, count, kind and request id. Each claim needs an id of its
    // own, because the server answers a repeated id with its earlier answer and the second like
    // claim would then prove nothing.
    auto claim = [&](const std::string& name, int count, int kind, std::int64_t rq) {
        gs::Object o;
        o.putShort("a", NetworkCore::ACTION_PICKUP_REWARD).putText("l", name).putInt("l2", count).putInt("l3", kind).putLong("rq", rq);
        ASSERT_TRUE(h.send(o));
    };
    claim("VIP Token", 500, 1, 1);    // the like reward: the server's 15 tokens, whatever was claimed
    claim("VIP Token", 15, 1, 2);     // the same link again: nothing
    claim("VIP Token", 1000, 77, 3);  // an advert reward: what the advert pays, whatever was claimed
    claim("Name Tag", 500, 2, 4);     // not the token: no follow reward, and no advert of a kind it knows
    claim("VIP Token", 15, 2, 5);     // the follow reward is still there
    gs::Object list;
    // The message claims admin rights for itself. The server looks in its own records and answers
    // "notAdmin" in place of a list.
    list.putShort("a", NetworkCore::ACTION_GET_UNAPPROVED_QUESTS).putInt("level", 1).putInt("startingId", 0)
        .putInt("startingId2", 0).putBool("isAdmin", true);
    ASSERT_TRUE(h.send(list));
    ASSERT_TRUE(pumpUntil([&] { return rewards.size() == 5 && lists.size() == 1; }));
    EXPECT_EQ(*rewards[0].getText("l"), "VIP Token");
    EXPECT_EQ(rewards[0].getInt("granted"), 15);
    EXPECT_EQ(rewards[1].getInt("granted"), 0);
    EXPECT_EQ(rewards[2].getInt("granted"), 5);
    EXPECT_EQ(rewards[3].getInt("granted"), 0);
    // The refused Name Tag claim used the follow kind too, but it did not use up the reward: the
    // proper claim still gets its 15.
    EXPECT_EQ(rewards[4].getInt("granted"), 15);
    EXPECT_EQ(*lists[0].getText("err"), "notAdmin");
}

// The client marks the request as an admin's for a player at level -5, so a negative level counts
// here. What the server makes of that mark is its own decision, as the test before shows.
TEST_F(QuirksTest, AdminTestOfTheQuestListFollowsThePlayersLevel) {
    NetworkCore& h = connect();
    auto& player = h.gameObject().addComponent<game::PlayerAttackComponent>();
    game::ZELUtil::cachedPlayer = &player;
    player.adminLevel = -5;
    h.requestQuests(false, 1, 0, 0, nullptr);
    EXPECT_EQ(waitReceived(NetworkCore::ACTION_GET_UNAPPROVED_QUESTS)[0].getBool("isAdmin"), true);
}

// Puts a goal button into the scene and registers it as the shared one, which the goal code
// reaches through a static pointer. The tests then follow a goal from request to screen or button.
class GoalChainTest : public FeatureFixture {
protected:
    void SetUp() override {
        FeatureFixture::SetUp();
        // The screens and their questions need the run's one utility service.
        freshUtilityService();
        auto& object = engine.createObject("GoalButton");
        button = &object.addComponent<game::GoalButton>();
        game::GoalButton::goalButton = button;
    }
    // The goal screen of that class in the scene, if any.
    template <class T>
    T* screen() {
        // The object is found by the class's plain name and then asked for the component. An
        // object of that name without the component therefore gives null, the same as no object.
        engine::GameObject* o = engine.find(game::simpleClassName<T>());
        return o ? o->getComponent<T>() : nullptr;
    }
    // A started goal as the server would send it: 4 of 10 done, with names and counts of rewards
    // in two lists that match by position, here two apples.
    static gs::Object startedGoal(std::int32_t id) {
        gs::Object goal;
        goal.putInt("id", id).putText("title", "t").putText("desc", "d").putTextArray("rewardList", {"Apple"})
            .putIntArray("rewardCountList", {2}).putLong("progress", 4).putLong("goalValue", 10);
        return goal;
    }
    void TearDown() override {
        FeatureFixture::TearDown();
        // Comes after the base teardown, so the run's shared state is cleared once the fixture's
        // own objects are done with.
        game::ZELUtil::resetRun();
    }
    // Borrowed from the scene object that owns the component; the fixture does not delete it.
    game::GoalButton* button = nullptr;
};

TEST_F(GoalChainTest, FirstAnswerOpensTheScreenLaterOnesWaitBehindTheHighlightedButton) {
    NetworkCore& h = connect();
    server->script(NetworkCore::ACTION_GET_STARTED_GOAL, Script{Script::Mode::Answer, {startedGoal(3)}, {}});
    h.getGoal(false);
    // Input is shut from the request until its answer. Each path has to open it again, or the
    // player would be stuck.
    EXPECT_FALSE(game::ZELUtil::inputable);
    ASSERT_TRUE(pumpUntil([&] { return screen<game::GoalProgressUI>() != nullptr; }));
    game::GoalProgressUI* open = screen<game::GoalProgressUI>();
    EXPECT_TRUE(game::ZELUtil::inputable);
    EXPECT_TRUE(h.goalScreenShown);
    EXPECT_EQ(open->goalId, 3);
    EXPECT_EQ(open->progress, 4);
    EXPECT_EQ(open->rewardCounts, std::vector<std::int32_t>{2});

    server->script(NetworkCore::ACTION_GET_STARTED_GOAL, Script{Script::Mode::Answer, {startedGoal(4)}, {}});
    h.getGoal(false);
    // The second answer is recognised by the action it leaves on the button, since no new screen
    // appears to wait for.
    ASSERT_TRUE(pumpUntil([&] { return static_cast<bool>(button->action); }));
    EXPECT_EQ(open->goalId, 3) << "an unforced answer after the first only waits behind the button";
    EXPECT_TRUE(game::GoalButton::isShown);
    // Copied before the call, so the function being run stays whole even if running it changes the
    // button's own action.
    auto run = button->action;
    run();
    // The pointer taken for goal 3 now shows goal 4: the open screen is filled again and not
    // replaced by another.
    EXPECT_EQ(open->goalId, 4);
}

// Without a goal screen nothing was shown, so the next unforced answer still tries to open one.
TEST_F(GoalChainTest, AnswerThatOpensNoScreenLeavesTheFlagClear) {
    // An empty object takes the name the goal screen is looked up by, so the lookup succeeds and
    // the component is not there. The reference lets the test remove exactly this object later.
    engine::Ref<engine::GameObject> notAScreen(&engine.createObject("GoalProgressUI"));
    NetworkCore& h = connect();
    server->script(NetworkCore::ACTION_GET_STARTED_GOAL, Script{Script::Mode::Answer, {startedGoal(3)}, {}});
    h.getGoal(false);
    // No screen will appear in this case, so the return of input is the sign that the answer was
    // handled.
    ASSERT_TRUE(pumpUntil([&] { return game::ZELUtil::inputable; }));
    flush();
    EXPECT_FALSE(h.goalScreenShown);
    EXPECT_FALSE(button->action);
    // With the name free again, the same unforced request opens the screen. Had the flag been set
    // by the first answer, this one would have waited behind the button.
    engine.destroyImmediate(notAScreen.get());
    h.getGoal(false);
    ASSERT_TRUE(pumpUntil([&] { return screen<game::GoalProgressUI>() != nullptr; }));
    EXPECT_TRUE(h.goalScreenShown);
}

// Without a started goal the client goes on by itself to ask for offers from index 0. An answer
// with no fields stands for an empty offer.
TEST_F(GoalChainTest, NoStartedGoalAsksTheOfferedOnesAndAnEmptyOfferHidesTheButton) {
    NetworkCore& h = connect();
    h.getGoal(true);
    ASSERT_TRUE(pumpUntil([&] { return screen<game::GoalAvailableUI>() != nullptr; }));
    EXPECT_EQ(screen<game::GoalAvailableUI>()->goalId, 1) << "the stand-in offers goal 1 on page 0";
    EXPECT_EQ(waitReceived(NetworkCore::ACTION_GET_NEW_GOAL)[0].getInt("index"), 0);
    EXPECT_TRUE(game::ZELUtil::inputable);
    server->script(NetworkCore::ACTION_GET_NEW_GOAL, Script{Script::Mode::Answer, {gs::Object()}, {}});
    // Shown first, so that the later wait sees the button really go from shown to hidden.
    button->setVisible(true, false);
    h.getAvailableGoal(1, true);
    ASSERT_TRUE(pumpUntil([&] { return !game::GoalButton::isShown; }));
}

// Paging through the stand-in's three offers, starting one, and giving it up through the progress screen.
TEST_F(GoalChainTest, PagingStopsAtTheLastOfferAndGivingUpTakesAllFourAnswers) {
    NetworkCore& h = connect();
    auto& p = h.gameObject().addComponent<game::PlayerAttackComponent>();
    h.player = engine::Ref<game::PlayerAttackComponent>(&p);
    game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(&p);
    h.getGoal(false);
    ASSERT_TRUE(pumpUntil([&] { return screen<game::GoalAvailableUI>() != nullptr; }));
    game::GoalAvailableUI* offer = screen<game::GoalAvailableUI>();
    // Gives the new screen a few frames before the first click.
    advance(0.1, 0.05);
    struct Step {
        const char* click;
        int goalId, pageIndex;
        bool prevShown, nextShown;
    };
    // Each row is a click and the state it must leave, starting from goal 1 on page 0. The rows
    // depend on one another: the third click runs into the end, and the fourth goes back from page
    // 2 and must bring the next button back.
    for (const Step& step : std::vector<Step>{{"nextClicked", 2, 1, true, true},
                                              {"nextClicked", 3, 2, true, true},
                                              {"nextClicked", 3, 2, true, false},  // the last goal again: no more
                                              {"previousClicked", 2, 1, true, true},
                                              {"previousClicked", 1, 0, false, true},
                                              {"previousClicked", 1, 0, false, true}}) {
        SCOPED_TRACE(std::string(step.click) + " to " + std::to_string(step.goalId));
        // Counted before the click, so the wait below is for the request this click causes and not
        // for an older one.
        const std::size_t asked = received(NetworkCore::ACTION_GET_NEW_GOAL).size();
        offer->onMessage(step.click, {});
        // The asked index equals the final page except at the end. There the click from page 2
        // asks for index 3, gets goal 3 again, and the page stays 2: 2 + 1 = 3. On the first page,
        // a click on previous asks for index 0 again.
        ASSERT_EQ(waitReceived(NetworkCore::ACTION_GET_NEW_GOAL, asked + 1).back().getInt("index"), step.pageIndex + (step.goalId == 3 && !step.nextShown));
        ASSERT_TRUE(pumpUntil([&] { return game::ZELUtil::inputable; }));
        flush();
        EXPECT_EQ(offer->goalId, step.goalId);
        EXPECT_EQ(offer->pageIndex, step.pageIndex);
        EXPECT_EQ(offer->prevButton->activeSelf(), step.prevShown);
        EXPECT_EQ(offer->nextButton->activeSelf(), step.nextShown);
        EXPECT_EQ(offer->goalTitleLabel->getText(), "goal" + std::to_string(step.goalId));
    }

    // The table ended on goal 1, so one step forward makes goal 2 the one that is started and
    // later given up.
    offer->onMessage("nextClicked", {});
    ASSERT_TRUE(pumpUntil([&] { return offer->goalId == 2; }));
    offer->onMessage("startClicked", {});
    EXPECT_EQ(waitReceived(NetworkCore::ACTION_START_GOAL)[0].getInt("id"), 2);
    EXPECT_TRUE(game::GoalButton::isShown);
    EXPECT_FALSE(button->isHighlighted());
    // The offer screen takes a moment to close after the start, so its absence is checked half a
    // second later.
    advance(0.5, 0.05);
    EXPECT_EQ(screen<game::GoalAvailableUI>(), nullptr);

    // A tap asks for the started goal, whose screen closes only after four answers.
    h.getGoal(true);
    ASSERT_TRUE(pumpUntil([&] { return screen<game::GoalProgressUI>() != nullptr; }));
    game::GoalProgressUI* started = screen<game::GoalProgressUI>();
    advance(0.1, 0.05);
    EXPECT_EQ(started->goalId, 2);
    EXPECT_EQ(started->progressLabel->getText(), "0 / 10");
    // Finds the question now open. A box already answered may still be in the scene while it
    // closes, so those being destroyed are passed over; otherwise the next answer could go to the
    // old box.
    auto question = [&]() -> game::ConfirmationUI* {
        for (auto* c : engine.findObjectsOfType<game::ConfirmationUI>())
            if (!c->gameObject().isDestroying() && !c->destroyed) return c;
        return nullptr;
    };
    // The assertion leaves just this helper when no box is open, so the test itself runs on to its
    // own checks after such a failure.
    auto answerQuestion = [&](bool yes) {
        advance(1.2, 0.05);  // a box ignores taps for its first second
        game::ConfirmationUI* c = question();
        ASSERT_NE(c, nullptr);
        if (yes) c->clickedOK();
        else c->clickedNo();
        advance(0.1, 0.05);
    };
    // Two yes answers and then a no: the chain ends there, no further question opens and nothing
    // is sent to the server.
    started->onMessage("closeClicked", {});
    answerQuestion(true);
    answerQuestion(true);
    answerQuestion(false);
    EXPECT_EQ(question(), nullptr);
    EXPECT_EQ(screen<game::GoalProgressUI>(), started) << "declining one question keeps the goal";
    flush();
    EXPECT_TRUE(received(NetworkCore::ACTION_GIVEUP_GOAL).empty());

    started->onMessage("closeClicked", {});
    // Starts again from the first question, as the earlier yes answers do not carry over. The
    // constant keeps the loop in step with the number of questions the screen asks.
    for (int i = 0; i < game::GoalProgressUI::GIVE_UP_QUESTIONS; ++i) answerQuestion(true);
    waitReceived(NetworkCore::ACTION_GIVEUP_GOAL);
    ASSERT_TRUE(pumpUntil([&] { return screen<game::GoalAvailableUI>() != nullptr && screen<game::GoalProgressUI>() == nullptr; }));
    EXPECT_EQ(screen<game::GoalAvailableUI>()->goalId, 1) << "the offers again, from the first page";
}

// A slow server gives input back at each time-out while the request keeps repeating.
TEST_F(GoalChainTest, ATimedOutGoalRequestGivesInputBackAndKeepsAsking) {
    NetworkCore& h = connect();
    server->script(NetworkCore::ACTION_GET_STARTED_GOAL, Script{Script::Mode::NoAnswer, {}, {}});
    h.getGoal(false);
    waitReceived(NetworkCore::ACTION_GET_STARTED_GOAL);
    EXPECT_FALSE(game::ZELUtil::inputable);
    // A quarter of a second past the ten-second time-out, so the expiry has surely been reached.
    // The request has gone out a second time, yet input stays open.
    advanceGameTime(10.25);
    EXPECT_TRUE(game::ZELUtil::inputable);
    EXPECT_EQ(waitReceived(NetworkCore::ACTION_GET_STARTED_GOAL, 2).size(), 2u);
    EXPECT_TRUE(h.hasPendingRequest(NetworkCore::ACTION_GET_STARTED_GOAL));
    // Logging out ends the repetition at the next expiry: input is still given back, and the
    // request is no longer pending.
    NetworkCore::isLoggedIn = false;
    advanceGameTime(10.25);
    EXPECT_TRUE(game::ZELUtil::inputable);
    EXPECT_FALSE(h.hasPendingRequest(NetworkCore::ACTION_GET_STARTED_GOAL));
}

} // namespace
} // namespace features_test
