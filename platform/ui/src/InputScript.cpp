#include "ui/InputScript.h"

#include "ui/EventSystem.h"
#include "ui/SimInput.h"
#include "ui/UiDump.h"

#include <engine/Engine.h>
#include <engine/world/Input.h>

#include "ui/Graphics.h"

#include <charconv>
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
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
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
    return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

// "x,y" in pixels, or the screen centre of the named object: a screen image's rectangle, else where a tap
// on it would land.
std::optional<Vec2> fingerPoint(SimInput& input, const std::string& target) {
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

InputScript parseInputScript(std::string_view text) {
    InputScript script;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::vector<std::string> t;
        std::string error;
        auto fail = [&](const std::string& why) { script.errors.push_back("line " + std::to_string(lineNo) + ": " + why); };
        if (!tokenize(line, t, error)) {
            fail(error);
            continue;
        }
        if (t.empty() || t[0].starts_with("#")) continue;
        InputCommand c;
        c.line = lineNo;
        const std::string& verb = t[0];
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
            c.vector = {static_cast<float>(a), 0};
            c.seconds = b;
        } else if (verb == "finger" && t.size() == 5 && number(t[2], a) && number(t[3], b) && number(t[4], n) && n >= 0 &&
                   n <= 3600) {
            c.kind = InputCommand::Kind::Finger;
            c.target = t[1];
            c.vector = {static_cast<float>(a), static_cast<float>(b)};
            c.seconds = n;
        } else if ((verb == "await" || verb == "expect") && (t.size() == 2 || t.size() == 3) &&
                   (t.size() == 2 || (number(t[2], a) && a >= 0 && a <= 3600))) {
            c.kind = verb == "await" ? InputCommand::Kind::Await : InputCommand::Kind::Expect;
            c.target = t[1];
            c.seconds = t.size() == 3 ? a : 30;
        } else if (verb == "do" && (t.size() == 2 || t.size() == 3)) {
            c.kind = InputCommand::Kind::Do;
            c.target = t[1];
            if (t.size() == 3) c.text = t[2];
        } else if (verb == "quit" && t.size() == 1) {
            c.kind = InputCommand::Kind::Quit;
        } else {
            fail("cannot read \"" + std::string(line) + "\"");
            continue;
        }
        script.commands.push_back(std::move(c));
    }
    return script;
}

std::string runInputCommand(SimInput& input, const InputCommand& c) {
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
        engine::Input::setAxis(c.target, c.vector.x);
        return "hold " + c.target;
    case InputCommand::Kind::Finger: {
        const std::optional<Vec2> from = fingerPoint(input, c.target);
        if (!from) return result(false, "finger " + c.target);
        engine::Input::touchDown(SCRIPT_FINGER_ID, *from);
        constexpr int STEPS = 4;
        for (int i = 1; i <= STEPS; ++i) engine::Input::touchMove(SCRIPT_FINGER_ID, *from + c.vector * (float(i) / STEPS));
        return "finger " + c.target;
    }
    case InputCommand::Kind::Await: return result(input.find(c.target) != nullptr, "await " + c.target);
    case InputCommand::Kind::Expect: return "expect " + c.target;
    case InputCommand::Kind::Do: return "do " + c.target;
    case InputCommand::Kind::Quit:
        input.engine().quit();
        return "quit";
    }
    return {};
}

void InputScriptPlayer::play(InputScript script) {
    script_ = std::move(script);
    next_ = 0;
    resumeAt_ = 0;
    waiting_ = nullptr;
    failed_ = false;
}

void InputScriptPlayer::emit(const std::string& line) {
    if (output) output(line);
    else engine::Log::info("input: " + line);
}

bool InputScriptPlayer::holds(const InputCommand& c) {
    if (c.kind == InputCommand::Kind::Await) return SimInput(engine()).find(c.target) != nullptr;
    if (c.target.starts_with("scene:")) {
        const engine::Scene* active = engine().scenes().activeScene();
        return active && active->name() == std::string_view(c.target).substr(6);
    }
    std::string argument;
    const auto* test = condition(c.target, argument);
    return test && *test && (*test)(argument);
}

const std::function<bool(const std::string&)>* InputScriptPlayer::condition(const std::string& target,
                                                                              std::string& argument) const {
    const std::size_t colon = target.find(':');
    auto it = conditions.find(std::string_view(target).substr(0, colon));
    if (it == conditions.end()) return nullptr;
    argument = colon == std::string::npos ? std::string() : target.substr(colon + 1);
    return &it->second;
}

void InputScriptPlayer::update() {
    const double now = engine().realtimeSinceStartup();
    if (failed_) return;
    if (waiting_) {
        if (holds(*waiting_)) {
            emit((waiting_->kind == InputCommand::Kind::Await ? "await " : "expect ") + waiting_->target);
            waiting_ = nullptr;
        } else if (now >= giveUpAt_) {
            emit((waiting_->kind == InputCommand::Kind::Await ? "await " : "expect ") + waiting_->target +
                 " (not reached)");
            waiting_ = nullptr;
            failed_ = true;
        }
        return;
    }
    if (now < resumeAt_) return;
    if (!heldAxis_.empty()) {
        engine::Input::setAxis(heldAxis_, 0);
        emit("release " + heldAxis_);
        heldAxis_.clear();
    }
    if (fingerDown_) {
        engine::Input::touchUp(SCRIPT_FINGER_ID);
        emit("lift finger");
        fingerDown_ = false;
        // The lift must be seen for a frame; a press in the same frame would read as the same touch moving.
        return;
    }
    if (finished()) return;
    const InputCommand& c = script_.commands[next_++];
    switch (c.kind) {
    case InputCommand::Kind::Wait:
        resumeAt_ = now + c.seconds;
        return;
    case InputCommand::Kind::Await:
    case InputCommand::Kind::Expect:
        if (std::string argument; c.kind == InputCommand::Kind::Expect && !c.target.starts_with("scene:") &&
                                  !condition(c.target, argument)) {
            emit("expect " + c.target + " (no such condition)");
            failed_ = true;
            return;
        }
        waiting_ = &c;
        giveUpAt_ = now + c.seconds;
        return;
    case InputCommand::Kind::Hold:
        heldAxis_ = c.target;
        resumeAt_ = now + c.seconds;
        break;
    case InputCommand::Kind::Finger: {
        SimInput input(engine());
        const std::string line = runInputCommand(input, c);
        emit(line);
        if (line.ends_with("(not reached)")) {
            failed_ = true;
            return;
        }
        fingerDown_ = true;
        resumeAt_ = now + c.seconds;
        return;
    }
    case InputCommand::Kind::Do: {
        auto it = actions.find(c.target);
        const bool done = it != actions.end() && it->second && it->second(c.text);
        emit("do " + c.target + (c.text.empty() ? "" : " " + c.text) + (done ? "" : " (not done)"));
        if (!done) failed_ = true;
        return;
    }
    default:
        break;
    }
    SimInput input(engine());
    emit(runInputCommand(input, c));
}

} // namespace ui
