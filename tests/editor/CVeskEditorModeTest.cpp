/*
 * Drives the editor through the input events and cycle updates it gets in use, then reads back its
 * mode, selections, regions, placed objects and ground. A key press acts at once, while dragging
 * and brushing go on in CycleUpdate for as long as the left button is held, so those tests press,
 * move the mouse cell, run cycles and release. The effects tests add event mapsets and a card
 * list, and learn what was played through a callback that appends to a global list. Key state,
 * card list, event maps and callback are global, so the fixtures put them back or clear them.
 */
#include "tests/editor/EditorFixture.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/CardListWriter.h"
#include "tools/writers/DomainFileListWriter.h"
#include "tools/writers/EventMapSetWriter.h"

#include "corvalib/Events/WEventMap.h"

#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WInputEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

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
        // Saved because a test below writes to the global key state to hold Shift down.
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
    // Packs a mouse event: the button in the low 16 bits of the code, x in the bits above and y in
    // the position field. The cell under the mouse is set apart from this through SetMouseCell.
    void Button(int type, int button, int x = 300, int y = 200)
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
    // Shift stays down until its key-up event below, so the first Tab steps backwards.
    Key(kInputKeyDown, kKeyShift);
    Press(kKeyTab);
    // One step back from the start wraps to the last structure, 11, and the next Tab forwards
    // wraps round to 0.
    EXPECT_EQ(mEditor->GetStructureIndex(), 11);
    EXPECT_EQ(mEditor->GetSelectedType(), kQuarry); // 'SQry'
    ASSERT_NE(mEditor->GetBuildingCursor(), nullptr);
    EXPECT_EQ(mEditor->GetBuildingCursor()->GetInfo().type, kQuarry);
    Key(kInputKeyUp, kKeyShift);
    Press(kKeyTab);
    EXPECT_EQ(mEditor->GetStructureIndex(), 0);
    EXPECT_EQ(mEditor->GetSelectedType(), kNoBuilding); // 'None' names no type
    // Entry 0 selects no building, yet the cursor object stays, with type 0.
    EXPECT_EQ(mEditor->GetBuildingCursor()->GetInfo().type, 0);
    Press(kKeyTab);
    EXPECT_EQ(mEditor->GetSelectedType(), kPlain);      // 'Sthd'

    mEditor->SetMode(kEditCardEffect);
    EXPECT_EQ(mEditor->GetBuildingCursor(), nullptr);
    // The card index starts at 154, from where a Tab forwards goes to 0. Stepping back from 0
    // gives 153, the last index the wrap reaches.
    EXPECT_EQ(mEditor->GetCardIndex(), 154);
    Press(kKeyTab);
    EXPECT_EQ(mEditor->GetCardIndex(), 0);
    // The high bit of a key's state byte means it is held. No Shift event is sent here, so the
    // editor has to look at this state as well as at its own key events.
    gKeyboardState[0x10] = 0x80; // either Shift key, from the system state
    Press(kKeyTab);
    EXPECT_EQ(mEditor->GetCardIndex(), 153);

    // Other modes: nothing.
    mEditor->SetMode(kEditHeightBrush);
    Press(kKeyTab);
    EXPECT_EQ(mEditor->GetCardIndex(), 153);
    // Still 1 from the last Tab in building mode: neither the card steps nor the ignored Tab moved
    // it.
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
    // From no mode, Space enters the place mode of the current palette; from the other modes tried
    // here it goes back to none, whichever palette is shown.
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
        // A cursor object exists just in the place mode it belongs to, so leaving that mode must
        // drop it.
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
    // The number is cut to a byte before it is held between 1 and 96. So 257 becomes 1 and 300
    // becomes 44, while 200 fits a byte and is lowered to 96. Text without a number counts as 0
    // and gives 1.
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
    // During the drag the second corner may lie before the first, here 35 against 40; the corners
    // are put in order on release.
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
    // Cell (38, 40) lies inside the region from (35, 37) to (40, 42), so a click with no mode set
    // picks it.
    mEditor->SetMouseCell(38, 40);
    Button(kInputMouseDown, 0);
    Button(kInputMouseUp, 0);
    EXPECT_EQ(mEditor->GetSelectedRegion(), 0);
    Press(kKeyDelete);
    EXPECT_TRUE(mEditor->GetRegions().empty());
    // The selection must not outlive its region, or it would index an empty list.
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
    // The button is up by now, so the cycle at this third cell places nothing and the count stays
    // at two.
    mEditor->SetMouseCell(54, 50);
    mEditor->CycleUpdate();
    EXPECT_EQ(mEditor->GetBuildings().size(), 2u);

    mEditor->SetMode(kEditHeightBrush);
    mEditor->SetTool(kToolRaise);
    mEditor->SetMouseCell(70, 70);
    Button(kInputMouseDown, 0);
    mEditor->CycleUpdate();
    Button(kInputMouseUp, 0);
    // The random part of a single raise is at most 0.25, so a greater height points to the brush's
    // own lift.
    EXPECT_GT(gEditorHeights[70 * MAX_MAP_SIZE + 70], 0.25f);
}

