// The profile, the composer and the about box on the stand-in server: alice plays here, bob is a second
// client in the room whose saved state and letters the server keeps.

#include "TwoPlayersFixture.h"

#include "items/ItemClasses.h"
#include "player/CharacterSettingsModel.h"
#include "social/ClanBadgeUI.h"
#include "social/Composer.h"
#include "social/PlayerInfoUI.h"
#include "ui/ConfirmationUI.h"
#include "ui/MessageUI.h"
#include "ui/RichTextTools.h"
#include "ui/ZELText.h"

#include "gameserver_server/FeatureHandlers.h"
#include "gameserver_server/Store.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <ui/Controls.h>

namespace {

using game::Composer;
using game::NetworkCore;
using game::PlayerInfoUI;
using testsupport::CallbackLog;

// Shared by the profile, composer and about box tests. State is written straight into the server's
// store or made through a hub, then the screen is opened and its labels are read as a player would
// see them.
class ProfileTest : public socialtest::TwoPlayers {
protected:
    // The item types must be registered before a profile builds the worn items, and the nickname
    // is what makes "alice" the own profile.
    void SetUp() override {
        TwoPlayers::SetUp();
        game::registerItemTypes();
        player->nickName = "alice";
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(0.02);
    }
    void saveState(const std::string& user, const nlohmann::json& state) {
        const std::string text = state.dump();
        server->store().put("state", user, gs::Bytes(text.begin(), text.end()));
    }
    // Sets the name first, then waits until the screen takes input, with a few frames on both
    // sides so that it can start up and fill its labels. The returned pointer is valid only while
    // the screen lives; a test that looks at it after closing holds an engine::Ref instead.
    PlayerInfoUI* openProfile(const std::string& name, float ping = 0) {
        auto* info = game::ZELUtil::findOrCreate<PlayerInfoUI>();
        EXPECT_NE(info, nullptr);
        info->setPlayerNameAndPing(name, ping);
        frames(2);
        EXPECT_TRUE(pumpUntil([&] { return info->isInputable(); }));
        frames(2);
        return info;
    }
    static std::string textOf(const engine::Ref<game::ZELText>& t) { return t ? t->text() : "<none>"; }
    static bool shown(const engine::Ref<engine::GameObject>& o) { return o && o->activeSelf(); }
    static bool shown(const engine::Ref<game::ZELText>& t) { return t && t->gameObject().activeSelf(); }
    // Joins the message keys, each followed by a bar, as in "messageSent|", and gives an empty
    // string when no box is open. The search by MessageUI also finds confirmations, so those are
    // filtered out by exact type.
    std::string shownMessages() {
        std::string out;
        for (auto* box : engine.findObjectsOfType<game::MessageUI>())
            if (!engine::isExactly<game::ConfirmationUI>(box))
                for (const auto& m : box->messages) out += m + "|";
        return out;
    }
    // Answers one confirmation. The click is repeated on every pump because the box does not take
    // it at first, and the Ref turning empty shows that the box is gone. A chain of questions
    // needs one call for each.
    void yes() {
        ASSERT_TRUE(pumpUntil([&] { return !engine.findObjectsOfType<game::ConfirmationUI>().empty(); }));
        engine::Ref<game::ConfirmationUI> box(engine.findObjectsOfType<game::ConfirmationUI>()[0]);
        ASSERT_TRUE(pumpUntil([&] {
            if (game::ConfirmationUI* b = box.get()) b->clickedOK();
            return !box;
        }));
    }
    // The hub passed in decides who founds the clan. Waiting for the answer makes sure the server
    // has dealt with the request before the test goes on.
    void makeClan(NetworkCore& hub, const std::string& clan) {
        // The server founds a clan only from a Clan Master it has on record.
        for (const char* founder : {"alice", "bob"})
            servers::game::records::giveItem(server->store(), founder, "", "Clan Master", 1);
        CallbackLog made;
        hub.saveClan(clan, "", made.callback());
        ASSERT_TRUE(pumpUntil([&] { return !made.calls.empty(); }));
    }
};

TEST_F(ProfileTest, AnotherPlayersProfileComesFromTheServersRecords) {
    // The preview builds worn items from templates by name, so Cap has to be registered before the
    // profile opens.
    engine.resources().registerTemplate("armor/Cap", {{"name", "Cap"}, {"components", {{{"type", "Helmet"}}}}});
    // The equipped list holds positions in the item list, counted from 0: "1," picks the second
    // name of "Apple,Cap,", so Cap is worn and Apple is not.
    saveState("bob", {{"bio", "alreadyFriends [FF0000]hi"}, {"level", 7}, {"tier", 2}, {"maxLife", 150.0},
                      {"maxEnergy", 80.0}, {"strength", 12.5}, {"beatDowns", 3}, {"characterSettings", ""},
                      {"savedItemList", "Apple,Cap,"}, {"savedEquippedList", "1,"}});
    makeClan(*bob, "Nerds");
    PlayerInfoUI* info = openProfile("bob", 0.0999f);
    EXPECT_EQ(textOf(info->nameLabel), "bob");
    // The ping is given in seconds and shown in whole milliseconds, cut and not rounded: 0.0999
    // gives 99.9 and so "99".
    EXPECT_EQ(textOf(info->pingValue), "99");
    EXPECT_TRUE(shown(info->pingCaption));
    // Written by a player: neither looked up as a key nor read as markup, also after the screen's re-enable.
    EXPECT_EQ(textOf(info->aboutText), game::ZELUtil::neutralizeMarkup("alreadyFriends [FF0000]hi", true));
    EXPECT_EQ(textOf(info->levelText), "7 (" + game::MessageUI::translate("eliteTier") + " 2)");
    // Fractions are cut here too: 12.5 shows as "12".
    EXPECT_EQ(textOf(info->strengthText), "12");
    EXPECT_EQ(textOf(info->energyText), "80");
    EXPECT_EQ(textOf(info->lifeText), "150");
    EXPECT_EQ(textOf(info->beatdownsText), "3");
    // The creator leads and administers.
    EXPECT_EQ(textOf(info->clanText), game::RichTextTools::toRichText("Nerds [0070E0]Lead[-] [99CCFF]Admin[-]"));
    EXPECT_TRUE(shown(info->clanButton));
    // Somebody else's profile offers mute and report but no editing; the own profile, tested
    // below, is the reverse.
    EXPECT_FALSE(shown(info->editButton));
    EXPECT_TRUE(shown(info->muteButton));
    EXPECT_TRUE(shown(info->reportButton));
    game::CharacterSettingsModel* preview = info->characterPreview.get();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->gameObject().activeSelf());
    ASSERT_EQ(preview->equippedItems.size(), 1u);
    EXPECT_EQ(preview->equippedItems[0]->name(), "Cap");
    // Only the worn item is checked to be on the preview layer; the model object that holds it
    // must stay on another one.
    EXPECT_EQ(preview->equippedItems[0]->gameObject().layer(), PlayerInfoUI::PREVIEW_LAYER);
    EXPECT_NE(preview->gameObject().layer(), PlayerInfoUI::PREVIEW_LAYER);

