// Models (.glb): loading and checking, materials, passes, spins, scrolls and pulses.

#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WMaglob.h"
#include "corvalib/Graphics/WMaterialList.h"
#include "corvalib/Graphics/WScene.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WPointList.h"
#include "tests/corvalib/FakeMixer.h"
#include "tests/kit/GlTestWindow.h"
#include "tools/writers/GlbWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// One triangle group at `x`, each vertex white.
GlbWriter::Group Triangle(const std::string& name, float x, int16_t material, uint16_t flags = 0)
{
    // The corners are (x, 0), (x + 1, 0) and (x + 2, 1), so the middle of the group's box is at x
    // + 1 and 0.5. Tests that check centres and distances count on this shape.
    GlbWriter::Group group;
    group.name = name;
    group.material = material;
    group.flags = flags;
    for (int i = 0; i < 3; ++i)
    {
        GlbWriter::Vertex vertex;
        vertex.position[0] = x + static_cast<float>(i);
        vertex.position[1] = static_cast<float>(i == 2);
        group.vertices.push_back(vertex);
        group.indices.push_back(static_cast<int16_t>(i));
    }
    return group;
}

// One value fills all four diffuse bytes, alpha included, while emission gets three bytes only.
// Tests that look at a single channel therefore hold for the others too.
GlbWriter::Material Coloured(uint8_t diffuse, uint8_t emission)
{
    GlbWriter::Material material;
    std::memset(material.diffuse, diffuse, 4);
    std::memset(material.emission, emission, 3);
    return material;
}

// Overwrites sizeof(T) bytes in place through memcpy, so the offset needs no alignment. There is
// no range check: offset + sizeof(T) must lie within the buffer. The type is spelled out at the
// call because it sets how wide the damaged field is.
template <typename T>
void Poke(std::vector<uint8_t>& bytes, int offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

// A window; the material list, frame time and CAMERA put back afterwards.
class WMaglobTest : public testing::Test
{
protected:
    // Loading a model can add to the shared material list, and tests overwrite the other globals
    // directly or through a scene, so their values are taken down before the test body runs.
    void SetUp() override
    {
        ASSERT_TRUE(mWindow.IsReady());
        mSavedMaterials = gMaterialList.GetCount();
        mSavedDelta = gFrameDeltaSeconds;
        mSavedCamera = CAMERA;
        std::memcpy(mSavedLight, gShadowLightDir, sizeof(mSavedLight));
    }
    // The models are locals of the test bodies, so they are gone before the material list is cut
    // back to its old length. Putting CAMERA back keeps it from pointing at a camera that lived
    // inside a test.
    void TearDown() override
    {
        gMaterialList.TruncateForTest(mSavedMaterials);
        gFrameDeltaSeconds = mSavedDelta;
        CAMERA = mSavedCamera;
        std::memcpy(gShadowLightDir, mSavedLight, sizeof(mSavedLight));
    }

    // Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value; after
    // a failed load the caller still gets a model, an empty one. The file bytes die on return, so
    // whatever the tests read later must not point into them.
    std::unique_ptr<WMaglob> Load(const GlbWriter& writer, float scale = 1.0f)
    {
        const std::vector<uint8_t> bytes = writer.Build();
        auto model = std::make_unique<WMaglob>();
        EXPECT_EQ(model->LoadFromData(bytes.data(), static_cast<int64_t>(bytes.size()), scale, ""), 0);
        return model;
    }

    // Splits the time into equal frames, since Update reads its step from the global frame time: 3
    // seconds in 6 steps gives 0.5 each. The steps must not be 0, and the global keeps the last
    // step until TearDown.
    void Advance(WMaglob& model, float seconds, int steps)
    {
        gFrameDeltaSeconds = seconds / static_cast<float>(steps);
        for (int i = 0; i < steps; ++i)
            model.Update();
    }

    GlTestWindow mWindow{64, 64};
    int mSavedMaterials = 0;
    float mSavedDelta = 0.0f;
    WCamera* mSavedCamera = nullptr;
    float mSavedLight[3] = {};
};
} // namespace

