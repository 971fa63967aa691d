/*
 * Checks ZELUtil's text helpers: which characters are allowed, cutting text into pieces and
 * wrapping it to a width. The helpers are static and are called without setting up an engine.
 * Tables of input and expected result drive several tests, so a new case there is one more row.
 * The wrap tests pass the language in the call, except the last, which goes through the shared
 * Localization object and has to put its language back.
 */
#include "core/ZELUtil.h"
#include "l10n/Localization.h"

#include <gtest/gtest.h>

#include <numeric>

using game::ZELUtil;

namespace {

// Empty text is refused, as are control characters, the non-ASCII letter, both slashes and the
// bar; digits, blanks and the punctuation in the long row pass.
TEST(AllowedText, OnlyListedCharacters) {
    struct Case {
        const char* text;
        bool allowed;
    };
    for (const Case& c : {Case{"", false}, Case{"Hello World", true}, Case{"line\nbreak", false},
                          Case{"tab\there", false}, Case{"caf\xC3\xA9", false},
                          Case{"!@#$%^&*()_-=+~:;.,?'{}[]<>\" 09", true}, Case{"a/b", false},
                          Case{"a\\b", false}, Case{"a|b", false}}) {
        EXPECT_EQ(ZELUtil::isAllowedText(c.text), c.allowed) << c.text;
    }
}

TEST(SplitText, PiecesOfTheLengthJoinToTheText) {
    const std::string text = "abcdefghijklmnopqrstuvwxy"; // 25
    // 25 characters cut at 10 give 10 + 10 + 5: the remainder becomes a short last piece.
    const auto pieces = ZELUtil::splitText(text, 10);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].size(), 10u);
    EXPECT_EQ(pieces[1].size(), 10u);
    EXPECT_EQ(pieces[2], "uvwxy");
    EXPECT_EQ(std::accumulate(pieces.begin(), pieces.end(), std::string()), text);

    EXPECT_EQ(ZELUtil::splitText(text, 25), std::vector<std::string>{text});
    EXPECT_EQ(ZELUtil::splitText(text, 99), std::vector<std::string>{text});
    // Empty text gives one empty piece, whereas a length below 1 gives no pieces.
    EXPECT_EQ(ZELUtil::splitText("", 3), std::vector<std::string>{""});
    EXPECT_EQ(ZELUtil::splitText(text, 1).size(), 25u);
}

TEST(SplitText, BreakAtBlankKeepsTheBlankInFront) {
    // The first 7 characters are "abcd ef", so the cut moves back to the blank after "abcd" and
    // that blank opens the next piece. The pieces therefore still join to the text.
    EXPECT_EQ(ZELUtil::splitText("abcd efgh ijkl", 7, true),
              (std::vector<std::string>{"abcd", " efgh", " ijkl"}));
    // No blank to move back to: cut at the length.
    EXPECT_EQ(ZELUtil::splitText("abcdefghij", 4, true), (std::vector<std::string>{"abcd", "efgh", "ij"}));
}

TEST(SplitText, CountsCharactersNotBytes) {
    // Four two-byte letters: a piece never ends inside a character.
    EXPECT_EQ(ZELUtil::splitText("\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", 2),
              (std::vector<std::string>{"\xC3\xA4\xC3\xB6", "\xC3\xBC\xC3\x9F"}));
}

// A length of 0 could never advance through the text, so the answer is an empty list.
TEST(SplitText, LengthBelowOneIsRefusedNotLooped) {
    EXPECT_TRUE(ZELUtil::splitText("some text", 0).empty());
    EXPECT_TRUE(ZELUtil::splitText("some text", -5, true).empty());
}

TEST(WrapText, GreedyWordWrap) {
    struct Case {
        const char* text;
        int width;
        const char* wrapped;
    };
    for (const Case& c : {
             // "one two" is exactly 7 wide and still fits; the last line ends with a line feed as
             // well.
             Case{"one two three", 7, "one two\nthree\n"},
             Case{"abcdefghij", 4, "abcd\nefgh\nij\n"},    // a word longer than the width is cut
             Case{"short", 45, "short\n"},
             Case{"a\n\nb", 5, "a\n\nb\n"},                // an empty line stays a line feed
             Case{"one   two", 5, "one\ntwo\n"},           // the blanks at the break are dropped
             Case{"ab cd", 0, "ab cd"},                    // no width: unchanged
         }) {
        EXPECT_EQ(ZELUtil::wrapText(c.text, c.width, "EN"), c.wrapped) << c.text << " @" << c.width;
    }
}

std::string repeatUtf8(const std::string& ch, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += ch;
    return s;
}

TEST(WrapText, BlanklessLanguagesBreakAnywhere) {
    const std::string kana = "\xE3\x81\x82"; // one Japanese character, three bytes
    const std::string text = repeatUtf8(kana, 30);
    const std::string wrapped = ZELUtil::wrapText(text, 45, "JA");
    // Blanks put between the characters count towards the width: 23 characters and 22 blanks make
    // 45, while 24 would need 47. The blanks are gone from the result.
    EXPECT_EQ(wrapped, repeatUtf8(kana, 23) + "\n" + repeatUtf8(kana, 7) + "\n");

    // The text's own blanks go too.
    EXPECT_EQ(ZELUtil::wrapText(kana + " " + kana, 45, "JA"), kana + kana + "\n");
    for (const char* lang : {"KO", "ZH", "ZA"})
        EXPECT_EQ(ZELUtil::wrapText("ab cd", 45, lang), "abcd\n") << lang;
    // Width below 1 gives the text back as it was, without the inserted blanks.
    EXPECT_EQ(ZELUtil::wrapText(text, 0, "JA"), text);
}

TEST(WrapText, FollowsTheCurrentLanguage) {
    auto& l10n = l10n::Localization::shared();
    l10n.loadFolder("content/l10n");
    const std::string before = l10n.language();
    ASSERT_TRUE(l10n.setLanguage("ZH"));
    // Without a language argument the current one decides: ZH drops the blank, EN keeps it.
    EXPECT_EQ(ZELUtil::wrapText("ab cd", 45), "abcd\n");
    ASSERT_TRUE(l10n.setLanguage("EN"));
    EXPECT_EQ(ZELUtil::wrapText("ab cd", 45), "ab cd\n");
    if (!before.empty())
        l10n.setLanguage(before);
}

} // namespace
