// The settings reply the server gives every client before sign-in, held in the records so that the
// operator's seed can change any of it (an update policy, a tuning field) without a rebuild.
#include "FeatureRecords.h"
#include "gameserver_server/Seed.h"

#include <cstdlib>

namespace servers::game {
namespace {

constexpr std::string_view SCOPE = "settings";
// Entries 0-4 of the reply: newest client version, update policy, newest application version, quest-giver
// levels of player-made quests, the login time value.
const std::vector<std::string> DEFAULT_ENTRIES = {"1", "0", "1", "1,5,10", "0"};
// The settings text's fields: the third keeps the economy (market, crafting, bounties) open; the stat pump's
// multiplier draws from 1 up to 3; five ordinary NPCs at once, ticking four times a second.
std::vector<std::string> defaultFields() {
  std::vector<std::string> f(MIN_SETTINGS_FIELDS, "0");
  f[0] = "1";
  f[2] = "1";
  f[10] = "1";
  f[11] = "3";
  f[18] = "5";
  f[19] = "0.25";
  return f;
}

bool plainField(const std::string& text) { return text.size() <= 200 && text.find('|') == std::string::npos; }

}  // namespace

namespace records {

void setSettingEntry(Store& store, int index, std::string_view value) {
  feature::putText(store, SCOPE, "e" + std::to_string(index), value);
}

void setSettingField(Store& store, int index, std::string_view value) {
  feature::putText(store, SCOPE, "f" + std::to_string(index), value);
}

std::vector<std::string> settingsReply(const Store& store) {
  std::vector<std::string> entries = DEFAULT_ENTRIES;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (auto v = feature::getText(store, SCOPE, "e" + std::to_string(i))) entries[i] = *v;
  std::vector<std::string> fields = defaultFields();
  // Unless the seed names them, the crafting categories are those of the recipes the server holds.
  std::string crafting;
  for (const std::string& name : store.keys("recipes"))
    if (auto made = records::recipe(store, name); made && ("," + crafting + ",").find("," + made->category + ",") == std::string::npos)
      crafting += (crafting.empty() ? "" : ",") + made->category;
  if (!crafting.empty()) fields[15] = crafting;
  std::string text;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (auto v = feature::getText(store, SCOPE, "f" + std::to_string(i))) fields[i] = *v;
    text += (i ? "|" : "") + fields[i];
  }
  entries.push_back(std::move(text));
  return entries;
}

std::string settingField(const Store& store, int index) {
  const std::vector<std::string> fields = feature::split(settingsReply(store).back(), '|');
  return index >= 0 && static_cast<std::size_t>(index) < fields.size() ? fields[index] : std::string();
}

}  // namespace records

void addSettingsSeedKinds(SeedKinds& kinds) {
  auto index = [](const std::string& text, int count) {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && n >= 0 && n < count ? static_cast<int>(n) : -1;
  };
  kinds["settings"] = [index](GameServer& server, const std::vector<std::string>& f) {
    const int i = f.size() == 2 ? index(f[0], static_cast<int>(DEFAULT_ENTRIES.size())) : -1;
    if (i < 0 || !plainField(f[1])) return false;
    records::setSettingEntry(server.store(), i, f[1]);
    return true;
  };
  kinds["settingsField"] = [index](GameServer& server, const std::vector<std::string>& f) {
    const int i = f.size() == 2 ? index(f[0], MIN_SETTINGS_FIELDS) : -1;
    if (i < 0 || !plainField(f[1])) return false;
    records::setSettingField(server.store(), i, f[1]);
    return true;
  };
}

}  // namespace servers::game
