// The image archive reader: any bytes as a .spa file, loaded without upload (no GL context) and
// with the pixels kept, then every frame and image read back. An archive that is taken must
// hold exactly its header's frames, each with images whose levels are all readable.

#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WMemInit.h"
#include "tests/fuzz/FuzzFiles.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInitFiles();
    // Block types are then decoded on load, which is what a machine without S3TC does.
    gRenderState->mS3TC = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The file system hands readers an exact-size heap copy; so does a loose file.
    if (!FuzzWriteInput("fuzz.spa", data, size))
        return 0;

    WImageSPA archive;
    if (archive.Load("fuzz.spa", true, false) != 0)
    {
        if (archive.GetFrameCount() != 0)
            __builtin_trap(); // a refused file yields no frames
        return 0;
    }
    if (archive.GetFrameCount() < 1 || archive.GetFrameCount() > WImageSPA::kMaxFrames)
        __builtin_trap();

    for (int f = 0; f < archive.GetFrameCount(); ++f)
    {
        int width = 0;
        int height = 0;
        archive.GetFrameSize(f, &width, &height);
        if (width < 1 || width > WImageSPA::kMaxFrameSide || height < 1 || height > WImageSPA::kMaxFrameSide)
            __builtin_trap();
        if (archive.GetImageCount(f) < 1)
            __builtin_trap();
        WPixmap* pixmap = archive.GetFramePixmap(f);
        if (!pixmap || pixmap->GetMipLevels() < 1)
            __builtin_trap();
        // Every level converted back to RGBA: reads the whole mip chain the file claimed.
        uint8_t* pixels = nullptr;
        pixmap->GetPixels(2, &pixels);
        TrackedFree(pixels);
    }
    // Outside the frames: reported, never read.
    if (archive.GetFramePixmap(archive.GetFrameCount()) != nullptr || archive.GetImageCount(-1) != 0)
        __builtin_trap();

    const float rate = archive.GetFrameRate();
    if (!std::isfinite(rate) || rate < 0.0f)
        __builtin_trap();
    gFrameDeltaSeconds = 0.25f;
    float clock = 0.0f;
    bool backwards = false;
    for (int step = 0; step < 8; ++step)
    {
        archive.Animate(&clock, &backwards);
        if (!std::isfinite(clock))
            __builtin_trap();
        const int frame = archive.FrameAtTime(clock);
        if (frame < 0 || frame >= archive.GetFrameCount())
            __builtin_trap();
    }
    return 0;
}
