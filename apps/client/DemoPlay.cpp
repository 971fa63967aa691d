#include "DemoPlay.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "ui/UiDump.h"

#ifdef MARROWBY_WITH_GAME
#include "actors/NACManager.h"
#include "actors/NetworkAttackComponent.h"
#include "actors/NPCAttackComponent.h"
#include "actors/NPCPool.h"
#include "actors/NetworkedNPC.h"
#include "core/ZELUtil.h"
#include "economy/StoreLoader.h"
#include "economy/StoreUI.h"
#include "inventory/InventoryUI_New.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "world/Portal.h"
#include "world/interaction/Interactor.h"

#include <fmt/format.h>
#include <glm/glm.hpp>

#include <charconv>
#include <optional>
#endif

namespace client {

#ifdef MARROWBY_WITH_GAME
namespace {

// Where the player stood when the world hub first came online in the current world scene.
std::optional<glm::vec3> arrival;
// The number of the portal the player last left a scene by.
int departedThroughPortal = 0;
// The scene the "travel" action goes to once the exits are open again.
std::optional<std::string> travelWhenExitsOpen;

game::PlayerAttackComponent* localPlayer() { return game::ZELUtil::getPlayer(true); }

// Remembers the portal the player last left a scene by; the landing clears the game's own record. Sends the
// waiting "travel" on its way once exits take a player again.
class PortalWatch : public engine::Component {
public:
    void update() override {
        if (game::ZELUtil::previousPortalId > 0) departedThroughPortal = game::ZELUtil::previousPortalId;
        if (!travelWhenExitsOpen || !game::Portal::portalsEnabled()) return;
        game::PlayerAttackComponent* p = localPlayer();
        if (!p) return;
        const std::string scene = std::move(*travelWhenExitsOpen);
        travelWhenExitsOpen.reset();
        p->gotoLevel(true, scene);
    }
};

} // namespace
#endif

void installDemoPlay(engine::Engine& engine) {
    // The player walks under the HUD's own stick; nothing stands in for it.
#ifdef MARROWBY_WITH_GAME
    arrival.reset();
    travelWhenExitsOpen.reset();
    auto& watch = engine.createObject("DemoPortalWatch");
    engine.dontDestroyOnLoad(watch);
    watch.addComponent<PortalWatch>();
#else
    (void)engine;
#endif
}

bool Comparison::holds(double actual) const {
    if (op == "<") return actual < value;
    if (op == "<=") return actual <= value;
    if (op == ">") return actual > value;
    if (op == ">=") return actual >= value;
    if (op == "!=") return actual != value;
    return actual == value;  // "==" or "="
}

std::optional<Comparison> comparison(const std::string& text) {
    const std::size_t at = text.find_first_of("<>=!");
    if (at == std::string::npos) return std::nullopt;
    std::size_t number = at + 1;
    if (number < text.size() && text[number] == '=') ++number;
    Comparison c{text.substr(0, at), text.substr(at, number - at), 0};
    if (c.op == "!") return std::nullopt;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data() + number, end, c.value);
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(c.value)) return std::nullopt;
    return c;
}

// Each area's checks are made apart and then joined: a name two areas both define would otherwise let the later
// one silently replace the earlier (it once broke the name-tag checks of five journeys).
void addAreaChecks(engine::Engine& engine, Conditions& conditions, Actions& actions) {
    using Add = void (*)(engine::Engine&, Conditions&, Actions&);
    auto join = [](auto& into, auto& from, const char* what) {
        for (auto& [name, check] : from)
            if (!into.emplace(name, std::move(check)).second)
                throw std::logic_error(std::string("two script ") + what + "s are named \"" + name + "\"");
    };
    for (Add add : {addJourneyChecks, addFightChecks, addPumpChecks, addItemChecks, addArsenalChecks, addPlaceChecks,
                    addQuestChecks, addEconomyChecks, addStartupChecks}) {
        Conditions c;
        Actions a;
        add(engine, c, a);
        join(conditions, c, "condition");
        join(actions, a, "action");
    }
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
    // Other players where this client shows them.
    if (game::NACManager* registry = game::NACManager::instance.get()) {
        for (game::NetworkAttackComponent* other : registry->getPlayers()) {
            if (!other || other->isDestroying()) continue;
            const glm::vec3 at = other->getMyTransformForMoving().position();
            text += fmt::format("other player {} at ({:.1f}, {:.1f}, {:.1f}), life {:.0f}\n", other->nickName, at.x, at.y, at.z,
                                other->getLife());
        }
    }
    text += "message log:\n";
    if (game::ZELUtil* util = game::ZELUtil::getInstance())
        for (const std::string& line : util->hudTextHistory) text += "  " + line + "\n";
#endif
    engine::Log::info(text);
}

