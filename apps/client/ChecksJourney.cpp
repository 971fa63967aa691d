// Script conditions every journey can use, named for what the player sees or has: the screen open, a text
// on screen, a line of the message log, another player's avatar, counts in the bag, the wallet, life and
// energy. Each reads the client's own state as the game keeps it.
//   screen:<Name>             a screen (an open UI of the game) of that object name is shown
//   text:<substring>          the picture of the screen (what "dump" prints) holds the text
//   log:<substring>           a line of the message log holds the text (colour tags left out)
//   avatar:<user>             another player's character of that user name is in the scene
//   bag:<Item><op><count>     the bag's count of that item (by name): op is one of < <= == != >= >
//   wallet:<currency><op><amount>   "$": the money the HUD shows; else the count of that currency's stack
//   life<op><value>, energy<op><value>
//   maxLife<op><value>, maxEnergy<op><value>, strength<op><value>   the local player's ceilings and strength
//   loot:<Item>               an item of that name lies loose in the world (dropped, shed or left by the server)
//   lifeGain<op><value>       the life gained since the action "noteLife" (negative: lost)
// and the action
//   noteLife                  remembers the local player's life as it is now
#include "DemoPlay.h"

#include "engine/Engine.h"
#include "ui/UiDump.h"

#ifdef MARROWBY_WITH_GAME
#include "actors/NACManager.h"
#include "actors/NetworkAttackComponent.h"
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "player/PlayerAttackComponent.h"
#include "ui/AbstractUI.h"

#include <charconv>
#include <memory>
#include <cmath>
#include <optional>
#endif

namespace client {

#ifdef MARROWBY_WITH_GAME
namespace {


// How many of the item (by object or display name) the local player carries: a stack counts its count.
int carried(const std::string& item) {
    game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
    if (!p) return 0;
    int count = 0;
    for (const auto& ref : p->itemList) {
        const game::VorlikItem* it = ref.get();
        if (!it || (it->name() != item && it->getDisplayName() != item)) continue;
        if (const auto* stack = dynamic_cast<const game::GroupedItem*>(it)) count += stack->getCount();
        else ++count;
    }
    return count;
}

} // namespace

std::function<bool(const std::string&)> playerFigure(double (*read)(const game::PlayerAttackComponent&)) {
    return [read](const std::string& text) {
        const auto c = comparison(text);
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        return c && c->name.empty() && p && c->holds(read(*p));
    };
}
#endif

std::string plainText(const std::string& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '<') {
            const std::size_t close = line.find('>', i);
            if (close != std::string::npos) {
                i = close;
                continue;
            }
        }
        if (line[i] == '[') {
            const std::size_t close = line.find(']', i);
            const std::string tag = close == std::string::npos ? std::string() : line.substr(i + 1, close - i - 1);
            const bool colour = tag == "-" || (tag.size() == 6 && tag.find_first_not_of("0123456789abcdefABCDEF") ==
                                                                      std::string::npos);
            if (colour) {
                i = close;
                continue;
            }
        }
        out += line[i];
    }
    return out;
}

void addJourneyChecks(engine::Engine& engine, Conditions& conditions, Actions& actions) {
    (void)actions;
#ifdef MARROWBY_WITH_GAME
    conditions["screen"] = [&engine](const std::string& name) {
        for (game::AbstractUI* screen : engine.findObjectsOfType<game::AbstractUI>())
            if (screen->gameObject().name() == name && screen->gameObject().activeInHierarchy()) return true;
        return false;
    };
    conditions["text"] = [&engine](const std::string& text) {
        return !text.empty() && ui::dumpUi(engine).find(text) != std::string::npos;
    };
    conditions["log"] = [](const std::string& text) {
        game::ZELUtil* util = game::ZELUtil::getInstance();
        if (!util || text.empty()) return false;
        for (const std::string& line : util->hudTextHistory)
            if (plainText(line).find(text) != std::string::npos) return true;
        return false;
    };
    conditions["avatar"] = [](const std::string& user) {
        game::NACManager* registry = game::NACManager::instance.get();
        game::NetworkAttackComponent* other = registry ? registry->findPlayer(user) : nullptr;
        return other && other->gameObject().activeInHierarchy();
    };
    conditions["bag"] = [](const std::string& text) {
        const auto c = comparison(text);
        return c && !c->name.empty() && c->holds(carried(c->name));
    };
    conditions["wallet"] = [](const std::string& text) {
        const auto c = comparison(text);
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        if (!c || c->name.empty() || !p) return false;
        return c->holds(c->name == "$" ? p->getLunchMoney() : carried(c->name));
    };
    conditions["loot"] = [&engine](const std::string& item) {
        for (game::VorlikItem* it : engine.findObjectsOfType<game::VorlikItem>())
            if (it->name() == item && liesLoose(*it)) return true;
        return false;
    };
    using Player = const game::PlayerAttackComponent&;
    conditions["life"] = playerFigure([](Player p) -> double { return p.getLife(); });
    conditions["energy"] = playerFigure([](Player p) -> double { return p.getEnergy(); });
    conditions["maxLife"] = playerFigure([](Player p) -> double { return p.getMaxLife(); });
    conditions["maxEnergy"] = playerFigure([](Player p) -> double { return p.getMaxEnergy(); });
    conditions["strength"] = playerFigure([](Player p) -> double { return p.getStrength(); });
    auto notedLife = std::make_shared<std::optional<float>>();
    actions["noteLife"] = [notedLife](const std::string&) {
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        if (!p) return false;
        *notedLife = p->getLife();
        return true;
    };
    conditions["lifeGain"] = [notedLife](const std::string& text) {
        const auto c = comparison(text);
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        return c && c->name.empty() && p && notedLife->has_value() && c->holds(p->getLife() - **notedLife);
    };
#else
    (void)engine;
    (void)conditions;
#endif
}

} // namespace client
