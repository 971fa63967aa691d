// The English table against what the client shows: every key a message box, confirmation, game message or
// translated label is given must have a text, or the player reads the raw key.

#include "quests/scene/GenericQuest.h"
#include "ui/MessageUI.h"

#include <l10n/Localization.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path SOURCE_DIR(MARROWBY_SOURCE_DIR);

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A plain capitalised word ("Damage", "Weight") reads well as its own fallback; a prefix ("talkText_") is
// completed with a number at run time. Everything else that is passed as a key is a key.
bool isKeyLike(const std::string& literal) {
    static const std::regex plainWord("[A-Z][a-z]+");
    return !std::regex_match(literal, plainWord) && literal.back() != '_';
}

struct CallSiteKey {
    std::string key;
    std::string file;
};

// String literals given first to the functions that look their text up (the popups and their small local
// wrappers, the game message log, the two translations).
std::vector<CallSiteKey> keysAtCallSites() {
    static const std::regex call(
        R"(\b(showMessage|showNewMessage|showConfirmation|logGameMessage|logServerMessage|blockingMessage|)"
        R"(translate|translateWithArg|tell|tellBlocking|tellAbout|tellLimit|confirm|confirmAbout|showGameMessage|)"
        R"(showQuitMessage|showBlocking|showBlockingNextFrame|popup|fail)\(\s*(?:\*this,\s*)?)"
        R"re((?:std::vector<std::string>)?\{?\s*"([A-Za-z][A-Za-z0-9_\-]*)")re");
    std::vector<CallSiteKey> out;
    for (const char* root : {"game", "apps/client"}) {
        for (const auto& entry : fs::recursive_directory_iterator(SOURCE_DIR / root)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            const std::string text = readAll(entry.path());
            for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
                const std::string key = (*it)[2];
                if (isKeyLike(key)) out.push_back({key, fs::relative(entry.path(), SOURCE_DIR).string()});
            }
        }
    }
    return out;
}

std::vector<std::string> keysFromListFile() {
    std::vector<std::string> keys;
    std::istringstream lines(readAll(SOURCE_DIR / "tests/game/ui/ShownTextKeys.txt"));
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty() && line.front() != '#') keys.push_back(line);
    }
    return keys;
}

class EnglishTexts : public ::testing::Test {
protected:
    void SetUp() override {
        auto& loc = l10n::Localization::shared();
        loc.clear();
        const auto problems = loc.loadFolder(SOURCE_DIR / "content" / "l10n");
        ASSERT_TRUE(problems.empty()) << problems.front();
        ASSERT_TRUE(loc.setLanguage("EN"));
    }
    void TearDown() override { l10n::Localization::shared().clear(); }

    // An entry the message boxes show as it is (not empty, not marked as missing).
    static bool hasText(const std::string& key) {
        const auto text = l10n::Localization::shared().lookup(key);
        return text && !text->empty() && text->find(game::MessageUI::MISSING_MARK) == std::string::npos;
    }
};

TEST_F(EnglishTexts, TheTableIsOneFlatObjectOfTextsWithoutRepeatedKeys) {
    const std::string text = readAll(SOURCE_DIR / "content/l10n/EN.json");
    std::vector<std::string> keys;
    nlohmann::json::parser_callback_t collect = [&keys](int depth, nlohmann::json::parse_event_t event,
                                                        nlohmann::json& parsed) {
        if (event == nlohmann::json::parse_event_t::key && depth == 1) keys.push_back(parsed.get<std::string>());
        return true;
    };
    const auto doc = nlohmann::json::parse(text, collect, false);
    ASSERT_FALSE(doc.is_discarded());
    ASSERT_TRUE(doc.is_object());
    std::set<std::string> seen;
    for (const auto& key : keys) EXPECT_TRUE(seen.insert(key).second) << "repeated key " << key;
    for (const auto& [key, value] : doc.items()) EXPECT_TRUE(value.is_string()) << key;
}

TEST_F(EnglishTexts, EveryKeyPassedAtACallSiteHasAText) {
    const auto found = keysAtCallSites();
    // The scan itself must keep seeing the call sites, or this test would pass on nothing.
    ASSERT_GT(found.size(), 200u);
    std::set<std::string> missing;
    for (const auto& site : found)
        if (!hasText(site.key)) missing.insert(site.key + " (" + site.file + ")");
    for (const auto& m : missing) ADD_FAILURE() << "no English text for " << m;
}

