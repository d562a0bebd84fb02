// Meshes (.wme): vertex formats, chunk reading and checks, materials, skinning and binding.

#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WMaglob.h"
#include "corvalib/Graphics/WMaterialList.h"
#include "corvalib/Graphics/WMesh.h"
#include "corvalib/Graphics/WWmeFile.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/corvalib/FakeMixer.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/BlockArchiveWriter.h"
#include "tools/writers/GlbWriter.h"
#include "tools/writers/WmeWriter.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The skinned table row below shows how this packs: 12 bytes of position, 12 of weights, 4 of bone
// indices, 12 of normal and 8 of texture coordinates, 48 in all. Only three weights are stored;
// the fourth is what the others leave of 1.
constexpr uint32_t kSkinFormat = 0x0001 | 0x8000 | 0x4000 | 0x0800 | 0x0008;

// Two bones; vertices 0-2 follow bone "a" (index 0), 3-5 follow bone "b" (index 1); one group
// of two parts, one per triangle.
WmeWriter SkinnedWriter(uint32_t format = kSkinFormat)
{
    WmeWriter writer;
    writer.AddMaterial(WmeWriter::Material());
    std::vector<WmeWriter::Vertex> vertices(6);
    for (int v = 0; v < 6; ++v)
    {
        vertices[static_cast<size_t>(v)].position[0] = static_cast<float>(v);
        // This is a place in the group's own bone list, not in a skeleton. The mesh finds the
        // skeleton's bone by the name at that place.
        vertices[static_cast<size_t>(v)].bones[0] = v < 3 ? 0 : 1;
    }
    writer.SetVertices(format, vertices);
    // Indices count from the start of the mesh's vertices, not from the part's first one, so the
    // second triangle is 3, 4, 5.
    writer.SetIndices({0, 1, 2, 3, 4, 5});
    WmeWriter::Group group;
    group.name = "Tube";
    // Each part gives its material, first vertex, last vertex (inclusive), first index and
    // triangle count. The second one therefore draws one triangle from index 3 on, using vertices
    // 3 to 5 only.
    group.parts = {{0, 0, 2, 0, 1}, {0, 3, 5, 3, 1}};
    group.bones = {"a", "b"};
    writer.AddGroup(group);
    return writer;
}

// Reads the x that skinning left for one vertex, stepping by the skinned layout's own size. The
// position is at offset 0 in that layout, so x is the first float. Call it only after Skin() on a
// mesh that has bones.
float SkinnedX(const WMesh& mesh, int vertex)
{
    const WMeshData& data = mesh.GetData();
    float x = 0.0f;
    std::memcpy(&x, data.mSkinnedVerts + vertex * data.mSkinnedVertDesc.mVertexSize, sizeof(x));
    return x;
}

// Puts back the globals these tests change: the material list's length, the frame time and the
// shadow light. Meshes are locals of the test bodies, so they are destroyed before TearDown
// shortens the list their materials were added to.
class WMeshTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWindow.IsReady());
        mSavedMaterials = gMaterialList.GetCount();
        mSavedDelta = gFrameDeltaSeconds;
        std::memcpy(mSavedLight, gShadowLightDir, sizeof(mSavedLight));
    }
    void TearDown() override
    {
        gMaterialList.TruncateForTest(mSavedMaterials);
        gFrameDeltaSeconds = mSavedDelta;
        std::memcpy(gShadowLightDir, mSavedLight, sizeof(mSavedLight));
    }

    // Builds the file in memory and loads it. The check is an EXPECT because ASSERT cannot be used
    // in a function that returns a value, so a mesh that failed to load is still handed back. The
    // bytes are freed on return, so the mesh must not depend on them afterwards.
    std::unique_ptr<WMesh> Load(const WmeWriter& writer, float scale = 1.0f)
    {
        const std::vector<uint8_t> bytes = writer.Build();
        auto mesh = std::make_unique<WMesh>();
        EXPECT_EQ(mesh->LoadFromData(bytes.data(), static_cast<int64_t>(bytes.size()), "mesh.wme", scale), 0);
        return mesh;
    }

    // Being a member, the window outlives the meshes in the test bodies, so their display lists
    // are deleted while there is still a GL context.
    GlTestWindow mWindow{64, 64};
    int mSavedMaterials = 0;
    float mSavedDelta = 0.0f;
    float mSavedLight[3] = {};
};
} // namespace

