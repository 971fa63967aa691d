/*
 * Keeps the player's friends, ignored players and clan membership. Friend and clan changes alter
 * the fields first and then save under the active scene's name; ignoring asks for confirmation and
 * does not save here. Clan changes are also published through the hub, and quitting a clan waits
 * for the server's answer before the fields are cleared.
 */
#include "player/PlayerAttackComponent.h"

#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "services/PlatformServices.h"
#include "social/ClanBadge.h"
#include "ui/MessageUI.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

#include <algorithm>

namespace game {

namespace {

// Without an active scene the save gets no scene name at all, instead of an empty one.
std::optional<std::string> loadedSceneName(engine::Engine& e) {
    const engine::Scene* scene = e.scenes().activeScene();
    return scene ? std::optional<std::string>(scene->name()) : std::nullopt;
}

bool contains(const std::vector<std::string>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// A confirmation about a player by name; the yes step runs only while the player still exists.
void confirmAbout(PlayerAttackComponent& player, std::string_view key, const std::string& name,
                  std::function<void(PlayerAttackComponent&)> onYes) {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    // The name is chosen by a player, so its markup is neutralized before it goes into the text
    // shown.
    const std::string text = MessageUI::translateWithArg(key, ZELUtil::neutralizeMarkup(name));
    util->showConfirmation(text,
                           [self = engine::Ref<PlayerAttackComponent>(&player), onYes = std::move(onYes)] {
                               if (PlayerAttackComponent* p = self.get()) onYes(*p);
                           },
                           nullptr)
        .setBlocking(true);
}

} // namespace

// During a clan war nobody counts as a friend, whatever the list holds. Code that edits the list
// must search it directly.
bool PlayerAttackComponent::isFriend(std::string_view name) const {
    if (isInClanWar) return false;
    return contains(friendsList, name);
}

// The list itself decides, not isFriend: during a clan war isFriend is false for everyone, and asking it
// would add a friend a second time.
bool PlayerAttackComponent::addFriend(const std::string& name, bool notify, ResponseCallback callback) {
    // An empty name or one already listed changes nothing and saves nothing; the callback is still
    // told, with false and no reply.
    if (name.empty() || contains(friendsList, name)) {
        if (callback) callback(false, nullptr);
        return false;
    }
    PlatformServices::logEvent("addFriend");
    friendsList.push_back(name);
    std::sort(friendsList.begin(), friendsList.end());
    if (notify)
        if (ZELUtil* util = ZELUtil::getInstance())
            util->showMessage({"friendAdded"}, nullptr, true, false, ZELUtil::neutralizeMarkup(name));
    // From here on the callback belongs to the save, so true only means that the list was changed,
    // not that it was stored.
    save(loadedSceneName(engine()), std::move(callback));
    return true;
}

bool PlayerAttackComponent::deleteFriend(const std::string& name, ResponseCallback callback) {
    auto it = std::find(friendsList.begin(), friendsList.end(), name);
    if (it == friendsList.end()) {
        if (callback) callback(false, nullptr);
        return false;
    }
    PlatformServices::logEvent("deleteFriend");
    // Erasing keeps the remaining names in the order addFriend sorted them into.
    friendsList.erase(it);
    save(loadedSceneName(engine()), std::move(callback));
    return true;
}

// Friends are matched by object name, party members and the party leader by nick name. A clan war
// switches off only the first test, so a party member still counts then. An empty nick name
// matches nobody.
bool PlayerAttackComponent::isFriendOf(const AttackComponent& other) const {
    if (isFriend(other.gameObject().name())) return true;
    if (other.nickName.empty()) return false;
    if (partyMembers && contains(*partyMembers, other.nickName)) return true;
    return partLeader && *partLeader == other.nickName;
}

bool PlayerAttackComponent::isIgnored(std::string_view name) const { return contains(ignoredPlayers, name); }

void PlayerAttackComponent::addIgnored(const std::string& name) {
    // The guard keeps each name in the list once, so confirming twice for the same player adds
    // nothing.
    if (!name.empty() && !isIgnored(name)) ignoredPlayers.push_back(name);
}

void PlayerAttackComponent::setIgnore(const std::string& name) {
    confirmAbout(*this, "sureToIgnorePlayer", name, [name](PlayerAttackComponent& p) {
        p.addIgnored(name);
        if (ZELUtil* util = ZELUtil::getInstance()) util->logGameMessage("playerIgnored", name);
    });
}

void PlayerAttackComponent::stopIgnore(const std::string& name) {
    confirmAbout(*this, "sureToUnIgnorePlayer", name, [name](PlayerAttackComponent& p) {
        std::erase(p.ignoredPlayers, name);
        if (ZELUtil* util = ZELUtil::getInstance()) util->logGameMessage("playerUnIgnored", name);
    });
}

void PlayerAttackComponent::setClan(const std::string& clanName) {
    clan = clanName;
    if (NetworkCore* hub = getNetworkCore()) hub->publishPlayerState();
    save(loadedSceneName(engine()), nullptr);
}

void PlayerAttackComponent::clearClan() {
    // With no clan set there is nothing to clear, so repeated calls cause no further save or
    // publish.
    if (clan.empty()) return;
    isClanAdmin = false;
    clan.clear();
    isClanLeader = false;
    isCoLeader = false;
    if (ClanBadge* badge = getItemOfType<ClanBadge>()) {
        badge->drop(false, true);
        engine().destroy(&badge->gameObject());
    }
    save(loadedSceneName(engine()), nullptr);
    if (NetworkCore* hub = getNetworkCore()) hub->publishPlayerState();
}

void PlayerAttackComponent::quitClan(std::function<void()> callback) {
    // The local player's hub is preferred, since this call may be made on another player object;
    // its own hub serves when there is no local player.
    PlayerAttackComponent* local = ZELUtil::getPlayer(true);
    NetworkCore* hub = local ? local->getNetworkCore() : getNetworkCore();
    if (!hub) {
        // With no hub there is no server to ask, so the membership ends locally and the callback
        // runs at once.
        clearClan();
        if (callback) callback();
        return;
    }
    // Out of the clan only once the server says so.
    hub->deleteClanMember(nickName, clan, [self = engine::Ref<PlayerAttackComponent>(this),
                                           callback = std::move(callback)](bool, const gs::Object* answer) {
        // No answer, a missing status and a false one are treated alike: the player stays in the
        // clan, sees an error, and the callback is not called.
        if (!answer || !answer->getBool("status").value_or(false)) {
            if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage("somethingWrong", true);
            return;
        }
        // The player may be gone when the answer arrives; the callback runs all the same, as the
        // server has confirmed the removal.
        if (PlayerAttackComponent* p = self.get()) p->clearClan();
        if (callback) callback();
    });
}

} // namespace game
