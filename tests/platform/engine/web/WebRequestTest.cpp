/*
 * Runs WebClient against a local content server with several hosts, each of which can be given its
 * own faults. A request is started by get or getTexture, moves on while the client is polled, and
 * ends as a success, a network error, an HTTP error or a data error. The fixture makes the
 * certificates once for the suite, but a new server for each test, so faults do not carry over.
 * The tests at the end need no server: they cover the PNG size limit and the file name taken from
 * an address.
 */
#include "WebTestSupport.h"

#include "engine/web/Png.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;
using servers::content::ContentServer;
using servers::content::ContentServerOptions;
using servers::content::Host;
using servers::content::HostFaults;
using namespace webtest;

namespace {

// Green and blue carry the column and row, so swapped or shifted pixels show up: (1, 0) is 255,
// 10, 0, 200. Sides up to 26 keep the factor 10 within a byte.
TextureData checkerboard(int w, int h) {
    TextureData t;
    t.width = w;
    t.height = h;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t v = (x + y) % 2 ? 255 : 0;
            t.pixels.insert(t.pixels.end(), {v, static_cast<std::uint8_t>(x * 10), static_cast<std::uint8_t>(y * 10), 200});
        }
    }
    return t;
}

template <class F>
WebClientOptions options(F change) {
    // The connect limit is set before change runs, so a test can still override it.
    WebClientOptions o;
    o.connectTimeoutMs = 1000;
    change(o);
    return o;
}

class WebRequestTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir();
        std::string error;
        auto certs = servers::content::makeTestCertificates(dir_->path() / "tls", &error);
        ASSERT_TRUE(certs) << error;
        certs_ = *certs;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    // The folder is shared by the suite, so files from earlier tests may still be there; the three
    // basic ones are written again each time.
    void SetUp() override {
        root_ = dir_->path() / "root";
        writeFile(root_ / "hello.txt", std::string("Hello from the content host"));
        writeFile(root_ / "pic.png", encodePng(checkerboard(5, 3)));
        writeFile(root_ / "notapicture.png", std::string("plain words"));
        ContentServerOptions options;
        options.root = root_;
        options.tls = servers::content::TlsFiles{certs_.certFile, certs_.keyFile};
        options.serverAddress = "127.0.0.1";
        server_ = std::make_unique<ContentServer>(options);
        std::string error;
        ASSERT_TRUE(server_->start(&error)) << error;
    }

    // The null stands where the cache tests pass their cache. After a timeout the check fails, but
    // the unfinished request is still returned.
    std::shared_ptr<WebRequest> fetch(WebClient& web, const std::string& url, bool texture = false) {
        auto r = texture ? web.getTexture(url) : web.get(url);
        EXPECT_TRUE(pumpUntil(web, nullptr, [&] { return r->isDone(); })) << url;
        return r;
    }

    static TempDir* dir_;
    static servers::content::TestCertificates certs_;
    fs::path root_;
    // Outlives the clients, which are locals of the test bodies and are gone before the fixture is
    // taken down.
    std::unique_ptr<ContentServer> server_;
};

TempDir* WebRequestTest::dir_ = nullptr;
servers::content::TestCertificates WebRequestTest::certs_;

TEST_F(WebRequestTest, TextDownloadFinishesOnALaterPollWithTheBody) {
    WebClient web;
    auto r = web.get(server_->baseUrl(Host::Primary) + "/hello.txt");
    // get returns at once with the request still open, so callers have to poll before they look at
    // the result.
    EXPECT_FALSE(r->isDone());
    EXPECT_EQ(r->progress(), 0.0f);
    ASSERT_TRUE(pumpUntil(web, nullptr, [&] { return r->isDone(); }));
    EXPECT_TRUE(r->succeeded()) << r->error();
    EXPECT_FALSE(r->isNetworkError());
    EXPECT_FALSE(r->isHttpError());
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_EQ(r->text(), "Hello from the content host");
    EXPECT_EQ(r->progress(), 1.0f);
    EXPECT_GT(r->expectedBytes(), 0u);
    EXPECT_EQ(r->downloadedBytes(), r->expectedBytes());
    EXPECT_EQ(web.activeCount(), 0u);
}

TEST_F(WebRequestTest, TextureDownloadDecodesSizeAndPixels) {
    WebClient web;
    auto r = fetch(web, server_->baseUrl(Host::Primary) + "/pic.png", true);
    ASSERT_TRUE(r->succeeded()) << r->error();
    ASSERT_TRUE(r->texture());
    const TextureData expected = checkerboard(5, 3);
    EXPECT_EQ(r->texture()->width, 5);
    EXPECT_EQ(r->texture()->height, 3);
    EXPECT_EQ(r->texture()->pixels, expected.pixels);

    auto bad = fetch(web, server_->baseUrl(Host::Primary) + "/notapicture.png", true);
    // The HTTP transfer succeeds and the decoding fails, which is a third kind of error beside
    // network and HTTP.
    EXPECT_EQ(bad->result(), WebResult::DataProcessingError);
    EXPECT_FALSE(bad->texture());
    EXPECT_NE(bad->error().find("Texture could not be decoded"), std::string::npos) << bad->error();
}