TEST(WWmeFile, VertexFormatsPackComponentsInFileOrder)
{
    struct Case
    {
        const char* name;
        uint32_t flags;
        int position, weights, bones, normal, uv0, uv1, size;
    };
    // An offset of -1 means the format lacks that component. In the last row the second texture
    // set has three floats, so it adds 12 bytes to the size but leaves the two-float offset at -1.
    const Case cases[] = {
        {"position normal uv", 0x0001 | 0x0800 | 0x0008, 0, -1, -1, 12, 24, -1, 32},
        {"skinned", kSkinFormat, 0, 12, 24, 28, 40, -1, 48},
        {"two uv sets", 0x0001 | 0x0008 | 0x0010, 0, -1, -1, -1, 12, 20, 28},
        {"3-float set 1, colour, tangent", 0x0001 | 0x0004 | 0x0100 | 0x1000, 0, -1, -1, -1, -1, -1, 12 + 4 + 12 + 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WVertexDesc desc = WWmeFile::BuildVertexDesc(c.flags);
        EXPECT_EQ(desc.mPositionOffset, c.position);
        EXPECT_EQ(desc.mWeightOffset, c.weights);
        EXPECT_EQ(desc.mBoneIndexOffset, c.bones);
        EXPECT_EQ(desc.mNormalOffset, c.normal);
        EXPECT_EQ(desc.mTexCoord2Offset[0], c.uv0);
        EXPECT_EQ(desc.mTexCoord2Offset[1], c.uv1);
        EXPECT_EQ(desc.mVertexSize, c.size);
        // The writer has to pack a vertex to the same size the reader works out, or every test
        // that loads a written mesh would read its fields from the wrong places.
        EXPECT_EQ(static_cast<int>(WmeWriter::PackVertices(c.flags, {WmeWriter::Vertex()}).size()), c.size);
    }
}

TEST(WWmeFile, BoneMatricesBlendByHowManyWeightsTakePart)
{
    // Bone b translates x by 10^b.
    float matrices[4][16];
    const float* bones[4];
    for (int b = 0; b < 4; ++b)
    {
        // Rows of four with the translation in the fourth column. The 9s in the last row must not
        // reach the result, which has to end in 0, 0, 0, 1 whatever the bones hold there. Powers
        // of ten keep each bone's share apart in the sum.
        const float m[16] = {1, 0, 0, std::pow(10.0f, static_cast<float>(b)), 0, 1, 0, 0, 0, 0, 1, 0, 9, 9, 9, 9};
        std::memcpy(matrices[b], m, sizeof(m));
        bones[b] = matrices[b];
    }
    struct Case
    {
        float w0, w1, w2;
        float x;
        float scale;  // of the rotation part
    };
    // The third row traced: 0.2 * 1 + 0.2 * 10 + 0.2 * 100 + 0.4 * 1000 = 422.2, so a bone left
    // out or given another's weight shows at once. The rotation part stays at 1 because the
    // weights add up to 1.
    const Case cases[] = {
        {1.0f, 0.0f, 0.0f, 1.0f, 1.0f},                           // bone 0 copied
        {0.5f, 0.5f, 0.0f, 0.5f + 5.0f, 1.0f},                    // two
        {0.2f, 0.2f, 0.2f, 0.2f + 2.0f + 20.0f + 400.0f, 1.0f},   // four, w3 = 0.4
        {0.25f, 0.25f, 0.5f, 0.25f + 2.5f + 50.0f, 1.0f},         // w3 = 0: three
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.w2);
        const float weights[4] = {c.w0, c.w1, c.w2, 1.0f - c.w0 - c.w1 - c.w2};
        float out[16];
        WMesh::BlendBoneMatrices(bones, weights, out);
        EXPECT_NEAR(out[3], c.x, 1e-3f);
        EXPECT_NEAR(out[0], c.scale, 1e-5f);
        EXPECT_EQ(out[12], 0.0f);
        EXPECT_EQ(out[15], 1.0f);
    }
}

