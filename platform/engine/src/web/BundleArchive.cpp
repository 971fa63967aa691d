/*
 * Reads, checks and writes the bundle file format. A file is a 12-byte header, a JSON manifest,
 * the asset data and a 4-byte CRC, with the binary numbers stored low byte first. parse checks the
 * layout once and keeps the file in memory, and read relies on those checks when it cuts an asset
 * out. In the other direction, BundleWriter collects named assets and write lays them out;
 * buildBundleFromFolder feeds it from disk and repackBundle from an existing archive.
 */
#include "engine/web/BundleArchive.h"

#include "engine/web/Crc32.h"
#include "engine/web/Png.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <set>

namespace engine {

namespace {

constexpr std::uint8_t MAGIC[4] = {'M', 'R', 'B', 'D'};
constexpr std::uint16_t FORMAT = 1;
// Four magic bytes, two of format, two zero bytes and four of manifest size. TRAILER is the CRC at
// the very end.
constexpr std::size_t HEADER = 12;
constexpr std::size_t TRAILER = 4;

std::uint32_t readU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Returns false so that a bool function can report and leave in one statement; error may be null.
bool fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// compress2 takes the buffer's capacity in size and puts the real length back. A valid zlib stream
// has at least a few bytes, so an empty result can stand for failure.
std::vector<std::uint8_t> deflateBytes(std::span<const std::uint8_t> in) {
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    out.resize(size);
    return out;
}

// Inflates exactly `size` bytes; anything else (short, long, damaged) is refused.
std::optional<std::vector<std::uint8_t>> inflateBytes(std::span<const std::uint8_t> in, std::uint64_t size) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size));
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return std::nullopt;
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = inflate(&zs, Z_FINISH);
    // Output that would exceed the buffer does not reach Z_STREAM_END, total_out catches a short
    // result, and avail_in catches extra bytes after the stream.
    const bool exact = rc == Z_STREAM_END && zs.total_out == size && zs.avail_in == 0;
    inflateEnd(&zs);
    if (!exact) return std::nullopt;
    return out;
}

// The unsigned cast matters: with a signed char, UTF-8 bytes from 0x80 up would be negative and
// count as control characters. Slashes are allowed, as names made from subfolders contain them.
bool validName(const std::string& name) {
    return !name.empty() && name.size() <= BUNDLE_MAX_NAME &&
           std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

} // namespace

// These words are stored in the manifest, so changing one makes existing bundles with that kind
// fail to parse.
std::string_view toString(BundleAssetKind kind) {
    switch (kind) {
    case BundleAssetKind::Template: return "template";
    case BundleAssetKind::Text: return "text";
    case BundleAssetKind::Texture: return "texture";
    case BundleAssetKind::Scene: return "scene";
    }
    return "text";
}

// Compares against toString so that both directions share one spelling. A new kind needs a place
// in this list as well as in the switch, or bundles holding it are refused.
std::optional<BundleAssetKind> bundleAssetKindFromString(std::string_view text) {
    for (auto k : {BundleAssetKind::Template, BundleAssetKind::Text, BundleAssetKind::Texture, BundleAssetKind::Scene}) {
        if (toString(k) == text) return k;
    }
    return std::nullopt;
}

