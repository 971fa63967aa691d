#pragma once

#include "core/ZELObject.h"

#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Schema.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// The scenes the additive controller manages, one stored asset per build.
struct SceneControllerSettingsObject : engine::DataAsset {
    std::vector<std::string> scenes;
    std::vector<std::string> loadAtStartScenes;
    std::vector<std::string> persistentScenes;

    static void describe(engine::Schema<SceneControllerSettingsObject>& s) {
        s.field("scenes", &SceneControllerSettingsObject::scenes)
            .field("loadAtStartScenes", &SceneControllerSettingsObject::loadAtStartScenes)
            .field("persistentScenes", &SceneControllerSettingsObject::persistentScenes);
    }
};

class SceneControllerSettingsHolder {
public:
    SceneControllerSettingsHolder() = delete;
    static constexpr const char* RESOURCE_PATH = "misc/SceneControllerSettings";
    static std::shared_ptr<SceneControllerSettingsObject> settings();
    // Case-insensitive.
    static bool isManagedScene(std::string_view sceneName);
    static void resetRun();

private:
    static inline std::shared_ptr<SceneControllerSettingsObject> loaded;
};

// Opens and closes additive scenes (the outdoor blocks) around the player; one per run.
class SceneController : public ZELObject {
public:
    static constexpr const char* CONTROLLER_TAG = "GameController";
    static constexpr const char* OUTDOOR_PREFIX = "OutDoor";

    static inline engine::Ref<SceneController> control;
    static inline int sweepEvery = 0;
    // Asset sweeps that have run (the engine call itself leaves no trace).
    static inline int assetSweeps = 0;

    std::shared_ptr<SceneControllerSettingsObject> settings;
    std::map<std::string, std::shared_ptr<engine::SceneOperation>> asyncOperations;
    int unloadCount = 0;
    bool lowPriorityLoading = false;

    static SceneController* find();
    void loadAdditiveScene(const std::string& sceneName);
    void UnloadAllScenes(const std::vector<std::string>& exceptions);

    void awake() override;
    void start() override;
    void onDestroy() override;

    static void resetRun();
    template <class S>
    static void describe(S& s) { s.field("settings", &SceneController::settings); }

private:
    engine::Routine loadRoutine(std::string sceneName);
    engine::Routine forgetRoutine(std::string sceneName);
    engine::Routine unloadRoutine(std::vector<std::string> exceptions);
    std::shared_ptr<SceneControllerSettingsObject> activeSettings() const;
    bool removed = false;
};

// The block numbers a player without a held block may land in.
class LOI : public ZELObject {
public:
    std::vector<int> locations;
    std::vector<std::string> farawayScenes;
    static void describe(engine::Schema<LOI>& s) {
        s.field("locations", &LOI::locations).field("farawayScenes", &LOI::farawayScenes);
    }
};

// A marker for content preparation.
class ExcludeFarAwayScenes : public ZELObject {
public:
    std::vector<std::string> scenesToExclude;
    static void describe(engine::Schema<ExcludeFarAwayScenes>& s) {
        s.field("scenesToExclude", &ExcludeFarAwayScenes::scenesToExclude);
    }
};

// Registers the scene set-up, controller, landing and small scene component types.
void registerSceneTypes();

} // namespace game
