// Queued action messages: fetched, applied strictly one after another (each goes on to the next only from
// its own completion), then the applied ids saved and the server asked again.

#include "player/PlayerAttackComponent.h"
#include "player/PlayerItemMessages.h"

#include "actors/NetworkAttackComponent.h"
#include "core/QuestInitializer.h"
#include "core/ZELUtil.h"
#include "economy/PhoneAlert.h"
#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "net/GameStart.h"
#include "services/PlatformServices.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

#include <algorithm>
#include <charconv>

namespace game {

namespace {

using AnswerPtr = std::shared_ptr<const gs::Object>;

// The whole text must be one number that fits an int: "-3" gives -3, while "", "3x", "+3" and an
// overflowing value give none.
std::optional<int> parseInt(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::string> loadedSceneName() {
    const engine::Scene* scene = engine::Engine::current().scenes().activeScene();
    return scene ? std::optional<std::string>(scene->name()) : std::nullopt;
}

void gameMessage(std::string_view key, std::optional<std::string_view> argument = std::nullopt) {
    // A set sink replaces ZELUtil and receives the key alone; the argument is dropped on this
    // path.
    if (NetworkCore::gameMessageSink) return NetworkCore::gameMessageSink(std::string(key));
    if (ZELUtil* util = ZELUtil::getInstance()) util->logGameMessage(key, argument);
}

// The raw id text of message index, for the warning about a malformed one.
std::string rawId(const gs::Object& answer, int index) {
    // The id is the second text of the entry. When the entry is missing or shorter, the index
    // stands in, as in "#4".
    const std::vector<std::string>* head = answer.getTextArray(std::to_string(index));
    return head && head->size() >= 2 ? (*head)[1] : "#" + std::to_string(index);
}

} // namespace

// For messages whose effect lies in the player's saved state: the id travels with the save instead
// of being deleted on its own. The progress flag is set even for an id already listed.
void PlayerAttackComponent::markActionMessageApplied(std::int64_t id) {
    actionMessagesProgressed = true;
    if (std::find(pendingActionMessageIds.begin(), pendingActionMessageIds.end(), id) == pendingActionMessageIds.end())
        pendingActionMessageIds.push_back(id);
}

void PlayerAttackComponent::sendActionMessagesDoneOnce() {
    // The flag is static, so it holds across player objects and not just for this one.
    if (actionMessagesDoneSent) return;
    actionMessagesDoneSent = true;
    if (NetworkCore* hub = getNetworkCore()) hub->sendActionMessagesDone();
}

void PlayerAttackComponent::fetchActionMessages() {
    // actionMessagesRequested is the lock of the whole pass, not just of the request. Every path
    // that ends a pass has to clear it, or no later fetch gets through.
    if (actionMessagesRequested) return;
    NetworkCore* hub = getNetworkCore();
    if (!hub) return;
    actionMessagesRequested = true;
    actionMessagesProgressed = false;
    hub->getActionMessages([self = engine::Ref<PlayerAttackComponent>(this)](bool, const gs::Object* answer) {
        if (!self) return;
        if (answer) return self->onActionMessages(*answer);
        // No answer ends the pass without a retry; the next caller of fetchActionMessages() starts
        // a new one.
        self->actionMessagesRequested = false;
    });
}

// Messages sit under the keys "0", "1" and so on. A lone inbox alert counts as an empty queue: it
// turns the phone alert on and is not deleted. An alert among other messages is passed over, and
// is seen here once a later fetch returns it alone.
void PlayerAttackComponent::onActionMessages(const gs::Object& answer) {
    if (answer.contains("0")) {
        const std::optional<QueuedActionMessage> first = readActionMessage(answer, 0);
        // The answer is copied into shared ownership because the callbacks of the pass outlive
        // this reference.
        if (answer.contains("1") || !first || first->type != ActionCodes::INBOX_ALERT)
            return processActionMessage(std::make_shared<const gs::Object>(answer), 0);
        PhoneAlert::setOn(true);
    }
    // Unlocked before the callback runs, so that the callback may itself start a fetch.
    actionMessagesRequested = false;
    sendActionMessagesDoneOnce();
    if (onGotActionMessages) {
        // Moved out and cleared first, so a callback that installs a successor does not have it
        // wiped afterwards.
        std::function<void()> done = std::move(onGotActionMessages);
        onGotActionMessages = nullptr;
        try {
            done();
        } catch (const std::exception& e) {
            engine::Log::warning(std::string("after the action messages: ") + e.what());
        }
    }
}

// One step of the pass. The first missing key marks the end: with "0" to "2" present, index 3
// closes the pass. Steps that wait for the server carry the answer and index in their callbacks,
// so no position is stored in the player.
void PlayerAttackComponent::processActionMessage(AnswerPtr answer, int index) {
    const std::string key = std::to_string(index);
    if (!answer->contains(key)) {
        // Pending ids go first, even those left from an earlier pass: fetching before the save
        // would return messages that are applied but not yet confirmed.
        if (!pendingActionMessageIds.empty()) return saveAppliedActionMessages(std::move(answer), index);
        actionMessagesRequested = false;
        // A pass that changed nothing on the server would bring the same messages back for ever.
        if (!actionMessagesProgressed) {
            // An empty answer takes the finishing branch of onActionMessages(): done notice, then
            // the waiting callback.
            gs::Object empty;
            return onActionMessages(empty);
        }
        return fetchActionMessages();
    }
    const std::optional<QueuedActionMessage> read = readActionMessage(*answer, index);
    if (!read) {
        engine::Log::warning("bad action message " + rawId(*answer, index));
        return processActionMessage(std::move(answer), index + 1);
    }
    const QueuedActionMessage message = *read;
    // Applied already and waiting for the save that confirms it.
    if (std::find(pendingActionMessageIds.begin(), pendingActionMessageIds.end(), message.id) !=
        pendingActionMessageIds.end())
        return processActionMessage(std::move(answer), index + 1);
    if (message.extra && message.extra->starts_with("earnVC")) {
        // An unreadable amount costs only the log entry; the message itself is still applied
        // below.
        if (const std::optional<std::int64_t> amount = earnedVirtualCurrency(*message.extra)) {
            PlatformServices::logEarnVirtualCurrency(*amount);
        } else {
            engine::Log::warning("bad action message " + std::to_string(message.id));
        }
    }
    const std::int64_t id = message.id;
    // A message is finished in one of three ways: deleted once a save or load has answered,
    // deleted at once, or marked as applied for the closing save. Each case must lead on to the
    // next index exactly once, since a missing step stalls the pass and a doubled one runs two
    // passes side by side.
    switch (message.type) {
    case ActionCodes::ADD_FRIEND:
        // A name already on the list calls back at once without an answer, which savedThenDelete()
        // takes as done, so a repeated message is still deleted.
        addFriend(message.body, false, savedThenDelete(answer, index, id, "save busy...b"));
        return;
    case ActionCodes::DELETE_FRIEND:
        deleteFriend(message.body, savedThenDelete(answer, index, id, "save busy...c"));
        return;
    case ActionCodes::UPDATE_CLIENT_FROM_DB:
        loadPlayerDataFromDB([self = engine::Ref<PlayerAttackComponent>(this), answer, index, id] {
            if (PlayerAttackComponent* p = self.get()) p->deleteActionMessageThenNext(answer, index, id);
        });
        return;
    case ActionCodes::IGNORE:
        if (PlayerAttackComponent* local = ZELUtil::getPlayer(true)) local->addIgnored(message.body);
        else addIgnored(message.body);
        return deleteActionMessageThenNext(std::move(answer), index, id);
    case ActionCodes::PICKUP_ITEM:
    case ActionCodes::DONE_CLANWAR:
        return applyItemMessage(std::move(answer), index, message);
    case ActionCodes::LOSE_PRIZE_FIGHT:
        losePrizeFight(savedThenDelete(answer, index, id, "save busy...d"));
        return;
    case ActionCodes::WIN_PRIZE_FIGHT: {
        // The body names the opponent's object. It may not be in this scene, and winPrizeFight()
        // accepts null for that.
        engine::GameObject* object = engine().find(message.body);
        winPrizeFight(object ? object->getComponent<NetworkAttackComponent>() : nullptr);
        return deleteActionMessageThenNext(std::move(answer), index, id);
    }
    case ActionCodes::TEST_CLIENT:
        applyTestClientMessage(message.body == "1" ? 1 : 2);
        // Marked, not deleted, so the changed stats and the id go up in the same save.
        markActionMessageApplied(id);
        return processActionMessage(std::move(answer), index + 1);
    default:
        // Neither applied nor deleted; a pass that meets only such messages does not ask again.
        if (message.type != ActionCodes::INBOX_ALERT &&
            std::find(skippedActionMessageIds.begin(), skippedActionMessageIds.end(), id) == skippedActionMessageIds.end()) {
            engine::Log::warningf("queued action message {} of unknown type {} skipped", id, message.type);
            // Bounded at 256 by dropping the oldest id; if that message turns up again, it is
            // warned about once more.
            if (skippedActionMessageIds.size() >= 256) skippedActionMessageIds.erase(skippedActionMessageIds.begin());
            skippedActionMessageIds.push_back(id);
        }
        return processActionMessage(std::move(answer), index + 1);
    }
}

void PlayerAttackComponent::saveAppliedActionMessages(AnswerPtr answer, int index) {
    save(std::nullopt, [self = engine::Ref<PlayerAttackComponent>(this), answer, index](bool, const gs::Object* reply) {
        PlayerAttackComponent* p = self.get();
        if (!p) return;
        if (reply && isBusyAnswer(*reply)) {
            engine::Log::warning("save busy...a");
            // The index is already past the last message, so the retry falls straight through to
            // the end of the pass and saves again if ids are still pending.
            p->later([self, answer, index] {
                if (PlayerAttackComponent* again = self.get()) again->processActionMessage(answer, index);
            }, BUSY_RETRY_SECONDS);
            return;
        }
        // Must be cleared first, or fetchActionMessages() returns at once.
        p->actionMessagesRequested = false;
        p->fetchActionMessages();
    });
}

void PlayerAttackComponent::deleteActionMessageThenNext(AnswerPtr answer, int index, std::int64_t id) {
    // Counts as progress before the server has answered, and the reply is not examined: a failed
    // delete does not hold up the messages behind it.
    actionMessagesProgressed = true;
    NetworkCore* hub = getNetworkCore();
    if (!hub) return processActionMessage(std::move(answer), index + 1);
    hub->deleteActionMessage(id, [self = engine::Ref<PlayerAttackComponent>(this), answer, index](bool, const gs::Object*) {
        if (PlayerAttackComponent* p = self.get()) p->processActionMessage(answer, index + 1);
    });
}

// Busy runs the same index again, so the message is applied anew and not merely deleted later. Any
// other reply, a null one included, leads to the delete. busyWarning is kept as a bare pointer and
// has to outlive the callback; the callers pass literals.
ResponseCallback PlayerAttackComponent::savedThenDelete(AnswerPtr answer, int index, std::int64_t id,
                                                        const char* busyWarning) {
    return [self = engine::Ref<PlayerAttackComponent>(this), answer, index, id, busyWarning](bool, const gs::Object* reply) {
        PlayerAttackComponent* p = self.get();
        if (!p) return;
        if (reply && isBusyAnswer(*reply)) {
            engine::Log::warning(busyWarning);
            p->later([self, answer, index] {
                if (PlayerAttackComponent* again = self.get()) again->processActionMessage(answer, index);
            }, BUSY_RETRY_SECONDS);
            return;
        }
        p->deleteActionMessageThenNext(answer, index, id);
    };
}

// Reads three forms by the first field: "cloneForLevel..." with an item name, "remove..." with a
// key and a count, or an item name with an optional count. {"Repair Kit", "3"} grants with amount
// 3, {"Repair Kit"} with amount 1, and {"Repair Kit", "x"} is bad. The split must yield at least
// one field, as fields[0] is read unchecked.
void PlayerAttackComponent::applyItemMessage(AnswerPtr answer, int index, const QueuedActionMessage& message) {
    const std::vector<std::string> fields = splitItemMessageBody(message.body);
    // The old value is kept, not assumed false: the next item message runs nested inside this call
    // and must hand back true to it.
    const bool ignored = VorlikItem::ignoreCapacity;
    VorlikItem::ignoreCapacity = true;
    int amount = 1;
    std::string itemName = fields[0];
    bool bad = false;
    if (fields[0].starts_with("cloneForLevel")) {
        itemName = fields.size() >= 2 ? fields[1] : std::string();
        VorlikItem* temporary = itemName.empty() ? nullptr : instantiateItem(itemName);
        auto* equipment = dynamic_cast<EquipmentItem*>(temporary);
        NetworkCore* hub = getNetworkCore();
        if (!temporary) {
            engine::Log::error("no such: " + itemName);
        } else if (!equipment || !hub) {
            engine::Log::warning("bad action message " + std::to_string(message.id));
            engine().destroy(&temporary->gameObject());
        } else {
            // The temporary item has to live until the hub answers, and is destroyed then whatever
            // the result. Both objects are held by Ref, since either may be gone by that time.
            hub->cloneItemForUserLevel(equipment, [copy = engine::Ref<EquipmentItem>(equipment),
                                                   hub = engine::Ref<NetworkCore>(hub)](bool, const gs::Object*) {
                if (EquipmentItem* c = copy.get()) engine::Engine::current().destroy(&c->gameObject());
                if (NetworkCore* h = hub.get()) h->getSpecialActionMessages();
            });
        }
    } else if (fields[0].starts_with("remove")) {
        const std::optional<int> count = fields.size() >= 3 ? parseInt(fields[2]) : std::nullopt;
        // count is set only when there are three fields, so testing it first keeps fields[1]
        // within range.
        if (!count || fields[1].empty()) {
            bad = true;
        } else {
            removeItemsByMessage(*this, fields[1], *count);
            std::vector<std::string> keyParts(1);
            for (char c : fields[1]) {
                if (c == ',') keyParts.emplace_back();
                else keyParts.back().push_back(c);
            }
            // The third comma-separated part is the name to show: "a,b,Repair Kit" gives "Repair
            // Kit". A key with fewer parts is shown whole.
            itemName = keyParts.size() > 2 ? keyParts[2] : fields[1];
            amount = *count;
        }
    } else {
        const std::optional<int> count = fields.size() >= 2 ? parseInt(fields[1]) : std::optional<int>(1);
        if (fields[0].empty() || !count) {
            bad = true;
        } else {
            grantItemByMessage(*this, fields);
            amount = *count;
        }
    }
    if (bad) engine::Log::warning("bad action message " + std::to_string(message.id));

    // The pass may run on through many messages inside the call below, and this player may be gone
    // afterwards. From there on members are reached through p only; message still lives in the
    // caller's frame.
    engine::Ref<PlayerAttackComponent> self(this);
    // Malformed messages are marked as well, so the closing save clears them from the queue.
    markActionMessageApplied(message.id);
    processActionMessage(std::move(answer), index + 1);
    VorlikItem::ignoreCapacity = ignored;
    PlayerAttackComponent* p = self.get();
    if (!p || message.type != ActionCodes::DONE_CLANWAR || bad) return;
    p->isInClanWar = false;
    engine::GameObject* setupObject = engine::Engine::current().find("QuestInitializer");
    const QuestInitializer* setup = setupObject ? setupObject->getComponent<QuestInitializer>() : nullptr;
    // Recomputed from the loaded scene; without a QuestInitializer object it is no peace area.
    p->isInPeaceArea = setup && setup->isPeaceArea;
    p->clanWarLocation.clear();
    // The sign decides the outcome: -3 shows "3 Repair Kit" as lost, and 0 counts as lost too.
    // Widening before the negation keeps the smallest int from overflowing.
    const std::string argument = std::to_string(amount >= 1 ? amount : -std::int64_t(amount)) + " " + itemName;
    gameMessage(amount >= 1 ? "clanWonMsg" : "clanLostMsg", argument);
}

// ---- the test message

void PlayerAttackComponent::applyTestClientMessage(int mode) {
    const bool ignored = VorlikItem::ignoreCapacity;
    const bool quiet = ZELUtil::soundFXOff;
    // Both switches are static and affect more than this player, so they are put back at the end;
    // a new early return in between would leave them on.
    VorlikItem::ignoreCapacity = true;
    ZELUtil::soundFXOff = true;
    const int step = mode == 1 ? 1 : -1;
    addLunchMoney(step);
    if (mode == 1) {
        auto give = [this](const char* name) {
            if (auto* stack = dynamic_cast<GroupedItem*>(instantiateItem(name))) {
                stack->setCount(1);
                stack->pickUp(*this);
            } else {
                engine::Log::error(std::string("no such: ") + name);
            }
        };
        give("Chocolate Bar");
        give("Repair Kit");
        for (GroupedItem* stack : getItemsOfType<GroupedItem>())
            if (stack->name() != "Chocolate Bar" && stack->name() != "Repair Kit") stack->setCount(stack->getCount() + 1);
        // Given after the loop, so a newly added stack starts at 1 and is not raised to 2.
        give("Origami Shuriken");
    } else {
        // Iterates over a copy because emptied stacks are erased from itemList on the way.
        const std::vector<engine::Ref<VorlikItem>> items = itemList;
        for (const auto& ref : items) {
            auto* stack = dynamic_cast<GroupedItem*>(ref.get());
            if (!stack) continue;
            stack->setCount(stack->getCount() - 1);
            if (stack->getCount() < 1) {
                // Taken off the list before its object is destroyed, so the list keeps no entry
                // for a dead item.
                std::erase_if(itemList, [&](const engine::Ref<VorlikItem>& r) { return r.get() == stack; });
                engine().destroy(&stack->gameObject());
            }
        }
    }
    setLevel(getLevel() + step);
    setStrength(getStrength() + float(step));
    setMaxLife(getMaxLife() + float(step));
    setMaxEnergy(getMaxEnergy() + float(step));
    setBeatDowns(getBeatDowns() + step);
    VorlikItem::ignoreCapacity = ignored;
    ZELUtil::soundFXOff = quiet;
}

// ---- prize fights

void PlayerAttackComponent::winPrizeFight(AttackComponent* opponent) {
    stopPrizeFightTimer();
    if (opponent) opponent->isPrizeFighter = opponent->isInPrizeFightMode = false;
    // The title outlasts the fight: losePrizeFight() looks at it even when no fight is running.
    isPrizeFighter = true;
    isInPrizeFightMode = false;
    if (NetworkCore* hub = getNetworkCore()) hub->publishPlayerState();
    save(loadedSceneName(), nullptr);
    gameMessage("prizeFightWon");
    prizeFightOpponent.reset();
}

// The callback runs at once when there is nothing to lose or only a running fight ends, and after
// the save when a title is lost in a peace area. When a title is lost elsewhere it does not run at
// all, and the player dies.
void PlayerAttackComponent::losePrizeFight(ResponseCallback callback) {
    if (!isInPrizeFightMode && !isPrizeFighter) {
        if (callback) callback(false, nullptr);
        prizeFightOpponent.reset();
        return;
    }
    isInPrizeFightMode = false;
    stopPrizeFightTimer();
    gameMessage("prizeFightFailed");
    if (isPrizeFighter) {
        isPrizeFighter = false;
        if (!isInPeaceArea) {
            // The message stays queued and comes again with a later fetch; this pass ends here.
            actionMessagesRequested = false;
            kill();
            prizeFightOpponent.reset();
            return;
        }
        save(std::nullopt, std::move(callback));
    } else {
        // Called before kill(), so the queued message is dealt with before the death sequence
        // begins.
        if (callback) callback(false, nullptr);
        if (!isInPeaceArea) kill();
    }
    prizeFightOpponent.reset();
}

// ---- the database data

void PlayerAttackComponent::loadPlayerDataFromDB(std::function<void()> callback) {
    NetworkCore* hub = getNetworkCore();
    if (!hub) return;
    hub->getUserDbData(GameStart::loggedInUserName,
                       [self = engine::Ref<PlayerAttackComponent>(this), callback](bool timedOut, const gs::Object* answer) {
                           PlayerAttackComponent* p = self.get();
                           if (!p) return;
                           // Asks again at once and without limit until an answer comes or the
                           // player is gone; the callback is handed on and still runs only once.
                           if (timedOut || !answer) return p->loadPlayerDataFromDB(callback);
                           applyDbData(*p, *answer);
                           if (NetworkCore* h = p->getNetworkCore()) h->publishPlayerState();
                           if (callback) callback();
                       });
}

} // namespace game
