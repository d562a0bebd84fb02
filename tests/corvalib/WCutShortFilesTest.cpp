// Image, mesh and font files cut short at every length, and meshes and image archives with one
// field overwritten: each is refused whole with a log line, or read, drawn and decoded without
// leaving its data. Each file lies in a buffer of exactly its size, so a read past it shows under
// the address sanitizer.

#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WMaterialList.h"
#include "corvalib/Graphics/WMesh.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WWmeFile.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WMemInit.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/FontFileWriter.h"
#include "tools/writers/SpaWriter.h"
#include "tools/writers/WmeWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kSkinned = 0x0001 | 0x8000 | 0x4000 | 0x0800 | 0x0008;

// A mesh using every chunk the reader knows: two materials (one with layers), skinned vertices,
// indices, two groups (bones, group bounds, an ignored chunk) and an unknown main chunk.
std::vector<uint8_t> FullMesh()
{
    WmeWriter writer;
    const float bounds[10] = {0, 0, 0, 3, -1, -1, -1, 1, 1, 1};
    writer.SetBounds(bounds);
    writer.AddMainChunk({99, {1, 2, 3, 4}});
    WmeWriter::Material plain;
    writer.AddMaterial(plain);
    WmeWriter::Material layered;
    layered.layers = {{"stone", 0x0004}, {"moss", 0}};
    writer.AddMaterial(layered);
    std::vector<WmeWriter::Vertex> vertices(6);
    for (int v = 0; v < 6; ++v)
    {
        // Vertices 0 to 2 name bone 0 and 3 to 5 name bone 1, so each triangle hangs on one bone.
        vertices[static_cast<size_t>(v)].position[0] = static_cast<float>(v);
        vertices[static_cast<size_t>(v)].bones[0] = static_cast<uint8_t>(v < 3 ? 0 : 1);
    }
    writer.SetVertices(kSkinned, vertices);
    writer.SetIndices({0, 1, 2, 3, 4, 5});
    WmeWriter::Group first;
    first.name = "Body";
    first.parts = {{0, 0, 2, 0, 1}};
    first.bones = {"a", "b"};
    first.hasBounds = true;
    first.extraChunks.push_back({10, {7, 7, 7, 7}});
    writer.AddGroup(first);
    WmeWriter::Group second;
    second.name = "Cape";
    // Material 1, vertices 3 to 5, one triangle from index 3. This reaches the last material, the
    // last vertex and, with 3 + 3 = 6, the end of the index table, so raising one of these fields
    // leaves a table.
    second.parts = {{1, 3, 5, 3, 1}};
    writer.AddGroup(second);
    return writer.Build();
}

// What a read mesh must keep for the drawing code: every part's material, vertices and
// indices inside the tables, the vertex store as long as its vertices.
void ExpectRangesInside(const WWmeFile& file, const std::string& what)
{
    // A negative count would become a huge size_t in the product below. ASSERT leaves only this
    // helper, so the calling test goes on.
    ASSERT_GE(file.mVertexCount, 0) << what;
    // The store is counted in units of 4 bytes, the vertex size in bytes. The store may be longer
    // than its vertices need, but not shorter.
    EXPECT_GE(file.mVertexStore.size() * 4,
              static_cast<size_t>(file.mVertexCount) * static_cast<size_t>(file.mVertexDesc.mVertexSize))
        << what;
    for (const WWmeMaterialRecord& material : file.mMaterials)
        EXPECT_TRUE(material.layerCount >= 0 && material.layerCount <= 4) << what;
    for (const WWmeFile::Group& group : file.mGroups)
    {
        EXPECT_LE(group.boneNames.size(), static_cast<size_t>(WWmeFile::kMaxBones)) << what;
        for (const WMeshPart& part : group.parts)
        {
            EXPECT_LT(part.materialIndex, file.mMaterials.size()) << what;
            EXPECT_LE(part.firstVertex, part.lastVertex) << what;
            EXPECT_LT(static_cast<int>(part.lastVertex), file.mVertexCount) << what;
            const size_t end = size_t{part.firstIndex} + 3u * part.triangleCount;
            // This has to hold before the loop below reads the index table, hence ASSERT rather
            // than EXPECT.
            ASSERT_LE(end, file.mIndices.size()) << what;
            // An index must lie in its part's own vertex range. As that range ends below the
            // vertex count, no index can then point past the vertices.
            for (size_t i = part.firstIndex; i < end; ++i)
                EXPECT_TRUE(file.mIndices[i] >= part.firstVertex && file.mIndices[i] <= part.lastVertex) << what;
        }
    }
}

