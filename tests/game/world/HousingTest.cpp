// Homes: which scenes are homes, the home item's texts and save keys, the layout text, furniture pieces
// and their menu in a furnished suite.

#include "../scenes/SceneFixture.h"

#include "actors/TemplateKinds.h"
#include "core/InfirmaryInitializer.h"
#include "items/ItemSerializer.h"
#include "net/GameStart.h"
#include "quests/NewQuest.h"
#include "player/PlayerItemMessages.h"
#include "ui/MessageUI.h"
#include "economy/ComputerUI.h"
#include "ui/GenericListUI.h"
#include "ui/ConfirmationUI.h"
#include "gswire/Value.h"
#include "world/housing/FurnitureItem.h"
#include "world/housing/HomeLayout.h"
#include "world/housing/OwnedHomeQuestInitializer.h"
#include "world/housing/RealEstateItem.h"
#include "world/interaction/Interactor.h"
#include "world/interaction/SitInteraction.h"

#include <engine/world/Physics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using game::FurnitureItem;
using game::OwnedHomeQuestInitializer;
using game::OwnedInteractiveObject;
using game::RealEstateItem;
namespace layout = game::layout;

// Accepts every furniture name, so a read that uses it can fail only on the form of the text.
bool anyName(std::string_view) { return true; }

TEST(HomeScenes, ResidentTablesRoomsAndSuites) {
    struct Case {
        const char* name;
        bool resident, home;
    };
    // The number counts as a whole: BD_12 is a home, while BD_120 is not, although it starts the
    // same. A further part after a second underscore, as in "BD_12_b-7", does not change the
    // answer. The ST scenes need their letter (ST_13a, not ST_13), case matters, and Suite01 is a
    // home without being a resident scene.
    const Case cases[] = {
        {"BD_1", true, true},       {"BD_12", true, true},       {"BD_12_b-7", true, true}, {"BD_3_alice", true, true},
        {"BD_13", false, false},    {"BD_17", false, false},     {"BD_18", true, true},     {"BD_29", true, true},
        {"BD_120", false, false},   {"BD_Gym", false, false},    {"ST_13a", true, true},    {"ST_17_s-1", true, true},
        {"ST_13", false, false},    {"ST_Tower", false, false},  {"Suite01", false, true},  {"Suite01_bob", false, true},
        {"suite01", false, false},  {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RealEstateItem::isQoRResidentSceneOrRoom(c.name), c.resident);
        EXPECT_EQ(RealEstateItem::isHomeScene(c.name), c.home);
    }
    // The loader's test stays the wide one, ignoring case.
    EXPECT_TRUE(RealEstateItem::isRealEstateSceneName("bd_gym"));
    // Neither name passes the strict tests above: "suite0x" has the wrong case and no proper
    // number, yet the wide test takes it.
    EXPECT_TRUE(RealEstateItem::isRealEstateSceneName("suite0x"));
    // Having no scene at all is a valid question with the answer no.
    EXPECT_FALSE(RealEstateItem::isHomeOrHomeBaseScene(std::nullopt));
}

TEST(HomeLayoutText, FloatsInTheGeneralFormOnEveryLocale) {
    struct Case {
        float v;
        const char* text;
    };
    // Seven significant digits are kept, so 12345678 becomes 1.234568E+07. The exponent form
    // starts below 0.0001 and from 1E+07 up, with a sign and at least two digits: 0.0001 stays
    // plain, 1e-5 becomes 1E-05. Negative zero and NaN are both written as "0", which keeps values
    // out of the text that the reader would refuse.
    const Case cases[] = {{1.5f, "1.5"},           {0.0f, "0"},           {-0.0f, "0"},          {-2.25f, "-2.25"},
                          {0.70710678f, "0.7071068"}, {1e-5f, "1E-05"},   {1.234e-5f, "1.234E-05"}, {0.0001f, "0.0001"},
                          {1234567.0f, "1234567"}, {1e7f, "1E+07"},       {12345678.0f, "1.234568E+07"},
                          {100.0f, "100"},         {std::numeric_limits<float>::quiet_NaN(), "0"}};
    for (const Case& c : cases) {
        EXPECT_EQ(layout::floatText(c.v), c.text) << c.text;
        auto back = layout::parseFloat(c.text);
        ASSERT_TRUE(back) << c.text;
        // The texts are compared, not the floats, because writing loses digits: 12345678 reads
        // back as 12345680, and NaN as 0. What has to hold is that a text that was read and
        // written again stays the same.
        EXPECT_EQ(layout::floatText(*back), c.text);
    }
    // The whole string has to be one finite number: leading blanks, trailing letters and
    // hexadecimal are refused, and 1e39 is past the largest float, about 3.4e38. The comma matters
    // twice, since it is also what separates the fields of a layout.
    for (const char* bad : {"", "1,5", "nan", "inf", "1e39", "1.5x", " 1", "--1", "0x10"})
        EXPECT_FALSE(layout::parseFloat(bad)) << bad;
    // The exponent is read in lower case too, although the writer uses a capital E.
    EXPECT_EQ(layout::parseFloat("1e-05"), 1e-5f);
}