Conditions demoConditions(engine::Engine& engine) {
    Conditions c;
#ifdef MARROWBY_WITH_GAME
    c["online"] = [&engine](const std::string&) {
        game::PlayerAttackComponent* p = localPlayer();
        game::NetworkCore* hub = p ? p->getNetworkCore() : nullptr;
        const engine::Scene* active = engine.scenes().activeScene();
        const bool online = hub && game::NetworkCore::isLoggedIn && hub->currentRoom && active &&
                            active->name() == game::GameStart::onlineMap;
        if (online && !arrival) arrival = p->movingTransform().position();
        if (!online) arrival.reset();
        return online;
    };
    // NPCs from the server's spawn list stand around the player, driven by this client.
    c["npcs"] = [](const std::string&) {
        game::NPCPool* pool = game::NPCPool::get();
        if (!pool) return false;
        for (game::NetworkedNPC* npc : pool->getNetworkedNPCs()) {
            if (!npc->isMine()) continue;
            const glm::vec3 at = npc->gameObject().transform().position();
            engine::Log::info(fmt::format("npc {} at ({:.1f}, {:.1f}, {:.1f})", npc->gameObject().name(), at.x, at.y, at.z));
            return true;
        }
        return false;
    };
    c["walked"] = [](const std::string&) {
        game::PlayerAttackComponent* p = localPlayer();
        return p && arrival && glm::length(p->movingTransform().position() - *arrival) >= 1.0f;
    };
    // On a seat of the world, and up again with the walk off it done.
    c["seated"] = [](const std::string&) {
        game::PlayerAttackComponent* p = localPlayer();
        game::PlayerInteractor* who = p ? p->interactor.get() : nullptr;
        return who && who->isInteracting() && !p->isMovingTo();
    };
    // In play at the landing spot of the portal with the number of the one the player left by.
    c["landedAtPortal"] = [&engine](const std::string&) {
        game::PlayerAttackComponent* p = localPlayer();
        if (!p || !game::PlayerAttackComponent::allowMoving || departedThroughPortal <= 0) return false;
        for (game::Portal* portal : engine.findObjectsOfType<game::Portal>()) {
            if (portal->portalId != departedThroughPortal) continue;
            engine::Transform* spot = portal->transform().find(game::Portal::LANDING_SPOT);
            if (!spot) continue;
            glm::vec3 d = spot->position() - p->movingTransform().position();
            d.y = 0;
            if (glm::length(d) < 0.5f) return true;
        }
        return false;
    };
    c["standing"] = [](const std::string&) {
        game::PlayerAttackComponent* p = localPlayer();
        game::PlayerInteractor* who = p ? p->interactor.get() : nullptr;
        return who && !who->isInteracting() && !p->isMovingTo();
    };
    // The inventory screen over the world, and gone again.
    c["bagOpen"] = [](const std::string&) { return game::ZELUtil::isScreenOpen<game::InventoryUI_New>(); };
    c["bagClosed"] = [](const std::string&) { return !game::ZELUtil::isScreenOpen<game::InventoryUI_New>(); };
    // The inventory screen open and taking input: an upgrade it waited on has come back.
    c["bagIdle"] = [&engine](const std::string&) {
        for (game::InventoryUI_New* bag : engine.findObjectsOfType<game::InventoryUI_New>())
            if (bag->isInputable()) return true;
        return false;
    };
    // A store screen open, taking input, its details closed: a purchase has completed or none is under way.
    c["storeIdle"] = [&engine](const std::string&) {
        engine::GameObject* screen = engine.find(game::StoreLoader::STORE_UI_OBJECT);
        auto* store = screen ? screen->getComponent<game::StoreUI>() : nullptr;
        return store && store->isInputable() && !store->isDescriptionShown();
    };
    // The local player carries a look chosen in the avatar room.
    c["configured"] = [](const std::string&) {
        game::PlayerAttackComponent* p = localPlayer();
        return p && !p->getCharacterSettings().empty();
    };
    // "saved": at least one save accepted; "saved>=N": at least N of them.
    c["saved"] = [](const std::string& arg) {
        game::PlayerAttackComponent* p = localPlayer();
        int least = 1;
        if (arg.starts_with(">=")) {
            const char* end = arg.data() + arg.size();
            if (std::from_chars(arg.data() + 2, end, least).ptr != end) return false;
        } else if (!arg.empty()) {
            return false;
        }
        return p && p->saveCount >= least;
    };
    // "saveSettled": a save was accepted and none waits or is on its way: what the player did is on the server.
    c["saveSettled"] = [](const std::string&) {
        game::PlayerAttackComponent* p = localPlayer();
        const game::NetworkCore* hub = p ? p->getNetworkCore() : nullptr;
        return p && hub && p->saveCount >= 1 && p->delayedSaveCount == 0 && !hub->saveStateInProgress;
    };
    c["resumed"] = [](const std::string&) {
        const auto& record = game::GameStart::itemSerializer;
        return localPlayer() && record && record->getInt("hasSavedGame") == 1 && !game::GameStart::resumeGame;
    };
#else
    (void)engine;
#endif
    return c;
}

Actions demoActions(engine::Engine& engine) {
    Actions a;
#ifdef MARROWBY_WITH_GAME
    // Stands in for walking through a scene exit until the exits travel themselves. Like the exits, it waits
    // out the few seconds after each room join in which no exit takes a player: leaving at once would drop
    // the connection before the join's own requests (queued messages, queued data) are answered, and they
    // would then hang until their time-outs.
    a["travel"] = [&engine](const std::string& scene) {
        if (!localPlayer() || !engine.scenes().canLoad(scene)) return false;
        travelWhenExitsOpen = scene;
        return true;
    };
#else
    (void)engine;
#endif
    return a;
}

} // namespace client
