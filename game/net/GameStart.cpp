/*
 * Runs the start screen from launch to the entry into the game: news, server connection, then one
 * of three sign-in paths (game service, guest, e-mail). start() leads through getNews() and
 * closeNews() to the connection, whose first login asks for the guest status and the settings
 * before the sign-in choices are offered. The paths meet in startGame(). ZELUtil::inputable is the
 * lock they share: a step clears it before waiting on the network and gives it back when the
 * player has to act again. Callbacks hold an engine::Ref to the screen and test it, since an
 * answer can arrive after the screen is gone.
 */
#include "net/GameStart.h"

#include "core/NewsFeed.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Routine.h"
#include "engine/world/Input.h"
#include "net/AccountForms.h"
#include "net/SettingsReply.h"
#include "net/UnAuthedNetwork.h"
#include "services/PlatformServices.h"
#include "phone/Phone.h"
#include "ui/AbstractUI.h"
#include "ui/Controls.h"
#include "ui/GenericListUI.h"
#include "ui/LabelListItem.h"
#include "l10n/Localization.h"

#include <algorithm>
#include <cctype>

namespace game {

namespace {

// Strips white space at both ends and keeps it inside, so "  Iron Fox " becomes "Iron Fox"; text
// made of nothing but spaces comes back empty.
std::string trimmed(std::string_view text) {
    // std::isspace is undefined for negative values, and a UTF-8 byte above 127 is negative where
    // char is signed, hence the unsigned char here and in the casts below.
    auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return std::string(text);
}

// A reference that no longer resolves, or was never found in the scene, is skipped, so callers can
// list widgets a scene may lack.
void setShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.get()) o->setActive(shown);
}

// The same for a reference to a component: the object that carries it is switched, not the
// component alone.
template <class T>
void setShown(const engine::Ref<T>& component, bool shown) {
    if (T* c = component.get()) c->gameObject().setActive(shown);
}

// The form takes its name and id from static members, so both are set before open() brings it up.
void openDefaultUserNameForm(const std::string& name, const std::string& id) {
    EnterUserNameForm::userName = name;
    EnterUserNameForm::id = id;
    EnterUserNameForm::open();
}

// A null answer and a missing key both give an empty string. Callers that must tell a refusal from
// an empty value ask getText() for a null pointer instead.
std::string textOr(const gs::Object* answer, std::string_view key) {
    const std::string* t = answer ? answer->getText(key) : nullptr;
    return t ? *t : std::string();
}

// Both parameters are taken by value on purpose: the coroutine outlives the call that starts it,
// and a reference to the caller's step would dangle after the first co_await.
engine::Routine waitThen(double seconds, std::function<void()> step) {
    co_await engine::seconds(seconds);
    step();
}

} // namespace

// Returns the message key of the first rule the name breaks, or nullopt when it passes. The rules
// look at the trimmed name, so callers must trim as well before they send it. The empty test has
// to come first, because front() further down needs at least one character.
std::optional<std::string> GameStart::userNameProblem(std::string_view raw) {
    const std::string name = trimmed(raw);
    if (name.empty()) return "pleaseEnterUserName";
    // Characters as the text's own length counts them (UTF-16 units), never UTF-8 bytes.
    const std::size_t length = ZELUtil::utf16Length(name);
    // Accepted lengths are 7 to 27: 6 units are too short, 7 pass, 27 pass and 28 are turned down
    // with the same key as an empty name. A character outside the basic plane counts as two units.
    if (length <= 6) return "userNameTooShort";
    if (length >= 28) return "pleaseEnterUserName";
    // "{" opens the administrator's sender name; a player name may not pose as one.
    if (!ZELUtil::isAllowedText(name) || name.find_first_of(",[\"") != std::string::npos || name.front() == '{')
        return "alphaNumOnly";
    // Runs last, so a name with both a forbidden character and a bad word is reported as
    // alphaNumOnly.
    if (ZELUtil::containsBadWords(name)) return "noSwearing";
    return std::nullopt;
}

// Builds the table of phone functions from PlatformServices. Code in this class tests most entries
// before calling them, so a table with entries left empty also works.
GameStart::Phone GameStart::platformPhone() {
    Phone p;
    p.signInToGameService = [](std::function<void(bool, std::string, std::string, std::string)> result) {
        PlatformServices::signInToGameService([result = std::move(result)](phone::SignInStatus status) {
            // Two conditions must hold: the sign-in reported success and the service itself says
            // it is authenticated. Otherwise the caller gets false with three empty strings, and
            // the user id, display name and token are not read at all.
            const bool authenticated = status == phone::SignInStatus::Success && PlatformServices::isGameServiceAuthenticated();
            if (!result) return;
            if (!authenticated) return result(false, {}, {}, {});
            result(true, PlatformServices::getGameServiceUserId(), PlatformServices::getGameServiceDisplayName(),
                   PlatformServices::getGameServiceToken());
        });
    };
    p.initPushMessaging = [] { PlatformServices::initPushMessaging(); };
    p.getDeviceAccounts = [] { return PlatformServices::getDeviceAccounts(); };
    p.chooseAccount = [] { PlatformServices::chooseAccount(); };
    p.forgetEmails = [] { PlatformServices::forgetEmails(); };
    p.isEmailPreferred = [] { return PlatformServices::isEmailPreferred(); };
    p.requestReview = [] { PlatformServices::requestReview(); };
    p.initAnalytics = [] { PlatformServices::initAnalytics(); };
    return p;
}

