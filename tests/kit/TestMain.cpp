// Test entry shared by every test program: each test runs in a fresh temporary working folder
// (the programs write log.txt and settings there) and message boxes never block.

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"
#include "platform/win32/Win32Cursor.h"
#include "tests/kit/LeftBehindCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace
{
// The running test's folder, for a death test's child.
constexpr const char* kTestFolderVariable = "VESK_TEST_FOLDER";

class TemporaryFolderPerTest : public testing::EmptyTestEventListener
{
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        mPrevious = std::filesystem::current_path();
        char pattern[] = "/tmp/vesk-test-XXXXXX";
        const char* folder = mkdtemp(pattern);
        ASSERT_NE(folder, nullptr);
        mFolder = folder;
        setenv(kTestFolderVariable, folder, 1);
        std::filesystem::current_path(mFolder);
        WFile::ForgetFolderListings(); // they were of the last test's folder
    }

    void OnTestEnd(const testing::TestInfo& info) override
    {
        CloseLog();
        std::filesystem::current_path(mPrevious);
        unsetenv(kTestFolderVariable);
        // A failed test keeps its folder so its log.txt can be read.
        if (info.result()->Passed())
        {
            std::error_code ignored;
            std::filesystem::remove_all(mFolder, ignored);
        }
        else
        {
            std::printf("test folder kept: %s\n", mFolder.c_str());
        }
    }

private:
    std::filesystem::path mPrevious;
    std::filesystem::path mFolder;
};
} // namespace

int main(int argc, char** argv)
{
    setenv("VESK_HEADLESS", "1", 0);
    // Test programs run side by side on one display: none follows the pointer another moves. A
    // test of the following itself turns it on for its own time.
    win32::SetPointerFollowsSystem(false);
    testing::InitGoogleTest(&argc, argv);
    // A "threadsafe" death test's child is this program started again in the folder it was
    // first started in, and it gets no test events: it works in its parent test's folder, where
    // the parent laid out the files and reads back what the child wrote.
    const char* parentFolder = std::getenv(kTestFolderVariable);
    if (!GTEST_FLAG_GET(internal_run_death_test).empty() && parentFolder != nullptr)
        std::filesystem::current_path(parentFolder);
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    listeners.Append(new TemporaryFolderPerTest);
    // Appended last: test-end events go to listeners in reverse order, so its failures count
    // before the folder is kept or removed and before the result is printed.
    listeners.Append(new LeftBehindCheck);
    return RUN_ALL_TESTS();
}
