// The settings menu on the real list templates: its rows by party role, the switches that name the
// present state, the party list and its reload, and the graphics change.

#include "ScreenFixture.h"

#include "player/PlayerAttackComponent.h"
#include "ui/ConfirmationUI.h"
#include "ui/GenericListUI.h"
#include "ui/MySettings.h"

#include <engine/GameObject.h>
#include <engine/Prefs.h>
#include <engine/world/Media.h>

namespace {

using game::ButtonListItem;
using game::GenericListUI;

// Puts a local player named "alice" and a settings item in the scene. The player is also stored as
// the cached player, and its name decides below whether a party is its own.
class SettingsScreenTest : public uitest::ScreenTest {
protected:
    SettingsScreenTest() {
        eng.createObject("CharacterRoot");
        engine::GameObject& o = eng.createObject("Player");
        o.setTag("Player");
        me = &o.addComponent<game::PlayerAttackComponent>();
        me->nickName = "alice";
        game::ZELUtil::cachedPlayer = engine::Ref<game::PlayerAttackComponent>(me);
        settings = &eng.createObject("Settings").addComponent<game::MySettings>();
        engine::AudioListener::setVolume(1);
    }
    // The listener volume is static and one test mutes it, so it goes back to 1 for whichever test
    // runs next.
    ~SettingsScreenTest() override { engine::AudioListener::setVolume(1); }

    // Uses the item as the player would and gives the list two frames to fill. The reference is to
    // whatever list settings holds at that moment; opening a submenu makes settingsListUI point at
    // another one.
    GenericListUI& open() {
        EXPECT_TRUE(settings->onInventoryUse(*me));
        frames(2);
        return *settings->settingsListUI.get();
    }
    // Rows that are not ButtonListItem are left out, so positions here match row() only while the
    // list holds nothing but buttons.
    static std::vector<std::string> labels(GenericListUI& list) {
        std::vector<std::string> out;
        for (game::GenericListItem* r : list.rows())
            if (auto* b = dynamic_cast<ButtonListItem*>(r)) out.push_back(b->mainLabel->getText());
        return out;
    }
    // Gives null for an index past the end as well as for a row of another type.
    static ButtonListItem* row(GenericListUI& list, std::size_t index) {
        auto rows = list.rows();
        return index < rows.size() ? dynamic_cast<ButtonListItem*>(rows[index]) : nullptr;
    }
    // Takes the last box found, or null when there is none.
    game::ConfirmationUI* question() {
        auto boxes = eng.findObjectsOfType<game::ConfirmationUI>();
        return boxes.empty() ? nullptr : boxes.back();
    }
    void answer(bool yes) {
        game::ConfirmationUI* q = question();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(q, nullptr);
        eng.runFor(1.1, 0.05);  // yes is ignored for the first second
        if (yes) q->clickedOK();
        else q->clickedNo();
        // Three frames, 0.05 s, let the answer take effect. That is short enough for a test to
        // look at the state before a one second delay has run out.
        frames(3);
    }

