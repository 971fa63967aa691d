/*
 * Keeps typed settings in memory and writes changes to an SQLite table in batches. open loads the
 * rows into values_, the getters read only that map, and the setters change it and note the key in
 * dirty_. save turns the dirty keys, preceded by a full wipe when clearAll_ is set, into one
 * transaction, and close calls it too. With an empty path there is no database and the values live
 * in memory only.
 */
#include "engine/Prefs.h"

#include "engine/Log.h"

#include <sqlite3.h>

#include <filesystem>

namespace engine {

namespace {
// These numbers are stored in the type column, so changing one would make existing rows load as
// another type.
enum Type { INT = 0, FLOAT = 1, TEXT = 2 };

bool exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        Log::errorf("Preferences: {}", err ? err : "error");
        sqlite3_free(err);
        return false;
    }
    return true;
}

// Owns one prepared statement and finalizes it on scope exit, so none is left open when close
// reaches sqlite3_close. A failed prepare leaves s null, and finalizing null does nothing.
struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) s = nullptr;
    }
    ~Statement() { sqlite3_finalize(s); }
    explicit operator bool() const { return s != nullptr; }
};
} // namespace

Prefs::~Prefs() { close(); }

bool Prefs::open(const std::string& path) {
    // Saves and closes a previous database first; clearing the containers before this would lose
    // its unsaved changes.
    close();
    values_.clear();
    dirty_.clear();
    clearAll_ = false;
    path_ = path;
    if (path.empty()) return true;
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails: it supplies the message and
        // still has to be closed.
        Log::errorf("Preferences cannot be opened: {}", db_ ? sqlite3_errmsg(db_) : path);
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    if (!exec(db_, "PRAGMA journal_mode=WAL;") || !exec(db_, "PRAGMA synchronous=FULL;") ||
        !exec(db_, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);")) {
        close();
        return false;
    }
    load();
    return true;
}

void Prefs::close() {
    if (db_) {
        save();
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

void Prefs::load() {
    Statement st(db_, "SELECT key, type, value FROM prefs;");
    if (!st) return;
    while (sqlite3_step(st.s) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0)), size_t(sqlite3_column_bytes(st.s, 0)));
        switch (sqlite3_column_int(st.s, 1)) {
        case INT: values_[key] = int(sqlite3_column_int64(st.s, 2)); break;
        case FLOAT: values_[key] = float(sqlite3_column_double(st.s, 2)); break;
        case TEXT: {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 2));
            values_[key] = std::string(t ? t : "", size_t(sqlite3_column_bytes(st.s, 2)));
            break;
        }
        default: break;   // unknown rows are ignored, not guessed at
        }
    }
}

int Prefs::getInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // A key stored under another type also gives the fallback, with no conversion: after
    // setFloat("a", 2), getInt("a", 7) returns 7.
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    return fallback;
}

float Prefs::getFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return fallback;
}

std::string Prefs::getString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(fallback);
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(fallback);
}

void Prefs::setInt(std::string_view key, int value) {
    values_[std::string(key)] = value;
    dirty_.insert(std::string(key));
}

void Prefs::setFloat(std::string_view key, float value) {
    values_[std::string(key)] = value;
    dirty_.insert(std::string(key));
}

void Prefs::setString(std::string_view key, std::string_view value) {
    values_[std::string(key)] = std::string(value);
    dirty_.insert(std::string(key));
}

bool Prefs::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void Prefs::deleteKey(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
    // Marked even if absent from values_; save reads a dirty key without a value as a row to
    // delete.
    dirty_.insert(std::string(key));
}

void Prefs::deleteAll() {
    values_.clear();
    // Earlier changes no longer matter once all rows go; keys set after this are marked anew and
    // inserted after the wipe.
    dirty_.clear();
    clearAll_ = true;
}

bool Prefs::save() {
    if (!db_) {
        dirty_.clear();
        clearAll_ = false;
        // Without a database, only a memory-only store counts this as success; after a failed open
        // the answer is false.
        return path_.empty();
    }
    if (dirty_.empty() && !clearAll_) return true;
    // Takes the write lock at the start, so contention shows up here rather than midway.
    if (!exec(db_, "BEGIN IMMEDIATE;")) return false;
    bool ok = true;
    if (clearAll_) ok = exec(db_, "DELETE FROM prefs;");
    Statement put(db_, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3);");
    Statement del(db_, "DELETE FROM prefs WHERE key = ?1;");
    ok = ok && put && del;
    for (auto it = dirty_.begin(); ok && it != dirty_.end(); ++it) {
        const std::string& key = *it;
        auto v = values_.find(key);
        sqlite3_stmt* s = v == values_.end() ? del.s : put.s;
        // A statement that has been stepped must be reset before new values can be bound, and each
        // one may serve many keys.
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        if (v != values_.end()) {
            if (auto* i = std::get_if<int>(&v->second)) {
                sqlite3_bind_int(s, 2, INT);
                sqlite3_bind_int64(s, 3, *i);
            } else if (auto* f = std::get_if<float>(&v->second)) {
                sqlite3_bind_int(s, 2, FLOAT);
                sqlite3_bind_double(s, 3, *f);
            } else {
                const auto& t = std::get<std::string>(v->second);
                sqlite3_bind_int(s, 2, TEXT);
                sqlite3_bind_text(s, 3, t.data(), int(t.size()), SQLITE_TRANSIENT);
            }
        }
        ok = sqlite3_step(s) == SQLITE_DONE;
    }
    if (!ok) {
        Log::errorf("Preferences could not be saved: {}", sqlite3_errmsg(db_));
        exec(db_, "ROLLBACK;");
        return false;
    }
    if (!exec(db_, "COMMIT;")) {
        exec(db_, "ROLLBACK;");
        return false;
    }
    // Forgotten only after the commit; on the failure paths above the marks stay, so a later save
    // tries again.
    dirty_.clear();
    clearAll_ = false;
    return true;
}

} // namespace engine
