#pragma once

#include "quests/Tutorial.h"

#include <functional>
#include <string>
#include <string_view>

namespace ui {
class RectTransform;
}

namespace game {

// Finding the widgets of tutorial steps and showing a step on them.
namespace tutorial_steps {

// The active scene object of that name; for "HealthBar" and "EnergyBar" the first image in their "Fill Area".
ui::RectTransform* findWidget(std::string_view name);
// The rectangle of the first active grid slot whose cell holds an item whose object name begins with the name.
ui::RectTransform* getInventoryItem(std::string_view itemName);

// Shows a step on a scene object; false (nothing shown) when the object is missing. With `ownButton` the
// object's own button answers it.
bool showWidget(std::string_view widget, std::string key, TutorialAnchor anchor, bool tapAnywhere,
                std::function<void()> onClick, bool ownButton, int fontSize);
// Shows a step on the grid slot of an item, answered by its cell's button; false when no slot holds it.
bool showSlot(std::string_view itemName, std::string key, TutorialAnchor anchor, bool tapAnywhere,
              std::function<void()> onClick, int fontSize);

// On the utility service: after `seconds` of game time (0: the next frame).
void later(float seconds, std::function<void()> fn);

} // namespace tutorial_steps
} // namespace game