TEST(HomeLayoutText, RoundTripAndTheWholeTextIsCheckedFirst) {
    const std::vector<layout::Piece> pieces = {
        {"Chair", {1.5f, 0.0f, -2.25f}, glm::quat(0.7071068f, 0.0f, 0.7071068f, 0.0f)},
        {"Lamp", {-0.0f, 1e-6f, 12345.67f}, glm::quat(1, 0, 0, 0)}};
    const std::string text = layout::write(pieces);
    // The rotation is written as x, y, z, w, while the constructor of glm::quat takes w first. The
    // chair's quat(0.7071068, 0, 0.7071068, 0) therefore ends up as "0,0.7071068,0,0.7071068", and
    // the lamp's identity as "0,0,0,1". Mixing up the two orders would turn every piece of a saved
    // home.
    EXPECT_EQ(text, "Chair,1.5,0,-2.25,0,0.7071068,0,0.7071068|Lamp,0,1E-06,12345.67,0,0,0,1");
    auto back = layout::read(text, anyName);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ(layout::write(*back), text);
    EXPECT_EQ((*back)[0].rotation.w, 0.7071068f);
    // A blank text is a valid layout without pieces. The result is set but empty, which callers
    // can tell apart from a failed read.
    EXPECT_TRUE(layout::read("", anyName) && layout::read("  ", anyName)->empty());

    auto onlyChairs = [](std::string_view n) { return n == "Chair"; };
    struct Bad {
        const char* text;
        const char* why;
    };
    // A piece has exactly eight fields: the name, three for the position and four for the
    // rotation. A trailing "|" opens another piece that has too few of them. In the sixth case the
    // chair is good and only the table is unknown, yet the read as a whole fails, so no caller
    // gets half a layout.
    const Bad bad[] = {
        {"Chair,1,2,3,0,0,0", "fields"},
        {"Chair,1,2,3,0,0,0,1,9", "more than eight"},
        {"Chair,1,2,3,0,0,0,1|", "fields"},
        {"Chair,1,2,NaN,0,0,0,1", "bad number"},
        {"Chair,1,2,3e40,0,0,0,1", "bad number"},
        {"Chair,1,2,3,0,0,0,1|Table,0,0,0,0,0,0,1", "no furniture"},
        {",1,2,3,0,0,0,1", "no furniture"},
    };
    for (const Bad& b : bad) {
        std::string why;
        EXPECT_FALSE(layout::read(b.text, onlyChairs, &why)) << b.text;
        // The reason is searched for a fragment only, so its wording may grow as long as the
        // fragment stays in it.
        EXPECT_NE(why.find(b.why), std::string::npos) << b.text << ": " << why;
    }
    std::string many;
    // The loop includes MAX_PIECES itself and so builds one piece more than allowed. The "|" goes
    // before each piece but the first, which keeps the text well formed apart from its length.
    for (std::size_t i = 0; i <= layout::MAX_PIECES; ++i) many += (i ? "|" : "") + std::string("Chair,0,0,0,0,0,0,1");
    EXPECT_FALSE(layout::read(many, onlyChairs));
    EXPECT_FALSE(layout::read(std::string(layout::MAX_BYTES + 1, 'x'), onlyChairs));
}

TEST(HomeLayoutText, PieceCounts) {
    struct Case {
        const char* text;
        int count;
    };
    // A text that is just a number is taken as the count itself, with blanks around it ignored: "
    // 7 " gives 7. Otherwise the pieces between the "|" signs are counted, and a blank text gives
    // 0.
    const Case cases[] = {{"", 0}, {"   ", 0}, {"12", 12}, {" 7 ", 7}, {"Chair,0,0,0,0,0,0,1", 1},
                          {"Chair,0,0,0,0,0,0,1|Lamp,0,0,0,0,0,0,1", 2}};
    for (const Case& c : cases) EXPECT_EQ(layout::countPieces(c.text), c.count) << c.text;
}

// ---- the home item

