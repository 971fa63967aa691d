#pragma once
// Items that raise the character's statistics, level and tier through the server, and the one-shot grants
// the server hands back with its queued action messages.

#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "net/NetworkCore.h"

#include <optional>
#include <string>

namespace game {

class PlayerAttackComponent;

// A statistic whose ceiling grows with the character's level: cap per level x level + cap base.
class AbstractLevelCappedUpgrade : public GroupedItem {
public:
    MARROWBY_ITEM_KIND(AbstractLevelCappedUpgrade)
    virtual float getCurrentValue(const AttackComponent& fighter) const = 0;
    // What the fighter's first stack of this class holds.
    virtual float getOwnedValue(const AttackComponent& fighter) const = 0;
    virtual float getIncrement() const = 0;
    virtual void setValue(AttackComponent& fighter, float value) const = 0;
    virtual int getCapPerLevel() const { return 15; }
    virtual int getCapBase() const { return 50; }
    virtual float getCapTolerance() const { return 10; }

    float getCap(const AttackComponent& fighter) const;
    // Cuts a value above ceiling + tolerance down to the ceiling.
    void clampToCap(AttackComponent& fighter) const;
    float totalAfterPurchase(const AttackComponent& buyer, int count) const;
    std::optional<std::string> checkCanBuy(AttackComponent& buyer, int count) const override;
    // The use check alone: refused with a popup once the present value is at the ceiling.
    bool onInventoryUse(AttackComponent& user) override;

    static void describe(engine::Schema<AbstractLevelCappedUpgrade>& s) { s.inherit<GroupedItem>(); }

protected:
    // The request flow every concrete item shares: the server's answer comes as queued action messages.
    bool requestUpgrade(AttackComponent& user, void (NetworkFeatures::*send)(ResponseCallback));
};

class StrengthItem : public AbstractLevelCappedUpgrade {
public:
    MARROWBY_ITEM_KIND(StrengthItem)
    float getCurrentValue(const AttackComponent& fighter) const override;
    float getOwnedValue(const AttackComponent& fighter) const override;
    float getIncrement() const override { return 1; }
    void setValue(AttackComponent& fighter, float value) const override;
    int getCapPerLevel() const override { return 1; }
    int getCapBase() const override { return 1; }
    float getCapTolerance() const override { return 0; }
    bool useItem(AttackComponent* user) override { (void)user; return true; }
    bool onInventoryUse(AttackComponent& user) override;
    static void describe(engine::Schema<StrengthItem>& s) { s.inherit<AbstractLevelCappedUpgrade>(); }
};

// A statistic one item raises by the amount it stores (`_healthValue`, in the value form), saved under the
// item's own key.
template <class Self>
class ValuedLevelCappedUpgrade : public AbstractLevelCappedUpgrade {
public:
    float getHealthValue() const { return _healthValue.get(); }
    void setHealthValue(float value) { _healthValue.set(value); }
    float getOwnedValue(const AttackComponent& fighter) const override;
    float getIncrement() const override { return getHealthValue(); }
    bool useItem(AttackComponent* user) override { (void)user; return true; }
    void saveToItemList(int index, ItemSerializer& record) override {
        GroupedItem::saveToItemList(index, record);
        record.addFloat(ItemSerializer::itemKey(index, Self::VALUE_KEY), getHealthValue());
    }
    void loadToItemList(int index, const ItemSerializer& record) override {
        GroupedItem::loadToItemList(index, record);
        setHealthValue(record.getFloat(ItemSerializer::itemKey(index, Self::VALUE_KEY)));
    }
    static void describe(engine::Schema<ValuedLevelCappedUpgrade>& s) {
        s.template inherit<AbstractLevelCappedUpgrade>().field("_healthValue", &ValuedLevelCappedUpgrade::_healthValue);
    }

private:
    PaddedFloat _healthValue{"0"};
};

class MaxEnergyItem : public ValuedLevelCappedUpgrade<MaxEnergyItem> {
public:
    MARROWBY_ITEM_KIND(MaxEnergyItem)
    static constexpr const char* VALUE_KEY = "maxEnergyValue";
    float getCurrentValue(const AttackComponent& fighter) const override;
    // Energy follows the new maximum.
    void setValue(AttackComponent& fighter, float value) const override;
    bool onInventoryUse(AttackComponent& user) override;
    static void describe(engine::Schema<MaxEnergyItem>& s) { s.inherit<ValuedLevelCappedUpgrade>(); }
};

class MaxHealthItem : public ValuedLevelCappedUpgrade<MaxHealthItem> {
public:
    MARROWBY_ITEM_KIND(MaxHealthItem)
    static constexpr const char* VALUE_KEY = "maxHealthValue";
    float getCurrentValue(const AttackComponent& fighter) const override;
    // Life follows the new maximum (held within 0..maximum).
    void setValue(AttackComponent& fighter, float value) const override;
    bool onInventoryUse(AttackComponent& user) override;
    static void describe(engine::Schema<MaxHealthItem>& s) { s.inherit<ValuedLevelCappedUpgrade>(); }
};

// ---- the server's character grants: applied on pick-up, never kept

class UpStrength : public VorlikItem {
public:
    MARROWBY_ITEM_KIND(UpStrength)
    bool pickUp(AttackComponent& fighter) override;
    static void describe(engine::Schema<UpStrength>& s) { s.inherit<VorlikItem>(); }
};

class UpMaxEnergy : public VorlikItem {
public:
    MARROWBY_ITEM_KIND(UpMaxEnergy)
    bool pickUp(AttackComponent& fighter) override;
    static void describe(engine::Schema<UpMaxEnergy>& s) { s.inherit<VorlikItem>(); }
};

class UpMaxLife : public VorlikItem {
public:
    MARROWBY_ITEM_KIND(UpMaxLife)
    bool pickUp(AttackComponent& fighter) override;
    static void describe(engine::Schema<UpMaxLife>& s) { s.inherit<VorlikItem>(); }
};

// The character's level + 1.
class LevelUp : public VorlikItem {
public:
    MARROWBY_ITEM_KIND(LevelUp)
    bool pickUp(AttackComponent& fighter) override;
    static void describe(engine::Schema<LevelUp>& s) { s.inherit<VorlikItem>(); }
};

// The next tier: the level starts again at the configured reset level and the ceilings apply again.
class UpTier : public VorlikItem {
public:
    MARROWBY_ITEM_KIND(UpTier)
    static constexpr int DEFAULT_RESET_LEVEL = 35;
    bool pickUp(AttackComponent& fighter) override;
    static void describe(engine::Schema<UpTier>& s) { s.inherit<VorlikItem>(); }
};

// Clamps the three level-capped statistics of the fighter, energy first, then life, then strength.
void applyLevelCapsTo(AttackComponent& fighter);

void registerUpgradeItemTypes();

} // namespace game
