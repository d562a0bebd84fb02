// The shader renderers' support layer: report lines, path helpers, kit-aware allocation and the
// ground's set-up.

#include "source/graphics/IdvAllocator.h"
#include "source/graphics/IdvReport.h"

#include "source/graphics/CGround.h"
#include "tests/graphics/EffectTestFiles.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/DdsWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

TEST(IdvReportTest, ReportLinesAndLongTexts)
{
    ReportError("%s", "abc");
    ReportWarning("w%d", 1);
    ReportInternalError("i");
    // The leading line break requires the first report to start on a fresh line, and the single
    // string also fixes the order of the three.
    EXPECT_NE(ReadLog().find("\nERROR: abc\nWARNING: w1\nINTERNAL ERROR: i\n"), std::string::npos) << ReadLog();

    const std::string shaderListing(6000, 'x');
    // 4095 characters and the terminator fill a buffer of 4096.
    EXPECT_EQ(FormatString("%s", shaderListing.c_str()).size(), 4095u) << "cut to the buffer, never past it";
    ReportError("%s", shaderListing.c_str());
    EXPECT_NE(ReadLog().find("ERROR: " + std::string(4095, 'x') + "\n"), std::string::npos);
}

TEST(IdvReportTest, PathParts)
{
    const struct
    {
        const char* path;
        const char* stripped;
        const char* folder;
    } cases[] = {
        {"a/b\\c.fx", "c.fx", "a/b\\"},
        {"c.fx", "c.fx", ""},
        {"./terrain/default.fx", "default.fx", "./terrain/"},
        {"folder/", "", "folder/"},
        {"", "", ""},
    };
    // Both slashes count as separators and the folder keeps its last one, so in each case folder
    // and stripped name join up to the original path.
    for (const auto& c : cases)
    {
        EXPECT_EQ(StripDirectory(c.path), c.stripped) << c.path;
        EXPECT_EQ(ExtractDirectory(c.path), c.folder) << c.path;
    }
    // With only the forward slash given, the backslash is an ordinary character of the name.
    EXPECT_EQ(StripDirectory("a/b\\c", "/"), "b\\c") << "only the separators given";
}

namespace
{
int sKitAllocations = 0;
int sKitReleases = 0;

void* KitAllocate(size_t bytes)
{
    ++sKitAllocations;
    // The size is rounded up to a multiple of 16 because aligned_alloc expects a multiple of the
    // alignment: 33 bytes become 48.
    return std::aligned_alloc(alignof(std::max_align_t), (bytes + 15) / 16 * 16);
}

void KitRelease(void* block)
{
    ++sKitReleases;
    std::free(block);
}

class IdvAllocatorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        sKitAllocations = 0;
        sKitReleases = 0;
        // Other code in the process may already hold blocks, so totals are compared with this
        // starting value rather than with zero.
        mStartBytes = IdvBytesInUse();
    }
    void TearDown() override
    {
        // Uninstalled even when a test stopped early, so later tests do not allocate through these
        // counters.
        IdvSetKitAllocator(nullptr);
        EXPECT_EQ(IdvBytesInUse(), mStartBytes);
    }
    int64_t mStartBytes = 0;
};
} // namespace

TEST_F(IdvAllocatorTest, TheKitsAllocatorWhileInstalledAndTheRunningTotal)
{
    uint8_t* heap = IdvAllocArray<uint8_t>(100, "test");
    EXPECT_EQ(IdvArrayCount(heap), 100u);
    EXPECT_EQ(IdvBytesInUse(), mStartBytes + 100);
    EXPECT_EQ(heap[99], 0) << "arrays start zeroed";

    // Static, so the table outlives every block that must find its way back to KitRelease, even
    // after the kit is uninstalled.
    static const IdvKitAllocator kit = {&KitAllocate, &KitRelease};
    IdvSetKitAllocator(&kit);
    double* fromKit = IdvAllocArray<double>(7, "test");
    void* plain = IdvAlloc(33, "test");
    EXPECT_EQ(sKitAllocations, 2);
    EXPECT_EQ(IdvArrayCount(fromKit), 7u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(fromKit) % alignof(std::max_align_t), 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(plain) % alignof(std::max_align_t), 0u);
    // Seven doubles are 56 bytes. The total counts the bytes asked for, with no padding or
    // bookkeeping.
    EXPECT_EQ(IdvBytesInUse(), mStartBytes + 100 + 56 + 33);

    // Each block goes back to the allocator that made it, installed or not.
    IdvSetKitAllocator(nullptr);
    IdvFreeArray(fromKit);
    IdvFree(plain);
    EXPECT_EQ(sKitReleases, 2);
    IdvSetKitAllocator(&kit);
    IdvFreeArray(heap);
    // The heap block was made before the kit was installed, so freeing it now must leave the kit's
    // release count at two.
    EXPECT_EQ(sKitReleases, 2);
    // Freeing null is allowed and, as TearDown checks, leaves the total unchanged.
    IdvFree(nullptr);
}

