#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "gswire/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
}
namespace ui {
class InputField;
class Dropdown;
}

namespace game {

class UnAuthedNetwork;
class ItemSerializer;
class PlayerAttackComponent;

// The start screen: counts the starts, may ask for a rating, shows the news, stops at a maintenance, opens
// the pre-login connection, checks the version and runs the three ways of signing in. Also the holder of
// class-wide values that the whole client reads.
class GameStart : public engine::Component {
public:

    // Master switch of networking.
    static inline bool enableNetworking = true;
    // The map the player is in, the one whose room the world hub joins.
    static inline std::string onlineMap;
    // The signed-in account.
    static inline std::string loggedInUserName;
    static inline std::string loggedInEmail;
    static inline std::string loggedInID;

    // From the server's settings reply (see SettingsReply.h).
    static inline std::string settingString;
    static inline std::vector<std::string> miscServerData;
    static inline bool isGoogleRewardOn = false;
    static inline int statsPumpDamXLow = 1;   // until the settings reply: the client's own multiplier range
    static inline int statsPumpDamXHi = 3;
    static inline std::string tjAction;
    static inline int maxNumberOfNormalNACs = 0;            // held here until the character registry exists
    static inline float npcTickFrequency = 0;               // held here until the non-player fighter exists

    static inline bool isOldGuest = false;
    static inline bool resumeGame = false;
    static inline std::string pushTopicTestUserName;

    // Entering the game (GameStartEnter.cpp): the loaded saved state and the account's user data.
    static inline std::shared_ptr<ItemSerializer> itemSerializer;
    static inline std::optional<gs::Object> userDbData;
    // Applies the account's user data to the local player; the player's set-up calls it with the saved state.
    static inline std::function<void(PlayerAttackComponent&)> playerDBPopulator;
    // No intro cut-scene for a new name (developer and test builds).
    static inline bool isSkipRegistration = false;
    // An "OutDoor..." scene becomes the outdoor scene of the quality level; networking goes on.
    static void setOnlineMap(std::string scene);
    static void disableNetworking();
    static bool isHomeBaseInfirmary();
    // Fetches the user data and the saved state, then loads the scene to resume.
    void enterGame(const std::string& email, const std::string& name);
    void onStateLoaded(const gs::Object& state, const std::string& email, const std::string& name);

    // The phone's services the screen uses; an unset one does nothing (or reports none).
    struct Phone {
        // (authenticated, user id, display name, the platform's token for the id)
        std::function<void(std::function<void(bool, std::string, std::string, std::string)>)> signInToGameService;
        std::function<void()> initPushMessaging;  // may throw
        std::function<std::vector<std::string>()> getDeviceAccounts;
        std::function<void()> chooseAccount;
        std::function<void()> forgetEmails;
        std::function<bool()> isEmailPreferred;
        std::function<void()> requestReview;
        std::function<void()> initAnalytics;
        std::function<void()> quit;
    };
    // The hooks bound to the platform services (the default); tests put their own in place.
    static Phone platformPhone();
    static inline Phone phone = platformPhone();
    // Popups (localisation keys); unset, the utility service's blocking message and confirmation.
    static inline std::function<void(std::string_view key, std::function<void()> onClose)> showMessageHook;
    static inline std::function<void(std::string_view key, std::function<void()> onYes, std::function<void()> onNo)>
        showConfirmationHook;
    // Steps owned by the screens that follow: entering the game with an account, the user-name form and
    // the e-mail form. Unset, entering the game records the account.
    static inline std::function<void(GameStart&, const std::string& email, const std::string& name)> startGameHook;
    static inline std::function<void(GameStart&, const std::string& name, const std::string& id)> openUserNameForm;
    static inline std::function<void(GameStart&)> openEmailForm;

    static constexpr int MAX_PUSH_TOKEN_WAITS = 9;
    static constexpr int RATING_START_COUNT = 8;

    // The first failing rule's message key for a user name (trimmed first), none when it may be used.
    static std::optional<std::string> userNameProblem(std::string_view name);

    engine::Ref<UnAuthedNetwork> unAuthedNetwork;
    int startCount = 0;
    std::string pendingEmail;
    int pushTokenWaits = 0;
    // The platform's token for the game-service id being signed in, kept for the new-account step.
    std::optional<std::pair<std::string, std::string>> pendingServiceToken;

    void start() override;
    void update() override;
    void closeNews();

    // Buttons and lists of the scene.
    void doGPGSignIn();
    void doGuestSignIn();
    void doEmailSignIn();
    void onDeathMatchButtonClicked();
    void onBackButton();
    void onMoreEmailClicked();
    void onEmailSelected(const std::string& text);
    void onScoresClicked();
    // The four link buttons: the first press of each only counts, every later one opens its page.
    void onLikeClicked();
    void onLikeClicked2();
    void onLikeClicked3();
    void onLikeClicked4();
    int likePresses[4] = {0, 0, 0, 0};
    void onApplicationQuit() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    void submitEmail(std::string_view email);
    void startGame(const std::string& email, const std::string& name);

    void showSignInChoices();
    void openEmailSignIn();
    void showAccountChoice();
    void waitForNewChooseAccountIntent(int tries);
    void guestSignIn(bool fallback, const std::string& name);
    void handleIdSigninResponse(const std::string& id, const std::string& name, bool isGameService,
                                std::optional<std::string> serviceToken = std::nullopt);
    // The user-name form's sign-in of a new account under an id once the name was checked.
    void signInNewAccount(const std::string& id, const std::string& name);
    void continueLogin();
    void clickedLogin();

    // Widgets found at start (none when the scene lacks them).
    engine::Ref<engine::GameObject> linkButtons, gameServiceButton, gameCenterButton, guestButton, emailButton,
        backButton, loginWindow, loginButton, moreButton, newsSection;
    engine::Ref<ui::InputField> userNameInput;
    engine::Ref<ui::Dropdown> accountList;

private:
    void onConnectionLoggedIn();
    void getNews();
    void afterDelay(double seconds, std::function<void()> step);
    void message(std::string_view key, std::function<void()> onClose = {});
    void confirmation(std::string_view key, std::function<void()> onYes, std::function<void()> onNo = {});
    void startPushMessaging();
    // Offers both names the e-mail sign-in answered with; the chosen one goes into the user-name input.
    void showNameChoice(const std::string& name, const std::string& vrkName);
    bool linkPressed(int index);
    // Keeps what a sign-in answer hands over: the session token and a new device's secret.
    void keepSecrets(const gs::Object& answer);
    // Signs in under a game-service or device id once push messaging had its moment to start.
    void signInUnderId(const std::string& id, std::optional<std::string> name, std::optional<std::string> token);
    std::string selectedEmail() const;
    std::string typedUserName() const;
};

} // namespace game
