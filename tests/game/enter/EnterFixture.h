#pragma once
// The start screen holding a logged-in pre-login connection against the stand-in server, with its popups
// recorded.
#include "../signin/SignInFixture.h"

#include <optional>

#include "engine/Prefs.h"
#include <nlohmann/json.hpp>
#include "ui/Controls.h"
#include "net/AccountForms.h"
#include "net/GameStartEnter.h"

namespace enter_test {

using namespace signin_test;
using game::CreatePasswordForm;
using game::EnterEmailForm;
using game::EnterPasswordForm;
using game::EnterUserNameForm;
using game::GameStart;

constexpr std::int16_t ACTION_GET_USER_DB_DATA = 321;
constexpr std::int16_t ACTION_LOAD_STATE = 205;

inline gs::Object withText(std::string_view key, std::string_view value) {
    gs::Object o;
    o.putText(key, value);
    return o;
}

class EnterFixture : public SignInFixture {
protected:
    void SetUp() override {
        SignInFixture::SetUp();
        game::forms::registerTypes();
        game::forms::showMessageHook = [this](std::string_view key) { shown.emplace_back(key); };
        // The start screen's own popups land in the same list.
        GameStart::showMessageHook = [this](std::string_view key, std::function<void()>) { shown.emplace_back(key); };
        GameStart::showConfirmationHook = [this](std::string_view key, std::function<void()>, std::function<void()>) {
            confirmations.emplace_back(key);
        };
        GameStart::startGameHook = nullptr;
        GameStart::openEmailForm = nullptr;
        GameStart::openUserNameForm = nullptr;
    }
    void TearDown() override {
        game::forms::showMessageHook = nullptr;
        GameStart::showMessageHook = nullptr;
        GameStart::showConfirmationHook = nullptr;
        SignInFixture::TearDown();
    }
    // An account with a saved state whose credential is what this device will send for it: its issued
    // token, else the empty text.
    // The account's credential is the held session token unless the test names another.
    void savedAccount(const std::string& name, gs::Bytes state, std::optional<std::string> credential = {}) {
        server->store().put("state", name, state);
        const auto held = game::UnAuthedNetwork::secrets().get(game::UnAuthedNetwork::SESSION_TOKEN_SLOT);
        ASSERT_TRUE(server->setAccountPassword(name, credential.value_or(held.value_or(""))));
    }
    // The start screen as a holder of the connection; its object stays inactive so the screen never runs.
    GameStart& startScreen() {
        UnAuthedNetwork& c = loggedInConnection();
        auto& object = engine.createObject("StartScreenHolder");
        object.setActive(false);
        GameStart& g = object.addComponent<GameStart>();
        g.unAuthedNetwork = &c;
        return g;
    }
    std::vector<std::string> shown;
    std::vector<std::string> confirmations;
};

} // namespace enter_test
