/*
 * Downloads from a local HTTP server into files and checks the result code, the file left on disk
 * and the callback sequence together. The fixture writes the served pages and starts a new server
 * for each test, and a test then sets up redirects, failures, cut connections or slow answers
 * before it asks for an address. A recording callback notes start and stop as text and can cancel
 * at a chosen byte count. Whether an older file at the target survives depends on how far the
 * download got, so several tests put one there first.
 */
#include "platform/urlmon/IBindStatusCallback.h"
#include "platform/urlmon/UrlDownload.h"
#include "tests/kit/HttpFileServer.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace
{
// Joins its start and stop calls into one string, so comparing it with "start stop-ok" also
// catches a missing, repeated or misplaced call.
class RecordingCallback : public IBindStatusCallback
{
public:
    int32_t OnStartBinding() override
    {
        mCalls += "start ";
        return 0;
    }
    int32_t OnProgress(uint64_t progress, uint64_t progressMax) override
    {
        // Stays false once progress has gone backwards, even if later values rise again.
        mProgressOrdered = mProgressOrdered && progress >= mLastProgress;
        mLastProgress = progress;
        mLastMax = progressMax;
        ++mProgressCalls;
        // A nonzero return asks for the transfer to stop. With the default limit of UINT64_MAX no
        // real transfer gets that far.
        return progress >= mCancelAt ? 1 : 0;
    }
    int32_t OnStopBinding(bool succeeded) override
    {
        mCalls += succeeded ? "stop-ok" : "stop-failed";
        return 0;
    }
    std::string mCalls;
    uint64_t mLastProgress = 0;
    uint64_t mLastMax = 0;
    int mProgressCalls = 0;
    bool mProgressOrdered = true;
    uint64_t mCancelAt = UINT64_MAX;
};

class UrlDownloadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WriteWholeFile("www/page.html", "<html>hello</html>");
        WriteWholeFile("www/sub dir/file.txt", "spaced");
        // A new server per test keeps request counts and planned failures from leaking into the
        // next one.
        mServer = std::make_unique<HttpFileServer>("www");
    }
    std::string Url(const std::string& path) const { return mServer->BaseUrl() + path; }

    std::unique_ptr<HttpFileServer> mServer;
};
} // namespace

TEST_F(UrlDownloadTest, FetchesABodyFollowingRedirects)
{
    mServer->Redirect("/old.html", "/page.html");
    for (const char* path : {"/page.html", "/old.html", "/sub%20dir/file.txt"})
    {
        // Removes the previous download, so the content read after the loop can only come from the
        // last path.
        std::filesystem::remove("out.bin");
        ASSERT_EQ(UrlDownloadToFile(Url(path), "out.bin", nullptr), WUrlResult::Ok) << path;
    }
    EXPECT_EQ(ReadWholeFile("out.bin"), "spaced");
    // One request came directly and one through /old.html, which shows that the redirect was
    // really followed.
    EXPECT_EQ(mServer->RequestCount("/page.html"), 2U);
}

TEST_F(UrlDownloadTest, FailuresLeaveNoFile)
{
    struct Case
    {
        const char* mWhat;
        std::string mUrl;
        WUrlResult mResult;
    };
    // Planned for a single request, which the "server error" row uses up.
    mServer->FailTimes("/page.html", 1, 500);
    mServer->FailTimes("/gone.html", 1, 410);
    WriteWholeFile("www/cut.bin", std::string(100000, 'c'));
    // The file is 100000 bytes long but the connection ends after 5000, so the download has begun
    // and partial data must be cleaned up.
    mServer->DropAfter("/cut.bin", 5000, 1);
    const Case cases[] = {
        {"missing page", Url("/missing.html"), WUrlResult::NotFound},
        {"gone page", Url("/gone.html"), WUrlResult::NotFound},
        {"server error", Url("/page.html"), WUrlResult::HttpError},
        {"connection dropped mid-file", Url("/cut.bin"), WUrlResult::TransferError},
        {"nobody listening", "http://127.0.0.1:1/page.html", WUrlResult::TransferError},
        {"other scheme", "file:///etc/passwd", WUrlResult::TransferError},
        {"not an address", "::::", WUrlResult::TransferError},
    };
    for (const Case& test : cases)
    {
        // With an older file in place, its absence afterwards shows that a failed download removes
        // the target rather than merely never creating it.
        WriteWholeFile("out.bin", "old");
        EXPECT_EQ(UrlDownloadToFile(test.mUrl, "out.bin", nullptr), test.mResult) << test.mWhat;
        EXPECT_FALSE(std::filesystem::exists("out.bin")) << test.mWhat;
    }
    // A missing folder is reported as a file error, distinct from the network failures above.
    EXPECT_EQ(UrlDownloadToFile(Url("/page.html"), "no-such-folder/out.bin", nullptr), WUrlResult::FileError);
}

TEST_F(UrlDownloadTest, ALinkAtTheTargetIsNeverWrittenThrough)
{
    // Used to open the link and overwrite the file it names.
    WriteWholeFile("elsewhere.txt", "keep me");
    // The link target is made absolute because a relative one would be resolved from the link's
    // own folder.
    std::filesystem::create_symlink(std::filesystem::absolute("elsewhere.txt"), "out.bin");

    EXPECT_EQ(UrlDownloadToFile(Url("/page.html"), "out.bin", nullptr), WUrlResult::FileError);
    EXPECT_EQ(ReadWholeFile("elsewhere.txt"), "keep me");
}

