/*
 * Feeds the engine simulated touches, keys, screen points and quality levels, and compares the
 * outcome with values worked out by hand. The input tests queue events through the static Input
 * calls, step the engine, and read back what a component saw in that frame; the camera tests
 * mostly query the camera directly, with no step between a change and the question. Input, Screen,
 * QualitySettings and the graphics log are shared by the whole process, so tests that depend on
 * them reset or clear them around their own work.
 */
#include "engine/Engine.h"
#include "engine/world/Camera.h"
#include "engine/world/Input.h"
#include "engine/world/Physics.h"
#include "engine/world/Quality.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {

// Adds one line per update, so the index in seen is the frame number. A frame without input still
// adds an empty string, which is how a test can prove that an edge has gone again.
struct Watcher : Component {
    std::vector<std::string> seen;
    void update() override {
        std::string line;
        for (const Touch& t : Input::touches()) {
            // Indexed by the numeric value of the phase, so the order of the names must match the
            // order of the enumerators.
            static const char* names[] = {"began", "moved", "stationary", "ended", "canceled"};
            line += std::to_string(t.fingerId) + ":" + names[static_cast<int>(t.phase)] + " ";
        }
        if (Input::getKeyDown(KeyCode::Escape)) line += "esc-down ";
        if (Input::getKey(KeyCode::Escape)) line += "esc ";
        if (Input::getKeyUp(KeyCode::Escape)) line += "esc-up ";
        if (Input::getMouseButtonDown(0)) line += "click ";
        seen.push_back(line);
    }
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Input::reset(); }
    void TearDown() override { Input::reset(); }
};

} // namespace

TEST_F(InputTest, EdgesLastOneFrameAndSameFrameEventsSpreadOut) {
    Engine e;
    auto& w = e.createObject("w").addComponent<Watcher>();
    Input::touchDown(0, {10, 10});
    Input::touchDown(1, {50, 50}, 2);
    e.step(0.02);
    // Finger 0 goes from (10, 10) to (20, 15), hence the delta of (10, 5); finger 1 is left alone
    // and has to show up as stationary.
    Input::touchMove(0, {20, 15});
    e.step(0.02);
    EXPECT_EQ(Input::getTouch(0).deltaPosition, glm::vec2(10, 5));
    Input::touchUp(0);
    Input::touchUp(1);
    // One call stands for a whole tap: no release follows here, yet esc-up is expected a frame
    // after esc-down. The mouse button is different and stays held after its click edge, as the
    // check after the last step shows.
    Input::pressKey(KeyCode::Escape);
    Input::mouseDown(0);
    e.step(0.02);
    e.step(0.02);
    e.step(0.02);
    std::vector<std::string> want{"0:began 1:began ", "0:moved 1:stationary ", "0:ended 1:ended esc-down esc click ",
                                  "esc-up ", ""};
    EXPECT_EQ(w.seen, want);
    EXPECT_TRUE(Input::getMouseButton(0));
    // No touch is left, so index 7 is out of range and yields a default touch with finger 0
    // instead of failing.
    EXPECT_EQ(Input::getTouch(7).fingerId, 0);
}

TEST_F(InputTest, SingleTouchModeIgnoresSecondFingerAndAxesClamp) {
    Engine e;
    Input::setMultiTouchEnabled(false);
    Input::touchDown(3, {1, 1});
    Input::touchDown(4, {2, 2}, 3);
    e.step(0.02);
    ASSERT_EQ(Input::touchCount(), 1);
    // getTouch takes an index and not a finger id: finger 3 sits at index 0, and finger 4 was
    // dropped because it came down while 3 was held.
    EXPECT_EQ(Input::getTouch(0).fingerId, 3);
    Input::setMultiTouchEnabled(true);
    Input::setAxis("Vertical", 2.0f);
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), 1.0f);
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 0.0f);
}

