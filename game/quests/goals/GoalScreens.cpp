/*
 * Shows a goal sent by the server, on offer or already started, and sends the player's choice back
 * through the player's hub. An opener finds or makes the screen and calls setGoal, which stores
 * the answer and has refresh draw it. Paging asks the hub for another page, and the old and new
 * goal ids are compared to find the last one. A delayed call that renews itself turns the rewards
 * until the screen is closed or gone. The progress screen shares the drawing and the cycle but
 * gives starting and closing another meaning.
 */
#include "quests/goals/GoalScreens.h"

#include "core/ZELUtil.h"
#include "economy/StorePlaceholder.h"
#include "items/ItemSerializer.h"
#include "items/VorlikItem.h"
#include "net/NetworkCore.h"
#include "net/NetworkFeatures.h"
#include "player/PlayerAttackComponent.h"
#include "quests/GoalButton.h"
#include "services/PlatformServices.h"
#include "ui/ZELText.h"

#include <engine/Engine.h>
#include <engine/Transform.h>
#include <ui/Graphics.h>

#include <algorithm>

namespace game {

namespace {

NetworkCore* hub() {
    PlayerAttackComponent* p = ZELUtil::getPlayer(true);
    return p ? p->getNetworkCore() : nullptr;
}

void showGoalButton(bool show, bool highlight) {
    if (GoalButton* b = GoalButton::goalButton.get()) b->setVisible(show, highlight);
}

// The first object of that name below the root, at any depth (the templates lay their widgets out freely).
engine::GameObject* childNamed(engine::GameObject& root, std::string_view name) {
    // Depth first: a child is tested, then its whole subtree, before its next sibling, so among
    // widgets of the same name the first in that order wins. The root's own name is not tested.
    for (engine::Transform* child : root.transform().children()) {
        if (child->gameObject().name() == name) return &child->gameObject();
        if (engine::GameObject* deeper = childNamed(child->gameObject(), name)) return deeper;
    }
    return nullptr;
}

template <class T>
T* componentNamed(engine::GameObject& root, std::string_view name) {
    engine::GameObject* o = childNamed(root, name);
    return o ? o->getComponentInChildren<T>(true) : nullptr;
}

} // namespace

// ---- offered goal

void GoalAvailableUI::awake() {
    AbstractUI::awake();
    goalTitleLabel = componentNamed<ZELText>(gameObject(), "GoalTitle");
    goalDescLabel = componentNamed<ZELText>(gameObject(), "GoalDesc");
    countLabel = componentNamed<ui::Text>(gameObject(), "GoalCount");
    prevButton = childNamed(gameObject(), "GoalPrevButton");
    nextButton = childNamed(gameObject(), "GoalNextButton");
}

void GoalAvailableUI::start() {
    AbstractUI::start();
    PlatformServices::logEvent("GoalAvailableUI");
    refresh();
    startRewardCycle();
}

void GoalAvailableUI::onDestroy() {
    if (VorlikItem* preview = rewardPreview.get()) engine::Engine::current().destroy(&preview->gameObject());
    rewardPreview.reset();
    AbstractUI::onDestroy();
}

// The old id is saved before the new one is written, since refresh tells a new goal from a
// repeated one by comparing them. The data is stored even when refresh returns early, so a call
// made before awake loses nothing: start() refreshes again.
void GoalAvailableUI::setGoal(int id, const std::string& title, const std::string& description,
                              const std::vector<std::string>& names, const std::vector<std::int32_t>& counts) {
    goalTitle = title;
    goalDescription = description;
    rewardNames = names;
    rewardCounts = counts;
    previousGoalId = goalId;
    goalId = id;
    refresh();
}

bool GoalAvailableUI::hasReward(int index) const {
    // Arrays of unequal length come from a faulty answer: no pairing of name and count can be trusted.
    return rewardNames.size() == rewardCounts.size() && index >= 0 && std::size_t(index) < rewardNames.size();
}

void GoalAvailableUI::refresh() {
    if (!goalTitleLabel || !ZELUtil::inputable) return;
    // The two ids are made equal once read, so a later refresh for the same goal, such as a reward
    // turn, keeps the reward index and its clock.
    const int old = previousGoalId;
    previousGoalId = goalId;
    // Settles a next click. Say goal 7 is shown on page 2: the click makes pageIndex 3, and if the
    // answer is goal 7 again, the next button is hidden, pageIndex returns to 2 and the drawn goal
    // stays. If goal 9 comes instead, the step stands and drawing goes on.
    if (nextButton && nextPending) {
        nextPending = false;
        if (goalId == old) {  // the server had no further goal
            nextButton->setActive(false);
            pageIndex = std::max(pageIndex - 1, 0);
            return;
        }
        if (prevButton) prevButton->setActive(true);
    }
    if (prevButton) prevButton->setActive(pageIndex != 0);
    if (goalId != old) {
        rewardShownAt = engine().time();
        rewardIndex = 0;
    }

    // The former model goes before another is made, so the screen owns one preview at most.
    // hasReward guards the index, since the same goal may come again with fewer rewards than the
    // index has reached.
    if (VorlikItem* preview = rewardPreview.get()) engine::Engine::current().destroy(&preview->gameObject());
    rewardPreview.reset();
    VorlikItem* item = hasReward(rewardIndex) ? instantiateItem(rewardNames[std::size_t(rewardIndex)], "goal reward") : nullptr;
    if (item) {
        item->gameObject().setActive(false);  // a model for the placeholder, not a thing in the world
        rewardPreview = item;
    }

    goalTitleLabel->setText(goalTitle);
    if (ZELText* desc = goalDescLabel.get()) desc->setText(goalDescription);
    if (ui::Text* count = countLabel.get()) {
        const std::int32_t n = hasReward(rewardIndex) ? rewardCounts[std::size_t(rewardIndex)] : 0;
        count->setText(n > 1 ? "x" + std::to_string(n) : std::string());
    }
    // All holders are emptied, but only those named as the item's placeholder get the new model,
    // so a reward with another placeholder leaves no old model standing.
    for (StorePlaceholder* holder : gameObject().getComponentsInChildren<StorePlaceholder>(true)) {
        for (engine::Transform* child : holder->transform().children()) engine::Engine::current().destroy(&child->gameObject());
        holder->dontDeleteExtraPlaceHolders = true;
        if (item && holder->gameObject().name() == item->getPlaceholderName())
            StorePlaceholder::createItemPreview(*item, holder->transform(), PREVIEW_LAYER);
    }
}

// Books a single delayed check, and checkReward books the next. The reference reads null once the
// screen is gone, so a closed or destroyed screen ends the chain.
void GoalAvailableUI::startRewardCycle() {
    engine::Ref<GoalAvailableUI> self(this);
    if (ZELUtil* util = ZELUtil::getInstance())
        util->invokeLater([self] { if (GoalAvailableUI* s = self.get(); s && !s->closed) s->checkReward(); },
                          REWARD_CHECK_SECONDS);
}

void GoalAvailableUI::checkReward() {
    // The limit is strict and tested every half second, so a change comes shortly after four
    // seconds. With three rewards the index runs 0, 1, 2, 0; the cycle does not redraw a single
    // reward.
    if (rewardNames.size() > 1 && engine().time() - rewardShownAt > REWARD_SECONDS) {
        rewardIndex = (rewardIndex + 1) % int(rewardNames.size());
        rewardShownAt = engine().time();
        refresh();
    }
    startRewardCycle();
}

void GoalAvailableUI::onStartClicked() {
    if (!isInputable()) return;
    PlatformServices::logEvent("GoalStart");
    PlatformServices::logEvent("GoalStart" + std::to_string(goalId));
    if (NetworkCore* h = hub()) h->startGoal(goalId);
    // The base close is named outright, so the virtual close, which hides the goal button, is not
    // run; a started goal leaves the button showing.
    AbstractUI::closeAndReOpenPreviousUI();
    if (VorlikItem* preview = rewardPreview.get()) engine::Engine::current().destroy(&preview->gameObject());
    rewardPreview.reset();
    showGoalButton(true, false);
}

void GoalAvailableUI::onPreviousClicked() {
    if (!ZELUtil::inputable) return;
    // If this stayed set, the answer to the backward step could be taken for the end of the list.
    nextPending = false;
    pageIndex = std::max(pageIndex - 1, 0);
    if (nextButton) nextButton->setActive(true);
    if (NetworkCore* h = hub()) h->getAvailableGoal(pageIndex, true);
}

void GoalAvailableUI::onNextClicked() {
    if (!ZELUtil::inputable) return;
    nextPending = true;
    ++pageIndex;
    if (NetworkCore* h = hub()) h->getAvailableGoal(pageIndex, true);
}

void GoalAvailableUI::closeGoalScreen() {
    // The qualified name matters: an unqualified call would reach the progress screen's override,
    // which asks about giving up instead of closing.
    AbstractUI::closeAndReOpenPreviousUI();
    showGoalButton(false, false);
    if (VorlikItem* preview = rewardPreview.get()) engine::Engine::current().destroy(&preview->gameObject());
    rewardPreview.reset();
}

void GoalAvailableUI::closeAndReOpenPreviousUI() { closeGoalScreen(); }

bool GoalAvailableUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "startClicked") onStartClicked();
    else if (message == "previousClicked") onPreviousClicked();
    else if (message == "nextClicked") onNextClicked();
    else if (message == "closeClicked") closeAndReOpenPreviousUI();
    else return AbstractUI::onMessage(message, arg);
    return true;
}