TEST(WWmeFile, MalformedFilesAreRefused)
{
    const std::vector<uint8_t> good = SkinnedWriter().Build();
    WWmeFile file;
    // The same object is used for every bad file below. After this read it holds a group and six
    // vertices, so the first refusal also shows that a failed read clears what was there before.
    ASSERT_TRUE(file.Read(good.data(), static_cast<int64_t>(good.size()), "good", 1.0f));

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size()) - 7)});
    std::vector<uint8_t> badMagic = good;
    badMagic[0] = 'X';
    cases.push_back({"not WME", badMagic});
    std::vector<uint8_t> badMain = good;
    badMain[WmeWriter::kMainChunkOffset] = 2;
    cases.push_back({"main chunk code 2", badMain});
    // Each variant starts from a fresh good writer and changes one thing, so a refusal can only
    // come from that change.
    const auto variant = [&](const char* name, auto change) {
        WmeWriter writer = SkinnedWriter();
        change(writer);
        cases.push_back({name, writer.Build()});
    };
    // Index 4 is a real vertex of the mesh, but the first part covers only 0 to 2; the check is
    // against the part's range, not the whole table.
    variant("index outside its part", [](WmeWriter& w) { w.SetIndices({0, 1, 4, 3, 4, 5}); });
    // Three indices are enough for the first part, but the second starts at index 3.
    variant("too few indices", [](WmeWriter& w) { w.SetIndices({0, 1, 2}); });
    // The count says 60 vertices while the data holds six: 288 bytes where 2880 are claimed.
    variant("vertex count lies", [](WmeWriter& w) {
        w.SetVertices(kSkinFormat, 60, WmeWriter::PackVertices(kSkinFormat, std::vector<WmeWriter::Vertex>(6)));
    });
    variant("no positions", [](WmeWriter& w) { w.SetVertices(0x0800, std::vector<WmeWriter::Vertex>(6)); });
    variant("five layers", [](WmeWriter& w) {
        WmeWriter::Material material;
        material.layerCount = 5;
        w.AddMaterial(material);
    });
    variant("part past the vertices", [](WmeWriter& w) {
        WmeWriter::Group group;
        group.name = "bad";
        // The last vertex is inclusive and the mesh has vertices 0 to 5, so 6 is the first value
        // that is too large.
        group.parts = {{0, 0, 6, 0, 1}};
        w.AddGroup(group);
    });
    variant("part material past the table", [](WmeWriter& w) {
        WmeWriter::Group group;
        group.name = "bad";
        // The only material is number 0.
        group.parts = {{1, 0, 2, 0, 1}};
        w.AddGroup(group);
    });
    variant("bone count lies", [](WmeWriter& w) {
        WmeWriter::Group group;
        group.name = "bad";
        std::vector<uint8_t> bones(4 + 32, 0);
        // The chunk announces three bones, but only 32 bytes follow the count.
        const int32_t count = 3;
        std::memcpy(bones.data(), &count, 4);
        group.extraChunks.push_back({9, bones});
        w.AddGroup(group);
    });
    std::vector<uint8_t> sizeLies = good;
    // Still positive as a signed 32-bit number, but adding 16 or more to it passes the signed
    // maximum. An end computed in 32 bits could turn negative and seem to lie inside the file.
    const uint32_t huge = 0x7FFFFFF0;
    std::memcpy(sizeLies.data() + WmeWriter::kMainChunkOffset + 4, &huge, 4);
    cases.push_back({"main chunk past the file", sizeLies});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(file.Read(c.bytes.data(), static_cast<int64_t>(c.bytes.size()), c.name, 1.0f));
        EXPECT_TRUE(file.mGroups.empty());
        EXPECT_EQ(file.mVertexCount, 0);
    }
}

