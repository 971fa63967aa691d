/*
 * Checks text lookup per language in two ways: against the JSON tables in the source tree, and
 * against small tables built inside a test to reach the edge cases. Lookups use the current
 * language, then English, and give an empty optional when neither has the key. Loading reports
 * problems as return values, so the tests inspect those results instead of catching exceptions.
 * Each test builds its own object, so a language chosen in one cannot leak into another.
 */
#include "l10n/Localization.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using l10n::Localization;

namespace {

std::filesystem::path contentFolder() { return std::filesystem::path(MARROWBY_SOURCE_DIR) / "content" / "l10n"; }

Localization loadedContent() {
    Localization loc;
    auto problems = loc.loadFolder(contentFolder());
    // The streamed message is evaluated only when the expectation fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    return loc;
}

} // namespace

TEST(Localization, ContentTablesLoadWithEnglishFirst) {
    Localization loc = loadedContent();
    // No language has been set at this point, so this pins the default after a folder load.
    EXPECT_EQ(loc.language(), "EN");
    for (const char* code : {"EN", "DE", "ZH", "ZA"}) EXPECT_TRUE(loc.hasLanguage(code)) << code;
    EXPECT_EQ(loc.lookup("Loading..."), "Loading...");
}

TEST(Localization, LanguageSwitchChangesLookups) {
    Localization loc = loadedContent();
    EXPECT_EQ(loc.lookup("Select One"), "Select One");
    ASSERT_TRUE(loc.setLanguage("DE"));
    EXPECT_EQ(loc.language(), "DE");
    EXPECT_EQ(loc.lookup("Select One"), "Bitte wählen");
    ASSERT_TRUE(loc.setLanguage("ZA"));
    EXPECT_EQ(loc.lookup("Select One"), "請選擇");
}

TEST(Localization, KeysATableLacksReadTheEnglishText) {
    Localization loc = loadedContent();
    ASSERT_TRUE(loc.hasKey("finishTradeNow"));
    // The assertion above ends the test when the key is absent, so the optional holds text when it
    // is dereferenced.
    const std::string english = *loc.lookup("finishTradeNow");
    for (const char* code : {"DE", "ZA", "ZH"}) {
        ASSERT_TRUE(loc.setLanguage(code));
        // hasKey follows the same fallback as lookup: a key found only in English still counts as
        // present.
        EXPECT_TRUE(loc.hasKey("finishTradeNow")) << code;
        EXPECT_EQ(loc.lookup("finishTradeNow"), english) << code;
        EXPECT_EQ(loc.lookup("noSuchKey"), std::nullopt) << code;
    }
    ASSERT_TRUE(loc.setLanguage("DE"));
    EXPECT_EQ(loc.lookup("Select One"), "Bitte wählen");   // its own text first
    // Without an English table there is nothing to fall back to.
    Localization german;
    german.addEntries("DE", {{"Select One", "Bitte wählen"}});
    EXPECT_EQ(german.lookup("finishTradeNow"), std::nullopt);
}

TEST(Localization, UnknownLanguageKeepsCurrent) {
    Localization loc = loadedContent();
    ASSERT_TRUE(loc.setLanguage("DE"));
    EXPECT_FALSE(loc.setLanguage("XX"));
    EXPECT_EQ(loc.language(), "DE");
    EXPECT_EQ(loc.lookup("Loading..."), "Wird geladen...");
}

TEST(Localization, MissingKeyIsReportedNotInvented) {
    Localization loc = loadedContent();
    EXPECT_FALSE(loc.hasKey("noSuchKey"));
    EXPECT_EQ(loc.lookup("noSuchKey"), std::nullopt);
    // Passing an argument must not turn a missing key into text.
    EXPECT_EQ(loc.lookup("noSuchKey", "x"), std::nullopt);
    Localization empty;
    EXPECT_EQ(empty.lookup("Loading..."), std::nullopt);
}

