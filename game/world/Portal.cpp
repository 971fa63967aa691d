/*
 * Carries the local player through scene exits. A touch is first diverted by an active quest or a
 * clan war, then either gets a menu or goes to tryEnter, which checks the player's state.
 * requestDoor asks the server about building and suite entries and passes other portals straight
 * to travel, which stores where the player came from and starts the scene change. All portals
 * share one on/off switch, and the static ids and scene names must be written before gotoLevel so
 * that the next scene can read them.
 */
#include "world/Portal.h"

#include "core/InfirmaryInitializer.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/world/Physics.h"
#include "gswire/Value.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "quests/NewQuest.h"
#include "quests/Quest.h"
#include "ui/MessageUI.h"
#include "ui/Toolkit.h"
#include "world/interaction/InteractiveObject.h"
#include "world/interaction/Interactor.h"
#include "world/interaction/PortalInteraction.h"

namespace game {

namespace {
bool portalsOn = true;
// Each disable owns the re-enable that follows it; an older one must not cut a newer pause short.
int disableCount = 0;

ZELUtil* util() { return ZELUtil::getInstance(); }

void popup(const std::string& text) {
    if (ZELUtil* u = util()) u->showMessage(text, false);
}
} // namespace

const std::vector<std::string> Portal::warScenes = {
    "BD_ArtGallery", "BD_Auditorium", "BD_BrightHall", "BD_Cafeteria", "BD_Gym", MAIN_HALL,  "BD_TheLibrary",
    "BD_WashRoom",   "BD_31",         "BD_32",         "BD_33",        "BD_34",  "BD_35",    "BD_38"};

bool Portal::portalsEnabled() { return portalsOn; }

void Portal::setPortalsEnabled(bool on) {
    portalsOn = on;
    // Every switch, on or off, makes the timers of earlier pauses stale.
    ++disableCount;
}

void Portal::disableForFewSeconds() {
    setPortalsEnabled(false);
    // Taken after the switch so that it holds this pause's own number. With a pause at 0 s (number
    // 1) and another at 2 s (number 2), the first timer fires at 5 s, finds 2 and does nothing;
    // the second turns portals on at 7 s.
    const int mine = disableCount;
    if (ZELUtil* u = util()) {
        u->invokeLater([mine] {
            if (mine == disableCount) setPortalsEnabled(true);
        }, DISABLE_SECONDS);
    }
}

std::string Portal::translate(std::string_view key) { return MessageUI::translate(key); }

// ---- destination and sign

std::string Portal::getLevelToGoTo() const {
    if (levelToGoTo == GO_HOME_BASE) return InfirmaryInitializer::HOME_BASE_SCENE;
    return levelToGoTo;
}

std::string Portal::getDoorSign() const {
    if (!overrideDoorSign.empty()) return overrideDoorSign;
    return MessageUI::translate(getLevelToGoTo());
}

std::string Portal::loadedSceneName() const {
    const engine::Scene* active = engine().scenes().activeScene();
    return active ? active->name() : std::string();
}

bool Portal::isPrerequisiteMet(PlayerAttackComponent& player) const {
    Quest* quest = prerequisite.get();
    return !quest || player.isQuestLocked(*quest);
}

// ---- creation

void Portal::awake() {
    // The way back out of a reusable scene is the level noted in travel by the portal that led in.
    // It is cleared on reading, so a later scene cannot pick up an old value.
    if (isInReuseableScene) {
        levelToGoTo = ZELUtil::previousLevel.value_or("");
        ZELUtil::previousLevel.reset();
    }
    if (levelToGoTo.empty())
        if (auto* collider = getComponent<engine::Collider>()) collider->setEnabled(false);
    // Comes after the destination is settled, because the sign's text may be derived from it.
    if (auto* sign = getComponentInChildren<ui::UILabel>(true)) sign->setText(getDoorSign());
}

// ---- contact

void Portal::onTriggerEnter(engine::Collider& other) {
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    if (!player || &other.gameObject() != &player->gameObject()) return;

    // A quest takes precedence over the clan war and the portal's own destination. At the quest's
    // location the portal asks through the menu; elsewhere a portal with goToQuestDestination
    // sends the player to the quest instead.
    if (NewQuest* quest = NewQuest::findActiveQuest()) {
        if (quest->isInQuestLocation()) {
            isNeedMenu = true;
        } else if (goToQuestDestination) {
            quest->goToQuestLocation();
            return;
        }
    }
    if (player->isInClanWar) {
        // During a clan war a touched portal leads to the war's location, and does nothing when
        // the player is already there.
        if (loadedSceneName() != player->clanWarLocation) player->gotoLevel(true, player->clanWarLocation);
        return;
    }
    if (isNeedMenu) {
        // The menu is made on the first touch. The engine hands a touch in progress only to the components
        // that were there when it began, so the new menu is given this one here; later touches reach it directly.
        if (other.gameObject().getComponent<PlayerInteractor>() && !getComponent<InteractiveObject>()) {
            auto& menu = gameObject().addComponent<InteractiveObject>();
            menu.menuOptions = {"Enter", "Cancel"};
            menu.menuOptionsInteractions = {"PortalInteraction"};
            gameObject().addComponent<PortalInteraction>().portal = engine::Ref<Portal>(this);
            menu.onTriggerEnter(other);
        }
        return;
    }
    tryEnter();
}

// ---- passing

void Portal::tryEnter() {
    if (disableCollider || !portalsEnabled()) return;
    PlayerAttackComponent* player = ZELUtil::getPlayer(true);
    if (!player) return;
    // A player holding a seat or another action is turned away without a message.
    if (PlayerInteractor* who = player->interactor.get(); who && who->isInteracting()) return;

    if (player->isInPrizeFightMode || (player->isInClanWar && !player->isInPeaceArea)) {
        if (ZELUtil* u = util()) u->logGameMessage("cannotLeaveFight");
        return;
    }
    // Rank matters only for portals marked isClanLeaderOnly, where a co-leader passes as well.
    const bool rankOk = !isClanLeaderOnly || player->isClanLeader || player->isCoLeader;
    // A connection in progress, the prerequisite, the level and the rank share one refusal
    // message. The pause that follows stops all portals, not just this one.
    if (!NetworkCore::isConnecting && isPrerequisiteMet(*player) &&
        player->getEquipmentLevel() >= playerLevelRequired && rankOk) {
        requestDoor(*player);
        return;
    }
    popup("lockedDoor");
    disableForFewSeconds();
}

void Portal::requestDoor(PlayerAttackComponent& player) {
    NetworkCore* hub = player.getNetworkCore();
    if ((isEnterBuilding || isEnterSuite) && hub) {
        // Portals stay off until the server answers; the hub sends the request again after a time-out.
        setPortalsEnabled(false);
        // Both are held as Refs because either may be destroyed before the answer comes. In that
        // case onDoorAnswer cannot run, so the callback itself turns portals on again.
        auto onAnswer = [self = engine::Ref<Portal>(this), who = engine::Ref<PlayerAttackComponent>(&player)](
                            bool timedOut, const gs::Object* answer) {
            if (timedOut || !answer) return;
            Portal* portal = self.get();
            PlayerAttackComponent* p = who.get();
            if (portal && p) portal->onDoorAnswer(*p, *answer);
            else setPortalsEnabled(true);
        };
        if (isEnterBuilding) {
            hub->getBuilding(buildingId, std::move(onAnswer));
        } else {
            // Building "b7" and suite "2" ask for "b7-2", the same form that travel stores as the
            // current suite id.
            hub->getSuite(PlayerAttackComponent::currentBuildingId.value_or("") + "-" + suiteId, std::move(onAnswer));
        }
        return;
    }
    travel(player);
}

void Portal::onDoorAnswer(PlayerAttackComponent& player, const gs::Object& answer) {
    // Status 2 keeps the player out. Any other value goes on to travel, including the -1 used when
    // the status is missing.
    const int status = answer.getInt("status").value_or(-1);
    engine::Log::info("Door: " + std::to_string(status));
    if (status == 2) {
        const std::string* owner = answer.getText("owner");
        popup(MessageUI::translateWithArg("houseOwned", owner ? std::optional<std::string_view>(*owner) : std::nullopt));
    } else {
        travel(player);
    }
    setPortalsEnabled(true);
}

// Portal does not set allowMoving back to true, so travel must do its refusals before calling
// this, or the player would stay stuck in the old scene.
void Portal::freezePlayer(PlayerAttackComponent& player) {
    setPortalsEnabled(false);
    PlayerAttackComponent::allowMoving = false;
    player.stopWalking();
}

// The flags are tried in a fixed order: enter building, exit building, enter suite, exit suite,
// then plain portal. Only the first one set counts.
void Portal::travel(PlayerAttackComponent& player) {
    using P = PlayerAttackComponent;
    player.setSwimming(false);
    std::string destination;
    if (isEnterBuilding) {
        // The scene may come from a downloaded bundle or be loadable by the engine itself; it is
        // unavailable only when both fail.
        if (!RemoteContent::hasBundle(buildingScene) && !engine().scenes().canLoad(buildingScene)) {
            popup("bldUnavail");
            return;
        }
        freezePlayer(player);
        P::currentBuildingId = buildingId;
        P::currentBuildingScene = buildingScene;
        ZELUtil::previousPortalId = portalId;
        destination = buildingScene;
    } else if (isExitBuilding) {
        // Empty fields leave the values from the way in untouched, so an exit need not name its
        // building or block.
        if (!buildingId.empty()) P::currentBuildingId = buildingId;
        if (!blockScene.empty()) P::currentBlockScene = blockScene;
        ZELUtil::previousPortalId = portalId;
        freezePlayer(player);
        player.gotoLevel(isGoingOnline, ZELUtil::getOutdoorSceneName());
        return;
    } else if (isEnterSuite) {
        freezePlayer(player);
        // Built from the current building id, which must therefore still be that of the building
        // the suite belongs to.
        P::currentSuiteId = P::currentBuildingId.value_or("") + "-" + suiteId;
        P::currentSuiteScene = suiteScene;
        destination = suiteScene;
    } else if (isExitSuite) {
        freezePlayer(player);
        engine::Log::error("bScene " + P::currentBuildingScene.value_or(""));
        engine::Log::error("bId " + P::currentBuildingId.value_or(""));
        if (P::currentBuildingScene.value_or("").empty()) {
            // Loading a scene without a name would leave the player frozen; outdoors is the way out.
            engine::Log::warning("suite exit without a building scene: going outdoors");
            player.gotoLevel(isGoingOnline, ZELUtil::getOutdoorSceneName());
            return;
        }
        // The emptiness check above also covers an unset value, so the dereference always has one.
        player.gotoLevel(isGoingOnline, *P::currentBuildingScene);
        return;
    } else {
        destination = getLevelToGoTo();
        if (destination == OUT_DOOR) destination = ZELUtil::getOutdoorSceneName();
        if (destination == NO_HOME) {
            popup(std::string(NO_HOME));
            return;
        }
        const std::string here = loadedSceneName();
        // Leaves before the freeze, since no scene change would follow it.
        if (destination == here) return;
        freezePlayer(player);
        ZELUtil::previousPortalId = portalId;
        // A portal with id 4 in scene "Street" stores "Street" and 4. The exit in the reusable
        // scene then takes "Street" as its destination in awake.
        if (leadsToReuseableScene) {
            ZELUtil::previousLevel = here;
            ZELUtil::previousReuseableScenePortalId = portalId;
        }
        if (destroyPlayer) {
            // Destruction waits 1.1 seconds so that gotoLevel below runs while the object still
            // exists. The Ref covers the object going away sooner.
            engine::Ref<engine::GameObject> root(ZELUtil::findOrCreateObject(CHARACTER_ROOT));
            if (ZELUtil* u = util()) {
                u->invokeLater([root] {
                    if (engine::GameObject* o = root.get()) engine::Engine::current().destroy(o);
                }, DESTROY_PLAYER_SECONDS);
            }
        }
    }
    // Reached by building entries, suite entries and plain portals; both kinds of exit have made
    // their own call and returned.
    player.gotoLevel(isGoingOnline, destination);
}

} // namespace game
