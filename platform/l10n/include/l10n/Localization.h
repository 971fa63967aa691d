#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace l10n {

// The token a table entry carries where the caller's argument goes.
inline constexpr std::string_view ARG_PLACEHOLDER = "__9888272__";

// Key-to-text tables, one per language code ("EN", "ZH", "ZA", ...), and the language in use.
// A key the current table lacks reads from the English table; a key neither holds is reported to the caller
// as "none": the game decides what it shows.
class Localization {
public:
    using Table = std::map<std::string, std::string, std::less<>>;

    // The instance the game uses; tests may build their own.
    static Localization& shared();

    // Reads every "<CODE>.json" under the folder (a flat object of key -> text). A malformed file is
    // skipped whole; its problem is returned. The first language loaded becomes current when none is.
    std::vector<std::string> loadFolder(const std::filesystem::path& folder);
    // One table from JSON text; returns the problem when the text is rejected (nothing changes then).
    std::optional<std::string> loadTable(std::string_view code, std::string_view jsonText);
    // Adds or replaces entries of a language (code, tests, downloaded texts).
    void addEntries(std::string_view code, const Table& entries);
    void clear();

    bool hasLanguage(std::string_view code) const;
    std::vector<std::string> languages() const;

    // Switches to a loaded language; an unknown code keeps the current one and returns false.
    bool setLanguage(std::string_view code);
    const std::string& language() const { return current_; }

    // Language code for a system language name ("English", "Korean", "ChineseSimplified", ...);
    // a language without a loaded table maps to the default "EN".
    std::string codeForSystemLanguage(std::string_view systemLanguage) const;
    bool setLanguageFromSystem(std::string_view systemLanguage);

    bool hasKey(std::string_view key) const;
    std::optional<std::string> lookup(std::string_view key) const;
    // The entry with every placeholder replaced by the argument (no argument removes it).
    std::optional<std::string> lookup(std::string_view key, std::optional<std::string_view> argument) const;

private:
    const Table* currentTable() const;
    const std::string* find(std::string_view key) const;

    std::map<std::string, Table, std::less<>> tables_;
    std::string current_;
};

// Replaces every occurrence of `what` in `text` by `with`.
std::string replaceAll(std::string text, std::string_view what, std::string_view with);

} // namespace l10n
