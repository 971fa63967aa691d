// Script conditions and actions for the economy and social play: stores, auctions, crafting, friends, clans, duels, the inbox.
#include "DemoPlay.h"

#include "core/ZELUtil.h"
#include "economy/PhoneAlert.h"
#include "engine/Engine.h"
#include "player/PlayerAttackComponent.h"

#include <algorithm>
#include <cstdlib>

namespace client {

namespace {

game::PlayerAttackComponent* localPlayer() { return game::ZELUtil::getPlayer(true); }

} // namespace

void addEconomyChecks(engine::Engine& engine, Conditions& conditions, Actions& actions) {
    (void)engine;
    (void)actions;
    // "phone": the HUD's phone blinks for mail waiting in the inbox.
    conditions["phone"] = [](const std::string&) { return game::PhoneAlert::isOn(); };
    // "friend:NAME": NAME is on the local player's friends list.
    conditions["friend"] = [](const std::string& name) {
        game::PlayerAttackComponent* p = localPlayer();
        if (!p) return false;
        const auto& friends = p->getFriendsList();
        return std::find(friends.begin(), friends.end(), name) != friends.end();
    };
    // "clan:NAME": the local player is in clan NAME ("clan:" alone: in any clan).
    conditions["clan"] = [](const std::string& name) {
        game::PlayerAttackComponent* p = localPlayer();
        return p && !p->clan.empty() && (name.empty() || p->clan == name);
    };
    // "level:N": the local player is at level N or above.
    conditions["level"] = [](const std::string& n) {
        game::PlayerAttackComponent* p = localPlayer();
        return p && p->getLevel() >= std::atoi(n.c_str());
    };
}

} // namespace client
