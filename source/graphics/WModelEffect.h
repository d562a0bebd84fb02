#pragma once
// The default model effect: the techniques DefaultNoTexture, DefaultPrelit, DefaultLit and
// DefaultSpecular and 13 constants that the materials, the 3D graphics and the game modes drive.
// One program-wide instance, gModelEffect, made before main and destroyed at exit; the
// application's shut-down releases it while the OpenGL context still exists.

#include "source/graphics/WShaderEffect.h"

#include <array>

class WModelEffect : public WShaderEffect
{
public:
    enum class Constant
    {
        ModelViewProj,
        ModelMatrix,
        Texture,
        FogColor,
        FogParams,
        MaterialColor,
        MaterialParams,
        AmbientLight,
        LightColor,
        LightDir,
        MaterialAmbient,
        Specular,
        CameraDirection,
        Count
    };
    enum class Technique
    {
        NoTexture,
        Prelit,
        Lit,
        Specular,
        Count
    };
    // The effect file's names, in the enums' orders.
    static const std::array<const char*, static_cast<size_t>(Constant::Count)> kConstantNames;
    static const std::array<const char*, static_cast<size_t>(Technique::Count)> kTechniqueNames;

    WModelEffect() = default;

    const CIdvConstant& GetConstant(Constant which) const { return mConstants[static_cast<size_t>(which)]; }
    CIdvTechnique* GetTechnique(Technique which) { return &mTechniques[static_cast<size_t>(which)]; }
    using WShaderEffect::SetTechnique;
    void SetTechnique(Technique which) { WShaderEffect::SetTechnique(GetTechnique(which)); }

    // For a draw while a pass runs: OpenGL's current model-view and projection to
    // CIdvEffect::StoreModelviewProjection and gModelViewProj, and a transposed copy of the
    // model matrix to gModelMatrix (the stored matrix stays as it is).
    void SetDrawMatrices();

protected:
    // Looks the four techniques up; only when DefaultPrelit, DefaultLit and DefaultSpecular are
    // all valid are the constants bound and DefaultPrelit made current, else the effect is
    // marked unloaded.
    void BindConstants() override;

private:
    std::array<CIdvConstant, static_cast<size_t>(Constant::Count)> mConstants;
    std::array<CIdvTechnique, static_cast<size_t>(Technique::Count)> mTechniques;
};

extern WModelEffect gModelEffect;
