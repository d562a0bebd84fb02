// What the updater must never do, whatever the installation or the server holds: write or read
// through a link, lose the list of the last good run, keep a closing dialog waiting for a CRC,
// or report a missing list as an unreachable server.

#include "tests/updater/PatcherTestKit.h"

#include "platform/mfc/WDialogBackendNull.h"
#include "tests/kit/TestFiles.h"
#include "updater/PatchList.h"
#include "updater/PatcherResources.h"
#include "updater/PatcherState.h"
#include "updater/PatcherWorkers.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace
{
// A folder outside the installation (the test's working folder), removed at the end.
class OutsideFolder
{
public:
    OutsideFolder()
    {
        char pattern[] = "/tmp/vesk-outside-XXXXXX";
        mPath = mkdtemp(pattern);
    }
    ~OutsideFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

bool HasLineContaining(const std::vector<std::string>& lines, const std::string& part)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
}
} // namespace

TEST_F(PatcherTest, LinkedFolderIsNeitherReadNorWrittenAndItsFilesCountAsFailed)
{
    // Used to read the linked folder's files and write the new ones (and a new sub-folder) there.
    OutsideFolder outside;
    WriteServerFile("data/x.bin", "new x");
    WriteServerFile("data/sub/y.bin", "new y");
    WriteServerFile("readme.txt", "hello");
    PublishList();
    WriteWholeFile(outside.Path() / "x.bin", "old x");
    std::filesystem::create_symlink(outside.Path(), Install() / "data");
    StartDialog();

    ASSERT_TRUE(RunToRest());

    EXPECT_EQ(ReadWholeFile(outside.Path() / "x.bin"), "old x");
    EXPECT_FALSE(std::filesystem::exists(outside.Path() / "sub"));
    EXPECT_EQ(mServer->RequestCount("/data/x.bin"), 0U);
    EXPECT_EQ(ReadWholeFile(Install() / "readme.txt"), "hello"); // the rest still came
    EXPECT_EQ(gFailedFiles.load(), 2);
    EXPECT_TRUE(LogHas("Refused \\data: \"data\" is a link, which the updater does not follow"));
    EXPECT_TRUE(HasLineContaining(LogLines(), "Downloading: data\\x.bin...Refused: \"data\" is a link"));
    EXPECT_EQ(mDlg->Result(), 0);
    const auto boxes = WDialogBackendNull::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_TRUE(boxes[0].starts_with("Patch Unsuccessful: "));
}

TEST_F(PatcherTest, FullVerifyFetchesAgainTheFilesOfAFolderGoneSinceTheyCame)
{
    // Files fetched earlier in the run kept their "done" mark when their folder was missing at
    // Full Verify: the download skipped them and the run reported a complete patch without them.
    OutsideFolder outside;
    WriteServerFile("data/x.bin", "new x");
    WriteServerFile("maps/m.bin", "new m");
    WriteServerFile("readme.txt", "hello");
    PublishList();
    StartDialog();
    ASSERT_TRUE(RunToRest());
    ASSERT_EQ(gState, 15);
    ASSERT_EQ(ReadWholeFile(Install() / "data/x.bin"), "new x");

    // The player removes a folder and replaces another by a link, then asks for a full check.
    std::filesystem::remove_all(Install() / "data");
    std::filesystem::remove_all(Install() / "maps");
    std::filesystem::create_symlink(outside.Path(), Install() / "maps");
    mDlg->Click(kIdFullVerify);
    ASSERT_TRUE(RunToRest());

    EXPECT_EQ(mServer->RequestCount("/data/x.bin"), 2U);
    EXPECT_EQ(ReadWholeFile(Install() / "data/x.bin"), "new x");
    EXPECT_EQ(mServer->RequestCount("/maps/m.bin"), 1U);
    EXPECT_FALSE(std::filesystem::exists(outside.Path() / "m.bin"));
    EXPECT_EQ(gFailedFiles.load(), 1);
    EXPECT_EQ(gState, 14);
    EXPECT_FALSE(PatchSucceeded());
    EXPECT_NE(LogLines().back(), "Patch Complete!");
    const auto boxes = WDialogBackendNull::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_TRUE(boxes[0].starts_with("Patch Unsuccessful: "));
}

TEST_F(PatcherTest, LinkedFileIsNeitherReadNorReplacedAndCountsAsFailed)
{
    OutsideFolder outside;
    WriteServerFile("a.txt", "new");
    WriteServerFile("b.txt", "bee");
    PublishList(); // a.txt listed with CRC
    WriteWholeFile(outside.Path() / "secret.txt", "old");
    std::filesystem::create_symlink(outside.Path() / "secret.txt", Install() / "a.txt");
    StartDialog();

    ASSERT_TRUE(RunToRest());

    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(Install() / "a.txt")));
    EXPECT_EQ(ReadWholeFile(outside.Path() / "secret.txt"), "old");
    EXPECT_EQ(mServer->RequestCount("/a.txt"), 0U);
    EXPECT_EQ(ReadWholeFile(Install() / "b.txt"), "bee");
    EXPECT_EQ(gFailedFiles.load(), 1);
    EXPECT_TRUE(HasLineContaining(LogLines(), "Downloading: a.txt...Refused: \"a.txt\" is a link"));
    EXPECT_EQ(mDlg->Result(), 0);
}

