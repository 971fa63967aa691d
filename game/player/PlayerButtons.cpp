// The four action buttons: held bools, tap counting with its spam check, the button triggers, swimming up
// and down, the hand brake, running, the jet pack and the jump.

#include "player/PlayerAttackComponent.h"
#include "items/JetPack.h"

#include "core/QuestInitializer.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "net/NetworkCore.h"
#include "player/MyCameraRelativeControl.h"
#include "world/interaction/Interactor.h"
#include "world/vehicles/VehicleController.h"

#include "engine/Log.h"
#include "engine/world/Animator.h"
#include "engine/world/Physics.h"
#include "ui/ToolkitControls.h"

namespace game {

// Turns button messages into animator bools, tap counts and triggers. A press goes through
// pressButton, which raises the count in tapCounts, and a release through releaseButton, which
// reads it back and lets the handler fire the trigger. Delayed calls clear the counts and start
// the jump, so they hold a Ref and look the player up again when they run.
const int PlayerAttackComponent::BTN_A_TAP_COUNT = engine::animatorHash("BTN_A_TAP_COUNT");

namespace {

// A player without an interactor counts as not interacting, so input stays open.
bool interacting(const PlayerAttackComponent& p) {
    const PlayerInteractor* who = p.interactor.get();
    return who && who->isInteracting();
}

// Input is on, no connection attempt runs and the player is not busy with an interaction.
bool inputOpen(const PlayerAttackComponent& p) {
    return ZELUtil::inputable && !NetworkCore::isConnecting && !interacting(p);
}

// With no ZELUtil instance the call is dropped, not run at once.
void callLater(std::function<void()> call, float delay) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->invokeLater(std::move(call), delay);
}

// Gives null both for no vehicle and for one of another type, so callers must test the result.
VehicleController* drivenVehicle(PlayerAttackComponent& p) {
    return dynamic_cast<VehicleController*>(p.vehicleController.get());
}

// A missing control or character body counts as being in the air.
bool grounded(const PlayerAttackComponent& p) {
    const MyCameraRelativeControl* control = p.myController.get();
    const engine::CharacterController* body = control ? control->character.get() : nullptr;
    return body && body->isGrounded();
}

// The spam check: the count must stand still for one delay before the button counts afresh.
void spamTimeout(engine::Ref<PlayerAttackComponent> self, int hash, int seen) {
    // The player may be gone by the time the delay ends.
    PlayerAttackComponent* p = self.get();
    if (!p) return;
    const int now = p->getTapCount(hash);
    if (now == seen) {
        engine::Log::error("Done Spam: " + std::to_string(now));
        p->resetTapCount(hash);
        return;
    }
    engine::Log::error("Still Spam: " + std::to_string(now));
    // The new count becomes the one to compare with. If 5 was seen and 7 is found, the next round
    // waits for 7 to stand still; each further tap prolongs the wait.
    callLater([self, hash, now] { spamTimeout(self, hash, now); }, p->spamCheckDelay);
}

} // namespace

void PlayerAttackComponent::bindActionButtons() {
    for (const char* name : {"AButton", "BButton", "CButton", "DButton"}) {
        engine::GameObject* button = engine().find(name);
        if (!button) continue;
        // A button may carry several message components, so each is pointed at this object, where
        // onMessage receives them.
        for (ui::UIButtonMessage* message : button->getComponents<ui::UIButtonMessage>())
            message->target = engine::Ref<engine::GameObject>(&gameObject());
    }
}

bool PlayerAttackComponent::onMessage(std::string_view message, const engine::MessageArg& arg) {
    using Handler = void (PlayerAttackComponent::*)();
    static const std::pair<std::string_view, Handler> handlers[] = {
        {"onAPressed", &PlayerAttackComponent::onAPressed}, {"onAReleased", &PlayerAttackComponent::onAReleased},
        {"onBPressed", &PlayerAttackComponent::onBPressed}, {"onBReleased", &PlayerAttackComponent::onBReleased},
        {"onCPressed", &PlayerAttackComponent::onCPressed}, {"onCReleased", &PlayerAttackComponent::onCReleased},
        {"onDPressed", &PlayerAttackComponent::onDPressed}, {"onDReleased", &PlayerAttackComponent::onDReleased},
        {"showMap", &PlayerAttackComponent::showMap}, {"showMessageLog", &PlayerAttackComponent::showMessageLog},
        {"inventory", &PlayerAttackComponent::inventory},
    };
    for (const auto& [name, handler] : handlers)
        if (name == message) {
            (this->*handler)();
            return true;
        }
    // Names outside the table go to the slot handler first and to the base class last; the
    // argument reaches just the base class.
    if (onSlotMessage(message)) return true;
    return AttackComponent::onMessage(message, arg);
}

