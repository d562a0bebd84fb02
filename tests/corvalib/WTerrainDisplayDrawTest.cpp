// The terrain display drawn under a real camera looking straight down: texture layers blended by
// weight, holes at flagged cells and decals drawn only when asked for.

#include "corvalib/Terrain/WTerrainDisplay.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Utils/WMemInit.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/SpaWriter.h"
#include "tools/writers/TrdWriter.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kSize = 128;
constexpr uint32_t kBlack = 0x000000FF;
constexpr uint32_t kRed = 0x0000FFFF;
constexpr uint32_t kGreen = 0x00FF00FF;
constexpr uint32_t kBlue = 0xFF0000FF;
// Cell (64, 64) lies under the eye; a cell is about 19 pixels across from this height.
constexpr float kEyeHeight = 8.0f;
constexpr float kCentre = 64.5f;

// A solid-colour 2 x 2 texture file.
void WriteTexture(const char* path, uint8_t red, uint8_t green, uint8_t blue)
{
    std::vector<uint8_t> pixels;
    for (int k = 0; k < 4; ++k)
        pixels.insert(pixels.end(), {red, green, blue, 255});
    SpaWriter writer;
    writer.AddSingleImageFrame(2, 2, 2, pixels);
    ASSERT_TRUE(writer.Save(path));
}

// Two unlit textures, A red and B green, from the shared image cache, over a flat terrain of one
// world unit per cell; one decal layer. Lighting 0 shines from the eye, so lit decals keep their
// colour.
class WTerrainDisplayDrawTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWindow.IsReady());
        mSavedCamera = CAMERA;
        SearchWorkingFolderOnly();
        std::filesystem::create_directories("terrain/textures");
        WriteTexture("terrain/textures/a.spa", 255, 0, 0);
        WriteTexture("terrain/textures/b.spa", 0, 255, 0);

        mTerrain = std::make_unique<WTerrain>();
        mTerrain->Flatten(kTerrainZeroHeight);
        mDisplay = std::make_unique<WTerrainDisplay>(2);
        ASSERT_TRUE(TrdWriter(2, 1).Save("terrain/map.trd"));
        ASSERT_EQ(mDisplay->LoadFromFile("terrain/map", 1.0f), 0);
        mDisplay->SetTerrain(mTerrain.get());
        mDisplay->SetDecalCount(1);
        const char* names[2] = {"terrain/textures/a", "terrain/textures/b"};
        for (int t = 0; t < 2; ++t)
        {
            WImageSPA* image = mDisplay->LoadTextureImage(names[t], 1);
            ASSERT_NE(image, nullptr);
            mDisplay->SetMaterialImage(t, image, 0, true);
            mDisplay->SetMaterialFlags(t, WTerrainDisplay::kMaterialUnlit);
        }

        mCamera.SetEye(kCentre, kCentre, kEyeHeight);
        mCamera.SetTarget(kCentre, kCentre, 0.0f);
        const float up[3] = {0.0f, 1.0f, 0.0f};
        mCamera.SetUp(up);
        mDisplay->SetCamera(&mCamera);
        glEnable(GL_LIGHT0);
    }

    void TearDown() override
    {
        mDisplay.reset();
        EXPECT_EQ(WImageSPA::GetSharedCount(), 0) << "owned textures go back to the cache";
        CAMERA = mSavedCamera;
    }

    // Clears, applies the camera and draws the display with the flags.
    void DrawFrame(int flags)
    {
        mWindow.Clear(kBlack);
        gRenderState->Begin3D();
        mCamera.Apply();
        mDisplay->DrawRange(0, MAXROAMTEXTURES, 0, MAXROAMDECALS, flags);
    }

    // The window pixel over world point (x, y, 0).
    uint32_t PixelAt(float x, float y) const
    {
        float px = 0.0f;
        float py = 0.0f;
        gRenderState->Project(x, y, 0.0f, &px, &py);
        return mWindow.ReadPixel(static_cast<int>(px), static_cast<int>(py));
    }

    void ExpectColourAt(float x, float y, uint32_t expected, int tolerance = 8) const
    {
        const uint32_t actual = PixelAt(x, y);
        EXPECT_TRUE(ColoursNearRgb(actual, expected, tolerance))
            << "at (" << x << ", " << y << "): " << DescribeColour(actual) << ", expected " << DescribeColour(expected);
    }

    // Two triangles over cell (i, j) from the terrain's vertices, in the packed colour word.
    void AddDecalCell(int i, int j, uint32_t colour)
    {
        std::vector<WTerrainVertex>& list = *mDisplay->GetDecalList(0);
        const int corners[6][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j}, {i + 1, j + 1}, {i, j + 1}};
        for (const auto& corner : corners)
        {
            WTerrainVertex vertex = *mTerrain->GetVertex(corner[0], corner[1]);
            for (int k = 0; k < 4; ++k)
                vertex.mColour[k] = static_cast<uint8_t>(colour >> (8 * k));
            list.push_back(vertex);
        }
    }

    GlTestWindow mWindow{kSize, kSize};
    WCamera mCamera;
    WCamera* mSavedCamera = nullptr;
    std::unique_ptr<WTerrain> mTerrain;
    std::unique_ptr<WTerrainDisplay> mDisplay;
};
} // namespace

