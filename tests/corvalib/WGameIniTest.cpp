/*
 * Pins down how an ini document is parsed, read through typed getters, edited and saved. Parsing
 * is checked by flattening the sections and entries into one string, so that a whole document can
 * be compared with a literal. Section and key names are matched without regard to case, and the
 * first section of a name is the one searched. A document keeps a dirty flag that the setters
 * raise and a successful save clears; Save and the destructor go by it when deciding whether to
 * write. The file tests work in the current folder and need WFile::Init, which the fixture calls.
 */
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WGameIni.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// A document written out as "[name]{key=value|text|...}" for comparison.
std::string Describe(const WGameIni& ini)
{
    std::string text;
    for (const WGameIni::Section& section : ini.GetSections())
    {
        text += "[" + section.mName + "]{";
        for (size_t i = 0; i < section.mEntries.size(); ++i)
        {
            const WGameIni::Entry& entry = section.mEntries[i];
            if (i > 0)
                text += "|";
            // A keyless entry prints its value alone, while a key without a value keeps its "=",
            // so "Fullscreen" and "Fullscreen=" tell the two apart. A single keyless entry with an
            // empty value prints nothing and looks like an empty section.
            text += entry.mKey.empty() ? entry.mValue : entry.mKey + "=" + entry.mValue;
        }
        text += "}";
    }
    return text;
}

class WGameIniTest : public testing::Test
{
protected:
    void SetUp() override { WFile::Init(); }

    // A missing file's report is turned off where it is one of the cases.
    ScopedGlobal<bool> mAutoAssert{gAutoAssert};
};
} // namespace

TEST_F(WGameIniTest, ParserReadsSectionsAndEntriesWithItsQuirks)
{
    // mWhat labels a failure, and mComments is the value Parse must return: true when the text
    // held a comment.
    struct Case
    {
        const char* mWhat;
        std::string mText;
        std::string mExpected;
        bool mComments;
    };
    // Several cases differ just by the final newline, because the last line follows other rules:
    // "Fullscreen" turns from a keyless line into a key, and "key=" vanishes. Entries without a
    // named header above them wait for the next one, so b=2 after "[]" lands in [B]. The 0x1A
    // literals are split in two because a hex escape would swallow the "b" that follows as another
    // digit.
    const Case cases[] = {
        {"blanks around key and value", "[GAME]\nName = Value \n", "[GAME]{Name=Value}", false},
        {"only the first '=' splits", "[A]\na=b=c\n", "[A]{a=b=c}", false},
        {"comment cuts the line", "[A]\nkey=value ; remark\n; whole line\n", "[A]{key=value}", true},
        {"comment to the end ends the text", "[A]\nk=v ;x", "[A]{k=v}", true},
        {"header names keep their blanks", "[ GAME ]\nx=1\n", "[ GAME ]{x=1}", false},
        {"entries above the first header join it", "top=1\n[A]\nb=2\n", "[A]{top=1|b=2}", false},
        {"no header: nothing", "a=1\nb=2\n", "", false},
        {"duplicate sections and keys stay", "[G]\nk=1\nk=2\n[G]\nk=3\n", "[G]{k=1|k=2}[G]{k=3}", false},
        {"line without '=' is a keyless line", "[A]\nFullscreen\n", "[A]{Fullscreen}", false},
        {"...but the last line without newline is a key", "[A]\nFullscreen", "[A]{Fullscreen=}", false},
        {"key= gives an empty value", "[A]\nkey=\n", "[A]{key=}", false},
        {"...but adds nothing as the last line", "[A]\nkey=", "[A]{}", false},
        {"last line value without newline", "[A]\nk=v", "[A]{k=v}", false},
        {"CR LF line ends", "[A]\r\nk=v\r\nz\r\n", "[A]{k=v|z}", false},
        {"0xFF ends the text", "[A]\nk=v\n\xFFz=1\n[B]\n", "[A]{k=v}", false},
        {"0x1A is an ordinary byte", "[A]\nk=a\x1A" "b\n", "[A]{k=a\x1A" "b}", false},
        {"text after ']' is a keyless line", "[A]junk\nk=v\n", "[A]{junk|k=v}", false},
        {"text before '[' is dropped", "junk[A]\nk=v\n", "[A]{k=v}", false},
        {"'[' and ']' are ordinary elsewhere", "[A]\nk=[x]\n", "[A]{k=[x]}", false},
        {"a nameless header keeps its entries", "[A]\na=1\n[]\nb=2\n[B]\nc=3\n", "[A]{a=1}[B]{b=2|c=3}", false},
        {"blank line of spaces is an empty keyless line", "[A]\n   \n", "[A]{}", false},
    };
    for (const Case& c : cases)
    {
        WGameIni ini;
        EXPECT_EQ(ini.Parse(c.mText.data(), c.mText.size()), c.mComments) << c.mWhat;
        EXPECT_EQ(Describe(ini), c.mExpected) << c.mWhat;
    }

    // The line of blanks is a real (empty) entry, not nothing.
    WGameIni blanks;
    // The length is 4 for the header line, 3 for the spaces and 1 for the newline. The count is
    // needed because Describe shows "[A]{}" with or without this entry.
    blanks.Parse("[A]\n   \n", 8);
    EXPECT_EQ(blanks.GetKeyCount("A"), 1);
}

