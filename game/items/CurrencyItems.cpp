// Money, name tags, VIP tokens, scrap, loot bags, the looter and the crates of fights between players.

#include "items/ItemClasses.h"
#include "items/SpecialItems.h"

#include "actors/ZELMMOItem.h"
#include "combat/AttackComponent.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "inventory/InventoryUI_New.h"
#include "net/NetworkCore.h"
#include "net/UnAuthedNetwork.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"
#include "ui/AbstractUI.h"
#include "ui/MessageUI.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

#include <random>

namespace game {

namespace {

// One generator for every money item, seeded on first use, so successive items draw from the same
// sequence.
std::mt19937& moneyRandom() {
    static std::mt19937 random{std::random_device{}()};
    return random;
}

void tell(const std::string& key) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage(key, true);
}

// Blocking, not pausing, with the limit in the placeholder.
void tellLimit(const std::string& key, int limit) {
    if (ZELUtil* util = ZELUtil::getInstance())
        util->showMessage(std::vector<std::string>{key}, nullptr, true, false, std::to_string(limit));
}

} // namespace

// ---- money

void MoneyItem::awake() {
    // Both bounds are inclusive: maxAmount 10 gives 2 to 9. The floor of 2 keeps the range valid,
    // so a maxAmount of 3 or less gives exactly 2.
    const int high = std::max(2, maxAmount - 1);
    setCount(std::uniform_int_distribution<int>(2, high)(moneyRandom()));
    GroupedItem::awake();
}

bool MoneyItem::pickUp(AttackComponent& fighter) {
    if (claimFromServer(fighter)) return false;
    // Read before the base pickup, which can merge this stack into a held one and destroy it.
    const int amount = getCount();
    if (!GroupedItem::pickUp(fighter)) return false;
    fighter.addLunchMoney(amount);
    drop(false, false);
    engine().destroy(&gameObject());
    return true;
}

// ---- VIP tokens

bool VipToken::checkPurchaseLimit(AttackComponent& buyer) {
    // The count on this instance is the quantity being bought. The message key is the one name
    // tags use, with this minimum in the placeholder.
    if (getCount() < MIN_PURCHASE) {
        tellLimit("nameTagPurchaseMinCount", MIN_PURCHASE);
        return false;
    }
    return GroupedItem::checkPurchaseLimit(buyer);
}

bool VipToken::onInventoryUse(AttackComponent&) {
    tell("youAreAVIP");
    return false;
}

// ---- name tags

bool NameTag::pickUp(AttackComponent& fighter) {
    if (claimFromServer(fighter)) return false;
    return GroupedItem::pickUp(fighter);
}

// Only a stack of exactly 3 gets the suffix; counts of 2 or 5 give the plain name.
std::string NameTag::getLootName() const { return getCount() == 3 ? name() + "|3" : name(); }

// The checks run from count to time gap to the base rules, and the first failure shows its message
// and ends the purchase.
bool NameTag::checkPurchaseLimit(AttackComponent& buyer) {
    if (getCount() < MIN_PURCHASE) {
        tellLimit("nameTagPurchaseMinCount", MIN_PURCHASE);
        return false;
    }
    if (getCount() > MAX_PURCHASE) {
        tellLimit("nameTagPurchaseCountLimit", MAX_PURCHASE);
        return false;
    }
    const auto* player = dynamic_cast<const PlayerAttackComponent*>(&buyer);
    const std::int64_t last = player ? player->lastNameTagPurchaseTime : 0;
    // The gap is measured between values of lastLoginTime, not against the current time. After a
    // purchase stored at 1000, another attempt while lastLoginTime is still 1000 gives 0 and is
    // refused under a positive gap.
    if (UnAuthedNetwork::lastLoginTime - last < PURCHASE_GAP_MS) {
        if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage("nameTagPurchaseTimeLimit", nullptr, true, true);
        return false;
    }
    return GroupedItem::checkPurchaseLimit(buyer);
}

