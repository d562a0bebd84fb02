/*
 * Checks how WFile finds, loads, saves, lists and removes files, and how packed archives answer
 * look-ups. A narrow name is tried under each search folder, in archives and on disk, and last by
 * itself; wide names are taken as they stand. Loading gives either a pointer into an archive or a
 * new buffer, and WFile tells the two apart when a buffer is freed. Folder listings are remembered
 * for look-ups without regard to case, so tests that change the disk behind WFile also check or
 * reset that memory. Search folders, sub-path, callback and loaded archives are global, and the
 * fixture restores them after each test.
 */
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WPackedBlockFile.h"
#include "corvalib/Utils/WMemInit.h"
#include "corvalib/Utils/WStringList.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/BlockArchiveWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Loads through the search folders and gives the buffer back; "<missing>" when it is not found.
std::string LoadAsText(const char* name)
{
    const void* buffer = nullptr;
    int32_t length = 0;
    if (WFile::LoadFile(name, &buffer, &length) != 0)
        return "<missing>";
    // The text is copied with its explicit length, as the data need not end in a NUL, and before
    // the buffer is given back.
    std::string text(static_cast<const char*>(buffer), static_cast<size_t>(length));
    WFile::FreeFile(buffer);
    return text;
}

// The result code goes out separately because an empty list alone does not tell why: a missing
// folder and a suffix without matches both give -1.
std::vector<std::string> ListNames(const char* folder, const char* suffix, bool includeFolders, int* outResult)
{
    WStringList list;
    *outResult = WFile::ListDirectory(folder, suffix, list, includeFolders);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        names.emplace_back(list.Get(i));
    return names;
}

class WFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The path is copied into a string of its own, since later calls to SetCurrentPath change
        // what WFile holds.
        mSavedPath = WFile::GetCurrentPath();
        mSavedAutoAssert = gAutoAssert;
        mSavedCallback = WFile::GetLoadCallback();
        WFile::Init();
        WFile::ClearSearchDirs();
        WFile::SetLoadCallback(nullptr);
    }

    // The sub-path is put before every later narrow name: one left behind hides other tests' files.
    void TearDown() override
    {
        // Archives stay registered globally and would answer look-ups in later tests, so each one
        // loaded through LoadArchive is unloaded by name.
        for (const std::string& name : mArchives)
            UnloadBlockFile(name.c_str());
        WFile::SetCurrentPath(mSavedPath.c_str());
        WFile::SetAutoAssert(mSavedAutoAssert);
        WFile::SetLoadCallback(mSavedCallback);
        WFile::ClearSearchDirs(); // as every fixture that adds folders leaves them
    }

    // Writes an archive file and loads it.
    void LoadArchive(const std::string& name, const BlockArchiveWriter& writer)
    {
        ASSERT_TRUE(writer.Save(name));
        ASSERT_EQ(LoadBlockFile(name.c_str()), 0);
        // Noted only after a successful load, so TearDown does not try to unload an archive that
        // was refused.
        mArchives.push_back(name);
    }

    std::vector<std::string> mArchives;
    std::string mSavedPath;
    bool mSavedAutoAssert = true;
    WFile::LoadCallback mSavedCallback = nullptr;
};
} // namespace

TEST_F(WFileTest, FoldersAreTriedInOrderAndArchivesBeforeTheDiskWithinOne)
{
    WriteWholeFile("first/shared.txt", "disk first");
    WriteWholeFile("second/shared.txt", "disk second");
    WriteWholeFile("second/both.txt", "disk second");
    WriteWholeFile("second/only.txt", "disk only");
    WriteWholeFile("fsall/pack/loose.txt", "fsall disk");
    WriteWholeFile("bare.txt", "bare");

    // Plain folders ask the archives for the whole candidate; archive folders drop "fsall/".
    BlockArchiveWriter archive;
    // The disk has the same path with other text, so the result shows which of the two was asked
    // first.
    archive.AddEntry("second/both.txt", "archive second");
    archive.AddEntry("pack/packed.txt", "archive pack");
    LoadArchive("data.blk", archive);

    WFile::AddSearchDir("first", false);
    WFile::AddSearchDir("second/", false);
    WFile::PushSearchDir("pack", true);
    ASSERT_EQ(WFile::GetSearchDirCount(), 3);

    struct Case
    {
        const char* mName;
        const char* mExpected;
    };
    const Case cases[] = {
        {"shared.txt", "disk first"},     // the first folder wins
        {"both.txt", "archive second"},   // archive before disk in the same folder
        {"only.txt", "disk only"},
        {"packed.txt", "archive pack"},   // archive folder, prefix dropped
        {"loose.txt", "fsall disk"},      // an archive folder's disk path keeps its prefix
        {"bare.txt", "bare"},             // after the folders, the name alone
    };
    // The last look-up fails on purpose and should not be reported as an error.
    WFile::SetAutoAssert(false);
    for (const Case& c : cases)
        EXPECT_EQ(LoadAsText(c.mName), c.mExpected) << c.mName;
    EXPECT_EQ(LoadAsText("nowhere.txt"), "<missing>");
}

TEST_F(WFileTest, ArchiveLookupIgnoresCaseAndSlashDirection)
{
    for (const bool sorted : {true, false})
    {
        SCOPED_TRACE(sorted ? "sorted" : "unsorted");
        // Both table orders are built from the same names, and the archive has to find each entry
        // in either.
        BlockArchiveWriter writer(sorted);
        // Names that sort differently under strcmp and under ComparePaths.
        for (const char* name : {"gui/a.slb", "GUI/b.slb", "gui_x/c.slb", "Gui/Z.slb", "gui/y/d.slb"})
            ASSERT_TRUE(writer.AddEntry(name, std::string(name)));
        const std::vector<uint8_t> image = writer.Build();

        WPackedBlockFile archive;
        archive.SetName("test.blk");
        void* copy = TrackedMalloc(image.size());
        std::memcpy(copy, image.data(), image.size());
        ASSERT_TRUE(archive.Attach(copy, static_cast<int32_t>(image.size()), false));
        ASSERT_EQ(archive.IsSorted(), sorted);

        // Each request differs from the stored name in case, slash direction or both. A sorted
        // table searched in an order other than its own would miss some of them.
        for (const char* asked : {"GUI\\A.SLB", "gui/B.slb", "gui_x\\C.slb", "gui/z.slb", "Gui\\Y\\D.SLB"})
        {
            const void* data = nullptr;
            int32_t length = 0;
            EXPECT_EQ(archive.Find(asked, &data, &length), 0) << asked;
        }
        const void* data = nullptr;
        int32_t length = 0;
        EXPECT_EQ(archive.Find("gui/missing.slb", &data, &length), -1);
        // A folder that entries lie in is not an entry, so a match on the leading part alone must
        // not count.
        EXPECT_EQ(archive.Find("gui", &data, &length), -1);
    }
}

