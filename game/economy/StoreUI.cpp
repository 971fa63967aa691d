/*
 * Runs the store screen in two modes that share one list, one selection and one quantity. Buying
 * lists the store's goods after date, level and exclusion checks, with promotions and a retro
 * offer put in front; selling lists the player's own items. The mode flag decides the source of
 * the list, the row texts, the click target and the price formula, so a change of mode must be
 * followed by a refresh. Choosing an item resets the quantity, and each quantity step recalculates
 * the total shown.
 */
#include "economy/StoreUI.h"

#include "combat/AttackComponent.h"
#include "core/ZELUtil.h"
#include "economy/StoreUIItemSet.h"
#include "items/ItemClasses.h"
#include "items/ItemSerializer.h"
#include "net/GameStart.h"
#include "net/UnAuthedNetwork.h"
#include "player/PlayerAttackComponent.h"
#include "quests/GenericQuestsManager.h"
#include "ui/MessageUI.h"

#include <engine/Engine.h>
#include <engine/GameObject.h>
#include <engine/Log.h>
#include <ui/Toolkit.h>
#include <ui/ToolkitControls.h>

#include <algorithm>
#include <cctype>

namespace game {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // The cast is needed because tolower is undefined for negative values, which a plain char can
    // hold.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

ui::UILabel* labelOf(engine::GameObject* object) {
    return object ? object->getComponentInChildren<ui::UILabel>(true) : nullptr;
}

ui::UILabel* childLabel(engine::GameObject* object, std::string_view child) {
    engine::Transform* t = object ? object->transform().find(child) : nullptr;
    return t ? labelOf(&t->gameObject()) : nullptr;
}

} // namespace

// ---- coming into being

void StoreUI::awake() {
    if (auto* set = getComponent<StoreUIItemSet>()) {
        itemList = set->getItems();
        sortByOrder = set->sortByOrder;
        sortByPrice = set->sortByPrice;
        retroEnabled = set->retro;
    }
    // References that are already empty are dropped once here; getItems still tests each one
    // because an item can vanish later.
    itemList.erase(std::remove_if(itemList.begin(), itemList.end(), [](const auto& ref) { return !ref; }),
                   itemList.end());
    moreButton = findUnder("StoreUIBuyMoreButton");
    lessButton = findUnder("StoreUIBuyLessButton");
    more10Button = findUnder("StoreUIBuyMoreButton10");
    less10Button = findUnder("StoreUIBuyLessButton10");
    more100Button = findUnder("StoreUIBuyMoreButton100");
    less100Button = findUnder("StoreUIBuyLessButton100");
    sellingLabel = findUnder("StoreSellingLabel");
    // The goods and buttons are gathered before the base class wakes, so that any override it
    // calls finds them filled.
    AbstractInventoryUI::awake();
    // Details and mode switching stay blocked until this delayed call sets the ready flag. It
    // holds a reference instead of a bare pointer because the screen may be gone before the second
    // has passed.
    if (ZELUtil* util = ZELUtil::getInstance())
        util->invokeLater(
            [self = engine::Ref<StoreUI>(this)] {
                if (StoreUI* store = self.get()) store->ready = true;
            },
            READY_DELAY);
}

bool StoreUI::onMessage(std::string_view message, const engine::MessageArg& arg) {
    // The amounts 10 and 100 are only requests: a stack with its own increment replaces them in
    // stepOf.
    if (message == "toggleMode") toggleMode();
    else if (message == "more") increaseQuantity(1);
    else if (message == "more10") increaseQuantity(10);
    else if (message == "more100") increaseQuantity(100);
    else if (message == "less") decreaseQuantity(1);
    else if (message == "less10") decreaseQuantity(10);
    else if (message == "less100") decreaseQuantity(100);
    else if (message == "onQuickSellClicked" || message == "quickSell") onQuickSellClicked();
    else return AbstractInventoryUI::onMessage(message, arg);
    return true;
}

// ---- the listing