TEST_F(WMaglobTest, CreateAppendsGlbOnlyToNamesWithoutAnyDot)
{
    GlbWriter writer;
    writer.AddGroup(Triangle("only", 0, -1));
    ASSERT_TRUE(writer.Save("box.glb"));
    ASSERT_TRUE(writer.Save("box"));  // a name with no extension reads the ".glb" file, not this
    std::filesystem::create_directory("v1.0");
    ASSERT_TRUE(writer.Save("v1.0/box"));

    // Create hands over ownership, so the result goes straight into a unique_ptr. The dynamic_cast
    // gives null for a null pointer as well as for another class, so one check covers both.
    std::unique_ptr<WGraphic3D> appended(WGraphic3D::Create("box", 1.0f));
    ASSERT_NE(dynamic_cast<WMaglob*>(appended.get()), nullptr);
    EXPECT_EQ(appended->GetGroupCount(), 1);

    // A '.' in a folder part: the name is used as it stands.
    WMaglob inFolder;
    // This test writes no "v1.0/box.glb", so the load succeeds only if the dot in the folder name
    // keeps the extension from being added.
    EXPECT_EQ(inFolder.LoadFromFile("v1.0/box", 1.0f), 0);
    EXPECT_EQ(inFolder.GetGroupCount(), 1);

    WMaglob missing;
    EXPECT_EQ(missing.LoadFromFile("nothere", 1.0f), -1);
    EXPECT_EQ(missing.GetGroupCount(), 0);
    missing.Render();  // an empty model draws nothing and does not crash
}

TEST_F(WMaglobTest, ColourBytesScaleByOneOver256AndEmissionDecidesPrelit)
{
    GlbWriter writer;
    writer.AddMaterial(Coloured(255, 254));
    writer.AddMaterial(Coloured(128, 253));
    writer.AddGroup(Triangle("a", 0, 0));
    writer.AddGroup(Triangle("b", 5, 1));
    // Material -1 means the group names none; it is expected to get entry 0 of the shared list.
    writer.AddGroup(Triangle("default", 10, -1));
    auto model = Load(writer);
    const WMaterial* first = model->GetGroupWMaterial(0, 0);
    // Dividing by 256 keeps a full byte just below one: 255 / 256 = 0.99609375.
    EXPECT_FLOAT_EQ(first->GetDiffuse()[0], 0.99609375f);
    EXPECT_FLOAT_EQ(first->GetDiffuse()[3], 0.99609375f);
    EXPECT_TRUE(first->IsPrelit());  // 254 / 256 = 0.9921875
    const WMaterial* second = model->GetGroupWMaterial(1, 0);
    EXPECT_FLOAT_EQ(second->GetDiffuse()[0], 0.5f);
    EXPECT_FALSE(second->IsPrelit());  // 253 / 256 is below 0.99
    EXPECT_EQ(model->GetGroupWMaterial(2, 0), &gMaterialList.At(0));
    // An emission in the file sets the record's flag 0x01.
    EXPECT_EQ(model->GetMaterial(0)->record.flags & 0x0001, 0x0001);

    // Packing multiplies by 255 and cuts the fraction: 0.5 gives 127.5, stored as 127 or 0x7F. The
    // four channels are equal, so the value is the same in whichever order they are packed.
    uint32_t packed = 0;
    model->GetMaterialColor(1, &packed);
    EXPECT_EQ(packed, 0x7F7F7F7Fu);  // 0.5 x 255, alpha first
}

