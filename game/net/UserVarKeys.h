#pragma once
// Names and keys of the swim and vehicle user variables.

namespace game {

struct UserVarKeys {
    static constexpr const char* SWIM = "SM";
    static constexpr const char* UNDERWATER = "UW";
    static constexpr const char* ENTERED_WATER = "ES";
    static constexpr const char* WATER_SURFACE_POINT = "WSP";
    static constexpr const char* DRIVE = "DR";
    static constexpr const char* DRIVING = "DRO";
    static constexpr const char* DRIVER_ID = "DRID";
    static constexpr const char* VEHICLE_ID = "VID";
    static constexpr const char* RIDING = "VRD";
    static constexpr const char* SEAT = "VST";
};

} // namespace game