TEST_F(PatcherTest, LinkedUpdaterProgramIsNotReadForTheSelfCheck)
{
    OutsideFolder outside;
    WriteServerFile("VeskPatcher", "the listed updater");
    PublishList();
    WriteWholeFile(outside.Path() / "VeskPatcher", "some other program");
    std::filesystem::create_symlink(outside.Path() / "VeskPatcher", Install() / "VeskPatcher");
    StartDialog();

    ASSERT_TRUE(RunToRest());

    EXPECT_TRUE(LogHas("Checking Patcher...Refused: \"VeskPatcher\" is a link, which the updater does not follow"));
    EXPECT_EQ(mServer->RequestCount("/VeskPatcher"), 0U);
    EXPECT_FALSE(gSelfUpdated);
    EXPECT_EQ(ReadWholeFile(outside.Path() / "VeskPatcher"), "some other program");
}

TEST_F(PatcherTest, LinkAtTheTemporaryNameIsRemovedNotWrittenThrough)
{
    // Used to open the link and overwrite the file it names with every download.
    OutsideFolder outside;
    WriteServerFile("a.txt", "alpha");
    PublishList();
    WriteWholeFile(outside.Path() / "victim.txt", "keep me");
    std::filesystem::create_symlink(outside.Path() / "victim.txt", Install() / kTempDownloadName);
    StartDialog();

    ASSERT_TRUE(RunToRest());

    EXPECT_EQ(gState, 15);
    EXPECT_EQ(ReadWholeFile(outside.Path() / "victim.txt"), "keep me");
    EXPECT_EQ(ReadWholeFile(Install() / "a.txt"), "alpha");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Install() / kTempDownloadName)));
}

TEST_F(PatcherTest, RefusedListLeavesTheListOfTheLastGoodRunInPlace)
{
    // Used to rename the new list over the good one before parsing it.
    struct Case
    {
        const char* mWhat;
        std::function<void(HttpFileServer&, uint64_t)> mServe;
    };
    const Case cases[] = {
        {"list cut short on the server",
         [](HttpFileServer& server, uint64_t size) { server.ServeTruncated("/patch.ptc", size / 2); }},
        {"list cut to its header", [](HttpFileServer& server, uint64_t) { server.ServeTruncated("/patch.ptc", 6); }},
        {"connection dropped mid-list",
         [](HttpFileServer& server, uint64_t size) { server.DropAfter("/patch.ptc", size / 2, 1); }},
    };
    for (const Case& test : cases)
    {
        ResetUpdaterGlobals();
        WriteServerFile("a.txt", "alpha");
        WriteServerFile("b.txt", "beta");
        PublishList();
        WriteInstallFile("patch.ptc", "the list of the last good run");
        WriteInstallFile("a.txt", "old alpha");
        mServer = std::make_unique<HttpFileServer>(ServerRoot());
        WriteServers({mServer->BaseUrl()});
        test.mServe(*mServer, std::filesystem::file_size(ServerRoot() / "patch.ptc"));
        StartDialog();

        ASSERT_TRUE(RunToRest()) << test.mWhat;

        EXPECT_EQ(gState, 14) << test.mWhat;
        EXPECT_EQ(ReadWholeFile(Install() / "patch.ptc"), "the list of the last good run") << test.mWhat;
        EXPECT_EQ(ReadWholeFile(Install() / "a.txt"), "old alpha") << test.mWhat;
        EXPECT_FALSE(std::filesystem::exists(Install() / "b.txt")) << test.mWhat;
        EXPECT_FALSE(std::filesystem::exists(Install() / kNewListFileName)) << test.mWhat;
        EXPECT_FALSE(std::filesystem::exists(Install() / kTempDownloadName)) << test.mWhat;
        mDlg->DestroyWindow();
        mDlg.reset();
    }
}

TEST_F(PatcherTest, ParsedListReplacesTheOldOne)
{
    WriteServerFile("a.txt", "alpha");
    PublishList();
    WriteInstallFile("patch.ptc", "the list of the last run");
    StartDialog();

    ASSERT_TRUE(RunToRest());
    EXPECT_EQ(gState, 15);
    EXPECT_EQ(ReadWholeFile(Install() / "patch.ptc"), ReadWholeFile(ServerRoot() / "patch.ptc"));
    EXPECT_FALSE(std::filesystem::exists(Install() / kNewListFileName));
}

