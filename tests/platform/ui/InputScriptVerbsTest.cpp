// The input script's waiting verbs: holding an axis, awaiting an object, expecting a condition, quitting.
#include "ui/InputScript.h"

#include <engine/Engine.h>
#include <engine/world/Input.h>
#include <ui/Canvas.h>
#include <ui/Controls.h>
#include <ui/Graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

using ui::InputCommand;
using ui::InputScriptPlayer;

// Runs scripts in a real engine at a chosen step length. The player writes a line for what it
// does, and tests compare the collected lines to check both which commands ran and in what order.
class InputScriptVerbs : public ::testing::Test {
protected:
    InputScriptVerbs() {
        engine.scenes().registerScene("Lobby", [](engine::Scene&) {});
        engine.scenes().loadScene("Lobby");
        // A step of zero seconds lets the requested scene load without using up game time; the
        // built-in scene condition is later asked about this scene.
        engine.step(0);
        player = &engine.createObject("Runner").addComponent<InputScriptPlayer>();
        player->output = [this](const std::string& line) { out.push_back(line); };
    }
    // The input state is static and would outlive the engine, so an axis or finger still held when
    // a test ends is dropped here.
    ~InputScriptVerbs() override { engine::Input::reset(); }
    // A script with parse errors is never started. The assertion only leaves this helper, not the
    // calling test, which then goes on with a player that was given nothing new.
    void play(std::string_view text) {
        auto script = ui::parseInputScript(text);
        ASSERT_TRUE(script.errors.empty()) << script.errors.front();
        player->play(std::move(script));
    }
    engine::Engine engine;
    // Not owned: the component belongs to its object in the engine.
    InputScriptPlayer* player = nullptr;
    std::vector<std::string> out;
};

TEST_F(InputScriptVerbs, ParseTheirArgumentsStrictly) {
    auto s = ui::parseInputScript(
        "hold Vertical 1 2\n"
        "await GuestButton\n"
        "expect online 12.5\n"
        "quit\n"
        "hold Vertical 2 1\n"       // beyond a stick's reach
        "await GuestButton -1\n"
        "expect\n"
        "quit now\n");
    ASSERT_EQ(s.commands.size(), 4u);
    // A bad line is recorded and parsing goes on, so the four good commands survive next to four
    // errors: a value above 1, a negative time, a missing condition and a surplus word.
    EXPECT_EQ(s.errors.size(), 4u);
    EXPECT_EQ(s.commands[0].kind, InputCommand::Kind::Hold);
    EXPECT_EQ(s.commands[0].target, "Vertical");
    // For a held axis the value is kept in the x part of the command's vector.
    EXPECT_FLOAT_EQ(s.commands[0].vector.x, 1.0f);
    EXPECT_DOUBLE_EQ(s.commands[0].seconds, 2.0);
    EXPECT_DOUBLE_EQ(s.commands[1].seconds, 30.0);  // the default wait
    EXPECT_DOUBLE_EQ(s.commands[2].seconds, 12.5);
    EXPECT_EQ(s.commands[3].kind, InputCommand::Kind::Quit);
}

TEST_F(InputScriptVerbs, WaitForWhatTheyNameAndHoldTheAxisForItsTime) {
    bool online = false;
    std::vector<std::string> asked;
    // Conditions are looked up by name and receive the rest of the text. This one reads a local by
    // reference, so the test can make it come true in the middle of the script.
    player->conditions["online"] = [&](const std::string&) { return online; };
    player->conditions["bag"] = [&](const std::string& arg) { asked.push_back(arg); return true; };
    play("await Door 5\nexpect !online 1\nexpect online 5\nexpect scene:Lobby 1\nhold Horizontal -0.5 1\nexpect bag:Apple>=2 1\nquit\n");
    engine.runFor(1, 0.1);
    // One second of the five has passed without a door, so the script still stands at its first
    // command.
    EXPECT_FALSE(player->finished());
    engine.createObject("Door");
    engine.runFor(1, 0.1);
    EXPECT_EQ(out, (std::vector<std::string>{"await Door", "expect !online"}));  // turned round: holds at once
    online = true;
    // Within this half second both waits pass and the hold begins. It lasts a full second, so the
    // axis is still pushed when it is read.
    engine.runFor(0.5, 0.1);
    EXPECT_FLOAT_EQ(engine::Input::getAxis("Horizontal"), -0.5f);  // held
    EXPECT_FALSE(engine.quitRequested());
    engine.runUntil([&] { return player->finished(); }, 3, 0.1);
    EXPECT_FLOAT_EQ(engine::Input::getAxis("Horizontal"), 0.0f);   // released before the next command
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_FALSE(player->failed());
    EXPECT_EQ(out, (std::vector<std::string>{"await Door", "expect !online", "expect online", "expect scene:Lobby", "hold Horizontal",
                                             "release Horizontal", "expect bag:Apple>=2", "quit"}));
    // The condition was true at its first asking, so it was asked exactly once.
    EXPECT_EQ(asked, std::vector<std::string>{"Apple>=2"});  // the text after the name's colon
}

