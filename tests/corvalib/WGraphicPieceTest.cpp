/*
 * Checks how piece records become loaded graphics: which levels of detail are created, how they
 * share one source graphic, and how material bindings reach materials and groups. The records are
 * laid out by hand in a byte buffer, linked by relative offsets, and handed to WGraphicPiece as if
 * they came from a data file. The first tests use sprite names and look at level choice and
 * ownership; the later ones write small model files, load them in a window and read the applied
 * effects back. Detail level and material list are globals, so the fixtures save and restore them.
 */
#include "corvalib/Graphics/WGraphicPiece.h"

#include "corvalib/Graphics/WGraphic3DSprite.h"
#include "corvalib/Graphics/WGraphicLOD.h"
#include "corvalib/Graphics/WLodSettings.h"
#include "corvalib/Graphics/WMaglob.h"
#include "corvalib/Graphics/WMaterialList.h"
#include "corvalib/Graphics/WMesh.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderMethodManager.h"
#include "corvalib/Utils/WPolyDumper.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/GlbWriter.h"
#include "tools/writers/SpaWriter.h"
#include "tools/writers/WmeWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Records laid out in one buffer as a patched data file holds them: RelPtr fields hold offsets
// from themselves.
class PieceData
{
public:
    // Zero filling gives each field a test does not set a value of zero. The buffer is never
    // resized, so pointers from At stay valid for the life of the object.
    PieceData() : mBytes(4096, 0) {}

    // Offsets are not checked: the caller keeps records apart, aligned and within the 4096 bytes.
    template <typename T>
    T* At(size_t offset) { return reinterpret_cast<T*>(mBytes.data() + offset); }

    template <typename T, typename U>
    void Point(RelPtr<T>& field, const U* target)
    {
        // The distance is counted from the field itself, not from the start of the buffer: a field
        // at byte 8 aimed at a record at 256 stores 248. Field and target must therefore lie in
        // the same buffer, and a field must not be copied elsewhere afterwards.
        const int32_t offset = static_cast<int32_t>(reinterpret_cast<const uint8_t*>(target) -
                                                    reinterpret_cast<const uint8_t*>(&field));
        std::memcpy(static_cast<void*>(&field), &offset, sizeof(offset));
    }

    const char* Text(size_t offset, const char* text)
    {
        // Copies the terminator too, so a text in a 64-byte slot may have at most 63 characters.
        std::strcpy(At<char>(offset), text);
        return At<char>(offset);
    }

private:
    std::vector<uint8_t> mBytes;  // heap storage: aligned for every record
};

class WGraphicPieceTest : public testing::Test
{
protected:
    // The detail level is global and the tests overwrite it; without the restore, a later test
    // would load other levels.
    void SetUp() override { mSavedDetail = gModelDetailLevel; }
    void TearDown() override { gModelDetailLevel = mSavedDetail; }

    // Four levels at 0, 16, 32, 48: the shared source, then distances 100, 300, 600; each a piece
    // of a sprite file with one binding naming a material sprites do not have.
    WPieceLevel* BuildLevels()
    {
        const char* names[4] = {"source.spa", "near.spa", "middle.spa", "far.spa"};
        const float distances[4] = {0, 100, 300, 600};
        for (int i = 0; i < 4; ++i)
        {
            // Levels are read as an array, so the 16-byte step has to match the record size.
            // Pieces follow from 256 in steps of 32, model names from 1024, bindings from 2048 and
            // binding names from 3072, each in steps of 64, which keeps the four sets from
            // overlapping.
            auto* level = mData.At<WPieceLevel>(16 * i);
            level->flags = i == 0 ? WPieceLevel::kSharedSource : 0;
            level->distance = distances[i];
            auto* piece = mData.At<WPieceDescription>(256 + 32 * i);
            mData.Point(level->pieces, piece);
            mData.Point(piece->modelName, mData.Text(1024 + 64 * i, names[i]));
            piece->scale = 1.0f;
            auto* binding = mData.At<WPieceMaterialBinding>(2048 + 64 * i);
            mData.Point(binding->name, mData.Text(3072 + 64 * i, "gold"));
            piece->bindingCount = 1;
            mData.Point(piece->bindings, binding);
        }
        // Points into the fixture's buffer, so the levels last as long as the test does.
        return mData.At<WPieceLevel>(0);
    }

