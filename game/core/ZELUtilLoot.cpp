/*
 * Decides by random draws whether a fighter leaves loot and what kind, and places markers above
 * transforms. The draws share one generator, so seeding it and then making the same calls repeats
 * the same sequence of draws.
 */
#include "core/ZELUtil.h"

#include "engine/Transform.h"
#include "items/ItemClasses.h"

#include <array>
#include <random>

namespace game {

namespace {
std::mt19937& lootRandom() {
    static std::mt19937 random{std::random_device{}()};
    return random;
}
// A whole number from low to high, both included.
int draw(int low, int high) { return std::uniform_int_distribution<int>(low, high)(lootRandom()); }
} // namespace

void ZELUtil::seedLootRandom(std::uint32_t seed) { lootRandom().seed(seed); }

engine::GameObject* ZELUtil::addExclamationMark(engine::Transform& transform) {
    engine::GameObject* mark = instantiate(exclaimationMarkHolderPrefab);
    if (!mark) return nullptr;
    glm::vec3 p = transform.position();
    p.y += 35.0f;
    mark->transform().setPosition(p);
    mark->transform().setParent(&transform, true);
    return mark;
}

VorlikItem* ZELUtil::dropLoot(const engine::GameObject& fighter, int chancePercent, int moneyOdds, int largestAmount) {
    // The draw ends at 99, so a chance of 100 always passes and a chance of 0 never does.
    if (draw(0, 99) >= chancePercent) return nullptr;
    VorlikItem* drop = nullptr;
    // Odds of 1 or less leave only the draw 0: always a consumable.
    if (moneyOdds > 1 && draw(0, moneyOdds - 1) != 0) {
        auto* money = instantiate<MoneyItem>();
        // The cap only lowers an amount: 10 against a count of 50 draws from 10 / 4 = 2 up to 10.
        // A cap of 0 or less, or one not below the item's own count, changes nothing.
        if (money && largestAmount > 0 && largestAmount < money->getCount()) money->setCount(draw(largestAmount / 4, largestAmount));
        drop = money;
    } else {
        static const std::array<const char*, 3> CONSUMABLES = {"Apple", "Chocolate Bar", "Energy Drink"};
        engine::GameObject* object = instantiate(CONSUMABLES[std::size_t(draw(0, 2))]);
        drop = object ? object->getComponent<VorlikItem>() : nullptr;
        if (drop && largestAmount > 0 && largestAmount < drop->getPrice()) drop->setPrice(draw(largestAmount / 4, largestAmount));
    }
    if (!drop) return nullptr;
    drop->isForPlayerOnly = true;
    drop->gameObject().transform().setPosition(fighter.transform().position());
    drop->layInWorld();
    return drop;
}

} // namespace game