    info->onClanClicked();
    auto* view = engine.find("ClanBadgeUI");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getComponent<game::ClanBadgeUI>()->clan, "Nerds");
}

TEST_F(ProfileTest, PlainAccountsDeletedAccountsAndTheOwnProfile) {
    {
        // No ping measured, no clan, no tier, nothing worn: the bare numbers and "n/a".
        saveState("bob", {{"bio", "hey"}, {"level", 4}, {"tier", 0}});
        // The ping defaults to 0, which the screen treats as not measured, so both the value and
        // its caption are hidden.
        PlayerInfoUI* info = openProfile("bob");
        EXPECT_FALSE(shown(info->pingValue));
        EXPECT_FALSE(shown(info->pingCaption));
        EXPECT_EQ(textOf(info->levelText), "4");
        EXPECT_EQ(textOf(info->clanText), "n/a");
        EXPECT_FALSE(shown(info->clanButton));
        EXPECT_TRUE(info->characterPreview->equippedItems.empty());
        // Closing and stepping two frames lets the screen go away, so that the next openProfile
        // starts from a new one and not from bob's labels.
        info->closeAndReOpenPreviousUI();
        frames(2);
    }
    {
        // No state was saved for this name. The screen still opens, marks the name as deleted and
        // hides the preview.
        PlayerInfoUI* info = openProfile("ghost");
        EXPECT_EQ(textOf(info->nameLabel), "ghost (Deleted)");
        EXPECT_FALSE(shown(info->clanButton));
        EXPECT_FALSE(info->characterPreview->gameObject().activeSelf());
        info->closeAndReOpenPreviousUI();
        frames(2);
    }
    PlayerInfoUI* own = openProfile("alice");
    EXPECT_TRUE(shown(own->editButton));
    EXPECT_FALSE(shown(own->muteButton));
    EXPECT_FALSE(shown(own->reportButton));
}

