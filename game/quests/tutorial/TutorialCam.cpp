/*
 * Leads the player through a row of scene cameras, one for each entry of tutTexts, with a message
 * at each stop. The "start" message begins it; showStep() switches to the camera at index, and
 * closing its message calls nextStep(). After the last text a question offers a restart or the
 * finish, which records the tour as done and returns the player's camera. Callbacks hold a Ref, so
 * a tour object that is gone is left alone.
 */
#include "quests/tutorial/TutorialCam.h"

#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/world/Camera.h"

namespace game {

namespace {
void setPlayerCamera(bool on) {
    if (PlayerAttackComponent* player = ZELUtil::getPlayer(true)) player->setPlayerCameraOn(on);
}
} // namespace

// A step without an object or camera is skipped silently, so a text may have no camera of its own.
void TutorialCam::setCameraOn(int step, bool on) {
    engine::GameObject* o = engine::Engine::current().find(CAMERA_PREFIX + std::to_string(step));
    if (engine::Camera* cam = o ? o->getComponentInChildren<engine::Camera>(true) : nullptr) cam->setEnabled(on);
}

void TutorialCam::startTour() {
    if (engine().prefs().getInt(DONE_PREF) == 1) {
        engine().destroy(&gameObject());
        return;
    }
    // The tour cameras may come with the scene's quest content, after the set-up has run.
    if (!engine().find(std::string(CAMERA_PREFIX) + "0")) {
        engine::Log::info("waiting for quest...");
        engine::Ref<TutorialCam> self(this);
        if (ZELUtil* util = ZELUtil::getInstance())
            util->invokeLater([self] { if (TutorialCam* t = self.get()) t->startTour(); }, WAIT_SECONDS);
        return;
    }
    showStep();
}

// Clears every step's camera and not just the last one, so showStep() can follow it with any
// index, also after a restart.
void TutorialCam::camerasOff() {
    setPlayerCamera(false);
    for (int step = 0; step < int(tutTexts.size()); ++step) setCameraOn(step, false);
}

void TutorialCam::showStep() {
    camerasOff();
    setCameraOn(index, true);
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    // An index outside the list, as with no texts at all, gives an empty message instead of a read
    // past the end.
    const std::string text = index >= 0 && std::size_t(index) < tutTexts.size() ? tutTexts[std::size_t(index)] : std::string();
    engine::Ref<TutorialCam> self(this);
    util->showMessage(text, [self] { if (TutorialCam* t = self.get()) t->nextStep(); }, false, false);
}

void TutorialCam::nextStep() {
    ++index;
    // With three texts, indexes 0 to 2 are shown and 3 brings up the question.
    if (index < int(tutTexts.size())) {
        showStep();
        return;
    }
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    engine::Ref<TutorialCam> self(this);
    util->showConfirmation(DONE_QUESTION, [self] { if (TutorialCam* t = self.get()) t->restart(); },
                           [self] { if (TutorialCam* t = self.get()) t->finishTour(); });
}

void TutorialCam::restart() {
    index = 0;
    showStep();
}

void TutorialCam::finishTour() {
    // Written only here, so a tour broken off earlier starts from the beginning next time.
    engine().prefs().setInt(DONE_PREF, 1);
    camerasOff();
    setPlayerCamera(true);
    PlatformServices::logProgressEvent("Finishing Tutorial");
    engine::Log::info("camera tour finished");
}

bool TutorialCam::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "start") {
        startTour();
        return true;
    }
    return ZELObject::onMessage(message, arg);
}

} // namespace game