TEST_F(WMeshTest, EmptyMainChunkAndUnknownChunksLoad)
{
    WmeWriter empty;
    empty.SetBare(true);
    const std::vector<uint8_t> bytes = empty.Build();
    ASSERT_EQ(bytes.size(), 44u);  // main chunk of size 8
    WMesh bare;
    EXPECT_EQ(bare.LoadFromData(bytes.data(), static_cast<int64_t>(bytes.size()), "bare.wme", 1.0f), 0);
    EXPECT_EQ(bare.GetGroupCount(), 0);
    // Drawing a mesh without groups must be harmless, and the log must show no failed assertion.
    bare.Render();
    EXPECT_EQ(ReadLog().find("ASRT"), std::string::npos);

    // A code-8 chunk is skipped by its size; what follows still loads.
    WmeWriter writer = SkinnedWriter();
    // Thirteen bytes is not a multiple of four, so a reader that rounded chunk sizes up would lose
    // its place here.
    writer.AddMainChunk({8, std::vector<uint8_t>(13, 0xAB)});
    auto mesh = Load(writer);
    EXPECT_EQ(mesh->GetGroupCount(), 1);
    EXPECT_EQ(mesh->GetGroupPartCount(0), 2);
    EXPECT_EQ(mesh->GetTriangleCount(), 2);
}

TEST_F(WMeshTest, ScrollOffsetKeepsFractionsAndLookUpsIgnoreCase)
{
    auto mesh = Load(SkinnedWriter());
    mesh->SetMaterialScrollOffset(0, -2.25f, 3.5f);
    float u = 0.0f;
    float v = 0.0f;
    mesh->GetMaterialScrollOffset(0, &u, &v);
    // The whole part and the sign are both dropped: -2.25 gives 0.25, where rounding down first
    // would give 0.75.
    EXPECT_FLOAT_EQ(u, 0.25f);
    EXPECT_FLOAT_EQ(v, 0.5f);
    EXPECT_EQ(mesh->FindGroup("tube"), 0);
    EXPECT_EQ(mesh->FindGroupMaterial("TUBE"), 0);
    // Group look-ups report a miss with the same constant as material look-ups.
    EXPECT_EQ(mesh->FindGroup("nothing"), WGraphic3D::kInvalidMaterial);
    // Writes straight into the mesh's own name buffer, so the text must fit it. The look-up that
    // follows treats the two kinds of slash as equal as well as ignoring case.
    std::strcpy(mesh->GetMaterialNameBuffer(0), "Skins/Body");
    EXPECT_EQ(mesh->FindMaterial("skins\\body"), 0);
    EXPECT_EQ(mesh->GetMaterialNameBuffer(3), nullptr);
    EXPECT_EQ(mesh->GetGroupPartCount(7), 0);
}

TEST_F(WMeshTest, SkinMovesEveryPartOfTheGroupByItsBones)
{
    // The usual 48-byte layout and one with a tangent, which takes the general path.
    for (uint32_t format : {kSkinFormat, kSkinFormat | 0x1000})
    {
        SCOPED_TRACE(format);
        auto mesh = Load(SkinnedWriter(format));
        ASSERT_TRUE(mesh->HasBones());
        FakeMixer mixer(3);
        // The skeleton's order differs from the group's on purpose: "a" is matrix 2 and "b" is
        // matrix 1. Matching by place instead of by name would move the vertices by the wrong
        // amounts.
        mixer.mSkeleton.SetNames({"x", "b", "a"});
        mixer.Translate(2, 100, 0, 0);
        mixer.Translate(1, 1000, 0, 0);
        mesh->SetAnimation(&mixer, false);
        mesh->Skin();
        // The second part (vertices 3-5) used to stay in bind pose.
        for (int v = 0; v < 6; ++v)
            EXPECT_FLOAT_EQ(SkinnedX(*mesh, v), static_cast<float>(v) + (v < 3 ? 100.0f : 1000.0f)) << "vertex " << v;

        // A name the new mixer lacks falls back to the identity, not to the old mixer's matrix.
        FakeMixer other(1);
        // Vertex 0 must end at 7, not 107, since skinning starts from the bind pose each time and
        // not from the last result. Vertex 4 stays at 4 because "b" is name 5 of a mixer with a
        // single matrix.
        other.mSkeleton.SetNames({"a", "c", "d", "e", "f", "b"});  // "b" is past its one matrix
        other.Translate(0, 7, 0, 0);
        mesh->SetAnimation(&other, false);
        mesh->Skin();
        EXPECT_FLOAT_EQ(SkinnedX(*mesh, 0), 7.0f);
        EXPECT_FLOAT_EQ(SkinnedX(*mesh, 4), 4.0f);
        // The mixers are declared after the mesh and so are destroyed first; the mesh must let go
        // of them before that.
        mesh->SetAnimation(nullptr, false);
    }
}

