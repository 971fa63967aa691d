/*
 * Follows a bundle from content to served asset: a folder, a BundleWriter or the command line tool
 * yields archive bytes, BundleArchive parses them, and AssetBundle takes the archive over and
 * hands out assets by name. rawArchive gives hand-made manifests a correct checksum, so they get
 * past the CRC and reach the checks behind it. The fixture tests share a work queue with their
 * bundle and cover async loads and the two ways to unload.
 */
#include "WebTestSupport.h"

#include "engine/web/AssetBundle.h"
#include "engine/web/BundleArchive.h"
#include "engine/web/Crc32.h"
#include "engine/web/Png.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <random>

using namespace engine;
using namespace webtest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

std::vector<std::uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

// Four RGBA pixels. The last has alpha 0 but colour 9, 9, 9, so a codec that clears the colour of
// transparent pixels fails the comparison after a round trip.
TextureData tinyTexture() {
    TextureData t;
    t.width = 2;
    t.height = 2;
    t.pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 0};
    return t;
}

// A content folder of every kind the tool knows.
void makeContentFolder(const fs::path& dir) {
    // Holds the dependencies and is not an asset itself: the folder has six files, but the built
    // archive lists five assets.
    writeFile(dir / "bundle.json", std::string(R"({"dependencies": ["txtbundle"]})"));
    writeFile(dir / "templates/MessageUI.json", std::string(R"({"name": "MessageUI", "components": []})"));
    writeFile(dir / "templates/Marrowby/NewsFeed/NewsFeedUI.json", std::string(R"({"name": "NewsFeedUI"})"));
    writeFile(dir / "texts/greeting.txt", std::string("Welcome, traveller."));
    writeFile(dir / "textures/Sign.png", encodePng(tinyTexture()));
    writeFile(dir / "scenes/outdoor/OutDoor2.json", std::string(R"({"objects": []})"));
}

// Copies the manifest in unchecked, so a test can pass broken JSON or false offsets. For the
// manifest {nope and no data the file has 8 + 4 + 5 + 4 = 21 bytes: fixed start, manifest length,
// manifest, checksum.
std::vector<std::uint8_t> rawArchive(const std::string& manifest, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out = {'M', 'R', 'B', 'D', 1, 0, 0, 0};
    const auto m = static_cast<std::uint32_t>(manifest.size());
    // Low byte first, whatever the machine's own order: a length of 300 is 0x12C and becomes 2C 01
    // 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(m >> (8 * i)));
    out.insert(out.end(), manifest.begin(), manifest.end());
    out.insert(out.end(), data.begin(), data.end());
    // Taken before the trailer is appended, since the checksum does not cover its own four bytes.
    const std::uint32_t crc = crc32(out);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    return out;
}

TEST(BundleArchiveTest, FolderRoundTripKeepsEveryAssetKindAndDependency) {
    TempDir dir;
    makeContentFolder(dir.path() / "src");
    for (bool compress : {true, false}) {
        std::string error;
        auto bytes = buildBundleFromFolder(dir.path() / "src", "subbundle", compress, &error);
        ASSERT_TRUE(bytes) << error;
        auto archive = BundleArchive::parse(*bytes, &error);
        ASSERT_TRUE(archive) << error;
        EXPECT_EQ(archive->name(), "subbundle");
        EXPECT_EQ(archive->crc(), crc32(std::span(bytes->data(), bytes->size() - 4)));
        EXPECT_THAT(archive->dependencies(), ElementsAre("txtbundle"));
        EXPECT_EQ(archive->allCompressed(), compress);

        // The archive is moved from here, so checks on it have to stand above this line.
        auto bundle = AssetBundle::create(std::move(*archive), 3, nullptr);
        EXPECT_TRUE(bundle->contains("MessageUI"));
        // A template is named by its path below templates/ without the extension, so its bare file
        // name finds nothing. The scene in scenes/outdoor/ is found by its bare name OutDoor2
        // instead.
        EXPECT_TRUE(bundle->contains("Marrowby/NewsFeed/NewsFeedUI"));
        EXPECT_FALSE(bundle->contains("NewsFeedUI"));
        EXPECT_EQ(bundle->kindOf("greeting"), BundleAssetKind::Text);
        EXPECT_EQ(bundle->kindOf("OutDoor2"), BundleAssetKind::Scene);
        EXPECT_THAT(bundle->getAllScenePaths(), ElementsAre("scenes/outdoor/OutDoor2.json"));
        // ElementsAre checks the order too. MessageUI was written first, yet the names are
        // expected sorted.
        EXPECT_THAT(bundle->assetNames(BundleAssetKind::Template),
                    ElementsAre("Marrowby/NewsFeed/NewsFeedUI", "MessageUI"));

        auto text = bundle->loadAsset("greeting");
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text(), "Welcome, traveller.");
        auto tex = bundle->loadAsset("Sign");
        ASSERT_TRUE(tex && tex->texture());
        EXPECT_EQ(tex->texture()->pixels, tinyTexture().pixels);
        EXPECT_EQ(bundle->sceneText("OutDoor2"), R"({"objects": []})");
        EXPECT_EQ(bundle->sceneText("greeting"), std::nullopt);   // not a scene
    }
}

