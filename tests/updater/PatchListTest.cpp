/*
 * Exercises the patch list format from both ends. Folder and file entries, built by hand or
 * scanned from a real tree by PtcScanTree, are turned into list bytes, and ParsePatchList reads
 * those bytes into the global gFolders. The checks look at that global, so a result lasts only
 * until the next parse. The scanning tests work on relative paths such as "tree", so the contents
 * of the working folder are part of their input.
 */
#include "tests/kit/TestFiles.h"
#include "tools/make_ptc/PtcWriter.h"
#include "updater/Crc32.h"
#include "updater/PatchList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
// Sets only the name and size; the CRC, write time and flags keep the defaults of PtcFileEntry.
PtcFileEntry File(const std::string& name, uint32_t size = 1)
{
    PtcFileEntry file;
    file.mName = name;
    file.mSize = size;
    return file;
}

std::vector<uint8_t> ListOf(std::vector<PtcFolderEntry> folders)
{
    return PtcWriteList(folders);
}

// Drops the error text and returns only the verdict; the parsed folders are read from gFolders
// afterwards.
bool Parse(const std::vector<uint8_t>& bytes)
{
    std::string error;
    return ParsePatchList(bytes, error);
}
} // namespace

TEST(PatchListTest, MakePtcRoundTripInReversedIndexOrder)
{
    WriteWholeFile("tree/vesk", "game program");
    WriteWholeFile("tree/readme.txt", "");
    WriteWholeFile("tree/data/a.bin", std::string(1000, 'a'));
    WriteWholeFile("tree/data/deeper/b.bin", "b");
    std::filesystem::create_directories("tree/empty");
    PtcScanOptions options;
    // The option takes the bare file name, although the file lies in tree/data; its flag is
    // checked on \data's first file below.
    options.mAlwaysCrc.insert("a.bin");
    std::vector<PtcFolderEntry> scanned;
    std::string error;
    ASSERT_TRUE(PtcScanTree("tree", options, scanned, error)) << error;
    ASSERT_TRUE(PtcWriteFile("tree.ptc", scanned, error)) << error;

    const std::vector<uint8_t> bytes = ReadFileBytes("tree.ptc");
    ASSERT_TRUE(ParsePatchList(bytes, error)) << error;

    // File order ROOT, \data, \data\deeper, \empty, stored from the last index down.
    ASSERT_EQ(gFolders.size(), 4U);
    // With n folders, the one at position i of the file lands at index n - 1 - i: ROOT, position 0
    // of 4, at 3, and \empty, position 3, at 0.
    EXPECT_EQ(gFolders[3]->mName, "ROOT");
    EXPECT_EQ(gFolders[2]->mName, "\\data");
    EXPECT_EQ(gFolders[1]->mName, "\\data\\deeper");
    EXPECT_EQ(gFolders[0]->mName, "\\empty");
    EXPECT_TRUE(gFolders[0]->mFiles.empty());
    // ROOT's files in byte order readme.txt, vesk; the first is at the last index.
    ASSERT_EQ(gFolders[3]->mFiles.size(), 2U);
    EXPECT_EQ(gFolders[3]->mFiles[1]->mName, "readme.txt");
    EXPECT_EQ(gFolders[3]->mFiles[0]->mName, "vesk");

    const PatchFile& vesk = *gFolders[3]->mFiles[0];
    win32::FileTime time{};
    uint64_t size = 0;
    ASSERT_TRUE(win32::FileTimeGetWriteTime("tree/vesk", time, size));
    EXPECT_EQ(vesk.mSize, 12U);
    EXPECT_EQ(vesk.mCrc, ComputeCrc32("game program", 12));
    EXPECT_EQ(vesk.mWriteTime, time); // the time stat reads back, exactly
    EXPECT_EQ(vesk.mFlags, 0U);
    EXPECT_EQ(gFolders[2]->mFiles[0]->mFlags, kPatchFileAlwaysCrc);
    EXPECT_EQ(gFolders[3]->mFiles[1]->mCrc, 0U); // the empty file
}

TEST(PatchListTest, NoFoldersGivesAnEmptyList)
{
    ASSERT_TRUE(Parse(ListOf({})));
    EXPECT_TRUE(gFolders.empty());
}

