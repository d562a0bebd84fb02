#include "source/editor/CEditorHud.h"
#include "source/editor/CEditorQuests.h"
#include "source/editor/EditorMapFile.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/FakeQuestControls.h"
#include "tests/kit/ScreenHarness.h"
#include "tests/kit/TestFiles.h"
#include "tools/sampledata/QuestSamples.h"
#include "tools/writers/MapFileWriter.h"

#include "corvalib/Events/WCommander.h"
#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Interface/WControl.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Utils/WStringUtils.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>

using namespace EditorTypes;

namespace
{
// The editor with its HUD loaded from the sample layout.
class CEditorHudTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        if (!mHarness.IsReady())
            GTEST_SKIP() << "no display";
        EditorFixture::SetUp();
        std::copy(std::begin(gKeyboardState), std::end(gKeyboardState), mSavedKeys.begin());
        mHud = LoadHud(mOwner);
        ASSERT_NE(mHud, nullptr);
    }

    void TearDown() override
    {
        if (!mHarness.IsReady())
            return;
        WCommander::SwitchTarget(nullptr);
        mOwner.reset();
        std::copy(mSavedKeys.begin(), mSavedKeys.end(), std::begin(gKeyboardState));
        EditorFixture::TearDown();
    }

    void Toggle(int32_t id) { mHud->HandleCommand(CEditorHud::kCmdToggle, &id); }
    void PickRow(int32_t listId, int row)
    {
        auto* table = dynamic_cast<WTable*>(mHud->FindChildByID(listId));
        ASSERT_NE(table, nullptr);
        WCommander::SwitchTarget(table);
        WTableSelection selection;
        selection.mRow = static_cast<int16_t>(row);
        mHud->HandleCommand(CEditorHud::kCmdRowPicked, &selection);
    }
    int Rows(int32_t listId)
    {
        int columns = 0;
        int rows = 0;
        dynamic_cast<WTable*>(mHud->FindChildByID(listId))->GetDimensions(&columns, &rows);
        return rows;
    }

    ScreenHarness mHarness;
    CEditorHud* mHud = nullptr;
    std::unique_ptr<WMenuScreen> mOwner;
    std::array<uint8_t, 256> mSavedKeys{};
};
} // namespace

TEST_F(CEditorHudTest, TheLayoutHoldsEveryControlTheHudFinds)
{
    for (const uint32_t id : {'butb', 'obtb', 'hitb', 'tetb', 'brdp', 'brdn', 'brup', 'rchk', 'rebt', 'ntxt', 'ctxt',
                              'mnct', 'mct2', 'fbt1', 'fbt2', 'fbt3', 'fbt4', 'fbt5', 'fbt6', 'tcsb', 'tcso', 'tcst',
                              'sli4', 'sli3'})
    {
        char text[8];
        EXPECT_NE(mHud->FindChildByID(static_cast<int>(id)), nullptr) << FourCCToString(id, text);
    }
    EXPECT_EQ(Rows('butb'), kTypeCount);
    EXPECT_EQ(Rows('obtb'), 3);
    EXPECT_EQ(Rows('hitb'), 5);
    EXPECT_EQ(mHud->GetBrushText(), "3");
    EXPECT_TRUE(mHud->IsOverPanels(620, 100));
    EXPECT_TRUE(mHud->IsOverPanels(400, 470));
    EXPECT_FALSE(mHud->IsOverPanels(400, 200));
}

TEST_F(CEditorHudTest, BrushButtonsStepAndStayInRange)
{
    struct Case
    {
        const char* mStart;
        uint32_t mButton;
        bool mShift;
        const char* mResult;
    };
    const Case cases[] = {
        {"96", 'brup', false, "96"}, {"1", 'brdn', false, "1"}, {"5", 'brdn', true, "1"},
        {"5", 'brup', true, "15"},   {"7", 'brup', false, "8"}, {"90", 'brup', true, "96"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mStart << (c.mShift ? " shift" : ""));
        gKeyboardState[0x10] = c.mShift ? 0x80 : 0;
        dynamic_cast<WEditText*>(mHud->FindChildByID('brdp'))->SetTextA(c.mStart);
        Toggle(static_cast<int32_t>(c.mButton));
        EXPECT_EQ(mHud->GetBrushText(), c.mResult);
    }
    mEditor->CycleUpdate();
    EXPECT_EQ(mEditor->GetBrushSize(), 96); // the editor reads the text every cycle
}

