#pragma once

#include "core/PaddedValue.h"
#include "ui/AbstractUI.h"

#include <engine/Ref.h>
#include <engine/Schema.h>

#include <cstdint>
#include <optional>
#include <string>

namespace ui {
class InputField;
class Text;
} // namespace ui

namespace game {

class GroupedItem;
class VorlikItem;

// One offer of the market, bought after the client's checks and a confirmation: an auction listing that
// another player posted, or a dealer's store offer.
class AuctionBuyUI : public AbstractUI {
public:
    static constexpr const char* STORE_DATE = "N/A";
    static constexpr const char* STORE_SELLER = "ZEL Playworks";

    // Told by the opener: a store offer is never bought at the auction, whatever its date text says.
    enum class OfferKind { AuctionListing, StoreOffer };

    engine::Ref<ui::Text> itemLabel, statsLabel, costLabel, dateCaption, dateLabel, sellerLabel, countCaption;
    engine::Ref<ui::InputField> countInput;
    engine::Ref<VorlikItem> item;
    std::string currency;
    std::string date;
    std::string seller;
    engine::Ref<GroupedItem> groupedItem;
    OfferKind offerKind = OfferKind::AuctionListing;
    // The dynamic store the offer came from, named in its purchase so the server charges the offer's price.
    std::optional<std::string> dynamicStoreId;

    void setItem(VorlikItem& offer, const std::string& price, const std::string& currencyName, const std::string& dateText,
                 const std::string& sellerName, OfferKind kind = OfferKind::AuctionListing);
    int getCost() const { return cost_.get(); }
    void setCost(int cost) { cost_.set(cost); }

    void onBuyClicked();
    void onInfoClicked();

    void start() override;
    void update() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;

    static void describe(engine::Schema<AuctionBuyUI>& s) { describeScreen(s); }

private:
    std::string namePrefix() const;
    bool boughtAtAuction() const;
    void buy(int count);
    Padded<int> cost_{"0"};
};

// Whole numbers typed by the player: surrounding blanks ignored, anything else (or nothing) gives none.
std::optional<std::int32_t> parseWholeNumber(const std::string& text);

} // namespace game
