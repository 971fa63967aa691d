/*
 * Queues touch, button and key events and turns them into input state that stays steady for a
 * frame. The feeding calls only append to the pending list; the first query of a frame, through
 * synced, ends the previous edges and applies what is waiting. Events fed after that query wait
 * for a later frame. Mouse position and axis values skip the queue and take effect at once.
 */
#include "engine/world/Input.h"

#include "engine/Engine.h"

#include <algorithm>
#include <map>
#include <set>

namespace engine {

namespace {

struct Event {
    enum Kind { TouchDown, TouchMove, TouchUp, TouchCancel, MouseDown, MouseUp, KeyDown, KeyUp } kind;
    int code = 0; // finger, button or key
    glm::vec2 position{0.0f};
    int tapCount = 1;
};

struct State {
    std::vector<Touch> touches;
    std::vector<Event> pending;
    // Held keys persist from press to release, while the down and up sets live for one synced
    // frame. The button sets work the same way.
    std::set<int> keysHeld, keysDown, keysUp;
    std::set<int> buttonsHeld, buttonsDown, buttonsUp;
    std::map<std::string, float, std::less<>> axes;
    glm::vec2 mouse{0.0f};
    bool multiTouch = true;
    std::uint64_t manualFrame = 0;
    // Starts at the largest value so that the first query syncs even at frame 0.
    std::uint64_t syncedFrame = ~std::uint64_t{0};
    const Engine* syncedEngine = nullptr;
};

State& state() {
    static State s;
    return s;
}

// Also reports the engine, because two engines can be at the same frame count and a switch between
// them must count as a new frame.
std::uint64_t currentFrame(const Engine*& engine) {
    engine = Engine::currentOrNull();
    return engine ? engine->frameCount() : state().manualFrame;
}

Touch* findTouch(State& s, int finger) {
    for (auto& t : s.touches)
        if (t.fingerId == finger) return &t;
    return nullptr;
}

long keyOf(const Event& e) {
    // Relies on the order of the Kind values. Finger 1, button 1 and key 1 become 1, 100001 and
    // 200001, so codes have to stay below 100000 to keep the families apart.
    long family = e.kind <= Event::TouchCancel ? 0 : e.kind <= Event::MouseUp ? 1 : 2;
    return family * 100000L + e.code;
}

void apply(State& s, const Event& e) {
    switch (e.kind) {
    case Event::TouchDown: {
        if (!s.multiTouch && !s.touches.empty() && !findTouch(s, e.code)) return;
        // A second down for a finger already on the screen is treated as a move, so a finger never
        // appears twice in the list.
        if (Touch* t = findTouch(s, e.code)) {
            t->deltaPosition = e.position - t->position;
            t->position = e.position;
            t->phase = TouchPhase::Moved;
            return;
        }
        s.touches.push_back({e.code, e.position, glm::vec2(0.0f), TouchPhase::Began, e.tapCount});
        break;
    }
    case Event::TouchMove:
        if (Touch* t = findTouch(s, e.code)) {
            // Adds up over the moves of one frame: x going from 10 to 14 and then 19 gives a delta
            // of 9. A touch that began this frame keeps its Began phase so that queries do not
            // miss it.
            t->deltaPosition += e.position - t->position;
            t->position = e.position;
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        }
        break;
    case Event::TouchUp:
    case Event::TouchCancel:
        // The touch stays in the list for this frame so its end can be seen; the next sync removes
        // it.
        if (Touch* t = findTouch(s, e.code)) t->phase = e.kind == Event::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
        break;
    case Event::MouseDown:
        // Repeated downs for a held button add no new edge, and likewise a release without a press
        // is ignored below. Keys follow the same rule.
        if (s.buttonsHeld.insert(e.code).second) s.buttonsDown.insert(e.code);
        break;
    case Event::MouseUp:
        if (s.buttonsHeld.erase(e.code)) s.buttonsUp.insert(e.code);
        break;
    case Event::KeyDown:
        if (s.keysHeld.insert(e.code).second) s.keysDown.insert(e.code);
        break;
    case Event::KeyUp:
        if (s.keysHeld.erase(e.code)) s.keysUp.insert(e.code);
        break;
    }
}

// Brings the state to the current frame: last frame's edges end, pending events apply.
State& synced() {
    State& s = state();
    const Engine* engine = nullptr;
    std::uint64_t frame = currentFrame(engine);
    // Later queries in the same frame return here, so they all see the same edges and touches.
    if (frame == s.syncedFrame && engine == s.syncedEngine) return s;
    s.syncedFrame = frame;
    s.syncedEngine = engine;
    s.touches.erase(std::remove_if(s.touches.begin(), s.touches.end(),
                                   [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }),
                    s.touches.end());
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.0f);
    }
    s.keysDown.clear();
    s.keysUp.clear();
    s.buttonsDown.clear();
    s.buttonsUp.clear();
    std::vector<Event> later;
    std::set<long> edged, deferred; // an edge this frame; events held back, in order, for a later frame
    for (const Event& e : s.pending) {
        long key = keyOf(e);
        bool edge = e.kind != Event::TouchMove;
        // A finger, button or key gets at most one edge per frame. Once one of its events is held
        // back, the later ones wait too, moves included, or they would overtake it. Down, up, down
        // fed together show up over three synced frames.
        if (deferred.count(key) || (edge && edged.count(key))) {
            later.push_back(e);
            deferred.insert(key);
            continue;
        }
        apply(s, e);
        if (edge) edged.insert(key);
    }
    s.pending = std::move(later);
    return s;
}

