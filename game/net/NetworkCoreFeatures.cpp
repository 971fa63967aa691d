/*
 * Carries the request machinery that the feature calls share, plus the helpers that describe an
 * item to the server. A caller wraps a builder and a callback in a TrackedCall; requestWithResend
 * builds the message, hands it to NetworkCore and, on a time-out, builds and sends it again until
 * an answer comes. A call that must take effect once gets a request id on its first pass and keeps
 * it through the repetitions. Messages that need no answer go through notify, and
 * requestWithoutResend leaves time-outs to its caller.
 */
#include "world/housing/FurnitureItem.h"
#include "world/housing/HomeLayout.h"
#include "net/NetworkCore.h"
#include "net/RequestObject.h"

#include "core/ZELUtil.h"
#include "engine/Log.h"
#include "items/ItemClasses.h"

#include <random>

namespace game {

// The cast is not checked at run time. It holds only while each NetworkFeatures object is the base
// part of a NetworkCore.
NetworkCore& NetworkFeatures::hub() { return static_cast<NetworkCore&>(*this); }
const NetworkCore& NetworkFeatures::hub() const { return static_cast<const NetworkCore&>(*this); }

namespace {

// Draws from 1 upwards because requestWithResend reads 0 as "no id given yet".
std::int64_t newRequestId() {
    static std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<std::int64_t> draw(1, std::numeric_limits<std::int64_t>::max());
    return draw(random);
}

} // namespace

// Returns the request as sent, or nothing when it was dropped or refused. The call is taken by
// value, so a repetition can pass a copy of the held one.
std::optional<gs::Object> NetworkFeatures::requestWithResend(TrackedCall call) {
    NetworkCore& h = hub();
    if (call.onlyLoggedIn && !NetworkCore::isLoggedIn) {
        if (call.onDropped) call.onDropped();
        return std::nullopt;
    }
    // An id is drawn on the first pass only. If that gives 7, the repetition arrives with 7
    // already set and sends 7 again.
    if (call.appliesOnce && call.requestId == 0) call.requestId = newRequestId();

    // The answer handler outlives this function, so it shares ownership of the call.
    auto holder = std::make_shared<TrackedCall>(std::move(call));
    std::optional<gs::Object> built = holder->build ? holder->build() : std::nullopt;
    if (!built) {
        engine::Log::warning("request dropped: what it names is gone");
        if (holder->onDropped) holder->onDropped();
        return std::nullopt;
    }
    gs::Object& request = *built;
    // Put in after building, since each build yields a fresh object without the id.
    if (holder->appliesOnce) request.putLong(REQUEST_ID_KEY, holder->requestId);

    const std::optional<std::int16_t> code = request.getShort("a");
    // Must be worked out before sendRequest, which may itself change what is pending.
    const bool duplicateSent = holder->sendIfPending && code && h.hasPendingRequest(*code) && NetworkCore::isLoggedIn;
    const bool registered = h.sendRequest(
        request, 0,
        [this, holder](bool timedOut, const gs::Object* answer) {
            if (timedOut || !answer) {
                // The caller only ever sees answers: the request goes out again, built anew.
                if (holder->onTimedOut) holder->onTimedOut();
                if (holder->resend) {
                    holder->resend();
                } else {
                    // Passes a copy, id included, through the whole path again, login check and
                    // build as well.
                    requestWithResend(*holder);
                }
                return;
            }
            // The call's own hook runs before the caller's callback.
            if (holder->onAnswer) holder->onAnswer(*answer);
            if (holder->callback) holder->callback(false, answer);
        },
        holder->sendWhenLoggedOut, NetworkCore::REQUEST_TIMEOUT_SECONDS, holder->sendIfPending);
    if (!registered) {
        // A state-changing request refused (the same code still pending, or logged out): its caller is told
        // there is no answer, so a screen blocked for it opens again. A duplicate that went out is answered
        // to the pending entry.
        if (holder->appliesOnce && !duplicateSent) {
            if (holder->onDropped) holder->onDropped();
            if (holder->callback) holder->callback(true, nullptr);
        }
        return std::nullopt;
    }
    return request;
}

// Here the callback receives the time-out itself, and nothing is sent again.
void NetworkFeatures::requestWithoutResend(const gs::Object& request, ResponseCallback callback) {
    hub().sendRequest(request, 0, std::move(callback), true, NetworkCore::REQUEST_TIMEOUT_SECONDS, false);
}

void NetworkFeatures::notify(const gs::Object& request, Transport transport, bool onlyLoggedIn) {
    if (onlyLoggedIn && !NetworkCore::isLoggedIn) return;
    // Lost when networking is off or the connection is gone; the send path starts the reconnect.
    (void)hub().send(request, transport == Transport::Udp);
}

void NetworkFeatures::simpleRequest(std::int16_t code, std::optional<std::pair<std::string, std::string>> textField,
                                    ResponseCallback callback, bool appliesOnce) {
    requestWithResend(trackedCall(building(code,
                                           [textField = std::move(textField)](gs::Object& o) {
                                               if (textField) o.putText(textField->first, textField->second);
                                           }),
                                  std::move(callback), appliesOnce ? Applies::Once : Applies::AnyTimes));
}

std::optional<std::string> NetworkFeatures::serialOf(const VorlikItem& item) { return item.sn; }

std::string NetworkFeatures::itemNameOf(const VorlikItem& item) {
    // Furniture objects carry the scene's number after their template name.
    if (dynamic_cast<const FurnitureItem*>(&item)) return layout::templateName(item.gameObject().name());
    return item.gameObject().name();
}

// typeid on a reference to a polymorphic object gives its actual class, so an item passed as
// VorlikItem still reports its derived type.
std::string NetworkFeatures::classNameOf(const VorlikItem& item) { return simpleClassName(typeid(item)); }

// The conflicts are added for outfits alone; for other items the field is absent.
void NetworkFeatures::putClassAndConflicts(gs::Object& request, const VorlikItem& item) {
    request.putText("clz", classNameOf(item));
    if (const auto* outfit = dynamic_cast<const Outfit*>(&item)) request.putBoolArray("cfc", outfit->getConflicts());
}

} // namespace game