TEST_F(WMeshTest, BonesWithoutWeightsDrawUnskinnedAndStrayBoneIndicesUseTheIdentity)
{
    // The group still names two bones, but this format has no weights or bone indices. Loading
    // drops the bones, with a line in the log, instead of refusing the file.
    auto unweighted = Load(SkinnedWriter(0x0001 | 0x0800));
    EXPECT_FALSE(unweighted->HasBones());
    EXPECT_EQ(unweighted->GetData().mGroups[0].boneCount, 0);
    EXPECT_NE(ReadLog().find("drawn unskinned"), std::string::npos);

    WmeWriter writer = SkinnedWriter();
    std::vector<WmeWriter::Vertex> vertices(6);
    for (int v = 0; v < 6; ++v)
    {
        vertices[static_cast<size_t>(v)].position[0] = static_cast<float>(v);
        vertices[static_cast<size_t>(v)].bones[0] = 9;  // the group has two bones
    }
    writer.SetVertices(kSkinFormat, vertices);
    auto mesh = Load(writer);
    FakeMixer mixer(2);
    mixer.mSkeleton.SetNames({"a", "b"});
    mixer.Translate(0, 50, 0, 0);
    mesh->SetAnimation(&mixer, false);
    mesh->Skin();
    // Bone "a" moves by 50, so 52 here would mean the stray index had been taken as bone 0.
    EXPECT_FLOAT_EQ(SkinnedX(*mesh, 2), 2.0f);
    mesh->SetAnimation(nullptr, false);
}

TEST_F(WMeshTest, MeshesOfOneFileAreIndependent)
{
    // Centre, radius, least corner, greatest corner.
    const float bounds[10] = {1, 2, 3, 4, -1, -1, -1, 5, 5, 5};
    WmeWriter writer = SkinnedWriter(0x0001 | 0x0800 | 0x0008);
    writer.SetBounds(bounds);
    ASSERT_TRUE(writer.Save("shared.wme"));

    auto big = std::make_unique<WMesh>();
    // The scaled mesh is loaded first: if its scaling reached anything shared, the second mesh
    // would read 10 instead of 5 below. The name is given without its extension.
    ASSERT_EQ(big->LoadFromFile("shared", 2.0f), 0);
    WMesh plain;
    ASSERT_EQ(plain.LoadFromFile("shared", 1.0f), 0);
    float x = 0.0f;
    // This format's vertices are 32 bytes with x first, so this is the x of vertex 5, written as
    // 5.
    std::memcpy(&x, big->GetData().mVertexData + 32 * 5, sizeof(x));
    EXPECT_FLOAT_EQ(x, 10.0f);
    std::memcpy(&x, plain.GetData().mVertexData + 32 * 5, sizeof(x));
    EXPECT_FLOAT_EQ(x, 5.0f);
    // The radius and extents scale; the centre does not.
    EXPECT_FLOAT_EQ(big->GetRadius(), 8.0f);
    EXPECT_FLOAT_EQ(big->GetBoundsMax()[0], 10.0f);
    float centre[3];
    big->GetCenter(centre);
    EXPECT_FLOAT_EQ(centre[0], 1.0f);
    EXPECT_FLOAT_EQ(plain.GetRadius(), 4.0f);

    // Deleting one mesh leaves the other's display lists alone.
    const uint32_t list = plain.GetData().mGroups[0].parts[1].displayList;
    ASSERT_NE(list, 0u);
    EXPECT_NE(big->GetData().mGroups[0].parts[1].displayList, list);
    big.reset();
    EXPECT_TRUE(glIsList(list));
    plain.Render();
}

