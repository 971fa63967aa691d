#pragma once
// A hub logged in and in a room on the stand-in game server on loopback, for the state, queued-message and
// settings tests.

#include "testsupport/HubOnLoopback.h"

#include "core/RemoteContent.h"
#include "items/ItemSerializer.h"

#include <algorithm>
#include <optional>
#include <string>

namespace state_test {

using game::NetworkCore;
using testsupport::CallbackLog;
using namespace std::chrono_literals;

class StateFixture : public testsupport::HubOnLoopback {
protected:
    void SetUp() override {
        HubOnLoopback::SetUp();
        waitLimit = 10000ms;
        NetworkCore::isLoggedIn = false;
        NetworkCore::isConnecting = false;
        NetworkCore::quitMessageSink = [this](std::string_view key) { quitMessages.emplace_back(key); };
        NetworkCore::clientTokens().erase("z");
        game::RemoteContent::config.reset();
        game::RemoteContent::isTrackingOn = true;
        startServer(serverConfig());
    }

    void TearDown() override {
        HubOnLoopback::TearDown();
        NetworkCore::quitMessageSink = nullptr;
        NetworkCore::clientTokens().erase("z");
        NetworkCore::isLoggedIn = false;
        game::RemoteContent::config.reset();
        game::RemoteContent::isTrackingOn = true;
    }

    void setChunkSize(int size) { game::RemoteContent::config = nlohmann::json{{"chunkSize", size}}; }

    // While an answer is awaited game time follows the wall clock, so no time-out runs out early; with nothing
    // outstanding it jumps half a second, over the pauses between pieces.
    double frameSeconds(std::chrono::duration<double> wall) override {
        const bool waiting = std::any_of(hubObjects.begin(), hubObjects.end(),
                                         [](auto& h) { return h && h->pendingRequestCount() > 0; });
        return waiting ? wall.count() : 0.5;
    }

    // A hub on its own object, logged in to the zone and joined to a room.
    NetworkCore& connectHub(const std::string& name) {
        NetworkCore& hub = addHub(name, name);
        logIn(hub);
        joinRoom(hub, "Lobby", false);
        return hub;
    }

    // The state the server keeps for the account, parsed; empty when none or not a record.
    game::ItemSerializer storedRecord(const std::string& account) {
        game::ItemSerializer record;
        if (auto stored = server->store().get("state", account))
            record.fromJson(std::string(stored->begin(), stored->end()));
        return record;
    }

    std::vector<std::string> quitMessages;
    // The session token a completed load handed over, if any.
    std::optional<gs::Bytes> sessionToken() const {
        auto it = NetworkCore::clientTokens().find("z");
        if (it == NetworkCore::clientTokens().end()) return std::nullopt;
        return it->second;
    }
};

inline std::string text(const gs::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
inline gs::Bytes bytes(std::string_view s) { return gs::Bytes(s.begin(), s.end()); }

} // namespace state_test
