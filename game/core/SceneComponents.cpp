/*
 * Gives the small scene components their behaviour and makes component types known to the engine
 * by name. Each component does its work in the engine's callbacks: what is gathered in awake or
 * start is kept in its own fields and used by later calls. Some run on every update, while
 * ReApplyShaders, NewHolder and DestroyOnStart end themselves by destroying or disabling
 * something. registerSceneTypes ties type names to classes, including many that are defined in
 * other headers.
 */
#include "core/SceneComponents.h"

#include "core/InfirmaryInitializer.h"
#include "core/QuestInitializer.h"
#include "core/SceneInitializers.h"
#include "core/SceneController.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/world/Camera.h"
#include "engine/world/Media.h"
#include "engine/world/Physics.h"
#include "ui/Map.h"
#include "world/AdditiveSceneTrigger.h"
#include "world/housing/OwnedHomeQuestInitializer.h"
#include "world/Portal.h"
#include "quests/scene/QuestGiver.h"
#include "world/DoorAutoOpenClose.h"
#include "world/SpaceFiller.h"
#include "world/housing/FurnitureItem.h"
#include "world/housing/RealEstateItem.h"
#include "social/ClanBadge.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace game {

// The axis is not normalised, so its length scales the speed too: axis (0, 0, 2) with rate 3 turns
// by 6 per second about z.
void Rotate::update() { transform().rotate(axis * engine().deltaTime() * rate); }

// 6.2831855 is a full turn in radians, which makes frequency whole turns per second: 0.25 gives a
// quarter turn each second at any frame rate.
void RotatorZ::update() { transform().rotate(glm::vec3(0, 0, frequency * 6.2831855f * engine().deltaTime())); }

// Draws again on each enable, so an object switched off and on may change its mesh. An empty list
// or a missing renderer leaves the current mesh alone.
void SkinnedMeshRandomAssign::onEnable() {
    if (meshList.empty()) return;
    auto* renderer = getComponentInChildren<engine::SkinnedMeshRenderer>(true);
    if (!renderer) return;
    // The pick is used as an index straight away, so this relies on range leaving out its upper
    // bound.
    const int pick = engine().random().range(0, int(meshList.size()));
    renderer->setSharedMesh(engine::Mesh::named(meshList[std::size_t(pick)]));
}

// The size found here is the resting size for good; update keeps pulling the camera back towards a
// value derived from it, whatever else sets the size later.
void PlayerCameraZoom::awake() {
    camera = getComponent<engine::Camera>();
    if (engine::Camera* c = camera.get()) baseSize = targetSize = c->orthographicSize;
}

// Zoom follows speed linearly up to maxSpeed. With base size 5, multiplier 1.2 and maxSpeed 8, a
// speed of 4 gives t = 0.5 and a target of 5 * 1.1 = 5.5.
void PlayerCameraZoom::update() {
    engine::Camera* c = camera.get();
    engine::Rigidbody2D* body = rigidBody2D.get();
    if (!c || !body) return;
    const float speed = glm::length(body->velocity);
    // A maxSpeed of zero or less counts as full zoom, which also avoids dividing by zero.
    const float t = maxSpeed > 0 ? std::clamp(speed / maxSpeed, 0.0f, 1.0f) : 1.0f;
    targetSize = baseSize * (1.0f + (zoomMultiplier - 1.0f) * t);
    // Capped at 1 so that a long frame lands on the target instead of shooting past it.
    const float step = std::clamp(sensitivity * engine().deltaTime(), 0.0f, 1.0f);
    c->orthographicSize += (targetSize - c->orthographicSize) * step;
}

void ReApplyShaders::awake() {
    for (engine::Renderer* r : getComponentsInChildren<engine::Renderer>(true)) renderers.push_back(r);
}

void ReApplyShaders::start() {
    // Toolkit widgets name their shader as text and bind it when drawn: nothing to look up again there.
    materials.clear();
    shaders.clear();
    for (auto& ref : renderers) {
        engine::Renderer* r = ref.get();
        if (!r) continue;
        auto mats = r->sharedMaterials();
        std::vector<std::string> names;
        // A material that is null or has no shader still gets an entry, an empty name, so names[i]
        // keeps matching mats[i] in the next loop.
        for (const auto& m : mats) names.push_back(m && m->shader ? m->shader->name : std::string());
        for (std::size_t i = 0; i < mats.size(); ++i)
            if (mats[i]) mats[i]->shader = engine::Shader::find(names[i]);
        materials.push_back(std::move(mats));
        shaders.push_back(std::move(names));
    }
    // Removes just this component; the object and its renderers stay.
    engine().destroy(this);
}

