#pragma once

#include "core/ZELObject.h"

#include "engine/Schema.h"

#include <string>
#include <vector>

namespace engine {
class Collider;
}

namespace game {

// The trigger of an outdoor block: when the local player walks in, the blocks visible from it are loaded,
// every other block is unloaded and the server hears which block the player is in.
class AdditiveSceneTrigger : public ZELObject {
public:
    static constexpr const char* PLAYER_TAG = "Player";
    static constexpr const char* OUT_DOOR = "OutDoor";

    // The blocks visible from this one, as authored.
    std::vector<std::string> visibleScenes;
    // The blocks to keep loaded on entry: worked out from `visibleScenes` unless `useSceneNames`.
    std::vector<std::string> visibleSceneNames;
    bool visibleSceneNamesPopulated = false;
    bool useSceneNames = false;

    // The authored names the scene controller manages, in order, then the trigger's own scene.
    void PopulateVisibleSceneNames();
    const std::string& ownSceneName() const;
    // The entry step; the scene set-up runs it once on arrival with the player's collider.
    void onTriggerEnter(engine::Collider& other) override;

    static void describe(engine::Schema<AdditiveSceneTrigger>& s) {
        s.field("visibleScenes", &AdditiveSceneTrigger::visibleScenes)
            .field("visibleSceneNames", &AdditiveSceneTrigger::visibleSceneNames)
            .field("visibleSceneNamesPopulated", &AdditiveSceneTrigger::visibleSceneNamesPopulated)
            .field("useSceneNames", &AdditiveSceneTrigger::useSceneNames);
    }
};

} // namespace game
