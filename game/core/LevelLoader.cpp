/*
 * Changes the main scene in two hops. loadLevel notes the target in LoaderScene::sceneToLoad and
 * loads the loader scene; that scene's own start fetches the target's bundle and then has a
 * LevelLoader load the target. Both hops run through loadSceneAsync, which turns input off, and a
 * load that yields no operation ends in cannotLoad. The two small loaders at the end add the
 * outdoor base and open developer scenes.
 */
#include "core/LevelLoader.h"

#include "core/AssetLoaderUI.h"
#include "core/InfirmaryInitializer.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "net/GameStart.h"

#include <engine/Engine.h>
#include <engine/Log.h>

namespace game {

void LevelLoader::awake() { loaderUI = RemoteContent::showLoaderUI(); }

void LevelLoader::update() {
    if (operation && loaderUI) loaderUI->setProgress(operation->progress());
}

std::string LevelLoader::targetScene(std::string scene) {
    if (scene.starts_with(OUTDOOR_PREFIX)) return ZELUtil::getOutdoorSceneName();
    return scene;
}

void LevelLoader::loadLevel(std::string scene) {
    scene = targetScene(std::move(scene));
    if (engine::GameObject* controller = engine().findWithTag(GAME_CONTROLLER_TAG)) engine().destroy(controller);
    // Kept in a static, because this loader belongs to the scene that is about to be replaced.
    LoaderScene::sceneToLoad = scene;
    loadSceneAsync(LOADER_SCENE);
}

void LevelLoader::loadSceneAsync(std::string scene) {
    // Off until the loaded scene turns it on.
    ZELUtil::inputable = false;
    startRoutine(loadRoutine(std::move(scene)));
}

engine::Routine LevelLoader::loadRoutine(std::string scene) {
    operation = engine().scenes().loadSceneAsync(scene, engine::LoadSceneMode::Single);
    if (!operation) {
        cannotLoad(scene);
        co_return;
    }
    co_await operation;
}

void LevelLoader::cannotLoad(const std::string& scene) {
    engine::Log::warningf("The scene {} cannot be loaded", scene);
    const std::string home = InfirmaryInitializer::HOME_BASE_SCENE;
    // Input comes back for the message alone; its OK takes the player home, where every trip can start again.
    ZELUtil::inputable = true;
    ZELUtil* util = ZELUtil::getInstance();
    // The way home is offered only when home is another scene that can be loaded, and not when the
    // loader scene itself failed, since the trip home needs it. Otherwise the player would come
    // back to the same message.
    if (!util || scene == LOADER_SCENE || scene == home || home.empty() || !engine().scenes().canLoad(home)) {
        RemoteContent::showQuitMessage(SCENE_CANNOT_BE_LOADED_KEY, false);
        return;
    }
    util->showMessage(
        SCENE_CANNOT_BE_LOADED_KEY,
        [home] {
            if (GameStart::enableNetworking) GameStart::setOnlineMap(home);
            if (LevelLoader* loader = ZELUtil::findOrCreate<LevelLoader>()) loader->loadLevel(home);
        },
        true, false);
}

void LoaderScene::onEnable() {
    ZELUtil::unloadUnusedAssets();
    engine().collectGarbage();
}

void LoaderScene::start() {
    // A scene without a bundle entry goes on at once; one that cannot be loaded ends in the quit message.
    RemoteContent::loadBundle(
        sceneToLoad,
        [](bool loaded) {
            if (!loaded) return;
            if (LevelLoader* loader = ZELUtil::findOrCreate<LevelLoader>()) loader->loadSceneAsync(sceneToLoad);
        },
        false);
}

void OutdoorLoader::awake() { engine().scenes().loadScene(OUTDOOR_BASE, engine::LoadSceneMode::Additive); }

void TestSceneLoader::awake() {
    // Nested so that the bundles load one after another: subbundle, txtbundle, then the scene's
    // own when isBundle is set. The results are ignored, so a callback with false still goes on.
    RemoteContent::loadBundle("subbundle", [self = engine::Ref<TestSceneLoader>(this)](bool) {
        RemoteContent::loadBundle("txtbundle", [self](bool) {
            TestSceneLoader* me = self.get();
            // Each callback looks the loader up anew, since it may be destroyed while a bundle
            // loads.
            if (!me) return;
            if (me->isBundle) {
                RemoteContent::loadBundle(me->sceneName, [self](bool) {
                    if (TestSceneLoader* t = self.get())
                        t->engine().scenes().loadSceneAsync(t->sceneName, engine::LoadSceneMode::Additive);
                });
            } else {
                me->engine().scenes().loadScene(me->sceneName);
            }
        });
    });
}

} // namespace game
