// Declaring a clan war from the computer: the local checks of standing, funds and the spam guard, the
// online member count, the clans that can be fought, the map, and the request itself.

#include "economy/ComputerUI.h"
#include "economy/ComputerUIPages.h"

#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "world/Portal.h"

#include <engine/Engine.h>
#include <engine/Log.h>

namespace game {

namespace {

// Measured on the engine's fixed time, the clock used both for the stored request time and for the
// check.
constexpr float WAR_SPAM_SECONDS = 60;
constexpr const char* ROW_TEMPLATE = "ButtonListItem2";

// Null without a player, and possibly null with one, so callers test the result before sending.
NetworkCore* hub() {
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    return player ? player->getNetworkCore() : nullptr;
}

// Callers pass either a message key, such as "warSpamError", or a finished sentence.
void blockingMessage(const std::string& text) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage(text, true);
}

// Null when the template gives no row; the list builders then leave that entry out.
ButtonListItem* buttonRow(const std::string& label, ButtonListItem::Action action) {
    auto* row = ZELUtil::instantiate<ButtonListItem>(ROW_TEMPLATE);
    if (row) row->setLabel(label, std::move(action));
    return row;
}

// Sends the request for one chosen map. Both screens are held by reference in the callback, since
// either may be closed before the answer comes.
void sendWarRequest(const engine::Ref<ComputerUI>& computer, GenericListUI& maps, const std::string& enemy,
                    const std::string& scene) {
    if (!maps.isInputable()) return;
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    NetworkCore* network = hub();
    if (!player || !network) return;
    // Locked until the answer arrives, so a second click on a map can't send a second request.
    maps.setInputable(false);
    if (ZELUtil* util = ZELUtil::getInstance()) util->logGameMessage("warReqSent");
    network->sendWarReqToClan(player->clan, enemy, scene, [computer, mapsRef = engine::Ref<GenericListUI>(&maps)](
                                                              bool, const gs::Object* answer) {
        // The map list closes whatever the outcome, before the answer is looked at; the timeout
        // flag is not used, as a missing answer ends the handler below.
        if (GenericListUI* m = mapsRef.get()) {
            m->setInputable(true);
            m->closeAndReOpenPreviousUI();
        }
        if (!answer) return;
        // The presence of an error number marks a refusal. A number without a key ends the handler
        // with no message.
        if (std::optional<std::int32_t> err = answer->getInt("err")) {
            if (std::optional<std::string> key = ComputerUI::warErrorKey(*err)) blockingMessage(*key);
            return;
        }
        ComputerUI* c = computer.get();
        if (!c) return;
        c->setInputable(true);
        c->onCloseClicked();
        // Stamped only after an accepted request, so a refused one doesn't start the waiting time.
        ComputerUI::lastWarRequestTime = c->engine().fixedTime();
    });
}

// Control goes through two functions: getItems builds a row for each map, and a clicked row hands
// its scene name to optionalDelegateForGetItems, which sends the request. The enemy's name travels
// in that delegate's capture.
void openMapList(const engine::Ref<ComputerUI>& computer, const std::string& enemy) {
    auto* maps = ZELUtil::instantiate<GenericListUI>("GenericListUI");
    if (!maps) return;
    maps->optionalDelegateForGetItems = [computer, enemy, mapsRef = engine::Ref<GenericListUI>(maps)](const std::any& scene) {
        GenericListUI* m = mapsRef.get();
        // The pointer form of any_cast gives null for another type instead of throwing. It matches
        // because the rows wrap a std::string.
        const auto* name = std::any_cast<std::string>(&scene);
        if (m && name) sendWarRequest(computer, *m, enemy, *name);
    };
    maps->getItems = [](GenericListUI::ItemsCallback callback, int, GenericListUI* list) {
        if (!list) return;
        // The war scenes all come in one go, so there is no further page to ask for.
        list->disablePaging = true;
        std::vector<GenericListItem*> rows;
        for (const std::string& scene : Portal::warScenes) {
            if (ButtonListItem* row = buttonRow(scene, [listRef = engine::Ref<GenericListUI>(list), scene] {
                    GenericListUI* l = listRef.get();
                    if (l && l->optionalDelegateForGetItems) l->optionalDelegateForGetItems(std::any(scene));
                }))
                rows.push_back(row);
        }
        list->setTitle("Choose A Map");
        callback(rows);
    };
}

} // namespace

// Turns the server's numbers 1 to 4 into message keys; other numbers give none, which the caller
// takes as nothing to show.
std::optional<std::string> ComputerUI::warErrorKey(std::int32_t err) {
    switch (err) {
        case 1: return "yourClanIsInAWar";
        case 2: return "enemyClanIsInAWar";
        case 3: return "notEnoughClanMembersOn";
        case 4: return "enNotEnoughClanMembers";
        default: return std::nullopt;
    }
}

