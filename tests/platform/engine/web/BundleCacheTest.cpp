/*
 * Runs BundleCache against a local content server and a cache folder on disk. A request names an
 * address, a version and a checksum; the cache answers from its folder when it holds a fitting
 * copy, and otherwise downloads through the WebClient, checks and stores the file. The tests tell
 * the two paths apart by fromCache() and by the server's request counts. Faults set on single
 * hosts and files overwritten on disk show that bad data is neither stored nor handed out.
 */
#include "WebTestSupport.h"

#include "engine/Log.h"
#include "engine/web/BundleArchive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using namespace webtest;
using servers::content::ContentServer;
using servers::content::ContentServerOptions;
using servers::content::Host;
using servers::content::HostFaults;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Bundles with different greetings have different contents and so different checksums, which is
// how the tests tell the first build from the second.
std::vector<std::uint8_t> makeBundle(const std::string& name, const std::string& greeting) {
    BundleWriter w(name);
    w.add({"greeting", BundleAssetKind::Text, "texts/greeting.txt", {greeting.begin(), greeting.end()}});
    w.add({"Crate", BundleAssetKind::Template, "templates/Crate.json",
           {'{', '"', 'h', 'p', '"', ':', '3', '}'}});
    return w.write(true);
}

// Each test gets its own folder, server and empty cache. Members are destroyed in reverse order:
// the cache goes before the client it was given, and the folder goes last.
class BundleCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        v1_ = makeBundle("subbundle", "first build");
        v2_ = makeBundle("subbundle", "second build");
        writeFile(dir_.path() / "root/bundle/subbundle", v1_);
        writeFile(dir_.path() / "root/bundle/garbage", std::string("<html>not a bundle</html>"));
        ContentServerOptions options;
        options.root = dir_.path() / "root";
        server_ = std::make_unique<ContentServer>(options);
        std::string error;
        ASSERT_TRUE(server_->start(&error)) << error;
        cache_ = std::make_unique<BundleCache>(web_, cacheDir());
        ASSERT_TRUE(cache_->isReady());
    }

    fs::path cacheDir() const { return dir_.path() / "cache"; }
    std::string url(const std::string& file, Host host = Host::Primary) const {
        return server_->baseUrl(host) + "/bundle/" + file;
    }
    // The file has to be a valid bundle, because the parse result is used without a check.
    static std::uint32_t crcOf(const std::vector<std::uint8_t>& file) { return BundleArchive::parse(file)->crc(); }

    // Nothing moves unless the client and the cache are pumped, so this loops until the request is
    // done. The check is an EXPECT because ASSERT cannot be used in a function that returns a
    // value; after a timeout the unfinished request is returned.
    std::shared_ptr<BundleRequest> load(const std::string& address, std::uint32_t version, std::uint32_t crc) {
        auto r = cache_->request(address, version, crc);
        EXPECT_TRUE(pumpUntil(web_, cache_.get(), [&] { return r->isDone(); })) << address;
        return r;
    }
    // Counts the primary host alone. Loads from another host need their own requestCount check.
    int downloads() const { return server_->requestCount(Host::Primary, "/bundle/subbundle"); }

    static WebClientOptions quick() {
        WebClientOptions o;
        o.connectTimeoutMs = 1000;
        o.timeoutMs = 3000;
        return o;
    }

    TempDir dir_;
    std::unique_ptr<ContentServer> server_;   // outlives the client, so its connections close first
    WebClient web_{quick()};
    std::unique_ptr<BundleCache> cache_;
    std::vector<std::uint8_t> v1_, v2_;
};

TEST_F(BundleCacheTest, DownloadedOnceThenServedFromDiskForTheSameVersion) {
    auto first = load(url("subbundle"), 1, crcOf(v1_));
    ASSERT_TRUE(first->succeeded()) << first->error();
    EXPECT_FALSE(first->fromCache());
    EXPECT_EQ(first->progress(), 1.0f);
    ASSERT_TRUE(first->bundle());
    EXPECT_EQ(first->bundle()->name(), "subbundle");
    // The version comes from the request; makeBundle puts none into the file.
    EXPECT_EQ(first->bundle()->version(), 1u);
    EXPECT_TRUE(cache_->contains("subbundle", 1));
    EXPECT_EQ(downloads(), 1);

    // A new cache on the same folder (the next run) finds it on disk, also on another host.
    cache_ = std::make_unique<BundleCache>(web_, cacheDir());
    // The cache finds a bundle by file name and version, not by full address, so the other host is
    // never asked.
    auto second = load(url("subbundle", Host::Secondary), 1, crcOf(v1_));
    ASSERT_TRUE(second->succeeded()) << second->error();
    EXPECT_TRUE(second->fromCache());
    EXPECT_EQ(second->bundle()->loadAsset("greeting")->text(), "first build");
    EXPECT_EQ(downloads(), 1);
    EXPECT_EQ(server_->requestCount(Host::Secondary), 0);

    // Checksum 0 takes the cached copy as it is.
    auto unchecked = load(url("subbundle"), 1, 0);
    EXPECT_TRUE(unchecked->fromCache());
}