TEST_F(InputScriptVerbs, AFingerLandsOnItsTargetSlidesStaysAndLifts) {
    // One line lacks its time, one has a negative time and one has a letter for a number.
    auto bad = ui::parseInputScript("finger Stick 0 10\nfinger Stick 0 10 -1\nfinger Stick a 1 1\n");
    EXPECT_TRUE(bad.commands.empty());
    EXPECT_EQ(bad.errors.size(), 3u);

    // The touches are read every frame, as the game's stick does.
    auto run = [&](double seconds) {
        for (double t = 0; t < seconds; t += 0.05) {
            engine.step(0.05);
            (void)engine::Input::touchCount();
        }
    };
    engine.createObject("Stick").addComponent<ui::ScreenImage>().pixelInset = {100, 50, 40, 40};
    play("finger Stick 8 -4 1\nfinger 300,200 0 0 1\n");
    // The script has the first finger rest for 1 s and the second for another 1 s. The reads at
    // about 0.3, 1.5 and 2.5 s therefore find the first, the second and none.
    run(0.3);
    ASSERT_EQ(engine::Input::touchCount(), 1);
    engine::Touch t = engine::Input::getTouch(0);
    // Scripted touches carry an id of their own, by which they can be told from others.
    EXPECT_EQ(t.fingerId, ui::SCRIPT_FINGER_ID);
    EXPECT_EQ(t.position, glm::vec2(128, 66));  // the centre (120, 70), slid by (8, -4)
    run(1.2);
    ASSERT_EQ(engine::Input::touchCount(), 1);  // the second finger, at its pixel point
    EXPECT_EQ(engine::Input::getTouch(0).position, glm::vec2(300, 200));
    run(1.0);
    EXPECT_EQ(engine::Input::touchCount(), 0);
    EXPECT_EQ(out, (std::vector<std::string>{"finger Stick", "lift finger", "finger 300,200", "lift finger"}));

    out.clear();
    play("finger Nowhere 0 0 1\nquit\n");
    run(0.3);
    EXPECT_TRUE(player->failed());
    // A finger with no target ends the script, so the quit after it never runs.
    EXPECT_FALSE(engine.quitRequested());
    EXPECT_EQ(out, (std::vector<std::string>{"finger Nowhere (not reached)",
                                             "failed at line 1: finger Nowhere: nothing to put the finger on"}));
}

