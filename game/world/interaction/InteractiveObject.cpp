// The interaction contract: which component performs an action, who holds it, and how a touch, a menu
// choice or another player's replay reaches it.

#include "world/interaction/InteractiveObject.h"

#include "world/housing/OwnedHomeQuestInitializer.h"
#include "world/vehicles/Vehicle.h"
#include "world/vehicles/VehicleController.h"
#include "world/vehicles/VehicleNetworkingTest.h"
#include "world/interaction/InteractionUI.h"
#include "world/interaction/Interactor.h"
#include "world/interaction/SitInteraction.h"
#include "world/interaction/ComputerInteraction.h"
#include "world/interaction/FunWheelInteraction.h"
#include "world/interaction/TeleportInteraction.h"
#include "world/interaction/PortalInteraction.h"
#include "world/interaction/PositionInteraction.h"
#include "world/interaction/BusInteraction.h"

#include "actors/NetworkAttackComponent.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/world/Physics.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"
#include "social/PlayerRelationshipInteraction.h"

#include <glm/geometric.hpp>

#include <typeindex>

namespace game {

namespace {

// Returns a view into the given text, which must outlive it: "  Sit " gives "Sit", and text of
// blanks alone gives an empty view, which the trigger code takes as no automatic action.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string nameOf(const engine::Component& c) { return c.gameObject().name(); }

} // namespace

// ---- Interaction

engine::Transform* Interaction::getSpot(std::string_view name) const {
    // The direct lookup has precedence; only when it finds nothing are the marked spots below this
    // object compared by their object's name.
    if (engine::Transform* child = transform().find(name)) return child;
    for (InteractiveObjectSpot* spot : getComponentsInChildren<InteractiveObjectSpot>(true))
        if (spot->gameObject().name() == name) return &spot->transform();
    return nullptr;
}

// ---- InteractiveObject

void InteractiveObject::awake() {
    cachedTransform = &transform();
    canChangeHome = false;
    // The set-up object is only looked for, not created, so a scene without one leaves the right
    // at false. The right is read once, when the object awakes.
    engine::GameObject* setupObject = engine().find("QuestInitializer");
    if (auto* home = setupObject ? setupObject->getComponent<OwnedHomeQuestInitializer>() : nullptr)
        canChangeHome = home->canChangeHome();
}

// Finds the performer through two parallel lists: the action's position among the menu options
// picks a type name, and the first component of that type is returned. With options "Login",
// "Craft" and "ComputerInteraction" in both places of the other list, "Craft" is index 1 and
// reaches that component. An unknown action or a type list that is too short gives null, and of
// two equal labels the first one counts.
Interaction* InteractiveObject::getInteraction(std::string_view action) {
    const std::vector<std::string> options = getMenuOptions();
    const auto it = std::find(options.begin(), options.end(), action);
    if (it == options.end()) return nullptr;
    const auto index = std::size_t(it - options.begin());
    const std::vector<std::string>& kinds = getActionInteractions();
    if (index >= kinds.size()) return nullptr;
    for (Interaction* candidate : getComponents<Interaction>()) {
        // The exact runtime type is compared by its registered name. A component derived from the
        // named class does not match, and an unregistered class is never found.
        const engine::ComponentType* type = engine::ComponentTypes::find(std::type_index(typeid(*candidate)));
        if (type && type->name == kinds[index]) return candidate;
    }
    return nullptr;
}

void InteractiveObject::beInteractedBy(const std::string& action, Interactor& interactor) {
    engine::Log::info("beInteractedBy: " + nameOf(*this) + " " + action + " by " + nameOf(interactor));
    // No test for a busy place or for networking happens here; the entry points for menu and
    // replay make their own before calling.
    if (Interaction* interaction = getInteraction(action)) {
        interaction->beInteractedBy(action, interactor);
    } else {
        engine::Log::warning("interaction not found in list");
    }
}

void InteractiveObject::resumeInteractor(Interactor& interactor) {
    engine::Log::info("resumeInteractor: " + nameOf(*this) + " " + interactor.currentAction.value_or("") + " by " +
                      nameOf(interactor));
    // The interactor is asked what it holds instead of looking the action up again, so nothing
    // happens when it holds nothing.
    if (Interaction* interaction = interactor.getCurrentInteraction()) interaction->resumeInteractor(interactor);
}

// The menu's way in. The busy test comes first, so a refused choice is neither announced nor
// performed. False means busy; true means only that the action was passed on, even if no component
// was found for it.
bool InteractiveObject::beInteractedByViaUI(const std::string& action, PlayerInteractor& interactor) {
    PlatformServices::trackOnServer("INTR_OBJ: " + nameOf(*this) + " - " + action);
    engine::Log::info("beInteractedByViaUI: " + nameOf(*this) + " " + action + " by " + nameOf(interactor));
    if (actionOccupants.contains(action)) {
        if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage("interactionBusy", false);
        return false;
    }
    Interaction* interaction = getInteraction(action);
    if (interaction && interaction->isNetworked()) {
        // Other players are told the object's name and the action's text, so both must match on
        // their side for the replay to find the same performer.
        auto* player = interactor.getComponent<PlayerAttackComponent>();
        if (NetworkCore* hub = player ? player->getNetworkCore() : nullptr) hub->setInteraction(nameOf(*this), action);
    }
    beInteractedBy(action, interactor);
    return true;
}

void InteractiveObject::beInteractedByViaNetwork(const std::string& action, Interactor& interactor) {
    engine::Log::info("beInteractedByViaNetwork: " + nameOf(*this) + " " + action + " by " + nameOf(interactor));
    // Tested again on the receiving side, so a name that belongs to a purely local action is not
    // replayed. A busy place does not stop a replay, unlike a menu choice.
    Interaction* interaction = getInteraction(action);
    if (!interaction || !interaction->isNetworked()) return;
    beInteractedBy(action, interactor);
}

Interactor* InteractiveObject::occupantOf(std::string_view action) const {
    auto it = actionOccupants.find(action);
    // Null stands for a free place and also for a recorded holder that no longer exists.
    return it == actionOccupants.end() ? nullptr : it->second.get();
}

// Records who holds an action, or frees it when given null. `actionOccupants` and
// `releaseCallbacks` share their keys and must change together: each holder has one destroy
// listener that makes it leave if this object goes away. Freeing a place also hands the former
// holder to `resumeInteractor`; freeing one that is already free does nothing.
void InteractiveObject::setActionOccupiedBy(const std::string& action, Interactor* interactor) {
    if (interactor) {
        engine::Log::info("action: " + action);
        if (auto it = actionOccupants.find(action); it != actionOccupants.end()) {
            Interactor* holder = it->second.get();
            if (holder && holder != interactor) {
                // The newcomer takes the place: the holder leaves, then the newcomer is recorded (a holder
                // pushed out without a successor would leave the place looking free while it is taken).
                holder->exitInteractionMode();
            } else if (holder == interactor) {
                // Taking the same place twice changes nothing; a second listener would overwrite
                // the id of the first, which could then no longer be removed.
                return;
            }
            // Searched again because the leaving holder may have freed the place through this same
            // method, which would make `it` invalid. If the entry is still there, it is removed
            // here together with its listener.
            if (auto left = actionOccupants.find(action); left != actionOccupants.end()) {
                if (auto cb = releaseCallbacks.find(action); cb != releaseCallbacks.end()) {
                    removeDestroyListener(cb->second);
                    releaseCallbacks.erase(cb);
                }
                actionOccupants.erase(left);
            }
        }
        actionOccupants[action] = engine::Ref<Interactor>(interactor);
        // The listener keeps a reference rather than a pointer, since the interactor may be gone
        // before this object is.
        releaseCallbacks[action] = addDestroyListener([who = engine::Ref<Interactor>(interactor)] {
            if (Interactor* i = who.get()) i->exitInteractionMode();
        });
        return;
    }
    auto it = actionOccupants.find(action);
    if (it == actionOccupants.end()) return;
    engine::Log::info("exit action: " + action);
    // Copied out before the entry is erased, as it is needed afterwards. Entry and listener are
    // both gone before the holder resumes, so a nested call to free the same place returns early.
    engine::Ref<Interactor> former = it->second;
    actionOccupants.erase(it);
    if (auto cb = releaseCallbacks.find(action); cb != releaseCallbacks.end()) {
        removeDestroyListener(cb->second);
        releaseCallbacks.erase(cb);
    }
    // A holder whose object is on its way out (destroyed with this object's tree, say) is not put back.
    if (Interactor* holder = former.get(); holder && !holder->destroyed && !holder->gameObject().isDestroying())
        resumeInteractor(*holder);
}

InteractiveObject::ListenerId InteractiveObject::addDestroyListener(std::function<void()> listener) {
    // Ids only count up, so a late removal with an old id cannot hit a newer listener.
    const ListenerId id = nextListenerId++;
    destroyListeners.emplace_back(id, std::move(listener));
    return id;
}

void InteractiveObject::removeDestroyListener(ListenerId id) {
    std::erase_if(destroyListeners, [id](const auto& entry) { return entry.first == id; });
    // Forgetting the id here lets the next opening register a new hider.
    if (menuHider == id) menuHider.reset();
}

void InteractiveObject::registerMenuHider(InteractionUI& menu) {
    // One hider is enough for this object, so repeated openings do not pile up listeners.
    if (menuHider) return;
    menuHider = addDestroyListener([ref = engine::Ref<InteractionUI>(&menu)] {
        // Forced, because an ordinary hide is refused while another screen is open, and the menu
        // would then outlast its object.
        if (InteractionUI* m = ref.get()) m->setMenuVisible(false, true);
    });
}

void InteractiveObject::removeMenuHider() {
    if (menuHider) removeDestroyListener(*menuHider);
}

void InteractiveObject::onDestroy() {
    // Set before the listeners run, so a menu choice made from now on is turned away.
    destroyed = true;
    // Each listener runs once; a holder leaving takes its own listener out of the list meanwhile.
    auto listeners = std::move(destroyListeners);
    // A moved-from vector has no guaranteed content, hence the explicit clear. The loop below
    // walks the local list, so listeners that add or remove entries do not disturb it.
    destroyListeners.clear();
    menuHider.reset();
    for (auto& [id, listener] : listeners)
        if (listener) listener();
}

void InteractiveObject::onTriggerEnter(engine::Collider& other) {
    // Only a player's interactor gets a reaction; other colliders are ignored.
    auto* interactor = other.gameObject().getComponent<PlayerInteractor>();
    if (!interactor) return;
    const std::string_view automatic = trimmed(autoInteract);
    if (!automatic.empty()) {
        const std::string action(automatic);
        // An automatic action goes straight to its component, without busy test, tracking or
        // announcement. The text must equal a menu option once trimmed; if it does not, nothing
        // happens and no menu opens either.
        if (Interaction* interaction = getInteraction(action)) interaction->beInteractedBy(action, *interactor);
        return;
    }
    showInteractionGui(*interactor);
}

void InteractiveObject::showInteractionGui(PlayerInteractor& interactor) {
    InteractionUI* ui = interactor.getInteractiveObjectUI();
    if (!ui || ui->isMenuShown() || interactor.isInteracting() || !ZELUtil::isNoScreenOpen() || !ZELUtil::inputable)
        return;
    registerMenuHider(*ui);
    // Showing comes before setting the target because it empties the drop-down; in the reverse
    // order the player would see an empty list.
    ui->setMenuVisible(true, false);
    ui->setTarget(&interactor, this);

    auto* player = interactor.getComponent<PlayerAttackComponent>();
    if (getComponent<PlayerRelationshipInteraction>() && player && player->isExtraOptionEnabled()) {
        // The other player's name is tried first, then the local player's; with neither component
        // the name stays empty.
        std::string nick;
        if (auto* other = getComponent<NetworkAttackComponent>()) nick = other->nickName;
        else if (auto* self = getComponent<PlayerAttackComponent>()) nick = self->nickName;
        // The name is copied into the action, so it does not depend on this object still being
        // there at the click.
        ui->showExtraOption("Heal " + nick, [nick, who = engine::Ref<PlayerAttackComponent>(player)] {
            if (PlayerAttackComponent* p = who.get()) p->healPlayer(nick);
        });
    }

    // Run when the menu hides: it drops this object's hider, so that destroying the object later
    // does not close a menu opened for something else, and then unsets itself.
    ui->onMenuOffEvent = [object = engine::Ref<InteractiveObject>(this), menu = engine::Ref<InteractionUI>(ui)] {
        if (InteractiveObject* o = object.get()) o->removeMenuHider();
        if (InteractionUI* m = menu.get()) m->onMenuOffEvent = nullptr;
    };
    startRoutine(watchMenuDistance(engine::Ref<InteractionUI>(ui)));
}

// Closes the menu when the player walks off. The limit is relative to the distance at opening: a
// menu opened 3 units away closes beyond 3 plus `MENU_CLOSE_DISTANCE`, so a large object whose
// centre is far off does not close it at once.
engine::Routine InteractiveObject::watchMenuDistance(engine::Ref<InteractionUI> menu) {
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    if (!player) co_return;
    engine::Ref<PlayerAttackComponent> who(player);
    auto distance = [this, &who] {
        return glm::distance(who->movingTransform().position(), cachedTransform->position());
    };
    const float opening = distance();
    while (menu && menu->isMenuShown()) {
        co_await engine::seconds(MENU_WATCH_SECONDS);
        // Menu and player may both have vanished during the wait, so they are tested again before
        // the distance is measured.
        if (!menu || !menu->isMenuShown() || !who) co_return;
        // Not forced, so it is refused while another screen is open; the loop then tries again
        // after the next wait.
        if (distance() > opening + MENU_CLOSE_DISTANCE) menu->setMenuVisible(false, false);
    }
}

// ---- registration

void registerInteractionTypes() {
    // The initialiser of a function-local static runs once, so repeated calls register nothing
    // twice. The names given here are the ones `getInteraction` compares, so changing one breaks
    // every object that lists it as a performer.
    static const bool once = [] {
        engine::ComponentTypes::add<Interactor>("Interactor");
        engine::ComponentTypes::add<PlayerInteractor>("PlayerInteractor");
        engine::ComponentTypes::add<InteractiveObject>("InteractiveObject");
        engine::ComponentTypes::add<CharacterInteraction>("CharacterInteraction");
        engine::ComponentTypes::add<InteractiveObjectSpot>("InteractiveObjectSpot");
        engine::ComponentTypes::add<SitInteraction>("SitInteraction");
        engine::ComponentTypes::add<TeleportInteraction>("TeleportInteraction");
        engine::ComponentTypes::add<PortalInteraction>("PortalInteraction");
        engine::ComponentTypes::add<ComputerInteraction>("ComputerInteraction");
        engine::ComponentTypes::add<FunWheelInteraction>("FunWheelInteraction");
        engine::ComponentTypes::add<FunWheelSlot>("FunWheelSlot");
        engine::ComponentTypes::add<VehicleInteraction>("VehicleInteraction");
        engine::ComponentTypes::add<VehicleController>("VehicleController");
        engine::ComponentTypes::add<VehicleNetworking_Test>("VehicleNetworking_Test");
        engine::ComponentTypes::add<PlayerRelationshipInteraction>("PlayerRelationshipInteraction");
        engine::ComponentTypes::add<PositionInteraction>("PositionInteraction");
        registerBusTypes();
        engine::ComponentTypes::add<PlayerInteractiveObject>("PlayerInteractiveObject");
        return true;
    }();
    (void)once;
}

} // namespace game
