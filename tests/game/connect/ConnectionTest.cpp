// Connecting, the retry cycle, time-outs and disconnecting, against the stand-in game server.

#include "ConnectFixture.h"

#include "contentserver/ContentServer.h"
#include "contentserver/TestCertificates.h"
#include "engine/web/WebServices.h"
#include "net/ServerAddress.h"
#include "world/vehicles/Vehicle.h"
#include "world/vehicles/VehicleController.h"
#include "world/interaction/Interactor.h"

#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <filesystem>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace connecttest {
namespace {

// The fixture has already loaded the scene "School" and signed in "alice", and makeHub gets no
// setUp here, so the room name and the nickname expected below come from that state alone.
TEST_F(ConnectTest, ConnectsLogsInWithTheBuiltInTokenAndJoinsTheSceneRoom) {
    NetworkCore& h = makeHub();
    ASSERT_TRUE(settle([&] { return inRoom(); }));

    EXPECT_EQ(h.currentRoom->name(), "School");
    EXPECT_TRUE(serverHasUserIn("School"));
    ASSERT_TRUE(h.getLastJoinedRoom());
    EXPECT_EQ(h.getLastJoinedRoom()->name, "School");
    EXPECT_EQ(h.playerName, "alice");
    // The fixture starts the server with port 0 and makeHub copies the resulting port into
    // tcpPort, so both the TCP and the UDP port are compared with server->port() and not with the
    // hub's default.
    const gs::Config& config = h.client->config();
    EXPECT_EQ(config.host, "127.0.0.1");
    EXPECT_EQ(config.udpHost, "127.0.0.1");
    EXPECT_EQ(config.port, server->port());
    EXPECT_EQ(config.udpPort, server->port());
    EXPECT_EQ(config.httpPort, 7777);
    EXPECT_EQ(config.httpsPort, 8443);
    EXPECT_FALSE(config.useTunnelling);
    EXPECT_EQ(config.zone, "qor");
    EXPECT_FALSE(config.debug);
    EXPECT_EQ(playerComponent->nickName, "alice");
    EXPECT_TRUE(log.contains("UDP ready..."));
    EXPECT_TRUE(log.contains("Room joined successfully: School"));
    EXPECT_FALSE(NetworkCore::isConnecting);
    EXPECT_EQ(count("connected"), 1);
    EXPECT_EQ(loginSucceeded, 1);

    // The join request, key by key in order.
    const auto joins = server->received(NetworkCore::ACTION_JOIN_ROOM);
    // This must stop the test on failure, because the lines below index joins[0].
    ASSERT_EQ(joins.size(), 1u);
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < joins[0].size(); ++i) keys.push_back(joins[0].keyAt(i));
    // ElementsAre fixes the order as well as the set, so an added, missing or swapped key fails
    // here.
    EXPECT_THAT(keys, ::testing::ElementsAre("a", "rn", "ext", "pi", "cp"));
    EXPECT_EQ(*joins[0].getText("ext"), "MainExtension");
    EXPECT_EQ(*joins[0].getText("pi"), "ZELMMOMainPlugin4");
    EXPECT_EQ(joins[0].getInt("cp"), 0);

    // The token never shows in the log.
    const gs::Bytes token = builtInToken();
    // The token is searched for in two forms: its raw bytes taken as text, and the string that the
    // configuration stores for it.
    const std::string tokenText(token.begin(), token.end());
    const std::string tokenHex = game::ZELUtil::getDevConfig()->clientTokens.at("z");
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.text.find(tokenText), std::string::npos);
        EXPECT_EQ(line.text.find(tokenHex), std::string::npos);
    }

    // In a room already: a second join does nothing.
    h.joinRoom("Elsewhere");
    // Without the flush the count below could still be 1 simply because an unwanted second request
    // had not reached the server yet.
    flushToServer();
    EXPECT_EQ(server->received(NetworkCore::ACTION_JOIN_ROOM).size(), 1u);
}

