// Doors of owned buildings and suites against the stand-in server: the server answers whose the place is for
// the asking account, the portals stay off until the answer, someone else's place is refused with its
// owner's name and every other answer lets the player in.

#include "FeatureFixture.h"

#include "net/GameStart.h"
#include "ui/MessageUI.h"
#include "world/Portal.h"
#include "world/interaction/InteractiveObject.h"

#include <l10n/Localization.h>

namespace features_test {
namespace {

using game::Portal;
using P = game::PlayerAttackComponent;

// Drives portal doors from touch to outcome: a configured door sends its request, the server
// replies with a status, and the test reads the result from the log, the travel list and the
// message box. The fixture seeds ownership records, replaces the level loader with a recorder and
// pins the refusal text, so outcomes can be compared as plain strings. Static state (the current
// building and suite, the portal switch, the localized text) outlives a test, so it is put back
// afterwards. A player must be bound before a door is tried.
class PortalDoorTest : public FeatureFixture {
protected:
    void SetUp() override {
        FeatureFixture::SetUp();
        freshUtilityService();
        game::registerInteractionTypes();
        for (const char* scene : {"World", "BD_Smithy", "ST_Loft"}) engine.scenes().registerScene(scene, [](engine::Scene&) {});
        engine.scenes().loadScene("World");
        engine.step(0.02);
        game::NetworkCore::loadLevel = [this](std::string_view scene) { travels.emplace_back(scene); };
        game::GameStart::enableNetworking = true;
        Portal::setPortalsEnabled(true);
        auto& texts = l10n::Localization::shared();
        if (auto t = texts.lookup("houseOwned")) saved = *t;
        // Pins the wording so the test does not depend on the shipped text. The marker is where
        // the owner's name is expected, which makes bob's building read "This belongs to bob".
        texts.addEntries(texts.language(), {{"houseOwned", "This belongs to __9888272__"}});
        P::currentBuildingId.reset();
        P::currentBuildingScene.reset();
        P::currentSuiteId.reset();
    }
    void TearDown() override {
        // Cleared first, because the hook captures this fixture and must not be called once it is
        // gone.
        game::NetworkCore::loadLevel = nullptr;
        if (saved) l10n::Localization::shared().addEntries(l10n::Localization::shared().language(), {{"houseOwned", *saved}});
        Portal::setPortalsEnabled(true);
        P::currentBuildingId.reset();
        P::currentBuildingScene.reset();
        P::currentSuiteId.reset();
        P::currentSuiteScene.reset();
        FeatureFixture::TearDown();
        game::ZELUtil::resetRun();
    }
    // A place with no real-estate record is for sale, so "forSale" and "mine-1" stay without one.
    // A building's value is scene and sector; a suite's is scene, building id and building scene.
    // A suite's key joins building id and suite id with a dash.
    void seed(servers::game::Store& store) override {
        const auto text = [&](std::string_view scope, std::string_view key, const std::string& value) {
            store.put(scope, key, gs::Bytes(value.begin(), value.end()));
        };
        for (const char* id : {"forSale", "mine", "bobs"}) text("building", id, "BD_Smithy|Sector_00002");
        servers::game::records::setRealEstate(store, "mine", "alice", "alice,home,mine");
        servers::game::records::setRealEstate(store, "bobs", "bob", "bob,home,bobs");
        text("suite", "mine-1", "ST_Loft|mine|BD_Smithy");
        text("suite", "mine-2", "ST_Loft|mine|BD_Smithy");
        servers::game::records::setRealEstate(store, "mine-2", "bob", "bob,home,mine-2");
    }

    // The hub and the utility cache must point at the same component, since game code may reach
    // the player through either one.
    game::PlayerAttackComponent& bindPlayer(NetworkCore& h) {
        auto& p = h.gameObject().addComponent<game::PlayerAttackComponent>();
        p.nickName = h.playerName;
        h.player = engine::Ref<game::PlayerAttackComponent>(&p);
        game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(&p);
        return p;
    }
    // The object stays inactive until the caller's settings are in, so the portal does not become
    // active half configured. The portal id 2 set here is what the second test later finds as the
    // previous portal.
    Portal& door(const std::function<void(Portal&)>& setUp) {
        engine::GameObject& o = engine.createObject("Door");
        o.setActive(false);
        auto& p = o.addComponent<Portal>();
        p.isNeedMenu = false;
        p.portalId = 2;
        p.levelToGoTo = "Unused";
        setUp(p);
        o.setActive(true);
        return p;
    }
    // Steps the engine once before looking, so a wait that polls this also moves the frame on. An
    // empty string stands for no box as well as for a box without messages.
    std::string shownMessage() {
        engine.step(0.02);
        engine::GameObject* o = engine.find("MessageUI");
        auto* box = o ? o->getComponent<game::MessageUI>() : nullptr;
        return box && !box->messages.empty() ? box->messages.front() : std::string();
    }

