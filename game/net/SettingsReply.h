#pragma once
// The server's settings reply on the start screen: newest versions, the update policy and the packed
// settings string, stored for the rest of the client; and the version check that decides whether the
// sign-in choices appear.

#include "gswire/Value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class UnAuthedNetwork;

struct SettingsReply {
    int latestClientVersion = 0;
    int promptForUpdate = 0;
    float latestAPKVersion = 0;
    std::string questGiverLevels;
    std::int64_t lastLoginTime = 0;
    std::string settingString;
    std::vector<std::string> miscServerData;  // field 0 already replaced by field 2
    std::optional<std::string> country;
    // The client's own tuning, kept where the server's field is out of range.
    static constexpr int DEFAULT_STAT_PUMP_LOW = 1;
    static constexpr int DEFAULT_STAT_PUMP_HIGH = 3;
    static constexpr int DEFAULT_NORMAL_NACS = 5;
    static constexpr float DEFAULT_NPC_TICK = 0.25f;
    int statsPumpDamXLow = DEFAULT_STAT_PUMP_LOW;
    int statsPumpDamXHi = DEFAULT_STAT_PUMP_HIGH;
    std::vector<std::string> craftCategory;
    int maxNumberOfNormalNACs = DEFAULT_NORMAL_NACS;
    float npcTickFrequency = DEFAULT_NPC_TICK;
};

enum class UpdatePrompt { None, Recommend, Require };

class SettingsCheck {
public:
    static constexpr int MIN_ENTRIES = 6;
    static constexpr int MIN_FIELDS = 20;
    // The tuning fields' ranges: outside them a field keeps the client's own value.
    static constexpr int MAX_STAT_PUMP_FACTOR = 100;
    static constexpr int MAX_NORMAL_NACS = 100;
    static constexpr float MIN_NPC_TICK = 0.01f;
    static constexpr float MAX_NPC_TICK = 10.0f;

    // Whole and strict: too few entries or fields, or a number that does not parse, gives none.
    static std::optional<SettingsReply> parse(const gs::Object& answer);
    // Into the class-wide values, the preference "nmz" and the datagram switch.
    static void apply(const SettingsReply& reply);

    static bool isUpdateAvailable(int latestClientVersion, float latestApkVersion, std::string_view appVersion);
    static UpdatePrompt promptFor(const SettingsReply& reply, std::string_view appVersion);

    // What the start screen lends the check.
    struct Steps {
        std::function<bool()> screenAlive;           // the start screen still exists
        std::function<void()> showSignInChoices;
        std::function<bool()> isEmailPreferred;      // unset: no
        std::function<void()> openEmailAccountChoice;
    };
    // Popups and the store page; unset, the utility service's popups and the device's store address.
    static inline std::function<void(std::string_view key, std::function<void()> onClose)> showMessage;
    static inline std::function<void(std::string_view key, std::function<void()> onYes)> showConfirmation;
    static inline std::function<void()> openStorePage;

    // Shows "checkingForLatestVersion" and asks; a time-out or a malformed reply asks again.
    static void getSettings(UnAuthedNetwork& connection, Steps steps);
    static void handleReply(UnAuthedNetwork& connection, Steps steps, bool timedOut, const gs::Object* answer);
};

} // namespace game