// ---- started goal

void GoalProgressUI::setGoal(int id, const std::string& title, const std::string& description,
                             const std::vector<std::string>& names, const std::vector<std::int32_t>& counts,
                             std::int64_t progressSoFar, std::int64_t needed) {
    progress = progressSoFar;
    goalValue = needed;
    GoalAvailableUI::setGoal(id, title, description, names, counts);
}

// Calls the AbstractUI start, not the offered screen's, which would log that screen's event and,
// with the call below, run two reward cycles.
void GoalProgressUI::start() {
    AbstractUI::start();
    progressLabel = componentNamed<ZELText>(gameObject(), "GoalProgress");
    PlatformServices::logEvent("GoalProgressUI");
    if (ZELText* label = progressLabel.get())
        label->setText(std::to_string(progress) + " / " + std::to_string(goalValue));
    refresh();
    startRewardCycle();
}

bool GoalProgressUI::isOpenScreen() const {
    ZELUtil* util = ZELUtil::getInstance();
    AbstractUI* open = util ? util->getCurrentActiveUI() : nullptr;
    return open && dynamic_cast<GoalProgressUI*>(open) != nullptr;
}

// The goal already runs, so nothing is sent. closeGoalScreen hides the goal button, so showing it
// must come after.
void GoalProgressUI::onStartClicked() {
    if (!isOpenScreen()) return;
    closeGoalScreen();
    showGoalButton(true, false);
}