// Two frames: RGBA (version 3: two images, the second with two levels) and DXT1 (version 3:
// two levels).
std::vector<uint8_t> TwoFrameArchive(int16_t version)
{
    SpaWriter writer(version);
    writer.SetFrameRate(5.0f);
    // Version 2 frames are their one image.
    const int first = writer.AddFrame(WPixmap::kPixelRGBA, static_cast<int16_t>(version == 3 ? 4 : 2), 2);
    SpaWriter::Image left;
    left.width = 2;
    left.height = 2;
    left.pixels.assign(2 * 2 * 4, 0x40);
    writer.AddImage(first, left);
    if (version == 3)
    {
        // The copy keeps the 2 x 2 size; x = 2 sets it beside the left image, so that the pair
        // fills the 4 wide frame.
        SpaWriter::Image right = left;
        right.x = 2;
        right.mipLevels = 2;
        // Two levels of four-byte pixels: 2 x 2 x 4 = 16 bytes, then 1 x 1 x 4 = 4 bytes.
        right.pixels.assign(2 * 2 * 4 + 4, 0x80);
        writer.AddImage(first, right);
    }
    // One 4 x 4 block of DXT1, then a level of 2 x 2 (one more block) in version 3.
    const int second = writer.AddFrame(WPixmap::kPixelDXT1, 4, 4);
    SpaWriter::Image block;
    block.width = 4;
    block.height = 4;
    block.mipLevels = static_cast<int16_t>(version == 3 ? 2 : 1);
    // A DXT1 block takes 8 bytes, and a level smaller than 4 x 4 still takes a whole block: 8 + 8
    // = 16 for two levels, 8 for one.
    block.pixels.assign(version == 3 ? 16 : 8, 0x11);
    writer.AddImage(second, block);
    return writer.Build();
}

class CutShortFiles : public testing::Test
{
protected:
    // Files are read from the test's folder first; the search list and current path go back after.
    void SetUp() override
    {
        WFile::PushSearchDir("", false);
        WFile::SetCurrentPath("", &mSavedPath);
        // The name is copied before it is cleared. If there was none, the saved string stays empty
        // and TearDown sets no name.
        mSavedFallback = WImageSPA::GetFallbackName() ? WImageSPA::GetFallbackName() : "";
        WImageSPA::ClearFallbackName();
        // Fixed to false so that the results do not depend on what the render state held before.
        // The image overwrite test sets it again for each of its cases.
        mSavedS3TC = gRenderState->mS3TC;
        gRenderState->mS3TC = false;
    }
    void TearDown() override
    {
        // This puts back the shared state that SetUp changed, in reverse order, so that later
        // tests find it as it was.
        gRenderState->mS3TC = mSavedS3TC;
        if (!mSavedFallback.empty())
            WImageSPA::SetFallbackName(mSavedFallback.c_str());
        WFile::SetCurrentPath(mSavedPath.c_str());
        WFile::PopSearchDir();
    }

    bool mSavedS3TC = false;
    std::string mSavedPath;
    std::string mSavedFallback;
};
} // namespace

TEST_F(CutShortFiles, AMeshCutAnywhereIsRefusedWholeWithALogLine)
{
    const std::vector<uint8_t> good = FullMesh();
    {
        // The uncut mesh has to be accepted first, or the refusals below would prove nothing.
        // Copying it gives a buffer made for its size, while the writer's vector may have spare
        // capacity that would hide an overrun.
        const std::vector<uint8_t> exact(good);
        WWmeFile file;
        ASSERT_TRUE(file.Read(exact.data(), static_cast<int64_t>(exact.size()), "whole", 1.0f));
        ASSERT_EQ(file.mGroups.size(), 2u);
        EXPECT_EQ(file.mGroups[0].boneNames.size(), 2u);
        EXPECT_EQ(file.mMaterials.size(), 2u);
    }
    // The log may already hold such lines from earlier work, so the counts at the end are
    // differences from this point.
    const std::string logBefore = ReadLog();
    for (size_t length = 0; length < good.size(); ++length)
    {
        const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<ptrdiff_t>(length));
        WWmeFile file;
        // Length 0 is passed as a null pointer, which must be refused like the other cuts.
        EXPECT_FALSE(file.Read(cut.empty() ? nullptr : cut.data(), static_cast<int64_t>(length), "cut", 1.0f))
            << length;
        // In a late cut much of the mesh lies whole before the end, so empty tables show that
        // nothing half read is left behind.
        EXPECT_TRUE(file.mGroups.empty()) << length;
        EXPECT_TRUE(file.mMaterials.empty()) << length;
        EXPECT_EQ(file.mVertexCount, 0) << length;
        EXPECT_TRUE(file.mIndices.empty()) << length;
    }
    // One line each: too short to be a mesh, or its main chunk passing the end.
    const std::string log = ReadLog();
    // Lengths 0 to size - 1 make good.size() refusals. Both kinds of line are added up, because
    // which one is written depends on where the cut falls.
    EXPECT_EQ(CountOf(log, "isWMEFile") - CountOf(logBefore, "isWMEFile") + CountOf(log, "WME cut: ") -
                  CountOf(logBefore, "WME cut: "),
              good.size());
}

