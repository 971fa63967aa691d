/*
 * Helpers for the web tests: a temporary folder that cleans up after itself, file writing that
 * creates missing parent folders, and a polling loop for tests that drive the client without an
 * engine.
 */
#pragma once

#include "contentserver/ContentServer.h"
#include "contentserver/TestCertificates.h"
#include "engine/web/BundleCache.h"
#include "engine/web/WebRequest.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace webtest {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("marrowby-web-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        // The error code overload does not throw on a failed removal, which in a destructor would
        // end the program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

inline void writeFile(const fs::path& path, const void* data, std::size_t size) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}
inline void writeFile(const fs::path& path, const std::string& text) { writeFile(path, text.data(), text.size()); }
inline void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    writeFile(path, bytes.data(), bytes.size());
}

// Polls until the predicate holds or the limit passes, waiting on socket activity in between.
template <class Pred>
bool pumpUntil(engine::WebClient& web, engine::BundleCache* cache, Pred pred,
               std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // Polling comes before the predicate and the predicate before the clock, so work finished in
    // the last round still counts as success.
    for (;;) {
        web.waitAndPoll(10);
        if (cache) cache->poll();
        if (pred()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
    }
}

} // namespace webtest
