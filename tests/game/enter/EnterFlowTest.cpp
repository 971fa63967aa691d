// Entering the game and the account forms over the pre-login connection against the stand-in server.
#include "EnterFixture.h"

#include "actors/NPCPool.h"

namespace {

using namespace enter_test;
using namespace signin_test;

// An answer with nullUser set ends the entry after the first request. The player is sent back to
// the MainMenu scene and no saved state is asked for.
TEST_F(EnterFixture, UnknownUserGoesBackToTheStartScene) {
    GameStart& g = startScreen();
    gs::Object answer;
    answer.putBool("nullUser", true);
    answerWith(ACTION_GET_USER_DB_DATA, answer);
    g.startGame("a@b.c", "Nobody123");
    ASSERT_TRUE(settle([&] { return !levelsLoaded.empty(); }));
    EXPECT_EQ(levelsLoaded, std::vector<std::string>{"MainMenu"});
    // getText gives a null pointer when the key is absent, so the ternary compares an empty text
    // in that case instead of dereferencing it.
    EXPECT_EQ(server->received(ACTION_GET_USER_DB_DATA).front().getText("userName") ? *server->received(ACTION_GET_USER_DB_DATA).front().getText("userName") : "", "Nobody123");
    // Had the entry gone on after the unknown user, a state request would be recorded here.
    EXPECT_TRUE(server->received(ACTION_LOAD_STATE).empty());
}

// The server takes the request but stays silent, so the time-out has to come from game time moved
// by the test. A second request shows that the entry really starts over and does not just report
// the time-out.
TEST_F(EnterFixture, UserDataTimeOutStartsAgainWithTimedOut) {
    GameStart& g = startScreen();
    neverAnswer(ACTION_GET_USER_DB_DATA);
    g.startGame("a@b.c", "Slowpoke1");
    // The first request must have arrived before game time moves, so that the loop below measures
    // the wait for its answer.
    ASSERT_TRUE(settle([&] { return server->received(ACTION_GET_USER_DB_DATA).size() == 1; }));
    // The loop stops at the first "timedOut" message, and 200 rounds bound it if the message never
    // comes.
    for (int i = 0; i < 200 && count("timedOut") == 0; ++i) advance(1);
    EXPECT_GE(count("timedOut"), 1);
    EXPECT_TRUE(settle([&] { return server->received(ACTION_GET_USER_DB_DATA).size() >= 2; }));
}

// One start screen goes through four state answers in turn. The status number picks the form: 3
// asks for the email, 2 for the existing password, 1 for a new password, and 7 stands for a status
// without a form.
TEST_F(EnterFixture, PasswordStatusesOpenTheirForms) {
    struct Case {
        int status;
        const char* form;  // none: no form opens
    };
    const Case cases[] = {{3, "EnterEmailForm"}, {2, "EnterPasswordForm"}, {1, "CreatePasswordForm"}, {7, nullptr}};
    GameStart& g = startScreen();
    // The token is stored before the first start because the state request reads its password from
    // this slot, which is checked after the loop.
    UnAuthedNetwork::secrets().put(UnAuthedNetwork::SESSION_TOKEN_SLOT, "s3cret-pw-XYZ");
    answerWith(ACTION_GET_USER_DB_DATA, withText("adminLevel", "0"));
    // The server's list of requests keeps growing over the cases. Remembering its size lets the
    // wait below notice this round's request rather than an earlier one.
    std::size_t loads = 0;
    for (const Case& c : cases) {
        gs::Object status;
        status.putInt("status", c.status);
        answerWith(ACTION_LOAD_STATE, status);
        game::ZELUtil::inputable = true;
        g.startGame("mail@example.org", "Resident9");
        ASSERT_TRUE(settle([&] { return server->received(ACTION_LOAD_STATE).size() > loads; })) << c.status;
        loads = server->received(ACTION_LOAD_STATE).size();
        // Input must be on again after every status, including 7, where no form opens to give the
        // player something to do.
        ASSERT_TRUE(settle([&] { return game::ZELUtil::inputable; })) << c.status;
        // A frame of zero length lets pending engine work run without moving game time, before the
        // forms are looked up by name.
        engine.step(0);
        // All three names are looked up for each status, so a wrong form fails the case as much as
        // a missing one. For status 7 none of them may exist.
        for (const char* name : {"EnterEmailForm", "EnterPasswordForm", "CreatePasswordForm"}) {
            engine::GameObject* form = engine.find(name);
            EXPECT_EQ(form != nullptr, c.form && std::string(c.form) == name) << c.status << " " << name;
            // The form is removed at once, as otherwise the next case would find it by name and
            // count it as its own.
            if (form) engine.destroyImmediate(form);
        }
    }
    // The messages pile up over the loop, so four starts must leave at least four of these.
    EXPECT_GE(count("Logging in..."), 4);

    // The state request carries the stored device identifier and the password, read from the protected store.
    const gs::Object request = server->received(ACTION_LOAD_STATE).front();
    ASSERT_NE(request.getText("did"), nullptr);
    EXPECT_EQ(*request.getText("did"), "dev-1234");
    ASSERT_NE(request.getText("password"), nullptr);
    EXPECT_EQ(*request.getText("password"), "s3cret-pw-XYZ");
    EXPECT_EQ(UnAuthedNetwork::secrets().get(game::DEVICE_ID_SLOT), std::optional<std::string>("dev-1234"));
    // The password may leave the protected store in the request alone. Neither of these preference
    // keys may exist, and the log may not contain its text.
    EXPECT_FALSE(engine.prefs().hasKey("gfxBitMap"));
    EXPECT_FALSE(engine.prefs().hasKey("password"));
    EXPECT_FALSE(log.contains("s3cret-pw-XYZ"));
}

// Status 2 must hand the account on to the form: the user name and email given to startGame, and
// the connection they were sent over.
TEST_F(EnterFixture, PasswordFormGetsTheAccountOfStatusTwo) {
    GameStart& g = startScreen();
    answerWith(ACTION_GET_USER_DB_DATA, withText("adminLevel", "0"));
    gs::Object status;
    status.putInt("status", 2);
    answerWith(ACTION_LOAD_STATE, status);
    g.startGame("mail@example.org", "Resident9");
    ASSERT_TRUE(settle([&] { return engine.find("EnterPasswordForm") != nullptr; }));
    auto* form = engine.find("EnterPasswordForm")->getComponent<EnterPasswordForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->userId, "Resident9");
    EXPECT_EQ(form->email, "mail@example.org");
    // This compares pointers, so the form has to use the very connection the fixture holds and not
    // open another one.
    EXPECT_EQ(form->connection.get(), connection);
}

