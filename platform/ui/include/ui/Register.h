#pragma once

namespace ui {

// Registers every widget class under its name ("UILabel", "Button", ...) for templates and scene files.
// Safe to call more than once.
void registerComponentTypes();

} // namespace ui