TEST_F(CutShortFiles, AMeshWithAnyWordOverwrittenIsRefusedOrKeepsItsRangesInside)
{
    // Accepted meshes are drawn below, which needs a window with a working GL context.
    GlTestWindow window(32, 32);
    ASSERT_TRUE(window.IsReady());
    const int savedMaterials = gMaterialList.GetCount();
    const std::vector<uint8_t> good = FullMesh();
    // Every field is 4-byte aligned or a pair of 16-bit ones: the values reach either half.
    const uint32_t values[] = {0,          1,          8,          0xFF,       0xFFFF,
                               0x10000,    0xFFFF0000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
                               static_cast<uint32_t>(good.size())};
    int accepted = 0;
    for (size_t at = 0; at + 4 <= good.size(); at += 4)
    {
        // As pairs of 16-bit fields, 0x10000 puts 1 in one half and 0 in the other, and 0xFFFF0000
        // does the same with 0xFFFF. The file's own size tries a count or offset that lies exactly
        // at the end.
        for (const uint32_t value : values)
        {
            // A fresh copy for each value keeps the damage to a single word.
            std::vector<uint8_t> bytes(good);
            std::memcpy(bytes.data() + at, &value, 4);
            const std::string what = "word at " + std::to_string(at) + " = " + std::to_string(value);
            WWmeFile file;
            // Either answer is acceptable for a damaged mesh: a refusal must leave the tables
            // empty, an acceptance must keep the ranges inside them.
            if (!file.Read(bytes.data(), static_cast<int64_t>(bytes.size()), "damaged", 1.0f))
            {
                EXPECT_TRUE(file.mGroups.empty()) << what;
                EXPECT_EQ(file.mVertexCount, 0) << what;
                continue;
            }
            ++accepted;
            ExpectRangesInside(file, what);
            // What the reader took, a mesh builds and draws without leaving its tables.
            WMesh mesh;
            // The mesh reads the same bytes again for itself and must come to the same verdict,
            // with 0 for success and as many groups as the reader found.
            EXPECT_EQ(mesh.LoadFromData(bytes.data(), static_cast<int64_t>(bytes.size()), "damaged.wme", 1.0f), 0)
                << what;
            EXPECT_EQ(mesh.GetGroupCount(), static_cast<int>(file.mGroups.size())) << what;
            // Nothing is compared after drawing; the call is there so that an access outside the
            // tables shows up while it runs.
            mesh.Render();
        }
    }
    EXPECT_GT(accepted, 0); // names, positions and colours may hold anything
    // Loading the meshes may add to the shared material list, so it is cut back to the count taken
    // at the start.
    gMaterialList.TruncateForTest(savedMaterials);
}

TEST_F(CutShortFiles, AnImageArchiveCutAnywhereIsRefusedWholeWithALogLine)
{
    struct Case
    {
        const char* name;
        int16_t version;
    };
    const Case cases[] = {{"version 3", 3}, {"version 2", 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> good = TwoFrameArchive(c.version);
        ASSERT_TRUE(WriteWholeFile("whole.spa", good));
        {
            // The uncut archive must load, or the refusals below could come from something other
            // than the cut.
            WImageSPA whole;
            ASSERT_EQ(whole.Load("whole.spa", true, false), 0) << ReadLog();
            ASSERT_EQ(whole.GetFrameCount(), 2);
            EXPECT_EQ(whole.GetImageCount(0), c.version == 3 ? 2 : 1);
        }
        // The log still holds the lines of the version 3 round when version 2 runs, so each round
        // starts from its own count.
        const size_t before = CountOf(ReadLog(), "ERROR!  Bad spa cut.spa");
        // The empty file is left out, so lengths 1 to size - 1 give good.size() - 1 refusals and
        // the same number of log lines.
        for (size_t length = 1; length < good.size(); ++length)
        {
            ASSERT_TRUE(WriteWholeFile(
                "cut.spa", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<ptrdiff_t>(length))));
            WImageSPA archive;
            EXPECT_EQ(archive.Load("cut.spa", true, false), -1) << length;
            EXPECT_EQ(archive.GetFrameCount(), 0) << length;
        }
        EXPECT_EQ(CountOf(ReadLog(), "ERROR!  Bad spa cut.spa"), before + good.size() - 1);
    }
}

