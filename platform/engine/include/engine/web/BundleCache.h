#pragma once

#include "engine/AsyncOperation.h"
#include "engine/web/AssetBundle.h"
#include "engine/web/WebRequest.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A bundle asked of the cache: served from disk when that version is there, else downloaded.
class BundleRequest final : public AsyncOperation {
public:
    const std::string& url() const { return url_; }
    std::uint32_t version() const { return version_; }
    std::uint32_t expectedCrc() const { return crc_; }

    bool isDone() const override { return result_ != WebResult::InProgress; }
    float progress() const override;
    WebResult result() const { return result_; }
    bool isNetworkError() const { return result_ == WebResult::ConnectionError; }
    bool isHttpError() const { return result_ == WebResult::ProtocolError; }
    bool succeeded() const { return result_ == WebResult::Success; }
    long responseCode() const { return responseCode_; }
    const std::string& error() const { return error_; }
    // The loaded bundle on success, else none.
    const std::shared_ptr<AssetBundle>& bundle() const { return bundle_; }
    bool fromCache() const { return fromCache_; }

private:
    friend class BundleCache;
    std::string url_;
    std::string name_;
    std::uint32_t version_ = 0;
    std::uint32_t crc_ = 0;
    bool compress_ = true;
    std::shared_ptr<WebRequest> download_;
    WebResult result_ = WebResult::InProgress;
    long responseCode_ = 0;
    std::string error_;
    std::shared_ptr<AssetBundle> bundle_;
    bool fromCache_ = false;
};

// The versioned bundle cache on disk: files by name and version, indexed in SQLite.
// File names on disk are generated, never taken from an address.
class BundleCache {
public:
    BundleCache(WebClient& web, std::filesystem::path folder);
    ~BundleCache();
    BundleCache(const BundleCache&) = delete;
    BundleCache& operator=(const BundleCache&) = delete;

    // False when the folder or its index could not be opened; requests then download without storing.
    bool isReady() const { return db_ != nullptr; }
    const std::filesystem::path& folder() const { return folder_; }

    // Whether bundles stored from now on are kept compressed (on by default).
    void setCompression(bool on) { compression_ = on; }
    bool compression() const { return compression_; }

    // crc 0 takes whatever the file's own checksum is; any other value must match it.
    std::shared_ptr<BundleRequest> request(std::string url, std::uint32_t version, std::uint32_t crc);

    bool contains(std::string_view name, std::uint32_t version) const;
    std::vector<std::uint32_t> cachedVersions(std::string_view name) const;
    // Removes every cached version of a file name. True when nothing of it is left.
    bool clearCache(std::string_view name);
    bool clearAll();

    // Told of every bundle a request hands out, from disk or downloaded.
    void setLoadedListener(std::function<void(const std::shared_ptr<AssetBundle>&)> listener) {
        loaded_ = std::move(listener);
    }

    // Moves requests along and runs asynchronous asset loads; once a frame.
    void poll();
    const std::shared_ptr<BundleWorkQueue>& workQueue() const { return queue_; }

private:
    struct Entry {
        std::string file;
        std::uint32_t crc = 0;
    };
    std::optional<Entry> find(std::string_view name, std::uint32_t version) const;
    void serveFromDisk(BundleRequest& r, const Entry& entry);
    void finishDownload(BundleRequest& r);
    bool store(BundleRequest& r, const BundleArchive& archive);
    bool removeFile(const std::string& file);
    void removeOrphans();
    std::string newFileName() const;

    WebClient& web_;
    std::filesystem::path folder_;
    void* db_ = nullptr;
    bool compression_ = true;
    std::shared_ptr<BundleWorkQueue> queue_ = std::make_shared<BundleWorkQueue>();
    std::vector<std::shared_ptr<BundleRequest>> pending_;
    std::function<void(const std::shared_ptr<AssetBundle>&)> loaded_;
};

} // namespace engine
