/*
 * Carries the start screen's account requests over a connection that logs in under a name made
 * from the device id. Each request method fills an object with its action code under "a" and its
 * fields, then passes it to sendPlain, which reports time-outs to the caller, or to sendRepeating,
 * which sends again until an answer comes. Some sign-in requests add a secret from a protected
 * store that the whole process shares.
 */
#include "net/UnAuthedNetwork.h"

#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "net/GameStart.h"
#include "services/PlatformServices.h"

#include <charconv>
#include <utility>

namespace game {

namespace {

// A static inside the function exists from its first use, whatever the start-up order, and gives
// secrets and setSecrets the same store.
std::unique_ptr<engine::ProtectedStore>& secretsHolder() {
    static std::unique_ptr<engine::ProtectedStore> store;
    return store;
}

} // namespace

engine::ProtectedStore& UnAuthedNetwork::secrets() {
    auto& store = secretsHolder();
    // The folder is settled on the first call. If no engine is running by then, the store keeps
    // its empty folder even after one starts, until setSecrets replaces it.
    if (!store) {
        engine::Engine* e = engine::Engine::currentOrNull();
        std::filesystem::path folder;
        if (e && !e->device().dataPath.empty()) folder = std::filesystem::path(e->device().dataPath) / "protected";
        store = std::make_unique<engine::ProtectedStore>(folder);
    }
    return *store;
}

// Replacing the store destroys the old one, so references obtained from secrets() earlier must not
// be used afterwards. Passing null makes the next secrets() call create the default store anew.
void UnAuthedNetwork::setSecrets(std::unique_ptr<engine::ProtectedStore> store) { secretsHolder() = std::move(store); }

std::string UnAuthedNetwork::deviceId() { return PlatformServices::getDeviceId(); }
bool UnAuthedNetwork::isVrkEdition() { return PlatformServices::isVrkEdition(); }

// ---- overrides

void UnAuthedNetwork::awake() {
    NetworkCore::awake();
    // This follows the base awake so that the override has the last word on the port.
    if (portOverride) tcpPort = *portOverride;
}

void UnAuthedNetwork::onEnable() {
    // Switched on before the base class runs, so whatever it starts already finds networking
    // enabled.
    GameStart::enableNetworking = true;
    NetworkCore::onEnable();
}

bool UnAuthedNetwork::send(const gs::Object& params) {
    // Unlike the hub, the master switch is not consulted: the start screen talks to the server before it.
    if (!client) return false;
    // Without a connection this starts a reconnect and drops the message; nothing is queued here,
    // and false tells the caller that it did not go out.
    if (!client->isConnected()) {
        retryConnection();
        return false;
    }
    try {
        client->sendExtensionRequest(ZONE_EXTENSION, params, nullptr, false);
    } catch (const std::exception& e) {
        engine::Log::warning(std::string("retryConnection es.Engine.Send() exception ") + e.what());
        return false;
    }
    return true;
}

std::string UnAuthedNetwork::getUserName() const { return std::string(USER_NAME_PREFIX) + deviceId(); }

// All or nothing: a missing entry, a wrong length or one bad digit gives empty bytes, not a
// partial token. Each pair of hex digits makes one byte, so "1f" becomes 31.
gs::Bytes UnAuthedNetwork::builtInLoginToken() {
    const auto config = ZELUtil::getDevConfig();
    if (!config) return {};
    auto it = config->clientTokens.find("z");
    if (it == config->clientTokens.end()) return {};
    const std::string& hex = it->second;
    gs::Bytes bytes;
    if (hex.size() != 26) return {};  // 13 bytes, as the hub reads them
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        // The end test catches half-valid pairs: "1g" reads as 1 without an error but stops one
        // character early.
        auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        if (ec != std::errc() || end != hex.data() + i + 2) return {};
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

void UnAuthedNetwork::login() {
    if (!client) return;
    gs::Object params;
    params.putBytes("req", builtInLoginToken());
    // The field "pw" carries the e-mail address, not a password, and is left out while no address
    // is known.
    if (!GameStart::loggedInEmail.empty()) params.putText("pw", GameStart::loggedInEmail);
    client->login(playerName, "", ZONE, std::move(params));
}

void UnAuthedNetwork::onLogin(const gs::Event& event) {
    const std::string name = event.user ? event.user->name() : std::string();
    engine::Log::info("logged in: " + name);
    // Set before the listeners run, since requests go out only while logged in and a listener may
    // want to send one at once.
    isLoggedIn = true;
    showGameMessage("connected");
    onLoginSucceed.emit();  // a listener may clear the list
}

// ---- requests

bool UnAuthedNetwork::sendPlain(const gs::Object& request, ResponseCallback callback) {
    return sendRequest(request, 0, std::move(callback), true, REQUEST_TIMEOUT_SECONDS, false);
}

// The holder keeps the request, the caller's callback and the function that sends them. Each
// time-out calls sendOnce again with the same request; the first answer clears it and reaches the
// callback. A time-out does not tell whether the server got the request, so the server may receive
// it more than once.
bool UnAuthedNetwork::sendRepeating(gs::Object request, ResponseCallback callback) {
    struct Holder {
        engine::Ref<UnAuthedNetwork> hub;
        gs::Object request;
        ResponseCallback callback;
        std::function<bool()> sendOnce;
    };
    auto holder = std::make_shared<Holder>(Holder{engine::Ref<UnAuthedNetwork>(this), std::move(request),
                                                  std::move(callback), {}});
    // sendOnce is stored inside the holder, so a strong pointer captured there would make the
    // holder own itself and never be freed.
    std::weak_ptr<Holder> weak = holder;
    holder->sendOnce = [weak]() -> bool {
        auto h = weak.lock();
        if (!h) return false;
        UnAuthedNetwork* hub = h->hub.get();
        // Once the connection is gone the chain ends, with neither another send nor a call of the
        // caller's callback.
        if (!hub) return false;
        // The pending entry's callback keeps the holder alive until the answer.
        return hub->sendPlain(h->request, [h](bool timedOut, const gs::Object* answer) {
            if (timedOut) {
                h->sendOnce();
                return;
            }
            // The callback is copied and called last, after the sending state is cleared, so it
            // can start a new request of its own.
            auto cb = h->callback;
            h->sendOnce = nullptr;  // ends the holder's cycle
            if (cb) cb(false, answer);
        });
    };
    const bool sent = holder->sendOnce();
    // A refused first send leaves no pending entry to own the holder, so it is freed on return and
    // the callback is not called.
    if (!sent) holder->sendOnce = nullptr;
    return sent;
}

bool UnAuthedNetwork::checkGuestStatus(ResponseCallback callback) {
    gs::Object r;
    r.putShort("a", ACTION_IS_GUEST_EXIST).putText("did", deviceId());
    return sendRepeating(std::move(r), std::move(callback));
}

bool UnAuthedNetwork::checkUserName(std::string_view name, ResponseCallback callback) {
    gs::Object r;
    r.putShort("a", ACTION_CHECK_USER_NAME).putText("name", name);
    return sendPlain(r, std::move(callback));
}

bool UnAuthedNetwork::registerUser(std::string_view email, std::string_view name, ResponseCallback callback) {
    gs::Object r;
    // The key ends in a capital K here and in signInWithEmail, but in a small k in the guest and
    // GPG sign-ins. Sharing one line between them would change the key that is sent.
    r.putShort("a", ACTION_REGISTER_USER).putText("email", email).putText("name", name).putBool("isVrK", isVrkEdition());
    return sendPlain(r, std::move(callback));
}

bool UnAuthedNetwork::signInAsGuest(ResponseCallback callback) {
    gs::Object r;
    r.putShort("a", ACTION_GUEST_SIGNIN).putText("did", deviceId()).putBool("isVrk", isVrkEdition());
    // The guest account is bound to the secret the server issued to this device, not to the id alone.
    if (auto secret = secrets().get(DEVICE_SECRET_SLOT)) r.putText("ds", *secret);
    // With no stored secret the request still goes out, only without the "ds" field.
    return sendPlain(r, std::move(callback));
}

bool UnAuthedNetwork::gpgSignIn(ResponseCallback callback, std::string_view id, std::optional<std::string> gamerName,
                                std::optional<std::string> serviceToken) {
    gs::Object r;
    r.putShort("a", ACTION_GPG_SIGNIN).putText("gpgId", id);
    if (gamerName && !gamerName->empty()) r.putText("gamerName", *gamerName);
    r.putBool("isVrk", isVrkEdition());
    // The service token takes precedence, and the device secret goes along only when there is
    // none, so a request never carries both. A token that is set but empty still counts as given.
    if (serviceToken) {
        r.putText("gst", *serviceToken);
    } else if (auto secret = secrets().get(DEVICE_SECRET_SLOT)) {
        r.putText("ds", *secret);
    }
    return sendPlain(r, std::move(callback));
}

bool UnAuthedNetwork::tryLinkGpgToGuestAccount(ResponseCallback callback, std::string_view gpgId) {
    gs::Object r;
    r.putShort("a", ACTION_GPG_LINK_GUEST).putText("gpgId", gpgId).putText("did", deviceId());
    return sendRepeating(std::move(r), std::move(callback));
}

bool UnAuthedNetwork::validateEmail(std::string_view email, ResponseCallback callback) {
    gs::Object r;
    r.putShort("a", ACTION_VALIDATE_EMAIL).putText("email", email);
    return sendRepeating(std::move(r), std::move(callback));
}

bool UnAuthedNetwork::sendEmailVerificationCode(std::string_view email, std::optional<std::string> code,
                                                ResponseCallback callback) {
    gs::Object r;
    r.putShort("a", ACTION_SEND_EMAIL_VERIFICATION).putBool("sc", true).putText("email", email);
    // One action serves both uses: a null or empty code leaves "cd" out, and any other code is
    // sent along for the same address.
    if (code && !code->empty()) r.putText("cd", *code);
    return sendRepeating(std::move(r), std::move(callback));
}

bool UnAuthedNetwork::createPassword(std::string_view userId, std::string_view password, ResponseCallback callback) {
    gs::Object r;
    r.putShort("a", ACTION_CREATE_PASSWORD).putText("uid", userId).putText("password", password);
    return sendRepeating(std::move(r), std::move(callback));
}

bool UnAuthedNetwork::checkPassword(std::string_view userId, std::string_view password, ResponseCallback callback) {
    gs::Object r;
    r.putShort("a", ACTION_CHECK_PASSWORD).putText("uid", userId).putText("password", password);
    return sendRepeating(std::move(r), std::move(callback));
}

bool UnAuthedNetwork::forgotPassword(std::string_view email, ResponseCallback callback) {
    gs::Object r;
    r.putShort("a", ACTION_FORGOT_PASSWORD).putText("email", email).putText("did", deviceId());
    return sendRepeating(std::move(r), std::move(callback));
}

bool UnAuthedNetwork::signInWithEmail(std::string_view email, ResponseCallback callback) {
    gs::Object r;
    r.putShort("a", ACTION_EMAIL_SIGNIN)
        .putText("email", email)
        .putText("uVer", PlatformServices::getAppVersion())
        .putBool("isVrK", isVrkEdition());
    // The store's slot is named "password", but what it holds is the session token, sent as "st".
    if (auto token = secrets().get(SESSION_TOKEN_SLOT)) r.putText("st", *token);
    // Sent without repeats, so the callback must handle a time-out itself.
    return sendPlain(r, std::move(callback));
}

} // namespace game
