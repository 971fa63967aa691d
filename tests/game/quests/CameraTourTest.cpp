// The home base's camera tour after the avatar room: one scene camera per message, each closed message moving
// on, the closing question either showing it again or finishing it for good.

#include "../player/PlayerFixture.h"

#include "core/InfirmaryInitializer.h"
#include "quests/tutorial/TutorialCam.h"
#include "ui/ConfirmationUI.h"
#include "ui/MessageUI.h"

#include <engine/Prefs.h>
#include <engine/Scene.h>
#include <engine/world/Camera.h>

namespace {

using game::InfirmaryInitializer;
using game::TutorialCam;

// Drives the infirmary's camera tour in a stepped engine and checks which cameras are on, which
// text is open and what the prefs hold after each tap. The first fixture builds two small wards
// from JSON, one with tour cameras and one without; arriveFromTheAvatarRoom sets the static
// arrival flag and enters, then closeBox and answer play the player's taps. The saved prefs
// outlive a scene, so they are emptied before and after the tests. The last test uses the shipped
// home base instead and walks as many steps as its text list holds.
class CameraTourTest : public playertest::PlayerTest {
protected:
    CameraTourTest() {
        // The done mark is a saved pref: one left over from an earlier run would make the tour
        // remove itself on arrival.
        eng.prefs().deleteAll();
        registerWard("BD_Infirmary", true);
        registerWard("BD_InfirmaryBare", false);
        eng.scenes().registerScene("Street", [](engine::Scene&) {});
        // camerasNow reads this flag as "P", so it has to start on for a test to tell a tour that
        // never began ("P") from one that took over ("0").
        player->setPlayerCameraOn(true);
    }
    ~CameraTourTest() override { eng.prefs().deleteAll(); }