TEST(PatchListTest, EveryTruncationIsRefused)
{
    const std::vector<uint8_t> whole =
        ListOf({{"ROOT", {File("a.txt"), File("b.txt")}}, {"\\sub", {File("c.txt")}}, {"\\none", {}}});
    // Shows that the uncut list is good, so a refusal below is due to the cut, and fills gFolders,
    // so the first emptiness check has something to clear.
    ASSERT_TRUE(Parse(whole));
    // Runs from no bytes at all up to one byte short of the whole.
    for (size_t length = 0; length < whole.size(); ++length)
    {
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(Parse(cut)) << "cut at " << length;
        EXPECT_TRUE(gFolders.empty()) << "cut at " << length;
    }
}

TEST(PatchListTest, CountsThatCannotFitAreRefusedBeforeAllocating)
{
    const std::vector<uint8_t> valid = ListOf({{"ROOT", {File("a.txt")}}});
    struct Case
    {
        const char* mWhat;
        size_t mOffset;
        int32_t mValue;
    };
    const Case cases[] = {
        {"folder count far past the bytes", 4, 0x7FFFFFFE},
        {"folder count below -1", 4, -2},
        {"file count far past the bytes", 8, 0x7FFFFFFE},
        {"file count below -1", 8, -5},
    };
    for (const Case& test : cases)
    {
        std::vector<uint8_t> bytes = valid;
        // Overwrites four bytes and leaves the rest valid: offset 4 changes bytes 4 to 7, the
        // folder count, and offset 8 changes bytes 8 to 11, the first folder's file count.
        std::memcpy(bytes.data() + test.mOffset, &test.mValue, sizeof(test.mValue));
        std::string error;
        EXPECT_FALSE(ParsePatchList(bytes, error)) << test.mWhat;
        EXPECT_FALSE(error.empty()) << test.mWhat;
    }

    // One folder over the limit, each without files; the first is renamed so that the list starts
    // with ROOT like the accepted ones.
    std::vector<PtcFolderEntry> tooMany(kMaxListedFolders + 1, PtcFolderEntry{"\\f", {}});
    tooMany[0].mName = "ROOT";
    EXPECT_FALSE(Parse(ListOf(tooMany))); // a download entry could not address the last ones
}

TEST(PatchListTest, UnsafeNamesRefuseTheWholeList)
{
    struct Case
    {
        // A std::string rather than a char pointer, as for the file name, where the case "a\0b"
        // must keep its zero byte and length of 3.
        std::string mFolder;
        std::string mFile;
        bool mAccepted;
    };
    // Two dots are refused only as a whole path component: "a..b" passes, "\..\outside" does not.
    // Empty components are refused too, as in "\\server" and "\a\", and a folder other than ROOT
    // needs its leading backslash, so "sub" fails.
    const Case cases[] = {
        {"ROOT", "a..b", true},
        {"\\a..b\\c", ".hidden", true},
        {"ROOT", "..", false},
        {"ROOT", ".", false},
        {"ROOT", "", false},
        {"ROOT", "/etc/passwd", false},
        {"ROOT", "sub\\x.txt", false},
        {"ROOT", "C:evil", false},
        {"ROOT", std::string("a\0b", 3), false},
        {"\\..\\outside", "x", false},
        {"\\a\\..\\..\\b", "x", false},
        {"\\\\server", "x", false},
        {"\\a\\", "x", false},
        {"\\a//b", "x", false},
        {"C:\\windows", "x", false},
        {"sub", "x", false},
        {"", "x", false},
        {"\\", "x", false},
    };
    for (const Case& test : cases)
    {
        // The valid ROOT entry comes first, so a bad second entry must also discard what was
        // already read. In the first case ROOT appears twice, and that is accepted.
        const std::vector<uint8_t> bytes = ListOf({{"ROOT", {File("ok.txt")}}, {test.mFolder, {File(test.mFile)}}});
        EXPECT_EQ(Parse(bytes), test.mAccepted) << "folder \"" << test.mFolder << "\" file \"" << test.mFile << '"';
        EXPECT_EQ(gFolders.empty(), !test.mAccepted);
    }
}

