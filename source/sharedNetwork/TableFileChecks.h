#pragma once
// Checks the game table loaders make on the texts their records point at.

#include "corvalib/Io/RelPtr.h"
#include "corvalib/Io/WSlkImage.h"

#include <cstdint>

// True when a text field is null or points inside the loaded file. Inside is enough: a patched
// file ends with the trailer magic 0x00C0FFEE, whose last byte is 0, so every text that starts
// inside the file ends inside it. (A field the patch table does not list resolves anywhere, which
// is what this catches.) Cheaper than WSlkImage::HoldsText, which the loaders would call for
// every one of thousands of texts.
inline bool TableHoldsText(const WSlkImage& file, const RelPtr<const char>& text)
{
    if (text.IsNull())
        return true;
    const auto begin = reinterpret_cast<uintptr_t>(file.GetData());
    const auto at = reinterpret_cast<uintptr_t>(text.Get());
    return file.IsLoaded() && at >= begin && at - begin < static_cast<uintptr_t>(file.GetLength());
}
