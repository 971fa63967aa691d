/*
 * Reads input scripts and plays them against the running UI. parseInto turns each line into an
 * InputCommand, splices included files in place and collects errors instead of stopping.
 * InputScriptPlayer::update, meant to be called repeatedly, lifts what is held, tests what is
 * waited for and then starts at most one command. Single inputs go through runInputCommand; waits,
 * loops, marks and named actions are handled by the player itself. The player keeps pointers into
 * its own command list, so that list must not change while a script is played.
 */
#include "ui/InputScript.h"

#include "ui/EventSystem.h"
#include "ui/SimInput.h"
#include "ui/UiDump.h"

#include <engine/Engine.h>
#include <engine/world/Input.h>

#include "ui/Graphics.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <cmath>

namespace ui {

namespace {

// Splits at blanks; "double quoted" parts keep their blanks, \" and \\ escape inside them.
bool tokenize(std::string_view line, std::vector<std::string>& out, std::string& error) {
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string token;
        // A quote is special only at the start of a token; inside an unquoted word it is an
        // ordinary character.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                // The character after a backslash is taken as it is, whichever it is, so an
                // escaped quote does not end the token.
                if (c == '\\' && i < line.size()) token += line[i++];
                else if (c == '"') {
                    closed = true;
                    break;
                } else token += c;
            }
            if (!closed) {
                error = "unclosed quote";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') token += line[i++];
        }
        out.push_back(std::move(token));
    }
    return true;
}

bool number(const std::string& s, double& out) {
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    // The whole string must be the number, so "12px" and an empty string fail. from_chars also
    // reads "inf" and "nan", which the last test refuses, so the range checks in parseInto see
    // finite values only.
    return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

// "x,y" in pixels, or the screen centre of the named object: a screen image's rectangle, else where a tap
// on it would land.
std::optional<Vec2> fingerPoint(SimInput& input, const std::string& target) {
    // A comma alone decides that this is a position: "120,45" gives that pixel, and a target with
    // a comma that is not two numbers gives no point rather than a search by name.
    if (auto comma = target.find(','); comma != std::string::npos) {
        double x = 0, y = 0;
        if (number(target.substr(0, comma), x) && number(target.substr(comma + 1), y))
            return Vec2{static_cast<float>(x), static_cast<float>(y)};
        return std::nullopt;
    }
    engine::GameObject* o = input.find(target);
    if (!o || !o->activeInHierarchy()) return std::nullopt;
    if (const auto* image = o->getComponent<ScreenImage>()) return image->pixelInset.center();
    return screenPointOf(*o);
}

} // namespace

namespace {

// Also ends a script that includes itself: the top script has depth 0, and an include met at depth
// 8 is refused.
constexpr int MAX_INCLUDE_DEPTH = 8;

// A mark's or a client's name: it becomes part of a file name in the journey's folder of marks.
bool plainName(const std::string& s) {
    // Slashes are not among the allowed characters and a leading dot is refused, so the name
    // cannot lead to another folder.
    if (s.empty() || s.size() > 64 || s.front() == '.') return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return false;
    return true;
}

// "$1".."$9" replaced by the include's arguments; false when one is missing.
bool substitute(std::string_view line, const std::vector<std::string>& args, std::string& out, std::string& error) {
    out.clear();
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '$' && i + 1 < line.size() && line[i + 1] >= '1' && line[i + 1] <= '9') {
            // "$1" is args[0]. Only one digit is read, so "$10" is the first argument followed by
            // a 0, while "$0" and a lone "$" stay as they are. Inserted text is not searched
            // again.
            const std::size_t n = static_cast<std::size_t>(line[i + 1] - '1');
            if (n >= args.size()) {
                error = std::string("no argument for $") + line[i + 1];
                return false;
            }
            out += args[n];
            ++i;
        } else {
            out += line[i];
        }
    }
    return true;
}

bool readFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

// State shared by a script and everything it includes; all of them append to the same command
// list.
struct Parse {
    InputScript& script;
    std::string includeFolder;   // empty: "include" is not allowed
};