// A walk held until the walker is near enough: the finger lifts the frame the condition holds, or at its time
// when it never comes true; an unknown condition fails the script before the finger lands.
TEST_F(InputScriptVerbs, AFingerHeldUntilAConditionLiftsWhenItHoldsOrAtItsTime) {
    // "until" needs a condition after it, and no other word is accepted in its place.
    auto bad = ui::parseInputScript("finger Stick 0 10 1 until\nfinger Stick 0 10 1 while near\n");
    EXPECT_TRUE(bad.commands.empty());
    EXPECT_EQ(bad.errors.size(), 2u);
    engine.createObject("Stick").addComponent<ui::ScreenImage>().pixelInset = {100, 50, 40, 40};
    double distance = 10;
    // The comparison sign ends the name without a colon and stays in the argument, so "near<4"
    // asks "near" about "<4".
    player->conditions["near"] = [&](const std::string& arg) { return arg == "<4" && distance < 4; };
    auto run = [&](double seconds) {
        for (double t = 0; t < seconds; t += 0.05) {
            engine.step(0.05);
            // Walking depends on the touch alone: from 10, 25 frames of 0.25 reach 3.75, the first
            // value below 4, after 1.25 s.
            if (engine::Input::touchCount() > 0) distance -= 0.25;  // walking while the finger rests
        }
    };
    play("finger Stick 0 10 8 until near<4\nquit\n");
    run(2.0);
    EXPECT_FALSE(player->failed());
    EXPECT_EQ(engine::Input::touchCount(), 0);  // lifted after about 1.2 s, long before its 8 s
    // Had the finger stayed down for all 2 s, about 40 frames would have brought the distance to
    // around 0.
    EXPECT_GT(distance, 3.0);
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(out, (std::vector<std::string>{"finger Stick", "until near<4", "lift finger", "quit"}));

    out.clear();
    distance = 100;
    // Running out of time is no failure of the finger command, so the script goes on. The
    // expectation with a limit of 0 then fails at once and shows that the condition was indeed
    // still false.
    play("finger Stick 0 10 0.5 until near<4\nexpect near<4 0\n");
    run(1.0);
    EXPECT_EQ(engine::Input::touchCount(), 0);  // lifted at its time all the same
    // Half a second is ten frames of 0.25; the tolerance allows for about one frame either way.
    EXPECT_NEAR(distance, 97.5, 0.3);            // walked for its half second, no longer
    EXPECT_EQ(out, (std::vector<std::string>{"finger Stick", "lift finger",
                                             "failed at line 2: expect near<4: not come true within 0 s"}));

    out.clear();
    play("finger Stick 0 10 1 until far>4\n");
    run(0.2);
    EXPECT_TRUE(player->failed());
    EXPECT_EQ(engine::Input::touchCount(), 0);
    EXPECT_EQ(out.back(), "failed at line 1: finger Stick: no such condition");
    // The same missing name can be found without playing the script, and conditions after "until"
    // are searched as well.
    EXPECT_EQ(player->unknownNames(ui::parseInputScript("finger Stick 0 10 1 until far>4\n"), {}),
              std::vector<std::string>{"line 1: no condition \"far\""});
}

// "Again until": the commands from the label run again until the condition holds; an inner loop counts its
// rounds afresh each time round the outer one; too many rounds, or a label that is not before it, fail.
TEST_F(InputScriptVerbs, UntilRunsTheCommandsFromItsLabelAgainUntilItsConditionHolds) {
    // Rejected are a label without a name, a loop without a round count, a count of 0, a label
    // name starting with a dot and a label of two words.
    auto bad = ui::parseInputScript("label\nuntil drop round\nuntil drop round 0\nuntil drop .x 2\nlabel a b\n");
    EXPECT_TRUE(bad.commands.empty());
    EXPECT_EQ(bad.errors.size(), 5u);

    int drops = 0, swings = 0;
    player->conditions["drop"] = [&](const std::string&) { return drops >= 3; };
    player->conditions["beaten"] = [&](const std::string&) { return swings % 2 == 0; };
    player->actions["swing"] = [&](const std::string&) { ++swings; return true; };
    // Adds 1 only when the swings so far are a multiple of four. Looking happens after every
    // second swing, so drops come at 4, 8 and 12.
    player->actions["look"] = [&](const std::string&) { drops += swings % 4 == 0; return true; };
    // Each round: swing until the foe is beaten (two swings), then look for a drop (one in two rounds).
    play("label round\nlabel fight\ndo swing\nuntil beaten fight 3\ndo look\nuntil drop round 10\nquit\n");
    engine.runUntil([&] { return player->finished(); }, 10, 0.05);
    EXPECT_FALSE(player->failed()) << player->failure();
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(drops, 3);
    EXPECT_EQ(swings, 12);  // six rounds of two swings: the inner loop's 3 rounds are per outer round
    // Six rounds mean five jumps back; the first round is not a repeat.
    EXPECT_EQ(std::count(out.begin(), out.end(), "again from round"), 5);

    out.clear();
    drops = 0;
    // Nothing looks for a drop in this script, so the count stays at 0 and the limit of two rounds
    // is what ends it.
    play("label round\ndo swing\nuntil drop round 2\n");
    engine.runUntil([&] { return player->finished(); }, 10, 0.05);
    EXPECT_TRUE(player->failed());
    EXPECT_EQ(out.back(), "failed at line 3: until drop: not come true after 2 rounds");

    out.clear();
    // A label further down is no parse error; the command fails when it is reached.
    play("until drop round 2\nlabel round\n");
    engine.runUntil([&] { return player->finished(); }, 10, 0.05);
    EXPECT_EQ(out.back(), "failed at line 1: until drop: no label \"round\" before it");
    EXPECT_EQ(player->unknownNames(ui::parseInputScript("label a\nuntil gone a 2\n"), {}),
              std::vector<std::string>{"line 2: no condition \"gone\""});
}