// A move stun blocks C and D, while A and B stay usable.
bool PlayerAttackComponent::canUseButton(std::string_view name) const {
    return !(isMoveStunned() && (name == "C" || name == "D"));
}

int PlayerAttackComponent::getTapCount(int hash) const {
    auto it = tapCounts.find(hash);
    // A button never tapped reads as 0, and so would a negative entry.
    return it == tapCounts.end() ? 0 : std::max(0, it->second);
}

void PlayerAttackComponent::pressButton(int triggerHash, int boolHash) {
    if (!inputOpen(*this) || isStunned()) return;
    setAnimBoolSynced(boolHash, true);
    // The first tap opens the window; at its end a normal sequence starts over, four or more are spam.
    if (getTapCount(triggerHash) == 0) {
        engine::Ref<PlayerAttackComponent> self(this);
        callLater(
            [self, triggerHash] {
                PlayerAttackComponent* p = self.get();
                if (!p) return;
                // Read when the window ends, so it includes the taps made meanwhile. With 3 the
                // count is cleared; with 4 it stays and spamTimeout takes over. While it is above
                // zero, further presses open no second window.
                const int count = p->getTapCount(triggerHash);
                if (count < 4) {
                    p->resetTapCount(triggerHash);
                    return;
                }
                engine::Log::error("Spam: " + std::to_string(count));
                callLater([self, triggerHash, count] { spamTimeout(self, triggerHash, count); }, p->spamCheckDelay);
            },
            tapWindow);
    }
    // Must follow the zero test above, which recognises the first tap by the count not yet being
    // raised.
    tapCounts[triggerHash] = getTapCount(triggerHash) + 1;
}

int PlayerAttackComponent::releaseButton(int triggerHash, int boolHash) {
    // Cleared before the stun test, so a stun during the hold can't leave the bool set.
    setAnimBoolSynced(boolHash, false);
    // The count is read, not reset. A button held past the tap window therefore returns 0, as the
    // window has cleared it, and its release fires no trigger.
    return isStunned() ? 0 : getTapCount(triggerHash);
}

// Returns true once the checks pass, even if there is no animator to take the trigger.
bool PlayerAttackComponent::fireButtonTrigger(int triggerHash) {
    if (!inputOpen(*this)) return false;
    if (!checkEnergyForMove()) return false;
    if (isDeadOrHurt()) return false;
    if (engine::Animator* a = getAnimator()) a->setTrigger(triggerHash);
    return true;
}

// Not a plain query: on a lack of energy it also fades the animator into the exhausted state.
bool PlayerAttackComponent::checkEnergyForMove() {
    if (hasEnergyToRun()) return true;
    if (engine::Animator* a = getAnimator()) a->crossFadeInFixedTime(EXHAUSTED_STATE, 0.1f);
    return false;
}

void PlayerAttackComponent::announceAnim(int hash, float value) {
    if (NetworkCore* hub = getNetworkCore()) hub->announceAnim(hash, value);
}

bool PlayerAttackComponent::isButtonCHeld() const { return cButtonHeld; }

bool PlayerAttackComponent::hasThirdAttackLevel() const {
    // The weapon in hand decides, and bare hands count just when there is none. The level must be
    // exactly 3.
    return currentWeapon ? getWeaponAttackLevel() == 3 : getHandAttackLevel() == 3;
}

void PlayerAttackComponent::onAPressed() {
    if (!isCanAttack) {
        if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage("isInPeaceArea", true);
        return;
    }
    if (!canUseButton("A") || isSwimming || isDead) return;
    pressButton(BTN_A_TAP, btnAHash);
    QuestInitializer::invincibleCountDownOver = true;
}