// Calls itself for "include", so the included commands land exactly where the include line stood.
// A bad line is recorded and skipped, and the lines after it are still read, so one pass reports
// every error.
void parseInto(Parse& p, std::string_view text, const std::string& file, const std::vector<std::string>& args, int depth) {
    InputScript& script = p.script;
    int lineNo = 0;
    std::size_t pos = 0;
    // With <=, the text after the last newline is still read as a line; when the text ends in a
    // newline this is one more empty line, which is skipped.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // Files are read in binary mode, so the carriage return of a Windows line ending is still
        // there.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        auto fail = [&](const std::string& why) {
            script.errors.push_back((file.empty() ? "line " : file + ":") + std::to_string(lineNo) + ": " + why);
        };
        std::string line;
        std::string error;
        if (depth == 0) line = raw;  // "$" is literal outside an included script
        else if (!substitute(raw, args, line, error)) {
            fail(error);
            continue;
        }
        std::vector<std::string> t;
        if (!tokenize(line, t, error)) {
            fail(error);
            continue;
        }
        if (t.empty() || t[0].starts_with("#")) continue;
        InputCommand c;
        // Lines count within their own file, so whereIs points into the included script and not at
        // the include line.
        c.line = lineNo;
        c.file = file;
        const std::string& verb = t[0];
        // Filled by number() inside the conditions below. Each condition tests its verb first, so
        // a branch sees only values parsed for its own verb. A line with a known verb but a wrong
        // word count or a value out of range matches nothing and ends at the last else.
        double a = 0, b = 0, n = 0;
        if (verb == "click" && t.size() == 2) {
            c.kind = InputCommand::Kind::Click;
            c.target = t[1];
        } else if (verb == "hover" && t.size() == 2) {
            c.kind = InputCommand::Kind::Hover;
            c.target = t[1];
        } else if (verb == "type" && t.size() == 3) {
            c.kind = InputCommand::Kind::Type;
            c.target = t[1];
            c.text = t[2];
        } else if (verb == "submit" && t.size() == 1) {
            c.kind = InputCommand::Kind::Submit;
        } else if (verb == "drag" && (t.size() == 4 || t.size() == 5) && number(t[2], a) && number(t[3], b) &&
                   (t.size() == 4 || (number(t[4], n) && n >= 1 && n <= 1000))) {
            c.kind = InputCommand::Kind::Drag;
            c.target = t[1];
            c.vector = {static_cast<float>(a), static_cast<float>(b)};
            // Without a fifth word the step count keeps the default of InputCommand. A fraction is
            // cut off, so 2.7 becomes 2.
            if (t.size() == 5) c.steps = static_cast<int>(n);
        } else if (verb == "tap" && t.size() == 3 && number(t[1], a) && number(t[2], b)) {
            c.kind = InputCommand::Kind::Tap;
            c.vector = {static_cast<float>(a), static_cast<float>(b)};
        } else if (verb == "escape" && t.size() == 1) {
            c.kind = InputCommand::Kind::Escape;
        } else if (verb == "dump" && t.size() == 1) {
            c.kind = InputCommand::Kind::Dump;
        } else if (verb == "wait" && t.size() == 2 && number(t[1], a) && a >= 0 && a <= 3600) {
            c.kind = InputCommand::Kind::Wait;
            c.seconds = a;
        } else if (verb == "hold" && t.size() == 4 && number(t[2], a) && a >= -1 && a <= 1 && number(t[3], b) &&
                   b >= 0 && b <= 3600) {
            c.kind = InputCommand::Kind::Hold;
            c.target = t[1];
            // The axis value, from -1 to 1, travels in the x of the vector.
            c.vector = {static_cast<float>(a), 0};
            c.seconds = b;
        } else if (verb == "finger" && (t.size() == 5 || (t.size() == 7 && t[5] == "until")) && number(t[2], a) &&
                   number(t[3], b) && number(t[4], n) && n >= 0 && n <= 3600) {
            c.kind = InputCommand::Kind::Finger;
            c.target = t[1];
            c.vector = {static_cast<float>(a), static_cast<float>(b)};
            c.seconds = n;
            // "finger Stick 40 0 2 until scene:Menu" gives the vector (40,0), 2 seconds and the
            // text "scene:Menu"; the text stays empty without "until".
            if (t.size() == 7) c.text = t[6];
        } else if (verb == "press" && t.size() == 3 && number(t[2], a) && a >= 0 && a <= 3600) {
            c.kind = InputCommand::Kind::Press;
            c.target = t[1];
            c.seconds = a;
        } else if ((verb == "await" || verb == "expect") && (t.size() == 2 || t.size() == 3) &&
                   (t.size() == 2 || (number(t[2], a) && a >= 0 && a <= 3600))) {
            c.kind = verb == "await" ? InputCommand::Kind::Await : InputCommand::Kind::Expect;
            c.target = t[1];
            // Without a limit the wait gives up after 30 seconds; "after" below allows 60.
            c.seconds = t.size() == 3 ? a : 30;
        } else if (verb == "do" && (t.size() == 2 || t.size() == 3)) {
            c.kind = InputCommand::Kind::Do;
            c.target = t[1];
            if (t.size() == 3) c.text = t[2];
        } else if (verb == "mark" && t.size() == 2 && plainName(t[1])) {
            c.kind = InputCommand::Kind::Mark;
            c.text = t[1];
        } else if (verb == "after" && (t.size() == 3 || t.size() == 4) && plainName(t[1]) && plainName(t[2]) &&
                   (t.size() == 3 || (number(t[3], a) && a >= 0 && a <= 3600))) {
            c.kind = InputCommand::Kind::After;
            c.target = t[1];
            c.text = t[2];
            c.seconds = t.size() == 4 ? a : 60;
        } else if (verb == "label" && t.size() == 2 && plainName(t[1])) {
            c.kind = InputCommand::Kind::Label;
            c.text = t[1];
        } else if (verb == "until" && t.size() == 4 && plainName(t[2]) && number(t[3], a) && a >= 1 && a <= 1000) {
            c.kind = InputCommand::Kind::Until;
            c.target = t[1];
            c.text = t[2];
            // The number of rounds allowed, not of seconds.
            c.steps = static_cast<int>(a);
        } else if (verb == "include" && t.size() >= 2) {
            if (p.includeFolder.empty()) {
                fail("include needs a script read from a file");
                continue;
            }
            if (depth >= MAX_INCLUDE_DEPTH) {
                fail("includes nest deeper than " + std::to_string(MAX_INCLUDE_DEPTH));
                continue;
            }
            // Paths are taken from the one include folder, not from the folder of the including
            // file, also for nested includes.
            const std::string path = p.includeFolder + "/" + t[1];
            std::string included;
            if (!readFile(path, included)) {
                fail("cannot read the included script " + path);
                continue;
            }
            // The words after the path become the arguments: "include walk.txt Door 5" gives "$1"
            // as Door and "$2" as 5. Errors found inside carry the included path.
            parseInto(p, included, path, std::vector<std::string>(t.begin() + 2, t.end()), depth + 1);
            continue;
        } else if (verb == "quit" && t.size() == 1) {
            c.kind = InputCommand::Kind::Quit;
        } else {
            fail("cannot read \"" + std::string(raw) + "\"");
            continue;
        }
        script.commands.push_back(std::move(c));
    }
}

} // namespace

