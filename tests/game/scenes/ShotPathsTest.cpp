// A shot crosses the volume in which walking up to an object opens its menu: only solid things stop it.

#include "SceneFixture.h"

#include "items/ItemClasses.h"
#include "world/interaction/InteractiveObject.h"

#include <engine/GameObject.h>
#include <engine/Transform.h>
#include <engine/world/Physics.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace scenetest {
namespace {

class ShotPathsTest : public SceneTest {};

TEST_F(ShotPathsTest, AShotPassesThroughEveryInteractionVolume) {
    // Every shipped scene, each loaded after the one before as a player's travels and logouts load them.
    std::vector<std::string> scenes;
    for (const auto& file : std::filesystem::directory_iterator("content/scenes"))
        scenes.push_back(file.path().stem().string());
    std::sort(scenes.begin(), scenes.end());
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene);
        enter(scene);
        int volumes = 0;
        for (game::InteractiveObject* object : eng.findObjectsOfType<game::InteractiveObject>()) {
            engine::GameObject& o = object->gameObject();
            const auto colliders = o.getComponents<engine::Collider>();
            bool onlyTriggers = !colliders.empty();
            for (const engine::Collider* c : colliders) onlyTriggers = onlyTriggers && c->isTrigger;
            if (!onlyTriggers) continue;
            ++volumes;
            SCOPED_TRACE(o.name());
            // Straight through the middle of the volume, at chest height, as a firearm casts its shot.
            const glm::vec3 middle = o.transform().position() + glm::vec3(0, 1, 0);
            for (const glm::vec3 along : {glm::vec3(1, 0, 0), glm::vec3(0, 0, 1)}) {
                for (const engine::RaycastHit& hit :
                     engine::Physics::raycastAll(middle - along * 8.0f, along, 16, game::RangedWeapon::SHOT_MASK))
                    EXPECT_NE(hit.gameObject(), &o);
            }
        }
        if (scene == "BD_Infirmary") EXPECT_GE(volumes, 7);
    }
}

} // namespace
} // namespace scenetest