TEST_F(WGameIniTest, TypedGettersFollowTheirRules)
{
    // Two sections have names that differ by case alone, so a lookup of either name finds the
    // first, and "hidden" in the second is out of reach.
    const std::string text = "[Game]\n"
                             "t=TRUE\nyes=Yes\nno=no\nf=False\nnum=12abc\nword=abc\nneg= -7\nbig=99999999999\n"
                             "fl=2.25x\nflneg=-0.5\nflword=abc\nflexp=1e3\n"
                             "[game]\nhidden=1\n";
    WGameIni ini;
    ini.Parse(text.data(), text.size());

    struct IntCase
    {
        const char* mKey;
        int mExpected;
    };
    // Words for yes and no count in any case, leading blanks are skipped, digits are read up to
    // the first other character, and a number too large stops at the int maximum. A word that is
    // no number gives 0 and still returns true, since the return value tells whether the key
    // exists.
    for (const IntCase& c : {IntCase{"t", 1}, IntCase{"yes", 1}, IntCase{"no", 0}, IntCase{"f", 0},
                             IntCase{"num", 12}, IntCase{"word", 0}, IntCase{"neg", -7}, IntCase{"big", 2147483647}})
    {
        // Starts at -1, so a getter that left the output alone would fail even where 0 is
        // expected.
        int value = -1;
        EXPECT_TRUE(ini.GetInt("GAME", c.mKey, value)) << c.mKey;
        EXPECT_EQ(value, c.mExpected) << c.mKey;
    }
    struct FloatCase
    {
        const char* mKey;
        float mExpected;
    };
    for (const FloatCase& c : {FloatCase{"fl", 2.25f}, FloatCase{"flneg", -0.5f}, FloatCase{"flword", 0.0f},
                               FloatCase{"flexp", 1000.0f}})
    {
        float value = -1.0f;
        EXPECT_TRUE(ini.GetFloat("game", c.mKey, value)) << c.mKey;
        EXPECT_FLOAT_EQ(value, c.mExpected) << c.mKey;
    }

    // Missing keys leave the output alone; only the first section of a name is searched.
    int untouched = 77;
    EXPECT_FALSE(ini.GetInt("Game", "hidden", untouched));
    EXPECT_FALSE(ini.GetInt("Nothing", "t", untouched));
    EXPECT_EQ(untouched, 77);
    bool flag = false;
    // "12abc" reads as 12, and a value other than zero is true.
    EXPECT_TRUE(ini.GetBool("Game", "num", flag));
    EXPECT_TRUE(flag);

    // Four bytes hold three characters and the terminator: "abc" just fits, and "12abc" is cut to
    // "12a" while the call still returns true.
    char small[4];
    EXPECT_TRUE(ini.GetStringBuffer("Game", "word", small, sizeof(small)));
    EXPECT_STREQ(small, "abc");
    EXPECT_TRUE(ini.GetStringBuffer("Game", "num", small, sizeof(small)));
    EXPECT_STREQ(small, "12a");

    // An index past the end gives an empty string, not an error.
    EXPECT_EQ(ini.GetSectionName(5), "");
    EXPECT_EQ(ini.GetEntry("Game", 99, true), "");
    // Entries count from zero in file order, t, yes, no, f, num, so 4 is num. The flag chooses
    // between key and value.
    EXPECT_EQ(ini.GetEntry("GAME", 4, true), "num");
    EXPECT_EQ(ini.GetEntry("GAME", 4, false), "12abc");
}

