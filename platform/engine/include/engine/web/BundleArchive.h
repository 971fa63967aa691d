#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// What an asset of a bundle is; the loader and the registries pick assets by kind.
enum class BundleAssetKind : std::uint8_t { Template, Text, Texture, Scene };

std::string_view toString(BundleAssetKind kind);
std::optional<BundleAssetKind> bundleAssetKindFromString(std::string_view text);

// One entry of a bundle's manifest.
struct BundleAssetInfo {
    std::string name;           // unique in the bundle, as code asks for it ("MessageUI", "Marrowby/AssetLoaderUI")
    BundleAssetKind kind = BundleAssetKind::Text;
    std::string path;           // the asset's path in the bundle ("scenes/OutDoor2.json")
    std::uint64_t offset = 0;   // in the data section
    std::uint64_t storedSize = 0;
    std::uint64_t size = 0;     // after inflating
    bool compressed = false;
};

// Limits a downloaded archive must respect before anything is allocated for it.
inline constexpr std::uint32_t BUNDLE_MAX_MANIFEST_BYTES = 4u << 20;
inline constexpr std::size_t BUNDLE_MAX_ASSETS = 100'000;
inline constexpr std::uint64_t BUNDLE_MAX_ASSET_BYTES = 256ull << 20;
inline constexpr std::size_t BUNDLE_MAX_NAME = 512;

// A bundle file held in memory and checked whole: layout, manifest and the CRC-32 in its trailer.
//
// File layout (little-endian):
//   "MRBD" | u16 format 1 | u16 0 | u32 manifest size M | manifest JSON (M bytes) | data | u32 CRC-32
// The CRC-32 covers every byte before it; it is the checksum that bundle addresses carry.
class BundleArchive {
public:
    static std::optional<BundleArchive> parse(std::vector<std::uint8_t> file, std::string* error = nullptr);
    static std::optional<BundleArchive> readFile(const std::filesystem::path& path, std::string* error = nullptr);

    const std::string& name() const { return name_; }
    std::uint32_t crc() const { return crc_; }
    const std::vector<std::string>& dependencies() const { return dependencies_; }
    const std::vector<BundleAssetInfo>& assets() const { return assets_; }
    const BundleAssetInfo* find(std::string_view assetName) const;
    // The paths of the scene assets, in manifest order.
    std::vector<std::string> scenePaths() const;
    // The asset's bytes, inflated when stored compressed. None when the stored data is damaged.
    std::optional<std::vector<std::uint8_t>> read(const BundleAssetInfo& asset, std::string* error = nullptr) const;
    const std::vector<std::uint8_t>& fileBytes() const { return file_; }
    bool allCompressed() const;

private:
    std::vector<std::uint8_t> file_;
    std::size_t dataStart_ = 0;
    std::size_t dataSize_ = 0;
    std::string name_;
    std::uint32_t crc_ = 0;
    std::vector<std::string> dependencies_;
    std::vector<BundleAssetInfo> assets_;
};

struct BundleSourceAsset {
    std::string name;
    BundleAssetKind kind = BundleAssetKind::Text;
    std::string path;
    std::vector<std::uint8_t> data;
};

// Builds a bundle file from assets.
class BundleWriter {
public:
    explicit BundleWriter(std::string name) : name_(std::move(name)) {}
    void addDependency(std::string key) { dependencies_.push_back(std::move(key)); }
    // Refuses an empty or duplicate name.
    bool add(BundleSourceAsset asset, std::string* error = nullptr);
    std::vector<std::uint8_t> write(bool compress) const;

private:
    std::string name_;
    std::vector<std::string> dependencies_;
    std::vector<BundleSourceAsset> assets_;
};

// The same bundle with every asset stored compressed or stored plain. Its CRC changes with it.
std::vector<std::uint8_t> repackBundle(const BundleArchive& archive, bool compress);

// Builds a bundle from a content folder:
//   templates/**/*.json  templates, named by their path below templates/ without ".json"
//   texts/**/*           text assets, named by their path below texts/ without the extension
//   textures/**/*.png    textures, named like texts
//   scenes/**/*.json     scenes, named by the file name without ".json"; the path is "scenes/<relative path>"
//   bundle.json          optional: {"dependencies": ["key", ...]}
// Template and scene files must be JSON, textures PNG; other files are an error.
std::optional<std::vector<std::uint8_t>> buildBundleFromFolder(const std::filesystem::path& folder,
                                                               const std::string& name, bool compress,
                                                               std::string* error = nullptr);

} // namespace engine
