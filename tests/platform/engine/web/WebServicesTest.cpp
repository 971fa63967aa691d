/*
 * Runs the web services inside an engine against a local content server: a routine's request, the
 * scenes and templates of a downloaded bundle, and a bundle made in memory. The fixture writes one
 * bundle, serves it from a temporary folder and keeps its bytes, so tests can take the checksum or
 * parse the archive again without downloading it. Tests wait for requests through frames(), which
 * alternates socket waits with engine steps. Names that a bundle lends to the engine must be gone
 * once it is unloaded.
 */
#include "WebTestSupport.h"

#include "engine/Engine.h"
#include "engine/web/WebServices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using namespace webtest;
using servers::content::ContentServer;
using servers::content::ContentServerOptions;
using servers::content::Host;
using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

struct Downloader : Component {};

std::vector<std::uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

class WebServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        BundleWriter w("cellar");
        w.add({"Cellar", BundleAssetKind::Scene, "scenes/Cellar.json",
               bytesOf(R"({"objects": [{"name": "Barrel"}, {"name": "Lamp", "children": [{"name": "Flame"}]}]})")});
        // The numeric name keeps this valid JSON while making it a malformed scene.
        w.add({"Broken", BundleAssetKind::Scene, "scenes/Broken.json", bytesOf(R"({"objects": [{"name": 5}]})")});
        w.add({"Crate", BundleAssetKind::Template, "templates/Crate.json",
               bytesOf(R"({"name": "Crate", "children": [{"name": "Lid"}]})")});
        // Gives the template test an asset that loads but cannot become a template.
        w.add({"Notes", BundleAssetKind::Text, "texts/Notes.txt", bytesOf("not a template")});
        bundle_ = w.write(true);
        writeFile(dir_.path() / "root/bundle/cellar", bundle_);
        writeFile(dir_.path() / "root/hello.txt", std::string("hello"));
        ContentServerOptions options;
        options.root = dir_.path() / "root";
        server_ = std::make_unique<ContentServer>(options);
        ASSERT_TRUE(server_->start());
        WebServicesOptions o;
        o.web.connectTimeoutMs = 1000;
        o.cacheFolder = dir_.path() / "cache";
        services_ = std::make_unique<WebServices>(engine_, o);
    }

    // Runs frames until the predicate holds; the frame hook does the polling.
    template <class Pred>
    bool frames(Pred pred) {
        // The limit makes a request that never finishes fail the test instead of hanging it. The
        // predicate is tested first, so a condition that already holds runs no frame.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            services_->web().waitAndPoll(5);
            engine_.step();
        }
        return true;
    }

    // The expected checksum comes from the same bytes that the server hands out, so it follows any
    // change to the assets in SetUp.
    std::shared_ptr<BundleRequest> loadCellar() {
        auto r = services_->requestBundle(server_->baseUrl(Host::Primary) + "/bundle/cellar", 1,
                                          BundleArchive::parse(bundle_)->crc());
        EXPECT_TRUE(frames([&] { return r->isDone(); }));
        EXPECT_TRUE(r->succeeded()) << r->error();
        return r;
    }

    // Members are destroyed in reverse order: the services go before the engine they were built
    // on, and the server before the folder it serves.
    TempDir dir_;
    std::unique_ptr<ContentServer> server_;
    Engine engine_;
    std::unique_ptr<WebServices> services_;
    std::vector<std::uint8_t> bundle_;
};

// The URL is taken by value because the coroutine outlives the call that starts it; whatever the
// references name must live until it ends. A failure also writes text, so a caller waiting for
// non-empty text stops and shows the error.
Routine fetchText(std::string url, std::string& out, int& frameSeen, Engine& engine) {
    auto request = WebServices::current().get(std::move(url));
    co_await request;
    out = request->succeeded() ? std::string(request->text()) : "failed: " + request->error();
    // Nothing suspends between the text and this line, so a caller that sees the text also sees
    // the frame.
    frameSeen = static_cast<int>(engine.frameCount());
}

