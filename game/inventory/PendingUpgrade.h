#pragma once
// An upgrade the server makes: the request goes out, and the change comes later with the queued action
// messages. One waits at a time; the screen it blocked always gets its input back.

#include "net/NetworkCore.h"

#include <cstdint>
#include <functional>

namespace game {

class PlayerAttackComponent;

class PendingUpgrade {
public:
    // Time an accepted upgrade may wait for its action messages before the screen is released anyway.
    static constexpr float WATCHDOG_SECONDS = 30.0f;

    using Send = std::function<void(ResponseCallback)>;

    // Stores onApplied in the player's onGotActionMessages and sends through `send`. The reply: "status"
    // false runs onReleased(true) at once; no answer (the builder gave up) or a reply without "status"
    // onReleased(false); true waits for the messages, at most WATCHDOG_SECONDS, then onReleased(false).
    // Exactly one of the two runs, once.
    // Refused (false, nothing sent) while the player already waits for action messages.
    static bool begin(PlayerAttackComponent& player, std::function<void()> onApplied,
                      std::function<void(bool refused)> onReleased, const Send& send);
    // False (with a warning) while the player already waits for action messages: a caller checks it before
    // it blocks anything.
    static bool canBegin(const PlayerAttackComponent& player);
    // The usual form: the open screen takes no input until the upgrade ends; once the messages came an
    // inventory returns to its list and shows the items again. False when refused (nothing blocked or sent).
    static bool blockingCurrentScreen(PlayerAttackComponent& player, const Send& send);
    // A callback for the next messages that waits for no answer of its own (an armed choice): it runs
    // beside an upgrade begun later instead of keeping that one out, or beside the one already waiting.
    static void setSideCallback(PlayerAttackComponent& player, std::function<void()> callback);
    // True while an upgrade begun here waits.
    static bool isWaiting() { return current != 0; }

private:
    static void release(std::uint64_t id, bool refused);
    static inline std::uint64_t current = 0;
    static inline std::uint64_t lastId = 0;
    static inline std::function<void(bool)> onReleasedNow;
    // The side callback stored last is still the player's whole onGotActionMessages.
    static inline std::uint64_t sideCallback = 0;
};

} // namespace game
