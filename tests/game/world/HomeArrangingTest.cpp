// Arranging a home in a scene: carrying a piece, the bus stop's menu and its choices, location passes and
// the housing store screens.

#include "InteractionFixture.h"

#include "actors/TemplateKinds.h"
#include "economy/StoreLoader.h"
#include "ui/GenericListUI.h"
#include "ui/MessageUI.h"
#include "world/housing/FurnitureItem.h"
#include "world/housing/HousingStoreUI.h"
#include "world/housing/OwnedHomeQuestInitializer.h"
#include "world/housing/RealEstateItem.h"
#include "world/interaction/BusInteraction.h"
#include "world/interaction/PositionInteraction.h"

#include <engine/world/Physics.h>

#include <glm/gtc/quaternion.hpp>

namespace {

using game::BusInteractiveObject;
using game::FurnitureItem;
using game::LocationPass;
using game::OwnedHomeQuestInitializer;
using game::PositionInteraction;
using game::RealEstateItem;
using Labels = std::vector<std::string>;

// Plays out carrying furniture, riding from a bus stop and using the housing stores, and checks
// what each leaves behind. The first class enters a home scene and takes its quest initializer,
// whose layout text records where the owned pieces stand; tests clear that text or put a marker in
// it to see whether a step wrote it. A loaded layout needs a stepped frame before its pieces are
// looked up. The bus stop class puts homes and passes straight into the player's item list, from
// which both the stop's menu and the house store's sell list are drawn.
class HomeArranging : public worldtest::InteractionTest {
protected:
    void SetUp() override {
        enter("Suite01");
        // The cast gives null if the scene set up another kind of initializer. The ASSERT then
        // fails SetUp, and the test body is not run.
        home = dynamic_cast<OwnedHomeQuestInitializer*>(game::QuestInitializer::instance.get());
        ASSERT_NE(home, nullptr);
        me = player->interactor.get();
        ASSERT_NE(me, nullptr);
    }

    // A carryable piece under a shelf, turned 30 degrees, with a collider.
    game::InteractiveObject& piece(const std::string& name, glm::vec3 at) {
        engine::GameObject& shelf = eng.createObject("Shelf");
        // The shelf parent matters for the put-down: the piece must end with no parent at all, not
        // back under the shelf.
        engine::GameObject& o = eng.createObject(name, &shelf.transform());
        o.transform().setPosition(at);
        // A turn other than the identity makes a lost or reset rotation visible.
        o.transform().setRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)));
        o.addComponent<engine::BoxCollider>();
        auto& object = o.addComponent<game::InteractiveObject>();
        object.menuOptions = {"Move"};
        object.menuOptionsInteractions = {"PositionInteraction"};
        o.addComponent<PositionInteraction>();
        return object;
    }
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1.
    static void expectSameRotation(const glm::quat& a, const glm::quat& b) {
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4f);
    }

    OwnedHomeQuestInitializer* home = nullptr;
};

TEST_F(HomeArranging, ACarriedPieceKeepsItsTurnAndWorldOffsetAndStandsFreeAfter) {
    player->movingTransform().setPosition({0, 2.5f, 0});
    game::InteractiveObject& object = piece("Crate", {2, 2.5f, 1});
    engine::Transform& t = object.transform();
    // Rotation and offset are read before the piece is taken, as the carrying itself must not
    // change either.
    const glm::quat taken = t.rotation();
    const glm::vec3 offset = t.position() - me->transform().position();
    auto* carry = object.getComponent<PositionInteraction>();
    object.beInteractedBy("Move", *me);
    EXPECT_TRUE(carry->isCarried);
    EXPECT_EQ(t.parent(), &me->transform());
    EXPECT_FALSE(object.getComponent<engine::Collider>()->enabled());
    EXPECT_EQ(object.occupantOf("Move"), me);

    // The carrier walks and turns half round: the piece follows at the same world offset, unturned.
    for (int step = 1; step <= 3; ++step) {
        // By step 3 the carrier stands at {6, 2.5, -3}, turned by 180 degrees. A piece that merely
        // followed its parent would have swung round to the other side, so its world position and
        // rotation have to be set again as the carrier moves.
        player->movingTransform().setPosition({float(step) * 2.0f, 2.5f, -float(step)});
        player->movingTransform().setRotation(glm::angleAxis(glm::radians(60.0f * float(step)), glm::vec3(0, 1, 0)));
        eng.runFor(0.05, 0.01);
        scenetest::expectNear(t.position(), me->transform().position() + offset);
        expectSameRotation(t.rotation(), taken);
    }
    const glm::vec3 where = t.position();
    // Leaving the interaction is what puts the piece down: parent, collider and occupant state all
    // hang on it.
    me->exitInteractionMode();
    EXPECT_FALSE(carry->isCarried);
    EXPECT_EQ(t.parent(), nullptr);
    EXPECT_TRUE(object.getComponent<engine::Collider>()->enabled());
    scenetest::expectNear(t.position(), where);
    // The routine has ended: the carrier moving on leaves the piece standing.
    player->movingTransform().setPosition({-9, 2.5f, -9});
    eng.runFor(0.05, 0.01);
    scenetest::expectNear(t.position(), where);
}