TEST_F(BundleCacheTest, WrongChecksumIsRefusedAndNotCached) {
    // Flipping one bit is sure to give a different checksum.
    auto r = load(url("subbundle"), 1, crcOf(v1_) ^ 0x1u);
    EXPECT_EQ(r->result(), WebResult::DataProcessingError);
    EXPECT_FALSE(r->isNetworkError());
    EXPECT_FALSE(r->isHttpError());
    EXPECT_FALSE(r->bundle());
    EXPECT_THAT(r->error(), HasSubstr("CRC mismatch"));
    EXPECT_FALSE(cache_->contains("subbundle", 1));

    // A cached copy is not handed out for a checksum it does not have: the file is fetched and checked again.
    ASSERT_TRUE(load(url("subbundle"), 1, crcOf(v1_))->succeeded());
    auto again = load(url("subbundle"), 1, 12345);
    EXPECT_FALSE(again->bundle());
    // One download for the wrong checksum, one for the right one and one for 12345. The last one
    // fails its check but leaves the entry for version 1 in place.
    EXPECT_EQ(downloads(), 3);
    EXPECT_TRUE(cache_->contains("subbundle", 1));
}

TEST_F(BundleCacheTest, NewVersionIsDownloadedAgainAndBothAreKept) {
    ASSERT_TRUE(load(url("subbundle"), 1, crcOf(v1_))->succeeded());
    writeFile(dir_.path() / "root/bundle/subbundle", v2_);
    auto r = load(url("subbundle"), 2, crcOf(v2_));
    ASSERT_TRUE(r->succeeded()) << r->error();
    EXPECT_FALSE(r->fromCache());
    EXPECT_EQ(r->bundle()->loadAsset("greeting")->text(), "second build");
    EXPECT_EQ(downloads(), 2);
    EXPECT_THAT(cache_->cachedVersions("subbundle"), ElementsAre(1u, 2u));

    // Clearing a name drops each of its versions. A name that was never cached counts as cleared
    // too.
    EXPECT_TRUE(cache_->clearCache("subbundle"));
    EXPECT_TRUE(cache_->cachedVersions("subbundle").empty());
    EXPECT_TRUE(cache_->clearCache("never-cached"));
    auto fresh = load(url("subbundle"), 2, crcOf(v2_));
    EXPECT_FALSE(fresh->fromCache());
    EXPECT_TRUE(cache_->clearAll());
    EXPECT_FALSE(cache_->contains("subbundle", 2));
    // Nothing of ours is left on disk but the index.
    for (const auto& e : fs::directory_iterator(cacheDir())) {
        // Compared by part of the name, since SQLite may keep side files whose names begin with
        // that of the database.
        EXPECT_THAT(e.path().filename().string(), HasSubstr("index.sqlite3"));
    }
}

TEST_F(BundleCacheTest, TruncatedDownloadIsNeverCached) {
    server_->setFaults(Host::Primary, HostFaults{.truncate = true});
    auto r = load(url("subbundle"), 1, crcOf(v1_));
    EXPECT_FALSE(r->succeeded());
    // A body cut short counts as a failed transfer, not as bad data, even though the server did
    // answer.
    EXPECT_TRUE(r->isNetworkError()) << r->error();
    EXPECT_FALSE(r->bundle());
    EXPECT_FALSE(cache_->contains("subbundle", 1));

    server_->setFaults(Host::Primary, HostFaults{});
    auto ok = load(url("subbundle"), 1, crcOf(v1_));
    EXPECT_TRUE(ok->succeeded()) << ok->error();
    EXPECT_FALSE(ok->fromCache());
}

