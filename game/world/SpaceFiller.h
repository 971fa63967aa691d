#pragma once

#include "core/ZELObject.h"

#include "engine/Ref.h"
#include "engine/Schema.h"

#include <string>
#include <vector>

namespace engine {
class Collider;
class MeshRenderer;
} // namespace engine

namespace game {

class DetectEmptySpace;

// Placeholder scenery that hides while a block's trigger occupies its place and shows again once the
// trigger is gone. An unloaded block's collider sends no event, so its detector polls it while hidden.
class SpaceFiller : public ZELObject {
public:
    std::string triggerName = "SceneTrigger";
    engine::Ref<DetectEmptySpace> detector;
    std::vector<engine::Ref<engine::MeshRenderer>> renderers;
    engine::Ref<engine::Collider> blockingTrigger;
    bool isShown = true;

    void setShown(bool shown);
    // The detector's poll: shows the filler again once the collider that hid it is gone.
    void checkSpace();

    void awake() override;
    void onTriggerEnter(engine::Collider& other) override;

    static void describe(engine::Schema<SpaceFiller>& s) { s.field("triggerName", &SpaceFiller::triggerName); }
};

// Polls the hidden fillers below it, one every `checkInterval` frames, in turn.
class DetectEmptySpace : public ZELObject {
public:
    std::vector<engine::Ref<SpaceFiller>> watchedFillers;
    int nextFillerIndex = 0;
    int frameCounter = 0;
    int checkInterval = 10;

    void registerFiller(SpaceFiller& filler);
    void unregisterFiller(SpaceFiller& filler);

    void awake() override;
    void update() override;

    static void describe(engine::Schema<DetectEmptySpace>& s) {
        s.field("checkInterval", &DetectEmptySpace::checkInterval);
    }
};

} // namespace game