// Each case takes a valid file with one material and one three-vertex group and spoils a single
// thing in it. The smallest wrong values are used where the limit itself matters: material 1 in a
// table of one, and index 3 with vertices 0 to 2.
TEST_F(WMaglobTest, MalformedFilesAreRefusedAndLeaveTheModelEmpty)
{
    GlbWriter writer;
    writer.AddMaterial(Coloured(255, 0));
    writer.AddGroup(Triangle("a", 0, 0));
    const std::vector<uint8_t> good = writer.Build();
    const int group = writer.GroupRecordOffset(0);
    struct Case
    {
        const char* name;
        int offset;      // -1: truncate the file to `value` bytes
        int32_t value;
        int width;
    };
    const Case cases[] = {
        {"shorter than the header", -1, 20, 0},
        {"truncated in the vertices", -1, group + GlbWriter::kGroupSize + 20, 0},
        {"material count past the file", GlbWriter::kNumMaterialsOffset, 1000, 4},
        {"negative group count", GlbWriter::kNumGroupsOffset, -1, 4},
        {"group table past the file", GlbWriter::kGroupTableOffset, 100000, 4},
        {"vertex count past the file", group + GlbWriter::kGroupVertexCountOffset, 100000, 4},
        {"index array past the file", group + GlbWriter::kGroupIndexOffsetOffset, 0x7FFFFFF0, 4},
        {"material index past the table", group + GlbWriter::kGroupMaterialOffset, 1, 2},
        {"material index below -1", group + GlbWriter::kGroupMaterialOffset, -2, 2},
        {"index past the vertices", writer.GroupIndicesOffset(0) + 2, 3, 2},
        {"negative index", writer.GroupIndicesOffset(0), -1, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        // The negative offset has to be tested first: the truncating rows have width 0 and would
        // otherwise fall through to the 16-bit Poke and write before the start of the buffer.
        if (c.offset < 0)
            bytes.resize(static_cast<size_t>(c.value));
        else if (c.width == 4)
            Poke<int32_t>(bytes, c.offset, c.value);
        else
            Poke<int16_t>(bytes, c.offset, static_cast<int16_t>(c.value));
        // The list is shared by all models, so a refused file must leave its length as it was,
        // even when the fault lies in a group that comes after the materials.
        const int materialsBefore = gMaterialList.GetCount();
        WMaglob model;
        EXPECT_EQ(model.LoadFromData(bytes.data(), static_cast<int64_t>(bytes.size()), 1.0f, ""), -1);
        EXPECT_EQ(model.GetGroupCount(), 0);
        EXPECT_EQ(model.GetMaterialCount(), 0);
        EXPECT_EQ(gMaterialList.GetCount(), materialsBefore);
        model.Render();
    }

    // A second load is refused; the first data stay.
    auto model = Load(writer);
    // The second load asks for scale 2. Vertex 1 was written at x = 1, so reading 1 afterwards,
    // and not 2, shows that the refused call did not touch the loaded data.
    EXPECT_EQ(model->LoadFromData(good.data(), static_cast<int64_t>(good.size()), 2.0f, ""), -1);
    float vertex[3];
    model->GetGroupVertex(0, 1, vertex);
    EXPECT_FLOAT_EQ(vertex[0], 1.0f);
}

TEST_F(WMaglobTest, ScaleRewritesTheModelsOwnCopyNeverTheFile)
{
    GlbWriter writer;
    // The group has one vertex and no indices, and such a file must still load.
    GlbWriter::Group single;
    single.name = "dot";
    GlbWriter::Vertex vertex;
    vertex.position[0] = 3.0f;
    vertex.position[1] = -2.0f;
    single.vertices.push_back(vertex);
    writer.AddGroup(single);
    writer.AddGroup(Triangle("tri", 0, -1));
    ASSERT_TRUE(writer.Save("scaled.glb"));

    // The scaled model is loaded first on purpose of order: if scaling changed file data that a
    // later load reuses, the plain model would show 6 in place of 3. In the scaled model the dot
    // also sets the upper bound, 6 against the triangle's 2 x 2 = 4.
    WMaglob big;
    ASSERT_EQ(big.LoadFromFile("scaled", 2.0f), 0);
    WMaglob plain;
    ASSERT_EQ(plain.LoadFromFile("scaled", 1.0f), 0);
    // A group of one vertex has that vertex as its centre.
    EXPECT_FLOAT_EQ(big.GetGroupCentre(0)[0], 6.0f);
    EXPECT_FLOAT_EQ(big.GetGroupCentre(0)[1], -4.0f);
    EXPECT_FLOAT_EQ(plain.GetGroupCentre(0)[0], 3.0f);
    EXPECT_FLOAT_EQ(big.GetBoundsMax()[0], 6.0f);
    EXPECT_FLOAT_EQ(plain.GetBoundsMax()[0], 3.0f);
    EXPECT_FLOAT_EQ(big.GetRadius(), 2.0f * plain.GetRadius());
}

TEST_F(WMaglobTest, LookUpsFindGroupIsExactTheOthersIgnoreCaseAndSlashes)
{
    GlbWriter writer;
    GlbWriter::Material textured = Coloured(255, 0);
    textured.textureKind = 1;  // names a texture without loading it
    textured.texture = "skins/Hull.spa";
    writer.AddMaterial(textured);
    writer.AddGroup(Triangle("Turret/Gun", 0, 0));
    auto model = Load(writer);
    struct Case
    {
        const char* name;
        int group;
        int groupMaterial;
        int material;
    };
    // The same constant stands for "not found" in all three look-ups. FindGroup wants the exact
    // spelling; FindGroupMaterial takes the group's name in any case and with either slash, and
    // gives that group's material index; FindMaterial goes by the texture name, under the same
    // loose matching.
    const Case cases[] = {
        {"Turret/Gun", 0, 0, WGraphic3D::kInvalidMaterial},
        {"turret\\gun", WGraphic3D::kInvalidMaterial, 0, WGraphic3D::kInvalidMaterial},
        {"SKINS\\hull.spa", WGraphic3D::kInvalidMaterial, WGraphic3D::kInvalidMaterial, 0},
        {"nothing", WGraphic3D::kInvalidMaterial, WGraphic3D::kInvalidMaterial, WGraphic3D::kInvalidMaterial},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(model->FindGroup(c.name), c.group);
        EXPECT_EQ(model->FindGroupMaterial(c.name), c.groupMaterial);
        EXPECT_EQ(model->FindMaterial(c.name), c.material);
    }
    // Indices past the tables give neutral answers.
    EXPECT_EQ(model->GetGroupVertexCount(5), 0);
    EXPECT_EQ(model->GetMaterialImage(3), nullptr);
    EXPECT_EQ(model->GetGroupWMaterial(-4, 0), &gMaterialList.At(0));
}

TEST_F(WMaglobTest, TranslucentGroupsShareOneDeferredEntryAtTheFirstOnesCentre)
{
    GlbWriter writer;
    for (int g = 0; g < 8; ++g)
        writer.AddGroup(Triangle("g" + std::to_string(g), 10.0f * g, -1, (g == 3 || g == 7) ? 0x0002 : 0));
    auto model = Load(writer);
    WCamera camera;
    camera.SetEye(0, 0, 100);
    camera.SetTarget(0, 0, 0);
    auto scene = std::make_unique<WScene>();
    WSceneLayer* layer = scene->GetLayer(0);
    layer->SetCamera(&camera, false);
    layer->Setup();

    // The renderer's counter keeps running, so the checks work on the difference from this value.
    // Eight groups of one triangle each make the difference equal to the number of groups drawn: 6
    // at once, then 2 more from the deferred entry.
    const int before = gRenderer->GetTrianglesDrawn();
    model->Render();
    EXPECT_EQ(gRenderer->GetTrianglesDrawn() - before, 6);  // the opaque groups only
    ASSERT_EQ(layer->GetDeferredCount(), 1);
    // Group 3's centre is (31, 0.5, 0); the eye is at (0, 0, 100).
    EXPECT_FLOAT_EQ(layer->GetDeferredDistance(0), 31.0f * 31.0f + 0.25f + 100.0f * 100.0f);
    layer->DrawDeferred();
    EXPECT_EQ(gRenderer->GetTrianglesDrawn() - before, 8);

    // With flag 0x200 the flagged groups draw with the opaque ones; a sorted group still waits.
    model->AddFlags(WMaglob::kFlagTranslucentWithOpaque);
    // Only group 5 is now held back, although its file flags are 0, while groups 3 and 7 join the
    // first pass. That makes 7 triangles at once and 1 deferred.
    model->SetGroupSorted(5, 1);
    const bool expected[8] = {false, false, false, false, false, true, false, false};
    for (int g = 0; g < 8; ++g)
        EXPECT_EQ(model->IsGroupTranslucent(g), expected[g]) << "group " << g;
    const int second = gRenderer->GetTrianglesDrawn();
    model->Render();
    EXPECT_EQ(gRenderer->GetTrianglesDrawn() - second, 7);
    // One entry, not two, shows that the earlier DrawDeferred emptied the layer's list.
    EXPECT_EQ(layer->GetDeferredCount(), 1);
    layer->DrawDeferred();
    EXPECT_EQ(gRenderer->GetTrianglesDrawn() - second, 8);
}

TEST_F(WMaglobTest, ScrollOffsetsWrapAndPulsesBlendByPhase)
{
    GlbWriter writer;
    writer.AddMaterial(Coloured(255, 0));
    writer.AddMaterial(Coloured(255, 0));
    writer.AddGroup(Triangle("pulse", 0, 1));
    auto model = Load(writer);

    model->SetMaterialScroll(0, 0.5f, -0.75f, false);
    // Each step is 0.5 s, so v moves by -0.375: -0.375, -0.75, -1.125 which wraps to -0.125, then
    // -0.5, -0.875, and -1.25 which wraps to -0.25. u gains 0.25 a step, 1.5 in all, and keeps
    // 0.5.
    Advance(*model, 3.0f, 6);
    float u = 0.0f;
    float v = 0.0f;
    model->GetMaterialScrollOffset(0, &u, &v);
    EXPECT_NEAR(u, 0.5f, 1e-5f);
    EXPECT_NEAR(v, -0.25f, 1e-5f);  // -2.25 with one added at each pass below -1

    // Colour A red, colour B blue (alpha in bits 0-7, then red, green, blue).
    const uint32_t red = 0x0000FFFFu;
    const uint32_t blue = 0xFF0000FFu;
    // At a rate of 1 a whole cycle takes one second, so the phases in the table can be used
    // directly as times in seconds.
    model->SetMaterialPulse(1, red, blue, 1.0f);
    struct Case
    {
        float phase;
        float red;
        float blue;
    };
    // Phase 0.25 is colour B, 0.75 colour A, 0 and 0.5 halfway.
    const Case cases[] = {{0.0f, 127.0f / 256, 127.0f / 256}, {0.25f, 0.0f, 255.0f / 256},
                          {0.5f, 127.0f / 256, 127.0f / 256}, {0.75f, 255.0f / 256, 0.0f}};
    float phase = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.phase);
        // The pulse carries on from where it stood, so only the distance to the next phase is
        // added. The first case advances by 0 and checks the starting colour.
        Advance(*model, c.phase - phase, 1);
        phase = c.phase;
        // The draw has to come before the read, as drawing is what puts the tint on the group's
        // material. The tolerance of 1.5 / 256 leaves room for rounding in the blend.
        model->DrawGroup(0, false);
        const float* diffuse = model->GetGroupWMaterial(0, 0)->GetDiffuse();
        EXPECT_NEAR(diffuse[0], c.red, 1.5f / 256);
        EXPECT_NEAR(diffuse[2], c.blue, 1.5f / 256);
    }
    // The first tint made a private copy; later ones change it in place.
    const int count = gMaterialList.GetCount();
    model->DrawGroup(0, false);
    EXPECT_EQ(gMaterialList.GetCount(), count);
    EXPECT_NE(model->GetGroupWMaterial(0, 0)->GetFlags() & 0x8000, 0);
}

