/*
 * Pins how colour codes in brackets are stripped or split into coloured runs, and which hex
 * strings Color accepts.
 */
#include "ui/Markup.h"

#include <gtest/gtest.h>

using namespace ui;

TEST(Markup, StripRemovesOnlyColourCodesAndEndMarks) {
    struct Case {
        const char* in;
        const char* visible;
    } cases[] = {
        {"[FF0000]red[-] plain", "red plain"},
        {"[08A0FF][12+][-][75EB00]Rook[-] [[FF3366]Owls[-]]", "[12+]Rook [Owls]"},
        {"[zzzzzz]x", "[zzzzzz]x"},
        {"[12 4-6]x", "[12 4-6]x"},
        {"Level [", "Level ["},
        {"[-]", ""},
        {"[ff00aa]lower", "lower"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(markup::strip(c.in), c.visible) << c.in;
}

TEST(Markup, RunsFollowTheColourStack) {
    Color red = *Color::fromHex("FF0000"), green = *Color::fromHex("00FF00"), white = Color::white();
    // After c the stack is empty again, so d takes the base colour; the spare mark then pops
    // nothing and e joins d in one run, which makes four runs rather than five.
    auto r = markup::runs("[FF0000]a[00FF00]b[-]c[-]d[-]e");
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0], (markup::Run{"a", red}));
    EXPECT_EQ(r[1], (markup::Run{"b", green}));
    EXPECT_EQ(r[2], (markup::Run{"c", red}));
    // An extra "[-]" beyond the codes opened keeps the base colour.
    EXPECT_EQ(r[3], (markup::Run{"de", white}));
}

TEST(Color, HexRoundTripAndRejects) {
    auto c = Color::fromHex("75EB00");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->toHex(), "75EB00");
    EXPECT_FLOAT_EQ(c->a, 1.0f);
    // Eight digits carry alpha in the last pair: 80 is 128 of 255.
    EXPECT_FLOAT_EQ(Color::fromHex("00000080")->a, 128.0f / 255.0f);
    for (const char* bad : {"", "12345", "GG0000", "1234567", "#FFFFFF"}) EXPECT_FALSE(Color::fromHex(bad)) << bad;
}