class HomeItem : public scenetest::SceneTest {
protected:
    // Builds a home by hand on a bare object instead of from a template, so its scene, id and
    // layout are just what the test passes. The serial is fixed because the placeholder that a
    // server save writes, "furnDat_bob,4,Suite", is made from it.
    RealEstateItem& house(const std::string& scene, const std::string& id, const std::string& furnitures) {
        auto& o = eng.createObject("Suite");
        auto& h = o.addComponent<RealEstateItem>();
        h.scene = scene;
        h.id = id;
        h.furnitures = furnitures;
        h.sn = "bob,4,Suite";
        return h;
    }
    // Makes an empty record: 1 stands for a save to the server, 0 for a local one. The flag
    // decides whether an unchanged layout is written in full or as a placeholder.
    static game::ItemSerializer record(int forServerSave) {
        game::ItemSerializer r;
        r.forServerSave = forServerSave;
        return r;
    }
};

TEST_F(HomeItem, TextsShowTheFurnitureCountAndTheName) {
    auto& h = house("ST_13a", "s-9", "Chair,0,0,0,0,0,0,1|Lamp,0,0,0,0,0,0,1");
    const std::string furniture = game::MessageUI::translate("furniture");
    // The bracketed codes colour the label and the count, and "[-]" ends each colour. The count is
    // 2 because the layout holds two pieces.
    EXPECT_EQ(h.getStatusText(), "[BDD2FC]" + furniture + ":[-] [AFFF7A]2[-]");
    EXPECT_TRUE(h.getInfoText().ends_with("\n\n[BDD2FC]" + furniture + ":[-] [AFFF7A]2[-]"));
    EXPECT_EQ(h.getDisplayName(), "s-9(ST_13a)");
    // Without an id there is nothing to tell homes apart by, so the shown name falls back to the
    // object's own, "Suite".
    h.isIdless = true;
    EXPECT_EQ(h.getDisplayName(), "Suite");
}

TEST_F(HomeItem, SaveKeysOfChangedUnchangedEmptyAndIdlessHomes) {
    auto& h = house("ST_13a", "s-9", "Chair,0,0,0,0,0,0,1");
    struct Step {
        int server;
        bool changed;
        const char* furnitures;
        const char* written;
    };
    // The steps share one home, but each sets the layout and the change flag anew, so none depends
    // on what the one before left behind. The blank layouts show that emptiness wins over both the
    // placeholder and the flag: even a changed empty home writes an empty text.
    const Step steps[] = {
        {1, false, "Chair,0,0,0,0,0,0,1", "furnDat_bob,4,Suite"},   // the server has it
        {1, true, "Chair,0,0,0,0,0,0,1", "Chair,0,0,0,0,0,0,1"},    // changed: sent once in full
        {1, false, "Chair,0,0,0,0,0,0,1", "furnDat_bob,4,Suite"},   // and the placeholder again after
        {0, false, "Chair,0,0,0,0,0,0,1", "Chair,0,0,0,0,0,0,1"},   // a local save keeps the text
        {1, false, "  ", ""},                                       // an empty home writes nothing
        {1, true, "", ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.written);
        h.furnitures = s.furnitures;
        h.requiresUpdate = s.changed;
        auto r = record(s.server);
        // The index becomes part of each key: 2 gives "saveItemList2furnitures",
        // "saveItemList2scene" and so on.
        h.saveToItemList(2, r);
        EXPECT_EQ(r.getString("saveItemList2furnitures"), s.written);
        EXPECT_EQ(r.getString("saveItemList2scene"), "ST_13a");
        EXPECT_EQ(r.getString("saveItemList2id"), "s-9");
        // Sending clears the flag. If it stayed set, each later server save would carry the full
        // layout again instead of the placeholder.
        if (s.server) EXPECT_FALSE(h.requiresUpdate);
    }
    // Loaded without an id: id-less, and only the layout is written back.
    auto in = record(0);
    // The record has a scene but no id. The missing id decides: the home becomes id-less, and the
    // recorded scene is dropped rather than taken over.
    in.addString("saveItemList0furnitures", "Chair,0,0,0,0,0,0,1");
    in.addString("saveItemList0scene", "Suite01");
    auto& idless = house("", "", "");
    idless.loadToItemList(0, in);
    EXPECT_TRUE(idless.isIdless);
    EXPECT_EQ(idless.scene, "");
    auto out = record(0);
    idless.saveToItemList(0, out);
    EXPECT_EQ(out.getString("saveItemList0furnitures"), "Chair,0,0,0,0,0,0,1");
    // The keys have to be absent, not just empty, which is why contains is asked here and not
    // getString.
    EXPECT_FALSE(out.contains("saveItemList0scene"));
    EXPECT_FALSE(out.contains("saveItemList0id"));
}

