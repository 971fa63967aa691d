/*
 * Exercises the ZELUtil service against a running engine: its single instance, the player lookup,
 * template loading, delayed calls and the bad-word check, along with the advert minute gate of
 * PlatformServices. The suites are aliases of UtilTest, so each test gets its own engine and reset
 * service state. Tests register templates or bundles first, then call the service and step the
 * engine to let delayed work happen. State outside the fixture's reset, such as the GameStart
 * fields, is put back by the test that changes it.
 */
#include "UtilFixture.h"

#include "core/ResourceNamed.h"
#include "core/ZELObject.h"
#include "player/PlayerAttackComponent.h"
#include "net/NetworkCore.h"
#include "services/PlatformServices.h"
#include "net/GameStart.h"
#include "testsupport/PhoneAnalytics.h"

#include <string>
#include <vector>

using game::ZELUtil;

namespace coretest {
namespace {

// A minimal component for templates to carry; ResourceNamed gives it the resourceName that shows
// which template an object came from.
struct TestItem : game::ZELObject, game::ResourceNamed {};

// Initialising this constant registers the type while the program starts, before a test runs, so
// that templates can name "TestItem" as a component type.
const bool testTypes = [] {
    engine::ComponentTypes::add<TestItem>("TestItem");
    return true;
}();

using Instance = UtilTest;

TEST_F(Instance, OneLiveInstanceThatSurvivesSceneLoads) {
    ZELUtil* first = ZELUtil::getInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ZELUtil::getInstance(), first);
    EXPECT_EQ(first->gameObject().name(), "ZELUtil");
    EXPECT_EQ(eng.find("ZELUtil"), &first->gameObject());
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "ZELUtil instantiated"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "ZELUtil fully initialized"));
    EXPECT_EQ(ZELUtil::instanceCount, 1);

    // The three sources are told apart by their order on the object: effects, music, ambient.
    // Reordering them in the template would swap their roles.
    const auto sources = first->getComponents<engine::AudioSource>();
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(first->effectsSource.get(), sources[0]);
    EXPECT_EQ(first->musicSource.get(), sources[1]);
    EXPECT_EQ(first->ambientSource.get(), sources[2]);
    EXPECT_FALSE(first->effectsSource->loop);
    EXPECT_TRUE(first->musicSource->loop);

    eng.scenes().loadScene("Second");
    eng.step();
    EXPECT_EQ(eng.scenes().activeScene()->name(), "Second");
    EXPECT_EQ(ZELUtil::getInstance(), first);
    EXPECT_EQ(countNamed("ZELUtil"), 1);
}

TEST_F(Instance, SecondCopyDestroysItselfAtCreation) {
    engine::Ref<ZELUtil> live = ZELUtil::getInstance();
    log.clear();
    // Instantiating the template directly goes round getInstance(), which would only hand back the
    // live one.
    engine::GameObject* copy = eng.instantiate(*ZELUtil::getPrefab());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "ZELUtil instantiated"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "ZELUtil root is duplicate, destroying it"));
    EXPECT_FALSE(log.contains("ZELUtil fully initialized"));
    // The copy is still there when instantiate returns and is gone after the next step. A Ref
    // turns false then, where a plain pointer would dangle.
    engine::Ref<engine::GameObject> copyRef = copy;
    eng.step();
    EXPECT_FALSE(copyRef);
    ASSERT_TRUE(live);
    EXPECT_EQ(ZELUtil::getInstance(), live.get());
    EXPECT_EQ(ZELUtil::instanceCount, 1);

    // The live one gone, the next is the run's instance again rather than a duplicate of nothing.
    eng.destroy(&live->gameObject());
    eng.step();
    ASSERT_FALSE(live);
    // The count has to fall back to 0 with the live instance, or the next one would take itself
    // for a duplicate and be destroyed.
    EXPECT_EQ(ZELUtil::instanceCount, 0);
    log.clear();
    ZELUtil* next = ZELUtil::getInstance();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(log.contains("ZELUtil root is duplicate, destroying it"));
    EXPECT_EQ(ZELUtil::instanceCount, 1);
}

