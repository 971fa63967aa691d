#pragma once
// The connection of the start screen before the player is signed in: the same server and zone as the hub,
// under a device-derived name, zone requests only (no room, no datagrams, no player character). It carries
// the account requests of the start screen and the account forms.

#include "net/NetworkCore.h"

#include "engine/ProtectedStore.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace game {

class UnAuthedNetwork : public NetworkCore {
public:
    static constexpr std::int16_t ACTION_CHECK_USER_NAME = 301;
    static constexpr std::int16_t ACTION_REGISTER_USER = 303;
    static constexpr std::int16_t ACTION_NEWS = 304;
    static constexpr std::int16_t ACTION_SEND_EMAIL_VERIFICATION = 306;
    static constexpr std::int16_t ACTION_VALIDATE_EMAIL = 307;
    static constexpr std::int16_t ACTION_CREATE_PASSWORD = 308;
    static constexpr std::int16_t ACTION_CHECK_PASSWORD = 309;
    static constexpr std::int16_t ACTION_FORGOT_PASSWORD = 310;
    static constexpr std::int16_t ACTION_GUEST_SIGNIN = 311;
    static constexpr std::int16_t ACTION_IS_GUEST_EXIST = 312;
    static constexpr std::int16_t ACTION_GPG_SIGNIN = 322;
    static constexpr std::int16_t ACTION_GPG_LINK_GUEST = 323;

    static constexpr std::string_view USER_NAME_PREFIX = "UnAuthed";
    static constexpr std::string_view EXTENSION_NAME = "ZELMMOUnAuthPlugin";

    // Filled by the settings reply, for the rest of the run.
    static inline int promptForUpdate = 0;
    static inline int latestClientVersion = 0;
    static inline float latestAPKVersion = 0;
    static inline std::string questGiverLevels;
    static inline std::int64_t lastLoginTime = 0;

    // Secrets of the account on this device (session token, device secret), in the protected store under
    // the persistent data folder (in memory when there is none). Tests may put their own store in place.
    static engine::ProtectedStore& secrets();
    static void setSecrets(std::unique_ptr<engine::ProtectedStore> store);
    static constexpr std::string_view SESSION_TOKEN_SLOT = "password";
    // Slot of the protected store holding the device secret a guest account is bound to.
    static constexpr std::string_view DEVICE_SECRET_SLOT = "deviceSecret";

    // The server's stream port for connections made from now on (tests and the demo); unset, the hub's.
    static inline std::optional<std::int32_t> portOverride;

    // --- Overrides of the hub ---------------------------------------------------------------------------
    void awake() override;
    void onEnable() override;
    void onConnectionRetry() override {}
    using NetworkCore::send;
    bool send(const gs::Object& params) override;
    void bindPlayer() override {}
    std::string getUserName() const override;
    std::string getExtensionName() const override { return std::string(EXTENSION_NAME); }
    void onLogin(const gs::Event& event) override;
    // The hub's login, but always with the built-in client token: the session token a state load hands
    // over opens the world login of that account only, so a later visit of the start screen in the same
    // run must not send it here.
    void login() override;
    // The built-in client token "z" of the developer configuration; empty when it has none.
    static gs::Bytes builtInLoginToken();

    // --- Account requests -----------------------------------------------------------------------------
    // The ones marked "repeats" send themselves again on each time-out, so their callback only ever gets
    // answers; the others hand the time-out to the caller. All are registered at once but go out only
    // while logged in. False when refused (the same code already pending).
    bool checkGuestStatus(ResponseCallback callback);                                        // repeats
    bool checkUserName(std::string_view name, ResponseCallback callback);
    bool registerUser(std::string_view email, std::string_view name, ResponseCallback callback);
    bool signInAsGuest(ResponseCallback callback);
    bool gpgSignIn(ResponseCallback callback, std::string_view id, std::optional<std::string> gamerName,
                   std::optional<std::string> serviceToken = std::nullopt);
    bool tryLinkGpgToGuestAccount(ResponseCallback callback, std::string_view gpgId);     // repeats
    bool validateEmail(std::string_view email, ResponseCallback callback);                 // repeats
    bool sendEmailVerificationCode(std::string_view email, std::optional<std::string> code,
                                   ResponseCallback callback);                             // repeats
    bool createPassword(std::string_view userId, std::string_view password, ResponseCallback callback);  // repeats
    bool checkPassword(std::string_view userId, std::string_view password, ResponseCallback callback);   // repeats
    bool forgotPassword(std::string_view email, ResponseCallback callback);                // repeats

    // The e-mail sign-in of the hub over this connection; the account's session token goes along when the
    // device holds one, so only then does the address alone open the account.
    bool signInWithEmail(std::string_view email, ResponseCallback callback);

    static std::string deviceId();
    static bool isVrkEdition();

    // Sends `request` through sendRequest and, on every time-out, builds and sends it again: the caller's
    // callback sees only the answer.
    bool sendRepeating(gs::Object request, ResponseCallback callback);

private:
    bool sendPlain(const gs::Object& request, ResponseCallback callback);
};

} // namespace game
