/*
 * Runs the start screen without a player: hooks set on GameStart in SetUp write each message,
 * confirmation, opened form and game entry into vectors and keep the button callbacks, which a
 * test calls to press a button. openStartScreen builds the widgets and then the screen, and
 * waitFor moves game time and network on until a condition holds. The hooks are static and point
 * at the fixture, so TearDown clears them once the screen is destroyed.
 */
#pragma once
// The start screen on its scene objects, with its popups, the user-name form and entering the game taken
// by the test, against the stand-in server's account handlers.

#include "SignInFixture.h"

#include "gameserver_server/AccountHandlers.h"
#include "ui/Controls.h"

namespace signin_test {

using game::GameStart;

class SignInFlow : public SignInFixture {
protected:
    SignInFlow() {
        // Assigned in the constructor, so it is in place before SetUp runs; a derived fixture may
        // assign its own in its constructor.
        beforeStart = [](servers::game::GameServer& s) {
            servers::game::AccountOptions options;
            options.verifyGameServiceToken = [](std::string_view id, std::string_view token) {
                return token == "platform-token-for-" + std::string(id);
            };
            servers::game::registerAccountHandlers(s, options);
        };
    }
    void SetUp() override {
        SignInFixture::SetUp();
        UnAuthedNetwork::portOverride = server->port();
        game::ZELUtil::inputable = true;
        GameStart::isOldGuest = false;
        GameStart::phone = {};
        game::PlatformServices::pushToken = "push";
        GameStart::showMessageHook = [this](std::string_view key, std::function<void()> onClose) {
            popups.emplace_back(key);
            closePopup = std::move(onClose);
        };
        GameStart::showConfirmationHook = [this](std::string_view key, std::function<void()> yes, std::function<void()> no) {
            popups.emplace_back(key);
            yesAction = std::move(yes);
            noAction = std::move(no);
        };
        GameStart::startGameHook = [this](GameStart&, const std::string& email, const std::string& name) {
            entered.emplace_back(email, name);
        };
        GameStart::openUserNameForm = [this](GameStart& screen, const std::string& name, const std::string& id) {
            formOpened.emplace_back(name, id);
            // With no name chosen the form is only recorded and no account is requested.
            if (!nameToChoose.empty()) screen.signInNewAccount(id, nameToChoose);
        };
    }
    void TearDown() override {
        // Tests that destroy the screen themselves set screenObject to null, which keeps it from
        // being destroyed twice here.
        if (screenObject) engine.destroyImmediate(screenObject);
        screenObject = nullptr;
        GameStart::showMessageHook = nullptr;
        GameStart::showConfirmationHook = nullptr;
        GameStart::startGameHook = nullptr;
        GameStart::openUserNameForm = nullptr;
        GameStart::phone = {};
        UnAuthedNetwork::portOverride.reset();
        SignInFixture::TearDown();
    }

    // The start scene's widgets and the screen, run until the sign-in choices show.
    GameStart& openStartScreen(bool waitForChoices = true) {
        for (const char* name : {"LikeButtons", "gpgLoginButton", "GuestButton", "emailLoginButton", "backButton",
                                 "LoginWindow", "DeathMatchButton", "MoreButton", "NewsSection"})
            engine.createObject(name);
        accountList = &engine.createObject("AccountPopupList").addComponent<ui::Dropdown>();
        nameInput = &engine.createObject("UserNameInput").addComponent<ui::InputField>();
        screenObject = &engine.createObject("Main Camera");
        screen = &screenObject->addComponent<GameStart>();
        engine.step(0);
        // EXPECT, because ASSERT cannot be used in a function that returns a value; the screen is
        // returned even if the choices did not show.
        if (waitForChoices) EXPECT_TRUE(settle([&] { return choicesShown(); }, 8000ms));
        return *screen;
    }
    bool choicesShown() const {
        engine::GameObject* guest = screen ? screen->guestButton.get() : nullptr;
        return guest && guest->activeSelf();
    }
    // Game time for the one-second waits of the screen, then the network.
    void waitFor(const std::function<bool()>& done) {
        // At most 40 rounds of 0.25 s, so 10 s of game time, each with up to 150 ms for the
        // network.
        for (int i = 0; i < 40 && !done(); ++i) {
            advance(0.25);
            settle(done, 150ms);
        }
        ASSERT_TRUE(done());
    }
    std::optional<std::string> secret(std::string_view slot) { return UnAuthedNetwork::secrets().get(slot); }

    engine::GameObject* screenObject = nullptr;
    GameStart* screen = nullptr;
    ui::Dropdown* accountList = nullptr;
    ui::InputField* nameInput = nullptr;
    std::vector<std::string> popups;
    // Only the callbacks of the latest popup are kept; a new one of the same kind replaces them.
    std::function<void()> closePopup, yesAction, noAction;
    // entered holds email and name, formOpened holds name and id.
    std::vector<std::pair<std::string, std::string>> entered, formOpened;
    std::string nameToChoose;
};

} // namespace signin_test
