/*
 * Drives the editor's new map dialog and map file browser as a user would, and checks what
 * starting a new map clears. The fixture writes both layouts to disk, Load builds a dialog from
 * one of them and puts a recorder above it, and the tests then send commands straight to the
 * dialog. What the dialog passes up shows in the recorder; what it stores shows in the caller's
 * variables or in the editor.
 */
#include "source/editor/CEditorNewMap.h"
#include "source/editor/CFileBrowser.h"
#include "source/sharedNetwork/CMap.h"
#include "tests/editor/EditorFixture.h"
#include "tests/kit/CommandRecorder.h"
#include "tests/kit/ScreenHarness.h"
#include "tests/kit/TestFiles.h"
#include "tools/sampledata/EditorLayouts.h"

#include "corvalib/Graphics/WTable.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Io/WFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace EditorTypes;

namespace
{
class CEditorDialogsTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        if (!mHarness.IsReady())
            GTEST_SKIP() << "no display";
        EditorFixture::SetUp();
        ASSERT_TRUE(WriteWholeFile(CEditorNewMap::kLayout, BuildEditorNewMapLayout()));
        ASSERT_TRUE(WriteWholeFile(CFileBrowser::kLayout, BuildFileBrowserLayout()));
    }

    void TearDown() override
    {
        // gtest calls TearDown even after SetUp has skipped, and then the base SetUp never ran, so
        // the base TearDown must not run either.
        if (!mHarness.IsReady())
            return;
        // The order matters: the target is cleared first so that it cannot point into a deleted
        // dialog, and the dialog goes before the base TearDown because the browser was given the
        // editor by reference.
        WCommander::SwitchTarget(nullptr);
        mScreen.reset();
        EditorFixture::TearDown();
    }

    // Loads a dialog from its layout under a recorder.
    template <typename Dialog>
    Dialog* Load(Dialog* dialog, const char* layout)
    {
        WMenuScreen::LoadScreen(layout, nullptr, dialog, false);
        dialog->SetSuperCommander(&mRecorder);
        // The fixture owns the dialog from here on. A second Load in one test deletes the earlier
        // dialog, so pointers to that one must not be used afterwards.
        mScreen.reset(dialog);
        return dialog;
    }
    void SetField(int32_t id, const char* text)
    {
        auto* field = dynamic_cast<WEditText*>(mScreen->FindChildByID(id));
        ASSERT_NE(field, nullptr);
        field->SetTextA(text);
    }

    ScreenHarness mHarness;
    CommandRecorder mRecorder{true};
    std::unique_ptr<WMenuScreen> mScreen;
};
} // namespace

TEST(CEditorNewMapSides, OnlyEvenSidesUpTo68)
{
    struct Case
    {
        const char* mText;
        int mSide;
    };
    const Case cases[] = {{"1", -1}, {"3", -1}, {"70", -1}, {"0", -1}, {"-2", -1}, {"x", -1}, {"", -1},
                          {"2", 2},  {"68", 68}, {"40", 40}, {"20", 20}};
    for (const Case& c : cases)
        EXPECT_EQ(CEditorNewMap::ParseSide(c.mText), c.mSide) << '"' << c.mText << '"';
}

TEST_F(CEditorDialogsTest, NewMapStoresAGoodEntryAndKeepsAWrongOneOpen)
{
    char name[256] = "before";
    int32_t width = -1;
    int32_t height = -1;
    Load(new CEditorNewMap(name, &width, &height), CEditorNewMap::kLayout);
    struct Case
    {
        const char* mWidth;
        const char* mHeight;
        bool mTaken;
    };
    // The good entry comes last because the three variables keep what it stores; a refused case
    // after it would no longer find -1 and "before".
    const Case cases[] = {{"3", "20", false}, {"20", "70", false}, {"x", "x", false}, {"20", "68", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mWidth << " x " << c.mHeight);
        SetField(CEditorNewMap::kNameField, "hills");
        SetField(CEditorNewMap::kWidthField, c.mWidth);
        SetField(CEditorNewMap::kHeightField, c.mHeight);
        mRecorder.mCommands.clear();
        mScreen->HandleCommand(WMenuScreen::kCmdAccept, nullptr);
        EXPECT_EQ(!mRecorder.mCommands.empty(), c.mTaken);
        EXPECT_EQ(width, c.mTaken ? 20 : -1);
        EXPECT_EQ(height, c.mTaken ? 68 : -1);
        EXPECT_STREQ(name, c.mTaken ? "hills" : "before");
    }
    // The loop clears only mCommands, so mParams covers all four cases and proves that a single
    // accept was sent.
    EXPECT_EQ(mRecorder.mParams, std::vector<int32_t>{WMenuScreen::kCmdAccept});
}

