/*
 * Checks how constructing a CHotkeys loads hotkeys.ini from the per-user folder, adds the keys the
 * file lacks and settles collisions. The constructor does the whole load, so a test writes the
 * file, builds an object, then compares the keys in memory with the file on disk. The two may
 * differ on purpose: a collision resets the keys for the run while the file keeps the user's text.
 * BattleKeys and DomainKeys list the memory side in enum order, FileEntries the file side in file
 * order.
 */
#include "corvalib/Io/WGameIni.h"
#include "source/game/CHotkeys.h"
#include "tests/game/PerUserFolderFixture.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One character per BattleHotkey in enum order, so changing the charge key at index 4 to x gives
// talnxsh.
constexpr char kBattleDefaults[] = "talncsh";
// The zero in fourth place would end an ordinary C string, so std::string copies are built with
// kDomainHotkeyCount as the length. The e after it is no octal digit, so the escape stops at the
// zero.
constexpr char kDomainDefaults[] = "abc\0efgimpqstuwkd"; // KEYDESTROYBUILDING has no key

class CHotkeysTest : public PerUserFolderFixture
{
protected:
    std::filesystem::path FilePath() const { return mFolder / "hotkeys.ini"; }

    // Keys of one section of the file, in file order, as "KEY=value".
    std::vector<std::string> FileEntries(const char* section) const
    {
        WGameIni ini;
        EXPECT_TRUE(ini.Load(FilePath().u16string()));
        std::vector<std::string> entries;
        // The last argument of GetEntry chooses the half of the line: true for the key name, false
        // for its value.
        for (int i = 0; i < ini.GetKeyCount(section); ++i)
            entries.push_back(ini.GetEntry(section, i, true) + "=" + ini.GetEntry(section, i, false));
        return entries;
    }

    static std::string BattleKeys(const CHotkeys& keys)
    {
        // A hotkey without a key adds a zero character, so the length stays equal to the number of
        // hotkeys and positions still match the enum.
        std::string text;
        for (int i = 0; i < kBattleHotkeyCount; ++i)
            text += static_cast<char>(keys.GetKey(static_cast<BattleHotkey>(i)));
        return text;
    }

    static std::string DomainKeys(const CHotkeys& keys)
    {
        std::string text;
        for (int i = 0; i < kDomainHotkeyCount; ++i)
            text += static_cast<char>(keys.GetKey(static_cast<DomainHotkey>(i)));
        return text;
    }
};
} // namespace

TEST_F(CHotkeysTest, ANewPlayerGetsAFileWithEveryKey)
{
    // The folder has no hotkeys.ini yet; this construction creates it.
    const CHotkeys keys;
    EXPECT_EQ(BattleKeys(keys), kBattleDefaults);
    EXPECT_EQ(DomainKeys(keys), std::string(kDomainDefaults, kDomainHotkeyCount));

    const std::vector<std::string> battle = FileEntries("BATTLEHOTKEYS");
    const std::vector<std::string> expectedBattle = {
        "KEYTIGHTFORMATION=t", "KEYAGGRESSIVEFORMATION=a", "KEYLOOSEFORMATION=l", "KEYNORMALFORMATION=n",
        "KEYCHARGEUNIT=c",     "KEYSPECIALABILITY=s",      "KEYHALTUNIT=h",
    };
    EXPECT_EQ(battle, expectedBattle);

    // The social and raid keys are appended by the completion pass of the same load.
    const std::vector<std::string> domain = FileEntries("DOMAINHOTKEYS");
    // File order is not enum order: the social key f stands sixth in kDomainDefaults but next to
    // last here. The destroy entry is present with an empty value.
    const std::vector<std::string> expectedDomain = {
        "KEYUNITMANAGEMENTSCREEN=a", "KEYBUILDMODE=b",  "KEYPIGEONROOST=c", "KEYDESTROYBUILDING=",
        "KEYESPIONAGE=e",            "KEYGUILDCREATION=g", "KEYITEMSHOP=i", "KEYMARKET=m",
        "KEYPEASANTMANAGEMENT=p",    "KEYQUESTMAP=q",   "KEYSTRONGHOLD=s",  "KEYTEMPLE=t",
        "KEYUNIVERSITY=u",           "KEYWAR=w",        "KEYKEEP=k",        "KEYSOCIAL=f",
        "KEYRAID=d",
    };
    EXPECT_EQ(domain, expectedDomain);

    // A second load finds everything and changes nothing.
    const std::string before = ReadWholeFile(FilePath());
    const CHotkeys again;
    // Compared byte for byte: a load that appended or rewrote anything in a complete file would
    // make it grow or change at each start.
    EXPECT_EQ(ReadWholeFile(FilePath()), before);
    EXPECT_EQ(DomainKeys(again), DomainKeys(keys));
}

