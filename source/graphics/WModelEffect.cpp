/*
 * Connects the model effect's techniques and constants to typed slots and supplies the matrices
 * for a draw. BindConstants fills the slots by name, SetDrawMatrices sends values through them,
 * and Release empties them. The current technique is a pointer into this object's own array, so
 * binding and releasing must keep the two in step.
 */
#include "source/graphics/WModelEffect.h"

#include "corvalib/Utils/WMatrixMath.h"

WModelEffect gModelEffect;

const std::array<const char*, static_cast<size_t>(WModelEffect::Constant::Count)> WModelEffect::kConstantNames = {
    "gModelViewProj", "gModelMatrix",  "gTexture",   "gFogColor",        "gFogParams", "gMaterialColor",
    "gMaterialParams", "gAmbientLight", "gLightColor", "gLightDir", "gMaterialAmbient", "gSpecular",
    "gCameraDirection"};

const std::array<const char*, static_cast<size_t>(WModelEffect::Technique::Count)> WModelEffect::kTechniqueNames = {
    "DefaultNoTexture", "DefaultPrelit", "DefaultLit", "DefaultSpecular"};

void WModelEffect::BindConstants()
{
    // The name tables are indexed in step with the slots, so their order must match the enums.
    for (size_t i = 0; i < mTechniques.size(); ++i)
        mTechniques[i] = GetEffect().GetTechnique(kTechniqueNames[i]);
    // DefaultNoTexture is left out of the test, so the effect can load while that technique is
    // invalid.
    if (!GetTechnique(Technique::Prelit)->IsValid() || !GetTechnique(Technique::Lit)->IsValid() ||
        !GetTechnique(Technique::Specular)->IsValid())
    {
        SetLoaded(false);
        return;
    }
    for (size_t i = 0; i < mConstants.size(); ++i)
        mConstants[i] = GetEffect().GetConstant(kConstantNames[i]);
    SetCurrentTechnique(GetTechnique(Technique::Prelit));
}

void WModelEffect::Release()
{
    WShaderEffect::Release();
    // The slots are reset to default handles so that none still refers to the released effect.
    mConstants.fill(CIdvConstant());
    mTechniques.fill(CIdvTechnique());
    // The pointer would otherwise still select a slot that has just been emptied.
    SetCurrentTechnique(nullptr);
}

void WModelEffect::SetDrawMatrices()
{
    StoreCurrentMatrices();
    GetConstant(Constant::ModelViewProj).SetModelviewMatrix();
    // The engine's rows become the columns OpenGL expects; the stored matrix is left alone.
    float columns[16];
    MatrixTranspose(GetModelMatrix(), columns);
    GetConstant(Constant::ModelMatrix).SetMatrixColumnMajor(columns);
}