TEST_F(Instance, DevConfigComesFromTheTemplateBeforeAnyInstance) {
    // The settings are read from the template itself, so asking for them must not create the
    // service object; the count of 0 below checks that.
    const auto config = ZELUtil::getDevConfig();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(countNamed("ZELUtil"), 0);
    EXPECT_FALSE(config->isAmazonVersion);
    EXPECT_EQ(ZELUtil::getInstance()->getPlatformTag(), "android");
}

TEST_F(Instance, AmazonBuildTagAndPlatformMessages) {
    // Replaces the service's template with one whose settings mark the Amazon build. This has to
    // come before getInstance(), which builds the object from it.
    eng.resources().registerTemplate(
        "misc/ZELUtil",
        tree("ZELUtil", {{{"type", "ZELUtil"},
                          {"fields", {{"devConfig", {{"type", "ZELDevConfig"}, {"fields", {{"isAmazonVersion", true}}}}}}}}}));
    testsupport::PhoneAnalytics phone;
    phone.install();

    ZELUtil* util = ZELUtil::getInstance();
    ASSERT_NE(util, nullptr);
    EXPECT_EQ(util->getPlatformTag(), "amz");
    engine::GameObject* go = eng.find("ZELUtil");
    // A signed-in user and more than a minute of game time meet the gate's other conditions, so a
    // gate time still at 0 is down to the build.
    game::GameStart::loggedInUserName = "amy";
    eng.runFor(61, 0.5);
    // The handlers are reached by method name on the object, so renaming one breaks its sender
    // without a compile error.
    EXPECT_TRUE(go->sendMessage("onNoAmazonAd", {}, true));
    game::GameStart::loggedInUserName.clear();
    eng.runFor(0.1, 0.05);
    // No advert and no offer-wall fallback on this build, and the gate does nothing here.
    EXPECT_TRUE(phone.device->adverts().loads().empty());
    EXPECT_TRUE(phone.device->offerWall().requests().empty());
    EXPECT_EQ(game::PlatformServices::lastMinuteGateTime, 0);
}

TEST_F(Instance, OtherStoreShowsTheAdvertTheSettingsChooseWhenItsOwnHasNone) {
    testsupport::PhoneAnalytics phone;
    phone.install();
    ASSERT_NE(ZELUtil::getInstance(), nullptr);
    engine::GameObject* go = eng.find("ZELUtil");
    EXPECT_TRUE(go->sendMessage("onNoAmazonAd", {}, true));
    eng.runFor(0.1, 0.05);
    EXPECT_EQ(phone.device->offerWall().requests(), std::vector<std::string>{"DeathFS"});

    // An empty id list reports no event; a list with ids reports "confirmGI".
    EXPECT_TRUE(go->sendMessage("firebaseDone", std::string(""), true));
    EXPECT_FALSE(phone.has("confirmGI"));
    EXPECT_TRUE(go->sendMessage("firebaseDone", std::string("id1,id2"), true));
    EXPECT_EQ(phone.names().back(), "confirmGI");
}

