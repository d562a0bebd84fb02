#include "corvalib/Graphics/WSprite.h"

#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Graphics/WSolidRect.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/SpaWriter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kBlack = 0x000000FF;
constexpr uint32_t kGrey = 0x808080FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0x0000FFFF;
constexpr uint32_t kGreen = 0x00FF00FF;
constexpr uint32_t kBlue = 0xFF0000FF;

// Packed colour (alpha low) from bytes.
constexpr uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255)
{
    return a | (r << 8) | (g << 16) | (b << 24);
}

// 4 x 4 pixels: the two left columns `left`, the two right ones `right` (packed colours).
std::vector<uint8_t> Halves(int bytesPerPixel, uint32_t left, uint32_t right)
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 4; ++x)
        {
            const uint32_t c = x < 2 ? left : right;
            pixels.insert(pixels.end(), {static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16),
                                         static_cast<uint8_t>(c >> 24)});
            if (bytesPerPixel == 4)
                pixels.push_back(static_cast<uint8_t>(c));
        }
    }
    return pixels;
}

// One DXT colour block: colours c0 and c1 (5:6:5), every row with the given 2-bit indices.
std::vector<uint8_t> ColourBlock(uint16_t c0, uint16_t c1, const int (&rowIndices)[4])
{
    uint8_t row = 0;
    for (int x = 0; x < 4; ++x)
        row = static_cast<uint8_t>(row | (rowIndices[x] << (2 * x)));
    return {static_cast<uint8_t>(c0), static_cast<uint8_t>(c0 >> 8), static_cast<uint8_t>(c1),
            static_cast<uint8_t>(c1 >> 8), row, row, row, row};
}

constexpr uint16_t kRed565 = 0xF800;
constexpr uint16_t kBlue565 = 0x001F;

struct TypeCase
{
    const char* name;
    int type;
    std::vector<uint8_t> pixels;
    uint32_t left;   // expected on screen
    uint32_t right;  // kGrey: transparent, the background shows
};

std::vector<TypeCase> PixelTypeCases()
{
    const uint32_t warm = Pack(200, 40, 90);
    const uint32_t cold = Pack(20, 160, 220);
    // DXT3: 4-bit alpha, 15 on the left, 0 on the right.
    std::vector<uint8_t> dxt3 = {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00};
    const std::vector<uint8_t> redBlue = ColourBlock(kRed565, kBlue565, {0, 0, 1, 1});
    dxt3.insert(dxt3.end(), redBlue.begin(), redBlue.end());
    // DXT5: alpha 255 (index 0) on the left, 0 (index 1) on the right; 3-bit indices.
    std::vector<uint8_t> dxt5 = {255, 0};
    uint64_t alphaBits = 0;
    for (int y = 0; y < 4; ++y)
        alphaBits |= static_cast<uint64_t>((1 << 6) | (1 << 9)) << (12 * y);
    for (int i = 0; i < 6; ++i)
        dxt5.push_back(static_cast<uint8_t>(alphaBits >> (8 * i)));
    dxt5.insert(dxt5.end(), redBlue.begin(), redBlue.end());

    return {
        {"RGB", WPixmap::kPixelRGB, Halves(3, warm, cold), warm, cold},
        {"RGBA", WPixmap::kPixelRGBA, Halves(4, cold, Pack(0, 0, 0, 0)), cold, kGrey},
        {"DXT1", WPixmap::kPixelDXT1, redBlue, kRed, kBlue},
        // c0 <= c1: index 3 is transparent.
        {"DXT1 with alpha", WPixmap::kPixelDXT1A, ColourBlock(kBlue565, kRed565, {0, 0, 3, 3}), kBlue, kGrey},
        {"DXT3", WPixmap::kPixelDXT3, dxt3, kRed, kGrey},
        {"DXT5", WPixmap::kPixelDXT5, dxt5, kRed, kGrey},
    };
}

