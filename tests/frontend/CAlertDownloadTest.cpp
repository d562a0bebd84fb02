/*
 * Checks how an alert text is decoded from a file and how downloads share one target file. The
 * decoding tests write raw bytes and compare the UTF-16 result. The download test runs two
 * downloads from a local HTTP server, one after the other, and follows the file until the last
 * owner has released it.
 */
#include "source/frontend/CAlertDownload.h"

#include "tests/kit/HttpFileServer.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

TEST(ReadAlertTextTest, DecodesUtf8ReplacingWhatIsNotText)
{
    struct Case
    {
        const char* mName;
        std::string mBytes;
        std::u16string mText;
    };
    // Bytes that form no valid character are replaced one by one, so a bad four-byte sequence
    // gives four U+FFFD. Of the controls, tab and line ends stay. That case passes its length of 7
    // because the string contains a zero byte.
    const Case cases[] = {
        {"plain", "Back soon.", u"Back soon."},
        {"line ends", "a\r\nb\rc\nd", u"a\nb\nc\nd"},
        {"two and three bytes", "\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
        {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"lead without continuation", "a\xE2z", u"a\uFFFDz"},
        {"overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"controls", std::string("a\0b\x1B\x7F\tc", 7), u"a\uFFFDb\uFFFD\uFFFD\tc"},
        {"cut at its end", "ab\xE2\x82", u"ab\uFFFD\uFFFD"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        ASSERT_TRUE(WriteWholeFile("alert.text", c.mBytes));
        EXPECT_EQ(ReadAlertText("alert.text"), c.mText);
    }
    EXPECT_EQ(ReadAlertText("missing.text"), u"");
}

// Only the first bytes are ever read; a character cut by the limit is left out, not replaced.
TEST(ReadAlertTextTest, ReadsNoMoreThanItsLimit)
{
    ASSERT_TRUE(WriteWholeFile("alert.text", std::string(1'000'000, 'x')));
    EXPECT_EQ(ReadAlertText("alert.text").size(), CAlertDownload::kMaxBytes);
    ASSERT_TRUE(WriteWholeFile("alert.text", "abcd\xE2\x82\xAC" + std::string(100, 'x')));
    // Six bytes cover "abcd" and two of the three bytes of the next character.
    EXPECT_EQ(ReadAlertText("alert.text", 6), u"abcd");
}

// One download at a time: a second start stops and joins the first, whose owner letting go
// later leaves the second one's file alone; the last owner to let go takes the file with it.
TEST(CAlertDownloadTest, ANewDownloadTakesOverTheFileOfTheOneBefore)
{
    fs::create_directories("served");
    ASSERT_TRUE(WriteWholeFile("served/slow.txt", std::string(4000, 's')));
    ASSERT_TRUE(WriteWholeFile("served/alert.txt", "second"));
    HttpFileServer files("served");
    // Slowed down so that the first download is still running when the second starts.
    files.Throttle("/slow.txt", 16, std::chrono::milliseconds(20));
    const std::string path = (fs::current_path() / "alert.text").string();

    auto first = CAlertDownload::Start(files.BaseUrl() + "/slow.txt", path);
    ASSERT_NE(first, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto second = CAlertDownload::Start(files.BaseUrl() + "/alert.txt", path);
    ASSERT_NE(second, nullptr);
    CAlertDownload::Release(first);
    // Polls for about five seconds at most, so a stuck download fails the check below and does not
    // hang the test.
    for (int i = 0; i < 500 && !CAlertDownload::TakeDone(*second); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadWholeFile(path), "second");

    CAlertDownload::Join();
    EXPECT_FALSE(CAlertDownload::IsRunning());
    EXPECT_TRUE(fs::exists(path)) << "its owner still shows it";
    CAlertDownload::Release(second);
    // The file check has to wait for this join after the release.
    CAlertDownload::Join();
    EXPECT_FALSE(fs::exists(path));
}
