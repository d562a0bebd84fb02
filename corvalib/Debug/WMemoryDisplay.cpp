/*
 * Reads the C library's heap counters and draws them as a bar with a line of text. The overload
 * without figures takes a fresh snapshot and hands it to the other, which fills the box first,
 * then the used share inside it, then puts the text on top.
 */
#include "corvalib/Debug/WMemoryDisplay.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WFontManager2d.h"
#include "corvalib/Graphics/WRenderState.h"

#include <malloc.h>

#include <cstdio>

namespace WMemoryDisplay
{
HeapStatistics GetHeapStatistics()
{
    const struct mallinfo2 info = mallinfo2();
    HeapStatistics statistics;
    // Blocks mapped outside the arena are in use as long as they exist, so hblkhd goes into both
    // sums.
    statistics.totalBytes = info.arena + info.hblkhd;
    statistics.usedBytes = info.uordblks + info.hblkhd;
    // The C heap counts its free chunks and its separately mapped blocks only.
    statistics.usedBlocks = static_cast<int64_t>(info.hblks);
    statistics.freeBlocks = static_cast<int64_t>(info.ordblks + info.smblks);
    return statistics;
}

void Draw(const float* rect, const HeapStatistics& statistics)
{
    gRenderState->SetColor(0x000000FF);
    gRenderer->FillRect(rect, -1.0f);
    // One unit in on each side: the position moves by 1 and the size shrinks by 2.
    float inner[4] = {rect[0] + 1.0f, rect[1] + 1.0f, rect[2] - 2.0f, rect[3] - 2.0f};
    const double megabyte = 1024.0 * 1024.0;
    // Whole megabytes, cut off: 10.9 prints as 10, while the used figure keeps two decimals.
    const int totalMegabytes = static_cast<int>(statistics.totalBytes / (1024 * 1024));
    const double usedMegabytes = static_cast<double>(statistics.usedBytes) / megabyte;
    const float share = statistics.totalBytes == 0
                            ? 0.0f
                            : static_cast<float>(static_cast<double>(statistics.usedBytes) /
                                                 static_cast<double>(statistics.totalBytes));
    const float fill[4] = {inner[0], inner[1], inner[2] * share, inner[3]};
    gRenderState->SetColor(0x008000FF);
    gRenderer->FillRect(fill, -1.0f);

    WFontManager2d* fonts = WFontManager2d::GetInstance();
    WFont2d* theFont = fonts ? fonts->GetFont('DBUG') : nullptr;
    WASSERT_TEXT(theFont != nullptr, "theFont != NULL");
    // The assertion only logs, so the bar stays without text when the font is absent.
    if (!theFont)
        return;
    char text[128];
    std::snprintf(text, sizeof(text), "HEAP: %.2fMB / %dMB  (%lld used, %lld free)", usedMegabytes, totalMegabytes,
                  static_cast<long long>(statistics.usedBlocks), static_cast<long long>(statistics.freeBlocks));
    theFont->DrawTextAt(inner[0] + 10.0f, inner[1] + 6.0f, text, 0xC0C0C0FF, false);
}

void Draw(const float* rect)
{
    Draw(rect, GetHeapStatistics());
}
} // namespace WMemoryDisplay
