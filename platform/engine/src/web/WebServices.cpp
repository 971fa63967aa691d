/*
 * Ties the web client and the bundle cache to the engine: a frame hook polls both, and each bundle
 * the cache loads joins a list that a scene source searches. The list is shared by the services,
 * the cache listener and the source, which stays with the engine after the services end. Scene and
 * template JSON from bundles is checked in full before it is used. Templates can also be
 * registered with the engine's resources, where they stay until their bundle is unloaded.
 */
#include "engine/web/WebServices.h"

#include "engine/Log.h"

#include <algorithm>
#include <cassert>

namespace engine {

namespace {
// One per thread; each instance remembers the one before it, so nested instances work like a
// stack.
thread_local WebServices* current_ = nullptr;

// Scene files of bundles are downloaded content: checked whole before anything is unloaded for them.
std::optional<nlohmann::json> parseScene(std::string_view name, std::string_view text) {
    // Parsing is told not to throw; broken text comes back as a discarded value instead.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        Log::warningf("Scene {} is not valid JSON", name);
        return std::nullopt;
    }
    // The order matters: looking up a key on this non-const value would insert a missing one, so
    // contains is asked first.
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        Log::warningf("Scene {} is malformed: an object with an \"objects\" list expected", name);
        return std::nullopt;
    }
    std::string why;
    for (const auto& tree : j["objects"]) {
        if (!isValidTree(tree, why)) {
            Log::warningf("Scene {} is malformed: {}", name, why);
            return std::nullopt;
        }
    }
    return j;
}
} // namespace

// ---- BundleSceneList

void BundleSceneList::add(const std::shared_ptr<AssetBundle>& bundle) {
    if (!bundle) return;
    // Adding a bundle again moves it to the end, which makes it the newest for find. The list
    // holds weak pointers, so it keeps no bundle alive, and expired entries are swept out here.
    std::erase_if(bundles_, [&](const std::weak_ptr<AssetBundle>& w) {
        auto b = w.lock();
        return !b || b == bundle;
    });
    bundles_.push_back(bundle);
}

void BundleSceneList::remove(const AssetBundle& bundle) {
    std::erase_if(bundles_, [&](const std::weak_ptr<AssetBundle>& w) {
        auto b = w.lock();
        return !b || b.get() == &bundle;
    });
}

std::shared_ptr<AssetBundle> BundleSceneList::find(std::string_view sceneName) const {
    // Searched from the newest: if bundles A and then B both hold a scene of this name, B's is
    // used.
    for (auto it = bundles_.rbegin(); it != bundles_.rend(); ++it) {
        auto b = it->lock();
        if (b && b->isLoaded() && b->kindOf(sceneName) == BundleAssetKind::Scene) return b;
    }
    return nullptr;
}

std::vector<std::shared_ptr<AssetBundle>> BundleSceneList::bundles() const {
    std::vector<std::shared_ptr<AssetBundle>> out;
    for (const auto& w : bundles_) {
        if (auto b = w.lock(); b && b->isLoaded()) out.push_back(b);
    }
    return out;
}

// ---- BundleSceneSource

bool BundleSceneSource::has(std::string_view name) const { return list_->find(name) != nullptr; }

std::vector<std::string> BundleSceneSource::names() const {
    std::vector<std::string> out;
    for (const auto& b : list_->bundles()) {
        for (auto& n : b->assetNames(BundleAssetKind::Scene)) {
            // A scene found in several bundles is listed once.
            if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(std::move(n));
        }
    }
    return out;
}

bool BundleSceneSource::prepare(std::string_view name) {
    // Cleared first, so that a failed prepare cannot leave an earlier scene to be built in its
    // place.
    preparedName_.clear();
    auto bundle = list_->find(name);
    if (!bundle) return false;
    auto text = bundle->sceneText(name);
    if (!text) {
        Log::warningf("Scene {} could not be read from bundle {}", name, bundle->name());
        return false;
    }
    auto j = parseScene(name, *text);
    if (!j) return false;
    prepared_ = std::move(*j);
    preparedName_ = std::string(name);
    return true;
}