TEST_F(HomeItem, FurnishedOrCurrentHomesAreNotSold) {
    enter("Suite01");
    auto& furnished = house("ST_13a", "s-9", "Chair,0,0,0,0,0,0,1");
    auto& here = house("Suite01", "", "");
    // A layout of blanks counts as unfurnished, so this home may be sold. checkCanSell gives the
    // key of the refusal's text, or nothing when the sale is allowed.
    auto& elsewhere = house("ST_13b", "s-2", " ");
    EXPECT_EQ(furnished.checkCanSell(), "cannotSellHouse");
    EXPECT_EQ(here.checkCanSell(), "cannotSellWhileInHouse");
    EXPECT_EQ(elsewhere.checkCanSell(), std::nullopt);
}

TEST_F(HomeItem, GoingHomeIsRefusedInAFightAndOtherwiseTravels) {
    enter("Suite01");
    auto& h = house("ST_13a", "s-9", "");
    player->isInClanWar = true;
    h.goHome();
    // The refusal appears as a message box, so the engine runs for a moment before the box is
    // looked up.
    eng.runFor(0.5, 0.1);
    engine::GameObject* box = eng.find("MessageUI");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getComponent<game::MessageUI>()->messages.front(), "cannotLeaveFight");
    EXPECT_FALSE(game::PlayerAttackComponent::currentSuiteId);
    player->isInClanWar = false;
    // A server quest the player accepted keeps the player out of home too; one only offered does not.
    auto& quest = eng.createObject("quest").addComponent<game::NewQuest>();
    quest.state = game::NewQuest::State::ACCEPTED;
    // The first box has to go before the second try, or the lookup below would find it again and
    // pass without a new refusal.
    eng.destroyImmediate(box);
    h.goHome();
    eng.runFor(0.5, 0.1);
    box = eng.find("MessageUI");
    ASSERT_NE(box, nullptr) << "refused during a server quest";
    EXPECT_EQ(box->getComponent<game::MessageUI>()->messages.front(), "cannotLeaveFight");
    EXPECT_FALSE(game::PlayerAttackComponent::currentSuiteId);
    quest.state = game::NewQuest::State::OFFERED;
    // A building is set beforehand so that the check below can tell a place that was cleared from
    // one that was not set to begin with.
    game::PlayerAttackComponent::currentBuildingId = "b-1";
    h.goHome();
    // Read straight after the call without a step in between: goHome sets the suite, its scene and
    // the map at once.
    EXPECT_EQ(game::PlayerAttackComponent::currentSuiteId, "s-9");
    EXPECT_EQ(game::PlayerAttackComponent::currentSuiteScene, "ST_13a");
    EXPECT_FALSE(game::PlayerAttackComponent::currentBuildingId);   // the old place is forgotten
    EXPECT_EQ(game::GameStart::onlineMap, "ST_13a");
}

// The JSON of a grant uses the same keys as a saved item at index 0. With an id in it, the home
// takes both id and scene from the record. Without one it is id-less and keeps the scene of its
// template, Suite01, which is also where goHome then leads.
TEST_F(HomeItem, TheServersGrantsBuildHomesFromTheShippedTemplates) {
    // A suite sold by the server, and the house store's id-less home, as their queued pickups carry them.
    game::grantItemByMessage(*player, {"House", "1",
                                       R"({"saveItemList0sn":"fay,home,7-1","saveItemList0count":1,)"
                                       R"("saveItemList0id":"7-1","saveItemList0scene":"ST_13a"})"});
    game::grantItemByMessage(*player, {"Home Suite", "1", R"({"saveItemList0sn":"fay,srv4,Home Suite","saveItemList0count":1})"});
    const auto homes = player->getItemsOfType<RealEstateItem>();
    ASSERT_EQ(homes.size(), 2u);
    EXPECT_EQ(homes[0]->id, "7-1");
    EXPECT_EQ(homes[0]->scene, "ST_13a");
    EXPECT_FALSE(homes[0]->isIdless);
    EXPECT_EQ(homes[0]->getDisplayName(), "7-1(ST_13a)");
    EXPECT_TRUE(homes[1]->isIdless);
    EXPECT_EQ(homes[1]->scene, "Suite01");
    EXPECT_EQ(homes[1]->getDisplayName(), "Home Suite");
    homes[1]->goHome();
    EXPECT_EQ(game::GameStart::onlineMap, "Suite01");
}

// ---- furniture in a suite

