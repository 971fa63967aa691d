/*
 * Checks the smooth curve between keys, then the text metrics, with widths worked from half a font
 * size for a narrow character.
 */
#include "ui/AnimationCurve.h"
#include "ui/TextMetrics.h"

#include <gtest/gtest.h>

using namespace ui;

TEST(AnimationCurve, SmoothStepBetweenKeysAndHeldOutside) {
    // The floating-text defaults: rise 0 -> 40 over 3 s, opacity 1 -> 0.
    auto rise = AnimationCurve::smooth({{0, 0}, {3, 40}});
    EXPECT_FLOAT_EQ(rise.evaluate(-1), 0);
    EXPECT_FLOAT_EQ(rise.evaluate(1.5f), 20);
    float s = 1.0f / 3.0f;
    // A third of the way the weight is 3/9 - 2/27 = 7/27, so about 10.37 rather than the linear
    // 13.33.
    EXPECT_NEAR(rise.evaluate(1), 40 * (3 * s * s - 2 * s * s * s), 1e-4);
    EXPECT_FLOAT_EQ(rise.evaluate(5), 40);
    EXPECT_FLOAT_EQ(rise.lastTime(), 3);
    // The later key comes first in the list, yet the fade still runs from 1 down to 0.
    auto fade = AnimationCurve::smooth({{3, 0}, {1, 1}});
    EXPECT_FLOAT_EQ(fade.evaluate(1), 1);
    EXPECT_FLOAT_EQ(fade.evaluate(2), 0.5f);
    EXPECT_FLOAT_EQ(AnimationCurve().evaluate(1), 0);
}

TEST(TextMetrics, WrapAtBlanksAndInsideLongWords) {
    // Font 10: narrow characters 5 wide.
    auto lines = text::wrap("aaaa bbbb cc", 10, 50);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "aaaa bbbb");
    EXPECT_EQ(lines[1], "cc");
    auto broken = text::wrap("abcdefghijkl", 10, 25);
    EXPECT_EQ(broken, (std::vector<std::string>{"abcde", "fghij", "kl"}));
    EXPECT_EQ(text::wrap("one\ntwo", 10), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(text::measure("one\nthree", 10), Vec2(25, 20));
    // Wide characters count a full font size.
    EXPECT_FLOAT_EQ(text::lineWidth("請選擇", 10), 30);
}

TEST(TextMetrics, BestFitPicksTheLargestSizeThatFits) {
    EXPECT_EQ(text::bestFitSize("abcd", {100, 30}, 10, 40), 30);   // 4 * 0.5 * 30 = 60 wide, 30 high
    // At size 10 the ten characters take 10 * 0.5 * 10 = 50, exactly the width; 11 would need 55.
    EXPECT_EQ(text::bestFitSize("abcdefghij", {50, 12}, 10, 40), 10);
    EXPECT_EQ(text::bestFitSize("x", {1, 1}, 10, 40), 10);          // nothing fits: the minimum
}
