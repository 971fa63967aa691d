// Items that restore the player: food, energy drinks and the quick-fix tool that repairs worn equipment.

#include "items/ItemClasses.h"

#include "combat/AttackComponent.h"
#include "core/PaddedValue.h"
#include "core/QuestInitializer.h"
#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "ui/MessageUI.h"

#include "engine/Transform.h"

#include <glm/geometric.hpp>

#include <string>

namespace game {

// ---- food

void HealthItem::describe(engine::Schema<HealthItem>& s) {
    s.inherit<GroupedItem>().field("_healthValue", &HealthItem::_healthValue);
}

// False means the food was refused and the stack is untouched. True doesn't prove a heal: while
// noFoodAllowed is set, the call returns true before anything is eaten.
bool HealthItem::useItem(AttackComponent* user) {
    if (user) {
        // Eating is no escape from rage effect 5 while its source is close.
        AttackComponent* target = user->getTarget();
        if (target && user->getRageEffect() == 5 &&
            glm::distance(user->transform().position(), target->transform().position()) <= 50.0f)
            return false;
        if (QuestInitializer::noFoodAllowed) return true;
    }
    // Read first, because the base call lowers the count and has the object destroyed once the
    // stack reaches zero.
    const float value = getHealthValue();
    GroupedItem::useItem(user);
    if (!user) return true;
    if (PlayerAttackComponent::isPvP) {
        // In a fight between players only the server's echo heals.
        auto* player = dynamic_cast<PlayerAttackComponent*>(user);
        if (NetworkCore* hub = player ? player->getNetworkCore() : nullptr) hub->addLife(value);
    } else {
        user->updateLife(user->getLife() + value);
    }
    return true;
}

// A true claimFromServer ends the pickup with false, so the merge into a held stack in
// GroupedItem::pickUp is not reached.
bool HealthItem::pickUp(AttackComponent& fighter) {
    if (claimFromServer(fighter)) return false;
    return GroupedItem::pickUp(fighter);
}

// The figure covers the whole stack: a value of 25 with a count of 4 shows 100.
std::string HealthItem::getStatsText() const {
    return GroupedItem::getStatsText() + "Calories: " + numberText(getHealthValue() * float(getCount())) + "   ";
}

// ---- energy

bool EnergyItem::useItem(AttackComponent* user) {
    // One unit fills energy to the maximum, whatever was left. A null user only lowers the count.
    GroupedItem::useItem(user);
    if (user) user->updateEnergy(user->getMaxEnergy());
    return true;
}

bool EnergyItem::pickUp(AttackComponent& fighter) {
    if (claimFromServer(fighter)) return false;
    return GroupedItem::pickUp(fighter);
}

// ---- quick fix

bool QuickFixItem::useItem(AttackComponent* user) {
    // Checked before the base call, so a refusal uses nothing.
    if (user && user->isBagFull()) {
        if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage("bagFullCannotUseItems", true);
        return false;
    }
    VorlikItem::useItem(user);
    if (user) quickFix(*user);
    return true;
}

namespace {
// Items above the user's equipment level or tier are passed over, since EquipmentItem::useItem
// ruins such an item instead of putting it on.
bool wantsFix(const EquipmentItem& item, const AttackComponent& user) {
    return item.getLife() != item.getMaxLife() && item.getLevel() <= user.getEquipmentLevel() &&
           item.getTier() <= user.getTier() && item.isFixable();
}
} // namespace

// Each pass spends one fixer and stays on the same item until it is full. Life 10 of 100 with a
// fixValue of 40 goes 50, 90, 100: three fixers, one item counted as repaired.
void QuickFixItem::quickFix(AttackComponent& user) {
    const bool noScreen = ZELUtil::isNoScreenOpen();
    ZELUtil::soundFXOff = true;
    // A copy, because a used-up fixer stack leaves the user's list during the loop and would shift
    // the indexes.
    const std::vector<engine::Ref<VorlikItem>> items = user.itemList;
    std::size_t index = 0;
    int repaired = 0;
    bool ranOut = false;
    while (index < items.size()) {
        auto* item = dynamic_cast<EquipmentItem*>(items[index].get());
        if (!item || !wantsFix(*item, user)) {
            ++index;
            continue;
        }
        AttackComponent* holder = owner.get();
        if (!holder || !holder->getItemOfType<ItemFixer>()) {
            ranOut = true;
            break;
        }
        const double before = item->getLife();
        item->repair();
        const bool full = item->getLife() == item->getMaxLife();
        if (full) ++repaired;
        if (dynamic_cast<Armor*>(item) && !item->isEquipped()) item->useItem(&user);
        // A fixer that raised nothing would be followed by every other one on the same item: move on.
        if (full || item->getLife() <= before) ++index;
    }
    ZELUtil::soundFXOff = false;
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    util->playPunchMetalSound(user.getAudioSource());
    auto tell = [&](const char* key, const std::optional<std::string>& argument) {
        std::optional<std::string_view> arg;
        if (argument) arg = *argument;
        if (noScreen) util->logGameMessage(key, arg);
        else util->showMessage(MessageUI::translateWithArg(key, arg), true);
    };
    // Running out is reported even when nothing became full: with a damaged item and no fixer, the
    // messages are "0 done" and then the shortage.
    if (repaired > 0 || ranOut) {
        tell("quickFixItemDone", std::to_string(repaired));
        if (ranOut) tell("ranOutOfFixers", std::nullopt);
    } else {
        tell("nothingToFix", std::nullopt);
    }
}

} // namespace game
