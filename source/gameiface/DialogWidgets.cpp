/*
 * Connects and drives the widgets of loaded screens, and builds dialogs and table cells from
 * layouts. BindScrollBar makes a slider report to its screen; NudgeScrollBar and ScrollTableRows
 * then change its value, the latter moving the scroll view along with it. No state is kept here:
 * the scroll position lives in the slider and the scroll view.
 */
#include "source/gameiface/DialogWidgets.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WInputEvent.h"
#include "source/game/CVeskViewerPane.h"

#include <algorithm>

WSlider* BindScrollBar(WMenuScreen& screen, int32_t groupId, int32_t containerId, const char* sliderText,
                       int32_t message)
{
    WGraphicGroup* top = &screen;
    if (groupId != 0)
    {
        top = FindIn<WGraphicGroup>(&screen, groupId);
        WASSERT_TEXT(top != nullptr, "TopContainer");
    }
    auto* container = FindIn<WGraphic2DGroup>(top, containerId);
    WASSERT_TEXT(container != nullptr, "Container");
    auto* slider = FindIn<WSlider>(container, 'scon');
    WASSERT_TEXT(slider != nullptr, sliderText);
    // A missing group or container ends here too, as FindIn gives null for a null group. Beyond
    // this point the container is known to exist, since the slider was found in it.
    if (slider == nullptr)
        return nullptr;
    if (auto* fill = FindIn<WGraphic2D>(container, 'sfil'))
        fill->SetVisible(false);
    else
        LogAssertFailure("SolidRect", __FILE__, __LINE__);
    for (const int32_t id : {'slab', 'slla', 'shla'})
    {
        if (auto* label = FindIn<WTextBox>(container, id))
            label->SetTextA("");
        else
            LogAssertFailure("Label", __FILE__, __LINE__);
    }
    slider->BindBorder(container);
    slider->SetSuperCommander(&screen);
    // Range and value are set before the message and the listener, so this setup is not broadcast
    // to the screen as if the user had scrolled.
    slider->SetRange(0, 0);
    slider->SetValue(0);
    slider->SetValueMessage(message);
    slider->AddListener(&screen);
    return slider;
}

bool WheelZoomsViewer(CVeskViewerPane& viewer, int type, const WInputEventData& data)
{
    if (type != kInputWheel || viewer.GetPane() == nullptr || gInputHandler == nullptr)
        return false;
    float rect[4] = {};
    viewer.GetPane()->GetScreenRect(rect);
    if (PointInRect(gInputHandler->GetMouseX(), gInputHandler->GetMouseY(), rect) == 0)
        return false;
    viewer.Zoom(data.mCode);
    return true;
}

int TableRowCount(const WTable& table)
{
    int columns = 0;
    int rows = 0;
    table.GetDimensions(&columns, &rows);
    return rows;
}

int32_t NudgeScrollBar(WSlider& slider, int32_t delta)
{
    // Example: value 8 in the range 0..10 with a delta of 5 stops at 10.
    const int32_t value = std::clamp(slider.GetValue() + delta, slider.GetMinimum(), slider.GetMaximum());
    slider.SetValue(value);
    return value;
}

// On failure the dialog passed in is deleted, so callers must go on with the returned pointer and
// drop their own.
WMenuScreen* LoadDialog(WMenuScreen* dialog, const char* layout)
{
    if (dialog == nullptr)
        return nullptr;
    if (WFile::FileExists(layout))
    {
        WMenuScreen::LoadScreen(layout, nullptr, dialog, false);
        // LoadScreen's success is read from the dialog itself: without screen data the layout was
        // refused, and control falls to the deletion below.
        if (dialog->GetScreenData() != nullptr)
            return dialog;
    }
    LogMessage("Dialog \"%s\" is not shown: its layout is missing or refused\n", layout);
    delete dialog;
    return nullptr;
}

WGraphic2D* AddTableCell(WTable& table, const char* layout, WGraphic2D* buildIn, WCommander* commander, int column,
                         int row)
{
    WGraphic2D* cell = WMenuScreen::LoadPanes(layout, buildIn, commander);
    if (cell == nullptr)
        return nullptr;
    // Building inside buildIn leaves the cell among its children. It is taken out before the table
    // receives it, so that it does not have two parents.
    if (auto* group = dynamic_cast<WGraphicGroup*>(buildIn))
        group->RemoveChild(cell);
    // The row takes the cell's own height, which the table would otherwise lay it out to.
    table.SetRowHeight(row, cell->GetHeightf());
    table.SetGraphicCell(column, row, cell);
    return cell;
}

int32_t ScrollTableRows(WMenuScreen& screen, int32_t scrollerId, const char* scrollerText, const WTable& table,
                        WSlider* slider, int32_t row, int32_t lastFirstRow)
{
    // When all rows fit, lastFirstRow can be negative; raising it to 0 keeps the upper bound from
    // falling below the lower one, which std::clamp does not allow.
    row = std::clamp(row, 0, std::max(lastFirstRow, 0));
    // The offset is negative because the content moves up: with rows 24 high, row 3 gives -(24 +
    // 1) * 3 = -75.
    if (auto* scroller = FindAssertedIn<WScrollView>(&screen, scrollerId, scrollerText))
        scroller->SetScrollOffset(0.0f, -(table.GetRowHeight(0) + 1.0f) * static_cast<float>(row));
    // Setting only a differing value ends the round trip: when the slider's message leads back
    // here, the value already matches and no further one is set.
    if (slider != nullptr && slider->GetValue() != row)
        slider->SetValue(row);
    return row;
}