namespace
{
// Holds copies of the event's values, so a test can read them after the callback has returned.
struct Played
{
    int16_t mEvent;
    int32_t mVariants[2];
    float mPosition[3];
};
// Global because RecordPlayed is a free function and has no test object to write to.
std::vector<Played> gPlayed;

void RecordPlayed(const uint8_t*, int, const WEventDescription& event)
{
    gPlayed.push_back({event.mEvent,
                       {event.mVariants[0], event.mVariants[1]},
                       {event.mPosition[0], event.mPosition[1], event.mPosition[2]}});
}

// A map of `event` that reports what played it, for `variants` (none: any).
EventMapDesc Reporter(int16_t event, std::vector<std::vector<int32_t>> variants = {})
{
    // The map's single action is a world effect, and that is what calls the callback, so a played
    // map leaves one entry in gPlayed.
    EventMapDesc map;
    map.mEvent = event;
    map.mVariantLists = std::move(variants);
    map.Add(WEventActionKind::WorldEffect, EventMapSetWriter::WorldEffect({}));
    return map;
}

// Mapsets loaded and the world effect callback set for one test; both go again after.
class CVeskEditorEffectsTest : public CVeskEditorModeTest
{
protected:
    void SetUp() override
    {
        CVeskEditorModeTest::SetUp();
        gPlayed.clear();
        WEventMap::SetWorldEffectCallback(RecordPlayed);
    }
    void TearDown() override
    {
        WEventMap::Clear(true);
        WEventMap::SetWorldEffectCallback(nullptr);
        gPlayed.clear();
        // The global list may point at mCards, which is destroyed with the test object after
        // TearDown, so the saved pointer has to go back first.
        gCardList = mSavedCards;
        CVeskEditorModeTest::TearDown();
    }
    // A card list whose only record above the editor's first card type is `type`.
    void UseCardList(int16_t type)
    {
        CardListWriter writer;
        CardWriterEntry card;
        card.mName = "Firestorm";
        card.Values().Type = type;
        writer.AddCard(card);
        // The list is written to disk and loaded again, so the cards reach the editor through the
        // normal loader. A failed assertion here leaves just this helper, which is why the caller
        // wraps it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(writer.Save("cards/card_list.slb"));
        mCards = std::make_unique<CCardList>();
        ASSERT_TRUE(mCards->Load());
        gCardList = mCards.get();
    }

    // Taken when the test object is built, before SetUp runs and before UseCardList replaces the
    // global.
    CCardList* mSavedCards = gCardList;
    std::unique_ptr<CCardList> mCards;
};
} // namespace

