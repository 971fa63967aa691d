#pragma once

#include "ui/RichTextTools.h"

namespace game {

// One of the nine anchor points of a widget rectangle.
struct RectAnchor {
    VerticalAlign verticalAlign = VerticalAlign::Top;
    HorizontalAlign horizontalAlign = HorizontalAlign::Left;

    constexpr RectAnchor(VerticalAlign newVerticalAlign, HorizontalAlign newHorizontalAlign)
        : verticalAlign(newVerticalAlign), horizontalAlign(newHorizontalAlign) {}
    friend constexpr bool operator==(const RectAnchor&, const RectAnchor&) = default;
};

} // namespace game
