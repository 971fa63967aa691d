#pragma once
// SQLite persistence of the stand-in server: a scoped key-value table. Every statement binds its values.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gswire/Value.h"

struct sqlite3;

namespace servers::game {

class Store {
 public:
  // path ":memory:" keeps everything in memory.
  explicit Store(const std::string& path);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  bool ok() const { return db_ != nullptr; }
  bool put(std::string_view scope, std::string_view key, const gs::Bytes& value);
  std::optional<gs::Bytes> get(std::string_view scope, std::string_view key) const;
  bool erase(std::string_view scope, std::string_view key);
  std::vector<std::string> keys(std::string_view scope) const;
  // Told of every value put, after it is stored (the server logs what it must answer for, such as wallets).
  using Watcher = std::function<void(std::string_view scope, std::string_view key, const gs::Bytes& value)>;
  void watch(Watcher watcher) { watcher_ = std::move(watcher); }

 private:
  sqlite3* db_ = nullptr;
  Watcher watcher_;
};

}  // namespace servers::game