TEST_F(WFileTest, EmptyArchiveFindsNothing)
{
    for (const bool sorted : {true, false})
    {
        // No entries is the edge for both kinds of table: the image is valid and attaches, but the
        // look-up must not read a first entry.
        const std::vector<uint8_t> image = BlockArchiveWriter(sorted).Build();
        WPackedBlockFile archive;
        void* copy = TrackedMalloc(image.size());
        std::memcpy(copy, image.data(), image.size());
        ASSERT_TRUE(archive.Attach(copy, static_cast<int32_t>(image.size()), false));
        const void* data = nullptr;
        int32_t length = 0;
        EXPECT_EQ(archive.Find("a", &data, &length), -1);
    }
}

TEST_F(WFileTest, EntryDataIsAlignedTo16Bytes)
{
    // Data of 1, 3 and 0 bytes would leave the following offsets off a multiple of 16 if the
    // writer did not pad between entries.
    BlockArchiveWriter writer;
    writer.AddEntry("a", "x");
    writer.AddEntry("b", "yyy");
    writer.AddEntry("c", "");
    const std::vector<uint8_t> image = writer.Build();
    BlockFileHeader header;
    std::memcpy(&header, image.data(), sizeof(header));
    ASSERT_EQ(header.mFileCount, 3);
    for (int i = 0; i < header.mFileCount; ++i)
    {
        BlockFileEntry entry;
        // Copied out rather than cast, because the bytes of a vector need not be aligned for the
        // entry's fields.
        std::memcpy(&entry, image.data() + header.mFileTableOffset + i * sizeof(entry), sizeof(entry));
        EXPECT_EQ(entry.mDataOffset % 16, 0u) << entry.mName;
    }
}

TEST_F(WFileTest, MalformedArchivesAreRefused)
{
    BlockArchiveWriter writer;
    writer.AddEntry("one.txt", "first entry");
    writer.AddEntry("two.txt", "second entry");
    const std::vector<uint8_t> good = writer.Build();
    BlockFileHeader header;
    std::memcpy(&header, good.data(), sizeof(header));
    // The broken cases below write at fixed distances from here: the data offset is at 68 and the
    // data length at 72 within an entry.
    const size_t firstEntry = static_cast<size_t>(header.mFileTableOffset);

    struct Case
    {
        const char* mWhat;
        std::function<void(std::vector<uint8_t>&)> mBreak;
    };
    // These patch raw bytes with memcpy because the positions are plain byte offsets into the
    // image, with no promise of alignment.
    const auto putS16 = [](std::vector<uint8_t>& b, size_t at, int16_t v) { std::memcpy(&b[at], &v, 2); };
    const auto putS32 = [](std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); };
    // Each case spoils one rule of an otherwise good image. Position 4 holds the entry count and
    // 12 the table offset. Moving the table to 95 bytes before the end, for example, leaves too
    // little room for its two entries.
    const Case cases[] = {
        {"shorter than its header", [](std::vector<uint8_t>& b) { b.resize(15); }},
        {"negative entry count", [&](std::vector<uint8_t>& b) { putS16(b, 4, -1); }},
        {"negative table offset", [&](std::vector<uint8_t>& b) { putS32(b, 12, -96); }},
        {"table past the end", [&](std::vector<uint8_t>& b) { putS32(b, 12, static_cast<int32_t>(b.size()) - 95); }},
        {"count past the end", [&](std::vector<uint8_t>& b) { putS16(b, 4, 32767); }},
        {"name without NUL",
         [&](std::vector<uint8_t>& b) { std::memset(&b[firstEntry], 'a', BLOCKFILE_ENTRY_PATH_LEN); }},
        {"data offset past the end",
         [&](std::vector<uint8_t>& b) { putS32(b, firstEntry + 68, static_cast<int32_t>(b.size())); }},
        {"data length past the end", [&](std::vector<uint8_t>& b) { putS32(b, firstEntry + 72, 0x7FFFFFFF); }},
        {"offset and length wrap in 32 bits",
         [&](std::vector<uint8_t>& b) {
             // As unsigned 32-bit values, 0xFFFFFFF0 plus 32 wraps round to 16, which lies well
             // within the image. A check that adds the two in 32 bits would accept the entry.
             putS32(b, firstEntry + 68, -16);
             putS32(b, firstEntry + 72, 32);
         }},
    };
    for (const Case& c : cases)
    {
        // Starts from the good bytes each time, so one case's damage does not hide another's.
        std::vector<uint8_t> bytes = good;
        c.mBreak(bytes);
        void* copy = TrackedMalloc(bytes.size());
        std::memcpy(copy, bytes.data(), bytes.size());
        EXPECT_EQ(RegisterBlockFile(copy, static_cast<int32_t>(bytes.size()), c.mWhat, false), -1) << c.mWhat;
        // A refused image still belongs to the caller. The accepted one further down is not freed
        // here, because it belongs to the archive from then on.
        TrackedFree(copy);
    }
    EXPECT_NE(ReadLog().find("refused"), std::string::npos);

    // The untouched image is taken.
    void* copy = TrackedMalloc(good.size());
    std::memcpy(copy, good.data(), good.size());
    ASSERT_EQ(RegisterBlockFile(copy, static_cast<int32_t>(good.size()), "good.blk", false), 0);
    const void* data = nullptr;
    int32_t length = 0;
    EXPECT_EQ(FindBlockEntry("two.txt", &data, &length), 0);
    EXPECT_EQ(std::string(static_cast<const char*>(data), static_cast<size_t>(length)), "second entry");
    // Archive names ignore case too. The second call finds nothing under the name and returns -1.
    EXPECT_EQ(UnloadBlockFile("GOOD.BLK"), 0);
    EXPECT_EQ(UnloadBlockFile("good.blk"), -1);
}