// A 64 x 64 window at logical scale 1 with a root group over it; the render state is set up
// before any pixmap is made.
class WSpriteTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWindow.IsReady());
        WFile::Init();
        WFile::ClearSearchDirs();
        mRoot.SetRect(0, 0, 64, 64);
    }

    void DrawRoot(uint32_t background)
    {
        mWindow.Clear(background);
        gRenderState->ClearMode();
        mRoot.Render();
    }

    void ExpectPixel(int x, int y, uint32_t expected, int tolerance) const
    {
        const uint32_t actual = mWindow.ReadPixel(x, y);
        EXPECT_TRUE(ColoursNearRgb(actual, expected, tolerance))
            << "pixel (" << x << ", " << y << "): " << DescribeColour(actual) << ", expected "
            << DescribeColour(expected);
    }

    WSprite* AddSprite(const char* file, float x, float y)
    {
        auto* sprite = new WSprite(&mRoot);
        sprite->LoadImage(file);
        sprite->SizeToFrame();
        sprite->SetPosition(x, y);
        return sprite;
    }

    // Draws a sprite of every pixel type side by side and checks both halves of each.
    void DrawEveryPixelType()
    {
        const std::vector<TypeCase> cases = PixelTypeCases();
        for (size_t i = 0; i < cases.size(); ++i)
        {
            SpaWriter writer;
            writer.AddSingleImageFrame(static_cast<int16_t>(cases[i].type), 4, 4, cases[i].pixels);
            const std::string name = "type" + std::to_string(i) + ".spa";
            ASSERT_TRUE(writer.Save(name));
            AddSprite(name.c_str(), 4.0f + 10.0f * static_cast<float>(i), 8.0f);
        }
        DrawRoot(kGrey);
        for (size_t i = 0; i < cases.size(); ++i)
        {
            SCOPED_TRACE(cases[i].name);
            const int x = 4 + 10 * static_cast<int>(i);
            for (int y = 8; y < 12; ++y)
            {
                ExpectPixel(x, y, cases[i].left, 8);
                ExpectPixel(x + 1, y, cases[i].left, 8);
                ExpectPixel(x + 2, y, cases[i].right, 8);
                ExpectPixel(x + 3, y, cases[i].right, 8);
            }
            ExpectPixel(x + 4, 8, kGrey, 0);
        }
    }

    // Before the window: put back after it is gone, as the process had them.
    ScopedGlobal<bool> mS3TC{gRenderState->mS3TC};
    ScopedGlobal<float> mFrameDelta{gFrameDeltaSeconds};
    GlTestWindow mWindow;
    WGraphic2DGroup mRoot;
};
} // namespace

TEST_F(WSpriteTest, EveryPixelTypeThroughTheSoftwareDecoder)
{
    // Chosen before the data is set: the block types are decoded as they are read.
    gRenderState->mS3TC = false;
    DrawEveryPixelType();
}

TEST_F(WSpriteTest, EveryPixelTypeThroughS3TC)
{
    if (!gRenderState->mS3TC)
        GTEST_SKIP() << "the driver offers no S3TC upload";
    DrawEveryPixelType();
}

// The outline of a graphic drawn after an image used to pick up the image's texture.
TEST_F(WSpriteTest, ASpriteThenATranslucentRectangleThenBorderedGraphicsDrawInTheirOwnColours)
{
    SpaWriter green;
    green.AddSingleImageFrame(WPixmap::kPixelRGBA, 4, 4, Halves(4, kGreen, kGreen));
    ASSERT_TRUE(green.Save("green.spa"));

    WSprite* sprite = AddSprite("green", 0, 0);
    sprite->SetScale(4); // 16 x 16 on screen
    auto* veil = new WSolidRect(&mRoot);
    veil->SetRect(8, 8, 16, 16);
    veil->SetColor(Pack(255, 0, 0, 128));
    auto* framed = new WGraphic2D(&mRoot);
    framed->SetRect(30, 30, 10, 10);
    framed->SetBorder(WGraphic2D::kBorderOutline, kWhite, 1);
    // A second sprite with a border of its own, then a bordered graphic straight after it.
    WSprite* boxed = AddSprite("green", 44, 4);
    boxed->SetBorder(WGraphic2D::kBorderOutline, kBlue, 1);
    auto* after = new WGraphic2D(&mRoot);
    after->SetRect(44, 30, 10, 10);
    after->SetBorder(WGraphic2D::kBorderOutline, kWhite, 3);

    DrawRoot(kBlack);
    ExpectPixel(4, 4, kGreen, 0);
    ExpectPixel(12, 12, Pack(128, 127, 0), 3);  // half red over green
    ExpectPixel(20, 20, Pack(128, 0, 0), 3);    // half red over black
    ExpectPixel(30, 30, kWhite, 0);
    ExpectPixel(40, 35, kWhite, 0);
    ExpectPixel(35, 35, kBlack, 0);
    ExpectPixel(44, 4, kGreen, 0);              // the image covers the border's top and left strips
    ExpectPixel(48, 5, kBlue, 0);               // the right and bottom strips stand outside it
    ExpectPixel(45, 8, kBlue, 0);
    ExpectPixel(43, 29, kWhite, 0);             // thickness 3 reaches one pixel outward
    ExpectPixel(48, 31, kWhite, 0);
    ExpectPixel(48, 35, kBlack, 0);
}

