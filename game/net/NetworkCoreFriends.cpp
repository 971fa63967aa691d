// Friends, friend preferences, the inbox, action-message deletion, profiles, items sent, house invitations,
// reports and mutes; the shared builders of the social families and the sign-in secret.

#include "net/NetworkCore.h"
#include "net/RequestObject.h"
#include "net/UnAuthedNetwork.h"

#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "player/PlayerAttackComponent.h"
#include "net/GameStart.h"
#include "services/PlatformServices.h"

#include <sodium.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>

namespace game {

NetworkCore& NetworkSocial::hub() { return static_cast<NetworkCore&>(*this); }

// Prefers the player the hub already holds and searches for one only when that reference is empty.
PlayerAttackComponent* NetworkSocial::localPlayer() {
    if (PlayerAttackComponent* p = hub().player.get()) return p;
    return ZELUtil::getPlayer(true);
}

// Turns the flags and functions of a social request into a TrackedCall and hands it to
// requestWithResend, so these requests are repeated after a time-out like all others sent that
// way.
void NetworkSocial::tracked(std::function<gs::Object()> build, ResponseCallback callback,
                            std::function<void(const gs::Object&)> onAnswer, bool sendWhenLoggedOut,
                            bool onlyLoggedIn, bool appliesOnce) {
    NetworkFeatures::TrackedCall call;
    // The social builders always yield an object, so wrapping them in an optional only fits the
    // expected type; the "what it names is gone" case cannot arise from them.
    call.build = [build = std::move(build)]() -> std::optional<gs::Object> { return build(); };
    call.callback = std::move(callback);
    call.onAnswer = std::move(onAnswer);
    call.sendWhenLoggedOut = sendWhenLoggedOut;
    call.onlyLoggedIn = onlyLoggedIn;
    call.appliesOnce = appliesOnce;
    hub().requestWithResend(std::move(call));
}

// For one-way messages over TCP: no callback, no repetition.
void NetworkSocial::notice(gs::Object request, bool onlyLoggedIn) {
    hub().notify(request, NetworkFeatures::Transport::Tcp, onlyLoggedIn);
}

namespace {


// Makes an onAnswer hook. The event is therefore logged when the server answers, not when the
// request is sent.
std::function<void(const gs::Object&)> logEvent(std::string name) {
    return [name = std::move(name)](const gs::Object&) { PlatformServices::logEvent(name); };
}

// A whole decimal integer, nothing before or after it.
template <class T>
std::optional<T> strictInteger(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Parsing must consume the whole text, so "12" passes while "12 ", "+12" and an empty text
    // fail. A number too large for T fails through ec.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<float> strictFloat(std::string_view text) {
    float value = 0;
    const char* end = text.data() + text.size();
    // The fixed format knows no exponent: for "1e3" parsing stops after the 1, and the end check
    // then refuses the text.
    auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    // from_chars accepts words such as "inf" and "nan", hence the separate test for a finite
    // value.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Empty parts are kept: "a,,b" gives three parts and an empty text gives one empty part. Callers
// rely on this count. The parts are views into the given text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    while (true) {
        std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return parts;
        from = at + 1;
    }
}

// Accepts 1 to 128 bytes without control characters, slashes, backslashes or two dots in a row, so
// the name cannot be read as a path with directories in it.
bool plainName(std::string_view name) {
    if (name.empty() || name.size() > 128) return false;
    for (char c : name) {
        // Without the unsigned cast, bytes of non-ASCII letters would be negative where char is
        // signed, and would be refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == '/' || c == '\\') return false;
    }
    return name.find("..") == std::string_view::npos;
}

void replaceAll(std::string& text, std::string_view what, const std::function<std::string()>& with) {
    // An empty search text matches at every position, so the loop below would never end.
    if (what.empty()) return;
    std::size_t at = 0;
    while ((at = text.find(what, at)) != std::string::npos) {
        // Called anew for each place found, so two occurrences of the same text get separately
        // drawn replacements.
        std::string replacement = with();
        text.replace(at, what.size(), replacement);
        // Continues behind the inserted text, so a replacement that happens to contain the
        // searched text is not replaced again.
        at += replacement.size();
    }
}

// The sign-in password in guarded memory (libsodium): locked out of swap, wiped when freed.
struct SecretBox {
    char* data = nullptr;
    std::size_t size = 0;
    ~SecretBox() { clear(); }
    void clear() {
        if (data) sodium_free(data);
        data = nullptr;
        size = 0;
    }
    void set(std::string_view value) {
        // The old value is freed first. If the new one is empty, or libsodium cannot start or
        // allocate, the box stays empty and hasSignInPassword is false.
        clear();
        if (value.empty() || sodium_init() < 0) return;
        data = static_cast<char*>(sodium_malloc(value.size()));
        if (!data) return;
        std::memcpy(data, value.data(), value.size());
        // Set last, after the bytes are in place, so a failed allocation leaves size at 0. No
        // terminating zero is stored; readers must use the size.
        size = value.size();
    }
    // The view points into the guarded memory and is valid until the next set or clear.
    std::string_view view() const { return data ? std::string_view(data, size) : std::string_view(); }
};

// One box for the whole process, created on first use and freed by its destructor at exit.
SecretBox& signInSecret() {
    static SecretBox box;
    return box;
}

// Made-up mail addresses of the scrub (a setting).
constexpr std::array<std::string_view, 31> FAKE_ADDRESS_NAMES = {
    "anna", "ben", "carl", "dora", "emil", "finn", "gina", "hugo", "ida", "jon", "kim",
    "lena", "max", "nora", "otto", "paul", "rita", "sam", "tina", "uwe", "vera", "will",
    "xena", "yann", "zoe", "alex", "bea", "cleo", "dan", "eva", "fred"};
constexpr std::string_view FAKE_ADDRESS_DOMAIN = "@mail.example";

} // namespace