TEST_F(WebRequestTest, ErrorStatusIsAnHttpErrorWithTheStatusLine) {
    WebClient web;
    auto r = fetch(web, server_->baseUrl(Host::Primary) + "/missing.txt");
    EXPECT_TRUE(r->isHttpError());
    EXPECT_FALSE(r->isNetworkError());
    EXPECT_EQ(r->responseCode(), 404);
    EXPECT_EQ(r->error(), "HTTP/1.1 404 Not Found");

    // The count starts when the fault is set: the request for missing.txt above does not use it
    // up. The 503 reaches the caller, so the client does not retry by itself.
    server_->setFaults(Host::Primary, HostFaults{.failFirst = 1, .failStatus = 503});
    auto failed = fetch(web, server_->baseUrl(Host::Primary) + "/hello.txt");
    EXPECT_TRUE(failed->isHttpError());
    EXPECT_EQ(failed->responseCode(), 503);
    auto again = fetch(web, server_->baseUrl(Host::Primary) + "/hello.txt");
    EXPECT_TRUE(again->succeeded()) << again->error();
}

TEST_F(WebRequestTest, ProgressRisesWhileTheBodyArrives) {
    std::string big(20000, 'x');
    writeFile(root_ / "big.bin", big);
    server_->setFaults(Host::Secondary, HostFaults{.trickleMs = 20});
    WebClient web;
    auto r = web.get(server_->baseUrl(Host::Secondary) + "/big.bin");
    std::vector<float> seen;
    ASSERT_TRUE(pumpUntil(web, nullptr, [&] {
        // Sampled on each check, before isDone is read, so the last sample is taken when the
        // request is finished.
        seen.push_back(r->progress());
        return r->isDone();
    }));
    ASSERT_TRUE(r->succeeded()) << r->error();
    EXPECT_EQ(r->bytes().size(), big.size());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    const auto partial = std::count_if(seen.begin(), seen.end(), [](float p) { return p > 0.01f && p < 0.99f; });
    // Samples strictly between start and end prove that progress moves during the transfer and
    // does not jump from 0 to 1.
    EXPECT_GE(partial, 3);
    EXPECT_EQ(seen.back(), 1.0f);
}

TEST_F(WebRequestTest, RefusedHostIsANetworkErrorAndTheOtherHostServes) {
    WebClient web;
    server_->setFaults(Host::Primary, HostFaults{.refuse = true});
    auto failed = fetch(web, server_->baseUrl(Host::Primary) + "/hello.txt");
    EXPECT_TRUE(failed->isNetworkError());
    EXPECT_FALSE(failed->error().empty());
    EXPECT_TRUE(failed->text().empty());

    auto good = fetch(web, server_->baseUrl(Host::Secondary) + "/hello.txt");
    EXPECT_TRUE(good->succeeded()) << good->error();
    EXPECT_EQ(good->text(), "Hello from the content host");
}

TEST_F(WebRequestTest, SlowHostTimesOutWithoutBlockingAPoll) {
    WebClient web(options([](WebClientOptions& o) { o.timeoutMs = 250; }));
    server_->setFaults(Host::Fallback, HostFaults{.delayMs = 3000});
    auto r = web.get(server_->baseUrl(Host::Fallback) + "/hello.txt");
    const auto start = std::chrono::steady_clock::now();
    auto longestPoll = std::chrono::steady_clock::duration::zero();
    // The 5 seconds stop the loop if the timeout never fires. poll is timed by itself; waitAndPoll
    // is left out of the measurement.
    while (!r->isDone() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        const auto t = std::chrono::steady_clock::now();
        web.poll();
        longestPoll = std::max(longestPoll, std::chrono::steady_clock::now() - t);
        web.waitAndPoll(10);
    }
    ASSERT_TRUE(r->isDone());
    EXPECT_TRUE(r->isNetworkError());
    EXPECT_NE(r->error().find("timed out"), std::string::npos) << r->error();
    // Less than the 3 second delay of the host, so it was the 250 ms limit that ended the request
    // and not a late answer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_LT(longestPoll, std::chrono::milliseconds(50));
}

