// The font list: any bytes as "fuzz.slb", loaded by the font manager. A good font
// ("good.FON", one glyph) is there for the names that find it. Every entry is then asked for
// by its id, and its font measured.

#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WFontManager2d.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tools/writers/FontFileWriter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
constexpr int kMaxFonts = 8;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    FontFileWriter writer;
    FontFileWriter::Glyph glyph;
    glyph.code = 'A';
    glyph.width = 2;
    glyph.height = 2;
    glyph.pixels.assign(2 * 2 * 4, 0xFF);
    if (!writer.AddGlyph(glyph) || !writer.SaveShared("good.FON"))
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteInput("fuzz.slb", data, size))
        return 0;
    WFontManager2d* fonts = WFontManager2d::GetInstance();
    fonts->Init(kMaxFonts);
    if (fonts->LoadFontList("fuzz.slb"))
    {
        for (int i = 0; i < fonts->GetMaxFonts(); ++i)
        {
            const WFontEntry* entry = fonts->GetEntry(i);
            if (!entry)
                __builtin_trap(); // every index below the maximum has an entry
            FuzzTouchText(entry->GetName());
            if (entry->GetFont() && fonts->FindHandleById(entry->GetId()) == WFONT_HANDLE_NULL)
                __builtin_trap(); // a loaded font is found by its id
            if (WFont2d* font = entry->GetFont())
                font->GetCharWidth('A');
        }
    }
    fonts->FindHandleByName("good.FON");
    fonts->FreeList();
    return 0;
}
