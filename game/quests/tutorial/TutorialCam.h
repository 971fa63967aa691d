#pragma once

#include "core/ZELObject.h"
#include "engine/Schema.h"

#include <string>
#include <vector>

namespace game {

// The once-per-install camera tour of the home base: one fixed scene camera ("TutCam0", "TutCam1", ...)
// per message; closing a message moves on, and after the last the player may watch it again or finish.
class TutorialCam : public ZELObject {
public:
    static constexpr const char* CAMERA_PREFIX = "TutCam";
    static constexpr const char* DONE_PREF = "tutCamComplete";
    static constexpr const char* DONE_QUESTION = "tutDoneConf";
    static constexpr float WAIT_SECONDS = 2.0f;

    std::vector<std::string> tutTexts;
    int index = 0;

    // "start" of the scene set-up; not the engine's start, which must not run the tour by itself.
    void startTour();
    void showStep();
    void nextStep();
    void restart();
    void finishTour();
    void camerasOff();

    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<TutorialCam>& s) { s.field("tutTexts", &TutorialCam::tutTexts); }

private:
    static void setCameraOn(int step, bool on);
};

} // namespace game