TEST_F(WFileTest, ArchiveEntriesComeInPlaceAndCopiesAreNew)
{
    BlockArchiveWriter writer;
    writer.AddEntry("gui/a.slb", "payload");
    LoadArchive("gui.blk", writer);
    WFile::AddSearchDir("", true);

    const void* first = nullptr;
    const void* second = nullptr;
    int32_t length = 0;
    ASSERT_EQ(WFile::LoadFile("gui/a.slb", &first, &length), 0);
    ASSERT_EQ(WFile::LoadFile("GUI\\A.SLB", &second, &length), 0);
    // Two spellings give the same address: the data is handed out where it lies in the archive,
    // without a copy.
    EXPECT_EQ(first, second);
    EXPECT_FALSE(WFile::IsLoadedBuffer(first));
    WFile::FreeFile(first); // ignored: the entry stays readable
    EXPECT_EQ(std::memcmp(first, "payload", 7), 0);

    void* copyA = nullptr;
    void* copyB = nullptr;
    ASSERT_EQ(WFile::LoadFileCopy("gui/a.slb", &copyA, &length), 0);
    ASSERT_EQ(WFile::LoadFileCopy("gui/a.slb", &copyB, &length), 0);
    // LoadFileCopy allocates each time, even for an archive entry, so every caller has bytes it
    // may change and must give back with FreeFile.
    EXPECT_NE(copyA, copyB);
    EXPECT_NE(copyA, first);
    EXPECT_TRUE(WFile::IsLoadedBuffer(copyA));
    WFile::FreeFile(copyA);
    WFile::FreeFile(copyB);
    // Only the address is looked up in WFile's record of buffers; the freed memory is not read.
    EXPECT_FALSE(WFile::IsLoadedBuffer(copyA));
}

TEST_F(WFileTest, PieceByPieceCopiesMatchWholeCopiesFromDiskAndArchives)
{
    std::string text;
    // Growing numbers make every stretch of the text different, so a piece copied to the wrong
    // place would show in the final comparison.
    for (int i = 0; i < 1000; ++i)
        text += std::to_string(i * 7919) + ",";
    WriteWholeFile("pieces.txt", text);
    BlockArchiveWriter writer;
    writer.AddEntry("packed/pieces.txt", text);
    LoadArchive("pieces.blk", writer);
    // Two entries for the working folder, one for loose files and one for archives, so each name
    // in the loop is found by exactly one of them.
    WFile::AddSearchDir("", false);
    WFile::AddSearchDir("", true);

    const auto length = static_cast<int32_t>(text.size());
    for (const char* name : {"pieces.txt", "packed/pieces.txt"})
    {
        WFileCopy copy;
        ASSERT_TRUE(copy.Open(name)) << name;
        ASSERT_EQ(copy.GetLength(), length) << name;
        // Out of order and in uneven pieces, as a reader that reads the end first does.
        EXPECT_TRUE(copy.Fill(length - 100, 100));
        // The three pieces meet without gaps: the last 100 bytes, then everything from 1000 up to
        // those, then the first 1000.
        EXPECT_TRUE(copy.Fill(1000, length - 1100));
        EXPECT_TRUE(copy.Fill(0, 1000));
        // One byte too far: length - 99 plus 100 is length + 1.
        EXPECT_FALSE(copy.Fill(length - 99, 100)) << "past the end";
        EXPECT_FALSE(copy.Fill(-1, 10));
        EXPECT_FALSE(copy.Fill(0, -1));
        // From here the buffer belongs to the test; the copy object no longer frees it when it
        // goes out of scope.
        void* buffer = copy.Take();
        ASSERT_NE(buffer, nullptr);
        EXPECT_TRUE(WFile::IsLoadedBuffer(buffer));
        EXPECT_EQ(std::string(static_cast<const char*>(buffer), text.size()), text) << name;
        WFile::FreeFile(buffer);
    }

    // A copy not taken is given back.
    const void* given = nullptr;
    {
        WFileCopy copy;
        ASSERT_TRUE(copy.Open("pieces.txt"));
        // Only looked at, not taken, so the copy object frees the buffer at the end of this block.
        given = copy.GetBuffer();
        EXPECT_TRUE(WFile::IsLoadedBuffer(given));
    }
    EXPECT_FALSE(WFile::IsLoadedBuffer(given));

    WFile::SetAutoAssert(false);
    WFileCopy missing;
    EXPECT_FALSE(missing.Open("absent.txt"));
    EXPECT_EQ(missing.GetBuffer(), nullptr);
    // Even an empty piece within range fails, as there is no open file behind it.
    EXPECT_FALSE(missing.Fill(0, 0));
}

TEST_F(WFileTest, CopyEntryNeedsARoomyEnoughBuffer)
{
    BlockArchiveWriter writer;
    writer.AddEntry("entry", "0123456789");
    const std::vector<uint8_t> image = writer.Build();
    WPackedBlockFile archive;
    void* copy = TrackedMalloc(image.size());
    std::memcpy(copy, image.data(), image.size());
    ASSERT_TRUE(archive.Attach(copy, static_cast<int32_t>(image.size()), false));

    char buffer[16];
    // Filled with a marker so that any stray byte written by the copy shows.
    std::memset(buffer, '#', sizeof(buffer));
    int32_t length = 0;
    EXPECT_EQ(archive.CopyEntry("entry", buffer, 9, &length), -1);
    // The size needed is reported even on failure, so a caller can come back with a larger buffer.
    EXPECT_EQ(length, 10);
    EXPECT_EQ(buffer[0], '#'); // nothing copied
    EXPECT_NE(ReadLog().find("destSize >= *outLen"), std::string::npos);

    EXPECT_EQ(archive.CopyEntry("entry", buffer, 10, &length), 0);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    // A buffer of exactly the entry's size is enough, and no terminating NUL is written after it.
    EXPECT_EQ(buffer[10], '#');
    EXPECT_EQ(archive.CopyEntry("absent", buffer, 16, &length), -1);
}

