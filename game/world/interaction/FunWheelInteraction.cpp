/*
 * Takes a prize wheel from the player's confirmation to the claim. The server's answer fixes the
 * prize and starts the wheel; a routine then checks the speed at intervals while slots report
 * their trigger contacts to the wheel. Once the wheel has settled, the routine compares the last
 * reported slot with the drawn prize and either nudges or claims. `isSpinning` holds from an
 * accepted answer until the claim, and callbacks test their reference first because the wheel may
 * be gone by then.
 */
#include "world/interaction/FunWheelInteraction.h"

#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "engine/world/Physics.h"
#include "items/ItemClasses.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "ui/ZELText.h"

namespace game {

namespace {
NetworkCore* hubOf(PlayerAttackComponent* player) { return player ? player->getNetworkCore() : nullptr; }
} // namespace

void FunWheelInteraction::beInteractedBy(const std::string& action, Interactor& interactor) {
    (void)action;
    (void)interactor;
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    if (isSpinning) {
        util->logGameMessage("cannotPlayWheel");
        return;
    }
    util->showConfirmation("funWheelRule", [self = engine::Ref<FunWheelInteraction>(this)] {
        if (FunWheelInteraction* w = self.get()) w->askToSpin();
    }, {});
}

void FunWheelInteraction::askToSpin() {
    if (!ZELUtil::inputable || NetworkCore::isConnecting) return;
    // A spin still turning keeps its prize; a second answer would replace it.
    if (isSpinning) return;
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    if (!player) return;
    auto* tokens = player->getItemOfType<VipToken>();
    // Only the count is tested here, nothing is deducted: 9 tokens lead to the offer, 10 go on to
    // the request.
    if (!tokens || tokens->getCount() < MIN_VIP_TOKENS) {
        ZELUtil::offerMoreVipTokens();
        return;
    }
    NetworkCore* hub = hubOf(player);
    if (!hub) return;
    hub->startFunWheel([self = engine::Ref<FunWheelInteraction>(this)](bool timedOut, const gs::Object* answer) {
        if (FunWheelInteraction* w = self.get()) w->onSpinAnswer(timedOut, answer);
    });
}

void FunWheelInteraction::onSpinAnswer(bool timedOut, const gs::Object* answer) {
    // A timeout or an answer without a prize text leaves the state untouched, so the player can
    // ask again.
    if (timedOut || !answer || isSpinning) return;
    const std::string* drawn = answer->getText("prize");
    if (!drawn) return;
    engine::Rigidbody* body = wheelBody();
    prize = *drawn;
    isSpinning = true;
    nudges = 0;
    // Looked up once per spin; without a matching slot the routine claims at the first rest
    // instead of nudging in vain.
    prizeOnWheel = slotCarrying(prize) != nullptr;
    if (!body) {
        engine::Log::warning("fun wheel " + gameObject().name() + " has no wheel body");
        // Nothing can turn, so the claim comes at once and the message shows the bare prize name.
        claim(nullptr);
        return;
    }
    spinWheel(float(engine().random().range(MIN_TORQUE, MAX_TORQUE + 1)));
    startRoutine(watchWheel(engine::Ref<engine::Rigidbody>(body)));
}

void FunWheelInteraction::spinWheel(float torque) {
    if (engine::Rigidbody* body = wheelBody())
        body->addRelativeTorque(glm::vec3(1.0f, 0.0f, 0.0f) * torque, engine::ForceMode::Force);
}

engine::Routine FunWheelInteraction::watchWheel(engine::Ref<engine::Rigidbody> body) {
    // Waiting comes before the first speed test, since torque applied a moment ago may not show in
    // the velocity yet and the wheel would pass for settled.
    co_await engine::seconds(WATCH_SECONDS);
    while (body && body->angularVelocity().x > SETTLED_SPEED) co_await engine::seconds(WATCH_SECONDS);
    if (!isSpinning) co_return;
    FunWheelSlot* slot = theSlot.get();
    // A prize no slot carries, a wheel that never passed the pointer or one nudged too often would never
    // settle: the server's prize is claimed all the same.
    if (!body || !prizeOnWheel || !slot || nudges >= MAX_NUDGES) {
        // The slot that carries the prize is handed over, not the one at the pointer, so the
        // message names what was won.
        claim(slotCarrying(prize));
        co_return;
    }
    if (slot->prizeName != prize) {
        // This routine ends as its successor starts, so one watcher runs per spin. A mismatch at
        // 29 nudges makes the 30th, and the next rest claims whatever slot is there.
        ++nudges;
        spinWheel(NUDGE_TORQUE);
        startRoutine(watchWheel(body));
        co_return;
    }
    claim(slot);
}

void FunWheelInteraction::claim(FunWheelSlot* shown) {
    // Cleared before the claim, so a later destruction of the wheel does not claim a second time.
    isSpinning = false;
    if (NetworkCore* hub = hubOf(ZELUtil::getPlayer(true))) hub->claimFunWheel();
    if (engine::Rigidbody* body = wheelBody()) body->setAngularVelocity(glm::vec3(0.0f));
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    if (prize == NOTHING) {
        util->logGameMessage("youWonWheelNothing");
    } else {
        const std::string label = shown ? shown->labelText() : prize;
        util->logGameMessage("youWonWheel", label.empty() ? prize : label);
    }
}

void FunWheelInteraction::onDestroy() {
    // Leaving the scene mid-spin must not leave the drawn prize unclaimed on the server.
    if (isSpinning) {
        isSpinning = false;
        if (NetworkCore* hub = hubOf(ZELUtil::getPlayer(true))) hub->claimFunWheel();
    }
    Interaction::onDestroy();
}

engine::Rigidbody* FunWheelInteraction::wheelBody() const {
    engine::Transform* wheel = transform().find(WHEEL);
    return wheel ? wheel->gameObject().getComponent<engine::Rigidbody>() : nullptr;
}

FunWheelSlot* FunWheelInteraction::slotCarrying(std::string_view name) const {
    engine::Transform* wheel = transform().find(WHEEL);
    if (!wheel) return nullptr;
    for (FunWheelSlot* slot : wheel->gameObject().getComponentsInChildren<FunWheelSlot>(true))
        if (slot->prizeName == name) return slot;
    return nullptr;
}

// ---- FunWheelSlot

std::string FunWheelSlot::labelText() const {
    if (auto* label = getComponentInChildren<ZELText>(true)) return label->getText();
    return {};
}

void FunWheelSlot::start() {
    // Expects the slot directly under the wheel and the wheel directly under the interaction's
    // object; in another layout the reference stays empty and contacts are ignored.
    engine::Transform* wheel = transform().parent();
    engine::Transform* base = wheel ? wheel->parent() : nullptr;
    wheelInteraction = base ? base->gameObject().getComponent<FunWheelInteraction>() : nullptr;
}

void FunWheelSlot::onTriggerEnter(engine::Collider& other) {
    (void)other;
    // The latest contact stays recorded after the slot moves on, until another slot replaces it.
    if (FunWheelInteraction* w = wheelInteraction.get()) w->theSlot = this;
}

} // namespace game
