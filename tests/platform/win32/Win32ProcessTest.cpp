#include "platform/win32/Win32Process.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

using namespace win32;

TEST(Win32ProcessTest, StartsAProgramWithoutAShell)
{
    WriteWholeFile("recorder", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > args.txt\n");
    chmod("recorder", 0755);
    // Characters a shell would act on arrive as they are.
    const std::string args[] = {"arg1", "a b; touch hacked", "$HOME", "*"};
    ASSERT_TRUE(StartProcessNoWait((std::filesystem::current_path() / "recorder").string(), args));

    std::string text;
    for (int i = 0; i < 500 && text.find("[*]") == std::string::npos; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        text = ReadWholeFile("args.txt");
    }
    EXPECT_EQ(text, "[arg1]\n[a b; touch hacked]\n[$HOME]\n[*]\n");
    EXPECT_FALSE(std::filesystem::exists("hacked"));
    EXPECT_FALSE(StartProcessNoWait("./no-such-program", args));
}

TEST(Win32ProcessTest, ModuleNameIsTheProgramWithoutFolder)
{
    EXPECT_EQ(ModuleName(), "test_platform");
    EXPECT_TRUE(std::filesystem::path(ModuleFilePath()).is_absolute());
}

namespace
{
// Children of this process that have ended and were never waited for.
int CountZombieChildren()
{
    int zombies = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc"))
    {
        std::ifstream file(entry.path() / "stat");
        std::string line;
        if (!std::getline(file, line))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, so read after its last ')'.
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        long parent = 0;
        rest >> state >> parent;
        zombies += state == 'Z' && parent == static_cast<long>(getpid()) ? 1 : 0;
    }
    return zombies;
}
} // namespace

// Opening web links starts a child each time; none may stay behind as a zombie.
TEST(Win32ProcessTest, EndedChildrenAreReapedAndThenRunTheirFollowUp)
{
    // Shared: the reapers may outlive a failed test.
    const auto followUps = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(StartProcessNoWait("/bin/true", {}, [followUps] { ++*followUps; }));
    for (int i = 0; i < 500 && (*followUps < 3 || CountZombieChildren() > 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(CountZombieChildren(), 0);
    EXPECT_EQ(followUps->load(), 3);
}
