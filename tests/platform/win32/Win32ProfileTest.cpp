/*
 * Puts small INI files on disk and checks what the narrow and wide profile calls read from them,
 * and byte for byte what a write leaves behind. Each test uses its own file names, so no test
 * depends on what another one left. Utf16File builds the wide input files and also states the
 * bytes expected after a wide write.
 */
#include "platform/win32/Win32Profile.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <string>

using namespace win32;

namespace
{
// The value is copied out of the local buffer up to its first NUL, so 255 bytes is the longest
// value this helper can return whole.
std::string ReadString(const char* section, const char* key, const char* fallback, const char* file)
{
    char buffer[256];
    GetPrivateProfileStringA(section, key, fallback, buffer, sizeof(buffer), file);
    return buffer;
}

// UTF-16LE with its byte-order mark.
std::string Utf16File(const std::u16string& text)
{
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text)
    {
        // The low byte goes first: U+6771 is written as 71 67.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}
} // namespace

TEST(Win32ProfileTest, ReadsValuesAsTheOriginalFunctionsDo)
{
    // The Text line ends in a bare LF right before [Other]; a reader that split at CR LF alone
    // would draw that header into the value.
    WriteWholeFile("a.ini", "; comment\r\n[general]\r\n  AutoLaunch = 1 \r\nName=\"quoted value\"\r\nEmpty=\r\n"
                        "Text=plain text\n[Other]\nAutoLaunch=7\r\n[GENERAL]\r\nLate=ignored\r\n");
    struct Case
    {
        const char* mSection;
        const char* mKey;
        const char* mExpected;
    };
    const Case cases[] = {
        {"GENERAL", "autolaunch", "1"},           // names ignore case, blanks are trimmed
        {"GENERAL", "Name", "quoted value"},      // one pair of quotes goes
        {"GENERAL", "Empty", ""},                 // present but empty: not the default
        {"GENERAL", "Text", "plain text"},        // LF-only lines too
        {"Other", "AutoLaunch", "7"},
        {"GENERAL", "Late", "fallback"},          // the first of two equal sections wins
        {"GENERAL", "Missing", "fallback"},
        {"Nowhere", "AutoLaunch", "fallback"},
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(ReadString(test.mSection, test.mKey, "fallback", "a.ini"), test.mExpected)
            << test.mSection << "." << test.mKey;
    }
    // A file that does not exist gives the fallback, just as a missing key does.
    EXPECT_EQ(ReadString("GENERAL", "AutoLaunch", "fallback", "missing.ini"), "fallback");
}

TEST(Win32ProfileTest, IntegersAndBufferLimits)
{
    WriteWholeFile("n.ini", "[N]\r\nA=42\r\nB=-7\r\nC=12abc\r\nD=abc\r\nE=99999999999\r\n");
    EXPECT_EQ(GetPrivateProfileIntA("N", "A", 5, "n.ini"), 42);
    EXPECT_EQ(GetPrivateProfileIntA("N", "B", 5, "n.ini"), -7);
    // Reading stops at the first character that is no digit, so 12abc gives 12.
    EXPECT_EQ(GetPrivateProfileIntA("N", "C", 5, "n.ini"), 12);
    // A key that is present but holds no number gives 0; the default of 5 is for a missing key, as
    // Z is below.
    EXPECT_EQ(GetPrivateProfileIntA("N", "D", 5, "n.ini"), 0);
    EXPECT_EQ(GetPrivateProfileIntA("N", "E", 5, "n.ini"), INT32_MAX); // saturates, no overflow
    EXPECT_EQ(GetPrivateProfileIntA("N", "Z", 5, "n.ini"), 5);

    // Filled with a marker so that a write past the stated size shows.
    char small[4] = {'x', 'x', 'x', 'x'};
    // A size of 2 holds one character and the NUL, so 42 is cut to 4. The returned count leaves
    // the NUL out.
    EXPECT_EQ(GetPrivateProfileStringA("N", "A", "", small, 2, "n.ini"), 1U);
    EXPECT_STREQ(small, "4");
    EXPECT_EQ(small[2], 'x'); // nothing past the buffer size given
    // With a size of 0 there is no room even for the NUL, and the count is 0.
    EXPECT_EQ(GetPrivateProfileStringA("N", "A", "", small, 0, "n.ini"), 0U);
}

TEST(Win32ProfileTest, WritingKeepsOtherLinesAndAddsWhatIsMissing)
{
    WriteWholeFile("w.ini", "; keep me\n[GENERAL]\nAutoLaunch=0\nOther=x\n\n[NEXT]\nK=v\n");
    // The section is found whatever its case, and its header keeps the spelling the file had.
    ASSERT_TRUE(WritePrivateProfileStringA("general", "AutoLaunch", "1", "w.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("GENERAL", "Added", "new", "w.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("THIRD", "Key", "value", "w.ini"));
    // The added key follows the section's last filled line, ahead of the blank one, and the new
    // section goes to the end. Every line comes out with CR LF although the input had bare LF.
    EXPECT_EQ(ReadWholeFile("w.ini"), "; keep me\r\n[GENERAL]\r\nAutoLaunch=1\r\nOther=x\r\nAdded=new\r\n\r\n"
                                  "[NEXT]\r\nK=v\r\n[THIRD]\r\nKey=value\r\n");

    ASSERT_TRUE(WritePrivateProfileStringA("GENERAL", "AutoLaunch", "0", "created.ini"));
    EXPECT_EQ(ReadWholeFile("created.ini"), "[GENERAL]\r\nAutoLaunch=0\r\n");
    EXPECT_FALSE(WritePrivateProfileStringA("GENERAL", "AutoLaunch", nullptr, "created.ini"));
}

TEST(Win32ProfileTest, Utf16FilesAreReadAndWrittenAsUtf16)
{
    WriteWholeFile("user.ini", Utf16File(u"[USER]\r\nName=J\u00f6rg \u6771\r\n"));
    char16_t name[64];
    // Six UTF-16 units; the NUL is not counted.
    ASSERT_EQ(GetPrivateProfileStringW(u"USER", u"Name", u"", name, 64, u"user.ini"), 6U);
    EXPECT_EQ(std::u16string(name), u"J\u00f6rg \u6771");
    // The narrow reader sees the same value as UTF-8.
    EXPECT_EQ(ReadString("USER", "Name", "", "user.ini"), "J\xC3\xB6rg \xE6\x9D\xB1");

    ASSERT_TRUE(WritePrivateProfileStringW(u"USER", u"Realm", u"\u00c9ire", u"user.ini"));
    EXPECT_EQ(ReadWholeFile("user.ini"), Utf16File(u"[USER]\r\nName=J\u00f6rg \u6771\r\nRealm=\u00c9ire\r\n"));
    EXPECT_EQ(GetPrivateProfileIntW(u"USER", u"Missing", 3, u"user.ini"), 3);

    // A new file from the wide writer is UTF-16 too.
    ASSERT_TRUE(WritePrivateProfileStringW(u"USER", u"A", u"b", u"new.ini"));
    EXPECT_EQ(ReadWholeFile("new.ini"), Utf16File(u"[USER]\r\nA=b\r\n"));
}

TEST(Win32ProfileTest, MalformedBytesReachTheWideReaderAsReplacements)
{
    // An overlong NUL used to arrive as a real NUL and cut the value short.
    WriteWholeFile("bytes.ini", "[USER]\r\nName=a\xC0\x80z\r\n");
    char16_t name[64];
    // C0 and 80 are replaced one by one, so a, two replacements and z make 4 units.
    ASSERT_EQ(GetPrivateProfileStringW(u"USER", u"Name", u"", name, 64, u"bytes.ini"), 4U);
    EXPECT_EQ(std::u16string(name), u"a\uFFFD\uFFFDz");
}
