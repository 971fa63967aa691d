#pragma once

// A script of player actions for the client and the demo, one command a line:
//   click <object>            tap an object by name or path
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
//                             seconds
//   await <object> [seconds]  wait until the object is shown (default 30 s); the script fails when it is not
//   expect <condition> [seconds]    wait until a condition holds (default 30 s), else fail: "scene:<name>"
//                             (the active scene) or one the program names (InputScriptPlayer::conditions),
//                             as "<name>" or "<name>:<argument>" (the condition gets the text after the colon)
//   do <action> [argument]    run an action the program names (InputScriptPlayer::actions); the script fails
//                             when the action is unknown or answers false
//   quit                      end the run
// Blank lines and lines starting with "#" are skipped.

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
    enum class Kind { Click, Type, Submit, Drag, Tap, Hover, Escape, Dump, Wait, Hold, Finger, Await, Expect, Do, Quit };
    Kind kind = Kind::Dump;
    std::string target;
    std::string text;
    Vec2 vector{0, 0};
    int steps = 4;
    double seconds = 0;
    int line = 0;
};

struct InputScript {
    std::vector<InputCommand> commands;
    std::vector<std::string> errors;   // "line 3: ..." for each line that was not understood
};

InputScript parseInputScript(std::string_view text);

// The finger id the script's "finger" command uses.
inline constexpr int SCRIPT_FINGER_ID = 7;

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

    void play(InputScript script);
    // Done: every command ran, or one failed (the rest is skipped).
    bool finished() const { return failed_ || next_ >= script_.commands.size(); }
    // An "await" or "expect" ran out of time, or named an unknown condition.
    bool failed() const { return failed_; }
    void update() override;

private:
    void emit(const std::string& line);
    bool holds(const InputCommand& c);
    // The condition an "expect" names and its argument; null when the program has none of that name.
    const std::function<bool(const std::string&)>* condition(const std::string& target, std::string& argument) const;
    InputScript script_;
    std::size_t next_ = 0;
    double resumeAt_ = 0;
    // The command waiting for its object or condition, and when it gives up.
    const InputCommand* waiting_ = nullptr;
    double giveUpAt_ = 0;
    std::string heldAxis_;
    bool fingerDown_ = false;
    bool failed_ = false;
};

} // namespace ui
