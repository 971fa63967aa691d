/*
 * Checks stored preferences, seeded random numbers and generated ids. The preference tests write
 * through one store, close it or let its process die, and read the same file through a new store,
 * so only what reached the disk counts. Each of them works in its own folder, which is removed
 * before and after. The random and id tests need no files.
 */
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

using namespace engine;

namespace {

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep parallel runs and tests apart. The folder is not
        // created here, so opening the store has to create it.
        dir = std::filesystem::temp_directory_path() /
              ("marrowby_prefs_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string file() const { return (dir / "prefs.sqlite").string(); }
    std::filesystem::path dir;
};

TEST_F(PrefsTest, ValuesSurviveAReopen) {
    {
        Prefs p;
        ASSERT_TRUE(p.open(file()));
        p.setInt("qualSettings", 2);
        p.setFloat("volume", 0.25f);
        p.setString("nn", "24");
        // Quotes and SQL text must come back unchanged, which fails if values are pasted into a
        // statement.
        p.setString("quote", "it's \"odd\"; DROP TABLE prefs;--");
        p.setInt("gone", 1);
        ASSERT_TRUE(p.save());
        // The key is already on disk from the first save, so the deletion needs a save of its own
        // to last.
        p.deleteKey("gone");
        ASSERT_TRUE(p.save());
    }
    // The first store was closed at the end of its block, so these values come from the file.
    Prefs p;
    ASSERT_TRUE(p.open(file()));
    EXPECT_EQ(p.getInt("qualSettings", -1), 2);
    EXPECT_FLOAT_EQ(p.getFloat("volume"), 0.25f);
    EXPECT_EQ(p.getString("nn"), "24");
    EXPECT_EQ(p.getString("quote"), "it's \"odd\"; DROP TABLE prefs;--");
    EXPECT_FALSE(p.hasKey("gone"));
    EXPECT_EQ(p.getInt("gone", -1), -1);
}

TEST_F(PrefsTest, DefaultsForMissingKeysAndOtherTypes) {
    Prefs p;
    ASSERT_TRUE(p.open(""));   // memory only
    EXPECT_EQ(p.getInt("qualSettings", -1), -1);
    p.setString("nn", "24");
    // A key of another type gives the default, although hasKey reports that it exists.
    EXPECT_EQ(p.getInt("nn", 7), 7);   // a text is not read as a number
    EXPECT_TRUE(p.hasKey("nn"));
    p.deleteAll();
    EXPECT_FALSE(p.hasKey("nn"));
    // Saving a store that lives only in memory succeeds.
    EXPECT_TRUE(p.save());
}

TEST_F(PrefsTest, ACrashKeepsWhatWasSavedAndOnlyThat) {
    // The writer runs in a child process, so it can die with the file open while the test goes on.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Prefs p;
        // Different exit codes tell a failed open from a failed save. _exit skips destructors,
        // which might otherwise write the unsaved values.
        if (!p.open(file())) _exit(2);
        p.setInt("saved", 1);
        p.setString("text", "kept");
        if (!p.save()) _exit(3);
        p.setInt("saved", 2);   // never saved
        p.setInt("unsaved", 5);
        _exit(0);               // dies without closing
    }
    int status = 0;
    // The parent opens the file only after the child is gone.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    Prefs p;
    ASSERT_TRUE(p.open(file()));
    // 1 is the saved value; the later 2 was lost with the process.
    EXPECT_EQ(p.getInt("saved"), 1);
    EXPECT_EQ(p.getString("text"), "kept");
    EXPECT_FALSE(p.hasKey("unsaved"));
}

TEST_F(PrefsTest, EngineOpensPrefsInTheDataFolderAndSavesAtItsEnd) {
    {
        Engine e;
        // Set before the first use of prefs, which is when the store's folder matters.
        e.device().dataPath = dir.string();
        // No save is called: the value reaches the file when the engine is destroyed at the end of
        // the block.
        e.prefs().setInt("gameStartedCount", 3);
    }
    Engine e;
    e.device().dataPath = dir.string();
    EXPECT_EQ(e.prefs().getInt("gameStartedCount"), 3);
}

TEST_F(PrefsTest, UnopenableStoreIsReported) {
    std::filesystem::create_directories(dir / "prefs.sqlite");   // a folder where the file should be
    LogCapture cap;
    Prefs p;
    EXPECT_FALSE(p.open(file()));
    EXPECT_GE(cap.count(LogLevel::Error), 1);
}

TEST(RandomTest, SameSeedSameSequenceAndRangesHold) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        uint32_t x = a.next();
        EXPECT_EQ(x, b.next());
        // One difference in 100 draws is enough, as two seeds may agree on single values.
        differs = differs || x != c.next();
    }
    EXPECT_TRUE(differs);
    Random r(1);
    bool sawMin = false, sawMax = false;
    for (int i = 0; i < 2000; ++i) {
        // The upper end is excluded for integers, so 3 to 7 gives 3, 4, 5 or 6 and the largest
        // value to look for is 6.
        int v = r.range(3, 7);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 7);
        sawMin |= v == 3;
        sawMax |= v == 6;
        float f = r.range(-2.0f, 2.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 2.0f);
        ASSERT_LE(glm::length(r.insideUnitSphere()), 1.0f + 1e-6f);
    }
    EXPECT_TRUE(sawMin && sawMax);
    // An empty or reversed range gives the lower argument.
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(5, 2), 5);
    // The width of this range, 4294967295, does not fit in a signed 32-bit integer.
    EXPECT_EQ(r.range(INT32_MIN, INT32_MAX) < INT32_MAX, true);
}

TEST(GuidTest, VersionFourTextAndUnique) {
    Guid a = Guid::newGuid(), b = Guid::newGuid();
    std::string s = a.toString();
    ASSERT_EQ(s.size(), 36u);
    EXPECT_EQ(s[8], '-');
    // In the 8-4-4-4-12 layout index 14 is the version digit, and index 19 holds the variant, one
    // of 8, 9, a or b.
    EXPECT_EQ(s[14], '4');
    EXPECT_NE(std::string("89ab").find(s[19]), std::string::npos);
    for (char ch : s) EXPECT_TRUE(ch == '-' || (std::isxdigit(static_cast<unsigned char>(ch)) && !std::isupper(ch)));
    EXPECT_FALSE(a == b);
    EXPECT_NE(a.toString(), b.toString());
}

} // namespace
