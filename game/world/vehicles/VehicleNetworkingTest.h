#pragma once

#include "core/ZELObject.h"
#include "engine/Schema.h"

#include <string_view>

namespace game {

// Developer buttons that ask the server for a test car where the local player stands. They act only in a
// build whose developer configuration points at the test server.
class VehicleNetworking_Test : public ZELObject {
public:
    static constexpr const char* CREATING_LOG = "A1: Creating an vehicle";

    // True when the request went.
    bool createVehicle();
    // "createVehicle": the message of the on-screen button.
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;

    static void describe(engine::Schema<VehicleNetworking_Test>&) {}
};

} // namespace game