namespace
{
// Sprite scenes drawn through the group (consecutive sprites of one image batched) and one graphic
// at a time, another texture bound before each: the pixels must not differ.
struct BatchScene
{
    const char* name;
    bool scaledWindow;   // the logical space stretched over the window (linear filtering)
    int expectedBatches; // drawn through the group
};

void PrintTo(const BatchScene& scene, std::ostream* out)
{
    *out << scene.name;
}

class WSpriteBatchTest : public WSpriteTest, public testing::WithParamInterface<BatchScene>
{
protected:
    void SetUp() override
    {
        WSpriteTest::SetUp();
        // Soft alpha edges and a gradient, so any change in blending or sampling shows.
        std::vector<uint8_t> pixels;
        for (int y = 0; y < 8; ++y)
        {
            for (int x = 0; x < 8; ++x)
            {
                const bool edge = x == 0 || y == 0 || x == 7 || y == 7;
                pixels.insert(pixels.end(), {static_cast<uint8_t>(x * 32), static_cast<uint8_t>(y * 32), 90,
                                             static_cast<uint8_t>(edge ? 100 : 255)});
            }
        }
        SpaWriter soft;
        soft.AddSingleImageFrame(WPixmap::kPixelRGBA, 8, 8, pixels);
        ASSERT_TRUE(soft.Save("soft.spa"));
        SpaWriter blue;
        blue.AddSingleImageFrame(WPixmap::kPixelRGB, 4, 4, Halves(3, kBlue, kRed));
        ASSERT_TRUE(blue.Save("blue.spa"));
    }

    std::vector<uint32_t> ReadBack() const
    {
        std::vector<uint32_t> image;
        for (int y = 0; y < mWindow.GetHeight(); ++y)
            for (int x = 0; x < mWindow.GetWidth(); ++x)
                image.push_back(mWindow.ReadPixel(x, y));
        return image;
    }

    // Overlapping runs of one image broken by: another image, a tint, a scale, a border, a
    // rectangle, a rotation, a hidden sprite (which does not break a run) and a nested group.
    void BuildScene()
    {
        const auto at = [](int i, int step) { return static_cast<float>((i * step) % 52); };
        for (int i = 0; i < 8; ++i)
            AddSprite("soft", at(i, 7), at(i, 11));
        AddSprite("soft", 20, 20)->SetVisible(false);
        for (int i = 0; i < 3; ++i)
            AddSprite("soft", at(i, 5) + 3, 30)->SetColor(Pack(255, 200, 100, 180));
        AddSprite("blue", 30, 2);
        AddSprite("soft", 31, 3)->SetScale(2.5f, 1.5f);
        AddSprite("soft", 33, 5)->SetScale(2.5f, 1.5f);
        AddSprite("soft", 12, 40)->SetBorder(WGraphic2D::kBorderOutline, kWhite, 1);
        AddSprite("soft", 14, 42);
        auto* veil = new WSolidRect(&mRoot);
        veil->SetRect(10, 10, 20, 6);
        veil->SetColor(Pack(0, 255, 0, 100));
        AddSprite("soft", 11, 11)->SetRotation(0.5f);
        AddSprite("soft", 13, 13);
        mPanel = new WGraphic2DGroup(&mRoot);
        mPanel->SetRect(40, 36, 20, 20);
        for (int i = 0; i < 4; ++i)
        {
            auto* sprite = new WSprite(mPanel);
            sprite->LoadImage("soft");
            sprite->SizeToFrame();
            sprite->SetPosition(static_cast<float>(i * 3), static_cast<float>(i * 2));
        }
    }

    // What rendering the root did before sprites shared batches: each graphic on its own.
    void RenderOneByOne()
    {
        WPixmap spoiler;
        const uint8_t white[4] = {255, 255, 255, 255};
        ASSERT_TRUE(spoiler.SetData(white, sizeof(white), 1, 1, WPixmap::kPixelRGBA, false, 1));
        mWindow.Clear(kGrey);
        gRenderState->ClearMode();
        gRenderState->Begin2D();
        for (int i = 0; i < mRoot.GetChildCount(); ++i)
        {
            WGraphic* const child = mRoot.GetChild(i);
            if (child != mPanel)
            {
                spoiler.Bind();
                child->Render();
                continue;
            }
            gRenderState->Translate(mPanel->GetXf(), mPanel->GetYf(), 0.0f, false);
            for (int j = 0; j < mPanel->GetChildCount(); ++j)
            {
                spoiler.Bind();
                mPanel->GetChild(j)->Render();
            }
            gRenderState->Begin2D();
            gRenderState->Translate(-mPanel->GetXf(), -mPanel->GetYf(), 0.0f, false);
        }
    }

