/*
 * Runs the quest panel controls on real widgets, where other tests use maps. The fixture writes
 * the panel layout to a file, loads it as a screen and puts the control adapter on top. Two tests
 * go through the adapter alone, checking texts, tables, offsets and visibility. The last puts the
 * panel logic on it and drives that by button and control ids, reading results from both the
 * widgets and the scenario.
 */
#include "source/editor/QuestPanelsHud.h"

#include "corvalib/Interface/WMenuScreen.h"
#include "source/editor/QuestPanels.h"
#include "source/game/IniFile.h"
#include "tests/editor/FakeQuestControls.h"
#include "tests/gameiface/DialogTestSupport.h"
#include "tests/kit/TestFiles.h"
#include "tools/sampledata/QuestPanelLayouts.h"
#include "tools/sampledata/QuestSamples.h"
#include "tools/writers/LayoutWriter.h"

namespace
{
// The quest panels as a screen of real widgets (hidden window under Xvfb).
class QuestPanelsHudTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that call, so it has to be
        // checked here before a screen is loaded.
        if (IsSkipped() || HasFatalFailure())
            return;
        LayoutWriter layout;
        layout.SetRect(0, 0, 0, 640, 480);
        AddQuestPanels(layout);
        ASSERT_TRUE(WriteWholeFile("gui/quest_hud.slb", layout.Build()));
        mScreen = WMenuScreen::LoadScreen("gui/quest_hud.slb", nullptr, nullptr, false);
        ASSERT_NE(mScreen, nullptr);
        mControls = std::make_unique<QuestPanelsHud>(*mScreen);
    }
    void TearDown() override
    {
        // The adapter works on the screen, so it goes first, then the widgets, and the base's
        // set-up last. This also runs after a skipped SetUp, when both pointers are still null and
        // the steps do nothing.
        mControls.reset();
        delete mScreen;
        mScreen = nullptr;
        DialogTest::TearDown();
    }

    ScopedQuestSelectors mSelectors;
    WMenuScreen* mScreen = nullptr;
    std::unique_ptr<QuestPanelsHud> mControls;
};
} // namespace

TEST_F(QuestPanelsHudTest, TextsGoInAndOutOfEveryKindOfControl)
{
    const struct
    {
        const char* name;
        uint32_t id;
        const char* text;
    } cases[] = {
        {"edit field", 'qcqe', "Old Quest"},
        {"label", 'qrxy', "On 2 of 3"},
        {"text button", 'qrxc', "Machines"},
        {"UTF-8 beyond ASCII", 'qaTe', "Caf\xC3\xA9 \xE2\x80\xA2 done"},
        {"empty", 'qcpe', ""},
    };
    // The bytes C3 A9 and E2 80 A2 are é and a bullet. The bullet lies outside Latin-1, so a
    // detour through that encoding would lose it.
    for (const auto& c : cases)
    {
        mControls->SetText(c.id, c.text);
        EXPECT_EQ(mControls->GetText(c.id), c.text) << c.name;
    }
    // A missing control reads empty and takes nothing.
    mControls->SetText('none', "lost");
    EXPECT_EQ(mControls->GetText('none'), "");
    EXPECT_EQ(mControls->GetRowCount('none'), 0);
    EXPECT_FALSE(mControls->IsVisible('none'));
}

TEST_F(QuestPanelsHudTest, TablesScrollingAndVisibility)
{
    mControls->SetTableRows('rict', {"CHS1", "CHS2", "CHS3"});
    EXPECT_EQ(mControls->GetRowCount('rict'), 3);
    EXPECT_GT(mControls->GetFirstRowHeight('rict'), 0);
    EXPECT_EQ(mControls->GetSelectedRow('rict'), -1);
    mControls->SelectRow('rict', 2);
    EXPECT_EQ(mControls->GetSelectedRow('rict'), 2);
    // Only rows 0 to 2 exist, so the request for 7 leaves the earlier choice of 2 in place.
    mControls->SelectRow('rict', 7);
    EXPECT_EQ(mControls->GetSelectedRow('rict'), 2) << "a row past the table selects nothing new";

    mControls->AddListRow('qcxl', "Light");
    mControls->AddListRow('qcxl', "Magic");
    EXPECT_EQ(mControls->GetRowCount('qcxl'), 2);
    mControls->ClearList('qcxl');
    EXPECT_EQ(mControls->GetRowCount('qcxl'), 0);
    // With no row left to measure, the height is 0 and not a default, so callers that divide by it
    // must check first.
    EXPECT_EQ(mControls->GetFirstRowHeight('qcxl'), 0);

    mControls->SetViewOffset('risv', 0, -40);
    EXPECT_EQ(mControls->GetViewOffsetY('risv'), -40);
    EXPECT_GT(mControls->GetHeight('risv'), 0);

    EXPECT_FALSE(mControls->IsVisible('ripp')) << "panels start hidden";
    mControls->SetVisible('ripp', true);
    EXPECT_TRUE(mControls->IsVisible('ripp'));
}

// A designer's session on the real widgets: the general settings take CP min 5, an AI action with
// a text is added and accepted.
TEST_F(QuestPanelsHudTest, PanelsEditTheQuestThroughTheWidgets)
{
    ASSERT_TRUE(WriteWholeFile(kSampleDefinesFile, SampleQuestDefines()));
    IniFile defines(kSampleDefinesFile);
    ASSERT_TRUE(WriteWholeFile(kSampleQuestFile, SampleQuestScenario().Build()));
    // Declared before the panels, which are given its address, so it outlives them.
    ScenarioDataModel scenario;
    ASSERT_TRUE(ScenarioDataModel::Load(kSampleQuestFile, scenario));
    QuestPanels panels(defines, *mControls);
    panels.SetScenario(&scenario);

    panels.HandleHudButton('bgsi');
    EXPECT_TRUE(mControls->IsVisible('gsip'));
    // 10 is the sample scenario's own minimum, which shows that opening the panel filled its
    // fields.
    EXPECT_EQ(mControls->GetText('mcpi'), "10");
    // This changes only the widget; the scenario gets the 5 when 'trdb' accepts the panel and
    // hides it.
    mControls->SetText('mcpi', "5");
    panels.HandleControl('trdb');
    EXPECT_EQ(scenario.mValues.mPlayerCPmin, 5);
    EXPECT_FALSE(mControls->IsVisible('gsip'));

    panels.HandleHudButton('bgai');
    panels.HandleControl('qanb');
    // The sample brings two actions and 'qanb' adds a third, which two steps to the right reach.
    panels.HandleControl('qarb');
    panels.HandleControl('qarb');
    EXPECT_EQ(mControls->GetText('qaox'), "On 3 of 3");
    // 'qaTe' and 'qate' differ only in case: the first holds the action's text, the second its
    // kind by name. On accepting, "Patrol" is stored as the number 4.
    mControls->SetText('qaTe', "Guard the gate");
    mControls->SetText('qate', "Patrol");
    EXPECT_EQ(panels.HandleControl('qaab'), QuestCommandResult::kEnd);
    ASSERT_EQ(scenario.mAiActions.size(), 3u);
    // Index 2 is the action shown as "On 3 of 3", so the edits went to the added one.
    EXPECT_EQ(scenario.mAiActions[2].mText, "Guard the gate");
    EXPECT_EQ(scenario.mAiActions[2].mFields.mAction, 4u);

    EXPECT_EQ(panels.HandleHudButton('brwi'), QuestCommandResult::kEnd);
    EXPECT_EQ(mControls->GetRowCount('rict'), 2);
    EXPECT_EQ(mControls->GetText('rigi'), "Small Purse");
}