// Each round plays a whole entry with a fresh connection and start screen, while the preferences
// live on from round to round. That is why the same name gets the intro in the first round and its
// suite in the second.
TEST_F(EnterFixture, LoadedStateEntersTheWorld) {
    struct Case {
        std::string state;
        bool skipRegistration;
        std::string expectedScene;
    };
    // The order of the first two cases matters, as they differ in nothing but what the first one
    // leaves behind in the preferences.
    const Case cases[] = {
        // A new name on this phone gets the intro once.
        {R"({"currentLevel":"ST_13a","currentSuiteId":"s-9"})", false, "CutScene001"},
        // The same name again resumes in its suite.
        {R"({"currentLevel":"ST_13a","currentSuiteId":"s-9"})", false, "ST_13a"},
        // A plain world scene resumes at the home base.
        {R"({"currentLevel":"Arena2","currentBuildingId":"b-1"})", true, "BD_Infirmary"},
    };
    game::RemoteContent::config = nlohmann::json::object();
    game::NPCPool::resetRun();
    for (const Case& c : cases) {
        levelsLoaded.clear();
        game::RemoteContent::bundleMap["subbundle"] = nullptr;  // loaded already
        GameStart::isSkipRegistration = c.skipRegistration;
        // Both flags are cleared in each round, so finding them true afterwards shows that this
        // entry set them.
        GameStart::enableNetworking = false;
        GameStart::resumeGame = false;
        // No credential is named, so the account gets the session token held at this moment, or
        // the empty text when none is held. The server compares it with what the client sends.
        savedAccount("Resident9", gs::Bytes(c.state.begin(), c.state.end()));
        server->store().put("noAds", "Resident9", gs::Bytes{1});
        answerWith(ACTION_GET_USER_DB_DATA, withText("adminLevel", "0"));
        // The connection of the previous round is destroyed and the pointer cleared, so that
        // startScreen has to log in anew.
        if (connection) {
            engine.destroyImmediate(&connection->gameObject());
            connection = nullptr;
        }
        // The old holder shares its name with the one made below, and would otherwise stay beside
        // it.
        if (engine::GameObject* old = engine.find("StartScreenHolder")) engine.destroyImmediate(old);
        // The static network state of the last round is reset after its objects are gone and
        // before the new connection is made.
        NetworkCore::resetRun();
        GameStart& g = startScreen();
        g.startGame("mail@example.org", "Resident9");
        // The state comes in pieces; game time moves between them.
        for (int i = 0; i < 200 && levelsLoaded.empty(); ++i) {
            settle([&] { return !levelsLoaded.empty(); }, 25ms);
            if (levelsLoaded.empty()) advance(0.1, 0.1);
        }
        ASSERT_FALSE(levelsLoaded.empty()) << c.state;
        // Comparing the whole list also proves that exactly one scene was loaded: the intro is not
        // followed by the suite within the same entry.
        EXPECT_EQ(levelsLoaded, std::vector<std::string>{c.expectedScene}) << c.state;
        EXPECT_EQ(GameStart::onlineMap, c.expectedScene);
        EXPECT_TRUE(GameStart::enableNetworking);
        EXPECT_TRUE(GameStart::resumeGame);
        EXPECT_NE(game::NPCPool::get(), nullptr);  // made before the world scene loads
        EXPECT_EQ(GameStart::loggedInID, "Resident9");
        EXPECT_EQ(GameStart::loggedInUserName, "Resident9");
        EXPECT_EQ(GameStart::loggedInEmail, "mail@example.org");
        EXPECT_EQ(engine.prefs().getString("nn"), "24");
        ASSERT_NE(GameStart::itemSerializer, nullptr);
        // The loaded state keeps the saved level even when another scene is entered. In the third
        // case it still says Arena2 while the scene is BD_Infirmary.
        EXPECT_EQ(GameStart::itemSerializer->getString("currentLevel"), nlohmann::json::parse(c.state)["currentLevel"]);
        EXPECT_EQ(game::InfirmaryInitializer::HOME_BASE_SCENE, "BD_Infirmary");
        EXPECT_TRUE(log.contains("load: " + nlohmann::json::parse(c.state)["currentLevel"].get<std::string>()));
        // The pre-login connection ends before the world loads.
        EXPECT_FALSE(NetworkCore::isLoggedIn);
    }
    // These are static and outlive the fixture, so they are put back for the tests that follow.
    GameStart::isSkipRegistration = false;
    game::RemoteContent::bundleMap.erase("subbundle");
}

