// Portals in a world scene with the local player: the contact order (quest, clan war, menu, passing), the
// refusals of tryEnter, every kind of travel, the door sign and what creation does with the fields.

#include "InteractionFixture.h"

#include "core/InfirmaryInitializer.h"
#include "quests/NewQuest.h"
#include "quests/Quest.h"
#include "ui/ConfirmationUI.h"
#include "ui/MessageUI.h"
#include "world/Portal.h"
#include "world/interaction/PortalInteraction.h"

#include <l10n/Localization.h>
#include <ui/Toolkit.h>

#include <functional>

namespace worldtest {
namespace {

using game::Portal;
using P = game::PlayerAttackComponent;

// Swaps the level load for a recorder, so a trip shows up as a scene name in travels while the
// World scene stays loaded. The portal switch, the connection flag and the previous level and
// portal are static, so they are set to known values before a test and mostly put back after it.
class PortalTest : public InteractionTest {
protected:
    PortalTest() {
        game::NetworkCore::loadLevel = [this](std::string_view scene) { travels.emplace_back(scene); };
        game::InfirmaryInitializer::HOME_BASE_SCENE = "BD_Infirmary";
        Portal::setPortalsEnabled(true);
        game::NetworkCore::isConnecting = false;
        game::ZELUtil::previousPortalId = -1;
        game::ZELUtil::previousLevel.reset();
    }
    ~PortalTest() override {
        // The recorder captures this fixture, so it has to be removed before the fixture goes
        // away, or a later load would write into a dead object.
        game::NetworkCore::loadLevel = nullptr;
        game::NetworkCore::isConnecting = false;
        game::InfirmaryInitializer::HOME_BASE_SCENE.clear();
        game::ZELUtil::previousLevel.reset();
        Portal::setPortalsEnabled(true);
    }

    // A portal built the way a scene file builds it: fields first, then its creation step.
    Portal& portal(const std::function<void(Portal&)>& setUp, const std::string& name = "Door") {
        engine::GameObject& o = eng.createObject(name);
        // Kept inactive while the components and fields are filled in; activating it at the end is
        // what runs the creation step with the finished values.
        o.setActive(false);
        o.setTag(Portal::PORTAL_TAG);
        o.transform().setPosition({40, 2.5f, 0});
        auto& box = o.addComponent<engine::BoxCollider>();
        box.isTrigger = true;
        auto& p = o.addComponent<Portal>();
        // Defaults for a portal that passes straight through to Arena. setUp runs after them, so a
        // test names only the fields it wants different.
        p.levelToGoTo = "Arena";
        p.portalId = 7;
        p.isNeedMenu = false;
        setUp(p);
        o.setActive(true);
        return p;
    }
    // This overload hides the bench version of touch from the base fixture, so tests in this class
    // that want to touch an interactive object call its onTriggerEnter themselves.
    void touch(Portal& p) { p.onTriggerEnter(*player->getComponent<engine::Collider>()); }
    // The text of the message box open now, or "".
    std::string shownMessage() {
        // The step gives a box requested just before a frame to appear. An empty string stands
        // both for no box and for a box without messages.
        eng.step();
        engine::GameObject* o = eng.find("MessageUI");
        auto* box = o ? o->getComponent<game::MessageUI>() : nullptr;
        return box && !box->messages.empty() ? box->messages.front() : std::string();
    }
    void closeBoxes() {
        // Destroyed at once rather than at the end of the frame, so the next lookup by name cannot
        // find the old box and read its message.
        for (const char* box : {"MessageUI", "ConfirmationUI"})
            if (engine::GameObject* o = eng.find(box)) eng.destroyImmediate(o);
        if (game::ZELUtil* util = game::ZELUtil::instance.get()) util->setCurrentActiveUI(nullptr);
    }
    game::NewQuest& activeQuest(const std::string& location) {
        auto& quest = eng.createObject("ServerQuest").addComponent<game::NewQuest>();
        quest.state = game::NewQuest::State::ACCEPTED;
        quest.location = location;
        return quest;
    }

