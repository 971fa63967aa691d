#include "player/PlayerAttackComponent.h"

#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "services/PlatformServices.h"

#include <algorithm>

namespace game {

bool PlayerAttackComponent::isFriend(std::string_view name) const {
    if (isInClanWar) return false;
    return std::find(friendsList.begin(), friendsList.end(), name) != friendsList.end();
}

void PlayerAttackComponent::addFriend(const std::string& name, bool notify, std::function<void()> callback) {
    if (name.empty() || std::find(friendsList.begin(), friendsList.end(), name) != friendsList.end()) {
        if (callback) callback();
        return;
    }
    friendsList.push_back(name);
    if (notify)
        if (ZELUtil* util = ZELUtil::getInstance()) util->logGameMessage("friendAdded");
    save(std::nullopt, [callback = std::move(callback)](bool, const gs::Object*) {
        if (callback) callback();
    });
}

void PlayerAttackComponent::deleteFriend(const std::string& name, std::function<void()> callback) {
    auto it = std::find(friendsList.begin(), friendsList.end(), name);
    if (it == friendsList.end()) {
        if (callback) callback();
        return;
    }
    friendsList.erase(it);
    PlatformServices::logEvent("deleteFriend");
    save(std::nullopt, [callback = std::move(callback)](bool, const gs::Object*) {
        if (callback) callback();
    });
}

} // namespace game