TEST_F(CHotkeysTest, FileValuesOverrideAndCollisionsFallBackForTheRun)
{
    struct Case
    {
        const char* name;
        // The first character of a value is the key: xylophone gives x and Zebra gives Z, with its
        // case kept.
        const char* file;
        // Two battle hotkeys on one key, or two without a key, put the whole battle set back to
        // its defaults; keeping the other changes would leave a mix the user never chose.
        std::string battle;
        std::string domain;
    };
    const std::string domainDefaults(kDomainDefaults, kDomainHotkeyCount);
    std::string domainReset = domainDefaults;
    // The raid key is the last domain hotkey, so back() reaches it.
    domainReset.back() = '\0'; // a reset leaves the raid key without a key too
    std::string zebra = domainDefaults;
    // A changed key that collides with nothing replaces just its own position.
    zebra[static_cast<int>(DomainHotkey::War)] = 'Z';

    const Case cases[] = {
        {"a changed battle key", "[BATTLEHOTKEYS]\r\nKEYCHARGEUNIT=xylophone\r\n", "talnxsh", domainDefaults},
        {"halt on the tight-formation key", "[BATTLEHOTKEYS]\r\nKEYHALTUNIT=t\r\n", kBattleDefaults, domainDefaults},
        {"two empty battle keys", "[BATTLEHOTKEYS]\r\nKEYHALTUNIT=\r\nKEYCHARGEUNIT=\r\n", kBattleDefaults,
         domainDefaults},
        {"an upper-case value", "[DOMAINHOTKEYS]\r\nKEYWAR=Zebra\r\n", kBattleDefaults, zebra},
        // The destroy key has no key by default, so one more empty domain key collides with it.
        {"one empty domain key", "[DOMAINHOTKEYS]\r\nKEYSTRONGHOLD=\r\n", kBattleDefaults, domainReset},
        {"destroy and raid both empty", "[DOMAINHOTKEYS]\r\nKEYDESTROYBUILDING=\r\nKEYRAID=\r\n", kBattleDefaults,
         domainReset},
        {"two domain keys on m", "[DOMAINHOTKEYS]\r\nKEYWAR=m\r\n", kBattleDefaults, domainReset},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(WriteWholeFile(FilePath(), c.file));
        const CHotkeys keys;
        EXPECT_EQ(BattleKeys(keys), c.battle) << c.name;
        EXPECT_EQ(DomainKeys(keys), c.domain) << c.name;

        // The file keeps what the user wrote and gains the keys it lacked.
        const std::string file = c.file;
        // Drops the section header line, leaving the user's own key lines. They must be found
        // again as one unbroken piece, so added keys may not land between them.
        const std::string userLines = file.substr(file.find('\n') + 1);
        EXPECT_NE(ReadWholeFile(FilePath()).find(userLines), std::string::npos) << c.name;
        // Both sections are complete even after a collision, since the reset concerns memory and
        // not the file.
        EXPECT_EQ(FileEntries("BATTLEHOTKEYS").size(), size_t(kBattleHotkeyCount)) << c.name;
        EXPECT_EQ(FileEntries("DOMAINHOTKEYS").size(), size_t(kDomainHotkeyCount)) << c.name;
    }
}

TEST_F(CHotkeysTest, AKeylessDestroyLineIsCompletedOnceAndThenLeftAlone)
{
    // Written without '=', the no-key entry read back as missing, so every load appended it again.
    ASSERT_TRUE(WriteWholeFile(FilePath(), "[DOMAINHOTKEYS]\r\nKEYDESTROYBUILDING\r\n"));
    const CHotkeys first;
    const std::string afterFirst = ReadWholeFile(FilePath());
    // The completed line has an equals sign and a space after it, which reads back as present but
    // empty.
    EXPECT_NE(afterFirst.find("KEYDESTROYBUILDING= \r\n"), std::string::npos);
    EXPECT_EQ(first.GetKey(DomainHotkey::DestroyBuilding), 0);

    const CHotkeys second;
    // The first load left nothing to complete, so the second must not touch the file.
    EXPECT_EQ(ReadWholeFile(FilePath()), afterFirst);
    EXPECT_EQ(second.GetKey(DomainHotkey::DestroyBuilding), 0);
    // One empty domain key is no collision: the set is not reset, and the raid key keeps its d.
    EXPECT_EQ(second.GetKey(DomainHotkey::Raid), 'd');
}

TEST_F(CHotkeysTest, ALongPerUserFolderIsUsedWhole)
{
    // The path used to be cut at 127 characters, so the keys went to a file of another name.
    std::filesystem::path deep = std::filesystem::current_path();
    // Three folder names of 200 letters make a path of over 600 characters, while each name stays
    // below the usual limit of 255 for one path component.
    for (int i = 0; i < 3; ++i)
        deep /= std::string(200, static_cast<char>('a' + i));
    std::filesystem::create_directories(deep);
    setenv("XDG_DATA_HOME", deep.c_str(), 1);
    // Runs after setenv, because the per-user folder is looked up again from the changed variable.
    ASSERT_TRUE(SetUpPerUserFolder());
    const std::filesystem::path file = deep / "Quillfen Interactive" / "VESK" / "hotkeys.ini";
    ASSERT_TRUE(WriteWholeFile(file, "[BATTLEHOTKEYS]\r\nKEYHALTUNIT=q\r\n"));

    const CHotkeys keys;
    EXPECT_EQ(keys.GetKey(BattleHotkey::HaltUnit), 'q');
    // This line was not in the text written above, so finding it shows that the completion was
    // saved to the same long path that was read.
    EXPECT_NE(ReadWholeFile(file).find("KEYRAID=d"), std::string::npos);
}

TEST(CHotkeys, CaseHelpersChangeLettersOnly)
{
    const struct
    {
        // Besides the ends of both alphabets, the table has their direct neighbours: @ and [
        // around A to Z, ` and { around a to z. A range check that is off by one would change one
        // of them. Zero, the value for no key, must stay zero.
        uint8_t in;
        uint8_t upper;
        uint8_t lower;
    } cases[] = {{'a', 'A', 'a'}, {'z', 'Z', 'z'}, {'A', 'A', 'a'}, {'Z', 'Z', 'z'}, {'@', '@', '@'},
                 {'[', '[', '['}, {'`', '`', '`'}, {'{', '{', '{'}, {'5', '5', '5'}, {0, 0, 0}};
    for (const auto& c : cases)
    {
        // The cast prints the code as a number, since a uint8_t would be streamed as a character.
        EXPECT_EQ(HotkeyToUpper(c.in), c.upper) << int(c.in);
        EXPECT_EQ(HotkeyToLower(c.in), c.lower) << int(c.in);
    }
}
