#pragma once
// The request object every family builder starts from, and the build steps of tracked requests: the action
// code first, then the family's fields, made anew for every send so shared state is read then.

#include "net/NetworkFeatures.h"

#include "engine/Ref.h"
#include "gswire/Value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace game {

// A request or notice of that action code; its fields follow.
inline gs::Object withCode(std::int16_t code) {
    gs::Object o;
    o.putShort("a", code);
    return o;
}

using RequestBuild = std::function<std::optional<gs::Object>()>;

// The code, then what `fill` puts after it.
inline RequestBuild building(std::int16_t code, std::function<void(gs::Object&)> fill = {}) {
    return [code, fill = std::move(fill)]() -> std::optional<gs::Object> {
        gs::Object o = withCode(code);
        if (fill) fill(o);
        return o;
    };
}

// The same for a request about an object of the scene: none once it is gone, which ends the chain.
template <class T>
RequestBuild buildingFor(T* object, std::int16_t code, std::type_identity_t<std::function<void(gs::Object&, T&)>> fill) {
    return [ref = engine::Ref<T>(object), code, fill = std::move(fill)]() -> std::optional<gs::Object> {
        T* live = ref.get();
        if (!live) return std::nullopt;
        gs::Object o = withCode(code);
        fill(o, *live);
        return o;
    };
}

// Whether the server may apply a request as often as it arrives, or once however often it is resent.
enum class Applies { AnyTimes, Once };

// A tracked call of `build` for the caller's callback; the other fields keep their defaults.
inline NetworkFeatures::TrackedCall trackedCall(RequestBuild build, ResponseCallback callback = {},
                                                Applies applies = Applies::AnyTimes) {
    NetworkFeatures::TrackedCall call;
    call.build = std::move(build);
    call.callback = std::move(callback);
    call.appliesOnce = applies == Applies::Once;
    return call;
}

} // namespace game
