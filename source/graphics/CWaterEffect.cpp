/*
 * Drives the water's shader pass from the fixed-function OpenGL state. BindConstants resolves the
 * technique and its constants, Begin starts pass 0 and fills them, the caller draws, and End
 * closes the pass. Fog, light and matrices are read at Begin, so the scene must have set them
 * before that.
 */
#include "source/graphics/CWaterEffect.h"

#include "corvalib/Graphics/WCamera.h"
#include "platform/cg/CgRuntime.h"

#include <GL/gl.h>

#include <cmath>
#include <numbers>

// Indexed by the value of Constant, so the order here must match the enum: FogParams is 6, and
// entry 6 is "gFogParams".
const std::array<const char*, static_cast<size_t>(CWaterEffect::Constant::Count)> CWaterEffect::kConstantNames = {
    "gModelViewProj", "gWaterColor", "gReflectTex", "gLightDir", "gLightColor",
    "gFogColor",      "gFogParams",  "gCameraDir",  "gTimer",    "gParams",
};

namespace
{
constexpr float kWaterAlpha = 0.3f;
}

void CWaterEffect::BindConstants()
{
    mTechnique = GetEffect().GetTechnique("Water");
    if (!mTechnique.IsValid())
    {
        // Begin tests IsLoaded, so this makes it return false before it starts a pass.
        SetLoaded(false);
        return;
    }
    for (size_t i = 0; i < mConstants.size(); ++i)
        mConstants[i] = GetEffect().GetConstant(kConstantNames[i]);
    SetCurrentTechnique(&mTechnique);
}

void CWaterEffect::Release()
{
    WShaderEffect::Release();
    mTechnique = CIdvTechnique();
    mConstants.fill(CIdvConstant());
}

bool CWaterEffect::Begin(float worldTime, uint32_t surfaceTexture)
{
    // The constants go to the program the pass binds.
    if (!IsLoaded() || !IsEnabled() || !BeginPass(0))
        return false;
    StoreCurrentMatrices();
    GetConstant(Constant::ModelViewProj).SetModelviewMatrix();

    float fog[4] = {};
    glGetFloatv(GL_FOG_COLOR, fog);
    GetConstant(Constant::WaterColor).Set4f(fog[0], fog[1], fog[2], kWaterAlpha);
    GetConstant(Constant::FogColor).Set4f(fog[0], fog[1], fog[2], kWaterAlpha);
    float start = 0.0f;
    float end = 0.0f;
    glGetFloatv(GL_FOG_START, &start);
    glGetFloatv(GL_FOG_END, &end);
    // The third value is the length of the fog ramp: fog from 100 to 400 gives (100, 400, 300).
    GetConstant(Constant::FogParams).Set3f(start, end, end - start);

    float lightColour[4] = {};
    float lightDirection[4] = {};
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, lightColour);
    glGetLightfv(GL_LIGHT0, GL_POSITION, lightDirection);
    GetConstant(Constant::LightColor).Set4fv(lightColour);
    // OpenGL returns the light's position in eye space, not in world space.
    GetConstant(Constant::LightDir).Set4fv(lightDirection);

    float forward[3] = {0.0f, 0.0f, -1.0f};
    if (CAMERA)
        CAMERA->GetForward(forward);
    // Reversed, so it points from the scene back to the viewer; without a camera it is (0, 0, 1).
    GetConstant(Constant::CameraDir).Set3f(-forward[0], -forward[1], -forward[2]);
    GetConstant(Constant::Timer).Set2f(worldTime, worldTime * 50.0f);
    // The first value swings between -0.5 and 0.5, one full swing per 2 / 0.35, about 5.7, units
    // of worldTime.
    GetConstant(Constant::Params).Set2f(0.5f * std::sin(worldTime * std::numbers::pi_v<float> * 0.35f), 0.015f);
    GetConstant(Constant::ReflectTex).SetTextureName(surfaceTexture);
    return true;
}

void CWaterEffect::End()
{
    if (IsPassRunning())
        EndPass();
    // Ending a pass leaves its program bound: what draws next (the decals, the interface, the next
    // frame's ground) would go through the water's shader.
    cg::cgGLDisablePrograms();
}