TEST_F(InputScriptVerbs, APressHoldsAButtonWhileTheScriptGoesOnAndLiftsOnTime) {
    // A press needs a target and a time that is not negative, and takes nothing more.
    auto bad = ui::parseInputScript("press Hold\npress Hold -1\npress Hold 1 2\n");
    EXPECT_TRUE(bad.commands.empty());
    EXPECT_EQ(bad.errors.size(), 3u);

    engine::GameObject& canvas = engine.createObject("HUD");
    canvas.addComponent<ui::Canvas>();
    canvas.addComponent<ui::GraphicRaycaster>();
    engine::GameObject& b = engine.createObject("Guard", &canvas.transform());
    b.addComponent<ui::RectTransform>().setSizeDelta({100, 100});
    b.addComponent<ui::Image>();
    auto& guard = b.addComponent<ui::Button>();
    // Asks the button itself, so the test sees whether the press truly reached the widget and not
    // just what the player wrote.
    player->conditions["held"] = [&](const std::string&) { return guard.isPressed(); };
    player->conditions["free"] = [&](const std::string&) { return !guard.isPressed(); };
    // The expectation is met while the button is still down: the press does not hold the script up.
    play("press Guard 1\nexpect held 0.5\nexpect free 2\npress Guard 0.2\npress Guard 0.2\n");
    engine.runUntil([&] { return player->finished(); }, 5, 0.05);
    EXPECT_EQ(out, (std::vector<std::string>{"press Guard", "expect held", "lift press", "expect free", "press Guard",
                                             "failed at line 5: press Guard: a pressed button is still held"}));
    // A failed script starts no more commands, but a press under way still runs to its end.
    // Without that the button would stay down for good.
    engine.runFor(0.5, 0.05);
    EXPECT_FALSE(guard.isPressed());  // lifted even after the failure

    out.clear();
    play("press Nowhere 1\n");
    engine.runFor(0.2, 0.05);
    EXPECT_EQ(out, (std::vector<std::string>{"press Nowhere (not reached)", "failed at line 1: press Nowhere: nothing to press"}));
}

TEST_F(InputScriptVerbs, FailAfterTheirTimeAndSkipTheRest) {
    // The times sit half a second on either side of a limit, so a frame of 0.1 s more or less does
    // not decide the result.
    struct Case {
        const char* script;
        double stillWaitingAt;  // seconds of game time; 0: fails at once
        double failedAt;
        const char* line;
    };
    const Case cases[] = {
        {"await Nowhere 2\nquit\n", 1.5, 2.5, "failed at line 1: await Nowhere: not shown within 2 s"},
        {"wait 0\nexpect scene:World 1\nquit\n", 0.5, 1.5, "failed at line 2: expect scene:World: not come true within 1 s"},
        {"expect teleported\nquit\n", 0, 0.2, "failed at line 1: expect teleported: no such condition"},
        // Alone, nobody else can reach a mark.
        {"after B ready 5\nquit\n", 0, 0.2, "failed at line 1: after B ready: not in a journey of several clients"},
    };
    for (const Case& c : cases) {
        out.clear();
        // The same player is used for all cases, so starting a script must also clear the failure
        // left by the one before.
        play(c.script);
        if (c.stillWaitingAt > 0) {
            engine.runFor(c.stillWaitingAt, 0.1);
            EXPECT_FALSE(player->failed()) << c.script;
        }
        // Only the remainder is run, since the clock already stands at the first time: 2.5 - 1.5 =
        // 1 s for the first case.
        engine.runFor(c.failedAt - c.stillWaitingAt, 0.1);
        EXPECT_TRUE(player->failed()) << c.script;
        EXPECT_TRUE(player->finished()) << c.script;
        // A further second gives the "quit" behind the failed command a chance to run, which it
        // must not take.
        engine.runFor(1, 0.1);
        EXPECT_FALSE(engine.quitRequested()) << c.script;
        ASSERT_FALSE(out.empty()) << c.script;
        EXPECT_EQ(out.back(), c.line) << c.script;
        // The stored failure is the written line without its leading "failed at ", so it starts
        // with the place in the script.
        EXPECT_EQ("failed at " + player->failure(), c.line) << c.script;
    }
}

} // namespace

