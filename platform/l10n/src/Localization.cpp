#include "l10n/Localization.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace l10n {

namespace {

bool isLanguageCode(std::string_view code) {
    if (code.empty() || code.size() > 8) return false;
    return std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

struct SystemLanguage {
    std::string_view name;
    std::string_view code;
};

// System languages the tables are written for; everything else falls back to English.
constexpr SystemLanguage SYSTEM_LANGUAGES[] = {
    {"English", "EN"},    {"Korean", "KO"},     {"Japanese", "JA"},   {"Chinese", "ZH"},
    {"ChineseSimplified", "ZH"}, {"ChineseTraditional", "ZA"}, {"German", "DE"}, {"French", "FR"},
    {"Spanish", "ES"},    {"Portuguese", "PT"}, {"Italian", "IT"},    {"Russian", "RU"},
    {"Turkish", "TR"},    {"Indonesian", "ID"}, {"Thai", "TH"},       {"Vietnamese", "VI"},
    {"Arabic", "AR"},     {"Dutch", "NL"},      {"Polish", "PL"},
};

constexpr std::string_view DEFAULT_CODE = "EN";

} // namespace

Localization& Localization::shared() {
    static Localization instance;
    return instance;
}

std::string replaceAll(std::string text, std::string_view what, std::string_view with) {
    if (what.empty()) return text;
    std::size_t pos = 0;
    while ((pos = text.find(what, pos)) != std::string::npos) {
        text.replace(pos, what.size(), with);
        pos += with.size();
    }
    return text;
}

std::optional<std::string> Localization::loadTable(std::string_view code, std::string_view jsonText) {
    if (!isLanguageCode(code)) return "bad language code: " + std::string(code);
    auto doc = nlohmann::json::parse(jsonText, nullptr, false);
    if (doc.is_discarded()) return "malformed localisation table " + std::string(code);
    if (!doc.is_object()) return "localisation table " + std::string(code) + " is not an object";
    Table table;
    for (const auto& [key, value] : doc.items()) {
        if (!value.is_string())
            return "localisation table " + std::string(code) + ": entry " + key + " is not a text";
        table.emplace(key, value.get<std::string>());
    }
    tables_[std::string(code)] = std::move(table);
    if (current_.empty()) current_ = std::string(code);
    return std::nullopt;
}

std::vector<std::string> Localization::loadFolder(const std::filesystem::path& folder) {
    std::vector<std::string> problems;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        problems.push_back("no localisation folder " + folder.string());
        return problems;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    // English first, so that it becomes the starting language when present.
    std::stable_partition(files.begin(), files.end(),
                          [](const auto& p) { return p.stem().string() == DEFAULT_CODE; });
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!in.good() && !in.eof()) {
            problems.push_back("cannot read " + path.string());
            continue;
        }
        if (auto problem = loadTable(path.stem().string(), text.str())) problems.push_back(*problem);
    }
    return problems;
}

void Localization::addEntries(std::string_view code, const Table& entries) {
    auto& table = tables_[std::string(code)];
    for (const auto& [key, value] : entries) table.insert_or_assign(key, value);
    if (current_.empty()) current_ = std::string(code);
}

void Localization::clear() {
    tables_.clear();
    current_.clear();
}

bool Localization::hasLanguage(std::string_view code) const { return tables_.find(code) != tables_.end(); }

std::vector<std::string> Localization::languages() const {
    std::vector<std::string> out;
    for (const auto& [code, table] : tables_) out.push_back(code);
    return out;
}

bool Localization::setLanguage(std::string_view code) {
    if (!hasLanguage(code)) return false;
    current_ = std::string(code);
    return true;
}

std::string Localization::codeForSystemLanguage(std::string_view systemLanguage) const {
    for (const auto& entry : SYSTEM_LANGUAGES)
        if (entry.name == systemLanguage && hasLanguage(entry.code)) return std::string(entry.code);
    return std::string(DEFAULT_CODE);
}

bool Localization::setLanguageFromSystem(std::string_view systemLanguage) {
    return setLanguage(codeForSystemLanguage(systemLanguage));
}

const Localization::Table* Localization::currentTable() const {
    auto it = tables_.find(current_);
    return it == tables_.end() ? nullptr : &it->second;
}

const std::string* Localization::find(std::string_view key) const {
    if (const Table* table = currentTable())
        if (auto it = table->find(key); it != table->end()) return &it->second;
    // A table translated only in part shows the English text for the rest rather than a raw key.
    if (auto english = tables_.find(DEFAULT_CODE); english != tables_.end())
        if (auto it = english->second.find(key); it != english->second.end()) return &it->second;
    return nullptr;
}

bool Localization::hasKey(std::string_view key) const { return find(key) != nullptr; }

std::optional<std::string> Localization::lookup(std::string_view key) const {
    if (const std::string* text = find(key)) return *text;
    return std::nullopt;
}

std::optional<std::string> Localization::lookup(std::string_view key,
                                                std::optional<std::string_view> argument) const {
    auto text = lookup(key);
    if (!text) return std::nullopt;
    return replaceAll(std::move(*text), ARG_PLACEHOLDER, argument.value_or(std::string_view{}));
}

} // namespace l10n
