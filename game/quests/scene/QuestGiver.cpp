/*
 * Runs the conversation between the player and a quest-giving character, from choosing a quest to
 * handing it over. Talking picks the first quest not yet done, shows its story, asks for
 * confirmation if the quest has a question, and then accepts; currentQuest carries the choice
 * between these steps. The variant with requirements puts a check or a payment before the final
 * step. Popups, delayed calls and server answers hold weak-style Refs and look the object up
 * again, since it may be gone by then.
 */
#include "quests/scene/QuestGiver.h"
#include "player/PlayerObject.h"

#include "core/QuestInitializer.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "quests/NewQuest.h"
#include "services/PlatformServices.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>
#include <engine/Random.h>
#include <engine/Transform.h>
#include <engine/world/Animator.h>

#include <glm/gtc/quaternion.hpp>

#include <typeinfo>

namespace game {

// ---- the giver

void QuestGiver::awake() {
    // setUp is handed to invokeLater because it reads the quest list, which code such as
    // createGiver fills only after instantiation returns.
    engine::Ref<QuestGiver> self(this);
    if (ZELUtil* util = ZELUtil::getInstance())
        util->invokeLater([self] { if (QuestGiver* g = self.get()) g->setUp(); });
}

engine::Animator* QuestGiver::getAnimation() { return getComponent<engine::Animator>(); }

// Without a player no quest counts as done, so a giver that has quests is not removed for lack of
// a player.
bool QuestGiver::countsAsDone(Quest& quest) const {
    const PlayerAttackComponent* p = player.get();
    return p && p->isQuestLocked(quest);
}

// An entry whose quest no longer exists counts as left. An empty list gives 0, which the removal
// rules treat the same as everything done.
int QuestGiver::questsLeft() const {
    int left = 0;
    for (const auto& q : quests)
        if (Quest* quest = q.get(); !quest || !countsAsDone(*quest)) ++left;
    return left;
}

// Both conditions must hold: the prerequisite quest is done, if there is one, and enough levels
// are completed. With a required number of 3 and 2 completed levels the result is false; a
// required number of 0 skips the count and needs no player for it.
bool QuestGiver::prerequisitesMet() const {
    Quest* pre = prerequisite.get();
    const bool holds = !pre || countsAsDone(*pre);
    if (requireCompletedNumOfQuests == 0) return holds;
    const PlayerAttackComponent* p = player.get();
    return holds && p && static_cast<int>(p->levelsCompleted.size()) >= requireCompletedNumOfQuests;
}

// Finds the player first, because the prerequisite test and the removal rules depend on it.
// ignorePreRequisites lifts only the prerequisites; a giver disabled online stays disabled.
void QuestGiver::setUp() {
    engine::GameObject* tagged = engine().findWithTag("Player");
    player = engine::Ref<PlayerAttackComponent>(playerIn(tagged));
    const QuestInitializer* setup = QuestInitializer::instance.get();
    const bool ignorePre = setup && setup->ignorePreRequisites;
    if ((disableIfOnline && GameStart::enableNetworking) || (!ignorePre && !prerequisitesMet())) {
        // The giver is switched off, not destroyed, and returning here means the removal rules do
        // not run for it.
        ZELUtil::setActive(&gameObject(), false);
        return;
    }
    init(true);
}

void QuestGiver::init(bool sceneLoad) { applyRemovalRules(sceneLoad); }

void QuestGiver::destroyGiver(const std::string& why) {
    engine::Log::info(gameObject().name() + why);
    engine().destroy(&gameObject());
}

// Each removal returns at once, so a giver on its way out neither gets lines nor clears the crowd.
// With sceneLoad false, destroyIfDoneOnlyWhenSceneLoads has no effect, so such a giver stays after
// its last quest until a scene load.
void QuestGiver::applyRemovalRules(bool sceneLoad) {
    const int left = questsLeft();
    if (destroyIfDone && left == 0) return destroyGiver(" destroyIfDone");
    if (sceneLoad && destroyIfDoneOnlyWhenSceneLoads && left == 0)
        return destroyGiver(" destroyIfDoneOnlyWhenSceneLoads hasNoQuestsLeft");
    if (destroyIfAcceptLastQuest && left == 0) return destroyGiver(" destroyIfAcceptLastQuest hasNoQuestsLeft");
    // Fills in the keys rand_1 to rand_5 only when no lines were set, so running the rules again
    // adds no duplicates.
    if (randomStuffToSay.empty())
        for (int i = 1; i <= RANDOM_LINES; ++i) randomStuffToSay.push_back("rand_" + std::to_string(i));
    if (clearTheRoom && left != 0 && !Quest::clearSceneCrowd(engine()))
        engine::Log::warning(gameObject().name() + " clearTheRoom: the scene has no crowd spawner");
}

// Chooses the quest afresh on each talk, in list order. In a clan war, with a quest already active
// or with nothing left to give, the player gets a random line instead.
void QuestGiver::talk() {
    PlayerAttackComponent* p = player.get();
    if (!p || !p->isInClanWar) {
        currentQuest.reset();
        for (const auto& q : quests) {
            if (Quest* quest = q.get(); quest && !countsAsDone(*quest)) {
                currentQuest = q;
                break;
            }
        }
        Quest* quest = currentQuest.get();
        if (quest && !NewQuest::findActiveQuest()) {
            if (quest->storyTexts.empty()) offerQuest();
            else showStory(quest->storyTexts);
            return;
        }
    }
    sayRandom();
}

// The popup's callback leads through onStoryDone to offerQuest, so an override that drops it also
// drops the offer. Without a ZELUtil the returned handle is empty.
PopupRef QuestGiver::showStory(const std::vector<std::string>& texts) {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return {};
    engine::Ref<QuestGiver> self(this);
    PopupRef handle =
        util->showMessage(texts, [self] { if (QuestGiver* g = self.get()) g->onStoryDone(); }, false, true, std::nullopt);
    handle.setTitle(shownTitle());
    return handle;
}

void QuestGiver::sayRandom() {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util || randomStuffToSay.empty()) return;
    const int index = engine().random().range(0, static_cast<int>(randomStuffToSay.size()));
    util->showMessage(std::vector<std::string>{randomStuffToSay[index]}, nullptr, false, false, std::nullopt)
        .setTitle(shownTitle());
}

