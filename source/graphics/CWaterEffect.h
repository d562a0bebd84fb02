#pragma once
// The water's shader ("./terrain/water.fx"): the technique "Water" and its ten constants. An
// effect whose technique is missing is not usable, and the water draws without it.

#include "source/graphics/CIdvConstant.h"
#include "source/graphics/CIdvTechnique.h"
#include "source/graphics/WShaderEffect.h"

#include <array>
#include <cstdint>

class CWaterEffect final : public WShaderEffect
{
public:
    enum class Constant
    {
        ModelViewProj,
        WaterColor,
        ReflectTex,
        LightDir,
        LightColor,
        FogColor,
        FogParams,
        CameraDir,
        Timer,
        Params,
        Count
    };
    static const std::array<const char*, static_cast<size_t>(Constant::Count)> kConstantNames;

    // Also forgets the technique and constants: their handles went with the effect.
    void Release() override;
    const CIdvConstant& GetConstant(Constant which) const { return mConstants[static_cast<size_t>(which)]; }
    // Begins the technique and sets every constant from the OpenGL state the scene left
    // (matrices, fog, light 0), the camera's direction, the world time and the surface's texture
    // (an OpenGL texture name), which the water reflects. False when the effect is not usable
    // (nothing begun).
    bool Begin(float worldTime, uint32_t surfaceTexture);
    void End();

protected:
    void BindConstants() override;

private:
    CIdvTechnique mTechnique;
    std::array<CIdvConstant, static_cast<size_t>(Constant::Count)> mConstants;
};