TEST_F(HomeArranging, OnlyTheLocalPlayersPutDownWritesTheLayout) {
    // An entry is the piece's name and seven numbers. The first three are the position, here {1,
    // 0, 1}; the last four stay 0,0,0,1 for a piece that is not turned.
    ASSERT_TRUE(home->loadLayout("Lamp,1,0,1,0,0,0,1"));
    eng.step();
    game::InteractiveObject* lamp = nullptr;
    for (auto* f : eng.findObjectsOfType<FurnitureItem>())
        if (f->owned) lamp = f->getComponent<game::InteractiveObject>();
    ASSERT_NE(lamp, nullptr);
    // Emptied so that a write by bob's put-down would show.
    home->layoutText.clear();

    game::Interactor& bob = remote("bob", {1, 0, 3});
    lamp->beInteractedByViaNetwork("Move", bob);
    EXPECT_EQ(lamp->transform().parent(), &bob.transform());
    // The local player's choice of the piece bob carries is refused.
    EXPECT_FALSE(lamp->beInteractedByViaUI("Move", *me));
    EXPECT_EQ(lamp->occupantOf("Move"), &bob);
    // Bob took the lamp from {1, 0, 3} while it stood at {1, 0, 1}, an offset of {0, 0, -2}. At
    // {4, 0, 3} he therefore has it at {4, 0, 1}.
    bob.transform().setPosition({4, 0, 3});
    eng.runFor(0.05, 0.01);
    scenetest::expectNear(lamp->transform().position(), {4, 0, 1});
    bob.exitInteractionMode();
    eng.step();
    EXPECT_EQ(lamp->transform().parent(), nullptr);
    EXPECT_EQ(home->layoutText, "");   // a remote carrier's put-down is the owner's business

    const glm::vec3 at = lamp->transform().position();
    // Taken and put down on the spot, so the layout must hold the place bob left it at. Only x
    // changed since loading.
    lamp->beInteractedBy("Move", *me);
    me->exitInteractionMode();
    EXPECT_EQ(home->layoutText, "Lamp," + game::layout::floatText(at.x) + ",0,1,0,0,0,1");
}

TEST_F(HomeArranging, APieceGoingAwayWhileCarriedWritesNoLayout) {
    ASSERT_TRUE(home->loadLayout("Lamp,1,0,1,0,0,0,1"));
    eng.step();
    game::InteractiveObject* lamp = nullptr;
    for (auto* f : eng.findObjectsOfType<FurnitureItem>())
        if (f->owned) lamp = f->getComponent<game::InteractiveObject>();
    ASSERT_NE(lamp, nullptr);
    lamp->beInteractedBy("Move", *me);
    // A marker in place of the layout: any write, even of an empty layout, would replace it.
    home->layoutText = "kept";
    // Destroying the piece also ends the local player's interaction. That looks like a put-down
    // but must not save a layout from which the lamp is missing.
    eng.destroy(&lamp->gameObject());
    eng.step();
    EXPECT_FALSE(me->isInteracting());
    EXPECT_EQ(home->layoutText, "kept");
}

