#pragma once

#include "core/ZELObject.h"
#include "engine/Routine.h"
#include "engine/Schema.h"

#include <functional>

namespace game {

// The stat-pump swipe screen, on the child "Panel" of the object "InitStatsPumpUI". When its time is up
// it hands the length of the last swipe to onSuccess when the prompted swipe was made, else to onFail,
// and removes its whole object.
class InitStatsPumpUI : public ZELObject {
public:
    static inline bool isOn = false;  // a screen exists

    float timeAllowed = 0.5f;
    bool succeeded = false;
    float swipeLength = 0;
    std::function<void(float length)> onSuccess;
    std::function<void(float length)> onFail;

    void start() override;
    void onDestroy() override;
    // The verdict, once; the root object goes at the end of the frame.
    void finish();

    static void describe(engine::Schema<InitStatsPumpUI>& s) { s.field("timeAllowed", &InitStatsPumpUI::timeAllowed); }

private:
    engine::Routine verdictAfterTime();
    bool finished = false;
};

} // namespace game
