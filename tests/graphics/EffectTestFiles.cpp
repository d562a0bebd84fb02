/*
 * Generates a minimal model effect as text and resets the graphics state that effect tests share.
 * Fixtures call the reset from TearDown, after their own objects are gone, so that its reference
 * and live-object counts expose anything a test leaked.
 */
#include "tests/graphics/EffectTestFiles.h"

#include "platform/cg/CgRuntime.h"
#include "source/graphics/CIdvEffect.h"
#include "source/graphics/WModelEffect.h"

#include <gtest/gtest.h>

std::string ModelEffectText(bool withSpecular)
{
    std::string text = "parameter mat4 gModelViewProj;\nparameter mat4 gModelMatrix;\nparameter sampler2D gTexture;\n";
    for (const char* name : {"gFogColor", "gFogParams", "gMaterialColor", "gMaterialParams", "gAmbientLight",
                             "gLightColor", "gLightDir", "gMaterialAmbient", "gSpecular", "gCameraDirection"})
        text += std::string("parameter vec4 ") + name + ";\n";
    for (const char* name : {"DefaultNoTexture", "DefaultPrelit", "DefaultLit", "DefaultSpecular"})
        if (withSpecular || std::string(name) != "DefaultSpecular")
            text += std::string("technique ") + name + " { pass { } }\n";
    return text;
}

void ExpectNoEffectLeft()
{
    // A test that stopped early may still be inside a pass, which is closed before the effect is
    // released.
    if (gModelEffect.IsPassRunning())
        gModelEffect.EndPass();
    gModelEffect.Release();
    gModelEffect.SetEnabled(true);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    CIdvEffect::StoreModelviewProjection(identity, identity);
    // Meaningful only after the release above, since a loaded effect would still be counted.
    EXPECT_EQ(CIdvEffect::GetContextRefCount(), 0);
    EXPECT_EQ(cg::cgGetLiveEffectCount(), 0);
    EXPECT_EQ(cg::cgGetLiveContextCount(), 0);
}
