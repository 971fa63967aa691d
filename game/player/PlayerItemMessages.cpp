#include "player/PlayerItemMessages.h"

#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "net/QueuedActionMessages.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>

#include "services/PlatformServices.h"
#include "net/GameStart.h"
#include "world/housing/FurnitureItem.h"
#include "world/housing/RealEstateItem.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>
#include <typeinfo>
#include <variant>

namespace game {

namespace {

std::vector<std::string> splitOn(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find(separator, from);
        parts.emplace_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return parts;
        from = at + 1;
    }
}

// Spending a currency item is reported under its exact class, never a subclass's.
void reportSpend(const VorlikItem& item, int count) {
    const std::type_info& kind = typeid(item);
    const char* currency = kind == typeid(VipToken) ? "VipToken"
                         : kind == typeid(NameTag)  ? "NameTag"
                         : kind == typeid(MoneyItem) ? "MoneyItem"
                                                     : nullptr;
    if (currency) PlatformServices::logSpendVirtualCurrency(currency, count);
}

// The first record of the first house whose layout names the item goes; the house then saves in full.
void removeFromHomeLayout(PlayerAttackComponent& player, const std::string& itemName) {
    for (RealEstateItem* house : player.getItemsOfType<RealEstateItem>()) {
        std::vector<std::string> records = splitOn(house->furnitures, '|');
        auto it = std::find_if(records.begin(), records.end(),
                               [&](const std::string& r) { return splitOn(r, ',')[0] == itemName; });
        if (it == records.end()) continue;
        records.erase(it);
        std::erase_if(records, [](const std::string& r) { return r.empty(); });
        std::string joined;
        for (const std::string& r : records) joined += (joined.empty() ? "" : "|") + r;
        house->furnitures = joined;
        house->requiresUpdate = true;
        return;
    }
}

} // namespace

void removeItemsByMessage(PlayerAttackComponent& player, const std::string& key, int count) {
    const std::vector<std::string> keyParts = splitOn(key, ',');
    const std::string itemName = keyParts.size() > 2 ? keyParts[2] : key;
    VorlikItem* target = nullptr;
    for (const auto& ref : player.itemList)
        if (VorlikItem* item = ref.get(); item && item->sn && *item->sn == key) {
            target = item;
            break;
        }
    std::vector<VorlikItem*> named;
    bool tookByName = false;
    int left = count;  // pieces still to take; a count of 0 or less takes every one of that name
    for (const auto& ref : player.itemList)
        if (VorlikItem* item = ref.get(); item && item != target && item->name() == key) {
            if (count > 0 && left <= 0) break;
            tookByName = true;
            auto* stack = dynamic_cast<GroupedItem*>(item);
            // A stack gives up the pieces still to take, not the whole of it.
            if (stack && count > 0 && stack->getCount() > left) {
                stack->setCount(stack->getCount() - left);
                left = 0;
                continue;
            }
            left -= stack ? stack->getCount() : 1;
            named.push_back(item);
        }
    for (VorlikItem* item : named) {
        item->drop(false, true);
        engine::Engine::current().destroy(&item->gameObject());
    }
    // In an owned home the serial may name a placed piece rather than a carried item.
    if (!target && RealEstateItem::isHomeScene(GameStart::onlineMap))
        for (FurnitureItem* piece : RealEstateItem::getHomeFurniture())
            if (piece->sn && *piece->sn == key) {
                target = piece;
                break;
            }
    if (!target) {
        if (!tookByName) removeFromHomeLayout(player, itemName);
        return;
    }
    reportSpend(*target, count);
    auto* stack = dynamic_cast<GroupedItem*>(target);
    if (stack && count < stack->getCount()) {
        stack->setCount(stack->getCount() - count);
        return;
    }
    target->drop(false, true);
    engine::Engine::current().destroy(&target->gameObject());
}

void grantItemByMessage(PlayerAttackComponent& player, const std::vector<std::string>& fields) {
    VorlikItem* item = instantiateItem(fields[0]);
    if (!item) {
        engine::Log::error("no such: " + fields[0]);
        return;
    }
    if (fields.size() >= 3) {
        // The server counts what it granted; only a stack's count is the item's own.
        const bool single = !dynamic_cast<GroupedItem*>(item);
        if (!ItemSerializer::applyRecord(*item, fields[2], single)) engine::Log::warning("unreadable record of a granted " + fields[0]);
    } else if (auto* stack = dynamic_cast<GroupedItem*>(item); stack && fields.size() == 2) {
        // Without a record the message's count is the stack's only size; taking 1 would lose the rest.
        const int count = std::atoi(fields[1].c_str());
        if (count >= 1) stack->setCount(count);
    }
    if (auto* equipment = dynamic_cast<EquipmentItem*>(item)) equipment->setFixable(true);
    item->pickUp(player);
}

} // namespace game
