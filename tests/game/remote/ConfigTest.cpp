/*
 * Checks how game::RemoteContent reads its configuration document: the typed accessors, the choice
 * of bundle host, the switches taken over while parsing, and the fetching or replacing of the
 * document. Tests of the rules hand text straight to parseConfig(), while those of fetching write
 * files, start the server and go through ensureConfig(). The parsed document and several flags are
 * static, so a test that changes the country or the registration flag puts it back before it ends.
 */
#include "RemoteFixture.h"

#include "net/GameStart.h"
#include "player/PlayerAttackComponent.h"
#include "ui/MessageUI.h"

using game::RemoteContent;

namespace remotetest {
namespace {

// Holds the same value in several JSON types, such as 40 as a whole number, a decimal and a text,
// so that the accessors' conversions can be compared. The key "missing" is left out on purpose,
// because the tests ask for it as an absent one.
const char* FIXTURE = R"({
  "chunkSize": 40, "chunkWhole": 40.0, "chunkHalf": 40.5, "chunkText": "40", "chunkWords": "forty",
  "nativeAd": "true", "AppOpen1": true, "rateLogin": 1,
  "stunTime": 1.5, "stunText": "2.25", "stunBool": true,
  "nmz": "7", "newsURL": "https://news.example/news.txt", "url": 9933,
  "mainHallDims": {"0-99": "1"}, "list": [1, 2],
  "mainBundleDomain": "https://main.example", "fallbackBundleDomain": "https://fallback.example",
  "countryWithForcedFallbackDomain": ["de", "n/a"],
  "android": {"txtbundle": {"default": "/bundle/txtbundle,1"}, "skRg-1.0": true},
  "noTrack": false
})";

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ConfigTest : public RemoteTest {};

TEST_F(ConfigTest, TypedAccessorsFollowTheConversionRules) {
    ASSERT_TRUE(RemoteContent::parseConfig(FIXTURE));
    struct IntCase { const char* key; int expected; };
    // A decimal counts as an int only if it is whole: 40.0 gives 40, but 40.5 gives 0 and not 40.
    // Numeric text is converted, while other text, a bool, an object and an absent key all give 0.
    for (const IntCase& c : {IntCase{"chunkSize", 40}, IntCase{"chunkWhole", 40}, IntCase{"chunkHalf", 0},
                             IntCase{"chunkText", 40}, IntCase{"chunkWords", 0}, IntCase{"AppOpen1", 0},
                             IntCase{"mainHallDims", 0}, IntCase{"missing", 0}})
        EXPECT_EQ(RemoteContent::getConfigInt(c.key), c.expected) << c.key;

    EXPECT_FLOAT_EQ(RemoteContent::getConfigFloat("stunTime"), 1.5f);
    EXPECT_FLOAT_EQ(RemoteContent::getConfigFloat("stunText"), 2.25f);
    // A bool is not taken as 1, which matches the int accessor.
    EXPECT_FLOAT_EQ(RemoteContent::getConfigFloat("stunBool"), 0.0f);
    EXPECT_FLOAT_EQ(RemoteContent::getConfigFloat("missing"), 0.0f);

    EXPECT_FALSE(RemoteContent::getConfigBool("nativeAd"));   // a string holding the word true
    EXPECT_TRUE(RemoteContent::getConfigBool("AppOpen1"));
    EXPECT_FALSE(RemoteContent::getConfigBool("rateLogin"));  // a number
    EXPECT_FALSE(RemoteContent::getConfigBool("missing"));

    EXPECT_EQ(RemoteContent::getConfigString("nmz"), "7");
    // The string accessor does not turn a number into text, unlike getConfigUrlValue() below, and
    // an empty optional tells this apart from an empty string.
    EXPECT_EQ(RemoteContent::getConfigString("chunkSize"), std::nullopt);
    ASSERT_NE(RemoteContent::getConfigTable("mainHallDims"), nullptr);
    EXPECT_EQ((*RemoteContent::getConfigTable("mainHallDims"))["0-99"], "1");
    // An array is not a table; only a JSON object gives a pointer.
    EXPECT_EQ(RemoteContent::getConfigTable("list"), nullptr);
    EXPECT_EQ(RemoteContent::getConfigTable("nmz"), nullptr);

    EXPECT_EQ(RemoteContent::getConfigUrlValue(), "9933");   // the text form of whatever "url" holds
    EXPECT_EQ(RemoteContent::getNewsUrl(), "https://news.example/news.txt");
    EXPECT_EQ(RemoteContent::getFallbackBundleDomain(), "https://fallback.example");
    EXPECT_FALSE(RemoteContent::isTrackingOn);   // "noTrack" counts by its presence, even as false
    EXPECT_EQ(RemoteContent::platformKey, "android");
    ASSERT_NE(RemoteContent::getPlatformConfig(), nullptr);
    EXPECT_TRUE(RemoteContent::getPlatformConfig()->contains("txtbundle"));
}