// A quest without a confirmation message is accepted straight away; otherwise the answer arrives
// through onConfirmYes or onConfirmNo. acceptQuest is virtual, so both routes also reach the
// variant with requirements.
void QuestGiver::offerQuest() {
    if (!NetworkCore::isLoggedIn) return;
    Quest* quest = currentQuest.get();
    if (!quest) return;
    if (quest->confirmationMsg.empty()) {
        acceptQuest();
        return;
    }
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    engine::Ref<QuestGiver> self(this);
    util->showConfirmation(
            quest->confirmationMsg, [self] { if (QuestGiver* g = self.get()) g->onConfirmYes(); },
            [self] { if (QuestGiver* g = self.get()) g->onConfirmNo(); })
        .setTitle(quest->questName ? *quest->questName : quest->gameObject().name());
}

void QuestGiver::onConfirmYes() {
    // Login is tested again because it may have ended while the box was open.
    if (NetworkCore::isLoggedIn) acceptQuest();
}

void QuestGiver::acceptQuest() {
    PlayerAttackComponent* p = player.get();
    Quest* quest = currentQuest.get();
    if (!p || !quest) return;
    // Tested again here, since a quest may have become active after talk made the same check.
    if (NewQuest::findActiveQuest()) {
        engine::Log::warning("double click on accept quest, ignoring");
        return;
    }
    engine::Log::info("quest accepted: " + quest->gameObject().name());
    p->onQuestAccepted(*quest);
}