TEST_F(WebRequestTest, HttpsChecksTheCertificateAgainstTheConfiguredAuthority) {
    const std::string address = server_->baseUrl(Host::Static) + "/serveraddress.txt";
    // rfind with position 0 can match at the start alone, so this is a prefix test.
    ASSERT_EQ(address.rfind("https://", 0), 0u);

    WebClient trusted(options([](WebClientOptions& o) { o.caFile = certs_.caFile.string(); }));
    auto ok = fetch(trusted, address);
    EXPECT_TRUE(ok->succeeded()) << ok->error();
    EXPECT_EQ(ok->text(), "127.0.0.1");

    // The system's trust store does not know the test authority: the check stays on and fails.
    WebClient untrusted;
    auto refused = fetch(untrusted, address);
    EXPECT_TRUE(refused->isNetworkError());
    EXPECT_TRUE(refused->text().empty());
}

TEST_F(WebRequestTest, OnlyWebAddressesAreFetched) {
    WebClient web;
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "", "hello.txt"}) {
        auto r = web.get(url);
        // Even an address that is refused outright is reported by a later poll, so callers see one
        // order of events for good and bad requests.
        EXPECT_FALSE(r->isDone());
        web.poll();
        ASSERT_TRUE(r->isDone()) << url;
        EXPECT_TRUE(r->isNetworkError()) << url;
        EXPECT_NE(r->error().find("Unsupported address"), std::string::npos) << r->error();
    }
}

TEST_F(WebRequestTest, OversizedBodyFailsAndAbortEndsARequest) {
    // The body of hello.txt has 27 bytes, well over this limit. The part already received must not
    // be left in bytes().
    WebClient web(options([](WebClientOptions& o) { o.maxBodyBytes = 8; }));
    auto big = fetch(web, server_->baseUrl(Host::Primary) + "/hello.txt");
    EXPECT_TRUE(big->isNetworkError());
    EXPECT_EQ(big->error(), "Response too large");
    EXPECT_TRUE(big->bytes().empty());

    server_->setFaults(Host::Primary, HostFaults{.delayMs = 3000});
    auto slow = web.get(server_->baseUrl(Host::Primary) + "/hello.txt");
    web.poll();
    // Ends the request at once, with no poll in between. The client drops it from its active list
    // by the next poll.
    slow->abort();
    EXPECT_TRUE(slow->isNetworkError());
    EXPECT_EQ(slow->error(), "Request aborted");
    web.poll();
    EXPECT_EQ(web.activeCount(), 0u);
    server_->setFaults(Host::Primary, HostFaults{});
}

// A PNG whose header claims another size (the rest of the file is left as it was).
std::vector<std::uint8_t> withClaimedSize(std::vector<std::uint8_t> png, std::uint32_t w, std::uint32_t h) {
    // PNG stores numbers high byte first: 8192 is 0x2000 and becomes 00 00 20 00.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    put32(16, w);
    put32(20, h);
    std::uint32_t crc = 0xFFFFFFFFu;  // over the chunk type and data of IHDR
    // Bytes 12 to 28 are the 4 of the chunk type and the 13 of its data. Width and height lie
    // inside, so they have to be written first; with a stale checksum a decoder could refuse the
    // file for that and not for its size.
    for (std::size_t i = 12; i < 29; ++i) {
        crc ^= png[i];
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put32(29, ~crc);
    return png;
}

TEST(PngLimitsTest, DecodedSizeIsCappedByPixelsNotOnlyBySide) {
    const auto small = encodePng(checkerboard(2, 2));
    std::string why;
    // Both sides within the side limit, but 8192 x 8192 RGBA would be 256 MB.
    EXPECT_FALSE(engine::decodePng(withClaimedSize(small, 8192, 8192), &why));
    EXPECT_EQ(why, "picture size out of range");
    // 8192 x 2049 is 16,785,408 pixels, a quarter of the square above, and still over the cap.
    EXPECT_FALSE(engine::decodePng(withClaimedSize(small, 8192, 2049), &why));
    EXPECT_EQ(why, "picture size out of range");
    // Within the cap the header passes and the damaged body is what fails.
    EXPECT_FALSE(engine::decodePng(withClaimedSize(small, 64, 64), &why));
    EXPECT_NE(why, "picture size out of range");
    // The unchanged picture decodes, so the refusals above come from the claimed sizes.
    EXPECT_TRUE(engine::decodePng(small));
}

// The query and the fragment are cut off first. An address that ends in a slash has no file name
// and gives an empty string.
TEST(FileNameOfUrlTest, TakesTheLastPathPart) {
    EXPECT_EQ(fileNameOfUrl("http://h:1/bundle/subbundle"), "subbundle");
    EXPECT_EQ(fileNameOfUrl("http://h/a/b.bin?v=1#x"), "b.bin");
    EXPECT_EQ(fileNameOfUrl("http://h/a/"), "");
}

} // namespace