// Returns the first reason that applies, or none when a war may be declared. The results mix keys
// and finished sentences.
std::optional<std::string> ComputerUI::warRefusal(const AttackComponent& player, float now) {
    // With the clock at 100, a request made at 45 still blocks, because 45 is above 40; one made
    // at 40 no longer does.
    if (lastWarRequestTime > now - WAR_SPAM_SECONDS) return "warSpamError";
    if (player.isInClanWar) return "You are already in a war.";
    if (!player.isCoLeader && !player.isClanLeader) return "You are not a clan leader or co-leader.";
    const NameTag* tags = player.getItemOfType<NameTag>();
    const int minTags = ZELUtil::minTags;
    // Tags and money are both required: with a minimum of 5 the player needs 5 tags and 50 lunch
    // money. Carrying no tags at all counts as too few.
    if (!tags || tags->getCount() < minTags || player.getLunchMoney() < 10 * minTags) {
        return "You don't have enough Tags(" + std::to_string(minTags) + ") or Money(" + std::to_string(10 * minTags) +
               ") to go to war.";
    }
    return std::nullopt;
}

// The first step of the chain: local refusals come before the server is asked, then the member
// count leads to the clan list, a clan to the map list, and a map to the request.
void ComputerUI::onWarableClansClicked() {
    if (!isInputable()) return;
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    if (!player) return;
    if (std::optional<std::string> refusal = warRefusal(*player, engine().fixedTime())) return blockingMessage(*refusal);
    NetworkCore* network = player->getNetworkCore();
    if (!network) return;
    // Released in onOnlineMembersCounted, so that method has to unlock before its early returns.
    setInputable(false);
    network->getOnlineClanMembersCount(player->clan, [self = engine::Ref<ComputerUI>(this)](bool timedOut,
                                                                                           const gs::Object* answer) {
        if (ComputerUI* c = self.get()) c->onOnlineMembersCounted(timedOut, answer);
    });
}

void ComputerUI::onOnlineMembersCounted(bool, const gs::Object* answer) {
    setInputable(true);
    if (!answer) return;
    const std::int32_t count = answer->getInt("count").value_or(0);
    const std::int32_t minCount = answer->getInt("minCount").value_or(0);
    engine::Log::info("online: " + std::to_string(count));
    // Reaching the minimum is enough: with a minimum of 5, five members online pass and four are
    // refused.
    if (count < minCount) return blockingMessage("notEnoughClanMembersOn");
    auto* list = ZELUtil::findOrCreate<GenericListUI>("GenericListUI");
    if (!list) return;
    // Hands the list its fetch method, so the rows come from getWarableClans.
    servePages(*this, *list, &ComputerUI::getWarableClans);
}

// A list that is already loading is left alone. The page number is unused because the answer is
// shown as a single page.
void ComputerUI::getWarableClans(GenericListUI::ItemsCallback callback, int, GenericListUI* listUI) {
    if (!listUI || !listUI->isInputable()) return;
    NetworkCore* network = hub();
    if (!network) return;
    listUI->setTitle(LOADING_TITLE);
    // Marks the list as loading, which the check at the top of this method relies on; the answer
    // handler lifts it.
    listUI->setInputable(false);
    listUI->disablePaging = true;
    network->getWarableClans([self = engine::Ref<ComputerUI>(this), list = engine::Ref<GenericListUI>(listUI),
                              callback = std::move(callback)](bool, const gs::Object* answer) {
        GenericListUI* l = list.get();
        if (!l) return;
        l->setInputable(true);
        const PlayerAttackComponent* player = ZELUtil::getPlayer();
        // The clan is read when the answer arrives, not when the request leaves; without a player
        // it is empty.
        const std::string own = player ? player->clan : std::string();
        const auto* clans = answer ? answer->getTextArray("clans") : nullptr;
        std::vector<GenericListItem*> rows;
        // A missing answer or array skips the loop and ends in the same "No Clans Available..."
        // title as an empty one.
        for (std::size_t i = 0; clans && i < clans->size(); ++i) {
            // The row's action keeps this name unchanged for the request; only the label gets the
            // neutralized text.
            const std::string& enemy = (*clans)[i];
            if (enemy == own) continue;
            // A clan's name is the players' text: shown, never read as markup.
            if (ButtonListItem* row = buttonRow("War with: " + ZELUtil::neutralizeMarkup(enemy),
                                                [self, enemy] { openMapList(self, enemy); }))
                rows.push_back(row);
        }
        // With nothing to show, only the title changes and the callback is not called.
        if (rows.empty()) {
            l->setTitle("No Clans Available...");
            return;
        }
        l->setTitle("Clans");
        callback(rows);
    });
}

} // namespace game