// lookAtPlayer can change at any time; for furniture it follows ownership through
// syncLookAtPlayer.
void QuestGiver::update() {
    if (!lookAtPlayer) return;
    PlayerAttackComponent* p = player.get();
    if (!p) return;
    engine::Transform& own = transform();
    own.lookAt(p->transform());
    glm::quat r = own.rotation();
    // Only the turn about the vertical axis stays.
    r.x = 0.0f;
    r.z = 0.0f;
    own.setRotation(r);
}

void QuestGiver::onDestroy() {
    if (onDestroyBehavior) onDestroyBehavior();
}

// ---- requirements

void QuestWithPostAcceptReq::describe(engine::Schema<QuestWithPostAcceptReq>& s) {
    s.inherit<Quest>()
        .field("requiredObject", &QuestWithPostAcceptReq::requiredObject)
        .field("requiredCountOfObject", &QuestWithPostAcceptReq::requiredCountOfObject)
        .field("postAcceptRequirementsErrMsgs", &QuestWithPostAcceptReq::postAcceptRequirementsErrMsgs)
        .field("needsMoney", &QuestWithPostAcceptReq::needsMoney);
}

// Call this only when acceptance follows directly: with needsMoney a true result means the money
// has already been taken. Items are merely counted and stay with the player.
bool QuestWithPostAcceptReq::checkRequirements() {
    engine::GameObject* tagged = engine().findWithTag("Player");
    AttackComponent* fighter = tagged ? tagged->getComponentInChildren<AttackComponent>(true) : nullptr;
    if (!fighter) return false;
    if (needsMoney) {
        // With 50 in the purse and 80 required, nothing is deducted, the player is offered more
        // money and the check fails.
        if (fighter->getLunchMoney() < requiredCountOfObject) {
            ZELUtil::offerMoreMoney();
            return false;
        }
        fighter->addLunchMoney(-requiredCountOfObject);
        PlatformServices::logEvent("Makeover");
        return true;
    }
    const GroupedItem* kind = requiredObject.get();
    if (!kind) return false;
    for (const auto& r : fighter->itemList) {
        VorlikItem* item = r.get();
        if (!item || !kind->admits(*item)) continue;
        const auto* stack = dynamic_cast<const GroupedItem*>(item);
        // The first item the kind admits decides the result; later items are not looked at.
        return stack && stack->getCount() >= requiredCountOfObject;
    }
    return false;
}

// Routes an acceptance three ways: straight to the base, through a server payment, or through the
// local check. Item requirements take the local check even when online.
void QuestGiverWithAcceptanceRequirements::acceptQuest() {
    Quest* quest = currentQuest.get();
    auto* req = dynamic_cast<QuestWithPostAcceptReq*>(quest);
    // The requirement belongs to that exact class; quests derived from it are given as they are. An
    // acceptance the base refuses anyway (a server quest runs) must not take the money first.
    PlayerAttackComponent* p = player.get();
    const bool refusedAnyway = !p || NewQuest::findActiveQuest();
    if (!req || typeid(*quest) != typeid(QuestWithPostAcceptReq) || refusedAnyway) {
        QuestGiver::acceptQuest();
        return;
    }
    // The flag is set between the payment request and its answer; a second click in that time
    // would send a second payment.
    if (payingFee_) {
        engine::Log::warning("double click on accept quest, ignoring");
        return;
    }
    // Must come before checkRequirements, which would take the money locally as well.
    if (NetworkCore* hub = p->getNetworkCore(); req->needsMoney && hub && NetworkCore::isLoggedIn)
        return payThroughServer(*req, *p, *hub);
    if (req->checkRequirements()) {
        QuestGiver::acceptQuest();
        return;
    }
    refuse(*req);
}