void GoalProgressUI::closeAndReOpenPreviousUI() {
    if (!isOpenScreen()) return;
    askGiveUp(0);
}

// question is an index from 0 to 3. A yes asks the next one, and a yes to question 3 calls giveUp;
// a no has no handler, so the chain stops and the goal is kept. GIVE_UP_QUESTIONS and the list
// must change together.
void GoalProgressUI::askGiveUp(int question) {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    static constexpr const char* QUESTIONS[GIVE_UP_QUESTIONS] = {"giveupGoalWarn", "areyousure", "giveupGoalWarn",
                                                                  "areyousure"};
    engine::Ref<GoalProgressUI> self(this);
    util->showConfirmation(QUESTIONS[question],
                           [self, question] {
                               GoalProgressUI* s = self.get();
                               if (!s || s->closed) return;
                               if (question + 1 < GIVE_UP_QUESTIONS) s->askGiveUp(question + 1);
                               else s->giveUp();
                           },
                           nullptr)
        .setBlocking(true);
}

void GoalProgressUI::giveUp() {
    NetworkCore* h = hub();
    if (h) h->giveUpGoal();
    PlatformServices::logEvent("GoalGiveup");
    PlatformServices::logEvent("GoalGiveup" + std::to_string(goalId));
    closeGoalScreen();
    // The first offered page is asked for in a later call, which captures no screen and looks the
    // hub up anew.
    if (ZELUtil* util = ZELUtil::getInstance())
        util->invokeLater([] { if (NetworkCore* later = hub()) later->getAvailableGoal(0, true); });
}

// ---- opening

bool openStartedGoal(const GoalInfo& goal) {
    GoalProgressUI* screen = ZELUtil::findOrCreate<GoalProgressUI>();
    if (!screen) return false;
    screen->setGoal(goal.id, goal.title, goal.desc, goal.rewardList, goal.rewardCountList, goal.progress,
                    goal.goalValue);
    return true;
}

bool openAvailableGoal(const GoalInfo& goal) {
    GoalAvailableUI* screen = ZELUtil::findOrCreate<GoalAvailableUI>();
    if (!screen) return false;
    screen->setGoal(goal.id, goal.title, goal.desc, goal.rewardList, goal.rewardCountList);
    return true;
}

void registerGoalTypes() {
    static const bool once = [] {
        engine::ComponentTypes::add<GoalAvailableUI>("GoalAvailableUI");
        engine::ComponentTypes::add<GoalProgressUI>("GoalProgressUI");
        engine::ComponentTypes::add<GoalButton>("GoalButton");
        return true;
    }();
    (void)once;
}

} // namespace game