TEST(PatchListTest, ARefusedListReplacesAnEarlierGoodOne)
{
    ASSERT_TRUE(Parse(ListOf({{"ROOT", {File("a.txt")}}})));
    // Without a filled gFolders here, the emptiness check at the end would prove nothing.
    ASSERT_EQ(gFolders.size(), 1U);
    EXPECT_FALSE(Parse(ListOf({{"ROOT", {File("..")}}})));
    EXPECT_TRUE(gFolders.empty());
}

TEST(PatchListTest, FolderComponentsSplitAtBackslashes)
{
    // ROOT is the top folder itself and has no components; for other names the empty piece before
    // the leading backslash is left out.
    EXPECT_TRUE(FolderComponents("ROOT").empty());
    EXPECT_EQ(FolderComponents("\\data\\maps"), (std::vector<std::string>{"data", "maps"}));
}

TEST(PatchListTest, MakePtcRefusesWhatTheUpdaterWouldRefuse)
{
    // Used to list these names (a list every updater then refuses) and to follow folder links.
    struct Case
    {
        const char* mWhat;
        std::function<void()> mMake;
        // Text the error must contain, so that a refusal for some other reason does not pass.
        const char* mInError;
    };
    // The long name joins to 1 + 200 + 1 + 100 = 302 characters, while each part stays under the
    // usual 255-byte limit for one name, so the folders can be created and only the list refuses
    // them. The loop link leads to the parent of tree, where following it would meet tree again
    // without end.
    const Case cases[] = {
        {"file name with a colon", [] { WriteWholeFile("tree/C:evil", "x"); }, "C:evil"},
        {"file name with a backslash", [] { WriteWholeFile("tree/sub\\x.txt", "x"); }, "sub\\x.txt"},
        {"folder name with a colon", [] { WriteWholeFile("tree/a:b/x.txt", "x"); }, "a:b"},
        {"folder name too long for the list",
         [] { WriteWholeFile("tree/" + std::string(200, 'a') + "/" + std::string(100, 'b') + "/x.txt", "x"); }, "bbbb"},
        {"link to a folder",
         [] { std::filesystem::create_symlink(std::filesystem::absolute("elsewhere"), "tree/data"); }, "folder link"},
        {"link to its own tree", [] { std::filesystem::create_symlink("..", "tree/loop"); }, "folder link"},
    };
    for (const Case& test : cases)
    {
        // A bad entry left from the previous case would cause the refusal instead of the one under
        // test. remove_all deletes a link itself, not what it points to.
        std::filesystem::remove_all("tree");
        std::filesystem::remove_all("elsewhere");
        WriteWholeFile("tree/ok.txt", "fine");
        // Gives the folder link an existing target; a dangling link would not count as a link to a
        // folder.
        WriteWholeFile("elsewhere/outside.txt", "not ours");
        test.mMake();
        std::vector<PtcFolderEntry> scanned;
        std::string error;
        EXPECT_FALSE(PtcScanTree("tree", PtcScanOptions(), scanned, error)) << test.mWhat;
        EXPECT_NE(error.find(test.mInError), std::string::npos) << test.mWhat << ": " << error;
    }
}

TEST(PatchListTest, MakePtcListsALinkedFileByItsContent)
{
    WriteWholeFile("tree/real.txt", "content");
    // The target is resolved from the link's own folder, so it names tree/real.txt.
    std::filesystem::create_symlink("real.txt", "tree/alias.txt");
    std::vector<PtcFolderEntry> scanned;
    std::string error;
    ASSERT_TRUE(PtcScanTree("tree", PtcScanOptions(), scanned, error)) << error;
    ASSERT_EQ(scanned.size(), 1U);
    ASSERT_EQ(scanned[0].mFiles.size(), 2U);
    // The scan result is in byte order from index 0, so "alias.txt" precedes "real.txt"; only the
    // parsed gFolders is reversed.
    EXPECT_EQ(scanned[0].mFiles[0].mName, "alias.txt");
    EXPECT_EQ(scanned[0].mFiles[0].mCrc, scanned[0].mFiles[1].mCrc);
}
