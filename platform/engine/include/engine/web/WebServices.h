#pragma once

#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/web/AssetBundle.h"
#include "engine/web/BundleCache.h"
#include "engine/web/WebRequest.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct WebServicesOptions {
    WebClientOptions web;
    std::filesystem::path cacheFolder;   // where the bundle cache keeps its files
};

// The loaded bundles whose scenes the scene manager may load by name.
class BundleSceneList {
public:
    void add(const std::shared_ptr<AssetBundle>& bundle);
    void remove(const AssetBundle& bundle);
    // The newest loaded bundle holding a scene of that name.
    std::shared_ptr<AssetBundle> find(std::string_view sceneName) const;
    std::vector<std::shared_ptr<AssetBundle>> bundles() const;
    void clear() { bundles_.clear(); }

private:
    std::vector<std::weak_ptr<AssetBundle>> bundles_;
};

// A scene source over the scenes of loaded bundles: a scene held by a bundle loads by name once the bundle is
// loaded, and no longer once it is unloaded.
class BundleSceneSource : public SceneSource {
public:
    explicit BundleSceneSource(std::shared_ptr<BundleSceneList> list) : list_(std::move(list)) {}
    bool has(std::string_view name) const override;
    std::vector<std::string> names() const override;
    bool prepare(std::string_view name) override;
    bool build(std::string_view name, Scene& scene, Engine& engine) override;

private:
    std::shared_ptr<BundleSceneList> list_;
    std::string preparedName_;
    nlohmann::json prepared_;
};

// Web requests and the bundle cache plugged into an engine: both are polled at the start of every frame,
// and every bundle the cache hands out serves its scenes to the scene manager until it is unloaded.
// Make it after the engine and drop it before.
class WebServices {
public:
    WebServices(Engine& engine, WebServicesOptions options);
    ~WebServices();
    WebServices(const WebServices&) = delete;
    WebServices& operator=(const WebServices&) = delete;

    // The one most recently made and still alive.
    static WebServices& current();
    static WebServices* currentOrNull();

    WebClient& web() { return web_; }
    BundleCache& cache() { return cache_; }
    Engine& engine() { return engine_; }

    std::shared_ptr<WebRequest> get(std::string url) { return web_.get(std::move(url)); }
    std::shared_ptr<WebRequest> getTexture(std::string url) { return web_.getTexture(std::move(url)); }
    std::shared_ptr<BundleRequest> requestBundle(std::string url, std::uint32_t version, std::uint32_t crc) {
        return cache_.request(std::move(url), version, crc);
    }

    // Bundles made elsewhere (from memory) can serve their scenes too.
    void addSceneBundle(const std::shared_ptr<AssetBundle>& bundle);
    const std::shared_ptr<BundleSceneList>& sceneBundles() const { return scenes_; }

    // Polls the requests and the cache; the frame hook calls it.
    void poll();

private:
    Engine& engine_;
    WebClient web_;
    BundleCache cache_;
    std::shared_ptr<BundleSceneList> scenes_ = std::make_shared<BundleSceneList>();
    FrameHookId hook_;
    WebServices* previous_ = nullptr;
};

// A bundle's template asset as an engine template (checked like any object tree); none, with the reason, when
// the asset is no template or its tree is malformed.
std::shared_ptr<const Template> templateFromAsset(const BundleAsset& asset, std::string* error = nullptr);

// Registers every template of a bundle with the resources under its asset name, and takes them out again
// when the bundle is unloaded. Registered templates win over the resource folders. Returns how many.
int registerBundleTemplates(Resources& resources, AssetBundle& bundle);

} // namespace engine
