#include "platform/win32/Win32Process.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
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