// ---- helpers

void GameStart::afterDelay(double seconds, std::function<void()> step) {
    // The guard is what lets callers pass steps that capture a bare this: the step runs only while
    // the reference still resolves to this screen.
    engine::Ref<GameStart> self(this);
    auto guarded = [self, step = std::move(step)] {
        if (self.get()) step();
    };
    if (ZELUtil* util = ZELUtil::getInstance()) {
        util->invokeLater(guarded, static_cast<float>(seconds));
    } else {
        // Without a ZELUtil the wait runs as a routine of this object instead; the guard is the
        // same on both ways.
        startRoutine(waitThen(seconds, guarded));
    }
}

// The hook, when set, replaces the utility's message box entirely. With neither hook nor ZELUtil
// nothing is shown and onClose is not called, so no step that must happen should depend on it
// alone.
void GameStart::message(std::string_view key, std::function<void()> onClose) {
    if (showMessageHook) return showMessageHook(key, std::move(onClose));
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage(std::string(key), std::move(onClose), true, true);
}

void GameStart::confirmation(std::string_view key, std::function<void()> onYes, std::function<void()> onNo) {
    // An empty std::function throws when called, so a missing "no" becomes a step that does
    // nothing, for the hook and the dialog alike.
    if (!onNo) onNo = [] {};
    if (showConfirmationHook) return showConfirmationHook(key, std::move(onYes), std::move(onNo));
    // Every confirmation of the start screen is a blocking one.
    if (ZELUtil* util = ZELUtil::getInstance()) util->showConfirmation(std::string(key), std::move(onYes), std::move(onNo)).setBlocking(true);
}

// Push messaging is optional for a sign-in: an exception is logged and swallowed here, so the
// login steps that follow still run.
void GameStart::startPushMessaging() {
    try {
        if (phone.initPushMessaging) phone.initPushMessaging();
    } catch (...) {
        engine::Log::error("ERROR at APIService.registerPushMessageToken().");
    }
}

// Called with a successful sign-in or registration answer before startGame(). A field that is
// absent leaves the stored value as it was.
void GameStart::keepSecrets(const gs::Object& answer) {
    // Server-issued secrets only; neither is logged or shown.
    if (const std::string* pw = answer.getText("pw")) {
        UnAuthedNetwork::secrets().put(UnAuthedNetwork::SESSION_TOKEN_SLOT, *pw);
        NetworkCore::clearSignInPassword();  // the issued token is the credential now, not a typed password
    }
    if (const std::string* ds = answer.getText("ds")) UnAuthedNetwork::secrets().put(UnAuthedNetwork::DEVICE_SECRET_SLOT, *ds);
}

// Gives the text of the chosen entry as it stands. That may be the "Select Account" line rather
// than an address, so users of the result check for an '@'.
std::string GameStart::selectedEmail() const {
    ui::Dropdown* list = accountList.get();
    return list ? list->selectedText() : std::string();
}

std::string GameStart::typedUserName() const {
    ui::InputField* input = userNameInput.get();
    return input ? trimmed(input->text()) : std::string();
}

// ---- start sequence

