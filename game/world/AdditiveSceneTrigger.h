#pragma once

#include "core/ZELObject.h"

#include "engine/Schema.h"

#include <string>
#include <vector>

namespace engine {
class Collider;
}

namespace game {

class PlayerAttackComponent;

// The trigger of an outdoor block: on the player's entry the blocks visible from it are opened and the
// others closed.
class AdditiveSceneTrigger : public ZELObject {
public:
    std::vector<std::string> visibleSceneNames;   // as configured

    // The configured names the controller manages, plus the block's own scene.
    std::vector<std::string> visibleScenes() const;
    const std::string& ownSceneName() const;
    // As if the player had walked in; the local player when none is given.
    void enter(PlayerAttackComponent* player = nullptr);
    void onTriggerEnter(engine::Collider& other) override;

    static void describe(engine::Schema<AdditiveSceneTrigger>& s) {
        s.field("visibleSceneNames", &AdditiveSceneTrigger::visibleSceneNames);
    }
};

} // namespace game