TEST_F(CEditorDialogsTest, ANewMapEmptiesTheEditor)
{
    ASSERT_NE(mEditor->PlaceBuilding(BuildingAt(kPlain, 50, 50, 1)), nullptr);
    ASSERT_NE(mEditor->PlaceDoodad(DoodadAt(kRock, 90, 90, 1)), nullptr);
    mEditor->AddRegionAt(35, 35);
    gEditorHeights[40 * MAX_MAP_SIZE + 40] = 30.0f;
    mEditor->NewMap(20, 20);
    // 20 cells plus a margin of 30 on both sides make 80.
    EXPECT_EQ(gMap->GetSizeX(), 80);
    EXPECT_EQ(gMap->GetSizeY(), 80);
    EXPECT_TRUE(mEditor->GetBuildings().empty());
    EXPECT_TRUE(mEditor->GetDoodads().empty());
    EXPECT_TRUE(mEditor->GetRegions().empty());
    // Cell 90 lies outside the new 80-cell map, so this shows that occupancy is cleared beyond the
    // new bounds too.
    EXPECT_EQ(mEditor->GetOccupancy(90, 90), 0);
    EXPECT_EQ(gEditorHeights[40 * MAX_MAP_SIZE + 40], 0.0f);
    EXPECT_TRUE(mEditor->GetTerrainTools().IsDirty());
}

TEST_F(CEditorDialogsTest, TheBrowserListsBothCopiesAndHandsTheNameOver)
{
    mEditor->SetMapName("x");
    ASSERT_TRUE(mEditor->WriteMapFiles());
    ASSERT_TRUE(WriteWholeFile("rip/maps/x.m2b", "copy"));
    ASSERT_TRUE(WriteWholeFile("rip/maps/notes.txt", "not a map"));
    // The files were just written, so a folder listing kept from earlier must be dropped before
    // the browser reads the folder.
    WFile::ForgetFolderListings();
    EXPECT_EQ(CFileBrowser::ListMapFiles(), (std::vector<std::string>{"x.m2a", "x.m2b"}));

    auto* browser = Load(new CFileBrowser(*mEditor, 10), CFileBrowser::kLayout);
    EXPECT_EQ(browser->GetRows(), (std::vector<std::string>{"x.m2a", "x.m2b"}));
    WTableSelection selection;
    selection.mRow = 1;
    browser->HandleCommand(WTable::kCmdSelectionChanged, &selection);
    EXPECT_TRUE(mRecorder.mCommands.empty());
    // Activating a missing row sends nothing and leaves the earlier pick of row 1 in place, which
    // is why the accept below hands over "x.m2b".
    selection.mRow = 7; // no such row
    browser->HandleCommand(WTable::kCmdActivated, &selection);
    EXPECT_TRUE(mRecorder.mCommands.empty());
    browser->HandleCommand(WMenuScreen::kCmdAccept, nullptr);
    EXPECT_STREQ(mEditor->GetMapName(), "x.m2b");
    EXPECT_EQ(mRecorder.mParams, std::vector<int32_t>{WMenuScreen::kCmdAccept});
    // A double click confirms its row at once.
    selection.mRow = 0;
    browser->HandleCommand(WTable::kCmdActivated, &selection);
    EXPECT_STREQ(mEditor->GetMapName(), "x.m2a");
    EXPECT_EQ(mRecorder.mParams.size(), 2u);

    // An empty folder lists nothing; Cancel reports 901.
    std::filesystem::remove_all("rip");
    WFile::ForgetFolderListings();
    browser = Load(new CFileBrowser(*mEditor, 1), CFileBrowser::kLayout);
    EXPECT_TRUE(browser->GetRows().empty());
    // The recorder outlives the first browser and still holds its two accepts.
    mRecorder.mParams.clear();
    browser->HandleCommand(WMenuScreen::kCmdCancel, nullptr);
    EXPECT_EQ(mRecorder.mParams, std::vector<int32_t>{WMenuScreen::kCmdCancel});
}