TEST_F(ConfigTest, WithoutADocumentEveryAccessorGivesItsDefault) {
    EXPECT_EQ(RemoteContent::getConfigInt("chunkSize"), 0);
    EXPECT_EQ(RemoteContent::getConfigFloat("stunTime"), 0.0f);
    EXPECT_FALSE(RemoteContent::getConfigBool("AppOpen1"));
    EXPECT_EQ(RemoteContent::getConfigString("nmz"), std::nullopt);
    EXPECT_EQ(RemoteContent::getConfigTable("mainHallDims"), nullptr);
    EXPECT_EQ(RemoteContent::getPlatformConfig(), nullptr);
    // No notice goes to the server before the document could say "noTrack".
    EXPECT_FALSE(RemoteContent::isTrackingOn);

    // A document without "noTrack" is what turns tracking on, so the flag goes from false to true
    // here.
    ASSERT_TRUE(RemoteContent::parseConfig(R"({"chunkSize": 10})"));
    EXPECT_TRUE(RemoteContent::isTrackingOn);
}

TEST_F(ConfigTest, ForcedFallbackCountriesTakeTheFallbackHost) {
    ASSERT_TRUE(RemoteContent::parseConfig(FIXTURE));
    game::PlayerAttackComponent::country.reset();   // unknown: compared as "n/a", which the list holds
    EXPECT_EQ(RemoteContent::getMainBundleDomain(), "https://fallback.example");
    game::PlayerAttackComponent::country = "de";
    EXPECT_EQ(RemoteContent::getMainBundleDomain(), "https://fallback.example");
    game::PlayerAttackComponent::country = "DE";   // exact, case-sensitive
    EXPECT_EQ(RemoteContent::getMainBundleDomain(), "https://main.example");
    // The country is static and would otherwise carry over into later tests.
    game::PlayerAttackComponent::country.reset();
}

TEST_F(ConfigTest, SkipRegistrationSwitchIsReadOnlyOnTheAmazonBuild) {
    // The start screen's flag, which the shop, the intro and the quest givers read; untouched elsewhere.
    game::GameStart::isSkipRegistration = false;
    ASSERT_TRUE(RemoteContent::parseConfig(FIXTURE));
    EXPECT_FALSE(game::GameStart::isSkipRegistration);
    game::ZELUtil::getDevConfig()->isAmazonVersion = true;
    // The flag is set while the document is parsed, so changing the build setting has no effect
    // until the same text is parsed again.
    ASSERT_TRUE(RemoteContent::parseConfig(FIXTURE));
    EXPECT_TRUE(game::GameStart::isSkipRegistration);
    game::GameStart::isSkipRegistration = false;
}

TEST_F(ConfigTest, ADocumentThatIsNoObjectBlocksWithAMessageAndChangesNothing) {
    // An array, text that is not JSON, a bare JSON string and empty input are refused alike. The
    // messages are cleared each round so that the count of 1 belongs to the current text.
    for (const char* text : {"[1, 2, 3]", "not json at all", "\"text\"", ""}) {
        messages.clear();
        EXPECT_FALSE(RemoteContent::parseConfig(text)) << text;
        EXPECT_EQ(RemoteContent::getConfig(), nullptr) << text;
        ASSERT_EQ(messages.size(), 1u) << text;
    }
    ASSERT_TRUE(RemoteContent::parseConfig(R"({"chunkSize": 12})"));
    EXPECT_FALSE(RemoteContent::parseConfig("[]"));
    EXPECT_EQ(RemoteContent::getConfigInt("chunkSize"), 12);   // the good document stays
}