TEST_F(ProfileTest, MutingAsksOnceAndReportingThreeTimes) {
    PlayerInfoUI* info = openProfile("bob");
    info->onMuteClicked();
    yes();
    ASSERT_TRUE(pumpUntil([&] { return received(NetworkCore::ACTION_MUTE_PLAYER).size() == 1; }));
    EXPECT_EQ(*received(NetworkCore::ACTION_MUTE_PLAYER)[0].getText("tg"), "bob");

    info->onBanClicked();
    yes();
    yes();
    // Requests sent earlier have arrived once the flush returns, so an empty list proves that
    // nothing was sent and not just that it is late.
    flushToServer(*alice);
    EXPECT_TRUE(received(NetworkCore::ACTION_REPORT_TOXIC).empty());  // two of three said
    yes();
    ASSERT_TRUE(pumpUntil([&] { return received(NetworkCore::ACTION_REPORT_TOXIC).size() == 1; }));
    EXPECT_EQ(*received(NetworkCore::ACTION_REPORT_TOXIC)[0].getText("tg"), "bob");
}

// Adds the composer and bob's inbox to the profile helpers, so a test can compare what was typed
// with what the server stored.
class ComposerTest : public ProfileTest {
protected:
    // The recipient is set before the first frame, so the labels are built from it. A missing
    // subject or quote is passed as nullopt, not as an empty text.
    Composer* open(const std::string& to, std::optional<std::string> subject, std::optional<std::string> quoted,
                   bool isNew) {
        auto* c = game::ZELUtil::findOrCreate<Composer>();
        EXPECT_NE(c, nullptr);
        c->setRecipient(to, std::move(subject), std::move(quoted), isNew);
        frames(2);
        return c;
    }
    static void type(engine::Ref<ui::InputField>& field, const std::string& text) { field->setText(text); }
    std::string sendLabel(Composer* c) {
        return c->sendButton->getComponentInChildren<game::ZELText>(true)->text();
    }
    // The letter the server keeps for bob, through bob's own client.
    std::string bobsLatestBody() {
        CallbackLog page;
        bob->getOfflineMessages(0, page.callback());
        EXPECT_TRUE(pumpUntil([&] { return !page.calls.empty(); }));
        auto records = NetworkCore::readInbox(*page.calls[0].answer);
        if (records.empty()) return "<none>";
        CallbackLog body;
        bob->getOfflineMessageBody(records[0].id, body.callback());
        EXPECT_TRUE(pumpUntil([&] { return !body.calls.empty(); }));
        const std::string* text = body.calls[0].answer->getText("msgBody");
        return text ? *text : "<none>";
    }
};

TEST_F(ComposerTest, AReplyQuotesTheLetterAndTheServerKeepsTheTrail) {
    Composer* c = open("bob", "Re: hi", "see you", false);
    EXPECT_EQ(sendLabel(c), "Reply");
    EXPECT_EQ(c->subjectInput->text(), "Re: hi");
    // The preview is refreshed by a frame, so one step is needed after each change before its
    // labels are read.
    frames(1);
    EXPECT_EQ(textOf(c->previewLabel), "bob wrote:");
    EXPECT_EQ(textOf(c->previewValue), "see you");
    type(c->bodyInput, "  thanks  ");
    frames(1);
    const std::string trail = "\n\n--------------\n\nbob wrote:\n\nsee you";
    EXPECT_EQ(textOf(c->previewLabel), "Message Preview");
    // The preview shows the text as typed, blanks included, while the stored letter below has
    // "thanks" trimmed. The trail is the same in both.
    EXPECT_EQ(textOf(c->previewValue), "  thanks  " + trail);
    c->onSendClicked();
    // The click itself changes the label and locks the screen, before any frame or answer, so a
    // second click cannot send the letter twice.
    EXPECT_EQ(sendLabel(c), "Wait...");
    EXPECT_FALSE(c->isInputable());
    ASSERT_TRUE(pumpUntil([&] { return shownMessages().find("messageSent") != std::string::npos; }));
    EXPECT_EQ(bobsLatestBody(), "thanks" + trail);
    auto sent = received(NetworkCore::ACTION_SEND_OFFLINE_MESSAGE);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*sent[0].getText("subject"), "Re: hi");
    EXPECT_EQ(sent[0].getBool("isClanMsg"), false);

    // Closing the message closes the composer.
    engine::Ref<Composer> ref(c);
    // The message may not take its OK at once, so it is clicked on every pump until the composer's
    // Ref is empty.
    ASSERT_TRUE(pumpUntil([&] {
        for (auto* box : engine.findObjectsOfType<game::MessageUI>()) box->clickedOK();
        return !ref;
    }));
}

