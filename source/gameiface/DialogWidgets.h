#pragma once
// Finding the widgets of a loaded dialog and binding its scroll bars, shared by the mail dialogs.
// Main thread only.

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphicGroup.h"

#include <cstdint>

class WCommander;
class WGraphic2D;
class WMenuScreen;
class WSlider;
class WTable;
class CVeskViewerPane;
struct WInputEventData;

template <typename T, typename Group>
T* FindIn(Group* group, int32_t id)
{
    auto* asGroup = group != nullptr ? dynamic_cast<WGraphicGroup*>(group) : nullptr;
    return asGroup ? dynamic_cast<T*>(asGroup->FindByID(id)) : nullptr;
}

// As FindIn; a missing widget is reported with `name`.
template <typename T, typename Group>
T* FindAssertedIn(Group* group, int32_t id, const char* name)
{
    T* found = FindIn<T>(group, id);
    WASSERT_TEXT(found != nullptr, name);
    return found;
}

// Shows the table's rows from `row` on, `row` clamped to 0 .. lastFirstRow: the scroll view
// `scrollerId` of `screen` moves by whole rows of the first row's height and a 1-unit gap, and
// the slider follows (its own message then finds the row already shown). The row shown first.
int32_t ScrollTableRows(WMenuScreen& screen, int32_t scrollerId, const char* scrollerText, const WTable& table,
                        WSlider* slider, int32_t row, int32_t lastFirstRow);

// The scroll bar 'scon' inside `containerId`, itself inside `groupId` (0: found in the screen).
// Its solid rectangle 'sfil' is hidden and its labels 'slab', 'slla', 'shla' emptied; it moves in
// its container, ranges 0..0 and broadcasts `message` to the screen. Missing parts log
// "TopContainer", "Container", `sliderText`, "SolidRect" or "Label". Null without the bar.
WSlider* BindScrollBar(WMenuScreen& screen, int32_t groupId, int32_t containerId, const char* sliderText,
                       int32_t message);
// Builds `dialog` from its layout; null (the dialog deleted, logged) when the layout is missing
// or refused, so no empty dialog covers the screen.
WMenuScreen* LoadDialog(WMenuScreen* dialog, const char* layout);
// A cell built from `layout` inside `buildIn` (where its panes find their fonts and commander)
// and handed to the table at (column, row), which owns and draws it; the row becomes as high as
// the cell. Null when the layout gives nothing.
WGraphic2D* AddTableCell(WTable& table, const char* layout, WGraphic2D* buildIn, WCommander* commander, int column,
                         int row);
// A mouse wheel over the viewer's pane zooms it; true when it did (the event is used).
bool WheelZoomsViewer(CVeskViewerPane& viewer, int type, const WInputEventData& data);
// The table's row count.
int TableRowCount(const WTable& table);
// Moves the bar by `delta` within its range; the new value.
int32_t NudgeScrollBar(WSlider& slider, int32_t delta);