namespace {

TEST_F(InputScriptVerbs, DoRunsANamedActionWithItsArgumentAndFailsOnARefusal) {
    std::vector<std::string> ran;
    // An action gets the word after its name, or an empty string when there is none, and answers
    // whether it was done. False stops the script.
    player->actions["travel"] = [&](const std::string& scene) {
        ran.push_back(scene);
        return scene != "Nowhere";
    };
    play("do travel Hall\ndo travel\ndo travel Nowhere\nquit\n");
    engine.runUntil([&] { return player->finished(); }, 3, 0.1);
    EXPECT_EQ(ran, (std::vector<std::string>{"Hall", "", "Nowhere"}));
    EXPECT_TRUE(player->failed());
    EXPECT_FALSE(engine.quitRequested());
    EXPECT_EQ(out, (std::vector<std::string>{"do travel Hall", "do travel", "do travel Nowhere (not done)",
                                             "failed at line 3: do travel Nowhere: refused"}));

    out.clear();
    play("do fly\nquit\n");
    engine.runFor(0.5, 0.1);
    EXPECT_EQ(out, (std::vector<std::string>{"do fly (not done)", "failed at line 1: do fly: no such action"}));
    // An action needs a name and takes at most one argument.
    EXPECT_EQ(ui::parseInputScript("do\ndo a b c\n").errors.size(), 2u);
}

} // namespace

// Journeys: marks reached and waited for between clients, shared preludes, and the names a script uses.

namespace {

namespace fs = std::filesystem;

// A folder that lasts as long as the variable. Process id and test name make the path, so test
// processes running side by side do not share one. It must be created inside a running test,
// because the current test's info is null outside of one.
struct TempFolder {
    fs::path path = fs::temp_directory_path() / ("inputscript-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempFolder() {
        // Clears what an aborted run with the same process id may have left; removing a path that
        // does not exist is no error.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
    void write(const std::string& name, const std::string& text) const {
        // The name may contain folders, which are made first because opening a file does not
        // create them. The stream is a temporary, so the text is written out and the file closed
        // before this returns.
        fs::create_directories((path / name).parent_path());
        std::ofstream(path / name) << text;
    }
};

TEST_F(InputScriptVerbs, AfterWaitsForAnotherClientsMarkAndNamesWhatNeverCame) {
    TempFolder marks;
    auto& other = engine.createObject("Other").addComponent<InputScriptPlayer>();
    std::vector<std::string> otherOut;
    other.output = [&](const std::string& line) { otherOut.push_back(line); };
    // The two players share an engine but talk only through this folder, where a mark is a file
    // named after it below its client's name.
    for (InputScriptPlayer* p : {player, &other}) p->markFolder = marks.path.string();
    player->clientName = "alice";
    other.clientName = "bob";

    play("after bob ready 5\nmark done\nquit\n");
    // The scripts wait for each other in turn: bob marks "ready" after 2 s, alice then marks
    // "done" and quits, and bob ends on seeing that.
    other.play(ui::parseInputScript("wait 2\nmark ready\nafter alice done 5\n"));
    engine.runFor(1.5, 0.1);
    ASSERT_NE(player->current(), nullptr);
    EXPECT_EQ(player->current()->kind, InputCommand::Kind::After);
    EXPECT_FALSE(player->finished());
    engine.runUntil([&] { return engine.quitRequested(); }, 3, 0.1);
    EXPECT_FALSE(player->failed());
    EXPECT_TRUE(fs::exists(marks.path / "alice" / "done"));
    // Bob may not have looked since alice's mark appeared, so he gets a few more frames.
    engine.runFor(0.3, 0.1);
    EXPECT_TRUE(other.finished());
    EXPECT_FALSE(other.failed());
    EXPECT_EQ(otherOut, (std::vector<std::string>{"mark ready", "after alice done"}));

    out.clear();
    // The other client's clock is not this one's: the limit counts wall-clock seconds, not game time.
    play("\nafter bob never 1\nquit\n");
    const auto began = std::chrono::steady_clock::now();
    engine.runFor(5, 0.1);
    // Five seconds of game time usually pass in far less real time, and the script must not have
    // failed by then. On a machine so slow that the real limit is near, the check is skipped.
    if (std::chrono::steady_clock::now() - began < std::chrono::milliseconds(900)) {
        EXPECT_FALSE(player->failed());
    }
    // The game-time limit is set so high that only the real second running out can end this loop.
    EXPECT_TRUE(engine.runUntil([&] { return player->failed(); }, 1e6, 0.1));
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::seconds(1));
    EXPECT_EQ(player->failure(), "line 2: after bob never: client bob did not reach the mark \"never\" within 1 s");