TEST_F(CutShortFiles, AFontDescriptorCutAnywhereIsRefusedWithALogLine)
{
    struct Case
    {
        const char* name;
        uint32_t version;
        size_t header;
    };
    const Case cases[] = {{"version 6", 6, sizeof(WFont2dHeader)}, {"version 5", 5, sizeof(WFont2dHeaderOld)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FontFileWriter writer(kFontPixelRGBA, 32, 32);
        writer.SetVersion(c.version);
        for (const uint16_t code : {uint16_t{'a'}, uint16_t{'b'}, uint16_t{'c'}})
            ASSERT_TRUE(writer.AddGlyph({code, 2, 2, std::vector<uint8_t>(2 * 2 * 4, 0xFF)}));
        writer.Pack();
        const std::vector<uint8_t> good = writer.BuildDescriptor(kFontPageShared);
        // After the header each of the three glyphs adds a 2-byte code and one table entry. With
        // nothing else in the file, each cut takes away part of the header, the codes or the
        // table.
        ASSERT_EQ(good.size(), c.header + 3 * (2 + kFontGlyphTableEntrySize));

        WFont2dHeader header{};
        uint32_t codeOffset = 0;
        {
            const std::vector<uint8_t> exact(good);
            ASSERT_TRUE(WFont2d::ReadDescriptorHeader("whole", exact.data(), static_cast<int32_t>(exact.size()),
                                                      &header, &codeOffset));
            EXPECT_EQ(header.mNumChars, 3u);
            // The codes begin right after the header, so the offset tells which of the two header
            // layouts was read.
            EXPECT_EQ(codeOffset, c.header);
        }
        // Version and length become part of the font name, as in v6cut12, so that each refusal can
        // be found by its own log line.
        const std::string prefix = std::string("v") + std::to_string(c.version) + "cut";
        for (size_t length = 0; length < good.size(); ++length)
        {
            const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<ptrdiff_t>(length));
            const std::string name = prefix + std::to_string(length);
            EXPECT_FALSE(WFont2d::ReadDescriptorHeader(name.c_str(), cut.empty() ? nullptr : cut.data(),
                                                       static_cast<int32_t>(length), &header, &codeOffset))
                << length;
        }
        const std::string log = ReadLog();
        // The closing quote in the search text matters: without it v6cut1 would also match
        // v6cut10.
        for (size_t length = 0; length < good.size(); ++length)
            EXPECT_EQ(CountOf(log, "Font '" + prefix + std::to_string(length) + "'"), 1u) << length;
    }
}

TEST_F(CutShortFiles, AnImageArchiveWithAnyFieldOverwrittenIsRefusedOrReadsAndUploadsInsideItsData)
{
    GlTestWindow window(32, 32);
    ASSERT_TRUE(window.IsReady());
    const uint16_t values[] = {0, 1, 2, 3, 6, 7, 0x7FFF, 0x8000, 0xFFFF};
    // Block data decoded on loading, or kept as blocks and decoded when the pixels are asked for.
    for (const auto& [version, s3tc] : {std::pair{int16_t{3}, false}, std::pair{int16_t{2}, false},
                                        std::pair{int16_t{3}, true}})
    {
        // Set before loading, since the flag decides whether block data is decoded then or kept.
        // TearDown restores the value from before the test.
        gRenderState->mS3TC = s3tc;
        const std::vector<uint8_t> good = TwoFrameArchive(version);
        int accepted = 0;
        // The step is 2 because the values are 16 bits wide; a 32-bit field is therefore damaged
        // one half at a time.
        for (size_t at = 0; at + 2 <= good.size(); at += 2)
        {
            for (const uint16_t value : values)
            {
                std::vector<uint8_t> bytes(good);
                std::memcpy(bytes.data() + at, &value, 2);
                ASSERT_TRUE(WriteWholeFile("damaged.spa", bytes));
                const std::string what = "version " + std::to_string(version) + (s3tc ? " blocks" : "") + ", at " +
                                         std::to_string(at) + " = " + std::to_string(value);
                WImageSPA archive;
                // A refused archive must report no frames, even when the damage lies in the second
                // frame and the first is whole.
                if (archive.Load("damaged.spa", true, true) != 0)
                {
                    EXPECT_EQ(archive.GetFrameCount(), 0) << what;
                    continue;
                }
                ++accepted;
                for (int f = 0; f < archive.GetFrameCount(); ++f)
                {
                    WPixmap* pixmap = archive.GetFramePixmap(f);
                    ASSERT_NE(pixmap, nullptr) << what;
                    // Starts as null so that the check below shows the call has filled it in. The
                    // buffer belongs to the caller, who gives it back with TrackedFree.
                    uint8_t* pixels = nullptr;
                    pixmap->GetPixels(WPixmap::BITMAP_FORMAT_RGB32, &pixels);
                    EXPECT_NE(pixels, nullptr) << what;
                    TrackedFree(pixels);
                }
            }
        }
        // If no damaged archive were accepted, the pixel checks above would never have run and the
        // test would pass without showing anything.
        EXPECT_GT(accepted, 0) << version;
    }
}
