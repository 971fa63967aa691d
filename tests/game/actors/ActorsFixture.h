/*
 * Gives each test its own engine and a clean set of the game's static state, then records the
 * player's outgoing messages instead of sending them. SetUp clears the statics but builds no
 * world, so a test or derived fixture calls enter before it uses the player, hub or pool. From
 * then on, what the game sends through the hub collects in a list that tests filter by message
 * code, while run moves time on in fixed frames. TearDown clears the statics again, since they
 * outlive the fixture.
 */
#pragma once
// A player with a hub that records what it would send, an NPC pool, and scenes to play in: the open world
// on a terrain tagged "spawnableSurface", or a scene with "spawnSpot" objects.

#include "actors/NACManager.h"
#include "actors/NPCAttackComponent.h"
#include "actors/NPCPool.h"
#include "actors/NPCSpawnBiom.h"
#include "actors/NetworkAttackComponent.h"
#include "actors/NetworkedAI.h"
#include "actors/NetworkedNPC.h"
#include "actors/TemplateKinds.h"
#include "actors/ZELMMOItem.h"
#include "items/VorlikItem.h"
#include "core/QuestInitializer.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/world/Navigation.h"
#include "engine/world/Physics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace actorstest {

using game::NetworkCore;

class RecordingHub : public NetworkCore {
public:
    std::vector<gs::Object> sent;
    // Empty overrides keep the base hub's own enabling and per-frame work from running in a test.
    void onEnable() override {}
    void update() override {}
    bool send(const gs::Object& params) override { return send(params, false); }
    // Both overloads end here, so a message is recorded once whichever is called; true tells the
    // caller that the send succeeded.
    bool send(const gs::Object& params, bool) override {
        sent.push_back(params);
        return true;
    }
    // Returns copies in sending order, so they stay valid after sent is cleared.
    std::vector<gs::Object> of(std::int16_t code) const {
        std::vector<gs::Object> out;
        for (const auto& o : sent)
            if (o.getShort("a") == code) out.push_back(o);
        return out;
    }
};

class ActorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::ZELUtil::resetRun();
        game::ZELUtil::registerTypes();
        game::RemoteContent::resetRun();
        game::RemoteContent::config = nlohmann::json::object();
        game::NPCPool::resetRun();
        game::NPCSpawnBiom::resetRun();
        game::NetworkedAI::cruxRoot.reset();
        game::EnemyAttackComponent::things.clear();
        game::ZELMMOItem::mmoItemMap().clear();
        game::registerActorTypes();
        game::QuestInitializer::isDoneInitForBlendVarSake = true;
    }
    // Runs while the engine member is still alive; a derived fixture whose objects write to these
    // statics as they go must destroy them before calling this.
    void TearDown() override {
        NetworkCore::isLoggedIn = false;
        NetworkCore::isNetworkMode = false;
        game::QuestInitializer::isDoneInitForBlendVarSake = false;
        engine::NavMesh::clearAreas();
        game::NPCPool::resetRun();
        game::NPCSpawnBiom::resetRun();
        game::NetworkedAI::cruxRoot.reset();
        game::ZELMMOItem::mmoItemMap().clear();
        game::EnemyAttackComponent::things.clear();
        game::RemoteContent::resetRun();
        game::ZELUtil::resetRun();
    }

    // Loads an empty scene of that name and puts the player, its hub and the pool in it. The player's own
    // 2 s step is held back unless `playerSpawns`.
    void enter(const std::string& sceneName, bool playerSpawns = false) {
        engine.scenes().registerScene(sceneName, [](engine::Scene&) {});
        // A failed ASSERT returns from enter only: the caller goes on, with the pointers not yet
        // set still null.
        ASSERT_TRUE(engine.scenes().loadScene(sceneName));
        // A frame of zero length lets the engine work on the new scene without moving the clock.
        engine.step(0);
        pool = game::ZELUtil::findOrCreate<game::NPCPool>();
        ASSERT_NE(pool, nullptr);
        engine.createObject("CharacterRoot");
        engine::GameObject& me = engine.createObject("Player");
        me.setTag("Player");
        playerCollider = &me.addComponent<engine::CapsuleCollider>();
        player = &me.addComponent<game::PlayerAttackComponent>();
        player->nickName = "alice";
        hub = &me.addComponent<RecordingHub>();
        hub->playerName = "alice";
        // A last tick far in the future keeps the time elapsed since it negative.
        if (!playerSpawns) player->lastSlowTickTime = 1e9f;
        ASSERT_EQ(game::ZELUtil::getPlayer(), player);
        NetworkCore::isLoggedIn = true;
    }
    static std::string openWorldName() { return game::ZELUtil::getOutdoorSceneName() + "_Town"; }

    // A ground under the player, `slope` degrees steep along x (its collider stays flat).
    engine::GameObject& ground(float slope, const char* tag = game::NPCSpawnBiom::SPAWNABLE_SURFACE_TAG) {
        engine::GameObject& g = engine.createObject("Ground");
        g.setTag(tag);
        g.setLayer(engine.layers().nameToLayer("terrain"));
        g.transform().setPosition({-500, 0, -500});
        auto& terrain = g.addComponent<engine::Terrain>();
        // Rise over the whole width: at 45 degrees the tangent is 1, so the far edge stands as
        // high as the terrain is wide.
        const float rise = std::tan(glm::radians(slope)) * terrain.size.x;
        terrain.heights = {{0, rise}, {0, rise}};
        g.addComponent<engine::TerrainCollider>();
        return g;
    }

    static gs::Object spawnAnswer(std::vector<std::string> list, std::vector<float> factors, int max, float time) {
        gs::Object o;
        return o.putTextArray("list", std::move(list)).putFloatArray("difList", std::move(factors)).putInt("max", max)
            .putFloat("time", time);
    }

    // Frames of 1/60 s.
    void run(double seconds) { engine.runFor(seconds, 1.0 / 60.0); }

    engine::Engine engine;
    engine::LogCapture log;
    // Borrowed pointers, null until enter; the engine's objects own what they point to.
    game::NPCPool* pool = nullptr;
    game::PlayerAttackComponent* player = nullptr;
    engine::Collider* playerCollider = nullptr;
    RecordingHub* hub = nullptr;
};

} // namespace actorstest