TEST_F(BundleCacheTest, FailedHostThenGoodHost) {
    server_->setFaults(Host::Primary, HostFaults{.refuse = true});
    auto failed = load(url("subbundle"), 1, crcOf(v1_));
    EXPECT_TRUE(failed->isNetworkError());
    EXPECT_FALSE(failed->error().empty());
    auto ok = load(url("subbundle", Host::Fallback), 1, crcOf(v1_));
    EXPECT_TRUE(ok->succeeded()) << ok->error();
    // One request at the fallback host proves that the file was downloaded there and that the
    // failed try had left nothing in the cache.
    EXPECT_EQ(server_->requestCount(Host::Fallback, "/bundle/subbundle"), 1);
}

TEST_F(BundleCacheTest, ErrorsOfTheServerAndOfTheFileAreReported) {
    auto missing = load(url("nothing"), 1, 7);
    EXPECT_TRUE(missing->isHttpError());
    EXPECT_EQ(missing->responseCode(), 404);

    // The transfer itself succeeds here. With checksum 0 the error to expect is the parser's own.
    auto garbage = load(url("garbage"), 1, 0);
    EXPECT_EQ(garbage->result(), WebResult::DataProcessingError);
    EXPECT_THAT(garbage->error(), HasSubstr("Malformed bundle"));
    EXPECT_FALSE(cache_->contains("garbage", 1));
}

TEST_F(BundleCacheTest, EitherCompressionSettingServesTheSameAssetsFromDisk) {
    for (bool compress : {false, true}) {
        // Without this the second pass would be served the copy stored under the first setting.
        cache_->clearAll();
        cache_->setCompression(compress);
        ASSERT_TRUE(load(url("subbundle"), 4, crcOf(v1_))->succeeded());
        auto cached = load(url("subbundle"), 4, crcOf(v1_));
        ASSERT_TRUE(cached->fromCache()) << compress;
        // The copy on disk may be packed differently from the download. If its own checksum were
        // compared, the same request would stop matching and the file would be fetched again.
        EXPECT_EQ(cached->bundle()->crc(), crcOf(v1_));   // the checksum of the file as served
        EXPECT_EQ(cached->bundle()->loadAsset("greeting")->text(), "first build");
        EXPECT_EQ(cached->bundle()->loadAsset("Crate")->text(), R"({"hp":3})");
    }
}

TEST_F(BundleCacheTest, DamagedIndexStartsAnEmptyCache) {
    ASSERT_TRUE(load(url("subbundle"), 1, crcOf(v1_))->succeeded());
    // Closes the index before it is overwritten; the next cache then opens the damaged file from
    // scratch.
    cache_.reset();
    writeFile(cacheDir() / "index.sqlite3", std::string(4096, '\x5a'));
    // Has to exist before the cache is made, because the warning is logged while the constructor
    // opens the index.
    LogCapture log;
    cache_ = std::make_unique<BundleCache>(web_, cacheDir());
    ASSERT_TRUE(cache_->isReady());
    EXPECT_TRUE(log.contains(LogLevel::Warning, "is damaged"));
    EXPECT_FALSE(cache_->contains("subbundle", 1));
    auto r = load(url("subbundle"), 1, crcOf(v1_));
    ASSERT_TRUE(r->succeeded()) << r->error();
    EXPECT_FALSE(r->fromCache());
    EXPECT_TRUE(cache_->contains("subbundle", 1));
    int files = 0;
    // The comparison adds 1 for a bundle file and 0 for anything else, such as the index.
    for (const auto& e : fs::directory_iterator(cacheDir())) files += e.path().extension() == ".mrbd";
    EXPECT_EQ(files, 1);   // the copy the lost index knew of was removed
}

TEST_F(BundleCacheTest, DamagedCacheFileIsFetchedAgain) {
    ASSERT_TRUE(load(url("subbundle"), 1, crcOf(v1_))->succeeded());
    // The index still lists the copy, so the cache has to notice the damage in the file itself and
    // treat it as a miss.
    for (const auto& e : fs::directory_iterator(cacheDir())) {
        if (e.path().extension() == ".mrbd") writeFile(e.path(), std::string("scribbled over"));
    }
    auto r = load(url("subbundle"), 1, crcOf(v1_));
    ASSERT_TRUE(r->succeeded()) << r->error();
    EXPECT_FALSE(r->fromCache());
    EXPECT_EQ(downloads(), 2);
}

} // namespace