TEST_F(IdvAllocatorTest, AFailedAllocationThrows)
{
    // Eight bytes for each of SIZE_MAX / 4 elements is about twice what size_t can hold, so the
    // byte count itself overflows.
    EXPECT_THROW(IdvAllocArray<uint64_t>(SIZE_MAX / 4, "test"), std::bad_alloc);
    // A kit allocator that returns null must also end in bad_alloc, not in a null pointer for the
    // caller. TearDown then confirms that failed requests were not counted.
    static const IdvKitAllocator failing = {[](size_t) -> void* { return nullptr; }, &KitRelease};
    IdvSetKitAllocator(&failing);
    EXPECT_THROW(IdvAlloc(8, "test"), std::bad_alloc);
}

TEST(CGroundTest, TheStripJoinsItsRowsThroughDegenerateTriangles)
{
    const std::vector<uint32_t> indices = CGround::BuildIndices();
    // A grid of 10 by 10 vertices has nine strips of 20 indices, and the eight joins between them
    // add two each: 196.
    ASSERT_EQ(indices.size(), 9u * 20u + 8u * 2u);
    // The strip alternates between a row and the one below it, whose indexes are 10 higher.
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.begin() + 4), (std::vector<uint32_t>{0, 10, 1, 11}));
    // End of row 0 (9, 19), then 19 and 10 repeated, then row 1 from 10.
    EXPECT_EQ(std::vector<uint32_t>(indices.begin() + 18, indices.begin() + 25),
              (std::vector<uint32_t>{9, 19, 19, 10, 10, 20, 11}));
    EXPECT_EQ(indices.back(), 99u);
}

namespace
{
class CGroundGlTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!mWindow.IsReady())
            GTEST_SKIP() << "no OpenGL window";
        // The technique exists only when the loader defines USE_FOG.
        ASSERT_TRUE(WriteWholeFile("trees/ground.fx",
                                   "parameter mat4 g_mModelViewProj;\nparameter vec4 g_vGroundColor;\n"
                                   "parameter sampler2D samGroundMap;\nparameter vec4 g_vFogColor;\n"
                                   "parameter vec4 g_vFogParams;\n#ifdef USE_FOG\ntechnique Ground { pass { } }\n"
                                   "#endif\n"));
    }
    void TearDown() override { ExpectNoEffectLeft(); }

    GlTestWindow mWindow{16, 16};
};
} // namespace

TEST_F(CGroundGlTest, FogMacroOnlyWithBothFogValues)
{
    // A real texture file, so that the fog values are the only thing that differs between the
    // cases.
    ASSERT_TRUE(WriteWholeFile("trees/Ground.dds", DdsWriter::Build(DdsWriter::Format::DXT1,
                                                                    std::vector<uint8_t>(16 * 16 * 4, 200), 16, 16)));
    const float colour[3] = {0.5f, 0.6f, 0.7f};
    const struct
    {
        float start;
        float end;
        bool fog;
    } cases[] = {{100, 200, true}, {-1, 200, false}, {100, -1, false}};
    for (const auto& c : cases)
    {
        // Made anew for each case and destroyed within the loop, before TearDown counts the live
        // effects.
        CGround ground;
        EXPECT_TRUE(ground.Init("trees/", "trees/ground.fx", c.start, c.end, colour));
        // Init succeeds with or without fog, so a valid technique is the sign that USE_FOG was
        // defined. A start or end of -1 alone is enough to leave it out.
        EXPECT_EQ(ground.GetTechnique().IsValid(), c.fog) << c.start << ", " << c.end;
        EXPECT_TRUE(ground.HasVertices());
        EXPECT_EQ(ground.GetTexture().GetName(), "trees/Ground.dds");
        EXPECT_EQ(ground.GetBuffer().GetVertexSize(), 24);
        // The same 196 indices that BuildIndices returns.
        EXPECT_EQ(ground.GetBuffer().GetIndexCount(), 196);
    }
}

TEST_F(CGroundGlTest, AMissingTextureOrEffectIsReported)
{
    CGround ground;
    // Neither file exists. The texture costs a warning and leaves the name "white", while the
    // effect is logged as an error.
    EXPECT_FALSE(ground.Init("nowhere/", "nowhere/ground.fx", -1, -1, nullptr));
    EXPECT_EQ(ground.GetTexture().GetName(), "white");
    const std::string log = ReadLog();
    EXPECT_NE(log.find("WARNING: Failed to load texture [nowhere/Ground.dds]\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\nERROR: Failed to load FX file [nowhere/ground.fx]: Shader file [nowhere/ground.fx] does "
                       "not exist\n"),
              std::string::npos)
        << log;
}