TEST_F(CEditorHudTest, ButtonsAndRowsDriveTheEditor)
{
    Toggle('fbt4');
    EXPECT_EQ(mEditor->GetFaction(), 3);
    Toggle('rebt');
    EXPECT_EQ(mEditor->GetMode(), kEditRegions);
    EXPECT_FALSE(mHud->IsRegionCheckOn());
    Toggle('rchk');
    EXPECT_TRUE(mHud->IsRegionCheckOn());

    PickRow('butb', kKeep);
    EXPECT_EQ(mEditor->GetMode(), kEditPlaceBuilding);
    EXPECT_EQ(mEditor->GetSelectedType(), kKeep);
    PickRow('obtb', kRock);
    EXPECT_EQ(mEditor->GetMode(), kEditPlaceDoodad);
    ASSERT_NE(mEditor->GetDoodadCursor(), nullptr);
    EXPECT_EQ(mEditor->GetDoodadCursor()->GetInfo().mType, kRock);
    PickRow('hitb', kToolSmooth);
    EXPECT_EQ(mEditor->GetMode(), kEditHeightBrush);
    EXPECT_EQ(mEditor->GetTool(), kToolSmooth);
    PickRow('tetb', 3);
    EXPECT_EQ(mEditor->GetMode(), kEditTextureBrush);
    EXPECT_EQ(mEditor->GetTool(), 3);

    // In mode 8 the building list holds the cards: a row only picks the card.
    mEditor->SetMode(kEditCardEffect);
    EXPECT_EQ(Rows('butb'), 154);
    PickRow('butb', 12);
    EXPECT_EQ(mEditor->GetCardIndex(), 12);
    EXPECT_EQ(mEditor->GetMode(), kEditCardEffect);
}

TEST_F(CEditorHudTest, QuestButtonsWaitForAQuestAndAnUnchosenQuestChangesNothing)
{
    EXPECT_TRUE(mHud->FindChildByID('bopn')->IsVisible());
    for (const uint32_t id : {'bsav', 'bgsi', 'bqri', 'bqdi', 'bgai', 'bgei', 'bgci', 'brwi'})
    {
        char text[8];
        const auto* button = dynamic_cast<const WGraphic2D*>(mHud->FindChildByID(static_cast<int>(id)));
        ASSERT_NE(button, nullptr) << FourCCToString(id, text);
        EXPECT_FALSE(button->IsVisible()) << FourCCToString(id, text);
        EXPECT_TRUE(mHud->IsOverPanels(static_cast<int>(button->GetXf()) + 4, 470)) << "clicks reach the button";
    }

    // No browser to ask (no screen manager): Open ends there and the editor keeps its map. Open
    // makes the program-wide map and scenario lists; they go again at the end.
    const ProgramListsGuard lists;
    CEditorQuests quests(*mHud);
    mEditor->SetMapName("ridge");
    uint32_t open = CEditorQuests::kOpenButton;
    EXPECT_TRUE(quests.HandleCommand(*mEditor, CEditorQuests::kCmdHudButton, &open));
    EXPECT_FALSE(quests.HasScenario(*mEditor));
    EXPECT_STREQ(mEditor->GetMapName(), "ridge");
    EXPECT_FALSE(mHud->FindChildByID('bsav')->IsVisible());

    // The chest slider's message is the panels'; others go on to the game mode.
    int position = 0;
    EXPECT_TRUE(quests.ListenToMessage(*mEditor, CEditorQuests::kChestScrollMessage, &position));
    EXPECT_FALSE(quests.ListenToMessage(*mEditor, CEditorQuests::kChestScrollMessage + 1, &position));
}

namespace
{
// The editor's quest hook over the HUD, installed for one test and taken out after.
class ScopedQuestHook
{
public:
    explicit ScopedQuestHook(CEditorHud& hud) : mQuests(hud), mBefore(CVeskEditor::GetQuestHook())
    {
        CVeskEditor::SetQuestHook(&mQuests);
    }
    ~ScopedQuestHook() { CVeskEditor::SetQuestHook(mBefore); }
    ScopedQuestHook(const ScopedQuestHook&) = delete;
    ScopedQuestHook& operator=(const ScopedQuestHook&) = delete;

    CEditorQuests mQuests;

private:
    CEditorQuestHook* mBefore;
};

// The sample quest's files and fresh program-wide lists of them (a ProgramListsGuard made before
// deletes them and puts back the lists it found), the quest's map listed when told.
void WriteQuestFiles(bool withMap)
{
    ASSERT_NO_FATAL_FAILURE(WriteSampleQuestFiles(withMap));
    ASSERT_TRUE(WriteWholeFile("battle/broken.slb", "not a data file"));
    gMapList = new CMapList;
    gMapList->Load();
    gScenarioList = new CScenarioList;
    gScenarioList->Load();
}

bool Shown(CEditorHud& hud, uint32_t id)
{
    const WGraphic* graphic = hud.FindChildByID(static_cast<int32_t>(id));
    return graphic && graphic->IsVisible();
}
} // namespace

