// A settled world frame allocates nothing: animators with state behaviours, bodies whose limbs touch each
// other and a trigger, contacts delivered to the handlers among other components, a collider moving under
// its parent. A crowd of fighters runs every frame, so the heap must not be touched once the frame has grown.
#include "engine/Engine.h"
#include "engine/world/Animator.h"
#include "engine/world/Camera.h"
#include "engine/world/Media.h"
#include "engine/world/Physics.h"

#include "testsupport/CountingNew.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace engine;

namespace {

int updates = 0;
struct Tick : StateMachineBehaviour {
    void onStateUpdate(Animator&, const AnimatorStateInfo&, int) override { ++updates; }
};

struct Stays : Component {
    int count = 0;
    void onTriggerStay(Collider&) override { ++count; }
};
struct Bystander : Component {};

const char* CONTROLLER = R"({
  "name": "Walker",
  "parameters": [{"name": "speed", "type": "float"}],
  "clips": [{"name": "Idle", "length": 1.0, "loop": true}, {"name": "Walk", "length": 1.0, "loop": true}],
  "layers": [{
    "name": "Base Layer", "defaultState": "Idle",
    "states": [
      {"name": "Idle", "clip": "Idle", "behaviours": [{"type": "Tick"}],
       "transitions": [{"to": "Walk", "duration": 0.2, "conditions": [{"parameter": "speed", "mode": "greater", "threshold": 5}]}]},
      {"name": "Walk", "clip": "Walk", "behaviours": [{"type": "Tick"}]}]}]
})";

// An effect as a bloom does it: a smaller temporary target, a material carrying a value and that target.
struct Glow : ImageEffect {
    Material material{Shader::find("Hidden/Glow")};
    void onRenderImage(const std::shared_ptr<RenderTexture>& source, const std::shared_ptr<RenderTexture>& destination) override {
        auto small = RenderTexture::getTemporary(source->width / 4, source->height / 4, 0, source->format);
        material.setFloat(1, 0.5f);
        Graphics::blit(source, small, &material, 0);
        material.setTexture(2, small);
        Graphics::blit(source, destination, &material, 1);
        RenderTexture::releaseTemporary(small);
    }
};

std::unique_ptr<int> sink;

} // namespace

TEST(FrameAllocations, SettledWorldFrameAllocatesNothing) {
    StateBehaviourRegistry::add<Tick>("Tick");
    std::string error;
    auto controller = AnimatorController::fromJson(nlohmann::json::parse(CONTROLLER), error);
    ASSERT_TRUE(controller) << error;
    Engine e;
    GameObject& area = e.createObject("area");
    auto& zone = area.addComponent<SphereCollider>();
    zone.radius = 40.0f;
    zone.isTrigger = true;
    auto& zoneStays = area.addComponent<Stays>();
    Transform* moving = nullptr;
    for (int i = 0; i < 20; ++i) {
        GameObject& fighter = e.createObject("fighter");
        fighter.transform().setPosition({float(i) * 3.0f, 0, 0});
        fighter.addComponent<Rigidbody>().setKinematic(true);
        fighter.addComponent<Animator>().setController(controller);
        fighter.addComponent<Bystander>();
        fighter.addComponent<Stays>();
        for (int limb = 0; limb < 3; ++limb) {
            GameObject& part = e.createObject("limb");
            part.transform().setParent(&fighter.transform(), false);
            part.transform().setLocalPosition({0, float(limb) * 0.5f, 0});
            auto& c = part.addComponent<SphereCollider>();
            c.radius = 0.4f;
            c.isTrigger = true;
            if (limb == 2) moving = &part.transform();
        }
    }
    e.runFor(1.0, 1.0 / 60.0);
    const int staysBefore = zoneStays.count;
    const int updatesBefore = updates;
    sink = std::make_unique<int>(1);
    const long before = testsupport::allocations.load();
    for (int frame = 0; frame < 120; ++frame) {
        moving->setLocalPosition({0, frame % 2 ? 1.0f : 1.1f, 0});
        e.step(1.0 / 60.0);
    }
    EXPECT_EQ(testsupport::allocations.load() - before, 0);
    EXPECT_GT(zoneStays.count, staysBefore);   // contacts went on meanwhile
    EXPECT_GT(updates, updatesBefore);         // and so did the behaviours
}

// A camera's effects run every frame: their temporary targets are taken again once given back, and the
// recording of blits keeps its last few hundred in the room of those it dropped.
TEST(FrameAllocations, CameraEffectsReuseTheirTargetsAndTheRecording) {
    Engine e;
    GameObject& eye = e.createObject("eye");
    eye.addComponent<Camera>();
    eye.addComponent<Glow>();
    eye.addComponent<Glow>();
    e.runFor(10.0, 1.0 / 60.0);  // past the recording's first trim
    const long before = testsupport::allocations.load();
    for (int frame = 0; frame < 120; ++frame) e.step(1.0 / 60.0);
    EXPECT_EQ(testsupport::allocations.load() - before, 0);
    EXPECT_EQ(RenderTexture::temporaryCount(), 0);
    // The frames were recorded: the newest blit is this frame's last, the quarter-size target bound to it.
    ASSERT_FALSE(Graphics::blits().empty());
    const Graphics::Blit& last = Graphics::blits().back();
    EXPECT_EQ(last.pass, 1);
    ASSERT_EQ(last.textures.count(2), 1u);
    ASSERT_TRUE(last.source && last.textures.at(2));
    EXPECT_EQ(last.textures.at(2)->width, std::max(1, last.source->width / 4));
}
