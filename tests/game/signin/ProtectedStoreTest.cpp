// Sealed secrets on the device: round trip, fresh nonces, tampering and slot swaps rejected, key file rules.

#include "engine/ProtectedStore.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using engine::ProtectedStore;

class ProtectedStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("marrowby-protected-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(ProtectedStoreTest, RoundTripSurvivesANewInstanceAndKeepsNoClearText) {
    const std::string secret = "session-token-\x01\x02-secret";
    {
        ProtectedStore store(folder);
        ASSERT_TRUE(store.put("password", secret));
        EXPECT_EQ(store.get("password"), secret);
    }
    ProtectedStore again(folder);
    EXPECT_EQ(again.get("password"), secret);
    EXPECT_FALSE(again.get("deviceSecret"));

    // The key file is the owner's alone; the blob does not hold the secret in the clear.
    struct stat st {};
    ASSERT_EQ(::stat((folder / ProtectedStore::KEY_FILE).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto blob = again.readBlob("password");
    ASSERT_TRUE(blob);
    EXPECT_EQ(std::string(blob->begin(), blob->end()).find("session-token"), std::string::npos);

    again.erase("password");
    EXPECT_FALSE(again.get("password"));
    ASSERT_TRUE(again.put("empty", ""));
    EXPECT_EQ(again.get("empty"), std::string());
}

TEST_F(ProtectedStoreTest, TwoWritesOfTheSameSecretDiffer) {
    ProtectedStore store(folder);
    ASSERT_TRUE(store.put("password", "same"));
    auto first = store.readBlob("password");
    ASSERT_TRUE(store.put("password", "same"));
    auto second = store.readBlob("password");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(store.get("password"), "same");
}

TEST_F(ProtectedStoreTest, FlippedByteMovedBlobOrMissingKeyReadsAsNoSecret) {
    for (const fs::path& where : {folder, fs::path()}) {  // on disk and in memory
        SCOPED_TRACE(where.string());
        ProtectedStore store(where);
        ASSERT_TRUE(store.put("password", "token-one"));
        ASSERT_TRUE(store.put("deviceSecret", "device-two"));
        const auto blob = *store.readBlob("password");

        for (std::size_t i : {std::size_t{0}, blob.size() / 2, blob.size() - 1}) {
            auto flipped = blob;
            flipped[i] ^= 0x01;
            ASSERT_TRUE(store.writeBlob("password", flipped));
            EXPECT_FALSE(store.get("password")) << "byte " << i;
        }
        ASSERT_TRUE(store.writeBlob("password", {blob.begin(), blob.begin() + 10}));  // cut short
        EXPECT_FALSE(store.get("password"));

        // The same blob in another slot does not open: the slot name is bound into it.
        ASSERT_TRUE(store.writeBlob("deviceSecret", blob));
        EXPECT_FALSE(store.get("deviceSecret"));
        ASSERT_TRUE(store.writeBlob("password", blob));
        EXPECT_EQ(store.get("password"), "token-one");
    }

    ProtectedStore store(folder);
    fs::remove(folder / ProtectedStore::KEY_FILE);
    EXPECT_FALSE(store.get("password"));
    // A new key is made for new secrets; the old blobs stay unreadable.
    ASSERT_TRUE(store.put("other", "x"));
    EXPECT_EQ(store.get("other"), "x");
    EXPECT_FALSE(store.get("password"));
}

std::size_t openDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST_F(ProtectedStoreTest, FailedWriteClosesAndRemovesItsTemporaryFile) {
    ProtectedStore store(folder);
    ASSERT_TRUE(store.put("small", "x"));  // the key file exists now
    const std::size_t before = openDescriptors();
    // Files may not grow past 64 bytes for a moment: the write of a long secret fails part way.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old;
    tiny.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const bool written = store.put("long", std::string(4096, 's'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_FALSE(store.get("long"));
    EXPECT_EQ(openDescriptors(), before);
    for (const auto& e : fs::directory_iterator(folder)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
    EXPECT_EQ(store.get("small"), "x");
}

TEST_F(ProtectedStoreTest, SlotNamesCannotNameOtherFiles) {
    ProtectedStore store(folder);
    for (const char* slot : {"", "../escape", "a/b", "dot.name", "device.key"}) {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(store.put(slot, "x"));
        EXPECT_FALSE(store.get(slot));
    }
    EXPECT_FALSE(fs::exists(folder.parent_path() / "escape.sealed"));
}

} // namespace