// The quest the designer chose: its scenario name follows a readable file, its map (the ".raw"
// in its 30-cell margins, under the editor's own name) only a found one.
TEST_F(CEditorHudTest, AChosenQuestLoadsWithItsMapOrKeepsTheMapInHand)
{
    const struct
    {
        const char* mName;
        bool mListed;
        const char* mChosen;
        bool mLoaded;
        const char* mScenarioName;
        const char* mMapName;
        bool mHasScenario;
        const char* mLogged;
    } cases[] = {
        {"found", true, kSampleQuestFile, true, kSampleQuestFile, "quest_vale.m2b", true, nullptr},
        {"map not found", false, kSampleQuestFile, false, kSampleQuestFile, "ridge", true,
         "Unable to load quest. Map not found."},
        {"refused file", true, "battle/broken.slb", false, "", "ridge", false, nullptr},
        {"missing file", true, "battle/none.slb", false, "", "ridge", false, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const ScopedQuestSelectors selectors;
        const ProgramListsGuard lists;
        ASSERT_NO_FATAL_FAILURE(WriteQuestFiles(c.mListed));
        ScopedQuestHook hook(*mHud);
        CEditorQuests& quests = hook.mQuests;
        quests.DropScenario(*mEditor); // the case before may have shown the quest's buttons
        mEditor->NewMap(20, 20);
        mEditor->SetMapName("ridge");
        mEditor->SetScenarioName("");

        EXPECT_EQ(quests.LoadChosenQuest(*mEditor, c.mChosen), c.mLoaded);
        EXPECT_STREQ(mEditor->GetScenarioName(), c.mScenarioName);
        EXPECT_STREQ(mEditor->GetMapName(), c.mMapName);
        EXPECT_EQ(quests.HasScenario(*mEditor), c.mHasScenario);
        for (const uint32_t button : {'bsav', 'bgsi', 'brwi'})
            EXPECT_EQ(Shown(*mHud, button), c.mLoaded) << "button shown only with the quest's map";
        if (c.mLogged)
        {
            EXPECT_NE(ReadLog().find(c.mLogged), std::string::npos);
        }
        if (c.mLoaded)
        {
            EXPECT_EQ(gMap->GetSizeX(), MapFileWriter::kRawSide + 2 * CVeskEditor::kMapMargin);
            EXPECT_EQ(gMap->GetCell(10 + CVeskEditor::kMapMargin, 20 + CVeskEditor::kMapMargin)->mHeight, 4);
            std::string first;
            std::string second;
            ASSERT_TRUE(EditorMapSavePaths(mEditor->GetMapName(), first, second));
            EXPECT_EQ(first, "rip/maps/quest_vale.m2a") << "the list's maps folder is the editor's own";
            EXPECT_EQ(second, "maps/quest_vale.m2b");
        }
        else
        {
            EXPECT_EQ(gMap->GetSizeX(), 20 + 2 * CVeskEditor::kMapMargin) << "the map in hand stays";
        }
    }
}

// A map loaded over a quest ends the quest: its buttons and panels go, and saving no longer
// exports (a nameless export went to "rip/.slk").
TEST_F(CEditorHudTest, AMapLoadedOverAQuestEndsTheQuest)
{
    const ScopedQuestSelectors selectors;
    const ProgramListsGuard lists;
    ASSERT_NO_FATAL_FAILURE(WriteQuestFiles(true));
    ScopedQuestHook hook(*mHud);
    CEditorQuests& quests = hook.mQuests;
    ASSERT_TRUE(quests.LoadChosenQuest(*mEditor, kSampleQuestFile));
    uint32_t general = 'bgsi';
    quests.HandleCommand(*mEditor, CEditorQuests::kCmdHudButton, &general);
    ASSERT_TRUE(Shown(*mHud, 'gsip'));

    mEditor->SetMapName("plain");
    ASSERT_TRUE(mEditor->WriteMapFiles());
    ASSERT_TRUE(mEditor->LoadMapFile("plain"));
    EXPECT_STREQ(mEditor->GetScenarioName(), "");
    EXPECT_FALSE(quests.HasScenario(*mEditor));
    for (const uint32_t id : {'gsip', 'bsav', 'bgsi', 'bqri', 'bqdi', 'bgai', 'bgei', 'bgci', 'brwi'})
        EXPECT_FALSE(Shown(*mHud, id)) << "quest control " << id << " goes with the quest";
    EXPECT_TRUE(Shown(*mHud, 'bopn'));

    std::filesystem::remove("rip/.slk");
    mEditor->SaveMap(); // asks for a name: no browser here, so nothing is written
    EXPECT_FALSE(std::filesystem::exists("rip/.slk"));
}

// Every quest panel is a group: hidden, it hides all it holds, and its controls lie inside it.
// Open, it covers the map: a press inside it is the panel's.
TEST_F(CEditorHudTest, QuestPanelsHoldTheirControlsAndCoverTheMapWhenOpen)
{
    const struct
    {
        uint32_t mPanel;
        std::vector<uint32_t> mControls;
    } panels[] = {
        {'gsip', {'mcpi', 'trdb'}}, {'qrqp', {'qrge', 'qcxl', 'qrab'}}, {'qepr', {'QEee', 'qeDB'}},
        {'qapr', {'qaTe', 'qaab'}}, {'Qapr', {'QaTe', 'QCTL', 'QCTR'}}, {'qdpr', {'qdce', 'qddt'}},
        {'ripp', {'rigi', 'rchi', 'ridn', 'risl', 'risv', 'rict', 'scon', 'alhs'}},
    };
    auto* bar = dynamic_cast<WGraphic2D*>(mHud->FindChildByID(CEditorHud::kSecondPanel));
    ASSERT_NE(bar, nullptr);
    float barRect[4];
    bar->GetScreenRect(barRect);
    for (const auto& entry : panels)
    {
        char text[8];
        SCOPED_TRACE(FourCCToString(entry.mPanel, text));
        auto* panel = dynamic_cast<WGraphic2D*>(mHud->FindChildByID(static_cast<int32_t>(entry.mPanel)));
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->IsGroup());
        float rect[4];
        panel->GetScreenRect(rect);
        EXPECT_LE(rect[1] + rect[3], barRect[1]) << "the panel ends above the HUD's bottom bar";
        for (const uint32_t id : entry.mControls)
        {
            const auto* control = dynamic_cast<const WGraphic2D*>(
                static_cast<WGraphic2DGroup*>(panel)->FindChildByID(static_cast<int32_t>(id)));
            ASSERT_NE(control, nullptr) << FourCCToString(id, text) << " lies in its panel";
            float inner[4];
            control->GetScreenRect(inner);
            EXPECT_GE(inner[0], rect[0]);
            EXPECT_GE(inner[1], rect[1]);
            EXPECT_LE(inner[0] + inner[2], rect[0] + rect[2]) << FourCCToString(id, text);
            EXPECT_LE(inner[1] + inner[3], rect[1] + rect[3]) << FourCCToString(id, text);
        }
        const int x = static_cast<int>(rect[0] + rect[2] / 2);
        const int y = static_cast<int>(rect[1] + rect[3] / 2);
        EXPECT_FALSE(mHud->IsOverPanels(x, y)) << "a hidden panel leaves the map";
        panel->SetVisible(true);
        EXPECT_TRUE(mHud->IsOverPanels(x, y)) << "an open panel takes its clicks";
        panel->SetVisible(false);
    }
}

