#pragma once
// The four small screens that complete a sign-in: choosing a user name, typing an e-mail address, giving
// the account's password (or having it mailed) and choosing one. Their requests go over the pre-login
// connection.

#include "ui/AbstractUI.h"

#include "engine/Ref.h"

#include <string>
#include <string_view>

namespace ui {
class InputField;
}

namespace game {

class GameStart;
class UnAuthedNetwork;

class EnterUserNameForm : public AbstractUI {
public:
    static inline std::string userName;
    static inline std::string id;

    engine::Ref<GameStart> gameStart;
    engine::Ref<ui::InputField> userNameInput;

    static EnterUserNameForm* open();
    void start() override;
    void onSubmitClicked();
    void onClose();
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<EnterUserNameForm>& s) { describeScreen(s); }
};

class EnterEmailForm : public AbstractUI {
public:
    static inline std::string email;

    engine::Ref<GameStart> gameStart;
    engine::Ref<ui::InputField> emailInput;
    int guestPresses = 0;

    static EnterEmailForm* open();
    void awake() override;
    void onSubmitEmailClicked();
    void doGuestSignIn();
    void onClose();
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<EnterEmailForm>& s) { describeScreen(s); }
};

class EnterPasswordForm : public AbstractUI {
public:
    engine::Ref<UnAuthedNetwork> connection;
    std::string userId;
    std::string email;

    static EnterPasswordForm* open();
    void setAccount(UnAuthedNetwork* c, std::string user, std::string mail);
    void onChoosePasswordClicked();
    void onForgotPasswordClicked();
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<EnterPasswordForm>& s) { describeScreen(s); }
};

class CreatePasswordForm : public AbstractUI {
public:
    engine::Ref<UnAuthedNetwork> connection;
    std::string userId;

    static CreatePasswordForm* open();
    void setAccount(UnAuthedNetwork* c, std::string user);
    void onChoosePasswordClicked();
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<CreatePasswordForm>& s) { describeScreen(s); }
};

namespace forms {
// Where the forms show their message keys; unset, the utility service's blocking message.
inline std::function<void(std::string_view key)> showMessageHook;
void showMessage(std::string_view key);
// Registers the form types for their templates (once).
void registerTypes();
// The text of the scene's input of that name, empty when there is none.
std::string inputText(std::string_view objectName, const engine::Ref<ui::InputField>& preferred = {});
} // namespace forms

} // namespace game
