// Text layout per glyph at 10, 50 and 200 characters a line: the same 24,000 characters of words
// laid out into a span that holds that many. The time a glyph should stay flat as lines grow:
// 200 characters a line within 1.3 times 10. Needs a display: run under xvfb-run with
// VESK_HEADLESS=1.

#include "corvalib/Graphics/WFont2d_MemSingle.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WTextLayout.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WWindowLayer.h"
#include "tools/writers/FontFileWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace
{
constexpr size_t kTextLength = 24000;
constexpr int kGlyphWidth = 5;
constexpr int kGap = 1;

// Printable ASCII, letters 5 wide and the space 3, with a gap of 1, as interface fonts have.
bool WriteFont(const char* path)
{
    FontFileWriter writer(kFontPixelRGBA, 256, 256);
    writer.SetCellSize(6, 10);
    writer.SetSpacing(kGap, 2);
    writer.SetName("bench");
    for (uint16_t code = 32; code < 127; ++code)
    {
        FontFileWriter::Glyph glyph;
        glyph.code = code;
        glyph.width = static_cast<int16_t>(code == ' ' ? 3 : kGlyphWidth);
        glyph.height = 10;
        glyph.pixels.assign(static_cast<size_t>(glyph.width) * glyph.height * 4, 255);
        if (!writer.AddGlyph(glyph))
            return false;
    }
    return writer.SaveShared(path);
}

// Words of 2 to 9 letters with punctuation now and then, like chat and tooltips.
std::string Words()
{
    std::mt19937 generator(7);
    std::string text;
    while (text.size() < kTextLength)
    {
        const int letters = 2 + static_cast<int>(generator() % 8);
        for (int i = 0; i < letters; ++i)
            text.push_back(static_cast<char>('a' + generator() % 26));
        if (generator() % 6 == 0)
            text.push_back(",.!?"[generator() % 4]);
        text.push_back(' ');
    }
    text.resize(kTextLength);
    return text;
}

void BM_TextLayout(benchmark::State& state)
{
    setenv("VESK_HEADLESS", "1", 0);
    if (!CreateGLWindow(u"text layout bench", 64, 64, 32, 0, false, 0, 0))
    {
        state.SkipWithError("no OpenGL window (run under xvfb-run)");
        return;
    }
    gRenderState->Setup();
    WFile::AddSearchDir("", false);
    WFont2d_MemSingle font;
    if (!WriteFont("bench_layout.FON") || !font.LoadFile("bench_layout.FON"))
    {
        state.SkipWithError("cannot write or load the font in the working folder");
        KillGLWindow();
        return;
    }
    const std::string text = Words();
    const float span = static_cast<float>(state.range(0) * (kGlyphWidth + kGap));
    std::string out;
    out.reserve(kTextLength * 2);
    int lines = 0;
    for (auto _ : state)
    {
        out.clear();
        lines = WTextLayout::Layout(text.c_str(), font, nullptr, 0.0f, 0.0f, span, false, &out, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["lines"] = lines;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTextLength));
    font.Unload();
    std::remove("bench_layout.FON");
    std::remove("bench_layout_0.FNT");
    std::remove("bench_layout.FN1");
    KillGLWindow();
}
} // namespace

BENCHMARK(BM_TextLayout)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