TEST_F(ConfigTest, DocumentIsFetchedOnceOverHttpsAndThenServedAtOnce) {
    writeFile(root() / "config.json", R"({"chunkSize": 40, "newsURL": "{{primary}}/news.txt"})");
    startServer(root());
    ASSERT_TRUE(RemoteContent::getConfigAddress().starts_with("https://"));
    int ran = 0;
    RemoteContent::ensureConfig([&] { ++ran; }, false);
    // Nothing may have run yet: the first fetch is asynchronous and completes while the engine is
    // pumped.
    EXPECT_EQ(ran, 0);
    ASSERT_TRUE(pump([&] { return ran == 1; }));
    EXPECT_EQ(RemoteContent::getConfigInt("chunkSize"), 40);
    // The address comes back with the placeholder already replaced by the primary host.
    EXPECT_EQ(RemoteContent::getNewsUrl(), url(Host::Primary, "/news.txt"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Got text"));

    RemoteContent::ensureConfig([&] { ++ran; }, false);
    EXPECT_EQ(ran, 2);   // synchronously, before ensureConfig returned
    EXPECT_EQ(server->requestCount(Host::Primary, "/config.json"), 1);

    // Rewritten while the server is running, so the value 41 can come only from a second fetch.
    writeFile(root() / "config.json", R"({"chunkSize": 41})");
    RemoteContent::ensureConfig([&] { ++ran; }, true);   // a reload drops the document first
    EXPECT_EQ(RemoteContent::getConfig(), nullptr);
    ASSERT_TRUE(pump([&] { return ran == 3; }));
    EXPECT_EQ(RemoteContent::getConfigInt("chunkSize"), 41);
    EXPECT_EQ(server->requestCount(Host::Primary, "/config.json"), 2);
}

TEST_F(ConfigTest, DeveloperConfigurationChoosesTheTestServiceOrALocalDocument) {
    writeFile(root() / "config.json", R"({"which": "production"})");
    writeFile(root() / "testconfig.json", R"({"which": "test"})");
    startServer(root());
    auto dev = game::ZELUtil::getDevConfig();
    ASSERT_TRUE(dev);

    // The test service has a document name of its own, /testconfig.json, and the two files hold
    // different texts so that the value read tells which one was used.
    dev->isTestServer = true;
    dev->useTestJsonFile = true;   // set, but without an asset: downloaded as usual
    bool ran = false;
    RemoteContent::ensureConfig([&] { ran = true; }, false);
    ASSERT_TRUE(pump([&] { return ran; }));
    EXPECT_EQ(RemoteContent::getConfigString("which"), "test");

    dev->testJsonConfig = std::make_shared<engine::TextAsset>(engine::TextAsset{"local", R"({"which": "local"})"});
    ran = false;
    // The reload is needed because the downloaded document is still held and would otherwise be
    // served again. With a local asset the callback runs before ensureConfig returns, and the
    // count of 1 below confirms that nothing more was fetched.
    RemoteContent::ensureConfig([&] { ran = true; }, true);
    EXPECT_TRUE(ran);   // nothing to wait for
    EXPECT_EQ(RemoteContent::getConfigString("which"), "local");
    EXPECT_EQ(server->requestCount(Host::Primary, "/config.json"), 0);
    EXPECT_EQ(server->requestCount(Host::Primary, "/testconfig.json"), 1);
}

} // namespace
} // namespace remotetest

namespace remotetest {
namespace {

TEST_F(ConfigTest, BadDocumentMessageIsABlockingBoxWhoseOkQuits) {
    // Without the hook the message becomes a real box, so the whole way from a bad document to the
    // quit request is covered.
    game::RemoteContent::quitMessageHook = nullptr;
    EXPECT_FALSE(game::RemoteContent::parseConfig("[]"));
    // Gives the engine one step before the box is looked up.
    eng.step();
    auto* box = eng.findObjectOfType<game::MessageUI>();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->blockingBackground);
    EXPECT_TRUE(box->blockingBackground->enabled());
    EXPECT_FALSE(eng.quitRequested());
    eng.runFor(1.5);   // the box takes OK only after its grace second
    box->clickedOK();
    eng.runFor(0.2);
    EXPECT_TRUE(eng.quitRequested());
}

} // namespace
} // namespace remotetest
