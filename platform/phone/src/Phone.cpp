/*
 * Stands in for a phone's services: sign-in, push messages, accounts, store review, analytics, an
 * offer wall, adverts and named activity methods. A request typically records itself in counters
 * or lists, settles its result from configured outcomes, and passes its answer to Phone::post.
 * That either hands the answer to a dispatcher or queues it until processEvents runs. State read
 * inside a posted answer is therefore read at delivery, while state captured by the answer dates
 * from the request. Analytics and activity calls work directly instead, and report failure by
 * throwing ServiceError.
 */
#include "phone/Phone.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace phone {

// The match is exact and case-sensitive, so "Fail" or an empty text gives nullopt, which a caller
// can tell apart from Outcome::Fail.
std::optional<Outcome> parseOutcome(std::string_view text) {
    if (text == "succeed") return Outcome::Succeed;
    if (text == "fail") return Outcome::Fail;
    if (text == "cancel") return Outcome::Cancel;
    return std::nullopt;
}

// ---- game service

GameService::GameService(Phone& phone) : phone_(phone), key_(crypto_auth_KEYBYTES) {
    // sodium_init returns 1 when the library is already running, so only a negative result is an
    // error. Each service then starts with its own random key, and tokens from one service verify
    // in another only after setKeyHex gives both the same key.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
    crypto_auth_keygen(key_.data());
}

void GameService::setAccount(std::string id, std::string displayName) {
    userId_ = std::move(id);
    displayName_ = std::move(displayName);
}

void GameService::signIn(std::function<void(SignInStatus)> done) {
    ++signIns_;
    const Outcome outcome = outcome_;
    phone_.post([this, outcome, done = std::move(done)] {
        // The user id is read at delivery, so a setAccount made after signIn but before the answer
        // still counts. A failed or canceled answer also ends an earlier sign-in. With an empty id
        // the status can be Success while authenticated_ stays false, and idToken then returns an
        // empty string.
        authenticated_ = outcome == Outcome::Succeed && !userId_.empty();
        const SignInStatus status = outcome == Outcome::Succeed  ? SignInStatus::Success
                                    : outcome == Outcome::Cancel ? SignInStatus::Canceled
                                                                 : SignInStatus::Failed;
        if (done) done(status);
    });
}

std::optional<std::vector<unsigned char>> GameService::keyFromHex(std::string_view hex) {
    if (sodium_init() < 0 || hex.size() != crypto_auth_KEYBYTES * 2) return std::nullopt;
    std::vector<unsigned char> key(crypto_auth_KEYBYTES);
    std::size_t length = 0;
    // With no ignore list and no end pointer, sodium_hex2bin fails on any character that is not a
    // hex digit, so separators and spaces are refused rather than skipped.
    if (sodium_hex2bin(key.data(), key.size(), hex.data(), hex.size(), nullptr, &length, nullptr) != 0 ||
        length != key.size())
        return std::nullopt;
    return key;
}

bool GameService::setKeyHex(std::string_view hex) {
    // The key is parsed in full before key_ is touched, so bad input leaves the old key working. A
    // different key stops tokens made earlier from verifying.
    auto key = keyFromHex(hex);
    if (!key) return false;
    key_ = std::move(*key);
    return true;
}

std::string GameService::tokenFor(std::string_view id, const std::vector<unsigned char>& key) {
    if (sodium_init() < 0 || key.size() != crypto_auth_KEYBYTES) return {};
    unsigned char mac[crypto_auth_BYTES];
    crypto_auth(mac, reinterpret_cast<const unsigned char*>(id.data()), id.size(), key.data());
    // sodium_bin2hex also writes a terminating zero, so the buffer needs one extra character: a
    // 32-byte code takes 65, and pop_back leaves the 64 hex digits.
    std::string hex(crypto_auth_BYTES * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), mac, sizeof mac);
    hex.pop_back();
    return hex;
}

std::string GameService::idToken() const { return authenticated_ ? tokenFor(userId_, key_) : std::string(); }

bool GameService::verifyToken(std::string_view id, std::string_view token) const {
    // The length test must come first, because the comparison below reads expected.size() bytes
    // from both buffers. The digits are compared as text and tokenFor writes lower case, so an
    // upper-case copy of a token does not match.
    if (id.empty() || token.size() != crypto_auth_BYTES * 2) return false;
    const std::string expected = tokenFor(id, key_);
    return sodium_memcmp(expected.data(), token.data(), expected.size()) == 0;
}