// Everything runs on the main thread, as the rest of the engine.
void push(Event e) { state().pending.push_back(e); }

} // namespace

int Input::touchCount() { return static_cast<int>(synced().touches.size()); }

// An index out of range gives a default Touch instead of failing.
Touch Input::getTouch(int index) {
    const auto& t = synced().touches;
    return index >= 0 && index < static_cast<int>(t.size()) ? t[index] : Touch{};
}

std::vector<Touch> Input::touches() { return synced().touches; }

bool Input::multiTouchEnabled() { return state().multiTouch; }
void Input::setMultiTouchEnabled(bool on) { state().multiTouch = on; }

glm::vec3 Input::mousePosition() {
    glm::vec2 m = synced().mouse;
    return {m.x, m.y, 0.0f};
}

bool Input::getMouseButton(int button) { return synced().buttonsHeld.count(button) > 0; }
bool Input::getMouseButtonDown(int button) { return synced().buttonsDown.count(button) > 0; }
bool Input::getMouseButtonUp(int button) { return synced().buttonsUp.count(button) > 0; }

bool Input::getKey(KeyCode key) { return synced().keysHeld.count(static_cast<int>(key)) > 0; }
bool Input::getKeyDown(KeyCode key) { return synced().keysDown.count(static_cast<int>(key)) > 0; }
bool Input::getKeyUp(KeyCode key) { return synced().keysUp.count(static_cast<int>(key)) > 0; }
bool Input::anyKey() {
    State& s = synced();
    return !s.keysHeld.empty() || !s.buttonsHeld.empty();
}

float Input::getAxis(std::string_view name) {
    const auto& axes = state().axes;
    auto it = axes.find(name);
    return it == axes.end() ? 0.0f : it->second;
}

void Input::touchDown(int fingerId, glm::vec2 position, int tapCount) {
    push({Event::TouchDown, fingerId, position, std::max(1, tapCount)});
}
void Input::touchMove(int fingerId, glm::vec2 position) { push({Event::TouchMove, fingerId, position}); }
void Input::touchUp(int fingerId) { push({Event::TouchUp, fingerId}); }
void Input::touchCancel(int fingerId) { push({Event::TouchCancel, fingerId}); }
void Input::setMousePosition(glm::vec2 position) { state().mouse = position; }
void Input::mouseDown(int button) { push({Event::MouseDown, button}); }
void Input::mouseUp(int button) { push({Event::MouseUp, button}); }
void Input::keyDown(KeyCode key) { push({Event::KeyDown, static_cast<int>(key)}); }
void Input::keyUp(KeyCode key) { push({Event::KeyUp, static_cast<int>(key)}); }
// Both events are queued together, yet the deferral in synced shows the press in one frame and the
// release in the next one that is queried.
void Input::pressKey(KeyCode key) {
    keyDown(key);
    keyUp(key);
}
void Input::setAxis(std::string_view name, float value) { state().axes[std::string(name)] = std::clamp(value, -1.0f, 1.0f); }

// Counts as a new frame for the queries only while no engine is current.
void Input::nextFrame() { ++state().manualFrame; }

void Input::reset() {
    State& s = state();
    bool multi = true;
    // The manual counter survives the reset so that frame numbers do not run backwards. The fresh
    // state also forgets the last synced frame, which makes the next query sync again.
    std::uint64_t manual = s.manualFrame;
    s = State{};
    s.multiTouch = multi;
    s.manualFrame = manual;
}

} // namespace engine
