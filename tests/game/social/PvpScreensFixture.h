/*
 * Sets up screens that involve several players and gives tests short ways to drive and read them.
 * State goes directly into the server's store, further players join the room through hubs of their
 * own, and the screens are then read back as message keys, list rows and label texts. The reading
 * helpers step the engine first so that boxes just opened or closed are settled. Counting requests
 * starts with a round trip to the server, so a count of zero means that nothing was sent.
 */
#pragma once
// Screens between players on the stand-in server: alice plays here, bob (and carl when needed) are other
// clients whose records the server keeps.

#include "TwoPlayersFixture.h"

#include "net/GameStart.h"
#include "items/ItemClasses.h"
#include "ui/ConfirmationUI.h"
#include "ui/GenericListUI.h"
#include "ui/LabelListItem.h"
#include "ui/MessageUI.h"
#include "ui/ZELText.h"

#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/GameServer.h"
#include "gameserver_server/Store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <ui/Controls.h>

namespace socialtest {

class PvpScreens : public TwoPlayers {
protected:
    void SetUp() override {
        TwoPlayers::SetUp();
        game::registerItemTypes();
        player->nickName = "alice";
    }
    // Logs in and joins the room before returning, so the new player can be used at once.
    // isNetworkMode is static and shared by all hubs, and is true afterwards whatever the login
    // did to it.
    game::NetworkCore& third(const std::string& name) {
        game::NetworkCore& hub = addHub(name + "Hub", name);
        logIn(hub, true);
        joinRoom(hub, "BD_HomeBase", true);
        game::NetworkCore::isNetworkMode = true;
        return hub;
    }
    void frames(int n = 3) {
        for (int i = 0; i < n; ++i) engine.step(0.02);
    }
    void saveState(const std::string& user, const nlohmann::json& state) {
        const std::string text = state.dump();
        server->store().put("state", user, gs::Bytes(text.begin(), text.end()));
    }
    // Null when there is no ZELUtil instance, which lets topList() pass the result on to its cast.
    game::AbstractUI* current() {
        game::ZELUtil* util = game::ZELUtil::getInstance();
        return util ? util->getCurrentActiveUI() : nullptr;
    }
    game::GenericListUI* topList() { return dynamic_cast<game::GenericListUI*>(current()); }
    // The keys of the message boxes open now (questions left out).
    std::string shownMessages() {
        frames();
        std::string out;
        for (auto* box : engine.findObjectsOfType<game::MessageUI>())
            if (!engine::isExactly<game::ConfirmationUI>(box))
                for (const auto& m : box->messages) out += m + "|";
        return out;
    }
    std::string questions() {
        frames();
        std::string out;
        for (auto* box : engine.findObjectsOfType<game::ConfirmationUI>())
            for (const auto& m : box->messages) out += m + "|";
        return out;
    }
    void closeMessages() {
        for (auto* box : engine.findObjectsOfType<game::MessageUI>()) box->close();
        frames();
    }
    // Sixty frames of 0.02 are 1.2 seconds, enough to get past the delay. The same answer goes to
    // all the questions found open.
    void answer(bool yes) {
        frames(60);  // a box takes its buttons after a second
        for (auto* box : engine.findObjectsOfType<game::ConfirmationUI>()) {
            if (yes) box->clickedOK();
            else box->clickedNo();
        }
        frames();
    }
    // Gives null both for an index past the end and for a row of another type, so a test should
    // check the pointer before using it.
    template <class Row>
    static Row* rowAt(game::GenericListUI* list, std::size_t i) {
        auto rows = list->rows();
        return i < rows.size() ? dynamic_cast<Row*>(rows[i]) : nullptr;
    }
    static std::string textOf(const engine::Ref<game::ZELText>& t) { return t ? t->text() : "<none>"; }
    std::size_t received(std::int16_t code) {
        flushToServer();
        return server->received(code).size();
    }
    void flushToServer() {
        // A round trip through the server: what was sent before it has arrived.
        testsupport::CallbackLog log;
        alice->checkUserNameCaseInsensitive("bob", log.callback());
        pumpUntil([&] { return !log.calls.empty(); });
    }
};

} // namespace socialtest
