/*
 * Puts a real engine and web client in front of a loopback content server, so remote content code
 * runs over actual HTTPS requests. SetUp clears the static game state, loads an empty scene, makes
 * the certificates and routes quit messages into a list, but starts no server. A test has to call
 * startServer before it uses url, failAlways or pump, since these dereference the server and web
 * objects made there. After that pump drives everything: it polls the sockets and steps the engine
 * until the awaited result shows.
 */
#pragma once

#include "contentserver/ContentServer.h"
#include "contentserver/TestCertificates.h"
#include "core/ContentBundles.h"
#include "core/NewsFeed.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "testsupport/PhoneAnalytics.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/web/BundleArchive.h"
#include "engine/web/WebServices.h"
#include "services/PlatformServices.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace remotetest {

namespace fs = std::filesystem;
using servers::content::ContentServer;
using servers::content::ContentServerOptions;
using servers::content::Host;
using servers::content::HostFaults;

using testsupport::writeFile;

struct TempDir : testsupport::TempDir {
    TempDir() : testsupport::TempDir("marrowby-remote-") {}
};

// One call of quitMessageHook; the list keeps them in the order they came.
struct QuitMessage {
    std::string text;
    bool reuse = false;
};

// One engine with web services, the content server on loopback over HTTPS, and the class state of the
// utility service and the remote content fresh. Retry waits run on the engine's clock, so a test walks
// through them in simulated seconds.
class RemoteTest : public ::testing::Test {
protected:
    // The content server serves `root()` unless a test starts it on another folder.
    void SetUp() override {
        // This state is static and outlives the fixture, so it is cleared before a test as well as
        // after it.
        game::ZELUtil::resetRun();
        game::RemoteContent::resetRun();
        game::NewsFeed::resetRun();
        game::LoadedBundles::clear();
        game::ZELUtil::registerTypes();
        game::registerRemoteContentTypes();
        eng.scenes().registerScene("First", [](engine::Scene&) {});
        eng.scenes().loadScene("First");
        eng.step();

        std::string error;
        auto certs = servers::content::makeTestCertificates(dir.path() / "tls", &error);
        ASSERT_TRUE(certs) << error;
        certs_ = *certs;
        analytics.install();
        // The hook captures this fixture, so it must not be called once the fixture is gone.
        game::RemoteContent::quitMessageHook = [this](const std::string& text, bool reuse) {
            messages.push_back({text, reuse});
        };
    }

    void TearDown() override {
        game::RemoteContent::resetRun();
        game::NewsFeed::resetRun();
        game::LoadedBundles::clear();
        game::ZELUtil::resetRun();
        // The client goes before the server it talks to.
        web.reset();
        server.reset();
    }

    // Only names the folder; SetUp does not create it.
    fs::path root() const { return dir.path() / "root"; }

    void startServer(fs::path served) {
        ContentServerOptions options;
        options.root = std::move(served);
        options.tls = servers::content::TlsFiles{certs_.certFile, certs_.keyFile};
        options.contentOverTls = true;
        server = std::make_unique<ContentServer>(options);
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
        engine::WebServicesOptions o;
        // The server's certificate is made by the test itself, so the client needs the matching CA
        // file to verify it.
        o.web.caFile = certs_.caFile.string();
        o.web.connectTimeoutMs = 2000;
        o.cacheFolder = dir.path() / "cache";
        web = std::make_unique<engine::WebServices>(eng, o);
        // The fallback host gets no entry here; a test reaches it by an explicit
        // url(Host::Fallback, ...).
        auto& hosts = game::RemoteContent::hosts();
        hosts.configAddress = url(Host::Primary, "/config.json");
        hosts.testConfigAddress = url(Host::Primary, "/testconfig.json");
        hosts.primaryContentHost = server->baseUrl(Host::Primary);
        hosts.secondaryContentHost = server->baseUrl(Host::Secondary);
    }

    std::string url(Host host, const std::string& path) const { return server->baseUrl(host) + path; }

    void failAlways(Host host) {
        HostFaults f;
        // A finite count, but far above the attempts one download makes. It replaces the host's
        // earlier faults.
        f.failFirst = 1000;
        server->setFaults(host, f);
    }

    // Frames until the predicate holds, waiting on the sockets in between; bounded in real time.
    bool pump(const std::function<bool()>& done, double realLimitSeconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realLimitSeconds);
        while (!done()) {
            // The predicate is tested before the clock, so a result from the last frame still
            // counts. Running out of time returns false, which the caller has to assert on.
            if (std::chrono::steady_clock::now() > end)
                return false;
            web->web().waitAndPoll(2);
            // Each pass is 0.05 simulated seconds, so one second of retry delay takes 20 passes
            // however little real time they need.
            eng.step(0.05);
        }
        return true;
    }

    bool hasEvent(const std::string& name) const {
        return analytics.has(name);
    }

    // Declared before web, which is built on it, so it is also destroyed later.
    engine::Engine eng;
    engine::LogCapture log;
    TempDir dir;
    std::unique_ptr<ContentServer> server;
    std::unique_ptr<engine::WebServices> web;
    testsupport::PhoneAnalytics analytics;
    std::vector<QuitMessage> messages;

private:
    // Filled by SetUp and read by startServer, which therefore cannot run earlier.
    servers::content::TestCertificates certs_;
};

} // namespace remotetest
