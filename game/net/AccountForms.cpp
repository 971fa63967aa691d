/*
 * Runs the account forms for user name, e-mail, entering a password and creating one. Button
 * messages reach each form's `onMessage` by name and are passed to its handlers. The first two
 * forms hand their input to the `GameStart` on the main camera, while the password forms send
 * requests over the connection given by `setAccount`, which must come first. Those requests finish
 * in callbacks that check whether the form still exists, and both password forms settle a success
 * through `keepPasswordFormResult`.
 */
#include "net/AccountForms.h"

#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Schema.h"
#include "net/GameStart.h"
#include "net/UnAuthedNetwork.h"
#include "ui/Controls.h"

#include <cctype>

namespace game {

namespace {
// Text of blanks alone gives an empty string. For "  ab " the bounds end at 2 and 4, so two
// characters are kept. The casts matter because `std::isspace` is undefined for negative char
// values.
std::string trimmed(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return std::string(text.substr(b, e - b));
}

// Null when there is no such camera or it has no `GameStart`; callers must check.
GameStart* findGameStart() {
    engine::GameObject* camera = engine::Engine::current().find("Main Camera");
    return camera ? camera->getComponent<GameStart>() : nullptr;
}

ui::InputField* findInput(std::string_view name) {
    engine::GameObject* go = engine::Engine::current().find(name);
    return go ? go->getComponent<ui::InputField>() : nullptr;
}

// A missing answer or an answer without a status counts as a refusal, so callers may use the
// answer freely once this is true.
bool statusOf(const gs::Object* answer) { return answer && answer->getBool("status").value_or(false); }

// The typed password stays in locked memory for this run's state download only; the protected store keeps
// what the server issues ("pw"), and a token the form just replaced or outdid is dropped.
void keepPasswordFormResult(const gs::Object& answer, const std::string& typed) {
    engine::ProtectedStore& secrets = UnAuthedNetwork::secrets();
    // An issued value replaces the typed password; without one, the old token goes and the typed
    // password stands in. Each branch clears the other's place, so a stale credential cannot
    // remain beside the new one.
    if (const std::string* issued = answer.getText("pw"); issued && !issued->empty()) {
        secrets.put(UnAuthedNetwork::SESSION_TOKEN_SLOT, *issued);
        NetworkCore::clearSignInPassword();
        return;
    }
    secrets.erase(UnAuthedNetwork::SESSION_TOKEN_SLOT);
    NetworkCore::setSignInPassword(typed);
}

template <class T>
T* openForm() {
    // Registration comes before the lookup, which may have to create the form.
    forms::registerTypes();
    return ZELUtil::findOrCreate<T>();
}
} // namespace

namespace forms {
void showMessage(std::string_view key) {
    // A hook, when set, takes the message over completely and the normal display is skipped.
    if (showMessageHook) return showMessageHook(key);
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage(std::string(key), true);
}

void registerTypes() {
    // The static initialiser runs once however often forms are opened, so the types are not added
    // twice.
    static const bool done = [] {
        engine::ComponentTypes::add<EnterUserNameForm>("EnterUserNameForm");
        engine::ComponentTypes::add<EnterEmailForm>("EnterEmailForm");
        engine::ComponentTypes::add<EnterPasswordForm>("EnterPasswordForm");
        engine::ComponentTypes::add<CreatePasswordForm>("CreatePasswordForm");
        return true;
    }();
    (void)done;
}

// The preferred field wins even when its text is empty; the lookup by name is only for an unset or
// vanished one. With no field at all the result is an empty string, which callers cannot tell from
// empty input.
std::string inputText(std::string_view objectName, const engine::Ref<ui::InputField>& preferred) {
    if (ui::InputField* input = preferred.get()) return input->text();
    ui::InputField* input = findInput(objectName);
    return input ? input->text() : std::string();
}
} // namespace forms

// ---- user name

EnterUserNameForm* EnterUserNameForm::open() { return openForm<EnterUserNameForm>(); }

void EnterUserNameForm::start() {
    gameStart = findGameStart();
    // A field assigned beforehand is kept. The stored name is then written into it, so a name set
    // before start appears ready for editing.
    if (!userNameInput) userNameInput = findInput("UserNameInput");
    if (ui::InputField* input = userNameInput.get()) input->setText(userName);
}

void EnterUserNameForm::onSubmitClicked() {
    if (!ZELUtil::inputable) return;
    userName = trimmed(forms::inputText("UserNameInput", userNameInput));
    // A returned problem is the message to show; the form stays open for another try.
    if (auto problem = GameStart::userNameProblem(userName)) {
        forms::showMessage(*problem);
        return;
    }
    GameStart* g = gameStart.get();
    // The start screen may have been absent at start or gone since, so it is looked up once more
    // before giving up.
    if (!g) g = findGameStart();
    if (!g) {
        engine::Log::warning("user-name form without a start screen");
        return;
    }
    // The start screen checks the name, starts push messaging and signs the new account in under the id.
    g->signInNewAccount(id, userName);
}

void EnterUserNameForm::onClose() {
    if (ZELUtil::inputable) closeAndReOpenPreviousUI();
}

bool EnterUserNameForm::onMessage(std::string_view message, const engine::MessageArg&) {
    // The comma runs the handler and then yields true, marking the message as handled; unknown
    // names yield false.
    if (message == "onSubmitClicked") return onSubmitClicked(), true;
    if (message == "onClose") return onClose(), true;
    return false;
}

// ---- e-mail

EnterEmailForm* EnterEmailForm::open() { return openForm<EnterEmailForm>(); }

// Each awakening sets the guest press count back to 0 and turns input on, which `onClose`
// requires.
void EnterEmailForm::awake() {
    guestPresses = 0;
    AbstractUI::awake();
    ZELUtil::inputable = true;
    gameStart = findGameStart();
    if (!emailInput) emailInput = findInput("EmailInput");
}

void EnterEmailForm::onSubmitEmailClicked() {
    email = forms::inputText("EmailInput", emailInput);
    // The entered text is kept in `email` even when there is no start screen to submit it to.
    if (GameStart* g = gameStart.get()) g->submitEmail(email);
}

void EnterEmailForm::doGuestSignIn() {
    // The first press after opening only arms the button, against a stray tap.
    if (guestPresses == 0) {
        guestPresses = 1;
        return;
    }
    // Reached from the second press on, as only `awake` resets the count.
    if (GameStart* g = gameStart.get()) g->doGuestSignIn();
}

void EnterEmailForm::onClose() {
    if (ZELUtil::inputable) closeAndReOpenPreviousUI();
}

bool EnterEmailForm::onMessage(std::string_view message, const engine::MessageArg&) {
    if (message == "onSubmitEmailClicked") return onSubmitEmailClicked(), true;
    if (message == "doGuestSignIn") return doGuestSignIn(), true;
    if (message == "onClose") return onClose(), true;
    return false;
}

// ---- password

EnterPasswordForm* EnterPasswordForm::open() { return openForm<EnterPasswordForm>(); }

// Until a connection is set, both buttons of this form do nothing.
void EnterPasswordForm::setAccount(UnAuthedNetwork* c, std::string user, std::string mail) {
    connection = c;
    userId = std::move(user);
    email = std::move(mail);
}

void EnterPasswordForm::onChoosePasswordClicked() {
    UnAuthedNetwork* c = connection.get();
    if (!c) return;
    // Trimmed just as in `CreatePasswordForm`, so stray spaces around a password make no
    // difference between creating and entering it.
    const std::string password = trimmed(forms::inputText("PasswordInput"));
    setInputable(false);
    // The answer may come after the form is gone; the reference lets the callback notice this and
    // stop.
    engine::Ref<EnterPasswordForm> self(this);
    c->checkPassword(userId, password, [self, password](bool, const gs::Object* answer) {
        EnterPasswordForm* f = self.get();
        if (!f) return;
        f->setInputable(true);
        // The callback's own flag is ignored: the answer's status alone decides, and a refusal
        // leaves the form open for another try.
        if (!statusOf(answer)) {
            forms::showMessage("wrongPassword");
            return;
        }
        // Stored before closing, so the credentials are in place when the previous screen returns.
        keepPasswordFormResult(*answer, password);
        f->closeAndReOpenPreviousUI();
    });
}

void EnterPasswordForm::onForgotPasswordClicked() {
    UnAuthedNetwork* c = connection.get();
    if (!c) return;
    setInputable(false);
    engine::Ref<EnterPasswordForm> self(this);
    c->forgotPassword(email, [self](bool, const gs::Object* answer) {
        EnterPasswordForm* f = self.get();
        if (!f) return;
        f->setInputable(true);
        // On success the form stays open, so the e-mailed password can be typed in here.
        if (statusOf(answer)) forms::showMessage("passwordEmailed");
        else f->closeAndReOpenPreviousUI();
    });
}

bool EnterPasswordForm::onMessage(std::string_view message, const engine::MessageArg&) {
    if (message == "onChoosePasswordClicked") return onChoosePasswordClicked(), true;
    if (message == "onForgotPasswordClicked") return onForgotPasswordClicked(), true;
    return false;
}

// ---- password creation

CreatePasswordForm* CreatePasswordForm::open() { return openForm<CreatePasswordForm>(); }

void CreatePasswordForm::setAccount(UnAuthedNetwork* c, std::string user) {
    connection = c;
    userId = std::move(user);
}

void CreatePasswordForm::onChoosePasswordClicked() {
    const std::string password = trimmed(forms::inputText("PasswordInput"));
    // Checked before the connection is looked at, so unsuitable text gets its message without any
    // request being sent.
    if (password.empty() || !ZELUtil::isAllowedText(password)) {
        forms::showMessage("alphaNumOnly");
        return;
    }
    UnAuthedNetwork* c = connection.get();
    if (!c) return;
    // Input stays off while the request runs, which keeps a second click from sending another; the
    // answer turns it on again.
    setInputable(false);
    engine::Ref<CreatePasswordForm> self(this);
    c->createPassword(userId, password, [self, password](bool, const gs::Object* answer) {
        CreatePasswordForm* f = self.get();
        if (!f) return;
        f->setInputable(true);
        if (!statusOf(answer)) {
            forms::showMessage("choosePassword");
            return;
        }
        // The same settlement as after entering a password, so a new account continues with the
        // issued token or the typed password.
        keepPasswordFormResult(*answer, password);
        f->closeAndReOpenPreviousUI();
    });
}

bool CreatePasswordForm::onMessage(std::string_view message, const engine::MessageArg&) {
    if (message == "onChoosePasswordClicked") return onChoosePasswordClicked(), true;
    return false;
}

} // namespace game