InputScript parseInputScript(std::string_view text) {
    InputScript script;
    Parse p{script, {}};
    parseInto(p, text, {}, {}, 0);
    return script;
}

InputScript loadInputScript(const std::string& path, const std::string& includeFolder) {
    InputScript script;
    std::string text;
    if (!readFile(path, text)) {
        script.errors.push_back(path + ": cannot read the script");
        return script;
    }
    // An empty folder would forbid includes, so it becomes the working directory.
    Parse p{script, includeFolder.empty() ? std::string(".") : includeFolder};
    parseInto(p, text, path, {}, 0);
    return script;
}

std::string whereIs(const InputCommand& c) {
    return (c.file.empty() ? "line " : c.file + ":") + std::to_string(c.line);
}

namespace {

// The command as a script line would name it, for logs.
std::string runInputCommandName(const InputCommand& c) {
    switch (c.kind) {
    case InputCommand::Kind::Await: return "await " + c.target;
    case InputCommand::Kind::Expect: return "expect " + c.target;
    case InputCommand::Kind::After: return "after " + c.target + " " + c.text;
    case InputCommand::Kind::Mark: return "mark " + c.text;
    case InputCommand::Kind::Label: return "label " + c.text;
    case InputCommand::Kind::Until: return "until " + c.target;
    case InputCommand::Kind::Do: return "do " + c.target + (c.text.empty() ? "" : " " + c.text);
    case InputCommand::Kind::Finger: return "finger " + c.target;
    case InputCommand::Kind::Press: return "press " + c.target;
    case InputCommand::Kind::Wait: return "wait";
    default: return c.target.empty() ? "command" : c.target;
    }
}

} // namespace

