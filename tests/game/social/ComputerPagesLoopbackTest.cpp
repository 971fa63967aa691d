// The computer's crafting and forum pages against the stand-in server: recipes, materials and staff levels
// seeded in the server's records, the pages driven as a player taps through them.

#include "TwoPlayersFixture.h"

#include "economy/ComputerUI.h"
#include "economy/CraftingUI.h"
#include "items/ItemClasses.h"
#include "social/ForumComposerUI.h"
#include "social/ForumItem.h"
#include "social/PlayerInfoUI.h"
#include "ui/ConfirmationUI.h"
#include "ui/GenericListUI.h"
#include "ui/MessageUI.h"

#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/GameServer.h"

#include <ui/Controls.h>
#include <ui/ToolkitControls.h>

#include <gtest/gtest.h>


namespace {

using game::ComputerUI;
using game::ForumItem;
using game::GenericListUI;
using game::NetworkCore;
namespace records = servers::game::records;

// The fixture gives two views of what alice owns: held() reads the server's store and carried()
// counts the stacks in the local player's bag. Crafting must change both in step, so the tests
// seed both and compare both. Forum builds on it for the list and message helpers.
class ComputerPages : public socialtest::TwoPlayers {
protected:
    void SetUp() override {
        TwoPlayers::SetUp();
        // The templates below name their components by type, so the item types are registered
        // before any item is made from them.
        game::registerItemTypes();
        // The category list is static. The shipped recipe test replaces it, and TearDown clears it
        // so that nothing reaches the next test.
        ComputerUI::craftCategory = {"Weapons"};
        for (const auto& [path, type] : {std::pair<const char*, const char*>{"weapons/Sword", "Weapon"},
                                         {"misc/Scrap", "GroupedItem"},
                                         {"misc/Gear", "GroupedItem"}}) {
            // The name is what follows the slash: in "weapons/Sword" the slash is at 7, so the
            // text from 8 on gives "Sword".
            const std::string name = std::string(path).substr(std::string(path).find('/') + 1);
            engine.resources().registerTemplate(
                path, {{"name", name},
                       {"components", {{{"type", type}, {"fields", {{"level", 10}, {"manualSize", {1, 1, 1}}}}},
                                       {{"type", "MeshRenderer"}},
                                       {{"type", "Rigidbody"}}}}});
        }
    }
    void TearDown() override {
        ComputerUI::craftCategory.clear();
        TwoPlayers::TearDown();
    }

