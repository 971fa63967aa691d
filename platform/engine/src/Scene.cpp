/*
 * Loads, switches and unloads scenes, built either by registered functions or by sources such as a
 * folder of JSON files. Requests become SceneOperation entries in pending_, worked off in order by
 * processPending, except that loadScene runs at once when outside a frame with no build under way.
 * finishLoad prepares the new scene, destroys the old ones if the mode is Single, builds into a
 * new Scene and tells the listeners; preparing first lets a broken file fail while the old scenes
 * still stand. The persistent scene sits outside scenes_ and is emptied only in shutdown.
 */
#include "engine/Scene.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

// ---- JSON scenes

bool buildSceneFromJson(const nlohmann::json& d, Scene& scene, Engine& engine) {
    if (!d.is_object() || !d.contains("objects") || !d["objects"].is_array()) {
        Log::warningf("Scene {} is malformed: an object with an \"objects\" list expected", scene.name());
        return false;
    }
    // An empty list is a valid empty scene; without this exit, the empty result of buildAll would
    // count as failure.
    if (d["objects"].empty()) return true;
    // Objects naming a template are laid over it by the tree builder, as templates nested in templates are.
    return !engine.buildAll(d["objects"], scene.name()).empty();
}

namespace {
// The name is joined to the folder path, so separators, colons, NUL and the dot names are refused
// to keep the file within that folder.
bool safeSceneName(std::string_view name) {
    if (name.empty() || name.size() > 200) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0' || c == ':') return false;
    return name != "." && name != "..";
}
} // namespace

bool JsonSceneFolder::has(std::string_view name) const {
    if (!safeSceneName(name)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(folder_) / (std::string(name) + ".json"), ec);
}

std::vector<std::string> JsonSceneFolder::names() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(folder_, ec))
        if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

namespace {
nlohmann::json readJsonFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions off, bad text gives a discarded value; a file that cannot be opened reads as
    // empty text and ends the same way.
    return nlohmann::json::parse(ss.str(), nullptr, false);
}
} // namespace

bool JsonSceneFolder::prepare(std::string_view name) {
    // Cleared first and set again only at the end, so after a failure build does not take stale
    // data for this scene.
    preparedName_.clear();
    if (!has(name)) return false;
    auto j = readJsonFile(std::filesystem::path(folder_) / (std::string(name) + ".json"));
    if (j.is_discarded()) {
        Log::warningf("Scene {} is not valid JSON", name);
        return false;
    }
    // A variant (a lower-detail copy of a scene) takes the objects of the scene it names, less the top-level
    // objects it lists under "without", plus its own: both stay one scene to edit.
    if (j.is_object() && j.contains("variantOf")) {
        const auto& base = j["variantOf"];
        if (!base.is_string() || base.get_ref<const std::string&>() == name || !has(base.get_ref<const std::string&>())) {
            Log::warningf("Scene {} is malformed: \"variantOf\" names no other scene", name);
            return false;
        }
        auto b = readJsonFile(std::filesystem::path(folder_) / (base.get<std::string>() + ".json"));
        // The base may not be a variant itself, which limits the chain to one step and rules out
        // cycles.
        if (b.is_discarded() || !b.is_object() || b.contains("variantOf") || !b.contains("objects") ||
            !b["objects"].is_array()) {
            Log::warningf("Scene {} is malformed: its base scene {} is not a plain scene", name, base.get<std::string>());
            return false;
        }
        std::vector<std::string> without;
        if (auto w = j.find("without"); w != j.end()) {
            if (!w->is_array()) {
                Log::warningf("Scene {} is malformed: \"without\" is not a list", name);
                return false;
            }
            for (const auto& n : *w)
                if (n.is_string()) without.push_back(n.get<std::string>());
        }
        // Base objects A, B, C with "without" listing B and an own object D give A, C, D, in that
        // order.
        nlohmann::json objects = nlohmann::json::array();
        for (auto& tree : b["objects"])
            if (!tree.is_object() || std::find(without.begin(), without.end(), tree.value("name", std::string())) == without.end())
                objects.push_back(std::move(tree));
        if (auto own = j.find("objects"); own != j.end() && own->is_array())
            for (auto& tree : *own) objects.push_back(std::move(tree));
        // Only the merged list goes on; other top-level keys of the variant are dropped here.
        j = nlohmann::json{{"objects", std::move(objects)}};
    }
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        Log::warningf("Scene {} is malformed: an object with an \"objects\" list expected", name);
        return false;
    }
    std::string why;
    for (auto& tree : j["objects"])
        if (!isValidTree(tree, why)) {
            Log::warningf("Scene {} is malformed: {}", name, why);
            return false;
        }
    prepared_ = std::move(j);
    preparedName_ = std::string(name);
    return true;
}

