// The quest maker's form checks, in their order, each with its message.

#include "ScreenFixture.h"

#include "net/UnAuthedNetwork.h"
#include "quests/QuestMakerUI.h"
#include "net/GameStart.h"
#include "ui/MessageUI.h"

#include <ui/ToolkitControls.h>

namespace uitest {
namespace {

// Opens the quest form over hand-made inputs and popups and keeps them by name, so that a test can
// fill them in as a player would. The checks are observed through the first message shown after a
// save.
class QuestMakerForm : public ScreenTest {
protected:
    QuestMakerForm() {
        // The allowed levels are static and outlive the test, so the destructor empties them
        // again. The error text lists them with blanks added: "1,5,12" is shown as "1, 5, 12".
        game::UnAuthedNetwork::questGiverLevels = "1,5,12";
        // The marker in each text is where the form puts its value: with a limit of 20, the last
        // one reads "At most 20". Keys without an entry here are shown as they are, which is why
        // most cases expect a bare key.
        l10n::Localization::shared().addEntries("EN", {{"levelRangeError", "Levels: __9888272__"},
                                                       {"tooFewEnemiesForQuest", "At least __9888272__"},
                                                       {"tooManyEnemiesForQuest", "At most __9888272__"}});
        for (const char* name : {"questNameInput", "levelInput", "storyTextInput"})
            inputs[name] = &eng.createObject(name).addComponent<ui::UIInput>();
        for (const char* name : {"boyCountPopup", "girlCountPopup", "zombieCountPopup", "manCountPopup", "womanCountPopup",
                                 "locationPopup"})
            popups[name] = &eng.createObject(name).addComponent<ui::UIPopupList>();
        eng.createObject("previewValue").addComponent<ui::UILabel>();
        screen = openScreen<game::QuestMakerUI>("QuestMakerForm", "QuestMakerUI");
        frames(2);
    }
    ~QuestMakerForm() override { game::UnAuthedNetwork::questGiverLevels.clear(); }

    // The defaults pass every check, with 20 enemies being the exact limit for level 12. A case
    // therefore changes only what it wants refused.
    struct Form {
        std::string name = "Good Name";
        std::string level = "12";
        int enemies = 20;
        std::string location = "Ward";
        std::string story = std::string(120, 'a');
        bool official = false;
    };
    // Fills the form, saves, and gives back the first text shown ("" when none).
    std::string save(const Form& f) {
        // A box left from the save before would hold back the next message, so all of them go
        // first. The frame completes the removal, and the log is cleared after it so that only
        // lines of this save are searched.
        for (auto* box : eng.findObjectsOfType<game::MessageUI>()) eng.destroy(&box->gameObject());
        frames(1);
        log.clear();
        inputs["questNameInput"]->setValue(f.name);
        inputs["levelInput"]->setValue(f.level);
        inputs["storyTextInput"]->setValue(f.story);
        // All the enemies go into one popup and the others are set to 0, so the total equals
        // f.enemies.
        popups["boyCountPopup"]->setValue(std::to_string(f.enemies));
        for (const char* other : {"girlCountPopup", "zombieCountPopup", "manCountPopup", "womanCountPopup"})
            popups[other]->setValue("0");
        popups["locationPopup"]->setValue(f.location);
        screen->isOfficial = f.official;
        // The old boxes were destroyed and not closed, so the form's input is switched back on
        // here instead of relying on a close to do it.
        screen->setInputable(true);
        // The form takes over the values of its controls during a frame, so one has to pass
        // between filling them in and saving.
        frames(1);
        screen->onSaveClicked();
        frames(2);
        // Shown text is recorded in the log behind a prefix of 17 characters, which substr cuts
        // off. Searching backwards from position 0 matches only lines that begin with it.
        for (const engine::LogLine& line : log.lines())
            if (line.text.rfind("displayNGuiText: ", 0) == 0) return line.text.substr(17);
        return "";
    }

