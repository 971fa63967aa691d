// Story quests, player-made quests and daily goals.

#include "net/NetworkCore.h"

#include "core/ZELUtil.h"
#include "engine/Log.h"
#include "player/PlayerAttackComponent.h"
#include "quests/GoalButton.h"
#include "services/PlatformServices.h"

namespace game {

namespace {

using Built = std::optional<gs::Object>;

gs::Object withCode(std::int16_t code) {
    gs::Object o;
    o.putShort("a", code);
    return o;
}

// Shapes the quest lists only; the server decides from its own records what an administrator may see.
bool isAdmin() {
    const PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    return player && (player->adminLevel == -1 || player->adminLevel == -5);
}

// The goal chain ended without an answer: input must not stay blocked.
void reopenInputGate() { ZELUtil::inputable = true; }

} // namespace

void NetworkFeatures::getQuest(std::string sceneName, std::string track, ResponseCallback callback) {
    TrackedCall call;
    call.build = [sceneName, track]() -> Built {
        gs::Object o = withCode(NetworkCore::ACTION_GET_QUEST);
        o.putText("scene", sceneName).putText("track", track);
        return o;
    };
    call.callback = std::move(callback);
    requestWithResend(std::move(call));
}

void NetworkFeatures::startQuest(std::string id) {
    TrackedCall call;
    call.build = [id]() -> Built {
        gs::Object o = withCode(NetworkCore::ACTION_START_QUEST);
        o.putText("id", id);
        return o;
    };
    call.onlyLoggedIn = true;
    call.appliesOnce = true;
    requestWithResend(std::move(call));
}

void NetworkFeatures::getQuestReward(std::string quest, ResponseCallback callback) {
    TrackedCall call;
    call.build = [quest]() -> Built {
        gs::Object o = withCode(NetworkCore::ACTION_GET_QUEST_REWARD);
        o.putText("quest", quest);
        return o;
    };
    call.callback = std::move(callback);
    call.appliesOnce = true;
    requestWithResend(std::move(call));
}

void NetworkFeatures::requestQuests(bool approved, std::int32_t level, std::int32_t startingId,
                                    std::int32_t startingIdOfficial, ResponseCallback callback) {
    TrackedCall call;
    call.build = [=]() -> Built {
        gs::Object o = withCode(approved ? NetworkCore::ACTION_GET_APPROVED_QUESTS : NetworkCore::ACTION_GET_UNAPPROVED_QUESTS);
        o.putInt("level", level).putInt("startingId", startingId).putInt("startingId2", startingIdOfficial).putBool("isAdmin", isAdmin());
        return o;
    };
    call.callback = std::move(callback);
    requestWithResend(std::move(call));
}

void NetworkFeatures::submitQuest(bool isOfficial, std::string questName, std::string storyText, std::string location,
                                  std::int32_t level, std::int32_t boyCount, std::int32_t girlCount,
                                  std::int32_t zombieCount, std::int32_t manCount, std::int32_t womanCount,
                                  std::string characterSettings, ResponseCallback callback) {
    TrackedCall call;
    call.build = [=]() -> Built {
        gs::Object o = withCode(NetworkCore::ACTION_SUBMIT_QUEST);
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
        return o;
    };
    call.onAnswer = [isOfficial](const gs::Object&) {
        PlatformServices::logEvent(std::string("submitQuest") + (isOfficial ? "official" : "user"));
    };
    call.callback = std::move(callback);
    call.appliesOnce = true;
    requestWithResend(std::move(call));
}

void NetworkFeatures::checkQuestName(std::string questName, ResponseCallback callback) {
    simpleRequest(NetworkCore::ACTION_CHECK_QUEST_NAME, std::make_pair(std::string("questName"), std::move(questName)),
                  std::move(callback), false);
}

void NetworkFeatures::approveQuest(std::int32_t level, std::int32_t id, ResponseCallback callback) {
    TrackedCall call;
    call.build = [level, id]() -> Built {
        gs::Object o = withCode(NetworkCore::ACTION_APPROVE_QUEST);
        o.putInt("level", level).putInt("id", id);
        return o;
    };
    call.onAnswer = [](const gs::Object&) { PlatformServices::logEvent("approveQuest"); };
    call.callback = std::move(callback);
    call.appliesOnce = true;
    requestWithResend(std::move(call));
}

void NetworkFeatures::deleteQuest(bool isOfficial, std::int32_t level, std::int32_t id, ResponseCallback callback) {
    TrackedCall call;
    call.build = [isOfficial, level, id]() -> Built {
        gs::Object o = withCode(NetworkCore::ACTION_DELETE_QUEST);
        o.putBool("isOfficial", isOfficial).putInt("level", level).putInt("id", id);
        return o;
    };
    call.callback = std::move(callback);
    call.appliesOnce = true;
    requestWithResend(std::move(call));
}

void NetworkFeatures::markJunkQuest(std::int32_t level, std::int32_t id, ResponseCallback callback) {
    TrackedCall call;
    call.build = [level, id]() -> Built {
        gs::Object o = withCode(NetworkCore::ACTION_MARK_JUNK_QUEST);
        o.putInt("level", level).putInt("id", id);
        return o;
    };
    call.onAnswer = [](const gs::Object&) { PlatformServices::logEvent("markJunkQuest"); };
    call.callback = std::move(callback);
    call.appliesOnce = true;
    requestWithResend(std::move(call));
}

GoalInfo NetworkFeatures::readGoal(const gs::Object& answer, bool started) {
    GoalInfo goal;
    goal.id = answer.getInt("id").value_or(0);
    if (const std::string* t = answer.getText("title")) goal.title = *t;
    if (const std::string* d = answer.getText("desc")) goal.desc = *d;
    if (const auto* r = answer.getTextArray("rewardList")) goal.rewardList = *r;
    if (const auto* c = answer.getIntArray("rewardCountList")) goal.rewardCountList = *c;
    if (started) {
        goal.progress = answer.getInteger("progress").value_or(0);
        goal.goalValue = answer.getInteger("goalValue").value_or(0);
    }
    return goal;
}

namespace {

// Opens the goal screen now, or leaves it waiting behind the highlighted button once a screen was shown.
void offerGoalAction(bool& goalScreenShown, bool isForceUI, std::function<void()> action) {
    GoalButton* button = GoalButton::goalButton.get();
    if (!isForceUI && goalScreenShown) {
        if (button) {
            button->action = std::move(action);
            button->setVisible(true, true);
        }
        return;
    }
    if (button) button->action = nullptr;
    action();
    goalScreenShown = true;
}

} // namespace

void NetworkFeatures::getGoal(bool isForceUI) {
    if (!NetworkCore::isLoggedIn) return;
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
        offerGoalAction(goalScreenShown, isForceUI, [goal] {
            if (services.openStartedGoal) services.openStartedGoal(goal);
        });
    });
}

