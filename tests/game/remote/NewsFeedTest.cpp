/*
 * Checks how game::NewsFeed turns a news text into rows of a panel. NewsFeed::show() takes records
 * split by ":::" with fields split by "::", and after an engine step the rows are read back
 * through the static NewsFeed::instance. Pictures are fetched from the test server and arrive
 * later than their rows, so tests that need one pump until its sprite is set.
 */
#include "RemoteFixture.h"

#include "engine/web/Png.h"
#include "ui/Canvas.h"
#include "ui/Graphics.h"
#include "l10n/Localization.h"

using game::NewsFeed;

namespace remotetest {
namespace {

// Serves one small picture and offers helpers that read the open panel's rows from its object
// tree.
class NewsFeedTest : public RemoteTest {
protected:
    void SetUp() override {
        // The base fixture is set up first, before its folder and server are used here.
        RemoteTest::SetUp();
        // 4 by 2 pixels with 4 bytes each, 32 bytes in all; the width of 4 is checked later on the
        // sprite.
        engine::TextureData picture{4, 2, std::vector<std::uint8_t>(4 * 2 * 4, 200)};
        writeFile(root() / "news/banner.png", engine::encodePng(picture));
        startServer(root());
    }

    // Gives the rows in display order. With no open panel or no parent the list is empty, so a
    // size check fails instead of a null pointer being followed.
    std::vector<engine::GameObject*> rows() const {
        std::vector<engine::GameObject*> out;
        NewsFeed* panel = NewsFeed::instance.get();
        engine::GameObject* parent = panel ? panel->contentParent.get() : nullptr;
        if (!parent)
            return out;
        for (int i = 0; i < parent->transform().childCount(); ++i)
            out.push_back(&parent->transform().child(i)->gameObject());
        return out;
    }
    static std::string rowText(engine::GameObject* row) {
        auto* t = row->getComponentInChildren<ui::Text>(true);
        // The marker keeps a row without a text component apart from one whose text is empty.
        return t ? t->text() : "<no text>";
    }
    static ui::Image* rowImage(engine::GameObject* row) {
        // Null stands for a row with no "Image" child and for a child without the component.
        auto* image = row->transform().find("Image");
        return image ? image->gameObject().getComponent<ui::Image>() : nullptr;
    }
};

TEST_F(NewsFeedTest, RecordsBecomeTextAndPictureRowsAndUnknownOnesAreSkipped) {
    // Five records are given, one of them empty, because "::::::" is two separators in a row. The
    // empty one and "BAD" make no row, which leaves three, and the extra field "dropped" of the
    // first text is ignored.
    const std::string news = "TXT::Hello there::dropped:::BAD::nothing:::IMG::" + url(Host::Primary, "/news/banner.png") +
                             "::w-300::align-center::::::TXT::Bye";
    ASSERT_NE(NewsFeed::show(news), nullptr);
    eng.step();
    const auto r = rows();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(rowText(r[0]), "Hello there");
    EXPECT_EQ(r[1]->name(), "GraphicalData");
    EXPECT_EQ(rowText(r[2]), "Bye");

    auto* rowRect = r[1]->getComponent<ui::RectTransform>();
    auto* imageRect = r[1]->transform().find("Image")->gameObject().getComponent<ui::RectTransform>();
    // The number after the dash becomes the row's height, not its width; the width follows the
    // image.
    EXPECT_FLOAT_EQ(rowRect->size().y, 300);
    EXPECT_FLOAT_EQ(rowRect->size().x, imageRect->size().x);
    EXPECT_FLOAT_EQ(imageRect->anchorMin().x, 0.5f);
    EXPECT_FLOAT_EQ(imageRect->anchorMax().x, 0.5f);
    EXPECT_FLOAT_EQ(imageRect->anchorMax().y, 1.0f);
    EXPECT_FLOAT_EQ(imageRect->pivot().x, 0.5f);

    ui::Image* image = rowImage(r[1]);
    ASSERT_TRUE(pump([&] { return image->sprite != nullptr; }));
    EXPECT_FLOAT_EQ(image->sprite->rect.width, 4);
    EXPECT_FLOAT_EQ(image->sprite->pivot.x, 0);
}

TEST_F(NewsFeedTest, AlignmentSetsTheAnchorAndAnythingElseKeepsTheTemplates) {
    struct Case { const char* alignment; float anchor; };
    const std::string picture = url(Host::Primary, "/missing.png");   // a failed picture leaves its row empty
    std::string news;
    // The letter before the dash does not matter: "x-120" sets a height of 120 just as "w-300"
    // sets 300 above. The separator after the last record adds no fourth row.
    for (const Case& c : {Case{"align-left", 0}, Case{"align-right", 1}, Case{"middle", 0.5f}})
        news += "IMG::" + picture + "::x-120::" + c.alignment + ":::";
    NewsFeed::show(news);
    eng.step();
    const auto r = rows();
    ASSERT_EQ(r.size(), 3u);
    const float anchors[] = {0, 1, 0.5f};   // the template's own anchor is the centre
    for (int i = 0; i < 3; ++i) {
        auto* imageRect = r[i]->transform().find("Image")->gameObject().getComponent<ui::RectTransform>();
        EXPECT_FLOAT_EQ(imageRect->anchorMin().x, anchors[i]) << i;
        EXPECT_FLOAT_EQ(r[i]->getComponent<ui::RectTransform>()->size().y, 120) << i;
    }
    // Leaves time for the failed request to come back before the sprite is checked to be still
    // unset.
    eng.runFor(1);
    EXPECT_EQ(rowImage(r[0])->sprite, nullptr);
}

TEST_F(NewsFeedTest, TextWithoutSeparatorsIsOneRowAndEmptyTextOpensNothing) {
    EXPECT_EQ(NewsFeed::show(""), nullptr);
    eng.step();
    EXPECT_EQ(eng.find("NewsFeedUI"), nullptr);

    // With no ":::" in it, the text is not treated as a picture even though it starts with "IMG".
    NewsFeed::show("IMG::just words");
    eng.step();
    const auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(rowText(r[0]), "just words");   // one record whole, its "::" fields read as a text record
}

TEST_F(NewsFeedTest, MalformedPictureRecordsAreSkipped) {
    // The first size has no number after the dash, the second has letters there, and the third
    // record has no size at all. None of them may stop the text record that follows.
    NewsFeed::show("IMG::a.png::w-:::IMG::b.png::w-abc::align-left:::IMG::c.png:::TXT::kept");
    eng.step();
    const auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(rowText(r[0]), "kept");
}

TEST_F(NewsFeedTest, ClosingTellsTheStartScreenAndRemovesThePanel) {
    int closed = 0;
    NewsFeed::onClosed = [&] { ++closed; };
    NewsFeed::show("TXT::hi");
    eng.step();
    ASSERT_NE(eng.find("NewsFeedUI"), nullptr);
    // The panel is closed by the method name "Close", so renaming that method would break this.
    // The object and the static instance are checked after a further step.
    eng.find("NewsFeedUI")->sendMessage("Close");
    eng.step();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(eng.find("NewsFeedUI"), nullptr);
    EXPECT_EQ(NewsFeed::instance.get(), nullptr);
}

TEST_F(NewsFeedTest, SampleNewsFromTheContentServerShowsItsRows) {
    // SetUp() has already started a server on the test's own folder; it and the web side are
    // dropped before a server with the sample content starts.
    server.reset();
    web.reset();
    startServer(servers::content::defaultRemoteRoot());
    // Optional, so that the wait can tell an answer that has not arrived from an empty one.
    std::optional<std::string> text;
    game::RemoteContent::downloadText(url(Host::Primary, "/news.txt"), [&](const std::string& t) { text = t; });
    ASSERT_TRUE(pump([&] { return text.has_value(); }));
    NewsFeed::show(*text);
    eng.step();
    const auto r = rows();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(rowText(r[0]), "Welcome to Marrowby! The north gate is open again.");
    ASSERT_TRUE(pump([&] { return rowImage(r[1])->sprite != nullptr; }));
}

} // namespace
} // namespace remotetest

namespace remotetest {
namespace {

TEST_F(NewsFeedTest, TextRowsAreTranslatedWithTheirColourCodesApplied) {
    NewsFeed::show("TXT::[ff0000]Sale[-] today:::TXT::newsGreeting");
    // Added after show() but before the step, so the second row can read "Hello!" only if its key
    // is looked up later than show(). In the first row the colour code and its closing "[-]"
    // become a pair of color tags.
    l10n::Localization::shared().addEntries(l10n::Localization::shared().language(), {{"newsGreeting", "Hello!"}});
    eng.step();
    const auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(rowText(r[0]), "<color=#ff0000>Sale</color> today");
    EXPECT_EQ(rowText(r[1]), "Hello!");
}

} // namespace
} // namespace remotetest