TEST_F(WebServicesTest, RoutineAwaitsARequestPolledByTheFrame) {
    EXPECT_EQ(&WebServices::current(), services_.get());
    auto& host = engine_.createObject("ZELUtil").addComponent<Downloader>();
    std::string text;
    int frame = -1;
    host.startRoutine(fetchText(server_->baseUrl(Host::Primary) + "/hello.txt", text, frame, engine_));
    // Starting the routine returns with the request still pending; the text arrives in a later
    // frame.
    EXPECT_TRUE(text.empty());
    ASSERT_TRUE(frames([&] { return !text.empty(); }));
    EXPECT_EQ(text, "hello");
    EXPECT_GT(frame, 0);
}

TEST_F(WebServicesTest, ScenesOfALoadedBundleLoadByNameUntilItIsUnloaded) {
    EXPECT_FALSE(engine_.scenes().canLoad("Cellar"));
    auto r = loadCellar();
    EXPECT_TRUE(engine_.scenes().canLoad("Cellar"));
    EXPECT_THAT(engine_.scenes().registeredNames(), Contains("Cellar"));
    ASSERT_TRUE(engine_.scenes().loadScene("Cellar"));
    EXPECT_EQ(engine_.scenes().activeScene()->name(), "Cellar");
    EXPECT_NE(engine_.find("Barrel"), nullptr);
    EXPECT_NE(engine_.find("Lamp/Flame"), nullptr);

    r->bundle()->unload(true);
    EXPECT_FALSE(engine_.scenes().canLoad("Cellar"));
}

TEST_F(WebServicesTest, MalformedBundleSceneLeavesTheLoadedScenes) {
    auto r = loadCellar();
    ASSERT_TRUE(engine_.scenes().loadScene("Cellar"));
    LogCapture log;
    engine_.scenes().loadScene("Broken");
    engine_.step();
    // The extra frame gives a delayed scene switch the chance to show itself before this check.
    EXPECT_EQ(engine_.scenes().activeScene()->name(), "Cellar");
    EXPECT_NE(engine_.find("Barrel"), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "Scene Broken is malformed"));
}

TEST_F(WebServicesTest, BundleTemplatesInstantiateAndRegisterUntilUnload) {
    auto r = loadCellar();
    auto& bundle = *r->bundle();

    std::string why;
    auto crate = bundle.loadAsset("Crate");
    ASSERT_TRUE(crate);
    auto tmpl = templateFromAsset(*crate, &why);
    ASSERT_TRUE(tmpl) << why;
    GameObject* made = engine_.instantiate(*tmpl);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), "Crate");
    EXPECT_FALSE(templateFromAsset(*bundle.loadAsset("Notes"), &why));
    EXPECT_THAT(why, HasSubstr("is not a template"));

    // Of the four assets only Crate is a template, hence 1.
    EXPECT_EQ(registerBundleTemplates(engine_.resources(), bundle), 1);
    EXPECT_TRUE(engine_.resources().exists("Crate"));
    EXPECT_NE(engine_.instantiate("Crate"), nullptr);
    bundle.unload(false);
    EXPECT_FALSE(engine_.resources().exists("Crate"));
    // What was taken before the unload stays usable.
    EXPECT_NE(engine_.instantiate(*tmpl), nullptr);
}

TEST_F(WebServicesTest, AsyncLoadsOfABundleMadeInMemoryFinishOnTheFrame) {
    auto bundle = AssetBundle::create(*BundleArchive::parse(bundle_), 1, nullptr);
    auto slot = bundle->loadAssetAsync("Crate");
    // Even with the bytes in memory, the slot stays open until a frame has run.
    EXPECT_FALSE(slot->isDone());
    engine_.step();
    ASSERT_TRUE(slot->isDone());
    ASSERT_TRUE(slot->asset());
    EXPECT_EQ(slot->asset()->name(), "Crate");
}

} // namespace
