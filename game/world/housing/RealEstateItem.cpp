/*
 * Implements a home as an inventory item: its layout text is saved and loaded with the item list,
 * and using the item either opens the furnishing menu or offers to travel there. For a home with
 * an id, use first waits for the server to confirm ownership. The menu rows close the open screens
 * step by step before a store or the sale of placed pieces appears. Travelling records the home's
 * id and scene in the player's static location, which OwnedHomeQuestInitializer later uses to
 * recognise the item. The scene-name tests at the top serve both classes.
 */
#include "world/housing/RealEstateItem.h"

#include "core/InfirmaryInitializer.h"
#include "core/QuestInitializer.h"
#include "core/ZELUtil.h"
#include "economy/ComputerUI.h"
#include "inventory/InventoryUI_New.h"
#include "items/ItemSerializer.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "ui/GenericListUI.h"
#include "ui/MessageUI.h"
#include "world/housing/FurnitureItem.h"
#include "world/housing/HomeLayout.h"
#include "world/housing/OwnedHomeQuestInitializer.h"

#include <engine/Engine.h>

#include <cctype>

namespace game {

namespace {
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    // The casts to unsigned char are needed because std::tolower is undefined for negative values,
    // which a plain char can hold.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

std::string sceneLoadedNow() {
    engine::Scene* s = engine::Engine::current().scenes().activeScene();
    return s ? s->name() : std::string();
}
} // namespace

// The character after the entry must be an underscore, so a longer number does not pass as a
// shorter one: "BD_1_al" matches "BD_1", but "BD_13" does not, having '3' at that place.
bool RealEstateItem::isQoRResidentSceneOrRoom(std::string_view name) {
    auto matches = [name](std::string_view entry) {
        return name == entry || (name.size() > entry.size() && name.starts_with(entry) && name[entry.size()] == '_');
    };
    for (std::string_view e : RESIDENT_BUILDING_SCENES)
        if (matches(e)) return true;
    for (std::string_view e : RESIDENT_SUITE_SCENES)
        if (matches(e)) return true;
    return false;
}

// Broader than isQoRResidentSceneOrRoom: only the prefix counts, so "bd_13" passes here although
// it is not in the resident table.
bool RealEstateItem::isRealEstateSceneName(std::string_view scene) {
    return startsWithNoCase(scene, BUILDING_SCENE_PREFIX) || startsWithNoCase(scene, SUITE_SCENE_PREFIX) ||
           startsWithNoCase(scene, VRK_HOME_SCENE_PREFIX);
}

bool RealEstateItem::isHomeOrHomeBaseScene(const std::optional<std::string>& scene) {
    if (!scene) return false;
    // No home base known yet (before sign-in) must not make every scene one.
    return isHomeScene(*scene) ||
           (!InfirmaryInitializer::HOME_BASE_SCENE.empty() && InfirmaryInitializer::isHomeBaseScene(*scene));
}

void RealEstateItem::describe(engine::Schema<RealEstateItem>& s) {
    s.inherit<UnGroupedItem>()
        .field("scene", &RealEstateItem::scene)
        .field("furnitures", &RealEstateItem::furnitures)
        .field("id", &RealEstateItem::id);
}

int RealEstateItem::furnitureCount() const { return layout::countPieces(furnitures); }

std::string RealEstateItem::getStatusText() const {
    return "[BDD2FC]" + MessageUI::translate("furniture") + ":[-] [AFFF7A]" + std::to_string(furnitureCount()) + "[-]";
}

std::string RealEstateItem::getInfoText() const {
    return UnGroupedItem::getInfoText() + "\n\n[BDD2FC]" + MessageUI::translate("furniture") + ":[-] [AFFF7A]" +
           std::to_string(furnitureCount()) + "[-]";
}

// A home with id "7" in scene "BD_3" shows as "7(BD_3)".
std::string RealEstateItem::getDisplayName() const { return isIdless ? name() : id + "(" + scene + ")"; }

void RealEstateItem::saveToItemList(int index, ItemSerializer& record) {
    UnGroupedItem::saveToItemList(index, record);
    const auto key = [index](std::string_view field) { return ItemSerializer::itemKey(index, field); };
    std::string value = furnitures;
    // Only a server save shortens the layout and uses up requiresUpdate; other saves write the
    // full text and leave the flag for the next server save. With sn "42" and no change pending,
    // the value becomes "furnDat_42".
    if (record.forServerSave == 1) {
        if (requiresUpdate) {
            requiresUpdate = false;
        } else {
            // The server keeps the layout it was sent last.
            value = FURN_DAT + sn.value_or("");
        }
    }
    // Comes last so that an unfurnished home writes an empty value instead of a reference.
    if (layout::isBlank(furnitures)) value.clear();
    record.addString(key("furnitures"), value);
    if (!isIdless) {
        record.addString(key("scene"), scene);
        record.addString(key("id"), id);
    }
}

void RealEstateItem::loadToItemList(int index, const ItemSerializer& record) {
    UnGroupedItem::loadToItemList(index, record);
    const auto key = [index](std::string_view field) { return ItemSerializer::itemKey(index, field); };
    furnitures = record.getString(key("furnitures"));
    id = record.getString(key("id"));
    // The id decides the kind of home. Without one the record holds no scene either, so scene
    // keeps the value it already had.
    if (!id.empty()) {
        scene = record.getString(key("scene"));
    } else {
        isIdless = true;
    }
}

// Returns nothing when the sale may go ahead, otherwise the key of the message that explains the
// refusal. While an auction or trade screen is active, told by its object's name, neither check
// below applies.
std::optional<std::string> RealEstateItem::checkCanSell() const {
    if (ZELUtil* util = ZELUtil::getInstance())
        if (AbstractUI* screen = util->getCurrentActiveUI()) {
            const std::string& n = screen->gameObject().name();
            if (n.starts_with("Auction") || n.starts_with("TradeSellUI")) return std::nullopt;
        }
    // Tested before the scene, so a furnished home is refused for its furniture even when the
    // player is standing in it.
    if (!layout::isBlank(furnitures)) return std::string("cannotSellHouse");
    if (scene == sceneLoadedNow()) return std::string("cannotSellWhileInHouse");
    return std::nullopt;
}

// An id-less home has nothing the server could look up, so it is used directly. Otherwise true is
// returned before the answer is in, and the real work happens in the callback.
bool RealEstateItem::onInventoryUse(AttackComponent& user) {
    if (isIdless) {
        doOnInventoryUse(user);
        return true;
    }
    auto* p = dynamic_cast<PlayerAttackComponent*>(&user);
    NetworkCore* hub = p ? p->getNetworkCore() : nullptr;
    if (!hub) return true;
    engine::Ref<RealEstateItem> self(this);
    engine::Ref<AttackComponent> who(&user);
    // Item and user are held by Ref because either may be gone when the answer comes. A timeout or
    // a missing or false status does nothing.
    hub->validateREOwner(id, sn.value_or(""), [self, who](bool timedOut, const gs::Object* answer) {
        RealEstateItem* item = self.get();
        AttackComponent* u = who.get();
        if (timedOut || !answer || !item || !u) return;
        const std::optional<bool> status = answer->getBool("status");
        if (status && *status) item->doOnInventoryUse(*u);
    });
    return true;
}

bool RealEstateItem::doOnInventoryUse(AttackComponent& user) {
    (void)user;
    ZELUtil* util = ZELUtil::getInstance();
    const std::string here = sceneLoadedNow();
    auto* home = ZELUtil::findOrCreate<OwnedHomeQuestInitializer>(QuestInitializer::OBJECT_NAME);
    RealEstateItem* homeItem = home ? home->getHomeItem() : nullptr;
    // Both id and scene must agree with the resolved home item; owning another home with the same
    // scene is not enough to open the menu.
    if (homeItem && homeItem->id == id && scene == here) {
        openFurnishingMenu();
        return true;
    }
    // Reached when the player is at this home's location but getHomeItem did not resolve to it.
    // Travelling there would be pointless, so a description is shown instead.
    if (scene == here && (id == PlayerAttackComponent::currentBuildingId || id == PlayerAttackComponent::currentSuiteId)) {
        if (util) util->showMessage("realEstateItemDesc", true);
        return false;
    }
    if (util) {
        engine::Ref<RealEstateItem> self(this);
        util->showConfirmation("Go Home", [self] { if (RealEstateItem* i = self.get()) i->goHome(); }, nullptr);
    }
    return false;
}

void RealEstateItem::openFurnishingMenu() {
    auto* list = ZELUtil::instantiate<GenericListUI>();
    if (!list) return;
    furnishingMenu = list;
    list->disablePaging = true;
    list->setYPadding(40);
    list->setTitle(name());
    // The rows are built when the list asks for them, not here. Their handlers hold a Ref, so a
    // menu that outlives the item does nothing when clicked.
    list->getItems = [self = engine::Ref<RealEstateItem>(this)](GenericListUI::ItemsCallback callback, int,
                                                               GenericListUI* listUI) {
        std::vector<GenericListItem*> rows;
        for (const MenuRow& r : MENU_ROWS) {
            auto* row = ZELUtil::instantiate<ButtonListItem>("ButtonListItem2");
            if (!row) continue;
            row->setOwnerUI(listUI);
            row->setLabel(r.label, [self, r] { if (RealEstateItem* i = self.get()) i->runMenuRow(r); });
            rows.push_back(row);
        }
        callback(rows);
    };
}

// The right to change the home is checked again at the click, since the room or the item may have
// changed while the menu was open.
void RealEstateItem::runMenuRow(const MenuRow& row) {
    auto* home = ZELUtil::findOrCreate<OwnedHomeQuestInitializer>(QuestInitializer::OBJECT_NAME);
    if (!home || !home->canChangeHome()) return;
    if (GenericListUI* menu = furnishingMenu.get()) menu->closeAndReOpenPreviousUI();
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    engine::Ref<RealEstateItem> self(this);
    const std::string store = row.store ? row.store : "";
    // Two nested delays keep the screens in order: the menu closes now, the inventory in the first
    // callback, and the new screen opens in the second. "Buy Plants" carries "STC-Furn4" through
    // to openStaticStore; "Sell Furniture" has a null store, carried as an empty string, and ends
    // in ShowFurnituresToSell.
    util->invokeLater([self, store] {
        if (InventoryUI_New* inventory = InventoryUI_New::instance.get()) inventory->closeAndReOpenPreviousUI();
        if (ZELUtil* u = ZELUtil::getInstance())
            u->invokeLater([self, store] {
                if (!store.empty()) {
                    openStaticStore(store);
                } else if (RealEstateItem* i = self.get()) {
                    i->ShowFurnituresToSell();
                }
            });
    });
}

void RealEstateItem::openStaticStore(const std::string& storeId) {
    // The store is chosen through ComputerUI's statics and not by an argument, so both must be set
    // before onBuyClicked runs.
    ComputerUI::isStaticStore = true;
    ComputerUI::storeId = storeId;
    ComputerUI::onBuyClicked();
}

std::vector<FurnitureItem*> RealEstateItem::getHomeFurniture() {
    std::vector<FurnitureItem*> out;
    engine::Engine& eng = engine::Engine::current();
    for (auto* object : eng.findObjectsOfType<OwnedInteractiveObject>()) {
        engine::GameObject& go = object->gameObject();
        auto* piece = go.getComponent<FurnitureItem>();
        // A piece a layout reload is replacing is gone at the end of the frame: not to be sold or shown.
        if (!piece || go.isDestroying()) continue;
        // Uses the same owned flag and layer test as OwnedHomeQuestInitializer::currentPieces, so
        // previews on the "uiItem" layer are not offered for sale.
        if (piece->owned && eng.layers().layerToName(go.layer()) != "uiItem") out.push_back(piece);
    }
    return out;
}

void RealEstateItem::ShowFurnituresToSell() {
    InventoryUI_New* inventory = InventoryUI_New::instance.get();
    if (!inventory) inventory = ZELUtil::findOrCreate<InventoryUI_New>();
    if (!inventory) return;
    engine::Ref<InventoryUI_New> screen(inventory);
    // The list is gathered anew at each call, so pieces sold or replaced in the meantime drop out.
    inventory->overrideInventoryList = [] {
        std::vector<engine::Ref<VorlikItem>> items;
        for (FurnitureItem* piece : getHomeFurniture()) items.emplace_back(piece);
        return items;
    };
    inventory->onOverridedSelectItem = [screen](VorlikItem& item) {
        // Clearing the handler limits it to one selection. Nothing after this line may use the
        // captured screen, which can be destroyed together with the handler.
        if (InventoryUI_New* s = screen.get()) s->onOverridedSelectItem = nullptr;  // this handler goes with it
        PlayerAttackComponent* p = ZELUtil::getPlayer();
        if (NetworkCore* hub = p ? p->getNetworkCore() : nullptr) hub->sellToStore(&item, 1, [](bool, const gs::Object*) {});
    };
}

void RealEstateItem::goHome() {
    PlayerAttackComponent* p = ZELUtil::getPlayer();
    if (!p) return;
    if (NetworkCore::isQuestActive() || p->hasNetworkEnemy() || p->isInClanWar || p->isInPrizeFightMode) {
        if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage("cannotLeaveFight", true);
        return;
    }
    // Must come before the assignments below, or it would wipe the destination just recorded.
    PlayerAttackComponent::clearLocation();
    // A home in "BD_3" with id "7" fills the building fields; any scene without the "BD_" prefix,
    // such as "ST_16", goes into the suite fields. After arrival getHomeItem compares the item's
    // id with these values.
    if (scene.starts_with(BUILDING_SCENE_PREFIX)) {
        PlayerAttackComponent::currentBuildingId = id;
        PlayerAttackComponent::currentBuildingScene = scene;
    } else {
        PlayerAttackComponent::currentSuiteId = id;
        PlayerAttackComponent::currentSuiteScene = scene;
    }
    AbstractUI::backToInteractionUI();
    p->gotoLevel(true, scene);
}

} // namespace game
