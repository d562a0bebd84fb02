#include "source/game/IniFile.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

TEST(IniFile, LookUpsFollowTheLineRules)
{
    ASSERT_TRUE(WriteWholeFile("Rip/Battle/Defines.sdl",
                               "top = level\r\n"
                               "  [ Units ] trailing text ]\r\n"
                               "\tArcher\t=  12  \r\n"
                               "Formula = a=b\r\n"
                               "Empty =\r\n"
                               "Archer = 13\r\n"
                               "Bracketed = [x]\r\n"
                               "just words\r\n"
                               "[Odds]\r\n"
                               "zeta = 1\r\n"
                               "alpha = 1\r\n"
                               "]broken[\r\n"
                               "beta = 2\r\n"));
    // Found without regard to case, as every loose file.
    IniFile ini("rip/battle/defines.sdl");

    const struct
    {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"", "top", "level"},
        // Between the first '[' and the last ']', trimmed; a later key replaces an earlier one.
        {"Units ] trailing text", "Archer", "13"},
        {"Units ] trailing text", "Formula", "a=b"},
        // An empty or missing value gives the key back exactly as asked.
        {"Units ] trailing text", "Empty", "Empty"},
        {"Units ] trailing text", " Missing ", " Missing "},
        // Trimmed section and key names find the entry.
        {"  Odds ", " beta", "2"},
        // A value in brackets made the line a section header instead.
        {"x", "zeta", "zeta"},
        {"Odds", "Bracketed", "Bracketed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.GetValue(c.section, c.key), c.value) << c.section << " / " << c.key;

    // Two keys with one value: the one that sorts first.
    EXPECT_EQ(ini.GetKeyForValue("Odds", "1"), "alpha");
    EXPECT_EQ(ini.GetKeyForValue("Odds", "7"), "7");
    // The reverse look-up takes the section name exactly.
    EXPECT_EQ(ini.GetKeyForValue(" Odds", "1"), "1");
    // "]broken[" names no section: beta stays in Odds.
    EXPECT_EQ(ini.GetSections().count("broken"), 0u);
}

TEST(IniFile, AMissingFileAnswersWithWhatItWasAsked)
{
    IniFile ini("nothing/here.sdl");
    EXPECT_EQ(ini.GetValue("Units", "Archer"), "Archer");
    EXPECT_EQ(ini.GetKeyForValue("Units", "12"), "12");

    // Parse replaces what the reader held.
    ASSERT_TRUE(WriteWholeFile("a.ini", "[S]\nk=v\n"));
    ASSERT_TRUE(WriteWholeFile("b.ini", "[T]\nk=w\n"));
    ini.Parse("a.ini");
    EXPECT_EQ(ini.GetValue("S", "k"), "v");
    ini.Parse("b.ini");
    EXPECT_EQ(ini.GetValue("S", "k"), "k");
    EXPECT_EQ(ini.GetValue("T", "k"), "w");
}