// ---- sign-in secret and scrub

void NetworkSocial::setSignInPassword(std::string_view password) { signInSecret().set(password); }
void NetworkSocial::clearSignInPassword() { signInSecret().clear(); }
bool NetworkSocial::hasSignInPassword() { return signInSecret().size > 0; }
std::string_view NetworkSocial::signInPassword() { return signInSecret().view(); }

// Returns a copy in which the sign-in password, the stored session secret and the signed-in mail
// address are replaced by invented values. An unset password or address is an empty search text,
// which replaceAll skips.
std::string NetworkSocial::scrubCredentials(std::string_view text) {
    static std::mt19937 random{std::random_device{}()};
    std::string out(text);
    // Gives a number of five or six digits, from 10000 to 999998, in place of a password.
    auto madeUpNumber = [] { return std::to_string(std::uniform_int_distribution<int>(10000, 999998)(random)); };
    replaceAll(out, signInSecret().view(), madeUpNumber);
    // The account password as the phone keeps it, in the protected store.
    if (std::optional<std::string> stored = UnAuthedNetwork::secrets().get(UnAuthedNetwork::SESSION_TOKEN_SLOT)) {
        replaceAll(out, *stored, madeUpNumber);
        // The value read from the store is a plain copy in ordinary memory, so it is overwritten
        // before it is released.
        sodium_memzero(stored->data(), stored->size());
    }
    replaceAll(out, GameStart::loggedInEmail, [] {
        // The bounds are inclusive: 0 to 30 covers the 31 names and must change along with that
        // list.
        std::string_view name = FAKE_ADDRESS_NAMES[std::uniform_int_distribution<std::size_t>(0, 30)(random)];
        return std::string(name) + std::to_string(std::uniform_int_distribution<int>(100, 8999)(random)) +
               std::string(FAKE_ADDRESS_DOMAIN);
    });
    return out;
}

// ---- answer readers

