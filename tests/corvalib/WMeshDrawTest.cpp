// A loaded mesh drawn in a window under a scene layer's camera: each part by its material's
// render method, additive parts after the layer's objects, one part on its own without its
// material.

#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WMaterialList.h"
#include "corvalib/Graphics/WMesh.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WScene.h"
#include "corvalib/Io/WFile.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/SpaWriter.h"
#include "tools/writers/WmeWriter.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kGrey = 0x808080FF;
constexpr uint16_t kAdditiveFile = 0x0100;

// Two unit quads facing +z, over x -3..-1 (vertices 0-3) and x 1..3 (4-7), each mapping the
// whole first texture; a format without texture coordinates leaves them out.
void AddTwoQuads(std::vector<WmeWriter::Vertex>& vertices, std::vector<uint16_t>& indices)
{
    for (float left : {-3.0f, 1.0f})
    {
        const auto first = static_cast<uint16_t>(vertices.size());
        const float corners[4][2] = {{left, -1}, {left + 2, -1}, {left + 2, 1}, {left, 1}};
        for (const auto& corner : corners)
        {
            WmeWriter::Vertex vertex;
            vertex.position[0] = corner[0];
            vertex.position[1] = corner[1];
            vertex.uv[0][0] = corner[0] < left + 1 ? 0.0f : 1.0f;
            vertex.uv[0][1] = corner[1] < 0 ? 0.0f : 1.0f;
            vertices.push_back(vertex);
        }
        for (int i : {0, 1, 2, 0, 2, 3})
            indices.push_back(static_cast<uint16_t>(first + i));
    }
}

// Two unit quads facing +z: group "solid" over x -3..-1 in a self-lit red material, group
// "glow" over x 1..3 in a self-lit additive half-alpha green one.
std::vector<uint8_t> TwoQuadMesh()
{
    WmeWriter writer;
    WmeWriter::Material red;
    const uint8_t redBgra[4] = {0, 0, 255, 255};
    std::copy(redBgra, redBgra + 4, red.diffuse);
    std::fill(red.emission, red.emission + 4, 255);
    writer.AddMaterial(red);
    WmeWriter::Material green = red;
    const uint8_t greenBgra[4] = {0, 255, 0, 128};  // half alpha: blended, added to what is there
    std::copy(greenBgra, greenBgra + 4, green.diffuse);
    green.flags = kAdditiveFile;
    writer.AddMaterial(green);

    std::vector<WmeWriter::Vertex> vertices;
    std::vector<uint16_t> indices;
    AddTwoQuads(vertices, indices);
    writer.SetVertices(0x0001 | 0x0800, vertices);
    writer.SetIndices(indices);
    WmeWriter::Group solid;
    solid.name = "solid";
    solid.parts = {{0, 0, 3, 0, 2}};
    writer.AddGroup(solid);
    WmeWriter::Group glow;
    glow.name = "glow";
    glow.parts = {{1, 4, 7, 6, 2}};
    writer.AddGroup(glow);
    return writer.Build();
}

// The material list and CAMERA put back afterwards.
class WMeshDrawTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWindow.IsReady());
        mSavedMaterials = gMaterialList.GetCount();
        mSavedCamera = CAMERA;
        mCamera.SetEye(0, 0, 10);
        mCamera.SetTarget(0, 0, 0);
        mCamera.SetUp(0, 1, 0);
        mLayer = mScene.GetLayer(0);
        mLayer->SetCamera(&mCamera, false);
        const std::vector<uint8_t> bytes = TwoQuadMesh();
        ASSERT_EQ(mMesh.LoadFromData(bytes.data(), static_cast<int64_t>(bytes.size()), "quads.wme", 1.0f), 0);
    }
    void TearDown() override
    {
        gMaterialList.TruncateForTest(mSavedMaterials);
        CAMERA = mSavedCamera;
    }

    uint32_t PixelAt(float x, float y) const
    {
        float sx = 0.0f;
        float sy = 0.0f;
        gRenderState->Project(x, y, 0, &sx, &sy);
        return mWindow.ReadPixel(static_cast<int>(sx), static_cast<int>(sy));
    }

    void ExpectPixel(float x, float y, uint32_t expected, const char* what) const
    {
        const uint32_t actual = PixelAt(x, y);
        EXPECT_TRUE(ColoursNearRgb(actual, expected, 4))
            << what << ": " << DescribeColour(actual) << ", expected " << DescribeColour(expected);
    }

    GlTestWindow mWindow{64, 64};
    WCamera mCamera;
    WScene mScene;
    WSceneLayer* mLayer = nullptr;
    WMesh mMesh;
    int mSavedMaterials = 0;
    WCamera* mSavedCamera = nullptr;
};
} // namespace