void GameStart::start() {
    engine::Engine& e = engine();
    l10n::Localization& texts = l10n::Localization::shared();
    texts.setLanguage(texts.language());
    ZELUtil::inputable = true;
    engine::Prefs& prefs = e.prefs();
    // The new count is stored at once, so a start counts even if the player leaves before signing
    // in. The first start gives 0 + 1 = 1.
    startCount = prefs.getInt("gameStartedCount") + 1;
    prefs.setInt("gameStartedCount", startCount);
    if (ZELUtil* util = ZELUtil::getInstance()) util->playNormalMusic(1);

    // The rating prompt needs all three: the remote switch, enough starts and no earlier answer.
    // Yes and no both set rateClk to 1, so either answer ends the asking; a start that closes
    // before an answer leaves it at 0 and the next start may ask again.
    if (RemoteContent::getConfigBool("rateLogin") && startCount >= RATING_START_COUNT && prefs.getInt("rateClk") == 0) {
        afterDelay(1, [this] {
            PlatformServices::logEvent("LoginRating");
            confirmation(
                "ratePrompt",
                [this] {
                    PlatformServices::logEvent("LoginRating_YES");
                    engine().prefs().setInt("rateClk", 1);
                    if (phone.requestReview) phone.requestReview();
                },
                [this] { engine().prefs().setInt("rateClk", 1); });
        });
    }
    if (phone.initAnalytics) phone.initAnalytics();

    // Looks the widgets up once by name and keeps references; a name that is not in the scene
    // gives an empty reference, which setShown() passes over.
    auto object = [&e](std::string_view name) { return engine::Ref<engine::GameObject>(e.find(name)); };
    linkButtons = object("LikeButtons");
    gameServiceButton = object("gpgLoginButton");
    gameCenterButton = object("gameCenterLoginButton");
    guestButton = object("GuestButton");
    emailButton = object("emailLoginButton");
    backButton = object("backButton");
    loginWindow = object("LoginWindow");
    loginButton = object("DeathMatchButton");
    moreButton = object("MoreButton");
    newsSection = object("NewsSection");
    if (engine::GameObject* o = e.find("UserNameInput")) userNameInput = engine::Ref<ui::InputField>(o->getComponent<ui::InputField>());
    if (engine::GameObject* o = e.find("AccountPopupList")) {
        accountList = engine::Ref<ui::Dropdown>(o->getComponent<ui::Dropdown>());
        if (ui::Dropdown* list = accountList.get()) {
            // The dropdown keeps this listener, so it holds a reference to the screen, and the
            // selected text is read when the event fires rather than taken from the index.
            engine::Ref<GameStart> self(this);
            list->onValueChanged().addListener([self](int) {
                GameStart* g = self.get();
                if (g && g->accountList.get()) g->onEmailSelected(g->accountList->selectedText());
            });
        }
    }
    // Everything to do with signing in starts hidden and is brought up by showSignInChoices() or
    // showAccountChoice(), once there is a connection to serve it. linkButtons is not in the list
    // and keeps the state the scene gave it.
    for (auto* shown : {&gameServiceButton, &gameCenterButton, &guestButton, &emailButton, &backButton, &loginWindow,
                        &loginButton, &moreButton, &newsSection})
        setShown(*shown, false);
    setShown(userNameInput, false);
    setShown(accountList, false);
    if (engine::GameObject* root = e.find("CharacterRoot")) e.destroy(root);
    if (engine::GameObject* menu = e.find("OnlineMenu")) {
        ZELUtil* util = ZELUtil::getInstance();
        if (auto* screen = menu->getComponent<AbstractUI>(); screen && util) util->setCurrentActiveUI(screen);
    }
    PlatformServices::logEvent("GameStart");
    getNews();
}

// Three ways lead on to closeNews(): the player closes the panel, there is no text to show, or the
// fetch fails. onClosed is set before the fetch, so it is in place by the time a panel can open.
void GameStart::getNews() {
    engine::Ref<GameStart> self(this);
    // The panel opens only for a text; with none, or when the news cannot be had, the news step is over.
    NewsFeed::onClosed = [self] {
        if (GameStart* g = self.get()) g->closeNews();
    };
    auto goOn = [self] {
        if (GameStart* g = self.get()) g->afterDelay(0, [self] {
            if (GameStart* s = self.get()) s->closeNews();
        });
    };
    NewsFeed::fetch(
        RemoteContent::getNewsUrl(),
        [self](const std::string& text) {
            GameStart* g = self.get();
            if (!g) return;
            // A text of white space counts as no news. If show() returns true nothing happens
            // here, and the sequence waits for onClosed.
            if (trimmed(text).empty() || !NewsFeed::show(text)) g->closeNews();
        },
        goOn);
}

void GameStart::closeNews() {
    // The connection doubles as the mark that this step is done: a second call would otherwise add
    // a second UnAuthedNetwork to the object.
    if (unAuthedNetwork.get()) return;  // the news step ends once
    NewsFeed::onClosed = nullptr;
    // In maintenance the sequence ends here: no connection is made, no sign-in choice appears, and
    // closing the message quits the game.
    if (RemoteContent::getConfigBool("isServerDown")) {
        message("serverMaintenance", [] {
            if (phone.quit) phone.quit();
            else if (engine::Engine* e = engine::Engine::currentOrNull()) e->quit();
        });
        return;
    }
    UnAuthedNetwork& connection = gameObject().addComponent<UnAuthedNetwork>();
    unAuthedNetwork = engine::Ref<UnAuthedNetwork>(&connection);
    engine::Ref<GameStart> self(this);
    // The listener is attached right after the component is added, and it is what carries the
    // sequence on to onConnectionLoggedIn().
    connection.onLoginSucceed.add([self] {
        if (GameStart* g = self.get()) g->onConnectionLoggedIn();
    });
}