    void frames(int n = 3) {
        // One step is 0.02 seconds, so the default three frames advance the engine by 0.06
        // seconds.
        for (int i = 0; i < n; ++i) engine.step(0.02);
    }
    // The newest list screen still open.
    GenericListUI* topList() {
        game::ZELUtil* util = game::ZELUtil::getInstance();
        // The cast gives null when the active screen is something other than a list, such as a
        // message box or the crafting screen.
        return util ? dynamic_cast<GenericListUI*>(util->getCurrentActiveUI()) : nullptr;
    }
    GenericListUI* settledList() {
        frames();
        GenericListUI* list = topList();
        EXPECT_NE(list, nullptr);
        if (!list) return nullptr;
        // This waits for at least one row, so it does not suit a list that is expected to stay
        // empty.
        EXPECT_TRUE(pumpUntil([&] { return list->isInputable() && !list->rows().empty(); }));
        frames();
        return list;
    }
    // Gives the first message of the first open box that has one. An empty result means that
    // nothing is being shown, which the posting limit test uses to recognise a post dropped in
    // silence.
    std::string shown() {
        frames();
        for (auto* box : engine.findObjectsOfType<game::MessageUI>())
            if (!box->messages.empty()) return box->messages.front();
        return "";
    }
    void answer(bool yes) {
        // Sixty steps of 0.02 make 1.2 seconds, just past the second in which a box ignores its
        // buttons.
        frames(60);  // a box takes its buttons after a second
        for (auto* box : engine.findObjectsOfType<game::MessageUI>()) {
            auto* question = dynamic_cast<game::ConfirmationUI*>(box);
            // Only a confirmation has a No button. A plain message box is closed with OK even when
            // the answer is no.
            if (question && !yes) question->clickedNo();
            else box->clickedOK();
        }
        frames();
    }
    std::int32_t held(const std::string& name) {
        std::int32_t n = 0;
        // An item may be spread over several entries, so the counts of all matching ones are added
        // up.
        for (const std::string& sn : server->store().keys("inv.alice"))
            if (auto bytes = server->store().get("inv.alice", sn)) {
                const std::string text(bytes->begin(), bytes->end());
                // Each entry's text starts with the name, a bar and the count. For "Scrap|5" the
                // number begins at offset 6, and atoi stops at the first character that is not a
                // digit. Matching the bar as well keeps a longer name with the same beginning out
                // of the sum.
                if (text.rfind(name + "|", 0) == 0) n += std::atoi(text.c_str() + name.size() + 1);
            }
        return n;
    }
    // A stack the local player carries (a serial when the server knows it by one).
    void carry(const std::string& name, int count, const std::string& serial = "") {
        // This fills only the local bag; the server's record is seeded separately with giveItem.
        // The cast fails for an item that does not stack, such as the Sword, and the assertion
        // then reports it.
        auto* stack = dynamic_cast<game::GroupedItem*>(game::instantiateItem(name));
        ASSERT_NE(stack, nullptr);
        if (!serial.empty()) stack->sn = serial;
        stack->setCount(count);
        player->itemList.emplace_back(stack);
        stack->owner = engine::Ref<game::AttackComponent>(player);
    }
    int carried(const std::string& name) {
        int n = 0;
        // Stacks of the same name are summed, and items that are not stacks drop out through the
        // cast.
        for (const auto& ref : player->itemList)
            if (auto* stack = dynamic_cast<game::GroupedItem*>(ref.get()); stack && stack->name() == name) n += stack->getCount();
        return n;
    }
    static std::string textOf(const gs::Object& o, std::string_view key) {
        const std::string* t = o.getText(key);
        return t ? *t : "<none>";
    }
    static std::string label(const engine::Ref<ui::Text>& l) { return l ? l->text() : "<none>"; }
    // An index past the end and a row of another type both give null, so callers check the result
    // before they use it.
    template <class Row>
    static Row* rowAt(GenericListUI* list, std::size_t i) {
        auto rows = list->rows();
        return i < rows.size() ? dynamic_cast<Row*>(rows[i]) : nullptr;
    }
};

// ---- crafting

TEST_F(ComputerPages, CraftFromHeldMaterialsAtThePlayersLevelThenFailWithoutThem) {
    // The recipe asks for 2 Scrap at item level 10. Alice is level 20, where the server takes 4,
    // so her 5 leave 1 after the first craft, too few for a second.
    records::setRecipe(server->store(), "Sword", {"Weapons", "Scrap=2", 10, 1, "Weapon", false});
    records::giveItem(server->store(), "alice", "", "Scrap", 5);
    records::setLevel(server->store(), "alice", 20);
    // The level is set on the local player as well as in the server's record, because the screen
    // works from the one and the server scales by the other.
    player->setLevel(20);
    player->setTier(1);
    // This switch is static, so the test sets it back to false at its end.
    game::VorlikItem::ignoreCapacity = true;
    carry("Scrap", 5);

    auto& holder = engine.createObject("ComputerUI_Craft").addComponent<ComputerUI>();
    holder.onCraftClicked();
    // Screens are held by handles: the ones that close are gone after the frame.
    engine::Ref<GenericListUI> categories = settledList();
    ASSERT_TRUE(categories);
    auto* weapons = rowAt<game::ButtonListItem>(categories.get(), 0);
    ASSERT_NE(weapons, nullptr);
    EXPECT_EQ(weapons->mainLabel->text(), "Weapons");
    weapons->onClick();

    engine::Ref<GenericListUI> recipes = settledList();
    ASSERT_TRUE(recipes);
    // The recipes open as a list of their own above the categories, which stay alive underneath
    // and are used again for the second attempt.
    ASSERT_NE(recipes, categories);
    EXPECT_EQ(textOf(received(NetworkCore::ACTION_GET_AUCTION_ITEMS).back(), "sortBy"), std::string("date"));
    auto* sword = rowAt<game::ButtonListItem>(recipes.get(), 0);
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->countLabel->text(), "x1");
    sword->onClick();
    frames();
    engine::Ref<game::CraftingUI> screen = engine.findObjectsOfType<game::CraftingUI>().at(0);
    frames();
    EXPECT_EQ(screen->recipe, "Scrap=2");
    ASSERT_TRUE(screen->isScalable);