bool JsonSceneFolder::build(std::string_view name, Scene& scene, Engine& engine) {
    // finishLoad has normally prepared this name already, so the file is not parsed twice; a
    // direct call prepares it here.
    if (preparedName_ != name && !prepare(name)) return false;
    // The parsed tree serves one build; the next load reads the file again and sees any edits.
    preparedName_.clear();
    return buildSceneFromJson(prepared_, scene, engine);
}

// ---- SceneManager

SceneManager::SceneManager(Engine& engine) : engine_(engine) {
    persistent_ = std::make_unique<Scene>();
    persistent_->name_ = "DontDestroyOnLoad";
    persistent_->handle_ = -1;
    persistent_->loaded_ = true;
    auto first = std::make_unique<Scene>();
    first->name_ = "Untitled";
    first->handle_ = nextHandle_++;
    first->loaded_ = true;
    active_ = first.get();
    scenes_.push_back(std::move(first));
}

SceneManager::~SceneManager() { shutdown(); }

// May run more than once, as the destructor calls it again; by then the lists are already empty.
// Queued operations are dropped without being marked done.
void SceneManager::shutdown() {
    pending_.clear();
    while (!scenes_.empty()) {
        destroyScene(*scenes_.back());
        scenes_.pop_back();
    }
    active_ = nullptr;
    if (persistent_) destroyScene(*persistent_);
}

void SceneManager::registerScene(std::string name, std::function<void(Scene&)> builder) {
    for (auto& b : builders_)
        if (b.name == name) {
            b.build = std::move(builder);
            return;
        }
    builders_.push_back({std::move(name), std::move(builder)});
}

void SceneManager::addSource(std::unique_ptr<SceneSource> source) { sources_.push_back(std::move(source)); }

bool SceneManager::canLoad(std::string_view name) const {
    for (auto& b : builders_)
        if (b.name == name) return true;
    for (auto& s : sources_)
        if (s->has(name)) return true;
    return false;
}

std::vector<std::string> SceneManager::registeredNames() const {
    std::vector<std::string> out;
    for (auto& b : builders_) out.push_back(b.name);
    for (auto& s : sources_)
        for (auto& n : s->names())
            if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    return out;
}

bool SceneManager::loadScene(std::string_view name, LoadSceneMode mode) {
    if (engine_.shuttingDown_) return false;
    if (!canLoad(name)) {
        Log::errorf("Scene '{}' couldn't be loaded because it has not been registered", name);
        return false;
    }
    auto op = std::make_shared<SceneOperation>();
    op->name_ = std::string(name);
    op->mode_ = mode;
    // During a frame or a running build the load waits for processPending, since a Single load
    // could destroy scenes whose code is still running. True then means queued, not built.
    if (!engine_.inFrame() && building_ == 0) {
        finishLoad(*op);
        return true;
    }
    pending_.push_back(std::move(op));
    return true;
}

