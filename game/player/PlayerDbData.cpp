/*
 * Copies account values and clan membership from a user data object into the player.
 */
#include "player/PlayerAttackComponent.h"

#include "engine/Log.h"

namespace game {

namespace {
// Tries the int reading first, then the short one; a key that yields neither counts as 0.
std::int32_t intOf(const gs::Object& o, std::string_view key) {
    if (auto v = o.getInt(key)) return *v;
    if (auto v = o.getShort(key)) return *v;
    return 0;
}
} // namespace

void PlayerAttackComponent::applyDbData(PlayerAttackComponent& player, const gs::Object& userData) {
    engine::Log::info("populated player with db data");
    player.adminLevel = intOf(userData, "adminLevel");
    player.questsPassedApproval = intOf(userData, "questsPassedApproval");
    const std::string* clan = userData.getText("clan");
    // No clan text means no membership: clearClan resets name and ranks, and saves only if a clan
    // was set.
    if (!clan) return player.clearClan();
    player.clan = *clan;
    player.isClanAdmin = userData.getBool("isClanAdmin").value_or(false);
    player.isClanLeader = userData.getBool("isClanLeader").value_or(false);
    player.isCoLeader = userData.getBool("isCoLeader").value_or(false);
}

} // namespace game
