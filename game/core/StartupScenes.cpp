/*
 * The components here carry a launch from scene to scene: the expansion-file check leads to
 * "GameInit", which prepares language and graphics and leads to "GameInitAd", which fetches the
 * configuration before the platform services start. Each step loads the next scene only once its
 * own condition is met, such as a file found, a preset settled or a text bundle loaded. Waiting is
 * done with a routine, callbacks or static flags read in update(), so no step blocks the frame.
 */
#include "core/StartupScenes.h"

#include "core/LevelLoader.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "player/MyCameraRelativeControl.h"
#include "player/ItemSlotButton.h"
#include "ui/GenericListUI.h"

#include <engine/Engine.h>
#include <engine/Log.h>
#include <engine/web/WebServices.h>
#include <engine/world/Input.h>
#include <engine/world/Quality.h>
#include <l10n/Localization.h>

#include <fmt/format.h>

namespace game {

void registerStartupTypes() {
    // The initialiser of a static local runs once, so repeated calls to this function register
    // nothing twice.
    static const bool once = [] {
        engine::ComponentTypes::add<DetectOBB>("DetectOBB");
        engine::ComponentTypes::add<GameInit>("GameInit");
        engine::ComponentTypes::add<GameInitAd>("GameInitAd");
        engine::ComponentTypes::add<Logo>("Logo");
        engine::ComponentTypes::add<LevelLoader>("LevelLoader");
        engine::ComponentTypes::add<LoaderScene>("LoaderScene");
        engine::ComponentTypes::add<OutdoorLoader>("OutdoorLoader");
        engine::ComponentTypes::add<TestSceneLoader>("TestSceneLoader");
        engine::ComponentTypes::add<MyCameraRelativeControl>("MyCameraRelativeControl");
        engine::ComponentTypes::add<ItemSlotButton>("ItemSlotButton");
        engine::ComponentTypes::add<MyJoystick>("MyJoystick");
        return true;
    }();
    (void)once;
}

// ---- DetectOBB

void DetectOBB::awake() {
    downloader = PlatformServices::expansionFiles();
    checkExpansionFile();
}

void DetectOBB::checkExpansionFile() {
    if (!downloader) return;
    expansionPath = downloader->expansionFilePath();
    engine::Log::info("Detecting OBB..." + expansionPath);
    const auto mainPath = downloader->mainExpansionFilePath();
    engine::Log::info("Detecting OBB mainPath..." + mainPath.value_or(""));
    // A file that is already there skips the download and the polling altogether.
    if (mainPath) {
        engine::Log::info("Has OBB...");
        engine().scenes().loadScene(NEXT_SCENE);
        return;
    }
    engine::Log::info("No OBB...Fetching");
    downloader->fetch();
    startRoutine(pollForFile());
}

engine::Routine DetectOBB::pollForFile() {
    // Without a limit: the installation cannot go on without its file, and the back key still offers the exit.
    for (;;) {
        // The wait comes first because checkExpansionFile() has only just looked for the file.
        co_await engine::seconds(POLL_SECONDS);
        const auto mainPath = downloader ? downloader->mainExpansionFilePath() : std::nullopt;
        engine::Log::info("fetching...");
        if (mainPath) {
            engine::Log::info("fetching...DONE!");
            engine().scenes().loadScene(NEXT_SCENE);
            co_return;
        }
    }
}

void DetectOBB::update() {
    if (engine::Input::getKeyDown(engine::KeyCode::Escape)) PlatformServices::exitGame("Exit", "Are you sure?");
}

// ---- GameInit

int GameInit::recommendedPreset(int systemMemoryMB, int graphicsMemoryMB) {
    // System memory is decided first: 1400 MB gives 0 however much graphics memory there is. With
    // 1500 MB, 999 MB of graphics memory gives 1 and 1000 MB gives 2.
    if (systemMemoryMB <= 1499) return 0;
    if (graphicsMemoryMB >= 1000) return 2;
    return 1;
}

std::string GameInit::languageCodeFor(std::string_view systemLanguage) {
    // The two Chinese scripts have fixed codes of their own; all other languages are looked up by
    // the localisation library.
    if (systemLanguage == "ChineseTraditional") return "ZA";
    if (systemLanguage == "ChineseSimplified") return "ZH";
    return l10n::Localization::shared().codeForSystemLanguage(systemLanguage);
}

void GameInit::awake() {
    engine::Prefs& prefs = engine().prefs();
    // An absent preference reads as 0, meaning the cleaning has not been done on this
    // installation.
    if (prefs.getInt(CACHE_CLEAN_PREF, 0) != 0) return;
    engine::WebServices* web = engine::WebServices::currentOrNull();
    const bool cleared = web && web->cache().clearAll();
    engine::Log::error(fmt::format("Clearing Old Cache: {}", cleared ? "True" : "False"));
    // Written whatever the outcome, so a failed clearing or an absent web service is not tried
    // again at the next launch.
    prefs.setInt(CACHE_CLEAN_PREF, 1);
}

void GameInit::initialise() {
    engine::Screen::setSleepTimeout(engine::Screen::NEVER_SLEEP);
    engine().device().sleepTimeout = engine::Device::NEVER_SLEEP;
    const engine::Resolution res = engine::Screen::currentResolution();
    // Static, so the height stays readable after this scene and its component are gone.
    defaultHRes = res.height;
    engine::Log::info(fmt::format("DEFAULT RES: {}x{}", res.width, res.height));

    const std::string& language = engine().device().language;
    engine::Log::info("Language: " + language);
    l10n::Localization::shared().setLanguage(languageCodeFor(language));

    // A negative value means no preset is stored yet. The method then returns with the list open,
    // and a chosen row calls proceed() later.
    if (ZELUtil::getSavedQuality() < 0) {
        GenericListUI* list = ZELUtil::instantiate<GenericListUI>();
        presetList = list;
        if (!list) {
            // Without the list there is nothing to ask with: go on at the preset in force.
            engine::Log::warning("GenericListUI is missing");
            proceed();
            return;
        }
        list->disablePaging = true;
        list->setColumns(1);
        list->setTitle(PRESET_LIST_TITLE);
        // Only a row leads on to proceed(), so closing the list without a choice would leave the
        // launch stuck here.
        list->disableCloseButton = true;
        // The list keeps this callback, so it holds a Ref and does nothing once the component is
        // gone.
        list->getItems = [self = engine::Ref<GameInit>(this)](GenericListUI::ItemsCallback rows, int lastIndex,
                                                               GenericListUI* screen) {
            if (self) self->getPresetItems(rows, lastIndex, screen);
        };
        list->setYPadding(80);
        return;
    }
    ZELUtil::setQuality(ZELUtil::getSavedQuality());
    proceed();
}

void GameInit::getPresetItems(const std::function<void(const std::vector<GenericListItem*>&)>& rows, int,
                              GenericListUI* list) {
    const engine::Device& device = engine().device();
    engine::Log::error(fmt::format("SysMem: {}  gfxMem: {}", device.systemMemoryMB, device.graphicsMemoryMB));
    const int recommended = recommendedPreset(device.systemMemoryMB, device.graphicsMemoryMB);

    struct Choice {
        const char* name;
        int preset;
        void (GameInit::*choose)();
    };
    // The array order is the row order. With 3000 MB of system and 512 MB of graphics memory the
    // recommended preset is 1, so the rows read "High", "Medium (Recommended)" and "Low", and all
    // three can be chosen.
    const Choice choices[] = {{"High", 2, &GameInit::chooseHigh},
                              {"Medium", 1, &GameInit::chooseMedium},
                              {"Low", 0, &GameInit::chooseLow}};
    std::vector<GenericListItem*> made;
    for (const Choice& c : choices) {
        auto* row = ZELUtil::instantiate<ButtonListItem>(ROW_TEMPLATE);
        // A row that cannot be created is left out, and the others are still offered.
        if (!row) continue;
        row->setOwnerUI(list);
        std::string label = c.name;
        if (c.preset == recommended) label += RECOMMENDED_SUFFIX;
        // The method pointer is copied into the lambda because the row is pressed long after the
        // loop and its array have ended.
        row->setLabel(label, [self = engine::Ref<GameInit>(this), choose = c.choose] {
            if (GameInit* g = self.get()) (g->*choose)();
        });
        made.push_back(row);
    }
    if (rows) rows(made);
}

// The three choose methods use the preset numbers of recommendedPreset() and finish what
// initialise() left open.
void GameInit::chooseHigh() {
    ZELUtil::setQuality(2);
    proceed();
}

void GameInit::chooseMedium() {
    ZELUtil::setQuality(1);
    proceed();
}

void GameInit::chooseLow() {
    ZELUtil::setQuality(0);
    proceed();
}

void GameInit::proceed() {
    // The list exists only when a preset had to be asked for. The destroyed flag is checked as
    // well, since a non-null pointer alone does not show that the list is still in use.
    if (GenericListUI* list = presetList.get(); list && !list->destroyed) list->closeAndReOpenPreviousUI();
    // The next scene is loaded once the text bundle is in (an unreachable one ends in the quit message).
    RemoteContent::loadBundle(
        "txtbundle",
        [self = engine::Ref<GameInit>(this)](bool loaded) {
            if (!loaded) return;
            // The bundle may arrive after the component has gone; the scene change is then no
            // longer its business.
            if (!self) return;
            if (LevelLoader* loader = ZELUtil::findOrCreate<LevelLoader>()) loader->loadLevel(NEXT_SCENE);
        },
        false);
}

// ---- GameInitAd

void GameInitAd::start() {
    // The flags are static and could still be set from an earlier visit to this scene, so they are
    // cleared before the request goes out.
    isLoadMainMenu = false;
    isInitAd = false;
    // The callback captures nothing and outside the editor only raises a flag, so the platform
    // services start from update() on a later frame. In the editor they are skipped and the main
    // menu is loaded directly.
    RemoteContent::ensureConfig(
        [] {
            if (engine::Engine::current().device().isEditor)
                engine::Engine::current().scenes().loadScene(MAIN_MENU);
            else
                isInitAd = true;
        },
        false);
}

void GameInitAd::update() {
    if (isLoadMainMenu) {
        // Each flag is lowered before its action, so one request is carried out once and not on
        // every frame.
        isLoadMainMenu = false;
        engine().scenes().loadScene(MAIN_MENU);
    }
    if (isInitAd) {
        isInitAd = false;
        PlatformServices::init();
    }
}

// ---- Logo

void Logo::start() { engine().scenes().loadScene(GameInitAd::MAIN_MENU); }

} // namespace game
