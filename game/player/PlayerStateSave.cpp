#include "player/PlayerAttackComponent.h"

#include "economy/PhoneAlert.h"
#include "player/PlayerItemMessages.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "services/PlatformServices.h"

#include <algorithm>
#include <map>

namespace game {

namespace {

std::map<std::int32_t, PlayerAttackComponent::ActionMessageHandler>& actionMessageHandlers() {
    static std::map<std::int32_t, PlayerAttackComponent::ActionMessageHandler> handlers = {
        {ActionCodes::INBOX_ALERT,
         [](PlayerAttackComponent&, const QueuedActionMessage&) {
             PhoneAlert::setOn(true);
             return PlayerAttackComponent::ActionMessageOutcome::Record;
         }},
        {ActionCodes::PICKUP_ITEM, applyItemActionMessage},
    };
    return handlers;
}

} // namespace

void PlayerAttackComponent::setActionMessageHandler(std::int32_t type, ActionMessageHandler handler) {
    if (handler) {
        actionMessageHandlers()[type] = std::move(handler);
    } else {
        actionMessageHandlers().erase(type);
    }
}

void PlayerAttackComponent::recordHandledActionMessage(std::int64_t id) {
    if (std::find(handledActionMessageIds.begin(), handledActionMessageIds.end(), id) == handledActionMessageIds.end())
        handledActionMessageIds.push_back(id);
}

void PlayerAttackComponent::fetchActionMessages() {
    if (actionMessagesFetching) return;
    NetworkCore* hub = getComponent<NetworkCore>();
    if (!hub) return;
    actionMessagesFetching = true;
    hub->getActionMessages([self = engine::Ref<PlayerAttackComponent>(this)](bool, const gs::Object* answer) {
        if (self && answer) self->onActionMessages(*answer);
    });
}

void PlayerAttackComponent::onActionMessages(const gs::Object& answer) {
    bool empty = !answer.contains("0");
    if (!empty && !answer.contains("1")) {
        // A lone inbox alert lights the alert and counts as nothing queued.
        const std::optional<QueuedActionMessage> only = readActionMessage(answer, 0);
        if (only && only->type == ActionCodes::INBOX_ALERT) {
            PhoneAlert::setOn(true);
            empty = true;
        }
    }
    if (!empty) return processActionMessage(answer, 0);

    actionMessagesFetching = false;
    if (!actionMessagesDoneSent) {
        actionMessagesDoneSent = true;
        if (NetworkCore* hub = getComponent<NetworkCore>()) hub->sendActionMessagesDone();
    }
    if (onGotActionMessages) {
        std::function<void()> done = std::move(onGotActionMessages);
        onGotActionMessages = nullptr;
        done();
    }
}

void PlayerAttackComponent::processActionMessage(const gs::Object& answer, int index) {
    bool progressed = false;  // something changed on the server's side of the queue
    for (int i = index;; ++i) {
        const std::optional<QueuedActionMessage> message = readActionMessage(answer, i);
        if (!message) break;
        if (message->extra) {
            if (const std::optional<std::int64_t> amount = earnedVirtualCurrency(*message->extra)) {
                engine::Log::infof("earned virtual currency {}", *amount);
                PlatformServices::logEarnVirtualCurrency(*amount);
            }
        }
        // Applied already and waiting for a save to confirm it: the server sends it until then.
        if (std::find(handledActionMessageIds.begin(), handledActionMessageIds.end(), message->id) !=
            handledActionMessageIds.end())
            continue;
        auto it = actionMessageHandlers().find(message->type);
        if (it == actionMessageHandlers().end()) {
            engine::Log::warningf("queued action message {} of unknown type {} skipped", message->id, message->type);
            continue;
        }
        ActionMessageHandler handler = it->second;
        switch (handler(*this, *message)) {
        case ActionMessageOutcome::Record:
            recordHandledActionMessage(message->id);
            progressed = true;
            break;
        case ActionMessageOutcome::Deleted:
            progressed = true;
            break;
        case ActionMessageOutcome::Skip:
            break;
        }
    }

    if (!handledActionMessageIds.empty()) {
        save(std::nullopt, [self = engine::Ref<PlayerAttackComponent>(this)](bool, const gs::Object* answer) {
            if (!self) return;
            self->actionMessagesFetching = false;
            if (answer && isNothingSaved(*answer)) {
                // The ids stay unconfirmed, so a fetch now would bring the same messages back for ever.
                gs::Object empty;
                return self->onActionMessages(empty);
            }
            self->fetchActionMessages();
        });
        return;
    }
    actionMessagesFetching = false;
    // Fetching again when nothing was confirmed or deleted would bring the same messages back for ever.
    if (!progressed) {
        gs::Object empty;
        return onActionMessages(empty);
    }
    fetchActionMessages();
}

gs::Object PlayerAttackComponent::nothingSavedAnswer() {
    gs::Object answer;
    answer.putShort("a", ActionCodes::ACTION_SAVE_STATE).putBool("status", false).putText("err", NOTHING_SAVED);
    return answer;
}

bool PlayerAttackComponent::isNothingSaved(const gs::Object& answer) {
    const std::string* err = answer.getText("err");
    return answer.getBool("status") == false && err && *err == NOTHING_SAVED;
}

void PlayerAttackComponent::save(std::optional<std::string> level, ResponseCallback callback, bool delay) {
    startRoutine(saveWhenReady(std::move(level), std::move(callback), delay));
}

engine::Routine PlayerAttackComponent::saveWhenReady(std::optional<std::string> level, ResponseCallback callback,
                                                     bool wait) {
    if (wait) co_await engine::seconds(SAVE_RETRY_SECONDS);
    NetworkCore* hub = getComponent<NetworkCore>();
    while (!hub || !NetworkCore::isLoggedIn || NetworkCore::isConnecting || hub->saveStateInProgress) {
        engine::Log::info("wait for connection to save...");
        co_await engine::seconds(SAVE_RETRY_SECONDS);
        hub = getComponent<NetworkCore>();
    }
    if (!stateWriter) {
        // Saving a made-up text would overwrite the player's real state; the caller still hears, as a refusal.
        engine::Log::warning("no saved-state writer; save skipped");
        if (callback) {
            const gs::Object answer = nothingSavedAnswer();
            callback(false, &answer);
        }
        co_return;
    }
    const std::string text = stateWriter(*this, level);
    const std::vector<std::int64_t> sentIds = handledActionMessageIds;
    hub->requestSaveState(
        text,
        [self = engine::Ref<PlayerAttackComponent>(this), level, callback, sentIds](bool timedOut,
                                                                                   const gs::Object* answer) {
            if (!self) return;
            if (timedOut) {
                self->startRoutine(self->saveWhenReady(level, callback, false));
                return;
            }
            // Beat-downs count again once the stored state holds the ones before.
            AttackComponent::lootItemPriceBuffer = 0;
            auto& ids = self->handledActionMessageIds;
            ids.erase(std::remove_if(ids.begin(), ids.end(),
                                     [&](std::int64_t id) {
                                         return std::find(sentIds.begin(), sentIds.end(), id) != sentIds.end();
                                     }),
                      ids.end());
            if (callback) callback(false, answer);
        },
        sentIds);
}

} // namespace game
