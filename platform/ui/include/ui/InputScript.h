#pragma once

// A script of player actions for the client and the demo, one command a line:
//   click <object>            tap an object by name or path ("Row#2" in a path: the second child named Row)
//   type <object> <text>      tap an input and type (text may be "quoted")
//   submit                    Return in the selected input
//   drag <object> <dx> <dy> [steps]
//   tap <x> <y>               a screen point in pixels
//   hover <object>
//   escape                    the back key
//   dump                      log what the screen shows
//   wait <seconds>            let the game run
//   hold <axis> <value> <seconds>   hold a named axis ("Horizontal", "Vertical") at a value, then release it
//   finger <object|x,y> <dx> <dy> <seconds>   a finger lands on the object's screen centre (or the pixel
//                             point), slides by (dx, dy) pixels over a few frames, stays, and lifts after the
//                             seconds; the screen under it is pressed while it rests (a held button);
//                             "finger ... <seconds> until <condition>" lifts as soon as the condition holds
//                             (as for expect), at the latest after the seconds
//   press <object> <seconds>  a second finger presses the object and lifts after the seconds while the script
//                             goes on (a button held while the script expects what the hold does)
//   await <object> [seconds]  wait until the object is shown (default 30 s); the script fails when it is not
//   expect <condition> [seconds]    wait until a condition holds (default 30 s), else fail: "scene:<name>"
//                             (the active scene) or one the program names (InputScriptPlayer::conditions),
//                             as "<name>" or "<name>:<argument>" (the condition gets the text after the colon)
//                             or "<name><op><value>" (op one of < <= = == != >= >; the condition gets
//                             "<op><value>"); "!<condition>" waits until a condition of the program does not hold
//   do <action> [argument]    run an action the program names (InputScriptPlayer::actions); the script fails
//                             when the action is unknown or answers false
//   mark <name>               tell the other clients of a journey that this one got here
//   after <client> <mark> [seconds]  wait until that client of the journey reached the mark (default 60 s,
//                             of wall-clock time), else fail naming the client, the mark and the line
//   label <name>              where an "until" may send the script back to
//   until <condition> <label> <times>  when the condition (as for expect) holds, go on; otherwise run the
//                             commands again from that label (before it), at most <times> rounds in all,
//                             then fail (a player's "again, until ...": fight on until the loot drops)
//   include <file> [args...]  the commands of another script (loadInputScript only; the path is relative to
//                             the include folder, journeys/ for a journey), "$1".."$9" in the included script read as
//                             the args
//   quit                      end the run
// Blank lines and lines starting with "#" are skipped. Names of marks and clients are letters, digits, "-",
// "_" and ".", not starting with ".".

#include "ui/Geometry.h"

#include <engine/Component.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class SimInput;

struct InputCommand {
    enum class Kind { Click, Type, Submit, Drag, Tap, Hover, Escape, Dump, Wait, Hold, Finger, Press, Await, Expect, Do, Mark, After, Label, Until, Quit };
    Kind kind = Kind::Dump;
    std::string target;
    std::string text;
    Vec2 vector{0, 0};
    int steps = 4;
    double seconds = 0;
    int line = 0;
    std::string file;   // the script file the line is in; empty for a script given as text
};

struct InputScript {
    std::vector<InputCommand> commands;
    // "line 3: ..." (or "FILE:3: ...") for each line that was not understood
    std::vector<std::string> errors;
};

// "include" is an error here: a script given as text has no folder to include from.
InputScript parseInputScript(std::string_view text);
// The script in a file, its includes (at most 8 deep) read from includeFolder.
InputScript loadInputScript(const std::string& path, const std::string& includeFolder);

// "FILE:LINE" of a command (or "line LINE").
std::string whereIs(const InputCommand& command);

// The finger id the script's "finger" command uses.
inline constexpr int SCRIPT_FINGER_ID = 7;
// The finger id the script's "press" command uses.
inline constexpr int SCRIPT_PRESS_FINGER_ID = 8;

// Runs one command at once ("wait" does nothing here; "finger" only lands and slides). Returns the line to log.
std::string runInputCommand(SimInput& input, const InputCommand& command);

// Plays a script over the frames: one command a frame, waits in game-independent real time.
class InputScriptPlayer : public engine::Component {
public:
    // Receives each result line; the engine's log by default.
    std::function<void(const std::string&)> output;
    // Conditions "expect" can wait for, by name, with the text after "<name>:" (empty when none).
    std::map<std::string, std::function<bool(const std::string&)>, std::less<>> conditions;
    // Actions "do" can run, by name, with the command's argument (empty when none).
    std::map<std::string, std::function<bool(const std::string&)>, std::less<>> actions;

    // The journey's shared folder of reached marks ("<client>/<mark>" files) and this client's name there;
    // without a folder "mark" only logs and "after" fails.
    std::string markFolder;
    std::string clientName;

    void play(InputScript script);
    // The names the script uses that this program lacks: conditions, actions, and (when `clients` is not
    // empty) clients of the journey other than this one; one "FILE:LINE: ..." line each.
    std::vector<std::string> unknownNames(const InputScript& script, const std::vector<std::string>& clients) const;
    // The command running or waiting (null before the first and after the last).
    const InputCommand* current() const { return current_; }
    // Why the script failed: "FILE:LINE: <command>: <what went wrong>"; empty while it has not.
    const std::string& failure() const { return failure_; }
    // Done: every command ran, or one failed (the rest is skipped).
    bool finished() const { return failed_ || next_ >= script_.commands.size(); }
    // An "await" or "expect" ran out of time, or named an unknown condition.
    bool failed() const { return failed_; }
    void update() override;

private:
    void emit(const std::string& line);
    void fail(const InputCommand& c, const std::string& why);
    bool holds(const InputCommand& c);
    // The condition an "expect" names and its argument; null when the program has none of that name.
    const std::function<bool(const std::string&)>* condition(const std::string& target, std::string& argument) const;
    InputScript script_;
    std::size_t next_ = 0;
    double resumeAt_ = 0;
    // The command waiting for its object or condition, and when it gives up (in wall-clock seconds for
    // "after").
    const InputCommand* waiting_ = nullptr;
    double giveUpAt_ = 0;
    std::string heldAxis_;
    bool fingerDown_ = false;
    const InputCommand* fingerUntil_ = nullptr;
    std::map<std::size_t, int> rounds_;  // rounds run so far by each "until", by its place in the script  // the resting finger's command, when it lifts on a condition
    Vec2 fingerAt_{};  // where the finger rests, for the screen's press and release
    bool pressDown_ = false;
    Vec2 pressAt_{};
    double liftPressAt_ = 0;
    bool failed_ = false;
    const InputCommand* current_ = nullptr;
    std::string failure_;
};

} // namespace ui