    // Travel leaves a second after the way is clear; the scene load itself is only recorded, so input comes
    // back here as the loaded scene would give it.
    const std::vector<std::string>& travelled() {
        // 70 frames are a little over a second, enough to pass the delay before departure. An
        // empty result therefore means that no trip was pending, not just that none had left yet.
        // The list keeps growing, so a test that travels twice clears it in between.
        frames(70);
        game::ZELUtil::inputable = true;
        return travels;
    }

    std::vector<std::string> travels;
};

TEST_F(PortalTest, FieldsStartAsTabled) {
    // Made without a game object, so no creation step runs and the values seen are the bare
    // defaults.
    Portal p;
    EXPECT_TRUE(p.isNeedMenu);
    EXPECT_TRUE(p.isGoingOnline);
    EXPECT_EQ(p.playerLevelRequired, 0);
    EXPECT_FALSE(p.isDefaultPortal || p.isEnterBuilding || p.isExitBuilding || p.isEnterSuite || p.isExitSuite ||
                 p.leadsToReuseableScene || p.isInReuseableScene || p.goToQuestDestination || p.disableCollider ||
                 p.destroyPlayer || p.isClanLeaderOnly);
    EXPECT_EQ(Portal::MAIN_HALL, "BD_HomeBase");
    EXPECT_EQ(Portal::DUEL_ROOM, "FightRink");
    EXPECT_EQ(Portal::TOURNEY_ROOM, "TournamentRink");
    ASSERT_EQ(Portal::warScenes.size(), 14u);
    EXPECT_EQ(Portal::warScenes.front(), "BD_ArtGallery");
    EXPECT_EQ(Portal::warScenes[5], Portal::MAIN_HALL);
    EXPECT_EQ(Portal::warScenes.back(), "BD_38");
}

TEST_F(PortalTest, CreationTakesTheWayBackSwitchesOffAnEmptyPortalAndWritesTheSign) {
    game::ZELUtil::previousLevel = "BD_Gym";
    Portal& back = portal([](Portal& p) { p.isInReuseableScene = true; });
    EXPECT_EQ(back.levelToGoTo, "BD_Gym");
    // The way back is used up by the portal that takes it, which is why the second portal below
    // finds none.
    EXPECT_FALSE(game::ZELUtil::previousLevel);
    EXPECT_TRUE(back.getComponent<engine::Collider>()->enabled());

    // The next reusable portal finds nothing to go back to: it has no destination and no collider.
    Portal& lost = portal([](Portal& p) { p.isInReuseableScene = true; });
    EXPECT_TRUE(lost.levelToGoTo.empty());
    EXPECT_FALSE(lost.getComponent<engine::Collider>()->enabled());

    auto& texts = l10n::Localization::shared();
    texts.addEntries(texts.language(), {{"BD_Infirmary", "Infirmary"}});
    engine::GameObject& signed_ = eng.createObject("Signed");
    // The sign is written during creation, so the label child and the destination must both be in
    // place before the object is activated.
    signed_.setActive(false);
    auto& label = eng.createObject("Sign", &signed_.transform()).addComponent<ui::UILabel>();
    auto& home = signed_.addComponent<Portal>();
    home.levelToGoTo = "GoHomeBase";
    signed_.setActive(true);
    // The special name is resolved first and the sign is translated from the result: GoHomeBase
    // becomes BD_Infirmary, which the entry above turns into Infirmary.
    EXPECT_EQ(home.getLevelToGoTo(), "BD_Infirmary");
    EXPECT_EQ(label.text(), "Infirmary");
    // The override is read when the sign text is asked for, so setting it after creation still
    // wins over the translated scene name.
    home.overrideDoorSign = "Staff only";
    EXPECT_EQ(home.getDoorSign(), "Staff only");
}

TEST_F(PortalTest, RefusalsOfTryEnter) {
    game::InteractiveObject& seat = bench("Bench", {"Sit"});
    struct Case {
        const char* why;
        std::function<void(Portal&)> setUp;
        const char* popup;      // "" : none
        const char* gameLine;   // "" : none
        // True as well for the case that switches portals off itself. That case has no popup, so
        // the timed check further down leaves it out.
        bool portalsOffAfter;
    };
    const Case cases[] = {
        {"never reacts", [](Portal& p) { p.disableCollider = true; }, "", "", false},
        {"portals off", [](Portal&) { Portal::setPortalsEnabled(false); }, "", "", true},
        {"holding an action", [&](Portal&) { ASSERT_TRUE(seat.beInteractedByViaUI("Sit", *me)); }, "", "", false},
        {"prize fight", [&](Portal&) { player->isInPrizeFightMode = true; }, "", "cannotLeaveFight", false},
        {"clan war outside a peace area", [&](Portal&) { player->isInClanWar = true; }, "", "cannotLeaveFight", false},
        {"level too low", [](Portal& p) { p.playerLevelRequired = 99; }, "lockedDoor", "", true},
        {"leaders only", [](Portal& p) { p.isClanLeaderOnly = true; }, "lockedDoor", "", true},
        {"a connection in progress", [](Portal&) { game::NetworkCore::isConnecting = true; }, "lockedDoor", "", true},
        {"quest not passed", [&](Portal& p) { p.prerequisite = &eng.createObject("o_3_1").addComponent<game::Quest>(); },
         "lockedDoor", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Built plain, with the case applied after creation, so a refusal has to come from what
        // tryEnter reads at the time of the call and not from the creation step.
        Portal& p = portal([](Portal&) {});
        c.setUp(p);
        // Earlier cases leave their lines in the history, so only the difference counts.
        const int linesBefore = gameMessages("cannotLeaveFight");
        p.tryEnter();
        EXPECT_TRUE(travelled().empty());
        EXPECT_EQ(shownMessage(), c.popup);
        // gameLine serves only as a yes or no here: the key that is counted is cannotLeaveFight
        // for every case.
        EXPECT_EQ(gameMessages("cannotLeaveFight") - linesBefore, *c.gameLine ? 1 : 0);
        EXPECT_EQ(Portal::portalsEnabled(), !c.portalsOffAfter);
        if (c.portalsOffAfter && *c.popup) {
            // A refusal switches every portal off for five seconds (1.2 s of them passed above).
            eng.runFor(3.5, 0.1);
            EXPECT_FALSE(Portal::portalsEnabled());
            // About 1.2 s plus 3.5 s makes 4.7 s, still inside the five seconds; 0.4 s more makes
            // 5.1 s and the portals are back on.
            eng.runFor(0.4, 0.1);
            EXPECT_TRUE(Portal::portalsEnabled());
        }
        closeBoxes();
        // The bench, the player's flags and the connection state are shared by the cases, so each
        // must be undone or the next refusal could have the wrong cause.
        if (me->isInteracting()) me->exitInteractionMode();
        player->isInPrizeFightMode = player->isInClanWar = false;
        game::NetworkCore::isConnecting = false;
        Portal::setPortalsEnabled(true);
        eng.destroy(&p.gameObject());
        eng.step();
    }
}

TEST_F(PortalTest, RankAndAPassedPrerequisiteOpen) {
    // Being co-leader is enough for a portal marked for leaders only.
    player->isCoLeader = true;
    auto& root = eng.createObject("o_3_1").addComponent<game::Quest>();
    root.isOfficial = true;
    auto& chained = eng.createObject("o_3_2").addComponent<game::Quest>();
    chained.parentQuest = &root;
    // Only the root quest is listed as completed, not o_3_2, which the portal asks for. The door
    // still opens, so a chained quest counts as passed through its official parent.
    player->levelsCompletedOfficial = {"o_3_1"};
    Portal& p = portal([&](Portal& d) {
        d.isClanLeaderOnly = true;
        d.prerequisite = &chained;
    });
    p.tryEnter();
    EXPECT_EQ(travelled(), std::vector<std::string>{"Arena"});
}

TEST_F(PortalTest, TravelKinds) {
    // The quality number ends the outdoor scene's name: 2 gives OutDoor2, both for the OutDoor
    // destination and for leaving a building.
    game::ZELUtil::setQuality(2);
    struct Case {
        const char* why;
        std::function<void(Portal&)> setUp;
        std::vector<std::string> travels;
        const char* popup;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"plain", [](Portal&) {}, {"Arena"}, "", [] { EXPECT_EQ(game::ZELUtil::previousPortalId, 7); }},
        {"home base", [](Portal& p) { p.levelToGoTo = "GoHomeBase"; }, {"BD_Infirmary"}, "", {}},
        {"outdoors at the current quality", [](Portal& p) { p.levelToGoTo = "OutDoor"; }, {"OutDoor2"}, "", {}},
        {"no home", [](Portal& p) { p.levelToGoTo = "noHome"; }, {}, "noHome", {}},
        {"the scene the player is in", [](Portal& p) { p.levelToGoTo = "World"; }, {}, "",
         [] { EXPECT_TRUE(Portal::portalsEnabled()); }},
        {"to a shared scene", [](Portal& p) { p.leadsToReuseableScene = true; }, {"Arena"}, "",
         [] {
             // A shared scene can be entered from many places, so the scene being left is
             // remembered here; a portal inside the shared scene takes it as its way back.
             EXPECT_EQ(game::ZELUtil::previousLevel, "World");
             EXPECT_EQ(game::ZELUtil::previousReuseableScenePortalId, 7);
         }},
        {"out of a building", [](Portal& p) { p.isExitBuilding = true, p.buildingId = "inn", p.blockScene = "Sector_00002"; },
         {"OutDoor2"}, "",
         [] {
             EXPECT_EQ(P::currentBuildingId, "inn");
             EXPECT_EQ(P::currentBlockScene, "Sector_00002");
             EXPECT_EQ(game::ZELUtil::previousPortalId, 7);
         }},
        {"out of a building, blanks kept", [](Portal& p) { p.isExitBuilding = true; }, {"OutDoor2"}, "",
         [] {
             // The portal names neither a building nor a block scene, so the values seeded before
             // the trip must survive it.
             EXPECT_EQ(P::currentBuildingId, "old");
             EXPECT_EQ(P::currentBlockScene, "Sector_00001");
         }},
        {"out of a suite", [](Portal& p) { p.isExitSuite = true; }, {"BD_Gym"}, "", {}},
        {"into a building", [](Portal& p) { p.isEnterBuilding = true, p.buildingId = "gym", p.buildingScene = "Arena"; },
         {"Arena"}, "",
         [] {
             EXPECT_EQ(P::currentBuildingId, "gym");
             EXPECT_EQ(P::currentBuildingScene, "Arena");
         }},
        {"into a building nobody can load", [](Portal& p) { p.isEnterBuilding = true, p.buildingScene = "BD_Nowhere"; },
         {}, "bldUnavail", [] { EXPECT_TRUE(Portal::portalsEnabled()); }},
        {"into a suite", [](Portal& p) { p.isEnterSuite = true, p.suiteId = "7", p.suiteScene = "Suite01"; }, {"Suite01"}, "",
         [] {
             // The suite id is joined to the current building's id: building old and suite 7 give
             // old-7.
             EXPECT_EQ(P::currentSuiteId, "old-7");
             EXPECT_EQ(P::currentSuiteScene, "Suite01");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Known starting values for the statics that trips read or write. Leaving a suite goes to
        // the building scene, hence BD_Gym in that case, and the others show whether a trip
        // replaced or kept them.
        P::currentBuildingId = "old";
        P::currentBlockScene = "Sector_00001";
        P::currentBuildingScene = "BD_Gym";
        P::allowMoving = true;
        player->isSwimming = true;
        Portal& p = portal(c.setUp);
        // Calls travel directly, past the checks of tryEnter, so only the choice of destination
        // and its side effects are tested.
        p.travel(*player);
        EXPECT_EQ(travelled(), c.travels);
        EXPECT_EQ(shownMessage(), c.popup);
        const bool went = !c.travels.empty();
        // A departing player is frozen, and stays so here because the load is only recorded. A
        // trip that comes to nothing must leave the player able to move.
        EXPECT_EQ(P::allowMoving, !went);
        if (went) EXPECT_FALSE(Portal::portalsEnabled());
        // Swimming ends whether or not the trip goes ahead.
        EXPECT_FALSE(player->isSwimming);
        if (c.check) c.check();
        travels.clear();
        closeBoxes();
        Portal::setPortalsEnabled(true);
        game::ZELUtil::previousPortalId = -1;
        game::ZELUtil::previousLevel.reset();
        // A suite id left by one case would otherwise carry over into the next.
        P::currentSuiteId.reset();
        eng.destroy(&p.gameObject());
        eng.step();
    }
}

TEST_F(PortalTest, SuiteExitWithoutABuildingSceneGoesOutdoorsInsteadOfFreezingThePlayer) {
    game::ZELUtil::setQuality(2);
    // With no building scene to return to, the exit falls back to the outdoor scene for the
    // current quality and logs a warning, so the player still gets somewhere.
    P::currentBuildingScene.reset();
    Portal& p = portal([](Portal& d) { d.isExitSuite = true; });
    p.travel(*player);
    EXPECT_EQ(travelled(), std::vector<std::string>{"OutDoor2"});
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "suite exit without a building scene"));
}

TEST_F(PortalTest, DestroyPlayerRemovesTheCharacterRootAfterDeparture) {
    engine::GameObject* root = game::ZELUtil::findOrCreateObject("CharacterRoot");
    ASSERT_NE(root, nullptr);
    // The Ref turns false once the object is destroyed, whereas the raw pointer would be left
    // dangling and could not be tested.
    engine::Ref<engine::GameObject> ref(root);
    portal([](Portal& p) { p.destroyPlayer = true; }).travel(*player);
    // The root still stands 1.0 s after the call and is gone by 1.2 s, so the removal follows the
    // departure delay instead of happening inside travel.
    eng.runFor(1.0, 0.05);
    EXPECT_TRUE(ref);
    eng.runFor(0.2, 0.05);
    EXPECT_FALSE(ref);
}

TEST_F(PortalTest, ContactOnlyFromTheLocalPlayerAndThenPassesAtOnce) {
    Portal& p = portal([](Portal&) {});
    game::Interactor& other = remote("bob", {40, 2.5f, 0});
    engine::GameObject& body = other.gameObject();
    // The remote character stands right at the portal and its collider goes straight to the
    // handler, so it is turned away for not being the local player and not for its distance.
    p.onTriggerEnter(body.addComponent<engine::SphereCollider>());
    EXPECT_TRUE(travelled().empty());
    touch(p);
    EXPECT_EQ(travelled(), std::vector<std::string>{"Arena"});
}

TEST_F(PortalTest, MenuIsMadeAndOpenedOnTheFirstTouch) {
    Portal& p = portal([](Portal& d) { d.isNeedMenu = true; });
    touch(p);
    auto* object = p.getComponent<game::InteractiveObject>();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->menuOptions, (std::vector<std::string>{"Enter", "Cancel"}));
    // Two options but one kind: Enter has an interaction behind it and Cancel has none, which is
    // what makes Cancel harmless below.
    EXPECT_EQ(object->menuOptionsInteractions, std::vector<std::string>{"PortalInteraction"});
    ASSERT_NE(p.getComponent<game::PortalInteraction>(), nullptr);
    EXPECT_EQ(p.getComponent<game::PortalInteraction>()->portal.get(), &p);
    // The touch that made the menu opens it: the engine would not hand it to the component added during it.
    EXPECT_EQ(shownOptions(), (std::vector<std::string>{"Enter", "Cancel"}));
    EXPECT_TRUE(travelled().empty());

