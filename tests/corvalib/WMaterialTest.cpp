// Materials: classification, equality and copies with their image references, the list, and
// Apply's fixed-function state and technique choice under a window.

#include "corvalib/Graphics/WMaterial.h"

#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WMaterialList.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Io/WFile.h"
#include "platform/cg/CgRuntime.h"
#include "source/graphics/WModelEffect.h"
#include "tests/graphics/EffectTestFiles.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/SpaWriter.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// A 2 x 2 RGBA archive with the header flags given, acquired from the shared cache.
WImageSPA* AcquireImage(const char* name, int32_t flags)
{
    // A bare file name has an empty parent path, which create_directories cannot make, so the
    // working folder is used in its place.
    std::filesystem::create_directories(std::filesystem::path(name).parent_path().empty()
                                            ? std::filesystem::path(".")
                                            : std::filesystem::path(name).parent_path());
    SpaWriter writer;
    writer.SetFlags(flags);
    writer.AddSingleImageFrame(WPixmap::kPixelRGBA, 2, 2, std::vector<uint8_t>(16, 255));
    EXPECT_TRUE(writer.Save(name));
    return WImageSPA::Acquire(name, false);
}

// With holds true the layer takes over a reference the caller already has; with false the image
// stays the caller's to release, as the apply fixture below does with its own two.
WMaterial Textured(WImageSPA* image, bool holds = false)
{
    WMaterial material;
    material.SetDiffuse(1, 1, 1, 1);
    material.SetBlend(6, 7);
    material.Layers().emplace_back();
    material.Layers().back().SetImage(image, holds);
    return material;
}

// The material list is shared by the whole process, so its length is noted before a test and the
// list is cut back to it afterwards. Entry 0 lies below that length and survives the cut, which is
// why its layers are emptied separately: one test adds a layer to it in place.
class WMaterialTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SearchWorkingFolderOnly();
        WImageSPA::ClearFallbackName();
        mListCount = gMaterialList.GetCount();
    }
    void TearDown() override
    {
        gMaterialList.TruncateForTest(mListCount);
        gMaterialList.At(0).Layers().clear();
        WFile::ClearSearchDirs();
    }
    int mListCount = 0;
};
} // namespace

TEST_F(WMaterialTest, ClassificationThresholdsAreSinglePrecision)
{
    // One emission channel below 0.99 already makes a material lit, while one specular channel
    // above 0.99 is enough to make it specular. The third row depends on the limit being a float:
    // 0.99f is about 0.9900000095, so comparing it with the double 0.99 would count it as greater.
    const struct
    {
        const char* name;
        float emission[3];
        float specular[3];
        bool prelit;
        bool specularLit;
    } cases[] = {
        {"emission 0.99 is prelit", {0.99f, 0.99f, 0.99f}, {0, 0, 0}, true, false},
        {"one channel 0.98 is lit", {0.99f, 0.99f, 0.98f}, {0, 0, 0}, false, false},
        {"specular 0.99 is not specular", {0, 0, 0}, {0.99f, 0.99f, 0.99f}, false, false},
        {"0.991 in one channel is", {0, 0, 0}, {0, 0.991f, 0}, false, true},
    };
    for (const auto& c : cases)
    {
        WMaterial material;
        material.SetEmission(c.emission[0], c.emission[1], c.emission[2], 1);
        material.SetSpecular(c.specular[0], c.specular[1], c.specular[2], 1);
        EXPECT_EQ(material.IsPrelit(), c.prelit) << c.name;
        EXPECT_EQ(material.IsSpecular(), c.specularLit) << c.name;
    }
}

