/*
 * Puts the local player into an empty scene and gives tests short ways to reach the HUD and to
 * place opponents. Setup empties the shared action queue and the remote configuration, then runs
 * one frame; teardown resets them together with the login, zoom and countdown flags, so tests do
 * not depend on their order.
 */
#pragma once
// The local player as the game makes it (character root, HUD template, touch control) in an empty scene.

#include "../scenes/SceneFixture.h"

#include "actors/NPCAttackComponent.h"
#include "actors/NetworkAttackComponent.h"
#include "actors/ZELMMOItem.h"
#include "core/RemoteContent.h"
#include "ui/ZELText.h"

#include <ui/Controls.h>
#include <ui/Graphics.h>

namespace playertest {

class PlayerTest : public scenetest::SceneTest {
protected:
    PlayerTest() {
        game::registerActorTypes();
        game::RemoteContent::config = nlohmann::json::object();
        game::EnemyAttackComponent::things.clear();
        eng.step(0.02);
    }
    ~PlayerTest() override {
        game::EnemyAttackComponent::things.clear();
        game::RemoteContent::config = nlohmann::json::object();
        game::NetworkCore::isLoggedIn = false;
        game::NetworkCore::isConnecting = false;
        game::PlayerAttackComponent::disableAutoZoom = true;
        game::PlayerAttackComponent::stopAutoZoom = false;
        game::QuestInitializer::invincibleCountDownOver = false;
    }

    // The named object must exist and carry the control; the same goes for text(). Use shown() for
    // a name that may be missing.
    ui::Slider& slider(const char* name) { return *eng.find(name)->getComponent<ui::Slider>(); }
    std::string text(const char* name) { return eng.find(name)->getComponent<game::ZELText>()->visibleText(); }
    bool shown(const char* name) { return eng.find(name) != nullptr; }

    // No frame is run here, so the caller has to step the engine before expecting the fighter to
    // take part.
    game::NPCAttackComponent& npc(const std::string& name, int level, glm::vec3 at = {0, 0, 5}) {
        auto& o = eng.createObject(name);
        o.setTag("enemy");
        o.transform().setPosition(at);
        auto& n = o.addComponent<game::NPCAttackComponent>();
        n.setNpcLevel(level);
        n.nickName = name;
        return n;
    }
};

} // namespace playertest