// Carries out one command at once and returns its log text. Verbs that need time or the player's
// state only return their name here. Press and Finger put a pointer down and leave the lifting to
// the caller.
std::string runInputCommand(SimInput& input, const InputCommand& c) {
    // InputScriptPlayer::update looks for this exact ending to tell that a finger or press found
    // no target, so the two must change together.
    auto result = [&](bool ok, const std::string& what) { return what + (ok ? "" : " (not reached)"); };
    switch (c.kind) {
    case InputCommand::Kind::Click: return result(input.click(c.target), "click " + c.target);
    case InputCommand::Kind::Hover: return result(input.hover(c.target), "hover " + c.target);
    case InputCommand::Kind::Type: return result(input.type(c.target, c.text), "type " + c.target);
    case InputCommand::Kind::Submit:
        EventSystem::current().submit();
        return "submit";
    case InputCommand::Kind::Drag:
        return result(input.drag(c.target, c.vector, c.steps), "drag " + c.target);
    case InputCommand::Kind::Tap: return result(input.tap(c.vector), "tap");
    case InputCommand::Kind::Escape:
        input.pressEscape();
        return "escape";
    case InputCommand::Kind::Dump: return "screen:\n" + dumpUi(input.engine());
    case InputCommand::Kind::Wait: return "wait";
    case InputCommand::Kind::Hold:
        // The axis keeps this value until it is set again; the player sets it back to 0 when the
        // time is up.
        engine::Input::setAxis(c.target, c.vector.x);
        return "hold " + c.target;
    case InputCommand::Kind::Finger: {
        const std::optional<Vec2> from = fingerPoint(input, c.target);
        if (!from) return result(false, "finger " + c.target);
        engine::Input::touchDown(SCRIPT_FINGER_ID, *from);
        constexpr int STEPS = 4;
        // Moves in equal parts, the last one landing on the full vector: (40,0) gives offsets of
        // 10, 20, 30 and 40. This feeds engine::Input only; the player sends the matching events
        // to EventSystem.
        for (int i = 1; i <= STEPS; ++i) engine::Input::touchMove(SCRIPT_FINGER_ID, *from + c.vector * (float(i) / STEPS));
        return "finger " + c.target;
    }
    case InputCommand::Kind::Press: {
        const std::optional<Vec2> at = fingerPoint(input, c.target);
        if (!at) return result(false, "press " + c.target);
        // Goes to EventSystem alone, under an id of its own, so a press can be held while the
        // script finger is moving.
        EventSystem::current().pointerDown(input.engine(), *at, SCRIPT_PRESS_FINGER_ID);
        return "press " + c.target;
    }
    // Looks once, without waiting; the waiting is done by the player.
    case InputCommand::Kind::Await: return result(input.find(c.target) != nullptr, "await " + c.target);
    case InputCommand::Kind::Expect: return "expect " + c.target;
    case InputCommand::Kind::Do: return "do " + c.target;
    case InputCommand::Kind::Mark: return "mark " + c.text;
    case InputCommand::Kind::After: return "after " + c.target + " " + c.text;
    case InputCommand::Kind::Label: return "label " + c.text;
    case InputCommand::Kind::Until: return "until " + c.target;
    case InputCommand::Kind::Quit:
        input.engine().quit();
        return "quit";
    }
    return {};
}

// Starts a script from its first command. The pointers into the old command list are cleared along
// with it. A held axis or finger is not forgotten: with resumeAt_ at 0 the next update releases it
// before any new command runs.
void InputScriptPlayer::play(InputScript script) {
    script_ = std::move(script);
    next_ = 0;
    resumeAt_ = 0;
    waiting_ = nullptr;
    current_ = nullptr;
    failed_ = false;
    fingerUntil_ = nullptr;
    rounds_.clear();
    failure_.clear();
}