void PlayerAttackComponent::onAReleased() {
    if (isSwimming) return;
    const int n = releaseButton(BTN_A_TAP, btnAHash);
    if (n <= 0) return;
    if (!isCrosshairActive) {
        // Set ahead of the trigger so the animator has the number when it reacts. A third release
        // within the window passes 3.
        if (engine::Animator* a = getAnimator()) a->setInteger(BTN_A_TAP_COUNT, n);
        fireButtonTrigger(BTN_A_TAP);
    } else if (!isRolling()) {
        // With the crosshair active the weapon attacks directly, bypassing the animator trigger
        // and its energy check.
        if (Weapon* held = currentWeapon.get()) held->attack();
    }
}

void PlayerAttackComponent::onBPressed() {
    if (!canUseButton("B")) return;
    if (!isSwimming) {
        pressButton(BTN_B_TAP, btnBHash);
        if (engine::Transform* target = autoFaceTarget())
            if (NetworkCore* hub = getNetworkCore()) hub->announceLookAt(target->position());
    } else if (underwater) {
        // Positive is up and negative is down, as with C. At the surface B has no effect.
        underwaterYDirection = 2;
    }
}

void PlayerAttackComponent::onBReleased() {
    underwaterYDirection = 0;
    if (VehicleController* car = drivenVehicle(*this)) car->pressedHandBrake = false;
    if (releaseButton(BTN_B_TAP, btnBHash) > 0) fireButtonTrigger(BTN_B_TAP);
    if (!isStunned()) onBlockReleased();
}

void PlayerAttackComponent::onCPressed() {
    if (!canUseButton("C") || isCountering() || isRolling()) return;
    if (isSwimming) {
        underwaterYDirection = -2;
        return;
    }
    if (VehicleController* car = drivenVehicle(*this)) car->pressedHandBrake = true;
    if (isDead) return;
    // Where attacking is not allowed, the press is refused just at level 3. At lower levels it
    // still sets the bool and counts, but onCReleased fires no trigger.
    if (!hasThirdAttackLevel() || isCanAttack) pressButton(BTN_C_TAP, btnCHash);
    else if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage("isInPeaceArea", true);
}

void PlayerAttackComponent::onCReleased() {
    underwaterYDirection = 0;
    // releaseButton stands first in the condition so the bool is cleared even where attacking is
    // not allowed.
    if (releaseButton(BTN_C_TAP, btnCHash) > 0 && isCanAttack) fireButtonTrigger(BTN_C_TAP);
}

void PlayerAttackComponent::onDPressed() {
    if (!canUseButton("D")) return;
    pressButton(BTN_D_TAP, btnDHash);
    // With a jet pack D gives thrust instead of running.
    if (jetPack) setJetPackThrust(true);
    else isRun = true;
}

void PlayerAttackComponent::onDReleased() {
    const int n = releaseButton(BTN_D_TAP, btnDHash);
    // Running and thrust stop before the count is tested, so they also end after a long hold that
    // returns 0.
    isRun = false;
    if (jetPack) setJetPackThrust(false);
    if (n < 1) return;
    fireButtonTrigger(BTN_D_TAP);
    const bool atSurface = isSwimming && !underwater;
    // A jump starts from the ground or the water surface. jumpPending stops a second release
    // during the delay from queuing another one.
    if ((!grounded(*this) && !atSurface) || jumpPending || isJumping() || !checkEnergyForMove() || isDeadOrHurt())
        return;
    jumpPending = true;
    if (engine::Animator* a = getAnimator()) a->setTrigger(jumpTriggerHash);
    engine::Ref<PlayerAttackComponent> self(this);
    callLater(
        [self] {
            if (PlayerAttackComponent* p = self.get()) p->performJump();
        },
        jumpDelay);
}

void PlayerAttackComponent::performJump() {
    MyCameraRelativeControl* control = myController.get();
    // Checked again because the player may have left the ground or dived during the delay.
    if (control && (grounded(*this) || (isSwimming && !underwater))) {
        // With energy 60 of 100 the ratio 0.6 is below 0.65, so the tired speed applies.
        control->targetJumpSpeed = getEnergy() / getMaxEnergy() < 0.65f ? tiredJumpSpeed : jumpSpeed;
        control->isJumpMode = true;
        // The cost is 5 percent of the current energy, not of the maximum: 60 drops to 57.
        updateEnergy(getEnergy() - getEnergy() * 0.05f);
    }
    // Cleared even when the jump was not carried out, or no later release could start one.
    jumpPending = false;
}

} // namespace game
