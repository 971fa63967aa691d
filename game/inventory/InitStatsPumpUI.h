#pragma once

#include "core/ZELObject.h"
#include "engine/Routine.h"
#include "engine/Schema.h"

#include <ui/Events.h>

#include <functional>

namespace game {

// The stat-pump swipe screen, on the child "Panel" of the object "InitStatsPumpUI". An arrow points one of
// four ways; when its time is up it hands the length of the last counted swipe to onSuccess when the prompted
// swipe was made, else to onFail, and removes its whole object.
class InitStatsPumpUI : public ZELObject, public ui::DragHandler {
public:
    enum Direction { Right = 0, Up = 1, Left = 2, Down = 3 };
    static inline bool isOn = false;  // a screen exists

    int direction = Right;
    float swipeThreshold = 40;
    float timeAllowed = 0.5f;
    int dragCount = 0;
    int dragCountLimit = 4;
    bool succeeded = false;
    float swipeLength = 0;
    std::function<void(float length)> onSuccess;
    std::function<void(float length)> onFail;

    void awake() override;
    void start() override;
    void onDestroy() override;
    void onDrag(const ui::PointerEvent& e) override;
    // One drag's movement against the prompted direction.
    void examineDrag(float dx, float dy);
    // The verdict, once; the root object goes at the end of the frame.
    void finish();

    static void describe(engine::Schema<InitStatsPumpUI>& s) {
        s.field("swipeThreshold", &InitStatsPumpUI::swipeThreshold)
            .field("timeAllowed", &InitStatsPumpUI::timeAllowed)
            .field("dragCountLimit", &InitStatsPumpUI::dragCountLimit);
    }

private:
    engine::Routine verdictAfterTime();
    bool finished = false;
};

} // namespace game