TEST(BundleArchiveTest, ToolBuildsAFileTheLoaderReads) {
    TempDir dir;
    makeContentFolder(dir.path() / "src");
    const fs::path tool = fs::path(MARROWBY_BINARY_DIR) / "apps" / "marrowby-bundle";
    ASSERT_TRUE(fs::exists(tool));
    const fs::path out = dir.path() / "out" / "subbundle";
    // Paths are quoted because the shell splits the command at spaces. Standard error is left
    // open, so the tool's complaints stay in the test log. Nothing here creates the out folder, so
    // the tool has to.
    const std::string command = "\"" + tool.string() + "\" build \"" + (dir.path() / "src").string() + "\" \"" +
                                out.string() + "\" --name subbundle > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string error;
    auto archive = BundleArchive::readFile(out, &error);
    ASSERT_TRUE(archive) << error;
    EXPECT_EQ(archive->assets().size(), 5u);
    auto bundle = AssetBundle::create(std::move(*archive), 1, nullptr);
    auto tpl = bundle->loadAsset("MessageUI");
    ASSERT_TRUE(tpl);
    EXPECT_EQ(tpl->kind(), BundleAssetKind::Template);
    EXPECT_EQ(nlohmann::json::parse(tpl->text())["name"], "MessageUI");

    // The tool refuses content it could not serve later.
    writeFile(dir.path() / "bad/templates/Broken.json", std::string("{not json"));
    const std::string bad = "\"" + tool.string() + "\" build \"" + (dir.path() / "bad").string() + "\" \"" +
                            (dir.path() / "out" / "bad").string() + "\" 2> /dev/null";
    EXPECT_NE(std::system(bad.c_str()), 0);
    // A failed build must not leave a file that could be taken for a finished bundle.
    EXPECT_FALSE(fs::exists(dir.path() / "out" / "bad"));
}

TEST(BundleArchiveTest, BuilderRefusesWrongContent) {
    struct Case {
        const char* file;
        std::string body;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"templates/A.json", "{oops", "not valid JSON"},
        {"templates/A.txt", "{}", "expected a .json file"},
        {"textures/A.png", "not a png", "not a PNG picture"},
        {"bundle.json", "[1]", "bundle.json is not a JSON object"},
    };
    for (const auto& c : cases) {
        // New for each case, as a file left from the case before could cause the refusal instead.
        TempDir dir;
        writeFile(dir.path() / c.file, c.body);
        std::string error;
        EXPECT_FALSE(buildBundleFromFolder(dir.path(), "x", true, &error)) << c.file;
        EXPECT_THAT(error, HasSubstr(c.why)) << c.file;
    }
    // Names are shared across kinds: both files would become the asset Same, and loadAsset, which
    // takes just a name, could not tell them apart.
    TempDir dup;
    writeFile(dup.path() / "texts/Same.txt", std::string("a"));
    writeFile(dup.path() / "textures/Same.png", encodePng(tinyTexture()));
    std::string error;
    EXPECT_FALSE(buildBundleFromFolder(dup.path(), "x", true, &error));
    EXPECT_THAT(error, HasSubstr("two assets named 'Same'"));
}