std::vector<VorlikItem*> StoreUI::getItems() {
    std::vector<VorlikItem*> out;
    if (sellMode) {
        // A copy: sorting the listing must not reorder the player's own items.
        if (PlayerAttackComponent* p = player.get())
            for (const auto& ref : p->itemList)
                if (VorlikItem* item = ref.get()) out.push_back(item);
        return out;
    }
    // Offer dates are compared with the last login time, not a running clock, so an offer doesn't
    // appear or expire merely because the screen stays open.
    const std::int64_t now = UnAuthedNetwork::lastLoginTime;
    const int level = player ? player->getLevel() : 0;
    for (const auto& ref : itemList) {
        VorlikItem* item = ref.get();
        if (!item) continue;
        // The start is inclusive and the end exclusive; a start of 0 means there is no lower
        // bound.
        const std::int64_t start = item->getAvailableInStoresStart();
        if (start != 0 && now < start) continue;
        if (now >= item->getAvailableInStoresEnd()) continue;
        // Items with this suffix skip the exclusion list and the level limits, but must still be
        // within their dates.
        if (endsWith(item->name(), TEMPLATE_LEVEL_SUFFIX)) {
            out.push_back(item);
            continue;
        }
        if (isExcluded(*item)) continue;
        // The limits are relative to the player, and a value below 1 switches one off. At level
        // 20, a floor of 5 hides items below level 15 and a ceiling of 3 hides those above 23.
        if (item->displayLevelFloor >= 1 && item->getLevel() < level - item->displayLevelFloor) continue;
        if (item->displayLevelCeiling >= 1 && item->getLevel() > level + item->displayLevelCeiling) continue;
        out.push_back(item);
    }
    return out;
}

bool StoreUI::isExcluded(const VorlikItem& item) {
    // The list is split once and kept, even when it turns out empty. An entry "Ab,,Cd" yields the
    // prefixes "ab" and "cd"; spaces around the commas are not trimmed.
    if (!excludedPrefixes) {
        std::vector<std::string> prefixes;
        if (GameStart::miscServerData.size() > EXCLUSION_ENTRY) {
            std::string_view list = GameStart::miscServerData[EXCLUSION_ENTRY];
            for (std::size_t from = 0;;) {
                const std::size_t comma = list.find(',', from);
                const std::string_view entry = list.substr(from, comma == std::string_view::npos ? list.npos : comma - from);
                // An empty entry would be a prefix of every name and hide the whole store.
                if (!entry.empty()) prefixes.push_back(lower(entry));
                if (comma == std::string_view::npos) break;
                from = comma + 1;
            }
        }
        excludedPrefixes = std::move(prefixes);
    }
    if (excludedPrefixes->empty()) return false;
    // Both sides are lower-cased, so the match ignores case.
    const std::string name = lower(item.name());
    return std::any_of(excludedPrefixes->begin(), excludedPrefixes->end(),
                       [&](const std::string& prefix) { return name.compare(0, prefix.size(), prefix) == 0; });
}

std::vector<VorlikItem*> StoreUI::filterItems(std::vector<VorlikItem*> items) {
    // Promotions and the retro offer are added after the base filter, so the chosen category does
    // not remove them.
    items = AbstractInventoryUI::filterItems(std::move(items));
    if (sellMode) return items;
    if (StoreUIItemSet* promo = promoItemSet.get()) {
        PlayerAttackComponent* p = player.get();
        for (const auto& ref : promo->getItems()) {
            VorlikItem* offer = ref.get();
            if (!offer) continue;
            // A promotion disappears once the player carries an item that the offer admits.
            const bool carried = p && std::any_of(p->itemList.begin(), p->itemList.end(), [&](const auto& held) {
                                     return held && offer->admits(*held);
                                 });
            if (carried || isExcluded(*offer)) continue;
            // Each insertion goes to the front, so promotions A and B are listed as B, A, and the
            // retro offer added afterwards precedes both.
            items.insert(items.begin(), offer);
        }
    }
    if (VorlikItem* retro = retroEnabled ? retroOffer() : nullptr) items.insert(items.begin(), retro);
    return items;
}