// The gate shows only in lastMinuteGateTime: a tick that opens it stores the current game time,
// and a refused tick leaves the value alone.
TEST_F(Instance, MinuteGateOnGameTimeOnlyForSignedInAdvertBuilds) {
    using game::PlatformServices;
    game::GameStart::loggedInUserName = "amy";
    PlatformServices::tickMinuteGate(true);
    EXPECT_EQ(PlatformServices::lastMinuteGateTime, 0);   // nothing in the first minute
    eng.runFor(61, 0.25);
    // More than a minute has passed, but a false argument still keeps the gate shut.
    PlatformServices::tickMinuteGate(false);
    EXPECT_EQ(PlatformServices::lastMinuteGateTime, 0);
    PlatformServices::tickMinuteGate(true);
    const double first = PlatformServices::lastMinuteGateTime;
    EXPECT_NEAR(first, eng.timeAsDouble(), 1e-6);
    eng.runFor(30, 0.25);
    // Only 30 seconds since the last opening, so the time stays. After 31 more it is 61 seconds
    // and the next tick moves it on.
    PlatformServices::tickMinuteGate(true);
    EXPECT_EQ(PlatformServices::lastMinuteGateTime, first);
    eng.runFor(31, 0.25);
    PlatformServices::tickMinuteGate(true);
    EXPECT_GT(PlatformServices::lastMinuteGateTime, first);

    struct Case {
        const char* name;
        std::string user, nn;
        bool skipRegistration;
    };
    for (const Case& c : {Case{"ad-free mark", "amy", "24", false}, Case{"sign-up skipped", "amy", "", true},
                          Case{"nobody signed in", "", "", false}}) {
        SCOPED_TRACE(c.name);
        // Puts the gate time back to 0, so that a 0 after the tick proves this case kept the gate
        // shut. The engine's clock runs on from case to case.
        PlatformServices::resetRun();
        game::GameStart::loggedInUserName = c.user;
        eng.prefs().setString("nn", c.nn);
        game::GameStart::isSkipRegistration = c.skipRegistration;
        eng.runFor(61, 0.5);
        PlatformServices::tickMinuteGate(true);
        EXPECT_EQ(PlatformServices::lastMinuteGateTime, 0);
    }
    // The GameStart fields are static and outlive this test's engine, so they are set back by
    // hand.
    game::GameStart::isSkipRegistration = false;
    game::GameStart::loggedInUserName.clear();
    eng.prefs().deleteKey("nn");
}

using Player = UtilTest;

// With true the call only looks: it gives null and leaves neither the root nor the player behind.
TEST_F(Player, OnlyIfCachedNeverCreates) {
    EXPECT_EQ(ZELUtil::getPlayer(true), nullptr);
    EXPECT_EQ(eng.find("CharacterRoot"), nullptr);
    EXPECT_EQ(eng.find("Player"), nullptr);
}

TEST_F(Player, PlainLookupMakesRootAndPlayerOnceAndCaches) {
    game::PlayerAttackComponent* player = ZELUtil::getPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_NE(eng.find("CharacterRoot"), nullptr);
    // The fighter is on the model child of "Player".
    EXPECT_EQ(player->gameObject().name(), "PlayerModel");
    EXPECT_EQ(player->transform().parent()->gameObject().name(), "Player");
    EXPECT_EQ(ZELUtil::getPlayer(true), player);
    EXPECT_EQ(ZELUtil::getPlayer(), player);
    EXPECT_EQ(countNamed("CharacterRoot"), 1);
    EXPECT_EQ(countNamed("Player"), 1);
    EXPECT_TRUE(log.contains("character root fully initialized"));

    // The root survives a scene load and the player with it.
    eng.scenes().loadScene("Second");
    // The cached pointer must still be the same player after the scene change, not a newly built
    // one.
    eng.step();
    EXPECT_EQ(ZELUtil::getPlayer(true), player);
}

TEST_F(Player, InactivePlayerIsNotFound) {
    engine::Ref<game::PlayerAttackComponent> first = ZELUtil::getPlayer();
    ASSERT_TRUE(first);
    first->movingTransform().gameObject().setActive(false);
    // Without this the lookup could answer from the cache. The fresh search skips the inactive
    // player, so the plain call below builds a second one, and the first still counts towards the
    // 2.
    ZELUtil::clearPlayerCache();
    EXPECT_EQ(ZELUtil::getPlayer(true), nullptr);
    game::PlayerAttackComponent* second = ZELUtil::getPlayer();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.get());
    EXPECT_TRUE(second->gameObject().activeInHierarchy());
    EXPECT_EQ(countNamed("Player"), 2);
}

// The player goes with its root, so the cache must not keep pointing at it.
TEST_F(Player, RootGoingAwayForgetsThePlayer) {
    ASSERT_NE(ZELUtil::getPlayer(), nullptr);
    eng.destroy(eng.find("CharacterRoot"));
    eng.step();
    EXPECT_EQ(ZELUtil::getPlayer(true), nullptr);
}

using Templates = UtilTest;

