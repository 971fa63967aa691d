/*
 * Gives player-made quests and, for one still awaiting approval, uses the same story window to
 * approve or delete it. init requires such a quest first in the list and keeps it as userQuest,
 * which the later steps read. showStory wires the window's buttons to offerQuest, onDecline and
 * markJunk. Approval, deletion and junk marks each pass a confirmation and go to the hub with the
 * quest's level and id; then leave destroys the giver and has the quest forgotten.
 */
#include "quests/scene/GenericQuestGiver.h"

#include "core/QuestInitializer.h"
#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "quests/GenericQuestsManager.h"
#include "quests/scene/GenericQuest.h"
#include "quests/server/QuestWindow.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>
#include <engine/Random.h>
#include <engine/Transform.h>
#include <engine/world/Animator.h>

namespace game {

namespace {

void closeWindow() {
    if (engine::GameObject* open = engine::Engine::current().find(QuestWindow::OBJECT_NAME))
        if (auto* window = open->getComponent<QuestWindow>()) window->close();
}

void tell(const std::string& key) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage(key, true);
}

} // namespace

engine::Animator* GenericQuestGiver::getAnimation() {
    engine::Transform* model = transform().find("model");
    return model ? model->gameObject().getComponent<engine::Animator>() : nullptr;
}

void GenericQuestGiver::init(bool sceneLoad) {
    Quest* first = quests.empty() ? nullptr : quests.front().get();
    // Casting a null pointer gives null, so an empty list, a gone quest and a quest of another
    // type all end in the hidden giver below.
    auto* made = dynamic_cast<UserCreatedQuest*>(first);
    if (!made) {
        // Only the quest manager makes these givers; anything else in the list is a broken template.
        engine::Log::warning(gameObject().name() + " has no player-made quest first, hidden");
        ZELUtil::setActive(&transform(), false);
        return;
    }
    userQuest = made;
    made->applyGiverLook(*this);
    // The position must be known before the quest brings in its enemies, which gather near it in a
    // scene without spawn spots.
    recordGiverPosition();
    QuestGiver::init(sceneLoad);
}

void GenericQuestGiver::recordGiverPosition() {
    for (const auto& q : quests) {
        if (auto* quest = dynamic_cast<GenericQuest*>(q.get())) quest->giverPosition = transform().position();
        else if (q) engine::Log::warning(gameObject().name() + " gives " + q->gameObject().name() + ", no generic quest");
    }
}

// A missing quest counts as approved, so accepting takes the plain path and no verdict is asked
// for.
bool GenericQuestGiver::isApproved() const {
    const UserCreatedQuest* q = userQuest.get();
    return !q || q->isApproved;
}

bool GenericQuestGiver::offersJunk() const {
    const UserCreatedQuest* q = userQuest.get();
    const PlayerAttackComponent* p = player.get();
    return q && q->isApproved && !q->isOfficial && p && p->getLevel() >= JUNK_FROM_LEVEL;
}

PopupRef GenericQuestGiver::showStory(const std::vector<std::string>& texts) {
    QuestWindow* window = QuestWindow::findOrOpen();
    if (!window) {
        engine::Log::warning("no quest window to tell " + gameObject().name() + "'s story");
        return {};
    }
    window->setTitle(shownTitle());
    window->setText(texts.empty() ? std::string() : texts.front());
    // The callbacks can outlive the giver, so they hold a reference that reads null once it is
    // gone; accept and decline close the window either way.
    engine::Ref<GenericQuestGiver> self(this);
    window->onAccept = [self] {
        closeWindow();
        if (GenericQuestGiver* g = self.get()) g->offerQuest();
    };
    window->onDecline = [self] {
        closeWindow();
        if (GenericQuestGiver* g = self.get()) g->onDecline();
    };
    std::function<void()> junk;
    if (offersJunk()) junk = [self] { if (GenericQuestGiver* g = self.get()) g->markJunk(); };
    // Set even when empty, so a window already open for another giver does not keep that giver's
    // junk handler.
    window->setOnSpam(std::move(junk));
    if (!isApproved()) {
        window->setDeclineButtonText(AWAITING_DECLINE_TEXT);
    }
    // The story is told in the quest window, so the popup reference is empty even on success.
    return {};
}

void GenericQuestGiver::onDecline() {
    if (isApproved()) return;
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    engine::Ref<GenericQuestGiver> self(this);
    util->showConfirmation("sureToDelete", [self] { if (GenericQuestGiver* g = self.get()) g->deleteQuest(); }, nullptr)
        .setBlocking(true);
}