void GameStart::onConnectionLoggedIn() {
    UnAuthedNetwork* c = unAuthedNetwork.get();
    if (!c) return;
    c->onLoginSucceed.clear();  // a re-login after a drop does not repeat the steps
    engine::Ref<GameStart> self(this);
    // The guest status is asked first and the settings only once it has come back, so isOldGuest
    // is settled before the settings check is handed the step that shows the buttons.
    // guestSignIn() depends on that order.
    c->checkGuestStatus([self](bool, const gs::Object* answer) {
        GameStart* g = self.get();
        if (!g || !g->unAuthedNetwork.get()) return;
        // A missing answer or a missing status counts as no old guest. The flag is static, which
        // is why a lambda that captures only self can set it.
        isOldGuest = answer && answer->getBool("status").value_or(false);
        SettingsCheck::Steps steps;
        // The settings check works through these steps and needs to know nothing of the screen:
        // each one that touches it goes through the reference and does nothing once it is gone.
        steps.screenAlive = [self] { return self.get() != nullptr; };
        steps.showSignInChoices = [self] {
            if (GameStart* s = self.get()) s->showSignInChoices();
        };
        steps.isEmailPreferred = [] { return phone.isEmailPreferred && phone.isEmailPreferred(); };
        steps.openEmailAccountChoice = [self] {
            if (GameStart* s = self.get()) s->openEmailSignIn();
        };
        SettingsCheck::getSettings(*g->unAuthedNetwork, steps);
    });
    // The flag goes up before the call that starts the pinging. This does not wait for the guest
    // answer, so the line is kept up while the player is still choosing.
    NetworkCore::keepAliveOn = true;
    c->keepAlive();
}

void GameStart::update() {
    if (engine::Input::getKeyDown(engine::KeyCode::Escape)) PlatformServices::exitGame("Exit", "Are you sure?");
}

void GameStart::onApplicationQuit() { engine::Log::info("quiting..."); }

bool GameStart::onMessage(std::string_view message, const engine::MessageArg&) {
    using Step = void (GameStart::*)();
    // Maps the message names to methods. A name found in the table runs its method and returns
    // true; another name returns false, which tells the caller it was not handled here.
    static constexpr std::pair<std::string_view, Step> steps[] = {
        {"onScoresClicked", &GameStart::onScoresClicked}, {"onLikeClicked", &GameStart::onLikeClicked},
        {"onLikeClicked2", &GameStart::onLikeClicked2},   {"onLikeClicked3", &GameStart::onLikeClicked3},
        {"onLikeClicked4", &GameStart::onLikeClicked4},
    };
    for (const auto& [name, step] : steps) {
        if (name != message) continue;
        (this->*step)();
        return true;
    }
    return false;
}

void GameStart::onScoresClicked() {
    if (ZELUtil::inputable) PlatformServices::showLeaderboards();
}

bool GameStart::linkPressed(int index) {
    // Against a stray tap on the title screen: the first press of each button opens nothing.
    return likePresses[index]++ > 0;
}

void GameStart::onLikeClicked() {
    if (linkPressed(0)) PlatformServices::openUrl(PlatformServices::getSocialPageUrl());
}

void GameStart::onLikeClicked2() {
    if (linkPressed(1)) PlatformServices::openUrl(PlatformServices::getCommunityUrl());
}

void GameStart::onLikeClicked3() {
    // Logged before the press is counted, so the event also covers the first press, which opens
    // nothing.
    PlatformServices::logEvent("LoginInstagram");
    if (linkPressed(2)) PlatformServices::openUrl(PlatformServices::getPhotoPageUrl());
}

void GameStart::onLikeClicked4() {
    PlatformServices::logEvent("LoginYouTube");
    if (linkPressed(3)) PlatformServices::openUrl(PlatformServices::getVideoChannelUrl());
}

// The home state of the screen: the settings check, the back button and the forced change to a
// guest account all come here. It undoes what showAccountChoice() showed.
void GameStart::showSignInChoices() {
    for (auto* shown : {&linkButtons, &loginWindow, &gameServiceButton, &guestButton, &emailButton}) setShown(*shown, true);
    for (auto* hidden : {&backButton, &loginButton, &moreButton}) setShown(*hidden, false);
    setShown(accountList, false);
    setShown(userNameInput, false);
    // Puts the selection back on the first entry, so an address picked earlier is not still chosen
    // on the next visit. An empty list has no entry 0 to select.
    if (ui::Dropdown* list = accountList.get(); list && !list->options().empty()) list->setValue(0);
}

void GameStart::onBackButton() {
    if (ZELUtil::inputable) showSignInChoices();
}

// ---- game-service path

void GameStart::doGPGSignIn() {
    if (!ZELUtil::inputable) return;
    // Locks the screen while the phone's sign-in runs. A failure unlocks it below; on success
    // handleIdSigninResponse() takes the lock over.
    ZELUtil::inputable = false;
    PlatformServices::logEvent("tapGPG");
    engine::Ref<GameStart> self(this);
    auto result = [self](bool authenticated, std::string id, std::string displayName, std::string token) {
        GameStart* g = self.get();
        if (!g) return;
        if (!authenticated || id.empty()) {
            ZELUtil::inputable = true;
            g->message("gpgError");
            PlatformServices::logEvent("gpgError");
            return;
        }
        PlatformServices::logEvent("gpgSuccess");
        g->handleIdSigninResponse(id, displayName, true, token);
    };
    // A phone without this function goes through the same callback as a failed sign-in, so the
    // player still gets the error message and the screen is unlocked.
    if (phone.signInToGameService) phone.signInToGameService(result);
    else result(false, {}, {}, {});
}