    // An infirmary with its set-up and the tour object; with cameras, "TutCam0" and "TutCam1" too.
    void registerWard(const std::string& name, bool withCameras) {
        // The JSON library reads a brace list made up of string-and-value pairs as an object and
        // other lists as arrays, so the extra braces around a component keep "components" an array
        // with one object in it.
        nlohmann::json objects = {
            {{"name", "QuestInitializer"}, {"components", {{{"type", "InfirmaryInitializer"}}}}},
            {{"name", "TutorialCam"},
             {"components", {{{"type", "TutorialCam"}, {"fields", {{"tutTexts", {"tourHall", "tourDoor"}}}}}}}}};
        if (withCameras)
            for (const char* cam : {"TutCam0", "TutCam1"}) objects.push_back(tourCamera(cam));
        nlohmann::json description = {{"objects", objects}};
        // The builder keeps its own copy of the description, because it runs when the scene is
        // entered, after this function has returned; a captured reference would dangle by then.
        eng.scenes().registerScene(name, [description](engine::Scene& scene) {
            engine::buildSceneFromJson(description, scene, engine::Engine::current());
        });
    }
    static nlohmann::json tourCamera(const std::string& name) {
        return {{"name", name}, {"components", {{{"type", "Camera"}, {"enabled", false}}}}};  // off until the tour
    }
    void addCamera(const std::string& name) {
        // Starts switched off like the cameras from tourCamera, so that a "0" or "1" in camerasNow
        // means the tour switched it on.
        eng.createObject(name).addComponent<engine::Camera>().setEnabled(false);
    }
    bool cameraOn(const std::string& name) {
        engine::GameObject* o = eng.find(name);
        // A missing object reads as off, which lets camerasNow work in the bare ward; an object
        // that is found must carry a Camera.
        return o && o->getComponent<engine::Camera>()->enabled();
    }
    // Which of the tour cameras and the player's camera are on, as "01P" letters.
    std::string camerasNow() {
        // The letters come in a fixed order, so comparing the string checks the three cameras at
        // once: "0" also says that TutCam1 and the player's camera are off, and a player's camera
        // left on would give "0P".
        std::string on;
        if (cameraOn("TutCam0")) on += '0';
        if (cameraOn("TutCam1")) on += '1';
        if (player->playerCameraOn) on += 'P';
        return on;
    }
    game::MessageUI* openBox() {
        // A closed box can still be found until its destruction is through, hence the two marks;
        // the cast leaves the closing question to openQuestion.
        for (auto* b : eng.findObjectsOfType<game::MessageUI>())
            if (!b->gameObject().isDestroying() && !b->destroyed && !dynamic_cast<game::ConfirmationUI*>(b)) return b;
        return nullptr;
    }
    game::ConfirmationUI* openQuestion() {
        for (auto* c : eng.findObjectsOfType<game::ConfirmationUI>())
            if (!c->gameObject().isDestroying() && !c->destroyed) return c;
        return nullptr;
    }
    // The text of the open message, then the player taps it away.
    std::string closeBox() {
        eng.runFor(1.2);  // boxes ignore taps for their first second
        game::MessageUI* box = openBox();
        if (!box) return "none";
        // Copied before the tap, which can take the box and its messages away. An empty box gives
        // an empty text and a missing one "none", so a failed comparison tells them apart.
        const std::string text = box->messages.empty() ? std::string() : box->messages.front();
        box->clickedOK();
        // A few steps let the close reach the tour, so that the next camera and box are up before
        // the caller looks.
        for (int i = 0; i < 3; ++i) eng.step();
        return text;
    }
    void answer(bool yes) {
        eng.runFor(1.2);
        game::ConfirmationUI* c = openQuestion();
        // A fatal assertion returns from this helper only; after a missing question the test
        // itself runs on and fails at its later checks.
        ASSERT_NE(c, nullptr);
        if (yes) c->clickedOK();
        else c->clickedNo();
        for (int i = 0; i < 3; ++i) eng.step();
    }
    void arriveFromTheAvatarRoom(const std::string& scene = "BD_Infirmary") {
        // Must come before the entry, since the set-up uses the flag up on arrival.
        InfirmaryInitializer::cameFromCharacterRoom = true;
        enter(scene);
    }
};

// Goes round twice: camera 0, camera 1, question, yes, then 0, 1, question, no. Only the no saves
// the done mark and gives the player's camera back.
TEST_F(CameraTourTest, EachClosedMessageMovesOnAndYesShowsItAgainWhileNoFinishesItOnce) {
    arriveFromTheAvatarRoom();
    EXPECT_FALSE(InfirmaryInitializer::cameFromCharacterRoom);
    EXPECT_EQ(camerasNow(), "0");
    EXPECT_EQ(closeBox(), "tourHall");
    EXPECT_EQ(camerasNow(), "1");
    EXPECT_EQ(closeBox(), "tourDoor");
    ASSERT_NE(openQuestion(), nullptr);
    EXPECT_NE(openQuestion()->messages.end(),
              std::find(openQuestion()->messages.begin(), openQuestion()->messages.end(), TutorialCam::DONE_QUESTION));

    answer(true);
    EXPECT_EQ(camerasNow(), "0") << "the whole tour again";
    // Asks for the key rather than its value, so that even a mark saved as 0 would fail here.
    EXPECT_FALSE(eng.prefs().hasKey(TutorialCam::DONE_PREF));
    EXPECT_EQ(closeBox(), "tourHall");
    EXPECT_EQ(closeBox(), "tourDoor");
    answer(false);
    EXPECT_EQ(camerasNow(), "P");
    EXPECT_EQ(eng.prefs().getInt(TutorialCam::DONE_PREF), 1);
    EXPECT_EQ(openBox(), nullptr);

    // Finished for good: the next arrival from the avatar room removes the tour and leaves the camera alone.
    enter("Street");
    arriveFromTheAvatarRoom();
    // The arrival flag was set this time too, so the saved mark alone explains why the object is
    // gone.
    EXPECT_EQ(eng.find("TutorialCam"), nullptr);
    EXPECT_EQ(camerasNow(), "P");
    EXPECT_EQ(openBox(), nullptr);
}

TEST_F(CameraTourTest, OnlyAnArrivalFromTheAvatarRoomStartsIt) {
    enter("BD_Infirmary");
    eng.runFor(1.5);
    EXPECT_EQ(camerasNow(), "P");
    // Without the flag the tour object stays in the scene and merely does nothing, unlike after a
    // finished tour, where it is removed.
    EXPECT_NE(eng.find("TutorialCam"), nullptr);
    EXPECT_EQ(openBox(), nullptr);
}

TEST_F(CameraTourTest, LateCamerasAreWaitedForAndTheTourBeginsWithinTwoSeconds) {
    arriveFromTheAvatarRoom("BD_InfirmaryBare");
    // With a try every two seconds, five seconds hold tries at about 0, 2 and 4, hence at least
    // three log lines.
    eng.runFor(5.0);
    EXPECT_EQ(camerasNow(), "P");
    EXPECT_GE(logCount("waiting for quest..."), 3);
    addCamera("TutCam0");
    addCamera("TutCam1");
    // Slightly more than one waiting interval, so a try falls into it wherever the wait stood when
    // the cameras came.
    eng.runFor(2.1);
    EXPECT_EQ(camerasNow(), "0");
    EXPECT_EQ(closeBox(), "tourHall");
}

// The home base as shipped: its tour runs its own cameras and texts after the avatar room.
class ShippedTourTest : public playertest::PlayerTest {
protected:
    ~ShippedTourTest() override { eng.prefs().deleteAll(); }
};

TEST_F(ShippedTourTest, TheHomeBaseTourShowsEachOfItsCamerasWithItsText) {
    // Has to happen before the entry, or a saved done mark would remove the tour and leave nothing
    // to find below.
    eng.prefs().deleteAll();
    player->setPlayerCameraOn(true);
    InfirmaryInitializer::cameFromCharacterRoom = true;
    enter("BD_Infirmary");
    auto* tour = eng.find("TutorialCam") ? eng.find("TutorialCam")->getComponent<TutorialCam>() : nullptr;
    ASSERT_NE(tour, nullptr);
    // Two texts are the least that show a change from one camera to the next.
    ASSERT_GE(tour->tutTexts.size(), 2u);
    // Camera and text belong together by number: step 1 wants TutCam1 on and tutTexts[1] in the
    // box. A text added to the scene without a camera of its number fails here.
    for (std::size_t step = 0; step < tour->tutTexts.size(); ++step) {
        SCOPED_TRACE(step);
        engine::GameObject* cam = eng.find("TutCam" + std::to_string(step));
        ASSERT_NE(cam, nullptr);
        EXPECT_TRUE(cam->getComponent<engine::Camera>()->enabled());
        EXPECT_FALSE(player->playerCameraOn);
        eng.runFor(1.2);
        game::MessageUI* box = nullptr;
        // The loop keeps the last live box it meets, which is the right one as long as the tour
        // has a single message open at a time.
        for (auto* b : eng.findObjectsOfType<game::MessageUI>())
            if (!b->gameObject().isDestroying() && !b->destroyed && !dynamic_cast<game::ConfirmationUI*>(b)) box = b;
        ASSERT_NE(box, nullptr);
        ASSERT_FALSE(box->messages.empty());
        EXPECT_EQ(box->messages.front(), tour->tutTexts[step]);
        box->clickedOK();
        for (int i = 0; i < 3; ++i) eng.step();
    }
    eng.runFor(1.2);
    game::ConfirmationUI* question = nullptr;
    for (auto* c : eng.findObjectsOfType<game::ConfirmationUI>())
        if (!c->gameObject().isDestroying() && !c->destroyed) question = c;
    ASSERT_NE(question, nullptr);
    question->clickedNo();
    for (int i = 0; i < 3; ++i) eng.step();
    EXPECT_TRUE(player->playerCameraOn);
    EXPECT_EQ(eng.prefs().getInt(TutorialCam::DONE_PREF), 1);
}

} // namespace
