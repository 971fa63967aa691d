#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;

namespace engine {

// Stored preferences: int, float and text values by key, kept in SQLite. Values set are visible at once
// and written by save() in one transaction (write-ahead log, full sync), so a crash keeps either the
// previous or the new saved state, never a mix. An empty path keeps them in memory only.
class Prefs {
public:
    Prefs() = default;
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // Opens (creating) the store; false, with an error logged, when it cannot. Reopening saves first.
    bool open(const std::string& path);
    void close();
    const std::string& path() const { return path_; }

    int getInt(std::string_view key, int fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0) const;
    std::string getString(std::string_view key, std::string_view fallback = "") const;
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    void deleteAll();
    // Writes what changed since the last save; false when the store could not be written.
    bool save();

private:
    using Value = std::variant<int, float, std::string>;
    void load();

    std::string path_;
    sqlite3* db_ = nullptr;
    std::map<std::string, Value, std::less<>> values_;
    std::set<std::string, std::less<>> dirty_;
    bool clearAll_ = false;
};

} // namespace engine
