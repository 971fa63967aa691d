#include "gameserver_server/AccountHandlers.h"

#include "BuiltinHandlers.h"
#include "FeatureRecords.h"
#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/GameServer.h"

#include <sodium.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>

namespace servers::game {

namespace {

// Store scopes.
constexpr std::string_view NAME_EMAIL = "accountEmail";     // name -> e-mail
constexpr std::string_view EMAIL_NAME = "emailAccount";     // e-mail -> name
constexpr std::string_view ID_NAME = "idAccount";           // device or game-service id -> name
constexpr std::string_view GUEST = "guestAccount";          // device id -> guest account name
constexpr std::string_view DEVICE_SECRET = "deviceSecretHash";  // name -> hash of the device secret
constexpr std::string_view CHOSEN = "passwordChosen";       // name -> "1" once the player chose a password
constexpr std::string_view LINK = "gpgLink";                // game-service id -> guest name
constexpr std::string_view VERIFIED = "verifiedEmail";

std::string text(const gs::Bytes& b) { return std::string(b.begin(), b.end()); }
gs::Bytes bytes(std::string_view s) { return gs::Bytes(s.begin(), s.end()); }

std::optional<std::string> lookup(Store& store, std::string_view scope, std::string_view key) {
    if (key.empty()) return std::nullopt;
    auto v = store.get(scope, key);
    if (!v) return std::nullopt;
    return text(*v);
}

std::string randomSecret() {
    unsigned char raw[24];
    randombytes_buf(raw, sizeof raw);
    char hex[sizeof raw * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    return hex;
}

gs::Bytes digest(std::string_view secret) {
    gs::Bytes out(crypto_generichash_BYTES);
    crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
                       nullptr, 0);
    return out;
}

bool matchesDigest(const std::optional<gs::Bytes>& stored, std::string_view secret) {
    if (!stored || stored->size() != crypto_generichash_BYTES) return false;
    gs::Bytes d = digest(secret);
    return sodium_memcmp(d.data(), stored->data(), d.size()) == 0;
}

bool validName(std::string_view name, const AccountOptions& options) {
    if (name.size() < 7 || name.size() > 27 || name.front() == '{') return false;
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // The game master's name, in any case or spacing, is never given to a new account.
    std::string folded;
    std::copy_if(lower.begin(), lower.end(), std::back_inserter(folded), [](unsigned char c) { return !std::isspace(c); });
    if (folded == "zelplayworks") return false;
    for (const auto& w : options.badWords)
        if (!w.empty() && lower.find(w) != std::string::npos) return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-' || c == ' ' || c == '.';
    });
}

// The answer of a sign-in: the account's e-mail and name, and a fresh session token unless the player
// chose a password (which the server never hands out). The session is that account from now on.
gs::Object signedIn(const Request& r, std::int16_t code, const std::string& name) {
    Store& store = r.server.store();
    r.signIn(name);
    gs::Object a;
    a.putShort("a", code).putText("name", name).putText("email", lookup(store, NAME_EMAIL, name).value_or(""));
    if (!store.get(CHOSEN, name)) {
        std::string token = randomSecret();
        store.erase(PASSWORD_HASH, name);
        store.put(ISSUED_CREDENTIAL, name, digest(token));
        a.putText("pw", token);
    }
    return a;
}

}  // namespace

bool createAccount(GameServer& server, std::string_view name, std::string_view email) {
    Store& store = server.store();
    if (store.get(NAME_EMAIL, name)) return false;
    store.put(NAME_EMAIL, name, bytes(email));
    if (!email.empty()) store.put(EMAIL_NAME, email, bytes(name));
    // The new character's client starts with the starting money: a wallet seeded before the account came
    // reaches it as the difference, so the purse it shows is the one the server keeps.
    const bool seeded = store.get("wallet." + std::string(name), "$").has_value();
    records::openWallet(store, name);
    if (seeded)
        feature::queueCurrencyChange(server, std::string(name), "$",
                                     records::money(store, name, "$") - records::STARTING_MONEY);
    // Known by name to the other players' look-ups (friend search, bounties, clan invitations).
    records::addAccount(store, name);
    return true;
}