    std::map<std::string, ui::UIInput*> inputs;
    std::map<std::string, ui::UIPopupList*> popups;
    game::QuestMakerUI* screen = nullptr;
};

TEST_F(QuestMakerForm, ChecksRunInOrderAndTheFirstFailureSpeaks) {
    ASSERT_NE(screen, nullptr);
    const std::string story99 = std::string(99, 'b');
    struct Case {
        const char* what;
        std::function<void(Form&)> change;
        std::string shown;
    };
    // Several cases prove that a check passed by breaking a later one: level 12 with 20 enemies
    // and the story "x" gives badStory, so level and count were accepted. Others break two things
    // at once to fix the order: 30 enemies without a location speaks of the count. Padding does
    // not help a short field: "   abc    " still counts as three letters, and 99 letters plus "]"
    // make 100 characters, but the bracket becomes a blank and the story is still too short.
    const Case cases[] = {
        {"three letters", [](Form& f) { f.name = "abc"; }, "badQuestName"},
        {"three letters padded", [](Form& f) { f.name = "   abc    "; }, "badQuestName"},
        {"bad name before a bad level", [](Form& f) { f.name = "ab"; f.level = "x"; }, "badQuestName"},
        {"name of disallowed text", [](Form& f) { f.name = "Bad\x01Name"; }, "alphaNumOnly"},
        {"unreadable level", [](Form& f) { f.level = "x2"; }, "Levels: 1, 5, 12"},
        {"level not in the list", [](Form& f) { f.level = "7"; f.enemies = 5; }, "Levels: 1, 5, 12"},
        {"an official writer gives any level", [](Form& f) { f.level = "7"; f.enemies = 5; f.official = true; f.story = "x"; }, "badStory"},
        {"below 1 even for an official", [](Form& f) { f.level = "0"; f.official = true; }, "Levels: 1, 5, 12"},
        {"level 12 takes 20", [](Form& f) { f.story = "x"; }, "badStory"},
        {"level 12 refuses 21", [](Form& f) { f.enemies = 21; }, "At most 20"},
        {"level 1 needs 2", [](Form& f) { f.level = "1"; f.enemies = 1; }, "At least 2"},
        {"count before location", [](Form& f) { f.enemies = 30; f.location = "Select One"; }, "At most 20"},
        {"no location", [](Form& f) { f.location = "Select One"; }, "selectLocation"},
        {"99 characters", [&](Form& f) { f.story = story99; }, "badStory"},
        {"brackets count as blanks", [&](Form& f) { f.story = story99 + "]"; }, "badStory"},
        {"story of disallowed text", [](Form& f) { f.story = std::string(120, 'c') + "\x01"; }, "alphaNumOnly"},
        {"too long", [](Form& f) { f.story = std::string(5001, 'd'); }, "textTooLong"},
        {"all good asks first", [](Form&) {}, "submitWarning1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new form for each case means nothing carries over, so cases can be added or reordered
        // freely.
        Form f;
        c.change(f);
        EXPECT_EQ(save(f), c.shown);
    }
    // The unreadable level is replaced by "0".
    Form bad;
    bad.level = "x2";
    save(bad);
    EXPECT_EQ(inputs["levelInput"]->value(), "0");
}

TEST_F(QuestMakerForm, TheStoryIsTaggedAndTheTablesTakeTheirLastEntry) {
    ASSERT_NE(screen, nullptr);
    game::GameStart::loggedInUserName = "alice";
    // Brackets typed by the player become blanks, so "a [tale]" is kept as "a  tale" with two
    // blanks between the words and none at the end. The only markup left in the result is the tag
    // put in front.
    inputs["storyTextInput"]->setValue("  a [tale]  ");
    frames(1);
    EXPECT_EQ(screen->storyText, "[00ff00]alice==>[-] ([7094FF]Made by player[-])  a  tale");
    screen->isOfficial = true;
    // One frame is enough to rebuild the text with the other tag; no save is needed.
    frames(1);
    EXPECT_EQ(screen->storyText, "[00ff00]alice==>[-] ([F5B800]Official Quest[-])  a  tale");
    struct Row { int level, min, max; };
    // Level 40 gets the same limits as level 19, 5 to 50: a level past the end of the tables takes
    // their last entry. The level is written straight into the screen, and no frame runs before
    // the reads, so the level input plays no part.
    for (Row r : {Row{1, 2, 3}, Row{5, 5, 6}, Row{10, 5, 15}, Row{19, 5, 50}, Row{40, 5, 50}}) {
        screen->level = r.level;
        EXPECT_EQ(screen->getMinEnemies(), r.min) << r.level;
        EXPECT_EQ(screen->getMaxEnemies(), r.max) << r.level;
    }
    // The name is static and must not reach other tests. A failed EXPECT above does not end the
    // test, so this line still runs.
    game::GameStart::loggedInUserName.clear();
}

} // namespace
} // namespace uitest
