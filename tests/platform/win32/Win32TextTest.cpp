/*
 * Checks the conversions between UTF-8 and UTF-16 in both directions, first with well-formed text
 * and then with malformed input. Bad input neither fails nor shortens the result: U+FFFD stands in
 * its place and the good characters around it survive.
 */
#include "platform/win32/Win32Text.h"

#include <gtest/gtest.h>

#include <string>

using namespace win32;

TEST(Win32TextTest, WellFormedTextRoundTrips)
{
    // One, two, three and four bytes a character; the last is a surrogate pair in UTF-16.
    const std::string utf8 = "A\xC3\xA9\xE6\x9D\xB1\xF0\x9F\x98\x80";
    const std::u16string utf16 = u"A\u00e9\u6771\U0001F600";
    EXPECT_EQ(Utf8ToUtf16(utf8), utf16);
    EXPECT_EQ(Utf16ToUtf8(utf16), utf8);
    EXPECT_EQ(Utf8ToUtf16(""), u"");
}

TEST(Win32TextTest, EachBadByteBecomesOneReplacement)
{
    struct Case
    {
        const char* mWhat;
        std::string mUtf8;
        std::u16string mUtf16;
    };
    // Replacements are counted by byte, not by sequence: E6 9D at the end gives two, and the four
    // bytes of F4 90 80 80 give four.
    const Case cases[] = {
        {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
        {"sequence cut by the end", "a\xE6\x9D", u"a\uFFFD\uFFFD"},
        {"sequence cut by an ASCII byte", "\xE6" "z", u"\uFFFDz"},
        {"overlong NUL", std::string("a\xC0\x80z"), u"a\uFFFD\uFFFDz"},
        {"overlong slash", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"no such lead byte", "\xFF", u"\uFFFD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToUtf16(c.mUtf8), c.mUtf16) << c.mWhat;
}

TEST(Win32TextTest, LoneSurrogatesBecomeReplacements)
{
    // The literal is split because b is a hex digit and would be read as part of the escape before
    // it.
    EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', char16_t(0xD800), u'b'}), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xDC00), char16_t(0xD800)}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}
