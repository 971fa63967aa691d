// The local player's side of its animator's attack states.

#include "player/PlayerAttackComponent.h"

#include "combat/StateBehaviours.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"

#include "engine/world/Animator.h"

namespace game {

// Hashes the animator's tap parameter names once, then tells the network hub when an attack state
// starts or another player is healed.
const int PlayerAttackComponent::BTN_A_TAP = engine::animatorHash("BTN_A_TAP");
const int PlayerAttackComponent::BTN_B_TAP = engine::animatorHash("BTN_B_TAP");
const int PlayerAttackComponent::BTN_C_TAP = engine::animatorHash("BTN_C_TAP");
const int PlayerAttackComponent::BTN_D_TAP = engine::animatorHash("BTN_D_TAP");

void PlayerAttackComponent::sendAttackAnimState(int stateHash, float normalizedTime) {
    if (!isCanAttack) return;
    // Runs before the hub lookup, so the attack still registers locally when there is no hub.
    attackStateEntered(0, 0);
    NetworkCore* hub = getNetworkCore();
    if (!hub) return;
    if (NetworkCore::isLoggedIn) hub->publishHealth(*this);
    hub->announceAnimState(stateHash, normalizedTime);
}

bool PlayerAttackComponent::healPlayer(const std::string& playerName) {
    if (!extraOptionEnabled || playerName == nickName) return false;
    if (NetworkCore* hub = getNetworkCore()) hub->announceHeal(playerName);
    // Each accepted heal uses up the extra option, even if no hub could announce it.
    setExtraOptionEnabled(false);
    return true;
}

} // namespace game
