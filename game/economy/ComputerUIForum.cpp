// The computer's forum: categories, a category's topics and a topic's posts, each a list page of its own.

#include "economy/ComputerUI.h"

#include "core/ZELUtil.h"
#include "economy/ComputerUIPages.h"
#include "net/NetworkCore.h"
#include "player/PlayerAttackComponent.h"
#include "services/PlatformServices.h"
#include "social/ForumComposerUI.h"
#include "social/ForumItem.h"
#include "social/PlayerInfoUI.h"

#include <engine/Log.h>

#include <functional>

namespace game {

namespace {

// Shows the forum as three levels of list pages: categories, the topics of one category and the
// posts of one topic. A tap stores the choice in forumCategory or forumTopic, then opens a new
// list whose page method reads that field to build its request. Answers are turned into rows by
// the shared forumRows, which adds a header and lets each page fill its own columns. Actions that
// run later hold Refs and check them, since the screen, list or row may be gone by then.
constexpr float FORUM_Y_SPACING = 10;
const std::string POST_SEPARATOR = "\n\n[FFFFFF]" + std::string(32, '=') + "[-]\n\n";

// Missing values become the type's default, so a short array does not drop a row. With three
// topics but two dates, index 2 gets an empty date, and a missing number becomes 0.
template <class T>
T valueAt(const std::vector<T>* values, std::size_t i) {
    return values && i < values->size() ? (*values)[i] : T{};
}

ForumItem* newRow(const char* templateName, GenericListUI& list) {
    auto* row = ZELUtil::instantiate<ForumItem>(templateName);
    if (row) row->setOwnerUI(&list);
    return row;
}

// The header uses the forum row template on every page, including the posts page, whose other rows
// have a template of their own.
ForumItem* headerRow(GenericListUI& list, const std::string& first, const std::string& fourth,
                     const std::string& fifth) {
    ForumItem* row = newRow(ComputerUI::FORUM_ROW_TEMPLATE, list);
    if (!row) return nullptr;
    row->isHeader = true;
    row->setRow("", first, "", "", fourth, fifth, 0, 0);
    return row;
}

struct HeaderTexts {
    const char* first;
    const char* fourth;
    const char* fifth;
};

// A page's rows: a header when there is any entry, then a row for each entry that `fill` sets.
std::vector<GenericListItem*> forumRows(GenericListUI& list, const char* rowTemplate,
                                        const std::vector<std::string>* entries, const HeaderTexts& header,
                                        const std::function<void(ForumItem&, std::size_t)>& fill) {
    std::vector<GenericListItem*> rows;
    // No entries means no header either, so an empty page has no rows at all.
    if (!entries || entries->empty()) return rows;
    if (ForumItem* h = headerRow(list, header.first, header.fourth, header.fifth)) rows.push_back(h);
    // The index passed to fill counts entries, not rows. With the header at row 0, entry 0
    // normally lands at row 1.
    for (std::size_t i = 0; i < entries->size(); ++i) {
        ForumItem* row = newRow(rowTemplate, list);
        if (!row) continue;
        // fill runs only inside this loop, so callers may pass a lambda that captures their local
        // variables by reference.
        fill(*row, i);
        rows.push_back(row);
    }
    return rows;
}

GenericListUI* newForumList() {
    auto* list = ZELUtil::instantiate<GenericListUI>();
    if (list) list->setYPadding(FORUM_Y_SPACING);
    return list;
}

} // namespace

// Only "News" and "FAQ" are restricted, and there the player needs admin level -1 or -5. In other
// categories the answer is true even without a player object, while in these two a missing player
// gives false.
bool ComputerUI::canPostInCategory() const {
    if (forumCategory != "News" && forumCategory != "FAQ") return true;
    const PlayerAttackComponent* player = ZELUtil::getPlayer();
    return player && (player->adminLevel == -1 || player->adminLevel == -5);
}

// With the id "Trade" and creation date 1700 the key is "Trade_1700". When no topic is stored, or
// the stored row is not a ForumItem, the key is empty.
std::string ComputerUI::forumTopicKey() const {
    const auto* topic = dynamic_cast<const ForumItem*>(forumTopic.get());
    return topic ? topic->id + "_" + std::to_string(topic->creationDate) : std::string();
}

void ComputerUI::onForumClicked() {
    PlatformServices::logEvent("Forum");
    if (!isInputable()) return;
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    // The categories open only from the confirm action, so the player has to accept the rules
    // prompt on each visit.
    util->showConfirmation(std::string("forumRules"),
                           [self = engine::Ref<ComputerUI>(this)] {
                               if (ComputerUI* c = self.get()) c->showForumCategories();
                           },
                           nullptr)
        .setBlocking(true);
}

void ComputerUI::showForumCategories() {
    auto* list = ZELUtil::findOrCreate<GenericListUI>("GenericListUI");
    if (!list) return;
    // The market menu turns paging off on a list found under this same name, so it has to be
    // switched on again here.
    list->disablePaging = false;
    list->setYPadding(FORUM_Y_SPACING);
    servePages(*this, *list, &ComputerUI::getForumCategories);
}

void ComputerUI::getForumCategories(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI) {
    NetworkCore* network = beginListPage(listUI, "forum page");
    if (!network) return;
    network->getForumCategories(page, pageAnswer(*listUI, [self = engine::Ref<ComputerUI>(this),
                                                           callback](GenericListUI& l, const gs::Object& answer) {
        // The answer is dropped when the computer screen is gone, because the rows' taps would
        // have no object to act on.
        if (!self.get()) return;
        const auto* names = answer.getTextArray("categories");
        const auto* posts = answer.getIntArray("posts");
        const auto* ranges = answer.getIntArray("range");
        // Tap actions outlive this callback, so they hold a Ref instead of the reference passed
        // in.
        const engine::Ref<GenericListUI> list(&l);
        std::vector<GenericListItem*> rows = forumRows(l, FORUM_ROW_TEMPLATE, names, {"Category", "", "Posts"},
                                                       [&](ForumItem& row, std::size_t i) {
            const std::string category = (*names)[i];
            // A category without a post count shows "0", because valueAt falls back to zero.
            row.setRow(category, category, "", "", "", std::to_string(valueAt(posts, i)), 0, valueAt(ranges, i));
            row.onClickEvent = [self, list, category] {
                if (ComputerUI* cu = self.get()) cu->onForumCategoryClicked(list.get(), category);
            };
        });
        l.setTitle("Forum Categories");
        if (callback) callback(rows);
    }));
}

void ComputerUI::onForumCategoryClicked(GenericListUI* categoryList, const std::string& category) {
    if (!categoryList || !categoryList->isInputable()) return;
    // Must be stored before canPostInCategory is asked and before the topics are requested, since
    // both read it.
    forumCategory = category;
    GenericListUI* list = newForumList();
    if (!list) return;
    const engine::Ref<ComputerUI> self(this);
    list->getItems = [self](GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI) {
        if (ComputerUI* c = self.get()) c->getForumTopics(std::move(callback), page, listUI);
    };
    // The button is left off where the player may not post, so the list then has no way to start a
    // topic.
    if (canPostInCategory())
        list->setActionButton("New Topic", [self] {
            if (ComputerUI* c = self.get()) c->onNewTopicClicked();
        });
}

void ComputerUI::onNewTopicClicked() {
    // A new topic has no id or creation date yet, so it passes none and 0. onReplyClicked passes
    // both from the stored topic.
    if (auto* composer = ZELUtil::findOrCreate<ForumComposerUI>()) composer->init(forumCategory, 0, std::nullopt, true);
}

void ComputerUI::getForumTopics(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI) {
    NetworkCore* network = beginListPage(listUI, "forum page");
    if (!network) return;
    network->getForumTopics(forumCategory, page, pageAnswer(*listUI, [self = engine::Ref<ComputerUI>(this),
                                                                      callback](GenericListUI& l, const gs::Object& answer) {
        ComputerUI* c = self.get();
        if (!c) return;
        const auto* topics = answer.getTextArray("topics");
        const auto* dates = answer.getTextArray("date");
        const auto* authors = answer.getTextArray("author");
        const auto* posts = answer.getIntArray("posts");
        // Creation dates are read as long values, apart from the "date" texts meant for display,
        // and a missing one becomes 0.
        const auto* created = answer.getLongArray("creationDate");
        const auto* ranges = answer.getIntArray("range");
        const engine::Ref<GenericListUI> list(&l);
        std::vector<GenericListItem*> rows = forumRows(l, FORUM_ROW_TEMPLATE, topics, {"Topic", "Author", "#"},
                                                       [&](ForumItem& row, std::size_t i) {
            row.setRow((*topics)[i], (*topics)[i], "", valueAt(dates, i), valueAt(authors, i),
                       std::to_string(valueAt(posts, i)), valueAt(created, i), valueAt(ranges, i));
            // The action passes the row itself, because onForumTopicClicked keeps it as the source
            // of the topic's id and creation date.
            row.onClickEvent = [self, list, r = engine::Ref<ForumItem>(&row)] {
                if (ComputerUI* cu = self.get()) cu->onForumTopicClicked(list.get(), r.get());
            };
        });
        // The title is read when the answer arrives, from the category stored at that time.
        l.setTitle(c->forumCategory);
        if (callback) callback(rows);
    }));
}

void ComputerUI::onForumTopicClicked(GenericListUI* topicList, GenericListItem* topicRow) {
    // The list and row come from Refs in the tap action and can be null here if either is gone.
    if (!topicList || !topicList->isInputable() || !topicRow) return;
    // Set before the posts list exists, because getForumPosts builds both its request key and its
    // title from this row.
    forumTopic = topicRow;
    GenericListUI* list = newForumList();
    if (!list) return;
    const engine::Ref<ComputerUI> self(this);
    list->getItems = [self](GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI) {
        if (ComputerUI* c = self.get()) c->getForumPosts(std::move(callback), page, listUI);
    };
    if (canPostInCategory())
        list->setActionButton("Reply", [self] {
            if (ComputerUI* c = self.get()) c->onReplyClicked();
        });
}

void ComputerUI::onReplyClicked() {
    const auto* topic = dynamic_cast<const ForumItem*>(forumTopic.get());
    // Without a valid topic row there is no id or date to attach the reply to, so no composer
    // opens.
    if (!topic) return;
    if (auto* composer = ZELUtil::findOrCreate<ForumComposerUI>())
        composer->init(forumCategory, topic->creationDate, topic->id, false);
}

void ComputerUI::getForumPosts(GenericListUI::ItemsCallback callback, int page, GenericListUI* listUI) {
    NetworkCore* network = beginListPage(listUI, "forum page");
    if (!network) return;
    const auto* topic = dynamic_cast<const ForumItem*>(forumTopic.get());
    // Taken when the request is sent and carried along with it, so the title names the topic that
    // was asked for.
    const std::string title = topic ? topic->id : std::string();
    network->getForumPosts(forumTopicKey(), page, pageAnswer(*listUI, [self = engine::Ref<ComputerUI>(this), callback,
                                                                      title](GenericListUI& l, const gs::Object& answer) {
        ComputerUI* c = self.get();
        if (!c) return;
        const auto* ids = answer.getTextArray("topics");
        const auto* authors = answer.getTextArray("author");
        const auto* contents = answer.getTextArray("content");
        const auto* dates = answer.getTextArray("date");
        const auto* ranges = answer.getIntArray("range");
        // Worked out once for the whole page. Where the player may not post, rows get neither the
        // junk action nor the profile action.
        const bool mayAct = c->canPostInCategory();
        // Copied into each row's junk action as text, so a later change of forumTopic does not
        // redirect a mark made from this page.
        const std::string key = c->forumTopicKey();
        std::vector<GenericListItem*> rows = forumRows(l, FORUM_POST_ROW_TEMPLATE, ids, {"Author", "Date", ""},
                                                       [&](ForumItem& row, std::size_t i) {
            const std::string author = valueAt(authors, i);
            // The separator is part of the content text, so it also follows the last post of a
            // page.
            row.setRow((*ids)[i], author, valueAt(contents, i) + POST_SEPARATOR, "", valueAt(dates, i), "", 0,
                       valueAt(ranges, i));
            if (mayAct) {
                row.onClickEvent = [key, r = engine::Ref<ForumItem>(&row)] {
                    ZELUtil* util = ZELUtil::getInstance();
                    if (!util) return;
                    util->showConfirmation(std::string("sureToMarkMessageJunk"),
                                           [key, r] {
                                               // Time passes between the tap and the confirmation,
                                               // so the row is looked up again before its range is
                                               // read.
                                               ForumItem* shown = r.get();
                                               if (!shown) return;
                                               // The post is named by the topic key and the number
                                               // in the row's range text. atoi gives 0 when that
                                               // text does not start with a number.
                                               if (NetworkCore* current = computerHub())
                                                   current->markForumPostJunk(key, std::atoi(shown->range.c_str()));
                                               if (ZELUtil* u = ZELUtil::getInstance())
                                                   u->showMessage(std::string("messageMarkedJunk"), true);
                                           },
                                           nullptr)
                        .setBlocking(true);
                };
                // Captures only the author's name, so opening the profile does not depend on the
                // row still existing.
                row.onClickEvent2 = [author] {
                    if (auto* profile = ZELUtil::findOrCreate<PlayerInfoUI>()) profile->setPlayerName(author);
                };
            }
        });
        l.setTitle(title);
        if (callback) callback(rows);
    }));
}

} // namespace game
