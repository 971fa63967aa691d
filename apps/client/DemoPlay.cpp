#include "DemoPlay.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "ui/UiDump.h"

#ifdef MARROWBY_WITH_GAME
#include "core/ZELUtil.h"
#include "engine/world/Input.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "world/interaction/Interactor.h"

#include <fmt/format.h>
#include <glm/glm.hpp>

#include <optional>
#endif

namespace client {

#ifdef MARROWBY_WITH_GAME
namespace {

constexpr float WALK_SPEED = 3.0f;    // metres a second at full stick
constexpr float WALK_LOOKAHEAD = 1.0f; // the walk target sits this far ahead of the player

// Where the player stood when it came into the current world scene.
std::optional<glm::vec3> arrival;

game::PlayerAttackComponent* localPlayer() { return game::ZELUtil::getPlayer(true); }

// Stands in for the touch stick: walks the local player along the two axes and tells the hub where it is
// heading, at the hub's own pace.
class StickWalker : public engine::Component {
public:
    void update() override {
        game::PlayerAttackComponent* p = localPlayer();
        if (!p || !game::PlayerAttackComponent::allowMoving) {
            arrival.reset();
            return;
        }
        engine::Transform& body = p->movingTransform();
        if (!arrival) arrival = body.position();
        const glm::vec3 stick{engine::Input::getAxis("Horizontal"), 0.0f, engine::Input::getAxis("Vertical")};
        game::NetworkCore* hub = p->getNetworkCore();
        if (glm::length(stick) < 0.01f) {
            if (walking) {
                walking = false;
                p->remoteWalkTarket = body.position();
                if (hub) hub->sendMove(true);
                const glm::vec3 at = body.position();
                engine::Log::info(fmt::format("player stopped at ({:.1f}, {:.1f}, {:.1f})", at.x, at.y, at.z));
            }
            return;
        }
        const glm::vec3 heading = glm::length(stick) > 1.0f ? glm::normalize(stick) : stick;
        const glm::vec3 next = body.position() + heading * WALK_SPEED * engine().deltaTime();
        p->setPosition(next);
        p->remoteWalkTarket = body.position() + glm::normalize(heading) * WALK_LOOKAHEAD;
        if (!walking) engine::Log::info("player walks");
        walking = true;
        if (hub) hub->sendMove(false);
    }

private:
    bool walking = false;
};

} // namespace
#endif

void installDemoPlay(engine::Engine& engine) {
#ifdef MARROWBY_WITH_GAME
    auto& stick = engine.createObject("DemoStick");
    engine.dontDestroyOnLoad(stick);
    stick.addComponent<StickWalker>();
#else
    (void)engine;
#endif
}

void printWhatThePlayerSees(engine::Engine& engine) {
    std::string text = "screen:\n" + ui::dumpUi(engine);
#ifdef MARROWBY_WITH_GAME
    if (const engine::Scene* active = engine.scenes().activeScene()) text += "scene: " + active->name() + "\n";
    if (game::PlayerAttackComponent* p = localPlayer()) {
        const glm::vec3 at = p->movingTransform().position();
        game::NetworkCore* hub = p->getNetworkCore();
        text += fmt::format("player {} at ({:.1f}, {:.1f}, {:.1f}), level {}, ${}, {} items, {}\n",
                            game::GameStart::loggedInUserName, at.x, at.y, at.z, p->getLevel(), p->getLunchMoney(),
                            p->itemList.size(),
                            hub && game::NetworkCore::isLoggedIn && hub->currentRoom
                                ? "online in room " + hub->currentRoom->name()
                                : std::string("offline"));
    }
    text += "message log:\n";
    if (game::ZELUtil* util = game::ZELUtil::getInstance())
        for (const std::string& line : util->hudTextHistory) text += "  " + line + "\n";
#endif
    engine::Log::info(text);
}

std::map<std::string, std::function<bool()>, std::less<>> demoConditions(engine::Engine& engine) {
    std::map<std::string, std::function<bool()>, std::less<>> c;
#ifdef MARROWBY_WITH_GAME
    c["online"] = [&engine] {
        game::PlayerAttackComponent* p = localPlayer();
        game::NetworkCore* hub = p ? p->getNetworkCore() : nullptr;
        const engine::Scene* active = engine.scenes().activeScene();
        return hub && game::NetworkCore::isLoggedIn && hub->currentRoom && active &&
               active->name() == game::GameStart::onlineMap;
    };
    c["walked"] = [] {
        game::PlayerAttackComponent* p = localPlayer();
        return p && arrival && glm::length(p->movingTransform().position() - *arrival) >= 1.0f;
    };
    // On a seat of the world, and up again with the walk off it done.
    c["seated"] = [] {
        game::PlayerAttackComponent* p = localPlayer();
        game::PlayerInteractor* who = p ? p->interactor.get() : nullptr;
        return who && who->isInteracting() && !p->isMovingTo();
    };
    c["standing"] = [] {
        game::PlayerAttackComponent* p = localPlayer();
        game::PlayerInteractor* who = p ? p->interactor.get() : nullptr;
        return who && !who->isInteracting() && !p->isMovingTo();
    };
    c["saved"] = [] {
        game::PlayerAttackComponent* p = localPlayer();
        return p && p->saveCount > 0;
    };
    c["resumed"] = [] {
        const auto& record = game::GameStart::itemSerializer;
        return localPlayer() && record && record->getInt("hasSavedGame") == 1 && !game::GameStart::resumeGame;
    };
#else
    (void)engine;
#endif
    return c;
}

std::map<std::string, std::function<bool(const std::string&)>, std::less<>> demoActions(engine::Engine& engine) {
    std::map<std::string, std::function<bool(const std::string&)>, std::less<>> a;
#ifdef MARROWBY_WITH_GAME
    // Stands in for walking through a scene exit until the exits travel themselves.
    a["travel"] = [&engine](const std::string& scene) {
        game::PlayerAttackComponent* p = localPlayer();
        if (!p || !engine.scenes().canLoad(scene)) return false;
        return p->gotoLevel(true, scene);
    };
#else
    (void)engine;
#endif
    return a;
}

} // namespace client