class FurnishedSuite : public scenetest::SceneTest {
protected:
    void SetUp() override {
        // A static that outlives the test, set before the scene is entered and cleared again in
        // TearDown so that later tests do not inherit it.
        game::InfirmaryInitializer::HOME_BASE_SCENE = "BD_Infirmary";
        enter("Suite01");
        // The suite's initializer is reached through the global instance. The cast fails if the
        // scene set up another kind, and a fatal failure in SetUp keeps the test's body from
        // running with a null home.
        home = dynamic_cast<OwnedHomeQuestInitializer*>(game::QuestInitializer::instance.get());
        ASSERT_NE(home, nullptr);
    }
    void TearDown() override { game::InfirmaryInitializer::HOME_BASE_SCENE.clear(); }
    FurnitureItem* newPiece(const char* name) { return game::instantiateOfKind<FurnitureItem>(name, "furniture"); }
    // Counts only pieces that are owned, so the scene's own chair and store pieces stay out.
    // Pieces built from a layout carry a suffix after the name: "Chair_" finds just those, "Chair"
    // also finds pieces that were picked up.
    int ownedNamed(std::string_view prefix) {
        int n = 0;
        for (auto* f : eng.findObjectsOfType<FurnitureItem>()) n += f->owned && f->name().starts_with(prefix);
        return n;
    }
    OwnedHomeQuestInitializer* home = nullptr;
};

TEST_F(FurnishedSuite, PickedUpPiecesGoToTheSpawnSpotOnce) {
    FurnitureItem* chair = newPiece("Chair");
    ASSERT_NE(chair, nullptr);
    EXPECT_TRUE(chair->pickUp(*player));
    EXPECT_TRUE(chair->owned);
    scenetest::expectNear(chair->transform().position(), {2, 0, 3});
    // Moved away from the spawn spot, so a second pick-up that placed the piece again would be
    // seen.
    chair->transform().setPosition({5, 5, 5});
    EXPECT_FALSE(chair->pickUp(*player));   // owned already: nothing moves
    scenetest::expectNear(chair->transform().position(), {5, 5, 5});
    EXPECT_EQ(chair->getStatusText(), "");
}

TEST_F(FurnishedSuite, WithoutASpawnSpotPiecesLandOnDefaultGround) {
    // With the spot gone, the place comes from the player: straight down to the ground below, or
    // the player's own position when there is none.
    eng.destroyImmediate(eng.find("furnitureSpawnSpot"));
    player->movingTransform().setPosition({100, 10, 100});   // past the edge of the suite's floor
    FurnitureItem* floating = newPiece("Lamp");
    ASSERT_TRUE(floating->pickUp(*player));
    scenetest::expectNear(floating->transform().position(), {100, 10, 100});   // nothing below
    player->movingTransform().setPosition({1, 10, 1});
    auto& floor = eng.createObject("Floor");
    floor.transform().setPosition({0, 2, 0});
    // The floor is 1 thick and centred at y = 2, so its top is at 2.5. The player stands at y =
    // 10, and the lamp has to land at {1, 2.5, 1}. Had the shelf counted, the result would be its
    // top at 6.5.
    floor.addComponent<engine::BoxCollider>().size = {50, 1, 50};
    auto& high = eng.createObject("Shelf");
    high.setLayer(eng.layers().nameToLayer("uiItem"));
    high.transform().setPosition({1, 6, 1});
    high.addComponent<engine::BoxCollider>().size = {4, 1, 4};   // not on "Default": the ray goes through
    eng.step();
    FurnitureItem* grounded = newPiece("Lamp");
    ASSERT_TRUE(grounded->pickUp(*player));
    scenetest::expectNear(grounded->transform().position(), {1, 2.5f, 1});
}