TEST_F(WGameIniTest, SettersFindOrAppendAndRefuseEmptyNames)
{
    WGameIni ini;
    // A new section name is stored in capitals, but a key keeps its first spelling: setting
    // "width" changes the value of "Width" and adds no entry.
    EXPECT_EQ(ini.SetString("game", "Width", "800"), 1);
    EXPECT_EQ(ini.SetString("Game", "width", "1024"), 1);
    EXPECT_EQ(ini.SetString("Game", "Height", "768"), 1);
    // A key without a value is stored as a keyless line, as is a value without a key. Keyless
    // lines are appended without a search, so "OnlyValue" appears twice.
    EXPECT_EQ(ini.SetString("view", "OnlyKey", ""), 1);
    EXPECT_EQ(ini.SetString("view", "", "OnlyValue"), 1);
    EXPECT_EQ(ini.AddEntry("VIEW", "OnlyValue"), 1);
    EXPECT_EQ(ini.SetInt("view", "n", -3), 1);
    EXPECT_EQ(ini.SetFloat("view", "f", 0.5f), 1);
    EXPECT_EQ(Describe(ini), "[GAME]{Width=1024|Height=768}[VIEW]{OnlyKey|OnlyValue|OnlyValue|n=-3|f=0.500000}");

    // A refused call must leave no trace: no section "A" is created and the document stays clean.
    WGameIni refused;
    EXPECT_EQ(refused.SetString("", "k", "v"), 0);
    EXPECT_EQ(refused.SetString("A", "", ""), 0);
    EXPECT_FALSE(refused.IsDirty());
    EXPECT_EQ(refused.GetSectionCount(), 0);
}

TEST_F(WGameIniTest, SaveWritesCrLfAndNothingWhenClean)
{
    // Mixes LF and CR LF line ends on purpose, to show that saving brings them all to CR LF.
    WriteWholeFile("settings.ini", "; settings\n[GAME]\nWidth=800\nFullscreen\n\n[AUDIO]\r\nVolume = 0.5\n");
    WGameIni ini;
    ASSERT_TRUE(ini.Load(u"settings.ini"));

    // Unchanged, same name: nothing is written, so a deleted file stays deleted.
    fs::remove("settings.ini");
    // File names are compared without case, so this counts as the loaded file. Save returns true
    // because there was nothing to do.
    EXPECT_TRUE(ini.Save(u"SETTINGS.INI"));
    EXPECT_FALSE(fs::exists("settings.ini"));

    // Another name is written even when nothing changed; comments are not kept.
    EXPECT_TRUE(ini.Save(u"copy.ini"));
    // Each section is written with an empty line before it, which is why the text starts with CR
    // LF. The blanks around "=" are gone as well.
    EXPECT_EQ(ReadWholeFile("copy.ini"),
              "\r\n[GAME]\r\nWidth=800\r\nFullscreen\r\n\r\n[AUDIO]\r\nVolume=0.5\r\n");

    ini.SetInt("Game", "Width", 1024);
    EXPECT_TRUE(ini.IsDirty());
    EXPECT_TRUE(ini.Save(u"copy.ini"));
    EXPECT_FALSE(ini.IsDirty());

    WGameIni again;
    ASSERT_TRUE(again.Load(u"copy.ini"));
    EXPECT_EQ(Describe(again), Describe(ini));
    int width = 0;
    EXPECT_TRUE(again.GetInt("game", "width", width));
    EXPECT_EQ(width, 1024);
}

TEST_F(WGameIniTest, DestructorSavesAChangedDocumentAndFailuresAreReported)
{
    {
        // The inner block ends the document's life before the file is read back. Load fails, yet
        // its file name stays as the place where the destructor saves.
        WGameIni ini;
        WFile::SetAutoAssert(false);
        EXPECT_FALSE(ini.Load(u"user.ini"));
        ini.SetString("GAME", "Name", "x");
    }
    EXPECT_EQ(ReadWholeFile("user.ini"), "\r\n[GAME]\r\nName=x\r\n");

    WGameIni ini;
    ini.SetString("A", "k", "v");
    // A failed save keeps the dirty flag, so the change can still be saved later.
    EXPECT_FALSE(ini.Save(u"no/such/folder/a.ini"));
    EXPECT_TRUE(ini.IsDirty());
    EXPECT_NE(ReadLog().find("(out)"), std::string::npos);
}

TEST_F(WGameIniTest, NumbersIgnoreTheProcessLocale)
{
    const char* used = nullptr;
    // Systems spell locale names differently, so the first one that setlocale accepts is used. A
    // rejected name returns null and leaves the locale as it was, so the skip below has nothing to
    // undo.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
    {
        if (std::setlocale(LC_ALL, name))
        {
            used = name;
            break;
        }
    }
    if (!used)
        GTEST_SKIP() << "no locale with a decimal comma is installed";

    WGameIni ini;
    // Under such a locale the C library would print "1,500000" and would stop reading "1.5" at the
    // point, giving 1.
    ini.SetFloat("A", "f", 1.5f);
    std::string text;
    ini.GetString("A", "f", text);
    float value = 0.0f;
    ini.GetFloat("A", "f", value);
    // The locale belongs to the whole process, so it is put back before the results are checked.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(text, "1.500000");
    EXPECT_FLOAT_EQ(value, 1.5f);
}