// ---- guest path

void GameStart::doGuestSignIn() {
    PlatformServices::logEvent("tapGuest");
    guestSignIn(false, "");
}

// Three cases. An old guest is signed straight in, and fallback and name are then ignored. With
// fallback the player has already been told why a guest account is used, so no warning is shown
// and name is passed on as a suggestion. Otherwise guestWarn must be confirmed first.
void GameStart::guestSignIn(bool fallback, const std::string& name) {
    if (!ZELUtil::inputable) return;
    if (isOldGuest) {
        ZELUtil::inputable = false;
        startPushMessaging();
        // The second of delay gives push messaging time to start, as in signInUnderId().
        afterDelay(1, [this] {
            UnAuthedNetwork* c = unAuthedNetwork.get();
            if (!c) return;
            engine::Ref<GameStart> self(this);
            c->signInAsGuest([self](bool timedOut, const gs::Object* answer) {
                GameStart* g = self.get();
                if (!g) return;
                if (timedOut || !answer) {
                    ZELUtil::inputable = true;
                    return;
                }
                // An answer without a name is a refusal, unlike the timeout above, which leaves
                // isOldGuest set so that another press can try again.
                if (!answer->getText("name")) {
                    // Refused: the older account cannot be opened from this device (its secret is gone).
                    // Asking again would be refused again; the player is told and makes a new guest.
                    isOldGuest = false;
                    ZELUtil::inputable = true;
                    g->message("oldGuestRefused", [self] {
                        GameStart* t = self.get();
                        if (!t) return;
                        const std::string device = PlatformServices::getDeviceId();
                        if (openUserNameForm) openUserNameForm(*t, "", device);
                        else openDefaultUserNameForm("", device);
                    });
                    return;
                }
                g->keepSecrets(*answer);
                g->startGame(textOr(answer, "email"), textOr(answer, "name"));
                PlatformServices::logEvent("oldGuestSignin");
            });
        });
        return;
    }
    // The device id serves as the account id of a new guest and from here takes the same road as a
    // game-service id.
    const std::string device = PlatformServices::getDeviceId();
    if (fallback) {
        handleIdSigninResponse(device, name, false);
        PlatformServices::logEvent("guestSigninFallback");
        return;
    }
    confirmation("guestWarn", [this, device] {
        handleIdSigninResponse(device, "", false);
        PlatformServices::logEvent("chooseGuestSignin");
    });
}

// ---- id sign-in (game-service ids and device ids)

void GameStart::handleIdSigninResponse(const std::string& id, const std::string& name, bool isGameService,
                                       std::optional<std::string> serviceToken) {
    UnAuthedNetwork* c = unAuthedNetwork.get();
    if (!c) return;
    // The name form later comes back to signInNewAccount() with just an id and a name, so the
    // token is kept here together with the id it belongs to.
    if (isGameService && serviceToken) pendingServiceToken.emplace(id, *serviceToken);
    ZELUtil::inputable = false;
    engine::Ref<GameStart> self(this);
    c->checkUserName(id, [self, id, name, isGameService, serviceToken](bool timedOut, const gs::Object* answer) {
        GameStart* g = self.get();
        // Released before the screen is tested, because the lock is global and would outlast this
        // screen. The branch that signs in takes it again at once.
        ZELUtil::inputable = true;
        if (!g || timedOut || !answer) return;
        UnAuthedNetwork* conn = g->unAuthedNetwork.get();
        if (!conn) return;
        if (answer->getBool("isNameUsed").value_or(false)) {
            ZELUtil::inputable = false;
            // An empty name is passed as nullopt, so the request can tell "no name given" from a
            // name.
            g->signInUnderId(id, name.empty() ? std::nullopt : std::optional<std::string>(name), serviceToken);
            return;
        }
        if (isGameService) {
            conn->tryLinkGpgToGuestAccount([self, id, serviceToken](bool, const gs::Object* a) {
                GameStart* t = self.get();
                if (!t || !a) return;
                if (a->getBool("isLinked").value_or(false)) {
                    // After a link the whole check runs again with the guest's name; once the
                    // server knows the id, this second pass ends in signInUnderId().
                    t->handleIdSigninResponse(id, textOr(a, "guestName"), true, serviceToken);
                } else if (openUserNameForm) {
                    openUserNameForm(*t, "", id);
                } else {
                    openDefaultUserNameForm("", id);
                }
            }, id);
            return;
        }
        if (openUserNameForm) openUserNameForm(*g, name, id);
        else openDefaultUserNameForm(name, id);
    });
}