    // At the player's level: the class goes with the request, the server takes its own scaled count (4).
    screen->craftForMyLevel = true;
    screen->craft();
    EXPECT_EQ(shown(), "confirmCraftingItem");
    answer(true);
    // The handle turns false once the screen is destroyed; the search covers the case where the
    // wait sees that first.
    ASSERT_TRUE(pumpUntil([&] { return !screen || engine.findObjectsOfType<game::CraftingUI>().empty(); }));
    frames();
    EXPECT_EQ(textOf(received(NetworkCore::ACTION_CRAFT_ITEM).back(), "clz"), std::string("Weapon"));
    EXPECT_EQ(held("Scrap"), 1);
    EXPECT_EQ(held("Sword"), 1);
    // The bag follows: the scrap the server took goes, the sword comes.
    ASSERT_TRUE(pumpUntil([&] { return carried("Scrap") == 1 && player->getItemOfType<game::Weapon>(); }));
    EXPECT_TRUE(!recipes || recipes->closed);  // two screens closed: the categories are left
    EXPECT_TRUE(categories);

    // One scrap is not enough for the recipe's two: nothing is made or taken.
    weapons->onClick();
    // The first recipe list closed after the craft, so its handle is replaced. The weapons row is
    // still valid because the category list stayed open.
    recipes = settledList();
    rowAt<game::ButtonListItem>(recipes.get(), 0)->onClick();
    frames();
    screen = engine.findObjectsOfType<game::CraftingUI>().at(0);
    frames();
    screen->craft();
    EXPECT_EQ(shown(), "confirmCraftingItem");
    answer(true);
    // Refused: a blocking message over the crafting screen, which stays.
    ASSERT_TRUE(pumpUntil([&] { return shown() == "craftItemFailed"; }));
    EXPECT_TRUE(screen);
    // A refusal must leave both sides as they were: the server still holds one Scrap and one
    // Sword, and the bag keeps its Scrap.
    EXPECT_EQ(held("Scrap"), 1);
    EXPECT_EQ(held("Sword"), 1);
    EXPECT_EQ(carried("Scrap"), 1);
    game::VorlikItem::ignoreCapacity = false;
}

// The server's shipped recipe: the server names only the product's level and tier, the preview keeps the rest
// of the shipped template (its weight, a new item's full condition).
TEST_F(ComputerPages, ARecipesPreviewIsTheShippedItemAtTheRecipesLevel) {
    // This test takes its recipes from the shipped economy and not from setRecipe, so the category
    // is switched to one that the shipped recipes use.
    servers::game::records::openShippedEconomy(server->store());
    ComputerUI::craftCategory = {"Armour"};
    player->setLevel(2);

    auto& holder = engine.createObject("ComputerUI_Craft").addComponent<ComputerUI>();
    holder.onCraftClicked();
    GenericListUI* categories = settledList();
    ASSERT_NE(categories, nullptr);
    rowAt<game::ButtonListItem>(categories, 0)->onClick();
    GenericListUI* list = settledList();
    ASSERT_NE(list, nullptr);
    auto* mask = rowAt<game::ButtonListItem>(list, 0);
    ASSERT_NE(mask, nullptr);
    mask->onClick();
    frames();
    ASSERT_FALSE(engine.findObjectsOfType<game::CraftingUI>().empty());
    // The crafting screen holds the preview item itself, so its level, weight and condition can be
    // read without crafting anything.
    auto* made = dynamic_cast<game::EquipmentItem*>(engine.findObjectsOfType<game::CraftingUI>().at(0)->item.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getLevel(), 2);
    EXPECT_FLOAT_EQ(made->getCarryingWeight(), 0.5f);
    // The maximum is checked first because a life of 0 out of 0 would also pass the comparison
    // below.
    EXPECT_GT(made->getMaxLife(), 0);
    EXPECT_NEAR(made->getLife(), made->getMaxLife(), 1e-3);
}