TEST(BundleArchiveTest, MalformedArchivesAreRejectedWithAnError) {
    BundleWriter writer("good");
    writer.add({"a", BundleAssetKind::Text, "texts/a.txt", bytesOf("hello world")});
    const auto good = writer.write(false);
    ASSERT_TRUE(BundleArchive::parse(good));

    auto flipped = good;
    flipped[flipped.size() / 2] ^= 0x40;
    // Cuts off the four trailer bytes and three before them. The last four bytes that remain are
    // then read as the checksum and do not match.
    auto truncated = std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() - 7));
    auto badMagic = good;
    // The CRC no longer fits this file either, but the expected message is about the file type, so
    // the magic has to be checked first.
    badMagic[0] = 'X';

    // The middle of an asset entry. It has no comma at either end; the cases add those.
    const std::string entry = R"("kind":"text","path":"p","compressed":false)";
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        const char* why;
    };
    // Asset beyond data: offset 2 plus 4 stored bytes ends at 6, past the 3 bytes present. Offset
    // overflow: 18446744073709551615 + 2 wraps to 1 in 64 bits, so a bounds check that simply adds
    // would accept it. Size lie: 1 stored byte claims to unpack to 100000000, and parse itself has
    // to refuse that, without waiting for a read. Negative offset: -1 must fail as a field, not
    // turn into a huge unsigned number.
    const std::vector<Case> cases = {
        {"empty", {}, "file too short"},
        {"bad magic", badMagic, "not a bundle file"},
        {"flipped byte", flipped, "CRC check failed"},
        {"truncated", truncated, "CRC check failed"},
        {"manifest not JSON", rawArchive("{nope", {}), "manifest is not a JSON object"},
        {"manifest array", rawArchive("[]", {}), "manifest is not a JSON object"},
        {"no name", rawArchive(R"({"assets":[]})", {}), "name"},
        {"asset beyond data",
         rawArchive(R"({"name":"b","assets":[{"name":"a",)" + entry + R"(,"offset":2,"storedSize":4,"size":4}]})",
                    bytesOf("abc")),
         "lies outside the file"},
        {"offset overflow",
         rawArchive(R"({"name":"b","assets":[{"name":"a",)" + entry +
                        R"(,"offset":18446744073709551615,"storedSize":2,"size":2}]})",
                    bytesOf("abc")),
         "lies outside the file"},
        {"duplicate names",
         rawArchive(R"({"name":"b","assets":[{"name":"a",)" + entry + R"(,"offset":0,"storedSize":1,"size":1},{"name":"a",)" +
                        entry + R"(,"offset":1,"storedSize":1,"size":1}]})",
                    bytesOf("ab")),
         "asset name a"},
        {"unknown kind",
         rawArchive(R"({"name":"b","assets":[{"name":"a","kind":"script","path":"p","compressed":false,"offset":0,"storedSize":1,"size":1}]})",
                    bytesOf("a")),
         "asset kind"},
        {"size lie", rawArchive(R"({"name":"b","assets":[{"name":"a","kind":"text","path":"p","compressed":true,"offset":0,"storedSize":1,"size":100000000}]})",
                                bytesOf("a")),
         "too large"},
        {"negative offset", rawArchive(R"({"name":"b","assets":[{"name":"a",)" + entry + R"(,"offset":-1,"storedSize":1,"size":1}]})",
                                       bytesOf("a")),
         "asset entry fields"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(BundleArchive::parse(c.file, &error)) << c.what;
        EXPECT_THAT(error, HasSubstr("Malformed bundle")) << c.what;
        EXPECT_THAT(error, HasSubstr(c.why)) << c.what;
    }
}

// Parse accepts this archive because the ranges fit: zzzz takes bytes 0 to 3 and hi takes 4 and 5.
// The damage shows when the asset is loaded and leaves its neighbour readable.
TEST(BundleArchiveTest, DamagedCompressedDataFailsOnlyThatAsset) {
    const std::string manifest =
        R"({"name":"b","assets":[{"name":"bad","kind":"text","path":"p","compressed":true,"offset":0,"storedSize":4,"size":10},)"
        R"({"name":"ok","kind":"text","path":"q","compressed":false,"offset":4,"storedSize":2,"size":2}]})";
    auto archive = BundleArchive::parse(rawArchive(manifest, bytesOf("zzzzhi")));
    ASSERT_TRUE(archive);
    auto bundle = AssetBundle::create(std::move(*archive), 0, nullptr);
    std::string error;
    EXPECT_FALSE(bundle->loadAsset("bad", &error));
    EXPECT_THAT(error, HasSubstr("damaged data of asset bad"));
    auto ok = bundle->loadAsset("ok");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->text(), "hi");
}

// Gives each test a freshly loaded bundle with one scene and one template. The test runs the queue
// by hand, so async loads finish at a point it chooses.
class LoadedBundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        BundleWriter w("scenebundle");
        w.add({"OutDoor2", BundleAssetKind::Scene, "scenes/OutDoor2.json", bytesOf(R"({"objects":[]})")});
        w.add({"Crate", BundleAssetKind::Template, "templates/Crate.json", bytesOf(R"({"name":"Crate"})")});
        bundle_ = AssetBundle::create(*BundleArchive::parse(w.write(true)), 1, queue_);
    }
    std::shared_ptr<BundleWorkQueue> queue_ = std::make_shared<BundleWorkQueue>();
    std::shared_ptr<AssetBundle> bundle_;
};