TEST_F(EnglishTexts, EveryKeyChosenInAVariableOrTableHasAText) {
    const auto keys = keysFromListFile();
    ASSERT_GT(keys.size(), 100u);
    for (const auto& key : keys) EXPECT_TRUE(hasText(key)) << "no English text for " << key;
}

// Lines drawn at random: a key of the family followed by a number from the first to the last.
TEST_F(EnglishTexts, EveryLineOfTheRandomFamiliesHasAText) {
    const struct {
        const char* prefix;
        int first, last;
    } families[] = {
        {"nickName_", 1, 45},       // non-player fighters' names
        {"talkText_", 1, 100},      // idle talk and the quest givers' chatter
        {"talkTextInsult_", 1, 100}, // what enemies say
        {"dieText_", 1, 100},       // last words when beaten
        {"arcQ", 1, game::ArcadeQuest::RIDDLES},
    };
    for (const auto& f : families)
        for (int n = f.first; n <= f.last; ++n) {
            const std::string key = f.prefix + std::to_string(n);
            EXPECT_TRUE(hasText(key)) << "no English text for " << key;
        }
    EXPECT_TRUE(hasText("arcA1"));
}

// Keys that only content names: the messages of a scene's camera tour.
TEST_F(EnglishTexts, EveryTourMessageOfTheShippedScenesHasAText) {
    std::vector<std::string> keys;
    std::function<void(const nlohmann::json&)> collect = [&](const nlohmann::json& node) {
        if (node.is_object()) {
            if (node.contains("type") && node["type"] == "TutorialCam" && node.contains("fields"))
                for (const auto& key : node["fields"].value("tutTexts", nlohmann::json::array())) keys.push_back(key);
            for (const auto& [name, child] : node.items()) collect(child);
        } else if (node.is_array()) {
            for (const auto& child : node) collect(child);
        }
    };
    for (const auto& entry : fs::directory_iterator(SOURCE_DIR / "content/scenes"))
        if (entry.path().extension() == ".json") collect(nlohmann::json::parse(readAll(entry.path()), nullptr, false));
    ASSERT_GE(keys.size(), 3u) << "the home base's tour has three steps";
    for (const auto& key : keys) EXPECT_TRUE(hasText(key)) << "no English text for " << key;
}

// Messages shown with an argument: without the placeholder the name or number would be lost.
TEST_F(EnglishTexts, TextsShownWithAnArgumentCarryItsPlace) {
    const struct {
        const char* key;
        const char* argument;
    } cases[] = {
        {"cannotFit", "Big Hammer"},        {"fixFirst", "NOOB Sword"},
        {"sellBroken", "NOOB Sword"},       {"placedInBag", "NOOB Sword"},
        {"itemHasReachedMaxUpgrade", "NOOB Sword"}, {"itemHasReachedMaxUpgrade1", "NOOB Sword"},
        {"preRequisiteBeforeBuy", "Gym Card"}, {"houseOwned", "sam_the_man"},
        {"friendAdded", "sam_the_man"},     {"sureToUnIgnorePlayer", "sam_the_man"},
        {"playerUnIgnored", "sam_the_man"}, {"inviteFriendsText", "sam_the_man"},
        {"quickFixItemDone", "3"},          {"soldCount", "12"},
        {"nameTagPurchaseMinCount", "50"},  {"nameTagPurchaseCountLimit", "150"},
        {"moveActivated", "Tackle"},        {"moveDeActivated", "Tackle"},
        {"prizeFightTimer", "90"},          {"clanWonMsg", "3 Name Tags"},
        {"clanLostMsg", "3 Name Tags"},     {"disconnectDuringFight", "250"},
        {"tooFewEnemiesForQuest", "2"},     {"tooManyEnemiesForQuest", "20"},
        {"levelRangeError", "5, 10, 15"},
    };
    for (const auto& c : cases) {
        const std::string shown = game::MessageUI::translateWithArg(c.key, std::string_view(c.argument));
        EXPECT_NE(shown.find(c.argument), std::string::npos) << c.key << " shows \"" << shown << "\"";
        EXPECT_EQ(shown.find(game::MessageUI::PLACEHOLDER), std::string::npos) << c.key;
    }
}

} // namespace