void registerAccountHandlers(GameServer& server, AccountOptions options) {
    if (sodium_init() < 0) return;
    auto opts = std::make_shared<AccountOptions>(std::move(options));
    auto textOf = [](const Request& r, std::string_view key) {
        const std::string* t = r.params.getText(key);
        return t ? *t : std::string();
    };
    auto nameTaken = [&server](const std::string& name) {
        return server.store().get(NAME_EMAIL, name).has_value() || server.store().get(ID_NAME, name).has_value();
    };

    server.onRequest(312, [&server, textOf](const Request& r) {
        const bool exists = lookup(server.store(), GUEST, textOf(r, "did")).has_value();
        r.reply(gs::Object().putShort("a", 312).putBool("status", exists));
    });

    server.onRequest(301, [textOf, nameTaken](const Request& r) {
        r.reply(gs::Object().putShort("a", 301).putBool("isNameUsed", nameTaken(textOf(r, "name"))));
    });

    server.onRequest(303, [&server, textOf, nameTaken, opts](const Request& r) {
        const std::string email = textOf(r, "email"), name = textOf(r, "name");
        if (email.empty() || !validName(name, *opts) || nameTaken(name) || server.store().get(EMAIL_NAME, email))
            return r.reply(gs::Object().putShort("a", 303).putBool("status", false));
        createAccount(server, name, email);
        r.reply(signedIn(r, 303, name));
    });

    // The older guest account of a device opens only with the device secret issued when it was made.
    server.onRequest(311, [&server, textOf](const Request& r) {
        Store& store = server.store();
        auto name = lookup(store, GUEST, textOf(r, "did"));
        if (!name || !matchesDigest(store.get(DEVICE_SECRET, *name), textOf(r, "ds")))
            return r.reply(gs::Object().putShort("a", 311).putBool("status", false));
        r.reply(signedIn(r, 311, *name));
    });

    // Sign-in by id: a game-service id with its platform token, else the device id with its device secret.
    // An unknown id with a name makes the account; a device account gets its device secret then.
    server.onRequest(322, [&server, textOf, nameTaken, opts](const Request& r) {
        Store& store = server.store();
        const std::string id = textOf(r, "gpgId"), gamer = textOf(r, "gamerName");
        const bool serviceId = r.params.contains("gst");
        auto refuse = [&] { r.reply(gs::Object().putShort("a", 322).putBool("status", false)); };
        if (id.empty()) return refuse();
        if (serviceId && !(opts->verifyGameServiceToken && opts->verifyGameServiceToken(id, textOf(r, "gst"))))
            return refuse();
        if (auto name = lookup(store, ID_NAME, id)) {
            const bool opens = serviceId || matchesDigest(store.get(DEVICE_SECRET, *name), textOf(r, "ds"));
            if (opens) return r.reply(signedIn(r, 322, *name));
            // A device that lost its secret may only start over: a new name makes a new guest account and
            // the device is bound to it; the old account stays closed to it.
            const bool deviceGuest = lookup(store, GUEST, id).has_value();
            if (!deviceGuest || gamer.empty()) return refuse();
        }
        if (!validName(gamer, *opts) || nameTaken(gamer)) return refuse();
        createAccount(server, gamer, "");
        store.put(ID_NAME, id, bytes(gamer));
        gs::Object a = signedIn(r, 322, gamer);
        if (!serviceId) {
            std::string secret = randomSecret();
            store.put(DEVICE_SECRET, gamer, digest(secret));
            store.put(GUEST, id, bytes(gamer));
            a.putText("ds", secret);
        }
        r.reply(std::move(a));
    });

    server.onRequest(323, [&server, textOf](const Request& r) {
        auto guest = lookup(server.store(), LINK, textOf(r, "gpgId"));
        gs::Object a;
        a.putShort("a", 323).putBool("isLinked", guest.has_value());
        if (guest) a.putText("guestName", *guest);
        r.reply(std::move(a));
    });

    // An address with an account answers its name; opening the account's state still needs its credential.
    server.onRequest(302, [&server, textOf](const Request& r) {
        gs::Object a;
        a.putShort("a", 302);
        if (auto name = lookup(server.store(), EMAIL_NAME, textOf(r, "email"))) {
            a.putText("name", *name);
        } else {
            a.putBool("forceGPG", false);
        }
        r.reply(std::move(a));
    });

    server.onRequest(307, [&server, textOf](const Request& r) {
        const std::string email = textOf(r, "email");
        const bool ok = email.find('@') != std::string::npos && email.find('.') != std::string::npos;
        if (ok) server.store().put(VERIFIED, email, bytes("1"));
        r.reply(gs::Object().putShort("a", 307).putBool("status", ok));
    });

    server.onRequest(306, [](const Request& r) { r.reply(gs::Object().putShort("a", 306)); });

    // Choosing a password replaces the issued token, for the account the session signed in as only.
    server.onRequest(308, [&server, textOf](const Request& r) {
        const std::string uid = textOf(r, "uid"), pw = textOf(r, "password");
        auto answer = [](const Request::Later& to, bool ok) {
            to.reply(gs::Object().putShort("a", 308).putBool("status", ok));
        };
        if (pw.empty() || uid.empty() || uid != r.account || !server.store().get(NAME_EMAIL, uid) ||
            server.store().get(CHOSEN, uid))
            return answer(r.later(), false);
        server.offThread([&server, to = r.later(), uid, pw, answer]() -> std::function<void()> {
            auto hash = passwordHash(pw);
            return [&server, to, uid, hash, answer] {
                // Checked again: the session may have gone, or another one chosen the password meanwhile.
                const bool ok = hash && to.alive() && !server.store().get(CHOSEN, uid) &&
                                storePasswordHash(server.store(), uid, *hash);
                if (ok) server.store().put(CHOSEN, uid, bytes("1"));
                answer(to, ok);
            };
        });
    });

    // A right password signs the session in as the account.
    server.onRequest(309, [&server, textOf](const Request& r) {
        const std::string uid = textOf(r, "uid");
        server.checkCredential(r, uid, textOf(r, "password"), [to = r.later(), uid](bool ok) {
            if (ok) to.signIn(uid);
            to.reply(gs::Object().putShort("a", 309).putBool("status", ok));
        });
    });

    server.onRequest(310, [&server, textOf](const Request& r) {
        const bool known = server.store().get(EMAIL_NAME, textOf(r, "email")).has_value();
        r.reply(gs::Object().putShort("a", 310).putBool("status", known));
    });
}

}  // namespace servers::game
