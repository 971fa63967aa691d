/*
 * Keeps the server's MMO items and their local components in step. Requests to create, move or
 * delete an item go out through the hub, while the lists and events coming in create components,
 * apply changed variables to them or destroy them. ZELMMOItem's map, keyed by item id, links the
 * two sides. Vehicles need one step more: a rider whose vehicle was not there yet waits in
 * MMOItemVehicle's request table until the vehicle is added.
 */
#include "net/NetworkCore.h"

#include "actors/TemplateKinds.h"
#include "actors/ZELMMOItem.h"
#include "items/VorlikItem.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "net/UserVarKeys.h"
#include "world/vehicles/Vehicle.h"

namespace game {

// A create request names the template and an update names the id; the argument that does not fit
// is ignored, which is why callers may pass -1 or an empty name.
gs::Object NetworkCore::buildMmoItemRequest(bool create, std::int32_t id, const std::string& templateName,
                                            const glm::vec3& position, const glm::quat& rotation,
                                            const gs::Object* extraVariables) {
    gs::Object request;
    request.putShort("a", create ? ACTION_CREATE_MMOITEM : ACTION_UPDATE_MMOITEM);
    if (create) {
        request.putText("prefabName", templateName);
    } else {
        request.putInt("id", id);
    }
    request.putFloatArray("pos", {position.x, position.y, position.z});
    // The identity rotation is not sent. The array is in the order x, y, z, w, whereas the glm
    // constructor in the comparison takes w first.
    if (rotation != glm::quat(1, 0, 0, 0)) request.putFloatArray("rot", {rotation.x, rotation.y, rotation.z, rotation.w});
    if (extraVariables) request.putObject("extraVars", *extraVariables);
    return request;
}

void NetworkCore::updateMmoItem(std::int32_t id, const glm::vec3& position, const glm::quat& rotation,
                                const gs::Object* extraVariables, bool useUdp) {
    send(buildMmoItemRequest(false, id, "", position, rotation, extraVariables), useUdp);
}

// A timeout does not reach the callback: the request is sent again with the same arguments, so the
// callback sees false for timedOut and may be called much later. The lambda keeps copies of
// everything needed to repeat the call.
void NetworkCore::createMMOItem(const std::string& templateName, const glm::vec3& position, const glm::quat& rotation,
                                std::optional<gs::Object> extraVariables, ResponseCallback callback) {
    const gs::Object request =
        buildMmoItemRequest(true, -1, templateName, position, rotation, extraVariables ? &*extraVariables : nullptr);
    sendRequest(request, 0,
                [hub = engine::Ref<NetworkCore>(this), templateName, position, rotation, extraVariables,
                 callback](bool timedOut, const gs::Object* answer) {
                    if (timedOut) {
                        if (NetworkCore* h = hub.get()) h->createMMOItem(templateName, position, rotation, extraVariables, callback);
                        return;
                    }
                    if (callback) callback(false, answer);
                },
                true, REQUEST_TIMEOUT_SECONDS, false);
}

void NetworkCore::deleteMMOItem(std::int32_t id, ResponseCallback callback) {
    gs::Object request;
    request.putShort("a", ACTION_DELETE_MMOITEM).putInt("id", id);
    sendRequest(request, 0,
                [hub = engine::Ref<NetworkCore>(this), id, callback](bool timedOut, const gs::Object* answer) {
                    if (timedOut) {
                        // If the hub is gone by the time of the timeout, nothing is repeated and
                        // the callback is never called.
                        if (NetworkCore* h = hub.get()) h->deleteMMOItem(id, callback);
                        return;
                    }
                    if (callback) callback(false, answer);
                },
                true, REQUEST_TIMEOUT_SECONDS, false);
}

// Creates a component for each new item. An item that is null, already known, without a template
// name or of the wrong kind is skipped, and the rest of the list still goes on.
void NetworkCore::addMmoItems(const std::vector<gs::MMOItemPtr>& items) {
    for (const gs::MMOItemPtr& item : items) {
        if (!item) continue;
        if (ZELMMOItem::find(item->id())) continue;  // known already (its object may still be on its way out)
        const gs::Value* prefab = item->getVariable("prefabName");
        const std::string* name = prefab ? prefab->as<std::string>() : nullptr;
        if (!name) {
            engine::Log::info("MMO item " + std::to_string(item->id()) + " names no template; dropped");
            continue;
        }
        // The name comes from the server: only MMO item templates are taken.
        ZELMMOItem* component = instantiateOfKind<ZELMMOItem>(*name, "MMO item");
        if (!component) continue;
        // The id is set before the variables are applied, so code reacting to a variable already
        // finds the component with its identity.
        component->id = item->id();
        // Without an entry point the component stays where its template put it.
        if (const auto& p = item->aoiEntryPoint()) component->transform().setPosition({p->x, p->y, p->z});
        const gs::Object& vars = item->variables();
        for (std::size_t i = 0; i < vars.size(); ++i) component->applyItemVariable(vars.keyAt(i), vars.valueAt(i));
        // Loot the server placed lies where a player can walk into it.
        if (auto* loot = component->getComponent<VorlikItem>()) loot->layInWorld();
        // Registered before the riders are seated, because handling their drive variable needs the
        // vehicle to be known.
        ZELMMOItem::mmoItemMap()[item->id()] = engine::Ref<ZELMMOItem>(component);
        if (dynamic_cast<MMOItemVehicle*>(component)) seatWaitingRiders(item->id());
    }
}

void NetworkCore::createVehicleTest(const glm::vec3& position) {
    send(gs::Object()
             .putShort("a", ACTION_CREATE_MMOITEMVEHICLE_TEST)
             .putFloatArray("pos", {position.x, position.y, position.z}));
}

// Replays the drive variable of riders who were waiting for this vehicle. With A and C waiting for
// vehicle 7 and B for 9, adding 7 takes out and handles A and C, while B stays.
void NetworkCore::seatWaitingRiders(std::int32_t vehicleId) {
    auto& waiting = MMOItemVehicle::vehicleRequest();
    std::vector<std::string> riders;
    // Names are collected and entries erased before any rider is handled, so that a handler
    // changing the table cannot disturb this walk over it.
    std::erase_if(waiting, [&](const auto& entry) {
        if (entry.second.vehicleId != vehicleId) return false;
        riders.push_back(entry.first);
        return true;
    });
    gs::RoomPtr room = client ? client->lastJoinedRoom() : nullptr;
    for (const std::string& name : riders) {
        gs::UserPtr user = room ? room->userByName(name) : nullptr;
        // The value is read afresh from the room's user, not from the waiting entry. A rider who
        // has left the room is dropped, his entry being erased already.
        if (user) handleUserVariable(name, UserVarKeys::DRIVE, user->getVariable(UserVarKeys::DRIVE));
    }
}

void NetworkCore::removeMmoItems(const std::vector<gs::MMOItemPtr>& items) {
    for (const gs::MMOItemPtr& item : items) {
        if (!item) continue;
        // Only the object is destroyed here; the map entry is not touched.
        if (ZELMMOItem* component = ZELMMOItem::find(item->id())) engine().destroy(&component->gameObject());
    }
}

void NetworkCore::onMMOItemVariablesUpdate(const gs::Event& event) {
    if (!event.mmoItem) return;
    ZELMMOItem* component = ZELMMOItem::find(event.mmoItem->id());
    if (!component) return;
    for (const std::string& name : event.changedVars) {
        // Only the names reported as changed are applied, and one that no longer has a value is
        // skipped, so the component keeps what it had.
        if (const gs::Value* value = event.mmoItem->getVariable(name)) component->applyItemVariable(name, *value);
    }
}

} // namespace game
