/*
 * Checks how parameter values turn into narrow (UTF-8) and wide (UTF-16) text, and how they own
 * the texts they hold. A table covers each value type in both forms, a second test covers the
 * length limit, and the last one covers assignment, copying and release.
 */
#include "source/sharedNetwork/CParamValue.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/ParamValueText.h"

#include <gtest/gtest.h>

#include <string>

TEST(ParamValueText, EachTypeHasItsTextForm)
{
    struct Case
    {
        const char* mWhat;
        CParamValue mValue;
        std::string mNarrow;
        std::u16string mWide;
    };
    // The lowest int is written as a subtraction because 2147483648 does not fit an int literal.
    // The split before "e" ends the hex escape, which would otherwise take the letter as another
    // digit.
    const Case cases[] = {
        {"none", CParamValue(), "", u""},
        {"unsigned", CParamValue::FromUnsigned(4294967295u), "4294967295", u"4294967295"},
        {"int", CParamValue::FromInt(-2147483647 - 1), "-2147483648", u"-2147483648"},
        {"float", CParamValue::FromFloat(2.5f), "2.500000", u"2.500000"},
        {"float rounds to six places", CParamValue::FromFloat(-0.1f), "-0.100000", u"-0.100000"},
        {"float large", CParamValue::FromFloat(1.0e10f), "10000000000.000000", u"10000000000.000000"},
        {"true", CParamValue::FromBool(true), "true", u"true"},
        {"false", CParamValue::FromBool(false), "false", u"false"},
        {"narrow", CParamValue(std::string_view("Gr\xC3\xBC\xC3\x9F" "e")), "Gr\xC3\xBC\xC3\x9F" "e", u"Gr\u00FC\u00DFe"},
        {"wide", CParamValue(std::u16string_view(u"\u65E5\u672C\U0001F600")), "\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x98\x80",
         u"\u65E5\u672C\U0001F600"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ParamValueToText(c.mValue), c.mNarrow) << c.mWhat;
        EXPECT_EQ(ParamValueToWideText(c.mValue), c.mWide) << c.mWhat;
    }
}

TEST(ParamValueText, LongTextsAreCutAtACharacterBoundary)
{
    // Two-byte characters after one ASCII letter: a cut at 5000 bytes would split one.
    std::string accented = "a";
    for (int i = 0; i < 6000; ++i)
        accented += "\xC3\xA9";
    const std::string cut = ParamValueToText(CParamValue(std::string_view(accented)));
    // 1 + 2 × 2499 = 4999 bytes; the next character would end at 5001.
    EXPECT_EQ(cut.size(), 4999u);
    // In wide text each of these characters is a single unit, so the limit of 5000 is reached
    // exactly.
    EXPECT_EQ(ParamValueToWideText(CParamValue(std::string_view(accented))).size(), 5000u);

    std::u16string pairs = u"a";
    for (int i = 0; i < 3000; ++i)
        pairs += u"\U0001F600";
    const std::u16string wideCut = ParamValueToWideText(CParamValue(std::u16string_view(pairs)));
    // Each emoji is a surrogate pair, so the cut falls after 1 + 2 × 2499 units rather than inside
    // a pair.
    EXPECT_EQ(wideCut.size(), 4999u);
    EXPECT_LE(ParamValueToText(CParamValue(std::u16string_view(pairs))).size(), 5000u);
}

TEST(ParamValueText, ValuesCopyDeeplyAndReleaseTheirTexts)
{
    CParamValue wide(std::u16string_view(u"keep"));
    const CParamValue& alias = wide;
    wide = alias; // to itself: unchanged
    EXPECT_EQ(wide.GetType(), CParamValue::Type::kWide);
    EXPECT_EQ(wide.GetWide(), u"keep");
    // The argument views the buffer being replaced, so the new text has to be copied before the
    // old one is released.
    wide.SetWide(wide.GetWide()); // from its own text
    EXPECT_EQ(wide.GetWide(), u"keep");

    CParamValue narrow(std::string_view("old text"));
    narrow = CParamValue::FromUnsigned(5);
    EXPECT_EQ(narrow.GetType(), CParamValue::Type::kUnsigned);
    // Changing the type drops the old text; nothing of "old text" may remain readable.
    EXPECT_TRUE(narrow.GetNarrow().empty());
    EXPECT_EQ(narrow.GetUnsigned(), 5u);
    // 5 would fit an int, but values are not converted between types.
    EXPECT_EQ(narrow.GetInt(), 0); // another type reads as 0

    CTextParamList params{CTextParam("a", CParamValue(std::string_view("x")))};
    CTextParamList copy = params;
    // Changing the original after the copy shows whether the two share a text: a shared one would
    // read "changed" below.
    params[0].GetValue().SetNarrow("changed");
    EXPECT_EQ(copy[0].GetValue().GetNarrow(), "x");
    DestroyTextParams(params);
    EXPECT_TRUE(params.empty());
}