TEST_F(WMaglobTest, SpinTurnsOneGroupAndHiddenOrNonCastingGroupsCastNoShadow)
{
    GlbWriter writer;
    writer.AddGroup(GlbWriter::Cube("casts", 1.0f, -1));
    writer.AddGroup(GlbWriter::Cube("spins", 1.0f, -1));
    writer.AddGroup(GlbWriter::Cube("hidden", 1.0f, -1));
    GlbWriter::Group noShadow = GlbWriter::Cube("noshadow", 1.0f, -1);
    noShadow.flags = WMaglob::kGroupNoShadow;
    writer.AddGroup(noShadow);
    auto model = Load(writer);
    const float pivot[3] = {};
    const float axis[3] = {0, 0, 1};
    model->SetGroupSpin(1, pivot, axis, 90.0f);
    model->SetGroupVisible(2, false);
    EXPECT_FALSE(model->IsGroupVisible(2));

    Advance(*model, 1.0f, 10);
    // A rotation's w is the cosine of half its angle: 90 degrees a second for one second gives cos
    // 45, about 0.7071. The absolute value is taken because a quaternion and its negative stand
    // for the same turn.
    const WQuat& spin = model->GetGroupExtra(1)->spinRotation;
    EXPECT_NEAR(std::fabs(spin.w), std::cos(3.14159265f / 4), 1e-4f);  // a quarter turn
    EXPECT_EQ(model->GetGroupExtra(0)->spinRotation.w, 1.0f);

    const float light[3] = {0, 0, -1};
    std::memcpy(gShadowLightDir, light, sizeof(light));
    model->BuildShadowCasters();
    const int one = model->GetShadowVolume().GetVertexCount();
    EXPECT_GT(one, 0);
    // Twice the count fits one casting cube before and two after, so the spinning group is not
    // among the casters: with it, the step would be from two equal cubes to three.
    model->SetGroupVisible(2, true);
    model->BuildShadowCasters();
    EXPECT_EQ(model->GetShadowVolume().GetVertexCount(), 2 * one);
}