TEST_F(WMaterialTest, EqualityAndCopiesCountImageReferences)
{
    WImageSPA* image = AcquireImage("stone.spa", 0);
    ASSERT_NE(image, nullptr);
    {
        WMaterial held = Textured(image, true); // the acquired reference passes to the layer
        EXPECT_EQ(WImageSPA::GetRefCount(image), 1);
        WMaterial copy = held;
        EXPECT_EQ(WImageSPA::GetRefCount(image), 2);
        EXPECT_TRUE(copy.IsEqual(held));
        copy.SetIndex(3);
        EXPECT_FALSE(copy.IsEqual(held)) << "the index takes part";
        // The index is put back first, so the next inequality can come from the extra value alone.
        copy.SetIndex(held.GetIndex());
        copy.SetExtra(1, 7);
        EXPECT_FALSE(copy.IsEqual(held));

        // Overwriting a layer gives back the destination's own reference first.
        copy.Layers()[0] = TextureLayer();
        EXPECT_EQ(WImageSPA::GetRefCount(image), 1);
        copy.Layers()[0] = held.Layers()[0];
        // The layer is both source and destination here: giving back the destination's reference
        // must not lose the image before it is taken again. The count stays at 2, one for held and
        // one for copy.
        copy.Layers()[0] = copy.Layers()[0];
        EXPECT_EQ(WImageSPA::GetRefCount(image), 2) << "self-assignment keeps the count";
        EXPECT_EQ(copy.Layers()[0].GetFlags(), TextureLayer::kFlagHoldsImage | TextureLayer::kFlagGradedAlpha);

        // The list stores copies that hold the image too: held, copy and two entries make 4, and
        // cutting the list returns it to 2.
        const int index = gMaterialList.Add(held);
        EXPECT_EQ(gMaterialList.Add(held), index + 1) << "never merged";
        EXPECT_EQ(gMaterialList.At(index).GetIndex(), index);
        EXPECT_EQ(WImageSPA::GetRefCount(image), 4);
        gMaterialList.TruncateForTest(mListCount);
        EXPECT_EQ(WImageSPA::GetRefCount(image), 2);

        copy.Layers()[0].Clear();
        EXPECT_EQ(copy.Layers()[0].GetImage(), nullptr);
        EXPECT_EQ(WImageSPA::GetRefCount(image), 1);
    }
    // The block above ends the life of held, whose layer owned the last reference; the same check
    // inside the block would still find one shared image.
    EXPECT_EQ(WImageSPA::GetSharedCount(), 0) << "the last holder let go";
}

TEST_F(WMaterialTest, TheListKeepsItsEntriesInPlace)
{
    ASSERT_GE(gMaterialList.GetCount(), 1);
    const WMaterial& defaults = gMaterialList.At(0);
    EXPECT_EQ(defaults.GetIndex(), 0);
    EXPECT_EQ(defaults.GetDiffuse()[3], 1.0f);
    EXPECT_TRUE(defaults.Layers().empty());

    WMaterial material;
    // The first new entry lands at index mListCount, the length noted in SetUp. Its address is
    // compared after 1000 more additions, since code that keeps an entry's address would be left
    // dangling if growth moved the entries.
    const WMaterial* first = &gMaterialList.At(gMaterialList.Add(material));
    for (int i = 0; i < 1000; ++i)
        gMaterialList.Add(material);
    EXPECT_EQ(first, &gMaterialList.At(mListCount)) << "entries keep their addresses";
    // An index below 0 or equal to the count yields entry 0 instead of reading outside the list,
    // and the bad index is logged.
    EXPECT_EQ(&gMaterialList.At(-1), &gMaterialList.At(0));
    EXPECT_EQ(&gMaterialList.At(gMaterialList.GetCount()), &gMaterialList.At(0));
    EXPECT_NE(ReadLog().find("Material index -1 outside the list"), std::string::npos);
}

TEST_F(WMaterialTest, ATextureThatDoesNotLoadLeavesTheLayerEmpty)
{
    TextureLayer layer;
    // A failed load leaves no image and no flags, so the layer does not claim a reference it does
    // not have.
    layer.SetTexture("textures/none.tga", 1);
    EXPECT_EQ(layer.GetImage(), nullptr);
    EXPECT_EQ(layer.GetFlags(), 0);
    EXPECT_NE(ReadLog().find("image != NULL"), std::string::npos);

    ASSERT_NE(AcquireImage("textures/bark.spa", 0x08), nullptr);
    layer.SetTexture("textures/bark.tga", 2);
    ASSERT_NE(layer.GetImage(), nullptr);
    EXPECT_EQ(layer.GetFlags(), TextureLayer::kFlagHoldsImage) << "an alpha mask is not graded";
    // One reference is from the AcquireImage call, whose result was not kept, and one is the
    // layer's. The pointer is therefore taken from the layer before Clear drops the layer's share,
    // and the remaining reference is released by hand.
    EXPECT_EQ(WImageSPA::GetRefCount(layer.GetImage()), 2);
    WImageSPA* image = layer.GetImage();
    layer.Clear();
    WImageSPA::Release(&image);
}

namespace
{
// Apply under a window; the default model effect loaded from fixed-function passes.
class WMaterialApplyTest : public WMaterialTest
{
protected:
    void SetUp() override
    {
        WMaterialTest::SetUp();
        // A skip ends SetUp early but TearDown still runs, so it meets both image pointers as
        // null.
        if (!mWindow.IsReady())
            GTEST_SKIP() << "no OpenGL window";
        ASSERT_TRUE(WriteWholeFile("model.fx", ModelEffectText()));
        ASSERT_TRUE(gModelEffect.Load("model.fx", {}));
        mImage = AcquireImage("plain.spa", 0);
        mMaskImage = AcquireImage("mask.spa", TextureLayer::kImageFlagAlphaMask | TextureLayer::kImageFlagNeedsAlpha);
        ASSERT_NE(mImage, nullptr);
        ASSERT_NE(mMaskImage, nullptr);
    }
    void TearDown() override
    {
        ExpectNoEffectLeft();
        WImageSPA::Release(&mImage);
        WImageSPA::Release(&mMaskImage);
        gRenderState->mMultitexture = mMultitexture;
        WMaterialTest::TearDown();
    }

