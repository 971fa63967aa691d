#pragma once
// Hubs in a room on the stand-in server, fed server messages one at a time.

#include "testsupport/HubOnLoopback.h"

#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

#include <functional>
#include <string>
#include <string_view>

namespace dispatch_test {

class RoomHubFixture : public testsupport::HubOnLoopback {
protected:
    // The hub "<name>Hub" with its player "<name>Player", logged in and in the room "hall", listening for
    // server messages as the real connection does. `dress` adds components to the player's object first.
    template <class Hub = game::NetworkCore>
    Hub& connectRoomHub(const std::string& name, const std::function<void(engine::GameObject&)>& dress = {}) {
        auto& hub = addHub<Hub>(name + "Hub", name);
        engine::GameObject& object = engine.createObject(name + "Player");
        if (dress) dress(object);
        auto& player = object.addComponent<game::PlayerAttackComponent>();
        player.nickName = name;
        hub.player = engine::Ref<game::PlayerAttackComponent>(&player);
        enterHall(hub);
        return hub;
    }

    // Logged in and in the room "hall", listening for server messages and the tests' marker.
    void enterHall(game::NetworkCore& hub) {
        logIn(hub);
        gs::Client& client = *hub.client;
        client.removeAllEventListeners();
        joinRoom(hub, "hall", false);
        pumpFor(std::chrono::milliseconds(100));  // a refusal or echo of the join, before the rows listen
        client.removeAllEventListeners();
        game::NetworkCore* h = &hub;
        client.addEventListener(gs::EventKind::ExtensionResponse, [h](const gs::Event& e) { h->onExtensionResponse(e); });
        hub.installServerMessageHandlers();
        hub.setMessageHandler(MARKER_CODE, [this](const gs::Object&) { ++markers; });
    }

    // A code no row uses: the tests' own marker, handled after everything pushed before it.
    static constexpr std::int16_t MARKER_CODE = 31990;

    // The local player as the game makes it: the object "Player" carrying the fighter and its hub, found and
    // cached by the utility service, logged in and in the room "hall", listening for server messages.
    game::NetworkCore& connectLocalPlayer(const std::string& name) {
        engine.createObject("CharacterRoot");  // present already: the utility service makes no other player
        engine::GameObject& object = engine.createObject("Player");
        auto& player = object.addComponent<game::PlayerAttackComponent>();
        auto& hub = object.addComponent<game::NetworkCore>();
        hubObjects.emplace_back(&hub);
        hub.playerName = name;
        player.nickName = name;
        hub.player = engine::Ref<game::PlayerAttackComponent>(&player);
        EXPECT_EQ(game::ZELUtil::getPlayer(), &player);
        enterHall(hub);
        return hub;
    }

    // Pushes the message, then a marker row, and waits for the marker: whatever the message did is done.
    void pushAndSettle(const std::string& user, const gs::Object& message) {
        const int before = markers;
        server->pushMessage(user, message);
        gs::Object marker;
        marker.putShort("a", MARKER_CODE);
        server->pushMessage(user, marker);
        ASSERT_TRUE(pumpUntil([&] { return markers > before; }));
    }

    // The same for the hub "aliceHub", the one most tests drive.
    void push(const gs::Object& message) { pushAndSettle("alice", message); }

    // A message with its code and, unless empty, the sender's name.
    static gs::Object msg(std::int16_t code, std::string sender = "bob") {
        gs::Object o;
        o.putShort("a", code);
        if (!sender.empty()) o.putText("playerName", sender);
        return o;
    }

    int markers = 0;
};

} // namespace dispatch_test
