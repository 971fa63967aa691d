#pragma once

#include "engine/AsyncOperation.h"
#include "engine/Resources.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace game {

// An asynchronous load of one template out of a content bundle.
class BundleAssetLoad : public engine::AsyncOperation {
public:
    // The loaded template once done; none when the load failed.
    virtual std::shared_ptr<const engine::Template> asset() const = 0;
};

// A one-element holder for an asynchronous bundle load (the template lookup may start one into it).
struct AssetLoadSlot {
    std::shared_ptr<BundleAssetLoad> load;
};

// A loaded content bundle as the template lookup sees it.
class LoadedBundle {
public:
    virtual ~LoadedBundle() = default;
    virtual bool contains(std::string_view name) const = 0;
    virtual std::shared_ptr<const engine::Template> loadAsset(std::string_view name) = 0;
    virtual std::shared_ptr<BundleAssetLoad> loadAssetAsync(std::string_view name) = 0;
};

// The table of loaded content bundles by key ("mainbundle", "subbundle", ...); the content downloads
// enter bundles here once loaded and take them out when unloaded.
class LoadedBundles {
public:
    static void set(std::string key, std::shared_ptr<LoadedBundle> bundle);
    static void remove(std::string_view key);
    static LoadedBundle* find(std::string_view key);
    static void clear();

private:
    static std::map<std::string, std::shared_ptr<LoadedBundle>, std::less<>>& table();
};

} // namespace game

namespace engine {
class AssetBundle;
}

namespace game {

// The templates of a loaded engine bundle, for the loaded-bundle table.
class BundleTemplates : public LoadedBundle {
public:
    explicit BundleTemplates(std::shared_ptr<engine::AssetBundle> bundle) : bundle_(std::move(bundle)) {}

    bool contains(std::string_view name) const override;
    // None (with a warning for damaged data) unless the bundle holds a well-formed template of the name.
    std::shared_ptr<const engine::Template> loadAsset(std::string_view name) override;
    std::shared_ptr<BundleAssetLoad> loadAssetAsync(std::string_view name) override;

    const std::shared_ptr<engine::AssetBundle>& bundle() const { return bundle_; }

private:
    std::shared_ptr<engine::AssetBundle> bundle_;
};

} // namespace game