TEST_F(WFileTest, LoadIntoATooSmallCallerBufferFailsWithoutWriting)
{
    WriteWholeFile("ten.txt", "0123456789");
    WFile::AddSearchDir("", false);
    char buffer[12];
    std::memset(buffer, '#', sizeof(buffer));
    // A target that is not null means that the file goes into this memory, and the size argument
    // says how much of it may be used.
    void* target = buffer;
    int32_t length = 0;
    EXPECT_EQ(WFile::LoadFileEx(&length, 9, &target, "ten.txt", false), -1);
    // The size is compared before anything is read: 9 is one short of the 10 bytes, so the buffer
    // keeps its marker.
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(WFile::LoadFileEx(&length, 10, &target, "ten.txt", false), 0);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(buffer[10], '#');
}

TEST_F(WFileTest, LooseFilesAreFoundWithoutRegardToCase)
{
    WFile::AddSearchDir("./", false);
    WFile::SetAutoAssert(false);
    // This miss matters: it makes WFile read the folder's listing while the file does not exist
    // yet, and the next look-up has to get past that old listing.
    EXPECT_EQ(LoadAsText("Data/Later.TXT"), "<missing>");

    // Written by someone else after the first look-up: the listing is read again.
    WriteWholeFile("data/later.txt", "written later");
    EXPECT_EQ(LoadAsText("Data/Later.TXT"), "written later");
    EXPECT_EQ(LoadAsText("DATA\\LATER.txt"), "written later");
    WriteWholeFile("data/second.txt", "second");
    EXPECT_EQ(LoadAsText("data/SECOND.txt"), "second");
    EXPECT_EQ(WFile::GetFileSize("DaTa/SeCoNd.TxT"), 6);

    // A save reuses the file whose name differs only in case, and the next look-up sees it.
    EXPECT_EQ(WFile::SaveFile("DATA/Later.txt", "changed", 7, true), 0);
    EXPECT_EQ(ReadWholeFile("data/later.txt"), "changed");
    // On a disk that tells case apart, a second folder would appear here if the save had used the
    // name as it was spelt.
    EXPECT_FALSE(fs::exists("DATA"));
    // The folder exists as "data" and is reused, while the new file keeps the spelling it was
    // asked for.
    EXPECT_EQ(WFile::SaveFile("Data/New.txt", "new", 3, true), 0);
    EXPECT_TRUE(fs::exists("data/New.txt"));
    EXPECT_EQ(LoadAsText("data/NEW.TXT"), "new");
}

TEST_F(WFileTest, FoldersDifferingOnlyInCaseAreOneFolder)
{
    // Data merged from sources that spelt a folder two ways: each file is found by either name.
    WriteWholeFile("gui/hud/row.txt", "lower");
    WriteWholeFile("gui/HUD/screen.txt", "upper");
    WriteWholeFile("gui/Hud/deep/leaf.txt", "leaf");
    WFile::AddSearchDir("./", false);
    WFile::SetAutoAssert(false);
    // Each file lies in only one of the spellings on disk, so the look-up has to go through all
    // folders that match, not stop at the first.
    for (const char* name : {"gui/hud/row.txt", "gui/HUD/row.txt", "GUI/hud/ROW.txt"})
        EXPECT_EQ(LoadAsText(name), "lower") << name;
    for (const char* name : {"gui/hud/screen.txt", "gui/HUD/screen.txt", "Gui/hUd/Screen.TXT"})
        EXPECT_EQ(LoadAsText(name), "upper") << name;
    EXPECT_EQ(LoadAsText("gui/hud/DEEP/leaf.txt"), "leaf");
    EXPECT_EQ(LoadAsText("gui/hud/missing.txt"), "<missing>");

    // A new file goes into the folder spelt as asked.
    EXPECT_EQ(WFile::SaveFile("gui/HUD/new.txt", "new", 3, true), 0);
    EXPECT_TRUE(fs::exists("gui/HUD/new.txt"));
    EXPECT_EQ(LoadAsText("gui/hud/NEW.txt"), "new");
}

TEST_F(WFileTest, WideNamesAreOpenedAsTheyStand)
{
    WriteWholeFile("folder/wide.txt", "wide");
    BlockArchiveWriter writer;
    writer.AddEntry("packed.txt", "packed");
    LoadArchive("w.blk", writer);
    WFile::AddSearchDir("folder", false);
    WFile::AddSearchDir("", true);
    // The sub-path and the search folder would both change a narrow name. The first two loads fail
    // because a wide name gets neither.
    WFile::SetCurrentPath("sub/");
    WFile::SetAutoAssert(false);

    const void* buffer = nullptr;
    int32_t length = 0;
    EXPECT_EQ(WFile::LoadFile(u"wide.txt", &buffer, &length), -1);
    EXPECT_EQ(WFile::LoadFile(u"packed.txt", &buffer, &length), -1);
    // The path is complete from the working folder, so it is found, and case is still ignored.
    ASSERT_EQ(WFile::LoadFile(u"FOLDER/wide.txt", &buffer, &length), 0);
    EXPECT_EQ(std::string(static_cast<const char*>(buffer), static_cast<size_t>(length)), "wide");
    WFile::FreeFile(buffer);
}

TEST_F(WFileTest, CurrentSubPathComesBeforeNarrowNames)
{
    WriteWholeFile("maps/one/terrain.trn", "terrain");
    WFile::AddSearchDir("", false);
    std::string previous;
    // The map file itself does not exist. Only the part of its name up to the last slash is used,
    // which gives "maps/one/".
    WFile::SetCurrentPathFromFile("maps/one/map.m2b", &previous);
    EXPECT_EQ(previous, "");
    EXPECT_EQ(LoadAsText("terrain.trn"), "terrain");
    WFile::SetCurrentPath(previous.c_str());
    EXPECT_EQ(WFile::GetCurrentPath(), "");

    struct Case
    {
        const char* mFile;
        const char* mFolder;
    };
    // A forward slash is looked for first and a backslash only when there is none, so "a\\b/c" is
    // cut after the slash. A name with neither gives an empty sub-path.
    for (const Case& c : {Case{"a\\b/c", "a\\b/"}, Case{"a\\b", "a\\"}, Case{"c", ""}})
    {
        WFile::SetCurrentPathFromFile(c.mFile);
        EXPECT_EQ(WFile::GetCurrentPath(), c.mFolder) << c.mFile;
    }
}

