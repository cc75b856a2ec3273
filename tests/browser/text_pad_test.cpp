// PadText builds the 17-character document key; ReplaceChar turns a decimal comma into a point.
#include "browser/text_pad.h"

#include <gtest/gtest.h>

namespace {

using browser::PadText;
using browser::ReplaceChar;

// PadText sets the length by the width alone. Only a capital 'A' puts the fill before the text and
// only a capital 'D' puts it after; with another direction a short text stays short. The cut does
// not depend on the direction and keeps the left part, so 123456789012345678 at width 17 loses its
// final 8.
TEST(PadText, FillsOrCutsToWidth) {
    const struct {
        const char* name;
        QChar fill;
        QChar direction;
        QString text;
        int width;
        QString result;
    } cases[] = {
        {"five digits get twelve zeros", u'0', u'A', "12345", 17, "00000000000012345"},
        {"exactly the width is unchanged", u'0', u'A', "12345678901234567", 17, "12345678901234567"},
        {"one more is cut", u'0', u'A', "123456789012345678", 17, "12345678901234567"},
        {"empty gives all fill", u'0', u'A', "", 17, "00000000000000000"},
        {"D fills after", u'*', u'D', "ab", 5, "ab***"},
        {"D cuts too", u'*', u'D', "abcdef", 3, "abc"},
        {"lower-case a fills nothing", u'0', u'a', "123", 17, "123"},
        {"lower-case d fills nothing", u'0', u'd', "123", 17, "123"},
        {"other direction fills nothing", u'0', u'X', "123", 17, "123"},
        {"other direction still cuts", u'0', u'X', "123456", 4, "1234"},
        {"width one", u'0', u'A', "", 1, "0"},
        {"width zero gives nothing", u'0', u'A', "123", 0, ""},
        {"blank fill keeps the text's blanks", u' ', u'A', " 1", 4, "   1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are turned into std::string so that a mismatch prints as readable text.
        EXPECT_EQ(PadText(c.fill, c.direction, c.text, c.width).toStdString(), c.result.toStdString());
    }
}

// Only a find text of exactly one character matches; an empty or a longer one leaves the text as
// it was. The replacement may have any length, none included. Points already there are kept, so
// 1.234,50 becomes 1.234.50, with two points.
TEST(ReplaceChar, ReplacesEveryOccurrence) {
    const struct {
        const char* name;
        QString text;
        QString find;
        QString replacement;
        QString result;
    } cases[] = {
        {"decimal comma", "150,50", ",", ".", "150.50"},
        {"thousands points and decimal comma", "1.234,50", ",", ".", "1.234.50"},
        {"every occurrence", "1,2,,3", ",", ".", "1.2..3"},
        {"nothing to replace", "150.50", ",", ".", "150.50"},
        {"blanks are kept", " 1 , 5 ", ",", ".", " 1 . 5 "},
        {"empty text", "", ",", ".", ""},
        {"case matters", "aA", "a", "b", "bA"},
        {"longer replacement", "a,b", ",", "--", "a--b"},
        {"empty replacement removes", "a,b", ",", "", "ab"},
        {"empty find matches nothing", "a,b", "", ".", "a,b"},
        {"find of two characters matches nothing", "a,.b", ",.", "x", "a,.b"},
    };
    for (const auto& c : cases) {
        // The loop reuses the same assertion for each row, so the trace is what tells which row
        // failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReplaceChar(c.text, c.find, c.replacement).toStdString(), c.result.toStdString());
    }
}

}  // namespace
