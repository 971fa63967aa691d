// The paged list screen on its real template: paging by the provider's answers, the layout the kinds of rows
// choose, the close button's events, and the rows.

#include "ScreenFixture.h"

#include "items/VorlikItem.h"
#include "ui/GenericListUI.h"
#include "ui/LabelListItem.h"

#include <engine/GameObject.h>
#include <ui/Layout.h>
#include <ui/UiDump.h>

#include <map>

using game::ButtonListItem;
using game::GenericListItem;
using game::GenericListUI;

namespace {

class GenericList : public uitest::ScreenTest {
protected:
    // Opens the list; the provider keeps each request's callback for the test to answer.
    GenericListUI& open(bool disablePaging = false) {
        GenericListUI* list = game::ZELUtil::instantiate<GenericListUI>();
        EXPECT_NE(list, nullptr);
        list->disablePaging = disablePaging;
        list->getItems = [this](GenericListUI::ItemsCallback onGotItems, int page, GenericListUI*) {
            asked.push_back(page);
            pending[page] = std::move(onGotItems);
        };
        frames();   // the start step asks for page 0
        return *list;
    }
    // Rows made from a template, named by it; the list is their owner (none once it is gone).
    std::vector<GenericListItem*> rows(GenericListUI* list, const std::string& tmpl, int n) {
        std::vector<GenericListItem*> out;
        for (int i = 0; i < n; ++i) {
            auto* r = game::ZELUtil::instantiate<GenericListItem>(tmpl);
            if (list) r->setOwnerUI(list);
            if (auto* b = dynamic_cast<ButtonListItem*>(r)) b->setLabel(tmpl + " " + std::to_string(i), [this, i] { clicks.push_back(i); });
            out.push_back(r);
        }
        return out;
    }
    void answer(int page, const std::vector<GenericListItem*>& given) {
        auto cb = pending.at(page);
        cb(given);
        frames();
    }
    static bool shown(const engine::Ref<ui::Button>& b) { return b->gameObject().activeSelf(); }
    static std::vector<std::string> labels(GenericListUI& list) {
        std::vector<std::string> out;
        for (GenericListItem* r : list.rows())
            if (auto* b = dynamic_cast<ButtonListItem*>(r)) out.push_back(b->mainLabel->getText());
        return out;
    }
    int looseRows() const {
        int n = 0;
        for (GenericListItem* r : eng.findObjectsOfType<GenericListItem>(true))
            if (!r->transform().parent()) ++n;
        return n;
    }

    std::vector<int> asked;
    std::map<int, GenericListUI::ItemsCallback> pending;
    std::vector<int> clicks;
};

TEST_F(GenericList, PagingFollowsTheAnswersAndAnEmptyPageStepsBack) {
    // First page empty: nothing shown, both paging buttons hidden, still page 0.
    {
        GenericListUI& list = open();
        EXPECT_EQ(asked, std::vector<int>{0});
        answer(0, {});
        EXPECT_TRUE(list.rows().empty());
        EXPECT_FALSE(shown(list.moreButton));
        EXPECT_FALSE(shown(list.lessButton));
        EXPECT_EQ(list.pageNumber, 0);
        eng.destroy(&list.gameObject());
        frames();
    }
    asked.clear();
    GenericListUI& list = open();
    answer(0, rows(&list, "ButtonListItem2", 2));
    EXPECT_TRUE(shown(list.moreButton));
    EXPECT_FALSE(shown(list.lessButton));
    list.onNextClicked();
    EXPECT_EQ(list.pageNumber, 1);   // moved before the request
    answer(1, rows(&list, "ButtonListItem2", 3));
    EXPECT_EQ(labels(list), (std::vector<std::string>{"ButtonListItem2 0", "ButtonListItem2 1", "ButtonListItem2 2"}));
    EXPECT_TRUE(shown(list.lessButton));
    // What the player sees: page 1's rows only, both paging buttons.
    const std::string screen = ui::dumpUi(list.gameObject());
    EXPECT_NE(screen.find("text ButtonListItemLabel: \"ButtonListItem2 2\""), std::string::npos) << screen;
    std::size_t rowLines = 0;
    for (auto at = screen.find("text ButtonListItemLabel"); at != std::string::npos; at = screen.find("text ButtonListItemLabel", at + 1)) ++rowLines;
    EXPECT_EQ(rowLines, 3u) << screen;
    EXPECT_NE(screen.find("button GenericListUIMoreButton"), std::string::npos);
    EXPECT_NE(screen.find("button GenericListUILessButton"), std::string::npos);

    // A later empty page: "more" goes, the page steps back, page 1's rows stay, "less" stays.
    list.onNextClicked();
    answer(2, {});
    EXPECT_EQ(list.pageNumber, 1);
    EXPECT_FALSE(shown(list.moreButton));
    EXPECT_TRUE(shown(list.lessButton));
    EXPECT_EQ(list.rows().size(), 3u);

    // A lone header counts as empty: nothing changes on screen and the header is not left lying about.
    list.onNextClicked();
    auto header = rows(&list, "LabelListItem", 1);
    header[0]->isHeader = true;
    answer(2, header);
    EXPECT_EQ(list.pageNumber, 1);
    EXPECT_EQ(list.rows().size(), 3u);
    EXPECT_EQ(looseRows(), 0);

    list.onBackClicked();
    answer(0, rows(&list, "ButtonListItem2", 1));
    EXPECT_EQ(list.pageNumber, 0);
    EXPECT_FALSE(shown(list.lessButton));
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 2, 0}));

    // Paging presses while the screen takes no input do nothing.
    list.setInputable(false);
    list.onNextClicked();
    EXPECT_EQ(list.pageNumber, 0);
    EXPECT_EQ(asked.size(), 5u);
}

