/*
 * Checks how a soundtrack list is indexed, loaded from memory or from a file, refused when it is
 * damaged, and played through the application. The images come from MakeSoundtrack or, for the
 * misaligned case, straight from SlbWriter; FileDamage then changes a copy of a good image where a
 * test needs a bad one. A refusal has to show in the return value, in IsLoaded and in the logged
 * reason. The playing test works on the music index that WAudio holds, so it puts the old index
 * back when it ends.
 */
#include "source/game/CSoundtrack.h"

#include "source/game/CVeskApp.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/SlbWriter.h"

#include "corvalib/Io/WAudio.h"
#include "corvalib/Io/WFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A soundtrack list whose entry i holds counts[i] names "t<i>_<n>.ogg".
std::vector<uint8_t> MakeSoundtrack(const std::vector<uint32_t>& counts)
{
    SlbWriter writer;
    // The root is one record of fixed size and the loop writes straight into it, so counts must
    // not have more entries than SoundtrackList has room for.
    const uint32_t root = writer.AddRecord(sizeof(SoundtrackList));
    for (size_t entry = 0; entry < counts.size(); ++entry)
    {
        // An entry takes 8 bytes: its count at +0 and the pointer to its name array at +4. Entry 2
        // therefore has its count at root + 16 and its pointer at root + 20.
        writer.WriteValue(static_cast<uint32_t>(root + entry * 8), counts[entry]);
        if (counts[entry] == 0)
            continue;
        // The array holds one 4-byte pointer per name, so three names take 12 bytes, with the
        // pointers at +0, +4 and +8.
        const uint32_t names = writer.AddRecord(counts[entry] * 4);
        for (uint32_t n = 0; n < counts[entry]; ++n)
            writer.SetPointer(names + n * 4,
                              writer.AddString("t" + std::to_string(entry) + "_" + std::to_string(n) + ".ogg"));
        writer.SetPointer(static_cast<uint32_t>(root + entry * 8 + 4), names);
    }
    return writer.Finish();
}

// Two names in each entry let a test change just the entry it is about, and make 0 and 1 the only
// valid track indices.
std::vector<uint32_t> FullCounts()
{
    return std::vector<uint32_t>(kSoundtrackEntryCount, 2);
}
} // namespace

