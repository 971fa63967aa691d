// The client program: runs a given number of frames or seconds and exits cleanly.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Taken from the build folder fixed at compile time, so the tests do not depend on the working
// directory.
const std::filesystem::path CLIENT = std::filesystem::path(MARROWBY_BINARY_DIR) / "apps" / "marrowby";

// Returns the client's exit code, or -1 when it did not exit normally, for example when a signal
// ended it. The text passes through the shell, so spaces separate arguments.
int run(const std::string& args) {
    int status = std::system((CLIENT.string() + " " + args + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ClientProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A build without the client skips these tests and does not fail them.
        if (!std::filesystem::exists(CLIENT)) GTEST_SKIP() << "client not built";
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        dir = std::filesystem::temp_directory_path() / ("marrowby_client_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(ClientProgramTest, RunsFramesWithAFixedClockAndWritesItsLog) {
    auto log = dir / "client.log";
    // Asserted first, since the log is only worth reading after a clean exit.
    ASSERT_EQ(run("--frames 5 --fixed-dt 0.02 --data " + dir.string() + " --log " + log.string()), 0);
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_NE(ss.str().find("stopped after 5 frames"), std::string::npos) << ss.str();
}

TEST_F(ClientProgramTest, RunsForAGivenTime) {
    ASSERT_EQ(run("--seconds 0.2 --data " + dir.string()), 0);
    ASSERT_EQ(run("--seconds 3 --fixed-dt 0.5 --data " + dir.string()), 0);   // a fixed clock: 6 frames, no waiting
}

TEST_F(ClientProgramTest, RefusesBadArguments) {
    // Exit code 2 marks refused arguments, apart from 0 for a normal run and -1 from run.
    EXPECT_EQ(run("--frames many"), 2);
    EXPECT_EQ(run("--unknown"), 2);
    EXPECT_EQ(run("--fixed-dt -1"), 2);
    // A shared pace needs the client's name and a fixed step to hold.
    EXPECT_EQ(run("--pace " + (dir / "pace").string() + " --client a"), 2);
    EXPECT_EQ(run("--pace " + (dir / "pace").string() + " --fixed-dt 0.02"), 2);
    // The folder "missing" is never created, so the log file cannot be opened there.
    EXPECT_EQ(run("--log " + (dir / "missing" / "x.log").string()), 2);
}

} // namespace
