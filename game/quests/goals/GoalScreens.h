#pragma once
// The two goal screens: an offered goal (title, description, turning rewards, paging, start) and the started
// goal with its progress, whose closing gives the goal up after four confirmations. Every view is a server
// answer handed over by the network hub.

#include "ui/AbstractUI.h"

#include <engine/Ref.h>
#include <engine/Schema.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ui { class Text; }

namespace game {

class VorlikItem;
class ZELText;
struct GoalInfo;

class GoalAvailableUI : public AbstractUI {
public:
    static constexpr float REWARD_SECONDS = 4.0f;
    static constexpr float REWARD_CHECK_SECONDS = 0.5f;
    static constexpr const char* PREVIEW_LAYER = "uiItem";

    engine::Ref<ZELText> goalTitleLabel;
    engine::Ref<ZELText> goalDescLabel;
    engine::Ref<ui::Text> countLabel;
    engine::Ref<engine::GameObject> prevButton;
    engine::Ref<engine::GameObject> nextButton;
    bool nextPending = false;
    int pageIndex = 0;
    int goalId = 0;
    int previousGoalId = 0;
    int rewardIndex = 0;
    std::string goalTitle;
    std::string goalDescription;
    std::vector<std::string> rewardNames;
    std::vector<std::int32_t> rewardCounts;
    engine::Ref<VorlikItem> rewardPreview;
    float rewardShownAt = 0;

    void setGoal(int id, const std::string& title, const std::string& description,
                 const std::vector<std::string>& names, const std::vector<std::int32_t>& counts);
    void refresh();
    virtual void onStartClicked();
    void onPreviousClicked();
    void onNextClicked();
    void closeAndReOpenPreviousUI() override;

    void awake() override;
    void start() override;
    void onDestroy() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;

    static void describe(engine::Schema<GoalAvailableUI>& s) { describeScreen(s); }

protected:
    // The close of the offered-goal screen: the base close, the button hidden, the preview gone.
    void closeGoalScreen();
    void startRewardCycle();
    // The names and counts line up: a reward shown is one both arrays hold.
    bool hasReward(int index) const;

private:
    void checkReward();
};

class GoalProgressUI : public GoalAvailableUI {
public:
    static constexpr int GIVE_UP_QUESTIONS = 4;

    engine::Ref<ZELText> progressLabel;
    std::int64_t progress = 0;
    std::int64_t goalValue = 0;

    void setGoal(int id, const std::string& title, const std::string& description,
                 const std::vector<std::string>& names, const std::vector<std::int32_t>& counts,
                 std::int64_t progressSoFar, std::int64_t needed);
    void onStartClicked() override;
    void closeAndReOpenPreviousUI() override;
    void start() override;

    static void describe(engine::Schema<GoalProgressUI>& s) { describeScreen(s); }

private:
    void askGiveUp(int question);
    void giveUp();
    bool isOpenScreen() const;
};

// Opens the screen of a goal answer (the scene's screen object, else one from its template); false when
// there is no screen to open.
bool openStartedGoal(const GoalInfo& goal);
bool openAvailableGoal(const GoalInfo& goal);
// Registers the goal screens and the goal button.
void registerGoalTypes();

} // namespace game
