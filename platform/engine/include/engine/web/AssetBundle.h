#pragma once

#include "engine/AsyncOperation.h"
#include "engine/web/BundleArchive.h"
#include "engine/web/Png.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// An asset taken from a loaded bundle. It stays usable after a plain unload of its bundle;
// an unload together with the objects taken empties it (released() turns true).
class BundleAsset {
public:
    BundleAsset(std::string name, BundleAssetKind kind, std::string path, std::vector<std::uint8_t> data);

    const std::string& name() const { return name_; }
    BundleAssetKind kind() const { return kind_; }
    const std::string& path() const { return path_; }
    const std::vector<std::uint8_t>& bytes() const { return data_; }
    std::string_view text() const { return {reinterpret_cast<const char*>(data_.data()), data_.size()}; }
    // Textures only: the decoded picture.
    const std::optional<TextureData>& texture() const { return texture_; }
    bool released() const { return released_; }

private:
    friend class AssetBundle;
    std::string name_;
    BundleAssetKind kind_;
    std::string path_;
    std::vector<std::uint8_t> data_;
    std::optional<TextureData> texture_;
    bool released_ = false;
};

// Work that finishes on a later frame (asynchronous asset loads). The bundle cache runs it from poll().
class BundleWorkQueue {
public:
    // The queue of bundles made without one of their own; every bundle cache runs it too.
    static const std::shared_ptr<BundleWorkQueue>& shared();

    void post(std::function<void()> work) { pending_.push_back(std::move(work)); }
    // Runs what was posted before this call; work posted meanwhile waits for the next run.
    void run();
    bool empty() const { return pending_.empty(); }

private:
    std::vector<std::function<void()>> pending_;
};

// An asynchronous load of one asset: the slot the caller keeps and awaits.
class AssetLoadRequest final : public AsyncOperation {
public:
    bool isDone() const override { return done_; }
    // None when the asset is missing, damaged, or its bundle was unloaded first.
    const std::shared_ptr<const BundleAsset>& asset() const { return asset_; }
    const std::string& error() const { return error_; }

private:
    friend class AssetBundle;
    bool done_ = false;
    std::shared_ptr<const BundleAsset> asset_;
    std::string error_;
};

// A bundle loaded from the cache or from memory. Owns the archive until it is unloaded.
class AssetBundle : public std::enable_shared_from_this<AssetBundle> {
public:
    using UnloadListener = std::function<void(AssetBundle& bundle, bool withTakenObjects)>;

    // Without a queue, asynchronous loads go to the shared queue.
    AssetBundle(BundleArchive archive, std::uint32_t version, std::shared_ptr<BundleWorkQueue> queue);
    static std::shared_ptr<AssetBundle> create(BundleArchive archive, std::uint32_t version,
                                               std::shared_ptr<BundleWorkQueue> queue);

    const std::string& name() const { return name_; }
    std::uint32_t version() const { return version_; }
    // The checksum of the bundle file as it was served.
    std::uint32_t crc() const { return crc_; }
    bool isLoaded() const { return archive_.has_value(); }
    const std::vector<std::string>& dependencies() const { return dependencies_; }

    bool contains(std::string_view assetName) const;
    // The names of the assets of one kind (all kinds without an argument), in manifest order.
    std::vector<std::string> assetNames(std::optional<BundleAssetKind> kind = std::nullopt) const;
    std::optional<BundleAssetKind> kindOf(std::string_view assetName) const;

    // None when the bundle has no such asset, is unloaded, or the asset's data is damaged.
    std::shared_ptr<const BundleAsset> loadAsset(std::string_view assetName, std::string* error = nullptr);
    // Finishes on the next run of the work queue (the cache's poll).
    std::shared_ptr<AssetLoadRequest> loadAssetAsync(std::string_view assetName);

    // The bundle's scene paths ("scenes/OutDoor2.json").
    std::vector<std::string> getAllScenePaths() const;
    // The scene file of a scene held by this bundle, by scene name.
    std::optional<std::string> sceneText(std::string_view sceneName);

    // Releases the archive. With withTakenObjects every asset taken from the bundle is emptied as well,
    // and listeners are told so that objects built from them go too.
    void unload(bool withTakenObjects);
    int addUnloadListener(UnloadListener listener);
    void removeUnloadListener(int id);

private:
    friend class BundleCache;
    std::string name_;
    std::uint32_t version_ = 0;
    std::uint32_t crc_ = 0;
    std::vector<std::string> dependencies_;
    std::optional<BundleArchive> archive_;
    std::shared_ptr<BundleWorkQueue> queue_;
    std::vector<std::weak_ptr<BundleAsset>> taken_;
    std::vector<std::pair<int, UnloadListener>> listeners_;
    int nextListener_ = 1;
};

} // namespace engine
