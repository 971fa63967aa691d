/*
 * Finds which carried item is the home the player stands in, and from that decides whether this
 * client supplies the furniture layout or follows the owner's. After login an owner's layout goes
 * from the item into the scene and out to the room; a visitor asks the server for it and later
 * accepts the owner's layout messages. Both paths go through loadLayout, which swaps the placed
 * pieces as a whole. A repeating check sends the player to the home base once the item is gone.
 * Buildings and suites add one server query after login, which records the owner and may lead to a
 * purchase prompt.
 */
#include "world/housing/OwnedHomeQuestInitializer.h"

#include "actors/TemplateKinds.h"
#include "core/InfirmaryInitializer.h"
#include "core/ZELUtil.h"
#include "economy/ComputerUI.h"
#include "gswire/Value.h"
#include "items/ItemClasses.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "ui/AbstractUI.h"
#include "world/housing/FurnitureItem.h"
#include "world/housing/RealEstateItem.h"

#include <engine/Engine.h>
#include <engine/Log.h>

#include <algorithm>

namespace game {

namespace {
NetworkCore* hubOf(PlayerAttackComponent* p) { return p ? p->getNetworkCore() : nullptr; }

// Without a ZELUtil instance the callback is dropped, not run at once. Callers capture a Ref
// instead of a bare pointer, as the scene may be gone when it fires.
void later(std::function<void()> fn, float delay) {
    if (ZELUtil* util = ZELUtil::getInstance()) util->invokeLater(std::move(fn), delay);
}

bool isFurnitureTemplate(std::string_view name) { return templateOfKind<FurnitureItem>(name, "furniture") != nullptr; }

// An owned piece of the layout (scene decoration carries no owned flag).
bool isLayoutObject(engine::GameObject& o, FurnitureItem*& piece) {
    if (o.tag() != QuestInitializer::INTERACTIVE_TAG) return false;
    piece = o.getComponent<FurnitureItem>();
    return piece && piece->owned;
}
} // namespace

// ---- the home item and who may change the home

RealEstateItem* OwnedHomeQuestInitializer::getHomeItem() {
    // Tries the remembered item first, then searches the player's items. homeItemFound stays set
    // after the first match, which separates a home that was lost (the player is sent away) from
    // one that never was the player's (plain null).
    PlayerAttackComponent* p = player.get();
    if (!p) p = ZELUtil::getPlayer();
    if (RealEstateItem* item = homeItem.get()) {
        // Traded, sold or taken by the server: the item is no longer the player's.
        const bool carried = p && std::any_of(p->itemList.begin(), p->itemList.end(),
                                              [item](const engine::Ref<VorlikItem>& r) { return r.get() == item; });
        if (carried) return item;
        homeItem.reset();
    }
    if (homeItemFound) {
        // Deferred so that callers such as canChangeHome can finish first. Several calls may queue
        // this; isLeaving lets only the first one act.
        engine::Ref<OwnedHomeQuestInitializer> self(this);
        later([self] { if (auto* h = self.get()) h->leaveToHomeBase(); }, 0.0f);
        return nullptr;
    }
    if (!p) return nullptr;
    const std::string here = loadedSceneName();
    for (RealEstateItem* item : p->getItemsOfType<RealEstateItem>()) {
        bool match = item->scene == here;
        // A player can own two homes with the same scene, so a resident scene must also match by
        // id. With neither current id set, no resident item matches.
        if (match && RealEstateItem::isQoRResidentSceneOrRoom(item->scene))
            match = item->id == PlayerAttackComponent::currentSuiteId || item->id == PlayerAttackComponent::currentBuildingId;
        if (match) {
            homeItemFound = true;
            homeItem = item;
            return item;
        }
    }
    return nullptr;
}

// Needs both a carried home item and the right room. In scene "BD_3", player "al" passes in room
// "BD_3_al", or in "BD_3_7" when the item's id is "7". Calling this can also queue the departure,
// through getHomeItem.
bool OwnedHomeQuestInitializer::canChangeHome() {
    PlayerAttackComponent* p = player.get();
    if (!p) p = ZELUtil::getPlayer();
    NetworkCore* hub = hubOf(p);
    if (!hub || !hub->currentRoom) return false;
    RealEstateItem* item = getHomeItem();
    if (!item) return false;
    // The whole room name: "BD_3_alice" is no room of "BD_3_al".
    const std::string& room = hub->currentRoom->name();
    const std::string scene = loadedSceneName();
    if (room == scene + "_" + p->nickName) return true;
    return RealEstateItem::isQoRResidentSceneOrRoom(scene) && room == scene + "_" + item->id;
}

// A resident home trusts only the owner name taken from the server's answer, so until that answer
// arrives every sender is refused here.
bool OwnedHomeQuestInitializer::isFromOwner(const std::string& sender) {
    if (sender.empty()) return false;
    const std::string scene = loadedSceneName();
    if (RealEstateItem::isQoRResidentSceneOrRoom(scene)) return homeOwner && *homeOwner == sender;
    PlayerAttackComponent* p = player.get();
    NetworkCore* hub = hubOf(p ? p : ZELUtil::getPlayer());
    // An id-less home's room is named after its owner.
    return hub && hub->currentRoom && hub->currentRoom->name() == scene + "_" + sender;
}

// A missing status counts as -1. Unknown homes, homes for sale and a status 2 without a name all
// clear homeOwner, so no sender passes isFromOwner in a resident home.
void OwnedHomeQuestInitializer::takeOwner(const gs::Object& answer) {
    const int status = answer.getInt("status").value_or(-1);
    if (status == 1) {
        PlayerAttackComponent* p = player.get();
        if (p) homeOwner = p->nickName;
    } else if (const std::string* owner = answer.getText("owner"); status == 2 && owner) {
        homeOwner = *owner;
    } else {
        homeOwner.reset();
    }
}

// ---- the layout

std::vector<layout::Piece> OwnedHomeQuestInitializer::currentPieces() const {
    std::vector<layout::Piece> pieces;
    engine::Engine& eng = engine();
    eng.forEachObject([&](engine::GameObject& o) {
        FurnitureItem* piece = nullptr;
        // Objects on the "uiItem" layer are left out of the written layout even when they are
        // tagged and owned.
        if (!isLayoutObject(o, piece) || eng.layers().layerToName(o.layer()) == "uiItem") return;
        pieces.push_back({layout::templateName(o.name()), o.transform().position(), o.transform().rotation()});
    }, false);
    return pieces;
}

bool OwnedHomeQuestInitializer::loadLayout(const std::string& text) {
    if (layout::isBlank(text)) return true;
    std::string why;
    // The whole text is parsed and its names checked before anything is destroyed, so a refused
    // layout leaves the standing furniture as it was.
    auto pieces = layout::read(text, isFurnitureTemplate, &why);
    if (!pieces) {
        engine::Log::warning("home layout refused: " + why);
        return false;
    }
    engine::Engine& eng = engine();
    // The old pieces are gathered first and destroyed afterwards, so the scene is not altered
    // while it is being walked.
    std::vector<engine::GameObject*> old;
    eng.forEachObject([&](engine::GameObject& o) {
        FurnitureItem* piece = nullptr;
        if (isLayoutObject(o, piece)) old.push_back(&o);
    }, false);
    for (engine::GameObject* o : old) {
        // Untagged at once, so the numbering below does not see what goes at the end of the frame.
        o->setTag("Untagged");
        eng.destroy(o);
    }
    for (const layout::Piece& p : *pieces) {
        FurnitureItem* piece = instantiateOfKind<FurnitureItem>(p.name, "furniture");
        if (!piece) continue;  // checked above; only a template changed in between could miss
        piece->transform().setPositionAndRotation(p.position, p.rotation);
        // Without this flag isLayoutObject would take the piece for scene decoration, and the next
        // save or reload would pass it over.
        piece->owned = true;
    }
    // Called on the base class by name because this class overrides the method with an empty body;
    // a plain call would number nothing.
    QuestInitializer::numberInteractiveObjects();
    return true;
}

// The text is captured from the scene before the reload below replaces those same pieces. The
// order is capture, store in the item, save, rebuild, then send to the room.
void OwnedHomeQuestInitializer::saveLayout(bool saveState) {
    layoutText = layout::write(currentPieces());
    if (canChangeHome()) {
        if (RealEstateItem* item = getHomeItem()) {
            // Must be set before the save: RealEstateItem::saveToItemList puts the full text in a
            // server record only while this flag is set, and otherwise writes a short reference.
            item->requiresUpdate = true;
            item->furnitures = layoutText;
        }
        if (PlayerAttackComponent* p = player.get(); p && saveState) p->save(loadedSceneName(), nullptr);
    }
    loadLayout(layoutText);
    if (NetworkCore* hub = hubOf(player.get())) hub->updateFurniture(layoutText);
}

void OwnedHomeQuestInitializer::loadLayoutFromHomeItem() {
    RealEstateItem* item = getHomeItem();
    if (!item) return;
    layoutText = item->furnitures;
    loadLayout(layoutText);
}

void OwnedHomeQuestInitializer::onServerData(const gs::Object& message) {
    if (canChangeHome()) return;  // the owner's own layout is the one that counts
    const std::string* sender = message.getText("playerName");
    if (!sender || !isFromOwner(*sender)) {
        engine::Log::info("home layout from " + (sender ? *sender : std::string("nobody")) + ", not the owner; ignored");
        return;
    }
    const gs::Bytes* bytes = message.getBytes("furnituresString");
    const std::string text = bytes ? NetworkCore::bytesToString(*bytes) : std::string();
    // A refused text leaves layoutText as it was, so it does not drift from the furniture still
    // standing.
    if (loadLayout(text)) layoutText = text;
}

// A timeout, a missing answer or an invalid text keeps the current layout.
void OwnedHomeQuestInitializer::onLayoutReceived(bool timedOut, const gs::Object* answer) {
    if (timedOut || !answer) return;
    const gs::Bytes* bytes = answer->getBytes("furnituresString");
    const std::string text = bytes ? NetworkCore::bytesToString(*bytes) : std::string();
    if (!loadLayout(text)) return;
    layoutText = text;
    // Checked again here because the answer arrives later than the request. requiresUpdate is left
    // alone, as this text came from the server and need not be sent back.
    if (canChangeHome())
        if (RealEstateItem* item = getHomeItem()) item->furnitures = layoutText;
}

// ---- life cycle

void OwnedHomeQuestInitializer::setCurrentLevel() {
    QuestInitializer::setCurrentLevel();
    engine::Ref<OwnedHomeQuestInitializer> self(this);
    // Zero means no listener is registered, so a repeated call does not add a second one.
    if (NetworkCore* hub = hubOf(player.get()); hub && !homeLoginListener)
        homeLoginListener = hub->onLoginSucceed.add([self] { if (auto* h = self.get()) h->onHomeLogin(); }, self);
    later([self] { if (auto* h = self.get()) h->startWatchIfOwner(); }, WATCH_SECONDS);
}

// The item is the source for whoever may change the home; everyone else takes the layout from the
// server through onLayoutReceived.
void OwnedHomeQuestInitializer::onHomeLogin() {
    NetworkCore* hub = hubOf(player.get());
    if (!hub) return;
    if (canChangeHome()) {
        loadLayoutFromHomeItem();
        hub->updateFurniture(layoutText);  // visitors already in the room see the owner's layout
        return;
    }
    engine::Ref<OwnedHomeQuestInitializer> self(this);
    hub->getFurniture([self](bool timedOut, const gs::Object* answer) {
        if (auto* h = self.get()) h->onLayoutReceived(timedOut, answer);
    });
}

void OwnedHomeQuestInitializer::startWatchIfOwner() {
    if (!isLeaving && canChangeHome()) watchHomeItem();
}

// The result of getHomeItem is ignored on purpose: the call is made for its side effect of
// noticing a lost item and queuing the departure. The check then books itself again every
// WATCH_SECONDS until isLeaving is set.
void OwnedHomeQuestInitializer::watchHomeItem() {
    getHomeItem();
    engine::Ref<OwnedHomeQuestInitializer> self(this);
    later([self] {
        if (auto* h = self.get(); h && !h->isLeaving) h->watchHomeItem();
    }, WATCH_SECONDS);
}

// isLeaving is set before anything else, which makes repeated calls harmless and also ends the
// watch.
void OwnedHomeQuestInitializer::leaveToHomeBase() {
    if (isLeaving) return;
    isLeaving = true;
    AbstractUI::backToInteractionUI();
    if (PlayerAttackComponent* p = player.get()) p->gotoLevel(true, InfirmaryInitializer::HOME_BASE_SCENE);
}

// Setting isLeaving stops a watch callback that is still pending from booking another round.
void OwnedHomeQuestInitializer::onDestroy() {
    QuestInitializer::onDestroy();
    if (NetworkCore* hub = hubOf(player.get()); hub && homeLoginListener) hub->onLoginSucceed.remove(homeLoginListener);
    homeLoginListener = 0;
    isLeaving = true;
}

// The stored preference is written once the message has been requested, so later visits return at
// the first check.
void OwnedHomeQuestInitializer::showFurnitureTutorial() {
    auto& prefs = engine().prefs();
    if (prefs.getInt(TUTORIAL_KEY, 0) != 0) return;
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage(TUTORIAL_KEY, true);
    prefs.setInt(TUTORIAL_KEY, 1);
    prefs.save();
}

void OwnedHomeQuestInitializer::showBuyPrompt() {
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    engine::Ref<OwnedHomeQuestInitializer> self(this);
    util->showConfirmation("buyHousePrompt", [self] { if (auto* h = self.get()) h->buyHouse(); }, nullptr);
}

// The token count is only compared here, not reduced; the purchase itself is a request to the hub.
// A count of 499 leads to the offer of more tokens, 500 goes on.
void OwnedHomeQuestInitializer::buyHouse() {
    PlayerAttackComponent* p = player.get();
    if (!p) return;
    VipToken* tokens = p->getItemOfType<VipToken>();
    if (!tokens || tokens->getCount() < HOUSE_PRICE_VIP) {
        ZELUtil::offerMoreVipTokens();
        return;
    }
    const std::optional<std::string> id = getHomeId();
    if (!id || id->empty()) return;  // nothing the server could sell
    if (NetworkCore* hub = hubOf(p)) hub->buyHouse(*id);
}

// ---- buildings

void BuildingInitializer::start() {
    OwnedHomeQuestInitializer::start();
    if (canBeBought == 1) showFurnitureTutorial();
    engine::Ref<BuildingInitializer> self(this);
    if (NetworkCore* hub = hubOf(player.get()))
        buildingLoginListener = hub->onLoginSucceed.add([self] { if (auto* b = self.get()) b->onBuildingLogin(); }, self);
    // An unset building id gives an empty store id, so one left by an earlier building does not
    // linger.
    ComputerUI::storeId = PlayerAttackComponent::currentBuildingId.value_or("");
}

std::optional<std::string> BuildingInitializer::getHomeId() const { return PlayerAttackComponent::currentBuildingId; }

void BuildingInitializer::onBuildingLogin() {
    NetworkCore* hub = hubOf(player.get());
    if (!hub) return;
    // The listener removes itself first, so a later login does not repeat the query or the prompt.
    hub->onLoginSucceed.remove(buildingLoginListener);
    buildingLoginListener = 0;
    engine::Ref<BuildingInitializer> self(this);
    hub->getBuilding(PlayerAttackComponent::currentBuildingId.value_or(""), [self](bool timedOut, const gs::Object* answer) {
        if (auto* b = self.get(); b && !timedOut && answer) b->onBuildingInfo(*answer);
    });
}

// Status -1 registers the building and goes on to the prompt, 0 takes over the server's scenes and
// goes on too, while 1 or 2 returns early because the building has an owner. The prompt then still
// needs canBeBought to be 1.
void BuildingInitializer::onBuildingInfo(const gs::Object& answer) {
    using P = PlayerAttackComponent;
    const int status = answer.getInt("status").value_or(-1);
    takeOwner(answer);
    if (status < 0) {
        // All three values are dereferenced below, so the registration is skipped when one of them
        // is unset.
        if (P::currentBuildingId && P::currentBuildingScene && P::currentBlockScene)
            if (NetworkCore* hub = hubOf(player.get()))
                hub->setBuilding(*P::currentBuildingId, *P::currentBuildingScene, *P::currentBlockScene, canBeBought);
    } else {
        if (const std::string* s = answer.getText("buildingScene")) P::currentBuildingScene = *s;
        if (const std::string* s = answer.getText("blockScene")) P::currentBlockScene = *s;
        if (status > 0) return;
    }
    if (canBeBought == 1) showBuyPrompt();
}

// ---- suites

void SuiteInitializer::start() {
    OwnedHomeQuestInitializer::start();
    if (canBeBought == 1) showFurnitureTutorial();
    engine::Ref<SuiteInitializer> self(this);
    if (NetworkCore* hub = hubOf(player.get()))
        suiteLoginListener = hub->onLoginSucceed.add([self] { if (auto* s = self.get()) s->onSuiteLogin(); }, self);
}

std::optional<std::string> SuiteInitializer::getHomeId() const { return PlayerAttackComponent::currentSuiteId; }

void SuiteInitializer::onSuiteLogin() {
    NetworkCore* hub = hubOf(player.get());
    if (!hub) return;
    // As with buildings, the query runs for one login only; the base class keeps its own listener
    // for the layout.
    hub->onLoginSucceed.remove(suiteLoginListener);
    suiteLoginListener = 0;
    engine::Ref<SuiteInitializer> self(this);
    hub->getSuite(PlayerAttackComponent::currentSuiteId.value_or(""), [self](bool timedOut, const gs::Object* answer) {
        if (auto* s = self.get(); s && !timedOut && answer) s->onSuiteInfo(*answer);
    });
}

// Follows the same status cases as a building, but the server's answer also fills in which
// building the suite belongs to.
void SuiteInitializer::onSuiteInfo(const gs::Object& answer) {
    using P = PlayerAttackComponent;
    const int status = answer.getInt("status").value_or(-1);
    takeOwner(answer);
    if (status < 0) {
        if (P::currentSuiteId && P::currentBuildingId && P::currentSuiteScene)
            if (NetworkCore* hub = hubOf(player.get()))
                hub->setSuite(*P::currentSuiteId, *P::currentSuiteScene, *P::currentBuildingId);
    } else {
        if (const std::string* s = answer.getText("suiteScene")) P::currentSuiteScene = *s;
        if (const std::string* s = answer.getText("buildingId")) P::currentBuildingId = *s;
        if (const std::string* s = answer.getText("buildingScene")) P::currentBuildingScene = *s;
        if (status > 0) return;
    }
    // Reached for status 0 and below. Unlike a building, canBeBought is not consulted; in this
    // class it only controls the tutorial.
    showBuyPrompt();
}

} // namespace game
