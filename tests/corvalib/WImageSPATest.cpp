/*
 * Checks sprite archives from file to shared cache: resolving names, reading versions 2 and 3,
 * refusing damaged files, stepping the animation clock, and counting references. SpaWriter builds
 * each archive in the test, so the expected frames are known and a single header field can be
 * damaged at a fixed offset. WImageSPAFiles loads without upload and so needs no window;
 * WImageSPACache adds one, because shared archives are uploaded. The fallback name, the search
 * directories and the cache are static state, so SetUp clears the first two and cache tests
 * release what they acquire.
 */
#include "corvalib/Graphics/WImageSPA.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/SpaWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// width x height RGBA pixels of one colour (bytes R, G, B, A).
std::vector<uint8_t> Rgba(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {r, g, b, a});
    return pixels;
}

// An archive of `frames` 1 x 1 RGBA frames, frame i in red i.
SpaWriter Frames(int frames, float rate, int32_t flags)
{
    SpaWriter writer;
    writer.SetFrameRate(rate);
    writer.SetFlags(flags);
    for (int i = 0; i < frames; ++i)
        writer.AddSingleImageFrame(WPixmap::kPixelRGBA, 1, 1, Rgba(1, 1, static_cast<uint8_t>(i), 0, 0));
    return writer;
}

// Copied bytewise because the offset into the buffer need not be aligned for the type. The field
// must lie inside the buffer, as nothing checks it here.
void PutS16(std::vector<uint8_t>& bytes, size_t at, int16_t value)
{
    std::memcpy(bytes.data() + at, &value, sizeof(value));
}

void PutS32(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    std::memcpy(bytes.data() + at, &value, sizeof(value));
}

// Offsets in a version-3 file of one frame with one image.
constexpr size_t kFrame0 = SpaWriter::kHeaderSize;
// The image header follows directly after the header of its frame.
constexpr size_t kImage0 = kFrame0 + SpaWriter::kFrameHeaderSize;

// Base for tests that read archives without a graphics context. The cache fixture derives from it
// and calls its SetUp.
class WImageSPAFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        // Init runs before the search directories are cleared, so that names are then looked up
        // without directories left by an earlier test.
        WFile::Init();
        WFile::ClearSearchDirs();
        WImageSPA::ClearFallbackName();
        // Turned off so that the tests do not depend on what the graphics card offers.
        gRenderState->mS3TC = false;
    }
    void TearDown() override { WImageSPA::ClearFallbackName(); }

    // Loads without upload (no context needed), keeping the pixels.
    static int LoadKept(WImageSPA& archive, const char* name) { return archive.Load(name, true, false); }

    // Members are constructed before SetUp runs, so this holds the value from before the change
    // and puts it back when the fixture is destroyed.
    ScopedGlobal<bool> mS3TC{gRenderState->mS3TC}; // SetUp turns it off
    ScopedGlobal<float> mFrameDelta{gFrameDeltaSeconds};
};
} // namespace

TEST(WImageSPANames, ResolvedNamesGetTheArchiveExtension)
{
    struct Case
    {
        const char* name;
        const char* resolved;
    };
    // A missing extension is added and .tga is replaced whatever its case, but another extension
    // such as .png stays. The dot in the folder name v1.2 does not count as the start of an
    // extension.
    const Case cases[] = {
        {"gui/a/button", "gui/a/button.spa"},
        {"icons/flag.tga", "icons/flag.spa"},
        {"icons/flag.TGA", "icons/flag.spa"},
        {"icons/flag.spa", "icons/flag.spa"},
        {"icons/flag.png", "icons/flag.png"},
        {"maps/v1.2/tile", "maps/v1.2/tile.spa"},
    };
    for (const Case& c : cases)
    {
        std::string resolved;
        EXPECT_TRUE(WImageSPA::ResolveName(c.name, resolved)) << c.name;
        EXPECT_EQ(resolved, c.resolved);
    }
    std::string resolved;
    // 247 characters and the 4 of the extension make 251, which still fits; 252 would become 256
    // and is refused.
    EXPECT_TRUE(WImageSPA::ResolveName(std::string(247, 'a').c_str(), resolved)) << "251 characters with .spa";
    EXPECT_FALSE(WImageSPA::ResolveName(std::string(252, 'a').c_str(), resolved));
    EXPECT_FALSE(WImageSPA::ResolveName(nullptr, resolved));
}

