#include "tests/editor/EditorFixture.h"

#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WInputEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace EditorTypes;

namespace
{
constexpr int kKeyTab = 9;
constexpr int kKeySpace = 32;
constexpr int kKeyDelete = 127;
constexpr int kKeyShift = 178;

// The editor with the system key state put back afterwards.
class CVeskEditorModeTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        std::copy(std::begin(gKeyboardState), std::end(gKeyboardState), mSavedKeys.begin());
    }

    void TearDown() override
    {
        std::copy(mSavedKeys.begin(), mSavedKeys.end(), std::begin(gKeyboardState));
        EditorFixture::TearDown();
    }

    void Key(int type, int code)
    {
        WInputEventData data;
        data.mCode = code;
        mEditor->HandleInputEvent(type, data);
    }
    void Press(int key) { Key(kInputKeyDown, key); }
    void Button(int type, int button, int x = 100, int y = 100)
    {
        WInputEventData data;
        data.mCode = button | x << 16;
        data.mPosition = y;
        mEditor->HandleInputEvent(type, data);
    }

    std::array<uint8_t, 256> mSavedKeys{};
};
} // namespace

TEST_F(CVeskEditorModeTest, TabStepsStructuresInModeOneAndCardsInModeEight)
{
    mEditor->SetMode(kEditPlaceBuilding);
    Key(kInputKeyDown, kKeyShift);
    Press(kKeyTab);
    EXPECT_EQ(mEditor->GetStructureIndex(), 11);
    EXPECT_EQ(mEditor->GetSelectedType(), kQuarry); // 'SQry'
    ASSERT_NE(mEditor->GetBuildingCursor(), nullptr);
    EXPECT_EQ(mEditor->GetBuildingCursor()->GetInfo().type, kQuarry);
    Key(kInputKeyUp, kKeyShift);
    Press(kKeyTab);
    EXPECT_EQ(mEditor->GetStructureIndex(), 0);
    EXPECT_EQ(mEditor->GetSelectedType(), kNoBuilding); // 'None' names no type
    EXPECT_EQ(mEditor->GetBuildingCursor()->GetInfo().type, 0);
    Press(kKeyTab);
    EXPECT_EQ(mEditor->GetSelectedType(), kPlain);      // 'Sthd'

    mEditor->SetMode(kEditCardEffect);
    EXPECT_EQ(mEditor->GetBuildingCursor(), nullptr);
    EXPECT_EQ(mEditor->GetCardIndex(), 154);
    Press(kKeyTab);
    EXPECT_EQ(mEditor->GetCardIndex(), 0);
    gKeyboardState[0x10] = 0x80; // either Shift key, from the system state
    Press(kKeyTab);
    EXPECT_EQ(mEditor->GetCardIndex(), 153);

    // Other modes: nothing.
    mEditor->SetMode(kEditHeightBrush);
    Press(kKeyTab);
    EXPECT_EQ(mEditor->GetCardIndex(), 153);
    EXPECT_EQ(mEditor->GetStructureIndex(), 1);
}

TEST_F(CVeskEditorModeTest, SpaceTogglesBetweenPickingAndThePalettesPlaceMode)
{
    struct Case
    {
        EditorMode mFrom;
        bool mDoodads;
        EditorMode mTo;
    };
    const Case cases[] = {
        {kEditNone, false, kEditPlaceBuilding},
        {kEditNone, true, kEditPlaceDoodad},
        {kEditPlaceDoodad, true, kEditNone},
        {kEditHeightBrush, false, kEditNone},
        {kEditRegions, true, kEditNone},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.mFrom) << (c.mDoodads ? " doodads" : " buildings"));
        mEditor->SetDoodadPalette(c.mDoodads);
        mEditor->SetMode(c.mFrom);
        Press(kKeySpace);
        EXPECT_EQ(mEditor->GetMode(), c.mTo);
        EXPECT_EQ(mEditor->GetDoodadCursor() != nullptr, c.mTo == kEditPlaceDoodad);
        EXPECT_EQ(mEditor->GetBuildingCursor() != nullptr, c.mTo == kEditPlaceBuilding);
    }
}

TEST_F(CVeskEditorModeTest, BrushTextsAreCutToTheBrushRange)
{
    struct Case
    {
        const char* mText;
        int mSize;
    };
    const Case cases[] = {{"0", 1}, {"x", 1}, {"", 1}, {"200", 96}, {"7", 7}, {"96", 96}, {"257", 1}, {"300", 44}};
    for (const Case& c : cases)
    {
        mEditor->SetBrushFromText(c.mText);
        EXPECT_EQ(mEditor->GetBrushSize(), c.mSize) << c.mText;
    }
}

TEST_F(CVeskEditorModeTest, ARegionDrawnBackwardsIsStoredInOrderAndDeleteRemovesTheSelectedOne)
{
    mEditor->SetMode(kEditRegions);
    mEditor->SetMouseCell(40, 42);
    Button(kInputMouseDown, 0);
    ASSERT_EQ(mEditor->GetRegions().size(), 1u);
    mEditor->SetMouseCell(35, 37);
    mEditor->CycleUpdate(); // the drag moves the second corner
    EXPECT_EQ(mEditor->GetRegions()[0].mX2, 35);
    Button(kInputMouseUp, 0);
    const MapArea& region = mEditor->GetRegions()[0];
    EXPECT_EQ((std::array<int, 4>{region.mX1, region.mY1, region.mX2, region.mY2}), (std::array<int, 4>{35, 37, 40, 42}));
    EXPECT_FALSE(mEditor->IsLeftButtonHeld());

    // Once released, further cycles leave it alone.
    mEditor->SetMouseCell(50, 50);
    mEditor->CycleUpdate();
    EXPECT_EQ(mEditor->GetRegions()[0].mX2, 40);

    mEditor->SetMode(kEditNone);
    mEditor->SetMouseCell(38, 40);
    Button(kInputMouseDown, 0);
    Button(kInputMouseUp, 0);
    EXPECT_EQ(mEditor->GetSelectedRegion(), 0);
    Press(kKeyDelete);
    EXPECT_TRUE(mEditor->GetRegions().empty());
    EXPECT_EQ(mEditor->GetSelectedRegion(), -1);
}

TEST_F(CVeskEditorModeTest, HoldingTheLeftButtonPlacesAndRaises)
{
    mEditor->SetDoodadPalette(false);
    mEditor->SelectPaletteEntry(kPlain);
    ASSERT_EQ(mEditor->GetMode(), kEditPlaceBuilding);
    mEditor->SetMouseCell(50, 50);
    Button(kInputMouseDown, 0);
    mEditor->CycleUpdate();
    mEditor->CycleUpdate(); // the same cell again: refused
    mEditor->SetMouseCell(52, 50);
    mEditor->CycleUpdate();
    Button(kInputMouseUp, 0);
    mEditor->SetMouseCell(54, 50);
    mEditor->CycleUpdate();
    EXPECT_EQ(mEditor->GetBuildings().size(), 2u);

    mEditor->SetMode(kEditHeightBrush);
    mEditor->SetTool(kToolRaise);
    mEditor->SetMouseCell(70, 70);
    Button(kInputMouseDown, 0);
    mEditor->CycleUpdate();
    Button(kInputMouseUp, 0);
    EXPECT_GT(gEditorHeights[70 * MAX_MAP_SIZE + 70], 0.25f);
}
