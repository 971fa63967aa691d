// The shop screen's free offers: which rows it shows for the phone's stored choices and the server's
// settings, what each row does, and the link reward reaching the stand-in server after its delay.

#include "FeatureFixture.h"

#include "core/RemoteContent.h"
#include "engine/Prefs.h"
#include "engine/world/Media.h"
#include "net/GameStart.h"
#include "phone/Phone.h"
#include "services/PlatformServices.h"
#include "testsupport/PhoneAnalytics.h"
#include "ui/ConfirmationUI.h"
#include "ui/GenericListUI.h"
#include "ui/LabelListItem.h"
#include "economy/ComputerUI.h"

#include <ui/Layout.h>

namespace features_test {
namespace {

using game::ZELUtil;

// Analytics events and offer-wall placements as the stand-in phone saw them.
struct PlatformLog {
    // The fixtures install this after loading the World scene and before opening a shop. The
    // events and placements it holds pile up over a test, so loops read the last entry or compare
    // with a count taken beforehand.
    testsupport::PhoneAnalytics analytics;
    void install() { analytics.install(); }
    std::vector<std::string> events() const { return analytics.names(); }
    const std::vector<std::string>& placements() const { return analytics.device->offerWall().requests(); }
    phone::Phone& device() { return *analytics.device; }
};

// These settings are static and outlive a single test. Both fixtures call this on the way in and
// on the way out, so no test starts with switches left over from another.
void resetShopState() {
    game::GameStart::settingString.clear();
    game::GameStart::isGoogleRewardOn = false;
    game::GameStart::isSkipRegistration = false;
    game::RemoteContent::config.reset();
}

class ShopScreenTest : public ::testing::Test {
protected:
    // The run's statics are cleared and the types registered before the scene loads, and one step
    // passes before the ZELUtil instance is fetched.
    ShopScreenTest() {
        ZELUtil::resetRun();
        ZELUtil::registerTypes();
        resetShopState();
        eng.scenes().registerScene("World", [](engine::Scene&) {});
        eng.scenes().loadScene("World");
        eng.step(0.02);
        util = ZELUtil::getInstance();
        ZELUtil::inputable = true;
        platform.install();
    }
    // The body runs before the members are destroyed, so the static state is cleared while the
    // engine still exists.
    ~ShopScreenTest() override {
        resetShopState();
        ZELUtil::resetRun();
    }

    // Opens the shop and lets two frames pass before looking for it. Returns the last screen
    // found, or null if none opened, so callers assert on the result before using it.
    game::GenericListUI* openShop(std::string_view category) {
        ZELUtil::showShop(category);
        eng.step(0.02);
        eng.step(0.02);
        auto screens = eng.findObjectsOfType<game::GenericListUI>();
        return screens.empty() ? nullptr : screens.back();
    }
    // Collects the texts in row order. Rows that are not button items are skipped, so a comparison
    // with this list says nothing about them.
    static std::vector<std::string> labels(const game::GenericListUI& screen) {
        std::vector<std::string> out;
        for (game::GenericListItem* row : screen.rows())
            if (auto* b = dynamic_cast<game::ButtonListItem*>(row)) out.push_back(b->mainLabel->getText());
        return out;
    }
    // Finds the first button row whose text matches exactly, or null. A changed label therefore
    // shows up as a failed null check in the test that uses it.
    game::ButtonListItem* row(const game::GenericListUI& screen, std::string_view label) {
        for (game::GenericListItem* r : screen.rows())
            if (auto* b = dynamic_cast<game::ButtonListItem*>(r); b && b->mainLabel->getText() == label) return b;
        return nullptr;
    }
    engine::Prefs& prefs() { return eng.prefs(); }

