#pragma once

#include "core/ZELObject.h"

namespace game {

// The blinking inbox alert of the HUD.
class PhoneAlert : public ZELObject {
public:
    // Switches the alert on or off; the HUD's alert objects follow.
    static void setOn(bool on);
    static bool isOn() { return alertOn; }

    void onEnable() override;

private:
    void apply();
    static inline bool alertOn = false;
};

} // namespace game