TEST_F(WFileTest, MissingFilesAreReportedOnlyWhileAutoAssertIsOn)
{
    WFile::AddSearchDir("", false);
    // Asking whether a file exists is a plain question, so a miss leaves no message even while
    // reporting is on.
    EXPECT_FALSE(WFile::FileExists("absent.txt"));
    EXPECT_EQ(ReadLog().find("Can't find file"), std::string::npos);
    EXPECT_EQ(LoadAsText("absent.txt"), "<missing>");
    const std::string log = ReadLog();
    EXPECT_NE(log.find("Can't find file absent.txt\n"), std::string::npos);
    EXPECT_NE(log.find("fileFound == true"), std::string::npos);
    // The call returns the previous setting: true the first time and false the second.
    EXPECT_TRUE(WFile::SetAutoAssert(false));
    EXPECT_FALSE(WFile::SetAutoAssert(false));
}

TEST_F(WFileTest, LoadCallbackRunsBeforeEveryLoad)
{
    // Static so that the callback can be a lambda without captures. It is set to 0 on the next
    // line because the value would survive a repeated run of this test.
    static int calls = 0;
    calls = 0;
    WriteWholeFile("x.txt", "x");
    WFile::AddSearchDir("", false);
    WFile::SetLoadCallback([] { ++calls; });
    EXPECT_EQ(LoadAsText("x.txt"), "x");
    FILE* stream = nullptr;
    WFile::OpenFileStream("x.txt", &stream);
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);
    // One call for the load and one for the stream: opening a stream runs the callback as well.
    EXPECT_EQ(calls, 2);
}