// Second half of the new-account path, for an id that has no account yet. The local rules are
// checked first, since they cost no request; the server is then asked whether the trimmed name is
// taken.
void GameStart::signInNewAccount(const std::string& id, const std::string& name) {
    UnAuthedNetwork* c = unAuthedNetwork.get();
    if (!c) return;
    if (auto problem = userNameProblem(name)) {
        message(*problem);
        return;
    }
    ZELUtil::inputable = false;
    engine::Ref<GameStart> self(this);
    const std::string clean = trimmed(name);
    std::optional<std::string> token;
    // The token is used only when it was stored for this very id. If the player tried a
    // game-service id first and then went on as a guest, the device id does not match and no token
    // is sent.
    if (pendingServiceToken && pendingServiceToken->first == id) token = pendingServiceToken->second;
    c->checkUserName(clean, [self, id, clean, token](bool timedOut, const gs::Object* answer) {
        GameStart* g = self.get();
        if (!g) return;
        if (timedOut || !answer) {
            ZELUtil::inputable = true;
            return;
        }
        if (answer->getBool("isNameUsed").value_or(false)) {
            ZELUtil::inputable = true;
            g->message("userNameTaken");
            return;
        }
        g->signInUnderId(id, clean, token);
    });
}

// The caller has locked the screen. The lock is released only on a timeout or refusal; after
// success it stays on while startGame() leaves the screen.
void GameStart::signInUnderId(const std::string& id, std::optional<std::string> name, std::optional<std::string> token) {
    // Push messaging gets a second to start, so the sign-in can carry its token.
    startPushMessaging();
    engine::Ref<GameStart> self(this);
    afterDelay(1, [self, id, name = std::move(name), token = std::move(token)] {
        GameStart* s = self.get();
        UnAuthedNetwork* c = s ? s->unAuthedNetwork.get() : nullptr;
        if (!c) return;
        c->gpgSignIn([self](bool timedOut, const gs::Object* a) {
            GameStart* t = self.get();
            if (!t) return;
            // The server's refusal is an answer without a name, so it is treated like a timeout:
            // unlock and let the player press again.
            if (timedOut || !a || !a->getText("name")) {
                ZELUtil::inputable = true;
                return;
            }
            t->keepSecrets(*a);
            t->startGame(textOr(a, "email"), textOr(a, "name"));
        }, id, name, token);
    });
}

// ---- e-mail path

void GameStart::doEmailSignIn() {
    if (!ZELUtil::inputable) return;
    PlatformServices::logEvent("tapEmail");
    // Mind the sense of the answers: yes accepts a guest account instead, no insists on e-mail.
    // Yes passes fallback = true, so guestWarn is not shown on top of this question.
    confirmation(
        "requireEmailReason",
        [this] {
            PlatformServices::logEvent("chooseEmailGuest");
            guestSignIn(true, "");
        },
        [this] {
            PlatformServices::logEvent("chooseEmailEmail");
            openEmailSignIn();
        });
}

// Reached from the confirmation above or directly from the settings check when e-mail is the
// preferred sign-in.
void GameStart::openEmailSignIn() {
    if (!ZELUtil::inputable) return;
    ZELUtil::inputable = false;
    for (auto* hidden : {&gameServiceButton, &guestButton, &gameCenterButton, &emailButton}) setShown(*hidden, false);
    showAccountChoice();
}

// Also called again by the account polling and by submitEmail(); each call reads the phone's
// accounts afresh, so a newly added one appears in the list.
void GameStart::showAccountChoice() {
    for (auto* shown : {&backButton, &loginWindow, &loginButton, &moreButton}) setShown(*shown, true);
    setShown(accountList, true);
    ZELUtil::inputable = true;
    std::vector<std::string> accounts = phone.getDeviceAccounts ? phone.getDeviceAccounts() : std::vector<std::string>{};
    // With no account the phone's own chooser is opened and its outcome is polled for, because
    // chooseAccount() reports nothing back here.
    if (accounts.empty()) {
        if (phone.chooseAccount) phone.chooseAccount();
        waitForNewChooseAccountIntent(3);
        return;
    }
    if (ui::Dropdown* list = accountList.get()) {
        std::vector<std::string> entries{"Select Account"};
        entries.insert(entries.end(), accounts.begin(), accounts.end());
        list->clearOptions();
        list->addOptions(entries);
        // Entry 0 is the prompt line. One account makes two entries, and index 1 selects it for
        // the player; with two accounts there are three entries and the prompt stays selected.
        list->setValue(entries.size() == 2 ? 1 : 0);
    }
}

// Checks every half second. Started with 3, it looks with 3, 2, 1 and 0 tries left, so after four
// checks, about two seconds, it gives up and opens the form for typing an address. An account
// found earlier goes back to showAccountChoice().
void GameStart::waitForNewChooseAccountIntent(int tries) {
    afterDelay(0.5, [this, tries] {
        const bool none = !phone.getDeviceAccounts || phone.getDeviceAccounts().empty();
        if (none && tries > 0) return waitForNewChooseAccountIntent(tries - 1);
        if (none) {
            if (openEmailForm) openEmailForm(*this);
            else EnterEmailForm::open();
            return;
        }
        showAccountChoice();
    });
}