    PieceData mData;
    int mSavedDetail = 0;
};
} // namespace

TEST_F(WGraphicPieceTest, LevelsFromTheDetailLevelOnShareTheSourceOwnedByTheFirst)
{
    const WPieceLevel* levels = BuildLevels();
    gModelDetailLevel = 2;
    WPolyDumper statistics;
    statistics.SetEnabled(true);
    std::unique_ptr<WGraphicLOD> lod(WGraphicPiece::Create(4, levels, true, "chest", &statistics));
    ASSERT_NE(lod, nullptr);
    // Detail level 2 skips index 1 (distance 100) and keeps indices 2 and 3, hence 300 and 600.
    // The shared source is loaded as well but is not counted as a level.
    ASSERT_EQ(lod->GetSubCount(), 2);
    EXPECT_FLOAT_EQ(lod->GetSubValue(0), 300.0f);
    EXPECT_FLOAT_EQ(lod->GetSubValue(1), 600.0f);
    WGraphic3D* source = lod->GetSub(0)->GetSourceGraphic();
    ASSERT_NE(source, nullptr);
    EXPECT_NE(dynamic_cast<WGraphic3DSprite*>(source), nullptr);
    // Both levels point at one source, yet only the first may delete it.
    EXPECT_EQ(lod->GetSub(1)->GetSourceGraphic(), source);
    for (int i = 0; i < 2; ++i)
    {
        // The third argument of Create turns on both the flag and sphere culling for the levels;
        // the next test passes false and sees flags of 0.
        EXPECT_EQ(lod->GetSub(i)->GetFlags(), 1u);
        EXPECT_TRUE(lod->GetSub(i)->GetSphereCulling());
    }
    EXPECT_EQ(source->GetFlags(), 0u); // the source is loaded without the flag
    // Every binding names a material the sprites lack: logged and skipped.
    EXPECT_EQ(CountOf(ReadLog(), "FX ERROR, material \"gold\" not found for"), 3u);
    EXPECT_EQ(statistics.GetRecordCount(), 1);
    EXPECT_STREQ(statistics.GetRecord(0)->name, "chest");
    // Creation must close the record it opened, leaving none current.
    EXPECT_EQ(statistics.GetCurrentIndex(), -1);
    // Destroying the levels deletes the source once (the sanitizer sees a second delete).
}

TEST_F(WGraphicPieceTest, DetailLevelPastTheLastLoadsTheLastAndNoLevelsGiveNothing)
{
    const WPieceLevel* levels = BuildLevels();
    // Past the last index, 3, so the choice falls back to that level, at distance 600.
    gModelDetailLevel = 9;
    std::unique_ptr<WGraphicLOD> lod(WGraphicPiece::Create(4, levels, false, nullptr));
    ASSERT_NE(lod, nullptr);
    ASSERT_EQ(lod->GetSubCount(), 1);
    EXPECT_FLOAT_EQ(lod->GetSubValue(0), 600.0f);
    EXPECT_EQ(lod->GetSub(0)->GetFlags(), 0u);

    // The level pointer is valid, so the count of zero alone causes the logged assert and the null
    // result.
    EXPECT_EQ(WGraphicPiece::Create(0, levels, false, nullptr), nullptr);
    EXPECT_NE(ReadLog().find("lodCount > 0"), std::string::npos);
}

namespace
{
constexpr float kPi = 3.14159265358979f;

// Real models in a window; the material list put back afterwards.
class WGraphicPieceModelTest : public WGraphicPieceTest
{
protected:
    void SetUp() override
    {
        // The base fixture runs first here and last in TearDown, so its saved detail level
        // encloses all that this class changes.
        WGraphicPieceTest::SetUp();
        ASSERT_TRUE(mWindow.IsReady());
        mSavedMaterials = gMaterialList.GetCount();
    }
    void TearDown() override
    {
        gMaterialList.TruncateForTest(mSavedMaterials);
        WGraphicPieceTest::TearDown();
    }

