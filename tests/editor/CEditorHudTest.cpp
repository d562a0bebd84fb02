#include "source/editor/CEditorHud.h"
#include "source/editor/CEditorQuests.h"
#include "tests/editor/EditorFixture.h"
#include "tests/kit/ScreenHarness.h"
#include "tests/kit/TestFiles.h"
#include "tools/sampledata/EditorLayouts.h"

#include "corvalib/Events/WCommander.h"
#include "corvalib/Graphics/WGraphic2D.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Utils/WStringUtils.h"

#include <gtest/gtest.h>

#include <array>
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
        ASSERT_TRUE(WriteWholeFile(CEditorHud::kLayout, BuildEditorHudLayout()));
        mHud = new CEditorHud(*mEditor);
        WMenuScreen::LoadScreen(CEditorHud::kLayout, nullptr, mHud, false);
        mOwner.reset(mHud);
        mEditor->SetEditorHud(mHud);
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
                              'mnct', 'mct2', 'fbt1', 'fbt2', 'fbt3', 'fbt4', 'fbt5', 'fbt6'})
    {
        char text[8];
        EXPECT_NE(mHud->FindChildByID(static_cast<int>(id)), nullptr) << FourCCToString(id, text);
    }
    EXPECT_EQ(Rows('butb'), kTypeCount);
    EXPECT_EQ(Rows('obtb'), 3);
    EXPECT_EQ(Rows('hitb'), 5);
    EXPECT_EQ(mHud->GetBrushText(), "3");
    EXPECT_TRUE(mHud->IsOverPanels(20, 100));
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
