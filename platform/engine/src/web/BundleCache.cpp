/*
 * Serves asset bundles from a folder on disk and downloads those it lacks, with an SQLite table
 * that maps name and version to a file and its checksum. A request is only queued when made; poll
 * moves it on, first to a disk lookup, then to a download through the web client, then to parsing,
 * storing and the loaded listener. Bundle files get random names and count only once a row names
 * them, so files without a row are leftovers that the next start removes. Without a usable index,
 * bundles are still downloaded and handed out, just not kept.
 */
#include "engine/web/BundleCache.h"

#include "engine/Log.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* FILE_SUFFIX = ".mrbd";
constexpr const char* PART_SUFFIX = ".part";

sqlite3* asDb(void* p) { return static_cast<sqlite3*>(p); }

// A prepared statement that finalises itself.
class Statement {
public:
    // A failed prepare leaves stmt_ null. SQLite then refuses the step, so step() and run() both
    // return false, and finalising a null statement does nothing.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt_ != nullptr; }
    Statement& bind(int i, std::string_view text) {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's view need not
        // outlive this call.
        sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, std::int64_t v) {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    // True only while there is a row to read. The end of the rows and an error both give false,
    // which is what ends the while loops below.
    bool step() { return sqlite3_step(stmt_) == SQLITE_ROW; }
    // For statements that return no rows: success means that the statement ran to its end.
    bool run() { return stmt_ && sqlite3_step(stmt_) == SQLITE_DONE; }
    std::int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
    std::string text(int col) const {
        const auto* p = sqlite3_column_text(stmt_, col);
        return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// The bytes go to a .part file beside the target and are renamed afterwards, so a half-written
// file does not bear the final name. Being in the same folder, the rename needs no copy between
// file systems.
bool writeFileAtomically(const fs::path& target, const std::vector<std::uint8_t>& bytes) {
    const fs::path part = fs::path(target).concat(PART_SUFFIX);
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Small writes may sit in the stream's buffer; flushing here lets the check below see a
        // full disk before the rename.
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            fs::remove(part, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(part, target, ec);
    if (ec) fs::remove(part, ec);
    return !ec;
}

} // namespace

// A bundle served from disk has no download, so success is tested first. poll drops the download
// of a finished request, after which a failed one reads 0.
float BundleRequest::progress() const {
    if (result_ == WebResult::Success) return 1.0f;
    return download_ ? download_->progress() : 0.0f;
}

BundleCache::BundleCache(WebClient& web, fs::path folder) : web_(web), folder_(std::move(folder)) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    const fs::path index = folder_ / "index.sqlite3";
    auto open = [&]() -> sqlite3* {
        sqlite3* db = nullptr;
        const char* schema =
            "PRAGMA synchronous=FULL;"
            "CREATE TABLE IF NOT EXISTS bundles(name TEXT NOT NULL, version INTEGER NOT NULL,"
            " crc INTEGER NOT NULL, file TEXT NOT NULL, PRIMARY KEY(name, version));";
        // sqlite3_open hardly touches the file; running the schema is what brings damage to light.
        // The handle must be closed even after a failed open.
        if (sqlite3_open(index.string().c_str(), &db) != SQLITE_OK ||
            sqlite3_exec(db, schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return nullptr;
        }
        return db;
    };
    sqlite3* db = open();
    if (!db) {
        // A damaged index is only a cache: start it afresh rather than do without one.
        Log::warningf("Bundle cache index in {} is damaged; starting an empty cache", folder_.string());
        fs::remove(index, ec);
        // A journal left by the old index must go too, or SQLite could try to roll it back into
        // the new, empty one.
        fs::remove(fs::path(index).concat("-journal"), ec);
        db = open();
    }
    // db_ stays null here. The lookups, store and the clear calls test for that and report nothing
    // found or failure.
    if (!db) return;
    db_ = db;
    removeOrphans();   // files of a lost index go with it
}

BundleCache::~BundleCache() {
    if (db_) sqlite3_close(asDb(db_));
}

// Draws 64 random bits as 16 hex digits, so a draw of 255 gives 00000000000000ff.mrbd, and draws
// again while that name is taken. A fresh name lets a new copy be written while the old one is
// still in place.
std::string BundleCache::newFileName() const {
    static std::mt19937_64 rng{std::random_device{}()};
    for (;;) {
        std::string name = fmt::format("{:016x}{}", rng(), FILE_SUFFIX);
        std::error_code ec;
        if (!fs::exists(folder_ / name, ec)) return name;
    }
}

void BundleCache::removeOrphans() {
    std::set<std::string> known;
    Statement all(asDb(db_), "SELECT file FROM bundles");
    while (all.step()) known.insert(all.text(0));
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder_, ec)) {
        const std::string file = e.path().filename().string();
        // Only the two suffixes of the cache are considered, which leaves the index itself alone.
        // Rows hold final names, so a .part file is a leftover by definition.
        const bool ours = file.ends_with(FILE_SUFFIX) || file.ends_with(PART_SUFFIX);
        if (ours && !known.contains(file)) fs::remove(e.path(), ec);
    }
}

// Nothing is looked up or sent here; the caller watches the returned request while poll works on
// it. The compression setting is copied now, so a later change affects new requests only.
std::shared_ptr<BundleRequest> BundleCache::request(std::string url, std::uint32_t version, std::uint32_t crc) {
    auto r = std::make_shared<BundleRequest>();
    r->url_ = std::move(url);
    r->name_ = fileNameOfUrl(r->url_);
    r->version_ = version;
    r->crc_ = crc;
    r->compress_ = compression_;
    pending_.push_back(r);
    return r;
}

// The key is the last part of the address plus the version, so two addresses with the same file
// name and version share one entry. An empty name, as from an address that ends in a slash, is not
// looked up.
std::optional<BundleCache::Entry> BundleCache::find(std::string_view name, std::uint32_t version) const {
    if (!db_ || name.empty()) return std::nullopt;
    Statement q(asDb(db_), "SELECT file, crc FROM bundles WHERE name = ?1 AND version = ?2");
    q.bind(1, name).bind(2, static_cast<std::int64_t>(version));
    if (!q.step()) return std::nullopt;
    return Entry{q.text(0), static_cast<std::uint32_t>(q.integer(1))};
}

bool BundleCache::contains(std::string_view name, std::uint32_t version) const {
    return find(name, version).has_value();
}

std::vector<std::uint32_t> BundleCache::cachedVersions(std::string_view name) const {
    std::vector<std::uint32_t> out;
    if (!db_) return out;
    Statement q(asDb(db_), "SELECT version FROM bundles WHERE name = ?1 ORDER BY version");
    q.bind(1, name);
    while (q.step()) out.push_back(static_cast<std::uint32_t>(q.integer(0)));
    return out;
}

// A file that is already gone counts as removed, since fs::remove reports an error only when
// removal itself fails.
bool BundleCache::removeFile(const std::string& file) {
    std::error_code ec;
    fs::remove(folder_ / file, ec);
    return !ec;
}

bool BundleCache::clearCache(std::string_view name) {
    if (!db_) return false;
    std::vector<std::string> files;
    {
        Statement q(asDb(db_), "SELECT file FROM bundles WHERE name = ?1");
        q.bind(1, name);
        while (q.step()) files.push_back(q.text(0));
    }
    // Rows go before files: if the work stops in between, what remains is files without a row,
    // which removeOrphans collects, and not rows that point at nothing.
    Statement del(asDb(db_), "DELETE FROM bundles WHERE name = ?1");
    if (!del.bind(1, name).run()) return false;
    bool ok = true;
    // removeFile stands on the left of && so that it runs for the remaining files even after one
    // has failed.
    for (const auto& f : files) ok = removeFile(f) && ok;
    return ok;
}

bool BundleCache::clearAll() {
    if (!db_) return false;
    if (sqlite3_exec(asDb(db_), "DELETE FROM bundles", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    bool ok = true;
    std::error_code ec;
    // Goes by suffix and not by the table, so leftovers that no row names are cleared as well.
    for (const auto& e : fs::directory_iterator(folder_, ec)) {
        const std::string file = e.path().filename().string();
        if (file.ends_with(FILE_SUFFIX) || file.ends_with(PART_SUFFIX)) {
            std::error_code rm;
            fs::remove(e.path(), rm);
            ok = ok && !rm;
        }
    }
    return ok && !ec;
}

void BundleCache::serveFromDisk(BundleRequest& r, const Entry& entry) {
    std::string why;
    auto archive = BundleArchive::readFile(folder_ / entry.file, &why);
    // The result is left unset on this path; poll sees that the request is not done and starts a
    // download in the same pass.
    if (!archive) {
        // A damaged copy is forgotten and fetched again.
        Statement del(asDb(db_), "DELETE FROM bundles WHERE name = ?1 AND version = ?2");
        del.bind(1, r.name_).bind(2, static_cast<std::int64_t>(r.version_)).run();
        removeFile(entry.file);
        return;
    }
    r.bundle_ = AssetBundle::create(std::move(*archive), r.version_, queue_);
    r.bundle_->crc_ = entry.crc;   // the stored copy may be repacked; report the served file's checksum
    r.fromCache_ = true;
    r.result_ = WebResult::Success;
}

bool BundleCache::store(BundleRequest& r, const BundleArchive& archive) {
    if (!db_ || r.name_.empty()) return false;
    // The downloaded bytes are kept as they are if their compression already matches the request;
    // otherwise the archive is repacked.
    const std::vector<std::uint8_t> packed =
        archive.allCompressed() == r.compress_ ? archive.fileBytes() : repackBundle(archive, r.compress_);
    if (packed.empty()) return false;
    const std::string file = newFileName();
    if (!writeFileAtomically(folder_ / file, packed)) return false;
    // The old entry must be read before the insert, which replaces the row with the same name and
    // version and would lose the old file name. The old file goes last, once the new row is in
    // place.
    auto old = find(r.name_, r.version_);
    Statement put(asDb(db_), "INSERT OR REPLACE INTO bundles(name, version, crc, file) VALUES(?1, ?2, ?3, ?4)");
    put.bind(1, r.name_)
        .bind(2, static_cast<std::int64_t>(r.version_))
        .bind(3, static_cast<std::int64_t>(archive.crc()))
        .bind(4, file);
    if (!put.run()) {
        removeFile(file);
        return false;
    }
    if (old && old->file != file) removeFile(old->file);
    return true;
}

void BundleCache::finishDownload(BundleRequest& r) {
    const WebRequest& d = *r.download_;
    r.responseCode_ = d.responseCode();
    if (!d.succeeded()) {
        r.result_ = d.result();
        r.error_ = d.error();
        return;
    }
    std::string why;
    auto archive = BundleArchive::parse(r.download_->takeBytes(), &why);
    if (!archive) {
        r.result_ = WebResult::DataProcessingError;
        r.error_ = why;
        return;
    }
    // A wanted checksum of 0 means none was given. The test comes before store, so a download with
    // the wrong checksum does not replace a cached copy.
    if (r.crc_ != 0 && archive->crc() != r.crc_) {
        r.result_ = WebResult::DataProcessingError;
        r.error_ = fmt::format("CRC mismatch: expected {}, got {}", r.crc_, archive->crc());
        return;
    }
    // store must come before the archive is moved into the bundle. With no index at all the
    // warning is left out, as it would repeat for each bundle.
    if (!store(r, *archive) && db_) Log::warningf("Bundle {} could not be stored in the cache", r.name_);
    // A bundle that cannot be stored is still handed out.
    r.bundle_ = AssetBundle::create(std::move(*archive), r.version_, queue_);
    r.result_ = WebResult::Success;
}

void BundleCache::poll() {
    queue_->run();
    BundleWorkQueue::shared()->run();
    for (auto& r : pending_) {
        if (r->isDone()) continue;
        // No download yet means that this request is new. One started here is first examined in
        // the next poll.
        if (!r->download_) {
            // First look on disk; a copy with another checksum than the one asked for is not used.
            if (auto entry = find(r->name_, r->version_); entry && (r->crc_ == 0 || entry->crc == r->crc_)) {
                serveFromDisk(*r, *entry);
                if (r->isDone()) continue;
            }
            r->download_ = web_.get(r->url_);
            continue;
        }
        if (r->download_->isDone()) finishDownload(*r);
    }
    // Finished requests leave pending_ before any listener runs, so a listener may call request()
    // without upsetting a loop over that list. std::partition keeps no order, so listeners may not
    // hear of bundles in the order they were asked for.
    auto finished = std::partition(pending_.begin(), pending_.end(),
                                   [](const std::shared_ptr<BundleRequest>& r) { return !r->isDone(); });
    std::vector<std::shared_ptr<BundleRequest>> done(std::make_move_iterator(finished),
                                                     std::make_move_iterator(pending_.end()));
    pending_.erase(finished, pending_.end());
    for (auto& r : done) {
        r->download_.reset();
        if (r->bundle_ && loaded_) loaded_(r->bundle_);
    }
}

} // namespace engine
