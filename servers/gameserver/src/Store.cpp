/*
 * Keeps byte values in one SQLite table, addressed by a scope and a key. Each operation prepares
 * its own statement on the shared handle db_, binds by position, steps it, and finalizes it on
 * return. When the database could not be opened, db_ stays null, no statement is made, and the
 * calls return false or an empty result.
 */
#include "gameserver_server/Store.h"

#include <sqlite3.h>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace servers::game {

namespace {
// s stays null when there is no database or the SQL does not compile, so callers test it before
// binding. Finalizing null does nothing.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt(sqlite3* db, const char* sql) {
    if (db) sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  }
  ~Stmt() { sqlite3_finalize(s); }
  // The length is passed, so the view needs no terminator; SQLITE_TRANSIENT makes SQLite take its
  // own copy.
  void text(int i, std::string_view v) { sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT); }
  void blob(int i, const gs::Bytes& v) {
    sqlite3_bind_blob(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
};
}  // namespace

Store::Store(const std::string& path) {
  // Password hashes and tokens live here: a new database file is the server's alone (sqlite's journal
  // files take the database file's mode).
  if (!path.empty() && path != ":memory:" && !path.starts_with("file:")) {
    // The mode applies only when the file is created; an existing file keeps its own.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
  }
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
    std::fprintf(stderr, "gameserver: cannot open database %s\n", path.c_str());
    // SQLite can hand back a handle even when opening fails, so it is closed here; nulling it
    // stops the destructor closing it again.
    sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  sqlite3_exec(db_,
               "CREATE TABLE IF NOT EXISTS kv (scope TEXT NOT NULL, key TEXT NOT NULL, value BLOB NOT NULL,"
               " PRIMARY KEY (scope, key))",
               nullptr, nullptr, nullptr);
}

Store::~Store() { sqlite3_close(db_); }

bool Store::put(std::string_view scope, std::string_view key, const gs::Bytes& value) {
  Stmt st(db_, "INSERT OR REPLACE INTO kv (scope, key, value) VALUES (?1, ?2, ?3)");
  if (!st.s) return false;
  st.text(1, scope);
  st.text(2, key);
  st.blob(3, value);
  if (sqlite3_step(st.s) != SQLITE_DONE) return false;
  // Runs only once the row is written; erase does not call it.
  if (watcher_) watcher_(scope, key, value);
  return true;
}

std::optional<gs::Bytes> Store::get(std::string_view scope, std::string_view key) const {
  Stmt st(db_, "SELECT value FROM kv WHERE scope = ?1 AND key = ?2");
  if (!st.s) return std::nullopt;
  st.text(1, scope);
  st.text(2, key);
  if (sqlite3_step(st.s) != SQLITE_ROW) return std::nullopt;
  // The pointer dies with the statement, so the bytes are copied out. A zero-length blob reads as
  // null and gives empty Bytes, distinct from nullopt for a missing row.
  auto p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st.s, 0));
  int n = sqlite3_column_bytes(st.s, 0);
  return p ? gs::Bytes(p, p + n) : gs::Bytes{};
}

bool Store::erase(std::string_view scope, std::string_view key) {
  Stmt st(db_, "DELETE FROM kv WHERE scope = ?1 AND key = ?2");
  if (!st.s) return false;
  st.text(1, scope);
  st.text(2, key);
  // Deleting a key that is not there also ends in SQLITE_DONE, so it returns true.
  return sqlite3_step(st.s) == SQLITE_DONE;
}

std::vector<std::string> Store::keys(std::string_view scope) const {
  std::vector<std::string> out;
  Stmt st(db_, "SELECT key FROM kv WHERE scope = ?1 ORDER BY key");
  if (!st.s) return out;
  st.text(1, scope);
  while (sqlite3_step(st.s) == SQLITE_ROW) {
    out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0)));
  }
  return out;
}

}  // namespace servers::game
