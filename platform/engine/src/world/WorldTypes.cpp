/*
 * Fills the ComponentTypes table with the world's component classes, each under its class name as
 * a string, so that code can refer to them by name. The work is done on the first call of
 * registerWorldTypes() and skipped on later ones.
 */
#include "WorldSystems.h"

#include "engine/Schema.h"
#include "engine/world/Animator.h"
#include "engine/world/Camera.h"
#include "engine/world/LegacyAnimation.h"
#include "engine/world/Media.h"
#include "engine/world/Navigation.h"
#include "engine/world/Physics.h"
#include "engine/world/Timeline.h"

namespace engine {

void registerWorldTypes() {
    // The flag lives as long as the process and is set before the first add, so a repeated or
    // nested call returns at once and no name is added twice.
    static bool done = false;
    if (done) return;
    done = true;
    // Each string must match its class name letter for letter. A new component needs its own line
    // in this list and its header among the includes above.
    ComponentTypes::add<SphereCollider>("SphereCollider");
    ComponentTypes::add<BoxCollider>("BoxCollider");
    ComponentTypes::add<CapsuleCollider>("CapsuleCollider");
    ComponentTypes::add<TerrainCollider>("TerrainCollider");
    ComponentTypes::add<CharacterController>("CharacterController");
    ComponentTypes::add<Rigidbody>("Rigidbody");
    ComponentTypes::add<Rigidbody2D>("Rigidbody2D");
    ComponentTypes::add<WheelCollider>("WheelCollider");
    ComponentTypes::add<Terrain>("Terrain");
    ComponentTypes::add<FixedJoint>("FixedJoint");
    ComponentTypes::add<HingeJoint>("HingeJoint");
    ComponentTypes::add<CharacterJoint>("CharacterJoint");
    ComponentTypes::add<SpringJoint>("SpringJoint");
    ComponentTypes::add<ConfigurableJoint>("ConfigurableJoint");
    ComponentTypes::add<Animator>("Animator");
    ComponentTypes::add<PlayableDirector>("PlayableDirector");
    ComponentTypes::add<Camera>("Camera");
    ComponentTypes::add<ImageEffect>("ImageEffect");
    ComponentTypes::add<Animation>("Animation");
    ComponentTypes::add<AudioSource>("AudioSource");
    ComponentTypes::add<ParticleSystem>("ParticleSystem");
    ComponentTypes::add<ParticleSystemRenderer>("ParticleSystemRenderer");
    ComponentTypes::add<MeshFilter>("MeshFilter");
    ComponentTypes::add<MeshRenderer>("MeshRenderer");
    ComponentTypes::add<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    ComponentTypes::add<LODGroup>("LODGroup");
    ComponentTypes::add<Projector>("Projector");
    ComponentTypes::add<Cloth>("Cloth");
    ComponentTypes::add<NavMeshAgent>("NavMeshAgent");
}

} // namespace engine
