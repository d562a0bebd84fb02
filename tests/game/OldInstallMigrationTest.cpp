/*
 * Runs MigrateOldInstallation on a small file tree and checks what ends up where. The relative
 * paths are the old installation in the working folder; the paths under mFolder are the per-user
 * side, which the fixture places inside that same working folder. A test lays out the old files,
 * puts files or folders in the way where it needs them, calls Migrate and then reads both sides.
 * The two kinds of file follow different rules: an INI file replaces the per-user one and is
 * deleted after its copy, while "saved" only adds what is missing and stays where it was.
 */
#include "source/game/OldInstallMigration.h"

#include "tests/game/PerUserFolderFixture.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{
// MakeOldInstallation writes these names and the checks loop over them, so a name added here has
// to be one the migration moves too.
constexpr const char* kIniFiles[] = {"settings.ini", "usersettings.ini", "hotkeys.ini"};

class OldInstallMigrationTest : public PerUserFolderFixture
{
protected:
    // An old installation: the three INI files and a "saved" folder with a file and a sub-folder.
    void MakeOldInstallation(const char* savedName = "saved")
    {
        // The text holds the file's own name, as in "old hotkeys.ini", so a copy that lands under
        // the wrong name fails the comparison.
        for (const char* name : kIniFiles)
            ASSERT_TRUE(WriteWholeFile(name, std::string("old ") + name));
        // One file lies directly in the folder and one a level deeper, which makes the copy create
        // a sub-folder as well.
        ASSERT_TRUE(WriteWholeFile(fs::path(savedName) / "replay1.rep", "replay one"));
        ASSERT_TRUE(WriteWholeFile(fs::path(savedName) / "maps" / "custom.m2b", "map"));
    }
    void Migrate() { MigrateOldInstallation(gPerUserFolder); }
};
} // namespace

TEST_F(OldInstallMigrationTest, TheSettingsFilesMoveAndSavedIsCopiedButKept)
{
    MakeOldInstallation();
    // A settings file already on the per-user side loses to the old one. For files under "saved"
    // the rule is the reverse.
    ASSERT_TRUE(WriteWholeFile(mFolder / "settings.ini", "per-user settings"));
    Migrate();

    for (const char* name : kIniFiles)
    {
        EXPECT_EQ(ReadWholeFile(mFolder / name), std::string("old ") + name) << "copied over the per-user file";
        EXPECT_FALSE(fs::exists(name)) << name << " deleted after its copy";
    }
    EXPECT_EQ(ReadWholeFile(mFolder / "saved" / "replay1.rep"), "replay one");
    EXPECT_EQ(ReadWholeFile(mFolder / "saved" / "maps" / "custom.m2b"), "map");
    EXPECT_EQ(ReadWholeFile("saved/replay1.rep"), "replay one") << "the old saved folder is never deleted";
}

TEST_F(OldInstallMigrationTest, WithoutSavedNothingIsCopiedOrDeleted)
{
    // The INI files alone do not make an old installation; without a "saved" folder beside them
    // they must stay untouched.
    for (const char* name : kIniFiles)
        ASSERT_TRUE(WriteWholeFile(name, "not an old installation"));
    Migrate();
    for (const char* name : kIniFiles)
    {
        EXPECT_TRUE(fs::exists(name));
        EXPECT_FALSE(fs::exists(mFolder / name));
    }
    EXPECT_FALSE(fs::exists(mFolder / "saved"));
}

TEST_F(OldInstallMigrationTest, ASecondStartChangesNothingAndNeverOverwritesSavedFiles)
{
    MakeOldInstallation();
    // This first run deletes the old INI files, so the second one finds no usersettings.ini that
    // could replace the changed copy.
    Migrate();
    // The user goes on playing: the per-user copies change; the old folder gets a new file.
    ASSERT_TRUE(WriteWholeFile(mFolder / "usersettings.ini", "changed since"));
    ASSERT_TRUE(WriteWholeFile(mFolder / "saved" / "replay1.rep", "newer replay"));
    // replay1.rep now exists on both sides with different texts and replay2.rep only on the old
    // side, so the second run has one file to leave alone and one to add.
    ASSERT_TRUE(WriteWholeFile("saved/replay2.rep", "replay two"));

    Migrate();
    EXPECT_EQ(ReadWholeFile(mFolder / "usersettings.ini"), "changed since");
    EXPECT_EQ(ReadWholeFile(mFolder / "saved" / "replay1.rep"), "newer replay");
    EXPECT_EQ(ReadWholeFile(mFolder / "saved" / "replay2.rep"), "replay two") << "only what is missing is added";
    EXPECT_TRUE(fs::exists("saved/replay1.rep"));
}