void GameService::submitScore(std::string_view leaderboard, std::int64_t score) {
    scores_.emplace_back(std::string(leaderboard), score);
}

// ---- push messaging

void PushMessaging::start(TokenHandler onToken, MessageHandler onMessage) {
    ++starts_;
    // Thrown before the handlers are stored, so a failed start is counted but leaves the previous
    // handlers in place.
    if (failOnStart_) throw ServiceError("push messaging could not start");
    onToken_ = std::move(onToken);
    onMessage_ = std::move(onMessage);
    // A token that was set before start is announced again, so the new handler learns it without
    // waiting for the next rotation.
    if (token_) rotateToken(*token_);
}

void PushMessaging::rotateToken(std::string token) {
    token_ = token;
    phone_.post([this, token = std::move(token)] {
        // The handler is looked up at delivery, so a token rotated before start still reaches it
        // if the answer runs afterwards.
        if (onToken_) onToken_(token);
    });
}

void PushMessaging::deliver(PushMessage message) {
    phone_.post([this, message = std::move(message)] {
        if (onMessage_) onMessage_(message);
    });
}

// ---- accounts

std::optional<std::string> DeviceAccounts::getAccounts() const {
    // No answer yet is nullopt, while an answer with no accounts is an empty string. Two names "a"
    // and "b" give "a,b".
    if (!answers_) return std::nullopt;
    std::string joined;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (i) joined += ',';
        joined += names_[i];
    }
    return joined;
}

void DeviceAccounts::chooseAccount() {
    ++chooserOpens_;
    // The chooser is the phone's own screen: the pick shows up among the accounts once it closes.
    phone_.post([this] {
        if (!pick_) return;
        // Picking a name already listed adds no duplicate, but still makes getAccounts answer from
        // then on.
        if (std::find(names_.begin(), names_.end(), *pick_) == names_.end()) names_.push_back(*pick_);
        answers_ = true;
    });
}

// ---- review

void StoreReview::requestFlow(std::function<void(bool, FlowInfo)> done) {
    ++requests_;
    const bool ok = request_ == Outcome::Succeed;
    // Ids follow the request count, so the first flow gets 1. A failed request hands out 0, which
    // launchFlow takes as no flow and answers with false.
    const int id = requests_;
    phone_.post([ok, id, done = std::move(done)] {
        if (done) done(ok, FlowInfo{ok ? id : 0});
    });
}

void StoreReview::launchFlow(FlowInfo info, std::function<void(bool)> done) {
    ++launches_;
    const bool ok = launch_ == Outcome::Succeed && info.id != 0;
    phone_.post([ok, done = std::move(done)] {
        if (done) done(ok);
    });
}

// ---- analytics

void Analytics::check() const {
    // Callers run this before changing anything, so a failing service records no event and keeps
    // its settings.
    if (failing_) throw ServiceError("analytics service failed");
}

void Analytics::setCollectionEnabled(bool enabled) {
    check();
    enabled_ = enabled;
}

void Analytics::logEvent(std::string_view name) {
    check();
    // Events logged while collection is off are dropped, not held back until it is enabled.
    if (enabled_) events_.push_back({std::string(name), {}});
}

void Analytics::logEvent(std::string_view name, std::string_view parameter, std::int64_t value) {
    check();
    if (enabled_) events_.push_back({std::string(name), {{std::string(parameter), value}}});
}

void Analytics::setUserId(std::string_view id) {
    check();
    userId_ = std::string(id);
}

std::vector<std::string> Analytics::eventNames() const {
    std::vector<std::string> names;
    for (const auto& e : events_) names.push_back(e.name);
    return names;
}

// ---- offer wall

void OfferWall::connect() {
    ++connects_count_;
    // The attempt is counted, but handlers hear nothing at all, not even a failure.
    if (!connects_) return;
    phone_.post([this] {
        connected_ = true;
        // Iterating over a copy lets a callback add or remove handlers without invalidating the
        // loop.
        const auto handlers = handlers_;
        for (const Handlers& h : handlers)
            if (h.onConnected) h.onConnected();
    });
}

