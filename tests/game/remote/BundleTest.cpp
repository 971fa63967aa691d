/*
 * Runs game::RemoteContent's bundle loading against a local test server and checks what reaches
 * the player, the log, the preferences and the hosts. Most tests follow one path: makeBundle()
 * writes a bundle under the server's root and returns its checksum, serve() writes the
 * configuration naming it and starts the server, and load() asks for a key and pumps the engine
 * until the callback has run. RemoteContent holds its state statically (the bundle map, the
 * configuration, the failure flag), so the order of steps within a test matters. Files belong on
 * disk and faults belong on the hosts before the load that should meet them.
 */
#include "RemoteFixture.h"

#include "core/AssetLoaderUI.h"
#include "ui/MessageUI.h"

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

using game::RemoteContent;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace remotetest {
namespace {

// Copies the characters alone; a string_view carries no terminator, so none ends up in the asset's
// data.
std::vector<std::uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

class BundleTest : public RemoteTest {
protected:
    // A bundle holding one template named after it; returns its checksum.
    std::uint32_t makeBundle(const std::string& name) {
        // The checksum is read back from the very bytes written to disk, so a test that wants a
        // mismatch has to alter the returned value itself.
        engine::BundleWriter w(name);
        const std::string tmpl = "Tmpl_" + name;
        w.add({tmpl, engine::BundleAssetKind::Template, "templates/" + tmpl + ".json",
               bytesOf(R"({"name": ")" + tmpl + R"(", "components": []})")});
        const auto file = w.write(true);
        writeFile(root() / "bundle" / name, file);
        return engine::BundleArchive::parse(file)->crc();
    }

    // Serves `platform` as the android bundle table and starts the server.
    void serve(nlohmann::json platform) {
        // The domains are placeholders that the server replaces with its hosts' addresses when it
        // hands out the document, so this can be written before the server runs. The empty country
        // list keeps downloads starting at the primary host.
        nlohmann::json doc = {{"mainBundleDomain", "{{primary}}"}, {"fallbackBundleDomain", "{{fallback}}"},
                              {"countryWithForcedFallbackDomain", nlohmann::json::array()},
                              {"android", std::move(platform)}};
        writeFile(root() / "config.json", doc.dump());
        startServer(root());
    }

    // Builds a table entry with version 1, the number after the comma. Keys in `extra` replace
    // those set here: passing {"default", "/bundle/txtbundle,5"} turns version 1 into 5 and keeps
    // the checksum.
    static nlohmann::json entry(const std::string& name, std::uint32_t crc, nlohmann::json extra = nlohmann::json::object()) {
        nlohmann::json e = {{"default", "/bundle/" + name + ",1"}, {"defaultCRC", crc}};
        e.update(extra);
        return e;
    }

    // Loads and waits for the one call of the action; the outcomes it was called with.
    std::vector<bool> load(const std::string& key, double realLimit = 30) {
        // Shared with the callback because pump() may give up at realLimit first; a late call then
        // still has a live vector to write to. A load that never answers returns an empty vector,
        // so ElementsAre(true) fails for no call as well as for two.
        auto calls = std::make_shared<std::vector<bool>>();
        RemoteContent::loadBundle(key, [calls](bool ok) { calls->push_back(ok); });
        pump([&] { return !calls->empty(); }, realLimit);
        eng.runFor(0.5);   // a second call would show up here
        return *calls;
    }

    // Recovers the order in which bundles entered the map from the log, as the map itself is asked
    // only for membership. The prefix "bundleMap[bundleKey]=" is 21 characters long, so the key
    // starts at index 21 and ends before the first space. Changing that log text breaks the tests
    // that use this.
    std::vector<std::string> loadedOrder() const {
        std::vector<std::string> out;
        for (const auto& l : log.lines()) {
            if (l.text.starts_with("bundleMap[bundleKey]="))
                out.push_back(l.text.substr(21, l.text.find(' ') - 21));
        }
        return out;
    }
};

// Each entry covers one rule. "a" has a field for the running version 1.0, whose address has no
// comma, so the version falls back to "ver", 3. In "d" the path stops at the first comma and the
// second part, 9, is the version; the trailing 2 is ignored. "e" has a field for 1.1, which is not
// the running version and is passed over along with its checksum.
TEST_F(BundleTest, EntryFieldsGiveAddressVersionChecksumAndCompression) {
    ASSERT_TRUE(RemoteContent::parseConfig(R"({"android": {
        "a": {"default": "/bundle/a,7", "defaultCRC": 11, "1.0": "/bundle/a10", "1.0CRC": "12", "ver": 3},
        "b": {"default": "/bundle/b", "ver": 4, "defaultCRC": "4000000000", "compression": false},
        "c": {"default": "/bundle/c"},
        "d": {"default": "/bundle/d,9,2", "dep": ["a", 5, "B"]},
        "e": {"1.1": "/bundle/e,2", "default": "StreamingAssets/e,1", "1.1CRC": 1}
    }})"));
    EXPECT_EQ(RemoteContent::getBundleUrl("A"), "/bundle/a10");   // keys are lower-cased; this version's field wins
    EXPECT_EQ(RemoteContent::getBundleVersion("a"), 3u);
    EXPECT_EQ(RemoteContent::getBundleCrc("a"), 12u);
    EXPECT_EQ(RemoteContent::getBundleVersion("b"), 4u);
    // 4000000000 is above the signed 32-bit maximum of 2147483647, so the text has to be read as
    // an unsigned number.
    EXPECT_EQ(RemoteContent::getBundleCrc("b"), 4000000000u);
    EXPECT_FALSE(RemoteContent::isBundleCompressed("b"));
    EXPECT_EQ(RemoteContent::getBundleVersion("c"), 0u);
    EXPECT_EQ(RemoteContent::getBundleCrc("c"), 0u);
    EXPECT_TRUE(RemoteContent::isBundleCompressed("c"));
    EXPECT_EQ(RemoteContent::getBundleVersion("d"), 9u);
    EXPECT_EQ(RemoteContent::getBundlePath("d"), "/bundle/d");
    EXPECT_THAT(*RemoteContent::getBundleDependencies("d"), ElementsAre("a", "B"));   // as written, texts only
    EXPECT_EQ(RemoteContent::getBundleCrc("e"), 0u);   // "default" chosen, which has no checksum
    EXPECT_EQ(RemoteContent::getBundlePath("e"), "StreamingAssets/e");
    EXPECT_FALSE(RemoteContent::hasBundle("none"));
    EXPECT_EQ(RemoteContent::getBundleUrl("none"), "");
    // An unknown key answers with defaults rather than failing: an empty address, and compressed.
    EXPECT_TRUE(RemoteContent::isBundleCompressed("none"));

    // Switched on after parsing, so the test path must be worked out when the address is asked
    // for, not when the document is read.
    game::ZELUtil::getDevConfig()->isTestServer = true;
    EXPECT_EQ(RemoteContent::getBundleUrl("c"), "/testbundle/c");
}

// The first part of a path decides its base: a leading slash goes to the bundle domain,
// "AssetBundles/" to the data folder and "StreamingAssets/" to the streaming folder, where the
// prefix itself is dropped.
TEST_F(BundleTest, AddressFormsOfBundlePaths) {
    ASSERT_TRUE(RemoteContent::parseConfig(R"({"mainBundleDomain": "https://cdn.example"})"));
    eng.device().dataPath = "/data/app";
    eng.device().streamingAssetsPath = "/apk/assets";
    EXPECT_EQ(RemoteContent::bundleAddress("/bundle/x"), "https://cdn.example/bundle/x");
    EXPECT_EQ(RemoteContent::bundleAddress("AssetBundles/x"), "/data/app/AssetBundles/x");
    EXPECT_EQ(RemoteContent::bundleAddress("StreamingAssets/x"), "/apk/assets/x");
    // No address is given for an empty path, a relative path without a known prefix, a full URL,
    // or a path that climbs out of its folder with "..".
    for (const char* unusable : {"", "bundle/x", "https://elsewhere/x", "AssetBundles/../../etc/x", "StreamingAssets/../x"})
        EXPECT_EQ(RemoteContent::bundleAddress(unusable), std::nullopt) << unusable;
}

TEST_F(BundleTest, DependenciesLoadInOrderAndTheCallerRunsOnceAfterTheRequestedBundle) {
    const auto txt = makeBundle("txtbundle");
    const auto sub = makeBundle("subbundle");
    // "nothing" has an empty address and comes first in the dependency list. It must be passed
    // over without ending the load, or "txtbundle" behind it would never be reached.
    serve({{"txtbundle", entry("txtbundle", txt)},
           {"subbundle", entry("subbundle", sub, {{"dep", {"nothing", "txtbundle"}}})},
           {"nothing", {{"default", ""}}}});
    EXPECT_THAT(load("SubBundle"), ElementsAre(true));
    EXPECT_THAT(loadedOrder(), ElementsAre("txtbundle", "subbundle"));
    EXPECT_TRUE(RemoteContent::bundleMap.contains("txtbundle"));
    EXPECT_TRUE(RemoteContent::bundleMap.contains("subbundle"));
    // The loaded version, 1, is stored under the lower-cased key. The default of -7 keeps a
    // missing preference from looking like a stored one.
    EXPECT_EQ(eng.prefs().getInt("bndleCachesubbundle", -7), 1);
    // Templates of the late bundle are found through the utility service.
    EXPECT_NE(game::ZELUtil::loadResource("Tmpl_subbundle"), nullptr);
    EXPECT_EQ(eng.findObjectOfType<game::AssetLoaderUI>(true), nullptr);   // each panel went with its download

    // Loaded already: at once, nothing downloaded, even with a dependency unloaded meanwhile.
    RemoteContent::unloadBundle("txtbundle");
    EXPECT_TRUE(log.contains("Unloaded bundle: txtbundle"));
    const int before = server->requestCount(Host::Primary);
    int calls = 0;
    // Capturing the local by reference relies on the callback running before loadBundle returns.
    // Adding `ok` counts successes, so a call with false would leave 0 and fail the check.
    RemoteContent::loadBundle("subbundle", [&](bool ok) { calls += ok; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(server->requestCount(Host::Primary), before);
}

// Having no entry counts as success: the caller goes on with true while the map stays empty, so
// true alone does not prove that a bundle was loaded.
TEST_F(BundleTest, KeyWithoutAnEntryRunsTheCallerAtOnce) {
    serve(nlohmann::json::object());
    EXPECT_THAT(load("NoSuchScene"), ElementsAre(true));
    EXPECT_TRUE(RemoteContent::bundleMap.empty());
}

TEST_F(BundleTest, BundleWithoutAChecksumIsRefused) {
    makeBundle("txtbundle");
    // Written by hand because entry() would add a checksum. The address and version are valid,
    // which leaves the missing checksum as the reason for refusal, and the zero request count
    // shows that it is decided before any download.
    serve({{"txtbundle", {{"default", "/bundle/txtbundle,1"}}}});
    EXPECT_THAT(load("txtbundle"), ElementsAre(false));
    EXPECT_EQ(server->requestCount(Host::Primary, "/bundle/txtbundle"), 0);
    EXPECT_TRUE(RemoteContent::bundleMap.empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "no checksum: txtbundle");
}

// A refused bundle leaves the player nowhere to go: a blocking box tells why, and its OK quits.
TEST_F(BundleTest, RefusedBundleShowsABlockingBoxWhoseOkQuits) {
    const auto crc = makeBundle("txtbundle");
    // Flipping the lowest bit gives a value that differs from the real checksum whatever that is.
    serve({{"txtbundle", entry("txtbundle", crc ^ 1)}});
    // With the hook cleared, the message opens a real MessageUI box, which is looked up below,
    // instead of being collected in `messages`.
    RemoteContent::quitMessageHook = nullptr;
    EXPECT_THAT(load("txtbundle"), ElementsAre(false));
    auto* box = eng.findObjectOfType<game::MessageUI>();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->blockingBackground);
    EXPECT_TRUE(box->blockingBackground->enabled());
    EXPECT_EQ(eng.findObjectOfType<game::AssetLoaderUI>(true), nullptr);
    EXPECT_FALSE(eng.quitRequested());
    eng.runFor(1.5);   // the box takes OK only after its grace second
    box->clickedOK();
    // The quit request is looked for after a short run, not straight after the click, so the box
    // has time to act on it.
    eng.runFor(0.2);
    EXPECT_TRUE(eng.quitRequested());
}

TEST_F(BundleTest, WrongChecksumIsNoBundle) {
    const auto crc = makeBundle("txtbundle");
    serve({{"txtbundle", entry("txtbundle", crc + 1)}});
    EXPECT_THAT(load("txtbundle"), ElementsAre(false));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Error loading asset"));
    EXPECT_TRUE(RemoteContent::bundleMap.empty());
    ASSERT_EQ(messages.size(), 1u);
    // A download with the wrong checksum is reported as holding no bundle, while a local file with
    // the same fault is reported as a checksum mismatch.
    EXPECT_EQ(messages[0].text, "no bundle in the download: txtbundle");
}

TEST_F(BundleTest, StoredVersionBelowTheConfiguredOneClearsTheCache) {
    const auto crc = makeBundle("txtbundle");
    serve({{"txtbundle", entry("txtbundle", crc, {{"default", "/bundle/txtbundle,5"}})}});
    struct Case { int stored; bool clears; };
    // The configured version is 5. Stored 3 and -1 are below it, so each clears the cache and
    // downloads, which makes the two requests counted at the end; 5 and 7 use the cached copy. A
    // stored 7 is still overwritten with 5, so the preference follows the configuration downwards
    // too.
    for (const Case& c : {Case{3, true}, Case{-1, true}, Case{5, false}, Case{7, false}}) {
        // Without this, every round after the first would find the bundle loaded and return at
        // once, never reaching the version check.
        RemoteContent::unloadBundle("txtbundle");
        log.clear();
        eng.prefs().setInt("bndleCachetxtbundle", c.stored);
        EXPECT_THAT(load("txtbundle"), ElementsAre(true)) << c.stored;
        EXPECT_EQ(log.contains(engine::LogLevel::Error, "clearBundleCache DONE: txtbundle"), c.clears) << c.stored;
        EXPECT_EQ(eng.prefs().getInt("bndleCachetxtbundle"), 5) << c.stored;
    }
    // Version 5 stayed cached across the loads that did not clear it: one download per clearing, plus the first.
    EXPECT_EQ(server->requestCount(Host::Primary, "/bundle/txtbundle"), 2);
}

TEST_F(BundleTest, RetriesAlternateFallbackAndSecondaryHostsWithRetryTitles) {
    const auto crc = makeBundle("txtbundle");
    serve({{"txtbundle", entry("txtbundle", crc)}});
    // The primary host fails its attempt, the fallback host fails its first one and the secondary
    // host answers, so one load has to visit each of the three exactly once.
    failAlways(Host::Primary);
    HostFaults fallback;
    fallback.failFirst = 1;
    fallback.delayMs = 300;   // long enough to look at the panel of the attempt
    server->setFaults(Host::Fallback, fallback);

    auto calls = std::make_shared<std::vector<bool>>();
    RemoteContent::loadBundle("txtbundle", [calls](bool ok) { calls->push_back(ok); });
    // Stops as soon as the second attempt has reached the fallback host. Its delayed answer keeps
    // that attempt's panel open long enough to read the title, which numbers the retries and so
    // shows 1 here.
    ASSERT_TRUE(pump([&] { return server->requestCount(Host::Fallback) == 1; }));
    auto* panel = eng.findObjectOfType<game::AssetLoaderUI>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->titleText->text(), "Retrying...(1)");
    ASSERT_TRUE(pump([&] { return !calls->empty(); }));
    EXPECT_THAT(*calls, ElementsAre(true));
    EXPECT_EQ(server->requestCount(Host::Primary, "/bundle/txtbundle"), 1);
    EXPECT_EQ(server->requestCount(Host::Fallback, "/bundle/txtbundle"), 1);
    EXPECT_EQ(server->requestCount(Host::Secondary, "/bundle/txtbundle"), 1);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Bundle Error"));
}

TEST_F(BundleTest, EleventhFailureStopsEveryLaterDownloadAndTellsTheCaller) {
    const auto txt = makeBundle("txtbundle");
    const auto sub = makeBundle("subbundle");
    serve({{"txtbundle", entry("txtbundle", txt)},
           {"subbundle", entry("subbundle", sub, {{"dep", {"txtbundle"}}})}});
    // The configuration itself still comes through.
    RemoteContent::ensureConfig(nullptr, false);
    ASSERT_TRUE(pump([&] { return RemoteContent::getConfig() != nullptr; }));
    // Retries move between the hosts, so all three have to fail for the attempts to run out.
    for (Host h : {Host::Primary, Host::Secondary, Host::Fallback})
        failAlways(h);

    EXPECT_THAT(load("subbundle", 60), ElementsAre(false));   // the failed dependency ends the load
    int attempts = 0;
    for (Host h : {Host::Primary, Host::Secondary, Host::Fallback})
        attempts += server->requestCount(h, "/bundle/txtbundle");
    // The first try comes on top of the allowed retries, and the attempts are spread over the
    // hosts, hence the sum.
    EXPECT_EQ(attempts, RemoteContent::BUNDLE_MAX_RETRIES + 1);
    EXPECT_EQ(server->requestCount(Host::Primary, "/bundle/subbundle"), 0);
    EXPECT_TRUE(RemoteContent::isBundleFailed);
    EXPECT_TRUE(hasEvent("bundleErrortxtbundle"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_THAT(messages[0].text, HasSubstr("503"));
    // The message names the dependency that failed, not the bundle that was asked for.
    EXPECT_THAT(messages[0].text, ::testing::EndsWith(": txtbundle"));
    EXPECT_FALSE(messages[0].reuse);
    EXPECT_EQ(eng.findObjectOfType<game::AssetLoaderUI>(true), nullptr);

    // The hosts answer again from here on, so the refusal that follows comes from the remembered
    // failure. A key without an entry needs no download and still succeeds.
    server->clearFaults();
    EXPECT_THAT(load("txtbundle"), ElementsAre(false));   // no download starts again in this run
    EXPECT_THAT(load("unlisted"), ElementsAre(true));
    EXPECT_EQ(server->requestCount(Host::Primary, "/bundle/txtbundle") +
                  server->requestCount(Host::Secondary, "/bundle/txtbundle") +
                  server->requestCount(Host::Fallback, "/bundle/txtbundle"),
              attempts);
}

TEST_F(BundleTest, DeveloperSwitchesSkipSectorAndBuildingBundles) {
    const auto crc = makeBundle("outdoor2");
    // One file serves all three keys, since just the key decides whether a bundle is skipped.
    // "outdoor" and "bd_" count at the start of the lower-cased key, so "sector_outdoor" still
    // loads. A skipped bundle reports success and leaves the map empty.
    serve({{"outdoor2", entry("outdoor2", crc)}, {"bd_tower", entry("outdoor2", crc)},
           {"sector_outdoor", entry("outdoor2", crc)}});
    auto dev = game::ZELUtil::getDevConfig();
    dev->dontLoadSectorsBundle = true;
    dev->dontLoadBuildingBundles = true;
    EXPECT_THAT(load("OutDoor2"), ElementsAre(true));
    EXPECT_THAT(load("BD_Tower"), ElementsAre(true));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Skip asset: " + url(Host::Primary, "/bundle/outdoor2")));
    EXPECT_TRUE(RemoteContent::bundleMap.empty());
    EXPECT_THAT(load("sector_outdoor"), ElementsAre(true));   // the word further on does not count
    EXPECT_TRUE(RemoteContent::bundleMap.contains("sector_outdoor"));
}

TEST_F(BundleTest, ReloadFetchesTheConfigurationAgainAndReplacesTheBundle) {
    const auto crc = makeBundle("txtbundle");
    serve({{"txtbundle", entry("txtbundle", crc)}});
    ASSERT_THAT(load("txtbundle"), ElementsAre(true));
    // Kept so that the old bundle can be asked about, and compared with the new one, after the map
    // has let go of it.
    const auto first = RemoteContent::bundleMap.at("txtbundle");
    RemoteContent::reloadBundle("TxtBundle");
    EXPECT_FALSE(first->isLoaded());   // released at once, objects taken from it stay
    // No callback is passed to the reload, so the map is watched instead. That works because the
    // old key leaves the map at once; if it stayed, the wait could end on the old bundle.
    ASSERT_TRUE(pump([&] { return RemoteContent::bundleMap.contains("txtbundle"); }));
    EXPECT_NE(RemoteContent::bundleMap.at("txtbundle"), first);
    EXPECT_EQ(server->requestCount(Host::Primary, "/config.json"), 2);
}

TEST_F(BundleTest, LocalBundlesAreReadFromTheDataFolderAndCheckedToo) {
    engine::BundleWriter w("local");
    w.add({"Tmpl_local", engine::BundleAssetKind::Template, "templates/Tmpl_local.json",
           bytesOf(R"({"name": "Tmpl_local", "components": []})")});
    const auto file = w.write(false);
    const auto crc = engine::BundleArchive::parse(file)->crc();
    eng.device().dataPath = (dir.path() / "data").string();
    writeFile(dir.path() / "data/AssetBundles/local", file);
    // Both keys point to the same file under the data folder and differ in the checksum alone, so
    // the second load shows that files on disk are checked like downloads.
    serve({{"local", {{"default", "AssetBundles/local,2"}, {"defaultCRC", crc}}},
           {"damaged", {{"default", "AssetBundles/local,2"}, {"defaultCRC", crc ^ 1}}}});
    EXPECT_THAT(load("local"), ElementsAre(true));
    ASSERT_TRUE(RemoteContent::bundleMap.contains("local"));
    EXPECT_TRUE(RemoteContent::bundleMap.at("local")->contains("Tmpl_local"));
    EXPECT_EQ(eng.prefs().getInt("bndleCachelocal"), 2);
    EXPECT_TRUE(messages.empty());
    EXPECT_THAT(load("damaged"), ElementsAre(false));
    EXPECT_FALSE(RemoteContent::bundleMap.contains("damaged"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "checksum mismatch: damaged");
}

TEST_F(BundleTest, LoaderPanelShowsPercentAndTakesTheLoadingTitleOncePastOnePercent) {
    auto* panel = RemoteContent::showLoaderUI();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->titleText->text(), "Loading...");
    panel->setProgress(0.46f);
    EXPECT_EQ(panel->percentageText->text(), "46%");
    EXPECT_FLOAT_EQ(panel->percentageBar->fillAmount, 0.46f);
    // 45.5 percent is rounded up to 46; cutting off the fraction would show 45%.
    panel->setProgress(0.455f);
    EXPECT_EQ(panel->percentageText->text(), "46%");

    panel->setTitle("Retrying...(1)");
    // Half a percent leaves the retry title readable, and 2 percent, being past the limit of 1,
    // puts the loading title back.
    RemoteContent::updateLoaderPanel(*panel, 0.005f);
    EXPECT_EQ(panel->titleText->text(), "Retrying...(1)");
    RemoteContent::updateLoaderPanel(*panel, 0.02f);
    EXPECT_EQ(panel->titleText->text(), "Loading...");
}

// Uses the sample content in place of a configuration built here, so the names, the dependency of
// "subbundle" on "txtbundle" and the chunk size of 1000 have to stay in step with that content.
TEST_F(BundleTest, SampleContentLoadsEndToEnd) {
    startServer(servers::content::defaultRemoteRoot());
    EXPECT_THAT(load("subbundle"), ElementsAre(true));
    EXPECT_THAT(loadedOrder(), ElementsAre("txtbundle", "subbundle"));
    EXPECT_NE(game::ZELUtil::loadResource("CellarDoor"), nullptr);
    EXPECT_THAT(load("mainbundle"), ElementsAre(true));
    EXPECT_TRUE(RemoteContent::isMainBundleLoaded());
    EXPECT_NE(game::ZELUtil::loadResource("NoticeBoard"), nullptr);
    EXPECT_EQ(RemoteContent::getConfigInt("chunkSize"), 1000);
}

} // namespace
} // namespace remotetest
