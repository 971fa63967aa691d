#pragma once

#include "core/ZELObject.h"

#include <engine/Ref.h>

#include <cstdint>

namespace engine { class GameObject; }

namespace game {

// The HUD phone icon: blinks while new mail waits. Whether it is on decides what the HUD message button opens.
class PhoneAlert : public ZELObject {
public:
    // Switches every icon on (an icon not yet blinking starts its blink routine) or off (hidden at once; the
    // routine ends at its next step).
    static void setOn(bool on);
    static bool isOn() { return alertOn; }

    bool blinking = false;
    // The icon image: the first child (none without children).
    engine::GameObject* image = nullptr;

    void awake() override;
    void start() override;

private:
    void switchTo(bool on);
    std::uint64_t blinkRun = 0;
    static inline bool alertOn = false;
};

} // namespace game
