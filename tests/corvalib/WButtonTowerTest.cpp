#include "corvalib/Interface/WButtonTower.h"

#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WButton.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
struct WButtonTowerTest : ::testing::Test
{
    void SetUp() override
    {
        root.SetRect(0, 0, 640, 480);
        tower = new WButtonTower(&root);
        tower->SetPosition(50.0f, 60.0f);
    }
    void TearDown() override { WCommander::SwitchTarget(nullptr); }

    // Three 40-unit-high buttons of widths 70, 90, 80 with commands 1, 2, 3.
    void AddThree()
    {
        const float widths[3] = {70.0f, 90.0f, 80.0f};
        for (int i = 0; i < 3; ++i)
        {
            auto* button = new WButton(tower);
            button->SetSize(widths[i], 40.0f);
            button->SetCommand(i + 1);
            tower->AddButton(button, "help");
        }
    }
    void Navigate(int command)
    {
        WInputEventData data;
        data.mCode = command;
        tower->HandleInputEvent(kInputNavigation, data);
    }

    WGraphic2DGroup root;
    WButtonTower* tower = nullptr;
};
} // namespace

TEST_F(WButtonTowerTest, VerticalLayoutWithSpacing)
{
    tower->SetSpacing(4);
    AddThree();
    EXPECT_FLOAT_EQ(tower->GetHeightf(), 132.0f);
    EXPECT_FLOAT_EQ(tower->GetWidthf(), 90.0f);
    EXPECT_FLOAT_EQ(tower->GetButton(2)->GetYf(), 88.0f);
    EXPECT_EQ(tower->GetButton(1)->GetSuperCommander(), static_cast<WCommander*>(tower));
    EXPECT_EQ(tower->FindButtonByCommand(3), tower->GetButton(2));
    EXPECT_EQ(tower->FindButtonByCommand(9), nullptr);
    EXPECT_EQ(tower->GetButton(3), nullptr);

    // A spacing change lays the buttons out again.
    tower->SetSpacing(10);
    EXPECT_FLOAT_EQ(tower->GetButton(2)->GetYf(), 100.0f);
    EXPECT_FLOAT_EQ(tower->GetHeightf(), 150.0f);
}

TEST_F(WButtonTowerTest, HorizontalLayout)
{
    tower->SetHorizontal(true);
    tower->SetSpacing(5);
    AddThree();
    EXPECT_FLOAT_EQ(tower->GetButton(2)->GetXf(), 170.0f);
    EXPECT_FLOAT_EQ(tower->GetWidthf(), 255.0f);
    EXPECT_FLOAT_EQ(tower->GetHeightf(), 40.0f);
}

TEST_F(WButtonTowerTest, NavigationStaysInsideAndCancelGivesFocusAway)
{
    WCommander screen;
    tower->SetSuperCommander(&screen);
    AddThree();
    tower->OnNavigatedTo();
    EXPECT_TRUE(tower->GetButton(0)->IsTarget());
    EXPECT_TRUE(tower->GetHighlight());

    struct Step
    {
        int command;
        int highlighted;
    };
    const Step steps[] = {{kNavUp, 0}, {kNavDown, 1}, {kNavDown, 2}, {kNavDown, 2}, {kNavLeft, 2}, {kNavUp, 1}};
    for (const Step& step : steps)
    {
        Navigate(step.command);
        EXPECT_EQ(tower->GetHighlightedIndex(), step.highlighted);
        EXPECT_TRUE(tower->GetButton(step.highlighted)->IsTarget());
    }
    // Navigation reaching a button climbs to the tower.
    WInputEventData cancel;
    cancel.mCode = kNavCancel;
    tower->GetButton(1)->HandleInputEvent(kInputNavigation, cancel);
    EXPECT_EQ(tower->GetHighlightedIndex(), -1);
    EXPECT_FALSE(tower->GetHighlight());
}

TEST_F(WButtonTowerTest, IndexesOutsideTheListMarkNothing)
{
    AddThree();
    tower->SetSelectedIndex(1);
    EXPECT_EQ(tower->GetSelectedIndex(), 1);
    tower->SetSelectedIndex(7);
    EXPECT_EQ(tower->GetSelectedIndex(), -1);
    tower->SetHighlightedIndex(-1);  // none highlighted: touches nothing
    tower->SetHighlightedIndex(-5);
    EXPECT_EQ(tower->GetHighlightedIndex(), -1);
}

TEST_F(WButtonTowerTest, LongHelpTextIsCut)
{
    auto* button = new WButton(tower);
    button->SetSize(10.0f, 10.0f);
    const std::string longText(300, 'k');
    tower->AddButton(button, longText.c_str());
    EXPECT_EQ(std::strlen(tower->GetItem(0)->mHelpText), static_cast<size_t>(WButtonTower::kMaxHelpText - 1));
}

TEST_F(WButtonTowerTest, MarkerFollowsSelectionAndHelpFollowsHighlight)
{
    auto* marker = new WGraphic2D(tower);
    marker->SetSize(8.0f, 8.0f);
    tower->SetPointerMarker(marker);
    tower->SetMarkerOffset(-10, 3);
    auto* panel = new WGraphic2D(tower);
    panel->SetSize(100.0f, 20.0f);
    tower->SetHelpPanel(panel);
    tower->SetSpacing(4);
    AddThree();

    EXPECT_FALSE(marker->IsVisible());
    tower->SetSelectedIndex(2);
    EXPECT_TRUE(marker->IsVisible());
    EXPECT_FLOAT_EQ(marker->GetXf(), -10.0f);
    EXPECT_FLOAT_EQ(marker->GetYf(), 91.0f);

    tower->SetHighlightedIndex(1);
    EXPECT_TRUE(panel->IsVisible());
    // Right of the button (width 90) plus the tower's x 50; centred on it plus the tower's y 60.
    EXPECT_FLOAT_EQ(panel->GetXf(), 90.0f + 5.0f + 50.0f);
    EXPECT_FLOAT_EQ(panel->GetYf(), 44.0f + 20.0f - 10.0f + 60.0f);
    tower->SetHighlightedIndex(-1);
    EXPECT_FALSE(panel->IsVisible());
}