    std::vector<std::string> travels;
    std::optional<std::string> saved;
};

TEST_F(PortalDoorTest, BuildingAndSuiteDoorsAskTheServerWhoseThePlaceIs) {
    bindPlayer(connect("alice"));
    struct Case {
        const char* why;
        bool suite;
        const char* id;           // building id, or suite id within the building "mine"
        int status;
        std::vector<std::string> travels;
        const char* popup;
    };
    // The building scene is not installed, so a building door that lets the player through ends in
    // "bldUnavail" without leaving the server; the one suite door that lets the player in comes last.
    const Case cases[] = {
        {"unknown building", false, "nowhere", -1, {}, "bldUnavail"},
        {"for sale", false, "forSale", 0, {}, "bldUnavail"},
        {"the player's own", false, "mine", 1, {}, "bldUnavail"},
        {"someone else's", false, "bobs", 2, {}, "This belongs to bob"},
        {"someone else's suite", true, "2", 2, {}, "This belongs to bob"},
        {"a suite for sale", true, "1", 0, {"ST_Loft"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Set anew for each case, because a suite request is built on the current building: suite
        // "2" goes out as "mine-2".
        P::currentBuildingId = "mine";
        Portal& p = door([&](Portal& d) {
            if (c.suite) {
                d.isEnterSuite = true, d.suiteId = c.id, d.suiteScene = "ST_Loft";
            } else {
                d.isEnterBuilding = true, d.buildingId = c.id, d.buildingScene = "BD_NotInstalled";
            }
        });
        p.tryEnter();
        // No second request while the first is on its way.
        EXPECT_FALSE(Portal::portalsEnabled());
        const std::int16_t code = c.suite ? NetworkCore::ACTION_GET_SUITE : NetworkCore::ACTION_GET_BUILDING;
        // Waits for either outcome, so a door that wrongly travels or wrongly refuses fails at
        // once in the comparisons below and not by running out of time.
        ASSERT_TRUE(pumpUntil([&] { return !travels.empty() || !shownMessage().empty(); }));
        EXPECT_TRUE(log.contains("Door: " + std::to_string(c.status)));
        EXPECT_EQ(travels, c.travels);
        EXPECT_EQ(shownMessage(), c.popup);
        EXPECT_TRUE(Portal::portalsEnabled());
        // Requests pile up over the loop, so the last one belongs to this case.
        const gs::Object sent = received(code).back();
        ASSERT_NE(sent.getText("id"), nullptr);
        EXPECT_EQ(*sent.getText("id"), c.suite ? std::string("mine-") + c.id : std::string(c.id));
        travels.clear();
        // A box left over would end the next case's wait at once with the old message, so it is
        // removed immediately. The active UI is cleared with it.
        if (engine::GameObject* box = engine.find("MessageUI")) engine.destroyImmediate(box);
        if (game::ZELUtil* util = game::ZELUtil::instance.get()) util->setCurrentActiveUI(nullptr);
        Portal::setPortalsEnabled(true);
        engine.destroy(&p.gameObject());
        engine.step(0.02);
    }
}

// The building that answered alice with status 2 answers bob, its owner, with 1. Its scene is
// registered here, so the door leads on to the travel and records where the player went.
TEST_F(PortalDoorTest, TheSameDoorAnswersEachAccountForItself) {
    NetworkCore& bob = connect("bob");
    bindPlayer(bob);
    Portal& p = door([](Portal& d) { d.isEnterBuilding = true, d.buildingId = "bobs", d.buildingScene = "BD_Smithy"; });
    p.tryEnter();
    ASSERT_TRUE(pumpUntil([&] { return !travels.empty() || !shownMessage().empty(); }));
    EXPECT_EQ(travels, std::vector<std::string>{"BD_Smithy"});
    EXPECT_TRUE(log.contains("Door: 1"));
    EXPECT_EQ(P::currentBuildingId, "bobs");
    EXPECT_EQ(P::currentBuildingScene, "BD_Smithy");
    EXPECT_EQ(game::ZELUtil::previousPortalId, 2);
}

} // namespace
} // namespace features_test