TEST(WImageSPANames, CacheKeyIsThePartAfterTheLastSlashElseTheLastBackslash)
{
    struct Case
    {
        const char* resolved;
        const char* key;
    };
    // A forward slash wins over a backslash wherever it stands, so "a/b\\c.spa" keeps its
    // backslash in the key. A name that ends in a slash gives an empty key.
    const Case cases[] = {
        {"gui/a/button.spa", "button.spa"},   {"gui\\b\\button.spa", "button.spa"}, {"a\\b/c.spa", "c.spa"},
        {"a/b\\c.spa", "b\\c.spa"},           {"plain.spa", "plain.spa"},           {"dir/", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WImageSPA::CacheKey(c.resolved), c.key) << c.resolved;
}

TEST_F(WImageSPAFiles, Version3RoundTripKeepsFramesImagesOffsetsAndFlags)
{
    SpaWriter writer;
    writer.SetFlags(WImageSPA::kFlagLoop);
    writer.SetFrameRate(12.5f);
    const int first = writer.AddFrame(WPixmap::kPixelRGBA, 8, 6);
    SpaWriter::Image left;
    left.width = 2;
    left.height = 2;
    left.pixels = Rgba(2, 2, 10, 20, 30, 40);
    // The copy takes over size and pixels; the fields set below are those in which the two images
    // differ.
    SpaWriter::Image right = left;
    right.x = 5;
    right.y = 3;
    right.flags = WImageSPA::kImageExtraFlag;
    right.mipLevels = 2; // 2 x 2 and 1 x 1
    right.pixels = Rgba(2, 2, 50, 60, 70);
    const std::vector<uint8_t> level1 = Rgba(1, 1, 1, 2, 3);
    // Mip levels lie one after another in a single buffer: 16 bytes for 2 x 2, then 4 bytes for 1
    // x 1.
    right.pixels.insert(right.pixels.end(), level1.begin(), level1.end());
    writer.AddImage(first, left);
    writer.AddImage(first, right);
    writer.AddSingleImageFrame(WPixmap::kPixelRGB, 3, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    ASSERT_TRUE(writer.Save("round.spa"));

    WImageSPA archive;
    // The name is given without its extension, so loading passes through the same name resolution
    // as the tests above.
    ASSERT_EQ(LoadKept(archive, "round"), 0);
    EXPECT_EQ(archive.GetVersion(), SPA_CUR_VERSION);
    EXPECT_EQ(archive.GetFlags(), WImageSPA::kFlagLoop);
    EXPECT_FLOAT_EQ(archive.GetFrameRate(), 12.5f);
    ASSERT_EQ(archive.GetFrameCount(), 2);
    EXPECT_EQ(archive.GetImageCount(0), 2);
    int width = 0;
    int height = 0;
    // This is the size stored for the frame, 8 x 6, and not that of either 2 x 2 image.
    archive.GetFrameSize(0, &width, &height);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 6);

    WPixmap* const pixmap = archive.GetFramePixmap(0);
    ASSERT_NE(pixmap, nullptr);
    uint32_t colour = 0;
    pixmap->GetPixel(1, 1, &colour);
    // From the top byte down the value reads blue, green, red, alpha: 0x1E is 30, 0x14 is 20, 0x0A
    // is 10 and 0x28 is 40.
    EXPECT_EQ(colour, 0x1E140A28u); // A 40, R 10, G 20, B 30
    // The pixmap of a frame is that of its first image; the flag was set on the second.
    EXPECT_FALSE(pixmap->GetExtraFlag());

    WPixmap* const second = archive.GetFramePixmap(1);
    ASSERT_NE(second, nullptr);
    second->GetPixel(2, 0, &colour);
    // The third pixel is 7, 8, 9. RGB data carries no alpha, so the low byte is filled with 0xFF.
    EXPECT_EQ(colour, 0x090807FFu);
}

TEST_F(WImageSPAFiles, Version2FramesHoldOneImageEach)
{
    // In version 2 the data length stands in the frame header, as the damage cases below use it.
    SpaWriter writer(SPA_OLD_VERSION);
    writer.AddSingleImageFrame(WPixmap::kPixelRGB, 2, 1, {9, 8, 7, 6, 5, 4});
    writer.AddSingleImageFrame(WPixmap::kPixelRGBA, 1, 1, Rgba(1, 1, 1, 2, 3, 4));
    ASSERT_TRUE(writer.Save("old.spa"));

    WImageSPA archive;
    ASSERT_EQ(LoadKept(archive, "old.spa"), 0);
    EXPECT_EQ(archive.GetVersion(), SPA_OLD_VERSION);
    ASSERT_EQ(archive.GetFrameCount(), 2);
    EXPECT_EQ(archive.GetImageCount(1), 1);
    uint32_t colour = 0;
    archive.GetFramePixmap(0)->GetPixel(1, 0, &colour);
    // Pixel 1 of the RGB frame is 6, 5, 4, read back blue first with full alpha.
    EXPECT_EQ(colour, 0x040506FFu);
}

TEST_F(WImageSPAFiles, MalformedArchivesAreRefusedWhole)
{
    using Damage = std::function<void(std::vector<uint8_t>&)>;
    struct Case
    {
        const char* name;
        int16_t version;
        Damage damage;
    };
    // Each damage changes one thing in a sound archive of one 2 x 2 RGBA image, whose data is 16
    // bytes. Two mip levels would already need 20 bytes, so 3 cannot fit, and a height of 3 needs
    // 2 * 3 * 4 = 24. In version 2 a length of 15 is one byte short of the image, while 65 runs
    // past the end of the file.
    const Case cases[] = {
        {"shorter than the header", 3, [](auto& b) { b.resize(10); }},
        {"wrong code", 3, [](auto& b) { b[1] = 'q'; }},
        {"unknown version", 3, [](auto& b) { PutS16(b, SpaWriter::kVersionOffset, 4); }},
        {"no frames", 3, [](auto& b) { PutS16(b, SpaWriter::kFrameCountOffset, 0); }},
        {"negative frame count", 3, [](auto& b) { PutS16(b, SpaWriter::kFrameCountOffset, -1); }},
        {"10000 frames", 3, [](auto& b) { PutS16(b, SpaWriter::kFrameCountOffset, 10000); }},
        {"more frames than the file holds", 3, [](auto& b) { PutS16(b, SpaWriter::kFrameCountOffset, 2); }},
        {"frame rate not a number", 3,
         [](auto& b) { PutS32(b, SpaWriter::kFrameRateOffset, std::bit_cast<int32_t>(std::nanf(""))); }},
        {"negative frame rate", 3,
         [](auto& b) { PutS32(b, SpaWriter::kFrameRateOffset, std::bit_cast<int32_t>(-5.0f)); }},
        {"unknown pixel type", 3, [](auto& b) { PutS16(b, kFrame0, 7); }},
        {"frame width 0", 3, [](auto& b) { PutS16(b, kFrame0 + SpaWriter::kFrameWidthOffset, 0); }},
        {"negative frame height", 3, [](auto& b) { PutS16(b, kFrame0 + SpaWriter::kFrameWidthOffset + 2, -5); }},
        {"frame without images", 3, [](auto& b) { PutS16(b, kFrame0 + SpaWriter::kFrameImageCountOffset, 0); }},
        {"more images than the file holds", 3,
         [](auto& b) { PutS16(b, kFrame0 + SpaWriter::kFrameImageCountOffset, 2); }},
        {"no mip levels", 3, [](auto& b) { PutS16(b, kImage0 + SpaWriter::kImageMipLevelsOffset, 0); }},
        {"mip chain longer than the data", 3,
         [](auto& b) { PutS16(b, kImage0 + SpaWriter::kImageMipLevelsOffset, 3); }},
        {"image width 0", 3, [](auto& b) { PutS16(b, kImage0 + 4, 0); }},
        {"image larger than its data", 3, [](auto& b) { PutS16(b, kImage0 + 6, 3); }},
        {"negative data length", 3, [](auto& b) { PutS32(b, kImage0 + SpaWriter::kImageDataLengthOffset, -4); }},
        {"data past the end of the file", 3,
         [](auto& b) { PutS32(b, kImage0 + SpaWriter::kImageDataLengthOffset, 0x7FFFFFFF); }},
        {"version 2 data past the end", 2,
         [](auto& b) { PutS32(b, kFrame0 + SpaWriter::kFrameDataLengthOffset, 65); }},
        {"version 2 data shorter than the image", 2,
         [](auto& b) { PutS32(b, kFrame0 + SpaWriter::kFrameDataLengthOffset, 15); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SpaWriter writer(c.version);
        writer.AddSingleImageFrame(WPixmap::kPixelRGBA, 2, 2, Rgba(2, 2, 1, 2, 3));
        std::vector<uint8_t> bytes = writer.Build();
        // Damage is done to the finished bytes, since the writer itself would produce consistent
        // headers.
        c.damage(bytes);
        ASSERT_TRUE(WriteWholeFile("bad.spa", bytes));

        WImageSPA archive;
        EXPECT_EQ(LoadKept(archive, "bad.spa"), -1);
        // A refused archive keeps no frames, not even those read before the fault was found.
        EXPECT_EQ(archive.GetFrameCount(), 0);
        EXPECT_EQ(archive.GetFramePixmap(0), nullptr);
        EXPECT_EQ(CountOf(ReadLog(), "ERROR!  Bad spa bad.spa"), 1u);
        // The log is closed before it is deleted, because Windows does not remove a file that is
        // open this way. Deleting it lets the next case count its error lines from zero.
        CloseLog();
        std::remove("log.txt");
    }
}

TEST_F(WImageSPAFiles, AMissingArchiveReadsTheFallbackInItsPlaceButStillFails)
{
    WImageSPA archive;
    EXPECT_EQ(LoadKept(archive, "missing"), -1);
    EXPECT_EQ(archive.GetFrameCount(), 0);
    EXPECT_NE(ReadLog().find("ASRT: 'res == SUCCESS'"), std::string::npos);

    // Three frames mark the fallback, so the frame count tells which file was read.
    ASSERT_TRUE(Frames(3, 0, 0).Save("fallback.spa"));
    WImageSPA::SetFallbackName("fallback.spa");
    // The result stays -1 although frames are now present, so a caller cannot take -1 to mean that
    // the archive is empty.
    EXPECT_EQ(LoadKept(archive, "missing"), -1);
    EXPECT_EQ(archive.GetFrameCount(), 3);
    EXPECT_NE(ReadLog().find("ERROR!  Failed to load spa: missing.spa\n"), std::string::npos);
}

TEST_F(WImageSPAFiles, AnimationClockStopsLoopsOrBounces)
{
    // 10 frames a second, 5 frames: 0.5 s. Steps of 0.125 s.
    struct Case
    {
        const char* name;
        int32_t flags;
        std::vector<int> frames;   // frame after each step
        std::vector<int> reached;  // steps (1-based) that report an end
    };
    // Bounce, traced: step 4 reaches 0.5 s, reports the end and stays on frame 4. Steps 5 to 7 run
    // back through 3, 2 and 1, step 8 reaches the start and reports again, and step 9 is at 0.125
    // s, frame 1. Loop wraps to frame 0 at step 4, while stop stays on frame 4 and reports on
    // every further step.
    const Case cases[] = {
        {"stop", 0, {1, 2, 3, 4, 4, 4}, {4, 5, 6}},
        {"loop", WImageSPA::kFlagLoop, {1, 2, 3, 0, 1, 2}, {4}},
        {"bounce", WImageSPA::kFlagBounce, {1, 2, 3, 4, 3, 2, 1, 0, 1}, {4, 8}},
    };
    // 0.125 has an exact binary form, so the summed steps do not drift across a frame border.
    gFrameDeltaSeconds = 0.125f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Frames(5, 10, c.flags).Save("anim.spa"));
        WImageSPA archive;
        ASSERT_EQ(LoadKept(archive, "anim"), 0);
        // Time and direction are held by the caller and passed in by pointer, so the archive keeps
        // no playback position of its own.
        float time = 0;
        bool backwards = false;
        std::vector<int> frames;
        std::vector<int> reached;
        for (size_t step = 1; step <= c.frames.size(); ++step)
        {
            if (archive.Animate(&time, &backwards))
                reached.push_back(static_cast<int>(step));
            // The clock stays within 0 up to but not including 0.5 s. At 0.5 s exactly the frame
            // would be 0.5 * 10 = 5, one past the last.
            EXPECT_GE(time, 0.0f);
            EXPECT_LT(time, 0.5f);
            frames.push_back(archive.FrameAtTime(time));
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(reached, c.reached);
    }
}

TEST_F(WImageSPAFiles, StillArchivesDoNotAnimateAndOutOfRangeTimesGiveFrameZero)
{
    ASSERT_TRUE(Frames(2, 0, WImageSPA::kFlagLoop).Save("still.spa"));
    WImageSPA archive;
    ASSERT_EQ(LoadKept(archive, "still"), 0);
    // With a frame rate of 0 the loop flag has no effect: the time comes back untouched and no end
    // is reported.
    float time = 0.3f;
    bool backwards = false;
    EXPECT_FALSE(archive.Animate(&time, &backwards));
    EXPECT_FLOAT_EQ(time, 0.3f);

    ASSERT_TRUE(Frames(2, 10, 0).Save("moving.spa"));
    // Loading into an archive that already holds frames replaces them.
    ASSERT_EQ(LoadKept(archive, "moving"), 0);
    // At 10 frames a second 0.15 s falls in frame 1, the last one. 0.25 s would be frame 2 and -1
    // s a negative frame, and 1e30 s is beyond the range of an int. Each of these three logs one
    // assertion.
    EXPECT_EQ(archive.FrameAtTime(0.15f), 1);
    EXPECT_EQ(archive.FrameAtTime(0.25f), 0);
    EXPECT_EQ(archive.FrameAtTime(-1.0f), 0);
    EXPECT_EQ(archive.FrameAtTime(1e30f), 0);
    EXPECT_EQ(CountOf(ReadLog(), "ASRT: 'theFrame >= 0 && theFrame < mFrames.size()'"), 3u);
}

namespace
{
// The shared cache uploads its archives: a context is needed.
class WImageSPACache : public WImageSPAFiles
{
protected:
    void SetUp() override
    {
        // Checked before anything is loaded, since uploading needs the context of this window.
        ASSERT_TRUE(mWindow.IsReady());
        // This override hides the base version, so the search directories and the fallback name
        // are reset by an explicit call.
        WImageSPAFiles::SetUp();
        // The three archives hold 1, 2 and 3 frames, which lets a test tell by the frame count
        // which one it was given.
        ASSERT_TRUE(WriteWholeFile("gui/a/button.spa", Frames(1, 0, 0).Build()));
        ASSERT_TRUE(WriteWholeFile("gui/b/button.spa", Frames(2, 0, 0).Build()));
        ASSERT_TRUE(WriteWholeFile("gui/general/fallback.spa", Frames(3, 0, 0).Build()));
    }
    GlTestWindow mWindow;
};
} // namespace

TEST_F(WImageSPACache, SameFileNameInAnyFolderSharesTheFirstArchiveLoaded)
{
    WImageSPA* first = WImageSPA::Acquire("gui/a/button", false);
    ASSERT_NE(first, nullptr);
    // Folder and case differ, but both names lead to the key button.spa, so the cached archive is
    // returned and the file in gui/b is not used.
    WImageSPA* second = WImageSPA::Acquire("gui/b/BUTTON.spa", false);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->GetFrameCount(), 1) << "the one from gui/a";
    EXPECT_EQ(WImageSPA::GetSharedCount(), 1);
    EXPECT_EQ(WImageSPA::GetRefCount(first), 2);
    // A texture id other than -1 shows that the shared archive was uploaded.
    EXPECT_NE(first->GetTextureID(), -1);

    // Release sets the pointer it is given to null, so a copy is needed to ask for the count. The
    // count runs from 2 to 1, up to 2 through AddRef, back to 1, and to 0 with the last release.
    WImageSPA* const kept = first;
    WImageSPA::Release(&first);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(WImageSPA::GetRefCount(kept), 1);
    WImageSPA::AddRef(second);
    WImageSPA::Release(&second);
    EXPECT_EQ(WImageSPA::GetSharedCount(), 1);
    WImageSPA* last = kept;
    WImageSPA::Release(&last);
    EXPECT_EQ(WImageSPA::GetSharedCount(), 0) << "the last release deletes the archive and the cache";
}

TEST_F(WImageSPACache, MissingArchivesFallBackToTheFallbackSharedUnderItsOwnName)
{
    EXPECT_EQ(WImageSPA::Acquire("gui/nothing", true), nullptr) << "no fallback set";

    WImageSPA::SetFallbackName("gui/general/fallback.spa");
    // The second argument decides whether the fallback may stand in; with false a missing archive
    // gives null even though a fallback is set.
    EXPECT_EQ(WImageSPA::Acquire("gui/nothing", false), nullptr);
    WImageSPA* missing = WImageSPA::Acquire("gui/nothing", true);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetFrameCount(), 3);
    WImageSPA* direct = WImageSPA::Acquire("gui/general/fallback.spa", true);
    EXPECT_EQ(direct, missing);
    EXPECT_EQ(WImageSPA::GetSharedCount(), 1);
    EXPECT_EQ(WImageSPA::GetRefCount(missing), 2);
    WImageSPA::Release(&missing);
    WImageSPA::Release(&direct);

    // A fallback that is missing itself ends the search.
    WImageSPA::SetFallbackName("gui/general/gone.spa");
    EXPECT_EQ(WImageSPA::Acquire("gui/nothing", true), nullptr);
    EXPECT_EQ(WImageSPA::GetSharedCount(), 0);
}

