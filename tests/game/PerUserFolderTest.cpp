/*
 * Checks where SetUpPerUserFolder places the per-user folder and how MakePerUserPath builds paths
 * below it. The first result is kept in gPerUserFolder and the second call reads it from there, so
 * the folder has to be set up before paths are made. Both tests change environment variables and
 * that global, and scoped guards put them back.
 */
#include "source/game/PerUserFolder.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(PerUserFolder, FollowsXdgDataHomeElseHome)
{
    const ScopedEnvironmentVariable home("HOME");
    const ScopedEnvironmentVariable dataHome("XDG_DATA_HOME");
    const ScopedGlobal<std::u16string> folderFound(gPerUserFolder);
    const fs::path here = fs::current_path();
    const struct
    {
        const char* name;
        const char* xdg; // null: unset
        fs::path expected;
    } cases[] = {
        {"XDG_DATA_HOME", "/xdg/", here / "xdg"},
        // A relative XDG_DATA_HOME is not valid and is ignored.
        {"relative XDG_DATA_HOME", "relative", here / "home" / ".local" / "share"},
        {"no XDG_DATA_HOME", nullptr, here / "home" / ".local" / "share"},
    };
    setenv("HOME", (here / "home").c_str(), 1);
    for (const auto& c : cases)
    {
        // A leading slash marks a case that needs an absolute path; it is set below the test's
        // folder, so "/xdg/" becomes here/xdg/. The trailing slash must not change the folder
        // found.
        if (c.xdg && c.xdg[0] == '/')
            setenv("XDG_DATA_HOME", (here.string() + c.xdg).c_str(), 1);
        else if (c.xdg)
            setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        ASSERT_TRUE(SetUpPerUserFolder()) << c.name;
        const fs::path folder = c.expected / "Quillfen Interactive" / "VESK";
        EXPECT_EQ(fs::path(gPerUserFolder), folder) << c.name;
        EXPECT_TRUE(fs::is_directory(folder)) << c.name;

        std::u16string path;
        ASSERT_TRUE(MakePerUserPath(u"settings.ini", path));
        EXPECT_EQ(fs::path(path), folder / "settings.ini") << c.name;
    }
}

TEST(PerUserFolder, PathsThatDoNotFitAreRefusedNotCut)
{
    const ScopedEnvironmentVariable dataHome("XDG_DATA_HOME");
    const ScopedGlobal<std::u16string> folderFound(gPerUserFolder);
    // The old text shows that a refused call empties the output instead of leaving it as it was.
    std::u16string path = u"stale";
    gPerUserFolder.clear();
    EXPECT_FALSE(MakePerUserPath(u"hotkeys.ini", path));
    EXPECT_TRUE(path.empty());

    setenv("XDG_DATA_HOME", fs::current_path().c_str(), 1);
    ASSERT_TRUE(SetUpPerUserFolder());
    // What is left for the name after the folder, one separator and one unit held back. With a
    // capacity of 260 and a folder of 100, room would be 158 and the path 100 + 1 + 158 = 259
    // long; one more character is refused.
    const size_t room = kPerUserPathCapacity - 1 - gPerUserFolder.size() - 1;
    EXPECT_TRUE(MakePerUserPath(std::u16string(room, u'n'), path));
    EXPECT_EQ(path.size(), kPerUserPathCapacity - 1);
    EXPECT_FALSE(MakePerUserPath(std::u16string(room + 1, u'n'), path));
    EXPECT_TRUE(path.empty());
    EXPECT_NE(ReadLog().find("Per-user path refused"), std::string::npos);

    // A folder that would not fit is refused as a whole.
    setenv("XDG_DATA_HOME", ("/" + std::string(kPerUserFolderCapacity, 'x')).c_str(), 1);
    EXPECT_FALSE(SetUpPerUserFolder());
    EXPECT_TRUE(gPerUserFolder.empty());
}