TEST_F(OldInstallMigrationTest, SavedIsFoundWhateverItsCase)
{
    MakeOldInstallation("Saved");
    Migrate();
    EXPECT_FALSE(fs::exists("settings.ini"));
    // The copy goes to a lower-case "saved" although the source folder is "Saved".
    EXPECT_EQ(ReadWholeFile(mFolder / "saved" / "replay1.rep"), "replay one");
}

TEST_F(OldInstallMigrationTest, AMissingSettingsFileIsSkippedAndTheOthersStillMove)
{
    // An empty "saved" folder is enough for the INI files to move.
    ASSERT_TRUE(fs::create_directory("saved"));
    ASSERT_TRUE(WriteWholeFile("hotkeys.ini", "keys"));
    Migrate();
    EXPECT_EQ(ReadWholeFile(mFolder / "hotkeys.ini"), "keys");
    EXPECT_FALSE(fs::exists(mFolder / "settings.ini"));
}

TEST_F(OldInstallMigrationTest, ALinkInsideSavedIsNotFollowed)
{
    MakeOldInstallation();
    ASSERT_TRUE(WriteWholeFile("outside/secret.txt", "not the game's"));
    // The target is absolute because a relative link target is resolved from the link's own
    // folder, where "outside" would mean saved/outside.
    fs::create_directory_symlink(fs::absolute("outside"), "saved/link");
    Migrate();
    EXPECT_FALSE(fs::exists(mFolder / "saved" / "link"));
    EXPECT_TRUE(fs::exists(mFolder / "saved" / "replay1.rep"));
}

// A copy that cannot be made loses nothing: the old file stays where it was, and the rest of the
// migration goes on.
TEST_F(OldInstallMigrationTest, ACopyThatFailsKeepsTheOldFileAndTheRestStillMoves)
{
    MakeOldInstallation();
    ASSERT_TRUE(WriteWholeFile("saved/notes.txt", "notes"));
    // In the way: a folder where the settings file goes, a file where a saved sub-folder goes,
    // and a folder where a saved file goes.
    ASSERT_TRUE(fs::create_directories(mFolder / "settings.ini" / "inside"));
    // With a file named "maps" in the way, custom.m2b has no folder to go to.
    ASSERT_TRUE(WriteWholeFile(mFolder / "saved" / "maps", "a file, not a folder"));
    ASSERT_TRUE(fs::create_directories(mFolder / "saved" / "replay1.rep"));
    Migrate();

    EXPECT_EQ(ReadWholeFile("settings.ini"), "old settings.ini") << "kept: its copy failed";
    EXPECT_TRUE(fs::is_directory(mFolder / "settings.ini" / "inside"));
    for (const char* name : {"usersettings.ini", "hotkeys.ini"})
    {
        EXPECT_EQ(ReadWholeFile(mFolder / name), std::string("old ") + name);
        EXPECT_FALSE(fs::exists(name));
    }
    EXPECT_EQ(ReadWholeFile(mFolder / "saved" / "maps"), "a file, not a folder");
    EXPECT_TRUE(fs::is_directory(mFolder / "saved" / "replay1.rep"));
    // Nothing is in the way of this file, so its copy shows that the work goes on past the blocked
    // entries.
    EXPECT_EQ(ReadWholeFile(mFolder / "saved" / "notes.txt"), "notes");
    EXPECT_EQ(ReadWholeFile("saved/maps/custom.m2b"), "map");
    EXPECT_NE(ReadLog().find("could not copy settings.ini"), std::string::npos);
}