TEST_F(WImageSPACache, NamesLongerThanTheCacheFieldAreRefusedForTheFallback)
{
    WImageSPA::SetFallbackName("gui/general/fallback.spa");
    // 58 characters and the extension make 62, the longest key accepted; 59 make 63 and are
    // refused.
    const std::string longest = std::string(58, 'n'); // 62 characters with ".spa"
    const std::string tooLong = std::string(59, 'n');
    ASSERT_TRUE(Frames(1, 0, 0).Save(longest + ".spa"));
    ASSERT_TRUE(Frames(1, 0, 0).Save(tooLong + ".spa"));

    WImageSPA* fits = WImageSPA::Acquire(longest.c_str(), true);
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(fits->GetFrameCount(), 1);
    // The length that counts is that of the key, after the folder has been cut off.
    WImageSPA* refused = WImageSPA::Acquire(("gui/" + tooLong).c_str(), true);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->GetFrameCount(), 3) << "the fallback";
    EXPECT_NE(ReadLog().find("ASRT: 'strlen(justName) < kMaxSpaResourceName-1'"), std::string::npos);
    // A file of this name was saved above, so null here comes from the length and not from a
    // missing file.
    EXPECT_EQ(WImageSPA::Acquire(tooLong.c_str(), false), nullptr);
    WImageSPA::Release(&fits);
    WImageSPA::Release(&refused);
    EXPECT_EQ(WImageSPA::GetSharedCount(), 0);
}

TEST_F(WImageSPACache, ReleasingAnArchiveTheCacheDoesNotHoldIsReported)
{
    // A local archive that did not go through Acquire. Release must not delete it, but it still
    // clears the pointer, and both calls log an assertion.
    WImageSPA own;
    WImageSPA* pointer = &own;
    WImageSPA::Release(&pointer);
    EXPECT_EQ(pointer, nullptr);
    WImageSPA::AddRef(&own);
    EXPECT_EQ(CountOf(ReadLog(), "ASRT: '0'"), 2u);
}
