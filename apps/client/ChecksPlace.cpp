// Script conditions for places: homes, furniture, buses, doors, water, storage, vehicles.
#include "DemoPlay.h"

#include "engine/Engine.h"

#ifdef MARROWBY_WITH_GAME
#include "core/QuestInitializer.h"
#include "core/ZELUtil.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "world/vehicles/Vehicle.h"
#include "world/vehicles/VehicleController.h"
#include "world/DoorAutoOpenClose.h"
#include "world/SpaceFiller.h"
#include "world/housing/FurnitureItem.h"
#include "world/housing/OwnedHomeQuestInitializer.h"
#include "world/housing/RealEstateItem.h"

#include <engine/world/LegacyAnimation.h>
#include <engine/world/Media.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#endif

namespace client {

#ifdef MARROWBY_WITH_GAME
namespace {

game::PlayerAttackComponent* me() { return game::ZELUtil::getPlayer(true); }

// "NAME>=N", "NAME=N", "NAME<N" or a bare "NAME" (at least one): the name and the test of a count.
struct Count {
    std::string name;
    std::string op = ">=";
    int n = 1;
    bool holds(int have) const {
        if (op == ">=") return have >= n;
        if (op == "<=") return have <= n;
        if (op == "<") return have < n;
        if (op == ">") return have > n;
        if (op == "!=") return have != n;
        return have == n;
    }
};
Count parseCount(const std::string& arg) {
    Count c;
    for (const char* op : {">=", "<=", "==", "!=", "=", "<", ">"}) {
        const std::size_t at = arg.find(op);
        if (at == std::string::npos) continue;
        c.name = arg.substr(0, at);
        c.op = op;
        c.n = std::atoi(arg.c_str() + at + std::string(op).size());
        return c;
    }
    c.name = arg;
    return c;
}

// The owned pieces standing in the home, by template name (the scene's numbering cut off).
int piecesNamed(const std::string& name) {
    int n = 0;
    for (game::FurnitureItem* piece : game::RealEstateItem::getHomeFurniture()) {
        const std::string& full = piece->gameObject().name();
        n += name.empty() || full.substr(0, full.find('_')) == name;
    }
    return n;
}

} // namespace
#endif

void addPlaceChecks(engine::Engine& engine, Conditions& conditions, Actions& actions) {
    // No actions: homes, furniture, scooters and visits are reached by the player's own taps.
    (void)actions;
#ifdef MARROWBY_WITH_GAME
    // "homes:>=1": the homes the player holds (any RealEstateItem in the bag).
    conditions["homes"] = [](const std::string& arg) {
        game::PlayerAttackComponent* p = me();
        return p && parseCount(arg).holds(int(p->getItemsOfType<game::RealEstateItem>().size()));
    };
    // "home:owner": standing in a home the player may change; "home:visitor": in someone else's.
    conditions["home"] = [](const std::string& arg) {
        auto* setup = dynamic_cast<game::OwnedHomeQuestInitializer*>(game::QuestInitializer::instance.get());
        if (!setup) return false;
        const bool mine = setup->canChangeHome();
        return arg == "visitor" ? !mine && game::NetworkCore::isLoggedIn : mine;
    };
    // "furniture:Chair>=1": owned pieces standing in the home; "furniture:>=2" counts every piece.
    conditions["furniture"] = [](const std::string& arg) {
        const Count c = parseCount(arg);
        return c.holds(piecesNamed(c.name));
    };
    // "turned:Chair": a piece of that name stands turned away from the template's facing.
    conditions["turned"] = [](const std::string& arg) {
        for (game::FurnitureItem* piece : game::RealEstateItem::getHomeFurniture()) {
            const std::string& full = piece->gameObject().name();
            if (full.substr(0, full.find('_')) != arg) continue;
            const glm::quat q = piece->transform().rotation();
            if (std::abs(std::abs(q.w) - 1.0f) > 1e-3f) return true;
        }
        return false;
    };
    // "fromSpawn:Lamp>=2": a piece of that name stands that many metres or more (level distance) from the home's
    // furniture spawn spot, where bought pieces land.
    conditions["fromSpawn"] = [&engine](const std::string& arg) {
        const Count c = parseCount(arg);
        engine::GameObject* spot = engine.find(game::FurnitureItem::SPAWN_SPOT);
        if (!spot) return false;
        const glm::vec3 at = spot->transform().position();
        for (game::FurnitureItem* piece : game::RealEstateItem::getHomeFurniture()) {
            const std::string& full = piece->gameObject().name();
            if (full.substr(0, full.find('_')) != c.name) continue;
            const glm::vec3 p = piece->transform().position();
            if (c.holds(int(std::floor(glm::length(glm::vec2(p.x - at.x, p.z - at.z)))))) return true;
        }
        return false;
    };
    // "swimming" / "underwater": the local player's state in the water.
    conditions["swimming"] = [](const std::string&) {
        game::PlayerAttackComponent* p = me();
        return p && p->isSwimming;
    };
    conditions["underwater"] = [](const std::string&) {
        game::PlayerAttackComponent* p = me();
        return p && p->isUnderwater();
    };
    // "doorOpen:NAME" / "doorShut:NAME": someone stands in that self-opening door, or nobody does and it has
    // closed behind the last one.
    conditions["doorOpen"] = [&engine](const std::string& arg) {
        engine::GameObject* door = engine.find(arg);
        auto* d = door ? door->getComponent<game::DoorAutoOpenClose>() : nullptr;
        return d && d->insideCount() > 0;
    };
    conditions["doorShut"] = [&engine](const std::string& arg) {
        engine::GameObject* door = engine.find(arg);
        auto* d = door ? door->getComponent<game::DoorAutoOpenClose>() : nullptr;
        const auto* closing = d && d->doorSounds.size() > 1 ? d->doorSounds[1].get() : nullptr;
        return d && d->insideCount() == 0 && closing && closing->playCount() > 0;
    };
    // "fillerShown:NAME" / "fillerHidden:NAME": the space filler of that name stands in for its block, or has
    // made way for the block loaded there.
    for (const bool shown : {true, false}) {
        conditions[shown ? "fillerShown" : "fillerHidden"] = [&engine, shown](const std::string& name) {
            engine::GameObject* object = engine.find(name);
            auto* filler = object ? object->getComponent<game::SpaceFiller>() : nullptr;
            return filler && filler->isShown == shown;
        };
    }
    // "riding": the local player rides a scooter.
    conditions["riding"] = [](const std::string&) {
        game::PlayerAttackComponent* p = me();
        return p && p->vehicle.get() != nullptr;
    };
    // "driving" / "passenger": the local player sits in a car at its wheel, or on one of its passenger seats.
    conditions["driving"] = [](const std::string&) {
        game::PlayerAttackComponent* p = me();
        return p && p->vehicleController && p->vehicleSeatID == game::VehicleController::DRIVER_SEAT;
    };
    conditions["passenger"] = [](const std::string&) {
        game::PlayerAttackComponent* p = me();
        return p && p->passengerVehicle && p->vehicleSeatID.starts_with("Seat");
    };
    // "carMoved:SN>=N": the car of that serial stands N metres or more (level distance) from where this client
    // first saw it.
    conditions["carMoved"] = [&engine, first = std::map<std::string, glm::vec3>()](const std::string& arg) mutable {
        const Count c = parseCount(arg);
        for (game::MMOItemVehicle* car : engine.findObjectsOfType<game::MMOItemVehicle>()) {
            if (car->sn != c.name) continue;
            const glm::vec3 at = car->transform().position();
            const glm::vec3 from = first.try_emplace(c.name, at).first->second;
            return c.holds(int(std::floor(glm::length(glm::vec2(at.x - from.x, at.z - from.z)))));
        }
        return false;
    };
    // "carRider:NAME": another player's character sits in a car on this client (seated from that player's
    // announcement).
    conditions["carRider"] = [&engine](const std::string& name) {
        engine::GameObject* rider = engine.find(name);
        for (engine::Transform* t = rider ? rider->transform().parent() : nullptr; t; t = t->parent())
            if (t->gameObject().getComponent<game::VehicleController>()) return true;
        return false;
    };
#else
    (void)engine;
    (void)conditions;
#endif
}

} // namespace client
