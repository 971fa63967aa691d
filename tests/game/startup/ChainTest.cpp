// The start-up chain from the first scene to "MainMenu", and scene changes through the loader scene,
// against the stand-in content server on loopback.
#include "StartupFixture.h"

#include "contentserver/ContentServer.h"
#include "contentserver/TestCertificates.h"
#include "core/AssetLoaderUI.h"
#include "core/InfirmaryInitializer.h"
#include "core/LevelLoader.h"
#include "ui/MessageUI.h"
#include "core/NewsFeed.h"
#include "ui/GenericListUI.h"
#include "phone/Phone.h"
#include "services/PlatformServices.h"

#include <ui/Layout.h>
#include <ui/Toolkit.h>

#include <engine/web/WebServices.h>
#include <engine/world/Input.h>
#include <ui/SimInput.h>

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>

namespace startuptest {
namespace {

namespace fs = std::filesystem;
using servers::content::ContentServer;
using servers::content::Host;
using ::testing::ElementsAre;

// Runs the start-up chain in a live engine, from "Boot" through the preset list and the loader
// scene to "MainMenu", with content served over TLS on loopback. A test first sets device memory,
// stored preferences or a phone, then calls boot() and pumps frames until a scene is active. Where
// content is fetched, startServer() has to come before that, since it points the content hosts at
// the server. Hooks set in the constructor record loaded scenes and quit messages in order. Other
// tests skip the boot and call the level loader, the quality rules or an outdoor scene directly.
class ChainTest : public StartupTest {
protected:
    ChainTest() {
        std::random_device rd;
        // Two random numbers keep test processes running side by side out of each other's folders.
        dir = fs::temp_directory_path() / ("marrowby-startup-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir);
        game::registerRemoteContentTypes();
        // Quit messages are collected here, so that a test can read which ones were raised and
        // that none was.
        game::RemoteContent::quitMessageHook = [this](const std::string& text, bool) { quitMessages.push_back(text); };
        eng.scenes().addLoadedListener([this](engine::Scene& s, engine::LoadSceneMode) { loaded.push_back(s.name()); });
        // The localization is shared by the whole process, so texts left by an earlier test are
        // dropped before loading.
        l10n::Localization::shared().clear();
        l10n::Localization::shared().loadFolder("content/l10n");
        l10n::Localization::shared().setLanguage("EN");
    }
    ~ChainTest() override {
        // The client side goes first, while the server it talks to and the engine it was built on
        // still exist.
        web.reset();
        server.reset();
        l10n::Localization::shared().clear();
        std::error_code ec;
        // The overload with an error code does not throw, which a destructor must not do; a
        // leftover folder is harmless to the result.
        fs::remove_all(dir, ec);
    }

    void startServer() {
        std::string error;
        auto certs = servers::content::makeTestCertificates(dir / "tls", &error);
        ASSERT_TRUE(certs) << error;
        servers::content::ContentServerOptions options;
        options.root = servers::content::defaultRemoteRoot();
        options.tls = servers::content::TlsFiles{certs->certFile, certs->keyFile};
        options.contentOverTls = true;
        server = std::make_unique<ContentServer>(options);
        ASSERT_TRUE(server->start(&error)) << error;
        engine::WebServicesOptions o;
        // The certificates are made for this run, so the client has to be given their authority or
        // every TLS connection would be refused.
        o.web.caFile = certs->caFile.string();
        o.web.connectTimeoutMs = 2000;
        // The cache lies in the test's own folder, so each test starts with nothing downloaded and
        // request counts begin from a known state.
        o.cacheFolder = dir / "cache";
        web = std::make_unique<engine::WebServices>(eng, o);
        auto& hosts = game::RemoteContent::hosts();
        hosts.configAddress = server->baseUrl(Host::Primary) + "/config.json";
        // Both configuration addresses lead to the same file, so it does not matter which one the
        // code picks.
        hosts.testConfigAddress = hosts.configAddress;
        hosts.primaryContentHost = server->baseUrl(Host::Primary);
        hosts.secondaryContentHost = server->baseUrl(Host::Secondary);
    }

    // Frames until the predicate holds, waiting on the sockets in between; bounded in real time.
    bool pump(const std::function<bool()>& done, double realLimitSeconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realLimitSeconds);
        // The condition is tested before the first frame, so one that already holds costs no
        // frame.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            if (web) web->web().waitAndPoll(2);
            // Game time moves 0.05 s a frame however long the sockets took, so the limit above is
            // real time and says nothing about game time.
            eng.step(0.05);
        }
        return true;
    }
    bool reach(const std::string& scene) {
        return pump([&] { return activeScene() == scene; });
    }
    game::GenericListUI* presetList() { return eng.findObjectOfType<game::GenericListUI>(); }
    std::vector<std::string> rowLabels() {
        std::vector<std::string> out;
        // With no list there are no labels, which lets tests poll for the list by waiting until
        // this is not empty. The cast below holds only for lists made of ButtonListItem rows.
        if (auto* list = presetList())
            for (auto* row : list->rows()) out.push_back(static_cast<game::ButtonListItem*>(row)->mainLabel->getText());
        return out;
    }
    int primaryRequests() const { return server->requestCount(Host::Primary); }
    // The client program loads its first scene in its first frame too: the first scene changes scene as it
    // is made, which must not happen while it is still being built.
    void boot() {
        engine::FrameHookId id;
        // The hook runs inside the step below, while the captured id is still in scope, and
        // removes itself so that "Boot" is loaded just once.
        id = eng.addFrameHook(engine::FramePhase::BeforeInput, [&] {
            eng.scenes().loadScene("Boot");
            eng.removeFrameHook(id);
        });
        eng.step(0.05);
    }