TEST_F(GenericList, OnlyTheAnswerToTheLatestRequestIsShown) {
    GenericListUI& list = open();
    answer(0, rows(&list, "ButtonListItem2", 1));
    list.onNextClicked();
    auto late = pending.at(1);
    list.onBackClicked();   // the player went back before page 1 came
    answer(0, rows(&list, "ButtonListItem2", 2));
    late(rows(&list, "ButtonListItem2", 4));
    frames();
    EXPECT_EQ(list.pageNumber, 0);
    EXPECT_EQ(list.rows().size(), 2u);
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "list page answer dropped: not the latest request"));
    EXPECT_EQ(looseRows(), 0);   // the dropped page's rows are gone with it

    // An answer for a closed list changes nothing and leaves nothing behind.
    list.onNextClicked();
    auto afterClose = pending.at(1);
    eng.destroy(&list.gameObject());
    frames();
    afterClose(rows(nullptr, "ButtonListItem2", 2));
    frames();
    EXPECT_EQ(looseRows(), 0);
}

TEST_F(GenericList, DisablePagingHidesBothButtonsOnEveryPage) {
    GenericListUI& list = open(true);
    answer(0, rows(&list, "ButtonListItem2", 2));
    EXPECT_FALSE(shown(list.moreButton));
    EXPECT_FALSE(shown(list.lessButton));
    list.onNextClicked();
    answer(1, rows(&list, "ButtonListItem2", 2));
    EXPECT_FALSE(shown(list.moreButton));
    EXPECT_FALSE(shown(list.lessButton));
}

