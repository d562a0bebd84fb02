/*
 * Passes typed values to a Cg effect parameter, with each setter checking the handle first and
 * reporting through Missing when there is none. The handle is borrowed from the effect: once
 * CIdvEffect reloads or releases, a constant taken earlier still looks valid but must not be used,
 * so fetch it again.
 */
#include "source/graphics/CIdvConstant.h"

#include "source/graphics/CIdvEffect.h"
#include "source/graphics/CIdvTexture.h"
#include "source/graphics/IdvReport.h"

#include <utility>

CIdvConstant::CIdvConstant() : mDisplayName("Uninitialized")
{
}

CIdvConstant::CIdvConstant(cg::CGparameter handle, std::string displayName)
    : mHandle(handle), mDisplayName(std::move(displayName))
{
}

// Returns false so that a setter can log and fail in a single return statement.
bool CIdvConstant::Missing(const char* setter) const
{
    ReportWarning("%s() failure for [%s]", setter, mDisplayName.c_str());
    return false;
}

bool CIdvConstant::Set1f(float x) const
{
    if (!mHandle)
        return Missing("Set1f");
    cg::cgGLSetParameter1f(mHandle, x);
    return true;
}

bool CIdvConstant::Set2f(float x, float y) const
{
    if (!mHandle)
        return Missing("Set2f");
    cg::cgGLSetParameter2f(mHandle, x, y);
    return true;
}

bool CIdvConstant::Set3f(float x, float y, float z) const
{
    if (!mHandle)
        return Missing("Set3f");
    cg::cgGLSetParameter3f(mHandle, x, y, z);
    return true;
}

bool CIdvConstant::Set3fv(const float* values) const
{
    if (!mHandle)
        return Missing("Set3fv");
    cg::cgGLSetParameter3fv(mHandle, values);
    return true;
}

bool CIdvConstant::Set4f(float x, float y, float z, float w) const
{
    if (!mHandle)
        return Missing("Set4f");
    cg::cgGLSetParameter4f(mHandle, x, y, z, w);
    return true;
}

bool CIdvConstant::Set4fv(const float* values) const
{
    if (!mHandle)
        return Missing("Set4fv");
    cg::cgGLSetParameter4fv(mHandle, values);
    return true;
}

bool CIdvConstant::Set4fvArray(const float* vectors, int count, int firstIndex) const
{
    if (!mHandle)
        return Missing("Set4f");
    // With firstIndex 4 and count 2, floats 0 to 3 go to element 4 and floats 4 to 7 to element 5.
    // The caller must supply 4 * count floats.
    for (int i = 0; i < count; ++i)
        cg::cgGLSetParameter4fv(cg::cgGetArrayParameter(mHandle, firstIndex + i), vectors + 4 * i);
    return true;
}

bool CIdvConstant::SetMatrixColumnMajor(const float* matrix) const
{
    if (!mHandle)
        return Missing("SetMatrix");
    // The fc call reads columns and the fr call in SetMatrix reads rows; swapping them would
    // transpose the matrix.
    cg::cgGLSetMatrixParameterfc(mHandle, matrix);
    return true;
}

bool CIdvConstant::SetMatrix(const float* matrix) const
{
    if (!mHandle)
        return Missing("SetMatrix");
    cg::cgGLSetMatrixParameterfr(mHandle, matrix);
    return true;
}

bool CIdvConstant::SetMatrixIndex(const float* matrix, int index) const
{
    if (!mHandle)
        return Missing("SetMatrixIndex");
    cg::cgGLSetMatrixParameterfr(cg::cgGetArrayParameter(mHandle, index), matrix);
    return true;
}

bool CIdvConstant::SetModelviewMatrix() const
{
    if (!mHandle)
        return Missing("SetModelviewMatrix");
    // The stored product is column-major, hence the fc call. It is the identity until the first
    // StoreModelviewProjection, which must therefore run before this for each new view.
    cg::cgGLSetMatrixParameterfc(mHandle, CIdvEffect::GetStoredModelviewProjection());
    return true;
}

bool CIdvConstant::SetTexture(const CIdvTexture& texture) const
{
    return SetTextureName(texture.GetTextureName());
}

bool CIdvConstant::SetTextureName(uint32_t texture) const
{
    if (!mHandle)
        return Missing("SetTexture");
    // Applies the sampler states declared in the effect as well as binding the texture.
    cg::cgGLSetupSampler(mHandle, texture);
    return true;
}
