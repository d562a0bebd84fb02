#pragma once
// The market pages' shared furniture: the card name, CP and rarity texts, the exit button, the
// card viewer, the progress display, the card data panel with its troop and spell panes, and the
// nine filter check buttons. Every market page's layout holds it; the tests load it alone.

#include "tools/writers/LayoutWriter.h"

#include <cstdint>
#include <vector>

// Adds the furniture to a page of at least 640 x 480; the page's own controls go left of x 400.
void AddMarketFurniture(LayoutWriter& layout);
// A 640 x 480 page of the furniture alone.
std::vector<uint8_t> BuildMarketFurnitureLayout();