TEST_F(FurnishedSuite, LoadSaveRoundTripRenumbersAndKeepsSceneDecoration) {
    // Two chairs with a lamp between them: the text that is written back has to keep this order
    // and not group the pieces by name.
    const std::string text = "Chair,1.5,0,-2.25,0,0.7071068,0,0.7071068|Lamp,0,1,0,0,0,0,1|Chair,3,0,0,0,0,0,1";
    ASSERT_TRUE(home->loadLayout(text));
    eng.step();
    EXPECT_EQ(ownedNamed("Chair_"), 2);
    EXPECT_EQ(ownedNamed("Lamp_"), 1);
    int unowned = 0;   // the scene's own chair is no part of the layout
    for (auto* f : eng.findObjectsOfType<FurnitureItem>()) unowned += !f->owned;
    EXPECT_EQ(unowned, 1);
    // The preview is owned like a placed piece, and only its layer keeps it out of currentPieces.
    // Without that test, looking at a lamp in the store would add it to the saved home.
    auto* preview = newPiece("Lamp");
    preview->owned = true;
    preview->gameObject().setLayer(eng.layers().nameToLayer("uiItem"));   // a store preview
    EXPECT_EQ(layout::write(home->currentPieces()), text);
    home->saveLayout(false);
    eng.step();
    EXPECT_EQ(home->layoutText, text);
    EXPECT_EQ(ownedNamed("Chair_"), 2);   // rebuilt from the text just written
    // A bad text changes nothing at all.
    const std::size_t logged = log.lines().size();
    // The chair is good and "Safe" is no known furniture. The text is checked to its end before a
    // piece is touched, so the two chairs stay and the refusal shows up in the log.
    EXPECT_FALSE(home->loadLayout("Chair,1,2,3,0,0,0,1|Safe,0,0,0,0,0,0,1"));
    EXPECT_FALSE(home->loadLayout("Chair,1,2,3"));
    eng.step();
    EXPECT_EQ(ownedNamed("Chair_"), 2);
    EXPECT_GT(log.lines().size(), logged);
    // The blank text removes nothing either.
    EXPECT_TRUE(home->loadLayout(" "));
    eng.step();
    EXPECT_EQ(ownedNamed("Lamp_"), 1);
}

TEST_F(FurnishedSuite, ARemovalByTheServerTakesThePlacedPieceOfThatSerialInTheHome) {
    FurnitureItem* chair = newPiece("Chair");
    ASSERT_TRUE(chair->pickUp(*player));
    // The two chairs differ only in their serials, so a removal that went by name could take the
    // wrong one or both.
    chair->sn = "p,7,Chair";
    FurnitureItem* other = newPiece("Chair");
    ASSERT_TRUE(other->pickUp(*player));
    other->sn = "p,8,Chair";
    const std::string before = game::GameStart::onlineMap;
    struct Case {
        const char* onlineMap;
        bool removed;
    };
    for (const Case& c : {Case{"BD_Infirmary", false}, Case{"Suite01", true}}) {
        SCOPED_TRACE(c.onlineMap);
        game::GameStart::onlineMap = c.onlineMap;
        // Counted anew for each map, so the check does not depend on how many chairs the suite
        // holds at the start. The order matters: the refused removal comes first, while the piece
        // is still there to be spared.
        const int owned = ownedNamed("Chair");
        game::removeItemsByMessage(*player, "p,7,Chair", 1);
        eng.step();
        // Only in a home scene does the serial name a placed piece; just that one goes.
        EXPECT_EQ(ownedNamed("Chair"), c.removed ? owned - 1 : owned);
    }
    game::GameStart::onlineMap = before;
}

TEST_F(FurnishedSuite, DroppedPiecesStayUnownedAndLeaveTheLayout) {
    ASSERT_TRUE(home->loadLayout("Chair,1,0,1,0,0,0,1|Lamp,2,0,2,0,0,0,1"));
    eng.step();
    FurnitureItem* lamp = nullptr;
    for (auto* f : eng.findObjectsOfType<FurnitureItem>())
        if (f->owned && f->name().starts_with("Lamp_")) lamp = f;
    ASSERT_NE(lamp, nullptr);
    // Held as a Ref and not as a plain pointer, because the check at the end asks whether the
    // object still exists after a load that replaces the owned pieces.
    engine::Ref<engine::GameObject> lampObject(&lamp->gameObject());
    game::GameStart::onlineMap = "Suite01";
    lamp->drop(false, false);
    eng.step();
    // The drop rewrites the layout by itself; no save is called here.
    EXPECT_EQ(home->layoutText, "Chair,1,0,1,0,0,0,1");
    ASSERT_TRUE(home->loadLayout("Chair,4,0,4,0,0,0,1"));
    eng.step();
    engine::GameObject* kept = lampObject.get();
    ASSERT_NE(kept, nullptr);   // no longer owned: the load leaves it standing
    scenetest::expectNear(kept->transform().position(), {2, 0, 2});
}

TEST_F(FurnishedSuite, OwnedCountsAndThePurchaseCap) {
    ASSERT_TRUE(home->loadLayout("Chair,1,0,1,0,0,0,1|Chair,2,0,2,0,0,0,1|Lamp,0,0,0,0,0,0,1"));
    eng.step();
    FurnitureItem* offered = newPiece("Chair");   // the store's piece, not owned
    // Only owned chairs count, so the offered piece and the scene's own chair do not raise the
    // number above 2.
    EXPECT_EQ(offered->getOwnedCount(), 2);
    EXPECT_EQ(offered->checkCanBuy(*player, 1), std::nullopt);
    std::string many;
    // Fills the home to exactly the limit, so buying a single chair more is already refused.
    for (int i = 0; i < FurnitureItem::MAX_OWNED_OF_A_NAME; ++i) many += (i ? "|" : "") + std::string("Chair,0,0,0,0,0,0,1");
    ASSERT_TRUE(home->loadLayout(many));
    eng.step();
    EXPECT_EQ(offered->getOwnedCount(), FurnitureItem::MAX_OWNED_OF_A_NAME);
    EXPECT_EQ(offered->checkCanBuy(*player, 1), "cannotStoreItem");
    // The limit holds for each name on its own: a home full of chairs still takes a lamp.
    EXPECT_EQ(newPiece("Lamp")->checkCanBuy(*player, 1), std::nullopt);
}