std::shared_ptr<SceneOperation> SceneManager::loadSceneAsync(std::string_view name, LoadSceneMode mode, bool lowPriority) {
    if (engine_.shuttingDown_) return nullptr;
    if (!canLoad(name)) {
        Log::errorf("Scene '{}' couldn't be loaded because it has not been registered", name);
        return nullptr;
    }
    auto op = std::make_shared<SceneOperation>();
    op->name_ = std::string(name);
    op->mode_ = mode;
    op->lowPriority_ = lowPriority;
    // These counts must match total in processPending, which works out the progress from them.
    op->framesLeft_ = lowPriority ? 4 : 1;
    pending_.push_back(op);
    return op;
}

std::shared_ptr<SceneOperation> SceneManager::unloadSceneAsync(std::string_view name) {
    Scene* s = getScene(name);
    if (!s) {
        Log::warningf("Scene to unload is not loaded: {}", name);
        return nullptr;
    }
    // Checked again in finishUnload, because operations queued earlier can change the number of
    // scenes by then.
    if (scenes_.size() == 1) {
        Log::warning("Unloading the last loaded scene is not supported");
        return nullptr;
    }
    auto op = std::make_shared<SceneOperation>();
    op->name_ = std::string(name);
    op->unload_ = true;
    op->progress_ = 0;
    pending_.push_back(op);
    return op;
}

bool SceneManager::setActiveScene(Scene* scene) {
    if (!scene || !scene->loaded_ || scene == persistent_.get()) return false;
    for (auto& s : scenes_)
        if (s.get() == scene) {
            active_ = scene;
            return true;
        }
    return false;
}

Scene* SceneManager::getScene(std::string_view name) const {
    for (auto& s : scenes_)
        if (s->name_ == name && s->loaded_) return s.get();
    return nullptr;
}

Scene* SceneManager::sceneAt(int index) const {
    return index >= 0 && index < int(scenes_.size()) ? scenes_[index].get() : nullptr;
}

// An operation leaves pending_ before it is finished, so a scene being built no longer counts as
// loading.
bool SceneManager::isLoading(std::string_view name) const {
    for (auto& op : pending_)
        if (!op->unload_ && op->name_ == name) return true;
    return false;
}

std::vector<std::string> SceneManager::loadingScenes() const {
    std::vector<std::string> out;
    for (auto& op : pending_)
        if (!op->unload_) out.push_back(op->name_);
    return out;
}

void SceneManager::dontDestroyOnLoad(GameObject& object) {
    if (object.transform().parent()) {
        Log::warning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
        return;
    }
    if (object.scene_ == persistent_.get()) return;
    if (object.scene_) std::erase(object.scene_->roots_, &object);
    persistent_->roots_.push_back(&object);
    Scene* p = persistent_.get();
    // Only the root is listed in roots_, but every object in its tree carries a scene_ pointer and
    // must be switched.
    object.forEachInTree([p](GameObject& o) { o.scene_ = p; });
}