// Reports names that would otherwise fail only when the script reaches them, such as a condition,
// an action or a client that nobody registered. It runs nothing and changes no state. "scene:"
// conditions are built in and so are not looked up.
std::vector<std::string> InputScriptPlayer::unknownNames(const InputScript& script,
                                                         const std::vector<std::string>& clients) const {
    std::vector<std::string> out;
    for (const InputCommand& c : script.commands) {
        std::string argument;
        if (c.kind == InputCommand::Kind::Expect && !c.target.starts_with("scene:") && !condition(c.target, argument))
            out.push_back(whereIs(c) + ": no condition \"" + c.target.substr(0, c.target.find_first_of(":<>=!")) + "\"");
        else if (c.kind == InputCommand::Kind::Until && !c.target.starts_with("scene:") && !condition(c.target, argument))
            out.push_back(whereIs(c) + ": no condition \"" + c.target.substr(0, c.target.find_first_of(":<>=!")) + "\"");
        else if (c.kind == InputCommand::Kind::Finger && !c.text.empty() && !c.text.starts_with("scene:") &&
                 !condition(c.text, argument))
            out.push_back(whereIs(c) + ": no condition \"" + c.text.substr(0, c.text.find_first_of(":<>=!")) + "\"");
        else if (c.kind == InputCommand::Kind::Do && !actions.contains(c.target))
            out.push_back(whereIs(c) + ": no action \"" + c.target + "\"");
        else if (c.kind == InputCommand::Kind::After && !clients.empty() &&
                 (c.target == clientName || std::find(clients.begin(), clients.end(), c.target) == clients.end()))
            out.push_back(whereIs(c) + ": no other client \"" + c.target + "\" in the journey");
    }
    return out;
}

void InputScriptPlayer::emit(const std::string& line) {
    if (output) output(line);
    else engine::Log::info("input: " + line);
}

// Stops the script for good: update returns early while failed_ is set, and only play clears it.
void InputScriptPlayer::fail(const InputCommand& c, const std::string& why) {
    failed_ = true;
    failure_ = whereIs(c) + ": " + runInputCommandName(c) + ": " + why;
    emit("failed at " + failure_);
}

