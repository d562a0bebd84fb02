// 2,000 sprites from one image archive drawn as one frame of the display tree, as the
// application draws it (BeginFrame, the root's render, EndFrame with the swap). Reports the
// frame's wall and main-thread CPU time and the engine's own counts of texture binds and batches
// per frame: the sprites share one batch and the texture is bound at most once. Needs a display:
// run under xvfb-run with VESK_HEADLESS=1.

#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WGraphic.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WWindowLayer.h"
#include "tools/writers/SpaWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int kSprites = 2000;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kImageSide = 32;

void BM_SpriteFrame(benchmark::State& state)
{
    setenv("VESK_HEADLESS", "1", 0);
    if (!CreateGLWindow(u"sprite bench", kWidth, kHeight, 32, 0, false, 0, 0))
    {
        state.SkipWithError("no OpenGL window (run under xvfb-run)");
        return;
    }
    gRenderState->Setup();
    gRenderState->SetScreenSize(kWidth, kHeight);
    WFile::AddSearchDir("", false);

    // One 32 x 32 RGBA archive with a soft alpha edge, as interface images have.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < kImageSide; ++y)
    {
        for (int x = 0; x < kImageSide; ++x)
        {
            const bool edge = x == 0 || y == 0 || x == kImageSide - 1 || y == kImageSide - 1;
            pixels.insert(pixels.end(), {static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8), 128,
                                         static_cast<uint8_t>(edge ? 128 : 255)});
        }
    }
    SpaWriter writer;
    writer.AddSingleImageFrame(WPixmap::kPixelRGBA, kImageSide, kImageSide, pixels);
    if (!writer.Save("bench_sprite.spa"))
    {
        state.SkipWithError("cannot write bench_sprite.spa in the working folder");
        KillGLWindow();
        return;
    }

    auto* root = new WGraphic2DGroup;
    root->SetRect(0, 0, kWidth, kHeight);
    for (int i = 0; i < kSprites; ++i)
    {
        auto* sprite = new WSprite(root);
        sprite->LoadImage("bench_sprite");
        sprite->SizeToFrame();
        sprite->SetPosition(static_cast<float>((i * 37) % (kWidth - kImageSide)),
                            static_cast<float>((i * 53) % (kHeight - kImageSide)));
    }
    WGraphic::SetRoot(root);

    for (auto _ : state)
    {
        gRenderer->BeginFrame();
        WGraphic::RenderRoot();
        gRenderer->EndFrame();
    }
    state.counters["texture_binds"] = gRenderer->GetTextureBinds();
    state.counters["batches"] = gRenderer->GetBatches();
    state.counters["shared_archives"] = WImageSPA::GetSharedCount();

    WGraphic::SetRoot(nullptr);
    delete root;
    std::remove("bench_sprite.spa");
    KillGLWindow();
}
} // namespace

BENCHMARK(BM_SpriteFrame)->Unit(benchmark::kMillisecond)->Iterations(200);