    fs::path dir;
    std::unique_ptr<ContentServer> server;
    std::unique_ptr<engine::WebServices> web;
    std::vector<std::string> loaded;
    std::vector<std::string> quitMessages;
};

TEST_F(ChainTest, RecommendationByMemory) {
    struct Case {
        int system, graphics, preset;
    };
    // System memory is judged first: 1400 and 1499 give 0 however much graphics memory there is.
    // From 1500 on graphics memory decides: 999 gives 1, while 1000 gives 2.
    const Case cases[] = {{1400, 4096, 0}, {1499, 1000, 0}, {1500, 1000, 2}, {3000, 512, 1},
                          {3000, 999, 1}, {3000, 1024, 2}, {0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(game::GameInit::recommendedPreset(c.system, c.graphics), c.preset) << c.system << "/" << c.graphics;
    // Traditional and simplified Chinese have separate codes, and an unknown language falls back
    // to English.
    EXPECT_EQ(game::GameInit::languageCodeFor("ChineseTraditional"), "ZA");
    EXPECT_EQ(game::GameInit::languageCodeFor("ChineseSimplified"), "ZH");
    EXPECT_EQ(game::GameInit::languageCodeFor("German"), "DE");
    EXPECT_EQ(game::GameInit::languageCodeFor("Klingon"), "EN");
}

TEST_F(ChainTest, FirstLaunchAsksForThePresetAndReachesTheStartScreen) {
    startServer();
    // Set before boot(), because the chain reads the memory on its way. 1400 is below the 1500
    // limit, so "Low" is the row marked as recommended.
    eng.device().systemMemoryMB = 1400;
    eng.device().graphicsMemoryMB = 4096;
    boot();
    ASSERT_TRUE(pump([&] { return !rowLabels().empty(); }));
    EXPECT_EQ(activeScene(), "GameInit");
    EXPECT_TRUE(logged("Has OBB..."));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Clearing Old Cache: True"));
    // The stored mark makes the clearing happen once: the next test sets it beforehand and expects
    // no clearing.
    EXPECT_EQ(eng.prefs().getInt("cacheClean1"), 1);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "SysMem: 1400  gfxMem: 4096"));

    game::GenericListUI* list = presetList();
    EXPECT_THAT(rowLabels(), ElementsAre("High", "Medium", "Low (Recommended)"));
    EXPECT_EQ(list->titleLabel->getText(), "Graphics Settings");
    // Without a close button the player cannot get past the list without choosing.
    EXPECT_FALSE(list->closeButton->gameObject().activeSelf());
    EXPECT_FALSE(list->moreButton->gameObject().activeSelf());
    EXPECT_FALSE(list->lessButton->gameObject().activeSelf());
    frames(3);
    // One column, its spacing from the opener's padding, which was asked first.
    auto* column = list->draggablePanel->getComponent<ui::VerticalLayoutGroup>();
    ASSERT_NE(column, nullptr);
    EXPECT_FLOAT_EQ(column->spacing, 80);
    EXPECT_EQ(activeScene(), "GameInit");   // nothing goes on by itself
    const int before = primaryRequests();
    EXPECT_EQ(before, 0);                    // nothing is fetched before a preset is chosen

    ui::SimInput input(eng);
    // Rows run from high to low while presets count upwards, so row 2 is preset 0, as gfxQuality
    // shows below.
    auto* low = list->rows()[2];
    // The click goes through simulated input on the row's background rather than straight to its
    // handler, so the row must really be reachable on screen.
    ASSERT_TRUE(input.click(low->transform().find("Background")->gameObject()));
    ASSERT_TRUE(reach("MainMenu")) << testing::PrintToString(loaded);
    // "GameInitAd" is entered by way of the loader scene, which is why that appears between the
    // two.
    EXPECT_THAT(loaded, ElementsAre("Boot", "GameInit", "LoaderScene", "GameInitAd", "MainMenu"));
    EXPECT_EQ(game::ZELUtil::gfxQuality, 0);
    EXPECT_EQ(game::ZELUtil::getOutdoorSceneName(), "OutDoor0");
    EXPECT_TRUE(game::RemoteContent::bundleMap.contains("txtbundle"));
    EXPECT_EQ(game::PlatformServices::initCount(), 1);
    // The chain never stores the preset, and the start screen turns input on, not the loader.
    EXPECT_EQ(game::ZELUtil::getSavedQuality(), -1);
    EXPECT_FALSE(game::ZELUtil::inputable);
    EXPECT_TRUE(quitMessages.empty());
}

TEST_F(ChainTest, StoredPresetGoesStraightToTheTextBundle) {
    startServer();
    eng.prefs().setInt("qualSettings", 1);
    eng.prefs().setInt("cacheClean1", 1);
    eng.device().language = "ChineseTraditional";
    boot();
    ASSERT_TRUE(reach("MainMenu"));
    // The stored preset replaces the question, so no list is ever left behind.
    EXPECT_EQ(presetList(), nullptr);
    EXPECT_FALSE(log.contains("Clearing Old Cache"));
    EXPECT_TRUE(logged("Quality set to 1"));
    EXPECT_TRUE(logged("Language: ChineseTraditional"));
    // The device's language name was turned into the code by the same mapping as in the first
    // test.
    EXPECT_EQ(l10n::Localization::shared().language(), "ZA");
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::NEVER_SLEEP);
}

