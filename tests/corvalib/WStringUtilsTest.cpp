/*
 * Checks the string helpers: paths, four-character codes, printf-style formatting, UTF-8 and
 * UTF-16 conversion, number parsing, in-place editing and letter case. Most tests walk a table of
 * cases, and many run the same row through a narrow function and its wide twin. Utf8ToWide and
 * WideToUtf8 carry the text between the two, so a mistake in them also shows up in tests that are
 * not about conversion. Functions that write into a limited buffer are given '#' filler, which
 * reveals writes past the capacity or a missing terminator. Logged messages are looked up through
 * ReadLog.
 */
#include "corvalib/Utils/WStringUtils.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// UTF-16 shown as UTF-8 in failure messages (gtest prints char16_t strings as numbers).
std::string Show(std::u16string_view text)
{
    std::string out;
    for (const char16_t c : text)
    {
        if (c < 0x80)
            out += static_cast<char>(c);
        else
        {
            char hex[12];
            std::snprintf(hex, sizeof(hex), "\\u%04X", static_cast<unsigned>(c));
            out += hex;
        }
    }
    return out;
}

// Keeps the return value beside the text, because a cut text is still delivered while the result
// is -1.
struct Formatted
{
    int result;
    std::u16string text;
};

Formatted FormatInto(size_t capacity, const char16_t* format, ...)
{
    // One unit more than the formatter is told about. That last '#' must survive the call.
    std::vector<char16_t> buffer(capacity + 1, u'#');
    va_list args;
    va_start(args, format);
    const int result = FormatWideToBuffer(buffer.data(), capacity, format, args);
    va_end(args);
    EXPECT_EQ(buffer[capacity], u'#') << "written past the capacity";
    // With no capacity not even a terminator is written, so the buffer holds a lone '#' and must
    // not be read as a string.
    if (capacity == 0)
        return {result, {}};
    return {result, std::u16string(buffer.data())};
}

// For texts that fit: the result must equal the length, so a text cut at 512 units, which gives
// -1, fails here as well as in the caller's comparison. The return copies the local buffer into a
// string.
std::u16string Fmt(const char16_t* format, ...)
{
    char16_t buffer[512];
    va_list args;
    va_start(args, format);
    const int result = FormatWideToBuffer(buffer, std::size(buffer), format, args);
    va_end(args);
    EXPECT_EQ(result, static_cast<int>(std::char_traits<char16_t>::length(buffer)));
    return buffer;
}