std::optional<InboxRecord> NetworkSocial::readInboxRecord(const std::vector<std::string>& e) {
    // A record is exactly seven texts. The fifth must be a whole number, the type, and the sixth
    // the read flag.
    if (e.size() != 7) return std::nullopt;
    auto type = strictInteger<std::int32_t>(e[4]);
    auto read = strictInteger<std::int32_t>(e[5]);
    // The flag must be 0 or 1; a 2 makes the whole record malformed rather than counting as read.
    if (!type || !read || (*read != 0 && *read != 1)) return std::nullopt;
    return InboxRecord{e[0], e[1], e[2], e[3], *type, *read == 1, e[6]};
}

// Records sit under the keys "0", "1", "2" and so on, and the first missing key ends the list.
// With "0", "1" and "3" present, two records are looked at.
std::vector<InboxRecord> NetworkSocial::readInbox(const gs::Object& answer) {
    std::vector<InboxRecord> records;
    for (std::size_t i = 0;; ++i) {
        const std::string key = std::to_string(i);
        if (!answer.contains(key)) break;
        const std::vector<std::string>* entries = answer.getTextArray(key);
        std::optional<InboxRecord> record = entries ? readInboxRecord(*entries) : std::nullopt;
        if (!record) {
            // A malformed record is logged and passed over without ending the list, so the result
            // can be shorter than the number of keys.
            engine::Log::warning("inbox record " + key + " is malformed; skipped");
            continue;
        }
        records.push_back(std::move(*record));
    }
    return records;
}

std::optional<LocationInvitation> NetworkSocial::readLocationInvitation(
    std::string_view variable, const std::function<bool(std::string_view)>& isKnownScene) {
    // The number of comma-separated parts decides the kind. Three parts are a clan war and four a
    // place with portal and position; two, or five and more, are a plain scene.
    // "r1,Beach,2,1.5|0|-3" has four parts and gives room r1, scene Beach, portal 2 and position
    // 1.5, 0, -3.
    const auto parts = split(variable, ',');
    LocationInvitation invitation;
    if (parts.size() == 3) {
        invitation.kind = LocationInvitation::Kind::ClanWar;
        invitation.scene = std::string(parts[0]);
        invitation.room = std::string(parts[1]);
    } else if (parts.size() == 4) {
        invitation.kind = LocationInvitation::Kind::Place;
        // The four-part form puts the room before the scene, the reverse of the other two forms.
        invitation.room = std::string(parts[0]);
        invitation.scene = std::string(parts[1]);
        auto portal = strictInteger<std::int32_t>(parts[2]);
        const auto numbers = split(parts[3], '|');
        // The position must have exactly three numbers between the bars; two or four refuse the
        // invitation.
        if (!portal || numbers.size() != 3) return std::nullopt;
        invitation.portalId = *portal;
        for (std::size_t i = 0; i < 3; ++i) {
            auto v = strictFloat(numbers[i]);
            if (!v) return std::nullopt;
            invitation.position[i] = *v;
        }
    } else if (parts.size() == 2 || parts.size() >= 5) {
        // Longer places name their scene and room first; the rest is not read.
        invitation.kind = LocationInvitation::Kind::Scene;
        invitation.scene = std::string(parts[0]);
        invitation.room = std::string(parts[1]);
    } else {
        // Reached with a single part, that is, a text without any comma.
        return std::nullopt;
    }
    // The scene's characters are checked before the name reaches isKnownScene. An unset check
    // refuses every scene instead of letting it through.
    if (!plainName(invitation.scene) || !isKnownScene || !isKnownScene(invitation.scene)) return std::nullopt;
    // The room may be empty, but one that is given must meet the same rules as the scene.
    if (!invitation.room.empty() && !plainName(invitation.room)) return std::nullopt;
    return invitation;
}

