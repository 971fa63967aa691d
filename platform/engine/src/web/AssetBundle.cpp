/*
 * Serves assets out of a parsed archive, at once or through a work queue that does its loading
 * when run is called. Loaded assets own their bytes, and the bundle keeps weak references to them
 * so that unload can empty those still in use. Once unloaded, archive_ is empty and lookups find
 * nothing, while the name, version, checksum and dependencies copied at construction remain.
 */
#include "engine/web/AssetBundle.h"

#include <algorithm>

namespace engine {

BundleAsset::BundleAsset(std::string name, BundleAssetKind kind, std::string path, std::vector<std::uint8_t> data)
    : name_(std::move(name)), kind_(kind), path_(std::move(path)), data_(std::move(data)) {}

const std::shared_ptr<BundleWorkQueue>& BundleWorkQueue::shared() {
    static const std::shared_ptr<BundleWorkQueue> queue = std::make_shared<BundleWorkQueue>();
    return queue;
}

// The batch is moved out first, so work that lands in pending_ during the loop waits for the next
// run and does not disturb the iteration.
void BundleWorkQueue::run() {
    auto batch = std::move(pending_);
    pending_.clear();
    for (auto& work : batch) work();
}

// Members are initialised in declaration order, so archive_ must stay declared after name_, crc_
// and dependencies_, which read the argument before it is moved. A null queue selects the shared
// one.
AssetBundle::AssetBundle(BundleArchive archive, std::uint32_t version, std::shared_ptr<BundleWorkQueue> queue)
    : name_(archive.name()),
      version_(version),
      crc_(archive.crc()),
      dependencies_(archive.dependencies()),
      archive_(std::move(archive)),
      queue_(queue ? std::move(queue) : BundleWorkQueue::shared()) {}

// Shared ownership is required: without it weak_from_this in loadAssetAsync would be empty and
// those requests would end with "bundle is gone".
std::shared_ptr<AssetBundle> AssetBundle::create(BundleArchive archive, std::uint32_t version,
                                                 std::shared_ptr<BundleWorkQueue> queue) {
    return std::make_shared<AssetBundle>(std::move(archive), version, std::move(queue));
}

bool AssetBundle::contains(std::string_view assetName) const {
    return archive_ && archive_->find(assetName) != nullptr;
}

std::vector<std::string> AssetBundle::assetNames(std::optional<BundleAssetKind> kind) const {
    std::vector<std::string> out;
    if (!archive_) return out;
    for (const auto& a : archive_->assets()) {
        if (!kind || a.kind == *kind) out.push_back(a.name);
    }
    return out;
}

std::optional<BundleAssetKind> AssetBundle::kindOf(std::string_view assetName) const {
    if (!archive_) return std::nullopt;
    const auto* info = archive_->find(assetName);
    if (!info) return std::nullopt;
    return info->kind;
}

// Two loads of one name give two separate objects. A texture that fails to decode yields null and
// is not recorded in taken_.
std::shared_ptr<const BundleAsset> AssetBundle::loadAsset(std::string_view assetName, std::string* error) {
    if (!archive_) {
        if (error) *error = "bundle " + name_ + " is unloaded";
        return nullptr;
    }
    const auto* info = archive_->find(assetName);
    if (!info) {
        if (error) *error = "bundle " + name_ + " has no asset " + std::string(assetName);
        return nullptr;
    }
    auto data = archive_->read(*info, error);
    if (!data) return nullptr;
    auto asset = std::make_shared<BundleAsset>(info->name, info->kind, info->path, std::move(*data));
    if (info->kind == BundleAssetKind::Texture) {
        asset->texture_ = decodePng(asset->data_, error);
        if (!asset->texture_) return nullptr;
    }
    // Dropping dead references here keeps taken_ from growing with repeated loads.
    std::erase_if(taken_, [](const std::weak_ptr<BundleAsset>& w) { return w.expired(); });
    taken_.push_back(asset);
    return asset;
}

std::shared_ptr<AssetLoadRequest> AssetBundle::loadAssetAsync(std::string_view assetName) {
    auto request = std::make_shared<AssetLoadRequest>();
    std::weak_ptr<AssetBundle> self = weak_from_this();
    // The name is copied because the caller's view may not last until the queue runs. The weak
    // reference lets the bundle die while a request waits, and done_ is set last on either
    // outcome.
    queue_->post([self, request, name = std::string(assetName)] {
        if (auto bundle = self.lock()) {
            request->asset_ = bundle->loadAsset(name, &request->error_);
        } else {
            request->error_ = "bundle is gone";
        }
        request->done_ = true;
    });
    return request;
}

std::vector<std::string> AssetBundle::getAllScenePaths() const {
    return archive_ ? archive_->scenePaths() : std::vector<std::string>{};
}

std::optional<std::string> AssetBundle::sceneText(std::string_view sceneName) {
    if (kindOf(sceneName) != BundleAssetKind::Scene) return std::nullopt;
    auto asset = loadAsset(sceneName);
    if (!asset) return std::nullopt;
    return std::string(asset->text());
}

// A second call does nothing, so assets left alone by unload(false) cannot be emptied by a later
// unload(true).
void AssetBundle::unload(bool withTakenObjects) {
    if (!archive_) return;
    archive_.reset();
    if (withTakenObjects) {
        for (auto& w : taken_) {
            if (auto asset = w.lock()) {
                asset->data_.clear();
                asset->data_.shrink_to_fit();
                asset->texture_.reset();
                asset->released_ = true;
            }
        }
    }
    taken_.clear();
    // Listeners may remove themselves while told.
    auto listeners = listeners_;
    for (auto& [id, listener] : listeners) listener(*this, withTakenObjects);
}

int AssetBundle::addUnloadListener(UnloadListener listener) {
    listeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void AssetBundle::removeUnloadListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

} // namespace engine