VorlikItem* StoreUI::retroOffer() {
    if (!GenericQuestsManager::retro) return nullptr;
    const std::string name = *GenericQuestsManager::retro;
    VorlikItem* item = retroItem_.get();
    // The cached item is valid only for the name currently offered; a changed name leads to a new
    // lookup.
    if (item && item->name() != name) item = nullptr;
    if (!item) {
        // A scene object of that name is taken only when no fighter holds it; else the item template.
        engine::GameObject* found = engine().find(name);
        VorlikItem* lying = found ? found->getComponent<VorlikItem>() : nullptr;
        if (lying && !lying->owner) item = lying;
        else if ((item = instantiateItem(name, "retro item")))
            item->transform().setParent(&retroHolder().transform(), false);
        if (!item) {
            engine::Log::error("retro: " + name);
            return nullptr;
        }
        // The item is remembered before the checks below, so an offer withheld now need not be
        // found or made again on the next listing.
        retroItem_ = item;
    }
    PlayerAttackComponent* p = player.get();
    // Nothing is offered to a player who already has an item of this name or whose level is below
    // the item's.
    if (p && p->getItemByName(name)) return nullptr;
    if (p && p->getLevel() < item->getLevel()) return nullptr;
    // The server's data is read and loaded again on each listing, so a reused item still takes on
    // the current record.
    ItemSerializer record;
    if (!record.fromJson(GenericQuestsManager::retroData)) {
        engine::Log::error("retro: " + name);
        return nullptr;
    }
    item->loadToItemList(0, record);
    return item;
}

engine::GameObject& StoreUI::retroHolder() {
    // One holder is created on first need, as a child of the screen, and reused for later offers.
    if (engine::GameObject* h = retroHolder_.get()) return *h;
    // Inactive: the offer is never a live object in the world.
    engine::GameObject& h = engine().createObject("retroOffer", &transform());
    h.setActive(false);
    retroHolder_ = &h;
    return h;
}

bool StoreUI::isItemShown(const VorlikItem& item) {
    if (!AbstractInventoryUI::isItemShown(item)) return false;
    // The sale ban matters only when selling; such an item can still be listed for buying.
    return !sellMode || item.canBeSold;
}

std::string StoreUI::priceText(const VorlikItem& item) { return sellMode ? item.getStatusText() : item.getPriceLabel(); }

std::optional<std::string> StoreUI::countText(const VorlikItem& item) {
    if (!sellMode) {
        std::string owned = item.getOwnedText();
        if (owned.empty()) return std::nullopt;
        return owned;
    }
    if (const auto* equipment = dynamic_cast<const EquipmentItem*>(&item); equipment && equipment->isEquipped())
        return std::string("Equipped");
    return std::nullopt;
}

void StoreUI::bindRowButton(ui::UIButtonMessage& button, engine::GameObject& preview, engine::GameObject& listed) {
    // When selling, the click goes to the player's own item, because that is the one to be given
    // up; when buying, the preview copy receives it.
    button.target = sellMode ? &listed : &preview;
}

void StoreUI::filterMisc() {
    auto* set = getComponent<StoreUIItemSet>();
    // Such a store's misc goods are the server's misc offers.
    if (!sellMode && set && set->overrideMiscButton) return openDynamicStore("");
    AbstractInventoryUI::filterMisc();
}

// ---- details and prices

void StoreUI::setIntroVisible(bool show) {
    // Both labels are hidden first, so at most one shows whatever the previous mode was.
    ZELUtil::setActive(introLabel.get(), false);
    ZELUtil::setActive(sellingLabel.get(), false);
    if (!show) return;
    ZELUtil::setActive(sellMode ? sellingLabel.get() : introLabel.get(), true);
}

void StoreUI::showItemDetails() {
    if (!ready) return;
    AbstractInventoryUI::showItemDetails();
    if (ui::UILabel* buy = childLabel(findUnder("StoreUIBuyButton"), "Label"))
        buy->setText(MessageUI::translate(sellMode ? "Sell" : "Buy"));
    // The quantity starts at 1 for each selection, so an amount chosen for an earlier item is not
    // carried over. Stacks that sell at their top count start with the full count instead.
    setQuantity(1);
    GroupedItem* stack = selectedStack();
    if (sellMode && stack && stack->sellAtTopCount) setQuantity(stack->getCount());
    const bool adjustable = stack && stack->allowsStoreQuantity();
    // With an increment other than 1 all buttons would move by the same amount, so the 10 and 100
    // buttons are hidden.
    const bool bigSteps = adjustable && stack->storeIncrement == 1;
    for (auto* button : {&moreButton, &lessButton}) ZELUtil::setActive(button->get(), adjustable);
    for (auto* button : {&more10Button, &less10Button, &more100Button, &less100Button})
        ZELUtil::setActive(button->get(), bigSteps);
    updatePriceLabels();
}

