// The account forms' paths that end well: a new user name signs the account in, a chosen password is kept,
// a forgotten password is mailed.
#include "EnterFixture.h"

#include "gameserver_server/AccountHandlers.h"

namespace {

using namespace enter_test;

// The stand-in server with its account records.
class EnterWithAccounts : public EnterFixture {
protected:
    EnterWithAccounts() {
        beforeStart = [](servers::game::GameServer& s) { servers::game::registerAccountHandlers(s); };
    }
};

TEST_F(EnterWithAccounts, FreeUserNameSignsTheNewAccountInUnderTheId) {
    std::vector<std::pair<std::string, std::string>> started;
    GameStart::startGameHook = [&](GameStart&, const std::string& email, const std::string& name) {
        started.emplace_back(email, name);
    };
    GameStart& g = startScreen();
    EnterUserNameForm::id = "dev-1234";
    EnterUserNameForm::userName = "";
    EnterUserNameForm* form = EnterUserNameForm::open();
    ASSERT_NE(form, nullptr);
    engine.step(0);
    form->gameStart = &g;  // the holder stays inactive, out of reach of a search by name
    game::ZELUtil::inputable = true;
    engine.find("UserNameInput")->getComponent<ui::InputField>()->setText(" Walker77 ");
    form->onSubmitClicked();
    EXPECT_FALSE(game::ZELUtil::inputable);
    // The id sign-in waits a second after the name check.
    ASSERT_TRUE(settle([&] { return !server->received(UnAuthedNetwork::ACTION_CHECK_USER_NAME).empty(); }));
    settle([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_TRUE(server->received(UnAuthedNetwork::ACTION_GPG_SIGNIN).empty());
    for (int i = 0; i < 40 && started.empty(); ++i) {
        advance(0.1, 0.1);
        settle([&] { return !started.empty(); }, std::chrono::milliseconds(25));
    }
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].second, "Walker77");
    const auto sent = server->received(UnAuthedNetwork::ACTION_GPG_SIGNIN);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*sent[0].getText("gpgId"), "dev-1234");
    EXPECT_EQ(*sent[0].getText("gamerName"), "Walker77");
    // The server's session token went to the protected store only.
    EXPECT_TRUE(UnAuthedNetwork::secrets().get(UnAuthedNetwork::SESSION_TOKEN_SLOT).has_value());
    EXPECT_FALSE(engine.prefs().hasKey("password"));
}

TEST_F(EnterFixture, ChosenPasswordIsKeptAndAForgottenOneMailed) {
    UnAuthedNetwork& c = loggedInConnection();
    gs::Object yes;
    yes.putBool("status", true);
    answerWith(UnAuthedNetwork::ACTION_CREATE_PASSWORD, yes);
    CreatePasswordForm* create = CreatePasswordForm::open();
    ASSERT_NE(create, nullptr);
    create->setAccount(&c, "NewOwner1");
    engine.find("PasswordInput")->getComponent<ui::InputField>()->setText("  Fresh123 ");
    // The form goes away on its own once the password is taken: only a handle may look at it after that.
    const engine::Ref<CreatePasswordForm> created(create);
    create->onChoosePasswordClicked();
    create = nullptr;
    ASSERT_TRUE(settle([&] { return !created || created->closed; }));
    // Never stored: the protected store holds only what the server issued, and it issued nothing here.
    EXPECT_FALSE(UnAuthedNetwork::secrets().get(UnAuthedNetwork::SESSION_TOKEN_SLOT));
    EXPECT_EQ(game::NetworkCore::signInPassword(), "Fresh123");
    EXPECT_EQ(game::NetworkCore::scrubCredentials("Fresh123").find("Fresh123"), std::string::npos);
    EXPECT_TRUE(!created || created->closed);
    game::NetworkCore::clearSignInPassword();
    engine.step(0);
    if (engine::GameObject* old = engine.find("CreatePasswordForm")) engine.destroyImmediate(old);

    answerWith(UnAuthedNetwork::ACTION_FORGOT_PASSWORD, yes);
    EnterPasswordForm* form = EnterPasswordForm::open();
    ASSERT_NE(form, nullptr);
    form->setAccount(&c, "Resident9", "mail@example.org");
    form->onForgotPasswordClicked();
    ASSERT_TRUE(settle([&] { return !shown.empty(); }));
    EXPECT_EQ(shown, std::vector<std::string>{"passwordEmailed"});
    EXPECT_FALSE(form->closed);
    EXPECT_TRUE(form->isInputable());
    const auto sent = server->received(UnAuthedNetwork::ACTION_FORGOT_PASSWORD);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*sent[0].getText("email"), "mail@example.org");
}

} // namespace
