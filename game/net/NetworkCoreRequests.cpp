/*
 * Carries messages between the game and the server client, and pairs requests with their answers.
 * sendRequest files a PendingRequest under its action code, starts a time-out routine and sends;
 * send picks the room or zone extension. Incoming events pass through onExtensionResponse, which
 * unpacks batches, to onPluginMessage, where a pending request with the same code takes the
 * message before a registered handler can. As pendingRequests is keyed by code alone, only one
 * request per code can be outstanding. The rest shows game messages and converts between bytes and
 * text.
 */
#include "net/NetworkCore.h"

#include "core/ZELUtil.h"

#include "engine/Log.h"

#include <exception>

namespace game {

// Short form: registers even while logged out, uses the standard time-out and refuses a second
// request with the same code.
bool NetworkCore::sendRequest(const gs::Object& params, int ignored, ResponseCallback callback) {
    return sendRequest(params, ignored, std::move(callback), true, REQUEST_TIMEOUT_SECONDS, false);
}

// The result tells whether the callback was registered, not whether anything was sent. With
// sendIfPending set, a duplicate is still sent but returns false, and its answer goes to the first
// request's callback. A registered callback gets false and the message on an answer, or true and
// null on a time-out.
bool NetworkCore::sendRequest(const gs::Object& params, int /*ignored*/, ResponseCallback callback,
                              bool sendWhenLoggedOut, int timeoutSeconds, bool sendIfPending) {
    if (!sendWhenLoggedOut && !isLoggedIn) return false;

    const std::optional<std::int16_t> code = params.getShort("a");
    if (!code) {
        // A builder fault: without a code no answer could ever be matched to it.
        engine::Log::warning("request without action code: " + params.dump());
        return false;
    }

    bool registered = false;
    if (pendingRequests.contains(*code)) {
        engine::Log::warningf("request already exists: {}", *code);
        // The outstanding entry keeps its callback and time-out; the new callback is never called.
        if (!sendIfPending) return false;
    } else {
        // The entry is shared by the map and the time-out routine, so it outlives its removal from
        // the map. It is registered before the send, so that an answer finds it.
        auto pending = std::make_shared<PendingRequest>(PendingRequest{std::move(callback), *code, false});
        pendingRequests.emplace(*code, pending);
        startRoutine(startRequestTimeout(pending, timeoutSeconds));
        registered = true;
    }

    // Logged out, a registered request is not sent and ends by its time-out.
    if (isLoggedIn) send(params);
    return registered;
}

// Must follow sendRequest, since it marks an existing entry and does nothing without one. Only the
// player's message is suppressed; the log entry and the callback remain.
void NetworkCore::quietTimeoutOf(std::int16_t code) {
    if (auto it = pendingRequests.find(code); it != pendingRequests.end()) it->second->quietTimeout = true;
}

// Takes the shared pointer by value so that the coroutine keeps the entry alive while it waits.
// The wait is not cancelled by an answer. If a request is answered after 2 seconds and its code is
// used again at 3, the first routine still wakes, sees its own answered flag and ends without
// touching the second request.
engine::Routine NetworkCore::startRequestTimeout(std::shared_ptr<PendingRequest> pending, int timeoutSeconds) {
    co_await engine::seconds(timeoutSeconds);
    if (pending->answered) co_return;

    engine::Log::errorf("Request Timed Out: {}", pending->actionCode);
    auto it = pendingRequests.find(pending->actionCode);
    // Erases only its own entry, never a newer one under the same code. This comes before the
    // callback, which may therefore send the same request again.
    if (it != pendingRequests.end() && it->second == pending) pendingRequests.erase(it);
    if (!pending->quietTimeout) showGameMessage("requestTimedOut");
    if (pending->callback) pending->callback(true, nullptr);
}

bool NetworkCore::send(const gs::Object& params) {
    return send(params, false);
}

// Returns true once the client has taken the message without throwing, which does not mean that it
// was delivered. On a lost connection it starts a retry and returns false; the message is not kept
// for later.
bool NetworkCore::send(const gs::Object& params, bool useUdp) {
    if (!isNetworkingOn() || !client) return false;
    if (!client->isConnected()) {
        retryConnection();
        return false;
    }
    try {
        if (currentRoom) {
            // UDP is used only inside a room and only while it is not disabled; zone messages
            // ignore the caller's wish.
            client->sendExtensionRequest(ROOM_EXTENSION, params, currentRoom, useUdp && !disableUDP);
        } else {
            client->sendExtensionRequest(ZONE_EXTENSION, params, nullptr, false);
        }
    } catch (const std::exception& e) {
        engine::Log::warning(std::string("retryConnection es.Engine.Send() exception ") + e.what());
        return false;
    }
    return true;
}

gs::Object NetworkCore::createBroadcast(std::int16_t actionCode, std::int16_t targetKind) const {
    gs::Object message;
    message.putShort("a", actionCode).putBool("g", true).putShort("t", targetKind).putText("playerName", playerName);
    return message;
}

void NetworkCore::onExtensionResponse(const gs::Event& event) {
    if (!event.params) return;
    // Handlers of a relay read the sender the server attests, never a name in the body.
    struct SenderScope {
        std::optional<std::string>& slot;
        ~SenderScope() { slot.reset(); }
    } scope{currentRelaySender};
    if (event.sender) currentRelaySender = event.sender->name();
    const gs::Object& params = *event.params;
    if (!params.contains("q")) {
        onPluginMessage(params);
        return;
    }
    const std::vector<gs::Object>* batch = params.getObjectArray("q");
    if (!batch) {
        engine::Log::warning("batch \"q\" is not an object array; dropped");
        return;
    }
    // Handlers may send and so touch the client; the batch belongs to the event, which outlives this loop.
    for (const gs::Object& message : *batch) onPluginMessage(message);
}

// A message without a code is dropped, and so is one that has neither a pending request nor a
// handler.
void NetworkCore::onPluginMessage(const gs::Object& message) {
    const std::optional<std::int16_t> code = message.getShort("a");
    if (!code) return;

    if (auto it = pendingRequests.find(*code); it != pendingRequests.end()) {
        // The pointer is copied because erase destroys the map's own. Marking and erasing come
        // before the callback, so the routine will stay silent and the callback can issue a new
        // request with this code. A further message with the code then goes to the handler.
        std::shared_ptr<PendingRequest> pending = it->second;
        pending->answered = true;
        pendingRequests.erase(it);
        if (pending->callback) pending->callback(false, &message);
        return;
    }

    if (auto it = messageHandlers.find(*code); it != messageHandlers.end()) {
        MessageHandler handler = it->second;  // the handler may replace itself
        handler(message);
    }
}

// One handler per code: a new one replaces the old, and an empty function removes it.
void NetworkCore::setMessageHandler(std::int16_t actionCode, MessageHandler handler) {
    if (handler) {
        messageHandlers[actionCode] = std::move(handler);
    } else {
        messageHandlers.erase(actionCode);
    }
}

// Game messages go to the message log of the live utility service; the hub never creates one for this.
void NetworkCore::showGameMessage(std::string_view key) {
    if (gameMessageSink) {
        gameMessageSink(key);
    } else if (ZELUtil* util = ZELUtil::instance.get()) {
        util->logGameMessage(key);
    } else {
        engine::Log::info(key);
    }
}

// Tries the sink that takes an argument first. A plain sink receives the key alone, without the
// argument.
void NetworkCore::showGameMessage(std::string_view key, std::string_view argument) {
    if (gameMessageArgSink) {
        gameMessageArgSink(key, argument);
    } else if (gameMessageSink) {
        gameMessageSink(key);
    } else if (ZELUtil* util = ZELUtil::instance.get()) {
        util->logGameMessage(key, argument);
    } else {
        engine::Log::info(std::string(key) + " " + std::string(argument));
    }
}

// Invalid sequences become U+FFFD, one per maximal invalid subpart, so the text is always valid UTF-8.
std::string NetworkCore::bytesToString(std::span<const std::uint8_t> bytes) {
    static constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const std::uint8_t b = bytes[i];
        if (b < 0x80) {
            text.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0) low = 0xA0;       // no overlong forms
            else if (b == 0xED) high = 0x9F; // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0) low = 0x90;
            else if (b == 0xF4) high = 0x8F; // nothing above U+10FFFF
        }
        // Reached with length 0 by bytes that cannot start a sequence: 0x80 to 0xC1 and 0xF5 to
        // 0xFF. Each becomes one replacement.
        if (length == 0) {
            text.append(REPLACEMENT);
            ++i;
            continue;
        }
        // Counts the bytes that fit, the lead byte included, and stops at the first misfit or the
        // end of input. E2 82 41 stops at 2, giving one replacement and then "A", as 41 is read
        // afresh. E0 80 stops at 1, and the 80 yields a second replacement.
        std::size_t good = 1;
        while (good < length && i + good < n) {
            const std::uint8_t c = bytes[i + good];
            const std::uint8_t lo = good == 1 ? low : 0x80;
            const std::uint8_t hi = good == 1 ? high : 0xBF;
            if (c < lo || c > hi) break;
            ++good;
        }
        if (good == length) {
            text.append(reinterpret_cast<const char*>(bytes.data() + i), length);
        } else {
            text.append(REPLACEMENT);
        }
        i += good;
    }
    return text;
}

// Copies the bytes unchanged, without a terminator or a UTF-8 check, so only valid UTF-8 comes
// back the same through bytesToString.
gs::Bytes NetworkCore::stringToBytes(std::string_view text) {
    return gs::Bytes(text.begin(), text.end());
}

} // namespace game