// Mode 8: a left press plays event 3000 at the mouse cell's ground point with the card type as
// the variant; a card type without a record plays nothing, and so does a press in another mode.
TEST_F(CVeskEditorEffectsTest, ALeftPressInModeEightPlaysTheCardsEffectAtTheMouse)
{
    ASSERT_NO_FATAL_FAILURE(UseCardList(115));
    EventMapSetWriter mapset;
    // The map names no variants and so answers to any card type. A press for a type without a
    // record would be recorded if the editor triggered the event anyway.
    mapset.AddMap(Reporter(CVeskEditor::kCardEffectEvent));
    ASSERT_TRUE(WriteWholeFile("effects/cards.slb", mapset.Build()));
    ASSERT_GT(WEventMap::LoadMapSet("effects/cards.slb", false), -1);

    // The card type is the index plus 110: index 5 gives 115, the one type in the list, and index
    // 154 gives 264.
    const struct
    {
        EditorMode mMode;
        int32_t mCardIndex;
        int mButton;
        bool mPlays;
    } cases[] = {
        {kEditCardEffect, 5, 0, true},     // type 115
        {kEditCardEffect, 6, 0, false},    // type 116: no record
        {kEditCardEffect, 154, 0, false},  // type 264: past the list
        {kEditCardEffect, 5, 2, false},    // the right button turns, it plays nothing
        {kEditNone, 5, 0, false},
        {kEditHeightBrush, 5, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mMode) << " card " << c.mCardIndex);
        gPlayed.clear();
        mEditor->SetMode(c.mMode);
        mEditor->SetCardIndex(c.mCardIndex);
        mEditor->SetMouseCell(40, 45);
        Button(kInputMouseDown, c.mButton);
        // Releasing keeps the held button from carrying over into the next case.
        Button(kInputMouseUp, c.mButton);
        ASSERT_EQ(gPlayed.size(), c.mPlays ? 1u : 0u);
        if (!c.mPlays)
            continue;
        EXPECT_EQ(gPlayed[0].mEvent, CVeskEditor::kCardEffectEvent);
        EXPECT_EQ(gPlayed[0].mVariants[0], 115);
        EXPECT_EQ(gPlayed[0].mVariants[1], -1);
        // A cell is 1000 world units wide, so cell (40, 45) stands at 40000, 45000. The expected
        // height is asked of the map at that point.
        float ground[3] = {40000.0f, 45000.0f, 0.0f};
        EXPECT_FLOAT_EQ(gPlayed[0].mPosition[0], 40000.0f);
        EXPECT_FLOAT_EQ(gPlayed[0].mPosition[1], 45000.0f);
        EXPECT_FLOAT_EQ(gPlayed[0].mPosition[2], gMap->GetHeightAt(ground));
    }
}

// Starting to edit loads the mapsets of the editor's list, but those named for audio.
TEST_F(CVeskEditorEffectsTest, EditingLoadsTheListedMapSetsButTheAudioOnes)
{
    // Each mapset answers to an event of its own, so a trigger tells which were loaded. The third
    // has "audio" in its file name rather than its folder and is left out all the same.
    const struct
    {
        const char* mName;
        int16_t mEvent;
        bool mLoaded;
    } mapsets[] = {
        {"effects/em_cards.slb", 4001, true},
        {"audio/effects/em_sounds.slb", 4002, false},
        {"effects/em_audio_extra.slb", 4003, false},
        {"effects/em_spells.slb", 4004, true},
    };
    std::vector<std::string> names;
    for (const auto& m : mapsets)
    {
        EventMapSetWriter mapset;
        mapset.AddMap(Reporter(m.mEvent));
        ASSERT_TRUE(WriteWholeFile(m.mName, mapset.Build()));
        names.emplace_back(m.mName);
    }
    names.emplace_back("effects/em_missing.slb"); // logged and passed over
    // Has to be on disk before StartEditing, which reads the list.
    ASSERT_TRUE(WriteWholeFile(CVeskEditor::kMapSetList, BuildDomainFileList(names)));

    mEditor->StartEditing();
    for (const auto& m : mapsets)
    {
        gPlayed.clear();
        WEventMap::TriggerEvent(m.mEvent, nullptr, nullptr, -1, -1);
        EXPECT_EQ(gPlayed.size(), m.mLoaded ? 1u : 0u) << m.mName;
    }
}

