// Story quests, player-made quests and daily goals.

#include "net/NetworkCore.h"
#include "net/RequestObject.h"

#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"
#include "quests/GoalButton.h"
#include "quests/goals/GoalScreens.h"
#include "services/PlatformServices.h"

namespace game {

namespace {

// Shapes the quest lists only; the server decides from its own records what an administrator may see.
bool isAdmin() {
    // Two separate levels count as administrator, not a range between them. Without a player the
    // answer is no.
    const PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    return player && (player->adminLevel == -1 || player->adminLevel == -5);
}

// The goal chain ended without an answer: input must not stay blocked.
void reopenInputGate() { ZELUtil::inputable = true; }

// The quest moderation requests name a quest by its level and id.
RequestBuild levelAndId(std::int16_t code, std::int32_t level, std::int32_t id) {
    return building(code, [level, id](gs::Object& o) { o.putInt("level", level).putInt("id", id); });
}

} // namespace

void NetworkFeatures::getQuest(std::string sceneName, std::string track, ResponseCallback callback) {
    // A plain read, so it is not marked Applies::Once. The requests in this file that start,
    // submit, approve, delete, reward or give up something are marked, because their repetitions
    // must not take effect twice.
    requestWithResend(trackedCall(building(NetworkCore::ACTION_GET_QUEST,
                                           [sceneName, track](gs::Object& o) {
                                               o.putText("scene", sceneName).putText("track", track);
                                           }),
                                  std::move(callback)));
}

void NetworkFeatures::startQuest(std::string id) {
    // No callback is given, so the caller is not told how the start went.
    TrackedCall call = trackedCall(building(NetworkCore::ACTION_START_QUEST, [id](gs::Object& o) { o.putText("id", id); }),
                                   {}, Applies::Once);
    call.onlyLoggedIn = true;
    requestWithResend(std::move(call));
}

void NetworkFeatures::getQuestReward(std::string quest, ResponseCallback callback) {
    requestWithResend(trackedCall(building(NetworkCore::ACTION_GET_QUEST_REWARD,
                                           [quest](gs::Object& o) { o.putText("quest", quest); }),
                                  std::move(callback), Applies::Once));
}

void NetworkFeatures::requestQuests(bool approved, std::int32_t level, std::int32_t startingId,
                                    std::int32_t startingIdOfficial, ResponseCallback callback) {
    // Both lists take the same fields and differ only in the action code.
    const std::int16_t code = approved ? NetworkCore::ACTION_GET_APPROVED_QUESTS : NetworkCore::ACTION_GET_UNAPPROVED_QUESTS;
    requestWithResend(trackedCall(building(code,
                                           [=](gs::Object& o) {
                                               // The values are copied into the builder, but
                                               // isAdmin() is called each time it runs, so a
                                               // repetition carries the level the player has by
                                               // then. The official list's starting id travels as
                                               // "startingId2".
                                               o.putInt("level", level)
                                                   .putInt("startingId", startingId)
                                                   .putInt("startingId2", startingIdOfficial)
                                                   .putBool("isAdmin", isAdmin());
                                           }),
                                  std::move(callback)));
}

void NetworkFeatures::submitQuest(bool isOfficial, std::string questName, std::string storyText, std::string location,
                                  std::int32_t level, std::int32_t boyCount, std::int32_t girlCount,
                                  std::int32_t zombieCount, std::int32_t manCount, std::int32_t womanCount,
                                  std::string characterSettings, ResponseCallback callback) {
    TrackedCall call = trackedCall(building(NetworkCore::ACTION_SUBMIT_QUEST,
                                            [=](gs::Object& o) {
                                                o.putBool("isOfficial", isOfficial)
                                                    .putText("questName", questName)
                                                    .putText("storyText", storyText)
                                                    .putText("location", location)
                                                    .putInt("level", level)
                                                    .putInt("boyCount", boyCount)
                                                    .putInt("girlCount", girlCount)
                                                    .putInt("zombieCount", zombieCount)
                                                    .putInt("manCount", manCount)
                                                    .putInt("womanCount", womanCount)
                                                    .putText("characterSettings", characterSettings);
                                            }),
                                   std::move(callback), Applies::Once);
    // Runs when an answer arrives and does not look at its content, so the event records an
    // answered submission rather than an accepted one. The name is joined without a separator,
    // giving "submitQuestofficial" or "submitQuestuser".
    call.onAnswer = [isOfficial](const gs::Object&) {
        PlatformServices::logEvent(std::string("submitQuest") + (isOfficial ? "official" : "user"));
    };
    requestWithResend(std::move(call));
}

void NetworkFeatures::checkQuestName(std::string questName, ResponseCallback callback) {
    simpleRequest(NetworkCore::ACTION_CHECK_QUEST_NAME, std::make_pair(std::string("questName"), std::move(questName)),
                  std::move(callback), false);
}

void NetworkFeatures::approveQuest(std::int32_t level, std::int32_t id, ResponseCallback callback) {
    TrackedCall call = trackedCall(levelAndId(NetworkCore::ACTION_APPROVE_QUEST, level, id), std::move(callback),
                                   Applies::Once);
    call.onAnswer = [](const gs::Object&) { PlatformServices::logEvent("approveQuest"); };
    requestWithResend(std::move(call));
}

void NetworkFeatures::deleteQuest(bool isOfficial, std::int32_t level, std::int32_t id, ResponseCallback callback) {
    // Does not use levelAndId, since this message must also say whether the quest is an official
    // one.
    requestWithResend(trackedCall(building(NetworkCore::ACTION_DELETE_QUEST,
                                           [isOfficial, level, id](gs::Object& o) {
                                               o.putBool("isOfficial", isOfficial).putInt("level", level).putInt("id", id);
                                           }),
                                  std::move(callback), Applies::Once));
}

void NetworkFeatures::markJunkQuest(std::int32_t level, std::int32_t id, ResponseCallback callback) {
    TrackedCall call = trackedCall(levelAndId(NetworkCore::ACTION_MARK_JUNK_QUEST, level, id), std::move(callback),
                                   Applies::Once);
    call.onAnswer = [](const gs::Object&) { PlatformServices::logEvent("markJunkQuest"); };
    requestWithResend(std::move(call));
}

// Missing fields leave the defaults in place instead of failing, and a missing id becomes 0. Both
// callers therefore test for "id" first, as the result alone cannot show that no goal came. The
// two reward lists are read independently and their lengths are not compared.
GoalInfo NetworkFeatures::readGoal(const gs::Object& answer, bool started) {
    GoalInfo goal;
    goal.id = answer.getInt("id").value_or(0);
    if (const std::string* t = answer.getText("title")) goal.title = *t;
    if (const std::string* d = answer.getText("desc")) goal.desc = *d;
    if (const auto* r = answer.getTextArray("rewardList")) goal.rewardList = *r;
    if (const auto* c = answer.getIntArray("rewardCountList")) goal.rewardCountList = *c;
    // Progress and target value are read only for a goal already under way; for one merely on
    // offer they keep their defaults.
    if (started) {
        goal.progress = answer.getInteger("progress").value_or(0);
        goal.goalValue = answer.getInteger("goalValue").value_or(0);
    }
    return goal;
}

namespace {

// Opens the goal screen now, or leaves it waiting behind the highlighted button once a screen was shown.
// The action says whether a screen opened; only then does a later unforced answer wait for the click.
void offerGoalAction(bool& goalScreenShown, bool isForceUI, std::function<bool()> action) {
    GoalButton* button = GoalButton::goalButton.get();
    // The first unforced offer opens at once, and if a screen really opened, the next unforced one
    // waits behind the button. A forced offer opens in either case. Without a button, a waiting
    // offer is simply let go.
    if (!isForceUI && goalScreenShown) {
        if (button) {
            // The result of the action is ignored here because goalScreenShown is already true on
            // this path.
            button->action = [action] { action(); };
            button->setVisible(true, true);
        }
        return;
    }
    // Drops an offer still waiting behind the button, so a later click cannot open a goal that
    // this one has replaced.
    if (button) button->action = nullptr;
    // goalScreenShown refers to the caller's variable, so the change lasts beyond this call. An
    // action that opened nothing leaves it alone, and the next unforced offer may try again.
    if (action()) goalScreenShown = true;
}

} // namespace

// Asks for the started goal first and turns to the first page of available goals only when the
// answer holds no id.
void NetworkFeatures::getGoal(bool isForceUI) {
    if (!NetworkCore::isLoggedIn) return;
    // Closed only after the login check, so a call made while logged out leaves input untouched.
    // getStartedGoal sets the hooks that open it again on an answer, a drop or a time-out.
    ZELUtil::inputable = false;
    getStartedGoal([this, isForceUI](bool timedOut, const gs::Object* answer) {
        if (timedOut || !answer) {
            reopenInputGate();
            return;
        }
        if (!answer->contains("id")) {
            getAvailableGoal(0, false);
            return;
        }
        GoalInfo goal = readGoal(*answer, true);
        // The goal is copied into the action, which may run much later, on a click, when the
        // answer is gone.
        offerGoalAction(goalScreenShown, isForceUI, [goal] { return openStartedGoal(goal); });
    });
}

// Opens the input gate on every ending it hooks but does not close it; closing is up to the
// caller, as getGoal does.
void NetworkFeatures::getStartedGoal(ResponseCallback callback) {
    TrackedCall call = trackedCall(building(NetworkCore::ACTION_GET_STARTED_GOAL), std::move(callback));
    call.onlyLoggedIn = true;
    call.onAnswer = [](const gs::Object&) { ZELUtil::inputable = true; };
    call.onDropped = reopenInputGate;
    // The player is not held up while the server is slow: the request keeps repeating behind open input.
    call.onTimedOut = reopenInputGate;
    requestWithResend(std::move(call));
}

// Closes the input gate itself, and the three hooks below reopen it. Leaving one out could keep
// the player locked out of input after that outcome.
void NetworkFeatures::getAvailableGoal(std::int32_t page, bool isForceUI) {
    if (!NetworkCore::isLoggedIn) return;
    ZELUtil::inputable = false;
    TrackedCall call = trackedCall(building(NetworkCore::ACTION_GET_NEW_GOAL, [page](gs::Object& o) { o.putInt("index", page); }));
    call.onlyLoggedIn = true;
    call.onDropped = reopenInputGate;
    call.onTimedOut = reopenInputGate;
    call.onAnswer = [this, isForceUI](const gs::Object& answer) {
        // Opened before the content is examined, so the early return for an answer without a goal
        // does not leave input closed.
        ZELUtil::inputable = true;
        if (!answer.contains("id")) {
            // No goal is on offer, so the button is hidden, if there is one.
            if (GoalButton* button = GoalButton::goalButton.get()) button->setVisible(false, false);
            return;
        }
        GoalInfo goal = readGoal(answer, false);
        // Shares goalScreenShown with getGoal, so a screen opened for a started goal also makes a
        // later unforced offer of a new one wait behind the button.
        offerGoalAction(goalScreenShown, isForceUI, [goal] { return openAvailableGoal(goal); });
    };
    requestWithResend(std::move(call));
}

void NetworkFeatures::startGoal(std::int32_t id) {
    // Like giveUpGoal below, marked to apply once and limited to a logged-in player. It has no
    // callback, and the goal screens are not refreshed from here.
    TrackedCall call = trackedCall(building(NetworkCore::ACTION_START_GOAL, [id](gs::Object& o) { o.putInt("id", id); }),
                                   {}, Applies::Once);
    call.onlyLoggedIn = true;
    requestWithResend(std::move(call));
}

void NetworkFeatures::giveUpGoal() {
    TrackedCall call = trackedCall(building(NetworkCore::ACTION_GIVEUP_GOAL),
                                   [this](bool timedOut, const gs::Object* answer) { onGiveUpGoalAnswer(timedOut, answer); },
                                   Applies::Once);
    call.onlyLoggedIn = true;
    requestWithResend(std::move(call));
}

// The repetition on time-out is the shape's; the answer itself needs nothing here.
void NetworkFeatures::onGiveUpGoalAnswer(bool, const gs::Object*) {}

} // namespace game