void GameStart::onMoreEmailClicked() {
    if (!ZELUtil::inputable) return;
    if (openEmailForm) openEmailForm(*this);
    else EnterEmailForm::open();
}

void GameStart::onEmailSelected(const std::string& text) {
    // The prompt line has no '@', so choosing it merely hides the name field and sends nothing.
    if (text.find('@') == std::string::npos) {
        setShown(userNameInput, false);
        return;
    }
    UnAuthedNetwork* c = unAuthedNetwork.get();
    if (!c) return;
    ZELUtil::inputable = false;
    engine::Ref<GameStart> self(this);
    c->signInWithEmail(text, [self](bool timedOut, const gs::Object* answer) {
        GameStart* g = self.get();
        ZELUtil::inputable = true;
        if (!g) return;
        if (timedOut || !answer) {
            // Without an answer the list returns to the prompt line, so no address stays selected
            // whose name was never looked up.
            if (ui::Dropdown* list = g->accountList.get(); list && !list->options().empty()) list->setValue(0);
            return;
        }
        setShown(g->userNameInput, true);
        const std::string* name = answer->getText("name");
        // When the answer carries a second name the player picks one from a list. The pick is made
        // after this callback has filled the field and overwrites it there.
        if (const std::string* vrkName = answer->getText("vrkName")) g->showNameChoice(name ? *name : std::string(), *vrkName);
        if (ui::InputField* input = g->userNameInput.get()) {
            input->setText(name ? *name : std::string());
            // A known account shows its name read-only; for a new address the field is empty and
            // open for typing.
            input->interactable = name == nullptr;
        }
    });
}

void GameStart::showNameChoice(const std::string& name, const std::string& vrkName) {
    GenericListUI* list = ZELUtil::instantiate<GenericListUI>("GenericListUI");
    if (!list) return;
    list->disablePaging = true;
    engine::Ref<GameStart> self(this);
    engine::Ref<GenericListUI> listRef(list);
    // The list calls this when it wants its rows. Both names fit one page, so the page number is
    // ignored and paging is off. The lambda is stored in the list itself, hence references to
    // screen and list instead of raw pointers.
    list->getItems = [self, listRef, name, vrkName](GenericListUI::ItemsCallback rows, int, GenericListUI*) {
        std::vector<GenericListItem*> made;
        if (auto* label = ZELUtil::instantiate<LabelListItem>(LabelListItem::TEMPLATE)) {
            label->setText("Select One");
            label->gameObject().setName("0");
            made.push_back(label);
        }
        for (const std::string& choice : {name, vrkName}) {
            auto* row = ZELUtil::instantiate<ButtonListItem>("ButtonListItem2");
            if (!row) continue;
            row->setOwnerUI(listRef.get());
            // choice is captured by value because the loop's copy is gone by the time the row is
            // pressed.
            row->setLabel(choice, [self, listRef, choice] {
                if (GameStart* g = self.get(); g && g->userNameInput.get()) g->userNameInput->setText(choice);
                if (GenericListUI* open = listRef.get()) open->closeAndReOpenPreviousUI();
            });
            made.push_back(row);
        }
        rows(made);
    };
}

// Checks address and name, then starts push messaging and waits a second before continueLogin().
// It is also the retry step of that wait, so the fields are read and checked again on each round.
void GameStart::onDeathMatchButtonClicked() {
    if (!ZELUtil::inputable) return;
    const std::string email = trimmed(selectedEmail());
    if (email.empty() || email.find('@') == std::string::npos) {
        message("pleaseSelectAccount");
        return;
    }
    const std::string name = typedUserName();
    if (auto problem = userNameProblem(name)) {
        message(*problem);
        return;
    }
    ZELUtil::inputable = false;
    pushTopicTestUserName = name;
    startPushMessaging();
    afterDelay(1, [this] { continueLogin(); });
}

void GameStart::continueLogin() {
    const std::string token = PlatformServices::getPushToken();
    // Must come before both branches: onDeathMatchButtonClicked() and clickedLogin() return at
    // once while the lock is on.
    ZELUtil::inputable = true;
    // The test uses <=, so starting from 0 there is one repeat more than the limit: with a limit
    // of 2, the counts 0, 1 and 2 repeat and the round that sees 3 logs in without a token. The
    // count is not reset here, so a later press does not get the full wait again.
    if (token.empty() && pushTokenWaits <= MAX_PUSH_TOKEN_WAITS) {
        ++pushTokenWaits;
        onDeathMatchButtonClicked();
        return;
    }
    clickedLogin();
}

