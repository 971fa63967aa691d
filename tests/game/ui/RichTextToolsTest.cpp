/*
 * Checks the conversion of bracket colour codes into colour tags, first as a whole through a table
 * of inputs and expected outputs, then through the helpers that recognise, count and replace
 * codes. The table pins down odd results as well as plain ones, so a change in how unclosed or
 * malformed codes are treated shows up as a failed row.
 */
#include "ui/RichTextTools.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using game::RichTextTools;

namespace {

struct Case {
    const char* input;
    const char* expected;
};

class ToRichText : public ::testing::TestWithParam<Case> {};

TEST_P(ToRichText, ConvertsBracketCodesToColourTags) {
    EXPECT_EQ(RichTextTools::toRichText(GetParam().input), GetParam().expected);
}

// How an unclosed colour ends depends on whether a [-] follows. In "[FF0000]a[00FF00]b[-]" the
// second colour nests in the first, and the missing end tag is added at the end. In
// "[FF0000]red[00FF00]green" there is no [-], so the first colour is closed where the second
// begins. A [-] with nothing to close simply disappears.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToRichText,
    ::testing::Values(
        Case{"", ""},
        Case{"plain text", "plain text"},
        Case{"[-]", ""},
        Case{"[FFCC33]Sword[-]", "<color=#FFCC33>Sword</color>"},
        Case{"[FF0000]red[-] plain", "<color=#FF0000>red</color> plain"},
        Case{"[FF0000]a[00FF00]b[-]c[-]", "<color=#FF0000>a<color=#00FF00>b</color>c</color>"},
        Case{"[FF0000]a[00FF00]b[-]", "<color=#FF0000>a<color=#00FF00>b</color></color>"},
        Case{"[FF0000]red[00FF00]green", "<color=#FF0000>red</color><color=#00FF00>green</color>"},
        Case{"[zzzzzz]x", "[zzzzzz]x"},
        // Only letters G to Z are rejected: blanks and punctuation pass.
        Case{"[12 4-6]x", "<color=#12 4-6>x</color>"},
        Case{"[FF0000]x[zzzzzz]y", "<color=#FF0000>x</color>[zzzzzz]y"},
        Case{"Level [", "Level ["},
        Case{"x[AB", "x[AB"},
        // A bracket that does not start a code stops the conversion of its piece.
        Case{"[nothex]a[-]", "[nothex]a"},
        // The message-log line shape.
        Case{"[99CCFF][Private][-] [FFCC33]Ann:[-] Hi[-]",
             "<color=#99CCFF>[Private]</color> <color=#FFCC33>Ann:</color> Hi"}));

TEST(RichTextTools, AbsentTextGivesEmpty) {
    EXPECT_EQ(RichTextTools::toRichText(std::nullopt), "");
}

TEST(RichTextTools, HelpersCountAndCheckCodes) {
    EXPECT_TRUE(RichTextTools::isColourCode("00ff00"));
    EXPECT_TRUE(RichTextTools::isColourCode("12 4-6"));
    EXPECT_FALSE(RichTextTools::isColourCode("00FF0G"));
    EXPECT_FALSE(RichTextTools::isColourCode("00FF0"));
    EXPECT_FALSE(RichTextTools::isColourCode("00FF000"));

    EXPECT_EQ(RichTextTools::countCodes("no codes"), 0);
    // "[zzzzzz]" has the right length but is no colour, so two of the three are counted.
    EXPECT_EQ(RichTextTools::countCodes("[FF0000]a[zzzzzz]b[00FF00]c"), 2);
    // This step writes opening tags only; the end tags seen in the table above are not its work.
    EXPECT_EQ(RichTextTools::convertCodes("[FF0000][00FF00]ab"), "<color=#FF0000><color=#00FF00>ab");
    EXPECT_EQ(RichTextTools::convertCodes("a[FF0000]b"), "a<color=#FF0000>b");

    EXPECT_TRUE(RichTextTools::isValidIndex("abc", 2));
    EXPECT_FALSE(RichTextTools::isValidIndex("abc", 3));
    EXPECT_FALSE(RichTextTools::isValidIndex("abc", -1));
    EXPECT_FALSE(RichTextTools::isValidIndex(std::nullopt, 0));
}

} // namespace