TEST_F(FurnishedSuite, OwnerMenuGainsSellOnceVisitorsLoseTheChangingActions) {
    auto* chair = eng.find("Chair")->getComponent<OwnedInteractiveObject>();
    ASSERT_NE(chair, nullptr);
    // The visitor's view comes first, because asking as the owner adds the selling component to
    // the piece, and the check for its absence would then come too late.
    chair->canChangeHome = false;
    EXPECT_EQ(chair->getActions(), std::vector<std::string>{"Sit"});
    EXPECT_EQ(chair->gameObject().getComponent<game::SellFurnInteraction>(), nullptr);
    chair->canChangeHome = true;
    EXPECT_EQ(chair->getActions(), (std::vector<std::string>{"Sit", "Move", "Rotate(90)", "Sell"}));
    // The result is dropped on purpose. Asking repeatedly must not add the kind or the component
    // again, which the counts of 4 and 1 below confirm.
    chair->getActionInteractions();
    const auto& kinds = chair->getActionInteractions();
    // The kinds run parallel to the actions: "Sell" is the last action, so its kind has to be the
    // last one as well. An entry missing from either list would shift the ones after it.
    EXPECT_EQ(kinds.back(), "SellFurnInteraction");
    EXPECT_EQ(kinds.size(), 4u);
    EXPECT_EQ(chair->gameObject().getComponents<game::SellFurnInteraction>().size(), 1u);
    EXPECT_NE(chair->getInteraction("Sell"), nullptr);
}

// Each action a piece offers has its interaction on the piece; a chair seats the player on its spot.
TEST_F(FurnishedSuite, EveryOfferedActionOfAPieceActsAndAChairSeats) {
    // The first piece is the chair that the scene placed, the others come fresh from their
    // templates. Both ways of making a piece have to give it the interactions that its menu
    // offers.
    std::vector<OwnedInteractiveObject*> pieces{eng.find("Chair")->getComponent<OwnedInteractiveObject>()};
    for (const char* name : {"Chair", "Lamp"}) pieces.push_back(newPiece(name)->getComponent<OwnedInteractiveObject>());
    for (OwnedInteractiveObject* piece : pieces) {
        ASSERT_NE(piece, nullptr);
        piece->canChangeHome = true;
        for (const std::string& action : piece->getActions())
            EXPECT_NE(piece->getInteraction(action), nullptr) << piece->gameObject().name() << " " << action;
    }
    OwnedInteractiveObject& chair = *pieces.front();
    auto* me = player->getComponentInChildren<game::PlayerInteractor>(true);
    ASSERT_NE(me, nullptr);
    ASSERT_TRUE(chair.beInteractedByViaUI("Sit", *me));
    EXPECT_NE(dynamic_cast<game::SitInteraction*>(chair.getInteraction("Sit")), nullptr);
    EXPECT_EQ(chair.occupantOf("Sit"), me);
    EXPECT_TRUE(me->isInteracting());
}

TEST_F(FurnishedSuite, OfflineNobodyMayChangeTheHomeAndTheMenuRowsDoNothing) {
    auto& o = eng.createObject("Suite");
    auto& item = o.addComponent<RealEstateItem>();
    item.scene = "Suite01";
    item.isIdless = true;
    // Put straight into the player's list without a pick-up. The initializer then finds it as the
    // item of the home the player stands in.
    player->itemList.emplace_back(&item);
    EXPECT_EQ(home->getHomeItem(), &item);
    EXPECT_FALSE(home->canChangeHome());   // no room
    EXPECT_TRUE(item.doOnInventoryUse(*player));   // standing in this home: the furnishing menu
    ASSERT_NE(item.furnishingMenu.get(), nullptr);
    eng.step();
    auto rows = item.furnishingMenu->rows();
    ASSERT_EQ(rows.size(), 5u);
    // Emptied first, so a row that opened a store in spite of the missing right would leave its id
    // here.
    game::ComputerUI::storeId.clear();
    for (auto* row : rows) dynamic_cast<game::ButtonListItem*>(row)->onClick();
    eng.step();
    eng.step();
    EXPECT_EQ(game::ComputerUI::storeId, "");   // a row checks the right to change the home first
    EXPECT_FALSE(item.furnishingMenu->closed);
}

} // namespace