// The recipe needs 4 Gear, but alice has them as two entries of 3, each with its own serial, so
// the server has to draw on both. Her Scrap has no serial and is matched as a plain stack.
TEST_F(ComputerPages, MaterialsTakenFromSeveralEntriesLeaveTheBagByTheirSerialsOrStacks) {
    records::setRecipe(server->store(), "Sword", {"Weapons", "Gear=4,Scrap=1", 10, 1, "Weapon", false});
    records::giveItem(server->store(), "alice", "alice,g1,Gear", "Gear", 3);
    records::giveItem(server->store(), "alice", "alice,g2,Gear", "Gear", 3);
    records::giveItem(server->store(), "alice", "", "Scrap", 2);
    // Bob owns Scrap too, so that the last count can show that materials come only from the player
    // who crafts.
    records::giveItem(server->store(), "bob", "", "Scrap", 2);
    game::VorlikItem::ignoreCapacity = true;
    // The local stacks carry the same serials as the server's entries, which is what lets each
    // removal find its own stack.
    carry("Gear", 3, "alice,g1,Gear");
    carry("Gear", 3, "alice,g2,Gear");
    carry("Scrap", 2);
    testsupport::CallbackLog log;
    // No item is passed, so the recipe is made as it stands, without scaling. Calling the network
    // method directly also skips the screens and their confirmation.
    alice->craftItem("Sword", nullptr, log.callback());
    ASSERT_TRUE(pumpUntil([&] { return !log.calls.empty(); }));
    ASSERT_TRUE(log.calls[0].answer);
    EXPECT_TRUE(log.calls[0].answer->getBool("status").value_or(false));
    ASSERT_TRUE(pumpUntil([&] { return carried("Gear") == 2 && carried("Scrap") == 1; }));
    // Four gears: the whole first entry and one of the second, each by its own serial.
    std::vector<std::string> gears;
    for (const auto* stack : player->getItemsOfType<game::GroupedItem>())
        if (stack->name() == "Gear") gears.push_back(stack->sn.value_or("") + "x" + std::to_string(stack->getCount()));
    // Taking 4 uses up g1's 3 and one of g2's, so a single stack is left: serial "alice,g2,Gear"
    // joined by "x" to its count of 2.
    EXPECT_EQ(gears, std::vector<std::string>{"alice,g2,Gearx2"});
    // The server agrees with the bag: 6 Gear less 4 leaves 2, and 2 Scrap less 1 leaves 1.
    EXPECT_EQ(held("Gear"), 2);
    EXPECT_EQ(held("Scrap"), 1);
    EXPECT_EQ(records::itemCount(server->store(), "bob", "?Scrap"), 2);
    game::VorlikItem::ignoreCapacity = false;
}