std::optional<BundleArchive> BundleArchive::parse(std::vector<std::uint8_t> file, std::string* error) {
    using nlohmann::json;
    auto bad = [&](std::string why) -> std::optional<BundleArchive> {
        fail(error, "Malformed bundle: " + why);
        return std::nullopt;
    };
    // This minimum lets the fixed header reads and the subtractions below go ahead without leaving
    // the file or wrapping.
    if (file.size() < HEADER + TRAILER) return bad("file too short");
    if (!std::equal(std::begin(MAGIC), std::end(MAGIC), file.begin())) return bad("not a bundle file");
    const std::uint16_t format = static_cast<std::uint16_t>(file[4] | file[5] << 8);
    if (format != FORMAT) return bad(fmt::format("unknown format {}", format));

    // The CRC covers everything before itself, header included, and is compared before the
    // manifest is looked at.
    const std::size_t crcAt = file.size() - TRAILER;
    const std::uint32_t stored = readU32(file.data() + crcAt);
    const std::uint32_t actual = crc32(std::span(file.data(), crcAt));
    if (stored != actual) return bad("CRC check failed");

    const std::uint32_t manifestSize = readU32(file.data() + 8);
    // In a file of 116 bytes crcAt is 112, so the manifest may take at most 100 bytes.
    if (manifestSize > BUNDLE_MAX_MANIFEST_BYTES || manifestSize > crcAt - HEADER) return bad("manifest size");
    const char* m = reinterpret_cast<const char*>(file.data() + HEADER);
    // The final false turns off exceptions; bad JSON comes back as a discarded value instead.
    json manifest = json::parse(m, m + manifestSize, nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object()) return bad("manifest is not a JSON object");

    BundleArchive a;
    // Asset offsets count from here, not from the start of the file, so the manifest's own length
    // does not affect them.
    a.dataStart_ = HEADER + manifestSize;
    a.dataSize_ = crcAt - a.dataStart_;
    a.crc_ = stored;

    auto name = manifest.find("name");
    if (name == manifest.end() || !name->is_string() || !validName(name->get<std::string>())) return bad("name");
    a.name_ = name->get<std::string>();

    if (auto deps = manifest.find("dependencies"); deps != manifest.end()) {
        if (!deps->is_array() || deps->size() > BUNDLE_MAX_ASSETS) return bad("dependencies");
        for (const auto& d : *deps) {
            if (!d.is_string() || !validName(d.get<std::string>())) return bad("dependency name");
            a.dependencies_.push_back(d.get<std::string>());
        }
    }

    auto assets = manifest.find("assets");
    if (assets == manifest.end() || !assets->is_array() || assets->size() > BUNDLE_MAX_ASSETS) return bad("assets");
    // Names must be unique across kinds, because find looks them up by name alone and returns the
    // first hit.
    std::set<std::string, std::less<>> names;
    for (const auto& e : *assets) {
        if (!e.is_object()) return bad("asset entry");
        auto str = [&](const char* key) -> const json* {
            auto it = e.find(key);
            return it != e.end() && it->is_string() ? &*it : nullptr;
        };
        // Negative numbers and fractions are not unsigned in the JSON library, so they count as
        // missing.
        auto num = [&](const char* key) -> std::optional<std::uint64_t> {
            auto it = e.find(key);
            if (it == e.end() || !it->is_number_unsigned()) return std::nullopt;
            return it->get<std::uint64_t>();
        };
        BundleAssetInfo info;
        const json* n = str("name");
        const json* k = str("kind");
        const json* p = str("path");
        auto offset = num("offset");
        auto storedSize = num("storedSize");
        auto size = num("size");
        auto comp = e.find("compressed");
        if (!n || !k || !p || !offset || !storedSize || !size || comp == e.end() || !comp->is_boolean()) {
            return bad("asset entry fields");
        }
        info.name = n->get<std::string>();
        if (!validName(info.name) || !names.insert(info.name).second) return bad("asset name " + info.name);
        auto kind = bundleAssetKindFromString(k->get<std::string>());
        if (!kind) return bad("asset kind of " + info.name);
        info.kind = *kind;
        info.path = p->get<std::string>();
        if (info.path.size() > BUNDLE_MAX_NAME) return bad("asset path of " + info.name);
        info.offset = *offset;
        info.storedSize = *storedSize;
        info.size = *size;
        info.compressed = comp->get<bool>();
        // Overflow-safe: offset and stored size each within the data, then their sum.
        if (info.offset > a.dataSize_ || info.storedSize > a.dataSize_ - info.offset) {
            return bad("asset " + info.name + " lies outside the file");
        }
        // zlib cannot inflate beyond about 1032:1, so a larger claim is a lie we need not allocate for.
        if (info.size > BUNDLE_MAX_ASSET_BYTES || (info.compressed && info.size > info.storedSize * 1032 + 64)) {
            return bad("asset " + info.name + " too large");
        }
        // read copies storedSize bytes for an uncompressed asset, so the two sizes have to agree.
        if (!info.compressed && info.size != info.storedSize) return bad("asset " + info.name + " size");
        a.assets_.push_back(std::move(info));
    }
    // Moved last because the checks above still read from file.
    a.file_ = std::move(file);
    return a;
}

