#include "phone/Phone.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace phone {

std::optional<Outcome> parseOutcome(std::string_view text) {
    if (text == "succeed") return Outcome::Succeed;
    if (text == "fail") return Outcome::Fail;
    if (text == "cancel") return Outcome::Cancel;
    return std::nullopt;
}

// ---- game service

GameService::GameService(Phone& phone) : phone_(phone), key_(crypto_auth_KEYBYTES) {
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
    if (sodium_hex2bin(key.data(), key.size(), hex.data(), hex.size(), nullptr, &length, nullptr) != 0 ||
        length != key.size())
        return std::nullopt;
    return key;
}

bool GameService::setKeyHex(std::string_view hex) {
    auto key = keyFromHex(hex);
    if (!key) return false;
    key_ = std::move(*key);
    return true;
}

std::string GameService::tokenFor(std::string_view id, const std::vector<unsigned char>& key) {
    if (sodium_init() < 0 || key.size() != crypto_auth_KEYBYTES) return {};
    unsigned char mac[crypto_auth_BYTES];
    crypto_auth(mac, reinterpret_cast<const unsigned char*>(id.data()), id.size(), key.data());
    std::string hex(crypto_auth_BYTES * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), mac, sizeof mac);
    hex.pop_back();
    return hex;
}

std::string GameService::idToken() const { return authenticated_ ? tokenFor(userId_, key_) : std::string(); }

bool GameService::verifyToken(std::string_view id, std::string_view token) const {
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
    if (failOnStart_) throw ServiceError("push messaging could not start");
    onToken_ = std::move(onToken);
    onMessage_ = std::move(onMessage);
    if (token_) rotateToken(*token_);
}

void PushMessaging::rotateToken(std::string token) {
    token_ = token;
    phone_.post([this, token = std::move(token)] {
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
        if (std::find(names_.begin(), names_.end(), *pick_) == names_.end()) names_.push_back(*pick_);
        answers_ = true;
    });
}

// ---- review

void StoreReview::requestFlow(std::function<void(bool, FlowInfo)> done) {
    ++requests_;
    const bool ok = request_ == Outcome::Succeed;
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
    if (failing_) throw ServiceError("analytics service failed");
}

void Analytics::setCollectionEnabled(bool enabled) {
    check();
    enabled_ = enabled;
}

void Analytics::logEvent(std::string_view name) {
    check();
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

// ---- phone

Phone::Phone() : gameService_(*this), push_(*this), accounts_(*this), review_(*this) {}

void Phone::post(std::function<void()> answer) {
    // An answer that outlives its phone (a queue of the game's) does nothing.
    std::function<void()> guarded = [alive = std::weak_ptr<bool>(alive_), answer = std::move(answer)] {
        if (alive.lock()) answer();
    };
    if (dispatcher_) {
        dispatcher_(std::move(guarded));
        return;
    }
    pending_.push_back(std::move(guarded));
}

int Phone::processEvents() {
    std::deque<std::function<void()>> now;
    now.swap(pending_);
    int delivered = 0;
    for (auto& answer : now) {
        answer();
        ++delivered;
    }
    return delivered;
}

} // namespace phone