int SceneManager::addLoadedListener(LoadedListener listener) {
    int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void SceneManager::removeLoadedListener(int id) {
    std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
}

void SceneManager::processPending() {
    // In order; a load still counting down holds back the ones after it.
    while (!pending_.empty()) {
        auto op = pending_.front();
        if (op->framesLeft_ > 0) {
            int total = op->lowPriority_ ? 4 : 1;
            --op->framesLeft_;
            // A low-priority load shows 0.18, 0.36, 0.54 and 0.72 over four calls, a normal one
            // 0.45; the call after that finishes it and sets 1.
            op->progress_ = 0.9f * float(total - op->framesLeft_) / float(total + 1);
            break;
        }
        // Removed before it runs, as the build or a listener may queue more operations. op holds
        // its own reference, so the operation outlives the removal.
        pending_.erase(pending_.begin());
        if (op->unload_) finishUnload(*op);
        else finishLoad(*op);
    }
}

bool SceneManager::buildInto(std::string_view name, Scene& scene) {
    Scene* before = active_;
    active_ = &scene;   // new objects land in the scene being built
    // Counts nested builds and counts back down on any exit; loadScene queues while it is above 0.
    struct Building { int& depth; ~Building() { --depth; } } building{++building_};
    bool ok = false;
    for (auto& b : builders_)
        if (b.name == name) {
            try {
                b.build(scene);
                ok = true;
            } catch (const std::exception& e) {
                Log::errorf("Scene {} failed to build: {}", name, e.what());
            }
            break;
        }
    // Also reached when a builder threw, so a source with the same name still gets a try.
    if (!ok)
        for (auto& s : sources_)
            if (s->has(name)) {
                ok = s->build(name, scene, engine_);
                break;
            }
    active_ = before;
    return ok;
}

bool SceneManager::prepare(std::string_view name) {
    for (auto& b : builders_)
        if (b.name == name) return true;
    for (auto& s : sources_)
        if (s->has(name)) return s->prepare(name);
    return false;
}

void SceneManager::finishLoad(SceneOperation& op) {
    if (!prepare(op.name_)) {
        op.failed_ = true;
        op.progress_ = 1;
        op.done_ = true;
        return;
    }
    if (op.mode_ == LoadSceneMode::Single) {
        // Objects that outlive the load hear of it while the scenes still stand ("onSceneReplacing", the next
        // scene's name), so they can take back what they left there.
        std::vector<Ref<GameObject>> keepers;
        // Held as Ref because a handler may destroy another keeper during the broadcast; the
        // pointer is checked before each call.
        for (GameObject* root : persistent_->rootObjects()) keepers.emplace_back(root);
        for (auto& keeper : keepers)
            if (GameObject* o = keeper.get()) o->broadcastMessage("onSceneReplacing", std::any(std::string(op.name_)));
        while (!scenes_.empty()) {
            destroyScene(*scenes_.back());
            scenes_.pop_back();
        }
        active_ = nullptr;
    }
    auto scene = std::make_unique<Scene>();
    scene->name_ = op.name_;
    scene->handle_ = nextHandle_++;
    Scene& s = *scene;
    scenes_.push_back(std::move(scene));
    // Null here after a Single load has cleared the scenes; an additive load leaves the active
    // scene as it was.
    if (!active_) active_ = &s;
    bool ok = buildInto(op.name_, s);
    // Set even when the build failed: the scene stays in the list with whatever was built, and
    // op.failed_ carries the result.
    s.loaded_ = true;
    op.failed_ = !ok;
    op.progress_ = 1;
    op.done_ = true;
    // A copy, so listeners can add or remove listeners while being called; one removed meanwhile
    // still gets this call.
    auto listeners = listeners_;
    for (auto& [id, l] : listeners) {
        try {
            l(s, op.mode_);
        } catch (const std::exception& e) {
            Log::errorf("Scene-loaded listener failed: {}", e.what());
        }
    }
}

void SceneManager::finishUnload(SceneOperation& op) {
    for (size_t i = 0; i < scenes_.size(); ++i) {
        if (scenes_[i]->name_ != op.name_ || !scenes_[i]->loaded_) continue;
        if (scenes_.size() == 1) break;   // never the last one
        Scene* s = scenes_[i].get();
        destroyScene(*s);
        scenes_.erase(scenes_.begin() + long(i));
        // After the erase, front is a scene that remains; s is only compared here, not read
        // through.
        if (active_ == s) active_ = scenes_.front().get();
        break;
    }
    op.progress_ = 1;
    op.done_ = true;
}

void SceneManager::destroyScene(Scene& scene) {
    // Marked first so getScene stops finding the scene while its objects are destroyed. The loop
    // below ends only if destroyImmediate takes each root out of roots_, so that has to stay true.
    scene.loaded_ = false;
    while (!scene.roots_.empty()) engine_.destroyImmediate(scene.roots_.back());
}

} // namespace engine