TEST_F(ComputerPages, TheServerScalesOnlyTheRecipesOwnItemAndNeverBelowAMarkedLevel) {
    // Launcher is registered only for this test. It has a different component type from the Weapon
    // that the recipe makes, which is what gets it refused.
    engine.resources().registerTemplate("weapons/Launcher",
                                        {{"name", "Launcher"},
                                         {"components", {{{"type", "LaunchingWeapon"}, {"fields", {{"manualSize", {1, 1, 1}}}}},
                                                         {{"type", "MeshRenderer"}},
                                                         {{"type", "Rigidbody"}}}}});
    // The last value is true here and false in the other recipes set by hand; it marks the recipe
    // as one that may not be made below its level of 10.
    records::setRecipe(server->store(), "Sword", {"Weapons", "Scrap=1", 10, 1, "Weapon", true});
    records::giveItem(server->store(), "alice", "", "Scrap", 5);
    const std::pair<const char*, const char*> rows[] = {
        {"Launcher", "notScalable"},  // another class named for the recipe's item
        {"Sword", "noDownScale"},     // level 1 below a recipe that may not be made lower
    };
    for (const auto& [item, why] : rows) {
        // A new log for each row keeps the first answer from being taken for the second.
        testsupport::CallbackLog log;
        game::VorlikItem* sent = game::instantiateItem(item);
        ASSERT_NE(sent, nullptr);
        alice->craftItem("Sword", sent, log.callback());
        ASSERT_TRUE(pumpUntil([&] { return !log.calls.empty(); }));
        ASSERT_TRUE(log.calls[0].answer);
        // A missing status counts as true here, so an answer without one fails the check and does
        // not pass for a refusal.
        EXPECT_FALSE(log.calls[0].answer->getBool("status").value_or(true)) << item;
        EXPECT_EQ(textOf(*log.calls[0].answer, "err"), why);
    }
    // Alice had enough Scrap for both attempts, so the untouched 5 show that the server refuses
    // before it takes anything.
    EXPECT_EQ(held("Scrap"), 5);
    EXPECT_EQ(held("Sword"), 0);
}

// ---- forum

class Forum : public ComputerPages {
protected:
    void SetUp() override {
        ComputerPages::SetUp();
        records::addForumCategory(server->store(), "News");
        records::addForumCategory(server->store(), "General");
        // Bob is staff from the start and alice is not. The staff test raises alice's level
        // itself, and the plain player test depends on her not having it.
        records::setAdminLevel(server->store(), "bob", -1);
        computer = &engine.createObject("ComputerUI").addComponent<ComputerUI>();
        engine.runFor(1.0, 0.05);
    }
    void post(NetworkCore& hub, const std::string& category, const std::string& subject, const std::string& body,
              std::int64_t created = 0) {
        // The count grows when a post arrives, whether the server then accepts or refuses it, so
        // the same helper serves alice's refused post.
        const std::size_t before = received(NetworkCore::ACTION_POST_TO_FORUM).size();
        hub.postToForum(category, created, subject, body);
        ASSERT_TRUE(pumpUntil([&] { return received(NetworkCore::ACTION_POST_TO_FORUM).size() > before; }));
        flushToServer(hub);
    }
    // Row 0 is the header, so categories count from 1. The forum rules have to be accepted before
    // the list can be used. The category needs something in it, since the last wait is for rows.
    GenericListUI* openCategory(std::size_t row) {
        computer->onForumClicked();
        EXPECT_EQ(shown(), "forumRules");
        answer(true);
        GenericListUI* categories = settledList();
        EXPECT_EQ(label(categories->titleLabel), "Forum Categories");
        ForumItem* r = rowAt<ForumItem>(categories, row);
        EXPECT_NE(r, nullptr);
        if (!r) return nullptr;
        r->onClick();
        return settledList();
    }
    game::ForumComposerUI* composer() {
        frames();
        auto all = engine.findObjectsOfType<game::ForumComposerUI>();
        return all.empty() ? nullptr : all.front();
    }
    // The text is set on the inputs directly and then saved through the button's handler, so the
    // composer's own checks still apply.
    void write(game::ForumComposerUI& c, const std::string& topic, const std::string& body) {
        c.topicInput->setValue(topic);
        c.bodyInput->setValue(body);
        frames();
        c.onSaveClicked();
        frames();
    }
    ComputerUI* computer = nullptr;
};

