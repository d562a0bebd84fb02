/*
 * Checks how the territory popup turns commands into territory numbers, first by sending commands
 * straight to a popup, then by running it as a modal screen with scripted clicks and keys. The
 * direct cases read the reports through a recording commander. The modal cases share one path: the
 * fixture writes the layout to disk, Pick queues the opening, a wait and the answer, and RunScript
 * plays them before the result is read.
 */
#include "source/gameiface/CTerritoryPopup.h"

#include "tests/gameiface/DialogTestSupport.h"
#include "tools/sampledata/DialogLayouts.h"
#include "tools/writers/WriterFiles.h"

#include <vector>

namespace
{
// Records the values a screen reports to it.
class ReportRecorder : public WCommander
{
public:
    // Copies the number out during the call, so the sender's variable need not outlive it. Other
    // commands and a null parameter record nothing but still return 1.
    int HandleCommand(int command, void* ioParam) override
    {
        if (command == WMenuScreen::kCmdReport && ioParam != nullptr)
            mValues.push_back(*static_cast<int32_t*>(ioParam));
        return 1;
    }
    std::vector<int32_t> mValues;
};

TEST(CTerritoryPopupCommands, ButtonIdsMapToTerritoriesAndEverythingElseToMinusOne)
{
    CTerritoryPopup popup(nullptr);
    ReportRecorder recorder;
    popup.SetSuperCommander(&recorder);
    struct Case
    {
        int command;
        bool withParam;
        int32_t param;
        int32_t expected;
    };
    // 't8bt' is the last id that maps, giving 8, while 't9bt' is one past it and gives -1. Since
    // 'ctbt' gives 0, zero is a real choice and not a sign of no answer.
    const Case cases[] = {
        {CTerritoryPopup::kCmdButton, true, WFourCC("ctbt"), 0},
        {CTerritoryPopup::kCmdButton, true, WFourCC("t1bt"), 1},
        {CTerritoryPopup::kCmdButton, true, WFourCC("t8bt"), 8},
        {CTerritoryPopup::kCmdButton, true, WFourCC("okbt"), -1},
        {CTerritoryPopup::kCmdButton, true, WFourCC("t9bt"), -1},
        {CTerritoryPopup::kCmdButton, false, 0, -1},
        {WMenuScreen::kCmdCancel, false, 0, -1},
    };
    for (const Case& c : cases)
    {
        // Emptied for each case, so the comparison below also fails if one command reports twice.
        recorder.mValues.clear();
        int32_t param = c.param;
        EXPECT_EQ(popup.HandleCommand(c.command, c.withParam ? &param : nullptr), 1);
        EXPECT_EQ(recorder.mValues, std::vector<int32_t>{c.expected}) << c.command << " " << c.param;
    }
}

TEST(CTerritoryPopupCommands, SetOfferedIgnoresIndexesOutsideZeroToEight)
{
    CTerritoryPopup popup(nullptr);
    for (const int32_t index : {-1, 9, 100})
    {
        // The index comes back even when it is ignored, so only reading the flags shows that
        // nothing was stored.
        EXPECT_EQ(popup.SetOffered(index, 1), index);
        for (int i = 0; i < CTerritoryPopup::kTerritoryCount; ++i)
            EXPECT_EQ(popup.IsOffered(i), 0);
    }
    EXPECT_EQ(popup.SetOffered(8, 5), 8);
    EXPECT_EQ(popup.IsOffered(8), 5);
}

class CTerritoryPopupTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to check and
        // leave by itself.
        if (IsSkipped())
            return;
        std::filesystem::create_directories("gui/hud");
        ASSERT_TRUE(WriterSaveBytes(CTerritoryPopup::kLayout, BuildTerritoryPopupLayout()));
    }

    // Runs a popup offering `offered`, plays `answer` once it is up; the run's result.
    int32_t Pick(const std::vector<int32_t>& offered, const std::function<void(CTerritoryPopup&)>& answer)
    {
        // Lies outside the popup's range of -1 to 8, so a modal run that never finished cannot
        // pass for an answer.
        int32_t result = -99;
        auto* popup = new CTerritoryPopup(nullptr);
        for (const int32_t index : offered)
            popup->SetOffered(index, 1);
        // The steps only queue here. They hold references to this function's locals, which stay
        // valid because RunScript plays them before Pick returns.
        mHarness.Do([&, popup] { result = mManager.ShowModal(CTerritoryPopup::kLayout, popup, kNoScreenID); });
        mHarness.Wait(2);
        mHarness.Do([&, popup] { answer(*popup); });
        EXPECT_TRUE(mHarness.RunScript());
        return result;
    }
};

TEST_F(CTerritoryPopupTest, OnlyOfferedButtonsShowAndAClickReturnsTheTerritory)
{
    std::vector<bool> visible;
    const int32_t result = Pick({0, 3, 7}, [&](CTerritoryPopup& popup) {
        for (const uint32_t id : CTerritoryPopup::kButtonIds)
            visible.push_back(popup.FindChildByID(static_cast<int>(id))->IsVisible());
        visible.push_back(popup.FindChildByID(WFourCC("okbt"))->IsVisible());
        mHarness.ClickById(WFourCC("t3bt"));
    });
    EXPECT_EQ(result, 3);
    // Nine territory flags in index order, true at 0, 3 and 7, followed by the OK button's flag.
    EXPECT_EQ(visible, (std::vector<bool>{true, false, false, true, false, false, false, true, false, false}));
    EXPECT_EQ(mManager.GetCurrentScreen(), nullptr);

    EXPECT_EQ(Pick({0}, [&](CTerritoryPopup&) { mHarness.ClickById(WFourCC("ctbt")); }), 0);
}

TEST_F(CTerritoryPopupTest, EscapeEndsAPopupWithNothingOfferedWithMinusOne)
{
    bool anyVisible = true;
    const int32_t result = Pick({}, [&](CTerritoryPopup& popup) {
        // Starts as true outside the script and is reset here, so the check fails if this step
        // never runs.
        anyVisible = false;
        for (const uint32_t id : CTerritoryPopup::kButtonIds)
            anyVisible = anyVisible || popup.FindChildByID(static_cast<int>(id))->IsVisible();
        // Enter and the arrows neither walk the buttons nor press a hidden one.
        mHarness.PressKey(13);
        mHarness.PressKey(39);
        mHarness.PressKey(27);
    });
    EXPECT_FALSE(anyVisible);
    // A territory button pressed by Enter would have returned 0 to 8 instead.
    EXPECT_EQ(result, -1);
}
} // namespace
