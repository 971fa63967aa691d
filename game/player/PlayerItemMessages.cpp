#include "player/PlayerItemMessages.h"

#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "net/QueuedActionMessages.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>

#include <cstdlib>

namespace game {

namespace {

void removeItems(PlayerAttackComponent& player, const std::string& key, int count) {
    VorlikItem* target = nullptr;
    for (const auto& ref : player.itemList)
        if (VorlikItem* item = ref.get(); item && item->sn && *item->sn == key) {
            target = item;
            break;
        }
    std::vector<VorlikItem*> named;
    for (const auto& ref : player.itemList)
        if (VorlikItem* item = ref.get(); item && item != target && item->name() == key) {
            if (count > 0 && int(named.size()) >= count) break;
            named.push_back(item);
        }
    for (VorlikItem* item : named) {
        item->drop(false, true);
        engine::Engine::current().destroy(&item->gameObject());
    }
    if (!target) return;
    auto* stack = dynamic_cast<GroupedItem*>(target);
    if (stack && count < stack->getCount()) {
        stack->setCount(stack->getCount() - count);
        return;
    }
    target->drop(false, true);
    engine::Engine::current().destroy(&target->gameObject());
}

void grantItem(PlayerAttackComponent& player, const std::vector<std::string>& fields) {
    VorlikItem* item = instantiateItem(fields[0]);
    if (!item) {
        engine::Log::error("no such: " + fields[0]);
        return;
    }
    if (fields.size() >= 3) {
        ItemSerializer record;
        if (record.fromJson(fields[2])) item->loadToItemList(0, record);
    } else if (auto* stack = dynamic_cast<GroupedItem*>(item); stack && fields.size() == 2) {
        // Without a saved record the message's count is the stack's only size.
        const int count = std::atoi(fields[1].c_str());
        if (count >= 1) stack->setCount(count);
    }
    if (auto* equipment = dynamic_cast<EquipmentItem*>(item)) equipment->setFixable(true);
    item->pickUp(player);
}

} // namespace

PlayerAttackComponent::ActionMessageOutcome applyItemActionMessage(PlayerAttackComponent& player,
                                                                   const QueuedActionMessage& message) {
    const std::vector<std::string> fields = splitItemMessageBody(message.body);
    const bool ignored = VorlikItem::ignoreCapacity;
    VorlikItem::ignoreCapacity = true;
    if (!fields.empty() && fields[0] == "remove" && fields.size() >= 3) {
        removeItems(player, fields[1], std::atoi(fields[2].c_str()));
    } else if (!fields.empty() && !fields[0].empty() && !fields[0].starts_with("cloneForLevel")) {
        grantItem(player, fields);
    } else {
        engine::Log::warning("item message not applied: " + message.body);
    }
    VorlikItem::ignoreCapacity = ignored;
    return PlayerAttackComponent::ActionMessageOutcome::Record;
}

} // namespace game