    engine::Engine eng;
    engine::LogCapture log;
    PlatformLog platform;
    ZELUtil* util = nullptr;
};

TEST_F(ShopScreenTest, RowsFollowTheTakenOffersTheSettingsAndTheBuild) {
    // The three numbers are stored as seeFBPage3, instClk and rateClk, where 1 means the offer was
    // taken. The last flag sets two switches together, the Amazon build and the skipped
    // registration.
    struct Case {
        std::string name;
        int youtube, instagram, rated;
        std::string settings;
        bool googleReward, inBrain, amazonWithoutRegistration;
        std::vector<std::string> rows;
    };
    // The cases pin down precedence. With the video channel taken and "rting" set, the row is
    // still Instagram, so rating waits until both links are taken. "x,rting" shows that the switch
    // is found among other settings, while "tj1" alone gives no rating row. Without registration
    // on Amazon, neither the links nor the two offer walls appear, even with their switches on.
    const std::vector<Case> cases = {
        {"fresh install", 0, 0, 0, "", false, false, false, {"SUBSCRIBE YouTube!", "Free! (TapJoy)"}},
        {"video channel taken", 1, 0, 0, "rting", false, false, false, {"Follow Instagram", "Free! (TapJoy)"}},
        {"both links taken, no rating switch", 1, 1, 0, "tj1", false, false, false, {"Free! (TapJoy)"}},
        {"both links taken, rating on", 1, 1, 0, "x,rting", false, false, false, {"RateUs", "Free! (TapJoy)"}},
        {"everything taken", 1, 1, 1, "rting", true, true, false,
         {"Free VIPs! (Google)", "Free! (TapJoy)", "Free! (In-Brain)"}},
        {"Amazon without registration", 0, 0, 0, "rting", true, true, true, {"Free VIPs! (Google)"}},
        {"Amazon without registration, no advert", 0, 0, 0, "", false, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One engine serves the whole loop and its preferences carry over, so each case writes all
        // three choices, zeros included.
        prefs().setInt("seeFBPage3", c.youtube);
        prefs().setInt("instClk", c.instagram);
        prefs().setInt("rateClk", c.rated);
        game::GameStart::settingString = c.settings;
        game::GameStart::isGoogleRewardOn = c.googleReward;
        game::RemoteContent::config = nlohmann::json{{"InBrain", c.inBrain}};
        ZELUtil::getDevConfig()->isAmazonVersion = c.amazonWithoutRegistration;
        game::GameStart::isSkipRegistration = c.amazonWithoutRegistration;
        // seeFBPage is a running counter, unlike the stored choice seeFBPage3. It is read before
        // opening so that the check below measures this case's own increase.
        const int opened = prefs().getInt("seeFBPage");

        game::GenericListUI* shop = openShop("VIPs");
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(labels(*shop), c.rows);
        EXPECT_EQ(shop->titleLabel->getText(), "Shop");
        // The offer rows named as button rows make a grid of two columns; the big advert row alone, one.
        const bool buttonRows = std::any_of(c.rows.begin(), c.rows.end(), [](const std::string& r) { return r != "Free VIPs! (Google)"; });
        // With an empty list any_of gives false, so the last case expects no grid, the same as the
        // case with the big advert row alone.
        auto* grid = shop->draggablePanel->getComponent<ui::GridLayoutGroup>();
        EXPECT_EQ(grid != nullptr, buttonRows);
        if (grid) {
            EXPECT_EQ(grid->constraintCount, 2);
        }
        EXPECT_FALSE(shop->moreButton->gameObject().activeSelf());
        EXPECT_TRUE(shop->isInputable());
        // Only a list with incentivised offers counts as an opening of the offers.
        EXPECT_EQ(prefs().getInt("seeFBPage"), opened + (c.amazonWithoutRegistration ? 0 : 1));
        // Removes the screen at once, so the next case cannot pick up this one.
        eng.destroyImmediate(&shop->gameObject());
    }
}

TEST_F(ShopScreenTest, OfferWallRowClosesTheShopAndNamesThePlacementAfterTheCategory) {
    // The placement is the fixed text "ATM Machine " followed by the category. An empty category
    // leaves the trailing space in place, which the first pair checks.
    for (const auto& [category, placement] : std::vector<std::pair<std::string, std::string>>{
             {"", "ATM Machine "}, {"Money", "ATM Machine Money"}, {"NameTags", "ATM Machine NameTags"}}) {
        SCOPED_TRACE(placement);
        game::GenericListUI* shop = openShop(category);
        ASSERT_NE(shop, nullptr);
        game::ButtonListItem* wall = row(*shop, "Free! (TapJoy)");
        ASSERT_NE(wall, nullptr);
        wall->onClick();
        eng.step(0.02);
        EXPECT_TRUE(eng.findObjectsOfType<game::GenericListUI>().empty());
        // Calling back() on an empty vector is undefined, so the test must stop here if no
        // placement was requested.
        ASSERT_FALSE(platform.placements().empty());
        EXPECT_EQ(platform.placements().back(), placement);
        EXPECT_EQ(platform.events().back(), "OfferWall");
    }
}

TEST_F(ShopScreenTest, RatingAskedFirstAndOnlyAYesStartsTheReview) {
    // Both links are marked taken and the switch is set, since the RateUs row needs all of that to
    // appear.
    prefs().setInt("seeFBPage3", 1);
    prefs().setInt("instClk", 1);
    game::GameStart::settingString = "rting";
    // The order matters: a no leaves rateClk at 0, so the row is offered again for the second
    // pass. Starting with yes would store 1 and the row would be gone.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        game::GenericListUI* shop = openShop("");
        ASSERT_NE(shop, nullptr);
        game::ButtonListItem* rate = row(*shop, "RateUs");
        ASSERT_NE(rate, nullptr);
        rate->onClick();
        eng.step(0.02);
        EXPECT_TRUE(eng.findObjectsOfType<game::GenericListUI>().empty());
        EXPECT_EQ(platform.events().back(), "ATMRating");
        auto boxes = eng.findObjectsOfType<game::ConfirmationUI>();
        // On the second pass this also proves that the box answered with no has closed.
        ASSERT_EQ(boxes.size(), 1u);
        ASSERT_TRUE(boxes[0]->blockingBackground);
        EXPECT_TRUE(boxes[0]->blockingBackground->enabled());
        eng.runFor(1.1, 0.05);  // the yes button ignores the first second
        if (yes) boxes[0]->clickedOK();
        else boxes[0]->clickedNo();
        eng.runFor(0.1, 0.02);
        // The request count runs over both passes, so 0 after the no and 1 after the yes means
        // that one request was made in total.
        EXPECT_EQ(game::PlatformServices::phone().review().requestCount(), yes ? 1 : 0);
        EXPECT_EQ(prefs().getInt("rateClk"), yes ? 1 : 0);
        // A no logs nothing of its own, so the last event is still the one from the click on the
        // row.
        EXPECT_EQ(platform.events().back(), yes ? "ATMRating_YES" : "ATMRating");
    }
}

TEST_F(ShopScreenTest, PromptsOpenTheShopOfTheirCategoryOnlyOnYes) {
    ZELUtil::offerMoreVipTokens();
    eng.step(0.02);
    auto boxes = eng.findObjectsOfType<game::ConfirmationUI>();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->messages, std::vector<std::string>{"You don't have enough VIP Tokens!  Get more VIP Tokens?"});
    ASSERT_TRUE(boxes[0]->blockingBackground);
    EXPECT_TRUE(boxes[0]->blockingBackground->enabled());
    eng.runFor(1.1, 0.05);
    boxes[0]->clickedNo();
    eng.runFor(0.1, 0.02);
    EXPECT_TRUE(eng.findObjectsOfType<game::GenericListUI>().empty());