    WGraphic2DGroup* mPanel = nullptr;
};
} // namespace

TEST_P(WSpriteBatchTest, ConsecutiveSpritesOfOneImageShareABatchAndDrawTheSamePixels)
{
    if (GetParam().scaledWindow)
    {
        gRenderState->SetScaling(true);
        gRenderState->SetReferenceHeight(48);
        gRenderState->SetScaleFactor(0.5f);
        gRenderState->SetScreenSize(mWindow.GetWidth(), mWindow.GetHeight());
    }
    BuildScene();

    gRenderer->BeginFrame();
    const int bindsBefore = gRenderer->GetTextureBinds();
    DrawRoot(kGrey);
    EXPECT_LE(gRenderer->GetTextureBinds() - bindsBefore, 6);
    // 8 + 1 hidden; 3 tinted; blue; 2 scaled; the border's 4 strips and its sprite; 1; the
    // rectangle; rotated; 1; the panel's 4.
    EXPECT_EQ(gRenderer->GetBatches(), GetParam().expectedBatches);
    const std::vector<uint32_t> together = ReadBack();

    RenderOneByOne();
    const std::vector<uint32_t> alone = ReadBack();
    ASSERT_EQ(together.size(), alone.size());
    int differing = 0;
    for (size_t i = 0; i < together.size(); ++i)
    {
        if (together[i] == alone[i])
            continue;
        if (++differing <= 5)
            ADD_FAILURE() << "pixel (" << i % mWindow.GetWidth() << ", " << i / mWindow.GetWidth()
                          << "): batched " << DescribeColour(together[i]) << ", alone " << DescribeColour(alone[i]);
    }
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Scenes, WSpriteBatchTest,
                         testing::Values(BatchScene{"WindowScale", false, 14}, BatchScene{"StretchedSpace", true, 14}),
                         [](const testing::TestParamInfo<BatchScene>& info) { return std::string(info.param.name); });

TEST_F(WSpriteTest, AnimatedArchivesAdvanceTheSpritesFrameAsItDraws)
{
    SpaWriter writer;
    writer.SetFrameRate(10);
    writer.SetFlags(WImageSPA::kFlagLoop);
    const uint32_t colours[5] = {kRed, kGreen, kBlue, kWhite, Pack(255, 255, 0)};
    for (const uint32_t colour : colours)
        writer.AddSingleImageFrame(WPixmap::kPixelRGB, 4, 4, Halves(3, colour, colour));
    ASSERT_TRUE(writer.Save("blink.spa"));
    WSprite* sprite = AddSprite("blink", 10, 10);
    EXPECT_EQ(sprite->GetFrameCount(), 5);

    gFrameDeltaSeconds = 0.125f;
    const int expectedFrames[] = {1, 2, 3, 0, 1};
    for (const int frame : expectedFrames)
    {
        DrawRoot(kBlack);
        EXPECT_EQ(sprite->GetFrame(), frame);
        ExpectPixel(11, 11, colours[frame], 8);
    }
    sprite->RestartAnimation();
    EXPECT_EQ(sprite->GetFrame(), 0);
}

TEST_F(WSpriteTest, TiledSpritesRepeatTheFrameOverTheirRectangle)
{
    SpaWriter writer;
    writer.AddSingleImageFrame(WPixmap::kPixelRGB, 2, 1, {255, 0, 0, 0, 0, 255});
    ASSERT_TRUE(writer.Save("stripe.spa"));
    auto* sprite = new WSprite(&mRoot);
    sprite->LoadImage("stripe");
    sprite->SetRect(10, 10, 5, 2);
    sprite->SetTiled(true);
    DrawRoot(kBlack);
    const uint32_t expected[] = {kRed, kBlue, kRed, kBlue, kRed, kBlack};
    for (int x = 0; x < 6; ++x)
    {
        ExpectPixel(10 + x, 10, expected[x], 8);
        ExpectPixel(10 + x, 11, expected[x], 8);
    }
    ExpectPixel(10, 12, kBlack, 0);
}