TEST_F(Forum, StaffStartsATopicInNewsAndMarksAPostJunk) {
    // The staff level comes from the server's user data, as at sign-in.
    records::setAdminLevel(server->store(), "alice", -1);
    testsupport::CallbackLog data;
    alice->getUserDbData("alice", data.callback());
    ASSERT_TRUE(pumpUntil([&] { return !data.calls.empty(); }));
    ASSERT_TRUE(data.calls[0].answer);
    // Changing the server's record does not touch the local player. The level reaches her only
    // when the fetched user data is applied, and the staff buttons depend on it.
    game::PlayerAttackComponent::applyDbData(*player, *data.calls[0].answer);
    EXPECT_EQ(player->adminLevel, -1);
    computer->onForumClicked();
    EXPECT_EQ(shown(), "forumRules");
    answer(true);
    GenericListUI* categories = settledList();
    ASSERT_NE(categories, nullptr);
    // Header, then the categories in the server's order.
    auto* header = rowAt<ForumItem>(categories, 0);
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->isHeader);
    EXPECT_EQ(label(header->itemLabel), "Category");
    EXPECT_EQ(label(header->postCountLabel), "Posts");
    // News was seeded first but sits on row 2, because the rows follow the order in which the
    // server sends the categories.
    auto* news = rowAt<ForumItem>(categories, 2);
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(news->id, "News");
    news->onClick();
    GenericListUI* topics = nullptr;
    // News has no topics yet, so the test waits only until the list takes input and does not use
    // settledList(), which wants rows.
    frames();
    topics = topList();
    ASSERT_NE(topics, categories);
    ASSERT_TRUE(pumpUntil([&] { return topics->isInputable(); }));
    ASSERT_TRUE(topics->actionCallback) << "staff may start a topic";
    topics->onActionClicked();
    game::ForumComposerUI* c = composer();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isNewTopic);
    // The spaces around the subject are there on purpose: the topic comes back as "Opening day",
    // trimmed at both ends.
    write(*c, "  Opening day ", "Doors open at nine");
    EXPECT_EQ(shown(), "forumPosted");
    answer(true);
    flushToServer(*alice);

    // The list was loaded before the post existed, so it is reloaded by hand to fetch the new
    // topic.
    topics->loadFirstPage();
    topics = settledList();
    auto* topic = rowAt<ForumItem>(topics, 1);
    ASSERT_NE(topic, nullptr);
    EXPECT_EQ(topic->id, "Opening day");
    EXPECT_EQ(label(topic->authorLabel), "alice");
    ASSERT_NE(topic->creationDate, 0);
    topic->onClick();
    GenericListUI* posts = settledList();
    ASSERT_NE(posts, topics);
    // A topic is addressed by its subject and creation date joined with an underscore, so that two
    // topics with the same subject stay apart. The junk mark and the later reads use the same key.
    const std::string key = "Opening day_" + std::to_string(topic->creationDate);
    EXPECT_EQ(textOf(received(NetworkCore::ACTION_GET_FORUM_POSTS).back(), "topic"), key);
    EXPECT_EQ(label(posts->titleLabel), "Opening day");
    EXPECT_TRUE(posts->actionCallback) << "staff may reply";
    auto* first = rowAt<ForumItem>(posts, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isForumPostItem);
    EXPECT_EQ(label(first->contentLabel), "Doors open at nine\n\n[FFFFFF]" + std::string(32, '=') + "[-]\n\n");
    ASSERT_TRUE(first->onClickEvent2);
    // A post row has two actions: this second one opens the author's profile, and the first, used
    // further down, marks the post as junk.
    first->onClick2();
    frames();
    auto profiles = engine.findObjectsOfType<game::PlayerInfoUI>();
    ASSERT_FALSE(profiles.empty());
    EXPECT_EQ(profiles.front()->playerName, "alice");
    // The profile takes input (and may close) once the server has answered.
    engine::Ref<game::PlayerInfoUI> profile(profiles.front());
    ASSERT_TRUE(pumpUntil([&] { return profile && profile->isInputable(); }));
    profile->closeAndReOpenPreviousUI();
    frames();

    first->onClick();
    // Two boxes follow each other, the question and then the notice that it was done, and each has
    // to be answered before the next step.
    EXPECT_EQ(shown(), "sureToMarkMessageJunk");
    answer(true);
    EXPECT_EQ(shown(), "messageMarkedJunk");
    answer(true);
    ASSERT_TRUE(pumpUntil([&] { return !received(NetworkCore::ACTION_MARK_FORUM_POST_JUNK).empty(); }));
    EXPECT_EQ(textOf(received(NetworkCore::ACTION_MARK_FORUM_POST_JUNK).back(), "postId"), key);
    flushToServer(*alice);
    testsupport::CallbackLog log;
    // The posts are read straight from the server, so the result does not depend on whether the
    // open list has refreshed.
    alice->getForumPosts(key, 0, log.callback());
    ASSERT_TRUE(pumpUntil([&] { return !log.calls.empty(); }));
    ASSERT_TRUE(log.calls[0].answer);
    EXPECT_TRUE(log.calls[0].answer->getTextArray("topics")->empty());

    // A reply keeps the topic's subject in a locked input and lands in that topic.
    posts->onActionClicked();
    // This is a different composer from the one that started the topic, so the pointer is fetched
    // again.
    c = composer();
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->isNewTopic);
    EXPECT_EQ(c->topicInput->value(), "Opening day");
    EXPECT_FALSE(c->topicInput->interactable);
    write(*c, "Opening day", "See you there");
    EXPECT_EQ(shown(), "forumPosted");
    answer(true);
    flushToServer(*alice);
    const gs::Object reply = received(NetworkCore::ACTION_POST_TO_FORUM).back();
    EXPECT_EQ(textOf(reply, "subject"), "Opening day");
    // The reply carries the topic's creation date and not a new one. Together with the unchanged
    // subject it forms the same key, which is how the reply lands in that topic.
    EXPECT_EQ(reply.getLong("topicCreationDate"), topic->creationDate);
    testsupport::CallbackLog after;
    alice->getForumPosts(key, 0, after.callback());
    ASSERT_TRUE(pumpUntil([&] { return !after.calls.empty(); }));
    // Only the reply is returned: the opening post stays out because it was marked as junk.
    ASSERT_EQ(after.calls[0].answer->getTextArray("content")->size(), 1u);
    EXPECT_EQ(after.calls[0].answer->getTextArray("content")->front(), "See you there");
}

