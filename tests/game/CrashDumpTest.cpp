#include "platform/crashdump/CrashDump.h"

#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
constexpr const char* kChildFolderVariable = "VESK_CRASH_CHILD_FOLDER";
constexpr const char* kChildFaultVariable = "VESK_CRASH_CHILD_FAULT";

// The crashing child is this test program started again with the two variables set: before
// any test runs it installs the filter in the given folder and faults as asked.
[[maybe_unused]] const bool sCrashChild = [] {
    const char* folder = std::getenv(kChildFolderVariable);
    const char* fault = std::getenv(kChildFaultVariable);
    if (!folder || !fault)
        return false;
    if (chdir(folder) != 0)
        _exit(90);
    crashdump::InstallCrashFilter();
    if (std::string(fault) == "abort")
        abort();
    // A write to an unmapped page near zero: a real fault with a known address.
    *reinterpret_cast<volatile int*>(std::strtoul(fault, nullptr, 16)) = 1;
    _exit(91);
}();

// Runs the child in the working folder; answers its wait status.
int RunCrashingChild(const char* fault)
{
    const std::string folder = std::filesystem::current_path().string();
    const pid_t child = fork();
    if (child == 0)
    {
        setenv(kChildFolderVariable, folder.c_str(), 1);
        setenv(kChildFaultVariable, fault, 1);
        // The sanitizer must leave SIGSEGV to the filter.
        setenv("ASAN_OPTIONS", "handle_segv=0:handle_abort=0:detect_leaks=0", 1);
        execl("/proc/self/exe", "crash-child", static_cast<char*>(nullptr));
        _exit(92);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}
} // namespace

TEST(CrashDump, AFaultLeavesTheDumpAndTheProcessDiesByTheSignal)
{
    const int status = RunCrashingChild("10");
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    const std::string dump = ReadWholeFile("vesk.dmp");
    EXPECT_NE(dump.find("Signal: SIGSEGV (11)"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Fault address: 0x0000000000000010"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Registers:\n"), std::string::npos);
#if defined(__x86_64__)
    EXPECT_NE(dump.find("  rip = 0x"), std::string::npos);
#endif
    const size_t backtrace = dump.find("Backtrace:\n");
    ASSERT_NE(backtrace, std::string::npos);
    EXPECT_GT(CountOf(dump.substr(backtrace), "\n"), 3u) << "a backtrace of several frames";
}

TEST(CrashDump, ASecondCrashOverwritesTheFirstDump)
{
    ASSERT_TRUE(WIFSIGNALED(RunCrashingChild("10")));
    const std::string first = ReadWholeFile("vesk.dmp");
    ASSERT_NE(first.find("0x0000000000000010"), std::string::npos);

    const int status = RunCrashingChild("abort");
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    const std::string second = ReadWholeFile("vesk.dmp");
    EXPECT_NE(second.find("Signal: SIGABRT"), std::string::npos) << second;
    EXPECT_EQ(second.find("0x0000000000000010"), std::string::npos) << "only the last crash is kept";
    EXPECT_EQ(CountOf(second, "VESK crash dump"), 1u);
}