TEST_F(ComposerTest, ALongChainIsCutToTheCapAndABlankQuoteAddsNoTrail) {
    // The quote alone is longer than the cap. The new text stands in front of the trail and the
    // cut is made at the end, so "mine" survives and only the old letter loses text.
    Composer* c = open("bob", "Re: long", std::string(20000, 'q'), false);
    type(c->bodyInput, "mine");
    const std::string built = c->buildBody();
    EXPECT_EQ(built.size(), Composer::MAX_BODY_UNITS);
    EXPECT_TRUE(built.starts_with("mine\n\n------"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "mail trail too long, trimming..."));
    c->onSendClicked();
    ASSERT_TRUE(pumpUntil([&] { return shownMessages().find("messageSent") != std::string::npos; }));
    // The server stores the trimmed letter unchanged, as the cap of the composer lies below that
    // of the server.
    EXPECT_EQ(bobsLatestBody(), built);

    // A letter of blanks is quoted in the preview but not in what is sent.
    auto* quiet = engine.find("Composer")->getComponent<Composer>();
    // The message from the first letter was not confirmed, so the composer is still open and can
    // be given a new recipient and quote.
    quiet->setRecipient("bob", "Re: x", "   ", false);
    type(quiet->bodyInput, "ok then");
    frames(1);
    EXPECT_THAT(textOf(quiet->previewValue), testing::HasSubstr(" wrote:"));
    EXPECT_EQ(quiet->buildBody(), "ok then");
}

TEST_F(ComposerTest, EmptyTextsAreRefusedBeforeAnythingIsSent) {
    Composer* c = open("bob", std::nullopt, std::nullopt, true);
    EXPECT_EQ(sendLabel(c), "Send");
    frames(1);
    EXPECT_EQ(textOf(c->previewLabel), "New Message To: bob");
    struct Case {
        const char* subject;
        const char* body;
        const char* key;
    };
    // Texts are measured after trimming and one character is not enough: " a " counts as 1 and is
    // refused, while "ab" passes as a subject and lets the body check run.
    for (const Case& k : {Case{" a ", "hello", "subjectRequired"}, Case{"ab", "   ", "bodyRequired"},
                          Case{"ab", "x", "bodyRequired"}}) {
        SCOPED_TRACE(k.key);
        type(c->subjectInput, k.subject);
        type(c->bodyInput, k.body);
        c->onSendClicked();
        ASSERT_TRUE(pumpUntil([&] { return shownMessages().find(k.key) != std::string::npos; }));
        // Two cases expect the same key, so a box left open from the second would satisfy the
        // third without a new refusal.
        for (auto* box : engine.findObjectsOfType<game::MessageUI>()) box->close();
        frames(3);
    }
    EXPECT_TRUE(received(NetworkCore::ACTION_SEND_OFFLINE_MESSAGE).empty());
}

TEST_F(ComposerTest, AClanShoutOutReachesTheOtherMembers) {
    makeClan(*alice, "Nerds");
    auto* c = game::ZELUtil::findOrCreate<Composer>();
    // The fields are set by hand because setRecipient takes no clan flag. For a clan letter toId
    // holds the clan's name, and all of them must be set before the first frame builds the labels.
    c->toId = "Nerds";
    c->quotedBody.reset();
    c->isNewMessage = true;
    c->isClanMsg = true;
    frames(2);
    EXPECT_EQ(textOf(c->previewLabel), "New Message To: Nerds");
    type(c->subjectInput, "meeting");
    type(c->bodyInput, "at noon");
    c->onSendClicked();
    ASSERT_TRUE(pumpUntil([&] { return received(NetworkCore::ACTION_SEND_OFFLINE_MESSAGE).size() == 1; }));
    EXPECT_EQ(received(NetworkCore::ACTION_SEND_OFFLINE_MESSAGE)[0].getBool("isClanMsg"), true);
    EXPECT_EQ(*received(NetworkCore::ACTION_SEND_OFFLINE_MESSAGE)[0].getText("toId"), "Nerds");
}