TEST_F(WMeshTest, PulsesTintTheListMaterialAndColourBytesReadBackAlphaFirst)
{
    auto mesh = Load(SkinnedWriter(0x0001 | 0x0800 | 0x0008));
    // The record keeps blue, green, red, alpha; the colour comes back alpha first.
    mesh->SetMaterialColorBytes(0, 0x11, 0x22, 0x33, 0x44);
    uint32_t packed = 0;
    mesh->GetMaterialColor(0, &packed);
    // Alpha is in the lowest byte, then red, green and blue, which makes 0x33221144. The two pulse
    // colours below are packed the same way.
    EXPECT_EQ(packed, 0x44u | 0x11u << 8 | 0x22u << 16 | 0x33u << 24);

    // Colour A red, colour B blue: B at phase 0.25 when the mesh draws, A at 0.75 when one
    // part is drawn on its own.
    const uint32_t red = 0x0000FFFFu;
    const uint32_t blue = 0xFF0000FFu;
    // An index of -1 is accepted and reaches material 0 here; other indices outside the table fail
    // the assertion checked at the end.
    mesh->SetMaterialPulse(-1, red, blue, 1.0f);
    // With a period of 1 second each Update moves the phase by 0.25, so one call reaches 0.25 and
    // the two later ones 0.75.
    gFrameDeltaSeconds = 0.25f;
    mesh->Update();
    mesh->Draw();
    const float* diffuse = mesh->GetGroupWMaterial(0, 0)->GetDiffuse();
    EXPECT_NEAR(diffuse[0], 0.0f, 1.5f / 256);
    // Colour bytes are divided by 256, so a full channel is 255/256 and not 1. The tolerance
    // allows one and a half byte steps.
    EXPECT_NEAR(diffuse[2], 255.0f / 256, 1.5f / 256);
    // The diffuse as drawn is the tinted one, not the record's bytes.
    WColorF drawn;
    ASSERT_TRUE(mesh->GetMaterialDiffuse(0, drawn));
    EXPECT_EQ(drawn.b, diffuse[2]);
    mesh->Update();
    mesh->Update();
    mesh->DrawGroupByIndex(0, 1);
    diffuse = mesh->GetGroupWMaterial(0, 0)->GetDiffuse();
    EXPECT_NEAR(diffuse[0], 255.0f / 256, 1.5f / 256);
    EXPECT_NEAR(diffuse[2], 0.0f, 1.5f / 256);
    EXPECT_NE(mesh->GetGroupWMaterial(0, 0)->GetFlags() & 0x8000, 0);  // a private copy

    mesh->SetMaterialPulse(3, red, blue, 1.0f);
    // The log is searched for the assertion's exact text, spacing included, so rewording that
    // condition breaks this test.
    EXPECT_NE(ReadLog().find("materialIndex >=0 && materialIndex < mNumMaterials"), std::string::npos);
}