// Reference conversion by the C library's iconv, independent of our code.
std::string IconvConvert(const char* to, const char* from, const std::string& input)
{
    // iconv_open takes the target encoding first, the same order as this function's parameters.
    iconv_t cd = iconv_open(to, from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // Ample for the UTF-32 input used below: a character takes 4 bytes there and at most 4 in
    // UTF-8 or UTF-16.
    std::string output(input.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char* out = output.data();
    size_t outLeft = output.size();
    EXPECT_NE(iconv(cd, &in, &inLeft, &out, &outLeft), static_cast<size_t>(-1));
    iconv_close(cd);
    // iconv counts outLeft down as it writes. The length must come from that, since UTF-16 output
    // contains zero bytes and cannot be measured by a terminator.
    output.resize(output.size() - outLeft);
    return output;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Paths

TEST(WStringUtils, ComparePathsFoldsCaseAndSlashesOnly)
{
    struct Case
    {
        const char* a;
        const char* b;
        int sign;
    };
    // Byte C3 is -61 as a signed value and so sorts before 'a' at 97. In the last case the two
    // slashes compare equal first, and then -61 against 98 decides.
    const Case cases[] = {
        {"Gui\\A.SLB", "gui/a.slb", 0},
        {"gui/a.slb", "Gui\\A.SLB", 0},
        {"a", "b", -1},
        {"abc", "ab", 1},
        {"ab", "abc", -1},
        {"", "", 0},
        // Only 'A'..'Z' fold: '[' (after 'Z') stays above 'z'-folded letters' neighbours.
        {"[", "z", -1},
        // Bytes compare as signed 8-bit values, the order sorted archives are written in.
        {"\xC3\xA9", "a", -1},
        {"a/\xC3", "a\\b", -1},
    };
    for (const Case& c : cases)
    {
        const int result = ComparePaths(c.a, c.b);
        // Reduces the result to -1, 0 or 1, since the table fixes just the order and not the size
        // of the difference.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
    EXPECT_EQ(ComparePaths("b", "a"), 1);
    EXPECT_EQ(ComparePathsW(u"Gui\\A.SLB", u"gui/a.slb"), 0);
    // U+00E9 is greater than U+00C9 because neither is folded. The differing slashes and the
    // capitals of DATA before them must compare equal to get that far.
    EXPECT_GT(ComparePathsW(u"DATA\\\u00E9", u"data/\u00C9"), 0); // only ASCII letters fold
    EXPECT_LT(ComparePathsW(u"a", u"ab"), 0);
    // A fixed-size record field that fills its bytes compares by its length, not past it.
    const char field[4] = {'A', 'B', 'C', 'D'};
    EXPECT_EQ(ComparePaths(std::string_view(field, 4), "abcd"), 0);
}

TEST(WStringUtils, SplitPathPrefersTheLastSlash)
{
    struct Case
    {
        const char* path;
        const char* directory;
        const char* file;
    };
    // The directory keeps its slash, so joining both parts gives the path back. In "a\b/c" the cut
    // is at the forward slash, and a backslash also serves when it is the separator there is.
    const Case cases[] = {
        {"a\\b/c", "a\\b/", "c"},
        {"a\\b", "a\\", "b"},
        {"gui/x/y.slb", "gui/x/", "y.slb"},
        {"plain.txt", "", "plain.txt"},
        {"folder/", "folder/", ""},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        // Both outputs start filled, so a part that should be empty has to be cleared by the call
        // and not merely left alone.
        std::string directory = "stale";
        std::string file = "stale";
        SplitPath(c.path, directory, file);
        EXPECT_EQ(directory, c.directory) << c.path;
        EXPECT_EQ(file, c.file) << c.path;
    }
}

TEST(WStringUtils, FindExtensionAndFileNamePart)
{
    struct Case
    {
        const char* name;
        const char* extension; // null: none
        const char* fileName;
    };
    // The extension includes its dot and starts at the last one: "a.b.c" gives ".c". Either kind
    // of slash ends the folder part, also when both occur in one path.
    const Case cases[] = {
        {"gui/a.slb", ".slb", "a.slb"},
        {"a.b.c", ".c", "a.b.c"},
        {"noext", nullptr, "noext"},
        // A dot in a folder name is no extension (it would make ReplaceExtension cut the path).
        {"maps/a.b/c", nullptr, "c"},
        {"..\\data\\file", nullptr, "file"},
        {"dir.d\\file.txt", ".txt", "file.txt"},
        {"mixed\\x/y.z", ".z", "y.z"},
    };
    for (const Case& c : cases)
    {
        const char* extension = FindExtension(c.name);
        if (c.extension == nullptr)
            EXPECT_EQ(extension, nullptr) << c.name;
        else
            EXPECT_STREQ(extension, c.extension) << c.name;
        EXPECT_STREQ(GetFileNamePart(c.name), c.fileName);
    }
}

TEST(WStringUtils, FindLastCharSearchesFromTheTerminator)
{
    // The second slash is at index 3 and the terminator at index 5. Searching for the terminator
    // finds it instead of giving null, as strrchr does.
    const char* path = "a/b/c";
    EXPECT_EQ(FindLastChar(path, '/'), path + 3);
    EXPECT_EQ(FindLastChar(path, '\0'), path + 5);
    EXPECT_EQ(FindLastChar(path, 'x'), nullptr);
    const char16_t* wide = u"x.y.z";
    EXPECT_EQ(FindLastCharW(wide, u'.'), wide + 3);
    EXPECT_EQ(FindLastCharW(wide, u'\0'), wide + 5);
    EXPECT_EQ(FindLastCharW(wide, u'q'), nullptr);
}

TEST(WStringUtils, ReplaceExtensionReplacesAppendsStripsOrRefuses)
{
    struct Case
    {
        const char* name;
        const char* extension;
        const char* expected;
    };
    // An empty extension strips the old one together with its dot. In "maps/a.b/c" the dot belongs
    // to the folder, so ".slb" is appended and the folder name stays whole.
    const Case cases[] = {
        {"gui/a", ".slb", "gui/a.slb"},
        {"gui/a.txt", ".slb", "gui/a.slb"},
        {"mail/17.m", "", "mail/17"},
        {"maps/a.b/c", ".slb", "maps/a.b/c.slb"},
        {"a.longextension", ".x", "a.x"},
    };
    for (const Case& c : cases)
    {
        char name[32];
        std::strcpy(name, c.name);
        // No size is passed, so the limit has to come from the array type. Through a plain pointer
        // that size would be lost.
        EXPECT_TRUE(ReplaceExtension(name, c.extension)) << c.name;
        EXPECT_STREQ(name, c.expected);

        char16_t wide[32];
        // The wide twin gets the same row, and its result is turned back into UTF-8 to be compared
        // with the same expected text.
        Utf8ToWide(wide, std::size(wide), c.name, -1);
        char16_t extension[16];
        Utf8ToWide(extension, std::size(extension), c.extension, -1);
        EXPECT_TRUE(ReplaceExtensionW(wide, extension));
        char back[32];
        WideToUtf8(back, sizeof(back), wide, -1);
        EXPECT_STREQ(back, c.expected);
    }

    // "file.slb" needs 9 bytes with its terminator: 8 is refused and leaves the name alone.
    char tight[8] = "file.a";
    EXPECT_FALSE(ReplaceExtension(tight, ".slb"));
    EXPECT_STREQ(tight, "file.a");
    // The refusal is logged with the name that did not fit.
    EXPECT_NE(ReadLog().find("ReplaceExtension: 'file.a'"), std::string::npos);
    // Nine bytes are just enough: eight characters and the terminator.
    char exact[9] = "file";
    EXPECT_TRUE(ReplaceExtension(exact, sizeof(exact), ".slb"));
    EXPECT_STREQ(exact, "file.slb");
    // Seven units hold "file.m" and its terminator, while "file.slb" would need nine.
    char16_t tightWide[7] = u"file.m";
    EXPECT_FALSE(ReplaceExtensionW(tightWide, u".slb"));
    EXPECT_EQ(std::u16string(tightWide), u"file.m");
}

// ---------------------------------------------------------------------------------------------
// Four-character codes

TEST(WStringUtils, FourCharacterCodesPutTheFirstCharacterHigh)
{
    EXPECT_EQ(StringToFourCC("LGIN"), static_cast<uint32_t>('LGIN'));
    // Spelled out as a number, this does not depend on how the compiler packs a multi-character
    // literal: B is 42, A is 41, S is 53 and E is 45.
    EXPECT_EQ(StringToFourCC("BASE"), 0x42415345u);
    // A short text is not padded on the right: "AB" gives 0x4142 and not 0x41420000.
    EXPECT_EQ(StringToFourCC("AB"), static_cast<uint32_t>('AB'));
    EXPECT_EQ(StringToFourCC("ABCDEF"), static_cast<uint32_t>('ABCD')); // only four are read
    EXPECT_EQ(StringToFourCC(""), 0u);

    struct Case
    {
        uint32_t code;
        const char* text;
    };
    const Case cases[] = {
        {'LGIN', "LGIN"},
        {0x41424300, "ABC."}, // a zero low byte shows as '.'
        {0x1F207F80, ". \x7F."}, // 31 and 128 are out, 32 and 127 are in
        {0xFFFFFFFF, "...."},
    };
    for (const Case& c : cases)
    {
        // The text needs five of the six bytes. If the terminator were not written, the fifth '#'
        // would show in the comparison.
        char buffer[6] = "#####";
        // The buffer itself is returned, so the call can stand directly inside an expression.
        EXPECT_EQ(FourCCToString(c.code, buffer), buffer);
        EXPECT_STREQ(buffer, c.text);
    }
}

TEST(WStringUtils, StringToFourCCOfNullAssertsAndGivesZero)
{
    // The assertion is logged and the call still returns, so null yields the same code as an empty
    // string.
    EXPECT_EQ(StringToFourCC(nullptr), 0u);
    EXPECT_NE(ReadLog().find("ASRT: 'str != NULL'"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Wide formatter

TEST(WStringUtils, WideFormatterConversions)
{
    char pointerText[32];
    int marker = 0;
    // The look of %p is up to the C library, so the expected text is made at run time from the
    // same address. The marker has to outlive the calls below.
    std::snprintf(pointerText, sizeof(pointerText), "%p", static_cast<void*>(&marker));
    char16_t pointerWide[32];
    Utf8ToWide(pointerWide, std::size(pointerWide), pointerText, -1);

    // A variable argument list cannot be stored as data, so each row holds a lambda that makes its
    // own call when the loop reaches it.
    struct Case
    {
        const char* name;
        std::function<std::u16string()> format;
        std::u16string expected;
    };
    // %s takes wide text here and %S narrow, the reverse of what standard C printf does with
    // narrow text; h and l override that. Some results by number: 70000 cut to 16 bits is 70000 -
    // 65536 = 4464. In "%08.3d" the precision switches off zero padding, giving five blanks and
    // 005. A star width of -3 means left-aligned in 3. A precision of 1 cannot hold a surrogate
    // pair, so nothing of it is printed.
    const Case cases[] = {
        {"strings follow the Windows rule",
         [] { return Fmt(u"%s|%S|%hs|%ls", u"wide", "narrow", "hs", u"ls"); }, u"wide|narrow|hs|ls"},
        {"characters", [] { return Fmt(u"%c%C%hc%lc", u'\u00E9', 'A', 'b', u'\u03A9'); }, u"\u00E9Ab\u03A9"},
        {"string width and precision",
         [] { return Fmt(u"[%5s][%-5s][%.2s][%5.1S]", u"ab", u"ab", u"abcdef", "xyz"); },
         u"[   ab][ab   ][ab][    x]"},
        {"integers",
         [] { return Fmt(u"%d %i %u %x %X %o", -5, 7, 4294967295u, 255, 255, 8); },
         u"-5 7 4294967295 ff FF 10"},
        {"integer flags",
         [] { return Fmt(u"%+d|% d|%05d|%-5d|%.3d|%#x|%#o|%08.3d", 3, 3, -42, 42, 7, 255, 8, 5); },
         u"+3| 3|-0042|42   |007|0xff|010|     005"},
        {"zero padding after a 0x prefix", [] { return Fmt(u"%#06x", 0x1F); }, u"0x001f"},
        {"l is 32 bits, ll and I64 are 64",
         [] {
             // %ld gets plain int arguments, since l means 32 bits here even where the platform's
             // long has 64. Nine billion and 0x123456789 do not fit in 32 bits, so reading them
             // too narrow would spoil the text. Arguments must match these widths, as a variadic
             // call does not convert them.
             return Fmt(u"%ld %lu %lld %I64d %I64u %llx %I32d", -7, 7u, -9000000000LL, 9000000000LL,
                        18446744073709551615ULL, 0x123456789ULL, -1);
         },
         u"-7 7 -9000000000 9000000000 18446744073709551615 123456789 -1"},
        {"h truncates to 16 bits", [] { return Fmt(u"%hd %hu", 70000, -1); }, u"4464 65535"},
        {"floating point",
         [] { return Fmt(u"%f %.2f %e %g %10.3f|%-8.1f|%08.2f|%+.1f", 1.5, 2.346, 1234.5, 0.0001, 3.14159, 2.25, -1.5, 2.0); },
         u"1.500000 2.35 1.234500e+03 0.0001      3.142|2.2     |-0001.50|+2.0"},
        {"infinity is padded with blanks", [] { return Fmt(u"%06.1f", 1.0 / 0.0); }, u"   inf"},
        {"star width and precision",
         [] { return Fmt(u"[%*d][%-*d][%.*f][%*d]", 4, 1, 3, 2, 1, 2.26, -3, 5); }, u"[   1][2  ][2.3][5  ]"},
        {"percent and pointer", [&marker] { return Fmt(u"%% %p", static_cast<void*>(&marker)); },
         u"% " + std::u16string(pointerWide)},
        {"null strings", [] { return Fmt(u"%s %S", static_cast<const char16_t*>(nullptr), static_cast<const char*>(nullptr)); },
         u"(null) (null)"},
        {"unknown conversions are copied and take no argument",
         [] { return Fmt(u"%y %n %d %", 5); }, u"%y %n 5 %"},
        {"narrow text is UTF-8, other bytes Latin-1",
         [] { return Fmt(u"%S|%S", "\xC3\xA9t\xC3\xA9", "\x96x\x98"); }, u"\u00E9t\u00E9|\u0096x\u0098"},
        {"surrogate pairs pass through",
         [] { return Fmt(u"%s%S", u"\U0001F600", "\xF0\x9F\x98\x80"); }, u"\U0001F600\U0001F600"},
        {"precision does not split a pair", [] { return Fmt(u"[%.2s][%.1S]", u"a\U0001F600", "\xF0\x9F\x98\x80"); },
         u"[a][]"},
        {"texts the game formats",
         [] { return Fmt(u"%ux%ls %d:%02d %+d", 1024u, u"768", 5, 7, -3); }, u"1024x768 5:07 -3"},
    };
    for (const Case& c : cases)
    {
        const std::u16string actual = c.format();
        EXPECT_EQ(actual, c.expected) << c.name << ": got \"" << Show(actual) << "\"";
    }
}

TEST(WStringUtils, WideFormatterCutsToTheCapacity)
{
    struct Case
    {
        const char* name;
        size_t capacity;
        std::function<Formatted(size_t)> format;
        int result;
        std::u16string text;
    };
    // The capacity includes the terminator: 6 units hold five characters. A cut text returns -1
    // but keeps what fitted, so "x123456" in 4 units leaves "x12". In 3 units, 'a' and the
    // terminator leave one unit, too few for the pair, which is dropped whole. The huge width
    // fills 7 units and must stop there.
    const Case cases[] = {
        {"fits exactly", 6, [](size_t n) { return FormatInto(n, u"abcde"); }, 5, u"abcde"},
        {"one too long", 6, [](size_t n) { return FormatInto(n, u"abcdef"); }, -1, u"abcde"},
        {"cut inside a number", 4, [](size_t n) { return FormatInto(n, u"x%d", 123456); }, -1, u"x12"},
        {"cut inside padding", 4, [](size_t n) { return FormatInto(n, u"%10d", 1); }, -1, u"   "},
        {"never half a pair", 3, [](size_t n) { return FormatInto(n, u"a%s", u"\U0001F600"); }, -1, u"a"},
        {"only the terminator fits", 1, [](size_t n) { return FormatInto(n, u"%s", u"abc"); }, -1, u""},
        {"no room at all", 0, [](size_t n) { return FormatInto(n, u"abc"); }, -1, u""},
        {"huge width", 8, [](size_t n) { return FormatInto(n, u"%-99999999s|", u"ab"); }, -1, u"ab     "},
    };
    for (const Case& c : cases)
    {
        const Formatted actual = c.format(c.capacity);
        EXPECT_EQ(actual.result, c.result) << c.name;
        EXPECT_EQ(actual.text, c.text) << c.name << ": got \"" << Show(actual.text) << "\"";
    }
}

TEST(WStringUtils, SharedWideBufferBuildsInPiecesAndCutsInside)
{
    // The result is the shared buffer itself, so the next formatting call replaces the text. Look
    // at it or copy it before then.
    EXPECT_EQ(FormatWideText(u"%d-%s", 12, u"ab"), gWideFormatBuffer);
    EXPECT_EQ(std::u16string(gWideFormatBuffer), u"12-ab");

    int at = FormatWideTextAt(0, u"Gold: ");
    // The first piece returns 6, which is where its terminator stands. The second piece overwrites
    // that and adds 3, giving 9.
    at += FormatWideTextAt(at, u"%d", 250);
    EXPECT_EQ(at, 9);
    EXPECT_EQ(std::u16string(gWideFormatBuffer), u"Gold: 250");

    // A text longer than the buffer is cut and terminated inside it.
    FormatWideText(u"%9000s", u"x");
    // The last unit is kept for the terminator, hence the length of one less than the buffer.
    EXPECT_EQ(std::char_traits<char16_t>::length(gWideFormatBuffer), static_cast<size_t>(WSTRING_LENGTH - 1));
    // Six units are left, so five characters fit. The result is the number written, not -1 as from
    // FormatWideToBuffer, which keeps a running offset valid after a cut.
    EXPECT_EQ(FormatWideTextAt(WSTRING_LENGTH - 6, u"%s", u"0123456789"), 5);
    EXPECT_EQ(std::u16string(gWideFormatBuffer + WSTRING_LENGTH - 6), u"01234");

    // An offset past the end writes nothing.
    gWideFormatBuffer[0] = u'Q';
    // Refused offsets return 0, so code that adds the result to its offset stays where it was. The
    // 'Q' proves that the start of the buffer was not touched either.
    EXPECT_EQ(FormatWideTextAt(WSTRING_LENGTH, u"boom"), 0);
    EXPECT_EQ(FormatWideTextAt(-1, u"boom"), 0);
    EXPECT_EQ(gWideFormatBuffer[0], u'Q');
    EXPECT_NE(ReadLog().find("ASRT: 'offset < WSTRING_LENGTH'"), std::string::npos);
}

TEST(WStringUtils, SharedNarrowBufferCutsAtACharacterBoundary)
{
    EXPECT_EQ(FormatText("%s %d", "abc", 42), 6);
    EXPECT_STREQ(gFormatBuffer, "abc 42");

    // Three bytes of text fit: the first 'é' (2 bytes) stays, the second would be cut in half.
    EXPECT_EQ(FormatTextAt(WSTRING_LENGTH - 4, "%s", "\xC3\xA9\xC3\xA9"), 2);
    EXPECT_STREQ(gFormatBuffer + WSTRING_LENGTH - 4, "\xC3\xA9");
    // After "ab" one byte is left for a three-byte character, so it is dropped and 2 is returned.
    EXPECT_EQ(FormatTextAt(WSTRING_LENGTH - 4, "%s", "ab\xE2\x82\xAC"), 2);
    // A four-byte character: kept whole when its last byte fits, dropped when it does not.
    EXPECT_EQ(FormatTextAt(WSTRING_LENGTH - 5, "%s", "\xF0\x9F\x98\x80z"), 4);
    // Four bytes fit here. The character fills them exactly and the 'z' after it is what gets cut.
    EXPECT_STREQ(gFormatBuffer + WSTRING_LENGTH - 5, "\xF0\x9F\x98\x80");
    EXPECT_EQ(FormatTextAt(WSTRING_LENGTH - 4, "%s", "\xF0\x9F\x98\x80"), 0);
    // With the character dropped, the terminator still has to be written at the offset, or the
    // text of the call before would show through.
    EXPECT_STREQ(gFormatBuffer + WSTRING_LENGTH - 4, "");
    // A colour escape's raw bytes start no UTF-8 character and are kept as they are.
    EXPECT_EQ(FormatTextAt(WSTRING_LENGTH - 4, "%s", "a\x96\x80zz"), 3);
    // Bytes 96 and 80 look like UTF-8 continuation bytes but have no lead byte before them. A cut
    // that simply stepped back over continuation bytes would leave just "a".
    EXPECT_STREQ(gFormatBuffer + WSTRING_LENGTH - 4, "a\x96\x80");

    FormatText("%9000d", 1);
    // Padding is cut like any other text, with the last byte kept for the terminator.
    EXPECT_EQ(std::strlen(gFormatBuffer), static_cast<size_t>(WSTRING_LENGTH - 1));

    gFormatBuffer[0] = 'Q';
    EXPECT_EQ(FormatTextAt(WSTRING_LENGTH, "boom"), 0);
    EXPECT_EQ(gFormatBuffer[0], 'Q');
    EXPECT_NE(ReadLog().find("ASRT: 'offset < WSTRING_LENGTH'"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// UTF-8 <-> UTF-16

TEST(WStringUtils, Utf8ToWideResultsAndCuts)
{
    struct Case
    {
        const char* name;
        std::string input;
        int count; // -1: up to the terminator
        size_t capacity;
        int result;
        std::u16string text;
    };
    // The result counts UTF-16 units without the terminator, so the second row gives 1 + 1 + 2 =
    // 4. Bad or cut input gives -1 and keeps the part before it. C0 80 and E0 80 AF are longer
    // spellings of NUL and '/', ED A0 80 encodes the surrogate U+D800, and F4 90 80 80 would be
    // U+110000, one past the last character.
    const Case cases[] = {
        {"ascii", "abc", -1, 16, 3, u"abc"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", -1, 16, 4, u"\u00E9\u20AC\U0001F600"},
        {"empty", "", -1, 16, 0, u""},
        {"explicit count", "abcdef", 3, 16, 3, u"abc"},
        {"explicit count stops at a NUL", std::string("ab\0cd", 5), 5, 16, 2, u"ab"},
        {"count zero", "abc", 0, 16, 0, u""},
        {"exact fit", "abc", -1, 4, 3, u"abc"},
        {"cut", "abcdef", -1, 4, -1, u"abc"},
        {"pair needs two units", "a\xF0\x9F\x98\x80", -1, 3, -1, u"a"},
        {"count cuts a sequence", "a\xE2\x82\xAC", 3, 16, -1, u"a"},
        {"stray continuation", "ab\x80" "c", -1, 16, -1, u"ab"},
        {"overlong two bytes", "a\xC0\x80", -1, 16, -1, u"a"},
        {"overlong three bytes", "a\xE0\x80\xAF", -1, 16, -1, u"a"},
        {"encoded surrogate", "a\xED\xA0\x80", -1, 16, -1, u"a"},
        {"above U+10FFFF", "a\xF4\x90\x80\x80", -1, 16, -1, u"a"},
        {"invalid lead", "a\xF5\x80\x80\x80", -1, 16, -1, u"a"},
        {"truncated at the terminator", "a\xE2\x82", -1, 16, -1, u"a"},
        {"Latin-1 byte", "caf\xE9", -1, 16, -1, u"caf"},
    };
    for (const Case& c : cases)
    {
        std::vector<char16_t> out(c.capacity + 1, u'#');
        EXPECT_EQ(Utf8ToWide(out.data(), c.capacity, c.input.data(), c.count), c.result) << c.name;
        // Read up to its terminator, so this also demands that a failed conversion ends its text
        // properly.
        EXPECT_EQ(std::u16string(out.data()), c.text) << c.name;
        EXPECT_EQ(out[c.capacity], u'#') << c.name << ": written past the capacity";
    }
    char16_t untouched = u'#';
    // Zero capacity leaves no place even for a terminator: it reports -1 and the target stays as
    // it was.
    EXPECT_EQ(Utf8ToWide(&untouched, 0, "abc", -1), -1);
    EXPECT_EQ(untouched, u'#');
}

TEST(WStringUtils, WideToUtf8ResultsAndCuts)
{
    struct Case
    {
        const char* name;
        std::u16string input;
        int count;
        size_t capacity;
        int result;
        std::string text;
    };
    // Here the count is in UTF-16 units while the capacity and the result are in bytes: 2 + 3 + 4
    // = 9 for the second row. With 4 bytes, "a" and the terminator leave two, too few for the
    // three-byte character. A count of 2 in the last row takes 'a' and just the first half of the
    // pair, which is refused like any lone surrogate.
    const Case cases[] = {
        {"ascii", u"abc", -1, 16, 3, "abc"},
        {"two, three and four bytes", u"\u00E9\u20AC\U0001F600", -1, 16, 9, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"empty", u"", -1, 16, 0, ""},
        {"explicit count", u"abcdef", 2, 16, 2, "ab"},
        {"exact fit", u"\u20AC", -1, 4, 3, "\xE2\x82\xAC"},
        {"multi-byte does not fit", u"a\u20AC", -1, 4, -1, "a"},
        {"cut", u"abcdef", -1, 3, -1, "ab"},
        {"unpaired high at the end", u"a\xD83D", -1, 16, -1, "a"},
        {"unpaired low", u"a\xDE00" u"b", -1, 16, -1, "a"},
        {"high followed by a letter", u"a\xD83D" u"b", -1, 16, -1, "a"},
        {"count splits a pair", u"a\U0001F600", 2, 16, -1, "a"},
    };
    for (const Case& c : cases)
    {
        std::vector<char> out(c.capacity + 1, '#');
        EXPECT_EQ(WideToUtf8(out.data(), c.capacity, c.input.data(), c.count), c.result) << c.name;
        EXPECT_EQ(std::string(out.data()), c.text) << c.name;
        EXPECT_EQ(out[c.capacity], '#') << c.name << ": written past the capacity";
    }
}

TEST(WStringUtils, UtfConversionsAgreeWithIconvOverEveryCharacter)
{
    // Every Unicode scalar value except NUL, in one text, converted by iconv as the reference.
    std::u32string all;
    // NUL is left out because it would end the conversions below, which run with a count of -1.
    // D800 to DFFF are surrogates, not characters, and iconv would reject them.
    for (char32_t c = 1; c <= 0x10FFFF; ++c)
    {
        if (c < 0xD800 || c > 0xDFFF)
            all += c;
    }
    const std::string utf32(reinterpret_cast<const char*>(all.data()), all.size() * 4);
    // Naming the byte order keeps iconv from adding a byte order mark to UTF-16. It also means
    // that the raw char32_t memory is taken as little-endian, so this test expects such a machine.
    const std::string utf8 = IconvConvert("UTF-8", "UTF-32LE", utf32);
    const std::string utf16Bytes = IconvConvert("UTF-16LE", "UTF-32LE", utf32);
    const std::u16string utf16(reinterpret_cast<const char16_t*>(utf16Bytes.data()), utf16Bytes.size() / 2);

    // Room for the text and its terminator and nothing more, so this is an exact fit at full size
    // too.
    std::vector<char16_t> wide(utf16.size() + 1);
    ASSERT_EQ(Utf8ToWide(wide.data(), wide.size(), utf8.c_str(), -1), static_cast<int>(utf16.size()));
    // Compared inside EXPECT_TRUE, so a mismatch does not print more than a million characters.
    EXPECT_TRUE(std::u16string_view(wide.data(), utf16.size()) == utf16);

    std::vector<char> narrow(utf8.size() + 1);
    ASSERT_EQ(WideToUtf8(narrow.data(), narrow.size(), utf16.c_str(), -1), static_cast<int>(utf8.size()));
    EXPECT_TRUE(std::string_view(narrow.data(), utf8.size()) == utf8);
}

// ---------------------------------------------------------------------------------------------
// Numbers

TEST(WStringUtils, DecimalConversionFollowsTheRuntimeRules)
{
    struct Case
    {
        const char* text;
        int32_t asInt;
        uint32_t asUInt;
    };
    // The signed form stops at its limits. The unsigned one accepts a minus sign and wraps: -17
    // gives 4294967296 - 17 = 4294967279, and -2147483649 gives 2147483647. Past 32 bits it stops
    // at 4294967295. In "- 5" the blank after the sign ends the number before any digit, so the
    // value is 0.
    const Case cases[] = {
        {"42", 42, 42},
        {"  \t-17xyz", -17, 4294967279u},
        {"+5", 5, 5},
        {"abc", 0, 0},
        {"", 0, 0},
        {"- 5", 0, 0},
        {"2147483647", INT32_MAX, 2147483647u},
        {"2147483648", INT32_MAX, 2147483648u},
        {"-2147483648", INT32_MIN, 2147483648u},
        {"-2147483649", INT32_MIN, 2147483647u},
        {"4294967295", INT32_MAX, 4294967295u},
        {"-1", -1, 4294967295u},
        {"99999999999999999999", INT32_MAX, 4294967295u},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(StrToInt(c.text), c.asInt) << c.text;
        EXPECT_EQ(StrToUInt(c.text), c.asUInt) << c.text;
        // The longest row has 20 digits, so 32 units hold each text whole.
        char16_t wide[32];
        Utf8ToWide(wide, std::size(wide), c.text, -1);
        EXPECT_EQ(StrToIntW(wide), c.asInt) << c.text;
    }
    // Null counts as a text without digits.
    EXPECT_EQ(StrToInt(nullptr), 0);
    EXPECT_EQ(StrToIntW(nullptr), 0);
}

// ---------------------------------------------------------------------------------------------
// Editing

TEST(WStringUtils, InsertCharNeedsRoomAndAValidPosition)
{
    struct Case
    {
        const char* name;
        const char* text;
        int position;
        size_t bufferSize;
        bool inserted;
        const char* expected;
    };
    // A position equal to the length appends. "abc" takes 4 bytes with its terminator, so an
    // insertion needs 5: a size of 5 works and 4 is refused with the text unchanged.
    const Case cases[] = {
        {"middle", "abc", 1, 8, true, "aXbc"},
        {"front", "abc", 0, 8, true, "Xabc"},
        {"end", "abc", 3, 5, true, "abcX"},
        {"full buffer", "abc", 1, 4, false, "abc"},
        {"past the end", "abc", 4, 8, false, "abc"},
        {"negative", "abc", -1, 8, false, "abc"},
    };
    for (const Case& c : cases)
    {
        char buffer[16] = {};
        // Behind the text there is filler instead of zeros, so a terminator that was not moved
        // along would show in the comparison.
        std::memset(buffer, '#', sizeof(buffer));
        std::strcpy(buffer, c.text);
        EXPECT_EQ(InsertChar(c.position, buffer, 'X', c.bufferSize), c.inserted) << c.name;
        EXPECT_STREQ(buffer, c.expected) << c.name;

        char16_t wide[16];
        std::fill(std::begin(wide), std::end(wide), u'#');
        Utf8ToWide(wide, std::size(wide), c.text, -1);
        // For wide text the size counts units, not bytes, so the same number from the table
        // applies.
        EXPECT_EQ(InsertCharW(c.position, wide, u'\u00C9', c.bufferSize), c.inserted) << c.name;
        // The expected texts are written with 'X', which is exchanged here for the accented
        // letter. This works because no input text contains an 'X' of its own.
        std::u16string expected;
        for (const char* at = c.expected; *at != '\0'; ++at)
            expected += *at == 'X' ? u'\u00C9' : static_cast<char16_t>(*at);
        EXPECT_EQ(std::u16string(wide), expected) << c.name;
    }

    // The full buffer's byte after the terminator stays untouched.
    char full[5] = {'a', 'b', 'c', '\0', '#'};
    EXPECT_FALSE(InsertChar(0, full, 'X', 4));
    EXPECT_EQ(full[4], '#');

    // A buffer with no terminator inside its size is refused rather than read past.
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_FALSE(InsertChar(0, unterminated, 'X', sizeof(unterminated)));

    // The moved tail is at most 255 characters.
    std::vector<char> big(300, '\0');
    // 256 letters: inserting at 0 would have to move all 256 and is refused although the buffer
    // has room. Inserting at 1 moves 255 and passes, for a length of 257.
    std::memset(big.data(), 'a', 256);
    EXPECT_FALSE(InsertChar(0, big.data(), 'X', big.size()));
    EXPECT_TRUE(InsertChar(1, big.data(), 'X', big.size()));
    EXPECT_EQ(big[1], 'X');
    EXPECT_EQ(std::strlen(big.data()), 257u);
}

TEST(WStringUtils, DeleteCharInsideTheTextOnly)
{
    struct Case
    {
        int position;
        bool deleted;
        const char* expected;
    };
    // Position 3 is the last letter. Position 4 is the terminator, and removing that would leave
    // the text without an end.
    const Case cases[] = {{0, true, "bcd"}, {3, true, "abc"}, {4, false, "abcd"}, {-1, false, "abcd"}};
    for (const Case& c : cases)
    {
        // The text is edited in place, so each case needs a fresh copy.
        char text[] = "abcd";
        EXPECT_EQ(DeleteChar(c.position, text), c.deleted) << c.position;
        EXPECT_STREQ(text, c.expected);
        char16_t wide[] = u"abcd";
        EXPECT_EQ(DeleteCharW(c.position, wide), c.deleted) << c.position;
        char back[8];
        WideToUtf8(back, sizeof(back), wide, -1);
        EXPECT_STREQ(back, c.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// Case

TEST(WStringUtils, CapitalizeWordsAndNarrowLowerTouchAsciiOnly)
{
    // A blank or a tab starts a new word. The last word begins with an accented letter, which is
    // not raised but still counts as its start: the T after it is lowered, not kept as a capital.
    char text[] = "hELLO wORLD\tfoo  bAR \xC3\xA9T\xC3\xA9";
    CapitalizeWords(text);
    EXPECT_STREQ(text, "Hello World\tFoo  Bar \xC3\xA9t\xC3\xA9");

    std::string lower = "ABC\xC3\x89xyz/DIR";
    MakeLower(lower);
    EXPECT_EQ(lower, "abc\xC3\x89xyz/dir");
}

TEST(WStringUtils, WideCaseChangesCoverTheGameLanguages)
{
    struct Case
    {
        const char* name;
        std::u16string upper;
        std::u16string lower;
    };
    // The distance between the cases varies. U+041F is 0x20 below its small letter but U+0401 is
    // 0x50 below. In the extended Latin block the partner is the next code, with the capital even
    // in some runs (U+010C) and odd in others (U+0139, U+0179), so testing for even or odd alone
    // is not enough.
    const Case cases[] = {
        {"ascii", u"HELLO, WORLD 42", u"hello, world 42"},
        {"Latin-1", u"\u00C0\u00C9\u00CE\u00D5\u00DC\u00DE", u"\u00E0\u00E9\u00EE\u00F5\u00FC\u00FE"},
        {"y with diaeresis crosses blocks", u"\u0178", u"\u00FF"},
        {"Polish", u"\u0141\u00D3D\u0179 \u017B\u00D3\u0141W \u0104\u0118\u015A\u0106\u0143",
         u"\u0142\u00F3d\u017A \u017C\u00F3\u0142w \u0105\u0119\u015B\u0107\u0144"},
        {"Czech and Turkish runs", u"\u010C\u0158\u0160\u017D\u0132\u0139\u0147\u014A\u0176",
         u"\u010D\u0159\u0161\u017E\u0133\u013A\u0148\u014B\u0177"},
        {"Russian", u"\u041F\u0420\u0418\u0412\u0415\u0422 \u0401\u0416\u0418\u041A \u042F",
         u"\u043F\u0440\u0438\u0432\u0435\u0442 \u0451\u0436\u0438\u043A \u044F"},
    };
    for (const Case& c : cases)
    {
        std::u16string text = c.upper;
        MakeLowerW(text);
        EXPECT_EQ(text, c.lower) << c.name << ": got " << Show(text);
        // Works on the lowered text, so a row has to hold letters that map back to the same
        // capital.
        MakeUpperW(text);
        EXPECT_EQ(text, c.upper) << c.name << ": got " << Show(text);

        std::vector<char16_t> buffer(c.lower.begin(), c.lower.end());
        // The pointer form finds the end by the terminator, which the copied range does not
        // include.
        buffer.push_back(0);
        MakeUpperW(buffer.data());
        EXPECT_EQ(std::u16string(buffer.data()), c.upper) << c.name;
    }

    // Characters without a single-character partner stay as they are.
    std::u16string unchanged = u"\u00DF\u00B5\u00D7\u00F7\u0138\u0149\u4E2D";
    const std::u16string before = unchanged;
    MakeUpperW(unchanged);
    EXPECT_EQ(unchanged, before);
    MakeLowerW(unchanged);
    EXPECT_EQ(unchanged, before);
    // These two neighbours are not a pair like U+0132 and U+0133. Each maps to an ASCII letter, so
    // they would not survive the way down and back up that the table tests.
    EXPECT_EQ(ToLowerW(u'\u0130'), u'i');
    EXPECT_EQ(ToUpperW(u'\u0131'), u'I');
}