TEST_F(CVeskEditorModeTest, EachBrushToolShapesTheGroundUnderTheCursorAndPaintTakesTheFactionsLayer)
{
    constexpr int kCentre = 70;
    const auto height = [](int x, int y) -> float& { return gEditorHeights[x * MAX_MAP_SIZE + y]; };
    // A spike of 30 on ground at 10.
    const auto resetGround = [&] {
        // The reset square reaches 8 cells either way, twice the brush radius of 4, so there is
        // untouched ground around the stroke to compare with.
        for (int x = kCentre - 8; x <= kCentre + 8; ++x)
            for (int y = kCentre - 8; y <= kCentre + 8; ++y)
                height(x, y) = 10.0f;
        height(kCentre, kCentre) = 30.0f;
    };
    struct HeightCase
    {
        const char* name;
        int32_t tool;
        float low;  // the centre after one second's stroke
        float high;
        bool neighbourRises;
    };
    // Lower mirrors raise: 30 - 70 = -40. For level the share 1 * 2 * 4 is cut to 1, so one stroke
    // brings the spike right down to 10, and the neighbour, already at 10, does not move.
    const HeightCase heights[] = {
        {"raise", kToolRaise, 99.7f, 100.3f, true},   // 30 + sqrt(4) x 35, within the jitter
        {"lower", kToolLower, -40.3f, -39.7f, false},
        {"level", kToolLevel, 10.0f, 10.0f, false},   // to the height at the press
        {"noise", kToolNoise, 29.5f, 30.5f, false},
        {"smooth", kToolSmooth, 10.01f, 29.99f, true}, // the spike spreads
    };
    mEditor->SetBrushSize(4);
    mEditor->SetMouseCell(kCentre, kCentre);
    // Level takes its target from the height at the press. No button is pressed in this test, so
    // it is set by hand.
    mEditor->SetPressHeight(10.0f);
    mEditor->SetMode(kEditHeightBrush);
    for (const HeightCase& c : heights)
    {
        SCOPED_TRACE(c.name);
        // Each tool starts from the same spike, as the stroke before has reshaped the ground.
        resetGround();
        mEditor->SetTool(c.tool);
        mEditor->ApplyBrush(1.0f);
        EXPECT_GE(height(kCentre, kCentre), c.low);
        EXPECT_LE(height(kCentre, kCentre), c.high);
        EXPECT_EQ(height(kCentre + 1, kCentre) > 10.0f, c.neighbourRises) << height(kCentre + 1, kCentre);
        // This corner is about 11.3 cells from the centre, and the brush reaches 4.
        EXPECT_EQ(height(kCentre + 8, kCentre + 8), 10.0f) << "outside the brush";
    }

    struct PaintCase
    {
        uint32_t factionBit;
        int32_t row; // the texture row picked, 255 for the base layer
        int layer;
    };
    // A texture row lands one layer higher than its number, so row 3 is layer 4, and 255 picks
    // layer 0. Faction bit 4 is the third bit, so two factions' layers come before its own.
    const PaintCase paints[] = {{1, 3, 4}, {1, 255, 0}, {4, 3, 2 * CVeskEditor::kLayersPerFaction + 4}};
    for (const PaintCase& c : paints)
    {
        SCOPED_TRACE(c.layer);
        if (c.factionBit != 1)
            mEditor->SetFaction(c.factionBit);
        mEditor->SetMode(kEditTextureBrush);
        // In texture mode the tool value carries the picked row, not one of the height tools.
        mEditor->SetTool(c.row);
        mEditor->SetMouseCell(kCentre, kCentre);
        // Starting from 0, one stroke gives a fifth of 255, which is 51.
        gTerrainDisp->SetTextureWeightByte(kCentre, kCentre, c.layer, 0);
        mEditor->ApplyBrush(1.0f);
        EXPECT_NEAR(gTerrainDisp->GetTextureWeight(kCentre, kCentre, c.layer), 51, 1) << "a fifth at the centre";
    }
}