TEST_F(WSpriteTest, SolidRectanglesFillGradientsAndSkipTransparentColours)
{
    auto* gradient = new WSolidRect(&mRoot);
    gradient->SetRect(0, 0, 32, 32);
    gradient->SetCornerColors(kRed, kGreen, kBlue, kWhite);
    auto* invisible = new WSolidRect(&mRoot);
    invisible->SetRect(40, 40, 10, 10);
    invisible->SetColor(Pack(255, 255, 255, 0));
    invisible->SetBorder(WGraphic2D::kBorderOutline, kWhite, 2);

    DrawRoot(kBlack);
    ExpectPixel(0, 0, kRed, 16);
    ExpectPixel(31, 0, kGreen, 16);
    ExpectPixel(0, 31, kBlue, 16);
    ExpectPixel(31, 31, kWhite, 16);
    ExpectPixel(40, 40, kBlack, 0);
    ExpectPixel(45, 45, kBlack, 0);

    uint32_t colour = 0;
    invisible->GetColor(&colour);
    EXPECT_EQ(colour, kWhite) << "a solid rectangle answers white to the 2D colour query";
    invisible->GetSolidColor(&colour);
    EXPECT_EQ(colour, Pack(255, 255, 255, 0));
}

TEST_F(WSpriteTest, ClippingLimitsAGroupsChildrenToItsScreenRectangle)
{
    SpaWriter writer;
    writer.AddSingleImageFrame(WPixmap::kPixelRGB, 4, 4, Halves(3, kGreen, kGreen));
    ASSERT_TRUE(writer.Save("green.spa"));
    auto* panel = new WGraphic2DGroup(&mRoot);
    panel->SetRect(10, 10, 8, 8);
    panel->SetClipping(true);
    auto* sprite = new WSprite(panel);
    sprite->LoadImage("green");
    sprite->SetRect(-4, -4, 16, 16);
    sprite->SetScale(4);
    DrawRoot(kBlack);
    ExpectPixel(10, 10, kGreen, 0);
    ExpectPixel(17, 17, kGreen, 0);
    ExpectPixel(9, 12, kBlack, 0);
    ExpectPixel(18, 12, kBlack, 0);
}

TEST(WSpriteImage, FramesAreCheckedAndOwnedImagesGiven)
{
    const ScopedGlobal<bool> s3tc(gRenderState->mS3TC);
    gRenderState->mS3TC = false;
    SpaWriter writer;
    writer.AddSingleImageFrame(WPixmap::kPixelRGB, 4, 2, std::vector<uint8_t>(24, 7));
    writer.AddSingleImageFrame(WPixmap::kPixelRGB, 4, 2, std::vector<uint8_t>(24, 9));
    ASSERT_TRUE(writer.Save("two.spa"));
    auto* image = new WImageSPA;
    ASSERT_EQ(image->Load("two", true, false), 0);

    WSprite sprite;
    EXPECT_EQ(sprite.GetFrameCount(), 1);
    sprite.SetImage(image, true, false); // owned, not shared: the sprite deletes it
    sprite.SetFrame(1);
    EXPECT_EQ(sprite.GetFrame(), 1);
    // An index outside the image used to be stored and drawn from.
    sprite.SetFrame(2);
    sprite.SetFrame(-1);
    EXPECT_EQ(sprite.GetFrame(), 1);
    EXPECT_EQ(CountOf(ReadLog(), "mSpaRef.mCurFrame >= 0"), 2u);

    sprite.SetScale(2.5f, 0.5f);
    sprite.SizeToFrameScaled();
    EXPECT_EQ(sprite.GetWidth(), 10);
    EXPECT_EQ(sprite.GetHeight(), 1);
    sprite.SetSize(8, 8);
    sprite.FitScaleToSize();
    EXPECT_FLOAT_EQ(sprite.GetScaleX(), 2);
    EXPECT_FLOAT_EQ(sprite.GetScaleY(), 4);

    WSprite* asSprite = nullptr;
    EXPECT_TRUE(sprite.AsSprite(&asSprite));
    EXPECT_EQ(asSprite, &sprite);

    sprite.SetColor(kRed);
    sprite.SetRotation(1.0f);
    sprite.ClearImage();
    EXPECT_EQ(sprite.GetImage(), nullptr);
    uint32_t colour = 0;
    sprite.GetColor(&colour);
    EXPECT_EQ(colour, kWhite);
    EXPECT_FLOAT_EQ(sprite.GetRotation(), 0);
    sprite.FitScaleToSize();
    EXPECT_FLOAT_EQ(sprite.GetScaleX(), 1);
}