TEST_F(WMeshTest, ModelsAndMeshesOfOneArchiveEntryScaleTheirOwnCopies)
{
    GlbWriter glb;
    GlbWriter::Group dot;
    dot.name = "dot";
    GlbWriter::Vertex corner;
    corner.position[0] = 3.0f;
    dot.vertices.push_back(corner);
    glb.AddGroup(dot);
    BlockArchiveWriter archive;
    ASSERT_TRUE(archive.AddEntry("arch/dot.glb", glb.Build()));
    ASSERT_TRUE(archive.AddEntry("arch/tube.wme", SkinnedWriter(0x0001 | 0x0800 | 0x0008).Build()));
    ASSERT_TRUE(archive.Save("models.blk"));
    ASSERT_EQ(LoadBlockFile("models.blk"), 0);
    WFile::AddSearchDir("", false);  // archives are asked within each search folder
    // Declared before the models and meshes so that it is destroyed after them, and it also runs
    // when an ASSERT leaves the test early. Otherwise the search folder and the archive would stay
    // for later tests.
    struct Unload
    {
        ~Unload()
        {
            WFile::ClearSearchDirs();
            UnloadBlockFile("models.blk");
        }
    } unload;

    // Scale 2.0 first, then 1.0 from the same entry: the second is the file as stored.
    WMaglob bigModel;
    ASSERT_EQ(bigModel.LoadFromFile("arch/dot.glb", 2.0f), 0);
    WMaglob model;
    ASSERT_EQ(model.LoadFromFile("arch/dot.glb", 1.0f), 0);
    EXPECT_FLOAT_EQ(bigModel.GetBoundsMax()[0], 6.0f);
    EXPECT_FLOAT_EQ(model.GetBoundsMax()[0], 3.0f);

    auto bigMesh = std::make_unique<WMesh>();
    ASSERT_EQ(bigMesh->LoadFromFile("arch/tube.wme", 2.0f), 0);
    WMesh mesh;
    ASSERT_EQ(mesh.LoadFromFile("arch/tube.wme", 1.0f), 0);
    float x = 0.0f;
    std::memcpy(&x, mesh.GetData().mVertexData + 32 * 5, sizeof(x));
    EXPECT_FLOAT_EQ(x, 5.0f);
    std::memcpy(&x, bigMesh->GetData().mVertexData + 32 * 5, sizeof(x));
    EXPECT_FLOAT_EQ(x, 10.0f);

    // Deleting one mesh of the entry leaves the other drawable.
    const uint32_t list = mesh.GetData().mGroups[0].parts[0].displayList;
    bigMesh.reset();
    EXPECT_TRUE(glIsList(list));
    const int before = gRenderer->GetTrianglesDrawn();
    mesh.Render();
    EXPECT_EQ(gRenderer->GetTrianglesDrawn() - before, 2);
}

TEST_F(WMeshTest, ASkinnedMeshCastsItsShadowFromWhereItsBonesPutIt)
{
    // One triangle on bone "a", the light straight above.
    WmeWriter writer;
    writer.AddMaterial(WmeWriter::Material());
    std::vector<WmeWriter::Vertex> vertices(3);
    vertices[1].position[0] = 1.0f;
    vertices[2].position[1] = 1.0f;
    writer.SetVertices(kSkinFormat, vertices);
    // With the other winding the triangle would face away from the light.
    writer.SetIndices({0, 2, 1});  // facing the light by the volume's winding rule
    WmeWriter::Group group;
    group.name = "leaf";
    group.parts = {{0, 0, 2, 0, 1}};
    group.bones = {"a"};
    writer.AddGroup(group);
    auto mesh = Load(writer);
    const float up[3] = {0, 0, 1};
    std::memcpy(gShadowLightDir, up, sizeof(up));

    FakeMixer mixer(1);
    mixer.mSkeleton.SetNames({"a"});
    mixer.Translate(0, 0, 0, 5);
    mesh->SetAnimation(&mixer, false);
    // The volume is built from the skinned vertices, so Skin has to come before
    // BuildShadowCasters.
    mesh->Skin();
    mesh->BuildShadowCasters();
    EXPECT_EQ(mesh->GetShadowVolume().GetVertexCount(), 0) << "only with graphic flag 0x400";
    mesh->AddFlags(WMesh::kFlagShadowCaster);
    mesh->BuildShadowCasters();
    // A lone triangle has three outline edges, and each is drawn out into a quad of two triangles:
    // 3 * 6 = 18 vertices.
    ASSERT_EQ(mesh->GetShadowVolume().GetVertexCount(), 18);
    EXPECT_FLOAT_EQ(mesh->GetShadowVolume().GetVertices()[2], 5.0f) << "the first edge starts at the skinned corner";
    mesh->SetAnimation(nullptr, false);
}
