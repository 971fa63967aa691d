// Script conditions and actions for the economy and social play: stores, auctions, crafting, friends, clans, duels, tournaments, the inbox.
#include "DemoPlay.h"

#include "core/SceneInitializers.h"
#include "core/ZELUtil.h"
#include "economy/PhoneAlert.h"
#include "economy/TradeUI.h"
#include "social/ScoreItem.h"
#include "engine/Engine.h"
#include "player/PlayerAttackComponent.h"
#include "ui/Controls.h"
#include "ui/SimInput.h"
#include "world/interaction/InteractionUI.h"

#include <algorithm>
#include <cstdlib>

namespace client {

namespace {

game::PlayerAttackComponent* localPlayer() { return game::ZELUtil::getPlayer(true); }

} // namespace

void addEconomyChecks(engine::Engine& engine, Conditions& conditions, Actions& actions) {
    // "tapOption LABEL": taps the option of that label in the interaction menu of the object or player touched.
    actions["tapOption"] = [&engine](const std::string& label) {
        for (game::InteractionUI* menu : engine.findObjectsOfType<game::InteractionUI>()) {
            engine::Transform* options = menu->transform().find("Actions/Options");
            if (!options || !menu->gameObject().activeInHierarchy()) continue;
            for (engine::Transform* option : options->children()) {
                if (!option->gameObject().activeInHierarchy()) continue;
                for (ui::Text* text : option->gameObject().getComponentsInChildren<ui::Text>())
                    if (text->text() == label) return ui::SimInput(engine).click(option->gameObject());
            }
        }
        return false;
    };
    // "choose OPTION": in the drop-down list the player's tap opened, the option of that text is tapped.
    actions["choose"] = [&engine](const std::string& option) {
        for (ui::Dropdown* list : engine.findObjectsOfType<ui::Dropdown>()) {
            if (!list->isExpanded() || !list->gameObject().activeInHierarchy()) continue;
            const auto& options = list->options();
            const auto at = std::find(options.begin(), options.end(), option);
            if (at == options.end()) return false;
            list->setValue(static_cast<int>(at - options.begin()));
            return true;
        }
        return false;
    };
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
    // "scoreRow:NAME|SECOND|THIRD": a score row on screen (fight statistics, clan scores) reads NAME in its name
    // column and SECOND and THIRD in its value columns, as the player reads them ("*" reads anything).
    conditions["scoreRow"] = [&engine](const std::string& arg) {
        const auto bar = arg.find('|'), bar2 = arg.find('|', bar == std::string::npos ? bar : bar + 1);
        if (bar2 == std::string::npos) return false;
        const std::string name = arg.substr(0, bar), second = arg.substr(bar + 1, bar2 - bar - 1), third = arg.substr(bar2 + 1);
        auto reads = [](const engine::Ref<game::ZELText>& label, const std::string& want) {
            return want == "*" || (label && plainText(label->text()) == want);
        };
        for (game::ScoreItem* row : engine.findObjectsOfType<game::ScoreItem>()) {
            if (row->gameObject().activeInHierarchy() && reads(row->nameLabel, name) && reads(row->secondLabel, second) &&
                reads(row->thirdLabel, third))
                return true;
        }
        return false;
    };
    // "tradeItems<op>N": the trade screen's last list from the server holds N entries (both sides' items).
    // "tradeSeal:none|mine|theirs": the server's seal on the open trade as this client holds it: none, sealed by
    // this player, or sealed by the partner only.
    conditions["tradeItems"] = [&engine](const std::string& text) {
        const auto wanted = comparison(text);
        if (!wanted) return false;
        for (game::TradeUI* trade : engine.findObjectsOfType<game::TradeUI>()) {
            if (!trade->gameObject().activeInHierarchy() || !trade->lastRefresh) continue;
            const auto* ids = trade->lastRefresh->getTextArray("ids");
            return wanted->holds(ids ? double(ids->size()) : 0.0);
        }
        return false;
    };
    conditions["tradeSeal"] = [&engine](const std::string& seal) {
        for (game::TradeUI* trade : engine.findObjectsOfType<game::TradeUI>()) {
            if (!trade->gameObject().activeInHierarchy()) continue;
            const char* now = !trade->isCommitted ? "none" : trade->committedByMe ? "mine" : "theirs";
            return seal == now;
        }
        return false;
    };
    // "ring:SPOT": the tournament ring's set-up last put the local player at "landingSpotSPOT" (A, B or C), and
    // the player may attack there exactly when it is a fighter's spot (A or B).
    conditions["ring"] = [](const std::string& spot) {
        auto* ring = dynamic_cast<game::TournamentInitializer*>(game::QuestInitializer::instance.get());
        game::PlayerAttackComponent* p = localPlayer();
        if (!ring || !p || ring->lastSpot != "landingSpot" + spot) return false;
        return p->isCanAttack == (spot == "A" || spot == "B");
    };
}

} // namespace client
