// marrowby-bundle: builds asset bundles from content folders, shows what one holds, and stamps a
// configuration document with the checksums of the bundles it names.
#include "engine/web/BundleArchive.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Returns the exit code for a wrong command line, so a caller can write "return usage()". The
// commands use 1 for work that failed and 0 for success.
int usage() {
    std::fputs("usage:\n"
               "  marrowby-bundle build <folder> <out-file> [--name NAME] [--store]\n"
               "  marrowby-bundle info <bundle-file>\n"
               "  marrowby-bundle stamp <config.json> <bundle-folder> <out.json>\n",
               stderr);
    return 2;
}

// Writes to a sibling file first and then renames it over the target, so a failed write leaves an
// earlier target as it was. A parent folder that could not be created shows up as a stream that
// fails to open.
bool writeFile(const fs::path& path, const void* data, std::size_t size) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    // concat appends to the whole file name, so "out/hud.bin" becomes "out/hud.bin.part", in the
    // same folder as the target.
    const fs::path part = fs::path(path).concat(".part");
    {
        // The inner scope closes the stream, which flushes its buffer, before the rename below.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) return false;
    }
    fs::rename(part, path, ec);
    return !ec;
}

int build(const std::vector<std::string>& args) {
    if (args.size() < 2) return usage();
    const fs::path folder = args[0];
    const fs::path out = args[1];
    std::string name = folder.filename().string();
    bool compress = true;
    for (std::size_t i = 2; i < args.size(); ++i) {
        // A "--name" with no value after it matches neither option and ends in the usage text.
        if (args[i] == "--name" && i + 1 < args.size()) {
            name = args[++i];
        } else if (args[i] == "--store") {
            compress = false;
        } else {
            return usage();
        }
    }
    std::string error;
    auto bytes = engine::buildBundleFromFolder(folder, name, compress, &error);
    if (!bytes) {
        fmt::print(stderr, "marrowby-bundle: {}\n", error);
        return 1;
    }
    if (!writeFile(out, bytes->data(), bytes->size())) {
        fmt::print(stderr, "marrowby-bundle: cannot write {}\n", out.string());
        return 1;
    }
    // Hands the buffer over, so this has to come after the write, and bytes must not be used
    // below.
    auto archive = engine::BundleArchive::parse(std::move(*bytes));
    fmt::print("{}: {} assets, crc {}\n", out.string(), archive->assets().size(), archive->crc());
    return 0;
}

int info(const std::vector<std::string>& args) {
    if (args.size() != 1) return usage();
    std::string error;
    auto archive = engine::BundleArchive::readFile(args[0], &error);
    if (!archive) {
        fmt::print(stderr, "marrowby-bundle: {}\n", error);
        return 1;
    }
    fmt::print("name {}\ncrc {}\n", archive->name(), archive->crc());
    for (const auto& d : archive->dependencies()) fmt::print("dependency {}\n", d);
    for (const auto& a : archive->assets()) {
        fmt::print("{} {} {} ({} bytes{})\n", engine::toString(a.kind), a.name, a.path, a.size,
                   a.compressed ? fmt::format(", {} stored", a.storedSize) : std::string());
    }
    return 0;
}

// Every address field of every bundle entry whose file is in the folder gets its checksum field:
// "default" -> "defaultCRC", a version field "1.0.3" -> "1.0.3CRC".
int stamp(const std::vector<std::string>& args) {
    if (args.size() != 3) return usage();
    std::ifstream in(args[0], std::ios::binary);
    // With exceptions off, a missing file or malformed text gives a discarded value, which the
    // next check reports.
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        fmt::print(stderr, "marrowby-bundle: {} is not a JSON object\n", args[0]);
        return 1;
    }
    const fs::path folder = args[1];
    int stamped = 0;
    for (const char* platform : {"android", "ios", "editor"}) {
        auto table = doc.find(platform);
        if (table == doc.end() || !table->is_object()) continue;
        for (auto& [key, entry] : table->items()) {
            if (!entry.is_object()) continue;
            // New fields are gathered here and merged after the loop, because adding them to the
            // entry during the walk would change the object being iterated.
            nlohmann::json updates = nlohmann::json::object();
            for (auto& [field, value] : entry.items()) {
                if (!value.is_string()) continue;
                std::string address = value.get<std::string>();
                // Keeps what stands before the first comma, then what follows the last slash:
                // "web/hud.bin,3" gives "hud.bin". Without a comma or a slash the text stays
                // whole, since npos means "to the end" in substr and npos + 1 wraps to 0.
                address = address.substr(0, address.find(','));
                const std::string file = address.substr(address.rfind('/') + 1);
                // This also drops string fields that are not addresses, as long as no file in the
                // folder bears their text.
                if (file.empty() || !fs::is_regular_file(folder / file)) continue;
                std::string error;
                auto archive = engine::BundleArchive::readFile(folder / file, &error);
                // One unreadable bundle ends the run before anything is written, so the output
                // never holds only part of the checksums.
                if (!archive) {
                    fmt::print(stderr, "marrowby-bundle: {}: {}\n", file, error);
                    return 1;
                }
                updates[field + "CRC"] = archive->crc();
                // Counts fields, not bundles: two fields naming the same file add two.
                ++stamped;
            }
            // Overwrites checksum fields already there and leaves the entry's other fields alone.
            entry.update(updates);
        }
    }
    // nlohmann::json keeps object keys sorted, so the output lists them alphabetically, whatever
    // the input's order.
    const std::string text = doc.dump(2) + "\n";
    if (!writeFile(args[2], text.data(), text.size())) {
        fmt::print(stderr, "marrowby-bundle: cannot write {}\n", args[2]);
        return 1;
    }
    fmt::print("{}: {} checksums\n", args[2], stamped);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    // The argc check above keeps argv + 2 from passing the end of the range; with a command alone
    // the list is empty.
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "build") return build(args);
    if (command == "info") return info(args);
    if (command == "stamp") return stamp(args);
    return usage();
}