    // The binding at `index` of a piece whose bindings start at offset 64.
    WPieceMaterialBinding& Binding(int index) { return *mData.At<WPieceMaterialBinding>(64 + 60 * static_cast<size_t>(index)); }

    // A piece at offset 0 naming `model`, with `count` bindings from offset 64.
    WPieceDescription& Piece(const char* model, int count)
    {
        // There is one piece record at offset 0, so a second call overwrites the first. Only this
        // record and the model name at 3500 are written, which is why bindings may be filled in
        // before the call.
        auto& piece = *mData.At<WPieceDescription>(0);
        mData.Point(piece.modelName, mData.Text(3500, model));
        piece.scale = 1.0f;
        piece.bindingCount = static_cast<uint32_t>(count);
        mData.Point(piece.bindings, &Binding(0));
        return piece;
    }

    void Name(WPieceMaterialBinding& binding, size_t offset, const char* name)
    {
        mData.Point(binding.name, mData.Text(offset, name));
    }

    // As a member, the window exists before SetUp and is destroyed after TearDown, so the material
    // list is cut back while the window is still there.
    GlTestWindow mWindow{32, 32};
    int mSavedMaterials = 0;
};

// One triangle group of a model file.
GlbWriter::Group Triangle(const char* name, int16_t material)
{
    GlbWriter::Group group;
    group.name = name;
    group.material = material;
    for (int i = 0; i < 3; ++i)
    {
        GlbWriter::Vertex vertex;
        // The corners are (0,0), (1,0) and (2,1), which do not lie on one line, so the triangle
        // has an area.
        vertex.position[0] = static_cast<float>(i);
        vertex.position[1] = static_cast<float>(i == 2);
        group.vertices.push_back(vertex);
        group.indices.push_back(static_cast<int16_t>(i));
    }
    return group;
}
} // namespace

