/*
 * Checks where text may be wrapped: which characters may not start or end a line, whether a break
 * is allowed before a position, and where the next line starts once break spaces are skipped. One
 * table of ASCII cases drives both the narrow and the 16-bit functions by widening each text.
 * Where the two differ on purpose, the table holds an answer for each.
 */
#include "corvalib/Graphics/WLineBreak.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace
{
TEST(WLineBreak, ClassesHoldExactlyTheirCharacters)
{
    int noStart = 0;
    int noEnd = 0;
    // The sweep counts each class over all 16-bit codes and one beyond, so an added or dropped
    // character changes a total. The samples below name individual members; 0x22 belongs to both
    // classes.
    for (uint32_t code = 0; code <= 0x10000; ++code)
    {
        noStart += IsNoLineStartChar(code) ? 1 : 0;
        noEnd += IsNoLineEndChar(code) ? 1 : 0;
    }
    EXPECT_EQ(noStart, 80);
    EXPECT_EQ(noEnd, 26);
    for (const uint32_t code : {0x21u, 0x22u, 0xB0u, 0x2026u, 0x3002u, 0x3041u, 0x30FCu, 0xFF01u, 0xFFE0u})
        EXPECT_TRUE(IsNoLineStartChar(code)) << std::hex << code;
    for (const uint32_t code : {0x22u, 0x24u, 0x28u, 0x5Cu, 0x2018u, 0x300Cu, 0xFF08u, 0xFFE6u})
        EXPECT_TRUE(IsNoLineEndChar(code)) << std::hex << code;
    // Bytes of narrow text are code points; the C locale plays no part.
    std::setlocale(LC_ALL, "C.UTF-8");
    EXPECT_FALSE(IsNoLineStartChar('a'));
    EXPECT_TRUE(IsNoLineStartChar(0xB7));
    // The locale is shared by the whole process, so it goes back to the startup default for later
    // tests.
    std::setlocale(LC_ALL, "C");
}

TEST(WLineBreak, BreakOpportunities)
{
    struct Case
    {
        const char* name;
        std::string text;
        // Index of the character that would begin the new line.
        size_t position;
        bool narrow;
        bool wide;
    };
    // Narrow text breaks before a space and wide text after it: in "ab cd" the narrow break is at
    // 2, the space, and the wide one at 3, the 'c'.
    const std::vector<Case> cases = {
        {"never at the line start", " a", 0, false, false},
        {"before a space (narrow), after it (wide)", "ab cd", 2, true, false},
        {"after a space", "ab cd", 3, false, true},
        {"after a hyphen", "well-known", 5, true, true},
        {"'(' may not end a line", "( abc", 1, false, false},
        {"'(' before the space does not matter after it", "( abc", 2, false, true},
        {"'!' may not start a line after a hyphen", "well-!", 5, false, false},
        {"'!' may not start a line after a space", "abc !", 4, false, false},
        {"not before a space that follows a space (wide)", "a  b", 2, true, false},
        {"a tab is a break space", "a\tb", 2, false, true},
        {"no opportunity inside a word", "abc", 1, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CanBreakBefore(c.text.c_str() + c.position, c.text.c_str()), c.narrow) << c.name;
        const std::u16string wide(c.text.begin(), c.text.end());
        EXPECT_EQ(CanBreakBeforeW(wide.c_str() + c.position, wide.c_str()), c.wide) << c.name << " (wide)";
    }
    // The ideographic space U+3000 counts as a break space in wide text, so the break falls after
    // it, at 2, and not before it.
    const std::u16string ideographic = u"\u3042\u3000\u3044";
    EXPECT_TRUE(CanBreakBeforeW(ideographic.c_str() + 2, ideographic.c_str()));
    EXPECT_FALSE(CanBreakBeforeW(ideographic.c_str() + 1, ideographic.c_str()));
}

TEST(WLineBreak, SkipBreakSpaceFindsTheNextLineStart)
{
    struct Case
    {
        const char* name;
        std::string text;
        int next; // -1: the text ends
    };
    // At most one line feed is skipped. In " \n\nx" the result is 2, the second feed, so an empty
    // line is kept.
    const std::vector<Case> cases = {
        {"spaces, tabs and carriage returns", " \t\r x", 4},
        {"then one line feed", "  \nx", 3},
        {"only one line feed", " \n\nx", 2},
        {"nothing to skip", "x", 0},
        {"the text ends", " \t ", -1},
        {"the text ends after the line feed", " \n", -1},
    };
    for (const Case& c : cases)
    {
        const char* next = SkipBreakSpace(c.text.c_str());
        // When nothing follows the skipped characters the answer is null, not a pointer to the
        // terminator.
        EXPECT_EQ(next, c.next < 0 ? nullptr : c.text.c_str() + c.next) << c.name;
        const std::u16string wide(c.text.begin(), c.text.end());
        const char16_t* nextWide = SkipBreakSpaceW(wide.c_str());
        EXPECT_EQ(nextWide, c.next < 0 ? nullptr : wide.c_str() + c.next) << c.name << " (wide)";
    }
    const std::u16string ideographic = u"\u3000 \u3044";
    EXPECT_EQ(SkipBreakSpaceW(ideographic.c_str()), ideographic.c_str() + 2);
}
} // namespace