    game::PlayerAttackComponent* me = nullptr;
    game::MySettings* settings = nullptr;
};

TEST_F(SettingsScreenTest, OnlyTheLocalPlayerTakesTheSettingsItem) {
    auto& other = eng.createObject("Thug").addComponent<game::AttackComponent>();
    EXPECT_FALSE(settings->pickUp(other));
    // The refusal must also leave the other character's inventory untouched.
    EXPECT_TRUE(other.itemList.empty());
    EXPECT_TRUE(settings->pickUp(*me));
    EXPECT_EQ(me->mySettings.get(), settings);
    // A second one joins the held stack, which stays the player's settings item.
    auto& second = eng.createObject("Settings").addComponent<game::MySettings>();
    EXPECT_TRUE(second.pickUp(*me));
    frames();
    ASSERT_NE(me->mySettings.get(), nullptr);
    // Two pickups still count as one item, so the second object was merged and not listed beside
    // the first.
    EXPECT_EQ(me->getItemsOfType<game::MySettings>().size(), 1u);
}

TEST_F(SettingsScreenTest, TheRowsFollowThePlayersPlaceInAParty) {
    struct Case {
        std::optional<std::string> leader;
        std::vector<std::string> rows;
    };
    // The leader's name is compared with the player's own: no leader gives no party row, "alice"
    // gives the managing row, and "bob" the leaving row. The party row comes third and pushes the
    // password and graphics rows down by one, which matters to tests that pick rows by index.
    const Case cases[] = {
        {std::nullopt, {"Music On", "All Sound On", "Change Password", "Change GFX Settings"}},
        {"alice", {"Music On", "All Sound On", "Manage Party", "Change Password", "Change GFX Settings"}},
        {"bob", {"Music On", "All Sound On", "Leave Party", "Change Password", "Change GFX Settings"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leader.value_or("no party"));
        me->partLeader = c.leader;
        GenericListUI& list = open();
        EXPECT_EQ(labels(list), c.rows);
        EXPECT_EQ(list.titleLabel->getText(), "My Settings");
        EXPECT_TRUE(list.disablePaging);
        // Each case closes its list, so the next open() builds the rows from the new leader.
        list.closeAndReOpenPreviousUI();
        frames(2);
    }
}

TEST_F(SettingsScreenTest, TheSwitchesNameThePresentStateAndToggleMusicAndAllSound) {
    auto& music = eng.createObject("Music").addComponent<engine::AudioSource>();
    // A start volume that is neither 0 nor 1 shows that switching back on does not restore it: 0.4
    // goes to 0, then to 1.
    music.volume = 0.4f;
    util->musicSource = engine::Ref<engine::AudioSource>(&music);
    GenericListUI& list = open();
    ButtonListItem* musicRow = row(list, 0);
    ButtonListItem* soundRow = row(list, 1);
    // Both rows are dereferenced from here on, so a missing one has to end the test.
    ASSERT_TRUE(musicRow && soundRow);
    EXPECT_EQ(musicRow->mainLabel->getText(), "Music On");
    musicRow->onClick();
    EXPECT_EQ(music.volume, 0.0f);
    EXPECT_TRUE(util->forceMusicOff);
    EXPECT_EQ(musicRow->mainLabel->getText(), "Music Off");
    musicRow->onClick();
    EXPECT_EQ(music.volume, 1.0f);  // full volume, not the one before
    EXPECT_FALSE(util->forceMusicOff);
    EXPECT_EQ(musicRow->mainLabel->getText(), "Music On");

    soundRow->onClick();
    EXPECT_EQ(engine::AudioListener::volume(), 0.0f);
    EXPECT_EQ(soundRow->mainLabel->getText(), "All Sound Off");
    soundRow->onClick();
    EXPECT_EQ(engine::AudioListener::volume(), 1.0f);
    EXPECT_EQ(soundRow->mainLabel->getText(), "All Sound On");
}

TEST_F(SettingsScreenTest, ThePartyListShowsNamesAsWrittenAndReloadsASecondAfterARemoval) {
    // Leading the party puts "Manage Party" at index 2, the row clicked below.
    me->partLeader = "alice";
    me->partyMembers = std::vector<std::string>{"bob", "[FF0000]eve"};
    GenericListUI& list = open();
    row(list, 2)->onClick();
    frames(2);
    GenericListUI* party = settings->settingsListUI.get();
    // The submenu is a new list object, and settings now refers to it.
    ASSERT_NE(party, &list);
    EXPECT_EQ(party->titleLabel->getText(), "Manage Party");
    std::vector<std::string> shown = labels(*party);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find("Remove"), std::string::npos);
    EXPECT_NE(shown[0].find(" - bob"), std::string::npos);
    // The member's own colour code is no markup on the row.
    EXPECT_EQ(shown[1].find("<color=#FF0000>"), std::string::npos) << shown[1];
    EXPECT_EQ(shown[1].find("<color=#ff0000>"), std::string::npos) << shown[1];

    row(*party, 0)->onClick();
    answer(true);
    // The test shortens the member list itself, so the row count can change only when the list
    // reads it again.
    me->partyMembers = std::vector<std::string>{"[FF0000]eve"};
    EXPECT_EQ(labels(*party).size(), 2u);  // not yet
    // With the 0.05 s spent in answer() this makes about 1.15 s since the yes, just past the
    // reload delay.
    eng.runFor(1.1, 0.05);
    EXPECT_EQ(labels(*party).size(), 1u);

    // The party is over: no rows, the title says so.
    me->partyMembers.reset();
    party->loadFirstPage();
    frames(2);
    EXPECT_TRUE(labels(*party).empty());
    // The text table has no "partyOver" entry, so the title shows the key itself.
    EXPECT_EQ(party->titleLabel->getText(), "partyOver");
}

TEST_F(SettingsScreenTest, DecliningTheGraphicsChangeClosesTheListAndAcceptingForgetsThePresetAndQuits) {
    GenericListUI& list = open();
    // The list is expected to be destroyed, so its end is read through a Ref and not through the
    // plain reference.
    engine::Ref<GenericListUI> listRef(&list);
    // Without a party the rows are music, sound, password and graphics, so graphics is index 3.
    row(list, 3)->onClick();
    answer(false);
    EXPECT_FALSE(listRef.alive());
    EXPECT_FALSE(eng.quitRequested());

    // Stored beforehand so that its absence later proves that accepting removed it.
    eng.prefs().setInt("qualSettings", 2);
    GenericListUI& again = open();
    row(again, 3)->onClick();
    answer(true);
    EXPECT_FALSE(eng.prefs().hasKey("qualSettings"));
    auto boxes = eng.findObjectsOfType<game::MessageUI>();
    ASSERT_FALSE(boxes.empty());
    // Accepting alone does not quit; the request comes once the message box that follows is
    // confirmed.
    EXPECT_FALSE(eng.quitRequested());
    eng.runFor(1.1, 0.05);
    boxes.back()->clickedOK();
    frames(2);
    EXPECT_TRUE(eng.quitRequested());
}

} // namespace