    struct State
    {
        bool lighting;
        bool colourMaterial;
        bool blend;
        bool alphaTest;
        GLint alphaFunction;
        float alphaReference;
        bool operator==(const State&) const = default;
    };
    // The values come from OpenGL itself, not from the library's own record, so comparing two
    // snapshots compares what drawing would use.
    static State ReadState()
    {
        State state{};
        state.lighting = glIsEnabled(GL_LIGHTING);
        state.colourMaterial = glIsEnabled(GL_COLOR_MATERIAL);
        state.blend = glIsEnabled(GL_BLEND);
        state.alphaTest = glIsEnabled(GL_ALPHA_TEST);
        glGetIntegerv(GL_ALPHA_TEST_FUNC, &state.alphaFunction);
        glGetFloatv(GL_ALPHA_TEST_REF, &state.alphaReference);
        return state;
    }
    static std::string CurrentTechnique()
    {
        const CIdvTechnique* technique = gModelEffect.GetCurrentTechnique();
        return technique ? technique->GetName() : "";
    }

    GlTestWindow mWindow{16, 16};
    WImageSPA* mImage = nullptr;
    WImageSPA* mMaskImage = nullptr;
    // Initialised when the fixture is built, before a test body can change the shared flag, so
    // TearDown can write the old value back.
    bool mMultitexture = gRenderState->mMultitexture;
};
} // namespace