TEST_F(WGraphicPieceModelTest, BindingsReachTheModelsMaterialsAndGroups)
{
    SpaWriter texture;
    // Two by two pixels of four bytes each need the 16 bytes given.
    texture.AddSingleImageFrame(WPixmap::kPixelRGBA, 2, 2, std::vector<uint8_t>(16, 200));
    ASSERT_TRUE(texture.Save("skin.spa"));
    GlbWriter writer;
    GlbWriter::Material skin;
    skin.textureKind = 2;
    // The first binding has to match this name stored in the model, not the name of the file saved
    // above.
    skin.texture = "skin.tga";
    writer.AddMaterial(skin);
    writer.AddMaterial(GlbWriter::Material());
    writer.AddGroup(Triangle("body", 0));
    // Cape and gem share material 1, so a pulse set through cape belongs to both, while spin,
    // flags and sorting stay with the single group.
    writer.AddGroup(Triangle("cape", 1));
    writer.AddGroup(Triangle("gem", 1));
    ASSERT_TRUE(writer.Save("pieces.glb"));

    // By texture name, any case: flag, scroll; the name is no group, so no group flag.
    WPieceMaterialBinding& byTexture = Binding(0);
    Name(byTexture, 2000, "SKIN.TGA");
    byTexture.flags = WPieceMaterialBinding::kMaterialFlag | WPieceMaterialBinding::kScrollFlag |
                      WPieceMaterialBinding::kGroupFlag16;
    byTexture.scrollU = 0.5f;
    // By group name: the group's material pulses, the group spins, is flagged and sorted.
    WPieceMaterialBinding& byGroup = Binding(1);
    Name(byGroup, 2100, "cape");
    byGroup.flags = WPieceMaterialBinding::kGroupFlag16 | WPieceMaterialBinding::kGroupFlag64 |
                    WPieceMaterialBinding::kSortedGroup;
    byGroup.spinAxis[2] = 1.0f;
    byGroup.spinSpeed = 90.0f;
    byGroup.pulseRate = 2.0f;
    byGroup.pulseColourA = 0x0000FFFFu;
    byGroup.pulseColourB = 0xFF0000FFu;
    // Without a name, -2: the first group's material pulses.
    WPieceMaterialBinding& firstGroup = Binding(2);
    // The name offset stays zero, which means no name. Group 0 uses material 0, so this pulse
    // joins the flag and scroll already put there by the first binding.
    firstGroup.index = WPieceMaterialBinding::kFirstGroupMaterial;
    firstGroup.pulseRate = 1.0f;
    // A name nothing has: logged and skipped.
    Name(Binding(3), 2200, "nothing");
    Binding(3).flags = WPieceMaterialBinding::kSortedGroup;
    // An empty name: the index names group 2 (past the two materials).
    WPieceMaterialBinding& byIndex = Binding(4);
    Name(byIndex, 2300, "");
    byIndex.index = 2;
    byIndex.flags = WPieceMaterialBinding::kSortedGroup | WPieceMaterialBinding::kGroupFlag64;

    // The piece is built last, when the five bindings it counts are filled in.
    std::unique_ptr<WGraphic3D> graphic(WGraphicPiece::LoadModel(Piece("pieces.glb", 5), true));
    auto* model = dynamic_cast<WMaglob*>(graphic.get());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetFlags(), 1u);
    EXPECT_TRUE(model->GetSphereCulling());

    EXPECT_EQ(model->GetMaterial(0)->flagByte, 1);
    EXPECT_TRUE(model->GetMaterial(0)->scrollOn);
    EXPECT_EQ(model->GetMaterial(0)->scrollSpeed[0], 0.5f);
    EXPECT_EQ(model->GetMaterial(0)->scrollByte, 1);
    // The first binding also asked for group flag 16, but it matched a texture and not a group, so
    // group 0 stays clear.
    EXPECT_EQ(model->GetGroupFlagBits(0), 0);
    EXPECT_TRUE(model->GetMaterial(0)->pulseOn);
    EXPECT_EQ(model->GetMaterial(0)->pulseRate, 1.0f);

    // Sorting shows up as translucency and not in these bits, so cape reads 16 + 64 = 80.
    EXPECT_EQ(model->GetGroupFlagBits(1), 16 | 64);
    EXPECT_TRUE(model->IsGroupTranslucent(1));
    EXPECT_TRUE(model->GetGroupExtra(1)->spinActive);
    // Speeds are given in degrees and kept in radians: 90 becomes pi / 2.
    EXPECT_NEAR(model->GetGroupExtra(1)->spinSpeed, kPi / 2, 1e-6f);
    EXPECT_TRUE(model->GetMaterial(1)->pulseOn);
    EXPECT_EQ(model->GetMaterial(1)->pulseB, 0xFF0000FFu);

    // Gem has 64 only. The 16 given to cape must not spread through the material they share.
    EXPECT_EQ(model->GetGroupFlagBits(2), 64);
    EXPECT_TRUE(model->IsGroupTranslucent(2));
    // The unmatched binding asks for sorting and its index is zero. It has to be skipped, not
    // applied to entry 0.
    EXPECT_FALSE(model->IsGroupTranslucent(0));
    EXPECT_EQ(CountOf(ReadLog(), "FX ERROR, material \"nothing\" not found for pieces.glb"), 1u);
}