TEST_F(ConnectTest, ServerStopGivesTheRetryCycleAndAReconnectIntoTheSameRoom) {
    // The map name and the loaded scene must both be changed before makeHub, since SetUp left them
    // at "School" and the hub joins its first room as soon as it runs.
    game::GameStart::onlineMap = "BD_HomeBase";
    engine.scenes().loadScene("BD_HomeBase");
    engine.step(0);
    // The main hall is one building for the whole school: its rooms split by level, not by building.
    NetworkCore::isUniqueBuilding = [] { return true; };
    // The hook is static and outlives the test. A destructor clears it even when a failed ASSERT
    // returns early, so that later tests do not inherit it.
    struct Reset { ~Reset() { NetworkCore::isUniqueBuilding = nullptr; } } reset;
    // The player's 42 beat-downs set below fall in "0-99", which gives level 1 and the room
    // BD_HomeBase_1; 100 would give BD_HomeBase_2.
    setRemoteConfig({{"mainHallDims", {{"0-99", "1"}, {"100-100000", "2"}}}});
    NetworkCore& h = makeHub([](game::PlayerAttackComponent& p) { p.setBeatDowns(42); });
    ASSERT_TRUE(settle([&] { return inRoom(); }));
    ASSERT_EQ(h.currentRoom->name(), "BD_HomeBase_1");
    // Kept so that the second server can listen where the hub goes on looking; another port would
    // leave the retries failing.
    const std::uint16_t port = server->port();

    server->stop();
    ASSERT_TRUE(settle([&] { return count("retryConnection") == 1; }));
    EXPECT_FALSE(NetworkCore::isLoggedIn);
    EXPECT_TRUE(NetworkCore::isConnecting);
    // During the pause between attempts the hub is a disabled component without a client, so both
    // are checked.
    EXPECT_FALSE(h.enabled());
    EXPECT_EQ(h.client, nullptr);

    // Each second the hub comes back, finds the server down and pauses again.
    for (int attempt = 2; attempt <= 3; ++attempt) {
        // The pause lasts one second: after 0.75 the hub must still be off, and the further 0.25
        // brings it back. The loop starts at 2 because the stop itself already counted as the
        // first retry.
        advance(0.75);
        EXPECT_FALSE(h.enabled());
        advance(0.25);
        ASSERT_TRUE(settle([&] { return count("retryConnection") == attempt; }));
        EXPECT_TRUE(log.contains("Connection failed; is the server running at all?"));
    }

    // The new server knows the session token the client holds (a lasting database would keep it).
    startServer(port, false, {}, [](servers::game::GameServer& s) {
        NetworkCore::setSessionToken(s.issueSessionToken(game::GameStart::loggedInUserName));
    });
    advance(1.0);
    ASSERT_TRUE(settle([&] { return inRoom(); }));
    EXPECT_EQ(h.currentRoom->name(), "BD_HomeBase_1");
    EXPECT_TRUE(serverHasUserIn("BD_HomeBase_1"));
    // The follow-up of a first join ran once for each connection.
    EXPECT_EQ(count("connected"), 2);
    EXPECT_EQ(loginSucceeded, 2);
    // Refused attempts go through the retry cycle without counting as time-outs, so this stays 0
    // after all of them.
    EXPECT_EQ(NetworkCore::connectionTimeoutRetries, 0);
}