TEST_F(WMaterialApplyTest, TechniqueChoiceAndLightingWithAndWithoutAPass)
{
    WMaterial untextured;
    untextured.SetDiffuse(0.5f, 0.25f, 1, 1);
    WMaterial specular = Textured(mImage);
    specular.SetSpecular(1, 0.5f, 0.25f, 1);
    specular.SetShininess(20);
    WMaterial prelit = Textured(mImage);
    prelit.SetEmission(1, 1, 1, 1);
    WMaterial lit = Textured(mImage);
    WMaterial prelitUntextured;
    prelitUntextured.SetEmission(1, 1, 1, 1);

    const struct
    {
        const char* name;
        const WMaterial* material;
        const char* technique;
        bool lighting;
    } cases[] = {
        {"no layers", &untextured, "DefaultNoTexture", true},
        {"no layers, prelit", &prelitUntextured, "DefaultNoTexture", false},
        {"specular", &specular, "DefaultSpecular", true},
        {"prelit", &prelit, "DefaultPrelit", false},
        {"lit", &lit, "DefaultLit", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without a pass: no technique chosen, no constant set.
        gModelEffect.SetTechnique(WModelEffect::Technique::Prelit);
        // Presetting the colour to 0 makes a write outside a pass visible, and the array later
        // read into starts at 1, so a read that did nothing shows too.
        gModelEffect.GetConstant(WModelEffect::Constant::MaterialColor).Set4f(0, 0, 0, 0);
        c.material->Apply();
        const State withoutPass = ReadState();
        EXPECT_EQ(CurrentTechnique(), "DefaultPrelit");
        float colour[4] = {1, 1, 1, 1};
        cg::cgGetParameterValuefc(gModelEffect.GetConstant(WModelEffect::Constant::MaterialColor).GetHandle(), 4,
                                  colour);
        EXPECT_EQ(colour[0], 0.0f);

        ASSERT_TRUE(gModelEffect.BeginPass(0));
        c.material->Apply();
        EXPECT_EQ(CurrentTechnique(), c.technique);
        EXPECT_EQ(ReadState(), withoutPass) << "the fixed-function state is the same with a pass";
        EXPECT_EQ(withoutPass.lighting, c.lighting);
        EXPECT_EQ(withoutPass.colourMaterial, c.lighting);
        cg::cgGetParameterValuefc(gModelEffect.GetConstant(WModelEffect::Constant::MaterialColor).GetHandle(), 4,
                                  colour);
        EXPECT_EQ(colour[0], c.material->GetDiffuse()[0]);
        // Apply can change the technique while a pass is open; pass 0 must still be the current
        // one afterwards, or the drawing that follows would run with another pass's settings.
        EXPECT_EQ(cg::cgGetPassIndex(cg::cgGetCurrentPass()), 0);
        gModelEffect.EndPass();
    }
    // The specular material was the third case; the prelit and lit ones after it left the constant
    // as it was. Its fourth component is the shininess, 20, not the specular alpha of 1.
    float specularValues[4] = {};
    cg::cgGetParameterValuefc(gModelEffect.GetConstant(WModelEffect::Constant::Specular).GetHandle(), 4,
                              specularValues);
    EXPECT_EQ(std::vector<float>(specularValues, specularValues + 4), (std::vector<float>{1, 0.5f, 0.25f, 20}));
}

TEST_F(WMaterialApplyTest, TheDefaultEntryWithLayersStillTakesNoTexture)
{
    // Texture swaps write list entries in place; entry 0 equals only itself.
    gMaterialList.At(0).Layers().emplace_back();
    gMaterialList.At(0).Layers().back().SetImage(mImage, false);
    ASSERT_TRUE(gModelEffect.BeginPass(0));
    gMaterialList.At(0).Apply();
    EXPECT_EQ(CurrentTechnique(), "DefaultNoTexture");
    WMaterial copy = gMaterialList.At(0);
    // Equality includes the index, so index 5 alone makes the copy differ from entry 0, and its
    // layer counts again.
    copy.SetIndex(5);
    copy.Apply();
    EXPECT_EQ(CurrentTechnique(), "DefaultLit");
    gModelEffect.EndPass();
}

TEST_F(WMaterialApplyTest, AlphaTestAndBlending)
{
    // A diffuse alpha of 0.99 still counts as opaque and 0.98 does not. Blending goes with the
    // test GREATER 0.001, which drops pixels that are almost clear; a cut-out mask on an opaque
    // material uses GEQUAL 0.5 without blending, and the see-through settings win when both apply.
    const struct
    {
        const char* name;
        WImageSPA* image;
        float alpha;
        State expected;
    } cases[] = {
        {"opaque, no alpha", nullptr, 0.99f, {true, true, false, false, 0, 0}},
        {"diffuse alpha 0.98 blends", nullptr, 0.98f, {true, true, true, true, GL_GREATER, 0.001f}},
        {"cut-out on an opaque material", mMaskImage, 1.0f, {true, true, false, true, GL_GEQUAL, 0.5f}},
        {"cut-out on a see-through material", mMaskImage, 0.5f, {true, true, true, true, GL_GREATER, 0.001f}},
        {"graded texture without alpha need", mImage, 1.0f, {true, true, false, false, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one OpenGL context, so a test left on by the case before would hide a
        // missing enable.
        glDisable(GL_ALPHA_TEST);
        WMaterial material = c.image ? Textured(c.image) : WMaterial();
        material.SetDiffuse(1, 1, 1, c.alpha);
        material.SetBlend(6, 7);
        material.Apply();
        State state = ReadState();
        // With the alpha test off, function and reference may be left over from an earlier case;
        // they are zeroed to match the 0, 0 of the table.
        if (!c.expected.alphaTest)
        {
            state.alphaFunction = 0;
            state.alphaReference = 0;
        }
        EXPECT_EQ(state.blend, c.expected.blend);
        EXPECT_EQ(state.alphaTest, c.expected.alphaTest);
        EXPECT_EQ(state.alphaFunction, c.expected.alphaFunction);
        EXPECT_NEAR(state.alphaReference, c.expected.alphaReference, 1e-6);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        GLint depth = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &depth);
        EXPECT_EQ(depth, GL_LEQUAL);
    }
    int source = -1;
    int dest = -1;
    gRenderState->GetBlendFunc(&source, &dest);
    EXPECT_EQ(source, 6);
    EXPECT_EQ(dest, 7);
}

TEST_F(WMaterialApplyTest, EachLayerItsUnitAndTheRestSwitchedOff)
{
    gRenderState->mMultitexture = true;
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    ASSERT_GE(units, 4);
    // Every unit starts enabled, so a unit found disabled later was switched off by Apply.
    for (int unit = 0; unit < units; ++unit)
    {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glEnable(GL_TEXTURE_2D);
    }
    WMaterial material = Textured(mImage);
    // The resize below may move the layers, so the fill value is a separate copy.
    const TextureLayer first = material.Layers()[0];
    material.Layers().resize(3, first);
    material.Layers()[2].SetImage(nullptr, false); // nothing to bind
    material.Apply();
    // Units 0 and 1 have images, unit 2 has a layer without one and unit 3 has no layer. Unit 2
    // still gets the combine mode, because its layer is walked like the others; unit 3's mode is
    // left unchecked.
    const bool expected[] = {true, true, false, false};
    for (int unit = 0; unit < 4; ++unit)
    {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D) == GL_TRUE, expected[unit]) << "unit " << unit;
        GLint mode = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        if (unit < 3)
        {
            EXPECT_EQ(mode, GL_COMBINE) << "unit " << unit;
        }
    }
    glActiveTexture(GL_TEXTURE2);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0) << "the layer without an image leaves its unit without one";
    GLint active = 0;
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    // The layer without an image is reported through this assertion text, besides leaving its unit
    // unbound.
    EXPECT_NE(ReadLog().find("ASRT: 'spa', corvalib\\graphics\\WImageSPA line 149"), std::string::npos) << ReadLog();
}
