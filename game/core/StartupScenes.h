#pragma once

// The first scenes of a launch: the expansion-file check, the initialisation scene and the advert scene.

#include "core/ZELObject.h"
#include "services/PlatformServices.h"

#include <engine/Ref.h>
#include <engine/Routine.h>

#include <memory>
#include <vector>

namespace game {

class GenericListItem;
class GenericListUI;

// The first scene's component: makes sure the installation's expansion file is there, then "GameInit".
class DetectOBB : public ZELObject {
public:
    static constexpr const char* NEXT_SCENE = "GameInit";
    static constexpr float POLL_SECONDS = 1.0f;

    std::shared_ptr<PlatformServices::ExpansionFiles> downloader;
    std::string expansionPath;

    void awake() override;
    void update() override;
    void checkExpansionFile();

private:
    engine::Routine pollForFile();
};

// The initialisation scene: cache clearing once per installation, screen height, language, graphics preset.
class GameInit : public ZELObject {
public:
    static constexpr const char* CACHE_CLEAN_PREF = "cacheClean1";
    static constexpr const char* PRESET_LIST_TITLE = "Graphics Settings";
    static constexpr const char* RECOMMENDED_SUFFIX = " (Recommended)";
    static constexpr const char* ROW_TEMPLATE = "ButtonListItem2";
    static constexpr const char* NEXT_SCENE = "GameInitAd";
    static inline int defaultHRes = 0;

    engine::Ref<GenericListUI> presetList;

    void awake() override;
    void start() override { initialise(); }
    void initialise();
    void getPresetItems(const std::function<void(const std::vector<GenericListItem*>&)>& rows, int lastIndex,
                        GenericListUI* list);
    void chooseHigh();
    void chooseMedium();
    void chooseLow();
    void proceed();

    // 0 low, 1 medium, 2 high, from the memory sizes in megabytes.
    static int recommendedPreset(int systemMemoryMB, int graphicsMemoryMB);
    // The localisation code for a system language.
    static std::string languageCodeFor(std::string_view systemLanguage);
};

// The advert scene: the configuration, then the platform services, whose start advert leads to "MainMenu".
class GameInitAd : public ZELObject {
public:
    static constexpr const char* SCENE = "GameInitAd";
    static constexpr const char* MAIN_MENU = "MainMenu";
    static inline bool isLoadMainMenu = false;
    static inline bool isInitAd = false;

    void start() override;
    void update() override;
};

// Goes straight to "MainMenu".
class Logo : public ZELObject {
public:
    void start() override;
};

// Registers the start-up and scene-loading components (called with the utility service's types).
void registerStartupTypes();

} // namespace game