TEST_F(Templates, MainBundleWinsOverTheResourceFolders) {
    eng.resources().registerTemplate("misc/Thing", tree("fromFolder"));
    auto main = std::make_shared<FakeBundle>();
    main->add("Thing", tree("fromMain"));
    game::LoadedBundles::set("mainbundle", main);

    const auto found = ZELUtil::loadResource("Thing");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->path, "bundle/Thing");

    // With a slot, a bundle hit returns null and leaves the running load in the slot. Callers must
    // look at slot.load before they take null for "not found".
    game::AssetLoadSlot slot;
    EXPECT_EQ(ZELUtil::loadResource("Thing", &slot), nullptr);
    EXPECT_NE(slot.load, nullptr);

    game::LoadedBundles::remove("mainbundle");
    EXPECT_EQ(ZELUtil::loadResource("Thing")->tree["name"], "fromFolder");
}

TEST_F(Templates, FoldersInOrderThenSubBundle) {
    // "weapons" is registered first, yet "npc" wins: the service's own folder order decides, not
    // the order of registration.
    eng.resources().registerTemplate("weapons/Bat", tree("weaponsBat"));
    eng.resources().registerTemplate("npc/Bat", tree("npcBat"));
    EXPECT_EQ(ZELUtil::loadResource("Bat")->tree["name"], "npcBat");
    EXPECT_EQ(ZELUtil::resourceFolderCache.at("Bat"), "npc");

    EXPECT_EQ(ZELUtil::loadResource("Nowhere"), nullptr);
    auto sub = std::make_shared<FakeBundle>();
    sub->add("Nowhere", tree("fromSub"));
    game::LoadedBundles::set("subbundle", sub);
    EXPECT_EQ(ZELUtil::loadResource("Nowhere")->path, "bundle/Nowhere");
    // A hit in the sub-bundle is not remembered as a folder, so the cache holds no entry for it.
    EXPECT_EQ(ZELUtil::resourceFolderCache.count("Nowhere"), 0u);

    game::AssetLoadSlot slot;
    EXPECT_EQ(ZELUtil::loadResource("Nowhere", &slot), nullptr);
    EXPECT_NE(slot.load, nullptr);
    // A null result together with an empty slot means the name was found nowhere.
    game::AssetLoadSlot none;
    EXPECT_EQ(ZELUtil::loadResource("Missing", &none), nullptr);
    EXPECT_EQ(none.load, nullptr);
}

// The first hit ties "Panel" to the folder "ui". Once that template is gone, the new one in "npc"
// is not looked for, but the sub-bundle still serves as a fallback.
TEST_F(Templates, CachedFolderWhoseAssetWentIsNotSearchedAgain) {
    eng.resources().registerTemplate("ui/Panel", tree("uiPanel"));
    ASSERT_NE(ZELUtil::loadResource("Panel"), nullptr);
    eng.resources().unregisterTemplate("ui/Panel");
    eng.resources().registerTemplate("npc/Panel", tree("npcPanel"));

    EXPECT_EQ(ZELUtil::loadResource("Panel"), nullptr);
    auto sub = std::make_shared<FakeBundle>();
    sub->add("Panel", tree("subPanel"));
    game::LoadedBundles::set("subbundle", sub);
    EXPECT_EQ(ZELUtil::loadResource("Panel")->tree["name"], "subPanel");
}

// No template is called "Apple 2", so the one for "Apple" is used. The object keeps the full name
// asked for, while resourceName holds the name of the template.
TEST_F(Templates, NumberedNameFallsBackToTheShorterTemplate) {
    eng.resources().registerTemplate("misc/Apple", tree("Apple", {{{"type", "TestItem"}}}));
    engine::GameObject* apple = ZELUtil::instantiate("Apple 2");
    ASSERT_NE(apple, nullptr);
    EXPECT_EQ(apple->name(), "Apple 2");
    ASSERT_NE(apple->getComponent<TestItem>(), nullptr);
    EXPECT_EQ(apple->getComponent<TestItem>()->resourceName, "Apple");

    engine::GameObject* plain = ZELUtil::instantiate("Apple");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getComponent<TestItem>()->resourceName, "Apple");

    TestItem* typed = ZELUtil::instantiate<TestItem>("Apple 7");
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->gameObject().name(), "Apple 7");
}