TEST_F(ConnectTest, DroppedConnectionRejoinsAndLaterTimeOutsStayQuiet) {
    NetworkCore& h = makeHub();
    ASSERT_TRUE(settle([&] { return inRoom(); }));
    // Driving, with the vehicle's seat held.
    auto& vehicle = engine.createObject("Car");
    // The interactor sits on the player's object and the seat on the car. The player component is
    // pointed at both, so the lost connection has a held seat to give up.
    auto& interactor = h.gameObject().addComponent<game::PlayerInteractor>();
    auto& seats = vehicle.addComponent<game::VehicleInteraction>();
    interactor.enterInteractionMode("Enter as Driver", seats, vehicle.addComponent<game::InteractiveObject>());
    playerComponent->interactor = &interactor;
    playerComponent->vehicleController = &vehicle.addComponent<game::PlayerInteractor>();
    server->dropConnection("alice");
    ASSERT_TRUE(settle([&] { return count("retryConnection") == 1; }));
    // The drop must mark the player for leaving the vehicle and end the interaction already during
    // the pause, before the hub is back online.
    EXPECT_TRUE(playerComponent->exitOnDisconnect);
    EXPECT_FALSE(interactor.isInteracting());
    advance(1.0);
    ASSERT_TRUE(settle([&] { return inRoom(); }));
    EXPECT_EQ(h.currentRoom->name(), "School");

    // Both connects' time-outs run out while the hub is in a room: nothing happens.
    advance(10.5);
    EXPECT_EQ(count("retryConnection"), 1);
    EXPECT_EQ(NetworkCore::connectionTimeoutRetries, 0);
    EXPECT_TRUE(inRoom());
}