// For an unapproved quest the base is not called: a yes leads to approveQuest, and the quest is
// not taken on.
void GenericQuestGiver::acceptQuest() {
    if (isApproved()) {
        QuestGiver::acceptQuest();
        return;
    }
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    engine::Ref<GenericQuestGiver> self(this);
    util->showConfirmation("sureToApprove", [self] { if (GenericQuestGiver* g = self.get()) g->approveQuest(); }, nullptr)
        .setBlocking(true);
}

void GenericQuestGiver::sayRandom() {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    // The upper bound is excluded, hence the + 1 that lets the last talk line come up.
    const int n = engine().random().range(1, TALK_LINES + 1);
    util->showMessage(std::vector<std::string>{"talkText_" + std::to_string(n)}, nullptr, false, false, std::nullopt)
        .setTitle(shownTitle());
}

namespace {
struct Target {
    NetworkCore* hub = nullptr;
    int level = 0;
    int id = 0;
};
// The hub and the quest's level and id; none (with a warning) when one of them is missing.
std::optional<Target> targetOf(const GenericQuestGiver& giver) {
    const UserCreatedQuest* q = giver.userQuest.get();
    const PlayerAttackComponent* p = giver.player.get();
    NetworkCore* hub = p ? p->getNetworkCore() : nullptr;
    // Level and id are optionals, so the test below asks whether they exist, and a value of 0
    // passes. A result also proves userQuest is set, which deleteQuest and confirmJunk rely on.
    const auto level = q ? q->getQuestLevel() : std::nullopt;
    const auto id = q ? q->getQuestId() : std::nullopt;
    if (!hub || !level || !id) {
        engine::Log::warning(giver.gameObject().name() + ": no hub or no quest level and id for the verdict");
        return std::nullopt;
    }
    return Target{hub, *level, *id};
}
} // namespace

void GenericQuestGiver::approveQuest() {
    auto target = targetOf(*this);
    if (!target) return;
    // The answer handler is static because leave destroys this giver, perhaps before the answer
    // comes.
    target->hub->approveQuest(target->level, target->id, &GenericQuestGiver::onApproved);
    leave(" approved");
}

void GenericQuestGiver::deleteQuest() {
    auto target = targetOf(*this);
    if (!target) return;
    const bool official = userQuest->isOfficial;
    target->hub->deleteQuest(official, target->level, target->id, &GenericQuestGiver::onDeleted);
    leave(" deleted");
}

void GenericQuestGiver::markJunk() {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    engine::Ref<GenericQuestGiver> self(this);
    util->showConfirmation("markSpamConfirmation",
                           [self] { if (GenericQuestGiver* g = self.get()) g->confirmJunk(); }, nullptr)
        .setBlocking(true);
}

void GenericQuestGiver::confirmJunk() {
    auto target = targetOf(*this);
    if (!target) return;
    target->hub->markJunkQuest(target->level, target->id, &GenericQuestGiver::onJunked);
    // Recorded with the player before leave, whose destruction step has the manager forget the
    // quest. The story window stays open during the confirmation and is closed last, by a function
    // that uses no member.
    if (PlayerAttackComponent* p = player.get()) p->markQuestCompleted(*userQuest);
    leave(" marked junk");
    closeWindow();
}

void GenericQuestGiver::onApproved(bool, const gs::Object*) { tell("questApproved"); }
void GenericQuestGiver::onDeleted(bool, const gs::Object*) { tell("questDeleted"); }
void GenericQuestGiver::onJunked(bool, const gs::Object*) { tell("markedJunk"); }

void GenericQuestGiver::leave(const std::string& why) {
    const QuestInitializer* setup = QuestInitializer::instance.get();
    engine::Ref<GenericQuestsManager> manager = setup ? setup->genericQuestsManagerInstance : engine::Ref<GenericQuestsManager>();
    engine::Ref<Quest> quest(userQuest.get());
    // Must be set before destroyGiver for the destruction to run it. It captures the manager and
    // the quest, not the giver, and does nothing when either is gone or there is no
    // QuestInitializer.
    onDestroyBehavior = [manager, quest] {
        GenericQuestsManager* m = manager.get();
        if (Quest* q = quest.get(); m && q) m->forget(*q);
    };
    destroyGiver(why);
}

} // namespace game