// ---- forms

void typeInto(engine::Engine& e, std::string_view objectName, std::string text) {
    // A failed ASSERT returns from this helper alone, and the calling test runs on after it.
    engine::GameObject* go = e.find(objectName);
    ASSERT_NE(go, nullptr) << objectName;
    ASSERT_NE(go->getComponent<ui::InputField>(), nullptr);
    go->getComponent<ui::InputField>()->setText(std::move(text));
}

// Names that break a rule are stopped on the phone with one message each. A name that passes goes
// to the server, which may still report it as taken.
TEST_F(EnterFixture, UserNameRulesAndTheNameCheck) {
    GameStart& g = startScreen();
    g.gameObject().setName("Main Camera");  // where the form looks for the start screen
    EnterUserNameForm::id = "gp-77";
    EnterUserNameForm* form = EnterUserNameForm::open();
    ASSERT_NE(form, nullptr);
    engine.step(0);
    form->gameStart = &g;
    // "Six666" with 6 characters is too short while "Seven77" with 7 passes further down. A name
    // of 28 characters gets the same message as a blank one.
    const std::pair<std::string, const char*> rejected[] = {
        {"   ", "pleaseEnterUserName"},
        {"Six666", "userNameTooShort"},
        {std::string(28, 'a'), "pleaseEnterUserName"},
        {"Comma,Name", "alphaNumOnly"},
        {"Brack[etName", "alphaNumOnly"},
        {"Quote\"Name", "alphaNumOnly"},
    };
    for (const auto& [name, key] : rejected) {
        shown.clear();
        game::ZELUtil::inputable = true;
        typeInto(engine, "UserNameInput", name);
        form->onSubmitClicked();
        EXPECT_EQ(shown, std::vector<std::string>{key}) << name;
    }
    // Flushing first makes the check meaningful: a request still on its way would otherwise be
    // missed and the list look empty.
    flushToServer();
    EXPECT_TRUE(server->received(UnAuthedNetwork::ACTION_CHECK_USER_NAME).empty());

    gs::Object taken;
    taken.putBool("isNameUsed", true);
    answerWith(UnAuthedNetwork::ACTION_CHECK_USER_NAME, taken);
    shown.clear();
    game::ZELUtil::inputable = true;
    // The spaces around the name do not count. The 11 typed characters become the 7 of "Seven77",
    // which is what the form keeps and checks.
    typeInto(engine, "UserNameInput", "  Seven77  ");
    form->onSubmitClicked();
    EXPECT_EQ(EnterUserNameForm::userName, "Seven77");
    ASSERT_TRUE(settle([&] { return !shown.empty(); }));
    EXPECT_EQ(shown, std::vector<std::string>{"userNameTaken"});
    // After a refusal the player must be able to type another name, so input has to be back on.
    EXPECT_TRUE(game::ZELUtil::inputable);
    const auto sent = server->received(UnAuthedNetwork::ACTION_CHECK_USER_NAME);
    ASSERT_EQ(sent.size(), 1u);
}