std::optional<BundleArchive> BundleArchive::readFile(const std::filesystem::path& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail(error, "cannot open " + path.string());
        return std::nullopt;
    }
    // The extra parentheses keep this from being read as a function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        fail(error, "cannot read " + path.string());
        return std::nullopt;
    }
    return parse(std::move(bytes), error);
}

// The result points into assets_, so it must not be used after the archive is gone.
const BundleAssetInfo* BundleArchive::find(std::string_view assetName) const {
    for (const auto& a : assets_) {
        if (a.name == assetName) return &a;
    }
    return nullptr;
}

std::vector<std::string> BundleArchive::scenePaths() const {
    std::vector<std::string> out;
    for (const auto& a : assets_) {
        if (a.kind == BundleAssetKind::Scene) out.push_back(a.path);
    }
    return out;
}

// Does no range check of its own: asset must be an entry of this same archive, whose offset and
// size parse has checked. The returned bytes are a copy independent of the archive.
std::optional<std::vector<std::uint8_t>> BundleArchive::read(const BundleAssetInfo& asset, std::string* error) const {
    std::span<const std::uint8_t> stored(file_.data() + dataStart_ + asset.offset, asset.storedSize);
    if (!asset.compressed) return std::vector<std::uint8_t>(stored.begin(), stored.end());
    auto out = inflateBytes(stored, asset.size);
    if (!out) fail(error, "damaged data of asset " + asset.name);
    return out;
}

// True for an archive without assets. An empty asset makes it false, since write stores those
// uncompressed even when asked to compress.
bool BundleArchive::allCompressed() const {
    return std::all_of(assets_.begin(), assets_.end(), [](const BundleAssetInfo& a) { return a.compressed; });
}

// A refused asset leaves the writer as it was.
bool BundleWriter::add(BundleSourceAsset asset, std::string* error) {
    if (!validName(asset.name)) return fail(error, "invalid asset name '" + asset.name + "'");
    for (const auto& a : assets_) {
        if (a.name == asset.name) return fail(error, "two assets named '" + asset.name + "'");
    }
    assets_.push_back(std::move(asset));
    return true;
}

std::vector<std::uint8_t> BundleWriter::write(bool compress) const {
    nlohmann::json manifest;
    manifest["name"] = name_;
    manifest["dependencies"] = dependencies_;
    manifest["assets"] = nlohmann::json::array();
    std::vector<std::uint8_t> data;
    for (const auto& a : assets_) {
        std::vector<std::uint8_t> stored;
        bool packed = false;
        // Compression is decided per asset: empty data and failed deflation fall back to the raw
        // bytes. A deflated copy is kept even if it came out larger.
        if (compress && !a.data.empty()) {
            stored = deflateBytes(a.data);
            packed = !stored.empty();
        }
        if (!packed) stored = a.data;
        // The offset is the data length before this asset is appended: stored sizes of 100 and 40
        // give offsets 0 and 100.
        manifest["assets"].push_back({{"name", a.name},
                                      {"kind", toString(a.kind)},
                                      {"path", a.path},
                                      {"offset", data.size()},
                                      {"storedSize", stored.size()},
                                      {"size", a.data.size()},
                                      {"compressed", packed}});
        data.insert(data.end(), stored.begin(), stored.end());
    }
    const std::string text = manifest.dump();
    std::vector<std::uint8_t> out(std::begin(MAGIC), std::end(MAGIC));
    out.push_back(FORMAT & 0xff);
    out.push_back(FORMAT >> 8);
    // Two zero bytes bring the header to offset 8, where parse reads the manifest size.
    out.push_back(0);
    out.push_back(0);
    putU32(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), data.begin(), data.end());
    // The argument is computed before putU32 appends, so the CRC covers all bytes but its own, as
    // parse expects.
    putU32(out, crc32(out));
    return out;
}

// Unpacks and rewrites each asset, keeping names, order, paths and dependencies while offsets and
// stored sizes are worked out anew. One damaged asset gives an empty result, not a partial bundle.
std::vector<std::uint8_t> repackBundle(const BundleArchive& archive, bool compress) {
    BundleWriter writer(archive.name());
    for (const auto& d : archive.dependencies()) writer.addDependency(d);
    for (const auto& info : archive.assets()) {
        auto data = archive.read(info);
        if (!data) return {};
        writer.add({info.name, info.kind, info.path, std::move(*data)});
    }
    return writer.write(compress);
}