// The answer holds one flat list with two numbers per friend. For k = 2 they are at positions 4
// and 5, so the list needs at least 6 entries; a shorter or missing list gives nothing.
std::optional<std::pair<std::int32_t, std::int32_t>> NetworkSocial::friendPreference(const gs::Object& answer,
                                                                                     std::size_t k) {
    const std::vector<std::int32_t>* result = answer.getIntArray("result");
    if (!result || result->size() < 2 * k + 2) return std::nullopt;
    return std::pair{(*result)[2 * k], (*result)[2 * k + 1]};
}

// ---- friends, inbox, players

void NetworkSocial::sendFriendRequest(std::string toId, ResponseCallback callback) {
    tracked([toId] { return withCode(ActionCodes::ACTION_SEND_FRIEND_REQUEST).putText("toId", toId); },
            std::move(callback), logEvent("sendFriendRequest"));
}

void NetworkSocial::sendFriendRequestAccepted(std::string toId, ResponseCallback callback) {
    tracked([toId] { return withCode(ActionCodes::ACTION_ACCEPT_FRIEND_REQUEST).putText("toId", toId); },
            std::move(callback));
}

void NetworkSocial::unFriend(std::string playerName, ResponseCallback callback) {
    tracked([playerName] { return withCode(ActionCodes::ACTION_UNFRIEND).putText("toId", playerName); },
            std::move(callback));
}

// Unlike most social requests this one is not sent while logged out, and getOfflineMessages
// follows the same rule.
void NetworkSocial::getFriendPreference(std::vector<std::string> friendIds, ResponseCallback callback) {
    tracked([friendIds] { return withCode(ActionCodes::ACTION_GET_FRIEND_PREFERENCE).putTextArray("friendIds", friendIds); },
            std::move(callback), {}, /*sendWhenLoggedOut=*/false);
}

// One-way, so the caller does not learn whether the preferences were stored.
void NetworkSocial::setFriendPreference(std::string friendId, std::int32_t preference1, std::int32_t preference2) {
    notice(withCode(ActionCodes::ACTION_SET_FRIEND_PREFERENCE)
               .putText("friendId", friendId)
               .putIntArray("preferences", {preference1, preference2}),
           false);
}

void NetworkSocial::sendOfflineMessage(std::string toId, std::string subject, std::string msgBody, bool isClanMsg,
                                       ResponseCallback callback) {
    tracked(
        [toId, subject, msgBody, isClanMsg] {
            // Scrubbing happens inside the builder. The captured subject and body stay as typed,
            // and a repetition after a time-out may carry different made-up values from the first
            // sending.
            return withCode(ActionCodes::ACTION_SEND_OFFLINE_MESSAGE)
                .putText("toId", toId)
                .putText("subject", scrubCredentials(subject))
                .putText("msgBody", scrubCredentials(msgBody))
                .putBool("isClanMsg", isClanMsg);
        },
        std::move(callback), logEvent("sendOfflineMessage"));
}

void NetworkSocial::getOfflineMessages(std::int32_t pageNumber, ResponseCallback callback) {
    tracked([pageNumber] { return withCode(ActionCodes::ACTION_GET_OFFLINE_MESSAGES).putInt("pageNumber", pageNumber); },
            std::move(callback), {}, /*sendWhenLoggedOut=*/false);
}

void NetworkSocial::getOfflineMessageBody(std::optional<std::string> msgId, ResponseCallback callback) {
    tracked(
        [msgId] {
            gs::Object o = withCode(ActionCodes::ACTION_GET_OFFLINE_MESSAGE_BODY);
            // The message id travels under the key "from", and the field is left out when there is
            // no id.
            if (msgId) o.putText("from", *msgId);
            return o;
        },
        std::move(callback));
}

void NetworkSocial::deleteOfflineMessage(std::optional<std::string> msgId, ResponseCallback callback) {
    tracked(
        [msgId] {
            gs::Object o = withCode(ActionCodes::ACTION_DELETE_OFFLINE_MESSAGE);
            // Uses the same "from" key as the body request, so the two must be changed together.
            if (msgId) o.putText("from", *msgId);
            return o;
        },
        std::move(callback), logEvent("deleteOfflineMessage"));
}