void OfferWall::requestContent(std::string_view placement) {
    std::string name(placement);
    requests_.push_back(name);
    const auto found = results_.find(name);
    // A placement with no configured result counts as Ready.
    const PlacementResult result = found == results_.end() ? PlacementResult::Ready : found->second;
    phone_.post([this, name, result] {
        // Set before the handlers run, so onContentReady can call showContent straight away. A
        // failed request also withdraws earlier readiness.
        ready_[name] = result == PlacementResult::Ready;
        const auto handlers = handlers_;
        for (const Handlers& h : handlers) {
            if (result == PlacementResult::Ready && h.onContentReady) h.onContentReady(name);
            if (result == PlacementResult::RequestFails && h.onRequestFailure) h.onRequestFailure(name, "no content available");
            if (result == PlacementResult::VideoFails && h.onVideoError) h.onVideoError(name, "video could not play");
        }
    });
}

void OfferWall::showContent(std::string_view placement) {
    const auto found = ready_.find(std::string(placement));
    // Content that is not ready is skipped silently. Showing does not clear the flag, so one
    // successful request allows several shows.
    if (found == ready_.end() || !found->second) return;
    shown_.push_back({std::string(placement), userId_});
}

// ---- adverts

std::shared_ptr<InterstitialAd> Adverts::createInterstitial(std::string unitId) {
    return std::make_shared<InterstitialAd>(*this, std::move(unitId));
}

std::shared_ptr<RewardedAd> Adverts::createRewarded(std::string unitId) {
    return std::make_shared<RewardedAd>(*this, std::move(unitId));
}

int Adverts::loadCount(AdFormat format) const {
    return static_cast<int>(std::count_if(loads_.begin(), loads_.end(), [format](const Load& l) { return l.format == format; }));
}

void InterstitialAd::loadAd(const AdRequest&) {
    service_.loads_.push_back({AdFormat::Interstitial, unitId_, std::nullopt});
    const bool ok = service_.loadOutcome(AdFormat::Interstitial) == Outcome::Succeed;
    service_.phone_.post([this, alive = std::weak_ptr<bool>(alive_), ok] {
        // The ad may be destroyed before its answer arrives. The weak pointer has then expired,
        // and returning here avoids touching members through a dangling this. Capturing alive_
        // itself would keep the flag alive and defeat the test.
        if (!alive.lock()) return;
        // A failed reload also discards an ad loaded earlier.
        loaded_ = ok;
        if (ok && onAdLoaded) onAdLoaded();
        if (!ok && onAdFailedToLoad) onAdFailedToLoad(AdError{"No fill."});
    });
}

void InterstitialAd::show() {
    if (!loaded_) return;
    // Each load allows one show: load, show, show counts a single show.
    loaded_ = false;
    ++service_.shows_[int(AdFormat::Interstitial)];
}

void RewardedAd::loadAd(const AdRequest&) {
    service_.loads_.push_back({AdFormat::Rewarded, unitId_, std::nullopt});
    const bool ok = service_.loadOutcome(AdFormat::Rewarded) == Outcome::Succeed;
    service_.phone_.post([this, alive = std::weak_ptr<bool>(alive_), ok] {
        if (!alive.lock()) return;
        loaded_ = ok;
        if (ok && onAdLoaded) onAdLoaded();
        if (!ok && onAdFailedToLoad) onAdFailedToLoad(AdError{"No fill."});
    });
}

void RewardedAd::show() {
    if (!loaded_) return;
    loaded_ = false;
    ++service_.shows_[int(AdFormat::Rewarded)];
    const AdReward reward = service_.reward_;
    service_.phone_.post([this, alive = std::weak_ptr<bool>(alive_), reward] {
        // The alive test must stay on the left, as onUserEarnedReward is a member of the ad that
        // may be gone.
        if (alive.lock() && onUserEarnedReward) onUserEarnedReward(reward);
    });
}

void Adverts::loadAppOpen(std::string unitId, ScreenOrientation orientation, const AdRequest&, AppOpenLoaded done) {
    loads_.push_back({AdFormat::AppOpen, unitId, orientation});
    const bool ok = loadOutcome(AdFormat::AppOpen) == Outcome::Succeed;
    phone_.post([this, ok, done = std::move(done)] {
        if (!done) return;
        // The ad is created only at delivery, and the callback must keep the shared pointer if the
        // ad is to live on.
        if (ok) done(std::make_shared<AppOpenAd>(*this), std::nullopt);
        else done(nullptr, AdError{"No fill."});
    });
}