// The local purse is checked first so that a player who plainly cannot pay sends no request.
void QuestGiverWithAcceptanceRequirements::payThroughServer(QuestWithPostAcceptReq& quest, PlayerAttackComponent& p,
                                                            NetworkCore& hub) {
    if (p.getLunchMoney() < quest.requiredCountOfObject) {
        ZELUtil::offerMoreMoney();
        return refuse(quest);
    }
    // Set before the request, so that an answer has a flag to clear whenever it arrives.
    payingFee_ = true;
    hub.payQuestFee(quest.gameObject().name(), quest.requiredCountOfObject,
                    [self = engine::Ref<QuestGiverWithAcceptanceRequirements>(this),
                     ref = engine::Ref<QuestWithPostAcceptReq>(&quest)](bool timedOut, const gs::Object* answer) {
                        QuestGiverWithAcceptanceRequirements* giver = self.get();
                        // Cleared before any outcome is examined, so a timeout or refusal leaves
                        // the giver ready for another try.
                        if (giver) giver->payingFee_ = false;
                        // No answer: nothing was taken, nothing is given; the player may ask again.
                        if (timedOut || !answer) return;
                        QuestWithPostAcceptReq* q = ref.get();
                        // An answer without a status counts as a refusal.
                        if (!answer->getBool("status").value_or(false)) {
                            if (giver && q) giver->refuse(*q);
                            return;
                        }
                        // The server took its fee; the purse follows it before the quest starts.
                        const std::int32_t paid = answer->getInt("paid").value_or(0);
                        // The server's own figure is deducted, not the quest's: if 100 was
                        // required and 80 was paid, the purse drops by 80. This happens even when
                        // the giver is gone, using the local player, because the fee has already
                        // been taken.
                        if (PlayerAttackComponent* buyer = giver ? giver->player.get() : ZELUtil::getPlayer())
                            buyer->addLunchMoney(-paid);
                        PlatformServices::logEvent("Makeover");
                        // Another talk may have changed currentQuest during the wait, so the paid
                        // quest starts only if it is still the current one. The base version is
                        // called by name; the virtual one would ask for payment again.
                        if (giver && q && giver->currentQuest.get() == q) giver->QuestGiver::acceptQuest();
                    });
}

// A quest without error messages is refused silently. The delayed call depends on the quest and
// not on the giver, so the message can still appear after the giver is gone.
void QuestGiverWithAcceptanceRequirements::refuse(QuestWithPostAcceptReq& quest) {
    if (quest.postAcceptRequirementsErrMsgs.empty()) return;
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    engine::Ref<QuestWithPostAcceptReq> ref(&quest);
    util->invokeLater(
        [ref] {
            QuestWithPostAcceptReq* q = ref.get();
            ZELUtil* u = ZELUtil::getInstance();
            if (!q || !u) return;
            u->showMessage(q->postAcceptRequirementsErrMsgs, nullptr, false, true, std::nullopt)
                .setTitle(q->gameObject().name());
        },
        REFUSAL_DELAY);
}

// ---- the menu action and the furniture giver

void QuestGiverInteraction::beInteractedBy(const std::string& action, Interactor& interactor) {
    (void)action;
    (void)interactor;
    // On an object without a giver the action does nothing.
    if (QuestGiver* giver = getComponent<QuestGiver>()) giver->talk();
}

void QuestGiverFurnitureItem::awake() {
    FurnitureItem::awake();
    syncLookAtPlayer();
}

// Ownership is passed on only after the base class reports success; a failed pick-up leaves the
// giver's facing as it was.
bool QuestGiverFurnitureItem::pickUp(AttackComponent& fighter) {
    const bool picked = FurnitureItem::pickUp(fighter);
    if (picked) syncLookAtPlayer();
    return picked;
}

// The callback reads owned when it runs, not when it is queued, so the giver gets the state of
// that moment. A piece that is not owned has the turning switched off.
void QuestGiverFurnitureItem::syncLookAtPlayer() {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    engine::Ref<QuestGiverFurnitureItem> self(this);
    util->invokeLater([self] {
        QuestGiverFurnitureItem* item = self.get();
        if (!item) return;
        if (QuestGiver* giver = item->getComponent<QuestGiver>()) giver->lookAtPlayer = item->owned;
    });
}

} // namespace game