TEST_F(WMaglobTest, GroupsNamedAfterBonesBindToThemIgnoringCase)
{
    GlbWriter writer;
    writer.AddGroup(Triangle("Arm\\Left", 0, -1));
    writer.AddGroup(Triangle("unknown", 5, -1));
    writer.AddGroup(Triangle("HEAD", 10, -1));
    auto model = Load(writer);
    FakeMixer mixer(3);
    // The position in this list is the bone number: root 0, head 1, arm/left 2. A group without a
    // match gets 0, the same as the root.
    mixer.mSkeleton.SetNames({"root", "head", "arm/left"});
    model->SetAnimation(&mixer, false);
    model->BindGroupsToAnimation();
    EXPECT_EQ(model->GetGroupExtra(0)->bone, 2);
    EXPECT_EQ(model->GetGroupExtra(1)->bone, 0);
    EXPECT_EQ(model->GetGroupExtra(2)->bone, 1);
    // The mixer is declared after the model and so is destroyed first; detaching it here keeps the
    // model from holding a pointer to a dead object.
    model->SetAnimation(nullptr, false);
}

TEST_F(WMaglobTest, MarksFillTheCellsTheVerticesOccupy)
{
    // Radius 2 (the farthest vertex from the origin); a second group far off on z.
    GlbWriter writer;
    GlbWriter::Group near = Triangle("near", 0, -1);
    // On the coarse grid (2, 0, 0) and (0, 2, 0) fall into the same cell (1, 1, 1), since a
    // coordinate of 0 belongs to the upper cell and 2 is kept in the last one. With (-2, 0, 0) in
    // cell (0, 1, 1) that makes two marks from three vertices.
    const float positions[3][3] = {{2, 0, 0}, {-2, 0, 0}, {0, 2, 0}};
    for (int i = 0; i < 3; ++i)
        std::memcpy(near.vertices[static_cast<size_t>(i)].position, positions[i], sizeof(positions[i]));
    writer.AddGroup(near);
    GlbWriter::Group low = Triangle("low", 0, -1);
    for (GlbWriter::Vertex& vertex : low.vertices)
    {
        vertex.position[0] = 0;
        vertex.position[1] = 0;
        // At 1.5 from the origin these vertices leave the radius at 2, and they all land in cell
        // (1, 1, 0), which adds a single mark.
        vertex.position[2] = -1.5f;
    }
    writer.AddGroup(low);
    auto model = Load(writer);
    ASSERT_FLOAT_EQ(model->GetRadius(), 2.0f);

    struct Case
    {
        const char* name;
        float resolution;
        int group;
        int count;
        float first[3];  // the first mark's centre
        float size;
    };
    // Resolution 2: cells of 2, centres at -1 and 1; x = 2 lies on the far edge, kept in cell 1.
    // Resolution 100 is taken as 40: cells of 0.1.
    const Case cases[] = {
        {"resolution 2, group 0", 2.0f, 0, 2, {-1, 1, 1}, 2.0f * 7 / 6},
        {"resolution 2, every group", 2.0f, -1, 3, {-1, 1, 1}, 2.0f * 7 / 6},
        {"resolution 100", 100.0f, 0, 3, {-1.95f, 0.05f, 0.05f}, 0.1f * 7 / 6},
        {"resolution below 1", 0.5f, -1, 0, {}, 0},
        {"group out of range", 2.0f, 5, 0, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<WPointList> marks;
        model->BuildMarks(&marks, c.resolution, c.group);
        // A list is handed back even when there is nothing to mark, so callers see zero points and
        // not a null pointer.
        ASSERT_NE(marks, nullptr);
        ASSERT_EQ(marks->GetNumPoints(), c.count);
        if (c.count == 0)
            continue;
        const WPointListPoint& first = marks->GetPoint(0);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(first.position[k], c.first[k], 1e-4f) << k;
            EXPECT_NEAR(first.size[k], c.size, 1e-5f) << k;
        }
        EXPECT_EQ(first.orientation.w, 1.0f);
        EXPECT_EQ(first.name[0], '\0');
    }
    // x slowest, z fastest: with every group the low group's cell (1, 1, 0) comes before (1, 1, 1).
    std::unique_ptr<WPointList> all;
    // The marks come out as cells (0, 1, 1), (1, 1, 0) and (1, 1, 1); the last two differ only in
    // z, with centres at -1 and 1.
    model->BuildMarks(&all, 2.0f, -1);
    EXPECT_FLOAT_EQ(all->GetPoint(1).position[2], -1.0f);
    EXPECT_FLOAT_EQ(all->GetPoint(2).position[2], 1.0f);

    // A model whose every vertex is the origin has radius 0: no marks.
    GlbWriter point;
    GlbWriter::Group dot = Triangle("dot", 0, -1);
    for (GlbWriter::Vertex& vertex : dot.vertices)
        std::memset(vertex.position, 0, sizeof(vertex.position));
    point.AddGroup(dot);
    std::unique_ptr<WPointList> none;
    // The model is a temporary that dies at the end of this statement, so the list must stand on
    // its own. With radius 0 the cells would have no size, and the valid resolution of 10 cannot
    // change that.
    Load(point)->BuildMarks(&none, 10.0f, -1);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetNumPoints(), 0);
}