TEST_F(ProfileTest, TheAboutBoxSavesTheOwnTextAndLeavesTheProfile) {
    player->bio = "old";
    PlayerInfoUI* info = openProfile("alice");
    engine::Ref<PlayerInfoUI> profile(info);
    info->onEditClicked();
    frames(3);
    auto* box = engine.find("InfoInputBox")->getComponent<game::InfoInputBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->input->text(), "old");
    // Saving can destroy the box, so its end is checked through the Ref and the raw pointer is not
    // touched afterwards.
    engine::Ref<game::InfoInputBox> boxRef(box);

    // Nothing typed: only the box closes.
    box->input->setText("   ");
    box->onSaveClicked();
    frames(3);
    EXPECT_FALSE(boxRef);
    EXPECT_TRUE(profile);
    EXPECT_EQ(player->bio, "old");

    profile->onEditClicked();
    frames(3);
    // The first box is gone, so both the pointer and the Ref have to be taken again from the new
    // one.
    box = engine.find("InfoInputBox")->getComponent<game::InfoInputBox>();
    boxRef = engine::Ref<game::InfoInputBox>(box);
    box->input->setText("what an ass");
    box->onSaveClicked();
    ASSERT_TRUE(pumpUntil([&] { return shownMessages().find("noSwearing") != std::string::npos; }));
    // A refused text keeps the box open, and the same box takes the corrected text further down.
    EXPECT_TRUE(boxRef);
    for (auto* m : engine.findObjectsOfType<game::MessageUI>()) m->close();
    frames(3);

    box->input->setText("  likes chess ");
    // The box may stay locked for a while after the refusal, so the second save waits until it
    // takes input again.
    ASSERT_TRUE(pumpUntil([&] { return box->isInputable(); }));
    box->onSaveClicked();
    frames(3);
    // The text is trimmed before it is kept, and the player's own copy changes without waiting for
    // the server.
    EXPECT_EQ(player->bio, "likes chess");
    EXPECT_FALSE(boxRef);
    EXPECT_FALSE(profile);
    // The save reaches the server, whose profile answer then carries it.
    ASSERT_TRUE(pumpUntil([&] {
        // The state may not be stored yet, so a missing record counts as not ready and the search
        // is tried again.
        auto s = server->store().get("state", "alice");
        return s && std::string(s->begin(), s->end()).find("likes chess") != std::string::npos;
    }));
}

} // namespace

namespace {

// What a peer sends beyond the game's own limits is cut by the server, never kept whole.
TEST_F(ProfileTest, TheServerCapsAboutTextsSubjectsAndBodies) {
    // The text is 3002 bytes long, as the last letter takes two in UTF-8. The cut at 1000 falls
    // well before it, among the plain ones.
    saveState("bob", {{"bio", std::string(3000, 'b') + "\xC3\xA9"}, {"level", 2}});
    CallbackLog profile;
    alice->getPlayerInfo("bob", profile.callback());
    ASSERT_TRUE(pumpUntil([&] { return !profile.calls.empty(); }));
    EXPECT_EQ(profile.calls[0].answer->getText("bio")->size(), 1000u);

    CallbackLog sent;
    // Goes straight to the hub, past the composer's own checks and cap, so the limits seen below
    // are those of the server: 400 becomes 256 for the subject and 70000 becomes 60000 for the
    // body.
    alice->sendOfflineMessage("bob", std::string(400, 's'), std::string(70000, 'x'), false, sent.callback());
    ASSERT_TRUE(pumpUntil([&] { return !sent.calls.empty(); }));
    CallbackLog page;
    bob->getOfflineMessages(0, page.callback());
    ASSERT_TRUE(pumpUntil([&] { return !page.calls.empty(); }));
    auto records = NetworkCore::readInbox(*page.calls[0].answer);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].subject.size(), 256u);
    CallbackLog body;
    bob->getOfflineMessageBody(records[0].id, body.callback());
    ASSERT_TRUE(pumpUntil([&] { return !body.calls.empty(); }));
    EXPECT_EQ(body.calls[0].answer->getText("msgBody")->size(), 60000u);
}

} // namespace