    // The engine delivers the next touch to the menu as well; a second touch adds nothing.
    p.gameObject().getComponent<game::InteractiveObject>()->onTriggerEnter(*player->getComponent<engine::Collider>());
    touch(p);
    // Both handlers have now run a second time, and the portal must reuse the menu it made instead
    // of adding another.
    EXPECT_EQ(p.gameObject().getComponents<game::InteractiveObject>().size(), 1u);
    EXPECT_EQ(shownOptions(), (std::vector<std::string>{"Enter", "Cancel"}));
    EXPECT_TRUE(travelled().empty());

    // The choice is accepted, but no interaction matches it, so a warning is logged and the player
    // stays.
    EXPECT_TRUE(object->beInteractedByViaUI("Cancel", *me));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "interaction not found in list"));
    EXPECT_TRUE(travelled().empty());
    EXPECT_TRUE(object->beInteractedByViaUI("Enter", *me));
    EXPECT_EQ(travelled(), std::vector<std::string>{"Arena"});
    // Passing through is over at once and holds nothing: the player is free again and Enter has no
    // occupant to block the next use.
    EXPECT_FALSE(me->isInteracting());
    EXPECT_EQ(object->occupantOf("Enter"), nullptr);
}

TEST_F(PortalTest, AnActiveQuestSendsThePlayerToItsLocationOrForcesTheMenuThere) {
    game::NewQuest& quest = activeQuest("BD_Gym");
    Portal& redirect = portal([](Portal& p) { p.goToQuestDestination = true; });
    touch(redirect);
    // The quest's location takes the place of the portal's own destination, Arena.
    EXPECT_EQ(travelled(), std::vector<std::string>{"BD_Gym"});
    travels.clear();
    // The departure left the portals switched off, so they are turned on again or the next touch
    // would do nothing.
    Portal::setPortalsEnabled(true);

    // Without the redirect the portal passes as usual.
    Portal& plain = portal([](Portal&) {}, "Plain");
    touch(plain);
    EXPECT_EQ(travelled(), std::vector<std::string>{"Arena"});
    travels.clear();
    Portal::setPortalsEnabled(true);

    // In the quest's location the portal asks before the player leaves.
    quest.location = "World";
    Portal& leave = portal([](Portal& p) { p.goToQuestDestination = true; }, "Leave");
    touch(leave);
    // Built with isNeedMenu false; the touch turned it on because the quest's location is the
    // scene the player is in.
    EXPECT_TRUE(leave.isNeedMenu);
    auto* object = leave.getComponent<game::InteractiveObject>();
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(travelled().empty());
    // Choosing Enter does not leave yet: it opens the question box, and the trip waits for the
    // answer.
    ASSERT_TRUE(object->beInteractedByViaUI("Enter", *me));
    eng.step();
    auto* ask = eng.find("ConfirmationUI") ? eng.find("ConfirmationUI")->getComponent<game::ConfirmationUI>() : nullptr;
    ASSERT_NE(ask, nullptr);
    ASSERT_FALSE(ask->messages.empty());
    EXPECT_EQ(ask->messages.front(), "exitQuestWarn");
    EXPECT_TRUE(travelled().empty());
    eng.runFor(1.1, 0.1);   // the yes button waits a second
    ask->clickedOK();
    frames(2);
    // Once confirmed, the trip goes to the portal's own destination, since the quest's location is
    // where the player already was.
    EXPECT_EQ(travelled(), std::vector<std::string>{"Arena"});
}

TEST_F(PortalTest, ClanWarTakesThePlayerToTheWarAndHoldsThemThere) {
    player->isInClanWar = true;
    player->clanWarLocation = "BD_Gym";
    Portal& p = portal([](Portal&) {});
    touch(p);
    // tryEnter turns away a player in a clan war, as the refusals above show, so this trip comes
    // from the contact handler, which looks at the war first and uses its location instead of
    // Arena.
    EXPECT_EQ(travelled(), std::vector<std::string>{"BD_Gym"});
    EXPECT_EQ(game::GameStart::onlineMap, "BD_Gym");
    travels.clear();
    player->clanWarLocation = "World";
    touch(p);
    EXPECT_TRUE(travelled().empty());
}

} // namespace
} // namespace worldtest