// Each known subfolder sets the kind of the files below it. The first bad file ends the build with
// a message, so no bundle is produced with assets left out.
std::optional<std::vector<std::uint8_t>> buildBundleFromFolder(const std::filesystem::path& folder,
                                                               const std::string& name, bool compress,
                                                               std::string* error) {
    namespace fs = std::filesystem;
    auto bad = [&](std::string why) -> std::optional<std::vector<std::uint8_t>> {
        fail(error, std::move(why));
        return std::nullopt;
    };
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return bad("not a folder: " + folder.string());

    auto readAll = [](const fs::path& p, std::vector<std::uint8_t>& out) {
        std::ifstream in(p, std::ios::binary);
        if (!in) return false;
        out.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return !in.bad();
    };

    BundleWriter writer(name);
    // bundle.json is optional and supplies the dependencies; the bundle's name comes from the
    // caller.
    if (fs::exists(folder / "bundle.json")) {
        std::vector<std::uint8_t> bytes;
        if (!readAll(folder / "bundle.json", bytes)) return bad("cannot read bundle.json");
        auto doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) return bad("bundle.json is not a JSON object");
        if (auto deps = doc.find("dependencies"); deps != doc.end()) {
            if (!deps->is_array()) return bad("bundle.json: dependencies must be a list");
            for (const auto& d : *deps) {
                if (!d.is_string()) return bad("bundle.json: dependencies must be texts");
                writer.addDependency(d.get<std::string>());
            }
        }
    }

    struct Kind {
        const char* folder;
        BundleAssetKind kind;
    };
    const Kind kinds[] = {{"templates", BundleAssetKind::Template},
                          {"texts", BundleAssetKind::Text},
                          {"textures", BundleAssetKind::Texture},
                          {"scenes", BundleAssetKind::Scene}};
    for (const auto& k : kinds) {
        const fs::path root = folder / k.folder;
        // A kind without a subfolder is simply absent from the bundle.
        if (!fs::is_directory(root, ec)) continue;
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(root, ec)) {
            if (e.is_regular_file()) files.push_back(e.path());
        }
        if (ec) return bad("cannot list " + root.string());
        std::sort(files.begin(), files.end());   // the same folder always gives the same file
        for (const auto& file : files) {
            const fs::path rel = file.lexically_relative(root);
            BundleSourceAsset asset;
            asset.kind = k.kind;
            if (!readAll(file, asset.data)) return bad("cannot read " + file.string());
            const std::string ext = file.extension().string();
            // Drops just the last extension: texts/ui/help.en.txt gets the name "ui/help.en" and
            // the path "texts/ui/help.en.txt". generic_string writes forward slashes on every
            // platform, so names do not depend on where the bundle was built.
            fs::path stem = rel;
            stem.replace_extension();
            asset.name = stem.generic_string();
            asset.path = (fs::path(k.folder) / rel).generic_string();
            if (k.kind == BundleAssetKind::Template || k.kind == BundleAssetKind::Scene) {
                if (ext != ".json") return bad(file.string() + ": expected a .json file");
                // Parsed as a check; the file's original bytes are what gets stored.
                auto doc = nlohmann::json::parse(asset.data.begin(), asset.data.end(), nullptr, false);
                if (doc.is_discarded()) return bad(file.string() + ": not valid JSON");
                // Scenes go by file name without folders, so scenes/a/Main.json and
                // scenes/b/Main.json both become "Main" and the second is refused.
                if (k.kind == BundleAssetKind::Scene) asset.name = file.stem().string();
            } else if (k.kind == BundleAssetKind::Texture) {
                std::string why;
                // The decoded picture is thrown away and the PNG bytes are stored. The extension
                // test is case-sensitive, so ".PNG" is refused.
                if (ext != ".png" || !decodePng(asset.data, &why)) return bad(file.string() + ": not a PNG picture");
            }
            std::string why;
            // Clashes between kinds surface here too: templates/menu.json and texts/menu.txt are
            // both "menu".
            if (!writer.add(std::move(asset), &why)) return bad(why);
        }
    }
    return writer.write(compress);
}

} // namespace engine