TEST_F(HomeArranging, TheFurnitureStoreListsPlacedPiecesAndClosesOnlyWhenOpenAndInputable) {
    ASSERT_TRUE(home->loadLayout("Lamp,1,0,1,0,0,0,1|Chair,2,0,2,0,0,0,1"));
    eng.step();
    // An owned lamp on the "uiItem" layer stands for a piece shown on a screen. Ownership alone
    // does not tell it from a placed one, so the store has to go by more than that.
    auto* preview = game::instantiateOfKind<FurnitureItem>("Lamp", "furniture");
    preview->owned = true;
    preview->gameObject().setLayer(eng.layers().nameToLayer("uiItem"));
    // Placed pieces carry a numbered name such as "Lamp_" and a suffix. Pieces being destroyed are
    // skipped, since a reload may leave the old ones around for a moment.
    auto findLamp = [&]() -> game::InteractiveObject* {
        for (auto* f : eng.findObjectsOfType<FurnitureItem>())
            if (f->owned && f != preview && !f->gameObject().isDestroying() && f->name().starts_with("Lamp_"))
                return f->getComponent<game::InteractiveObject>();
        return nullptr;
    };
    game::InteractiveObject* lamp = findLamp();
    ASSERT_NE(lamp, nullptr);
    lamp->beInteractedBy("Move", *me);

    auto& loader = eng.createObject("furnitureStore").addComponent<game::StoreLoader>();
    loader.storeUIClass = 2;
    loader.type = 2;   // the misc goods
    loader.openStore();
    auto* store = eng.find("StoreUI")->getComponent<game::FurnitureStoreUI>();
    ASSERT_NE(store, nullptr);
    store->getItems();
    EXPECT_FALSE(me->isInteracting());   // the carried piece is put down before anything is listed
    // The put-down rewrote the layout: the pieces standing now are the new ones.
    Labels names;
    for (auto* f : eng.findObjectsOfType<FurnitureItem>())
        if (f->owned && f != preview && !f->gameObject().isDestroying()) names.push_back(f->name());
    // Lamp and chair, once each: the old pieces are already being destroyed and the preview is
    // left out.
    ASSERT_EQ(names.size(), 2u);
    store->sellMode = true;
    Labels listed;
    for (game::VorlikItem* item : store->getItems()) listed.push_back(item->name());
    // Neither search promises an order, so both lists are sorted and compared by content.
    std::sort(listed.begin(), listed.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(listed, names);   // owned pieces only, no preview, and their numbered names kept
    // The screen's own switch lists them as rows.
    store->sellMode = false;
    eng.runFor(1.1, 0.1);
    // sellMode was set back to false above, so the switch has to turn it on and fill the list
    // itself.
    store->toggleMode();
    ASSERT_TRUE(store->sellMode);
    EXPECT_EQ(store->findUnder("StoreItemList")->transform().childCount(), 2);

    home->layoutText = "untouched";
    struct Case {
        const char* what;
        bool covered, inputable;
    };
    // Each case breaks one condition only. In the first another screen is the active one while the
    // store takes input; in the second the store is active but takes none.
    for (const Case& c : {Case{"covered", true, true}, Case{"not inputable", false, false}}) {
        SCOPED_TRACE(c.what);
        game::ZELUtil* util = game::ZELUtil::getInstance();
        auto* screen = game::ZELUtil::findOrCreate<game::GenericListUI>();
        ASSERT_NE(screen, nullptr);
        // The new list screen has become the active one, so the second case has to hand that back
        // to the store.
        if (!c.covered) util->setCurrentActiveUI(store);
        store->setInputable(c.inputable);
        store->close();
        eng.step();
        EXPECT_FALSE(store->closed);
        EXPECT_EQ(home->layoutText, "untouched");
        // Removed at once, so the next case gets a new covering screen and not this one.
        eng.destroyImmediate(&screen->gameObject());
        util->setCurrentActiveUI(store);
    }
    store->setInputable(true);
    // The store counts as closed immediately, but the layout is written in the next step. Code
    // that reads layoutText right after close() still sees the old text.
    store->close();
    EXPECT_TRUE(store->closed);
    EXPECT_EQ(home->layoutText, "untouched");   // a frame later
    eng.step();
    // The expected text is built from the pieces standing now, so the test does not depend on
    // their exact numbers.
    EXPECT_EQ(home->layoutText, game::layout::write(home->currentPieces()));
}

TEST_F(HomeArranging, ACarrierGoingAwayLeavesThePieceStanding) {
    game::InteractiveObject& object = piece("Crate", {2, 2.5f, 1});
    game::Interactor& bob = remote("bob", {1, 2.5f, 1});
    object.beInteractedByViaNetwork("Move", bob);
    ASSERT_EQ(object.transform().parent(), &bob.transform());
    // The reference turns null if the object is destroyed, so it can be checked safely after the
    // steps below.
    engine::Ref<engine::GameObject> crate(&object.gameObject());
    // The crate is bob's child at this point and would be destroyed along with him unless the
    // carry ends and frees it first.
    eng.destroy(&bob.gameObject());
    eng.step();
    eng.step();
    ASSERT_NE(crate.get(), nullptr);
    EXPECT_FALSE(crate->isDestroying());
    EXPECT_EQ(crate->transform().parent(), nullptr);
    EXPECT_EQ(object.occupantOf("Move"), nullptr);
}

// ---- the bus stop

class BusStop : public worldtest::InteractionTest {
protected:
    BusStop() {
        engine::GameObject& o = eng.createObject("BusStop");
        stop = &o.addComponent<BusInteractiveObject>();
        stop->menuOptions = {"BD_Gym", "OutDoor"};
        stop->menuOptionsInteractions = {"BusInteraction", "BusInteraction"};
        bus = &o.addComponent<game::BusInteraction>();
        // The map name is static and travel changes it, so each test starts from a known value.
        game::GameStart::onlineMap = "World";
    }
    // The object's name is the label on the menu, while scene is where the ride goes. The home is
    // put in the item list directly, with no purchase.
    RealEstateItem& home(const std::string& name, const std::string& scene) {
        auto& h = eng.createObject(name).addComponent<RealEstateItem>();
        h.scene = scene;
        player->itemList.emplace_back(&h);
        return h;
    }
    // The passes all share one object name, so the menu label has to come from location.
    LocationPass& pass(const std::string& location) {
        auto& p = eng.createObject("Bus Pass").addComponent<LocationPass>();
        p.location = location;
        p.owner = engine::Ref<game::AttackComponent>(player);
        player->itemList.emplace_back(&p);
        return p;
    }
    BusInteractiveObject* stop = nullptr;
    game::BusInteraction* bus = nullptr;
};

TEST_F(BusStop, TheMenuListsHomesOptionsPassesAndTheWaysOutAndRoutesEveryRow) {
    // With nothing carried, the menu is the stop's own options followed by the two fixed rows.
    EXPECT_EQ(stop->getActions(), (Labels{"BD_Gym", "OutDoor", "Shop For House", "Cancel"}));
    EXPECT_TRUE(log.contains("houseStrings: BD_Gym"));
    home("Dorm", "ST_13a");
    pass("Clubhouse");
    pass("World");   // the scene loaded now: not offered
    home("Suite", "Suite01");
    pass("Clubhouse");
    // The order goes by kind, not by place in the item list: "Suite" was added after the first
    // pass but comes before the options. Two passes to the same place give two rows.
    const Labels all{"Dorm", "Suite", "BD_Gym", "OutDoor", "Clubhouse", "Clubhouse", "Shop For House", "Cancel"};
    EXPECT_EQ(stop->getActions(), all);
    EXPECT_TRUE(log.contains("houseStrings: Dorm"));
    // The stop was set up with interactions for two options only; the rows added for homes, passes
    // and the ways out must find the same one.
    for (const std::string& label : all) EXPECT_EQ(stop->getInteraction(label), bus) << label;
    // Built anew each time: a pass given away is gone from the next menu.
    player->itemList.pop_back();
    EXPECT_EQ(stop->getActions().size(), all.size() - 1);
}

TEST_F(BusStop, ChoicesTravelRefuseInAFightOrOpenTheHouseStore) {
    // Two homes share this name and the first in the list is taken, so the ride below goes to
    // "ST_13a".
    home("Clubhouse", "ST_13a");   // a home named like a pass: the home wins
    home("Clubhouse", "ST_13b");
    pass("Clubhouse");
    struct Case {
        const char* label;
        bool inFight;
        const char* onlineMap;   // none: no travel
    };
    // A null map means that the map name must stay "World". Both a home and a plain option are
    // refused in a fight, and an unknown place does nothing but log a warning.
    const Case cases[] = {
        {"Cancel", false, nullptr},         {"Clubhouse", true, nullptr},   {"BD_Gym", true, nullptr},
        {"Clubhouse", false, "ST_13a"},     {"BD_Gym", false, "BD_Gym"},    {"OutDoor", false, "OutDoor2"},
        {"NoSuchPlace", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + (c.inFight ? " in a fight" : ""));
        // A ride in an earlier case leaves its map and networking switched on, so both are reset
        // here.
        game::GameStart::onlineMap = "World";
        game::GameStart::enableNetworking = false;
        player->isInPrizeFightMode = c.inFight;
        // Messages add up over the cases, so each one compares with the count taken just before
        // it.
        const int refusals = gameMessages("cannotLeaveFight");
        // Called on the interaction itself and not through the menu, so a label the stop never
        // offers can be tried as well.
        bus->beInteractedBy(c.label, *me);
        EXPECT_EQ(gameMessages("cannotLeaveFight"), refusals + (c.inFight ? 1 : 0));
        EXPECT_EQ(game::GameStart::onlineMap, c.onlineMap ? c.onlineMap : "World");
        if (c.onlineMap) {
            EXPECT_TRUE(game::GameStart::enableNetworking);
            // Scene and online map have the same name except for "OutDoor", which loads that scene
            // but uses the map name "OutDoor2".
            EXPECT_EQ(player->pendingTravel().value_or(""), c.onlineMap == std::string("OutDoor2") ? "OutDoor" : c.onlineMap);
        }
        EXPECT_FALSE(stop->occupantOf(c.label));   // a ride holds nothing
    }
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "bus destination is no known scene: NoSuchPlace"));

    // The house store opens in a fight too, and its loader goes once the screen stands.
    player->isInPrizeFightMode = true;
    stop->beInteractedBy("Shop For House", *me);
    engine::GameObject* screen = eng.find("StoreUI");
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(screen->getComponent<game::HouseStoreUI>(), nullptr);
    eng.step();
    EXPECT_EQ(eng.find("houseStore"), nullptr);
}