TEST_F(WMaglobTest, MaterialColourKeepsOverbrightTintsToAByte)
{
    GlbWriter writer;
    writer.AddMaterial(Coloured(255, 0));
    writer.AddGroup(Triangle("a", 0, 0));
    auto model = Load(writer);
    WColorF tint;
    tint.r = 3.0f;
    tint.g = -1.0f;
    tint.b = 0.5f;
    tint.a = 1.0f;
    // The tint replaces the file's 255 / 256 and is not multiplied by it, which is why exactly 3,
    // -1 and 0.5 can be read back below. Only packing limits the values: 3 becomes 255, -1 becomes
    // 0, and 0.5 becomes 127.
    model->SetMaterialDiffuse(0, tint);
    uint32_t packed = 0;
    model->GetMaterialColor(0, &packed);
    EXPECT_EQ(packed, PackColour(255, 0, 127, 255));
    // The diffuse as drawn comes back unrounded; a material the model lacks, not at all.
    WColorF drawn;
    ASSERT_TRUE(model->GetMaterialDiffuse(0, drawn));
    EXPECT_TRUE(drawn.r == 3.0f && drawn.g == -1.0f && drawn.b == 0.5f && drawn.a == 1.0f);
    EXPECT_FALSE(model->GetMaterialDiffuse(1, drawn));
}
