#pragma once
// The slider beside the grids of the city, god and flag choice screens: a top container holding
// a container ('slic') that holds the slider ('scon'), three labels ('slab', 'slla', 'shla') and
// a plain rectangle ('sfil'). Main thread only.

#include <cstdint>

class WMenuScreen;
class WScrollView;
class WSlider;
class WTable;

// Finds the slider under `topId`, binds it to its container, chains it to the screen, empties
// the labels, sets the range 0..0 and `message`, makes the screen its listener and adds it to
// the screen's input maps. Missing parts are logged ("TopContainer", "Container", `memberName`,
// "Label"); null without a slider. `hideFill` hides the container's 'sfil' ("solidRect").
WSlider* SetUpChoiceSlider(WMenuScreen* screen, int32_t topId, int32_t message, const char* memberName,
                           bool hideFill);

// Selects a table cell without the table reporting it (801): for selections the screen makes
// itself, also from inside its own 801.
void SelectTableCell(WTable* table, int32_t column, int32_t row);

// Scrolls `scroller` so that `row` of a grid whose rows are `rowHeight` high is at the top (the
// table's cell margins lie inside its rows, so rows follow each other at their height).
void ScrollGridToRow(WScrollView* scroller, float rowHeight, int32_t row);

// The top row after the table scrolled its selected cell into view: none when `selected` is
// already among the cells [top * columns, top * columns + visibleCells); else the scroller's
// offset over the row height.
int32_t FollowGridSelection(WTable* table, WScrollView* scroller, int32_t selected, int32_t top, int32_t columns,
                            int32_t visibleCells, float rowHeight);
