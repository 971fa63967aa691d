/*
 * Checks how templates packed in an asset bundle reach ZELUtil. The fixture writes a bundle in
 * memory with a good template, a malformed one and a text, parses it back and sets it in
 * LoadedBundles, where instantiate and loadAsync find it. Asynchronous loads are queued as work
 * that the engine runs before each update, so they finish only while frames are stepped.
 */
#include "UtilFixture.h"

#include "core/ZELObject.h"
#include "engine/web/AssetBundle.h"
#include "engine/web/BundleArchive.h"

using game::ZELUtil;

namespace coretest {
namespace {

struct Crate : game::ZELObject {};
// Runs at static initialisation, so the type is registered before a test turns the JSON's "Crate"
// component into an object.
const bool crateType = [] {
    engine::ComponentTypes::add<Crate>("Crate");
    return true;
}();

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

class BundleTemplatesTest : public UtilTest {
protected:
    BundleTemplatesTest() {
        engine::BundleWriter writer("mainbundle");
        writer.add({"Crate", engine::BundleAssetKind::Template, "templates/Crate.json",
                    bytes(R"({"name": "Crate", "components": [{"type": "Crate"}]})")});
        writer.add({"Broken", engine::BundleAssetKind::Template, "templates/Broken.json", bytes(R"({"name": 5})")});
        writer.add({"Notes", engine::BundleAssetKind::Text, "texts/Notes.txt", bytes("just text")});
        auto archive = engine::BundleArchive::parse(writer.write(true));
        bundle = engine::AssetBundle::create(std::move(*archive), 1, queue);
        game::LoadedBundles::set("mainbundle", std::make_shared<game::BundleTemplates>(bundle));
        eng.addFrameHook(engine::FramePhase::BeforeUpdate, [this] { queue->run(); });
    }

    std::shared_ptr<engine::BundleWorkQueue> queue = std::make_shared<engine::BundleWorkQueue>();
    std::shared_ptr<engine::AssetBundle> bundle;
};

TEST_F(BundleTemplatesTest, TemplatesOfTheBundleAreFoundFirst) {
    // A rival of the same name outside the bundle: the Crate component on the result shows which
    // one was used. The lookup drops the number, but the object keeps the full name "Crate 4".
    eng.resources().registerTemplate("misc/Crate", tree("folderCrate"));
    engine::GameObject* crate = ZELUtil::instantiate("Crate 4");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->name(), "Crate 4");
    EXPECT_NE(crate->getComponent<Crate>(), nullptr);
}

TEST_F(BundleTemplatesTest, OnlyWellFormedTemplatesCount) {
    game::BundleTemplates view(bundle);
    EXPECT_FALSE(view.contains("Notes"));
    // An asset of the wrong kind and a template with bad content, here a number as its name, both
    // give null.
    EXPECT_EQ(view.loadAsset("Notes"), nullptr);
    EXPECT_EQ(view.loadAsset("Broken"), nullptr);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "Broken"));
    EXPECT_EQ(ZELUtil::instantiate("Broken"), nullptr);
}

TEST_F(BundleTemplatesTest, LoadAsyncWaitsForTheBundleLoad) {
    ZELUtil* util = ZELUtil::getInstance();
    Crate* got = nullptr;
    bool called = false;
    util->loadAsync<Crate>("Crate", [&](Crate* c, const ZELUtil::ArgList&) {
        got = c;
        called = true;
    });
    // The callback waits for a frame even though the bundle is already in memory.
    EXPECT_FALSE(called);
    EXPECT_TRUE(eng.runUntil([&] { return called; }, 1.0));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->gameObject().name(), "Crate");
    EXPECT_EQ(countNamed("Crate"), 1);
}

} // namespace
} // namespace coretest
