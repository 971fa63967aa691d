/*
 * Shares the state of players with each other through user variables, each of them an object
 * stored under a short name. The writers pack the local player's state and send nothing while
 * logged out or without a client. On the receiving side, single changes and a user's full set of
 * variables both end in the same reader, which applies them to that player's remote character.
 * Writers and reader must agree on keys, value types and array positions, because a mismatch makes
 * the reader give up on that variable. Such a failure is logged and does not stop the variables
 * after it.
 */
#include "net/NetworkCore.h"

#include "actors/NACManager.h"
#include "actors/NetworkAttackComponent.h"
#include "actors/TemplateKinds.h"
#include "actors/ZELMMOItem.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/world/Physics.h"
#include "net/UserVarKeys.h"
#include "player/PlayerAttackComponent.h"
#include "world/interaction/InteractiveObject.h"
#include "world/interaction/Interactor.h"
#include "world/vehicles/Vehicle.h"

#include <algorithm>
#include <stdexcept>

namespace game {

namespace {

// A key the rule needs; its absence fails the one variable, never the others of the event.
template <class T>
const T& need(const gs::Object& o, std::string_view key) {
    const gs::Value* v = o.get(key);
    // A value of another type fails just like a missing one, so a number written with putInt
    // cannot be read as a float. The returned reference points into o and is valid only as long as
    // o is.
    const T* t = v ? v->as<T>() : nullptr;
    if (!t) throw std::runtime_error("missing or mistyped \"" + std::string(key) + "\"");
    return *t;
}

const std::vector<float>& needFloats(const gs::Object& o, std::string_view key, std::size_t n) {
    const auto& a = need<std::vector<float>>(o, key);
    // Longer arrays pass, so further entries can be appended without breaking this check.
    if (a.size() < n) throw std::runtime_error("\"" + std::string(key) + "\" too short");
    return a;
}

// For optional flags: an absent key reads as false and does not fail the variable, unlike need.
bool flag(const gs::Object& o, std::string_view key) { return o.getBool(key).value_or(false); }

// The positions are life, max life, energy, max energy, as the writers fill them: {80, 100, 30,
// 50} means 80 of 100 life and 30 of 50 energy. The caller must have checked for at least 4
// entries.
void applyHealthArray(AttackComponent& c, const std::vector<float>& h) {
    c.setMaxLife(h[1]);
    c.AttackComponent::updateLife(h[0]);  // the base update: a remote character ignores its own reckoning
    c.setEnergy(h[2]);
    c.setMaxEnergy(h[3]);
}

// While seated, the body is kinematic and the capsule is off, so physics neither pulls the
// character off its seat nor makes it collide with the vehicle. Standing up has to undo both.
void setSeated(NetworkAttackComponent& c, bool seated) {
    if (auto* body = c.getComponent<engine::Rigidbody>()) body->setKinematic(seated);
    if (auto* capsule = c.getComponent<engine::CapsuleCollider>()) capsule->setEnabled(!seated);
}

// Looks at direct children only and returns the first match, or null.
engine::Transform* childNamed(engine::Transform& parent, std::string_view name) {
    for (engine::Transform* child : parent.children()) {
        if (child->gameObject().name() == name) return child;
    }
    return nullptr;
}

} // namespace

// ---- writers

void NetworkCore::publishPlayerState() {
    if (PlayerAttackComponent* p = playerOrNull()) publishPlayerState(*p);
}

// Sends the full state. The reader insists on most of these keys and skips the whole variable if
// one of them is missing, so a key may be dropped here only after the reader stops needing it.
void NetworkCore::publishPlayerState(const PlayerAttackComponent& p) {
    if (!isLoggedIn || !client) return;
    gs::Object st;
    // The attack array keeps 8 entries because the reader demands that many, though it uses only
    // the last, the tackle level. "bio" is sent empty for the same reason: the reader requires the
    // key.
    st.putFloatArray("healthArray", {p.getLife(), p.getMaxLife(), p.getEnergy(), p.getMaxEnergy()})
        .putIntArray("attackArray", {0, 0, 0, 0, 0, 0, p.getCounterAttackLevel(), p.getTackleAttackLevel()})
        .putBool("isZombiefied", p.isZombiefied)
        .putText("characterSettings", p.getCharacterSettings())
        .putInt("beatDowns", p.getBeatDowns())
        .putText("bio", "")
        .putInt("level", p.getLevel())
        .putInt("tier", p.getTier())
        .putFloat("strength", p.getStrength())
        .putInt("adminLevel", p.adminLevel)
        .putBool("isPrizeFighter", p.isPrizeFighter)
        .putBool("isInPrizeFightMode", p.isInPrizeFightMode)
        .putBool("isClanAdmin", p.isClanAdmin)
        .putBool("isCoLeader", p.isCoLeader)
        .putBool("isClanLeader", p.isClanLeader)
        .putText("ver", engine().device().appVersion);
    // Left out when empty; the reader takes a missing clan as none and clears the old one.
    if (!p.clan.empty()) st.putText("clan", p.clan);
    // The outer key is the name of the variable, the inner object its value.
    client->setUserVariables(gs::Object().putObject("st", std::move(st)));
}

// The small companion of the full state: it carries only the health array, in the same order, and
// peers apply it with the same helper.
void NetworkCore::publishHealth(const AttackComponent& p) {
    if (!isLoggedIn || !client) return;
    gs::Object hlt;
    hlt.putFloatArray("healthArray", {p.getLife(), p.getMaxLife(), p.getEnergy(), p.getMaxEnergy()});
    client->setUserVariables(gs::Object().putObject("hlt", std::move(hlt)));
}

void NetworkCore::publishEquipment() {
    PlayerAttackComponent* p = playerOrNull();
    // Without a player, an empty outfit is published in place of leaving the earlier one standing.
    if (!p) return publishEquipment("", "{}", std::nullopt);
    std::optional<std::string> vehicle;
    if (const Vehicle* v = p->vehicle.get()) vehicle = v->name();
    publishEquipment(p->getEquippedItemNames(), p->getEquipmentAttributes(), vehicle);
}

void NetworkCore::publishEquipment(const std::string& itemNames, const std::string& attributesJson,
                                   const std::optional<std::string>& vehicle) {
    if (!isLoggedIn || !client) return;
    gs::Object eq;
    // Both entries are required by the reader: item names first, attributes second.
    eq.putTextArray("eq", {itemNames, attributesJson});
    // Leaving out "vih" has a meaning: on each "eq" the reader first dismounts the present
    // vehicle, so without a name the character ends up on foot.
    if (vehicle) eq.putText("vih", *vehicle);
    client->setUserVariables(gs::Object().putObject("eq", std::move(eq)));
}

// Neither text may be empty, or the reader drops the message. The action "exitAction" is reserved
// for leaving an interaction.
void NetworkCore::setInteraction(const std::string& objectId, const std::string& action) {
    if (!isLoggedIn || !client) return;
    gs::Object itr;
    itr.putText("objectId", objectId).putText("action", action);
    client->setUserVariables(gs::Object().putObject("itr", std::move(itr)));
}

void NetworkCore::clearInteraction() {
    if (!isLoggedIn || !client) return;
    // No object id is needed here, as the reader asks for one only with other actions.
    client->setUserVariables(gs::Object().putObject("itr", gs::Object().putText("action", "exitAction")));
}

void NetworkCore::publishRageMode(int mode) {
    if (!isLoggedIn || !client) return;
    client->setUserVariables(gs::Object().putObject("rageMode", gs::Object().putInt("rageMode", mode)));
}

// Uses the same variable name as publishUnderwater; the reader tells the two apart by whether the
// UNDERWATER key is present.
void NetworkCore::publishSwimState(bool entered, const glm::vec3& point) {
    if (!isLoggedIn || !client) return;
    gs::Object sm;
    sm.putBool(UserVarKeys::ENTERED_WATER, entered).putFloatArray(UserVarKeys::WATER_SURFACE_POINT, {point.x, point.y, point.z});
    client->setUserVariables(gs::Object().putObject(UserVarKeys::SWIM, std::move(sm)));
}

void NetworkCore::publishUnderwater(bool under) {
    if (!isLoggedIn || !client) return;
    client->setUserVariables(gs::Object().putObject(UserVarKeys::SWIM, gs::Object().putBool(UserVarKeys::UNDERWATER, under)));
}

// The DRIVING key is left out on purpose of the protocol: without it the reader touches neither
// the engine nor the driver of the vehicle and only seats or unseats the passenger.
void NetworkCore::publishVehicleRide(bool riding, std::int32_t vehicleId, const std::string& seat) {
    if (!isLoggedIn || !client) return;
    gs::Object dr;
    dr.putBool(UserVarKeys::RIDING, riding).putInt(UserVarKeys::VEHICLE_ID, vehicleId).putText(UserVarKeys::SEAT, seat);
    client->setUserVariables(gs::Object().putObject(UserVarKeys::DRIVE, std::move(dr)));
}

// DRIVING is written even when false, since that is what makes the reader stop the engine and
// clear the driver. With RIDING also false, the character then stands up. No seat is sent, because
// drivers have a fixed spot.
void NetworkCore::publishVehicleDrive(bool driving, std::int32_t vehicleId, const std::string& driverId) {
    if (!isLoggedIn || !client) return;
    gs::Object dr;
    dr.putBool(UserVarKeys::RIDING, false)
        .putBool(UserVarKeys::DRIVING, driving)
        .putInt(UserVarKeys::VEHICLE_ID, vehicleId)
        .putText(UserVarKeys::DRIVER_ID, driverId);
    client->setUserVariables(gs::Object().putObject(UserVarKeys::DRIVE, std::move(dr)));
}

void NetworkCore::ensurePlayerStatePublished() {
    if (!isLoggedIn || !client || !currentRoom) return;
    gs::UserPtr me = client->mySelf();
    // Sends again if the client's own user lacks "st", or if there is no own user at all.
    if (me && me->containsVariable("st")) return;
    engine::Log::error("Didn't update user status var, doing it again!");
    publishPlayerState();
}

// Runs the check at once; it adds no delay of its own.
void NetworkCore::checkPlayerStateLater() { ensurePlayerStatePublished(); }

// ---- readers

void NetworkCore::onUserVariablesUpdate(const gs::Event& event) {
    if (!event.user) return;
    for (const std::string& name : event.changedVars) {
        // A deleted variable is still listed as changed but has no value; the null is filtered out
        // by the callee.
        handleUserVariable(event.user->name(), name, event.user->getVariable(name));
    }
}

void NetworkCore::handleUserVariable(const std::string& playerName, const std::string& varName, const gs::Value* value) {
    if (!value) return;  // deleted
    NACManager* manager = NACManager::get();
    NetworkAttackComponent* character = manager ? manager->findPlayer(playerName) : nullptr;
    // Updates for a player without a character are dropped, not queued. applyUserVariables can
    // bring in the full set once the character exists.
    if (!character) return;
    handleUserVariable(*character, varName, *value);
}

// Applies all variables a user has now, not just changed ones, through the same path as single
// updates.
void NetworkCore::applyUserVariables(const gs::User& user) {
    const gs::Object& vars = user.variables();
    for (std::size_t i = 0; i < vars.size(); ++i) handleUserVariable(user.name(), vars.keyAt(i), &vars.valueAt(i));
}

// Applies one variable to one character. Names that match no branch are ignored without an error.
void NetworkCore::handleUserVariable(NetworkAttackComponent& c, const std::string& varName, const gs::Value& value) {
    try {
        const gs::Object* v = value.as<gs::Object>();
        if (!v) throw std::runtime_error("variable " + varName + " is no object");

        if (varName == "eq") {
            const auto& eq = need<std::vector<std::string>>(*v, "eq");
            if (eq.size() < 2) throw std::runtime_error("\"eq\" too short");
            c.loadEquipedItemsFromString(eq[0], eq[1]);
            // The old vehicle goes before the new one is mounted, and also when no new one is
            // named.
            if (Vehicle* old = c.vehicle.get()) old->dismount();
            if (const std::string* vih = v->getText("vih")) {
                // The name is another player's: only a vehicle template is taken.
                if (Vehicle* vehicle = instantiateOfKind<Vehicle>(*vih, "vehicle")) vehicle->mount(c);
            }
        } else if (varName == "st") {
            // All reading and checking of "st" comes before the first setter. A missing key
            // therefore throws while the character is still untouched; a need call placed among
            // the setters could leave it half updated.
            const auto& health = needFloats(*v, "healthArray", 4);
            const auto& attack = need<std::vector<std::int32_t>>(*v, "attackArray");
            if (attack.size() < 8) throw std::runtime_error("\"attackArray\" too short");
            const bool zombie = flag(*v, "isZombiefied");
            const std::string& settings = need<std::string>(*v, "characterSettings");
            const std::int32_t beatDowns = need<std::int32_t>(*v, "beatDowns");
            const std::string& bio = need<std::string>(*v, "bio");
            const std::int32_t level = need<std::int32_t>(*v, "level");
            const std::int32_t tier = need<std::int32_t>(*v, "tier");
            const float strength = need<float>(*v, "strength");
            const std::int32_t adminLevel = v->getInt("adminLevel").value_or(0);
            // The first key of a group decides for the whole group: without "isPrizeFighter",
            // "isInPrizeFightMode" is ignored too, and the same goes for the clan roles under
            // "isClanAdmin".
            const bool hasPrize = v->contains("isPrizeFighter");
            const bool isPrizeFighter = hasPrize && flag(*v, "isPrizeFighter");
            const bool isInPrizeFightMode = hasPrize && flag(*v, "isInPrizeFightMode");
            const bool hasClanRoles = v->contains("isClanAdmin");
            const bool isClanAdmin = hasClanRoles && flag(*v, "isClanAdmin");
            const bool isCoLeader = hasClanRoles && flag(*v, "isCoLeader");
            const bool isClanLeader = hasClanRoles && flag(*v, "isClanLeader");
            const std::string* ver = v->getText("ver");
            const std::string* clan = v->getText("clan");

            applyHealthArray(c, health);
            c.setTackleAttackLevel(attack[7]);
            // A character that is already a zombie keeps its looks. The check comes before
            // becomeZombie below, so one that turns with this very update still gets its settings
            // first.
            if (!c.isZombiefied) {
                c.setCharacterSettings(settings);
                c.loadCharacterSettings();
            }
            c.setBeatDowns(beatDowns);
            c.bio = bio;
            c.setLevel(level);
            c.setTier(tier);
            // Shown only: rights are the server's word, never read from a peer's variables.
            c.adminLevel = adminLevel;
            c.setStrength(strength);
            c.isInPrizeFightMode = isInPrizeFightMode;
            c.isPrizeFighter = isPrizeFighter;
            c.isClanAdmin = isClanAdmin;
            c.isCoLeader = isCoLeader;
            c.isClanLeader = isClanLeader;
            // Works in one direction only: a later false does not turn a zombie back here.
            if (!c.isZombiefied && zombie) c.becomeZombie(25);
            // Missing optional texts reset the old values, so a player who left a clan does not
            // keep showing it.
            c.ver = ver ? std::optional<std::string>(*ver) : std::nullopt;
            c.clan = clan ? *clan : std::string();
        } else if (varName == "hlt") {
            applyHealthArray(c, needFloats(*v, "healthArray", 4));
        } else if (varName == "itr") {
            // A malformed action is a peer's fault, not ours: dropped without noise.
            const std::string* action = v->getText("action");
            const std::string* objectId = v->getText("objectId");
            Interactor* interactor = c.getComponent<Interactor>();
            // "exitAction" is complete by itself; other actions also need a non-empty object id.
            if (!action || action->empty() || (*action != "exitAction" && (!objectId || objectId->empty()))) {
                engine::Log::info("itr of " + c.nickName + " dropped: malformed");
            } else if (*action == "exitAction") {
                if (interactor) interactor->exitInteractionMode();
            } else if (interactor) {
                // The step runs later, when the interactor may be gone and the variable replaced.
                // It therefore holds a Ref that it checks again and its own copies of the texts,
                // and looks up the target object only when it runs.
                engine::Ref<Interactor> who(interactor);
                auto step = [who, target = *objectId, act = *action] {
                    Interactor* i = who.get();
                    if (!i) return;
                    engine::GameObject* object = engine::Engine::current().find(target);
                    InteractiveObject* io = object ? object->getComponent<InteractiveObject>() : nullptr;
                    if (io) io->beInteractedByViaNetwork(act, *i);
                };
                if (ZELUtil* util = ZELUtil::getInstance()) {
                    util->invokeLater(step);
                } else {
                    // Without a ZELUtil instance, the same step is run by a routine of its own.
                    startRoutine(ZELUtil::invokeLaterRoutine(step, 0));
                }
            }
        } else if (varName == "rageMode") {
            c.rageMode = need<std::int32_t>(*v, "rageMode");
        } else if (varName == UserVarKeys::SWIM) {
            const bool hasUnder = v->contains(UserVarKeys::UNDERWATER);
            // Tests isSwimming before it is updated below, so further messages from a character
            // already swimming make no splash. Moving that assignment up would silence the first
            // splash as well.
            if (!c.isSwimming && !hasUnder) {
                const auto& point = needFloats(*v, UserVarKeys::WATER_SURFACE_POINT, 3);
                c.spawnWaterSplash({point[0], point[1], point[2]});
                c.playJumpIntoWaterSound();
            }
            if (auto entered = v->getBool(UserVarKeys::ENTERED_WATER)) {
                c.isSwimming = *entered;
                c.setAnimBool(AttackComponent::SwimHash, *entered);
            }
            if (hasUnder) {
                const bool under = need<bool>(*v, UserVarKeys::UNDERWATER);
                ZELUtil::setActive(c.underwaterBubbles.get(), under);
                // Set whichever value under has, because a character that comes up from below is
                // still swimming at the surface.
                c.setAnimBool(AttackComponent::SwimHash, true);
                c.setAnimBool(AttackComponent::UnderwaterHash, under);
            }
        } else if (varName == UserVarKeys::DRIVE) {
            const std::int32_t vehicleId = need<std::int32_t>(*v, UserVarKeys::VEHICLE_ID);
            // Kept optional because it has three meanings: absent is a passenger's message, true a
            // driver taking over, false a driver leaving.
            const std::optional<bool> driving = v->getBool(UserVarKeys::DRIVING);
            const bool riding = flag(*v, UserVarKeys::RIDING);
            ZELMMOItem* item = ZELMMOItem::find(vehicleId);
            MMOItemVehicle* vehicle = dynamic_cast<MMOItemVehicle*>(item);
            // An id that belongs to another kind of item is an error, while an id that finds no
            // item at all is handled below by queueing the rider.
            if (item && !vehicle) throw std::runtime_error("MMO item " + std::to_string(vehicleId) + " is no vehicle");
            if (vehicle && driving) {
                vehicle->setEngineRunning(*driving);
                // The sender announces its own seat: a driver name of anybody else is not taken.
                const std::string* driverId = v->getText(UserVarKeys::DRIVER_ID);
                if (!*driving)
                    vehicle->Driver.reset();
                else if (driverId && *driverId == c.nickName)
                    vehicle->Driver = engine::Ref<AttackComponent>(&c);
            }
            const bool drives = driving.value_or(false);
            if (!vehicle) {
                // No vehicle is found under this id, so the character is detached from any former
                // parent and its wish is queued by name. A passenger's record keeps the seat; a
                // driver's, for vehicle 7, would be {7, "", true, false}.
                c.transform().setParent(nullptr);
                engine::Log::error("VEHICLE NOT EXIST: " + std::to_string(vehicleId));
                const std::string* seat = v->getText(UserVarKeys::SEAT);
                RiderRecord record{vehicleId, riding && seat ? *seat : std::string(), drives, riding};
                MMOItemVehicle::queueRider(c.nickName, record);
            } else if (drives || riding) {
                c.isDriving = drives;
                setSeated(c, true);
                // Drawn on each client for itself, so observers may see different poses. Standing
                // up writes 0.
                c.setAnimInt("Sit", engine().random().range(1, 5));
                engine::Transform* spot = nullptr;
                // Driving wins if both flags are set. The driver goes to the fixed "EnterSpot", a
                // passenger to the child of "PassengerSeats" named by the message, which must then
                // carry a seat.
                if (drives) {
                    spot = childNamed(vehicle->transform(), "EnterSpot");
                } else if (engine::Transform* seats = childNamed(vehicle->transform(), "PassengerSeats")) {
                    spot = childNamed(*seats, need<std::string>(*v, UserVarKeys::SEAT));
                }
                if (!spot) throw std::runtime_error("vehicle " + std::to_string(vehicleId) + " has no such seat");
                // Position and rotation are zeroed relative to the seat, so the character sits
                // exactly on it and moves with the vehicle. glm::quat takes w first, which makes
                // (1, 0, 0, 0) the identity.
                c.transform().setParent(spot, false);
                c.transform().setLocalPosition(glm::vec3(0.0f));
                c.transform().setLocalRotation(glm::quat(1, 0, 0, 0));
            } else {
                // Neither driving nor riding means leaving: the character is detached, gets its
                // physics back and stops sitting.
                c.transform().setParent(nullptr);
                setSeated(c, false);
                c.setAnimInt("Sit", 0);
            }
        }
    } catch (const std::exception& e) {
        // Ends the failure here so that the loops of the callers go on with the next variable.
        // Setters that ran before the throw are not rolled back.
        engine::Log::error(std::string("errr: ") + e.what());
    }
}

} // namespace game
