/*
 * Keeps one scene controller alive across scene changes and uses it to load scenes additively and
 * unload them in bulk. Loading and unloading run as routines that first wait for the end of the
 * frame, and asyncOperations holds the loads in progress so that a scene is not requested twice.
 * Settings name the scenes to open at start and those to keep. Every few bulk unloads, a delayed
 * sweep frees unused assets.
 */
#include "core/SceneController.h"

#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "player/PlayerAttackComponent.h"
#include "world/AdditiveSceneTrigger.h"

#include <algorithm>
#include <cctype>

namespace game {

namespace {
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    // The size test comes first because std::equal would otherwise read past the end of a shorter
    // b. The casts are needed as tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
} // namespace

// ---- settings

std::shared_ptr<SceneControllerSettingsObject> SceneControllerSettingsHolder::settings() {
    // Only a successful load is kept: after a failure the next call tries again and logs again.
    if (!loaded) {
        ZELUtil::registerTypes();
        loaded = engine::Engine::current().resources().loadAsset<SceneControllerSettingsObject>(RESOURCE_PATH);
        if (!loaded) engine::Log::errorf("scene controller settings {} are missing", RESOURCE_PATH);
    }
    return loaded;
}

// Ignores case, unlike the exact name comparisons in unloadRoutine. Without settings no scene
// counts as managed.
bool SceneControllerSettingsHolder::isManagedScene(std::string_view sceneName) {
    const auto s = settings();
    if (!s) return false;
    return std::any_of(s->scenes.begin(), s->scenes.end(),
                       [&](const std::string& n) { return equalsIgnoreCase(n, sceneName); });
}

void SceneControllerSettingsHolder::resetRun() { loaded.reset(); }

// ---- controller

void SceneController::resetRun() {
    control.reset();
    // Zero makes the next UnloadAllScenes work out the interval from graphics memory again.
    sweepEvery = 0;
    assetSweeps = 0;
    SceneControllerSettingsHolder::resetRun();
}

SceneController* SceneController::find() {
    engine::GameObject* go = engine::Engine::current().findWithTag(CONTROLLER_TAG);
    return go ? go->getComponent<SceneController>() : nullptr;
}

void SceneController::awake() {
    if (SceneController* held = control.get(); held && held != this) {
        // Marks the duplicate so that start, should it still run before the object is gone, opens
        // no scenes a second time.
        removed = true;
        engine().destroy(&gameObject());
        return;
    }
    control = this;
    engine().dontDestroyOnLoad(transform().root().gameObject());
}

void SceneController::start() {
    if (removed) return;
    lowPriorityLoading = true;
    if (const auto s = activeSettings())
        for (const std::string& name : s->loadAtStartScenes) startRoutine(loadRoutine(name));
}

void SceneController::onDestroy() {
    // A duplicate being destroyed must not clear the reference to the controller that stays.
    if (control.get() == this) control.reset();
}

std::shared_ptr<SceneControllerSettingsObject> SceneController::activeSettings() const {
    // Settings set on this component win over the shared ones.
    return settings ? settings : SceneControllerSettingsHolder::settings();
}

void SceneController::loadAdditiveScene(const std::string& sceneName) {
    // Turns away only the bare prefix; a longer name that begins with it is still loaded.
    if (sceneName == OUTDOOR_PREFIX) return;
    startRoutine(loadRoutine(sceneName));
}

// Takes the name by value because the routine outlives the caller's string. Checking after the
// wait lets two requests made in one frame resolve: the first records its operation and the second
// finds it and stops.
engine::Routine SceneController::loadRoutine(std::string sceneName) {
    co_await engine::endOfFrame();
    auto& scenes = engine().scenes();
    if (scenes.isLoaded(sceneName) || scenes.isLoading(sceneName) || asyncOperations.contains(sceneName)) co_return;
    auto op = scenes.loadSceneAsync(sceneName, engine::LoadSceneMode::Additive, lowPriorityLoading);
    if (!op) co_return;
    asyncOperations[sceneName] = op;
    co_await op;
    startRoutine(forgetRoutine(sceneName));
}

// Keeps the entry until an end of frame after the load, so the name stays blocked for that short
// time.
engine::Routine SceneController::forgetRoutine(std::string sceneName) {
    co_await engine::endOfFrame();
    asyncOperations.erase(sceneName);
}

void SceneController::UnloadAllScenes(const std::vector<std::string>& exceptions) {
    startRoutine(unloadRoutine(exceptions));
    if (sweepEvery == 0) {
        const int mb = engine().device().graphicsMemoryMB;
        // Less graphics memory means more frequent sweeps: 800 MB gives every 10th call, exactly
        // 900 also 10, and 512 or less every call.
        sweepEvery = mb > 900 ? 15 : mb > 750 ? 10 : mb > 512 ? 5 : 1;
    }
    if (++unloadCount >= sweepEvery) {
        unloadCount = 0;
        if (ZELUtil* util = ZELUtil::getInstance()) {
            // The scenes are still open here, since unloadRoutine waits for the end of the frame,
            // so the sweep comes two seconds later. The lambda captures nothing and looks the
            // engine up again, as both controller and engine may be gone by then.
            util->invokeLater([] {
                ++assetSweeps;
                if (auto* e = engine::Engine::currentOrNull()) {
                    e->unloadUnusedAssets();
                    e->collectGarbage();
                }
            }, 2.0f);
        }
    }
}

// Closes every scene except those with the outdoor prefix, the persistent ones and the given
// exceptions. Without settings the persistent check drops out.
engine::Routine SceneController::unloadRoutine(std::vector<std::string> exceptions) {
    co_await engine::endOfFrame();
    auto& scenes = engine().scenes();
    const auto s = activeSettings();
    std::vector<std::string> closing;
    for (int i = 0; i < scenes.sceneCount(); ++i) {
        const std::string& name = scenes.sceneAt(i)->name();
        if (name.starts_with(OUTDOOR_PREFIX)) continue;
        if (s && std::find(s->persistentScenes.begin(), s->persistentScenes.end(), name) != s->persistentScenes.end())
            continue;
        if (std::find(exceptions.begin(), exceptions.end(), name) != exceptions.end()) continue;
        // Names are copied first and unloaded after the loop, so that unloading cannot shift the
        // indices being walked.
        closing.push_back(name);
    }
    for (const std::string& name : closing) scenes.unloadSceneAsync(name);
}

} // namespace game