TEST(CSoundtrack, EntryIndexFollowsTheRecordOrder)
{
    struct Case
    {
        int32_t mPlaylist;
        int32_t mMusicKind;
        int mEntry;
    };
    // For kinds 1 and 16 the entry of playlist 2 comes just before that of playlist 1. Playlist 0
    // gives entry 0 for both kinds tried. The -1 rows cover kinds without an entry (64 and 0), a
    // value with two bits set (3) and playlists out of range (3 and -1).
    const Case cases[] = {
        {0, 0, 0},   {0, 64, 0},  {2, 1, 1},  {1, 1, 2},  {2, 16, 3}, {1, 16, 4},  {2, 4, 5},
        {1, 2, 8},   {2, 8, 9},   {1, 32, 12}, {1, 64, -1}, {2, 0, -1}, {2, 3, -1}, {3, 1, -1},
        {-1, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SoundtrackEntryIndex(c.mPlaylist, c.mMusicKind), c.mEntry)
            << "playlist " << c.mPlaylist << ", music kind " << c.mMusicKind;
}

TEST(CSoundtrack, LoadsTheNamesOfEveryEntry)
{
    std::vector<uint32_t> counts = FullCounts();
    // An entry without names is valid and must not make the whole list fail; the uneven count of
    // entry 12 shows that each entry is read by its own count.
    counts[5] = 0;
    counts[12] = 3;
    const std::vector<uint8_t> file = MakeSoundtrack(counts);
    CSoundtrack soundtrack;
    ASSERT_TRUE(soundtrack.LoadImage(file.data(), static_cast<int32_t>(file.size())));
    EXPECT_TRUE(soundtrack.GetNames(5).empty());
    ASSERT_EQ(soundtrack.GetNames(12).size(), 3u);
    EXPECT_STREQ(soundtrack.GetNames(12)[2], "t12_2.ogg");
    // FullCounts gives names to each entry it covers, so an empty answer here means that index 13
    // lies past the end of the list, just as -1 lies before it.
    EXPECT_TRUE(soundtrack.GetNames(13).empty());
    EXPECT_TRUE(soundtrack.GetNames(-1).empty());
}

TEST(CSoundtrack, RefusesListsThatPointOutsideTheFile)
{
    const std::vector<uint8_t> good = MakeSoundtrack(FullCounts());
    // Offsets 0 and 8 are the counts of entries 0 and 1. 100000 names would need 400000 bytes, far
    // more than this small image holds, and -1 read as an unsigned count is 4294967295.
    const FileDamage damages[] = {
        {"cut below the root", FileDamage::kCut, 60, "shorter than its root"},
        {"a count past the file", 0, 100000, "names outside the file"},
        {"a huge count", 8, -1, "names outside the file"},
    };
    for (const FileDamage& damage : damages)
    {
        const std::vector<uint8_t> bad = damage.Apply(good);
        CSoundtrack soundtrack;
        EXPECT_FALSE(soundtrack.LoadImage(bad.data(), static_cast<int32_t>(bad.size()))) << damage.mName;
        EXPECT_FALSE(soundtrack.IsLoaded());
        EXPECT_NE(ReadLog().find(damage.mLogged), std::string::npos) << damage.mName;
    }
}

// Found by fuzzing: a name array two bytes off its boundary passed the bounds checks and its
// fields were read in place, misaligned.
TEST(CSoundtrack, RefusesANameArrayOffItsBoundary)
{
    SlbWriter writer;
    const uint32_t root = writer.AddRecord(sizeof(SoundtrackList));
    writer.WriteValue(root, uint32_t{1});
    // The record is 8 bytes long for a single 4-byte pointer, so an array moved by 2 ends at +6
    // and still lies inside it. Only the alignment can then be the reason for the refusal.
    const uint32_t names = writer.AddRecord(8);
    writer.SetPointer(names, writer.AddString("a.ogg"));
    writer.SetPointer(root + 4, names + 2);
    const std::vector<uint8_t> file = writer.Finish();
    CSoundtrack soundtrack;
    EXPECT_FALSE(soundtrack.LoadImage(file.data(), static_cast<int32_t>(file.size())));
    EXPECT_FALSE(soundtrack.IsLoaded());
    EXPECT_NE(ReadLog().find("off a 4-byte boundary"), std::string::npos);

    // Putting the pointer back is the only change, which ties the refusal to the two bytes. It
    // also shows that an object can load a good list after refusing a bad one.
    writer.SetPointer(root + 4, names);
    const std::vector<uint8_t> aligned = writer.Finish();
    ASSERT_TRUE(soundtrack.LoadImage(aligned.data(), static_cast<int32_t>(aligned.size())));
    ASSERT_EQ(soundtrack.GetNames(0).size(), 1u);
    EXPECT_STREQ(soundtrack.GetNames(0)[0], "a.ogg");
}

// A faction with no music kind (64, Neutral) used to take a random track modulo an empty list.
TEST(CSoundtrack, AnEmptyListPlaysNothingInsteadOfDividingByZero)
{
    std::vector<uint32_t> counts = FullCounts();
    counts[SoundtrackEntryIndex(1, 8)] = 0;
    const std::vector<uint8_t> file = MakeSoundtrack(counts);
    CVeskApp app;
    ASSERT_TRUE(app.GetSoundtrack().LoadImage(file.data(), static_cast<int32_t>(file.size())));

    // The track index is the audio system's, kept for the whole run.
    struct SavedTrackIndex
    {
        ~SavedTrackIndex() { WAudio::SetMusicIndex(mIndex); }
        int mIndex = WAudio::GetMusicIndex();
    } savedIndex;
    // No choice from a list can give -7, so finding it afterwards proves that the index was not
    // touched.
    WAudio::SetMusicIndex(-7);
    app.PlaySoundtrack(1, 8, -1);
    // The playlist is remembered even though its list had nothing to play.
    EXPECT_EQ(app.GetPlaylistKind(), 1);
    EXPECT_EQ(WAudio::GetMusicIndex(), -7) << "no track chosen from an empty list";
    // SoundtrackEntryIndex gives -1 for this pair, so there is no entry at all, which is logged as
    // an assertion, unlike an entry that is merely empty.
    app.PlaySoundtrack(1, 64, -1);
    EXPECT_NE(ReadLog().find("ASRT: '0'"), std::string::npos);
    EXPECT_EQ(WAudio::GetMusicIndex(), -7);

    // The counterpart with names: entry 9 still has two, so a track is chosen and its index must
    // be 0 or 1.
    app.PlaySoundtrack(2, 8, -1);
    EXPECT_EQ(app.GetPlaylistKind(), 2);
    EXPECT_GE(WAudio::GetMusicIndex(), 0);
    EXPECT_LT(WAudio::GetMusicIndex(), 2);
    app.StopSoundtrack();
}

namespace
{
// The list is read from the test's working folder.
class CSoundtrackFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SearchWorkingFolderOnly();
    }
    // The search folders belong to WFile and not to the fixture, so they would otherwise stay in
    // force for later tests.
    void TearDown() override { WFile::ClearSearchDirs(); }
};
} // namespace

// A list that cannot be read or is refused leaves no names of the list loaded before it, so
// nothing plays a track of a list that is gone.
TEST_F(CSoundtrackFileTest, AMissingOrRefusedFileIsLoggedAndDropsTheListBefore)
{
    const std::vector<uint8_t> good = MakeSoundtrack(FullCounts());
    ASSERT_TRUE(WriteWholeFile("music.slb", good));
    const struct
    {
        const char* mName;
        std::vector<uint8_t> mFile; // empty: no file
        const char* mLogged;
    } cases[] = {
        {"missing", {}, "Soundtrack list gone.slb could not be loaded"},
        {"refused", FileDamage{"count past the file", 0, 100000, ""}.Apply(good), "Soundtrack list bad.slb refused"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        CSoundtrack soundtrack;
        ASSERT_TRUE(soundtrack.Load("music.slb"));
        // Without names here first, the empty answer after the failed load would prove nothing.
        ASSERT_EQ(soundtrack.GetNames(3).size(), 2u);
        // An empty mFile picks a name that is never written, so that Load fails on reading and not
        // on the contents.
        const char* file = c.mFile.empty() ? "gone.slb" : "bad.slb";
        if (!c.mFile.empty())
        {
            ASSERT_TRUE(WriteWholeFile(file, c.mFile));
        }
        EXPECT_FALSE(soundtrack.Load(file));
        EXPECT_FALSE(soundtrack.IsLoaded());
        EXPECT_TRUE(soundtrack.GetNames(3).empty());
        EXPECT_NE(ReadLog().find(c.mLogged), std::string::npos);
    }
}