// Sends the address and sorts the answer in a fixed order: version error, known account, new
// account allowed, and last the change to a guest account.
void GameStart::clickedLogin() {
    if (!ZELUtil::inputable) return;
    UnAuthedNetwork* c = unAuthedNetwork.get();
    if (!c) return;
    ZELUtil::inputable = false;
    const std::string email = selectedEmail();
    const std::string name = typedUserName();
    engine::Ref<GameStart> self(this);
    c->signInWithEmail(email, [self, email, name](bool timedOut, const gs::Object* answer) {
        GameStart* g = self.get();
        if (!g) return;
        if (timedOut || !answer) {
            ZELUtil::inputable = true;
            return;
        }
        // Only the presence of the field counts, not its value. It is tested before the name, so a
        // version error stops even a known account.
        if (answer->contains("vErr")) {
            ZELUtil::inputable = true;
            g->message("versionDowngraded", [] {
                if (phone.quit) phone.quit();
                else if (engine::Engine* e = engine::Engine::currentOrNull()) e->quit();
            });
            return;
        }
        // A known address enters with the server's name for it, not with what stands in the name
        // field.
        if (const std::string* known = answer->getText("name")) {
            g->startGame(email, *known);
            PlatformServices::logEvent("emailSignin");
            return;
        }
        // Registration is allowed only when the field is there and false. If it is true or
        // missing, the code falls through to the guest path below.
        if (auto force = answer->getBool("forceGPG"); force && !*force) {
            UnAuthedNetwork* conn = g->unAuthedNetwork.get();
            if (!conn) return;
            // The name has passed the local rules only; whether somebody else has it is asked
            // here, before the registration is sent. The lock stays on through both requests
            // unless one of them fails or the name is taken.
            conn->checkUserName(name, [self, email, name](bool out, const gs::Object* a) {
                GameStart* t = self.get();
                if (!t) return;
                if (out || !a) {
                    ZELUtil::inputable = true;
                    return;
                }
                if (a->getBool("isNameUsed").value_or(false)) {
                    ZELUtil::inputable = true;
                    t->message("userNameTaken");
                    return;
                }
                ZELUtil::inputable = false;
                PlatformServices::logEvent("NewUser");
                UnAuthedNetwork* cc = t->unAuthedNetwork.get();
                if (!cc) return;
                cc->registerUser(email, name, [self, email, name](bool late, const gs::Object* r) {
                    GameStart* u = self.get();
                    if (!u) return;
                    if (late || !r) {
                        ZELUtil::inputable = true;
                        return;
                    }
                    u->keepSecrets(*r);
                    u->startGame(email, name);
                });
            });
            return;
        }
        // The lock has to be off before the message closes, because guestSignIn() does nothing
        // while it is on.
        ZELUtil::inputable = true;
        if (phone.forgetEmails) phone.forgetEmails();
        PlatformServices::logEvent("forceGuest");
        g->showSignInChoices();
        g->message("forceGuest", [self, name] {
            // The name already typed goes along, so a new guest finds it filled in on the name
            // form.
            if (GameStart* t = self.get()) t->guestSignIn(true, name);
        });
    });
}

// Takes the address typed in the e-mail form. It is trimmed and put in lower case, then needs an
// '@' and a '.' somewhere; that is a quick filter, and the real verdict is the server's.
void GameStart::submitEmail(std::string_view email) {
    if (!ZELUtil::inputable) return;
    // Kept in a member because the answer arrives later and the address the server checked is the
    // one to store then.
    pendingEmail = trimmed(email);
    std::transform(pendingEmail.begin(), pendingEmail.end(), pendingEmail.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (pendingEmail.empty() || pendingEmail.find('@') == std::string::npos || pendingEmail.find('.') == std::string::npos) {
        message("pleaseEnterEmail");
        return;
    }
    UnAuthedNetwork* c = unAuthedNetwork.get();
    if (!c) return;
    ZELUtil::inputable = false;
    engine::Ref<GameStart> self(this);
    c->validateEmail(pendingEmail, [self](bool, const gs::Object* answer) {
        GameStart* g = self.get();
        ZELUtil::inputable = true;
        if (!g || !answer) return;
        if (!answer->getBool("status").value_or(false)) {
            g->message("pleaseEnterEmail");
            return;
        }
        // The verified address joins the phone's accounts and makes e-mail the preferred sign-in.
        PlatformServices::setVerifiedEmail(g->pendingEmail);
        // The form is found by its object name and closed before the account list comes up.
        // setVerifiedEmail() has already run by then, so showAccountChoice() reads the accounts
        // with the new address in place.
        if (engine::GameObject* formObject = g->engine().find("EnterEmailForm")) {
            if (auto* form = formObject->getComponent<EnterEmailForm>()) form->closeAndReOpenPreviousUI();
        }
        g->showAccountChoice();
    });
}

// Every successful sign-in in this class ends here. When the hook is set it replaces enterGame()
// and is given the screen, the address and the name.
void GameStart::startGame(const std::string& email, const std::string& name) {
    if (startGameHook) return startGameHook(*this, email, name);
    enterGame(email, name);
}

} // namespace game