TEST_F(ChainTest, TheAdvertSceneWaitsForTheStartAdvert) {
    startServer();
    eng.prefs().setInt("qualSettings", 2);
    // A phone whose answers wait until the test delivers them.
    auto device = std::make_shared<phone::Phone>();
    game::PlatformServices::setPhone(device);
    boot();
    // The advert has been asked for, but its answer stays in the phone until processEvents() is
    // called.
    ASSERT_TRUE(pump([&] { return device->adverts().loadCount(phone::AdFormat::Interstitial) == 1; }));
    // Thirty frames without an answer show that the scene really waits and does not just run a
    // little late.
    frames(30);
    EXPECT_EQ(activeScene(), "GameInitAd");
    device->processEvents();   // loaded: shown at once, and only the flag is raised
    EXPECT_EQ(device->adverts().showCount(phone::AdFormat::Interstitial), 1);
    EXPECT_EQ(activeScene(), "GameInitAd");
    // The flag is only looked at in a later frame, so the scene changes here and not inside
    // processEvents().
    frames(2);
    EXPECT_EQ(activeScene(), "MainMenu");
    EXPECT_EQ(device->offerWall().connectCount(), 1);
}

TEST_F(ChainTest, AnAdFreePlayerSkipsTheAdvert) {
    startServer();
    eng.prefs().setInt("qualSettings", 2);
    eng.prefs().setString("nn", "24");
    auto device = std::make_shared<phone::Phone>();
    game::PlatformServices::setPhone(device);
    boot();
    ASSERT_TRUE(reach("MainMenu"));
    // Not even a load was asked for, so the advert is skipped as a whole rather than fetched and
    // kept hidden.
    EXPECT_TRUE(device->adverts().loads().empty());
}