TEST_F(WGraphicPieceModelTest, MeshLevelsFromTheLowestDetailLevelShareTheirSourceAndTakeTheirBindings)
{
    WmeWriter writer;
    writer.AddMaterial(WmeWriter::Material());
    writer.SetVertices(0x0001 | 0x0800, std::vector<WmeWriter::Vertex>(3));
    writer.SetIndices({0, 1, 2});
    WmeWriter::Group group;
    group.name = "Tube";
    group.parts = {{0, 0, 2, 0, 1}};
    writer.AddGroup(group);
    // No near.wme is written, because detail level 2 starts at middle.wme.
    for (const char* name : {"shared.wme", "middle.wme", "far.wme"})
        ASSERT_TRUE(writer.Save(name));

    // Levels: the shared source, then 100 (not loaded: below the detail level), 300 and 600,
    // each piece with one binding naming the group.
    const char* names[4] = {"shared.wme", "near.wme", "middle.wme", "far.wme"};
    const float distances[4] = {0, 100, 300, 600};
    // Same layout as BuildLevels, but the names are mesh files and the bindings carry effects to
    // look for.
    for (int i = 0; i < 4; ++i)
    {
        auto* level = mData.At<WPieceLevel>(16 * static_cast<size_t>(i));
        level->flags = i == 0 ? WPieceLevel::kSharedSource : 0;
        level->distance = distances[i];
        auto* piece = mData.At<WPieceDescription>(256 + 32 * static_cast<size_t>(i));
        mData.Point(level->pieces, piece);
        mData.Point(piece->modelName, mData.Text(1024 + 64 * static_cast<size_t>(i), names[i]));
        piece->scale = 1.0f;
        auto* binding = mData.At<WPieceMaterialBinding>(2048 + 64 * static_cast<size_t>(i));
        // Written in lower case while the group is "Tube", so the match must ignore case.
        mData.Point(binding->name, mData.Text(3072 + 64 * static_cast<size_t>(i), "tube"));
        binding->flags = WPieceMaterialBinding::kMaterialFlag;
        binding->spinAxis[2] = 1.0f;
        binding->spinSpeed = 45.0f;
        binding->pulseRate = 1.0f;
        piece->bindingCount = 1;
        mData.Point(piece->bindings, binding);
    }
    gModelDetailLevel = 2;
    {
        // The inner scope destroys the levels and their source before the render method list is
        // checked at the end.
        std::unique_ptr<WGraphicLOD> lod(WGraphicPiece::Create(4, mData.At<WPieceLevel>(0), true, nullptr));
        ASSERT_NE(lod, nullptr);
        ASSERT_EQ(lod->GetSubCount(), 2);
        EXPECT_FLOAT_EQ(lod->GetSubValue(0), 300.0f);
        auto* source = dynamic_cast<WMesh*>(lod->GetSub(0)->GetSourceGraphic());
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(lod->GetSub(1)->GetSourceGraphic(), source);
        for (int i = 0; i < 2; ++i)
        {
            SCOPED_TRACE(i);
            // The levels share a source but hold their own materials and groups, so each has to
            // receive the effects of its own binding. The spin of 45 degrees reads back as pi / 4.
            auto* mesh = dynamic_cast<WMesh*>(lod->GetSub(i));
            ASSERT_NE(mesh, nullptr);
            // A mesh's name buffers start empty: the group's name finds the material.
            EXPECT_EQ(mesh->GetMeshMaterial(0)->renderBytes[0], 1);
            EXPECT_EQ(mesh->GetMeshMaterial(0)->renderMethod, gEnvMapRenderMethod);
            EXPECT_TRUE(mesh->GetMeshMaterial(0)->pulseOn);
            EXPECT_TRUE(mesh->GetData().mGroups[0].spinActive);
            EXPECT_NEAR(mesh->GetData().mGroups[0].spinSpeed, kPi / 4, 1e-6f);
        }
        // The source is loaded from its own piece, so its binding is applied as well.
        EXPECT_EQ(source->GetMeshMaterial(0)->renderBytes[0], 1);

        // A level hands its placement to the shared source as it updates.
        const float place[3] = {5, 6, 7};
        // The position is set on the level alone; the Update that follows carries it to the
        // source.
        lod->GetSub(0)->SetPosition(place);
        lod->GetSub(0)->Update();
        float moved[3] = {};
        source->GetPosition(moved);
        EXPECT_EQ(moved[0], 5.0f);
        EXPECT_EQ(moved[2], 7.0f);
    }
    // Only holds once the meshes are gone, since they keep render methods in this list while they
    // live.
    EXPECT_EQ(gRenderMethodList.GetCount(), 0) << "the meshes gave their methods back";
}
