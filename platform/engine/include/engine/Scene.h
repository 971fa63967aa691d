#pragma once

#include "engine/AsyncOperation.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;
class GameObject;

enum class LoadSceneMode { Single, Additive };

// A loaded (or loading) scene: it owns its root objects and, through them, their trees.
class Scene {
public:
    const std::string& name() const { return name_; }
    int handle() const { return handle_; }
    bool isLoaded() const { return loaded_; }
    // The roots in order (a copy: destroying while walking it is safe).
    std::vector<GameObject*> rootObjects() const { return roots_; }
    int rootCount() const { return int(roots_.size()); }

private:
    friend class SceneManager;
    friend class Engine;
    friend class GameObject;
    friend class Transform;
    std::string name_;
    int handle_ = 0;
    bool loaded_ = false;
    std::vector<GameObject*> roots_;
};

// Where scenes come from. Code builders and the JSON folder are built in; asset bundles add their own.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual bool has(std::string_view name) const = 0;
    virtual std::vector<std::string> names() const = 0;
    // Checked before anything is unloaded: false leaves the loaded scenes as they are.
    virtual bool prepare(std::string_view name) { return true; }
    // Fills `scene` (empty, already the target of new objects). False when it cannot.
    virtual bool build(std::string_view name, Scene& scene, Engine& engine) = 0;
};

// Scene files content/scenes/<name>.json: {"objects": [<object tree>, ...]} (object trees as templates).
class JsonSceneFolder : public SceneSource {
public:
    explicit JsonSceneFolder(std::string folder) : folder_(std::move(folder)) {}
    bool has(std::string_view name) const override;
    std::vector<std::string> names() const override;
    bool prepare(std::string_view name) override;
    bool build(std::string_view name, Scene& scene, Engine& engine) override;

private:
    std::string folder_;
    std::string preparedName_;
    nlohmann::json prepared_;
};

// Builds a scene from its JSON description ({"objects": [...]}); false, with a warning, when malformed. An
// object {"template": "<path>", ...} places that template, the entry's other keys laid over its tree.
bool buildSceneFromJson(const nlohmann::json& description, Scene& scene, Engine& engine);

// The progress of a scene load or unload.
class SceneOperation : public AsyncOperation {
public:
    bool isDone() const override { return done_; }
    float progress() const override { return progress_; }
    const std::string& sceneName() const { return name_; }
    bool lowPriority() const { return lowPriority_; }
    bool failed() const { return failed_; }

private:
    friend class SceneManager;
    std::string name_;
    LoadSceneMode mode_ = LoadSceneMode::Single;
    bool unload_ = false;
    bool lowPriority_ = false;
    bool done_ = false;
    bool failed_ = false;
    float progress_ = 0;
    int framesLeft_ = 0;
};

class SceneManager {
public:
    // The file-name ending of scene files (and of scene paths inside asset bundles).
    static constexpr std::string_view SCENE_FILE_EXTENSION = ".json";

    explicit SceneManager(Engine& engine);
    ~SceneManager();

    // Registry.
    void registerScene(std::string name, std::function<void(Scene&)> builder);
    void addSource(std::unique_ptr<SceneSource> source);
    void addSceneFolder(std::string folder) { addSource(std::make_unique<JsonSceneFolder>(std::move(folder))); }
    bool canLoad(std::string_view name) const;
    // Code builders in registration order, then each source's names.
    std::vector<std::string> registeredNames() const;

    // Loads at the end of the current frame (at once outside a frame and outside another scene's build, whose
    // objects a load in its midst would pull down while they wake). False for an unknown scene.
    bool loadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads over the next frames (a low-priority load takes longer); the scene arrives in the frame's
    // scene-change phase. Null for an unknown scene (an error is logged).
    std::shared_ptr<SceneOperation> loadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single,
                                                   bool lowPriority = false);
    // Unloads at the end of the frame; null when no such scene is loaded or it is the last one.
    std::shared_ptr<SceneOperation> unloadSceneAsync(std::string_view name);

    // Queries.
    Scene* activeScene() const { return active_; }
    bool setActiveScene(Scene* scene);
    Scene* getScene(std::string_view name) const;   // a loaded scene
    int sceneCount() const { return int(scenes_.size()); }
    Scene* sceneAt(int index) const;                 // loaded scenes, in load order
    bool isLoaded(std::string_view name) const { return getScene(name) != nullptr; }
    bool isLoading(std::string_view name) const;
    std::vector<std::string> loadingScenes() const;
    // Holds the objects that survive scene loads; not counted among the loaded scenes.
    Scene& persistentScene() { return *persistent_; }
    void dontDestroyOnLoad(GameObject& object);

    // After a scene has loaded and its objects are awake.
    using LoadedListener = std::function<void(Scene&, LoadSceneMode)>;
    int addLoadedListener(LoadedListener listener);
    void removeLoadedListener(int id);

    // The frame's scene-change phase.
    void processPending();
    // Destroys every scene, the persistent one included (the engine's end).
    void shutdown();

private:
    struct Builder { std::string name; std::function<void(Scene&)> build; };
    bool prepare(std::string_view name);
    bool buildInto(std::string_view name, Scene& scene);
    void finishLoad(SceneOperation& op);
    void finishUnload(SceneOperation& op);
    void destroyScene(Scene& scene);

    Engine& engine_;
    std::vector<Builder> builders_;
    std::vector<std::unique_ptr<SceneSource>> sources_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* active_ = nullptr;
    std::vector<std::shared_ptr<SceneOperation>> pending_;
    std::vector<std::pair<int, LoadedListener>> listeners_;
    int nextListener_ = 1;
    int nextHandle_ = 1;
    int building_ = 0;   // scene builds under way (a load asked for in one waits for the frame's end)
};

} // namespace engine
