/*
 * Connects a choice grid to the slider beside it. SetUpChoiceSlider finds and binds the slider but
 * leaves it an empty range, so it has no travel until a range is set. The other functions move the
 * selection or the scroll position, and FollowGridSelection turns a scroll offset back into a top
 * row.
 */
#include "source/frontend/ChoiceSlider.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"

#include <cmath>

namespace
{
constexpr int32_t kContainerId = 'slic';
constexpr int32_t kSliderId = 'scon';
constexpr int32_t kFillId = 'sfil';
constexpr int32_t kLabelIds[] = {'slab', 'slla', 'shla'};
} // namespace

WSlider* SetUpChoiceSlider(WMenuScreen* screen, int32_t topId, int32_t message, const char* memberName, bool hideFill)
{
    auto* top = dynamic_cast<WGraphicGroup*>(screen->FindByID(topId));
    WASSERT_TEXT(top != nullptr, "TopContainer");
    auto* container = top ? dynamic_cast<WGraphic2DGroup*>(top->FindByID(kContainerId)) : nullptr;
    WASSERT_TEXT(container != nullptr, "Container");
    auto* slider = container ? dynamic_cast<WSlider*>(container->FindByID(kSliderId)) : nullptr;
    WASSERT_TEXT(slider != nullptr, memberName);
    // Without the container there is nothing to search for the fill or the labels; a missing
    // slider returns only after those are handled.
    if (!container)
        return nullptr;
    if (hideFill)
    {
        auto* fill = dynamic_cast<WGraphic*>(container->FindByID(kFillId));
        WASSERT_TEXT(fill != nullptr, "solidRect");
        if (fill)
            fill->SetVisible(false);
    }
    for (const int32_t id : kLabelIds)
    {
        auto* label = dynamic_cast<WTextBox*>(container->FindByID(id));
        WASSERT_TEXT(label != nullptr, "Label");
        if (label)
            label->SetTextA("");
    }
    if (!slider)
        return nullptr;
    slider->BindBorder(container);
    slider->SetSuperCommander(screen);
    slider->SetRange(0, 0);
    slider->SetValueMessage(message);
    slider->AddListener(screen);
    screen->AddInputMap(slider);
    return slider;
}

void SelectTableCell(WTable* table, int32_t column, int32_t row)
{
    if (!table)
        return;
    // Silenced around the selection so that a screen calling this from its own 801 is not called
    // again.
    table->SetSilent(true);
    int flags = 0;
    table->SetSelection(column, row, &flags);
    table->SetSilent(false);
}

void ScrollGridToRow(WScrollView* scroller, float rowHeight, int32_t row)
{
    WASSERT_TEXT(scroller != nullptr, "Scroller != NULL");
    // The offset is negative going down: row 3 of rows 50 high gives -150.
    if (scroller)
        scroller->SetScrollOffset(0.0f, -rowHeight * static_cast<float>(row));
}

int32_t FollowGridSelection(WTable* table, WScrollView* scroller, int32_t selected, int32_t top, int32_t columns,
                            int32_t visibleCells, float rowHeight)
{
    if (table && scroller)
        table->ScrollToSelection(scroller);
    // With 4 columns, top 2 and 12 visible cells, selections 8 to 19 keep the top.
    if (selected >= top * columns && selected < top * columns + visibleCells)
        return top;
    if (!scroller || rowHeight <= 0.0f)
        return top;
    // The cast drops a partial row: offset -130 over height 50 gives row 2.
    return static_cast<int32_t>(std::fabs(scroller->GetScrollOffsetY()) / rowHeight);
}