void NetworkFeatures::getStartedGoal(ResponseCallback callback) {
    TrackedCall call;
    call.build = []() -> Built { return withCode(NetworkCore::ACTION_GET_STARTED_GOAL); };
    call.onlyLoggedIn = true;
    call.onAnswer = [](const gs::Object&) { ZELUtil::inputable = true; };
    call.onDropped = reopenInputGate;
    call.callback = std::move(callback);
    requestWithResend(std::move(call));
}

void NetworkFeatures::getAvailableGoal(std::int32_t page, bool isForceUI) {
    if (!NetworkCore::isLoggedIn) return;
    ZELUtil::inputable = false;
    TrackedCall call;
    call.build = [page]() -> Built {
        gs::Object o = withCode(NetworkCore::ACTION_GET_NEW_GOAL);
        o.putInt("index", page);
        return o;
    };
    call.onlyLoggedIn = true;
    call.onDropped = reopenInputGate;
    call.onAnswer = [this, isForceUI](const gs::Object& answer) {
        ZELUtil::inputable = true;
        if (!answer.contains("id")) {
            if (GoalButton* button = GoalButton::goalButton.get()) button->setVisible(false, false);
            return;
        }
        GoalInfo goal = readGoal(answer, false);
        offerGoalAction(goalScreenShown, isForceUI, [goal] {
            if (services.openAvailableGoal) services.openAvailableGoal(goal);
        });
    };
    requestWithResend(std::move(call));
}

void NetworkFeatures::startGoal(std::int32_t id) {
    TrackedCall call;
    call.build = [id]() -> Built {
        gs::Object o = withCode(NetworkCore::ACTION_START_GOAL);
        o.putInt("id", id);
        return o;
    };
    call.onlyLoggedIn = true;
    call.appliesOnce = true;
    requestWithResend(std::move(call));
}

void NetworkFeatures::giveUpGoal() {
    TrackedCall call;
    call.build = []() -> Built { return withCode(NetworkCore::ACTION_GIVEUP_GOAL); };
    call.onlyLoggedIn = true;
    call.appliesOnce = true;
    call.callback = [this](bool timedOut, const gs::Object* answer) { onGiveUpGoalAnswer(timedOut, answer); };
    requestWithResend(std::move(call));
}

// The repetition on time-out is the shape's; the answer itself needs nothing here.
void NetworkFeatures::onGiveUpGoalAnswer(bool, const gs::Object*) {}

} // namespace game