TEST_F(Templates, UnknownNamesGiveNone) {
    EXPECT_EQ(ZELUtil::instantiate("NoSuchThing"), nullptr);
    // The warning is tied to names with a blank in them: "NoSuchThing" fails silently. This count
    // has to be read before the next call, which does log one.
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 0);
    EXPECT_EQ(ZELUtil::instantiate("No Such Thing"), nullptr);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "No Such Thing"));
    EXPECT_EQ(ZELUtil::instantiate<TestItem>("Nothing 3"), nullptr);
    EXPECT_EQ(ZELUtil::findOrCreate<TestItem>("Unknown"), nullptr);
    EXPECT_EQ(ZELUtil::instantiate("../../etc/passwd"), nullptr);
}

TEST_F(Templates, FindOrCreateUsesTheActiveObjectOrTheClassName) {
    eng.resources().registerTemplate("ui/TestItem", tree("TestItem", {{{"type", "TestItem"}}}));
    // Without a name the component's class name is used, here finding "ui/TestItem". The second
    // call returns the object already made.
    TestItem* made = ZELUtil::findOrCreate<TestItem>();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject().name(), "TestItem");
    EXPECT_EQ(ZELUtil::findOrCreate<TestItem>(), made);
    EXPECT_EQ(ZELUtil::findOrCreateObject("TestItem"), &made->gameObject());
    // An object of that name without the component gives none.
    eng.createObject("Bare");
    EXPECT_EQ(ZELUtil::findOrCreate<TestItem>("Bare"), nullptr);
}

TEST_F(Templates, LoadAsyncFromAFolderMakesExactlyOneObject) {
    eng.resources().registerTemplate("misc/Apple", tree("Apple", {{{"type", "TestItem"}}}));
    ZELUtil* util = ZELUtil::getInstance();
    TestItem* got = nullptr;
    int calls = 0;
    // The argument list travels with the request and reaches the callback as std::any values.
    // any_cast needs the exact type stored: the 42 is an int, and asking for a long would throw.
    util->loadAsync<TestItem>("Apple", [&](TestItem* item, const ZELUtil::ArgList& args) {
        got = item;
        ++calls;
        ASSERT_EQ(args.size(), 1u);
        EXPECT_EQ(std::any_cast<int>(args[0]), 42);
    }, {42});
    // Runs past the callback, so that a second call or a second object would show in the counts.
    eng.runFor(0.2);
    EXPECT_EQ(calls, 1);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(countNamed("Apple"), 1);
}

TEST_F(Templates, LoadAsyncWaitsForTheBundleAndReportsMissingWithNone) {
    auto sub = std::make_shared<FakeBundle>();
    sub->add("Pear", tree("Pear", {{{"type", "TestItem"}}}));
    sub->loadFrames = 5;
    game::LoadedBundles::set("subbundle", sub);
    ZELUtil* util = ZELUtil::getInstance();

    TestItem* pear = nullptr;
    bool pearCalled = false;
    util->loadAsync<TestItem>("Pear", [&](TestItem* item, const ZELUtil::ArgList&) {
        pear = item;
        pearCalled = true;
    });
    // One step is less than the bundle's 5 frames, so the callback must not have run yet.
    eng.step();
    EXPECT_FALSE(pearCalled);
    EXPECT_TRUE(eng.runUntil([&] { return pearCalled; }, 1.0));
    ASSERT_NE(pear, nullptr);
    EXPECT_EQ(pear->gameObject().name(), "Pear");
    EXPECT_EQ(pear->resourceName, ""); // not set on the bundle path
    EXPECT_EQ(sub->asyncLoads, 1);

    bool missingCalled = false;
    // Starts as a non-null marker that is never dereferenced, so the null found afterwards must
    // have come from the callback.
    TestItem* missing = reinterpret_cast<TestItem*>(1);
    util->loadAsync<TestItem>("Quince", [&](TestItem* item, const ZELUtil::ArgList&) {
        missing = item;
        missingCalled = true;
    });
    // No step lies between the request and this check: a missing name is reported within the
    // loadAsync call itself.
    EXPECT_TRUE(missingCalled);
    EXPECT_EQ(missing, nullptr);
}

using Delays = UtilTest;