TEST_F(WMeshDrawTest, AdditivePartsWaitForTheLayerAndAddWithoutWritingDepth)
{
    mWindow.Clear(kGrey);
    mLayer->Setup();
    const int before = gRenderer->GetTrianglesDrawn();
    mMesh.Render();
    EXPECT_EQ(gRenderer->GetTrianglesDrawn() - before, 4);
    ExpectPixel(-2, 0, PackColour(255, 0, 0, 255), "solid part, at once");
    // Used to be drawn at once: the file's additive bit never reached the part's record.
    ExpectPixel(2, 0, kGrey, "additive part, not yet");
    ASSERT_EQ(mLayer->GetDeferredCount(), 1);

    mLayer->DrawDeferred();
    ExpectPixel(2, 0, PackColour(128, 255, 128, 255), "additive part, added to the grey");
    ExpectPixel(-2, 0, PackColour(255, 0, 0, 255), "solid part, unchanged");
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(WMeshDrawTest, OnePartOnItsOwnKeepsTheCurrentColour)
{
    mWindow.Clear(kGrey);
    mLayer->Setup();
    gRenderState->DisableLighting();
    gRenderState->DisableTexturing();
    gRenderState->DisableBlend();
    gRenderState->SetColor(0xFF0000FF);  // blue
    const int before = gRenderer->GetTrianglesDrawn();
    mMesh.DrawGroupByIndex(0, 0);
    EXPECT_EQ(gRenderer->GetTrianglesDrawn() - before, 2);
    ExpectPixel(-2, 0, PackColour(0, 0, 255, 255), "solid part without its material");
    ExpectPixel(2, 0, kGrey, "the other group");
    mMesh.DrawGroupByIndex(1, 0);
    EXPECT_EQ(mLayer->GetDeferredCount(), 1) << "an additive part waits for the layer on its own too";
    mLayer->DrawDeferred();
}

TEST_F(WMeshDrawTest, ColourChangesByGroupReachOnlyTheMaterialOfThatGroup)
{
    struct Case
    {
        const char* name;
        void (*change)(WGraphic3D&);  // the packed-colour forms
        uint32_t solid;
        uint32_t glow;
    };
    const uint32_t red = PackColour(255, 0, 0, 255);
    const uint32_t glow = PackColour(128, 255, 128, 255);
    const Case cases[] = {
        {"group 0 diffuse blue", [](WGraphic3D& m) { m.SetGroupDiffuse(0xFF0000FFu, 0, 0); }, PackColour(0, 0, 255, 255), glow},
        // Opaque now: an additive material blends only while its alpha is below 0.99.
        {"group 1 diffuse opaque red", [](WGraphic3D& m) { m.SetGroupDiffuse(0x0000FFFFu, 1, 0); }, red, red},
        {"group 1 diffuse half-alpha red", [](WGraphic3D& m) { m.SetGroupDiffuse(0x0000FF80u, 1, 0); }, red,
         PackColour(255, 128, 128, 255)},
        {"a group outside the mesh", [](WGraphic3D& m) { m.SetGroupDiffuse(0xFF0000FFu, 2, 0); }, red, glow},
        // Half blue over the grey for the solid group; half blue added to it for the glow.
        {"every material half-alpha blue", [](WGraphic3D& m) { m.SetAllMaterialsDiffuse(0xFF000080u); },
         PackColour(64, 64, 192, 255), PackColour(128, 128, 255, 255)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WMesh mesh;
        const std::vector<uint8_t> bytes = TwoQuadMesh();
        ASSERT_EQ(mesh.LoadFromData(bytes.data(), static_cast<int64_t>(bytes.size()), "quads.wme", 1.0f), 0);
        c.change(mesh);
        mWindow.Clear(kGrey);
        mLayer->Setup();
        mesh.Render();
        mLayer->DrawDeferred();
        ExpectPixel(-2, 0, c.solid, "solid group");
        ExpectPixel(2, 0, c.glow, "glow group");
        // The fixture's mesh of the same file keeps its own colours.
        mWindow.Clear(kGrey);
        mLayer->Setup();
        mMesh.Render();
        mLayer->DrawDeferred();
        ExpectPixel(-2, 0, red, "the other mesh's solid group");
        ExpectPixel(2, 0, glow, "the other mesh's glow group");
    }
}

TEST_F(WMeshDrawTest, ALayerWhoseImageIsMissingIsLeftEmptyAndTheOtherGroupsStillDraw)
{
    // Images are looked up from the test's folder first; the list goes back after.
    struct SearchHere
    {
        SearchHere() { WFile::PushSearchDir("", false); }
        ~SearchHere() { WFile::PopSearchDir(); }
    } searchHere;
    SpaWriter image;
    image.AddSolidFrame(2, 2, PackColour(0, 0, 255, 255));
    ASSERT_TRUE(image.Save("blue.spa"));

    // Group "found" over x -3..-1 textured blue; group "lost" over x 1..3 naming an image that
    // is not there, with a name as long as its field holds.
    WmeWriter writer;
    WmeWriter::Material found;
    std::fill(found.emission, found.emission + 4, 255);
    found.layers = {{"blue", 0}};
    writer.AddMaterial(found);
    WmeWriter::Material lost = found;
    lost.layers = {{std::string(30, 'x') + "y", 0}};
    writer.AddMaterial(lost);
    std::vector<WmeWriter::Vertex> vertices;
    std::vector<uint16_t> indices;
    AddTwoQuads(vertices, indices);
    writer.SetVertices(0x0001 | 0x0800 | 0x0008, vertices);
    writer.SetIndices(indices);
    writer.AddGroup({"found", {{0, 0, 3, 0, 2}}, {}, false, {}, {}});
    writer.AddGroup({"lost", {{1, 4, 7, 6, 2}}, {}, false, {}, {}});
    const std::vector<uint8_t> bytes = writer.Build();

    WMesh mesh;
    ASSERT_EQ(mesh.LoadFromData(bytes.data(), static_cast<int64_t>(bytes.size()), "textured.wme", 1.0f), 0);
    EXPECT_NE(ReadLog().find(std::string(30, 'x') + "y.spa"), std::string::npos) << "the missing name, whole";
    mWindow.Clear(kGrey);
    mLayer->Setup();
    mesh.Render();
    mLayer->DrawDeferred();
    ExpectPixel(-2, 0, PackColour(0, 0, 255, 255), "the textured group");
    ExpectPixel(0, 0, kGrey, "between the groups");

    // A texture handed to the empty material later is drawn; the other material keeps its own.
    SpaWriter greenWriter;
    greenWriter.AddSolidFrame(2, 2, PackColour(0, 255, 0, 255));
    ASSERT_TRUE(greenWriter.Save("green.spa"));
    WImageSPA green;
    ASSERT_EQ(green.Load("green.spa", false, true), 0);
    mesh.SetMaterialTexture(1, &green, 0, false);
    mesh.SetMaterialTexture(7, &green, 0, false); // no such material: nothing changes
    mWindow.Clear(kGrey);
    mLayer->Setup();
    mesh.Render();
    mLayer->DrawDeferred();
    ExpectPixel(2, 0, PackColour(0, 255, 0, 255), "the group given a texture");
    ExpectPixel(-2, 0, PackColour(0, 0, 255, 255), "the textured group, unchanged");
    mesh.SetMaterialTexture(1, nullptr, 0, false); // the archive goes before the list material
}