// Every entry of the folder on disk, temporaries included.
std::vector<std::string> DiskEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The directory iterator gives no fixed order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(WFileTest, SaveResultsAndWhatStaysOnDisk)
{
    struct Case
    {
        const char* mLabel;
        const char* mName;     // as the caller spells it
        const char* mBefore;   // the file's content before, null for none
        bool mOverwrite;
        int mResult;
        const char* mAfter;    // the content of saves/keep.txt afterwards
    };
    // The results separate three outcomes: 0 for written, 100 for a name that is taken and may not
    // be replaced, and -1 for a file that could not be written.
    const Case cases[] = {
        {"new file", "saves/keep.txt", nullptr, true, 0, "fresh"},
        {"replaced, other case", "SAVES/KEEP.TXT", "old text that is longer", true, 0, "fresh"},
        {"kept without overwrite", "saves/Keep.txt", "old", false, 100, "old"},
        {"folder missing", "saves/none/keep.txt", "old", true, -1, "old"},
        {"a folder in the way", "saves", "old", true, 100, "old"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        fs::remove_all("saves");
        fs::create_directories("saves");
        if (c.mBefore)
        {
            ASSERT_TRUE(WriteWholeFile("saves/keep.txt", c.mBefore));
        }
        // The folder was just emptied and refilled without WFile, so its listing from the previous
        // case would be out of date.
        WFile::ForgetFolderListings();
        EXPECT_EQ(WFile::SaveFile(c.mName, "fresh", 5, c.mOverwrite), c.mResult);
        // The same save again by wide name. For the new file the target exists by now, but
        // overwriting is allowed there, so the result stays the same.
        EXPECT_EQ(WFile::SaveFileW(std::u16string(c.mName, c.mName + std::strlen(c.mName)).c_str(), "fresh", 5,
                                   c.mOverwrite),
                  c.mResult);
        EXPECT_EQ(ReadWholeFile("saves/keep.txt"), c.mAfter);
        const std::vector<std::string> expected = {"keep.txt"};
        // Exactly one file, whatever the result: no temporary is left and no second spelling of
        // the name has been made.
        EXPECT_EQ(DiskEntries("saves"), expected);
    }
}

// A file another program removed after the folder was listed is written anew (it used to be
// refused as unwritable).
TEST_F(WFileTest, SaveRecreatesAFileRemovedBehindTheListing)
{
    fs::create_directories("gone");
    EXPECT_EQ(WFile::SaveFile("gone/settings.ini", "one", 3, true), 0);
    // Removed through the standard library, so WFile's listing still has the file when the next
    // save looks it up.
    fs::remove("gone/settings.ini");
    EXPECT_EQ(WFile::SaveFile("gone/settings.ini", "two", 3, true), 0);
    EXPECT_EQ(ReadWholeFile("gone/settings.ini"), "two");
}

// The old file stays whole whatever stops a save half way, and no listing shows the temporary.
TEST_F(WFileTest, InterruptedSaveKeepsTheOldFile)
{
    const std::string oldText(3000, 'o');
    const std::string newText(200000, 'n');
    for (const bool killed : {false, true})
    {
        SCOPED_TRACE(killed ? "killed by the size limit" : "write refused by the size limit");
        fs::remove_all("maps");
        ASSERT_TRUE(WriteWholeFile("maps/a.m2b", oldText));
        // The size limit cannot be raised again once lowered, and in one case it kills the
        // process, so the save runs in a child.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // Writing past the limit raises SIGXFSZ. By default that ends the process in the
            // middle of the save; when it is ignored, the write fails and SaveFile has to clean up
            // by itself.
            signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
            // 4096 bytes lie between the old text of 3000 and the new one of 200000, so the new
            // file is begun but cannot be finished.
            rlimit limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
            const int result = WFile::SaveFile("maps/a.m2b", newText.data(), static_cast<int32_t>(newText.size()), true);
            // Leaves at once, without running the exit handlers copied from the parent. The exit
            // code tells the parent whether SaveFile returned -1.
            _exit(result == -1 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (killed)
        {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
        }
        else
        {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            const std::vector<std::string> onDisk = {"a.m2b"};
            // Checked only for the refused write. A killed child cannot delete its temporary,
            // which is why the listing below must hide it instead.
            EXPECT_EQ(DiskEntries("maps"), onDisk);
        }
        EXPECT_EQ(ReadWholeFile("maps/a.m2b"), oldText);
        // The child changed the folder in its own process, so the parent's remembered listing
        // knows nothing of it.
        WFile::ForgetFolderListings();
        int result = 0;
        const std::vector<std::string> listed = {"a.m2b"};
        EXPECT_EQ(ListNames("maps", nullptr, false, &result), listed);
        EXPECT_EQ(ListNames("maps", ".m2b", false, &result), listed);
        // A later save has to succeed even if the killed one left its temporary behind.
        EXPECT_EQ(WFile::SaveFile("maps/a.m2b", "new", 3, true), 0);
        EXPECT_EQ(ReadWholeFile("maps/a.m2b"), "new");
    }
}

TEST_F(WFileTest, CreateDirectoryTreeKeepsExistingFoldersOfAnyCase)
{
    fs::create_directories("Saved");
    EXPECT_EQ(WFile::CreateDirectoryTree(u"saved\\Realm/Nation"), 0);
    EXPECT_TRUE(fs::is_directory("Saved/Realm/Nation"));
    // The existing "Saved" was used for "saved". The save below goes through the same match in
    // every part of the path.
    EXPECT_FALSE(fs::exists("saved"));
    EXPECT_EQ(WFile::SaveFileW(u"SAVED/realm/nation/tips.ini", "x", 1, true), 0);
    EXPECT_TRUE(fs::exists("Saved/Realm/Nation/tips.ini"));
}

TEST_F(WFileTest, ListDirectoryMatchesTheSuffixAndNeverListsDotFolders)
{
    WriteWholeFile("mail/b.m", "");
    WriteWholeFile("mail/A.M", "");
    WriteWholeFile("mail/c.txt", "");
    fs::create_directories("mail/sub.m");
    // Starts with dots without being one of the two special entries, and it must be missing from
    // each list below as well.
    fs::create_directories("mail/..hidden");

    int result = 0;
    // The suffix matches in any case, and the folder "sub.m" is left out although its name fits.
    EXPECT_EQ(ListNames("mail", ".m", false, &result), (std::vector<std::string>{"A.M", "b.m"}));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ListNames("MAIL/", ".m", true, &result), (std::vector<std::string>{"A.M", "b.m", "sub.m"}));
    EXPECT_EQ(ListNames("mail", nullptr, true, &result),
              (std::vector<std::string>{"A.M", "b.m", "c.txt", "sub.m"}));
    // A folder that exists but has no match gives -1, the same as a folder that is missing.
    EXPECT_TRUE(ListNames("mail", ".dds", true, &result).empty());
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(ListNames("nothere", nullptr, true, &result).empty());
    EXPECT_EQ(result, -1);

    WStringList wide;
    EXPECT_EQ(WFile::ListDirectoryW(u"mail", u".M", wide, false), 0);
    ASSERT_EQ(wide.GetCount(), 2u);
    EXPECT_EQ(std::u16string(wide.GetWide(0)), u"A.M");
}

TEST_F(WFileTest, RemoveDirectoryTreeStaysBelowTheWorkingFolder)
{
    WriteWholeFile("outside/keep.txt", "keep");
    WriteWholeFile("tree/a.txt", "a");
    WriteWholeFile("tree/sub/b.txt", "b");
    WriteWholeFile("tree/sub/deeper/c.txt", "c");
    // Links to a folder that must survive, one inside the tree to be removed and one beside it.
    // Following either of them would delete keep.txt.
    fs::create_directory_symlink(fs::absolute("outside"), "tree/sub/link");
    fs::create_directory_symlink(fs::absolute("outside"), "alias");

    WFile::RemoveDirectoryTreeW(u"tree", false); // sub-folders stay, so the folder stays
    EXPECT_FALSE(fs::exists("tree/a.txt"));
    EXPECT_TRUE(fs::exists("tree/sub/b.txt"));

    WFile::RemoveDirectoryTreeW(u"alias", true);      // a link is not followed
    // This path leads out of the tree and into "outside". It is refused for its ".." part, with a
    // message in the log.
    WFile::RemoveDirectoryTreeW(u"tree/../outside", true);
    WFile::RemoveDirectoryTreeW(u"TREE", true);
    EXPECT_FALSE(fs::exists("tree"));
    EXPECT_EQ(ReadWholeFile("outside/keep.txt"), "keep");
    EXPECT_NE(ReadLog().find("refused to remove 'tree/../outside'"), std::string::npos);

    WriteWholeFile("gone.txt", "x");
    EXPECT_TRUE(WFile::RemoveFileW(u"GONE.TXT"));
    // The first call removed the file in spite of the different case, so the second has nothing
    // left to remove.
    EXPECT_FALSE(WFile::RemoveFileW(u"gone.txt"));
}

TEST_F(WFileTest, ArchiveEntryIsCopiedIntoACallerBufferThatHoldsIt)
{
    BlockArchiveWriter writer;
    writer.AddEntry("cfg/ten.txt", "0123456789");
    LoadArchive("cfg.blk", writer);
    WFile::AddSearchDir("", true);

    char buffer[12];
    std::memset(buffer, '#', sizeof(buffer));
    void* target = buffer;
    int32_t length = 0;
    // As for a loose file, the 9 bytes offered are one too few and the needed length is still
    // reported.
    EXPECT_EQ(WFile::LoadFileEx(&length, 9, &target, "cfg/ten.txt", false), -1);
    EXPECT_EQ(length, 10);
    EXPECT_EQ(std::string(buffer, sizeof(buffer)), std::string(12, '#')) << "nothing written into a short buffer";
    EXPECT_EQ(WFile::LoadFileEx(&length, 11, &target, "CFG\\TEN.TXT", false), 0);
    // LoadFile would point at the archive's own bytes. With a buffer given, the pointer has to
    // stay and the data has to be copied.
    EXPECT_EQ(target, static_cast<void*>(buffer)) << "the caller's buffer, not the archive's bytes";
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(buffer[10], '#');
}

// Wide names come from the player's own folders (saved settings, mail): any UTF-16 text, spelt
// as on disk, beside the working folder.
TEST_F(WFileTest, WideNamesOutsideAsciiAndBrokenWideNames)
{
    // The literal is split after A9 because a hex escape takes every hex digit that follows, and
    // the "e" of "es" is one.
    WriteWholeFile("donn\xC3\xA9""es/\xC3\xA9t\xC3\xA9.txt", "summer");
    WriteWholeFile("\xE2\x82\xAC.txt", "euro");
    WFile::AddSearchDir("", false);
    WFile::SetAutoAssert(false);

    struct Case
    {
        const char* mWhat;
        const char16_t* mName;
        const char* mText; // null: not found
    };
    // Only ASCII letters are matched without regard to case; the accented letter is spelt the same
    // in all rows. A surrogate without its partner cannot be turned into UTF-8, so such names fail
    // before any look-up.
    const Case cases[] = {
        {"Latin-1 folder and file", u"donn\u00E9es/\u00E9t\u00E9.txt", "summer"},
        {"backslash", u"donn\u00E9es\\\u00E9t\u00E9.txt", "summer"},
        {"ASCII case of a non-ASCII name", u"DONN\u00E9ES/\u00E9t\u00E9.TXT", "summer"},
        {"a character beyond Latin-1", u"\u20AC.txt", "euro"},
        {"a lone high surrogate", u"\xD800.txt", nullptr},
        {"a lone low surrogate", u"\xDC00\u20AC.txt", nullptr},
        {"empty", u"", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        const int32_t expectedSize = c.mText ? static_cast<int32_t>(std::strlen(c.mText)) : -1;
        EXPECT_EQ(WFile::GetFileSize(c.mName), expectedSize);

        // A pointer that is not null to begin with, so the null check below proves that a failed
        // load clears it.
        void* copy = reinterpret_cast<void*>(1);
        int32_t length = 0;
        EXPECT_EQ(WFile::LoadFileCopy(c.mName, &copy, &length), c.mText ? 0 : -1);
        EXPECT_EQ(length, expectedSize);
        if (c.mText)
        {
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(std::string(static_cast<const char*>(copy), static_cast<size_t>(length)), c.mText);
            WFile::FreeFile(copy);
        }
        else
        {
            EXPECT_EQ(copy, nullptr) << "nothing handed out for a name that was not found";
        }

        const void* memory = nullptr;
        FILE* file = nullptr;
        EXPECT_EQ(WFile::OpenFile(c.mName, &memory, &length, &file), c.mText != nullptr);
        // A loose file comes back as an open stream, so the memory pointer stays null whether or
        // not the file was found.
        EXPECT_EQ(memory, nullptr);
        EXPECT_EQ(file != nullptr, c.mText != nullptr);
        if (file)
            std::fclose(file);
    }
    EXPECT_GE(CountOf(ReadLog(), "WFile: a wide file name is not valid UTF-16\n"), 2u);
    // The typed variable selects the overload for wide names; a bare nullptr would fit the narrow
    // one just as well.
    const char16_t* none = nullptr;
    EXPECT_EQ(WFile::GetFileSize(none), -1);
}

// No name may make a look-up write past its path buffer; what fits is still found.
TEST_F(WFileTest, NamesTooLongToLookUpFailCleanly)
{
    WriteWholeFile("short.txt", "short");
    const std::string longFolder(WFILE_MAX_LOOKUP_PATH - 4, 'f');
    WFile::AddSearchDir(longFolder.c_str(), false); // too long for the store: refused
    EXPECT_EQ(WFile::GetSearchDirCount(), 0);
    // One character below the limit for a folder, so it is accepted and makes every candidate path
    // very long.
    const std::string nearlyFull(SEARCH_DIR_MAX_LEN - 1, 'd');
    WFile::AddSearchDir(nearlyFull.c_str(), false);
    ASSERT_EQ(WFile::GetSearchDirCount(), 1);
    WFile::SetAutoAssert(false);

    struct Case
    {
        const char* mWhat;
        std::string mName;
        int32_t mSize;
    };
    const std::string longName = std::string(WFILE_MAX_LOOKUP_PATH + 10, 'n') + ".txt";
    std::string fitsAlone;
    // Four folders of 200 letters each keep every part below the usual limit of 255 for one name.
    // With slashes and "deep.txt" the path comes to 812 characters.
    for (const char part : {'a', 'b', 'c', 'd'})
        fitsAlone += std::string(200, part) + "/";
    fitsAlone += "deep.txt";
    // These two conditions make the case mean something: the name fits the look-up buffer alone,
    // but not after the long folder and a slash.
    ASSERT_LT(fitsAlone.size(), static_cast<size_t>(WFILE_MAX_LOOKUP_PATH));
    ASSERT_GE(nearlyFull.size() + 1 + fitsAlone.size(), static_cast<size_t>(WFILE_MAX_LOOKUP_PATH));
    ASSERT_TRUE(WriteWholeFile(fitsAlone, "deep"));
    const Case cases[] = {
        {"a name longer than the buffer", longName, -1},
        {"a name too long after the folder, found alone", fitsAlone, 4},
        {"a short name after the long folder", "short.txt", 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        EXPECT_EQ(WFile::GetFileSize(c.mName.c_str()), c.mSize);
        // Widening letter by letter is correct here because all the names are plain ASCII.
        std::u16string wide(c.mName.begin(), c.mName.end());
        EXPECT_EQ(WFile::GetFileSize(wide.c_str()), c.mSize);
    }
    EXPECT_NE(ReadLog().find("WFile: name too long to look up ("), std::string::npos);
}

TEST_F(WFileTest, WideListingSkipsNamesThatAreNotUtf8)
{
    WriteWholeFile("mail/ok.m", "");
    // The byte FF cannot occur in UTF-8, so this name has no wide form. The file is skipped and
    // the call still returns 0 for the others.
    WriteWholeFile("mail/bad\xFF.m", "");
    WriteWholeFile("mail/\xC3\xA9t\xC3\xA9.m", "");
    WStringList wide;
    EXPECT_EQ(WFile::ListDirectoryW(u"mail", u".m", wide, false), 0);
    std::vector<std::u16string> names;
    for (uint32_t i = 0; i < wide.GetCount(); ++i)
        names.emplace_back(wide.GetWide(i));
    // In path order, where bytes above 127 sort before ASCII.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"\u00E9t\u00E9.m", u"ok.m"}));
    EXPECT_NE(ReadLog().find("ListDirectoryW: skipped a name that is not UTF-8 in 'mail'"), std::string::npos);

    // A broken wide folder or suffix lists nothing.
    WStringList none;
    // Neither text can be converted, so the call fails before it lists anything, and the list it
    // was given stays empty.
    EXPECT_EQ(WFile::ListDirectoryW(u"mail\xD800", u".m", none, false), -1);
    EXPECT_EQ(WFile::ListDirectoryW(u"mail", u".\xDC00", none, false), -1);
    EXPECT_EQ(none.GetCount(), 0u);
}

TEST_F(WFileTest, RemovingANestedFolderLeavesItsParentAndAllowsItAgain)
{
    WriteWholeFile("Saves/Old/game.sav", "old");
    WriteWholeFile("Saves/Old/maps/one.map", "map");
    WriteWholeFile("Saves/keep.sav", "keep");
    int result = 0;
    // Listing the folder first makes WFile remember "Old", so the checks after the removal also
    // show that this memory is brought up to date.
    ASSERT_EQ(ListNames("saves", nullptr, true, &result), (std::vector<std::string>{"keep.sav", "Old"}));

    // Other case, a backslash and a trailing slash: all of it has to resolve to "Saves/Old", and
    // only that folder may go.
    WFile::RemoveDirectoryTreeW(u"saves\\old/", true);
    EXPECT_FALSE(fs::exists("Saves/Old"));
    EXPECT_EQ(ReadWholeFile("Saves/keep.sav"), "keep");
    EXPECT_EQ(ListNames("saves", nullptr, true, &result), (std::vector<std::string>{"keep.sav"}));

    // Made again under the same name, it is found and written as a new folder.
    EXPECT_EQ(WFile::CreateDirectoryTree(u"saves/old"), 0);
    // The new folder takes the spelling of this request, "old", while the parent keeps its
    // existing "Saves". Had the removed "Old" been remembered, the save below would go to a path
    // that is gone.
    EXPECT_TRUE(fs::is_directory("Saves/old"));
    EXPECT_EQ(WFile::SaveFileW(u"SAVES/OLD/game.sav", "new", 3, true), 0);
    EXPECT_EQ(ReadWholeFile("Saves/old/game.sav"), "new");
    EXPECT_EQ(WFile::GetFileSize(u"saves/old/game.sav"), 3);
}

// A file cut short after it was measured (another program rewriting it) gives its bytes and
// zeros for the rest, never what the buffer held before.
TEST_F(WFileTest, AFileCutShortWhileCopyingLeavesZerosForTheMissingBytes)
{
    const std::string text(100, 'x');
    WriteWholeFile("shrinking.txt", text);
    WFile::AddSearchDir("", false);
    WFileCopy copy;
    ASSERT_TRUE(copy.Open("shrinking.txt"));
    ASSERT_EQ(copy.GetLength(), 100);
    // Marks the whole buffer, so bytes that Fill leaves alone would show as '#' instead of zero.
    std::memset(copy.GetBuffer(), '#', 100);
    // The length of 100 was measured by Open; only 40 bytes are left to read when Fill asks for
    // all of them.
    fs::resize_file("shrinking.txt", 40);
    // The short read still counts as done, with the missing 60 bytes set to zero. The log entry
    // checked below is the only sign of it.
    EXPECT_TRUE(copy.Fill(0, 100));
    const std::string got(reinterpret_cast<const char*>(copy.GetBuffer()), 100);
    EXPECT_EQ(got, std::string(40, 'x') + std::string(60, '\0'));
    EXPECT_NE(ReadLog().find("res == len"), std::string::npos);
}

// Only plain files of at most 2 GB are loaded; a folder by the name is passed over.
TEST_F(WFileTest, FoldersAndOversizedFilesAreNotLoaded)
{
    // A folder that bears the file's name, in the search folder tried first. The look-up has to go
    // on to the second one.
    fs::create_directories("first/map.txt");
    WriteWholeFile("second/map.txt", "map");
    {
        FILE* huge = std::fopen("huge.bin", "wb");
        ASSERT_NE(huge, nullptr);
        // 3 shifted left by 30 is 3221225472 bytes, more than the 2147483647 that a signed 32-bit
        // length can hold.
        const bool sized = ftruncate(fileno(huge), off_t{3} << 30) == 0; // sparse: no disk used
        std::fclose(huge);
        if (!sized)
            GTEST_SKIP() << "no sparse 3 GB file here";
    }
    WFile::AddSearchDir("first", false);
    WFile::AddSearchDir("second", false);
    WFile::SetAutoAssert(false);

    EXPECT_EQ(WFile::GetFileSize("map.txt"), 3);
    EXPECT_EQ(LoadAsText("map.txt"), "map");
    EXPECT_EQ(WFile::GetFileSize("first"), -1) << "a folder";

    EXPECT_EQ(WFile::GetFileSize("huge.bin"), -1);
    // Set to something other than null, so that the check below shows the failed load clearing it.
    void* buffer = reinterpret_cast<void*>(1);
    int32_t length = 0;
    EXPECT_EQ(WFile::LoadFileCopy("huge.bin", &buffer, &length), -1);
    EXPECT_EQ(buffer, nullptr);
    // The length is set to -1 on failure, the same answer that GetFileSize gives for a file it
    // cannot use.
    EXPECT_EQ(length, -1);
    WFileCopy copy;
    EXPECT_FALSE(copy.Open("huge.bin"));
    EXPECT_NE(ReadLog().find("'huge.bin' cannot be read as one file of at most 2 GB"), std::string::npos);
    fs::remove("huge.bin");
}