GroupedItem* StoreUI::selectedStack() const { return dynamic_cast<GroupedItem*>(selectedItem.get()); }

int StoreUI::stepOf(int asked) const {
    const GroupedItem* stack = selectedStack();
    // A stack's own increment overrides the button: with an increment of 25, a request for 1 or
    // 100 gives 25.
    return stack && stack->storeIncrement != 1 ? stack->storeIncrement : asked;
}

void StoreUI::increaseQuantity(int asked) {
    GroupedItem* stack = selectedStack();
    if (!isInputable() || !stack) return;
    // Steps run 1, 10, 20 for the ten button and 1, 25, 50 for an increment of 25, because the
    // first step is shortened by one.
    int step = stepOf(asked);
    // From 1 the quantity lands on 10, 100 or the increment itself.
    if (step > 1 && getQuantity() == 1) --step;
    int q = getQuantity() + step;
    // Selling can't exceed the stack held; buying has no upper bound at this point.
    if (sellMode) q = std::min(q, stack->getCount());
    setQuantity(q);
    updatePriceLabels();
}

void StoreUI::decreaseQuantity(int asked) {
    if (!isInputable() || !selectedStack()) return;
    // The quantity never falls below 1, so going down by 25 from 50 gives 25 and then 1, which
    // mirrors the way up.
    setQuantity(std::max(1, getQuantity() - stepOf(asked)));
    updatePriceLabels();
}

std::int64_t StoreUI::getTotalPrice(const VorlikItem& item, int count) const {
    const std::int64_t tags = item.getNameTagsRequired(), vips = item.getVipTokensRequired(), money = item.getPrice();
    const std::int64_t q = count;
    if (!sellMode) {
        // An item priced at 2 tags and 500 money costs 6 for three pieces, counted in tags alone;
        // currencies are never added together.
        if (tags > 0) return q * tags;
        if (vips < 1) return q * money;
        return q * vips;
    }
    const std::int64_t unit = tags >= 1 ? tags : (vips >= 1 ? vips : money);
    // The share is applied to the whole amount before truncation, so less is lost than by rounding
    // each piece: three at 50 with a share of 0.25 give 37.5, paid as 37, whereas 12 apiece would
    // give 36.
    return static_cast<std::int64_t>(item.sellItemAtPercent * float(q * unit));
}

void StoreUI::updatePriceLabels() {
    const VorlikItem* item = selectedItem.get();
    if (!item) return;
    // An item may supply its own quantity text; otherwise the plain number is shown.
    if (ui::UILabel* label = labelOf(findUnder("StoreUIBuyQuantityLabel")))
        label->setText(item->getStoreQuantityText().value_or(std::to_string(getQuantity())));
    if (ui::UILabel* label = labelOf(findUnder("StoreUITotalPriceLabel"))) {
        const std::string total = std::to_string(getTotalPrice(*item, getQuantity()));
        // The unit is chosen in the same order as in getTotalPrice, and the two must stay in step
        // or an amount would carry the wrong currency.
        if (item->getNameTagsRequired() >= 1) label->setText("For " + total + " Tags");
        else if (item->getVipTokensRequired() >= 1) label->setText("For " + total + " VIPs");
        else label->setText("For $" + total);
    }
}

// ---- mode

void StoreUI::toggleMode() {
    // Switching is refused while details are shown, since they describe an item from the current
    // mode's list.
    if (!isInputable() || !ready || isDescriptionShown()) return;
    sellMode = !sellMode;
    // This button names the mode it leads to, so it reads "Buy" while selling, the opposite of the
    // button in the details.
    if (ui::UILabel* label = childLabel(findUnder("StoreUIToggleModeButton"), "Label"))
        label->setText(MessageUI::translate(sellMode ? "Buy" : "Sell"));
    // The list is rebuilt only after the flag has changed, because getItems and the row overrides
    // read it.
    refreshItemList(true);
}

// ---- the special dealer

void SpecialStoreUI::close() {
    // With no special store open the call does nothing, leaving the dealer's loader alone as well.
    if (!ZELUtil::isScreenOpen<SpecialStoreUI>()) return;
    if (engine::GameObject* loader = ZELUtil::findOrCreateObject(LOADER_OBJECT)) engine().destroy(loader);
    StoreUI::close();
}

} // namespace game