class WaitingExpansion : public game::PlatformServices::ExpansionFiles {
public:
    std::string expansionFilePath() override { return "/obb"; }
    std::optional<std::string> mainExpansionFilePath() override {
        // Checks made before fetch() do not count, because && stops there. With checksLeft at 3
        // the next three checks bring it to 2, 1 and 0 and find nothing; the fourth makes it -1
        // and returns the path.
        if (fetched && --checksLeft < 0) return std::string("/obb/main.obb");
        return std::nullopt;
    }
    void fetch() override { fetched = true; }
    bool fetched = false;
    int checksLeft = 3;
};

TEST_F(ChainTest, MissingExpansionFileIsFetchedAndPolledEverySecond) {
    auto files = std::make_shared<WaitingExpansion>();
    game::PlatformServices::setExpansionFiles(files);
    eng.prefs().setInt("qualSettings", 2);   // the list would otherwise wait in "GameInit"
    boot();
    EXPECT_TRUE(logged("Detecting OBB.../obb"));
    EXPECT_TRUE(logged("Detecting OBB mainPath..."));
    EXPECT_TRUE(logged("No OBB...Fetching"));
    EXPECT_TRUE(files->fetched);
    frames(55);   // 0.92 s
    EXPECT_EQ(loggedCount("fetching..."), 0);
    // 65 frames at 60 a second are about 1.08 s, just past the first poll.
    frames(10);
    EXPECT_EQ(loggedCount("fetching..."), 1);
    frames(60 * 3);
    // Now 245 frames or about 4.08 s have passed, which makes four polls; the fourth is the one
    // that finds the file.
    EXPECT_EQ(loggedCount("fetching..."), 4);
    EXPECT_TRUE(logged("fetching...DONE!"));
    EXPECT_EQ(activeScene(), "GameInit");
}

TEST_F(ChainTest, TheBackKeyOffersToLeaveWhileTheFileIsMissing) {
    auto files = std::make_shared<WaitingExpansion>();
    // Enough failed checks to keep the file missing for the whole test.
    files->checksLeft = 1000;
    game::PlatformServices::setExpansionFiles(files);
    boot();
    frames(3);
    EXPECT_EQ(eng.find("ConfirmationUI"), nullptr);
    engine::Input::pressKey(engine::KeyCode::Escape);
    frames(2);
    // The key state is shared, so it is released before more frames run and before any later test.
    engine::Input::reset();
    // The question waits while the first scenes hold input back, and comes once input is allowed.
    const bool held = !game::ZELUtil::inputable;
    if (held) {
        EXPECT_EQ(eng.find("ConfirmationUI"), nullptr);
        game::ZELUtil::inputable = true;
        frames(10);
    }
    engine::GameObject* box = eng.find("ConfirmationUI");
    ASSERT_NE(box, nullptr);
    auto* text = box->transform().find("Camera/Anchor/Panel/MessageUILabel");
    ASSERT_NE(text, nullptr);
    // The prompt's own question, not the caller's words.
    EXPECT_EQ(text->gameObject().getComponent<ui::UILabel>()->text(), "Exit the game?");
    EXPECT_EQ(activeScene(), "Boot");
    // The input flag is global too and goes back to what it was if the test raised it.
    if (held) game::ZELUtil::inputable = false;
}