namespace
{
float ViewOffset(CEditorHud& hud, int32_t view)
{
    const auto* scrolled = dynamic_cast<const WScrollView*>(hud.FindChildByID(view));
    return scrolled ? scrolled->GetScrollOffsetY() : 1.0f;
}

WControl* BarIn(CEditorHud& hud, int32_t group)
{
    auto* holder = dynamic_cast<WGraphic2DGroup*>(hud.FindChildByID(group));
    return holder ? dynamic_cast<WControl*>(holder->FindChildByID(CEditorHud::kScrollBar)) : nullptr;
}
} // namespace

// The building and doodad lists scroll by their bars (messages 2000, 2001) and every list by a row
// at a time (commands 1020, 1021 with the list's id), never past either end; a refill goes back
// to the top. The quest chest slider keeps its own id apart from the lists' bars.
TEST_F(CEditorHudTest, ListsScrollByTheirBarsAndByRows)
{
    // Twelve building rows of 20 in the view: 240 − its height to scroll, a twelfth per bar step.
    const auto* buildingView = dynamic_cast<const WGraphic2D*>(mHud->FindChildByID(CEditorHud::kBuildingView));
    ASSERT_NE(buildingView, nullptr);
    const float range = 240.0f - buildingView->GetHeightf();
    ASSERT_GT(range, 0.0f);
    WControl* buildingBar = BarIn(*mHud, CEditorHud::kBuildingBarGroup);
    ASSERT_NE(buildingBar, nullptr);
    ASSERT_NE(BarIn(*mHud, CEditorHud::kDoodadBarGroup), nullptr);
    const struct
    {
        int mMessage;
        int mValue;
        float mOffset; // after the message, from the top
    } bars[] = {
        {CEditorHud::kMsgBuildingScroll, 6, -range / 2.0f},
        {CEditorHud::kMsgBuildingScroll, 12, -range},
        {CEditorHud::kMsgBuildingScroll, 13, 0.0f},   // past the end: nothing
        {CEditorHud::kMsgBuildingScroll, -1, 0.0f},   // before the top: nothing
        {CEditorHud::kMsgDoodadScroll, 2, 0.0f},      // three doodad rows fit their view
    };
    for (const auto& c : bars)
    {
        SCOPED_TRACE(testing::Message() << c.mMessage << " " << c.mValue);
        mHud->FillBuildingList(); // back to the top
        EXPECT_EQ(ViewOffset(*mHud, CEditorHud::kBuildingView), 0.0f);
        int value = c.mValue;
        mHud->ListenToMessage(c.mMessage, &value);
        const int32_t view = c.mMessage == CEditorHud::kMsgBuildingScroll ? CEditorHud::kBuildingView : CEditorHud::kDoodadView;
        EXPECT_FLOAT_EQ(ViewOffset(*mHud, view), c.mOffset);
    }

    const auto step = [&](int command, int32_t list) { return mHud->HandleCommand(command, &list); };
    mHud->FillBuildingList();
    EXPECT_EQ(step(CEditorHud::kCmdListUp, CEditorHud::kBuildingList), 1);
    EXPECT_EQ(ViewOffset(*mHud, CEditorHud::kBuildingView), 0.0f) << "the top stays the top";
    for (int i = 0; i < 10; ++i)
        step(CEditorHud::kCmdListDown, CEditorHud::kBuildingList);
    EXPECT_EQ(ViewOffset(*mHud, CEditorHud::kBuildingView), -range) << "the last row stays at the bottom";
    step(CEditorHud::kCmdListUp, CEditorHud::kBuildingList);
    EXPECT_EQ(ViewOffset(*mHud, CEditorHud::kBuildingView), -range + 20.0f);
    step(CEditorHud::kCmdListDown, CEditorHud::kDoodadList);
    EXPECT_EQ(ViewOffset(*mHud, CEditorHud::kDoodadView), 0.0f) << "a list that fits does not move";

    // Mode 8's card list: 154 rows, the view at its top and the bar's range the row count.
    mEditor->SetMode(kEditCardEffect);
    EXPECT_EQ(ViewOffset(*mHud, CEditorHud::kBuildingView), 0.0f);
    int value = 154;
    mHud->ListenToMessage(CEditorHud::kMsgBuildingScroll, &value);
    EXPECT_FLOAT_EQ(ViewOffset(*mHud, CEditorHud::kBuildingView), -(154.0f * 20.0f - buildingView->GetHeightf()));

    // The chest slider is the one in the chest pane, not a list's bar.
    CEditorQuests quests(*mHud);
    ASSERT_NE(quests.GetChestSlider(), nullptr);
    EXPECT_NE(quests.GetChestSlider(), buildingBar);
    EXPECT_NE(quests.GetChestSlider(), BarIn(*mHud, CEditorHud::kDoodadBarGroup));
}

// A press over an open quest panel is the panel's: the region under it is not picked, and a card
// effect is not played there; over the map view the same press picks it.
TEST_F(CEditorHudTest, APressOnAnOpenPanelPicksNothingBehindIt)
{
    auto* panel = dynamic_cast<WGraphic2D*>(mHud->FindChildByID('gsip'));
    ASSERT_NE(panel, nullptr);
    float rect[4];
    panel->GetScreenRect(rect);
    const int insideX = static_cast<int>(rect[0] + 10.0f);
    const int insideY = static_cast<int>(rect[1] + 10.0f);
    mEditor->SetMode(kEditNone);
    mEditor->AddRegionAt(40, 40);
    mEditor->FinishLastRegion(44, 44, 'RGN1');
    mEditor->SetMouseCell(42, 42);

    panel->SetVisible(true);
    mEditor->OnMouseDown(0, insideX, insideY);
    EXPECT_EQ(mEditor->GetSelectedRegion(), -1) << "the open panel took the press";
    panel->SetVisible(false);
    mEditor->OnMouseDown(0, insideX, insideY);
    EXPECT_EQ(mEditor->GetSelectedRegion(), 0) << "with the panel closed the press reaches the map";
}
