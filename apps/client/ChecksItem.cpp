// Script conditions and actions for what a player owns: the bag, worn pieces, quick slots, pets.
//   worn:<Item>                  the player wears or holds an item of that name, on the body part its class names
//   defence<op><value>           the share of a hit the worn armour takes, in per cent (0 to 100)
//   itemLevel:<Item><op><value>  the level of the first carried item of that name
// Actions:
//   use <Item>                   the bag's "Use" on the first carried item of that name
#include "DemoPlay.h"

#include "engine/Engine.h"

#ifdef MARROWBY_WITH_GAME
#include "core/ZELUtil.h"
#include "items/ItemClasses.h"
#include "player/PlayerAttackComponent.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

#include <charconv>
#include <cmath>
#include <optional>
#endif

namespace client {

#ifdef MARROWBY_WITH_GAME
namespace {


game::VorlikItem* carriedItem(game::PlayerAttackComponent& player, const std::string& name) {
    for (const auto& ref : player.itemList)
        if (game::VorlikItem* item = ref.get(); item && (item->name() == name || item->getDisplayName() == name)) return item;
    return nullptr;
}

} // namespace
#endif

void addItemChecks(engine::Engine& engine, Conditions& conditions, Actions& actions) {
    (void)engine;
#ifdef MARROWBY_WITH_GAME
    conditions["worn"] = [](const std::string& name) {
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        if (!p) return false;
        for (const auto& ref : p->equippedItems) {
            const game::EquipmentItem* item = ref.get();
            if (!item || item->name() != name) continue;
            const std::string bone = item->getBoneName();
            const engine::Transform* parent = item->transform().parent();
            // An outfit has no bone: it dresses the body itself.
            if (bone.empty() || (parent && parent->gameObject().name() == bone)) return true;
        }
        return false;
    };
    conditions["defence"] = [](const std::string& text) {
        const auto c = comparison(text);
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        if (!c || !c->name.empty() || !p) return false;
        double share = 0;
        for (const game::Armor* armor : p->getEquippedItemsOfType<game::Armor>()) share += armor->getEffectiveDefense();
        return c->holds(share * 100);
    };
    conditions["itemLevel"] = [](const std::string& text) {
        const auto c = comparison(text);
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        game::VorlikItem* item = c && p ? carriedItem(*p, c->name) : nullptr;
        return item && c->holds(item->getLevel());
    };
    actions["use"] = [](const std::string& name) {
        game::PlayerAttackComponent* p = game::ZELUtil::getPlayer(true);
        game::VorlikItem* item = p ? carriedItem(*p, name) : nullptr;
        if (!item) return false;
        item->onInventoryUse(*p);
        return true;
    };
#else
    (void)conditions;
    (void)actions;
#endif
}

} // namespace client
