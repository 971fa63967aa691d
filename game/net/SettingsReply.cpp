/*
 * Requests the server's settings, turns the answer into client-wide values and decides whether the
 * start screen goes on to the sign-in choices. getSettings sends the request and hands the outcome
 * to handleReply, which has the answer parsed into a SettingsReply before apply copies it into the
 * statics of other classes. A time-out leads straight back to getSettings; an unreadable answer
 * does so once the player closes a popup. Popups and the store page go through hooks that can be
 * replaced.
 */
#include "net/SettingsReply.h"

#include "actors/NPCAttackComponent.h"

#include "actors/NACManager.h"
#include "economy/ComputerUI.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "net/GameStart.h"
#include "net/NetworkCore.h"
#include "net/UnAuthedNetwork.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cmath>

namespace game {

namespace {

// The whole text must be one number in T's range: "42" parses, while "+42", " 42", "42x" and an
// overflowing value give none.
template <typename T>
std::optional<T> parseInteger(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// strtof needs a terminated string, hence the copy. Comparing `end` with the copy's end rejects
// "1.5x", and the isfinite test rejects "inf", "nan" and overflow such as "1e99", all of which
// strtof itself accepts.
std::optional<float> parseDecimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::string copy(text);
    char* end = nullptr;
    const float value = std::strtof(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Empty parts are kept so that field positions stay fixed: "a||b" gives "a", "" and "b", and an
// empty text gives one empty part.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

// Once a run for each value, so a server that keeps sending it does not flood the log.
void outOfRange(std::string_view what, const std::string& value) {
    // The list stops growing at 17 lines; after that, new values go unlogged too, which bounds
    // both the log and the search.
    static std::vector<std::string> logged;
    std::string line = fmt::format("The server's {} {} is out of range; the client's own is kept", what, value);
    if (std::find(logged.begin(), logged.end(), line) != logged.end() || logged.size() > 16) return;
    engine::Log::warning(line);
    logged.push_back(std::move(line));
}

void logGameMessage(std::string_view key) {
    if (NetworkCore::gameMessageSink) {
        NetworkCore::gameMessageSink(key);
    } else if (ZELUtil* util = ZELUtil::getInstance()) {
        util->logGameMessage(key);
    }
}

// The hook wins over the utility service. With neither present no popup appears and onClose does
// not run.
void message(std::string_view key, std::function<void()> onClose) {
    if (SettingsCheck::showMessage) return SettingsCheck::showMessage(key, std::move(onClose));
    if (ZELUtil* util = ZELUtil::getInstance()) util->showMessage(std::string(key), std::move(onClose), true, false);
}

void confirmation(std::string_view key, std::function<void()> onYes) {
    if (SettingsCheck::showConfirmation) return SettingsCheck::showConfirmation(key, std::move(onYes));
    if (ZELUtil* util = ZELUtil::getInstance()) util->showConfirmation(std::string(key), std::move(onYes), [] {}).setBlocking(true);
}

void storePage() {
    if (SettingsCheck::openStorePage) return SettingsCheck::openStorePage();
    PlatformServices::openStorePage();
}

} // namespace

std::optional<SettingsReply> SettingsCheck::parse(const gs::Object& answer) {
    const auto* entries = answer.getTextArray("settings");
    if (!entries || entries->size() < MIN_ENTRIES) return std::nullopt;
    const auto& e = *entries;
    SettingsReply r;
    auto client = parseInteger<int>(e[0]);
    auto policy = parseInteger<int>(e[1]);
    auto apk = parseDecimal(e[2]);
    auto loginTime = parseInteger<std::int64_t>(e[4]);
    if (!client || !policy || !apk || !loginTime) return std::nullopt;
    r.latestClientVersion = *client;
    r.promptForUpdate = *policy;
    r.latestAPKVersion = *apk;
    r.questGiverLevels = e[3];
    r.lastLoginTime = *loginTime;
    r.settingString = e[5];

    // Twenty fields need at least 19 separators. The size check covers the fixed indexes read
    // below, up to 19, and those apply reads later.
    r.miscServerData = split(r.settingString, '|');
    if (r.miscServerData.size() < MIN_FIELDS) return std::nullopt;
    const auto& f = r.miscServerData;
    auto low = parseInteger<int>(f[10]);
    auto high = parseInteger<int>(f[11]);
    auto nacs = parseInteger<int>(f[18]);
    auto tick = parseDecimal(f[19]);
    if (!low || !high || !nacs || !tick) return std::nullopt;
    // A multiplier of 0 would make a failed stat pump harmless, no NPC budget would empty the streets and a
    // tick of 0 would run every NPC every frame: such fields keep the client's own values.
    if (*low >= 1 && *low <= MAX_STAT_PUMP_FACTOR && *high >= *low && *high <= MAX_STAT_PUMP_FACTOR) {
        // The two bounds are replaced together or not at all: 5 and 3 fails because the high one
        // is below the low one, so the defaults 1 and 3 both stay.
        r.statsPumpDamXLow = *low;
        r.statsPumpDamXHi = *high;
    } else {
        outOfRange("stat pump multiplier", f[10] + "-" + f[11]);
    }
    r.craftCategory = split(f[15], ',');
    if (*nacs >= 1 && *nacs <= MAX_NORMAL_NACS) r.maxNumberOfNormalNACs = *nacs;
    else outOfRange("ordinary NPC count", f[18]);
    if (*tick >= MIN_NPC_TICK && *tick <= MAX_NPC_TICK) r.npcTickFrequency = *tick;
    else outOfRange("NPC tick interval", f[19]);
    // Only the split list changes. settingString keeps its own first field, so splitting it again
    // would not reproduce miscServerData.
    r.miscServerData[0] = r.miscServerData[2];

    // The country may come as text or as a number; with neither it stays unset, and apply then
    // leaves the earlier country alone.
    if (const std::string* country = answer.getText("cnt")) {
        r.country = *country;
    } else if (auto code = answer.getInt("cnt")) {
        r.country = std::to_string(*code);
    }
    return r;
}

// Fields 8 and 17 are read without a size check, relying on parse having refused shorter lists. A
// SettingsReply built by hand must hold at least 18 fields.
void SettingsCheck::apply(const SettingsReply& r) {
    UnAuthedNetwork::latestClientVersion = r.latestClientVersion;
    UnAuthedNetwork::promptForUpdate = r.promptForUpdate;
    UnAuthedNetwork::latestAPKVersion = r.latestAPKVersion;
    UnAuthedNetwork::questGiverLevels = r.questGiverLevels;
    UnAuthedNetwork::lastLoginTime = r.lastLoginTime;
    GameStart::settingString = r.settingString;
    if (r.country) PlayerAttackComponent::country = r.country;

    GameStart::miscServerData = r.miscServerData;
    // The switch is on when its mark occurs anywhere in the raw string, not in a fixed field, and
    // each reply sets it anew, so a missing mark turns it off. The datagram switch below works the
    // same way.
    GameStart::isGoogleRewardOn = r.settingString.find("GRand") != std::string::npos;
    GameStart::statsPumpDamXLow = r.statsPumpDamXLow;
    GameStart::statsPumpDamXHi = r.statsPumpDamXHi;
    ComputerUI::craftCategory = r.craftCategory;
    GameStart::tjAction = r.miscServerData[17];
    // The NPC count, and the tick interval after it, are each stored in two classes; both copies
    // must change together or their users would disagree.
    GameStart::maxNumberOfNormalNACs = r.maxNumberOfNormalNACs;
    NACManager::maxNumberOfNormalNACs = r.maxNumberOfNormalNACs;
    GameStart::npcTickFrequency = r.npcTickFrequency;
    NPCAttackComponent::tickFrequency = r.npcTickFrequency;
    if (engine::Engine* e = engine::Engine::currentOrNull()) e->prefs().setString("nmz", r.miscServerData[8]);
    NetworkCore::disableUDP = r.settingString.find("dsUdp") != std::string::npos;
}

bool SettingsCheck::isUpdateAvailable(int latestClientVersion, float latestApkVersion, std::string_view appVersion) {
    // Either version alone is enough. A server value of 105 against an own 104 returns true here,
    // without a look at the application version.
    if (latestClientVersion > std::atoi(NetworkCore::getClientVersion().c_str())) return true;
    auto own = parseDecimal(appVersion);
    // An application version that is no number cannot be compared; it is not taken as outdated.
    return own && latestApkVersion > *own;
}

// The policy counts only for an outdated client: 1 recommends and 2 requires the update. With any
// other policy an outdated client carries on without a prompt.
UpdatePrompt SettingsCheck::promptFor(const SettingsReply& r, std::string_view appVersion) {
    if (!isUpdateAvailable(r.latestClientVersion, r.latestAPKVersion, appVersion)) return UpdatePrompt::None;
    if (r.promptForUpdate == 1) return UpdatePrompt::Recommend;
    if (r.promptForUpdate == 2) return UpdatePrompt::Require;
    return UpdatePrompt::None;
}

void SettingsCheck::getSettings(UnAuthedNetwork& connection, Steps steps) {
    logGameMessage("checkingForLatestVersion");
    // The answer can arrive after the connection object is gone, so the callback holds a Ref
    // instead of a pointer. In that case the reply is dropped and no further request follows.
    engine::Ref<UnAuthedNetwork> ref(&connection);
    connection.getSettings([ref, steps](bool timedOut, const gs::Object* answer) {
        if (UnAuthedNetwork* c = ref.get()) handleReply(*c, steps, timedOut, answer);
    });
}

void SettingsCheck::handleReply(UnAuthedNetwork& connection, Steps steps, bool timedOut, const gs::Object* answer) {
    if (timedOut || !answer) {
        // Nothing counts the tries here, so the check goes on for as long as time-outs come and
        // the connection lives.
        getSettings(connection, std::move(steps));
        return;
    }
    auto reply = parse(*answer);
    if (!reply) {
        // Nothing of a broken reply is kept; the player is told and the request goes out again.
        engine::Log::warning("malformed settings reply");
        engine::Ref<UnAuthedNetwork> ref(&connection);
        // The new request waits for the popup to close, so a server that keeps sending broken
        // replies is asked at the player's pace and not in a tight loop.
        message("serverSettingsError", [ref, steps] {
            if (UnAuthedNetwork* c = ref.get()) getSettings(*c, steps);
        });
        return;
    }
    // Applied before the version check, so the values are in place even when a required update
    // ends the sign-in.
    apply(*reply);
    switch (promptFor(*reply, PlatformServices::getAppVersion())) {
    case UpdatePrompt::Require:
        message("newVersionRequired", [] { storePage(); });
        return;  // the sign-in choices never appear in this run
    case UpdatePrompt::Recommend:
        // The player's answer is not waited for: the sign-in choices below are set up while the
        // confirmation is still open.
        confirmation("newVersionRecommended", [] { storePage(); });
        break;
    case UpdatePrompt::None:
        break;
    }
    // The reply may outlast the start screen, so this is asked before any step touches it. An
    // unset screenAlive counts as alive.
    if (steps.screenAlive && !steps.screenAlive()) return;
    if (steps.showSignInChoices) steps.showSignInChoices();
    if (steps.isEmailPreferred && steps.isEmailPreferred() && steps.openEmailAccountChoice) steps.openEmailAccountChoice();
}

} // namespace game
