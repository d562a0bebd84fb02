/*
 * Exercises the string table set: StringTableWriter saves small tables to disk, a WStrings loads
 * them one after another, and strings are then read by key and language column. The lookups depend
 * on call order, since the table loaded last is searched first and a language can be chosen only
 * once a table is loaded. Damaged tables are made by changing single fields of one good byte
 * image. The program-wide gStrings is only read.
 */
#include "corvalib/Utils/WStrings.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/StringTableWriter.h"
#include "tools/writers/WriterFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
class WStringsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SearchWorkingFolderOnly();
    }
};
} // namespace

TEST_F(WStringsTest, LaterTablesWinAndTheLanguageColumnIsChosenByCode)
{
    StringTableWriter base({"EN", "DE", "RU"});
    base.AddRow({"Hello", "Hallo \x84quoted\x84 \xAB" "a\xBB", "Privet \x84\xAB"});
    base.AddRow({"Bye\x85", "Tsch\x85", "Poka\x85"});
    ASSERT_TRUE(base.Save("base.bst"));
    StringTableWriter patch({"EN", "FR"});
    patch.AddRow({"Bye\x85", "Salut"});
    ASSERT_TRUE(patch.Save("patch.bst"));

    WStrings strings;
    // With no table loaded there are no codes to match, so this call only logs a warning. The
    // language has to be set again after loading.
    strings.SetLanguage("DE");
    EXPECT_NE(ReadLog().find("WARNING: Trying to set language code before string sets loaded.\n"), std::string::npos);
    ASSERT_TRUE(strings.LoadStringTable("base.bst"));
    ASSERT_TRUE(strings.LoadStringTable("patch.bst"));
    // Rows are counted, not distinct keys: 2 from base.bst plus 1 from patch.bst, although
    // "Bye\x85" is in both.
    EXPECT_EQ(strings.GetStringCount(), 3);
    EXPECT_NE(ReadLog().find("WARNING!  file patch.bst's language 1 (FR) doesn't match 1st language set's language 1 (DE)"),
              std::string::npos);

    strings.SetLanguage("DE");
    EXPECT_EQ(strings.GetLanguageIndex(), 1);
    // Cleaned: every column but the key column and the RU and PL columns.
    EXPECT_STREQ(strings.GetString("Hello"), "Hallo \"quoted\"  a ");
    // Found in the later table first; its column 1 is French.
    EXPECT_STREQ(strings.GetString("Bye\x85"), "Salut");

    strings.SetLanguage("RU");
    EXPECT_EQ(strings.GetLanguageIndex(), 2);
    EXPECT_STREQ(strings.GetString("Hello"), "Privet \x84\xAB");
    // The later table has no third column: its key is shown, nothing is read past the row.
    EXPECT_STREQ(strings.GetString("Bye\x85"), "Bye\x85");
    // An unknown code leaves the last valid choice, column 2, in force.
    strings.SetLanguage("XX");
    EXPECT_EQ(strings.GetLanguageIndex(), 2);
}

TEST_F(WStringsTest, UnknownKeysComeBackAsStableCopies)
{
    WStrings strings;
    const char* first = strings.GetString("missing.first");
    // Many more keys afterwards must not move the first copy.
    std::vector<std::string> keys;
    for (int i = 0; i < 2000; ++i)
        keys.push_back("missing.key." + std::to_string(i));
    for (const std::string& key : keys)
        EXPECT_STREQ(strings.GetString(key.c_str()), key.c_str());
    EXPECT_STREQ(first, "missing.first");
    // Asking again yields the same pointer, so a repeated unknown key takes no second copy.
    EXPECT_EQ(strings.GetString("missing.first"), first);

    // Past the capacity the caller's own key comes back.
    const std::string big(60000, 'k');
    EXPECT_EQ(strings.GetString(big.c_str()), big.c_str());
}

TEST_F(WStringsTest, MalformedTablesAreRefused)
{
    StringTableWriter writer({"EN", "DE"});
    writer.AddRow({"key", "text"});
    const std::vector<uint8_t> good = writer.Finish();
    // 36 header bytes, two 4-byte offsets for the single row (at 36 and 40), then "key" and "text"
    // with their terminators. The positions given to put32 below rely on this layout.
    ASSERT_EQ(good.size(), 36u + 8u + 4u + 5u);

    struct Case
    {
        const char* mWhat;
        std::function<void(std::vector<uint8_t>&)> mBreak;
    };
    const auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    // With 0x40000000 rows of 2 columns the offsets would need 2^33 bytes, which is 0 in 32-bit
    // arithmetic, so a size check done in 32 bits would accept the table. Position 40 holds the
    // offset of the "text" column.
    const Case cases[] = {
        {"version 2", [](std::vector<uint8_t>& b) { b[0] = 2; }},
        {"wide strings", [](std::vector<uint8_t>& b) { b[2] = 1; }},
        {"big-endian", [](std::vector<uint8_t>& b) { b[2] = 2; }},
        {"eleven languages", [&](std::vector<uint8_t>& b) { put32(b, 12, 11); }},
        {"rows past the end", [&](std::vector<uint8_t>& b) { put32(b, 4, 0x40000000); }},
        {"offset past the end", [&](std::vector<uint8_t>& b) { put32(b, 40, 0xFFFFFF00); }},
        {"text inside the offsets", [&](std::vector<uint8_t>& b) { put32(b, 40, 36); }},
        {"text without terminator", [](std::vector<uint8_t>& b) { b.back() = 'x'; }},
        {"shorter than the header", [](std::vector<uint8_t>& b) { b.resize(20); }},
    };
    WStrings strings;
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        c.mBreak(bytes);
        ASSERT_TRUE(WriterSaveBytes("bad.bst", bytes));
        EXPECT_FALSE(strings.LoadStringTable("bad.bst")) << c.mWhat;
    }
    // The same set took all nine refused loads, so a refused table must leave no rows behind and
    // must not prevent the good one from loading.
    EXPECT_EQ(strings.GetStringCount(), 0);
    ASSERT_TRUE(WriterSaveBytes("good.bst", good));
    EXPECT_TRUE(strings.LoadStringTable("good.bst"));
    strings.SetLanguage("DE");
    EXPECT_STREQ(strings.GetString("key"), "text");
}

// One set exists for the whole program, from before main, and nothing fills it.
TEST(WStringsProgramWide, ExistsFromTheStartAndHoldsNoTable)
{
    EXPECT_EQ(gStrings.GetStringCount(), 0);
    EXPECT_EQ(gStrings.GetLanguageIndex(), 0);
}
