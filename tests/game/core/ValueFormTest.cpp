/*
 * Checks how numbers are kept as padded text: a filler character follows each character of the
 * number and is stripped again on reading. The ValueForm tests fix the filler to 'k' so that the
 * padded text is predictable. The last test covers the plain conversion between numbers and text
 * and needs no filler.
 */
#include "core/PaddedValue.h"
#include "core/ZELUtil.h"

#include <gtest/gtest.h>

using game::ZELUtil;

namespace {

class ValueForm : public ::testing::Test {
protected:
    void SetUp() override { ZELUtil::forceFiller('k'); }
    // The forced filler is static, so it is lifted here to keep it out of later tests.
    void TearDown() override { ZELUtil::forceFiller(std::nullopt); }
};

TEST_F(ValueForm, PadsEveryCharacterAndReadsBack) {
    struct Case {
        const char* plain;
        const char* padded;
    };
    for (const Case& c : {Case{"250", "2k5k0k"}, Case{"-3", "-k3k"}, Case{"", ""},
                          Case{"1.677722E+07", "1k.k6k7k7k7k2k2kEk+k0k7k"}}) {
        EXPECT_EQ(ZELUtil::padValue(c.plain), c.padded) << c.plain;
        // Empty text is left out because it reads back as "0", not as itself.
        if (*c.plain) {
            EXPECT_EQ(ZELUtil::unpadValue(std::string(c.padded)), c.plain) << c.padded;
        }
    }
}

TEST_F(ValueForm, MissingEmptyAndFillerOnlyReadAsZero) {
    EXPECT_EQ(ZELUtil::unpadValue(std::nullopt), "0");
    EXPECT_EQ(ZELUtil::unpadValue(std::string()), "0");
    EXPECT_EQ(ZELUtil::unpadValue(std::string("k")), "0");
    // Both the current filler and 'x' are stripped, which leaves nothing, and nothing reads as
    // "0".
    EXPECT_EQ(ZELUtil::unpadValue(std::string("kxk")), "0");
}

// Text without filler has nothing to strip, so fields can start from a plain literal.
TEST_F(ValueForm, PlainInitialTextPassesThrough) {
    EXPECT_EQ(ZELUtil::unpadValue(std::string("1")), "1");
    EXPECT_EQ(game::PaddedInt("1").get(), 1);
    EXPECT_EQ(game::PaddedInt().get(), 0);
}

TEST_F(ValueForm, XIsRemovedWhateverTheFiller) {
    EXPECT_EQ(ZELUtil::unpadValue(std::string("2x5k0k")), "250");
    ZELUtil::forceFiller('x');
    EXPECT_EQ(ZELUtil::padValue("250"), "2x5x0x");
    EXPECT_EQ(ZELUtil::unpadValue(ZELUtil::padValue("250")), "250");
    game::PaddedInt v;
    v.set(-250);
    EXPECT_EQ(v.get(), -250);
}

TEST_F(ValueForm, FillerIsDrawnOnceFromThePool) {
    // Lifts the 'k' from SetUp, so that the filler really is drawn.
    ZELUtil::forceFiller(std::nullopt);
    const std::string first = ZELUtil::getFillerChar();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(ZELUtil::fillerPool.find(first[0]), std::string::npos);
    // It must stay the same for the run: text padded with one letter would not be stripped clean
    // under another.
    EXPECT_EQ(ZELUtil::getFillerChar(), first);
    EXPECT_EQ(ZELUtil::fillerPool.size(), 39u);
    // Lower-case letters cannot clash with digits, signs, the point or the capital E of an
    // exponent.
    for (char c : ZELUtil::fillerPool)
        EXPECT_TRUE(c >= 'a' && c <= 'z');
}

TEST_F(ValueForm, TypedFieldsHoldNoPlainNumber) {
    game::PaddedInt money;
    money.set(12345);
    EXPECT_EQ(money.stored(), "1k2k3k4k5k");
    EXPECT_EQ(money.get(), 12345);

    game::PaddedFloat damage;
    // The float nearest to 16777217 is 16777216; seven digits turn that into 1.677722E+07, which
    // reads back as 16777220.
    damage.set(16777217.0f); // rounded to 7 significant digits on every store
    EXPECT_EQ(ZELUtil::unpadValue(damage.stored()), "1.677722E+07");
    EXPECT_EQ(damage.get(), 16777220.0f);
    damage.set(2.5f);
    EXPECT_EQ(damage.get(), 2.5f);

    game::PaddedDouble condition;
    condition.set(0.1);
    EXPECT_EQ(condition.get(), 0.1);
    condition.set(123456789012.5);
    EXPECT_EQ(condition.get(), 123456789012.5);
}

TEST(NumberText, GeneralFormatWithFixedPrecision) {
    EXPECT_EQ(game::numberText(15000000.0f), "1.5E+07");
    EXPECT_EQ(game::numberText(1234567.0f), "1234567");
    EXPECT_EQ(game::numberText(0.5f), "0.5");
    EXPECT_EQ(game::numberText(0.00001f), "1E-05");
    EXPECT_EQ(game::numberText(-3), "-3");
    EXPECT_EQ(game::numberText(1e20), "1E+20");
    EXPECT_EQ(game::numberText(0.1), "0.1");
    // The whole text must be a number: a fraction, a trailing letter or empty text is refused.
    EXPECT_FALSE(game::parseIntText("1.5"));
    EXPECT_FALSE(game::parseIntText("12a"));
    EXPECT_FALSE(game::parseFloatText(""));
}

} // namespace
