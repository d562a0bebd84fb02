/*
 * Prepares the ground grid's texture, index strip, vertex layout and effect. Init stores the fog
 * values and fills the buffer before calling LoadEffect, which reads those values to choose the
 * shader macros and then fetches the technique and constants.
 */
#include "source/graphics/CGround.h"

#include "source/graphics/IdvReport.h"

CGround::CGround() : mBuffer(true)
{
}

// Row 0 gives 0, 10, 1, 11 and so on to 9, 19; the join adds 19, 10, and row 1 starts with 10, 20.
// Nine rows of 20 indices and eight joins of 2 make 196.
std::vector<uint32_t> CGround::BuildIndices()
{
    std::vector<uint32_t> indices;
    for (int row = 0; row < kGridSide - 1; ++row)
    {
        if (row > 0)
        {
            // Degenerate triangles join this row to the one before.
            indices.push_back(indices.back());
            indices.push_back(static_cast<uint32_t>(kGridSide * row));
        }
        for (int column = 0; column < kGridSide; ++column)
        {
            indices.push_back(static_cast<uint32_t>(kGridSide * row + column));
            indices.push_back(static_cast<uint32_t>(kGridSide * (row + 1) + column));
        }
    }
    return indices;
}

bool CGround::Init(const std::string& textureFolder, const std::string& effectPath, float fogStart, float fogEnd,
                   const float* groundColour)
{
    mFogStart = fogStart;
    mFogEnd = fogEnd;
    if (groundColour)
        for (int i = 0; i < 3; ++i)
            mGroundColour[i] = groundColour[i];

    const std::string texturePath = textureFolder + "Ground.dds";
    // A missing texture only warns; setup goes on.
    if (!mTexture.Load(texturePath, 1, true))
        ReportWarning("Failed to load texture [%s]\n", texturePath.c_str());

    const std::vector<uint32_t> indices = BuildIndices();
    mBuffer.AddIndices(indices.data(), static_cast<int>(indices.size()));
    mBuffer.FinishIndices(2);
    mBuffer.SetVertexSize(24);
    mBuffer.SetPosition(4, 0);
    mBuffer.SetTextureLayer(0, 2, 16);
    mBuffer.AllocateVertices(kGridSide * kGridSide);
    return LoadEffect(effectPath);
}

bool CGround::LoadEffect(const std::string& path)
{
    std::vector<std::string> macros = {"IDV_OPENGL", "Doesn't matter"};
    // Fog is compiled into the effect, so new fog values take effect only through another load.
    if (mFogStart != -1.0f && mFogEnd != -1.0f)
    {
        macros.push_back("USE_FOG");
        macros.push_back("Doesn't matter");
    }
    const std::string error = mEffect.Load(path, macros);
    if (!error.empty())
    {
        ReportError("Failed to load FX file [%s]: %s\n", path.c_str(), error.c_str());
        return false;
    }
    // These handles belong to the effect just loaded and must be fetched again after each load. A
    // missing constant warns and stays unbound without failing the load.
    mTechnique = mEffect.GetTechnique("Ground");
    mModelViewProj = mEffect.GetConstant("g_mModelViewProj");
    mGroundColor = mEffect.GetConstant("g_vGroundColor");
    mGroundMap = mEffect.GetConstant("samGroundMap");
    mFogColor = mEffect.GetConstant("g_vFogColor");
    mFogParams = mEffect.GetConstant("g_vFogParams");
    return true;
}