// Uses the tree that prepare left if the name matches, otherwise prepares now. The name is cleared
// before building, so a prepared tree serves one build and the next reads the bundles afresh.
bool BundleSceneSource::build(std::string_view name, Scene& scene, Engine& engine) {
    if (preparedName_ != name && !prepare(name)) return false;
    preparedName_.clear();
    return buildSceneFromJson(prepared_, scene, engine);
}

// ---- WebServices

WebServices::WebServices(Engine& engine, WebServicesOptions options)
    : engine_(engine), web_(std::move(options.web)), cache_(web_, options.cacheFolder) {
    // Only options.web was moved from, so the folder can still be named here.
    if (!cache_.isReady()) Log::warningf("Bundle cache unavailable in {}", options.cacheFolder.string());
    engine_.scenes().addSource(std::make_unique<BundleSceneSource>(scenes_));
    cache_.setLoadedListener([list = scenes_](const std::shared_ptr<AssetBundle>& bundle) {
        list->add(bundle);
    });
    hook_ = engine_.addFrameHook(FramePhase::BeforeInput, [this] { poll(); });
    previous_ = current_;
    current_ = this;
}

WebServices::~WebServices() {
    // The hook calls poll on this object, so it has to go before the members do.
    engine_.removeFrameHook(hook_);
    scenes_->clear();   // the engine keeps the source; it serves nothing from now on
    // If a newer instance is current, it stays so. Instances ended in reverse order hand the place
    // back one by one.
    if (current_ == this) current_ = previous_;
}

WebServices& WebServices::current() {
    assert(current_ && "no WebServices alive");
    return *current_;
}

WebServices* WebServices::currentOrNull() { return current_; }

void WebServices::addSceneBundle(const std::shared_ptr<AssetBundle>& bundle) { scenes_->add(bundle); }

void WebServices::poll() {
    // The client goes first, so a download that ends in this frame is turned into a bundle in the
    // same frame. One that the cache starts gets its first curl work in the next.
    web_.poll();
    cache_.poll();
}

// ---- templates

std::shared_ptr<const Template> templateFromAsset(const BundleAsset& asset, std::string* error) {
    auto fail = [&](std::string why) -> std::shared_ptr<const Template> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (asset.kind() != BundleAssetKind::Template) return fail(asset.name() + " is not a template");
    // Tested before the text is read, as an unloaded asset no longer serves.
    if (asset.released()) return fail(asset.name() + " was unloaded");
    auto tree = nlohmann::json::parse(asset.text(), nullptr, false);
    if (tree.is_discarded()) return fail("Template " + asset.name() + " is not valid JSON");
    std::string why;
    if (!isValidTree(tree, why)) return fail("Template " + asset.name() + " is malformed: " + why);
    return std::make_shared<const Template>(Template{asset.name(), std::move(tree)});
}

int registerBundleTemplates(Resources& resources, AssetBundle& bundle) {
    std::vector<std::string> registered;
    for (const auto& name : bundle.assetNames(BundleAssetKind::Template)) {
        auto asset = bundle.loadAsset(name);
        if (asset && resources.registerTemplateText(name, asset->text())) registered.push_back(name);
    }
    // Only names that were accepted here are remembered, so unloading the bundle leaves a template
    // alone if its registration was refused. The listener copies the names but refers to
    // resources, which must therefore outlive the bundle.
    if (!registered.empty()) {
        // The bundle is to be unloaded before its engine ends, as every bundle of a run is.
        bundle.addUnloadListener([&resources, registered](AssetBundle&, bool) {
            for (const auto& name : registered) resources.unregisterTemplate(name);
        });
    }
    return static_cast<int>(registered.size());
}

} // namespace engine