TEST_F(GenericList, ButtonRowsGiveATwoColumnGridOtherRowsOneColumn) {
    struct Case {
        std::vector<std::string> templates;   // the pages shown, in order, one row kind each
        bool grid;
        ui::Vec2 cell;
    };
    const std::vector<Case> cases = {
        {{"ButtonListItem"}, true, {500, 120}},
        {{"ButtonListItem_tapjoy"}, true, {500, 120}},
        {{"ButtonListItem2"}, false, {}},
        {{"LabelListItem"}, false, {}},
        // Once a button row was shown, later pages keep the grid; a grid of other rows takes (1000, 100).
        {{"ButtonListItem_youtube", "LabelListItem"}, true, {1000, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templates.back());
        asked.clear();
        GenericListUI& list = open();
        // Spacing given before a page lasts only until that page is shown.
        list.setXSpacing(7);
        for (std::size_t p = 0; p < c.templates.size(); ++p) {
            if (p > 0) list.onNextClicked();
            answer(int(p), rows(&list, c.templates[p], 3));
        }
        frames(3);   // past the deferred vertical spacing
        auto* grid = list.draggablePanel->getComponent<ui::GridLayoutGroup>();
        auto* column = list.draggablePanel->getComponent<ui::VerticalLayoutGroup>();
        ASSERT_EQ(grid != nullptr, c.grid);
        EXPECT_EQ(column == nullptr, c.grid);   // never both
        if (grid) {
            EXPECT_EQ(grid->constraintCount, 2);
            EXPECT_EQ(grid->spacing, ui::Vec2(40, 40));
            EXPECT_EQ(grid->cellSize, c.cell);
            EXPECT_EQ(grid->childAlignment, ui::TextAnchor::MiddleCenter);
        } else {
            EXPECT_FLOAT_EQ(column->spacing, 40);
            EXPECT_EQ(column->padding, (ui::RectOffset{15, 15, 15, 15}));
            EXPECT_FALSE(column->childControlWidth);
            EXPECT_FALSE(column->childForceExpandWidth);
        }
        for (GenericListItem* r : list.rows()) EXPECT_EQ(r->transform().localScale(), glm::vec3(1));
        eng.destroy(&list.gameObject());
        frames();
    }
}

TEST_F(GenericList, VerticalSpacingIsSetOnceAFiftiethOfASecondLater) {
    GenericListUI& list = open();
    list.setYPadding(80);   // the opener's, before the first page
    answer(0, rows(&list, "ButtonListItem2", 2));
    auto* column = list.draggablePanel->getComponent<ui::VerticalLayoutGroup>();
    ASSERT_NE(column, nullptr);
    EXPECT_FLOAT_EQ(column->spacing, 40);   // not yet
    eng.step(0.03);
    EXPECT_FLOAT_EQ(column->spacing, 80);   // the first of the three asked; the page's 40 and 20 do nothing
    EXPECT_TRUE(list.listYSpacingSet);
    EXPECT_FALSE(list.gridYSpacingSet);

    // A grid list's vertical spacing is its own first call.
    GenericListUI& grid = open();
    answer(0, rows(&grid, "ButtonListItem", 2));
    grid.setYPadding(90);
    eng.step(0.03);
    EXPECT_FLOAT_EQ(grid.draggablePanel->getComponent<ui::GridLayoutGroup>()->spacing.y, 40);
    EXPECT_TRUE(grid.gridYSpacingSet);
}

TEST_F(GenericList, CloseRunsTheOverrideInsteadThenTheEvent) {
    std::vector<std::string> events;
    GenericListUI& list = open();
    list.onOverrideCloseClickedEvent = [&] { events.push_back("override"); };
    list.onCloseClickedEvent = [&] { events.push_back("closed"); };
    EXPECT_TRUE(input.click(list.closeButton->gameObject()));
    frames();
    EXPECT_EQ(events, (std::vector<std::string>{"override", "closed"}));
    EXPECT_FALSE(list.closed);

    list.onOverrideCloseClickedEvent = nullptr;
    engine::Ref<GenericListUI> ref(&list);
    list.onCloseClicked();
    frames();
    EXPECT_EQ(events.back(), "closed");
    EXPECT_FALSE(ref);
}

TEST_F(GenericList, ActionButtonShowsOnlyWhenSetBeforeTheStart) {
    GenericListUI& plain = open();
    EXPECT_FALSE(plain.actionButton->gameObject().activeSelf());
    plain.setActionButton("Sort", [] {});
    frames();
    EXPECT_FALSE(plain.actionButton->gameObject().activeSelf());   // nothing shows it again

    int ran = 0;
    GenericListUI* list = game::ZELUtil::instantiate<GenericListUI>();
    list->getItems = [](GenericListUI::ItemsCallback cb, int, GenericListUI*) { cb({}); };
    list->setActionButton("Sort", [&] { ++ran; });
    list->disableCloseButton = true;
    frames(2);
    EXPECT_TRUE(list->actionButton->gameObject().activeSelf());
    EXPECT_FALSE(list->closeButton->gameObject().activeSelf());
    EXPECT_EQ(list->actionButton->gameObject().getComponentInChildren<ui::Text>()->text(), "Sort");
    EXPECT_TRUE(input.click(list->actionButton->gameObject()));
    EXPECT_EQ(ran, 1);
}

TEST_F(GenericList, RowClicksAreIgnoredWhileTheListWaits) {
    GenericListUI& list = open();
    answer(0, rows(&list, "ButtonListItem", 2));
    frames();
    auto* second = list.rows()[1];
    EXPECT_TRUE(input.click(second->transform().find("Background")->gameObject()));
    EXPECT_EQ(clicks, std::vector<int>{1});
    list.setInputable(false);   // waiting for the server
    input.click(second->transform().find("Background")->gameObject());
    EXPECT_EQ(clicks, std::vector<int>{1});
    list.setInputable(true);
    static_cast<ButtonListItem*>(second)->onClick();
    EXPECT_EQ(clicks, (std::vector<int>{1, 1}));
}

TEST_F(GenericList, ButtonRowLabelsAndItsItemIcon) {
    eng.resources().registerTemplate("ui/Medkit", nlohmann::json{{"name", "Medkit"}, {"components", {{{"type", "VorlikItem"}, {"fields", {{"price", 12}}}}}},
                                                                 {"children", {{{"name", "Mesh"}}}}});
    GenericListUI& list = open();
    auto made = rows(&list, "ButtonListItem", 1);
    auto* row = static_cast<ButtonListItem*>(made[0]);
    row->setSecondLabel("greet");
    row->setCount("x3");
    EXPECT_EQ(row->secondLabel->getText(), "Hello");
    EXPECT_EQ(row->countLabel->getText(), "x3");
    game::VorlikItem* owned = game::ZELUtil::instantiate<game::VorlikItem>("Medkit");
    ASSERT_NE(owned, nullptr);
    game::VorlikItem* icon = row->setIconItem(*owned);
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(icon, owned);
    EXPECT_EQ(row->iconItem.get(), icon);
    EXPECT_EQ(icon->transform().parent(), row->transform().find("IconBG/ObjectPlaceHolder2"));
    const int uiItem = eng.layers().nameToLayer("uiItem");
    EXPECT_EQ(icon->gameObject().layer(), uiItem);
    EXPECT_EQ(icon->transform().find("Mesh")->gameObject().layer(), uiItem);
    EXPECT_EQ(owned->gameObject().layer(), 0);
}

TEST_F(GenericList, InputRowPreviewsTheTrimmedTextAndMaskedNeverShowsIt) {
    open();
    auto* plain = game::ZELUtil::instantiate<game::InputAndPreviewListItem>("InputAndPreviewListItem");
    auto* secret = game::ZELUtil::instantiate<game::InputAndPreviewListItem>("InputAndPreviewListItem");
    secret->setMasked(true);
    answer(0, {plain, secret});
    plain->setCharacterLimit(8);
    plain->input->setText("  greet  and more");
    frames();
    EXPECT_EQ(plain->getInputText(), "  greet ");
    EXPECT_EQ(plain->previewLabel->getText(), "Hello");   // trimmed, then shown as a key
    plain->input->setText("   ");
    frames();
    EXPECT_EQ(plain->previewLabel->getText(), "Hello");   // an empty input leaves the last preview

    secret->input->setText(" hunter2 ");
    frames();
    EXPECT_EQ(secret->getInputText(), " hunter2 ");
    EXPECT_EQ(secret->previewLabel->getText(), "*******");
    EXPECT_EQ(secret->input->displayText().find("hunter2"), std::string::npos);
    const std::string screen = ui::dumpUi(eng);
    EXPECT_EQ(screen.find("hunter2"), std::string::npos) << screen;
    EXPECT_FALSE(log.contains(engine::LogLevel::Info, "hunter2"));
}

TEST_F(GenericList, MessageBoxOverTheVisibleListTakesItsTapAndGivesTheListBack) {
    GenericListUI& list = open();
    answer(0, rows(&list, "ButtonListItem2", 3));
    util->showMessage("keyA", false);
    frames(2);
    EXPECT_TRUE(list.gameObject().activeSelf());   // the box leaves the list visible
    EXPECT_FALSE(list.isInputable());
    eng.runFor(1.05);
    EXPECT_TRUE(input.click("MessageUI/Camera/Anchor/Panel/OKButton"));
    frames(2);
    EXPECT_EQ(current(), &list);
    frames();
    EXPECT_TRUE(input.click(list.rows()[1]->transform().find("Background")->gameObject()));
    EXPECT_EQ(clicks, std::vector<int>{1});
}

} // namespace
