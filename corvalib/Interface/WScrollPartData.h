#pragma once
// One part entry of a scroll bar or scroll view pane (28 bytes, little-endian), an array at
// PaneData::mItems with PaneData::mItemCount entries. The bar knows the names "arrow1",
// "arrow2", "thumb" and "border"; the view "Vertical Scroll Bar" and "Horizontal Scroll Bar".

#include "corvalib/Io/RelPtr.h"

#include <cstdint>

struct WScrollPartData
{
    RelPtr<const char> mName;   // 0: the part's name
    RelPtr<const char> mCode;   // 4: first four characters: a four-character code (view only); may be null
    uint8_t mUnused8[16];       // 8
    int32_t mPaneId;            // 24: the pane that plays the part
};
static_assert(sizeof(WScrollPartData) == 28);