// A listener that completes the TCP handshake in the kernel and never says a word.
class SilentListener {
public:
    // Port 0 lets the kernel pick a free port, so getsockname has to read the chosen one back
    // after bind. Nothing ever calls accept; the backlog given to listen is enough for a client's
    // connect to succeed.
    SilentListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 8);
        // Goes in as the size of the buffer and comes back as the size of the address written.
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        // The kernel reports the port in network byte order, while tcpPort is compared and set in
        // host order.
        port_ = ntohs(addr.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    std::uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

TEST_F(ConnectTest, NoAnswerWithinTenSecondsRetriesOnce) {
    SilentListener silent;
    NetworkCore& h = makeHub();
    h.tcpPort = silent.port();
    // makeHub already started against the real server port; start over on the silent one.
    h.disconnect();
    // disconnect leaves the hub disabled, so it has to be enabled again to connect, now with the
    // new tcpPort. disconnect also raises connectionGeneration, which makes a time-out from the
    // earlier start stale and keeps the count below at one.
    h.setEnabled(true);
    // Connected means only that TCP is up. The login stays unanswered, which is the state the
    // time-out is meant for.
    ASSERT_TRUE(settle([&] { return h.client && h.client->isConnected(); }));
    // 9.75 seconds is just short of the limit and the next 0.5 crosses it at 10.25, so a time-out
    // that is too early or too late fails.
    advance(9.75);
    EXPECT_EQ(NetworkCore::connectionTimeoutRetries, 0);
    advance(0.5);
    EXPECT_EQ(NetworkCore::connectionTimeoutRetries, 1);
    EXPECT_TRUE(log.contains("connection timed out... "));
    EXPECT_EQ(count("retryConnection"), 1);
}

// The zone answers the login but the room join is slow: the connect's time-out runs out on a connection that
// got through, which it must leave alone with the save waiting on it.
TEST_F(ConnectTest, ATimeOutAfterTheLoginWasAnsweredKeepsTheConnectionAndItsPendingSave) {
    using servers::game::Script;
    // Set before makeHub, so that the very first join request already goes unanswered.
    server->script(NetworkCore::ACTION_JOIN_ROOM, {Script::Mode::NoAnswer, {}});
    NetworkCore& h = makeHub();
    ASSERT_TRUE(settle([&] { return !received(NetworkCore::ACTION_JOIN_ROOM).empty(); }));
    // Kept to compare identity later: the same pointer shows that the connection was left alone
    // and not replaced by a new one.
    gs::Client* connection = h.client.get();
    ASSERT_NE(connection, nullptr);
    // Two different flags: the client is logged in once the zone answers, while
    // NetworkCore::isLoggedIn waits for the room join. inRoom() is therefore still false here.
    EXPECT_TRUE(connection->isLoggedIn());
    EXPECT_FALSE(NetworkCore::isLoggedIn);
    // The save starts five seconds into the connection, so the connect's time-out at ten seconds
    // falls while the save is still waiting.
    advance(5);
    testsupport::CallbackLog save;
    // Outside a room the piece waits unsent for its answer or its own time-out.
    ASSERT_TRUE(h.requestSaveState("{}", save.callback(), {}));
    // Past the time-out and the retry pause that would follow it, short of the save's own time-out.
    advance(5.5);
    // The time-out does run and writes its line at 10.5 seconds. The checks after it show that it
    // then does nothing more, even at 12 seconds, when a one-second retry pause would be over.
    EXPECT_TRUE(log.contains("connection timed out... "));
    advance(1.5);
    EXPECT_EQ(count("retryConnection"), 0);
    EXPECT_EQ(NetworkCore::connectionTimeoutRetries, 0);
    EXPECT_TRUE(h.enabled());
    EXPECT_EQ(h.client.get(), connection);
    EXPECT_TRUE(connection->isConnected());
    EXPECT_TRUE(save.calls.empty());
    EXPECT_TRUE(h.saveStateInProgress);

    // The room join comes through on the same connection.
    server->clearScript(NetworkCore::ACTION_JOIN_ROOM);
    // The script is cleared first, otherwise this request would go unanswered like the one before.
    h.joinDefaultRoom();
    ASSERT_TRUE(settle([&] { return inRoom(); }));
    EXPECT_EQ(h.client.get(), connection);
    // One session on the server confirms that no second login took place beside the first.
    EXPECT_EQ(server->sessionCount(), 1u);
}

TEST_F(ConnectTest, TimeOutsOfRefusedAttemptsDoNotPileUp) {
    const std::uint16_t port = server->port();
    server->stop();
    NetworkCore& h = makeHub();
    // makeHub took its port from a server that is already stopped, so the port it had while
    // running is put back.
    h.tcpPort = port;
    ASSERT_TRUE(settle([&] { return count("retryConnection") == 1; }));
    // Twelve seconds of refused attempts, one a second: only the retry cycle runs, no time-out retries.
    for (int second = 0; second < 12; ++second) {
        advance(1.0);
        // One retry was counted before the loop, so the first pass expects 2 and the last, with
        // second at 11, expects 13.
        ASSERT_TRUE(settle([&] { return count("retryConnection") == second + 2; }));
    }
    // Twelve seconds is longer than the ten-second limit, so time-outs left over from the earliest
    // attempts would have shown up here.
    EXPECT_EQ(NetworkCore::connectionTimeoutRetries, 0);
}

TEST_F(ConnectTest, DisconnectMakesPendingTimeOutStaleAndStaysOffline) {
    NetworkCore& h = makeHub();
    ASSERT_TRUE(settle([&] { return inRoom(); }));
    // Together with the 8.5 seconds below this makes 10.5 since the connect, so its time-out comes
    // due after the disconnect.
    advance(2);
    h.disconnect();
    // The time-out was started under generation 0 and disconnect moves the counter to 1. That
    // mismatch is what the stale message reports as num=0 against 1.
    EXPECT_EQ(NetworkCore::connectionGeneration, 1);
    EXPECT_FALSE(NetworkCore::isLoggedIn);
    EXPECT_FALSE(NetworkCore::isNetworkMode);
    EXPECT_FALSE(NetworkCore::isConnecting);
    EXPECT_FALSE(h.enabled());
    EXPECT_EQ(count("disconnecting"), 1);
    // The server learns of the closed connection only after a while, so the session count is
    // awaited and not read at once.
    ASSERT_TRUE(settle([&] { return server->sessionCount() == 0; }));

    advance(8.5);
    EXPECT_TRUE(log.contains("the connection timeout counter is stale, aborting the retry... num=0 but latest num: 1"));
    EXPECT_EQ(count("retryConnection"), 0);
    EXPECT_EQ(server->sessionCount(), 0u);
}

TEST_F(ConnectTest, HubDestroyedDuringTheRetryPauseIsNotEnabledAgain) {
    makeHub();
    ASSERT_TRUE(settle([&] { return inRoom(); }));
    server->dropConnection("alice");
    ASSERT_TRUE(settle([&] { return count("retryConnection") == 1; }));
    // The hub goes away while its one-second pause is still running, so the pending wake-up has
    // nothing left to enable.
    engine.destroy(&hub->gameObject());
    hub = nullptr;
    engine.step(0);
    // Well past the one-second pause, so a wake-up that still acted would have done so by now.
    advance(3);
    int starts = 0;
    // Adds 1 for each matching line. The first start wrote one, so a total of 2 would mean that a
    // hub had started again.
    for (const auto& line : log.lines()) starts += line.text == "Start Network Core";
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(server->sessionCount(), 0u);
}

TEST_F(ConnectTest, KeepAliveEveryThreeSecondsUntilSwitchedOff) {
    makeHub();
    ASSERT_TRUE(settle([&] { return inRoom(); }));
    NetworkCore::keepAliveOn = true;
    hub->keepAlive();
    // The first message goes out at once, with no game time passing; the three seconds count from
    // there.
    ASSERT_TRUE(settle([&] { return server->keepAliveCount() == 1; }));
    advance(2.75);
    // Shows that no second message is merely on its way: whatever was sent before the marker has
    // arrived when the count is read.
    flushToServer();
    EXPECT_EQ(server->keepAliveCount(), 1u);
    // 2.75 plus 0.5 is 3.25 seconds, just past the interval, so exactly one more message is due;
    // three seconds later comes the third.
    advance(0.5);
    ASSERT_TRUE(settle([&] { return server->keepAliveCount() == 2; }));
    advance(3.0);
    ASSERT_TRUE(settle([&] { return server->keepAliveCount() == 3; }));
    NetworkCore::keepAliveOn = false;
    // Seven seconds would be time for two more messages if the switch were ignored.
    advance(7.0);
    flushToServer();
    EXPECT_EQ(server->keepAliveCount(), 3u);
}

TEST_F(ConnectTest, UnknownAddressIsFetchedEverySecondUntilTheFileArrives) {
    namespace fs = std::filesystem;
    std::random_device rd;
    // The random suffix keeps runs on the same machine out of each other's folders.
    const fs::path folder = fs::temp_directory_path() / ("marrowby-connect-" + std::to_string(rd()));
    fs::create_directories(folder);
    auto certs = servers::content::makeTestCertificates(folder);
    ASSERT_TRUE(certs);
    servers::content::ContentServerOptions options;
    options.root = folder;
    options.tls = servers::content::TlsFiles{certs->certFile, certs->keyFile};
    // Served with a blank in front and a line break behind, so the download path has to trim the
    // address before using it.
    options.serverAddress = " 127.0.0.1\r\n";
    servers::content::ContentServer content(options);
    ASSERT_TRUE(content.start());
    // The first two requests fail with 503 and the third gets the file, which is why three
    // requests are expected at the end.
    content.setFaults(servers::content::Host::Static, {.failFirst = 2, .failStatus = 503});
    engine::WebServicesOptions webOptions;
    webOptions.web.caFile = certs->caFile.string();
    webOptions.cacheFolder = folder / "cache";
    auto web = std::make_unique<engine::WebServices>(engine, webOptions);

    auto config = game::ZELUtil::getDevConfig();
    // With the override off and the live host empty, the hub has to get its address from the
    // file's URL.
    config->isOverrideServerIp = false;
    config->liveServerHost.clear();
    config->serverAddressFileUrl = content.baseUrl(servers::content::Host::Static) + "/serveraddress.txt";

    makeHub();
    // One download a second; the first two are refused.
    for (int downloads = 1; downloads <= 2; ++downloads) {
        ASSERT_TRUE(settle([&] { return content.requestCount(servers::content::Host::Static) == downloads; }));
        ASSERT_TRUE(settle([&] { return log.contains("server address download failed"); }));
        EXPECT_FALSE(NetworkCore::address);
        // Clearing the log keeps the next pass from being satisfied by this pass's failure
        // message.
        log.clear();
        advance(1.0);
    }
    ASSERT_TRUE(settle([&] { return NetworkCore::address.has_value(); }));
    EXPECT_EQ(*NetworkCore::address, "127.0.0.1");
    advance(1.0);
    ASSERT_TRUE(settle([&] { return inRoom(); }));
    EXPECT_EQ(content.requestCount(servers::content::Host::Static), 3);

    // Taken down from the user to the provider: the hub first, then the web services, then the
    // content server, and the folder with its certificates and cache last.
    if (hub) engine.destroyImmediate(&hub->gameObject());
    hub = nullptr;
    web.reset();
    content.stop();
    // With an error code remove_all reports a failure instead of throwing, so leftover files do
    // not fail the test.
    std::error_code ec;
    fs::remove_all(folder, ec);
}

TEST_F(ConnectTest, AddressOrderBuiltInThenRemoteUrlThenOverride) {
    struct Case {
        bool testServer;
        std::optional<std::string> remoteUrl;
        bool overrideOn;
        std::string expected;
    };
    // The override beats everything, and the test server keeps its own host even when a remote URL
    // is given. Otherwise a valid remote URL, trimmed, replaces the live host, while "not a host"
    // is dropped and live.example stays.
    const std::vector<Case> cases = {
        {false, std::nullopt, false, "live.example"},
        {true, std::nullopt, false, "test.example"},
        {false, "remote.example", false, "remote.example"},
        {false, " remote.example\n", false, "remote.example"},
        {false, "not a host", false, "live.example"},
        {true, "remote.example", false, "test.example"},
        {false, "remote.example", true, "127.0.0.1"},
        {true, std::nullopt, true, "127.0.0.1"},
    };
    auto config = game::ZELUtil::getDevConfig();
    config->liveServerHost = "live.example";
    config->testServerHost = "test.example";
    game::GameStart::enableNetworking = false;  // the hub picks its address and stays put
    for (const auto& c : cases) {
        // The address is static and survives the previous case's hub, so it is emptied to make
        // each hub choose anew.
        NetworkCore::address.reset();
        config->isTestServer = c.testServer;
        config->isOverrideServerIp = c.overrideOn;
        setRemoteConfig(c.remoteUrl ? nlohmann::json{{"url", *c.remoteUrl}} : nlohmann::json::object());
        auto& object = engine.createObject("Probe");
        object.addComponent<NetworkCore>();
        // No frame runs in between, so the address must be chosen by the time addComponent
        // returns. A missing address compares as empty text and fails the case without ending the
        // loop.
        EXPECT_EQ(NetworkCore::address.value_or(""), c.expected) << c.testServer << c.overrideOn;
        engine.destroyImmediate(&object);
    }
}

TEST(ServerAddress, TrimmedAndCheckedAsHostOrAddress) {
    struct Case {
        std::string text;
        std::optional<std::string> expected;
    };
    // Blanks and line breaks are removed at the ends only; one inside, as in "game\n.example",
    // rejects the text. A scheme or a path is refused too, while a single closing dot is kept as
    // given.
    const std::vector<Case> cases = {
        {"127.0.0.1\n", "127.0.0.1"},
        {"  game.marrowby.net \r\n", "game.marrowby.net"},
        {"::1", "::1"},
        {"game-2.example.org.", "game-2.example.org."},
        {"", std::nullopt},
        {"  \n", std::nullopt},
        {"999.1.1.1", std::nullopt},
        {"host name", std::nullopt},
        {"-bad.example", std::nullopt},
        {"evil.example/../x", std::nullopt},
        {"http://game.example", std::nullopt},
        {"a..b", std::nullopt},
        {std::string(300, 'a'), std::nullopt},
        // A NUL ends the text early for the address parser; control characters belong in no address.
        {std::string("127.0.0.1\0.evil", 15), std::nullopt},
        {std::string("127.0.0.1\0", 10), std::nullopt},
        {"game\x01.example", std::nullopt},
        {"game.example\x7f", std::nullopt},
        {"game\n.example", std::nullopt},
    };
    // Each expectation is an optional, so a rejected text must give no value at all; an empty
    // string would not match.
    for (const auto& c : cases) EXPECT_EQ(game::parseServerAddress(c.text), c.expected) << c.text;
}

} // namespace
} // namespace connecttest