    ZELUtil::offerMoreMoney();
    eng.step(0.02);
    // Finding a single box again shows that the declined VIP prompt is gone and the money prompt
    // stands alone.
    boxes = eng.findObjectsOfType<game::ConfirmationUI>();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->messages, std::vector<std::string>{"askMomForSome"});
    eng.runFor(1.1, 0.05);
    boxes[0]->clickedOK();
    eng.runFor(0.1, 0.02);
    auto shops = eng.findObjectsOfType<game::GenericListUI>();
    ASSERT_EQ(shops.size(), 1u);
    // any_cast throws unless the stored type matches exactly, so the category has to be held as a
    // std::string and not as a view or a character pointer.
    EXPECT_EQ(std::any_cast<std::string>(shops[0]->optionalParamsForGetItems), "Money");
}

// The link offers over a real connection: the claim goes out four seconds after the click.
class ShopRewardTest : public FeatureFixture {
protected:
    // Statics are reset and types registered before the base fixture sets up; the scene is loaded
    // afterwards because it needs the base's engine. TearDown lets the base finish first and then
    // clears the statics.
    void SetUp() override {
        ZELUtil::resetRun();
        ZELUtil::registerTypes();
        resetShopState();
        FeatureFixture::SetUp();
        engine.scenes().registerScene("World", [](engine::Scene&) {});
        engine.scenes().loadScene("World");
        engine.step(0.02);
        ZELUtil::inputable = true;
        platform.install();
    }
    void TearDown() override {
        FeatureFixture::TearDown();
        resetShopState();
        ZELUtil::resetRun();
    }
    // The local player with the hub on its own object, as in the game.
    void bindPlayer(NetworkCore& h) {
        auto& player = h.gameObject().addComponent<game::PlayerAttackComponent>();
        ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(&player);
        engine::GameObject& fx = engine.createObject("RewardDoneFX");
        fx.transform().setParent(&h.gameObject().transform());
        rewardEffect = &fx.addComponent<engine::ParticleSystem>();
        // The effect must be idle at the start. If it played by itself, the later wait for
        // isPlaying would pass without any reward.
        rewardEffect->main.playOnAwake = false;
        rewardEffect->stop();
    }
    // Opens the shop and returns its top row, or null when there is no shop, no row, or the top
    // row is not a button. It reads the first screen found, so an earlier shop must be closed
    // before calling it again.
    game::ButtonListItem* firstRow() {
        ZELUtil::showShopAll();
        engine.step(0.02);
        engine.step(0.02);
        auto shops = engine.findObjectsOfType<game::GenericListUI>();
        if (shops.empty() || shops[0]->rows().empty()) return nullptr;
        return dynamic_cast<game::ButtonListItem*>(shops[0]->rows()[0]);
    }

