/*
 * Checks how a text download moves between hosts when requests fail, and what is left behind when
 * it gives up. The fixture's server is told to fail a number of requests per host, then pump runs
 * the engine until either the text or a quit message arrives. Request counts, the simulated clock,
 * analytics events and the message text together show which path was taken.
 */
#include "RemoteFixture.h"

#include <gmock/gmock.h>

using game::RemoteContent;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace remotetest {
namespace {

class TextDownloadTest : public RemoteTest {
protected:
    // The base SetUp comes first because startServer needs its certificates.
    void SetUp() override {
        RemoteTest::SetUp();
        writeFile(root() / "news.txt", "TXT::hello");
        writeFile(root() / "config.json", R"({"a": 1})");
        startServer(root());
    }
};

TEST_F(TextDownloadTest, HostPartIsEverythingBeforeTheFirstSlashFromTheNinthCharacter) {
    EXPECT_EQ(RemoteContent::replaceHost("https://a.example:8443/x/news.txt", "https://b"), "https://b/x/news.txt");
    EXPECT_EQ(RemoteContent::replaceHost("http://a.example/news.txt", "https://b:1"), "https://b:1/news.txt");
    // With no slash after the scheme the whole address counts as host, so no path is left to
    // append.
    EXPECT_EQ(RemoteContent::replaceHost("https://nopath", "https://b"), "https://b");
}

TEST_F(TextDownloadTest, RetriesGoToThePrimaryThenTheSecondaryHost) {
    // The fallback host fails the first request and the primary fails the first retry, so the
    // second retry, at the secondary, brings the text.
    failAlways(Host::Fallback);
    HostFaults once;
    once.failFirst = 1;
    server->setFaults(Host::Primary, once);
    std::optional<std::string> got;
    RemoteContent::downloadText(url(Host::Fallback, "/news.txt"), [&](const std::string& t) { got = t; });
    // Engine time moves only when pump steps it, so this is still the moment of the request. Two
    // failures mean two full delays before the text.
    const double start = eng.timeAsDouble();
    ASSERT_TRUE(pump([&] { return got.has_value(); }));
    EXPECT_EQ(*got, "TXT::hello");
    EXPECT_EQ(server->requestCount(Host::Fallback, "/news.txt"), 1);
    EXPECT_EQ(server->requestCount(Host::Primary, "/news.txt"), 1);
    EXPECT_EQ(server->requestCount(Host::Secondary, "/news.txt"), 1);
    EXPECT_GE(eng.timeAsDouble() - start, 2 * RemoteContent::RETRY_DELAY_SECONDS);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Error while loading"));
    // A failure that is still retried is logged but puts up no quit message.
    EXPECT_TRUE(messages.empty());
}

TEST_F(TextDownloadTest, FifteenthFailureBlocksWithTheCountAndLogsTheKindOfText) {
    struct Case { std::string path; std::string event; };
    for (const Case& c : {Case{"/news.txt", "urlTxtErrornews"}, Case{"/config.json", "urlTxtErrorjson"}}) {
        // Set again for each case, because the loop ends by clearing all faults.
        for (Host h : {Host::Primary, Host::Secondary})
            failAlways(h);
        messages.clear();
        analytics.clear();
        // The server's counts run on across both cases, so each case measures the difference.
        const int before = server->requestCount(Host::Primary) + server->requestCount(Host::Secondary);
        bool called = false;
        RemoteContent::downloadText(url(Host::Primary, c.path), [&](const std::string&) { called = true; });
        // The delays of all retries have to be stepped through, hence a longer real limit than the
        // default 20 seconds.
        ASSERT_TRUE(pump([&] { return !messages.empty(); }, 60)) << c.path;
        const int attempts = server->requestCount(Host::Primary) + server->requestCount(Host::Secondary) - before;
        EXPECT_EQ(attempts, RemoteContent::TEXT_MAX_RETRIES + 1) << c.path;
        EXPECT_FALSE(called);
        EXPECT_TRUE(hasEvent(c.event)) << c.path;
        const std::string& text = messages[0].text;
        EXPECT_THAT(text, StartsWith("Retrying to connect (15).  Please check that internet connection is strong. "));
        EXPECT_THAT(text, HasSubstr("503"));
        const std::string address = url(Host::Secondary, c.path);   // the last attempt's address
        // The message ends in the address's last 10 characters: "onfig.json" for the
        // configuration, while "/news.txt" has nine and so takes one more from the end of the host
        // part.
        EXPECT_THAT(text, ::testing::EndsWith(": " + address.substr(address.size() - 10)));
        EXPECT_TRUE(messages[0].reuse);
        eng.runFor(5);
        EXPECT_EQ(messages.size(), 1u);   // nothing more is tried
        server->clearFaults();
    }
}

// The configuration file exists on the server, so only the faults keep it away. The json event
// shows that the configuration fails the same way as a direct text download, and the action is
// dropped rather than run without a configuration.
TEST_F(TextDownloadTest, FailedConfigurationDownloadNeverRunsTheWaitingAction) {
    for (Host h : {Host::Primary, Host::Secondary})
        failAlways(h);
    bool ran = false;
    RemoteContent::ensureConfig([&] { ran = true; }, false);
    ASSERT_TRUE(pump([&] { return !messages.empty(); }, 60));
    EXPECT_FALSE(ran);
    EXPECT_EQ(RemoteContent::getConfig(), nullptr);
    EXPECT_TRUE(hasEvent("urlTxtErrorjson"));
}

} // namespace
} // namespace remotetest
