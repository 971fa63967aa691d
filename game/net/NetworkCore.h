#pragma once
// The network hub: the component on the local player's object through which every request and message to
// the game server goes. This header is shared by the hub's parts; each part lives in its own .cpp
// (NetworkCoreRequests.cpp holds the request path).

#include "net/ActionCodes.h"

#include "engine/Component.h"
#include "engine/Routine.h"
#include "gameserver/Client.h"
#include "gswire/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace game {

// Called exactly once per registered request: (false, answer) when the answer arrives, (true, nullptr)
// when the time-out runs out first. The answer is only valid during the call; copy what you keep.
using ResponseCallback = std::function<void(bool timedOut, const gs::Object* answer)>;

// One outstanding request; at most one per action code.
struct PendingRequest {
    ResponseCallback callback;
    std::int16_t actionCode = 0;
    bool answered = false;
};

class NetworkCore : public engine::Component, public ActionCodes {
public:
    using MessageHandler = std::function<void(const gs::Object& message)>;

    static constexpr int REQUEST_TIMEOUT_SECONDS = 10;
    static constexpr std::string_view ROOM_EXTENSION = "c";
    static constexpr std::string_view ZONE_EXTENSION = "z";

    // Process-wide state, shared by the hub and the pre-login hub.
    static inline bool isLoggedIn = false;  // the world hub is in a room
    static inline bool disableUDP = false;  // datagrams off for the rest of the run
    static inline bool isConnecting = false;   // a connection attempt is running
    static inline bool isNetworkMode = false;  // the game is played through the game server

    // Services owned elsewhere that the hub reaches; the app points them at their owners at start-up.
    // Unset, game messages go to the engine log and networking counts as switched on.
    static inline std::function<void(std::string_view key)> gameMessageSink;  // the message log
    static inline std::function<bool()> networkingEnabled;                    // the master switch

    std::string playerName;       // the login name, also written into broadcast headers
    std::unique_ptr<gs::Client> client;
    gs::RoomPtr currentRoom;      // none outside a room

    // --- Request path -------------------------------------------------------------------------------
    // Sends params (its "a" is the action code) and registers a pending entry whose callback gets the
    // answer or the time-out. Returns true when a new entry was registered, so the callback will be called
    // exactly once; false when the request was refused (logged out without sendWhenLoggedOut, no action
    // code, or the code already pending; with sendIfPending a duplicate is still sent, but its callback is
    // never called, so false as well). The second argument has no effect.
    bool sendRequest(const gs::Object& params, int ignored, ResponseCallback callback, bool sendWhenLoggedOut,
                     int timeoutSeconds, bool sendIfPending);
    bool sendRequest(const gs::Object& params, int ignored, ResponseCallback callback);

    // To the current room ("c", as a datagram when asked and datagrams are on) or, outside a room, to the
    // zone ("z", never a datagram). True when the message was handed to the client. send(params) is the
    // overridable one that sendRequest uses; a subclass overriding it adds `using NetworkCore::send;`.
    virtual bool send(const gs::Object& params);
    bool send(const gs::Object& params, bool useUdp);

    // A new message holding the broadcast header: "a", "g" = true, "t", "playerName".
    gs::Object createBroadcast(std::int16_t actionCode, std::int16_t targetKind) const;

    // The time-out routine of a pending entry (not yet started).
    engine::Routine startRequestTimeout(std::shared_ptr<PendingRequest> pending, int timeoutSeconds);

    // Extension responses: one message, or a batch of them under "q", each handed on in order.
    void onExtensionResponse(const gs::Event& event);
    // One message: the answer of a pending request, or else an unsolicited message for its code's handler.
    void onPluginMessage(const gs::Object& message);

    // Handler of unsolicited messages with that code (one per code; an empty handler removes it).
    void setMessageHandler(std::int16_t actionCode, MessageHandler handler);

    bool hasPendingRequest(std::int16_t actionCode) const { return pendingRequests.contains(actionCode); }
    std::size_t pendingRequestCount() const { return pendingRequests.size(); }

    static std::string bytesToString(std::span<const std::uint8_t> bytes);
    static gs::Bytes stringToBytes(std::string_view text);

    // --- Connection -----------------------------------------------------------------------------------
    // Starts the reconnect cycle after a failed send.
    void retryConnection();

    // The client's queued events are processed once a frame, on the main thread.
    void update() override;

protected:
    // A line of the in-game message log (a localisation key).
    void showGameMessage(std::string_view key);
    static bool isNetworkingOn() { return !networkingEnabled || networkingEnabled(); }

    std::unordered_map<std::int16_t, std::shared_ptr<PendingRequest>> pendingRequests;
    std::unordered_map<std::int16_t, MessageHandler> messageHandlers;
};

} // namespace game