TEST_F(Delays, ZeroAndNoDelayRunOnTheNextFrame) {
    ZELUtil* util = ZELUtil::getInstance();
    int zero = 0, none = 0;
    eng.step();
    util->invokeLater([&] { ++zero; }, 0);
    util->invokeLater([&] { ++none; });
    // Even a delay of 0 does not run inside invokeLater, so callers can finish their own work
    // first.
    EXPECT_EQ(zero + none, 0);
    eng.step();
    EXPECT_EQ(zero, 1);
    EXPECT_EQ(none, 1);
    // Half a second more shows that each action runs once and does not repeat.
    eng.runFor(0.5);
    EXPECT_EQ(zero + none, 2);
}

TEST_F(Delays, GameSecondsStretchUnderTheTimeScale) {
    ZELUtil* util = ZELUtil::getInstance();
    eng.setTimeScale(0.5);
    bool ran = false;
    util->invokeLater([&] { ran = true; }, 1.0f);
    // At half speed 1.9 seconds are 0.95 game seconds, short of the delay of 1.0; the next 0.2
    // bring it to 1.05.
    eng.runFor(1.9, 0.05);
    EXPECT_FALSE(ran);
    eng.runFor(0.2, 0.05);
    EXPECT_TRUE(ran);

    // At scale 0 game time stands still, so the delay waits however long the engine runs and goes
    // on once the scale is back at 1.
    eng.setTimeScale(0);
    bool paused = false;
    util->invokeLater([&] { paused = true; }, 0.1f);
    eng.runFor(1.0);
    EXPECT_FALSE(paused);
    eng.setTimeScale(1);
    eng.runFor(0.2);
    EXPECT_TRUE(paused);
}

// The wait belongs to the service object, which survives the scene change, so the action still
// runs in the new scene.
TEST_F(Delays, SurviveASceneLoad) {
    ZELUtil* util = ZELUtil::getInstance();
    bool ran = false;
    util->invokeLater([&] { ran = true; }, 0.5f);
    eng.scenes().loadScene("Second");
    eng.runFor(0.7);
    EXPECT_EQ(eng.scenes().activeScene()->name(), "Second");
    EXPECT_TRUE(ran);
}

TEST_F(Delays, RoutineBuiltWithoutStartingEndsWithItsOwnObject) {
    ZELUtil::getInstance();
    auto& holder = eng.createObject("Holder");
    auto& owner = holder.addComponent<TestItem>();
    bool ran = false;
    // invokeLaterRoutine only builds the routine; the component that starts it owns it. Destroying
    // the holder before the 0.3 seconds are up therefore cancels the action, although the service
    // object lives on.
    owner.startRoutine(ZELUtil::invokeLaterRoutine([&] { ran = true; }, 0.3f));
    eng.destroy(&holder);
    eng.runFor(0.5);
    EXPECT_FALSE(ran);
}

using Words = UtilTest;

TEST_F(Words, ShippedListsFollowTheirMatchingRules) {
    struct Case {
        const char* text;
        bool bad;
    };
    // "class" and "passes" contain a listed word but pass, since that word counts only on its own;
    // "xxshitxx" is caught in the middle of a word. Case is ignored, and punctuation or a tab ends
    // a word, as in "hello.ass".
    for (const Case& c : {Case{"", false}, Case{"nice.day", false}, Case{"class", false}, Case{"ass", true},
                          Case{"ass!", true}, Case{"ASS", true}, Case{"what an ass", true},
                          Case{"hello.ass", true}, Case{"bitchy", true}, Case{"xxshitxx", true},
                          Case{"slut", true}, Case{"sluts", true}, Case{"passes", false},
                          Case{"  two   blanks ", false}, Case{"piss\t", true}}) {
        EXPECT_EQ(ZELUtil::containsBadWords(c.text), c.bad) << '"' << c.text << '"';
    }
    const auto& lists = ZELUtil::badWords();
    // These sizes pin the shipped lists, so adding or removing a word means changing the number
    // here.
    EXPECT_EQ(lists.whole.size(), 19u);
    EXPECT_EQ(lists.inside.size(), 4u);
    EXPECT_EQ(lists.prefix.size(), 1u);
}

} // namespace
} // namespace coretest
