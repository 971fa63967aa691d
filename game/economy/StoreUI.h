#pragma once

#include "core/PaddedValue.h"
#include "economy/AbstractInventoryUI.h"
#include "ui/GenericListUI.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace game {

class GroupedItem;

// The store screen: the store's items for buying or, after a switch of mode, the player's own items for
// selling; details with a quantity selector and the total price.
class StoreUI : public AbstractInventoryUI {
public:
    static constexpr float READY_DELAY = 1.0f;
    static constexpr const char* TEMPLATE_LEVEL_SUFFIX = "templateLevel";
    static constexpr std::size_t EXCLUSION_ENTRY = 3;

    // The store whose offers the server pages, opened last (empty: the misc list).
    static inline std::string dynamicStoreId;
    static void openDynamicStore(const std::string& storeId);
    // The dynamic list's page provider.
    static void getAuctionList(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI);

    bool sellMode = false;
    engine::Ref<engine::GameObject> sellingLabel;
    engine::Ref<engine::GameObject> moreButton, lessButton;
    engine::Ref<engine::GameObject> more10Button, less10Button;
    engine::Ref<engine::GameObject> more100Button, less100Button;
    bool ready = false;
    bool retroEnabled = false;
    // The server's exclusion prefixes, lower-cased, read on first use.
    std::optional<std::vector<std::string>> excludedPrefixes;

    using AbstractInventoryUI::close;

    // ---- list overrides
    void filterMisc() override;
    std::vector<VorlikItem*> filterItems(std::vector<VorlikItem*> items) override;
    bool isItemShown(const VorlikItem& item) override;
    std::string priceText(const VorlikItem& item) override;
    std::optional<std::string> countText(const VorlikItem& item) override;
    void bindRowButton(ui::UIButtonMessage& button, engine::GameObject& preview, engine::GameObject& listed) override;
    std::string rowClickFunctionName() override { return "onStoreSelect"; }
    std::vector<VorlikItem*> getItems() override;
    void onItemClicked(VorlikItem* item) override;
    void showItemDetails() override;
    void setIntroVisible(bool show) override;

    // ---- quantity and prices
    int getQuantity() const { return quantity_.get(); }
    void setQuantity(int value) { quantity_.set(value); }
    // Buy: the name-tag price wins over the VIP price, which wins over money. Sell: the item's share of the
    // unit price times the quantity, truncated.
    std::int64_t getTotalPrice(const VorlikItem& item, int count) const;
    void updatePriceLabels();
    void increaseQuantity(int step);
    void decreaseQuantity(int step);
    bool isExcluded(const VorlikItem& item);

    void toggleMode();

    // ---- buying and selling through the server
    static constexpr float QUICK_SELL_GAP = 0.1f;
    int soldCount = 0;
    // Asks first for an upgraded item in sell mode; refused while the screen is not inputable.
    void onItemSelect(VorlikItem* item, bool closeDescriptionPanel);
    void buyOrSell(VorlikItem* item, bool closeDescriptionPanel);
    void onQuickSellClicked();
    void startQuickSell();
    bool isQuickSelling() const { return quickSelling_; }

    // ---- engine steps
    void awake() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;

    static void describe(engine::Schema<StoreUI>& s) { describeInventoryScreen(s); }

private:
    void sell(VorlikItem& item, bool closeDescriptionPanel, std::function<void(bool sold)> answered);
    void buy(VorlikItem& item, bool closeDescriptionPanel);
    void askThenSell(VorlikItem& item, bool closeDescriptionPanel, std::function<void(bool sold)> answered);
    void hookCompletion(bool closeDescriptionPanel);
    engine::Routine doQuickSell();
    bool quickSelling_ = false;
    GroupedItem* selectedStack() const;
    int stepOf(int asked) const;
    // The retro offer made ready to list; none when it is not offered or cannot be made.
    VorlikItem* retroOffer();
    engine::GameObject& retroHolder();
    Padded<int> quantity_{"1"};
    engine::Ref<VorlikItem> retroItem_;
    engine::Ref<engine::GameObject> retroHolder_;
};

// The special dealer's store: closing also removes the dealer's store loader.
class SpecialStoreUI : public StoreUI {
public:
    static constexpr const char* LOADER_OBJECT = "specialDealer";
    using StoreUI::close;
    void close() override;
    static void describe(engine::Schema<SpecialStoreUI>& s) { describeInventoryScreen(s); }
};

} // namespace game
