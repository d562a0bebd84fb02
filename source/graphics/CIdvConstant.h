#pragma once
// One named effect parameter with typed setters. Each setter returns true once the value is
// handed to the runtime; without a parameter (the effect lacks it) it logs its warning with the
// display name ("Set1f() failure for [default.fx::gFoo]" and the like) and returns false.
// Main thread only.

#include "platform/cg/CgRuntime.h"

#include <string>

class CIdvTexture;

class CIdvConstant
{
public:
    // Unbound: no parameter, display name "Uninitialized".
    CIdvConstant();
    // `displayName` is the effect's file name, "::" and the parameter name.
    CIdvConstant(cg::CGparameter handle, std::string displayName);

    bool Set1f(float x) const;
    bool Set2f(float x, float y) const;
    bool Set3f(float x, float y, float z) const;
    bool Set3fv(const float* values) const;
    bool Set4f(float x, float y, float z, float w) const;
    bool Set4fv(const float* values) const;
    // Vectors 0..count-1 to the array's elements firstIndex.. (4 floats each).
    bool Set4fvArray(const float* vectors, int count, int firstIndex) const;
    // 16 floats column by column.
    bool SetMatrixColumnMajor(const float* matrix) const;
    // 16 floats row by row.
    bool SetMatrix(const float* matrix) const;
    // Row by row, to element `index` of a matrix array.
    bool SetMatrixIndex(const float* matrix, int index) const;
    // The model-view-projection product CIdvEffect::StoreModelviewProjection stored.
    bool SetModelviewMatrix() const;
    // The texture's OpenGL name to a sampler.
    bool SetTexture(const CIdvTexture& texture) const;
    // An OpenGL texture name to a sampler.
    bool SetTextureName(uint32_t texture) const;

    bool IsValid() const { return mHandle != nullptr; }
    cg::CGparameter GetHandle() const { return mHandle; }
    const std::string& GetDisplayName() const { return mDisplayName; }

private:
    bool Missing(const char* setter) const;

    cg::CGparameter mHandle = nullptr;
    std::string mDisplayName;
};