void AppOpenAd::show() {
    const bool ok = service_.presentOutcome_ == Outcome::Succeed;
    if (ok) {
        ++service_.shows_[int(AdFormat::AppOpen)];
        // The ad takes the screen at once, before its callbacks are delivered, so closeAppOpenAd
        // can follow show directly. With the queue, the closed callback still arrives after the
        // presented one.
        service_.onScreen_ = this;
        service_.onScreenAlive_ = alive_;
    }
    const AdValue paid = service_.paid_;
    service_.phone_.post([this, alive = std::weak_ptr<bool>(alive_), ok, paid] {
        if (!alive.lock()) return;
        if (!ok) {
            if (onAdFullScreenContentFailed) onAdFullScreenContentFailed(AdError{"The ad could not be shown."});
            return;
        }
        if (onAdDidPresentFullScreenContent) onAdDidPresentFullScreenContent();
        if (onAdImpressionRecorded) onAdImpressionRecorded();
        if (onAdPaid) onAdPaid(paid);
    });
}

void Adverts::closeAppOpenAd() {
    if (!appOpenOnScreen()) return;
    AppOpenAd* ad = onScreen_;
    std::weak_ptr<bool> alive = onScreenAlive_;
    // Cleared before posting, so an ad shown from the closed callback is not wiped from the slot.
    // The answer uses the local copies taken above.
    onScreen_ = nullptr;
    onScreenAlive_.reset();
    phone_.post([ad, alive] {
        if (alive.lock() && ad->onAdFullScreenContentClosed) ad->onAdFullScreenContentClosed();
    });
}

// ---- activity

Activity::Value Activity::call(std::string_view method, const std::vector<std::string>& arguments) {
    // Recorded first, so calls that fail or name an unknown method are logged too.
    calls_.emplace_back(method);
    if (std::find(failing_.begin(), failing_.end(), method) != failing_.end())
        throw ServiceError("activity method failed: " + std::string(method));
    const auto found = methods_.find(method);
    if (found == methods_.end()) throw ServiceError("no such activity method: " + std::string(method));
    return found->second(arguments);
}

void Activity::setFailing(std::string method, bool failing) {
    // Removing the name first keeps it listed at most once, however often it is set to fail.
    failing_.erase(std::remove(failing_.begin(), failing_.end(), method), failing_.end());
    if (failing) failing_.push_back(std::move(method));
}

// ---- phone

Phone::Phone()
    : gameService_(*this), push_(*this), accounts_(*this), review_(*this), offerWall_(*this), adverts_(*this) {
    activity_.define("loadADMToken", [this](const std::vector<std::string>&) -> Activity::Value {
        ++admRegistrations_;
        return {};
    });
    activity_.define("isGCM", [this](const std::vector<std::string>&) -> Activity::Value { return push_.isAvailable(); });
    activity_.define("getAccounts", [this](const std::vector<std::string>&) -> Activity::Value {
        // Accounts that have not answered give an empty Value, distinct from the empty string for
        // no accounts.
        if (auto joined = accounts_.getAccounts()) return *joined;
        return {};
    });
    activity_.define("newChooseAccountIntent", [this](const std::vector<std::string>&) -> Activity::Value {
        accounts_.chooseAccount();
        return {};
    });
}

void Phone::post(std::function<void()> answer) {
    // An answer that outlives its phone (a queue of the game's) does nothing.
    std::function<void()> guarded = [alive = std::weak_ptr<bool>(alive_), answer = std::move(answer)] {
        if (alive.lock()) answer();
    };
    // A dispatcher decides when the answer runs, and processEvents neither delivers nor counts it.
    if (dispatcher_) {
        dispatcher_(std::move(guarded));
        return;
    }
    pending_.push_back(std::move(guarded));
}

int Phone::processEvents() {
    std::deque<std::function<void()>> now;
    // Swapping the queue out means answers posted during delivery wait for the next call. One
    // answer that posts two more gives 1 now and 2 next time, so a callback that keeps requesting
    // cannot loop here forever.
    now.swap(pending_);
    int delivered = 0;
    for (auto& answer : now) {
        answer();
        ++delivered;
    }
    return delivered;
}

} // namespace phone
