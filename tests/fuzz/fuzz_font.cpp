// Bitmap fonts: the input is split into a descriptor, a page and a character-header file
// (u16 descriptor length, u16 page length, the descriptor, the page, then the rest). They are
// written as "fuzz.FON", the page under every name a font may look it up by ("fuzz_0.FNT",
// "fuzz.FNT" for old fonts, "fuzz_0020.FNT" and "fuzz_0041.FNT" for per-character fonts) and
// "fuzz.FN1", and loaded as a shared-page font and as a per-character font. A font that loads
// is measured over the first 768 codes. Nothing is drawn: no window is needed.

#include "corvalib/Graphics/WFont2d_MemMultiple.h"
#include "corvalib/Graphics/WFont2d_MemSingle.h"
#include "tests/fuzz/FuzzFiles.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace
{
void Measure(const WFont2d& font)
{
    volatile int sum = font.GetMaxCharWidth() + font.GetMaxDigitWidth() + font.GetMaxNonDigitWidth();
    for (uint32_t code = 0; code < 768; ++code)
        sum = sum + font.GetCharWidth(code);
    volatile float metrics = font.GetHeight() + font.GetLineAdvance() + font.GetDescent();
    (void)metrics;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > (1u << 20))
        return 0;
    size_t descriptorLength = std::min<size_t>(data[0] | data[1] << 8, size - 4);
    size_t pageLength = std::min<size_t>(data[2] | data[3] << 8, size - 4 - descriptorLength);
    const uint8_t* descriptor = data + 4;
    const uint8_t* page = descriptor + descriptorLength;
    const uint8_t* headers = page + pageLength;
    const size_t headersLength = size - 4 - descriptorLength - pageLength;
    if (!FuzzWriteInput("fuzz.FON", descriptor, descriptorLength) || !FuzzWriteInput("fuzz_0.FNT", page, pageLength) ||
        !FuzzWriteInput("fuzz.FNT", page, pageLength) || !FuzzWriteInput("fuzz_0020.FNT", page, pageLength) ||
        !FuzzWriteInput("fuzz_0041.FNT", page, pageLength) || !FuzzWriteInput("fuzz.FN1", headers, headersLength))
        return 0;

    WFont2d_MemSingle single;
    if (single.LoadFile("fuzz.FON"))
    {
        Measure(single);
        WFont2d_MemSingle shared;
        shared.ShareFrom(single);
        Measure(shared);
    }
    single.Unload();

    WFont2d_MemMultiple multiple;
    if (multiple.LoadFile("fuzz.FON"))
        Measure(multiple);
    multiple.Unload();
    return 0;
}
