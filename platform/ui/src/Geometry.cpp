/*
 * Turns a text anchor into the share of free space before the text, 0, 0.5 or 1 from the left or
 * the top; right and lower anchors take the default.
 */
#include "ui/Geometry.h"

namespace ui {

float anchorX(TextAnchor a) {
    switch (a) {
    case TextAnchor::UpperLeft: case TextAnchor::MiddleLeft: case TextAnchor::LowerLeft: return 0.0f;
    case TextAnchor::UpperCenter: case TextAnchor::MiddleCenter: case TextAnchor::LowerCenter: return 0.5f;
    default: return 1.0f;
    }
}

float anchorYFromTop(TextAnchor a) {
    switch (a) {
    case TextAnchor::UpperLeft: case TextAnchor::UpperCenter: case TextAnchor::UpperRight: return 0.0f;
    case TextAnchor::MiddleLeft: case TextAnchor::MiddleCenter: case TextAnchor::MiddleRight: return 0.5f;
    default: return 1.0f;
    }
}

} // namespace ui
