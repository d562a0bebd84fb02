/*
 * Tests a recorder that keeps polygon counts per model name and detail level and writes them out
 * as comma-separated lines. It has to be enabled before it records. Counts then arrive either for
 * a named record or, with a null name, for the current record chosen by SetCurrent, and much of
 * what is tested is how these two ways affect the current record and level.
 */
#include "corvalib/Utils/WPolyDumper.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
// Everything after the title and date lines.
std::string RecordLines(const std::string& dump)
{
    // Skips three newlines: title, blank line, date. If the last search finds none, npos + 1 wraps
    // to 0 and the whole dump is returned, so the comparison fails with the full text visible.
    const size_t title = dump.find('\n');
    const size_t blank = dump.find('\n', title + 1);
    const size_t date = dump.find('\n', blank + 1);
    return dump.substr(date + 1);
}
} // namespace

TEST(WPolyDumper, SwitchedOffByDefaultItRecordsAndWritesNothing)
{
    WPolyDumper dumper;
    EXPECT_FALSE(dumper.IsEnabled());
    EXPECT_EQ(dumper.SetCurrent("units/knight.glb"), -1);
    dumper.AddCount("units/knight.glb", 0, 100);
    EXPECT_EQ(dumper.GetRecordCount(), 0);
    dumper.Dump("polycounts.csv", "POLY COUNTS\n");
    // Looks in the working folder, so no polycounts.csv may be there beforehand; the dump test
    // writes a file of that name.
    EXPECT_FALSE(std::filesystem::exists("polycounts.csv"));
}

TEST(WPolyDumper, NamesMatchRegardlessOfCaseAndSlashDirection)
{
    WPolyDumper dumper;
    dumper.SetEnabled(true);
    EXPECT_EQ(dumper.SetCurrent("Units\\Knight.GLB"), 0);
    EXPECT_EQ(dumper.SetCurrent("units/archer.glb"), 1);
    EXPECT_EQ(dumper.GetCurrentIndex(), 1);

    // A known name answers its index and leaves the current record alone.
    EXPECT_EQ(dumper.SetCurrent("units/knight.glb"), 0);
    EXPECT_EQ(dumper.GetCurrentIndex(), 1);
    EXPECT_EQ(dumper.FindName("UNITS/ARCHER.GLB"), 1);
    EXPECT_EQ(dumper.FindName("units/archer"), -1);

    const std::string longName(80, 'n');
    // Of the 80 characters 63 are kept, and the name is cut rather than refused.
    const int index = dumper.SetCurrent(longName.c_str());
    EXPECT_EQ(std::string(dumper.GetRecord(index)->name), longName.substr(0, 63));
}

TEST(WPolyDumper, CountsFillTheLevelsInOrderAsThePieceLoaderUsesThem)
{
    WPolyDumper dumper;
    dumper.SetEnabled(true);
    ASSERT_EQ(dumper.SetCurrent("tree.glb"), 0);
    // A null name means the current record and level -1 means the next one, so the three calls
    // fill levels 0, 1 and 2.
    dumper.AddCount(nullptr, -1, 500);
    dumper.AddCount(nullptr, -1, 250);
    dumper.AddCount(nullptr, -1, 80);
    const WPolyDumper::Record* record = dumper.GetRecord(0);
    EXPECT_EQ(record->counts[0], 500);
    EXPECT_EQ(record->counts[1], 250);
    EXPECT_EQ(record->counts[2], 80);
    EXPECT_EQ(dumper.GetCurrentLod(), 2);
    EXPECT_EQ(dumper.GetCurrentIndex(), 0);

    // A call with a name leaves no current record behind.
    dumper.AddCount("rock.glb", 3, 12);
    EXPECT_EQ(dumper.GetRecord(1)->counts[3], 12);
    EXPECT_EQ(dumper.GetCurrentIndex(), -1);
    EXPECT_EQ(dumper.GetCurrentLod(), 3);
    dumper.AddCount(nullptr, -1, 9); // no current record: nothing
    EXPECT_EQ(dumper.GetRecord(1)->counts[4], 0);

    // A level beyond the eight is refused, not written past the record.
    dumper.AddCount("rock.glb", WPolyDumper::kMaxCounts, 7);
    // The count 7 must not turn up in the texture value either, which nothing has set for this
    // record.
    EXPECT_EQ(dumper.GetRecord(1)->textureValue, 0);
}

TEST(WPolyDumper, DumpWritesTitleDateAndOneLinePerRecord)
{
    WPolyDumper dumper;
    dumper.SetEnabled(true);
    dumper.AddCount("castle.glb", 0, 120);
    dumper.AddCount("castle.glb", 2, 40);
    dumper.AddCount("banner.glb", 0, 8);
    dumper.SetTextureValue(1, 65536);
    dumper.Dump("polycounts.csv", "POLY COUNTS\n");

    const std::string dump = ReadWholeFile("polycounts.csv");
    // Searching backwards from position 0 can match only at the very start. The title is passed
    // with one newline, so the blank line comes from Dump.
    ASSERT_EQ(dump.rfind("POLY COUNTS\n\n", 0), 0u);
    // A level without a count leaves its column empty instead of showing 0, as level 1 of the
    // castle does. Only the record with a texture value gets the tex column, where 65536 appears
    // as 256.
    EXPECT_EQ(RecordLines(dump), "castle.glb,120,,40,,,,,\n"
                                 "banner.glb,8,,,,,,,,,tex:,256\n");
    EXPECT_EQ(dump.find('\0'), std::string::npos);
}