namespace {

class BuildingSetUp : public scenetest::SceneTest {
protected:
    // The object is inactive while canBeBought is set, so the initializer's start-up, which runs
    // once it is active, already sees the value.
    game::BuildingInitializer& building(int canBeBought) {
        auto& o = eng.createObject("QuestInitializer");
        o.setActive(false);
        auto& b = o.addComponent<game::BuildingInitializer>();
        b.canBeBought = canBeBought;
        o.setActive(true);
        eng.step();
        return b;
    }
    // Gives the first message of the named box. No such object, no component of that kind and no
    // message all give an empty string, which the tests read as nothing shown.
    template <class Box>
    std::string shown(const char* object) {
        engine::GameObject* o = eng.find(object);
        auto* box = o ? o->getComponent<Box>() : nullptr;
        return box && !box->messages.empty() ? box->messages.front() : std::string();
    }
    // Destroying a box directly bypasses its own way of closing, so the current screen is reset by
    // hand. Otherwise the next case could find a screen still counted as open.
    void closeBoxes() {
        for (const char* box : {"MessageUI", "ConfirmationUI"})
            if (engine::GameObject* o = eng.find(box)) eng.destroyImmediate(o);
        if (game::ZELUtil* util = game::ZELUtil::instance.get()) util->setCurrentActiveUI(nullptr);
    }
};

TEST_F(BuildingSetUp, ServerAnswersDecideTheOfferAndTheOwner) {
    using P = game::PlayerAttackComponent;
    // Zero stands for a tutorial not seen yet. Showing it sets the preference to 1, and that value
    // keeps the second building at the end of the test from showing it again.
    eng.prefs().setInt(OwnedHomeQuestInitializer::TUTORIAL_KEY, 0);
    auto& forSale = building(1);
    eng.step();
    EXPECT_EQ(shown<game::MessageUI>("MessageUI"), "furnitureTut");   // once per install
    EXPECT_EQ(eng.prefs().getInt(OwnedHomeQuestInitializer::TUTORIAL_KEY), 1);
    closeBoxes();
    struct Case {
        const char* answer;
        int canBeBought;
        bool offered;
        std::optional<std::string> owner;
    };
    // Status 0 is a building without an owner, offered only if it can be bought as well. Status 1
    // makes the player the owner, under the nickname "me"; status 2 takes the owner's name from
    // the answer. A status of -1 carries no building, so there is neither an owner nor an offer.
    const Case cases[] = {
        {R"({"status":0,"buildingScene":"BD_3","blockScene":"Sector_00002"})", 1, true, std::nullopt},
        {R"({"status":0,"buildingScene":"BD_3","blockScene":"Sector_00002"})", 0, false, std::nullopt},
        {R"({"status":1,"buildingScene":"BD_3","blockScene":"Sector_00002"})", 1, false, std::string("me")},
        {R"({"status":2,"owner":"bob","buildingScene":"BD_3","blockScene":"Sector_00002"})", 1, false, std::string("bob")},
        {R"({"status":-1})", 0, false, std::nullopt},
    };
    player->nickName = "me";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Cleared for each case, so the scene checked below has to come from this answer and not
        // from an earlier one.
        P::currentBuildingScene.reset();
        forSale.canBeBought = c.canBeBought;
        const auto j = nlohmann::json::parse(c.answer);
        gs::Object answer;
        answer.putInt("status", j["status"].get<int>());
        for (const char* k : {"owner", "buildingScene", "blockScene"})
            if (j.contains(k)) answer.putText(k, j[k].get<std::string>());
        forSale.onBuildingInfo(answer);
        eng.step();
        EXPECT_EQ(shown<game::ConfirmationUI>("ConfirmationUI") == "buyHousePrompt", c.offered);
        EXPECT_EQ(forSale.homeOwner, c.owner);
        if (j["status"].get<int>() >= 0) EXPECT_EQ(P::currentBuildingScene, "BD_3");
        closeBoxes();
    }
    // The first building goes before the second is made, so the message looked for below can only
    // come from a new start with the preference already set.
    eng.destroyImmediate(&forSale.gameObject());
    building(1);
    eng.step();
    EXPECT_EQ(shown<game::MessageUI>("MessageUI"), "");   // the tutorial does not come back
}

} // namespace
