#pragma once
// A fixture for the code that keeps files in the per-user folder: XDG_DATA_HOME points at the
// test's own temporary working folder, so no test reads or writes the developer's settings. Both
// the variable and the folder found from it are put back afterwards.

#include "source/game/PerUserFolder.h"
#include "tests/kit/ScopedGlobals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

class PerUserFolderFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        setenv("XDG_DATA_HOME", std::filesystem::current_path().c_str(), 1);
        ASSERT_TRUE(SetUpPerUserFolder());
        mFolder = std::filesystem::current_path() / "Quillfen Interactive" / "VESK";
        ASSERT_TRUE(std::filesystem::is_directory(mFolder));
    }

    ScopedEnvironmentVariable mDataHome{"XDG_DATA_HOME"};
    ScopedGlobal<std::u16string> mPerUserFolder{gPerUserFolder};
    std::filesystem::path mFolder; // the per-user folder
};