// The first press is merely counted and the second starts the guest sign-in. An accidental tap
// therefore leads to no popup.
TEST_F(EnterFixture, EmailFormGuestButtonNeedsASecondPress) {
    GameStart& g = startScreen();
    EnterEmailForm* form = EnterEmailForm::open();
    ASSERT_NE(form, nullptr);
    form->gameStart = &g;
    GameStart::isOldGuest = false;
    EXPECT_TRUE(game::ZELUtil::inputable);
    form->doGuestSignIn();
    EXPECT_EQ(form->guestPresses, 1);
    // Game time moves on so that anything the first press might have started late would show up in
    // the two lists.
    advance(2);
    EXPECT_TRUE(confirmations.empty());
    EXPECT_TRUE(shown.empty());
    // The second press is the start screen's guest sign-in, which first warns about guest accounts.
    form->doGuestSignIn();
    advance(2);
    EXPECT_EQ(confirmations, std::vector<std::string>{"guestWarn"});
}

// The three blocks share one connection and one protected store, and run in order. The first
// leaves no token, the second ends with "server-issued-7", and the third relies on finding that
// token untouched.
TEST_F(EnterFixture, PasswordFormsAndTheProtectedStore) {
    UnAuthedNetwork& c = loggedInConnection();
    // Wrong password: message, form stays, nothing stored.
    gs::Object no;
    no.putBool("status", false);
    gs::Object yes;
    yes.putBool("status", true);
    {
        answerWith(UnAuthedNetwork::ACTION_CHECK_PASSWORD, no);
        EnterPasswordForm* form = EnterPasswordForm::open();
        ASSERT_NE(form, nullptr);
        form->setAccount(&c, "Resident9", "mail@example.org");
        typeInto(engine, "PasswordInput", "");
        form->onChoosePasswordClicked();
        // Input is off while the answer is awaited, which keeps a second press from sending the
        // password twice.
        EXPECT_FALSE(form->isInputable());
        ASSERT_TRUE(settle([&] { return !shown.empty(); }));
        EXPECT_EQ(shown, std::vector<std::string>{"wrongPassword"});
        EXPECT_TRUE(form->isInputable());
        // An empty password still goes to the server.
        const auto sent = server->received(UnAuthedNetwork::ACTION_CHECK_PASSWORD);
        ASSERT_EQ(sent.size(), 1u);
        ASSERT_NE(sent[0].getText("password"), nullptr);
        EXPECT_EQ(*sent[0].getText("password"), "");
        EXPECT_FALSE(UnAuthedNetwork::secrets().get(UnAuthedNetwork::SESSION_TOKEN_SLOT));

        // A failed forgotten-password request closes the form instead of showing a message.
        shown.clear();
        answerWith(UnAuthedNetwork::ACTION_FORGOT_PASSWORD, no);
        form->onForgotPasswordClicked();
        // The lookup by name comes first, so the form's own flag is read only while its object can
        // still be found.
        ASSERT_TRUE(settle([&] { return engine.find("EnterPasswordForm") == nullptr || form->closed; }));
        EXPECT_TRUE(shown.empty());
    }
    {
        answerWith(UnAuthedNetwork::ACTION_CHECK_PASSWORD, yes);
        EnterPasswordForm* form = EnterPasswordForm::open();
        ASSERT_NE(form, nullptr);
        form->setAccount(&c, "Resident9", "mail@example.org");
        typeInto(engine, "PasswordInput", "  right-one  ");
        // The form goes away on its own once the password is taken: only a handle may look at it after that.
        const engine::Ref<EnterPasswordForm> taken(form);
        form->onChoosePasswordClicked();
        form = nullptr;
        // What the server issues is kept; the typed password only in memory for this run.
        UnAuthedNetwork::secrets().put(UnAuthedNetwork::SESSION_TOKEN_SLOT, "stale-token");
        ASSERT_TRUE(settle([&] { return !taken || taken->closed; }));
        // A positive answer without a "pw" value removes the older token as well, since it no
        // longer belongs to this sign-in.
        EXPECT_FALSE(UnAuthedNetwork::secrets().get(UnAuthedNetwork::SESSION_TOKEN_SLOT));
        // The spaces around the typed password are cut off before it is kept in memory.
        EXPECT_EQ(game::NetworkCore::signInPassword(), "right-one");
        EXPECT_FALSE(engine.prefs().hasKey("password"));

        // An old form has to go first, because typeInto finds the input field by name and could
        // fill the wrong one.
        if (engine::GameObject* old = engine.find("EnterPasswordForm")) engine.destroyImmediate(old);
        gs::Object issued = yes;
        issued.putText("pw", "server-issued-7");
        answerWith(UnAuthedNetwork::ACTION_CHECK_PASSWORD, issued);
        EnterPasswordForm* again = EnterPasswordForm::open();
        again->setAccount(&c, "Resident9", "mail@example.org");
        typeInto(engine, "PasswordInput", "right-one");
        const engine::Ref<EnterPasswordForm> second(again);
        again->onChoosePasswordClicked();
        again = nullptr;
        ASSERT_TRUE(settle([&] { return !second || second->closed; }));
        // Now the answer carries a "pw" value. It goes into the protected store and the typed
        // password is dropped from memory, so just one of the two is held after either kind of
        // success.
        EXPECT_EQ(UnAuthedNetwork::secrets().get(UnAuthedNetwork::SESSION_TOKEN_SLOT), "server-issued-7");
        EXPECT_FALSE(game::NetworkCore::hasSignInPassword());
    }
    {
        engine::GameObject* old = engine.find("EnterPasswordForm");
        if (old) engine.destroyImmediate(old);
        CreatePasswordForm* form = CreatePasswordForm::open();
        ASSERT_NE(form, nullptr);
        form->setAccount(&c, "NewOwner1");
        shown.clear();
        // A password of nothing but spaces is refused on the phone, unlike the empty one in the
        // password form above, which is sent.
        typeInto(engine, "PasswordInput", "   ");
        form->onChoosePasswordClicked();
        EXPECT_EQ(shown, std::vector<std::string>{"alphaNumOnly"});
        flushToServer();
        EXPECT_TRUE(server->received(UnAuthedNetwork::ACTION_CREATE_PASSWORD).empty());

        shown.clear();
        answerWith(UnAuthedNetwork::ACTION_CREATE_PASSWORD, no);
        typeInto(engine, "PasswordInput", "Fresh123");
        form->onChoosePasswordClicked();
        ASSERT_TRUE(settle([&] { return !shown.empty(); }));
        EXPECT_EQ(shown, std::vector<std::string>{"choosePassword"});
        // A refused new password must leave the token from the previous block as it was.
        EXPECT_EQ(UnAuthedNetwork::secrets().get(UnAuthedNetwork::SESSION_TOKEN_SLOT), "server-issued-7");
    }
}

// "OutDoor" is replaced by the name getOutdoorSceneName gives, while another scene such as
// "ST_Tower" is taken over unchanged. Setting a map also turns networking on, and
// disableNetworking turns it off again.
TEST_F(EnterFixture, OnlineMapOfAnOutdoorSceneIsTheQualityOne) {
    GameStart::enableNetworking = false;
    GameStart::setOnlineMap("OutDoor");
    EXPECT_TRUE(GameStart::enableNetworking);
    EXPECT_EQ(GameStart::onlineMap, game::ZELUtil::getOutdoorSceneName());
    EXPECT_NE(GameStart::onlineMap, "OutDoor");
    GameStart::setOnlineMap("ST_Tower");
    EXPECT_EQ(GameStart::onlineMap, "ST_Tower");
    GameStart::disableNetworking();
    EXPECT_FALSE(GameStart::enableNetworking);
}

} // namespace