TEST_F(ChainTest, TheOutdoorSceneBringsItsSharedBase) {
    eng.scenes().registerScene("OutDoor0", [](engine::Scene&) {
        engine::Engine::current().createObject("Loader").addComponent<game::OutdoorLoader>();
    });
    eng.scenes().registerScene("OutDoorBase", [](engine::Scene&) {});
    engine::FrameHookId id;
    // Loaded from a frame hook as in boot(), so that the scene is made inside a frame.
    id = eng.addFrameHook(engine::FramePhase::BeforeInput, [&] {
        eng.scenes().loadScene("OutDoor0");
        eng.removeFrameHook(id);
    });
    frames(3);
    EXPECT_TRUE(eng.scenes().isLoaded("OutDoor0"));
    EXPECT_TRUE(eng.scenes().isLoaded("OutDoorBase"));
    // The base comes in beside the outdoor scene and does not take its place as the active one.
    EXPECT_EQ(activeScene(), "OutDoor0");
}

TEST_F(ChainTest, DeveloperScenesLoadTheStartUpBundlesFirst) {
    startServer();
    eng.scenes().registerScene("Hall", [](engine::Scene&) {});
    // The object is built from data, so the component is found by its type name and gets sceneName
    // from its field.
    eng.build({{"name", "Dev"}, {"components", {{{"type", "TestSceneLoader"}, {"fields", {{"sceneName", "Hall"}}}}}}});
    ASSERT_TRUE(reach("Hall"));
    EXPECT_TRUE(game::RemoteContent::bundleMap.contains("subbundle"));
    EXPECT_TRUE(game::RemoteContent::bundleMap.contains("txtbundle"));
}

TEST_F(ChainTest, OutdoorRequestsLandInTheSceneOfTheCurrentQuality) {
    struct Case {
        int preset;
        const char* asked;
        const char* target;
    };
    // Presets 0 and 1 share "OutDoor0", and even a request for "OutDoor2" is turned to the current
    // quality. Case matters: "Outdoor" is no outdoor request and passes unchanged, as does any
    // other scene here.
    const Case cases[] = {{2, "OutDoor", "OutDoor2"}, {1, "OutDoor", "OutDoor0"}, {0, "OutDoor2", "OutDoor0"},
                          {0, "Outdoor", "Outdoor"}, {2, "BD_HomeBase", "BD_HomeBase"}};
    for (const Case& c : cases) {
        game::ZELUtil::setQuality(c.preset);
        EXPECT_EQ(game::LevelLoader::targetScene(c.asked), c.target) << c.preset << " " << c.asked;
    }
}

TEST_F(ChainTest, LoadLevelPassesThroughTheLoaderSceneWithInputOff) {
    startServer();
    eng.scenes().registerScene("Hall", [](engine::Scene&) {});
    auto& controller = eng.createObject("SceneController");
    controller.setTag("GameController");
    game::ZELUtil::inputable = true;
    game::LevelLoader* loader = game::ZELUtil::findOrCreate<game::LevelLoader>();
    ASSERT_NE(loader, nullptr);
    EXPECT_NE(loader->loaderUI.get(), nullptr);
    loader->loadLevel("Hall");
    EXPECT_FALSE(game::ZELUtil::inputable);
    EXPECT_EQ(game::LoaderScene::sceneToLoad, "Hall");
    bool inputSeen = false;
    ASSERT_TRUE(pump([&] {
        // Sampled on each pass, so input switched on for a single frame in between would be
        // noticed; a check at the end alone would miss it.
        inputSeen |= game::ZELUtil::inputable;
        return activeScene() == "Hall";
    }));
    EXPECT_FALSE(inputSeen);
    // The tagged controller belonged to the scene that was left and must not live on into the
    // next.
    EXPECT_EQ(eng.find("SceneController"), nullptr);
    EXPECT_THAT(loaded, ElementsAre("LoaderScene", "Hall"));
    // The configuration came down; a scene without a bundle entry needs no bundle download.
    EXPECT_EQ(server->requestCount(Host::Primary, "/config.json"), 1);
    // The total equals the one configuration request, so nothing else was fetched.
    EXPECT_EQ(primaryRequests(), 1);

    // The text bundle once loaded is not downloaded again for a scene that names it.
    bool bundled = false;
    game::RemoteContent::loadBundle("txtbundle", [&](bool ok) { bundled = ok; });
    ASSERT_TRUE(pump([&] { return bundled; }));
    const int afterBundle = primaryRequests();
    // The scene's name differs from the bundle's only in case and still counts as naming it.
    eng.scenes().registerScene("TxtBundle", [](engine::Scene&) {});
    game::ZELUtil::findOrCreate<game::LevelLoader>()->loadLevel("TxtBundle");
    ASSERT_TRUE(reach("TxtBundle"));
    // An unchanged total also means that the configuration was not fetched a second time.
    EXPECT_EQ(primaryRequests(), afterBundle);
}

