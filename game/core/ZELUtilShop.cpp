// The shop screen: free ways to earn VIP tokens. Every offer closes the screen and hands over to the
// platform's services; the server decides what each claim grants.

#include "core/ZELUtil.h"

#include "core/RemoteContent.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"
#include "ui/GenericListUI.h"

namespace game {

namespace {

constexpr const char* REWARD_ITEM = "VIP Token";
constexpr std::int32_t LINK_REWARD_COUNT = 15;
// Both link offers claim the same item and the same 15 tokens; the kind is the one argument that
// differs between the two claims.
constexpr std::int32_t LIKE_REWARD_KIND = 1;
constexpr std::int32_t FOLLOW_REWARD_KIND = 2;

engine::Prefs& prefs() { return engine::Engine::current().prefs(); }

// Closes whichever screen is active at the moment of the call, and does nothing when there is
// none.
void closeCurrentScreen() {
    ZELUtil* util = ZELUtil::getInstance();
    if (AbstractUI* current = util ? util->getCurrentActiveUI() : nullptr) current->closeAndReOpenPreviousUI();
}

// Sent without knowing whether the player followed the link; the server grants each link reward once.
void claimLinkRewardLater(std::int32_t kind) {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    // The player and the hub are looked up when the delay has passed, not captured now, because
    // either may be gone or replaced by then. The closure holds nothing but the kind.
    util->invokeLater([kind] {
        PlayerAttackComponent* player = ZELUtil::getPlayer();
        NetworkCore* hub = player ? player->getNetworkCore() : nullptr;
        if (!hub) {
            engine::Log::warning("no network hub to claim the link reward");
            return;
        }
        hub->adReward(REWARD_ITEM, LINK_REWARD_COUNT, kind);
    }, ZELUtil::LINK_REWARD_DELAY);
}

// The preference is written before the link opens, so the offer counts as taken once the button is
// pressed, whether or not the page is ever seen.
void onLinkClicked(const char* event, std::int32_t kind, const char* prefKey, const std::string& url) {
    PlatformServices::logEvent(event);
    closeCurrentScreen();
    claimLinkRewardLater(kind);
    prefs().setInt(prefKey, 1);
    PlatformServices::openUrl(url);
}

} // namespace

void ZELUtil::showShop(std::string_view category) {
    auto* screen = instantiate<GenericListUI>();
    if (!screen) {
        engine::Log::warning("shop screen template missing");
        return;
    }
    // The category must be stored as a std::string: getShopOffers asks for exactly that type, and
    // a string_view would read back as no category at all.
    screen->optionalParamsForGetItems = std::string(category);
    screen->disablePaging = true;
    screen->getItems = [](GenericListUI::ItemsCallback rows, int lastIndex, GenericListUI* list) {
        getShopOffers(rows, lastIndex, list);
    };
    screen->setYPadding(40);
}

void ZELUtil::showMoneyShop() { showShop("Money"); }
void ZELUtil::showVipShop() { showShop("VIPs"); }
void ZELUtil::showNameTagShop() { showShop("NameTags"); }
void ZELUtil::showShopAll() { showShop(""); }

void ZELUtil::showShopPrompt(std::string_view text, std::string_view category) {
    ZELUtil* util = getInstance();
    if (!util) return;
    // The closure owns a copy of the category because the player answers long after the caller's
    // view may have expired. There is no action for a refusal.
    util->showConfirmation(std::string(text), [c = std::string(category)] { showShop(c); }, nullptr).setBlocking(true);
}

void ZELUtil::offerMoreMoney() { showShopPrompt("askMomForSome", "Money"); }

void ZELUtil::offerMoreVipTokens() {
    showShopPrompt("You don't have enough VIP Tokens!  Get more VIP Tokens?", "VIPs");
}

// Builds the rows anew each time the list asks for items. The category picks no rows; it only ends
// the TapJoy placement name, so "Money" gives "ATM Machine Money".
void ZELUtil::getShopOffers(const std::function<void(const std::vector<GenericListItem*>&)>& rows, int,
                            GenericListUI* screen) {
    // A missing config counts as a build other than Amazon's, so the incentivised offers are then
    // shown.
    const auto config = getDevConfig();
    // The Amazon build without registration shows no incentivised offer.
    const bool showIncentivisedOffers = !(config && config->isAmazonVersion && GameStart::isSkipRegistration);
    if (screen) {
        screen->setInputable(false);
        screen->setTitle("Shop");
        screen->setInputable(true);
    }
    // The pointer form of any_cast yields null on an empty or differently typed value instead of
    // throwing, and the category then falls back to empty.
    const auto* given = screen ? std::any_cast<std::string>(&screen->optionalParamsForGetItems) : nullptr;
    const std::string category = given ? *given : std::string();
    const engine::Ref<GenericListUI> list(screen);

    std::vector<GenericListItem*> out;
    // A row whose template is missing is logged and left out, and the remaining offers still
    // appear.
    auto add = [&](const char* templateName, const char* label, std::function<void()> action) {
        auto* row = instantiate<ButtonListItem>(templateName);
        if (!row) {
            engine::Log::warning(std::string("shop row template missing: ") + templateName);
            return;
        }
        row->setOwnerUI(screen);
        row->setLabel(label, std::move(action));
        out.push_back(row);
    };
    // Wraps an action so that it first closes this very list, not whatever screen is active. The
    // list is checked at click time, and the action runs even if the list has gone by then.
    auto closingThen = [list](std::function<void()> then) {
        return [list, then = std::move(then)] {
            if (GenericListUI* s = list.get()) s->closeAndReOpenPreviousUI();
            then();
        };
    };

    if (showIncentivisedOffers) {
        // Counts how often the offers were built, not clicks. The similar key "seeFBPage3" is a
        // separate mark, set when the YouTube offer is pressed.
        prefs().setInt("seeFBPage", prefs().getInt("seeFBPage") + 1);
        // One social offer at a time, each until it was taken once on this phone.
        if (prefs().getInt("seeFBPage3") == 0) {
            add("ButtonListItem_youtube", "SUBSCRIBE YouTube!", onLikeClicked);
        } else if (prefs().getInt("instClk") == 0) {
            add("ButtonListItem_instagram", "Follow Instagram", onInstagramClicked);
        } else if (GameStart::settingString.find("rting") != std::string::npos && prefs().getInt("rateClk") == 0) {
            add("ButtonListItem_rating", "RateUs", onRatingClicked);
        }
    }
    // This row depends on its own switch alone, so it can appear while the incentivised offers are
    // hidden.
    if (GameStart::isGoogleRewardOn)
        add("ButtonListItemBig", "Free VIPs! (Google)", closingThen([] { PlatformServices::showGoogleRewardAd(); }));
    if (showIncentivisedOffers) {
        add("ButtonListItem_tapjoy", "Free! (TapJoy)",
            closingThen([placement = "ATM Machine " + category] { PlatformServices::showOfferWallPlacement(placement); }));
        if (RemoteContent::getConfigBool("InBrain"))
            add("ButtonListItem_inbrain", "Free! (In-Brain)", closingThen([] { PlatformServices::showSurveys(); }));
    }
    if (screen) screen->setColumns(2);
    // The callback also runs with an empty list when no offer applies.
    if (rows) rows(out);
}

void ZELUtil::onLikeClicked() {
    onLinkClicked("ATMYouTube", LIKE_REWARD_KIND, "seeFBPage3", PlatformServices::getVideoChannelUrl());
}

void ZELUtil::onInstagramClicked() {
    onLinkClicked("ATMInstagram", FOLLOW_REWARD_KIND, "instClk", PlatformServices::getPhotoPageUrl());
}

// Unlike the link offers, this one claims no tokens and is marked as taken only on a yes, so a
// refusal leaves it in the shop. The shop has to close before the prompt opens, since closing acts
// on the active screen and could otherwise hit the prompt.
void ZELUtil::onRatingClicked() {
    PlatformServices::logEvent("ATMRating");
    closeCurrentScreen();
    ZELUtil* util = getInstance();
    if (!util) return;
    util->showConfirmation("ratePrompt", [] {
        PlatformServices::logEvent("ATMRating_YES");
        prefs().setInt("rateClk", 1);
        PlatformServices::requestReview();
    }, nullptr).setBlocking(true);
}

} // namespace game