TEST_F(LoadedBundleTest, AsyncLoadFinishesOnTheNextRun) {
    auto slot = bundle_->loadAssetAsync("Crate");
    // An unknown name still gives a slot, not null. The failure arrives there like a result, so a
    // caller can wait for both in the same way.
    auto missing = bundle_->loadAssetAsync("Nothing");
    EXPECT_FALSE(slot->isDone());
    queue_->run();
    ASSERT_TRUE(slot->isDone());
    ASSERT_TRUE(slot->asset());
    EXPECT_EQ(slot->asset()->text(), R"({"name":"Crate"})");
    EXPECT_TRUE(missing->isDone());
    EXPECT_FALSE(missing->asset());
    EXPECT_THAT(missing->error(), HasSubstr("no asset Nothing"));

    // A load still waiting when the bundle is unloaded ends empty.
    auto late = bundle_->loadAssetAsync("Crate");
    // The load is already queued here. Its slot has to finish even so, or a caller polling isDone
    // would wait forever.
    bundle_->unload(false);
    queue_->run();
    EXPECT_TRUE(late->isDone());
    EXPECT_FALSE(late->asset());
}

TEST_F(LoadedBundleTest, PlainUnloadKeepsTakenAssets) {
    auto crate = bundle_->loadAsset("Crate");
    int told = 0;
    // Starts as the opposite of the expected value, so false at the end proves that the listener
    // received it.
    bool withObjects = true;
    bundle_->addUnloadListener([&](AssetBundle&, bool with) {
        ++told;
        withObjects = with;
    });
    bundle_->unload(false);
    EXPECT_FALSE(bundle_->isLoaded());
    EXPECT_FALSE(bundle_->contains("Crate"));
    EXPECT_FALSE(bundle_->loadAsset("Crate"));
    EXPECT_TRUE(bundle_->getAllScenePaths().empty());
    EXPECT_EQ(crate->text(), R"({"name":"Crate"})");
    EXPECT_FALSE(crate->released());
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(withObjects);
    bundle_->unload(true);   // a second unload does nothing
    EXPECT_EQ(told, 1);
}

TEST_F(LoadedBundleTest, UnloadWithTakenObjectsEmptiesThem) {
    auto crate = bundle_->loadAsset("Crate");
    auto scene = bundle_->loadAsset("OutDoor2");
    bool withObjects = false;
    bundle_->addUnloadListener([&](AssetBundle&, bool with) { withObjects = with; });
    // With true the bundle also empties the assets it has handed out. The pointers held by the
    // caller stay valid, and released() tells why the text is gone.
    bundle_->unload(true);
    EXPECT_TRUE(withObjects);
    EXPECT_TRUE(crate->released());
    EXPECT_TRUE(crate->text().empty());
    EXPECT_TRUE(scene->released());
}

} // namespace

namespace {

// Damage that slips past the checksum (the trailer recomputed) must still be caught by the checks behind it.
TEST(BundleArchiveTest, MutatedManifestsAreRejectedOrReadSafely) {
    BundleWriter w("mutant");
    w.add({"a", BundleAssetKind::Text, "texts/a.txt", bytesOf(std::string(300, 'a'))});
    w.add({"b", BundleAssetKind::Template, "templates/b.json", bytesOf(R"({"name":"b"})")});
    w.add({"c", BundleAssetKind::Texture, "textures/c.png", encodePng(tinyTexture())});
    const auto good = w.write(true);
    // The seed is fixed and mt19937 gives the same numbers on every platform, so a failing file
    // comes back on the next run.
    std::mt19937 rng(20261230);
    int rejected = 0, accepted = 0;
    for (int i = 0; i < 3000; ++i) {
        auto file = good;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // Leaves out the trailer, which is overwritten below. Two edits may hit the same byte
            // or write the value already there, so a file can end up unchanged.
            const std::size_t at = rng() % (file.size() - 4);
            file[at] = static_cast<std::uint8_t>(rng());
        }
        const std::uint32_t crc = crc32(std::span(file.data(), file.size() - 4));
        for (int b = 0; b < 4; ++b) file[file.size() - 4 + b] = static_cast<std::uint8_t>(crc >> (8 * b));
        std::string error;
        auto archive = BundleArchive::parse(file, &error);
        if (!archive) {
            EXPECT_THAT(error, HasSubstr("Malformed bundle"));
            ++rejected;
            continue;
        }
        ++accepted;
        // A file can parse and still hold bad asset data. Each read must give exactly the size the
        // manifest states or fail with a reason.
        for (const auto& info : archive->assets()) {
            std::string why;
            auto data = archive->read(info, &why);
            if (data) {
                EXPECT_EQ(data->size(), info.size);
            } else {
                EXPECT_FALSE(why.empty());
            }
        }
    }
    // Both outcomes have to occur, or the loop proves little: with no accepted file read() was
    // never tried, and with no rejected one the edits missed the manifest checks.
    EXPECT_GT(rejected, 0);
    EXPECT_GT(accepted, 0);
}

} // namespace