TEST_F(WTerrainDisplayDrawTest, TextureADrawsAloneWhileBHasNoWeight)
{
    mDisplay->FillTextureLayer(0, 1.0f);
    mDisplay->Rebuild(0, MAXROAMTEXTURES);
    const int batches = gRenderer->GetBatches();
    DrawFrame(WTerrainDisplay::kDrawTextures | WTerrainDisplay::kDrawDecals);
    EXPECT_EQ(gRenderer->GetBatches() - batches, 1) << "B's empty list is not drawn";
    ExpectColourAt(kCentre, kCentre, kRed);
    ExpectColourAt(63.2f, 65.8f, kRed);
}

TEST_F(WTerrainDisplayDrawTest, BOfWeight128MixesHalfAndHalfOverA)
{
    mDisplay->FillTextureLayer(0, 1.0f);
    mDisplay->FillTextureLayer(1, 0.0f);
    for (int i = 60; i <= 69; ++i)
        for (int j = 60; j <= 69; ++j)
            mDisplay->SetTextureWeightByte(i, j, 1, 128);
    mDisplay->Rebuild(0, MAXROAMTEXTURES);
    DrawFrame(WTerrainDisplay::kDrawTextures);
    ExpectColourAt(kCentre, kCentre, PackColour(127, 128, 0, 255), 3);
    ExpectColourAt(63.5f, 65.5f, PackColour(127, 128, 0, 255), 3);

    // A texture that asks for its image and has none is skipped: A alone again.
    mDisplay->SetMaterialImage(1, nullptr, 0, false);
    DrawFrame(WTerrainDisplay::kDrawTextures);
    ExpectColourAt(kCentre, kCentre, kRed);

    // With texture 0 drawn through material 1 nothing of A is left to draw.
    mDisplay->SetTextureOffset(1);
    DrawFrame(WTerrainDisplay::kDrawTextures);
    ExpectColourAt(kCentre, kCentre, kBlack);
}

TEST_F(WTerrainDisplayDrawTest, AFlaggedCellIsAHole)
{
    mDisplay->FillTextureLayer(0, 1.0f);
    mTerrain->SetFlagRect(64u | (64u << 16), 1u | (1u << 16), 1);
    mDisplay->Rebuild(0, MAXROAMTEXTURES);
    DrawFrame(WTerrainDisplay::kDrawTextures | WTerrainDisplay::kDrawDecals);
    ExpectColourAt(kCentre, kCentre, kBlack);
    ExpectColourAt(64.1f, 64.9f, kBlack);
    ExpectColourAt(63.5f, 64.5f, kRed);
    ExpectColourAt(64.5f, 65.5f, kRed);
}

TEST_F(WTerrainDisplayDrawTest, DecalsDrawOnlyWithFlagTwo)
{
    mDisplay->FillTextureLayer(0, 1.0f);
    mDisplay->Rebuild(0, MAXROAMTEXTURES);
    AddDecalCell(64, 64, 0xFF0000FFu); // alpha 255, blue 255

    DrawFrame(WTerrainDisplay::kDrawTextures);
    ExpectColourAt(kCentre, kCentre, kRed);

    DrawFrame(WTerrainDisplay::kDrawDecals);
    ExpectColourAt(kCentre, kCentre, kBlue);
    ExpectColourAt(63.5f, 64.5f, kBlack); // no texture with flag 2 alone

    // Both, the decal at half alpha over A.
    mDisplay->SetDecalAlpha(0.5f);
    DrawFrame(WTerrainDisplay::kDrawTextures | WTerrainDisplay::kDrawDecals);
    ExpectColourAt(kCentre, kCentre, PackColour(127, 0, 128, 255), 3);
    ExpectColourAt(63.5f, 64.5f, kRed);
}

TEST_F(WTerrainDisplayDrawTest, DecalChecksRunOnlyWhenDecalsDraw)
{
    mDisplay->SetDecalCount(0);
    mDisplay->FillTextureLayer(0, 1.0f);
    mDisplay->Rebuild(0, MAXROAMTEXTURES);
    DrawFrame(WTerrainDisplay::kDrawTextures | WTerrainDisplay::kDrawDecals);
    mDisplay->Draw();
    EXPECT_EQ(ReadLog().find("minDecal"), std::string::npos);
    EXPECT_EQ(ReadLog().find("maxDecal"), std::string::npos);
    ExpectColourAt(kCentre, kCentre, kRed);

    mDisplay->SetDecalCount(1);
    DrawFrame(WTerrainDisplay::kDrawTextures);
    EXPECT_EQ(ReadLog().find("maxDecal"), std::string::npos);
    mDisplay->DrawRange(0, MAXROAMTEXTURES, 0, 5, WTerrainDisplay::kDrawDecals);
    EXPECT_NE(ReadLog().find("maxDecal > minDecal && maxDecal <= mDecalCount"), std::string::npos);
}
