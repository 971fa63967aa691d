#pragma once

// Every change of the main scene passes through "LoaderScene", which frees the old scene's memory and loads
// the target's content bundle before the target itself.

#include "core/ZELObject.h"

#include <engine/Ref.h>
#include <engine/Routine.h>
#include <engine/Scene.h>
#include <engine/Schema.h>

#include <memory>
#include <string>

namespace game {

class AssetLoaderUI;

// One a scene (template "LevelLoader", reached with ZELUtil::findOrCreate), with its progress panel.
class LevelLoader : public ZELObject {
public:
    static constexpr const char* LOADER_SCENE = "LoaderScene";
    static constexpr const char* OUTDOOR_PREFIX = "OutDoor";
    static constexpr const char* GAME_CONTROLLER_TAG = "GameController";
    // The blocking message of a scene that is not there; its OK goes to the home base.
    static constexpr const char* SCENE_CANNOT_BE_LOADED_KEY = "sceneCannotBeLoaded";

    engine::Ref<AssetLoaderUI> loaderUI;
    std::shared_ptr<engine::SceneOperation> operation;

    void awake() override;
    void update() override;
    void loadLevel(std::string scene);
    void loadSceneAsync(std::string scene);
    // The scene a request lands in: outdoor requests go to the outdoor scene of the current quality.
    static std::string targetScene(std::string scene);

private:
    engine::Routine loadRoutine(std::string scene);
    void cannotLoad(const std::string& scene);
};

// The component of "LoaderScene".
class LoaderScene : public ZELObject {
public:
    static inline std::string sceneToLoad;

    void onEnable() override;
    void start() override;
};

// Adds the shared outdoor base scene next to the current one.
class OutdoorLoader : public ZELObject {
public:
    static constexpr const char* OUTDOOR_BASE = "OutDoorBase";
    void awake() override;
};

// Developer scenes: the start-up bundles, then the configured scene.
class TestSceneLoader : public ZELObject {
public:
    bool isBundle = false;
    std::string sceneName;

    void awake() override;
    static void describe(engine::Schema<TestSceneLoader>& s) {
        s.field("isBundle", &TestSceneLoader::isBundle).field("sceneName", &TestSceneLoader::sceneName);
    }
};

} // namespace game