TEST_F(ChainTest, EveryPresetsOutdoorSceneIsShippedWithTheSameTown) {
    std::vector<std::string> towns;
    for (int preset : {0, 1, 2}) {
        game::ZELUtil::setQuality(preset);
        const std::string scene = game::ZELUtil::getOutdoorSceneName();
        ASSERT_TRUE(eng.scenes().canLoad(scene)) << scene;
        eng.scenes().loadScene(scene);
        eng.step(0.05);
        ASSERT_EQ(activeScene(), scene);
        std::vector<std::string> names;
        for (engine::GameObject* go : eng.scenes().activeScene()->rootObjects()) names.push_back(go->name());
        // Sorted, so that only the set of root objects is compared and not the order they were
        // made in.
        std::sort(names.begin(), names.end());
        EXPECT_THAT(names, ::testing::Contains("QuestInitializer")) << scene;
        towns.push_back(::testing::PrintToString(names));
    }
    // Preset 1 uses the scene of preset 0, so comparing 0 with 2 covers both variants.
    EXPECT_EQ(towns[0], towns[2]);  // the low-detail variant keeps every place of the town
}

// A scene that is not there stops nothing for good: a blocking message takes the player home; with no home
// to go to, the quit message ends the run.
TEST_F(ChainTest, ASceneThatCannotBeLoadedTakesThePlayerHomeFromItsMessage) {
    startServer();
    // The home scene's name is shared by the whole process, so it is kept here and put back at the
    // end.
    const std::string savedHome = game::InfirmaryInitializer::HOME_BASE_SCENE;
    game::InfirmaryInitializer::HOME_BASE_SCENE = "Home";
    eng.scenes().registerScene("Home", [](engine::Scene&) {});
    game::ZELUtil::inputable = true;
    game::ZELUtil::findOrCreate<game::LevelLoader>()->loadLevel("Nowhere");
    game::MessageUI* box = nullptr;
    ASSERT_TRUE(pump([&] {
        box = eng.findObjectOfType<game::MessageUI>();
        // The box exists before it is ready, so both are waited for before its button is pressed.
        return box && box->isReady;
    }));
    EXPECT_TRUE(game::ZELUtil::inputable);  // the message takes input
    EXPECT_EQ(activeScene(), "LoaderScene");
    box->clickedOK();
    EXPECT_TRUE(reach("Home"));
    EXPECT_TRUE(quitMessages.empty());

    // The home scene itself is now the one that is missing, so sending the player there would only
    // fail again; the quit message comes instead.
    game::InfirmaryInitializer::HOME_BASE_SCENE = "NoHome";
    game::ZELUtil::inputable = true;
    game::ZELUtil::findOrCreate<game::LevelLoader>()->loadLevel("NoHome");
    EXPECT_TRUE(pump([&] { return !quitMessages.empty(); }));
    // The hook receives the message's key, not its translated text.
    EXPECT_THAT(quitMessages, ElementsAre(game::LevelLoader::SCENE_CANNOT_BE_LOADED_KEY));
    game::InfirmaryInitializer::HOME_BASE_SCENE = savedHome;
}

} // namespace
} // namespace startuptest