    // Names become parts of a path, so one with a slash is refused, while letters, digits, dash
    // and dot pass. The others lack a mark, have a negative time or hold a word too many.
    auto s = ui::parseInputScript("mark ../up\nafter bob\nafter bob x -1\nmark a b\nmark ok-1.2\n");
    EXPECT_EQ(s.errors.size(), 4u);
    ASSERT_EQ(s.commands.size(), 1u);
    EXPECT_EQ(s.commands[0].text, "ok-1.2");
}

TEST_F(InputScriptVerbs, IncludeReadsASharedPreludeWithItsArgumentsAndErrorsNameFileAndLine) {
    TempFolder root;
    root.write("common/guest.input", "# a prelude\ntype Name $1\nexpect online 5\n");
    root.write("common/loop.input", "include common/loop.input\n");
    // Included paths start at the root folder given to the loader, not at the folder of the
    // including script: this one lies in "trip" and names "common/..." directly.
    root.write("trip/a.input",
               "include common/guest.input Alice\nquit\nbogus line\ninclude common/missing.input\n"
               "include common/guest.input\ninclude common/loop.input\n");
    const std::string a = (root.path / "trip/a.input").string();
    const std::string guest = (root.path / "common/guest.input").string();
    auto s = ui::loadInputScript(a, root.path.string());
    // At least three, because the second include of the prelude loses only its line with the
    // missing argument and can still add the other.
    ASSERT_GE(s.commands.size(), 3u);
    EXPECT_EQ(s.commands[0].kind, InputCommand::Kind::Type);
    EXPECT_EQ(s.commands[0].text, "Alice");
    // A command remembers the file it was written in, and the comment on that file's first line is
    // counted.
    EXPECT_EQ(ui::whereIs(s.commands[0]), guest + ":2");
    EXPECT_EQ(ui::whereIs(s.commands[1]), guest + ":3");
    EXPECT_EQ(ui::whereIs(s.commands[2]), a + ":2");
    ASSERT_EQ(s.errors.size(), 4u);
    EXPECT_EQ(s.errors[0], a + ":3: cannot read \"bogus line\"");
    EXPECT_TRUE(s.errors[1].starts_with(a + ":4: cannot read the included script")) << s.errors[1];
    EXPECT_EQ(s.errors[2], guest + ":2: no argument for $1");  // the include without its user name
    // The script that includes itself is stopped by the depth limit and yields one error, not one
    // per level.
    EXPECT_TRUE(s.errors[3].ends_with("includes nest deeper than 8")) << s.errors[3];
    // Parsing plain text has no root folder to search, so an include is an error there.
    EXPECT_FALSE(ui::parseInputScript("include common/guest.input\n").errors.empty());
}

TEST_F(InputScriptVerbs, UnknownNamesListsConditionsActionsAndClientsTheProgramLacks) {
    player->conditions["bag"] = [](const std::string&) { return true; };
    player->actions["travel"] = [](const std::string&) { return true; };
    player->clientName = "alice";
    // "scene" needs no registration, and "bag" and "travel" are registered above. That leaves
    // "purse", "fly" and, judged against a list of clients, "carol" and alice herself, who cannot
    // wait for her own mark.
    auto s = ui::parseInputScript("expect bag:Apple>=2\nexpect scene:Hall\nexpect purse:$>1\ndo travel Hall\n"
                                  "do fly\nafter bob ready\nafter carol ready\nafter alice ready\n");
    ASSERT_TRUE(s.errors.empty());
    // A condition named before a comparison gets the comparison.
    std::string asked;
    player->conditions["life"] = [&](const std::string& arg) { asked = arg; return true; };
    play("expect life<=50\nquit\n");
    engine.runFor(0.3, 0.1);
    // The name ends where the comparison begins, and the sign is passed on with the number.
    EXPECT_EQ(asked, "<=50");
    EXPECT_EQ(player->unknownNames(s, {"alice", "bob"}),
              (std::vector<std::string>{"line 3: no condition \"purse\"", "line 5: no action \"fly\"",
                                        "line 7: no other client \"carol\" in the journey",
                                        "line 8: no other client \"alice\" in the journey"}));
    EXPECT_EQ(player->unknownNames(s, {}).size(), 2u);  // no list of clients: any may be meant
}

} // namespace