TEST_F(PatcherTest, DroppedConnectionsLeaveTheOldFileWholeUntilAWholeCopyArrives)
{
    WriteServerFile("a.bin", std::string(300000, 'n'));
    WriteServerFile("b.bin", std::string(300000, 'm'));
    PublishList();
    WriteInstallFile("a.bin", "old a");
    WriteInstallFile("b.bin", "old b");
    mServer->DropAfter("/a.bin", 100000, 2);   // the third attempt gets it all
    mServer->DropAfter("/b.bin", 100000, 100); // never whole
    StartDialog();

    ASSERT_TRUE(RunToRest());

    EXPECT_EQ(mServer->RequestCount("/a.bin"), 3U);
    EXPECT_EQ(ReadWholeFile(Install() / "a.bin"), std::string(300000, 'n'));
    EXPECT_EQ(mServer->RequestCount("/b.bin"), 6U);
    EXPECT_EQ(ReadWholeFile(Install() / "b.bin"), "old b");
    EXPECT_FALSE(std::filesystem::exists(Install() / kTempDownloadName));
    EXPECT_EQ(gFailedFiles.load(), 1);
    EXPECT_FALSE(PatchSucceeded());
}

TEST_F(PatcherTest, ClosingDuringTheCrcOfALargeFileDoesNotWaitForItsEnd)
{
    // Used to read and checksum the whole file before looking at the abort flag.
    constexpr uint64_t kLarge = 3'000'000'000ULL; // sparse: no disk space, but every byte read
    {
        const int descriptor = open((Install() / "huge.bin").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(descriptor, 0);
        ASSERT_EQ(ftruncate(descriptor, static_cast<off_t>(kLarge)), 0);
        close(descriptor);
    }
    PtcFileEntry huge;
    huge.mName = "huge.bin";
    huge.mSize = static_cast<uint32_t>(kLarge);
    huge.mCrc = 1; // not its CRC: it would be fetched
    std::string error;
    ASSERT_TRUE(PtcWriteFile(ServerRoot() / "patch.ptc", std::vector<PtcFolderEntry>{{"ROOT", {huge}}}, error));
    WriteSettings("Swapdock=0\r\n");
    StartDialog(); // no patch.ptc here: every file is compared by CRC

    ASSERT_TRUE(RunUntil([] { return gState == 8; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // well into the file
    const auto start = std::chrono::steady_clock::now();
    mDlg->DestroyWindow();
    const auto took = std::chrono::steady_clock::now() - start;

    EXPECT_LT(took, std::chrono::milliseconds(1000));
    EXPECT_TRUE(gDownloadList.empty());
}

TEST_F(PatcherTest, ListMissingOnEveryServerIsReportedAsMissing)
{
    // Used to say "Unable to connect to server..." for a server that answered 404.
    std::filesystem::create_directories(ServerRoot() / "second");
    HttpFileServer second(ServerRoot() / "second");
    WriteServers({mServer->BaseUrl(), second.BaseUrl()});
    StartDialog();

    ASSERT_TRUE(RunToRest());

    EXPECT_EQ(gState, 14);
    const std::vector<std::string> lines = LogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Patch information not found on server..."), 2);
    EXPECT_FALSE(LogHas("Unable to connect to server..."));
    EXPECT_FALSE(PatchSucceeded());
}

TEST_F(PatcherTest, UnreachableServerIsStillReportedAsUnreachable)
{
    WriteServers({"http://127.0.0.1:1"});
    StartDialog();

    ASSERT_TRUE(RunToRest());
    EXPECT_TRUE(LogHas("Unable to connect to server..."));
    EXPECT_FALSE(LogHas("Patch information not found on server..."));
}

TEST_F(PatcherTest, OnlyACompletedPatchOrAHandOverCountsAsSuccess)
{
    struct Case
    {
        const char* mWhat;
        int32_t mState;
        bool mComplete;
        bool mSelfUpdated;
        bool mSucceeded;
    };
    const Case cases[] = {
        {"complete, resting", 15, true, false, true},
        {"complete, Full Verify offered", 13, true, false, true},
        {"handed over to the helper", 13, false, true, true},
        {"stopped after a failure", 14, false, false, false},
        {"failed Full Verify after a completion", 14, true, false, false},
        {"closed during Full Verify", 8, true, false, false},
        {"closed while verifying", 8, false, false, false},
    };
    for (const Case& test : cases)
    {
        gState = test.mState;
        gPatchComplete = test.mComplete;
        gSelfUpdated = test.mSelfUpdated;
        EXPECT_EQ(PatchSucceeded(), test.mSucceeded) << test.mWhat;
    }
}

TEST_F(PatcherTest, TickInsideThePageViewsLoadDoesNotStartTheRunAgain)
{
    // Used to log "Initializing" and navigate twice when the load ran a timer tick.
    WriteServerFile("a.txt", "alpha");
    PublishList();
    StartDialog();
    mBrowser->mReadyStateAfterNavigate = 1;
    mBrowser->mDuringNavigate = [this, first = true]() mutable {
        if (first)
        {
            first = false;
            mDlg->OnTimer(kStateTimer);
        }
    };

    Tick();

    EXPECT_EQ(gState, 2);
    EXPECT_EQ(mBrowser->mNavigations.size(), 1U);
    EXPECT_EQ(LogLines(), std::vector<std::string>{"Initializing"});
}