TEST_F(Forum, APlayerReadsNewsWithoutButtonsAndAForgedPostIsRefused) {
    // The body contains both a colour tag and the word forumRules, which is also the key of a
    // message. Finding the text unchanged in the row shows that it is neither looked up nor
    // stripped.
    post(*bob, "News", "House rules", "<color=#FF0000>forumRules</color>");
    post(*alice, "News", "Cheap gold", "Buy it here");  // not staff: refused by the server
    GenericListUI* topics = openCategory(2);
    ASSERT_NE(topics, nullptr);
    EXPECT_FALSE(topics->actionCallback) << "no New Topic button";
    auto rows = topics->rows();
    ASSERT_EQ(rows.size(), 2u);  // the header and bob's topic only
    auto* header = rowAt<ForumItem>(topics, 0);
    EXPECT_EQ(label(header->itemLabel), "Topic");
    EXPECT_EQ(label(header->authorLabel), "Author");
    EXPECT_EQ(label(header->postCountLabel), "#");
    EXPECT_EQ(header->authorLabel->color, ui::Color::white());
    EXPECT_NE(rowAt<ForumItem>(topics, 1)->authorLabel->color, ui::Color::white());  // rows keep their colour
    // The buttons are expected to be hidden, so the search has to include inactive objects for the
    // loop to reach them.
    for (ui::Button* b : header->gameObject().getComponentsInChildren<ui::Button>(true))
        EXPECT_FALSE(b->gameObject().activeSelf()) << "a header row has no button";
    auto* topic = rowAt<ForumItem>(topics, 1);
    EXPECT_EQ(topic->id, "House rules");
    topic->onClick();
    GenericListUI* posts = settledList();
    EXPECT_FALSE(posts->actionCallback) << "no Reply button";
    auto* p = rowAt<ForumItem>(posts, 1);
    ASSERT_NE(p, nullptr);
    // With neither callback set, a plain player can neither mark the post as junk nor open its
    // author's profile from the row.
    EXPECT_FALSE(p->onClickEvent);
    EXPECT_FALSE(p->onClickEvent2);
    // The server's texts show as they are: not looked up as keys.
    EXPECT_EQ(label(p->contentLabel).rfind("<color=#FF0000>forumRules</color>", 0), 0u);
    EXPECT_EQ(label(p->itemLabel), "bob");
    for (ui::Button* b : p->gameObject().getComponentsInChildren<ui::Button>(true))
        EXPECT_FALSE(b->gameObject().activeSelf()) << b->gameObject().name();

    // Junk marks in News are staff's too.
    alice->markForumPostJunk("House rules_" + std::to_string(topic->creationDate), 0);
    // The mark is sent without a callback, so the flush is what puts it before the read that
    // follows.
    flushToServer(*alice);
    testsupport::CallbackLog log;
    alice->getForumPosts("House rules_" + std::to_string(topic->creationDate), 0, log.callback());
    ASSERT_TRUE(pumpUntil([&] { return !log.calls.empty(); }));
    EXPECT_EQ(log.calls[0].answer->getTextArray("topics")->size(), 1u);
}

