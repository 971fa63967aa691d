#pragma once

#include <string>

namespace engine {
class Engine;
class GameObject;
}

namespace ui {

// A text picture of what the player sees: every visible toolkit root and canvas with the labels, texts,
// buttons, inputs, toggles, lists and sliders on it and their state. Hidden objects, clipped and faded
// widgets are left out; a screen whose event camera is off is marked "[no input]".
std::string dumpUi(engine::Engine& engine);
std::string dumpUi(engine::GameObject& root);

} // namespace ui