// Resolves the marker and the target once. The target's x is copied, so a target that moves
// afterwards is not followed.
void NewHolder::start() {
    own = &transform();
    if (engine::Transform* m = transform().find("LeftMarker")) marker = &m->gameObject();
    engine::GameObject* target = engine().find(targetName);
    if (!target) {
        engine::Log::warning("targetName self destructed");
        // Without a target there is nothing to line up with, so the whole object goes, not just
        // the component.
        engine().destroy(&gameObject());
        return;
    }
    targetX = target->transform().position().x;
}

// Disabling the component stops further updates, leaving the holder where it stands.
void NewHolder::finish() {
    if (engine::GameObject* m = marker.get()) engine().destroy(m);
    setEnabled(false);
}

// Shifts the holder by 0.1 per update until its marker passes the target. With the marker at 0 and
// the target at 0.25 it goes 0.1, 0.2, 0.3, then back to 0.2; both flags are now set, so the next
// update finishes. Without the flags it would swing around the target forever, as the steps seldom
// hit it exactly.
void NewHolder::update() {
    if (delay >= 1) {
        --delay;
        return;
    }
    engine::GameObject* m = marker.get();
    if ((movedRight && movedLeft) || !m) {
        finish();
        return;
    }
    const float x = m->transform().position().x;
    if (x < targetX) {
        transform().translate(glm::vec3(0.1f, 0, 0));
        movedRight = true;
    } else if (x > targetX) {
        transform().translate(glm::vec3(-0.1f, 0, 0));
        movedLeft = true;
    } else {
        finish();
    }
}

void DestroyOnStart::start() { engine().destroy(&gameObject()); }

void registerSceneTypes() {
    // The static's initialiser runs the list on the first call only; later calls do nothing.
    // Nothing called inside may call registerSceneTypes again, because re-entering a static's
    // initialisation is undefined.
    static const bool once = [] {
        engine::ComponentTypes::add<QuestInitializer>("QuestInitializer");
        engine::ComponentTypes::add<InfirmaryInitializer>("InfirmaryInitializer");
        engine::ComponentTypes::add<DuelInitializer>("DuelInitializer");
        engine::ComponentTypes::add<TournamentInitializer>("TournamentInitializer");
        engine::ComponentTypes::add<CharacterRoomInitializer>("CharacterRoomInitializer");
        engine::ComponentTypes::add<OwnedHomeQuestInitializer>("OwnedHomeQuestInitializer");
        engine::ComponentTypes::add<BuildingInitializer>("BuildingInitializer");
        engine::ComponentTypes::add<SuiteInitializer>("SuiteInitializer");
        engine::ComponentTypes::add<SceneController>("SceneController");
        registerItemType<RealEstateItem>("RealEstateItem");
        registerFurnitureTypes();
        registerItemType<ClanBadge>("ClanBadge");
        engine::ComponentTypes::add<LOI>("LOI");
        engine::ComponentTypes::add<ExcludeFarAwayScenes>("ExcludeFarAwayScenes");
        engine::ComponentTypes::add<AdditiveSceneTrigger>("AdditiveSceneTrigger");
        engine::ComponentTypes::add<Portal>("Portal");
        registerSceneQuestTypes();
        engine::ComponentTypes::add<DoorAutoOpenClose>("DoorAutoOpenClose");
        engine::ComponentTypes::add<SpaceFiller>("SpaceFiller");
        engine::ComponentTypes::add<DetectEmptySpace>("DetectEmptySpace");
        registerMapTypes();
        engine::ComponentTypes::add<Rotate>("Rotate");
        engine::ComponentTypes::add<RotatorZ>("RotatorZ");
        engine::ComponentTypes::add<SkinnedMeshRandomAssign>("SkinnedMeshRandomAssign");
        engine::ComponentTypes::add<PlayerCameraZoom>("PlayerCameraZoom");
        engine::ComponentTypes::add<ReApplyShaders>("ReApplyShaders");
        engine::ComponentTypes::add<NewHolder>("NewHolder");
        engine::ComponentTypes::add<DestroyOnStart>("DestroyOnStart");
        engine::ComponentTypes::add<FPSDetector>("FPSDetector");
        engine::ComponentTypes::add<Prefabber>("Prefabber");
        engine::DataAssetTypes::add<SceneControllerSettingsObject>("SceneControllerSettingsObject");
        return true;
    }();
    (void)once;
}

} // namespace game