void NetworkSocial::deleteActionMessage(std::int64_t range, ResponseCallback callback) {
    tracked([range] { return withCode(ActionCodes::ACTION_DELETE_ACTION_MESSAGE).putLong("range", range); },
            std::move(callback));
}

void NetworkSocial::getPlayerInfo(std::string playerName, ResponseCallback callback) {
    tracked([playerName] { return withCode(ActionCodes::ACTION_GET_PLAYER_INFO).putText("playerName", playerName); },
            std::move(callback));
}

void NetworkSocial::sendItem(std::string toId, std::string item, ResponseCallback callback) {
    // Moves an item: the repetitions carry one request id, so the server moves it once.
    tracked([toId, item] { return withCode(ActionCodes::ACTION_SEND_ITEM).putText("toId", toId).putText("item", item); },
            std::move(callback), {}, true, false, /*appliesOnce=*/true);
}

void NetworkSocial::sendHouseInvite(std::string toId, std::optional<std::string> id, std::optional<std::string> scene,
                                    std::int32_t portalId, std::array<float, 3> pos, ResponseCallback callback) {
    tracked(
        [toId, id, scene, portalId, pos] {
            // A missing id or scene is sent as an empty text rather than left out, so the fields
            // are present in each invitation.
            return withCode(ActionCodes::ACTION_SEND_HOUSE_INVITE)
                .putText("toId", toId)
                .putText("id", id.value_or(""))
                .putText("scene", scene.value_or(""))
                .putInt("portalId", portalId)
                .putFloatArray("pos", {pos[0], pos[1], pos[2]});
        },
        std::move(callback));
}

// Checks an inbox record and starts the journey. False means the record was rejected and nothing
// will happen. True means it was accepted, which for a clan war is said before the server has
// confirmed that the war is still on; travel or warIsOver follows later.
bool NetworkSocial::acceptLocationInvitation(const InboxRecord& record,
                                             std::function<void(const LocationInvitation&)> travel,
                                             std::function<void()> warIsOver) {
    // A check supplied through socialServices takes precedence; otherwise the engine is asked
    // whether it can load the scene.
    std::function<bool(std::string_view)> known = socialServices.isKnownScene;
    if (!known) {
        known = [](std::string_view scene) {
            engine::Engine* e = engine::Engine::currentOrNull();
            // With no engine running no scene is known, so the invitation is rejected.
            return e && e->scenes().canLoad(scene);
        };
    }
    std::optional<LocationInvitation> invitation;
    // A record of another type is not parsed at all and ends in the same rejection as an
    // unreadable one.
    if (record.type == static_cast<std::int32_t>(InboxKind::LocationInvitation)) {
        invitation = readLocationInvitation(record.variable, known);
    }
    if (!invitation) {
        engine::Log::warning("location invitation rejected: " + record.id);
        return false;
    }
    if (invitation->kind != LocationInvitation::Kind::ClanWar) {
        // Places and plain scenes need no question to the server, so travel runs before this
        // method returns.
        if (travel) travel(*invitation);
        return true;
    }
    // The answer arrives after this method has returned, so the invitation and both functions are
    // captured by value.
    isClanWarOn(invitation->room, [invitation = *invitation, travel, warIsOver](bool timedOut, const gs::Object* answer) {
        if (timedOut || !answer) return;
        // An answer without the "on" field counts as a war that is over.
        if (!answer->getBool("on").value_or(false)) {
            if (warIsOver) warIsOver();
            return;
        }
        if (travel) travel(invitation);
    });
    return true;
}

// One-way like mutePlayer: the name goes out under "tg" and no result comes back to the caller.
void NetworkSocial::reportToxic(std::string target) {
    notice(withCode(ActionCodes::ACTION_REPORT_TOXIC).putText("tg", target), false);
}

void NetworkSocial::mutePlayer(std::string target) {
    notice(withCode(ActionCodes::ACTION_MUTE_PLAYER).putText("tg", target), false);
}

} // namespace game