    PlatformLog platform;
    // Not owned: it points at a component on an object in the engine. It stays null in a test that
    // does not call bindPlayer.
    engine::ParticleSystem* rewardEffect = nullptr;
};

TEST_F(ShopRewardTest, LinkOffersClaimTheirRewardFourSecondsLaterAndAreNotOfferedAgain) {
    NetworkCore& h = connect();
    bindPlayer(h);
    struct Step {
        std::string label, event, url;
        std::int32_t kind;
    };
    // The steps follow the shop's own order. Instagram becomes the top row once the video channel
    // is taken, so the second step also proves that the first click was stored.
    const std::vector<Step> steps = {
        {"SUBSCRIBE YouTube!", "ATMYouTube", game::PlatformServices::getVideoChannelUrl(), 1},
        {"Follow Instagram", "ATMInstagram", game::PlatformServices::getPhotoPageUrl(), 2},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(s.label);
        game::ButtonListItem* offer = firstRow();
        ASSERT_NE(offer, nullptr);
        ASSERT_EQ(offer->mainLabel->getText(), s.label);
        offer->onClick();
        EXPECT_EQ(platform.events().back(), s.event);
        ASSERT_FALSE(game::PlatformServices::phone().openedUrls().empty());
        EXPECT_EQ(game::PlatformServices::phone().openedUrls().back(), s.url);
        advanceGameTime(3.5);
        flush();
        // Claims add up over the loop: at 3.5 seconds the first step expects 0 and the second
        // still expects 1, the claim of the step before.
        EXPECT_EQ(received(NetworkCore::ACTION_PICKUP_REWARD).size(), i);
        // Brings the time since the click to 4.25 seconds, just past the four second delay.
        advanceGameTime(0.75);
        auto claims = waitReceived(NetworkCore::ACTION_PICKUP_REWARD, i + 1);
        ASSERT_EQ(claims.size(), i + 1);
        EXPECT_EQ(*claims[i].getText("l"), "VIP Token");
        EXPECT_EQ(claims[i].getInt("l2"), 15);
        EXPECT_EQ(claims[i].getInt("l3"), s.kind);
        ASSERT_TRUE(pumpUntil([&] { return rewardEffect->isPlaying(); }));
        // Stopped by hand so that the next step's wait sees a new start and not this one still
        // playing.
        rewardEffect->stop();
        EXPECT_TRUE(engine.findObjectsOfType<game::GenericListUI>().empty());
    }
    // Both links taken: the next list offers neither.
    game::ButtonListItem* next = firstRow();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->mainLabel->getText(), "Free! (TapJoy)");
}

