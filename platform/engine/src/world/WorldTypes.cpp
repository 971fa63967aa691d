#include "WorldSystems.h"

#include "engine/Schema.h"
#include "engine/world/Animator.h"
#include "engine/world/Physics.h"
#include "engine/world/Timeline.h"

namespace engine {

void registerWorldTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    ComponentTypes::add<SphereCollider>("SphereCollider");
    ComponentTypes::add<BoxCollider>("BoxCollider");
    ComponentTypes::add<CapsuleCollider>("CapsuleCollider");
    ComponentTypes::add<TerrainCollider>("TerrainCollider");
    ComponentTypes::add<CharacterController>("CharacterController");
    ComponentTypes::add<Rigidbody>("Rigidbody");
    ComponentTypes::add<Rigidbody2D>("Rigidbody2D");
    ComponentTypes::add<WheelCollider>("WheelCollider");
    ComponentTypes::add<Terrain>("Terrain");
    ComponentTypes::add<Animator>("Animator");
    ComponentTypes::add<PlayableDirector>("PlayableDirector");
}

} // namespace engine