namespace {

// Both the writing and the waiting client build the path here, for example marks/host/ready, so
// they agree on where a mark lies.
std::string markFile(const std::string& folder, const std::string& client, const std::string& mark) {
    return folder + "/" + client + "/" + mark;
}

// "after" waits for another process, whose clock is not this one's: its limit counts wall-clock seconds.
double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

// Tests the command's condition once, now, without waiting. Await asks for an object, After for a
// mark file, and the other kinds read the target as a condition.
bool InputScriptPlayer::holds(const InputCommand& c) {
    if (c.kind == InputCommand::Kind::Await) return SimInput(engine()).find(c.target) != nullptr;
    if (c.kind == InputCommand::Kind::After) {
        std::error_code ec;
        // With the error code a file system error does not throw; it counts as a mark that is not
        // there yet, and the next update asks again.
        return std::filesystem::exists(markFile(markFolder, c.target, c.text), ec);
    }
    if (c.target.starts_with("!")) {
        // The command is copied so that its target can lose the "!" while the script keeps the
        // original.
        InputCommand inner = c;
        inner.target = c.target.substr(1);
        return !holds(inner);
    }
    if (c.target.starts_with("scene:")) {
        const engine::Scene* active = engine().scenes().activeScene();
        return active && active->name() == std::string_view(c.target).substr(6);
    }
    std::string argument;
    const auto* test = condition(c.target, argument);
    // A name registered with an empty function counts as not true instead of being called, which
    // would throw.
    return test && *test && (*test)(argument);
}

// Returns null for an unknown name and then leaves argument untouched. Otherwise the pointer leads
// into the conditions map, so it is good only while that entry exists. The "!" is only skipped
// here; turning the result round is up to holds.
const std::function<bool(const std::string&)>* InputScriptPlayer::condition(const std::string& target,
                                                                              std::string& argument) const {
    // "bag:Apple>=2" gives "Apple>=2" to "bag"; "life<50" gives "<50" to "life"; "!loot:Apple" is "loot:Apple"
    // turned round.
    const std::string_view named = std::string_view(target).substr(target.starts_with("!") ? 1 : 0);
    const std::size_t end = named.find_first_of(":<>=!");
    auto it = conditions.find(named.substr(0, end));
    if (it == conditions.end()) return nullptr;
    // A colon merely separates and is dropped, while a comparison sign belongs to the argument,
    // since the condition needs it to compare.
    argument = end == std::string_view::npos ? std::string() : std::string(named.substr(named[end] == ':' ? end + 1 : end));
    return &it->second;
}

// One step of the script. The order matters: a due press is lifted, a failed script stops, a wait
// is tested, held axes and fingers are released, and only then does the next command start. A wait
// or a held finger thus blocks the commands after it, while a press does not.
void InputScriptPlayer::update() {
    const double now = engine().realtimeSinceStartup();
    // A pressed button lifts on time whatever the script waits for meanwhile, and after a failure too.
    if (pressDown_ && now >= liftPressAt_) {
        EventSystem::current().pointerUp(engine(), pressAt_, SCRIPT_PRESS_FINGER_ID);
        emit("lift press");
        pressDown_ = false;
    }
    if (failed_) return;
    if (waiting_) {
        const InputCommand& w = *waiting_;
        // Tested before the limit, so a condition that comes true in the very update in which time
        // runs out still passes.
        if (holds(w)) {
            emit(runInputCommandName(w));
            waiting_ = nullptr;
        } else if ((w.kind == InputCommand::Kind::After ? wallSeconds() : now) >= giveUpAt_) {
            waiting_ = nullptr;
            char limit[32];
            std::snprintf(limit, sizeof limit, "%g", w.seconds);
            if (w.kind == InputCommand::Kind::After)
                fail(w, "client " + w.target + " did not reach the mark \"" + w.text + "\" within " + limit + " s");
            else
                fail(w, std::string(w.kind == InputCommand::Kind::Await ? "not shown" : "not come true") + " within " +
                            limit + " s");
        }
        return;
    }
    if (fingerDown_ && fingerUntil_) {
        // A finger held until a condition lifts as soon as it holds (else at its time, as any finger).
        InputCommand test = *fingerUntil_;
        test.target = fingerUntil_->text;
        if (holds(test)) {
            emit("until " + test.target);
            // Ends the holding time now, so the code below lifts the finger in this same update.
            resumeAt_ = now;
        }
        if (now >= resumeAt_) fingerUntil_ = nullptr;
    }
    // Serves Wait, Hold and Finger alike: until this time nothing is released and no command
    // starts.
    if (now < resumeAt_) return;
    if (!heldAxis_.empty()) {
        engine::Input::setAxis(heldAxis_, 0);
        emit("release " + heldAxis_);
        heldAxis_.clear();
    }
    if (fingerDown_) {
        // The finger was put down both in engine::Input and in EventSystem, so both must see it
        // lifted, at the place where the move ended.
        engine::Input::touchUp(SCRIPT_FINGER_ID);
        EventSystem::current().pointerUp(engine(), fingerAt_, SCRIPT_FINGER_ID);
        emit("lift finger");
        fingerDown_ = false;
        // The lift must be seen for a frame; a press in the same frame would read as the same touch moving.
        return;
    }
    if (finished()) {
        current_ = nullptr;
        return;
    }
    // next_ already points past this command, so a command that returns early still moves the
    // script on; only Until sets it back.
    const InputCommand& c = script_.commands[next_++];
    current_ = &c;
    switch (c.kind) {
    case InputCommand::Kind::Wait:
        resumeAt_ = now + c.seconds;
        return;
    case InputCommand::Kind::Await:
    case InputCommand::Kind::Expect:
        // An unknown name fails at once here instead of after the whole limit.
        if (std::string argument; c.kind == InputCommand::Kind::Expect && !c.target.starts_with("scene:") &&
                                  !condition(c.target, argument)) {
            fail(c, "no such condition");
            return;
        }
        // The first test comes with the next update, so a wait takes at least one more update even
        // if it is already met.
        waiting_ = &c;
        giveUpAt_ = now + c.seconds;
        return;
    case InputCommand::Kind::After:
        // Without a folder there is nobody to wait for, so After fails, whereas Mark below just
        // logs its line; a script with marks can therefore also be played alone.
        if (markFolder.empty()) {
            fail(c, "not in a journey of several clients");
            return;
        }
        waiting_ = &c;
        giveUpAt_ = wallSeconds() + c.seconds;
        return;
    case InputCommand::Kind::Mark: {
        if (!markFolder.empty()) {
            // Written under another name and renamed: a waiting client never sees half a mark.
            const std::string file = markFile(markFolder, clientName, c.text);
            std::error_code ec;
            // An error here is not checked by itself: without the folder the file cannot be
            // written either, so the rename fails and reports it.
            std::filesystem::create_directories(markFolder + "/" + clientName, ec);
            std::ofstream(file + ".new") << c.line << "\n";
            std::filesystem::rename(file + ".new", file, ec);
            if (ec) {
                fail(c, "cannot write " + file + ": " + ec.message());
                return;
            }
        }
        emit("mark " + c.text);
        return;
    }
    case InputCommand::Kind::Hold:
        // Remembered for the release; the axis itself is set by runInputCommand after the switch,
        // which is why this case breaks instead of returning.
        heldAxis_ = c.target;
        resumeAt_ = now + c.seconds;
        break;
    case InputCommand::Kind::Finger: {
        if (std::string argument; !c.text.empty() && !c.text.starts_with("scene:") && !condition(c.text, argument)) {
            fail(c, "no such condition");
            return;
        }
        SimInput input(engine());
        // This moves the finger in engine::Input; the pointer events for EventSystem follow below.
        const std::string line = runInputCommand(input, c);
        emit(line);
        if (line.ends_with("(not reached)")) {
            fail(c, "nothing to put the finger on");
            return;
        }
        fingerDown_ = true;
        // Points at the command in script_, whose text holds the condition; null means that only
        // the time ends the touch.
        fingerUntil_ = c.text.empty() ? nullptr : &c;
        if (const std::optional<Vec2> from = fingerPoint(input, c.target)) {
            // The end of the move is kept, because the later lift must happen there and not where
            // the finger was put down.
            fingerAt_ = *from + c.vector;
            EventSystem::current().pointerDown(engine(), *from, SCRIPT_FINGER_ID);
            EventSystem::current().pointerMove(engine(), fingerAt_, SCRIPT_FINGER_ID);
        }
        resumeAt_ = now + c.seconds;
        return;
    }
    case InputCommand::Kind::Press: {
        // There is one press id and one lift time, so a second press has to wait until the first
        // is lifted.
        if (pressDown_) {
            fail(c, "a pressed button is still held");
            return;
        }
        SimInput input(engine());
        const std::string line = runInputCommand(input, c);
        emit(line);
        if (line.ends_with("(not reached)")) {
            fail(c, "nothing to press");
            return;
        }
        pressDown_ = true;
        pressAt_ = *fingerPoint(input, c.target);
        // resumeAt_ stays as it is, so the script goes on at the next update while the button is
        // held.
        liftPressAt_ = now + c.seconds;
        return;
    }
    case InputCommand::Kind::Label:
        return;
    // The end of a loop: goes back to the label until the condition holds or the rounds are used
    // up.
    case InputCommand::Kind::Until: {
        if (std::string argument; !c.target.starts_with("scene:") && !condition(c.target, argument)) {
            fail(c, "no such condition");
            return;
        }
        // The index of this command, used as the key of its round counter, so several loops count
        // separately.
        const std::size_t at = next_ - 1;
        if (holds(c)) {
            emit("until " + c.target);
            rounds_.erase(at);  // an inner loop counts afresh the next time round an outer one
            return;
        }
        // Searches backwards for the nearest label of that name. label ends one past it, so the
        // jump goes to the first command after the label; 0 means none was found.
        std::size_t label = at;
        while (label > 0 && !(script_.commands[label - 1].kind == InputCommand::Kind::Label &&
                              script_.commands[label - 1].text == c.text))
            --label;
        if (label == 0) {
            fail(c, "no label \"" + c.text + "\" before it");
            return;
        }
        // Counts passes that ended without the condition. With 3 rounds the first two misses jump
        // back and the third fails, so the body runs three times at most.
        if (++rounds_[at] >= c.steps) {
            fail(c, "not come true after " + std::to_string(c.steps) + " rounds");
            return;
        }
        emit("again from " + c.text);
        next_ = label;
        return;
    }
    case InputCommand::Kind::Do: {
        auto it = actions.find(c.target);
        // An action registered with an empty function counts as unknown. done calls the action
        // only when it is known, and a false result fails the script as "refused".
        const bool known = it != actions.end() && it->second;
        const bool done = known && it->second(c.text);
        emit("do " + c.target + (c.text.empty() ? "" : " " + c.text) + (done ? "" : " (not done)"));
        if (!done) fail(c, known ? "refused" : "no such action");
        return;
    }
    default:
        break;
    }
    // Reached by the cases that break: Hold and the simple inputs such as click, type, drag or
    // quit. A "(not reached)" result is only logged here and does not fail the script.
    SimInput input(engine());
    emit(runInputCommand(input, c));
}

} // namespace ui