TEST_F(ShopRewardTest, AnsweredClaimPlaysTheLocalPlayersRewardEffect) {
    NetworkCore& h = connect();
    game::PlayerAttackComponent* player = ZELUtil::getPlayer();  // from its template, effect included
    ASSERT_NE(player, nullptr);
    engine::GameObject* fx = engine.find("RewardDoneFX");
    ASSERT_NE(fx, nullptr);
    auto* particles = fx->getComponent<engine::ParticleSystem>();
    auto* sound = fx->getComponent<engine::AudioSource>();
    ASSERT_TRUE(particles && sound);
    engine.step(0.02);
    EXPECT_FALSE(particles->isPlaying());
    // Calls the claim directly, without a shop row or its delay, so the test covers just the path
    // from the claim to the effect.
    h.adReward("VIP Token", 5, 4321);
    ASSERT_TRUE(pumpUntil([&] { return particles->isPlaying(); }));
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_EQ(received(NetworkCore::ACTION_PICKUP_REWARD).size(), 1u);
}

// The rewarded advert from the shop row: the human check, the advert, the claim of its whole amount.
TEST_F(ShopRewardTest, RewardedAdvertAfterTheHumanCheckClaimsTheWholeAmount) {
    NetworkCore& h = connect();
    bindPlayer(h);
    // A separate object from the RewardDoneFX that bindPlayer makes. Its play count tells the
    // advert's effect apart from the effect of an answered claim.
    auto& fx = engine.createObject("RewardFX");
    auto& fxSound = fx.addComponent<engine::AudioSource>();
    game::PlatformServices::init();   // makes the rewarded advert object
    // The claim below expects 15 from 15.9, so the fraction is dropped; rounding would give 16.
    platform.device().adverts().setReward({"VIP Token", 15.9});
    game::GameStart::isGoogleRewardOn = true;

    struct Case {
        std::string name;
        bool typedRight, loads;
        // The total received since the test began, not per case. It stays 1 in the last two cases
        // because neither of them adds a claim.
        std::size_t claims;
        std::vector<std::string> events;
        bool fallsBack;
    };
    const std::vector<Case> cases = {
        {"passed", true, true, 1, {"GoogleRewardCaptcha", "GoogleRewardShow", "GoogleRewardDone"}, false},
        {"wrong number", false, true, 1, {"GoogleRewardCaptcha"}, false},
        {"advert fails to load", true, false, 1, {"GoogleRewardCaptcha", "OfferWall"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Events are cleared so that each case can compare its whole list. The play, load and
        // placement counts are not cleared, so their earlier values are kept instead.
        platform.analytics.clear();
        const int effectsBefore = fxSound.playCount();
        platform.device().adverts().setLoadOutcome(phone::AdFormat::Rewarded, c.loads ? phone::Outcome::Succeed : phone::Outcome::Fail);
        const int loadsBefore = platform.device().adverts().loadCount(phone::AdFormat::Rewarded);
        const std::size_t placementsBefore = platform.placements().size();

        game::ButtonListItem* advert = nullptr;
        // Called here to open the shop. The advert row need not be the top one, so it is then
        // looked up by its label.
        ASSERT_NE(firstRow(), nullptr);
        for (game::GenericListItem* r : engine.findObjectsOfType<game::GenericListUI>()[0]->rows())
            if (auto* b = dynamic_cast<game::ButtonListItem*>(r); b && b->mainLabel->getText() == "Free VIPs! (Google)") advert = b;
        ASSERT_NE(advert, nullptr);
        advert->onClick();
        engine.step(0.02);
        engine.step(0.02);
        // The shop closed; the check is the one list open, with the number and an input.
        auto lists = engine.findObjectsOfType<game::GenericListUI>();
        ASSERT_EQ(lists.size(), 1u);
        game::InputAndPreviewListItem* input = nullptr;
        for (game::GenericListItem* r : lists[0]->rows())
            if (auto* i = dynamic_cast<game::InputAndPreviewListItem*>(r)) input = i;
        ASSERT_NE(input, nullptr);
        // An added digit makes the text differ from the code whatever the code happens to be.
        input->input->setText(c.typedRight ? game::ComputerUI::captchaCode : game::ComputerUI::captchaCode + "0");
        lists[0]->onActionClicked();
        engine.step(0.02);
        EXPECT_TRUE(engine.findObjectsOfType<game::GenericListUI>().empty());

        if (c.typedRight && c.loads) {
            auto claims = waitReceived(NetworkCore::ACTION_PICKUP_REWARD, c.claims);
            ASSERT_EQ(claims.size(), c.claims);
            EXPECT_EQ(*claims.back().getText("l"), "VIP Token");
            EXPECT_EQ(claims.back().getInt("l2"), 15);
            // A missing number becomes 0 and fails the lower bound, so the test reports it instead
            // of reading an empty value.
            const std::int32_t draw = claims.back().getInt("l3").value_or(0);
            EXPECT_GE(draw, 4);  // never a link or review reward's number
            EXPECT_LE(draw, 9999);
        } else {
            if (c.fallsBack) {
                // A failed load leads to the offer wall instead, recognised by one more placement
                // than before the click.
                ASSERT_TRUE(pumpUntil([&] { return platform.placements().size() > placementsBefore; }));
                EXPECT_EQ(platform.placements().back(), "DeathFS");
            }
            advanceGameTime(0.2);
            flush();
            EXPECT_EQ(received(NetworkCore::ACTION_PICKUP_REWARD).size(), c.claims);
            // A right number asks for one load even if that load fails. A wrong number never gets
            // as far as loading.
            EXPECT_EQ(platform.device().adverts().loadCount(phone::AdFormat::Rewarded), loadsBefore + (c.typedRight ? 1 : 0));
        }
        EXPECT_EQ(platform.events(), c.events);
        // The effect is expected after a right number even when the load fails, so it does not
        // depend on the advert being shown.
        EXPECT_EQ(fxSound.playCount(), effectsBefore + (c.typedRight ? 1 : 0));   // the advert's own effect
    }
}

// The review's reward: one claim five seconds after a launch, also when the review was asked twice.
TEST_F(ShopRewardTest, LaunchedReviewClaimsItsRewardFiveSecondsLaterOnce) {
    NetworkCore& h = connect();
    bindPlayer(h);
    game::PlatformServices::requestReview();
    game::PlatformServices::requestReview();
    advanceGameTime(4.5);
    flush();
    EXPECT_TRUE(received(NetworkCore::ACTION_PICKUP_REWARD).empty());
    // Makes 5.5 seconds since the requests, past the five second delay that 4.5 had not yet
    // reached.
    advanceGameTime(1.0);
    auto claims = waitReceived(NetworkCore::ACTION_PICKUP_REWARD);
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(*claims[0].getText("l"), "VIP Token");
    EXPECT_EQ(claims[0].getInt("l2"), 15);
    // Kind 3 marks the review, next to 1 and 2 for the two links. The advert's drawn number starts
    // at 4 and so cannot match any of them.
    EXPECT_EQ(claims[0].getInt("l3"), 3);
    // Goes well beyond another full delay, so a second claim from the repeated request would have
    // arrived by now.
    advanceGameTime(6);
    flush();
    EXPECT_EQ(received(NetworkCore::ACTION_PICKUP_REWARD).size(), 1u);
    EXPECT_EQ(platform.device().review().launchCount(), 1);
}

} // namespace
} // namespace features_test