TEST_F(BusStop, APassShowsNoStatusAndItsUseChangesNothing) {
    LocationPass& p = pass("Clubhouse");
    EXPECT_EQ(p.getStatusText(), "");
    // Using the pass reports success, while the inventory's own use reports false, with or without
    // a level refusal.
    EXPECT_TRUE(p.useItem(player));
    EXPECT_FALSE(p.onInventoryUse(*player));
    p.setLevel(50);   // above the player's: the base refusal is shown
    EXPECT_FALSE(p.onInventoryUse(*player));
    eng.runFor(0.3, 0.1);
    engine::GameObject* box = eng.find("MessageUI");
    ASSERT_NE(box, nullptr);
    // Both inventory uses return false, so the message is what tells the level refusal from the
    // plain use.
    EXPECT_EQ(box->getComponent<game::MessageUI>()->messages.front(), "levelRequiredForUpgradePurchase");
}

TEST_F(BusStop, TheHouseStoreSellsTheHomesCarriedAndBothClosesAreGuarded) {
    // A pass lies between the two homes to show that the store skips it and keeps the homes in
    // item order.
    home("Dorm", "ST_13a");
    pass("Clubhouse");
    home("Suite", "Suite01");
    stop->beInteractedBy("Shop For House", *me);
    auto* store = eng.find("StoreUI")->getComponent<game::HouseStoreUI>();
    ASSERT_NE(store, nullptr);
    store->sellMode = true;
    Labels listed;
    for (game::VorlikItem* item : store->getItems()) listed.push_back(item->name());
    EXPECT_EQ(listed, (Labels{"Dorm", "Suite"}));
    game::ZELUtil* util = game::ZELUtil::getInstance();
    // A list screen on top makes the store no longer the active one.
    auto* cover = game::ZELUtil::findOrCreate<game::GenericListUI>();
    ASSERT_NE(cover, nullptr);
    // Both ways of closing are tried while covered, because the argument must not get round the
    // check.
    store->close();
    store->close(true);
    EXPECT_FALSE(store->closed);
    eng.destroyImmediate(&cover->gameObject());
    // The store has to be made active again by hand once the cover is gone; only then does closing
    // work.
    util->setCurrentActiveUI(store);
    store->close(true);
    EXPECT_TRUE(store->closed);
}

} // namespace