TEST(Localization, ArgumentReplacesEveryPlaceholder) {
    Localization loc;
    loc.addEntries("EN", {{"twice", "__9888272__ and __9888272__"}, {"plain", "no slot"}});
    EXPECT_EQ(loc.lookup("twice", "Rook"), "Rook and Rook");
    // With no argument the placeholders are removed and the text around them stays, so both spaces
    // of " and " survive.
    EXPECT_EQ(loc.lookup("twice", std::nullopt), " and ");
    EXPECT_EQ(loc.lookup("plain", "Rook"), "no slot");
    // An argument that itself holds the placeholder is not expanded again.
    EXPECT_EQ(loc.lookup("twice", "__9888272__"), "__9888272__ and __9888272__");
    Localization content = loadedContent();
    ASSERT_TRUE(content.setLanguage("DE"));
    EXPECT_EQ(content.lookup("welcomeBack", "Rook"), "Willkommen zurück, Rook!");
}

TEST(Localization, MalformedTablesAreRejectedWhole) {
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"not json", "{\"a\": "},
        {"not an object", "[\"a\", \"b\"]"},
        {"non-text entry", "{\"a\": \"ok\", \"b\": 3}"},
        {"nested object", "{\"a\": {\"b\": \"c\"}}"},
    };
    for (const auto& c : cases) {
        Localization loc;
        loc.addEntries("EN", {{"a", "before"}});
        // A returned value means a problem. In the "non-text entry" case "a" is valid and only "b"
        // is bad, yet "a" must still read "before", so nothing may be merged until the whole table
        // has passed.
        EXPECT_TRUE(loc.loadTable("EN", c.text).has_value()) << c.name;
        EXPECT_EQ(loc.lookup("a"), "before") << c.name;
    }
    Localization loc;
    // The table text is valid here, so the refusal comes from the language code alone.
    EXPECT_TRUE(loc.loadTable("../x", "{}").has_value());
    EXPECT_FALSE(loc.hasLanguage("../x"));
}

TEST(Localization, FolderWithABadFileKeepsTheGoodOnes) {
    // Unique per process: several checkouts run these tests on one machine.
    auto dir = std::filesystem::temp_directory_path() / ("marrowby_l10n_test_" + std::to_string(::getpid()));
    // Clears what an earlier, interrupted run with the same process id may have left behind.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Each stream is a temporary that closes at the end of its statement, so the text is on disk
    // before loadFolder reads it.
    std::ofstream(dir / "EN.json") << R"({"hi": "Hi"})";
    std::ofstream(dir / "FR.json") << R"({"hi": )";
    std::ofstream(dir / "notes.txt") << "ignored";
    Localization loc;
    auto problems = loc.loadFolder(dir);
    // The one problem is the cut-off FR.json; notes.txt is skipped without being reported.
    EXPECT_EQ(problems.size(), 1u);
    EXPECT_TRUE(loc.hasLanguage("EN"));
    EXPECT_FALSE(loc.hasLanguage("FR"));
    EXPECT_FALSE(loc.loadFolder(dir / "missing").empty());
    std::filesystem::remove_all(dir);
}

TEST(Localization, SystemLanguageMapping) {
    Localization loc = loadedContent();
    EXPECT_EQ(loc.codeForSystemLanguage("German"), "DE");
    EXPECT_EQ(loc.codeForSystemLanguage("ChineseTraditional"), "ZA");
    EXPECT_EQ(loc.codeForSystemLanguage("ChineseSimplified"), "ZH");
    // No Korean table is shipped yet: English stands in.
    EXPECT_EQ(loc.codeForSystemLanguage("Korean"), "EN");
    // An unknown name gets the same answer as a known language without a table.
    EXPECT_EQ(loc.codeForSystemLanguage("Klingon"), "EN");
    ASSERT_TRUE(loc.setLanguageFromSystem("German"));
    EXPECT_EQ(loc.language(), "DE");
}