TEST(CameraTest, ProjectsToTheScreenAndBackAndRaysHitWhatIsDrawn) {
    Screen::setResolution(800, 600, true);
    Engine e;
    GameObject& cam = e.createObject("cam");
    ASSERT_TRUE(cam.setTag("MainCamera"));
    auto& camera = cam.addComponent<Camera>();
    cam.transform().setPosition({0, 2, -10});
    EXPECT_EQ(Camera::main(), &camera);

    glm::vec3 centre = camera.worldToScreenPoint({0, 2, 0});
    EXPECT_NEAR(centre.x, 400.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 300.0f, 1e-3f);
    // The camera stands at z = -10 and looks along +z, so the z of a screen point is the depth in
    // front of it, here 10. screenToWorldPoint needs that depth to find the way back.
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
    // A point at the top edge of a 60 degree view.
    glm::vec3 top = camera.worldToScreenPoint({0, 2 + 10 * std::tan(glm::radians(30.0f)), 0});
    // At depth 10 the upper half of the view is 10 * tan(30°) = 5.77 high, so this point lands on
    // the top row: screen y grows upwards from the bottom.
    EXPECT_NEAR(top.y, 600.0f, 1e-2f);
    for (glm::vec3 p : {glm::vec3(3, 1, 4), glm::vec3(-7, 5, 20)}) {
        glm::vec3 s = camera.worldToScreenPoint(p);
        glm::vec3 back = camera.screenToWorldPoint(s);
        EXPECT_NEAR(glm::length(back - p), 0.0f, 1e-3f);
    }

    GameObject& target = e.createObject("target");
    target.transform().setPosition({3, 1, 4});
    target.addComponent<SphereCollider>().radius = 0.5f;
    glm::vec3 s = camera.worldToScreenPoint({3, 1, 4});
    // A mask of -1 has its bits set for all layers. The engine has not stepped since the collider
    // was added, so the query must pick up new objects itself.
    auto hit = Physics::raycast(camera.screenPointToRay(s), 100.0f, -1);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject(), &target);

    camera.orthographic = true;
    camera.orthographicSize = 5.0f;
    // The orthographic size is half the view height: camera y 2 plus 5 gives 7, the top edge.
    EXPECT_NEAR(camera.worldToScreenPoint({0, 7, 0}).y, 600.0f, 1e-3f);
    Ray r = camera.screenPointToRay({400, 300, 0});
    EXPECT_NEAR(r.direction.z, 1.0f, 1e-5f);

    camera.layerCullDistances[27] = 75.0f;
    camera.orthographic = false;
    // The camera is at z = -10, so z = 60 is 70 away and within the 75 set for layer 27, while z =
    // 70 is 80 away and culled.
    EXPECT_TRUE(camera.canSee({0, 2, 60}, 27));
    EXPECT_FALSE(camera.canSee({0, 2, 70}, 27));
    // Clears bit 5 alone. The point asked about is straight ahead and near, so nothing but the
    // mask can hide it.
    camera.cullingMask = ~(1 << 5);
    EXPECT_FALSE(camera.canSee({0, 2, 0}, 5));
    camera.setEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    Screen::reset();
}

TEST(CameraTest, ImageEffectsRunOncePerFrameWithTemporaryTargets) {
    // Halves the picture and draws it back, two blits a run. The temporary target has to be
    // released before returning, or the count checked at the end would not drop to zero.
    struct Blur : ImageEffect {
        int runs = 0;
        void onRenderImage(const std::shared_ptr<RenderTexture>& src, const std::shared_ptr<RenderTexture>& dst) override {
            ++runs;
            auto half = RenderTexture::getTemporary(src->width / 2, src->height / 2, 0, src->format);
            Graphics::blit(src, half);
            Graphics::blit(half, dst);
            RenderTexture::releaseTemporary(half);
        }
    };
    // The log gathers blits across tests; without this the expected 10 (5 frames of 0.02 s, two
    // blits in each) would include earlier ones.
    Graphics::clearLog();
    Engine e;
    GameObject& cam = e.createObject("cam");
    cam.addComponent<Camera>();
    auto& blur = cam.addComponent<Blur>();
    e.runFor(0.1, 0.02);
    EXPECT_EQ(blur.runs, 5);
    EXPECT_EQ(Graphics::blits().size(), 10u);
    EXPECT_EQ(RenderTexture::temporaryCount(), 0);
}

TEST(QualityTest, LevelsClampAndRecordCostlyChanges) {
    QualitySettings::reset();
    EXPECT_EQ(QualitySettings::names().size(), 6u);
    // Six names mean levels 0 to 5, so 9 is held to 5 and, further down, -2 to 0. The expensive
    // flag follows the second argument: the level changes in both calls, but the flag is set after
    // the first one only.
    QualitySettings::setQualityLevel(9, true);
    EXPECT_EQ(QualitySettings::getQualityLevel(), 5);
    EXPECT_TRUE(QualitySettings::lastChangeWasExpensive());
    QualitySettings::setQualityLevel(-2, false);
    EXPECT_EQ(QualitySettings::getQualityLevel(), 0);
    EXPECT_FALSE(QualitySettings::lastChangeWasExpensive());
    Screen::setResolution(0, 10, false); // refused
    // A zero width refuses the whole call and leaves the default width standing. This holds only
    // if earlier tests put the screen back, which is why those that change it end with
    // Screen::reset.
    EXPECT_EQ(Screen::width(), 1280);
    Screen::setResolution(960, 540, false);
    EXPECT_EQ(Screen::currentResolution().height, 540);
    EXPECT_FALSE(Screen::fullScreen());
    Screen::reset();
    QualitySettings::reset();
}
