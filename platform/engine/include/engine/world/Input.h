#pragma once

#include <glm/glm.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};      // pixels, origin bottom left
    glm::vec2 deltaPosition{0.0f}; // since the previous frame
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

// Key codes as the game compares them (Escape is 27; letters are their lower-case character).
enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = 48,
    A = 97,
    Z = 122,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
    Menu = 319,
    Mouse0 = 323,
    Mouse1 = 324,
    Mouse2 = 325,
};

// The player's touches, pointer, keys and axes. Tests and the client's input script inject events; they show
// from the next frame of the current engine, each edge (a touch beginning or ending, a key going down or up)
// for exactly one frame. Events for the same finger or key within one frame spread over successive frames.
class Input {
public:
    // ---- reading
    static int touchCount();
    static Touch getTouch(int index); // a default Touch when out of range
    static std::vector<Touch> touches();
    static bool multiTouchEnabled();
    static void setMultiTouchEnabled(bool on);
    static bool touchSupported() { return true; }

    static glm::vec3 mousePosition();
    static bool getMouseButton(int button);
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);

    static bool getKey(KeyCode key);
    static bool getKeyDown(KeyCode key);
    static bool getKeyUp(KeyCode key);
    static bool anyKey();

    // Named axes ("Horizontal", "Vertical"); 0 for an axis never set.
    static float getAxis(std::string_view name);
    static float getAxisRaw(std::string_view name) { return getAxis(name); }

    // ---- injecting
    static void touchDown(int fingerId, glm::vec2 position, int tapCount = 1);
    static void touchMove(int fingerId, glm::vec2 position);
    static void touchUp(int fingerId);
    static void touchCancel(int fingerId);
    static void setMousePosition(glm::vec2 position);
    static void mouseDown(int button);
    static void mouseUp(int button);
    static void keyDown(KeyCode key);
    static void keyUp(KeyCode key);
    // Down now, up one frame later.
    static void pressKey(KeyCode key);
    static void setAxis(std::string_view name, float value);

    // Without an engine, frames are counted by hand.
    static void nextFrame();
    // Forgets every touch, key, axis and pending event.
    static void reset();
};

} // namespace engine
