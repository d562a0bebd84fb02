/*
 * Runs the technique and pass state on top of a CIdvEffect, which does the actual loading. A
 * subclass supplies the techniques through BindConstants, so BeginPass does nothing useful until
 * Load has succeeded and a technique is current.
 */
#include "source/graphics/WShaderEffect.h"

#include <GL/glew.h>

WShaderEffect::WShaderEffect()
    : mModelMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}
{
}

WShaderEffect::~WShaderEffect() = default;

bool WShaderEffect::Load(const std::string& path, const std::vector<std::string>& macros)
{
    mLoadError = mEffect.Load(path, macros);
    if (mLoadError.empty())
    {
        // Set before BindConstants, so that a subclass can still withdraw it; the return below
        // therefore reads the member again.
        mLoaded = true;
        BindConstants();
    }
    return mLoaded;
}

void WShaderEffect::Release()
{
    mEffect.Release();
    mLoaded = false;
    mEnabled = false;
}

bool WShaderEffect::BeginPass(int pass)
{
    if (!mCurrentTechnique)
        return false;
    const bool begun = mCurrentTechnique->Begin(pass);
    mCurrentPass = pass;
    return begun;
}

bool WShaderEffect::EndPass()
{
    const bool ended = mCurrentTechnique && mCurrentTechnique->End();
    mCurrentPass = -1;
    return ended;
}

void WShaderEffect::SetTechnique(CIdvTechnique* technique)
{
    if (technique == mCurrentTechnique)
        return;
    if (mCurrentPass != -1)
    {
        // The old technique is ended before the pointer changes, because End is called through it.
        // A null technique keeps the pass number, and a later SetTechnique begins its technique at
        // that pass.
        if (mCurrentTechnique)
            mCurrentTechnique->End();
        mCurrentTechnique = technique;
        if (technique)
            technique->Begin(mCurrentPass);
        return;
    }
    mCurrentTechnique = technique;
}

void WShaderEffect::StoreCurrentMatrices()
{
    float modelview[16];
    float projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    CIdvEffect::StoreModelviewProjection(projection, modelview);
}