// Stores the same lastLoginTime that checkPurchaseLimit subtracts from, so the two must keep using
// one clock.
void NameTag::onPurchaseSucceeded(AttackComponent& buyer) {
    if (auto* player = dynamic_cast<PlayerAttackComponent*>(&buyer)) player->lastNameTagPurchaseTime = UnAuthedNetwork::lastLoginTime;
}

// Sends a level-up request and returns false at once; the result arrives in the callback. The
// screen takes no input meanwhile, so every way through the callback has to end in onOk, which
// turns input back on.
bool NameTag::onInventoryUse(AttackComponent& user) {
    ZELUtil* util = ZELUtil::getInstance();
    auto* player = dynamic_cast<PlayerAttackComponent*>(&user);
    NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
    if (!util || !hub) return false;
    engine::Ref<AbstractUI> screen(util->getCurrentActiveUI());
    if (AbstractUI* s = screen.get()) s->setInputable(false);
    // Screen and player are held as Refs and looked up again on arrival, since either may be gone
    // by the time the answer comes.
    hub->levelUp([screen, who = engine::Ref<PlayerAttackComponent>(player)](bool timedOut, const gs::Object* answer) {
        const bool ok = !timedOut && answer && answer->getBool("status").value_or(false);
        // The new level is the server's number, not the local one plus one; an answer without a
        // level leaves it unchanged.
        if (ok && answer->getInt("level")) {
            if (PlayerAttackComponent* p = who.get()) p->setLevel(*answer->getInt("level"));
        }
        auto onOk = [screen, who, ok] {
            AbstractUI* s = screen.get();
            if (!ok) {
                if (s) s->setInputable(true);
                return;
            }
            PlatformServices::reportLevelScore();
            if (s) s->setInputable(true);
            if (auto* inventory = dynamic_cast<InventoryUI_New*>(s)) {
                inventory->returnToList();
                inventory->reloadMainList();
            }
            // The review request needs the config switch and a level of exactly 10, so reaching 9
            // or 11 does not trigger it.
            PlayerAttackComponent* p = who.get();
            if (p && RemoteContent::getConfigBool("rateLvlUp") && p->getLevel() == 10) PlatformServices::requestReview();
        };
        // The answer's own text is what the box shows; an answer without one has nothing to confirm.
        const std::string* text = answer ? answer->getText(ok ? "msg" : "err") : nullptr;
        // A timeout without an answer has no text, so onOk runs directly; otherwise the screen
        // would stay locked.
        ZELUtil* u = ZELUtil::getInstance();
        if (!text || text->empty() || !u) return onOk();
        // The box's own OK action: a box opened meanwhile by something else cannot take it.
        u->showMessage(std::vector<std::string>{*text}, onOk, true, false, std::nullopt);
    });
    return false;
}

// ---- scrap, loot bags and the looter

bool ScrapItem::pickUp(AttackComponent& fighter) {
    if (claimFromServer(fighter)) return false;
    return GroupedItem::pickUp(fighter);
}

// The base useItem is not called, so the count stays as it was.
bool ScrapItem::useItem(AttackComponent*) {
    tell("craftingInstructions");
    return false;
}

bool LootItem::onInventoryUse(AttackComponent&) {
    tell("lootTut");
    return false;
}

bool Looter::useItem(AttackComponent*) {
    tell("Looter_desc");
    return false;
}

// ---- crates

bool PvpLootCrate::pickUp(AttackComponent& fighter) {
    // Other fighters get true while the crate stays in place. For the player, the crate's id goes
    // to the server through getPvpLoot; the crate itself never enters the item list.
    PlayerAttackComponent* player = ZELUtil::getPlayer();
    if (!player || &fighter != player) return true;
    ZELUtil::playSound(pickupSound, true);
    const ZELMMOItem* server = getComponent<ZELMMOItem>();
    if (NetworkCore* hub = player->getNetworkCore(); hub && server) hub->getPvpLoot(server->id);
    engine().destroy(&gameObject());
    return true;
}

} // namespace game