// The special form depends on the exact spelling: the same name in lower case comes back
// unchanged, so another player cannot get the marking by changing the case.
TEST(ForumRows, TheGameMastersNameHasItsOwnForm) {
    EXPECT_EQ(ForumItem::nameForm("ZEL Playworks"), "<color=#00FF00>ZEL Playworks</color><color=#FF0000>(GM)</color>");
    EXPECT_EQ(ForumItem::nameForm("zel playworks"), "zel playworks");
}

TEST_F(Forum, PostingLimitOverTheRunUnderTheFixedClock) {
    // With the clock held still, time passes only through advanceGameTime. Otherwise the frames
    // run by each submit, more than a second's worth, would eat into the posting window.
    gameClockStill = true;
    // The flush comes before the count so that posts still on their way are included.
    const auto sent = [&] {
        flushToServer(*alice);
        return received(NetworkCore::ACTION_POST_TO_FORUM).size();
    };
    const auto submit = [&](const std::string& topic, const std::string& body) {
        // A refused or dropped post may leave its composer open, so an existing one is taken up
        // and reset by init. General is used because alice is not staff and could not post in
        // News.
        auto* c = game::ZELUtil::findOrCreate<game::ForumComposerUI>();
        c->init("General", 0, std::nullopt, true);
        frames();
        write(*c, topic, body);
        // The message is read before the box is answered, since answering closes it.
        const std::string said = shown();
        answer(true);
        return said;
    };
    // Refusals for length count for nothing.
    EXPECT_EQ(submit("ab", "long enough"), "topicTooShort");
    // The body is measured without its outer spaces, so " hi " counts as two characters. The topic
    // "abc" passes here, while the two letters of "ab" were too few.
    EXPECT_EQ(submit("abc", " hi "), "messageTooShort");
    EXPECT_EQ(submit("one", "first post"), "forumPosted");
    EXPECT_EQ(submit("two", "second post"), "forumPosted");
    EXPECT_EQ(submit("three", "third post"), "");  // dropped without a word
    // Two posts go through in one window and the third does not. The two refusals for length used
    // up none of that allowance.
    EXPECT_EQ(sent(), 2u);
    // Moving on by 31 clears the window, so two more posts are accepted before "six" is dropped.
    advanceGameTime(31);
    EXPECT_EQ(submit("four", "after the window"), "forumPosted");
    EXPECT_EQ(submit("five", "fifth post"), "forumPosted");
    EXPECT_EQ(submit("six", "dropped"), "");
    EXPECT_EQ(submit("seven", "blocks"), "");
    advanceGameTime(31);
    // The same pause of 31 that let "four" through no longer helps after the further drops, so the
    // block outlasts the window.
    EXPECT_EQ(submit("eight", "still blocked"), "");
    // The server has received "one", "two", "four" and "five"; the dropped posts were never sent
    // to it.
    EXPECT_EQ(sent(), 4u);
    EXPECT_TRUE(game::ForumComposerUI::postingBlocked);
}

} // namespace