TEST_F(UrlDownloadTest, ProgressCallbacksSeeTheWholeLargeTransfer)
{
    constexpr uint64_t kSize = 5 << 20;
    mServer->ServeGenerated("/large.bin", kSize);
    RecordingCallback callback;
    ASSERT_EQ(UrlDownloadToFile(Url("/large.bin"), "large.bin", &callback), WUrlResult::Ok);
    EXPECT_EQ(callback.mCalls, "start stop-ok");
    EXPECT_TRUE(callback.mProgressOrdered);
    EXPECT_EQ(callback.mLastProgress, kSize);
    EXPECT_EQ(callback.mLastMax, kSize); // from Content-Length
    const std::string body = ReadWholeFile("large.bin");
    ASSERT_EQ(body.size(), kSize);
    // Samples the first byte, one inside and the last, which would expose shifted or repeated
    // blocks without comparing all 5242880 bytes.
    for (uint64_t offset : {uint64_t{0}, uint64_t{12345}, kSize - 1})
    {
        EXPECT_EQ(static_cast<uint8_t>(body[offset]), HttpFileServer::GeneratedByte(offset));
    }
}

TEST_F(UrlDownloadTest, AbortFlagAndCallbackStopATransfer)
{
    mServer->ServeGenerated("/slow.bin", 1 << 20);
    // 1048576 bytes in pieces of 4096 are 256 pieces, and at 20 ms each they take 5.12 s.
    mServer->Throttle("/slow.bin", 4096, std::chrono::milliseconds(20)); // about 5 seconds

    std::atomic<bool> abort{false};
    std::thread setter([&abort] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        abort = true;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(UrlDownloadToFile(Url("/slow.bin"), "slow.bin", nullptr, &abort), WUrlResult::Aborted);
    // The checks before this line use EXPECT, so the join is always reached; leaving the test with
    // the thread still joinable would terminate the process.
    setter.join();
    // The flag is set after 200 ms. A limit of 2 s is far below the full 5.12 s, so a download
    // that ignored the flag would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_FALSE(std::filesystem::exists("slow.bin"));

    RecordingCallback callback;
    // Reached after two pieces of 4096 bytes, so the callback cancels in the middle of the
    // transfer.
    callback.mCancelAt = 8192;
    EXPECT_EQ(UrlDownloadToFile(Url("/slow.bin"), "slow.bin", &callback), WUrlResult::Aborted);
    EXPECT_EQ(callback.mCalls, "start stop-failed");

    // A flag that is already set must win even over a small page that would arrive at once.
    const std::atomic<bool> alreadySet{true};
    EXPECT_EQ(UrlDownloadToFile(Url("/page.html"), "page.html", nullptr, &alreadySet), WUrlResult::Aborted);
}

// A redirect is part of the transfer: where it leads decides the answer, and a chain that goes
// wrong leaves no file behind, not even the bytes of the redirect answers.
TEST_F(UrlDownloadTest, RedirectsThatGoWrongFailTheDownload)
{
    struct Case
    {
        const char* mWhat;
        const char* mPath;
        WUrlResult mResult;
    };
    mServer->Redirect("/to-file.html", "file:///etc/hostname");
    mServer->Redirect("/loop-a.html", "/loop-b.html");
    mServer->Redirect("/loop-b.html", "/loop-a.html");
    mServer->Redirect("/to-missing.html", "/missing.html");
    mServer->Redirect("/to-nowhere.html", "http://127.0.0.1:1/page.html");
    // The single planned answer is still there for the last row: no earlier row asks this server
    // for /page.html, as /to-nowhere.html leads to another port.
    mServer->FailTimes("/page.html", 1, 302); // a redirect without a place to go
    const Case cases[] = {
        {"to a local file", "/to-file.html", WUrlResult::TransferError},
        {"round in a loop", "/loop-a.html", WUrlResult::TransferError},
        {"to a missing page", "/to-missing.html", WUrlResult::NotFound},
        {"to nobody listening", "/to-nowhere.html", WUrlResult::TransferError},
        {"naming no place", "/page.html", WUrlResult::HttpError},
    };
    for (const Case& test : cases)
    {
        WriteWholeFile("out.bin", "old");
        // Made anew for each row because the recorded calls accumulate.
        RecordingCallback callback;
        EXPECT_EQ(UrlDownloadToFile(Url(test.mPath), "out.bin", &callback), test.mResult) << test.mWhat;
        EXPECT_EQ(callback.mCalls, "start stop-failed") << test.mWhat;
        EXPECT_FALSE(std::filesystem::exists("out.bin")) << test.mWhat;
    }
    // The loop alternates between two pages, so 10 requests for this one allow a chain of about 20
    // steps.
    EXPECT_LE(mServer->RequestCount("/loop-a.html"), 10U) << "the loop is cut off";
}

// A caller that says no at the start (the game shutting down) gets no transfer and no file.
TEST_F(UrlDownloadTest, ACallbackRefusingTheStartAbortsBeforeAnyRequest)
{
    class Refusing : public RecordingCallback
    {
    public:
        int32_t OnStartBinding() override
        {
            // Records the start as usual; the nonzero return afterwards is what refuses the
            // download.
            RecordingCallback::OnStartBinding();
            return 1;
        }
    } callback;
    WriteWholeFile("out.bin", "old");
    EXPECT_EQ(UrlDownloadToFile(Url("/page.html"), "out.bin", &callback), WUrlResult::Aborted);
    // A refused start is still followed by a failed stop, so a callback can rely on the pair.
    EXPECT_EQ(callback.mCalls, "start stop-failed");
    EXPECT_EQ(mServer->RequestCount("/page.html"), 0U);
    EXPECT_EQ(ReadWholeFile("out.bin"), "old") << "the old copy stays when nothing was fetched";
    EXPECT_STREQ(UrlResultText(WUrlResult::Aborted), "aborted");
}
