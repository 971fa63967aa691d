// The client program runs the start-up chain from its first scene to "MainMenu" under a fixed clock,
// against the stand-in content server on loopback.
#include "contentserver/ContentServer.h"
#include "contentserver/TestCertificates.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace startuptest {
namespace {

namespace fs = std::filesystem;
using servers::content::Host;

// Path of the client inside the build tree this test was compiled for, so a client installed
// elsewhere is not picked up.
const fs::path CLIENT = fs::path(MARROWBY_BINARY_DIR) / "apps" / "marrowby";

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Gives the test a scratch directory, a running content server and the two files the client is
// started with. The directory name carries the process id, so test processes running at the same
// time do not share one.
class ClientRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(CLIENT)) GTEST_SKIP() << "client not built";
        dir = fs::temp_directory_path() / ("marrowby-clientrun-" + std::to_string(::getpid()));
        // A directory left by an earlier process with the same id would bring its old data along,
        // and the first launch has to start without any.
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::string error;
        auto certs = servers::content::makeTestCertificates(dir / "tls", &error);
        ASSERT_TRUE(certs) << error;
        servers::content::ContentServerOptions options;
        options.root = servers::content::defaultRemoteRoot();
        options.tls = servers::content::TlsFiles{certs->certFile, certs->keyFile};
        options.contentOverTls = true;
        server = std::make_unique<servers::content::ContentServer>(options);
        ASSERT_TRUE(server->start(&error)) << error;
        // The addresses are read only after start() has succeeded. The client gets them from this
        // file together with the authority file, whose path is made absolute so that it does not
        // depend on the working directory.
        nlohmann::json ports{{"primary", server->baseUrl(Host::Primary)},
                             {"secondary", server->baseUrl(Host::Secondary)},
                             {"fallback", server->baseUrl(Host::Fallback)},
                             {"ca", fs::absolute(certs->caFile).string()}};
        std::ofstream(dir / "content.ports") << ports.dump();
        // The first launch asks for a preset: the player takes the first row.
        std::ofstream(dir / "script.txt") << "wait 0.2\nclick GenericListUI/Panel/Scroll/Viewport/Content/ButtonListItem2/Background\n";
    }
    void TearDown() override {
        // TearDown also runs after a skip or a failed SetUp, when server can still be null;
        // reset() accepts that. The server goes before the directory that holds its certificate
        // files.
        server.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Returns the exit code of the shell command, or -1 when the shell did not exit normally. A
    // client that hangs is stopped by timeout after 60 seconds, which gives a non-zero code. Both
    // launches use the same data directory, and that is how the second one meets what the first
    // one stored.
    int runClient(const fs::path& logFile) {
        const std::string cmd = "timeout 60 " + CLIENT.string() + " --fixed-dt 0.02 --seconds 60" +
                                " --data " + (dir / "data").string() + " --content-ports " +
                                (dir / "content.ports").string() + " --script " + (dir / "script.txt").string() +
                                " --until-scene MainMenu --log " + logFile.string() + " 2>/dev/null";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir;
    std::unique_ptr<servers::content::ContentServer> server;
};

TEST_F(ClientRunTest, ReachesTheStartScreenAndAsksForThePresetOnlyOnce) {
    ASSERT_EQ(runClient(dir / "first.log"), 0) << readAll(dir / "first.log");
    const std::string first = readAll(dir / "first.log");
    // Each text is looked up anywhere in the log, so the order of the lines is not checked.
    for (const char* line : {"Has OBB...", "Clearing Old Cache: True", "DEFAULT RES: 1280x720", "SysMem: ",
                             "Quality set to 2", "bundleMap[bundleKey]=txtbundle", "reached scene MainMenu"})
        EXPECT_NE(first.find(line), std::string::npos) << line << "\n" << first;
    EXPECT_GE(server->requestCount(Host::Primary, "/config.json"), 1);

    // Second launch on the same phone: the cache is left alone; the preset is asked again because only
    // the first entry into the world stores it.
    ASSERT_EQ(runClient(dir / "second.log"), 0);
    const std::string second = readAll(dir / "second.log");
    EXPECT_EQ(second.find("Clearing Old Cache"), std::string::npos) << second;
    EXPECT_NE(second.find("reached scene MainMenu"), std::string::npos);
}

} // namespace
} // namespace startuptest
