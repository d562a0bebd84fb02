#include "platform/win32/Win32Shell.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace win32;

namespace
{
// A stand-in desktop opener first on PATH that writes each argument it got between brackets,
// and a private runtime folder for pages of secret links.
class Win32ShellTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLinkOpener(nullptr);
        ASSERT_TRUE(WriteWholeFile("bin/xdg-open", "#!/bin/sh\n"
                                                   "out=\"$(dirname \"$0\")/../opened\"\n"
                                                   "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$out.part\"\n"
                                                   "mv \"$out.part\" \"$out\"\n"));
        ASSERT_EQ(chmod("bin/xdg-open", 0755), 0);
        const std::string bin = std::filesystem::absolute("bin").string();
        setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
        std::filesystem::create_directory("runtime");
        ASSERT_EQ(chmod("runtime", 0700), 0);
        setenv("XDG_RUNTIME_DIR", std::filesystem::absolute("runtime").c_str(), 1);
    }

    void TearDown() override { SetLinkOpener(nullptr); }

    // What the opener was given, once it has run.
    static std::string Opened()
    {
        for (int i = 0; i < 500 && !std::filesystem::exists("opened"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::string text = ReadWholeFile("opened");
        std::filesystem::remove("opened");
        return text;
    }

    ScopedEnvironmentVariable mPath{"PATH"};
    ScopedEnvironmentVariable mRuntime{"XDG_RUNTIME_DIR"};
};
} // namespace

// Addresses come from servers and from text the player can see: whatever they hold, the opener
// gets them as its one argument and no shell ever reads them.
TEST_F(Win32ShellTest, AnAddressIsTheOpenersOneArgumentAsItIs)
{
    const std::string addresses[] = {
        "http://example.com/a b?x=1&y=2",
        "http://example.com/;touch hacked",
        "http://example.com/$(touch hacked)`touch hacked`",
        "http://example.com/'\"|touch hacked",
        "http://example.com/\ntouch hacked",
        "file:///tmp/help page.html",
    };
    for (const std::string& address : addresses)
    {
        SCOPED_TRACE(address);
        ASSERT_TRUE(OpenWebLink(address));
        EXPECT_EQ(Opened(), "[" + address + "]\n");
    }
    EXPECT_FALSE(std::filesystem::exists("hacked"));
    EXPECT_FALSE(std::filesystem::exists("bin/hacked"));
}

// A login link never shows in a process argument: the opener gets a page only the player can
// read, whose forwarding address cannot break out of its attribute.
TEST_F(Win32ShellTest, ASecretAddressGoesThroughAPrivatePageThatQuotesIt)
{
    const std::string address = "http://example.com/login?digest=abc123&to=\"><script>alert('x')</script>";
    ASSERT_TRUE(OpenWebLink(address, true));
    const std::string opened = Opened();
    EXPECT_EQ(opened.find("digest"), std::string::npos) << opened;

    const std::string prefix = "[file://" + std::filesystem::absolute("runtime").string() + "/vesk-link-";
    ASSERT_EQ(opened.rfind(prefix, 0), 0u) << opened;
    ASSERT_GE(opened.size(), 3u);
    const std::string page = opened.substr(8, opened.size() - 8 - 2);
    struct stat info = {};
    ASSERT_EQ(stat(page.c_str(), &info), 0) << page;
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::string html = ReadWholeFile(page);
    const std::string quoted =
        "http://example.com/login?digest=abc123&amp;to=&quot;&gt;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;";
    EXPECT_NE(html.find("url=" + quoted + "\""), std::string::npos) << html;
    EXPECT_NE(html.find("href=\"" + quoted + "\""), std::string::npos) << html;
    EXPECT_EQ(html.find("<script>"), std::string::npos) << html;
}

// Pages whose deletion never came (the program ended first) go at the next secret link; other
// files of the folder stay.
TEST_F(Win32ShellTest, OldForwardingPagesAreClearedAtTheNextSecretLink)
{
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
    for (const char* name : {"runtime/vesk-link-old.html", "runtime/other.txt", "runtime/vesk-link-new.html"})
        ASSERT_TRUE(WriteWholeFile(name, "x"));
    std::filesystem::last_write_time("runtime/vesk-link-old.html", old);
    std::filesystem::last_write_time("runtime/other.txt", old);

    ASSERT_TRUE(OpenWebLink("http://example.com/?digest=1", true));
    Opened();
    EXPECT_FALSE(std::filesystem::exists("runtime/vesk-link-old.html"));
    EXPECT_TRUE(std::filesystem::exists("runtime/other.txt"));
    EXPECT_TRUE(std::filesystem::exists("runtime/vesk-link-new.html"));
}

TEST_F(Win32ShellTest, WithoutAnOpenerALinkFailsWithALogLine)
{
    std::filesystem::create_directory("empty");
    setenv("PATH", std::filesystem::absolute("empty").c_str(), 1);
    EXPECT_FALSE(OpenWebLink("http://example.com/"));
    EXPECT_FALSE(OpenWebLink("http://example.com/?digest=1", true));
    EXPECT_NE(ReadLog().find("No web link opener (xdg-open) was found"), std::string::npos) << ReadLog();
    EXPECT_TRUE(std::filesystem::is_empty("runtime")) << "no page is left for a link never opened";
}
